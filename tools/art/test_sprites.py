"""Checks on the pictures drawn by the sprite generators.

    /usr/bin/python3 -m unittest discover -s tools/art -p 'test_*.py'

The generators run once into a temporary folder; the checks then read the
files back the way the game does: cut into frames by the catalogue, with the
file's colour key taken as see-through.
"""

import os
import shutil
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import contact_sheet  # noqa: E402
import gen_enemies  # noqa: E402
import gen_hud  # noqa: E402
import gen_player  # noqa: E402
import gen_tiles  # noqa: E402
from palette import KEY_MAGENTA, OUTLINE, PALETTE  # noqa: E402

MODULES = [gen_player, gen_tiles, gen_enemies, gen_hud]

# The files these generators own, with the size each must have.
OWN = {
    "chara_black.png": (128, 128),
    "playerShot.bmp": (32, 16),
    "block.bmp": (288, 32),
    "wheel.bmp": (42, 21),
    "rock.bmp": (32, 32),
    "beam_tank.bmp": (96, 32),
    "beam_wide.bmp": (64, 32),
    "flying_beam.bmp": (96, 32),
    "flying_wheel.bmp": (64, 32),
    "oni.bmp": (128, 64),
    "snake.bmp": (96, 32),
    "swordMan.bmp": (128, 32),
    "tackle.bmp": (128, 32),
    "beam.bmp": (32, 32),
    "sonicBoom.bmp": (32, 96),
    "black.bmp": (120, 36),
}

# Outlined sprites: every drawn pixel that touches the see-through
# background must be the outline colour. Tiles, the status panel and the
# player's translucent bolt are left out on purpose.
OUTLINED = ["charaBlack", "wheel", "rock", "beamTank", "beamWide", "flyingBeam", "flyingWheel", "oni",
            "snake", "swordMan", "tackle", "beam", "sonicBoom"]

PALETTE_COLOURS = set(PALETTE.values())


def generate(folder):
    for module in MODULES:
        module.main(folder)


