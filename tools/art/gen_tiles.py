"""The tile sheet block.bmp: nine 32 x 32 tiles in one row.

Tile code t of a map is drawn with frame t - 1:
  1 stone brick         4 tar mire         7 sealed door (solid)
  2 cracked block       5 warm doorway     8 iron plate (solid)
  3 bone spikes         6 cold doorway     9 faint rune (flyers' barrier)

Every tile repeats seamlessly with copies of itself on all four sides: any
pattern that crosses an edge is drawn wrapped round (coordinates taken modulo
32). Tiles 1, 2, 7 and 8 are solid and fully covered; the others leave the
colour key where the backdrop should show through.
"""

import random

from pixelkit import Sprite, save, sheet

T = 32


class Tile(Sprite):
    """A 32 x 32 sprite that draws wrapped round its edges."""

    def __init__(self):
        super().__init__(T, T)

    def put(self, x, y, colour):
        super().put(x % T, y % T, colour)


def stone_brick():
    """Four courses of bricks, staggered by half a brick, in cold grey stone."""
    t = Tile()
    rnd = random.Random(11)
    t.rect(0, 0, 31, 31, "slate")
    for course in range(4):
        y0 = course * 8
        shift = 0 if course % 2 == 0 else 8
        for b in range(2):
            x0 = shift + b * 16
            # brick face: lit top and left edges, shaded bottom and right
            for x in range(x0, x0 + 15):
                t.put(x, y0, "slate_light")
                t.put(x, y0 + 6, "slate_dark")
            for y in range(y0, y0 + 7):
                t.put(x0, y, "slate_light")
                t.put(x0 + 14, y, "slate_dark")
            t.put(x0 + 14, y0, "slate")
            t.put(x0, y0 + 6, "slate")
            # mortar: one row below and one column right of each brick
            for x in range(x0, x0 + 16):
                t.put(x, y0 + 7, "night")
            for y in range(y0, y0 + 8):
                t.put(x0 + 15, y, "night")
            # a few pits and chips in the face
            for _ in range(3):
                px = x0 + rnd.randint(2, 12)
                py = y0 + rnd.randint(2, 4)
                t.put(px, py, "slate_dark")
                if rnd.random() < 0.5:
                    t.put(px + 1, py, "slate_dark")
                    t.put(px, py - 1, "slate_light")
    return t


CRACKS = [
    [(3, 3), (8, 8), (7, 12), (12, 15), (16, 15)],
    [(16, 15), (20, 11), (24, 12), (28, 6)],
    [(16, 15), (15, 20), (19, 24), (18, 28)],
    [(12, 15), (8, 19), (4, 20)],
    [(24, 12), (26, 18), (29, 21)],
]


def cracked_block():
    """A single sandstone block split by a spider web of cracks."""
    t = Tile()
    t.rect(0, 0, 31, 31, "sand_dark")
    t.rect(2, 2, 29, 29, "clay")
    t.rect(3, 3, 28, 28, "sand_dark")
    for i in range(1, 31):
        t.put(i, 1, "sand")
        t.put(1, i, "sand")
        t.put(i, 30, "bark")
        t.put(30, i, "bark")
    for i in range(32):
        t.put(i, 0, "sand")
        t.put(0, i, "sand")
        t.put(i, 31, "umber")
        t.put(31, i, "umber")
    for path in CRACKS:
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            t.line(x0, y0, x1, y1, "umber")
            t.line(x0 + 1, y0 + 1, x1 + 1, y1 + 1, "sand")
    # loose chips falling away at the crack ends
    for x, y in [(28, 5), (29, 4), (4, 21), (3, 21), (18, 29), (17, 29)]:
        t.put(x, y, "ink")
    return t


def bone_spikes():
    """Four bone spikes rising from a knobbly bone base."""
    t = Sprite(T, T)
    for i in range(4):
        cx = i * 8 + 4
        tip = 5 if i % 2 == 0 else 9
        for y in range(tip, 27):
            half = (y - tip) * 3.5 / (27 - tip)
            for x in range(cx - 4, cx + 4):
                if abs(x + 0.5 - cx) <= half + 0.25:
                    t.put(x, y, "bone")
        # shaded right flank and a white lit edge on the left
        for y in range(tip + 2, 27):
            half = (y - tip) * 3.5 / (27 - tip)
            t.put(int(cx + half - 0.5), y, "slate_light")
            t.put(cx - 1, y, "white" if y < tip + 6 else "bone")
        t.put(cx, tip - 1, "white")
        t.put(cx - 1, tip, "white")
    t.rect(0, 27, 31, 31, "bone")
    for x in range(32):
        t.put(x, 27, "white" if x % 4 else "bone")
        t.put(x, 30, "slate_light")
        t.put(x, 31, "slate")
    for x in (3, 11, 19, 27):
        t.put(x, 29, "slate_light")
    # outline the spikes against the backdrop, but not along the edges of the
    # tile, so neighbouring spike tiles join
    marks = []
    for y in range(T):
        for x in range(T):
            if t.px[y][x] is None and any(
                t.get(x + dx, y + dy) not in (None, "ink") for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            ):
                marks.append((x, y))
    for x, y in marks:
        t.put(x, y, "ink")
    return t


