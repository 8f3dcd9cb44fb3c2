"""Small boss projectiles: the Dusk Crow's burning feather (drawn from its
parts) and the Marrow Beast's three drops of marrow (pixel grids). Both are bright so the
wanderer sees them at a glance.

Legend: '.' empty, 'k' ink outline, and the letters below for colours.
"""

from boss_canvas import Canvas

LEGEND = {
    "k": "ink", "w": "white", "g": "gold", "a": "amber", "e": "ember", "r": "rust",
    "c": "crimson", "o": "rose", "b": "blood", "d": "blood_dark", "s": "sand",
    "n": "bone", "f": "flesh",
}

DRIPS = [
    # 0: a round drop of marrow
    [
        "................",
        "................",
        ".......kk.......",
        "......kock......",
        "......kock......",
        ".....kowock.....",
        ".....kowocck....",
        "....kowoocck....",
        "....kwoooocck...",
        "....kooooccck...",
        "....kooocccbk...",
        "....kocccccbk...",
        ".....kcccbbk....",
        "......kkbbk.....",
        "........kk......",
        "................",
    ],
    # 1: a long drop, stretched as it falls
    [
        ".......kk.......",
        ".......kck......",
        ".......kck......",
        "......kock......",
        "......kock......",
        "......kwock.....",
        ".....kwoocck....",
        ".....kwoocck....",
        ".....koooocck...",
        ".....kooooccck..",
        ".....kooocccck..",
        ".....kooccccbk..",
        "......kcccbbk...",
        "......kkcbbk....",
        "........kkk.....",
        "................",
    ],
    # 2: a glob of marrow carrying a chip of bone
    [
        "................",
        "................",
        "................",
        "......kkk.......",
        ".....konck......",
        ".....konnck.....",
        "....kownnock....",
        "...kowooonock...",
        "...kwoooooccck..",
        "...kooooocccck..",
        "...koooocccccbk.",
        "...koocccccccbk.",
        "....kcccccccbk..",
        ".....kkcccbbk...",
        ".......kkkkk....",
        "................",
    ],
]


def grid(rows):
    c = Canvas(len(rows[0]), len(rows))
    c.stamp(rows, 0, 0, LEGEND)
    return c


def enemy_shot():
    """The burning feather. It falls straight down, so the quill leads at the
    bottom and the flames stream up from the top of the vane."""
    c = Canvas(16, 16)
    q = 7                                   # the quill's column
    half = {4: 1, 5: 3, 6: 4, 7: 5, 8: 5, 9: 5, 10: 4, 11: 3, 12: 2, 13: 1}
    for y, hw in half.items():
        for x in range(q - hw, q + hw + 1):
            d = abs(x - q)
            if d == hw:
                col = "ember"               # the vane's burning rim
            elif (y - d) % 3 == 0:
                col = "ember" if d > 2 else "amber"   # barbs slanting down and out
            else:
                col = "gold" if d < 3 else "amber"
            c.put(x, y, col)
    for y in range(3, 15):                  # the quill, white hot above
        c.put(q, y, "white" if y < 10 else "bone")
    # flames licking up from the vane
    for fx, top in ((4, 1), (7, 0), (10, 2), (5, 3), (9, 1)):
        for y in range(top, 5):
            c.put(fx, y, "ember" if y == top else "amber" if y < top + 2 else "gold")
    c.outline("ink")
    return c


def drips():
    """The three drops side by side in one 48 x 16 strip."""
    strip = Canvas(48, 16)
    for k, rows in enumerate(DRIPS):
        strip.paste(grid(rows), 16 * k, 0)
    return strip
