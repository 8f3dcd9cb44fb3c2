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

    def carve(self, c0, r0, c1, r1):
        """Empties the inclusive rectangle."""
        self.fill(c0, r0, c1, r1, EMPTY)

    def ledge(self, c0, c1, row, code=WALL):
        """A one-row shelf whose top is row `row`."""
        self.fill(c0, row, c1, row, code)

    def island(self, c0, c1, floor, depth, code=WALL):
        """A floating rock: a flat top on floor row `floor`, narrowing by a
        cell on each side for every row below, `depth` rows deep."""
        for i in range(depth):
            a, b = c0 + max(0, i - 1), c1 - max(0, i - 1)
            if a > b:
                break
            self.fill(a, floor + i, b, floor + i, code)

    def hang(self, c0, c1, top, lengths, code=WALL):
        """Stalactites: column c0 + i hangs lengths[i % len] cells below row
        `top` (0 leaves a gap)."""
        for i, c in enumerate(range(c0, c1 + 1)):
            n = lengths[i % len(lengths)]
            if n:
                self.fill(c, top, c, top + n - 1, code)

    def pillar(self, c, r0, r1, width=1, code=WALL, cap=None):
        """A column from row r0 to r1; with cap, a wider capital and base."""
        self.fill(c, r0, c + width - 1, r1, code)
        if cap is not None:
            self.fill(c - 1, r0, c + width, r0, cap)
            self.fill(c - 1, r1, c + width, r1, cap)

    def secret(self, c0, r0, c1, r1, door_cells):
        """A hidden room carved into rock, sealed by cracked blocks."""
        self.carve(c0, r0, c1, r1)
        for c, r in door_cells:
            self.fill(c, r, c, r, BREAK)

    def text(self):
        return "".join("".join(str(c) for c in row) + "\r\n" for row in self.cells)


# ---------------------------------------------------------------- the Dusk Wood

def map1a():
    """Forest edge, the first lesson. A meadow with a spike pit to hop, a branch
    and a fallen log over the beetle's run, a tall cliff whose cracked foot a
    shot opens, a climb to a ridge under two spinning wheels, and the door on
    to 1b under a stone lintel. Two hiding places reward the curious: a cave
    under the first ledge and a nook above the door, each behind cracked stone."""
    g = Grid(*SIZES["1a"])
    g.frame(top=False)
    g.ground(1, 8, 26)                # the ledge behind the start
    g.secret(2, 27, 7, 28, [(8, 28)])  # a cave under it
    g.ground(9, 46, 29)               # the meadow (start at column 16)
    g.ground(11, 12, 28)              # a mossy hump
    g.pit(22, 24, 29, spikes_at=31)   # the first pit, with bone spikes
    g.ledge(26, 27, 26)               # a low branch, and a log reached from it
    g.ledge(29, 33, 24)
    # The beetle paces 25..46. Then the cliff: its cracked foot opens to a shot.
    g.fill(47, 6, 48, 26, WALL)
    g.fill(46, 5, 49, 6, WALL)
    g.fill(47, 27, 48, 28, BREAK)
    g.ground(47, 51, 29)
    g.ground(52, 53, 26)              # steps up to the ridge
    g.ground(54, 55, 23)
    g.ground(56, 66, 20)              # the ridge under the two wheels (rows 15-17)
    g.ground(66, 66, 19)              # a rock to hop once past them
    g.ground(67, 68, 22)
    g.ground(69, 86, 25)              # the end ledge (way-back start at column 76)
    g.door(80, 25, DOOR5)             # on to 1b
    g.ledge(78, 81, 22)               # the lintel, a step up to the nook
    g.fill(82, 18, 86, 22, WALL)
    g.secret(83, 20, 85, 21, [(82, 21)])
    return g


