"""The ordinary enemies and their projectiles.

Walkers and flyers that turn round are drawn facing left: the game mirrors
them when they head right. Round bodies are drawn with shaded shapes; faces,
limbs and small details are hand-placed pixel grids. Every sprite gets the
dark one-pixel outline last, so it reads on the pale vaults as well as on the
dark caverns.
"""

import math
import random

from pixelkit import Sprite, save, sheet, turn_point

SHELL = ["night", "sea", "sea", "sea", "sky", "sky", "glow"]
BONE = ["slate", "slate_light", "bone", "white"]
STONE = ["umber", "bark", "clay", "sand_dark"]
IRON = ["night", "slate_dark", "slate", "slate_light"]


# ---------------------------------------------------------------------------
# Tackle: an armoured beetle that charges along the floor.

BEETLE_HEAD = """
    ..kk.......
    .kbbk......
    .kblk......
    ..kblk.....
    ...kblkk...
    ..kkbllnnn.
    .kmnnnnnnnn
    kmnnnganndn
    .knnnnnnnnn
    ..kknnnnnn.
    ....kkkk...
"""

# Leg tips for the near three legs, one set per frame: a tripod gait, so the
# first and last legs move together and the middle one against them.
BEETLE_STEPS = [
    [(-2, 0), (2, -1), (-2, 0)],
    [(0, -1), (0, 0), (0, -1)],
    [(2, 0), (-2, 0), (2, 0)],
    [(0, 0), (0, -1), (0, 0)],
]


def tackle_frame(k):
    s = Sprite(32, 32)
    bob = (0, 1, 0, 1)[k]
    hips = [10, 17, 24]
    # far legs, darker, half a step out of time with the near ones
    for hip, (fx, fy) in zip(hips, BEETLE_STEPS[(k + 2) % 4]):
        s.line(hip + 1, 23 + bob, hip + 3 + fx, 26, "night")
        s.line(hip + 3 + fx, 26, hip + 2 + fx, 30 + fy, "night")
    # shell: a glossy dome split down the back, its rim a dark band
    def body(x, y):
        return y < 24 + bob

    s.shade_ellipse(18, 21 + bob, 12, 11, SHELL, where=body)
    # overlapping armour plates: dark seams following the dome
    for ring in (0.62, 0.86):
        s.fill_where(lambda x, y: body(x, y) and abs(math.hypot((x - 18) / 12, (y - 21 - bob) / 11) - ring) < 0.045,
                     "night")
    for x in range(6, 31):
        s.put(x, 23 + bob, "teal_dark")
    s.line(21, 11 + bob, 24, 22 + bob, "night")
    s.line(13, 13 + bob, 12, 22 + bob, "teal_dark")
    for x, y in [(9, 20), (15, 21), (27, 20), (20, 21)]:
        s.put(x, y + bob, "slate_light")
    # near legs: thigh out and down, shin to the floor, a pale claw
    for hip, (fx, fy) in zip(hips, BEETLE_STEPS[k]):
        knee = (hip - 2 + fx, 26)
        foot = (hip - 3 + fx, 30 + fy)
        for dx in (0, 1):
            s.line(hip + dx, 24 + bob, knee[0] + dx, knee[1], "slate_dark")
        s.line(knee[0], knee[1], foot[0], foot[1], "slate_dark")
        s.put(knee[0], knee[1] - 1, "slate")
        s.put(foot[0], foot[1], "slate_light")
    s.stamp(BEETLE_HEAD, 1, 14 + bob)
    return s.outline()


# ---------------------------------------------------------------------------
# Wheel: a spinning wheel of bone with eight spikes.


def wheel_frame(k):
    s = Sprite(21, 21)
    c = 10.5
    turn = k * math.pi / 8
    for i in range(8):
        a = turn + i * math.pi / 4
        tip = turn_point(c + 9.4, c, c, c, a)
        left = turn_point(c + 5, c - 2.2, c, c, a)
        right = turn_point(c + 5, c + 2.2, c, c, a)
        s.polygon([tip, left, right], "bone" if i % 2 else "slate_light")
    s.ring(c, c, 4.2, 6.6, "bone")
    s.ring(c, c, 5.6, 6.6, "slate_light")
    s.disc(c, c, 4.2, "umber")
    for i in range(4):
        a = turn + i * math.pi / 2 + math.pi / 4
        x0, y0 = turn_point(c + 1.5, c, c, c, a)
        x1, y1 = turn_point(c + 4.5, c, c, c, a)
        s.line(int(x0), int(y0), int(x1), int(y1), "bone")
    s.disc(c, c, 1.8, "white")
    s.put(10, 10, "blood")
    # a notch on the rim shows the spin clearly
    nx, ny = turn_point(c - 5.3, c, c, c, turn)
    s.put(int(nx), int(ny), "blood_dark")
    return s.outline()


