"""The game's picture catalogue: every image entry, the file it comes from,
how the game cuts that file into frames and which colour it keys out.

The game loads 149 image entries from 102 files; this table lists them in the
game's loading-table order so that the contact sheet and the checks can walk
them exactly as the game does.
"""

from collections import namedtuple

from palette import KEY_CYAN, KEY_MAGENTA, KEY_PALE_CYAN

# frames/cols/rows/fw/fh are None for a picture used whole at its own size.
Group = namedtuple("Group", "name file frames cols rows fw fh key")


def _single(name, file, key):
    return Group(name, file, None, None, None, None, None, key)


def _cut(name, file, frames, cols, rows, fw, fh, key):
    return Group(name, file, frames, cols, rows, fw, fh, key)


def _numbered(name, stem, count, key):
    """A group of single pictures, one file each: stem_1.bmp, stem_2.bmp, ..."""
    return [_single("%s[%d]" % (name, i), "%s_%d.bmp" % (stem, i + 1), key) for i in range(count)]


GROUPS = (
    [
        _cut("charaBlack", "chara_black.png", 16, 4, 4, 32, 32, KEY_MAGENTA),
        _cut("playerShot", "playerShot.bmp", 2, 2, 1, 16, 16, KEY_MAGENTA),
        _cut("block", "block.bmp", 9, 9, 1, 32, 32, KEY_MAGENTA),
        _cut("wheel", "wheel.bmp", 2, 2, 1, 21, 21, KEY_MAGENTA),
        _single("rock", "rock.bmp", KEY_MAGENTA),
    ]
    + _numbered("boss1", "boss1", 3, KEY_MAGENTA)
    + _numbered("boss2black", "boss2black", 7, KEY_CYAN)
    + _numbered("boss2white", "boss2white", 17, KEY_CYAN)
    + _numbered("boss3", "boss3", 54, KEY_PALE_CYAN)
    + [
        _cut("drip", "drip.png", 3, 3, 1, 16, 16, KEY_CYAN),
        _single("enemyShot", "enemyShot.bmp", KEY_CYAN),
        _cut("beamTank", "beam_tank.bmp", 3, 3, 1, 32, 32, KEY_MAGENTA),
        _cut("beamWide", "beam_wide.bmp", 2, 2, 1, 32, 32, KEY_MAGENTA),
        _cut("flyingBeam", "flying_beam.bmp", 3, 3, 1, 32, 32, KEY_MAGENTA),
        _cut("flyingWheel", "flying_wheel.bmp", 2, 2, 1, 32, 32, KEY_MAGENTA),
        _cut("oni", "oni.bmp", 4, 2, 2, 64, 32, KEY_MAGENTA),
        _cut("snake", "snake.bmp", 3, 3, 1, 32, 32, KEY_MAGENTA),
        _cut("swordMan", "swordMan.bmp", 4, 4, 1, 32, 32, KEY_MAGENTA),
        _cut("tackle", "tackle.bmp", 4, 4, 1, 32, 32, KEY_MAGENTA),
        _cut("beam", "beam.bmp", 4, 2, 2, 16, 16, KEY_MAGENTA),
        _cut("sonicBoom", "sonicBoom.bmp", 1, 1, 1, 32, 96, KEY_MAGENTA),
        _single("haikei", "haikei.bmp", KEY_MAGENTA),
        _single("titleRe", "title_re.png", KEY_MAGENTA),
        _single("clear", "clear.bmp", KEY_MAGENTA),
        _single("black", "black.bmp", KEY_MAGENTA),
    ]
)


def entries():
    """Yield (entry name, group) for all 149 entries in loading order."""
    for g in GROUPS:
        if g.frames is None:
            yield g.name, g
        else:
            for k in range(g.frames):
                yield "%s[%d]" % (g.name, k), g


def files():
    """The distinct files, in the order they are first loaded."""
    seen = []
    for g in GROUPS:
        if g.file not in seen:
            seen.append(g.file)
    return seen


assert sum(1 for _ in entries()) == 149
assert len(files()) == 102
