"""Builds the twelve segment maps of the game as text grids in data/.

Each segment is drawn here with a few named strokes (ground, platforms, walls,
doors, pits) over an empty grid, so a designer can read and change a level as
code. Coordinates are tile columns and rows (a tile is 32 pixels); "floor row f"
is the row under a standing object's feet, so an object whose box top is at
y stands on floor row y / 32 + 1.

Run with:  /usr/bin/python3 tools/maps/make_maps.py
"""

import os
import sys

EMPTY, WALL, BREAK, SPIKES, MIRE, DOOR5, DOOR6, SEALED, STEEL, RUNE = range(10)

SIZES = {
    "1a": (88, 39), "1b": (100, 39), "1c": (20, 20),
    "2a": (100, 30), "2b": (160, 30), "2c": (20, 17),
    "3a": (100, 50), "3b": (126, 26), "3c": (67, 35), "3d": (20, 20),
    "4a": (164, 28), "4b": (20, 20),
}


class Grid:
    def __init__(self, columns, rows):
        self.columns = columns
        self.rows = rows
        self.cells = [[EMPTY] * columns for _ in range(rows)]

    def fill(self, c0, r0, c1, r1, code):
        """Sets every cell of the inclusive rectangle (c0, r0)-(c1, r1)."""
        for r in range(max(0, r0), min(self.rows - 1, r1) + 1):
            for c in range(max(0, c0), min(self.columns - 1, c1) + 1):
                self.cells[r][c] = code

    def ground(self, c0, c1, floor, depth=None, code=WALL):
        """Solid ground under columns c0..c1 whose top is floor row `floor`,
        `depth` rows thick (to the bottom of the map when None)."""
        last = self.rows - 1 if depth is None else floor + depth - 1
        self.fill(c0, floor, c1, last, code)

    def door(self, c, floor, code, width=2):
        """A doorway two tiles high standing on floor row `floor`."""
        self.fill(c, floor - 2, c + width - 1, floor - 1, code)

    def pit(self, c0, c1, floor, spikes_at=None):
        """Clears columns c0..c1 from `floor` down; with spikes_at, lays
        spikes on that row over solid rock."""
        if spikes_at is None:
            self.fill(c0, floor, c1, self.rows - 1, EMPTY)
        else:
            self.fill(c0, floor, c1, spikes_at - 1, EMPTY)
            self.fill(c0, spikes_at, c1, spikes_at, SPIKES)
            self.fill(c0, spikes_at + 1, c1, self.rows - 1, WALL)

    def frame(self, code=WALL, top=True, bottom=True):
        """Walls the two outer columns (and the top and bottom rows)."""
        self.fill(0, 0, 0, self.rows - 1, code)
        self.fill(self.columns - 1, 0, self.columns - 1, self.rows - 1, code)
        if top:
            self.fill(0, 0, self.columns - 1, 0, code)
        if bottom:
            self.fill(0, self.rows - 1, self.columns - 1, self.rows - 1, code)

    def text(self):
        return "".join("".join(str(c) for c in row) + "\r\n" for row in self.cells)


# ---------------------------------------------------------------- the Dusk Wood

def map1a():
    """Forest edge. Start low on the left; a spike pit, a beetle's run, a
    cracked wall to shoot through, a climb under two spinning wheels, and the
    door on to 1b at the right."""
    g = Grid(*SIZES["1a"])
    g.frame(top=False)
    g.ground(1, 8, 26)            # a ledge behind the start
    g.ground(9, 46, 29)           # the long first meadow (start at column 16)
    g.pit(22, 24, 29, spikes_at=31)   # the first pit, with bone spikes
    # The beetle paces 25..46. Then the cliff: solid from the sky down, a
    # cracked passage at the foot that a shot opens.
    g.fill(47, 1, 48, 26, WALL)
    g.fill(47, 27, 48, 28, BREAK)
    g.ground(47, 48, 29)
    g.ground(49, 51, 29)
    g.ground(52, 53, 26)          # steps up
    g.ground(54, 54, 23)
    g.ground(55, 66, 20)          # the walk under the two wheels (rows 15-17)
    g.ground(67, 68, 23)          # a step, so the way back up is possible
    g.ground(69, 86, 25)          # the end ledge (way-back start at column 76)
    g.door(80, 25, DOOR5)         # on to 1b
    # A hidden nook above the end ledge, behind a cracked block.
    g.fill(83, 19, 86, 22, WALL)
    g.fill(83, 20, 85, 21, EMPTY)
    g.fill(82, 21, 82, 21, BREAK)
    g.fill(82, 20, 82, 20, WALL)
    return g