def frames_of(folder, group):
    """The frames of one catalogue group as (name, RGB image) pairs."""
    img = Image.open(os.path.join(folder, group.file)).convert("RGB")
    if group.frames is None:
        return [(group.name, img)]
    out = []
    for k in range(group.frames):
        x, y = (k % group.cols) * group.fw, (k // group.cols) * group.fh
        out.append(("%s[%d]" % (group.name, k), img.crop((x, y, x + group.fw, y + group.fh))))
    return out


class GeneratedSprites(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="sprites-")
        generate(cls.folder)
        cls.groups = {g.name: g for g in catalogue.GROUPS if g.file in OWN}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_files_have_exact_sizes_and_formats(self):
        for name, size in OWN.items():
            with self.subTest(file=name):
                path = os.path.join(self.folder, name)
                img = Image.open(path)
                self.assertEqual(img.size, size)
                self.assertEqual(img.mode, "RGB")
                if name.endswith(".bmp"):
                    self.assertEqual(img.format, "BMP")
                    with open(path, "rb") as f:
                        header = f.read(30)
                    self.assertEqual(int.from_bytes(header[28:30], "little"), 24, "not a 24-bit BMP")
                else:
                    self.assertEqual(img.format, "PNG")

    def test_catalogue_cuts_match_the_sheets(self):
        for group in self.groups.values():
            if group.frames is not None:
                with self.subTest(group=group.name):
                    self.assertEqual((group.cols * group.fw, group.rows * group.fh), OWN[group.file])

    def test_only_palette_colours_and_the_key(self):
        for name in OWN:
            with self.subTest(file=name):
                img = Image.open(os.path.join(self.folder, name)).convert("RGB")
                colours = {c for _, c in img.getcolors(maxcolors=1 << 16)}
                self.assertIn(KEY_MAGENTA, colours, "no background key at all")
                self.assertEqual(colours - PALETTE_COLOURS - {KEY_MAGENTA}, set())

    def test_sprites_are_outlined_and_not_cut_by_their_frame(self):
        for gname in OUTLINED:
            for name, frame in frames_of(self.folder, self.groups[gname]):
                with self.subTest(entry=name):
                    self.assertEqual(self.bare_edges(name, frame), [])

    def bare_edges(self, name, frame):
        """Drawn pixels that touch the background or the frame's border
        without being outline."""
        px = frame.load()
        w, h = frame.size
        bare = []
        for y in range(h):
            for x in range(w):
                c = px[x, y]
                if c in (KEY_MAGENTA, OUTLINE):
                    continue
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    outside = not (0 <= nx < w and 0 <= ny < h)
                    # the oni's club runs off the right edge when it swings right
                    if outside and name == "oni[2]" and nx == w:
                        continue
                    if outside or px[nx, ny] == KEY_MAGENTA:
                        bare.append((x, y))
                        break
        return bare

    def test_every_sprite_frame_has_something_drawn(self):
        for group in self.groups.values():
            for name, frame in frames_of(self.folder, group):
                with self.subTest(entry=name):
                    drawn = sum(n for n, c in frame.getcolors(1 << 16) if c != KEY_MAGENTA)
                    self.assertGreater(drawn, 12)

    def test_animation_frames_differ(self):
        for gname in ["charaBlack", "playerShot", "wheel", "beamTank", "beamWide", "flyingBeam", "flyingWheel",
                      "oni", "snake", "swordMan", "tackle", "beam"]:
            frames = [f.tobytes() for _, f in frames_of(self.folder, self.groups[gname])]
            with self.subTest(group=gname):
                self.assertEqual(len(set(frames)), len(frames), "two frames are identical")

    def test_wanderer_left_frames_mirror_the_right_ones(self):
        frames = dict(frames_of(self.folder, self.groups["charaBlack"]))
        for right, left in [(0, 4), (1, 5), (2, 6), (3, 7), (8, 10), (9, 11), (12, 13)]:
            with self.subTest(right=right, left=left):
                mirrored = frames["charaBlack[%d]" % right].transpose(Image.FLIP_LEFT_RIGHT)
                self.assertEqual(mirrored.tobytes(), frames["charaBlack[%d]" % left].tobytes())

    def test_wanderer_stands_on_the_bottom_row(self):
        # on the ground the feet (outline included) reach the box's last row;
        # frames 12 and 13 are in the air
        for name, frame in frames_of(self.folder, self.groups["charaBlack"]):
            if name in ("charaBlack[12]", "charaBlack[13]"):
                continue
            with self.subTest(entry=name):
                bottom = [frame.getpixel((x, 31)) for x in range(32)]
                self.assertTrue(any(c != KEY_MAGENTA for c in bottom))

    def test_tiles(self):
        tiles = dict(frames_of(self.folder, self.groups["block"]))

        def coverage(t):
            return sum(n for n, c in tiles["block[%d]" % (t - 1)].getcolors(1 << 16) if c != KEY_MAGENTA) / 1024

        for code in (1, 2, 7, 8):
            with self.subTest(solid=code):
                self.assertEqual(coverage(code), 1.0)
        for code in (3,):
            with self.subTest(open=code):
                self.assertLess(coverage(code), 1.0)
        self.assertLess(coverage(9), 0.15, "the rune must stay faint")

    def test_tiles_repeat_without_a_seam(self):
        # Textured tiles: across a tile edge the colours must change no more
        # often than they do inside the tile; a seam shows up as a jump.
        tiles = dict(frames_of(self.folder, self.groups["block"]))
        for code in (1, 4, 5, 6, 7):
            px = tiles["block[%d]" % (code - 1)].load()

            def changes(pairs):
                return sum(px[a] != px[b] for a, b in pairs) / len(pairs)

            inner_v = changes([((x, y), (x, y + 1)) for x in range(32) for y in range(31)])
            edge_v = changes([((x, 31), (x, 0)) for x in range(32)])
            inner_h = changes([((x, y), (x + 1, y)) for x in range(31) for y in range(32)])
            edge_h = changes([((31, y), (0, y)) for y in range(32)])
            with self.subTest(tile=code):
                self.assertLessEqual(edge_v, max(inner_v * 2.5, 0.35))
                self.assertLessEqual(edge_h, max(inner_h * 2.5, 0.35))
        # Bevelled blocks: each rim line is one colour, so the joints between
        # neighbouring blocks run straight and even.
        for code in (2, 8):
            img = tiles["block[%d]" % (code - 1)]
            # (the bevels are mitred over their two corner pixels)
            inner = range(2, 30)
            for name, line in [("top", [(x, 0) for x in inner]), ("bottom", [(x, 31) for x in inner]),
                               ("left", [(0, y) for y in inner]), ("right", [(31, y) for y in inner])]:
                with self.subTest(tile=code, rim=name):
                    self.assertEqual(len({img.getpixel(p) for p in line}), 1)

    def test_output_is_the_same_on_every_run(self):
        again = tempfile.mkdtemp(prefix="sprites-again-")
        try:
            generate(again)
            for name in OWN:
                with self.subTest(file=name):
                    with open(os.path.join(self.folder, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
                        self.assertEqual(a.read(), b.read())
        finally:
            shutil.rmtree(again)


class ContactSheet(unittest.TestCase):
    def test_missing_files_show_as_red_crosses(self):
        empty = tempfile.mkdtemp(prefix="no-pictures-")
        try:
            sheet = contact_sheet.build(empty, only=["tackle", "rock"])
        finally:
            shutil.rmtree(empty)
        reds = sum(n for n, c in sheet.getcolors(1 << 20) if c == contact_sheet.ALERT)
        self.assertGreater(reds, 100)

    def test_entries_cut_like_the_game(self):
        folder = tempfile.mkdtemp(prefix="cut-")
        try:
            gen_enemies.main(folder)
            loader = contact_sheet.Loader(folder)
            group = next(g for g in catalogue.GROUPS if g.name == "oni")
            frame, note = loader.entry("oni[3]", group)
            whole = Image.open(os.path.join(folder, "oni.bmp")).convert("RGB")
        finally:
            shutil.rmtree(folder)
        self.assertEqual(note, "")
        # frame 3 is the second frame of the second row of a 2 x 2 grid
        self.assertEqual(frame.tobytes(), whole.crop((64, 32, 128, 64)).tobytes())

    def test_catalogue_lists_every_entry_once(self):
        names = [n for n, _ in catalogue.entries()]
        self.assertEqual(len(names), 149)
        self.assertEqual(len(set(names)), 149)
        self.assertEqual(names[0], "charaBlack[0]")
        self.assertEqual(names[57], "boss3[0]")
        self.assertEqual(names[148], "black")


if __name__ == "__main__":
    unittest.main()
