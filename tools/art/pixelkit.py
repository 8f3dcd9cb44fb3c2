"""Small pixel-art toolkit shared by the sprite generators.

A Sprite is a grid of palette colour names (or None where the picture is
see-through). Everything drawn on it comes from the game palette, so a
finished sheet can only hold palette colours plus the colour key of its file.
Shapes are plotted pixel by pixel with hard edges: nothing is ever blended.
"""

import math
import os
import textwrap

from PIL import Image

from palette import KEY_CYAN, KEY_MAGENTA, KEY_PALE_CYAN, OUTLINE, PALETTE

KEYS = (KEY_MAGENTA, KEY_CYAN, KEY_PALE_CYAN)

# Characters used in the text grids, and the palette colour each one stands
# for. A sprite may pass its own extra characters on top of these.
LEGEND = {
    ".": None,
    " ": None,
    "k": "ink",
    "n": "night",
    "d": "slate_dark",
    "s": "slate",
    "l": "slate_light",
    "b": "bone",
    "w": "white",
    "c": "crimson",
    "r": "blood",
    "R": "blood_dark",
    "o": "rose",
    "v": "violet",
    "V": "violet_dark",
    "e": "ember",
    "E": "ember_dark",
    "a": "amber",
    "g": "gold",
    "u": "rust",
    "y": "sand",
    "Y": "sand_dark",
    "p": "clay",
    "t": "bark",
    "m": "umber",
    "f": "flesh",
    "F": "flesh_dark",
    "G": "moss_light",
    "M": "moss",
    "h": "moss_dark",
    "T": "teal_dark",
    "z": "sea",
    "Z": "sky",
    "x": "glow",
    "i": "iris",
    "j": "lilac",
}

assert all(name is None or name in PALETTE for name in LEGEND.values())


def parse_grid(text):
    """Turn a block of text into a list of equal-length rows."""
    lines = textwrap.dedent(text).strip("\n").split("\n")
    lines = [line.rstrip() for line in lines]
    width = max(len(line) for line in lines)
    return [line.ljust(width, ".") for line in lines]