def map1b():
    """Deeper wood: the way back at the start, a hollow trunk with a hiding
    place, a tar pool, a spike pit, two beetles on falling terraces under an
    overhanging root, another pit, a climb, and two still wheels guarding the
    far door, one on the path and one overhead."""
    g = Grid(*SIZES["1b"])
    g.frame(top=False)
    g.ground(1, 20, 23)               # start at column 13
    g.door(8, 23, DOOR5)              # back to 1a
    g.fill(1, 15, 5, 22, WALL)        # a hollow trunk left of the door
    g.secret(2, 20, 4, 22, [(5, 21), (5, 22)])
    g.fill(1, 14, 6, 14, WALL)
    g.ledge(15, 18, 19)               # a lookout branch over the start
    g.ground(21, 29, 23)
    g.fill(22, 22, 26, 22, MIRE)      # a tar pool over the path
    g.pit(30, 32, 23, spikes_at=25)
    g.ground(33, 36, 23)
    g.ground(37, 43, 24)
    g.ground(44, 55, 25)              # first beetle (column 50)
    g.ledge(46, 51, 21)               # an overhanging root
    g.ground(56, 64, 26)              # second beetle (column 58)
    g.pit(65, 67, 26, spikes_at=28)
    g.ground(68, 71, 26)
    g.ground(72, 75, 23)
    g.ground(76, 98, 21)              # still wheels at (89, 20) and (84, 17)
    g.ledge(79, 81, 17)               # a branch to rest on before the wheels
    g.door(95, 21, DOOR6)             # on to the Stone Toad
    return g


def boss_room(code, floor_code=None):
    """A closed 20 x 20 room: walls in columns 0 and 19, floor on row 19."""
    g = Grid(20, 20)
    g.fill(0, 0, 0, 19, code)
    g.fill(19, 0, 19, 19, code)
    g.fill(0, 19, 19, 19, floor_code if floor_code is not None else code)
    return g


def map1c():
    """The Stone Toad's glade: a flat floor to dodge on, and two ledges to
    jump over its hops. The ledges stand clear of the walls, so the corners
    (the start among them) are open above: the toad lands where the wanderer
    stood, and from a corner there must be a way out, up as well as along
    the floor."""
    g = boss_room(WALL)
    g.fill(4, 15, 6, 15, WALL)
    g.fill(13, 15, 15, 15, WALL)
    return g


# ---------------------------------------------------------------- the Hollow

def hollow(size):
    """A cavern over the void: walls at both sides, a roof with stalactites."""
    g = Grid(*size)
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    g.hang(1, g.columns - 2, 2, (0, 2, 1, 3, 0, 0, 1, 2, 4, 1, 0, 2, 0, 1, 3, 0, 0, 2))
    return g


def map2a():
    """Floating islands over the void. Beetles on the first islands, a low
    island under a pair of circling wheels, a zigzag up to the brute's perch,
    and a descent past three wheels to the door on to 2b. From the perch,
    ledges climb to a sealed grotto high in the rock."""
    g = hollow(SIZES["2a"])
    g.island(1, 18, 20, 5)            # start island (column 11)
    g.island(21, 30, 19, 4)           # first beetle (column 25)
    g.island(32, 40, 17, 4)           # second beetle (column 34)
    g.island(43, 54, 24, 3)           # under the circling wheels (rows 18-22)
    g.ledge(55, 56, 21)               # a zigzag up beside the wheels
    g.ledge(52, 54, 18)
    g.ledge(55, 57, 15)
    g.island(59, 68, 13, 5)           # the brute's perch (body column 60)
    g.ledge(70, 73, 10)               # ledges up to the grotto
    g.ledge(75, 78, 7)
    g.fill(80, 2, 86, 8, WALL)
    g.secret(81, 5, 85, 6, [(80, 6)])
    g.island(70, 80, 24, 3)           # under three wheels
    g.ledge(82, 84, 21)
    g.island(86, 98, 19, 6)           # the way-back start (column 88)
    g.door(94, 19, DOOR6)             # on to 2b
    return g


def map2b():
    """The long crossing. The way back by the start, two brutes and two
    beetles, stepping stones, two lantern drones on their rune-bound lanes, a
    tar-choked ledge before a cracked wall, and the far door on to the Dusk Crow."""
    g = hollow(SIZES["2b"])
    g.island(1, 16, 14, 5)            # start (column 11)
    g.door(5, 14, DOOR5)              # back to 2a
    g.island(19, 34, 14, 4)           # first brute (body column 28)
    g.island(39, 57, 17, 4)           # beetles 44 and 52, brute body 50
    g.ledge(46, 49, 13)               # a perch over the brutes
    g.island(60, 62, 15, 2)           # stepping stones
    g.island(65, 67, 13, 2)
    g.island(70, 73, 12, 2)
    # First drone: lane on row 9 between runes at columns 74 and 89.
    g.fill(74, 8, 74, 10, RUNE)
    g.fill(89, 8, 89, 10, RUNE)
    g.island(75, 90, 14, 4)
    g.ledge(77, 78, 10)               # a ledge level with the drone
    g.island(93, 99, 16, 3)
    # Second drone: lane on row 13 between runes at columns 101 and 116.
    g.fill(101, 12, 101, 14, RUNE)
    g.fill(116, 12, 116, 14, RUNE)
    g.island(102, 106, 16, 3)
    g.island(109, 115, 16, 3)
    g.island(119, 123, 15, 2)
    g.island(126, 129, 13, 2)
    g.island(131, 140, 15, 3)
    g.fill(135, 14, 140, 14, MIRE)
    g.fill(141, 9, 142, 14, BREAK)    # a cracked wall to shoot through
    g.island(141, 158, 15, 4)
    g.fill(141, 2, 142, 8, WALL)
    g.door(154, 15, DOOR6)            # on to the Dusk Crow
    return g