# ---------------------------------------------------------------------------
# Rock: a boulder shaken from the ceiling. It spins as it falls, so its
# markings are lopsided on purpose.


def rock():
    s = Sprite(32, 32)
    rnd = random.Random(29)
    pts = []
    for i in range(12):
        a = i * math.tau / 12
        r = 12.5 + rnd.uniform(-1.6, 1.4)
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    outline = Sprite(32, 32).polygon(pts, "ink")
    s.shade_ellipse(16, 16, 14, 14, STONE, where=lambda x, y: outline.opaque(int(x), int(y)))
    for path in ([(9, 10), (13, 14), (12, 19)], [(20, 8), (19, 12), (23, 15)], [(17, 21), (22, 23)]):
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            s.line(x0, y0, x1, y1, "umber")
            s.line(x0 + 1, y0, x1 + 1, y1, "sand")
    for x, y in [(8, 20), (9, 21), (10, 20), (24, 21), (25, 20)]:
        s.put(x, y, "moss_dark")
    s.put(9, 20, "moss")
    for x, y in [(11, 7), (12, 7), (10, 8)]:
        s.put(x, y, "sand")
    return s.outline()


# ---------------------------------------------------------------------------
# Beam: a short bolt of light, pointing left. Frame 0 is the common amber
# bolt; 1 and 2 are sickly green and ember variants; 3 is the White Crow's
# ring shot, a pale star-tipped spark.

BEAMS = [
    """
    ................
    ................
    ................
    ................
    ................
    .....aag........
    ...gwwwwggaa.e..
    ..wwwwwwwgga.ae.
    ..wwwwwwwgga.ae.
    ...gwwwwggaa.e..
    .....aag........
    ................
    ................
    ................
    ................
    ................
    """,
    """
    ................
    ................
    ................
    ................
    ................
    .....MMG........
    ...GwwwwGGMM.h..
    ..wwwwwwwGGM.Mh.
    ..wwwwwwwGGM.Mh.
    ...GwwwwGGMM.h..
    .....MMG........
    ................
    ................
    ................
    ................
    ................
    """,
    """
    ................
    ................
    ................
    ................
    ................
    .....eea........
    ...agggaaee.r...
    ..ggwwwgaaee.r..
    ..ggwwwgaaee.r..
    ...agggaaee.r...
    .....eea........
    ................
    ................
    ................
    ................
    ................
    """,
    """
    ................
    ................
    ................
    ....w...........
    ....x...........
    ...xwx..........
    ..xwwwbbxxZZ.z..
    .wwwwwwwbbxZZz..
    ..xwwwbbxxZZ.z..
    ...xwx..........
    ....x...........
    ....w...........
    ................
    ................
    ................
    ................
    """,
]


def beam_frames():
    return [Sprite(16, 16).stamp(text).outline() for text in BEAMS]


# ---------------------------------------------------------------------------
# Sonic boom: a tall crescent blade of light thrown by the ghost swordsman.
# It points left; its cutting edge is the left half.


def sonic_boom():
    s = Sprite(32, 96)

    def outer(x, y):
        return ((x - 29) / 27.5) ** 2 + ((y - 48) / 46.5) ** 2 <= 1

    def inner(x, y):
        return ((x - 37) / 27) ** 2 + ((y - 48) / 43) ** 2 <= 1

    def blade(x, y):
        return outer(x, y) and not inner(x, y) and x < 30.5

    s.fill_where(blade, "sky")
    # brighter bands toward the leading edge
    s.fill_where(lambda x, y: blade(x - 3, y) and blade(x, y), "glow")
    s.fill_where(lambda x, y: blade(x - 6, y) and blade(x, y) and abs(y - 48) < 38, "bone")
    s.fill_where(lambda x, y: blade(x - 8, y) and blade(x, y) and abs(y - 48) < 30, "white")
    # the faint tips trail off in deeper blue
    s.fill_where(lambda x, y: blade(x, y) and abs(y - 48) > 40, "sea")
    return s.outline()