def map1b():
    """Deeper wood: the way back at the start, a mire, a spike pit, two beetles
    on falling terraces, a climb, and two still wheels guarding the far door."""
    g = Grid(*SIZES["1b"])
    g.frame(top=False)
    g.ground(1, 20, 23)           # start at column 13
    g.door(8, 23, DOOR5)          # back to 1a
    g.ground(21, 26, 23)
    g.fill(22, 22, 26, 22, MIRE)  # a tar pool over the path
    g.ground(27, 36, 23)
    g.pit(30, 32, 23, spikes_at=25)
    g.ground(37, 43, 24)
    g.ground(44, 55, 25)          # first beetle (column 50)
    g.ground(56, 64, 26)          # second beetle (column 58)
    g.ground(65, 67, 26)
    g.pit(65, 67, 26, spikes_at=28)
    g.ground(68, 71, 26)
    g.ground(72, 75, 23)
    g.ground(76, 79, 21)
    g.ground(80, 98, 21)          # still wheels at (84, 17) and (89, 20)
    g.door(95, 21, DOOR6)         # on to the Stone Toad
    return g


def boss_room(code, floor_code=None):
    """A closed 20 x 20 room: walls in columns 0 and 19, floor on row 19."""
    g = Grid(20, 20)
    g.fill(0, 0, 0, 19, code)
    g.fill(19, 0, 19, 19, code)
    g.fill(0, 19, 19, 19, floor_code if floor_code is not None else code)
    return g


def map1c():
    """The Stone Toad's glade: a flat floor to dodge on, two wall ledges to
    jump over its hops."""
    g = boss_room(WALL)
    g.fill(1, 15, 3, 15, WALL)
    g.fill(16, 15, 18, 15, WALL)
    return g


# ---------------------------------------------------------------- the Hollow

