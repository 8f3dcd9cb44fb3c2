"""Checks that the open doors never hide the wanderer and that the title shows
the keys.

    /usr/bin/python3 -m unittest discover -s tools/art -p 'test_*.py'

The map may be drawn over the wanderer (objects draw in address order), so an
open door must be mostly see-through. The pictures are checked as drawn by
the generators, and then in the game itself: the headless runner walks the
wanderer through the door of the Dusk Wood and its screenshots must show the
wanderer's sprite. The runner is looked for in the usual build folders (or at
$DUSKMARROW_HEADLESS).
"""

import functools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_player  # noqa: E402
import gen_scenes  # noqa: E402
import gen_tiles  # noqa: E402
from palette import KEY_MAGENTA, PALETTE  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(REPO, "data")
OPEN_DOORS = (5, 6)


def tile(sheet, code):
    return sheet.crop(((code - 1) * 32, 0, code * 32, 32))


def wanderer_frames(sheet):
    """The sixteen 32 x 32 frames of the wanderer, each as the list of its
    drawn pixels ((x, y), colour)."""
    frames = []
    for k in range(16):
        fx, fy = (k % 4) * 32, (k // 4) * 32
        px = sheet.load()
        frames.append([((x, y), px[fx + x, fy + y]) for y in range(32) for x in range(32)
                       if px[fx + x, fy + y] != KEY_MAGENTA])
    return frames


def luminance(rgb):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


@functools.lru_cache(maxsize=None)
def generated():
    """(blocks, wanderer, title) as the generators draw them now; drawn once
    for all the test classes that look at them."""
    folder = tempfile.mkdtemp(prefix="doors-title-")
    try:
        gen_tiles.main(folder)
        gen_player.main(folder)
        blocks = Image.open(os.path.join(folder, "block.bmp")).convert("RGB")
        wanderer = Image.open(os.path.join(folder, "chara_black.png")).convert("RGB")
    finally:
        shutil.rmtree(folder)
    return blocks, wanderer, gen_scenes.title().image((0, 0, 0))


class Generated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.blocks, cls.wanderer, cls.title = generated()


class DoorTiles(Generated):
    def test_the_middle_of_an_open_door_is_mostly_see_through(self):
        for code in OPEN_DOORS:
            px = tile(self.blocks, code).load()
            middle = [px[x, y] for y in range(2, 30) for x in range(6, 26)]
            with self.subTest(code=code):
                self.assertEqual(len(middle), 20 * 28)
                self.assertGreaterEqual(middle.count(KEY_MAGENTA) / len(middle), 0.70)

    def test_doors_show_a_bright_edge_in_their_own_colours(self):
        # a door must read as a way through: its edges glow, and the two
        # kinds of door are told apart by their colours
        colours = {}
        for code in OPEN_DOORS:
            t = tile(self.blocks, code)
            px = t.load()
            for side in ((0, 1, 2), (29, 30, 31)):
                rows = [y for y in range(32) if any(px[x, y] != KEY_MAGENTA for x in side)]
                with self.subTest(code=code, side=side):
                    self.assertGreaterEqual(len(rows), 24, "the edge of the door is broken")
                    brightest = max(luminance(px[x, y]) for x in side for y in rows)
                    self.assertGreater(brightest, 0.5, "the edge of the door does not glow")
            colours[code] = {c for _, c in t.getcolors(1024)} - {KEY_MAGENTA}
        self.assertFalse(colours[5] <= colours[6] or colours[6] <= colours[5])

    def test_the_wanderer_stays_in_view_anywhere_in_a_door(self):
        # A door is two tiles wide and two high; the wanderer stands on its
        # floor at any x where its box touches the door, in any frame, and
        # the door is drawn over it: at least 80 % of its pixels still show.
        frames = wanderer_frames(self.wanderer)
        offsets = np.arange(-31, 64)
        for code in OPEN_DOORS:
            # see_through[y, x]: the door's pixel there is the key colour
            see_through = np.all(np.asarray(tile(self.blocks, code)) == KEY_MAGENTA, axis=2)
            worst = (1.0, -1, -1)
            for k, drawn in enumerate(frames):
                xs = np.array([x for (x, _), _ in drawn])
                ys = np.array([y for (_, y), _ in drawn])
                # a pixel shows where it lies outside the door's two tiles or
                # the door is see-through over it; a row per offset
                at = xs[None, :] + offsets[:, None]
                shown = (at < 0) | (at >= 64) | see_through[ys[None, :], at % 32]
                for offset, seen in zip(offsets, shown.sum(axis=1)):
                    worst = min(worst, (int(seen) / len(drawn), k, int(offset)))
            with self.subTest(code=code):
                self.assertGreaterEqual(worst[0], 0.80, "frame %s at x offset %s" % worst[1:])


class TitlePicture(Generated):
    def setUp(self):
        self.caps = gen_scenes.key_legends(gen_scenes.Canvas(gen_scenes.W, gen_scenes.H))

    def test_the_prompt_reads_on_a_dark_plain_ground(self):
        x0, y0, x1, y1 = gen_scenes.PROMPT_BOX
        # the prompt's text (242..375, 362..373 as the game writes it) lies
        # inside the box with a margin
        self.assertTrue(x0 <= 232 and y0 <= 352 and x1 >= 385 and y1 >= 383)
        area = self.title.crop((x0, y0, x1 + 1, y1 + 1))
        colours = {c for _, c in area.getcolors(1 << 16)}
        self.assertLessEqual(len(colours), 2, "the ground behind the prompt is busy")
        for c in colours:
            self.assertGreaterEqual(contrast(c, (255, 0, 0)), 3.0, c)

    def test_five_keys_are_shown_clear_of_the_prompt(self):
        self.assertEqual(set(self.caps), {"left", "right", "z", "x", "down"})
        boxes = list(self.caps.values())
        px0, py0, px1, py1 = gen_scenes.PROMPT_BOX
        cap_pixels = []
        for name, (x0, y0, x1, y1) in self.caps.items():
            with self.subTest(key=name):
                self.assertTrue(0 <= x0 < x1 < gen_scenes.W and 0 <= y0 < y1 < gen_scenes.H)
                self.assertTrue(x1 < px0 or x0 > px1 or y1 < py0 or y0 > py1, "over the prompt")
                for other in boxes:
                    if other != (x0, y0, x1, y1):
                        ox0, oy0, ox1, oy1 = other
                        self.assertTrue(x1 < ox0 or x0 > ox1 or y1 < oy0 or y0 > oy1, "caps overlap")
                cap = self.title.crop((x0, y0, x1 + 1, y1 + 1))
                counts = {c: n for n, c in cap.getcolors(1 << 12)}
                # a slate key with a white sign on it
                self.assertGreater(counts.get(PALETTE["slate"], 0), 150)
                self.assertGreater(counts.get(PALETTE["white"], 0), 10)
                cap_pixels.append(cap.tobytes())
        self.assertEqual(len(set(cap_pixels)), 5, "two keys show the same sign")

    def test_each_row_of_keys_has_its_words(self):
        # right of every key cap, before the next cap, the label is written in bone
        for y, items in gen_scenes.LEGEND_ROWS:
            for keys, label in items:
                x = self.caps[keys[-1]][2] + 1
                words = self.title.crop((x, y, x + gen_scenes.paint.text_width(label, 2) + 8, y + 24))
                bone = sum(n for n, c in words.getcolors(1 << 12) if c == PALETTE["bone"])
                with self.subTest(label=label):
                    self.assertGreater(bone, 12 * len(label.replace(" ", "")))


class CommittedPictures(Generated):
    def test_data_holds_what_the_generators_draw(self):
        for name, picture in [("block.bmp", self.blocks), ("title_re.png", self.title)]:
            with self.subTest(file=name):
                committed = Image.open(os.path.join(DATA, name)).convert("RGB")
                self.assertEqual(committed.tobytes(), picture.tobytes(), "run tools/art/generate_all.py")


def find_runner():
    candidates = [os.environ.get("DUSKMARROW_HEADLESS", "")]
    candidates += [os.path.join(REPO, "build", sub, "duskmarrow-headless") for sub in ("", "dev", "sanitize")]
    return next((c for c in candidates if c and os.access(c, os.X_OK)), None)


class WandererInTheDoorOfTheDuskWood(unittest.TestCase):
    """The wanderer enters Stage1a by its second start, just left of the
    door on to 1b (tiles 80-81 x 23-24), and runs right through the door;
    every frame in which its box touches the door is photographed."""

    DOOR = (80 * 32, 82 * 32)  # x range of the door's tiles

    def test_every_photo_in_the_door_shows_the_wanderer(self):
        runner = find_runner()
        if runner is None:
            self.skipTest("no duskmarrow-headless built (set DUSKMARROW_HEADLESS)")
        frames = wanderer_frames(Image.open(os.path.join(DATA, "chara_black.png")).convert("RGB"))
        folder = tempfile.mkdtemp(prefix="door-photos-")
        try:
            last = 70
            lines = ["1 down right"]
            for f in range(20, last):
                lines += ["%d shot %s/%d.png" % (f, folder, f), "%d state %s/%d.json" % (f, folder, f)]
            script = os.path.join(folder, "walk.txt")
            with open(script, "w") as out:
                out.write("\n".join(lines) + "\n")
            env = dict(os.environ, SDL_AUDIODRIVER="dummy")
            subprocess.run([runner, "--scene", "3", "--script", script, "--frames", str(last + 1)],
                           cwd=REPO, env=env, check=True, timeout=120)
            photos = 0
            for f in range(20, last):
                with open(os.path.join(folder, "%d.json" % f)) as s:
                    state = json.load(s)
                x, y = state["player"]["x"], state["player"]["y"]
                if not (self.DOOR[0] - 32 < x < self.DOOR[1] and state["stage"]["class"] == "Stage1a"):
                    continue
                photos += 1
                shot = Image.open(os.path.join(folder, "%d.png" % f)).convert("RGB")
                sx, sy = int(x - state["stage"]["viewX"]), int(y - state["stage"]["viewY"])
                with self.subTest(frame=f, x=x):
                    self.assertGreaterEqual(self.best_share(shot, frames, sx, sy), 0.80)
            self.assertGreater(photos, 20, "the wanderer never reached the door")
        finally:
            shutil.rmtree(folder)

    @staticmethod
    def best_share(shot, frames, sx, sy):
        """The largest share of one wanderer frame's pixels found unchanged in
        the photo at (or a pixel beside) the wanderer's screen position."""
        photo = np.asarray(shot)
        best = 0.0
        for drawn in frames:
            xs = np.array([x for (x, _), _ in drawn])
            ys = np.array([y for (_, y), _ in drawn])
            colours = np.array([c for _, c in drawn], dtype=photo.dtype)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    px, py = sx + dx + xs, sy + dy + ys
                    if px.min() < 0 or py.min() < 0 or px.max() >= shot.width or py.max() >= shot.height:
                        raise IndexError("the wanderer lies partly off the photo")
                    seen = int(np.sum(np.all(photo[py, px] == colours, axis=1)))
                    best = max(best, seen / len(drawn))
        return best


if __name__ == "__main__":
    unittest.main()
