"""Checks the committed pictures in data/ against the catalogue: every file is
there, has the size the game cuts it at, keys out with its own colour key and
holds no pixel of another key by accident."""

import os
import unittest

from PIL import Image

from catalogue import GROUPS
from palette import KEY_CYAN, KEY_MAGENTA, KEY_PALE_CYAN

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "data")
KEYS = {KEY_MAGENTA, KEY_CYAN, KEY_PALE_CYAN}

# Pictures used whole: the size each must have.
SINGLE_SIZES = {
    "rock": (32, 32),
    "enemyShot": (16, 16),
    "haikei": (640, 480),
    "titleRe": (640, 480),
    "clear": (640, 480),
}
OPAQUE = {"haikei", "titleRe", "clear"}


def expected_size(group):
    if group.frames is not None:
        return (group.cols * group.fw, group.rows * group.fh)
    base = group.name.split("[")[0]
    if base in ("boss1", "boss2black", "boss2white"):
        return (64, 64)
    if base == "boss3":
        index = int(group.name[len("boss3["):-1])
        # The swollen form and its spare frames are 96 high, the glide 64.
        return (128, 96) if index < 9 else (128, 64)
    return SINGLE_SIZES.get(base)


class DataFiles(unittest.TestCase):
    def test_every_catalogue_file_matches_its_cut_and_key(self):
        files = {}
        for group in GROUPS:
            files.setdefault(group.file, group)
        self.assertEqual(len(files), 102)
        for name, group in files.items():
            with self.subTest(file=name):
                path = os.path.join(DATA, name)
                self.assertTrue(os.path.exists(path), "missing")
                image = Image.open(path).convert("RGB")
                size = expected_size(group)
                if size is not None:
                    self.assertEqual(image.size, size)
                # A picture has at most one colour a pixel; a larger bound only
                # makes Pillow clear a larger table for every file.
                colours = {c for _, c in image.getcolors(image.size[0] * image.size[1])}
                others = (KEYS - {group.key}) & colours
                self.assertFalse(others, "holds another picture group's key colour")
                if group.name in OPAQUE:
                    self.assertNotIn(group.key, colours, "a full picture has no holes")
                elif name != "black.bmp":
                    self.assertIn(group.key, colours, "sprite background is not the key")


if __name__ == "__main__":
    unittest.main()
