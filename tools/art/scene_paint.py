"""Helpers for the full-screen pictures: dithered skies, layered ridges and
tree lines, and the hand-made pixel lettering of the title and the ending.

Everything paints into a boss_canvas.Canvas with palette colour names, so the
pictures keep to the shared palette; smooth-looking skies come from ordered
dithering between two neighbouring palette colours.
"""

import math
import random

import numpy as np

from boss_canvas import BAYER4, INDEX, Canvas

W, H = 640, 480


def _threshold(w, h):
    return (np.tile(BAYER4, (h // 4 + 1, w // 4 + 1))[:h, :w] + 0.5) / 16.0


def vertical_gradient(c, stops, y0=0, y1=None):
    """Fills rows y0..y1 with colours mixed down a list of (y, colour) stops.
    Between two stops the lower colour creeps in through a 4x4 dither."""
    y1 = c.h - 1 if y1 is None else y1
    th = _threshold(c.w, c.h)
    for y in range(y0, y1 + 1):
        for (ya, ca), (yb, cb) in zip(stops, stops[1:]):
            if ya <= y <= yb:
                f = (y - ya) / float(max(1, yb - ya))
                row = np.where(th[y] < f, INDEX[cb], INDEX[ca])
                c.a[y, :] = row
                break
        else:
            c.a[y, :] = INDEX[stops[0][1] if y < stops[0][0] else stops[-1][1]]


def radial_glow(c, cx, cy, rings, squash=1.0, only=None):
    """Dithered halos, e.g. around a sun: `rings` is a list of (radius,
    colour) from the inside out. Each ring is solid over the inner half of its
    radius and thins out through the dither towards its edge. `only` limits
    the glow to pixels that currently hold one of the named colours."""
    th = _threshold(c.w, c.h)
    yy, xx = np.mgrid[0:c.h, 0:c.w]
    d = np.hypot(xx - cx, (yy - cy) / squash)
    mask = np.ones_like(d, dtype=bool)
    if only is not None:
        mask = np.isin(c.a, [INDEX[n] for n in only])
    for r, colour in reversed(rings):
        f = np.clip((r - d) / (r * 0.5), 0, 1)
        c.a[mask & (th < f)] = INDEX[colour]


def ridge(c, heights, colour, top_colour=None):
    """Fills every column from heights[x] down to the bottom; an optional
    lit rim one pixel thick runs along the top."""
    for x in range(c.w):
        h = int(heights[x])
        if h < c.h:
            c.a[max(0, h):, x] = INDEX[colour]
            if top_colour and 0 <= h < c.h:
                c.a[h, x] = INDEX[top_colour]


def noise_line(seed, base, waves, jitter=0.0, w=W):
    """A height for each column: a base line plus a few sine waves (amplitude,
    wavelength, phase) and a little seeded jitter."""
    rng = random.Random(seed)
    out = np.full(w, float(base))
    for amp, length, phase in waves:
        out += amp * np.sin(np.arange(w) * 2 * math.pi / length + phase)
    if jitter:
        out += np.array([rng.uniform(-jitter, jitter) for _ in range(w)])
    return out


def fir(c, x, base, height, colour, light=None):
    """A fir tree silhouette: stacked tiers, narrowing to a point, with an
    optional lit left edge."""
    tiers = max(3, height // 9)
    for t in range(tiers):
        ty = base - height + t * height / float(tiers) * 0.9
        half = 3 + (t + 1) * height / (tiers * 3.2)
        tier_h = height / float(tiers) * 1.35
        c.polygon([(x, ty), (x + half, ty + tier_h), (x - half, ty + tier_h)], colour)
        if light:
            c.line(x, ty + 1, x - half + 1, ty + tier_h - 1, light)
    c.rect(x - 1, base - height * 0.1, x + 1, base, colour)


def round_tree(c, x, base, height, colour, rng, light=None):
    """A broad leafy tree: a trunk and a cluster of overlapping crowns."""
    c.rect(x - 2, base - height * 0.45, x + 2, base, colour)
    crowns = [(0, 0.62, 0.34), (-0.28, 0.5, 0.26), (0.3, 0.52, 0.25), (0.05, 0.82, 0.24)]
    for dx, dy, r in crowns:
        cx, cy, rr = x + dx * height, base - dy * height, r * height
        c.ellipse(cx + rng.uniform(-1, 1), cy, rr, rr * 0.85, colour)
        if light:
            c.ellipse(cx - rr * 0.35, cy - rr * 0.35, rr * 0.35, rr * 0.25, light)


def stars(c, rng, count, y_max, colours=("bone", "white", "slate_light")):
    for _ in range(count):
        x, y = rng.randrange(c.w), rng.randrange(y_max)
        c.put(x, y, rng.choice(colours))


# ---------------------------------------------------------------- lettering
# A 5 x 7 hand-made font for the lines of text ('#' ink of the letter).
FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "h": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "d": ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "f": ["..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "p": [".....", ".....", "####.", "#...#", "#...#", "####.", "#...."],
    "j": ["...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    ",": [".....", ".....", ".....", ".....", ".##..", ".##..", ".#..."],
    # arrows for the key caps
    "\u2190": [".....", "..#..", ".#...", "#####", ".#...", "..#..", "....."],
    "\u2192": [".....", "..#..", "...#.", "#####", "...#.", "..#..", "....."],
    "\u2193": ["..#..", "..#..", "..#..", "#.#.#", ".###.", "..#..", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_width(text, scale, gap=1):
    return len(text) * (5 + gap) * scale - gap * scale


def draw_text(c, text, x, y, scale, colour, shade=None, outline="ink", shadow=None):
    """Writes `text` in the 5 x 7 font, each font pixel `scale` pixels wide.
    The lowest font pixel rows take `shade`; the letters are ringed with
    `outline` and dropped onto an optional `shadow` colour."""
    layer = Canvas(c.w, c.h)
    for i, ch in enumerate(text):
        glyph = FONT[ch]
        gx = x + i * 6 * scale
        for j, row in enumerate(glyph):
            for k, v in enumerate(row):
                if v == "#":
                    col = shade if (shade and j >= 5) else colour
                    layer.rect(gx + k * scale, y + j * scale, gx + (k + 1) * scale - 1,
                               y + (j + 1) * scale - 1, col)
    if outline:
        layer.outline(outline, corners=True)
    if shadow:
        sh = layer.copy()
        sh.a[sh.a >= 0] = INDEX[shadow]
        c.paste(sh, 2, 2)
    c.paste(layer, 0, 0)
