"""The wanderer (chara_black.png) and its bolt (playerShot.bmp).

The wanderer is put together from a few hand-drawn parts: hood, scarf,
cloak, legs and the shooting arm. Every pose is drawn facing right; the
left-facing frames are the same pictures mirrored, so both walk cycles match
pixel for pixel. Facing is easy to read from the pale mask, which looks
forward, and from the crimson scarf, which trails behind.

Sheet layout (4 x 4 frames of 32 x 32):
  0-3   walking right (3 is the calm standing pose of the cycle)
  4-7   walking left
  8, 9  firing right: muzzle flash, then follow-through
  10,11 firing left
  12,13 in the air, right and left
  14    hurt, 15 crouching
"""

from pixelkit import Sprite, parse_grid, save, sheet

# Hood and mask, facing right. The back of the hood catches a cold rim light
# (s) so the black cloak still reads against the darkest backgrounds; the
# inner shadow (k) sets the pale mask deep into the hood.
HOOD = """
    .....nnnnn....
    ...nnnnnnnnn..
    ..nsdddnnnnnn.
    .nsdnnnnnnnnnn
    nsdnnnnnnkkkkk
    sdnnnnnnkbbbww
    snnnnnnnkbbbbb
    snnnnnnnkbbkkb
    dnnnnnnnkbbbbb
    dnnnnnnnnkbbb.
    .nnnnnnnnnkk..
"""

HOOD_HURT = """
    .....nnnnn....
    ...nnnnnnnnn..
    ..nsdddnnnnnn.
    .nsdnnnnnnnnnn
    nsdnnnnnnkkkkk
    sdnnnnnnkbbbww
    snnnnnnnkbkkbk
    snnnnnnnkbbbbb
    dnnnnnnnkbbkkb
    dnnnnnnnnkbbb.
    .nnnnnnnnnkk..
"""

# The scarf wrapped round the neck.
KNOT = """
    ...occcccco
    ..crrrccrrc
"""

# Loose end of the scarf behind the neck, one per flutter step. Each is drawn
# with its right edge against the back of the neck.
TAILS = [
    """
    ....occ
    ..occrr
    .ocr...
    .r.....
    """,
    """
    .....oc
    ...occr
    ..ocr..
    ..r....
    """,
    """
    ....occ
    .occcrr
    ocrr...
    r......
    """,
    """
    .....oc
    ....ccr
    ...cr..
    ..cr...
    ..r....
    """,
]

TAIL_UP = """
    .o....
    .cc...
    ..cc.o
    ..rccc
    ...rrr
"""

TAIL_FORWARD = """
    ......coo
    ...rccrr.
    ..crr....
"""

# Cloak from the shoulders down, narrow at the top and flaring to the hem,
# with a fold line (d) and the rim light on the back edge.
CLOAK = """
    ..nnnnnnnnnn.
    .snnnnnnnnnnn
    .snnnnnnndnnn
    snnnnnnnndnnnn
    snnnnnnnndnnnn
    dnnnnnnnndnnnn
    dnnnnnnnnndnnnn
"""

# Hems, one per swing of the cloth; drawn under the cloak's last row.
HEMS = {
    "still": """
    nnnnnnnnnndnnnn
    .dnn.nnnnnnnnd.
    """,
    "back": """
    nnnnnnnnnndnnnn.
    dnnn.nnnnnnnd...
    """,
    "fore": """
    .nnnnnnnnndnnnnn
    ...dnnnnn.nnnnnd
    """,
    "flare": """
    nnnnnnnnnnndnnnnn
    nnnd.nnnnnnnnnnnnd
    d.....dnnn...dnd.
    """,
}

# Legs below the hem: the near leg in slate (d), the far one in night (n),
# bark boots (t, shaded m) with the toes pointing forward.
LEGS = {
    "stand": """
    ....nn..dd....
    ....nn..dd....
    ....nn..dd....
    ....nn..dd....
    ...tttm.tttm..
    ...tttmmtttmm.
    """,
    "strideA": """
    ......nndd....
    .....nn..dd...
    ....nn....dd..
    ...nn......dd.
    .ttm.......tttm
    tttm........ttm
    """,
    "strideB": """
    ......ddnn....
    .....dd..nn...
    ....dd....nn..
    ...dd......nn.
    .ttm.......tttm
    tttm........ttm
    """,
    "pass": """
    ......nnd.....
    ......nndd....
    ......nn.dd...
    ......nn.ttm..
    ......nn.tmm..
    .....tttm.....
    """,
    "air": """
    .....nnn.ddd..
    ....nn.....dd.
    ...ttm.....tttm
    ...tm.......tmm
    """,
    "crouch": """
    ...nnnndddddd.
    .tttm...ttttm.
    """,
    "hurt": """
    ....nn...dd...
    ...nn.....dd..
    ..nn.......dd.
    .ttm.......tttm
    .tm.........tmm
    """,
}