# ---------------------------------------------------------------------------
# Oni: a horned brute that paces and swings an iron club from side to side.
# Drawn from the front in a 64 x 32 picture; its body stands over columns
# 32 to 48. Frame 0 swings the club out to the left, frame 2 out to the
# right edge, frames 1 and 3 hold it up overhead between the swings.

ONI_BODY = """
    ...bb............bb....
    ...lbb..........bbl....
    ....lbb.kkkkkk.bbl.....
    .....lbkkkkkkkkbl......
    ......rrrrrrrrrr.......
    .....rrrrrrrrrrrr......
    .....rkgkrrrrkgkr......
    .....rrkkrRRrkkrr......
    .....rrrrrRRrrrrr......
    .....RrwkkkkkkwrR......
    ......RrkwkkwkrR.......
    .......RRrrrrRR........
    ...rrrrrrrrrrrrrrrr....
    ..rrrrrrRrrrrRrrrrrr...
    ..rrrrRRrrrrrrRRrrrr...
    ..RrrrrrrrrrrrrrrrrR...
    ...RrrrrrRRRRrrrrrR....
    ....RrrrrrrrrrrrrR.....
    ....aakaakaaakaaka.....
    ....akaaakaakaaaka.....
    .....akaaaRRaaaka......
    .....rrrR....Rrrr......
    ....rrrrR....Rrrrr.....
    ....Rrrr......rrrR.....
    ...tttmm......mmttt....
    ...ttttm......mtttt....
"""


def club(s, hx, hy, tx, ty):
    """An iron club from the grip (hx, hy) to the heavy end (tx, ty)."""
    length = math.hypot(tx - hx, ty - hy)
    ux, uy = (tx - hx) / length, (ty - hy) / length
    nx, ny = -uy, ux

    def width(t):
        return 1.2 + 2.0 * t

    def shape(x, y):
        t = ((x - hx) * ux + (y - hy) * uy) / length
        if t < -0.05 or t > 1.0:
            return False
        return abs((x - hx) * nx + (y - hy) * ny) <= width(max(t, 0.0))

    s.fill_where(shape, "slate_dark")
    s.fill_where(lambda x, y: shape(x, y) and ((x - hx) * nx + (y - hy) * ny) < -0.6, "slate")
    grip = Sprite(s.w, s.h).fill_where(lambda x, y: shape(x, y) and ((x - hx) * ux + (y - hy) * uy) < 5, "bark")
    s.paste(grip)
    # studs along the heavy end
    for i in range(4):
        t = 0.45 + i * 0.16
        for side in (-1, 1):
            px = hx + ux * length * t + nx * side * (width(t) - 0.8)
            py = hy + uy * length * t + ny * side * (width(t) - 0.8)
            s.put(int(px), int(py), "slate_light")


def oni_frame(k):
    s = Sprite(64, 32)
    sx_l, sx_r, sy = 33, 47, 19
    # the club goes in first when it is raised, so it passes behind the head
    if k == 0:
        hands = [(29, 22)]
    elif k == 2:
        hands = [(51, 22)]
    elif k == 1:
        hands = [(31, 8), (49, 8)]
        club(s, 27, 8, 60, 4)
    else:
        hands = [(31, 8), (49, 8)]
        club(s, 53, 8, 20, 4)
    s.stamp(ONI_BODY, 29, 5)
    if k == 0:
        club(s, 30, 22, 2, 20)
    elif k == 2:
        club(s, 50, 22, 63, 20)
    # arms: thick red limbs from the shoulders to the hands
    if len(hands) == 1:
        pairs = [(sx_l, hands[0]), (sx_r, hands[0])]
    else:
        pairs = [(sx_l - 1, hands[0]), (sx_r + 1, hands[1])]
    for sx, (hx, hy) in pairs:
        for off in (0, 1, 2):
            s.line(sx, sy + off - 1, hx, hy + off - 1, "blood")
        s.line(sx, sy + 2, hx, hy + 2, "blood_dark")
    for hx, hy in hands:
        s.rect(hx - 1, hy - 1, hx + 1, hy + 1, "blood")
        s.put(hx, hy - 1, "rose")
    # the outline does not close along the right edge where the club runs
    # off the picture
    return s.outline()


