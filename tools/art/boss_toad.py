"""The Stone Toad, boss of the Dusk Wood: a squat boulder with a mossy crown,
ember-lit cracks and two glowing eyes, seen from the front so that it reads
the same whichever way it hops.

Three 64 x 64 poses: 0 sitting (also used while it falls), 1 crouching before
a hop, 2 rising with its limbs spread. Its feet stand on the bottom row of the
picture, which is the floor line of its box.
"""

import random

from boss_canvas import Canvas, bayer

# Stone tones from lit to shadowed.
STONE = ["bone", "slate_light", "slate", "slate_dark", "night"]


def stone_shade(light_bias=0.0):
    """Lights a rounded stone part from the upper left, with a dithered seam
    between tones so the surface looks grainy rather than smooth."""

    def shade(nx, ny, x, y):
        lit = -0.55 * nx - 0.75 * ny + light_bias
        rim = nx * nx + ny * ny
        v = lit - 0.55 * rim + (bayer(x, y) - 0.5) * 0.22
        if v > 0.55:
            return STONE[0]
        if v > 0.05:
            return STONE[1]
        if v > -0.55:
            return STONE[2]
        if v > -1.05:
            return STONE[3]
        return STONE[4]

    return shade


def limb(c, pts, widths, bias=0.0):
    c.thick_path(pts, widths, None, stone_shade(bias))


def foot(c, x, y, spread=2, flip=False):
    """Three stubby toes whose soles sit on row y."""
    for k in (-1, 0, 1):
        tx = x + k * (2 + spread)
        c.rect(tx - 1, y - 2, tx + 1, y, "slate" if k < 1 else "slate_dark")
        c.put(tx - 1, y - 2, "slate_light")
    c.rect(x - 3 - spread, y - 4, x + 3 + spread, y - 3, "slate")


def body(c, cx, cy, rx, ry, rng):
    # boulder crags break the round outline of the back
    for ax, ay, r in ((-0.75, -0.55, 0.22), (0.8, -0.45, 0.2), (-0.95, 0.1, 0.16), (0.3, -0.95, 0.15)):
        c.ellipse(cx + ax * rx, cy + ay * ry, r * rx, r * rx * 0.9, None, stone_shade(0.1))
    c.ellipse(cx, cy, rx, ry, None, stone_shade())
    # pale belly plate
    c.ellipse(cx, cy + ry * 0.45, rx * 0.55, ry * 0.42, None,
              lambda nx, ny, x, y: "bone" if ny < -0.2 and bayer(x, y) > 0.35 else "slate_light")
    # pebbles pressed into the stone
    for _ in range(14):
        px = cx + rng.uniform(-rx * 0.8, rx * 0.8)
        py = cy + rng.uniform(-ry * 0.7, ry * 0.3)
        if ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 < 0.6:
            c.put(px, py, "slate_dark")
            c.put(px - 1, py - 1, "slate_light")


def moss_crown(c, cx, top, rx, rng):
    """Moss hanging over the top of the head in ragged tufts."""
    for x in range(int(cx - rx), int(cx + rx) + 1):
        d = abs(x - cx) / rx
        depth = int(6 - 4 * d * d + rng.choice((0, 0, 1, 2, 3)))
        y0 = int(top + 3 * d * d * rx / 6)
        for y in range(y0, y0 + depth):
            c.put(x, y, "moss" if y - y0 < depth - 1 else "moss_dark")
        if rng.random() < 0.25:
            c.put(x, y0, "moss_light")


