"""The crow spirit, seen from the front so it reads the same flying either
way: the black Dusk Crow of the Hollow and its pale rebirth, the White Crow
of the Marrow Vaults. One body is drawn from named parts (wings, tail, body,
head, legs) set by a pose; the two forms differ in their colours.
"""

import math

from boss_canvas import Canvas, bayer

# Colour sets: feathers from lit to dark, then the fire of the tips, eyes,
# beak and the glow around the enraged form.
DUSK = {
    "lit": "slate_dark", "mid": "night", "dark": "ink", "sheen": "violet_dark",
    "tip": "ember", "tip2": "amber", "fire": ["gold", "amber", "ember"], "eye": "gold", "eye2": "ember",
    "beak": "slate", "beak2": "slate_dark", "belly": "violet_dark", "claw": "slate_light",
}
WHITE = {
    "lit": "white", "mid": "bone", "dark": "slate_light", "sheen": "white",
    "tip": "glow", "tip2": "sky", "fire": ["white", "glow", "sky"], "eye": "glow", "eye2": "sky",
    "beak": "sand", "beak2": "sand_dark", "belly": "white", "claw": "slate",
}
WHITE_RAGE = dict(WHITE, tip="amber", tip2="ember", fire=["gold", "amber", "ember"], eye="crimson", eye2="blood",
                  beak="gold", beak2="amber", sheen="gold")

CX = 32  # the body's middle column


class Pose:
    """Everything that changes between pictures of the crow."""

    def __init__(self, left=0.2, right=None, span=27, feather=1.0, tilt=0,
                 drop=0, tail=0.5, legs="tucked", belly_fire=False, aura=None):
        self.left = left                      # wing angle, radians above level
        self.right = left if right is None else right
        self.span = span                      # shoulder to wing tip, pixels
        self.feather = feather                # length of the flight feathers
        self.tilt = tilt                      # head shift sideways (banking)
        self.drop = drop                      # body lowered (diving) or raised
        self.tail = tail                      # tail fan spread 0..1
        self.legs = legs                      # "tucked" or "hanging"
        self.belly_fire = belly_fire          # ember glow under the body
        self.aura = aura                      # phase of the flare, or None


def wing(c, col, shoulder, angle, span, feather, side):
    """One wing. side +1 draws the right wing, -1 the left one."""
    sx, sy = shoulder
    ux, uy = side * math.cos(angle), -math.sin(angle)     # along the arm
    vx, vy = side * math.sin(angle) * 0.6, math.cos(angle)  # trailing side
    if vy < 0.35:
        vy = 0.35

    def edge(t):
        arch = 3.0 * math.sin(math.pi * min(t, 1.0))
        return sx + ux * span * t - vx * arch, sy + uy * span * t - vy * arch

    # flight feathers, drawn from the body outward so outer ones overlap
    n = 9
    for i in range(n):
        t = 0.12 + 0.88 * i / (n - 1)
        rx, ry = edge(t)
        length = feather * (8 + 10 * t * t)
        out = 0.9 * t * t * t
        dx, dy = vx + ux * out, vy + uy * out
        norm = math.hypot(dx, dy)
        dx, dy = dx / norm, dy / norm
        tip = (rx + dx * length, ry + dy * length)
        c.thick_path([(rx, ry), tip], [4.6, 2.2], col["mid"])
        c.line(rx + ux * 1.5, ry + uy * 1.5, tip[0] - dx, tip[1] - dy, col["dark"])
        # the last pixels of each feather burn
        for k, name in enumerate(col["fire"]):
            c.put(round(tip[0] - dx * k), round(tip[1] - dy * k), name)
    # the arm with its coverts, lit along the leading edge
    pts = [edge(t / 6.0) for t in range(7)]
    c.thick_path(pts, [7, 7, 6, 5, 4, 3, 2], col["mid"])
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0 - vx, y0 - vy * 1.2, x1 - vx, y1 - vy * 1.2, col["lit"])
    for t in (0.2, 0.4, 0.6):
        x, y = edge(t)
        c.put(round(x + vx * 2), round(y + vy * 2), col["sheen"])


def tail(c, col, top, spread, length=13):
    for k in range(-3, 4):
        a = math.pi / 2 + k * 0.16 * (0.4 + spread)
        x1, y1 = CX + math.cos(a) * length, top + math.sin(a) * length * (1 - 0.05 * abs(k))
        c.thick_path([(CX + k * 0.8, top), (x1, y1)], [4, 3], col["mid"])
        c.line(CX + k * 0.8, top + 1, x1, y1, col["dark"] if k % 2 else col["lit"])
        c.put(round(x1), round(y1), col["tip"])