# ---------------------------------------------------------------------------
# SwordMan: a ghost swordsman under a wide straw hat. It glides on a wisp of
# mist instead of feet. 0-1 gliding, 2 leaping, 3 striking.

GHOST_HAT = """
    ........kkkk........
    ......kdsdddkk......
    ....kkdsssdddkk.....
    ..kddddddddddddddk..
    kddsddddddddddddddk.
    .kkkkkkkkkkkkkkkkkkk
"""

GHOST_FACE = """
    ..nnnnnnnnn..
    .nxwnnnxwnn..
    .nnnnnnnnnn..
    ..nlbbbbln...
"""

GHOST_ROBE = {
    "glide0": """
    .....lbbbbbl.....
    ...lbbbbbbbbbl...
    ..lbbbblbbbbbbl..
    .bbbllblbbbbbbbl.
    bbbbblllbbbbbbbl.
    bbbbbblllbbbbbbl.
    .lbbblccccccccl..
    ..llRlcccccccRl..
    .....lbbbblbbbbl.
    .....lbbbblbbbbbl
    ......lbbblbbbbbl
    ......llbbblbbbll
    .......sllbbblls.
    ........ssllss.s.
    ..........sZZs...
    ............Zx...
    """,
    "glide1": """
    .....lbbbbbl.....
    ...lbbbbbbbbbl...
    ..lbbbblbbbbbbl..
    .bbbllblbbbbbbbl.
    bbbbblllbbbbbbbl.
    bbbbbblllbbbbbbl.
    .lbbblccccccccl..
    ..llRlcccccccRl..
    .....lbbbblbbbbl.
    .....lbbbblbbbbbl
    ......lbbblbbbbll
    ......llbbblbbls.
    .......sllbbbss..
    ......s.sslls....
    ......sZZs.......
    .....xZ..........
    """,
    "leap": """
    .....lbbbbbl.....
    ...lbbbbbbbbbl...
    ..lbbbblbbbbbbl..
    ..bbllblbbbbbbbl.
    ..bbblllbbbbbbbl.
    ...bbblllbbbbbbl.
    ..lbbblccccccccl.
    ...lRlcccccccRl..
    ....lbbbblbbbbl..
    .....lbbblbbbl...
    ......slbbbls....
    .......sZZs......
    ........Zx.......
    """,
}