def crack(c, pts):
    """A crack glowing with ember from deep inside."""
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0 + 1, y0, x1 + 1, y1, "rust")
        c.line(x0, y0, x1, y1, "umber")
    for (x, y) in pts[1:-1]:
        c.put(x, y, "ember")
    mid = pts[len(pts) // 2]
    c.put(mid[0], mid[1], "amber")


def eye(c, cx, cy, r, lid):
    """A stone dome with a glowing slit eye; `lid` 0 open .. 2 narrowed."""
    c.ellipse(cx, cy, r, r * 0.9, None, stone_shade(0.3))
    c.ellipse(cx, cy + 0.5, r - 2.2, r * 0.9 - 2.2, "gold")
    c.ellipse(cx + 0.7, cy + 1.2, r - 3.2, r * 0.9 - 3.4, "amber")
    c.line(cx, cy - r + 3, cx, cy + r - 3, "ink")          # slit pupil
    c.put(cx - 2, cy - 1, "white")
    for k in range(lid):                                    # heavy stone lid
        c.line(cx - r + 1, cy - r + 2 + k, cx + r - 1, cy - r + 2 + k, "slate_dark")
    if lid:
        c.line(cx - r + 1, cy - r + 2 + lid, cx + r - 1, cy - r + 2 + lid, "ink")


def mouth(c, cx, y, half, open_h):
    if open_h:
        c.ellipse(cx, y + open_h / 2.0, half, open_h / 2.0 + 0.5, "blood_dark")
        c.ellipse(cx, y + open_h / 2.0 + 1, half * 0.7, open_h / 2.0 - 0.5, "ember")
        c.ellipse(cx, y + open_h / 2.0 + 1.5, half * 0.35, open_h / 2.0 - 1.5, "gold")
        c.line(cx - half, y, cx + half, y, "ink")
        for tx in range(int(cx - half + 3), int(cx + half - 2), 5):
            c.put(tx, y + 1, "bone")
    else:
        for x in range(int(cx - half), int(cx + half) + 1):
            d = abs(x - cx) / half
            c.put(x, y - int(3 * d * d), "ink")
            c.put(x, y + 1 - int(3 * d * d), "slate_dark")


def toad(pose):
    c = Canvas(64, 64)
    rng = random.Random(101 + pose)
    floor = 62  # lowest filled row; the outline takes row 63
    if pose == 0:  # sitting, limbs folded under
        limb(c, [(9, 46), (6, 54), (8, floor - 3)], [13, 12, 9], -0.2)      # haunches
        limb(c, [(55, 46), (58, 54), (56, floor - 3)], [13, 12, 9], -0.4)
        body(c, 32, 37, 26, 21, rng)
        limb(c, [(18, 48), (17, 56), (17, floor - 2)], [8, 7, 6], 0.2)     # forelegs
        limb(c, [(46, 48), (47, 56), (47, floor - 2)], [8, 7, 6], -0.2)
        foot(c, 17, floor, 1)
        foot(c, 47, floor, 1)
        foot(c, 6, floor, 1)
        foot(c, 58, floor, 1)
        moss_crown(c, 32, 16, 18, rng)
        eye(c, 19, 19, 7, 0)
        eye(c, 45, 19, 7, 0)
        mouth(c, 32, 41, 17, 0)
        crack(c, [(27, 25), (30, 29), (28, 33), (31, 36)])
        crack(c, [(52, 32), (49, 36), (51, 40)])
        crack(c, [(11, 38), (14, 42)])
    elif pose == 1:  # crouched low and wide, eyes narrowed
        limb(c, [(7, 50), (3, 56), (6, floor - 2)], [14, 12, 8], -0.2)
        limb(c, [(57, 50), (61, 56), (58, floor - 2)], [14, 12, 8], -0.4)
        body(c, 32, 44, 28, 17, rng)
        limb(c, [(16, 54), (13, 58), (12, floor - 2)], [8, 7, 6], 0.2)
        limb(c, [(48, 54), (51, 58), (52, floor - 2)], [8, 7, 6], -0.2)
        foot(c, 12, floor, 2)
        foot(c, 52, floor, 2)
        foot(c, 5, floor, 1)
        foot(c, 59, floor, 1)
        moss_crown(c, 32, 27, 19, rng)
        eye(c, 19, 30, 7, 2)
        eye(c, 45, 30, 7, 2)
        mouth(c, 32, 48, 19, 0)
        crack(c, [(27, 35), (30, 39), (28, 43)])
        crack(c, [(53, 40), (50, 44), (52, 48)])
        for x in (1, 3, 60, 62):                                        # dust kicked up
            c.put(x, floor - 1 - (x % 3), "sand_dark")
    else:  # rising, limbs flung out
        limb(c, [(14, 40), (7, 48), (3, 58)], [11, 9, 7], -0.2)           # hind legs
        limb(c, [(50, 40), (57, 48), (61, 58)], [11, 9, 7], -0.4)
        limb(c, [(20, 44), (14, 52), (12, 60)], [8, 7, 6], 0.2)          # forelegs
        limb(c, [(44, 44), (50, 52), (52, 60)], [8, 7, 6], -0.2)
        foot(c, 3, floor, 1)
        foot(c, 61, floor, 1)
        foot(c, 12, floor, 2)
        foot(c, 52, floor, 2)
        body(c, 32, 31, 23, 22, rng)
        moss_crown(c, 32, 9, 15, rng)
        eye(c, 21, 12, 7, 0)
        eye(c, 43, 12, 7, 0)
        mouth(c, 32, 35, 14, 8)
        crack(c, [(27, 19), (30, 23), (28, 27)])
        crack(c, [(49, 24), (46, 28), (48, 32)])
        crack(c, [(13, 30), (16, 35)])
    c.outline("ink")
    return c
