"""Render every picture entry of the game onto one review sheet.

    /usr/bin/python3 tools/art/contact_sheet.py OUT.png
        [--data DIR] [--only NAME,NAME...] [--backdrops] [--scale N]

Each entry is cut from its file exactly as the game cuts it, its colour key is
taken out, and it is shown over a dusky checkerboard with its entry name under
it. A missing file shows as a red cross; a file whose size does not match its
cut gets a red frame and a note. With --backdrops every entry is shown over
the seven backgrounds of the game's segments instead, to judge readability.
--only keeps the groups whose entry name starts with one of the given names.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_DATA = os.path.join(REPO, "data")

CHECK_A = (58, 48, 78)
CHECK_B = (74, 62, 96)
SHEET_BG = (24, 20, 34)
LABEL = (230, 226, 240)
ALERT = (255, 40, 40)
PAD = 6
MAX_WIDTH = 1800

# The flat backgrounds of the segments; the first slot is the sunset picture.
FLAT_BACKDROPS = [(32, 0, 64), (192, 192, 168), (0, 128, 64), (128, 64, 128), (64, 0, 0), (128, 128, 128)]
SUNSET_STAND_IN = (150, 90, 120)

FONT = ImageFont.load_default()


def checker(w, h, size=4):
    img = Image.new("RGB", (w, h), CHECK_A)
    d = ImageDraw.Draw(img)
    for y in range(0, h, size):
        for x in range((y // size) % 2 * size, w, size * 2):
            d.rectangle([x, y, x + size - 1, y + size - 1], fill=CHECK_B)
    return img


def keyed(img, key):
    """RGBA copy of `img` with the pixels of exactly the key colour cleared."""
    rgba = img.convert("RGBA")
    px = rgba.load()
    for y in range(rgba.height):
        for x in range(rgba.width):
            r, g, b, _ = px[x, y]
            if (r, g, b) == key:
                px[x, y] = (0, 0, 0, 0)
    return rgba


def scale_for(w, h, forced=None):
    if forced:
        return forced
    side = max(w, h)
    if side <= 64:
        return 3
    if side <= 128:
        return 2
    if side <= 200:
        return 1
    return 0.5


def zoom(img, s):
    return img.resize((max(1, int(img.width * s)), max(1, int(img.height * s))), Image.NEAREST)


def cross(w, h):
    img = Image.new("RGB", (w, h), (40, 30, 40))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=ALERT)
    d.line([0, 0, w - 1, h - 1], fill=ALERT, width=3)
    d.line([0, h - 1, w - 1, 0], fill=ALERT, width=3)
    return img


class Loader:
    """Opens each file once and cuts entries from it like the game does."""

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.cache = {}

    def file(self, name):
        if name not in self.cache:
            path = os.path.join(self.data_dir, name)
            try:
                self.cache[name] = Image.open(path).convert("RGB")
            except (OSError, ValueError):
                self.cache[name] = None
        return self.cache[name]

    def entry(self, name, group):
        """(frame image or None, note) for one entry."""
        img = self.file(group.file)
        if img is None:
            return None, "missing"
        if group.frames is None:
            return img, ""
        k = int(name[name.index("[") + 1 : -1])
        need = (group.cols * group.fw, group.rows * group.fh)
        x, y = (k % group.cols) * group.fw, (k // group.cols) * group.fh
        if img.width < x + group.fw or img.height < y + group.fh:
            return None, "too small %dx%d" % img.size
        note = "" if img.size == need else "sheet %dx%d not %dx%d" % (img.size + need)
        return img.crop((x, y, x + group.fw, y + group.fh)), note


def backdrop_strip(frame, key, sunset, s):
    """The keyed frame over each of the seven backgrounds, side by side."""
    w, h = frame.width, frame.height
    sprite = keyed(frame, key)
    tiles = []
    if sunset is not None:
        # A part of the sunset picture from around the middle, where sprites are seen.
        bx = max(0, min(sunset.width - w, sunset.width // 2 - w // 2))
        by = max(0, min(sunset.height - h, sunset.height * 2 // 3 - h // 2))
        first = sunset.crop((bx, by, bx + w, by + h)).convert("RGB")
        if first.size != (w, h):
            first = first.resize((w, h))
    else:
        first = Image.new("RGB", (w, h), SUNSET_STAND_IN)
    for bg in [first] + [Image.new("RGB", (w, h), c) for c in FLAT_BACKDROPS]:
        tile = bg.copy()
        tile.paste(sprite, (0, 0), sprite)
        tiles.append(zoom(tile, s))
    strip = Image.new("RGB", (sum(t.width for t in tiles) + 2 * (len(tiles) - 1), tiles[0].height), SHEET_BG)
    x = 0
    for t in tiles:
        strip.paste(t, (x, 0))
        x += t.width + 2
    return strip


def render_cell(name, group, loader, backdrops, forced_scale, sunset):
    frame, note = loader.entry(name, group)
    if frame is None:
        w, h = (group.fw or 64), (group.fh or 64)
        s = scale_for(w, h, forced_scale)
        body = cross(max(8, int(w * s)), max(8, int(h * s)))
    else:
        s = scale_for(frame.width, frame.height, forced_scale)
        if backdrops:
            body = backdrop_strip(frame, group.key, sunset, s)
        else:
            bg = checker(frame.width, frame.height, 4 if max(frame.size) <= 64 else 8)
            sprite = keyed(frame, group.key)
            bg.paste(sprite, (0, 0), sprite)
            body = zoom(bg, s)
        if note:
            d = ImageDraw.Draw(body)
            d.rectangle([0, 0, body.width - 1, body.height - 1], outline=ALERT, width=2)
    text = name + ("  " + note if note else "")
    tw = int(ImageDraw.Draw(Image.new("RGB", (1, 1))).textlength(text, font=FONT)) + 2
    cell = Image.new("RGB", (max(body.width, tw), body.height + 14), SHEET_BG)
    cell.paste(body, (0, 0))
    ImageDraw.Draw(cell).text((0, body.height + 2), text, fill=ALERT if note else LABEL, font=FONT)
    return cell


def build(data_dir, only=None, backdrops=False, forced_scale=None):
    loader = Loader(data_dir)
    sunset = loader.file("haikei.bmp")
    cells = []
    for name, group in catalogue.entries():
        base = name.split("[")[0]
        if only and not any(base == o or name == o for o in only):
            continue
        cells.append(render_cell(name, group, loader, backdrops, forced_scale, sunset))
    if not cells:
        raise SystemExit("no entry matches")
    # Flow the cells into rows no wider than MAX_WIDTH.
    rows, row, width = [], [], PAD
    for c in cells:
        if row and width + c.width + PAD > MAX_WIDTH:
            rows.append(row)
            row, width = [], PAD
        row.append(c)
        width += c.width + PAD
    rows.append(row)
    total_w = max(sum(c.width + PAD for c in r) + PAD for r in rows)
    total_h = sum(max(c.height for c in r) + PAD for r in rows) + PAD
    out = Image.new("RGB", (total_w, total_h), SHEET_BG)
    y = PAD
    for r in rows:
        x = PAD
        for c in r:
            out.paste(c, (x, y))
            x += c.width + PAD
        y += max(c.height for c in r) + PAD
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description="Review sheet of every picture entry of the game.")
    ap.add_argument("out", help="PNG file to write (keep it outside data/)")
    ap.add_argument("--data", default=DEFAULT_DATA, help="folder holding the pictures")
    ap.add_argument("--only", help="comma-separated entry names to show, e.g. tackle,oni")
    ap.add_argument("--backdrops", action="store_true", help="show each entry over the seven backgrounds")
    ap.add_argument("--scale", type=float, help="fixed zoom instead of the size-based one")
    args = ap.parse_args(argv)
    only = [o.strip() for o in args.only.split(",")] if args.only else None
    img = build(args.data, only, args.backdrops, args.scale)
    img.save(args.out, "PNG")
    print("wrote %s (%dx%d)" % (args.out, img.width, img.height))


if __name__ == "__main__":
    main()