def sword(s, x0, y0, x1, y1):
    """A pale blade from the hilt (x0, y0) to the point (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    # the blade's back edge in cold blue, for weight, then the white edge
    s.line(int(round(x0 + uy)), int(round(y0 - ux)), int(round(x1 + uy - ux)), int(round(y1 - ux - uy)), "glow")
    s.line(x0, y0, x1, y1, "white")
    # grip behind the hands and a gold guard
    s.line(x0, y0, int(round(x0 - ux * 4)), int(round(y0 - uy * 4)), "blood_dark")
    gx, gy = x0 + ux * 0.5, y0 + uy * 0.5
    s.line(int(round(gx - uy * 1.5)), int(round(gy + ux * 1.5)), int(round(gx + uy * 1.5)), int(round(gy - ux * 1.5)), "gold")


def swordman_frame(k):
    s = Sprite(32, 32)
    dy = -3 if k == 2 else 0
    robe = {0: "glide0", 1: "glide1", 2: "leap", 3: "glide0"}[k]
    bx = 8 if k != 3 else 6
    s.stamp(GHOST_ROBE[robe], bx, 13 + dy)
    s.stamp(GHOST_FACE, bx + 2, 9 + dy)
    s.stamp(GHOST_HAT, bx - 2, 4 + dy)
    if k in (0, 1):
        # on guard: the blade held forward and up from both hands
        sword(s, bx + 1, 18 + k, bx - 6, 9 + k)
        s.rect(bx, 18 + k, bx + 2, 19 + k, "bone")
    elif k == 2:
        # leaping: the blade driven forward and down for a plunging cut
        sword(s, bx, 17 + dy, bx - 6, 27 + dy)
        s.rect(bx - 1, 16 + dy, bx + 1, 17 + dy, "bone")
    else:
        # the cut: blade level and forward, a flash where it lands
        sword(s, bx, 18, 1, 18)
        s.rect(bx - 1, 17, bx + 1, 19, "bone")
        s.stamp("""
            ..w..
            .wxw.
            ..w..
        """, 0, 14)
        for x, y in [(3, 22), (5, 23), (7, 23)]:
            s.put(x, y, "glow")
    return s.outline()


# ---------------------------------------------------------------------------
# Flying wheel: a floating eye ringed with teeth. The ring grinds round by
# half a tooth between the two frames and the pupil narrows.

EYE_RAMP = ["slate_light", "bone", "white"]


def flying_wheel_frame(k):
    s = Sprite(32, 32)
    c = 16.0
    turn = k * math.pi / 10
    for i in range(10):
        a = turn + i * math.tau / 10
        tip = turn_point(c + 14.6, c, c, c, a)
        left = turn_point(c + 10, c - 2.6, c, c, a)
        right = turn_point(c + 10, c + 2.6, c, c, a)
        s.polygon([tip, left, right], "bone")
        # shade the trailing flank of each tooth
        mid = turn_point(c + 12, c + 1.2, c, c, a)
        s.put(int(mid[0]), int(mid[1]), "slate_light")
    s.ring(c, c, 8.6, 11.2, "violet_dark")
    s.ring(c, c, 8.6, 9.6, "violet")
    s.fill_where(lambda x, y: 9.6 < math.hypot(x - c, y - c) <= 11.2 and (x - c) + (y - c) < -6, "rose")
    s.shade_ellipse(c, c, 8.6, 8.6, EYE_RAMP)
    # blood vessels creeping in from the rim
    for path in ([(9, 12), (11, 13), (12, 12)], [(21, 23), (20, 21)], [(23, 11), (21, 12)]):
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            s.line(x0, y0, x1, y1, "blood")
    s.disc(c - 1, c, 4.6, "amber")
    s.disc(c - 1, c + 0.6, 3.8, "ember")
    s.fill_where(lambda x, y: math.hypot(x - c + 1, y - c) <= 4.6 and y < c - 2.2, "gold")
    slit = 1.0 if k == 0 else 0.5
    s.fill_where(lambda x, y: abs(x - c + 1) <= slit and abs(y - c) <= 3.6, "ink")
    s.put(13, 13, "white")
    s.put(14, 13, "white")
    s.put(13, 14, "white")
    return s.outline()


# ---------------------------------------------------------------------------
# Flying beam: a hovering lantern drone with a lens on its front. Frames 0
# and 1 are its firing poses (the flash, then the glowing lens); frame 2 is
# the lantern at rest, burning low.

LANTERN = """
    ..........kk..........
    .........k..k.........
    ..........kk..........
    .......kkkssskkk......
    ......kddddddddddk....
    .....kdsllllllllsdk...
    .....kddddddddddddk...
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    ......dFFdFFFdFFFd....
    .....kddddddddddddk...
    .....kdsssssssssdk....
    ......kdddddddddk.....
    ........kdddddk.......
    ..........dd..........
    ..........kk..........