def map2c():
    """The Dusk Crow's nest: a floor with two pits to the void, and ledges up
    to where the crow flies."""
    g = Grid(*SIZES["2c"])
    g.fill(0, 0, 0, 16, WALL)
    g.fill(19, 0, 19, 16, WALL)
    g.ground(1, 18, 12, 2)            # floor (start at column 4)
    g.pit(7, 8, 12)
    g.pit(13, 14, 12)
    g.fill(2, 9, 4, 9, WALL)          # low ledges
    g.fill(9, 9, 10, 9, WALL)
    g.fill(15, 9, 17, 9, WALL)
    g.fill(6, 6, 7, 6, WALL)          # high ledges
    g.fill(12, 6, 13, 6, WALL)
    return g


# ---------------------------------------------------------------- the Marrow Vaults

def map3a():
    """A great vault. Start top left, down into a pillared hall past the brute
    and a beetle, up to two turrets on an iron deck, down the far shaft, then
    back left along the bottom past a tower of four turrets and a lantern
    drone to the door on to 3b. Two sealed rooms hide in the rock."""
    g = Grid(*SIZES["3a"])
    g.frame()
    g.ground(1, 22, 15, 4)            # start chamber (column 13)
    g.hang(2, 28, 1, (3, 2, 1, 1, 2, 3, 4, 3, 2, 1, 1, 2, 3))   # a vaulted ceiling
    g.fill(1, 19, 29, 48, WALL)       # the rock under it
    g.ground(23, 25, 18, 14)
    g.ground(26, 56, 24, 8)           # brute (body column 31) and beetle (43)
    g.fill(30, 1, 50, 15, WALL)       # the hall's vault, with two hanging pillars
    g.hang(31, 49, 16, (1, 1, 0, 0, 0, 3, 3, 0, 0, 1, 0, 0, 0, 3, 3, 0, 0, 1, 1))
    g.fill(35, 19, 38, 19, STEEL)
    g.fill(43, 19, 46, 19, STEEL)
    g.ground(51, 53, 21, 3)
    g.ground(54, 56, 18, 6)
    g.ground(57, 61, 15, 17)
    # Tower: a wall with four shelves, each with a turret, beside a shaft.
    g.fill(57, 31, 57, 39, WALL)
    for row in (34, 36, 38, 40):
        g.fill(58, row, 61, row, STEEL)
    g.fill(58, 32, 64, 33, EMPTY)
    g.ground(65, 72, 13, 19)          # first turret (column 69)
    g.ground(73, 80, 12, 20)          # second turret (column 76)
    g.fill(65, 13, 72, 13, STEEL)     # the iron deck
    g.fill(73, 12, 80, 12, STEEL)
    # Right-hand descent to the bottom.
    g.fill(81, 13, 98, 41, EMPTY)
    g.fill(86, 18, 90, 18, WALL)
    g.fill(82, 24, 86, 24, WALL)
    g.fill(88, 30, 94, 30, WALL)
    g.fill(82, 36, 88, 36, WALL)
    g.hang(81, 98, 1, (2, 4, 1, 0, 3, 5, 2, 0, 1, 3))
    g.secret(75, 21, 79, 23, [(80, 23)])   # a sealed room off the shaft
    g.ground(30, 98, 42)              # the bottom hall, on an iron floor
    g.fill(44, 42, 98, 42, STEEL)
    g.ground(30, 40, 38)              # the door ledge (way-back start at column 38)
    g.ground(41, 43, 40)
    g.door(32, 38, DOOR5)             # on to 3b
    # Lantern drone lane on row 37, closed by runes.
    g.fill(44, 36, 44, 37, RUNE)
    g.fill(56, 36, 56, 37, RUNE)
    for c in (66, 74, 84, 92):        # pillars of the bottom hall
        g.pillar(c, 32, 38, 1, cap=STEEL)
    # A hidden room left of the door ledge, behind cracked blocks.
    g.secret(22, 35, 29, 37, [(29, 36), (29, 37)])
    # Faint runes on the vault walls.
    for c, r in ((6, 9), (14, 7), (52, 9), (90, 9), (71, 39), (79, 35)):
        g.fill(c, r, c, r, RUNE)
    return g