# The shooting arm: sleeve from the shoulder and a pale hand.
ARM = """
    nnnnnbb
    dnnnnbbb
"""

FLASH = """
    ...w...
    ..vwv..
    .vwwwv.
    wwwwwww
    .vwwwv.
    ..vwv..
    ...w...
"""

SPARK = """
    v...v
    .vwv.
    .wVw.
    .vwv.
    v...v
"""


def wanderer(legs, hem, tail, body_dy=0, head_dx=0, head_dy=0, arm=None, hood=HOOD):
    """One 32 x 32 pose facing right. Feet rest on the bottom row."""
    s = Sprite(32, 32)
    cloak_y = 16 + body_dy
    leg_rows = len(parse_grid(LEGS[legs]))
    # legs first: the hem overlaps their tops. On the ground the boots rest
    # on the last row but one (the outline takes the last); in the air the
    # legs hang from the hem.
    legs_y = cloak_y + 9 if legs == "air" else 31 - leg_rows
    s.stamp(LEGS[legs], 8, legs_y)
    s.stamp(CLOAK, 9, cloak_y)
    s.stamp(HEMS[hem], 8 if hem in ("back", "flare") else 9, cloak_y + 7)
    if tail is not None:
        text, tx = tail
        s.stamp(text, tx, cloak_y - 1 + head_dy)
    s.stamp(hood, 8 + head_dx, cloak_y - 12 + head_dy)
    s.stamp(KNOT, 8 + head_dx, cloak_y - 1 + head_dy)
    if arm == "flash":
        s.stamp(ARM, 20, cloak_y + 2)
        s.stamp(FLASH, 24, cloak_y)
    elif arm == "follow":
        s.stamp(ARM, 19, cloak_y + 2)
        s.stamp(SPARK, 26, cloak_y + 1)
    elif arm == "fling":
        # the near arm thrown back and up by the blow
        s.stamp("""
            bb...
            bnn..
            .dnnn
        """, 5, cloak_y + 1)
    return s.outline()


def tail(i):
    return (TAILS[i], 4)


def wanderer_frames():
    right = [
        wanderer("strideA", "back", tail(0), body_dy=1),
        wanderer("pass", "still", tail(1)),
        wanderer("strideB", "fore", tail(2), body_dy=1),
        wanderer("stand", "still", tail(3)),
    ]
    fire = [
        wanderer("stand", "still", tail(0), arm="flash"),
        wanderer("stand", "still", tail(1), arm="follow"),
    ]
    air = wanderer("air", "flare", (TAIL_UP, 4), body_dy=-1)
    hurt = wanderer("hurt", "flare", (TAIL_FORWARD, 17), head_dx=-2, head_dy=1, arm="fling",
                    hood=HOOD_HURT)
    crouch = wanderer("crouch", "still", tail(3), body_dy=5)
    frames = right + [f.mirrored() for f in right]
    frames += fire + [f.mirrored() for f in fire]
    frames += [air, air.mirrored(), hurt, crouch]
    return frames


# The bolt, flying left: a white-hot head in a pale violet halo, with a
# short trail of fading sparks behind it.
BOLT = """
    ................
    ................
    ................
    ................
    ....Vii.........
    ..VijjjiiVV.....
    .ijwwwjjjiiiVV.V
    .jwwwwwjjjjiiiV.
    .jwwwwwjjjjiiiV.
    .ijwwwjjjiiiVV.V
    ..VijjjiiVV.....
    ....Vii.........
    ................
    ................
    ................
    ................
"""


def bolt_frames():
    left = Sprite(16, 16).stamp(BOLT)
    return [left, left.mirrored()]


def main(data_dir):
    save(sheet(wanderer_frames(), 4, 4), data_dir, "chara_black.png")
    save(sheet(bolt_frames(), 2, 1), data_dir, "playerShot.bmp")


if __name__ == "__main__":
    import sys

    main(sys.argv[1] if len(sys.argv) > 1 else "data")