"""

LANTERN_GLOW = {
    # flame colour inside the glass, brightest first
    0: ("white", "gold", "amber"),
    1: ("gold", "amber", "ember"),
    2: ("amber", "ember", "rust"),
}


def flying_beam_frame(k):
    s = Sprite(32, 32)
    bob = (0, 0, 1)[k]
    core, mid, outer = LANTERN_GLOW[k]
    s.stamp(LANTERN, 6, 4 + bob, legend={"F": outer})
    # the flame inside the panes
    for y in range(12 + bob, 18 + bob):
        for x in range(13, 22):
            if s.get(x, y) == outer and abs(x - 17) + abs(y - 15 - bob) < 4:
                s.put(x, y, mid)
    s.put(17, 14 + bob, core)
    s.put(17, 15 + bob, core)
    s.put(16, 15 + bob, core)
    # rotor blades above the hook, blurred differently each frame
    blades = [(-5, 5), (-3, 3), (-4, 4)][k]
    for x in range(16 + blades[0], 18 + blades[1]):
        s.put(x, 3 + bob, "slate_light")
    s.put(17, 4 + bob, "slate")
    # the lens on the front (left) side
    s.stamp("""
        .dd
        dll
        lwl
        dll
        .dd
    """, 9, 13 + bob, legend={"l": "slate_light" if k == 2 else mid, "w": "slate" if k == 2 else core})
    if k == 0:
        s.stamp("""
            ..w...
            .wgw..
            wwwwgw
            .wgw..
            ..w...
        """, 3, 13 + bob)
    elif k == 1:
        s.stamp("""
            .a.
            aga
            .a.
        """, 6, 14 + bob)
    return s.outline()


# ---------------------------------------------------------------------------
# Beam tank: a small crawling turret on treads. Frame 0 at rest with the
# barrel forward (left); frames 1 and 2 with the barrel raised: 2 just fired
# with a flash at the muzzle, 1 with the muzzle still glowing.

TANK_BASE = """
    ......kkkkkkkkkkkkkkkkk.....
    .....kddddddddddddddddddk...
    ....knslnslnslnslnslnslnsk..
    ....kdsdddsdddsdddsdddsddk..
    .....kdkkkdkkkdkkkdkkkdkk...
    ......kkkkkkkkkkkkkkkkkk....
"""

TANK_HULL = """
    ...dssssssssssssssssssd...
    ..duuuuuuuuuuuuuuuuuuuud..
    .dppppppppppppppppppppppd.
    .duuuuuuuuuuuuuuuuuuuuuud.
    ..dddddddddddddddddddddd..
"""


def beam_tank_frame(k):
    s = Sprite(32, 32)
    if k == 0:
        # barrel level, pointing forward
        s.rect(2, 14, 11, 16, "slate_dark")
        s.rect(2, 14, 11, 14, "slate_light")
        s.rect(1, 13, 3, 17, "slate")
        s.put(1, 15, "amber")
    else:
        # barrel raised, recoiling a pixel in the frame of the shot
        top = 3 if k == 1 else 4
        s.rect(14, top, 17, 12, "slate_dark")
        s.rect(14, top, 14, 12, "slate_light")
        s.rect(13, top - 1, 18, top + 1, "slate")
        s.rect(15, top - 1, 16, top - 1, "ember" if k == 1 else "gold")
    s.shade_ellipse(16, 20, 8.5, 8.5, IRON, where=lambda x, y: y < 20)
    # the gunner's slit, glowing
    s.rect(9, 16, 13, 16, "ink")
    s.rect(10, 16, 12, 16, "gold" if k == 2 else "amber")
    s.stamp(TANK_HULL, 3, 19)
    s.stamp(TANK_BASE, 1, 24)
    # tread marks creep along as it crawls
    for x in range(6, 27):
        if (x + k) % 3 == 0:
            s.put(x, 27, "slate_light")
    if k == 2:
        s.stamp("""
            ...w...
            .wgwgw.
            .gwwwg.
            ..aga..
        """, 12, 1)
    return s.outline()


# ---------------------------------------------------------------------------
# Beam wide: a floating skull with its jaw hanging open, seen from the side,
# facing left, on a wisp of green fire. The jaw works between the frames.

SKULL = """
    .......bbbbbb.......
    ....bbbwwbbbbbb.....
    ...bwwwbbbbbbbbbb...
    ..bwbbbbbbbbbbbbbl..
    .bwbbbbbbbbbbbbbbll.
    .bbkkkkbbbbbbbbblll.
    bbkkkkkkbbbbbbbblll.
    bbkkGGkkbbbbbbbbbll.
    bbkkGGkkbbbbbbbblll.
    bbbkkkkbbbbbbbbbll..
    kbbbbbbbbbbblbbbll..
    kkbbbbbbbbbllbbll...
    bbbbbbbbblllbbbl....
    .wwwwwwwbb..bbl.....
    .w.w.w.w.....l......