class Sprite:
    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.px = [[None] * w for _ in range(h)]

    # --- single pixels -------------------------------------------------
    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def put(self, x, y, colour):
        if colour is not None and colour not in PALETTE:
            raise ValueError("not a palette colour: %r" % (colour,))
        if self.inside(x, y):
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else None

    def opaque(self, x, y):
        return self.get(x, y) is not None

    # --- text grids ----------------------------------------------------
    def stamp(self, text, x0=0, y0=0, legend=None, flip=False):
        """Draw a text grid with its top-left corner at (x0, y0).

        Transparent characters leave what is already there; `flip` mirrors
        the grid left to right before drawing it.
        """
        table = dict(LEGEND)
        if legend:
            table.update(legend)
        rows = parse_grid(text)
        for dy, row in enumerate(rows):
            if flip:
                row = row[::-1]
            for dx, ch in enumerate(row):
                if ch not in table:
                    raise KeyError("character %r has no colour" % ch)
                colour = table[ch]
                if colour is not None:
                    self.put(x0 + dx, y0 + dy, colour)
        return self

    def paste(self, other, x0=0, y0=0):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c is not None:
                    self.put(x0 + x, y0 + y, c)
        return self

    # --- shapes --------------------------------------------------------
    def rect(self, x0, y0, x1, y1, colour):
        """Filled rectangle, both corners included."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.put(x, y, colour)
        return self

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy
        return self

    def fill_where(self, test, colour):
        """Set every pixel whose centre (x + .5, y + .5) passes `test`."""
        for y in range(self.h):
            for x in range(self.w):
                if test(x + 0.5, y + 0.5):
                    self.put(x, y, colour)
        return self

    def ellipse(self, cx, cy, rx, ry, colour):
        return self.fill_where(
            lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour
        )

    def disc(self, cx, cy, r, colour):
        return self.ellipse(cx, cy, r, r, colour)

    def ring(self, cx, cy, r_in, r_out, colour):
        return self.fill_where(
            lambda x, y: r_in ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out ** 2, colour
        )

    def shade_ellipse(self, cx, cy, rx, ry, ramp, light=(-0.5, -0.7), where=None):
        """Ellipse lit from `light` (a screen direction), in hard bands of `ramp`.

        `ramp` runs from the darkest colour to the brightest; `where`, when
        given, limits the drawing to pixels whose centre passes it.
        """
        lx, ly = light
        lz = math.sqrt(max(0.0, 1.0 - lx * lx - ly * ly))
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                nx, ny = (px - cx) / rx, (py - cy) / ry
                d = nx * nx + ny * ny
                if d > 1.0 or (where is not None and not where(px, py)):
                    continue
                nz = math.sqrt(1.0 - d)
                lit = nx * lx + ny * ly + nz * lz
                band = int((lit + 0.35) / 1.35 * len(ramp))
                self.put(x, y, ramp[max(0, min(len(ramp) - 1, band))])
        return self

    def polygon(self, points, colour):
        def inside(px, py):
            hit = False
            n = len(points)
            for i in range(n):
                x1, y1 = points[i]
                x2, y2 = points[(i + 1) % n]
                if (y1 > py) != (y2 > py):
                    xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
                    if px < xc:
                        hit = not hit
            return hit

        return self.fill_where(inside, colour)

    def recolour(self, mapping):
        for y in range(self.h):
            for x in range(self.w):
                c = self.px[y][x]
                if c in mapping:
                    self.px[y][x] = mapping[c]
        return self

    # --- finishing -----------------------------------------------------
    def outline(self, colour="ink", diagonal=False):
        """Ring every opaque shape with a one-pixel line of `colour`.

        Only see-through pixels next to a drawn pixel are coloured, so the
        drawing itself is never covered. With `diagonal` the corners are
        filled too, for a heavier outline.
        """
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        marks = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] is None and any(
                    self.get(x + dx, y + dy) not in (None, colour) for dx, dy in steps
                ):
                    marks.append((x, y))
        for x, y in marks:
            self.px[y][x] = colour
        return self

    def mirrored(self):
        out = Sprite(self.w, self.h)
        out.px = [row[::-1] for row in self.px]
        return out

    def rotated(self, quarter_turns):
        """A copy turned clockwise by a multiple of 90 degrees (square only)."""
        out = self.copy()
        for _ in range(quarter_turns % 4):
            src = out
            out = Sprite(src.h, src.w)
            for y in range(src.h):
                for x in range(src.w):
                    out.px[x][src.h - 1 - y] = src.px[y][x]
        return out

    def copy(self):
        out = Sprite(self.w, self.h)
        out.px = [list(row) for row in self.px]
        return out

    def to_image(self, key=KEY_MAGENTA):
        img = Image.new("RGB", (self.w, self.h), key)
        pix = img.load()
        for y in range(self.h):
            for x in range(self.w):
                c = self.px[y][x]
                if c is not None:
                    pix[x, y] = PALETTE[c]
        return img


def turn_point(x, y, cx, cy, angle):
    """Point (x, y) turned about (cx, cy) by `angle` radians, clockwise on screen."""
    c, s = math.cos(angle), math.sin(angle)
    return (cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


def sheet(frames, cols, rows, key=KEY_MAGENTA):
    """Lay frames out row by row, left to right, as the game cuts them."""
    w, h = frames[0].w, frames[0].h
    if len(frames) > cols * rows:
        raise ValueError("%d frames do not fit %d x %d" % (len(frames), cols, rows))
    img = Image.new("RGB", (cols * w, rows * h), key)
    for i, frame in enumerate(frames):
        if (frame.w, frame.h) != (w, h):
            raise ValueError("frame %d is %dx%d, not %dx%d" % (i, frame.w, frame.h, w, h))
        img.paste(frame.to_image(key), ((i % cols) * w, (i // cols) * h))
    return img


def save(img, data_dir, name):
    """Write a finished picture: 24-bit BMP or RGB PNG, by the file's extension."""
    img = img.convert("RGB")
    path = os.path.join(data_dir, name)
    os.makedirs(data_dir, exist_ok=True)
    if name.lower().endswith(".bmp"):
        img.save(path, "BMP")
    elif name.lower().endswith(".png"):
        img.save(path, "PNG", optimize=False)
    else:
        raise ValueError("unknown picture type: " + name)
    print("  wrote %-22s %dx%d" % (name, img.width, img.height))
    return path
