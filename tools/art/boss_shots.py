"""Small boss projectiles, drawn as pixel grids: the Dusk Crow's burning
feather and the Marrow Beast's three drops of marrow. Both are bright so the
wanderer sees them at a glance.

Legend: '.' empty, 'k' ink outline, and the letters below for colours.
"""

from boss_canvas import Canvas

LEGEND = {
    "k": "ink", "w": "white", "g": "gold", "a": "amber", "e": "ember", "r": "rust",
    "c": "crimson", "o": "rose", "b": "blood", "d": "blood_dark", "s": "sand",
    "n": "bone", "f": "flesh",
}

# The burning feather falls straight down: the quill leads at the bottom and
# the flames stream upward behind it.
FIRE_FEATHER = [
    "....k..k..k.....",
    "...kek.kekkek...",
    "...keakkeakek...",
    "..keaakeaekak...",
    "..kaagkaagaek...",
    ".kaaggagggaek...",
    ".keaggwgwgaaek..",
    ".keagwwgwwgaek..",
    "..keagwwwgaek...",
    "..keaggwggaek...",
    "...keagwgaek....",
    "...kkeawaekk....",
    "....kkeweek.....",
    ".....kkwkk......",
    "......kwk.......",
    ".......k........",
]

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
    return grid(FIRE_FEATHER)


def drips():
    """The three drops side by side in one 48 x 16 strip."""
    strip = Canvas(48, 16)
    for k, rows in enumerate(DRIPS):
        strip.paste(grid(rows), 16 * k, 0)
    return strip
