"""Draws every segment map at full size with the game's own tile pictures, so a
designer or a reviewer can look at a level whole.

It runs the level checker (build/levelcheck) for the placements and for what
its search found, then paints per segment: the background, the tiles, the cells
where the player can stand (a faint green wash), the blocks a shot can break
(orange frames), the route the search found to each goal, the placed objects
with their boxes and names, the wheels' circles, the starts, the doors, the
fall line, and every broken rule as a red cross with its name.

Run from the repository root:
    /usr/bin/python3 tools/maps/draw_maps.py [--levelcheck build/levelcheck] [--out out/maps]
        [--json FILE] [SEGMENT...]
--json reads a report that levelcheck --json wrote before instead of running it.
"""

import argparse
import json
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")
KEY = (255, 0, 255)
TILE = 32

# The stage backgrounds: the sunset picture for the wood, colours elsewhere.
BACKGROUNDS = {
    "1a": "haikei", "1b": "haikei", "1c": (0, 128, 64),
    "2a": (32, 0, 64), "2b": (32, 0, 64), "2c": (128, 64, 128),
    "3a": (192, 192, 168), "3b": (192, 192, 168), "3c": (192, 192, 168), "3d": (64, 0, 0),
    "4a": (192, 192, 168), "4b": (128, 128, 128),
}

# Picture and first-frame size of each placed object.
SPRITES = {
    "Tackle": ("tackle.bmp", 32, 32),
    "Oni": ("oni.bmp", 64, 32),
    "Beam_tank": ("beam_tank.bmp", 32, 32),
    "SwordMan": ("swordMan.bmp", 32, 32),
    "Flying_beam": ("flying_beam.bmp", 32, 32),
    "Beam_wide": ("beam_wide.bmp", 32, 32),
    "Flying_wheel": ("flying_wheel.bmp", 32, 32),
    "Wheel": ("wheel.bmp", 21, 21),
    "Boss2White": ("boss2white_1.bmp", 64, 64),
}

DOOR_LEADS = {
    ("1a", 5): "to 1b", ("1b", 5): "back to 1a", ("1b", 6): "to 1c",
    ("2a", 6): "to 2b", ("2b", 5): "back to 2a", ("2b", 6): "to 2c",
    ("3a", 5): "to 3b", ("3b", 5): "back to 3a", ("3b", 6): "to 3c",
    ("3c", 5): "back to 3b", ("3c", 6): "to 3d", ("4a", 5): "to 4b",
}

ROUTE_COLOURS = [(255, 230, 40), (60, 230, 255), (255, 120, 220), (140, 255, 120)]


def keyed(image):
    """The picture with its magenta colour key turned transparent."""
    image = image.convert("RGBA")
    pixels = image.load()
    for y in range(image.size[1]):
        for x in range(image.size[0]):
            if pixels[x, y][:3] == KEY:
                pixels[x, y] = (0, 0, 0, 0)
    return image


