"""The game's icon: the hooded wanderer with its red scarf before a setting sun.

    /usr/bin/python3 tools/art/gen_icon.py [DATA_DIR]

Drawn once on a 16 x 16 grid and enlarged by whole numbers, so every size keeps
sharp pixels: data/icons/duskmarrow-N.png for N = 16, 32, 48, 64, 128 and 256.
The installer copies them into the icon theme; the window takes the 64 one.
"""

import os
import sys

from PIL import Image

from palette import PALETTE

SIZES = (16, 32, 48, 64, 128, 256)

# One letter a colour; '.' is see-through.
GRID = [
    "................",
    "....vvvvvvvv....",
    "..vvVVVVVVVVvv..",
    ".vVVVVookVVVVVv.",
    ".vVVVookkkVVVVv.",
    "vVVVookkkkkVVVVv",
    "vVVVokkkbbkkVVVv",
    "vVaaokkbbwbkaaVv",
    "vaaaakkbbbbkaaav",
    "vaaggkkbbbbkggav",
    "vggggrrrrrrrrrgv",
    ".gggrrrkkkkkrrg.",
    ".hhhhhkkkkkkhhh.",
    "..hhhkkkkkkkkh..",
    "....nkkkkkkkn...",
    "................",
]

COLOURS = {
    "v": PALETTE["violet_dark"],
    "V": PALETTE["violet"],
    "o": PALETTE["ember"],
    "a": PALETTE["amber"],
    "g": PALETTE["gold"],
    "h": PALETTE["night"],
    "n": PALETTE["ink"],
    "k": PALETTE["ink"],
    "b": PALETTE["bone"],
    "w": PALETTE["white"],
    "r": PALETTE["blood"],
}


def base():
    """The 16 x 16 icon with an alpha channel."""
    image = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    for y, row in enumerate(GRID):
        assert len(row) == 16, "row %d is %d wide" % (y, len(row))
        for x, letter in enumerate(row):
            if letter != ".":
                image.putpixel((x, y), COLOURS[letter] + (255,))
    return image


def main(data_dir):
    folder = os.path.join(data_dir, "icons")
    os.makedirs(folder, exist_ok=True)
    icon = base()
    for size in SIZES:
        path = os.path.join(folder, "duskmarrow-%d.png" % size)
        icon.resize((size, size), Image.NEAREST).save(path, optimize=True)
        print("  " + os.path.relpath(path, data_dir))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data"))
