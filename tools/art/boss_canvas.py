"""A small indexed canvas for drawing sprites and pictures out of named parts.

Every pixel holds either nothing (the colour key shows through) or one colour
of the shared palette, named as in palette.py. Shapes are filled with hard
edges only; `outline` then rings the whole figure with the ink colour, so
every sprite gets the one-pixel dark outline that keeps it readable on light
and dark rooms alike.
"""

import math

import numpy as np
from PIL import Image

from palette import KEY_CYAN, KEY_MAGENTA, KEY_PALE_CYAN, PALETTE

NAMES = list(PALETTE)
INDEX = {name: i for i, name in enumerate(NAMES)}
RGB = np.array([PALETTE[n] for n in NAMES], dtype=np.uint8)
EMPTY = -1

# 4x4 ordered-dither thresholds (0..15), used to mix two palette colours
# without leaving the palette.
BAYER4 = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]])


def bayer(x, y):
    """Threshold in [0, 1) of the ordered-dither pattern at (x, y)."""
    return (BAYER4[y % 4, x % 4] + 0.5) / 16.0


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.a = np.full((h, w), EMPTY, dtype=np.int16)

    # ----------------------------------------------------------- pixels
    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def put(self, x, y, colour):
        x, y = int(x), int(y)
        if self.inside(x, y):
            self.a[y, x] = EMPTY if colour is None else INDEX[colour]

    def get(self, x, y):
        if not self.inside(x, y) or self.a[y, x] == EMPTY:
            return None
        return NAMES[self.a[y, x]]

    def copy(self):
        c = Canvas(self.w, self.h)
        c.a = self.a.copy()
        return c

    # ----------------------------------------------------------- shapes
    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), inclusive."""
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.put(x, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour, shade=None):
        """Filled ellipse. `shade`, if given, is a function (nx, ny, x, y) ->
        colour name called with the pixel's position normalised to the
        ellipse (-1..1), so a part can light itself."""
        for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
            for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
                nx = (x + 0.5 - cx) / rx
                ny = (y + 0.5 - cy) / ry
                if nx * nx + ny * ny <= 1.0:
                    self.put(x, y, shade(nx, ny, x, y) if shade else colour)

    def polygon(self, pts, colour, shade=None):
        """Filled polygon (even-odd rule, pixel centres)."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.put(x, y, shade(x, y) if shade else colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        """A hard line; width > 1 stamps a small square brush."""
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        r = (width - 1) / 2.0
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            for dy in range(int(math.floor(-r)), int(math.floor(r)) + 1):
                for dx in range(int(math.floor(-r)), int(math.floor(r)) + 1):
                    self.put(round(x + dx), round(y + dy), colour)

    def thick_path(self, pts, widths, colour, shade=None):
        """A tapering limb along a polyline: a disc of the given width is swept
        from each point to the next (widths per point)."""
        for (x0, y0), (x1, y1), w0, w1 in zip(pts, pts[1:], widths, widths[1:]):
            steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
            for i in range(steps + 1):
                t = i / steps
                r = (w0 + (w1 - w0) * t) / 2.0
                self.ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r, colour, shade)

    def stamp(self, rows, x, y, legend, mirror=False):
        """Draws a pixel grid given as text rows; each character is looked up
        in `legend` (a character missing from it, like '.', is left alone)."""
        for j, row in enumerate(rows):
            if mirror:
                row = row[::-1]
            for i, ch in enumerate(row):
                if ch in legend:
                    self.put(x + i, y + j, legend[ch])

    def paste(self, other, x, y, scale=1):
        """Draws another canvas over this one at (x, y), skipping its holes;
        `scale` enlarges it first, each pixel into a square block."""
        src = other.a
        if scale != 1:
            src = np.repeat(np.repeat(src, scale, axis=0), scale, axis=1)
        h, w = src.shape
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x0 >= x1 or y0 >= y1:
            return
        part = src[y0 - y:y1 - y, x0 - x:x1 - x]
        dst = self.a[y0:y1, x0:x1]
        dst[part != EMPTY] = part[part != EMPTY]

    # ----------------------------------------------------------- finishing
    def recolour(self, mapping):
        """Replaces colours by name, e.g. for a flaring variant of a pose."""
        out = self.a.copy()
        for src, dst in mapping.items():
            out[self.a == INDEX[src]] = INDEX[dst]
        self.a = out

    def outline(self, colour="ink", corners=False):
        """Rings every drawn pixel with one pixel of `colour` on the empty side.
        The outermost ring of the picture is cleared first, so that a part
        reaching the edge is still closed by the outline inside the frame."""
        self.a[0, :] = self.a[-1, :] = EMPTY
        self.a[:, 0] = self.a[:, -1] = EMPTY
        filled = self.a != EMPTY
        ring = np.zeros_like(filled)
        ring[1:, :] |= filled[:-1, :]
        ring[:-1, :] |= filled[1:, :]
        ring[:, 1:] |= filled[:, :-1]
        ring[:, :-1] |= filled[:, 1:]
        if corners:
            ring[1:, 1:] |= filled[:-1, :-1]
            ring[1:, :-1] |= filled[:-1, 1:]
            ring[:-1, 1:] |= filled[1:, :-1]
            ring[:-1, :-1] |= filled[1:, 1:]
        self.a[ring & ~filled] = INDEX[colour]

    def image(self, key):
        """The canvas as an RGB picture with `key` wherever nothing is drawn."""
        out = np.empty((self.h, self.w, 3), dtype=np.uint8)
        out[:] = key
        m = self.a != EMPTY
        out[m] = RGB[self.a[m]]
        return Image.fromarray(out, "RGB")


def check_picture(img, size, key=None):
    """Raises if the picture has the wrong size or holds any colour outside the
    palette (other than its own key)."""
    assert img.size == size, (img.size, size)
    arr = np.asarray(img.convert("RGB")).reshape(-1, 3)
    allowed = {tuple(int(v) for v in c) for c in RGB}
    if key is not None:
        allowed.add(tuple(key))
    for c in {tuple(int(v) for v in p) for p in np.unique(arr, axis=0)}:
        if c not in allowed:
            raise ValueError("colour %s is not in the palette" % (c,))
        if c in (KEY_MAGENTA, KEY_CYAN, KEY_PALE_CYAN) and c != key:
            raise ValueError("picture holds the foreign key %s" % (c,))