def load_tiles():
    sheet = keyed(Image.open(os.path.join(DATA, "block.bmp")))
    return [sheet.crop((k * TILE, 0, (k + 1) * TILE, TILE)) for k in range(sheet.size[0] // TILE)]


def load_sprites():
    sprites = {}
    for name, (file, w, h) in SPRITES.items():
        sprites[name] = keyed(Image.open(os.path.join(DATA, file))).crop((0, 0, w, h))
    chara = keyed(Image.open(os.path.join(DATA, "chara_black.png")))
    sprites["player right"] = chara.crop((3 * 32, 0, 4 * 32, 32))
    sprites["player left"] = chara.crop((3 * 32, 32, 4 * 32, 64))
    return sprites


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def read_grid(segment):
    with open(os.path.join(ROOT, segment["file"]), "rb") as f:
        data = f.read()
    columns, rows = segment["columns"], segment["rows"]
    grid = []
    for r in range(rows):
        line = data[r * (columns + 2): r * (columns + 2) + columns]
        grid.append([b - 48 if 48 <= b <= 57 else 0 for b in line])
    return grid


def label(draw, xy, text, fill, small):
    x, y = xy
    box = draw.textbbox((x, y), text, font=small)
    draw.rectangle((box[0] - 2, box[1] - 1, box[2] + 2, box[3] + 1), fill=(0, 0, 0, 170))
    draw.text((x, y), text, font=small, fill=fill)


def draw_segment(segment, tiles, sprites, out_dir):
    name = segment["name"]
    grid = read_grid(segment)
    columns, rows = segment["columns"], segment["rows"]
    width, height = columns * TILE, rows * TILE
    background = BACKGROUNDS[name]
    if isinstance(background, str):
        sky = Image.open(os.path.join(DATA, background + ".bmp")).convert("RGBA")
        canvas = sky.resize((width, height))
    else:
        canvas = Image.new("RGBA", (width, height), background + (255,))

    for r, row in enumerate(grid):
        for c, code in enumerate(row):
            if code:
                canvas.alpha_composite(tiles[code - 1], (c * TILE, r * TILE))

    over = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(over)
    small, big = font(12), font(16)

    # Where the player can stand, and the blocks its shots can break.
    for c, r in segment["stoodOn"]:
        draw.rectangle((c * TILE, r * TILE, c * TILE + TILE - 1, r * TILE + TILE - 1),
                       fill=(80, 255, 80, 40))
    for c, r in segment["broken"]:
        draw.rectangle((c * TILE + 1, r * TILE + 1, c * TILE + TILE - 2, r * TILE + TILE - 2),
                       outline=(255, 150, 0, 255), width=3)

    # Routes to the goals, through the middle of the player's box.
    for i, goal in enumerate(segment["goals"]):
        if not goal["met"] or len(goal["path"]) < 2:
            continue
        colour = ROUTE_COLOURS[i % len(ROUTE_COLOURS)] + (220,)
        points = [(x + 16, y + 16) for x, y in goal["path"]]
        draw.line(points, fill=colour, width=3)
        ex, ey = points[-1]
        label(draw, (ex - 20, ey - 40), "%s (start %d, %d frames)" % (goal["name"], goal["start"],
                                                                     goal["frames"]),
              colour, small)

    # Doors, with where they lead.
    for r, row in enumerate(grid):
        for c, code in enumerate(row):
            if code in (5, 6):
                draw.rectangle((c * TILE, r * TILE, c * TILE + TILE - 1, r * TILE + TILE - 1),
                               outline=(255, 255, 255, 255), width=2)
                above = grid[r - 1][c] if r > 0 else 0
                left = row[c - 1] if c > 0 else 0
                if above != code and left != code:
                    text = "door %d %s" % (code, DOOR_LEADS.get((name, code), "(unmapped)"))
                    label(draw, (c * TILE, r * TILE - 18), text, (255, 255, 255), big)

    # Wheels' circles (the path of the box's middle) and the placed objects.
    for cx, cy, radius in segment["wheels"]:
        if radius > 0:
            mx, my = cx + 10.5, cy + 10.5
            draw.ellipse((mx - radius - 10.5, my - radius - 10.5, mx + radius + 10.5,
                          my + radius + 10.5), outline=(255, 80, 80, 200), width=2)
    for o in segment["objects"]:
        kind = o["kind"].split(" ")[0]
        x, y, w, h = o["x"], o["y"], o["w"], o["h"]
        if kind == "Wheel":
            radius = float(o["kind"].split(" r")[1])
            x, y = x + radius, y
        sprite = sprites.get(kind)
        if sprite is not None:
            canvas.alpha_composite(sprite, (int(x), int(y)))
        draw.rectangle((x, y, x + w - 1, y + h - 1), outline=(255, 60, 60, 255), width=2)
        if kind == "Oni":
            draw.rectangle((x + 32, y, x + 47, y + h - 1), outline=(255, 200, 60, 255), width=1)
        label(draw, (x, y + h + 2), "%s (%d, %d)" % (o["kind"], o["x"], o["y"]), (255, 200, 200),
              small)

    for i, (x, y) in enumerate(segment["starts"]):
        facing = "player right" if x < width / 2 or i == 0 else "player left"
        canvas.alpha_composite(sprites[facing], (int(x), int(y)))
        draw.rectangle((x, y, x + 31, y + 31), outline=(80, 255, 80, 255), width=2)
        label(draw, (x, y - 20), "start %d (%d, %d)" % (i, x, y), (120, 255, 120), big)

    if segment["fallY"] is not None:
        fy = segment["fallY"] + 32
        for x0 in range(0, width, 24):
            draw.line((x0, fy, x0 + 12, fy), fill=(255, 40, 40, 255), width=2)
        label(draw, (4, fy + 4), "fall line (y > %d)" % segment["fallY"], (255, 120, 120), small)

    # Tile numbers along the edges, every ten columns and five rows.
    for c in range(0, columns, 10):
        label(draw, (c * TILE + 2, 2), str(c), (255, 255, 255), small)
    for r in range(0, rows, 5):
        label(draw, (2, r * TILE + 2), str(r), (255, 255, 255), small)

    for f in segment["failures"]:
        c, r = f["cell"]
        x, y = c * TILE, r * TILE
        draw.line((x, y, x + TILE, y + TILE), fill=(255, 0, 0, 255), width=4)
        draw.line((x + TILE, y, x, y + TILE), fill=(255, 0, 0, 255), width=4)
        label(draw, (x, y + TILE + 2), f["rule"], (255, 90, 90), big)

    canvas.alpha_composite(over)
    path = os.path.join(out_dir, "map%s.png" % name)
    canvas.convert("RGB").save(path)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--levelcheck", default=os.path.join(ROOT, "build", "levelcheck"))
    parser.add_argument("--out", default=os.path.join(ROOT, "out", "maps"))
    parser.add_argument("--json", help="a report that levelcheck --json wrote")
    parser.add_argument("segments", nargs="*")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    report = args.json
    if report is None:
        report = os.path.join(args.out, "levels.json")
        run = subprocess.run([args.levelcheck, "--json", report] + args.segments, cwd=ROOT)
        if run.returncode not in (0, 1):
            sys.exit("levelcheck failed (%d)" % run.returncode)
    with open(report) as f:
        segments = json.load(f)

    tiles, sprites = load_tiles(), load_sprites()
    for segment in segments:
        if args.segments and segment["name"] not in args.segments:
            continue
        print(draw_segment(segment, tiles, sprites, args.out))


if __name__ == "__main__":
    main()