"""


def jaw(s, hx, hy, angle, mouth_x, mouth_y):
    """The lower jaw hanging from its hinge (hx, hy), dropped by `angle`."""
    ca, sa = math.cos(angle), math.sin(angle)

    def at(u, v):
        return (hx - u * ca + v * sa, hy + u * sa + v * ca)

    front = at(14.5, -0.5)
    # the dark of the open mouth, between the upper teeth and the jaw
    s.polygon([(hx, hy - 1), (mouth_x, mouth_y), front, at(2, -0.5)], "night")
    s.polygon([at(0, -1), at(15, -1), at(15.5, 1.5), at(13, 3.5), at(2, 3.5), at(-1, 2)], "bone")
    s.polygon([at(2, 1.8), at(14, 1.8), at(13, 3.5), at(2, 3.5)], "slate_light")
    for u in range(3, 15, 2):
        x, y = at(u + 0.5, -1.6)
        s.put(int(x), int(y), "white")
    # the hinge bone rising to the cheek
    s.line(int(hx), int(hy), int(hx), int(hy) - 3, "slate_light")


# Ghost fire streaming from the back of the skull, two flickers.
WISPS = [
    """
    .......G.
    ......GM.
    ....hMMG.
    ...hMGM..
    ..hMGGMh.
    .hMGGMMh.
    hMGGMMh..
    .hMMMh...
    ..hhh....
    """,
    """
    .....G...
    .....MG..
    ....hMG..
    ...hMGMh.
    ..hMGGMh.
    .hMGGGMh.
    hMGGMMh..
    .hMMMh...
    ..hhh....
    """,
]


def beam_wide_frame(k):
    s = Sprite(32, 32)
    s.stamp(WISPS[k], 21, 3)
    jaw(s, 19.5, 18.5, (0.5, 0.25)[k], 6, 18)
    s.stamp(SKULL, 5, 4)
    # the eye flares when the jaw gapes
    s.put(9, 12, "white" if k == 0 else "moss_light")
    return s.outline()


# ---------------------------------------------------------------------------
# Snake: a bone serpent, skull first, its spine rippling along the ground.


def snake_frame(k):
    s = Sprite(32, 32)
    phase = k * math.tau / 3
    joints = []
    for i in range(9):
        x = 9 + i * 2.6
        y = 25 - 2.4 * math.sin(i * 0.9 - phase) * min(1.0, i / 2.5)
        joints.append((x, y))
    for i, (x, y) in reversed(list(enumerate(joints))):
        r = 2.4 - i * 0.12
        s.shade_ellipse(x, y, r, r, BONE)
        if i % 2 == 0 and i > 0:
            s.line(int(x), int(y - r), int(x + 1), int(y - r - 2), "bone")
    s.shade_ellipse(6, 24, 4.6, 3.4, BONE)
    s.rect(2, 25, 6, 25, "ink")
    s.put(3, 26, "white")
    s.put(5, 26, "white")
    s.put(5, 22, "ink")
    s.put(6, 22, "moss_light")
    return s.outline()


def main(data_dir):
    save(sheet([tackle_frame(k) for k in range(4)], 4, 1), data_dir, "tackle.bmp")
    save(sheet([wheel_frame(k) for k in range(2)], 2, 1), data_dir, "wheel.bmp")
    save(rock().to_image(), data_dir, "rock.bmp")
    save(sheet(beam_frames(), 2, 2), data_dir, "beam.bmp")
    save(sheet([sonic_boom()], 1, 1), data_dir, "sonicBoom.bmp")
    save(sheet([oni_frame(k) for k in range(4)], 2, 2), data_dir, "oni.bmp")
    save(sheet([swordman_frame(k) for k in range(4)], 4, 1), data_dir, "swordMan.bmp")
    save(sheet([flying_wheel_frame(k) for k in range(2)], 2, 1), data_dir, "flying_wheel.bmp")
    save(sheet([flying_beam_frame(k) for k in range(3)], 3, 1), data_dir, "flying_beam.bmp")
    save(sheet([beam_tank_frame(k) for k in range(3)], 3, 1), data_dir, "beam_tank.bmp")
    save(sheet([beam_wide_frame(k) for k in range(2)], 2, 1), data_dir, "beam_wide.bmp")
    save(sheet([snake_frame(k) for k in range(3)], 3, 1), data_dir, "snake.bmp")


if __name__ == "__main__":
    import sys

    main(sys.argv[1] if len(sys.argv) > 1 else "data")
