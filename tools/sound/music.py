"""Renders the tunes named on the command line (all four when none) into OUTPUT_DIR.

Usage: music.py OUTPUT_DIR TEMP_DIR [menu rock calm boss]
"""

import importlib
import os
import sys

from render import render

ALL = ["menu", "rock", "calm", "boss"]


def main(out_dir, tmp_dir, names):
    for name in names or ALL:
        mod = importlib.import_module("tunes." + name)
        t = mod.tune()
        facts = render(t, mod.BUSES, os.path.join(out_dir, mod.FILE), tmp_dir, mod.LOOP_START_MS)
        print("%-32s %8d samples (%.3f s), loop start %d, peak %.2f dBFS, loop body %.1f LUFS, limiter %.1f dB, renditions differ by %.0f dB"
              % (mod.FILE, facts["samples"], facts["samples"] / 44100.0, facts["loop_start"],
                 facts["peak_db"], facts["lufs"], facts["limited_db"], facts["mismatch_db"]))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
