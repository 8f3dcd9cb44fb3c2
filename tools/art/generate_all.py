"""Rebuild every picture of the game into data/ at the repository root.

    /usr/bin/python3 tools/art/generate_all.py [DATA_DIR]

Runs each picture generator in turn. Every generator module exposes
main(data_dir); one that is not there yet is skipped with a message. The
output is the same on every run: no generator uses unseeded randomness.
"""

import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

GENERATORS = [
    "gen_player",  # the wanderer and its bolt
    "gen_tiles",  # the tile sheet
    "gen_enemies",  # ordinary enemies and their projectiles
    "gen_hud",  # the status panel
    "gen_bosses",  # the four bosses and their projectiles
    "gen_scenes",  # backdrop, title and ending pictures
    "gen_icon",  # the icon of the window and the installed launcher
]


def run(data_dir):
    os.makedirs(data_dir, exist_ok=True)
    missing = []
    for name in GENERATORS:
        if not os.path.exists(os.path.join(HERE, name + ".py")):
            print("skipping %s: tools/art/%s.py is not there yet" % (name, name))
            missing.append(name)
            continue
        print("%s:" % name)
        importlib.import_module(name).main(data_dir)
    return missing


def main(argv):
    data_dir = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.join(REPO, "data")
    run(data_dir)


if __name__ == "__main__":
    main(sys.argv)