def body(c, col, pose):
    by = 33 + pose.drop
    hx = CX + pose.tilt
    c.ellipse(CX, by, 9, 12.5, None,
              lambda nx, ny, x, y: col["lit"] if nx + ny < -0.9 + bayer(x, y) * 0.3
              else col["mid"] if nx < 0.55 else col["dark"])
    # chest feathers as rows of small v-shaped scallops
    for row, yy in enumerate(range(by - 4, by + 8, 4)):
        for xx in range(CX - 6 + row % 2 * 2, CX + 5, 4):
            c.put(xx, yy, col["sheen"])
            c.put(xx + 1, yy + 1, col["sheen"])
            c.put(xx + 2, yy, col["sheen"])
    if pose.belly_fire:  # the fire it sheds glows through the belly
        c.ellipse(CX, by + 8, 4, 3.5, "ember")
        c.ellipse(CX, by + 8, 2.5, 2.2, "amber")
        c.rect(CX - 1, by + 7, CX, by + 8, "gold")
    # head with ruff
    hy = 18 + pose.drop
    c.ellipse(hx, hy + 4, 8, 4, col["mid"])
    c.ellipse(hx, hy, 7, 6.5, None,
              lambda nx, ny, x, y: col["lit"] if nx + ny < -0.6 else col["mid"] if nx < 0.5 else col["dark"])
    # a crest of three burning plumes
    for k, (dx, h) in enumerate(((-2, 4), (0, 6), (2, 4))):
        c.line(hx + dx, hy - 5, hx + dx * 2, hy - 5 - h, col["mid"])
        c.put(hx + dx * 2, hy - 5 - h, col["fire"][0])
        c.put(hx + dx * 2 - (dx > 0) + (dx < 0), hy - 4 - h, col["fire"][1])
    # a darker mask around the eyes, like the sockets of a skull
    c.ellipse(hx - 3, hy - 0.5, 3, 2.5, col["dark"])
    c.ellipse(hx + 3, hy - 0.5, 3, 2.5, col["dark"])
    # eyes
    for s in (-1, 1):
        ex = hx + s * 3 - (1 if s > 0 else 0)
        c.rect(ex, hy - 1, ex + 1, hy, col["eye"])
        c.put(ex + (1 if s > 0 else 0), hy, col["eye2"])
        c.line(ex - 1, hy - 2, ex + 2, hy - 2 + (1 if s > 0 else 0) - (0 if s > 0 else 1), "ink")
    # a heavy beak pointing down at the viewer, lit along its ridge
    c.polygon([(hx - 3.5, hy + 1), (hx + 3.5, hy + 1), (hx + 0.5, hy + 10)], col["beak"])
    c.line(hx + 1, hy + 2, hx + 1, hy + 8, col["beak2"])
    c.line(hx - 1, hy + 2, hx - 1, hy + 5, col["lit"])
    # talons
    fy = by + 12
    if pose.legs == "hanging":
        for s in (-1, 1):
            c.line(CX + s * 3, fy - 2, CX + s * 4, fy + 6, col["claw"])
            for d in (-1, 0, 1):
                c.put(CX + s * 4 + d, fy + 7, col["claw"])
    else:  # talons drawn up under the body
        for s in (-1, 1):
            for d in (-1, 0, 1):
                c.put(CX + s * 3 + d, fy - (d == 0), col["claw"])


def aura(c, col, phase):
    """A broken ring of light bursting out of the enraged crow, behind its
    body: eight arcs that widen and turn as the phase goes from 0 to 1."""
    r = 21 + 8 * phase
    turn = phase * math.pi / 4
    for k in range(8):
        a0 = k * math.pi / 4 + turn
        steps = 24
        for i in range(steps + 1):
            a = a0 + (i / steps) * (math.pi / 4) * 0.62
            for d, name in ((0, col["fire"][0]), (1, col["fire"][1]), (2, col["fire"][2])):
                c.put(CX + math.cos(a) * (r + d), 32 + math.sin(a) * (r + d), name)
        # a flame tongue at the end of each arc
        a = a0 + math.pi / 4 * 0.62
        c.line(CX + math.cos(a) * (r + 1), 32 + math.sin(a) * (r + 1),
               CX + math.cos(a) * (r + 5), 32 + math.sin(a) * (r + 5), col["fire"][1])


def crow(pose, col):
    c = Canvas(64, 64)
    if pose.aura is not None:
        aura(c, col, pose.aura)
    tail(c, col, 42 + pose.drop, pose.tail)
    shoulder_y = 28 + pose.drop
    wing(c, col, (CX - 5, shoulder_y), pose.left, pose.span, pose.feather, -1)
    wing(c, col, (CX + 5, shoulder_y), pose.right, pose.span, pose.feather, 1)
    body(c, col, pose)
    c.outline("ink")
    return c


# The Dusk Crow's seven pictures, by index.
DUSK_POSES = [
    Pose(left=0.18, span=27),                                        # 0 glide
    Pose(left=0.75, span=25, feather=0.9),                           # 1 spare: upbeat
    Pose(left=1.15, span=21, feather=0.75, drop=5, tail=0.1),        # 2 swoop, wings up and back
    Pose(left=-0.02, span=29, feather=1.05, tail=1.0, belly_fire=True),  # 3 sweep, wings wide
    Pose(left=0.65, right=-0.35, span=26, tilt=2, tail=0.6),         # 4 banking
    Pose(left=-0.6, span=24, feather=0.9, tail=0.3),                 # 5 spare: downbeat
    Pose(left=1.05, span=27, feather=1.0, drop=-2, legs="hanging", tail=0.2),  # 6 rising
]


def white_calm(k):
    """Nine pictures of a slow, even wing beat."""
    ph = 2 * math.pi * k / 9
    return Pose(left=0.25 + 0.75 * math.cos(ph), span=26 - 2 * abs(math.sin(ph)),
                feather=0.95 + 0.1 * math.cos(ph), drop=int(round(-1.5 * math.sin(ph))),
                tail=0.5)


def white_rage(k):
    """Eight pictures of a hard, flaring beat with a pulsing ring of light."""
    ph = 2 * math.pi * k / 8
    return Pose(left=0.3 + 0.9 * math.cos(ph), span=28 - 3 * abs(math.sin(ph)),
                feather=1.05, drop=int(round(-2 * math.sin(ph))), tail=1.0,
                legs="hanging", belly_fire=True, aura=k / 7.0)


def dusk_crow(k):
    return crow(DUSK_POSES[k], DUSK)


def white_crow(k):
    if k < 9:
        return crow(white_calm(k), WHITE)
    return crow(white_rage(k - 9), WHITE_RAGE)