def map2a():
    """Floating islands over the void. Beetles on the first islands, a low
    island under a pair of circling wheels, a climb to the brute's perch, and a
    descent past three wheels to the door on to 2b."""
    g = Grid(*SIZES["2a"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)          # cavern roof
    for c in range(3, 97, 7):                     # stalactites
        g.fill(c, 2, c + 1, 2 + (c * 5) % 3, WALL)
    g.ground(1, 18, 20, 4)        # start island (column 11)
    g.ground(21, 30, 19, 3)       # first beetle (column 25)
    g.ground(32, 40, 17, 3)       # second beetle (column 34)
    g.ground(43, 54, 24, 3)       # under the circling wheels (rows 18-22)
    g.ground(55, 56, 21, 2)       # a zigzag up beside the wheels
    g.ground(52, 54, 18, 1)
    g.ground(55, 57, 15, 2)
    g.ground(59, 68, 13, 3)       # the brute's perch (body column 60)
    g.ground(70, 80, 24, 3)       # under three wheels
    g.ground(82, 84, 21, 2)
    g.ground(86, 98, 19, 4)       # the way-back start (column 88)
    g.door(94, 19, DOOR6)         # on to 2b
    g.fill(86, 22, 98, 22, STEEL)
    return g


def map2b():
    """The long crossing. The way back by the start, two brutes and two
    beetles, stepping stones, two lantern drones on their lanes, and the far
    door on to the Dusk Crow."""
    g = Grid(*SIZES["2b"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    for c in range(5, 157, 9):
        g.fill(c, 2, c, 2 + (c * 7) % 4, WALL)
    g.ground(1, 16, 14, 4)        # start (column 11)
    g.door(5, 14, DOOR5)          # back to 2a
    g.ground(19, 34, 14, 3)       # first brute (body column 28)
    g.ground(39, 57, 17, 3)       # beetles 44 and 52, brute body 50
    g.ground(60, 62, 15, 2)       # stepping stones
    g.ground(65, 67, 13, 2)
    g.ground(70, 73, 12, 2)
    # First drone: lane on row 9 between runes at columns 74 and 89.
    g.fill(74, 8, 74, 10, RUNE)
    g.fill(89, 8, 89, 10, RUNE)
    g.ground(75, 90, 14, 3)
    g.ground(77, 78, 10, 1)       # a ledge level with the drone
    g.ground(93, 99, 16, 3)
    # Second drone: lane on row 13 between runes at columns 101 and 116.
    g.fill(101, 12, 101, 14, RUNE)
    g.fill(116, 12, 116, 14, RUNE)
    g.ground(102, 115, 16, 3)
    g.pit(107, 108, 16, spikes_at=None)
    g.ground(119, 123, 15, 2)
    g.ground(126, 129, 13, 2)
    g.ground(131, 140, 15, 3)
    g.fill(135, 14, 140, 14, MIRE)
    g.fill(141, 9, 142, 14, BREAK)    # a cracked wall to shoot through
    g.ground(141, 158, 15, 3)
    g.fill(141, 2, 142, 8, WALL)
    g.door(154, 15, DOOR6)        # on to the Dusk Crow
    return g


def map2c():
    """The Dusk Crow's nest: a floor with two pits to the void, and ledges up
    to where the crow flies."""
    g = Grid(*SIZES["2c"])
    g.fill(0, 0, 0, 16, WALL)
    g.fill(19, 0, 19, 16, WALL)
    g.ground(1, 18, 12, 2)        # floor (start at column 4)
    g.pit(7, 8, 12)
    g.pit(13, 14, 12)
    g.fill(2, 9, 4, 9, WALL)      # low ledges
    g.fill(9, 9, 10, 9, WALL)
    g.fill(15, 9, 17, 9, WALL)
    g.fill(6, 6, 7, 6, WALL)      # high ledges
    g.fill(12, 6, 13, 6, WALL)
    return g


# ---------------------------------------------------------------- the Marrow Vaults

def map3a():
    """A great vault. Start top left, past the brute and a beetle, up to two
    turrets, down a tower of four turrets, then left along the bottom past a
    lantern drone to the door on to 3b."""
    g = Grid(*SIZES["3a"])
    g.frame()
    g.ground(1, 22, 15, 4)        # start chamber (column 13)
    g.fill(1, 19, 29, 48, WALL)   # the rock under it
    g.ground(23, 25, 18, 14)
    g.ground(26, 56, 24, 8)       # brute (body column 31) and beetle (43)
    g.ground(51, 53, 21, 3)
    g.ground(54, 56, 18, 6)
    g.ground(57, 61, 15, 17)
    # Tower: a wall with four shelves, each with a turret, beside a shaft.
    g.fill(57, 31, 57, 39, WALL)
    for row in (34, 36, 38, 40):
        g.fill(58, row, 61, row, WALL)
    g.fill(58, 32, 64, 33, EMPTY)
    g.ground(65, 72, 13, 19)      # first turret (column 69)
    g.ground(73, 80, 12, 20)      # second turret (column 76)
    # Right-hand descent to the bottom.
    g.fill(81, 13, 98, 41, EMPTY)
    g.fill(86, 18, 90, 18, WALL)
    g.fill(82, 24, 86, 24, WALL)
    g.fill(88, 30, 94, 30, WALL)
    g.fill(82, 36, 88, 36, WALL)
    g.ground(30, 98, 42)          # the bottom hall
    g.ground(30, 40, 38)          # the door ledge (way-back start at column 38)
    g.ground(41, 43, 40)
    g.door(32, 38, DOOR5)         # on to 3b
    # Lantern drone lane on row 37, closed by runes.
    g.fill(44, 36, 44, 37, RUNE)
    g.fill(56, 36, 56, 37, RUNE)
    # A hidden room left of the bottom hall, behind cracked blocks.
    g.fill(22, 38, 29, 41, EMPTY)
    g.fill(29, 40, 29, 41, BREAK)
    return g


def map3b():
    """Long vault gallery. The way back by the start, a beetle, two flying
    wheels over a broken floor, two beetles below, the sword ghost on its
    walled lane, and the door on to 3c."""
    g = Grid(*SIZES["3b"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    g.ground(1, 38, 13, 4)        # start (column 21)
    g.door(16, 13, DOOR5)         # back to 3a
    g.fill(27, 12, 27, 12, WALL)  # a kerb that keeps the beetle (34) off the start
    g.ground(39, 44, 15, 3)       # broken floor under the flying wheels
    g.ground(46, 50, 14, 3)
    g.ground(51, 60, 17, 3)       # beetles 53 and 56
    g.ground(62, 64, 15, 3)
    g.ground(66, 69, 14, 3)
    # The sword ghost's lane: solid floor 71..93 on row 14, runes at each end.
    g.ground(70, 94, 14, 4)
    g.fill(70, 10, 70, 13, RUNE)
    g.fill(94, 10, 94, 13, RUNE)
    g.ground(95, 100, 16, 3)
    g.ground(101, 115, 15, 4)     # way-back start (column 105)
    g.door(108, 15, DOOR6)        # on to 3c
    g.fill(116, 9, 116, 14, BREAK)    # a cracked wall hiding a quiet nook
    g.ground(117, 124, 15, 4)
    g.fill(117, 2, 124, 8, WALL)
    return g


def map3c():
    """The wheel vault: under two rings of wheels, over a turret bridge, down a
    shaft, then back left beneath two fanged skulls and three flying wheels to
    the door on to the White Crow."""
    g = Grid(*SIZES["3c"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    g.ground(1, 20, 15, 4)        # start (column 13)
    g.door(7, 15, DOOR5)          # back to 3b
    g.ground(21, 23, 14, 4)
    g.ground(24, 38, 13, 3)       # under the wheel rings (rows 9-11)
    g.ground(39, 39, 13, 3)
    g.ground(40, 55, 12, 3)       # turret bridge (columns 46 and 49)
    # Shaft down the right side.
    g.fill(60, 17, 64, 17, WALL)
    g.fill(57, 21, 60, 21, WALL)
    g.fill(61, 25, 65, 25, WALL)
    g.ground(14, 65, 29, 2)       # bottom hall (fall line below row 32)
    g.pit(40, 42, 29)             # a gap to the void
    g.fill(1, 19, 13, 31, WALL)
    # Fanged skulls' lane on row 25, closed by runes.
    g.fill(20, 24, 20, 26, RUNE)
    g.fill(39, 24, 39, 26, RUNE)
    g.door(15, 29, DOOR6)         # on to the White Crow
    return g


def map3d():
    """The White Crow's hall: steel on every side (only steel and cracked
    stone hold the crow), with stone ledges it flies through."""
    g = boss_room(STEEL)
    g.fill(0, 0, 19, 4, STEEL)    # roof just above the view
    g.fill(3, 15, 5, 15, WALL)
    g.fill(14, 15, 16, 15, WALL)
    g.fill(8, 11, 11, 11, WALL)
    return g


# ---------------------------------------------------------------- the Heart

def map4a():
    """The silent descent: a long gauntlet of pits, spikes, mire and cracked
    walls, one last beetle, and the door to the Marrow Beast."""
    g = Grid(*SIZES["4a"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, STEEL)
    g.ground(1, 24, 13, 5)        # start (column 16)
    g.pit(25, 27, 13)
    g.ground(28, 33, 13, 3)
    g.fill(34, 2, 35, 10, STEEL)
    g.fill(34, 11, 35, 12, BREAK)     # cracked passage
    g.ground(34, 41, 13, 3)
    g.pit(42, 45, 15)
    g.ground(42, 45, 15, 2)
    g.fill(42, 14, 45, 14, SPIKES)
    g.ground(46, 52, 13, 3)
    g.ground(55, 57, 11, 2)
    g.ground(60, 62, 13, 2)
    g.ground(65, 67, 15, 2)
    g.ground(70, 80, 15, 3)
    g.fill(72, 14, 78, 14, MIRE)
    g.ground(83, 85, 14, 2)
    g.ground(88, 90, 16, 2)
    g.ground(92, 104, 17, 3)      # the last beetle (column 98)
    g.fill(105, 13, 106, 16, BREAK)
    g.fill(105, 2, 106, 12, STEEL)
    g.ground(105, 112, 17, 3)
    g.pit(113, 115, 17)
    g.ground(116, 121, 16, 2)
    g.fill(117, 15, 120, 15, SPIKES)
    g.ground(122, 124, 13, 2)
    g.ground(127, 130, 14, 2)
    g.ground(133, 140, 16, 3)
    g.fill(136, 15, 138, 15, SPIKES)
    g.ground(143, 145, 14, 2)
    g.ground(148, 162, 15, 4)
    g.door(158, 15, DOOR5)        # to the Marrow Beast
    g.fill(148, 2, 150, 10, STEEL)
    return g


def map4b():
    """The Marrow Beast's chamber: a closed room with ledges that bring the
    wanderer up to the height where the beast glides."""
    g = boss_room(WALL)
    g.fill(2, 16, 5, 16, WALL)
    g.fill(14, 16, 17, 16, WALL)
    g.fill(8, 13, 11, 13, WALL)
    return g


MAPS = {
    "1a": map1a, "1b": map1b, "1c": map1c,
    "2a": map2a, "2b": map2b, "2c": map2c,
    "3a": map3a, "3b": map3b, "3c": map3c, "3d": map3d,
    "4a": map4a, "4b": map4b,
}


def main(data_dir):
    for name, build in MAPS.items():
        grid = build()
        assert (grid.columns, grid.rows) == SIZES[name], name
        with open(os.path.join(data_dir, "map%s.txt" % name), "wb") as f:
            f.write(grid.text().encode("ascii"))


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data"))