def map3b():
    """Long vault gallery under hanging pillars. The way back by the start, a
    beetle, two flying wheels over a broken floor, two beetles below, the sword
    ghost on its rune-bound lane, the door on to 3c, and a quiet nook behind
    a cracked wall."""
    g = Grid(*SIZES["3b"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    for i, c in enumerate(range(6, 120, 9)):   # hanging pillars with iron capitals
        low = 5 if i % 3 != 1 else 3
        g.pillar(c, 2, low, 2)
        g.fill(c - 1, low + 1, c + 2, low + 1, STEEL)
    g.ground(1, 38, 13, 4)            # start (column 21)
    g.door(16, 13, DOOR5)             # back to 3a
    g.fill(27, 12, 27, 12, WALL)      # a kerb that keeps the beetle (34) off the start
    g.ground(39, 44, 15, 3)           # broken floor under the flying wheels
    g.ground(46, 50, 14, 3)
    g.ground(51, 60, 17, 3)           # beetles 53 and 56
    g.ground(62, 64, 15, 3)
    g.ground(66, 69, 14, 3)
    # The sword ghost's lane: solid floor 71..93 on row 14, runes at each end.
    g.ground(70, 94, 14, 4)
    g.fill(70, 10, 70, 13, RUNE)
    g.fill(94, 10, 94, 13, RUNE)
    g.fill(71, 14, 93, 14, STEEL)
    g.ground(95, 100, 16, 3)
    g.ground(101, 115, 15, 4)         # way-back start (column 105)
    g.door(108, 15, DOOR6)            # on to 3c
    g.fill(116, 9, 116, 14, BREAK)    # a cracked wall hiding a quiet nook
    g.ground(117, 124, 15, 4)
    g.fill(117, 2, 124, 8, WALL)
    return g


def map3c():
    """The wheel vault: under two rings of wheels, over a turret bridge, down a
    shaft, then back left beneath two fanged skulls and three flying wheels to
    the door on to the White Crow, beside which a sealed cell hides."""
    g = Grid(*SIZES["3c"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, WALL)
    g.hang(2, 22, 2, (1, 2, 3, 2, 1))
    g.hang(40, 65, 2, (2, 1, 3, 1, 2, 4, 1))
    g.ground(1, 20, 15, 4)            # start (column 13)
    g.door(7, 15, DOOR5)              # back to 3b
    g.ground(21, 23, 14, 4)
    g.ground(24, 38, 14, 2)           # under the wheel rings (rows 9-11), a row
                                      # below them so a wanderer has room to hop
    g.ground(39, 39, 13, 3)
    g.ground(40, 55, 12, 3)           # turret bridge (columns 46 and 49)
    g.fill(40, 12, 55, 12, STEEL)
    # Shaft down the right side.
    g.fill(60, 17, 64, 17, WALL)
    g.fill(57, 21, 60, 21, WALL)
    g.fill(61, 25, 65, 25, WALL)
    g.ground(14, 65, 29, 2)           # bottom hall (fall line below row 32)
    g.pit(40, 42, 29)                 # a gap to the void
    g.fill(1, 19, 13, 31, WALL)
    # Fanged skulls' lane on row 25, closed by runes.
    g.fill(20, 24, 20, 26, RUNE)
    g.fill(39, 24, 39, 26, RUNE)
    g.door(15, 29, DOOR6)             # on to the White Crow
    g.secret(8, 26, 12, 28, [(13, 27), (13, 28)])   # a sealed cell beside the door
    return g


def map3d():
    """The White Crow's hall: steel on every side (only steel and cracked
    stone hold the crow), with stone ledges it flies through."""
    g = boss_room(STEEL)
    g.fill(0, 0, 19, 4, STEEL)        # roof just above the view
    g.fill(3, 15, 5, 15, WALL)
    g.fill(14, 15, 16, 15, WALL)
    g.fill(8, 11, 11, 11, WALL)
    return g


# ---------------------------------------------------------------- the Heart

def map4a():
    """The silent descent, the last and hardest run: pits a full jump wide
    over the void, spike beds under low iron, tar before the jumps, cracked
    walls to shoot through, and the last beetle pacing a spiked trench under
    an iron lid, a cracked wall at its end: it must be waited for on a
    foothold one tile wide between spikes and the drop, then passed in the
    only shaft tall enough to jump it, or shot. Then a spike field under
    iron and the door to the Marrow Beast. A sealed alcove above the start
    holds a last safe ledge."""
    g = Grid(*SIZES["4a"])
    g.fill(0, 0, 0, g.rows - 1, WALL)
    g.fill(g.columns - 1, 0, g.columns - 1, g.rows - 1, WALL)
    g.fill(0, 0, g.columns - 1, 1, STEEL)
    g.hang(2, 161, 2, (0, 0, 1, 0, 2, 0, 0, 0, 1, 3, 0, 0, 1))
    g.island(1, 24, 13, 5)            # start (column 16)
    g.ledge(10, 12, 10)               # up to the sealed alcove
    g.fill(4, 6, 9, 10, STEEL)
    g.secret(5, 8, 8, 9, [(9, 9)])
    # A first pit, three wide, then a cracked passage to shoot open.
    g.island(28, 33, 13, 3)
    g.fill(34, 2, 35, 10, STEEL)
    g.fill(34, 11, 35, 12, BREAK)
    g.island(34, 40, 13, 3)
    # Spikes under ledges: a spike bed nine wide, crossed on two iron
    # footholds under a low iron ceiling that cuts every jump short.
    g.ground(41, 49, 16, 2)
    g.fill(41, 15, 49, 15, SPIKES)
    g.ledge(43, 43, 13, STEEL)
    g.ledge(46, 46, 13, STEEL)
    g.fill(41, 2, 49, 9, STEEL)
    g.island(50, 54, 13, 3)
    # Stepping stones over the void, the last one a pit a full jump wide
    # away, with tar on the stone before it.
    g.island(57, 59, 12, 2)
    g.island(62, 64, 14, 2)
    g.island(67, 74, 15, 4)
    g.fill(69, 14, 72, 14, MIRE)
    g.island(78, 81, 15, 2)
    g.fill(78, 14, 78, 14, SPIKES)    # the landing edge: jump long
    # The brink: spikes at its edge, tar, then a spike bed three wide to
    # hop, under iron, onto a foothold one tile wide over the trench. There
    # the wanderer waits for the beetle with spikes behind and the drop in
    # front: every step or hop the wrong way hurts.
    g.island(84, 93, 15, 3)
    g.fill(84, 14, 84, 14, SPIKES)
    g.fill(85, 14, 87, 14, MIRE)
    g.fill(90, 14, 92, 14, SPIKES)
    g.fill(88, 2, 93, 9, STEEL)
    # The trench: the beetle paces a sunken floor under an iron lid too low
    # to jump it, up to the cracked wall it turns at. Only in the shaft under
    # the brink is there room to jump the beetle; elsewhere it must be shot.
    # Every other tile of the floor is spikes (the beetle walks over them,
    # the wanderer must hop them under the lid), and the wall must be shot
    # open to leave.
    g.ground(94, 108, 17, 3)
    for c in (94, 96, 98, 100, 102):
        g.fill(c, 17, c, 17, SPIKES)
    g.fill(94, 2, 95, 12, STEEL)
    g.fill(96, 2, 106, 14, STEEL)
    g.fill(104, 15, 104, 16, BREAK)
    # Out of the trench, a pit a full jump wide with a short run-up, then a
    # spike field under a low iron ceiling: footholds two wide between
    # spike strips two wide, every hop cut short by the iron.
    g.ground(113, 138, 17, 3)
    for c in range(115, 137, 4):
        g.fill(c, 17, c + 1, 17, SPIKES)
    g.fill(113, 2, 138, 13, STEEL)
    g.island(141, 143, 14, 2)
    g.island(146, 162, 15, 5)
    g.door(158, 15, DOOR5)            # to the Marrow Beast
    g.fill(149, 2, 151, 10, STEEL)
    return g


def map4b():
    """The Marrow Beast's chamber: a closed room with ledges that bring the
    wanderer up to the height where the beast glides."""
    g = boss_room(WALL)
    g.fill(2, 16, 5, 16, WALL)
    g.fill(14, 16, 17, 16, WALL)
    g.fill(8, 13, 11, 13, WALL)
    g.hang(1, 18, 5, (1, 0, 2, 1, 0, 0, 1, 2, 1, 0, 1, 2, 0, 1))   # above the beast's glides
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