def tar_mire():
    """Black tar with a sickly green sheen, slow bubbles and lazy ripples."""
    t = Tile()
    t.rect(0, 0, 31, 31, "ink")
    for band in range(4):
        y0 = band * 8 + 3
        for x in range(32):
            # a ripple with a period of 16 pixels, so it wraps at the edge
            dy = (0, 0, 1, 1, 1, 0, 0, -1, -1, -1, 0, 0, 1, 1, 0, -1)[(x + band * 5) % 16]
            t.put(x, y0 + dy, "teal_dark")
            if (x + band * 3) % 8 in (1, 2):
                t.put(x, y0 + dy - 1, "moss_dark")
    for x, y in [(5, 6), (22, 1), (13, 20), (27, 24), (9, 13)]:
        t.put(x, y, "moss_dark")
        t.put(x + 1, y, "moss_dark")
        t.put(x, y - 1, "moss")
    for x, y, r in [(6, 22, 2), (24, 12, 2), (16, 4, 1)]:
        t.ring(x + 0.5, y + 0.5, r - 0.5, r + 0.6, "moss")
        t.put(x - r + 1, y - r + 1, "moss_light")
    return t


def doorway(deep, mid, light, glow):
    """An open doorway: a veil of light between two shimmering edges.

    Doors are two tiles wide and two high, and the map may be drawn over the
    wanderer, so the doorway is mostly see-through: a wanderer standing in it
    stays in view whichever is drawn first. Both edges of a tile carry the
    same broken line of light (where two tiles meet they make one thin
    shimmering post), with a flicker that thins out into the opening, and a
    few upright streaks and motes of light drift through it. The streaks wrap
    round, so stacked tiles read as one tall door.
    """
    t = Tile()
    for y in range(32):
        # the edge: glow, shade, light and a gap, repeating down the door
        edge = (glow, deep, light, None)[y % 4]
        t.put(0, y, edge)
        t.put(31, y, edge)
        if y % 8 == 1:
            t.put(1, y, light)
        if y % 8 == 5:
            t.put(30, y, light)
        if y % 8 == 3:
            t.put(2, y, mid)
        if y % 8 == 7:
            t.put(29, y, mid)
    # upright streaks of light rising through the opening: (x, top, length)
    streaks = [(6, 3, 3), (10, 19, 2), (15, 9, 4), (19, 26, 3), (23, 14, 2), (25, 30, 2)]
    for x, top, length in streaks:
        for k in range(length):
            t.put(x, top + k, light if k == 0 else (mid if k < length - 1 else deep))
    for x, y in [(8, 12), (13, 28), (17, 2), (21, 20), (12, 6)]:
        t.put(x, y, "white")
    return t


def sealed_door():
    """Heavy oak planks with iron bands and a glowing seal: a door that stays shut."""
    t = Tile()
    t.rect(0, 0, 31, 31, "bark")
    for x0 in (0, 8, 16, 24):
        for y in range(32):
            t.put(x0, y, "umber")
            t.put(x0 + 1, y, "clay" if (y // 4) % 3 else "bark")
            t.put(x0 + 6, y, "umber")
        for y in (5, 13, 27):
            t.put(x0 + 4, y + (x0 // 8) % 2, "umber")
    for y0 in (2, 22):
        t.rect(0, y0, 31, y0 + 3, "slate_dark")
        for x in range(32):
            t.put(x, y0, "slate")
            t.put(x, y0 + 3, "night")
        for x in (3, 11, 19, 27):
            t.put(x, y0 + 1, "slate_light")
            t.put(x, y0 + 2, "ink")
    # the seal: a crimson wax disc with a gold sigil
    t.disc(16, 14, 5.2, "ink")
    t.disc(16, 14, 4.3, "blood_dark")
    t.disc(15.5, 13.5, 3.4, "blood")
    t.line(14, 12, 17, 15, "gold")
    t.line(17, 12, 14, 15, "gold")
    t.put(14, 11, "rose")
    return t


def iron_plate():
    """A thick riveted iron plate with a bevelled rim and a cross brace."""
    t = Tile()
    t.rect(0, 0, 31, 31, "slate_dark")
    for i in range(32):
        t.put(i, 0, "slate")
        t.put(0, i, "slate")
        t.put(i, 1, "slate_light")
        t.put(1, i, "slate_light")
        t.put(i, 31, "ink")
        t.put(31, i, "ink")
        t.put(i, 30, "night")
        t.put(30, i, "night")
    t.rect(6, 6, 25, 25, "night")
    t.rect(7, 7, 25, 25, "slate_dark")
    for i in range(7, 25):
        t.put(i, 25, "slate")
        t.put(25, i, "slate")
    for i in range(6, 26):
        t.put(i, i, "slate")
        t.put(i + 1, i, "night")
        t.put(31 - i, i, "slate")
        t.put(32 - i, i, "night")
    for x, y in [(4, 4), (27, 4), (4, 27), (27, 27), (15, 3), (3, 15), (28, 15), (15, 28)]:
        t.put(x, y, "slate_light")
        t.put(x + 1, y, "slate")
        t.put(x, y + 1, "slate")
        t.put(x + 1, y + 1, "ink")
    return t


RUNE = """
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ...............v................
    ..............V.V...............
    .............V...V..............
    ............V..v..V.............
    ...........V...v...V............
    ..........V....v....V...........
    .........V..V..v..V..V..........
    ..............VvV...............
    ...........v....v...v...........
    ...........V..vVvVv..V..........
    ...........V....v....V..........
    ...........V....v....V..........
    ............V...v...V...........
    .............V..v..V............
    ..............VVvVV.............
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
    ................................
"""


def rune():
    """A faint, open glyph: thin lines with the backdrop showing all round."""
    return Sprite(T, T).stamp(RUNE)


def tiles():
    return [
        stone_brick(),
        cracked_block(),
        bone_spikes(),
        tar_mire(),
        doorway("umber", "ember", "amber", "white"),
        doorway("night", "sky", "glow", "white"),
        sealed_door(),
        iron_plate(),
        rune(),
    ]


def main(data_dir):
    save(sheet(tiles(), 9, 1), data_dir, "block.bmp")


if __name__ == "__main__":
    import sys

    main(sys.argv[1] if len(sys.argv) > 1 else "data")
