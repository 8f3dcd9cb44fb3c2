"""Draws the boss pictures and their projectiles into data/.

Run alone with `/usr/bin/python3 tools/art/gen_bosses.py` (writes into the
repository's data/), or call main(data_dir) from the full art build.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boss_canvas import check_picture  # noqa: E402
from palette import KEY_CYAN, KEY_MAGENTA, KEY_PALE_CYAN  # noqa: E402
import boss_beast  # noqa: E402
import boss_crow  # noqa: E402
import boss_shots  # noqa: E402
import boss_toad  # noqa: E402


def save(img, data_dir, name, key):
    check_picture(img, img.size, key)
    img.save(os.path.join(data_dir, name), "PNG" if name.endswith(".png") else "BMP")


def main(data_dir):
    os.makedirs(data_dir, exist_ok=True)
    for k in range(3):
        save(boss_toad.toad(k).image(KEY_MAGENTA), data_dir, "boss1_%d.bmp" % (k + 1), KEY_MAGENTA)
    for k in range(7):
        save(boss_crow.dusk_crow(k).image(KEY_CYAN), data_dir, "boss2black_%d.bmp" % (k + 1), KEY_CYAN)
    for k in range(17):
        save(boss_crow.white_crow(k).image(KEY_CYAN), data_dir, "boss2white_%d.bmp" % (k + 1), KEY_CYAN)
    for k in range(54):
        img = boss_beast.picture(k).image(KEY_PALE_CYAN)
        assert img.size == boss_beast.size(k)
        save(img, data_dir, "boss3_%d.bmp" % (k + 1), KEY_PALE_CYAN)
    save(boss_shots.drips().image(KEY_CYAN), data_dir, "drip.png", KEY_CYAN)
    save(boss_shots.enemy_shot().image(KEY_CYAN), data_dir, "enemyShot.bmp", KEY_CYAN)


if __name__ == "__main__":
    main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data"))
