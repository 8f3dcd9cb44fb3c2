"""The Marrow Beast, last guardian of the Heart: a huge bony creature seen from
the side, skull to the right, gliding on two ribbed fins. Its dark body shows
through a cage of ribs with a glowing marrow core; a tusked jaw hangs under
the skull (the fan of light leaves from the tusks' tips, near the bottom of
the box, 104 pixels from its left edge).

Every picture is drawn by `beast(...)` from named parts set by a few numbers:
the fin beat, the tail's wave, how far the belly swells, how wide the jaw
gapes, and so on. The 54 pictures of the set:

  0-2    swollen, 128 x 96: belly bulging, jaws gaping downward (a throb)
  3-5    swollen, 128 x 96: the jaw snapping shut again
  6-8    swollen, 128 x 96: the belly sinking back, fins spread wide
  9-13   gliding, 128 x 64: one beat of the fins
  14-18  gliding, 128 x 64: eyes blazing, ready to throw a blade
  19-23  gliding, 128 x 64: jaw parted, tusks lit for the fan of light
  24-28  gliding, 128 x 64: weeping marrow from the ribs
  29-33  gliding, 128 x 64: flinching, marrow flaring red
  34-53  128 x 64: falling apart, bone by bone
"""

import math
import random

from boss_canvas import EMPTY, INDEX, Canvas, bayer

# Bone tones from lit to shaded, and the flesh inside the cage.
BONE = ["white", "bone", "slate_light", "slate"]
FLESH = ["violet", "violet_dark", "umber", "ink"]


def bone_shade(nx, ny, x, y):
    v = -0.5 * nx - 0.85 * ny + (bayer(x, y) - 0.5) * 0.35
    if v > 0.7:
        return BONE[0]
    if v > -0.15:
        return BONE[1]
    if v > -0.8:
        return BONE[2]
    return BONE[3]


def flesh_shade(nx, ny, x, y):
    v = -0.3 * nx - 0.9 * ny + (bayer(x, y) - 0.5) * 0.4
    if v > 0.65:
        return FLESH[0]
    if v > -0.25:
        return FLESH[1]
    return FLESH[2]


def rot(px, py, cx, cy, a):
    """Point (px, py) turned by `a` radians (clockwise on screen) about (cx, cy)."""
    dx, dy = px - cx, py - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


class Look:
    """The numbers that set one picture of the beast."""

    def __init__(self, height=64, beat=0.0, swell=0.0, jaw=0.0, eye="calm",
                 weep=0.0, flinch=False, tusk_glow=False, fin_spread=0.0):
        self.height = height
        self.beat = beat              # phase of the fin beat, radians
        self.swell = swell            # 0 lean .. 1 fully swollen belly
        self.jaw = jaw                # lower jaw angle, radians (0 shut)
        self.eye = eye                # "calm", "blaze" or "dim"
        self.weep = weep              # 0..1, marrow drops gathering under the ribs
        self.flinch = flinch          # thrown back, core flaring
        self.tusk_glow = tusk_glow    # light gathering at the tusk tips
        self.fin_spread = fin_spread  # extra opening of the fins


def spine_y(x, look):
    """Height of the backbone at column x: a low arch from tail to neck."""
    y = 21 - 5 * math.sin(math.pi * min(max((x - 22) / 72.0, 0), 1))
    if x < 34:  # the tail rides a wave that travels back along it
        y += 3.2 * math.sin(look.beat + (34 - x) * 0.2) * (34 - x) / 30.0
    if look.flinch:
        y -= 2
    return y


def fin(c, look, shoulder, scale, near):
    """A ribbed fin spread back over the body; spars of bone, skin between."""
    sx, sy = shoulder
    flap = math.sin(look.beat)
    spars = []
    for k in range(5):
        ang = math.radians(196 + 14 * k + 52 * flap - 14 * look.fin_spread * (2 - k))
        length = scale * (32 - 3 * abs(k - 1.5))
        spars.append((sx + math.cos(ang) * length, sy + math.sin(ang) * length))
    skin = ["violet_dark", "violet"] if near else ["umber", "violet_dark"]
    for a, b in zip(spars, spars[1:]):
        mid = ((a[0] + b[0]) / 2 * 0.8 + sx * 0.2, (a[1] + b[1]) / 2 * 0.8 + sy * 0.2)
        c.polygon([(sx, sy), a, mid, b], None,
                  lambda x, y: skin[1] if (x + y) % 7 == 0 and near else skin[0])
    for tip in spars:
        c.thick_path([(sx, sy), tip], [3.5, 1.6], "bone" if near else "slate_light")
        c.put(round(tip[0]), round(tip[1]), "white" if near else "bone")


def tail(c, look):
    pts = [(x, spine_y(x, look)) for x in range(36, 5, -4)]
    c.thick_path([(x, y + 3) for x, y in pts], [14, 11, 9, 7, 6, 5, 4, 3], None, flesh_shade)
    for i, (x, y) in enumerate(pts):
        c.ellipse(x, y, 2.8 - i * 0.15, 2.4 - i * 0.12, None, bone_shade)
    # a blade of bone at the end
    x, y = pts[-1]
    c.polygon([(x + 2, y - 1), (x - 5, y - 7), (x - 3, y), (x - 6, y + 6), (x + 2, y + 2)], None,
              bone_shade_flat)


def bone_shade_flat(x, y):
    return "bone" if (x + 2 * y) % 5 else "slate_light"


def body(c, look):
    # the back stays put under the spine; a swollen belly hangs lower
    top, bottom = 16, 46 + 40 * look.swell
    cy, belly = (top + bottom) / 2.0, (bottom - top) / 2.0
    c.ellipse(58, cy, 34 + 3 * look.swell, belly, None, flesh_shade)
    # the marrow core glowing through the flesh
    pulse = 0.5 + 0.5 * math.sin(look.beat)
    core = 7 + 2 * pulse + 8 * look.swell
    hot = "crimson" if look.flinch else "blood"
    c.ellipse(60, cy + 2, core * 1.6, core * 0.8, "blood_dark")
    c.ellipse(60, cy + 2, core * 1.1, core * 0.55, hot)
    c.ellipse(61, cy + 2, core * 0.55, core * 0.3, "rose")
    if look.flinch:
        c.ellipse(61, cy + 2, core * 0.3, core * 0.2, "white")
    if look.swell > 0.3:  # veins of marrow across the stretched belly
        rng = random.Random(7)
        for _ in range(6):
            x0 = 60 + rng.uniform(-24, 24)
            y0 = cy + rng.uniform(2, belly * 0.8)
            c.line(x0, y0, x0 + rng.uniform(-6, 6), y0 + rng.uniform(-5, 3), "rust")
    return cy, belly


def ribs(c, look, cy, belly):
    for i, rx in enumerate(range(36, 88, 8)):
        top = spine_y(rx, look)
        # the rib follows the belly's curve down to just above its lower edge
        d = (rx - 4 - 58) / 34.0
        low = cy + belly * math.sqrt(max(0.0, 1 - d * d)) - 3
        splay = 3 + 8 * look.swell
        pts = [(rx, top + 1), (rx + splay, top + (low - top) * 0.45),
               (rx + splay * 0.4, low - 3), (rx - 4, low)]
        c.thick_path(pts, [3.6, 3.2, 2.6, 2.0], None, bone_shade)
        if look.weep > 0 and i % 2 == 0:  # marrow gathering at the rib's end
            n = int(1 + 3 * look.weep)
            for k in range(n):
                c.put(rx - 3, low + 1 + k, "rose" if k < n - 1 else "crimson")


def backbone(c, look):
    for x in range(24, 94, 5):
        y = spine_y(x, look)
        c.ellipse(x, y, 2.6, 2.2, None, bone_shade)
        h = 3 + 2 * math.sin(math.pi * (x - 24) / 70.0)
        c.line(x, y - 2, x - 2, y - 2 - h, "bone")      # spines on the back
        c.put(x - 2, y - 2 - h, "white")


def skull(c, look):
    lift = -2 if look.flinch else 0
    hx, hy = 96, 37 + lift                 # jaw hinge
    # lower jaw and tusks, turned about the hinge
    a = look.jaw
    jaw = [rot(px, py + lift, hx, hy, a) for px, py in
           ((92, 35), (124, 41), (123, 46), (110, 50), (97, 48))]
    if a > 0.05:  # the open throat behind the jaw
        throat = [(hx, hy - 3), (124, 38 + lift), jaw[1], jaw[3]]
        c.polygon(throat, "blood_dark")
        c.polygon([(hx + 4, hy), (118, 39 + lift), rot(112, 44 + lift, hx, hy, a * 0.8)], "ember")
        c.polygon([(hx + 8, hy + 1), (112, 39 + lift), rot(108, 43 + lift, hx, hy, a * 0.6)], "gold")
    for tx in (101, 106):  # tusks hanging from the chin, pointing down
        root = rot(tx, 46 + lift, hx, hy, a)
        tip = rot(root[0] + 2, root[1] + 14, root[0], root[1], a * 0.25)
        mid = rot(root[0] - 1, root[1] + 8, root[0], root[1], a * 0.25)
        c.thick_path([root, mid, tip], [3.4, 2.6, 1.4], None, bone_shade)
        if look.tusk_glow:
            c.put(round(tip[0]), round(tip[1]), "gold")
            c.put(round(tip[0]), round(tip[1]) - 1, "white")
    c.polygon(jaw, None, lambda x, y: "bone" if y < jaw[0][1] + 5 + (x - 93) * 0.2 else "slate_light")
    for i in range(5):  # lower teeth
        b = rot(101 + 4 * i, 40 + lift + 0.2 * i, hx, hy, a)
        t = rot(101 + 4 * i, 37 + lift + 0.2 * i, hx, hy, a)
        c.line(b[0], b[1], t[0], t[1], "white")
    # cranium and snout
    c.ellipse(103, 27 + lift, 15, 11.5, None, bone_shade)
    c.polygon([(106, 17 + lift), (121, 25 + lift), (126, 33 + lift), (124, 38 + lift),
               (97, 39 + lift), (96, 28 + lift)], None, lambda x, y: bone_shade(
                   (x - 110) / 16.0, (y - 28 - lift) / 11.0, x, y))
    for i in range(6):  # upper fangs
        x = 100 + 4 * i
        c.line(x, 38 + lift, x, 41 + lift + (i % 2), "white")
        c.put(x, 41 + lift + (i % 2), "bone")
    c.line(97, 38 + lift, 124, 38 + lift, "slate")
    # horns sweeping back over the neck
    for base, tip, w in (((98, 18), (76, 4), 5.0), ((104, 17), (88, 2), 3.6)):
        midp = ((base[0] + tip[0]) / 2 + 2, (base[1] + tip[1]) / 2 - 4)
        c.thick_path([(base[0], base[1] + lift), (midp[0], midp[1] + lift), (tip[0], tip[1] + lift)],
                     [w, w * 0.7, 1.2], None,
                     lambda nx, ny, x, y: "sand" if ny < 0.2 else "sand_dark")
    # eye socket, nostril and the eye's light
    c.ellipse(108, 27 + lift, 4.5, 3.8, "ink")
    c.ellipse(108, 27 + lift, 3, 2.5, "night")
    c.line(120, 29 + lift, 122, 31 + lift, "ink")
    eye = {"calm": ("moss_light", "moss"), "blaze": ("gold", "moss_light"),
           "dim": ("slate", "night")}[look.eye]
    c.rect(108, 26 + lift, 109, 27 + lift, eye[0])
    c.put(107, 27 + lift, eye[1])
    if look.eye == "blaze":
        c.put(108, 26 + lift, "white")
        for dx, dy in ((-4, -3), (5, -2), (-3, 4), (4, 3)):
            c.put(108 + dx, 26 + lift + dy, "moss_light")
    c.line(99, 20 + lift, 112, 22 + lift, "slate_light")  # heavy brow ridge


def beast(look):
    c = Canvas(128, look.height)
    fin(c, look, (74, 20), 0.85, near=False)
    tail(c, look)
    cy, belly = body(c, look)
    ribs(c, look, cy, belly)
    backbone(c, look)
    skull(c, look)
    fin(c, look, (80, 25), 1.0, near=True)
    c.outline("ink")
    return c


def crumble(c, amount, seed):
    """Lets the picture fall apart: 8 x 8 pieces drop, drift and go missing
    as `amount` goes from 0 to 1; the whole is outlined again afterwards."""
    rng = random.Random(seed)
    out = Canvas(c.w, c.h)
    pieces = []
    for by in range(0, c.h, 6):
        for bx in range(0, c.w, 6):
            block = c.a[by:by + 6, bx:bx + 6]
            if (block != EMPTY).any():
                pieces.append((bx, by, rng.random(), rng.uniform(-1, 1)))
    for bx, by, r, drift in pieces:
        start = r * 0.7                  # each piece lets go at its own time
        t = max(0.0, amount - start) / (1 - start)
        dy = int(t * t * 70)
        if by + dy > c.h:
            continue                      # fallen out of the picture
        dx = int(drift * t * 12)
        block = c.a[by:by + 6, bx:bx + 6]
        for j in range(block.shape[0]):
            for i in range(block.shape[1]):
                v = block[j, i]
                if v != EMPTY:
                    y, x = by + j + dy, bx + i + dx
                    if 0 <= x < c.w and 0 <= y < c.h - 1:
                        out.a[y, x] = v
    strip_ink(out)
    dimmed = {"white": "bone", "moss_light": "moss", "rose": "blood_dark", "crimson": "blood_dark"}
    if amount > 0.3:
        out.recolour(dimmed)
    out.outline("ink")
    return out


def seal_bottom(c):
    """Closes with ink whatever a downward shift pushed onto the last row."""
    row = c.a[-1]
    row[(row != EMPTY)] = INDEX["ink"]


def strip_ink(c):
    """Removes outline pixels so broken pieces get a fresh one."""
    c.a[c.a == INDEX["ink"]] = EMPTY


def picture(k):
    """Picture k (0..53) of the Marrow Beast's set."""
    if k < 3:
        return beast(Look(96, beat=1.3 + 0.25 * k, swell=(0.85, 1.0, 0.92)[k], jaw=(0.85, 1.05, 0.95)[k],
                          eye="blaze", fin_spread=0.5))
    if k < 6:
        return beast(Look(96, beat=1.5 - 0.3 * (k - 3), swell=0.9, jaw=(0.7, 0.4, 0.12)[k - 3],
                          eye="blaze", fin_spread=0.5))
    if k < 9:
        return beast(Look(96, beat=k * 1.3, swell=(0.65, 0.4, 0.15)[k - 6], jaw=0.0,
                          fin_spread=(0.9, 0.6, 0.3)[k - 6]))
    cyc = 2 * math.pi * ((k - 9) % 5) / 5.0
    if k < 14:
        return beast(Look(beat=cyc))
    if k < 19:
        return beast(Look(beat=cyc, eye="blaze"))
    if k < 24:
        return beast(Look(beat=cyc, jaw=0.35, tusk_glow=True))
    if k < 29:
        return beast(Look(beat=cyc, weep=((k - 24) % 5) / 4.0))
    if k < 34:
        return beast(Look(beat=cyc, flinch=True, eye="blaze"))
    # the death: first the beast sags, its fins droop and its eye goes out,
    # then it comes apart and the pieces rain down
    t = (k - 34) / 19.0
    if t < 0.3:
        u = t / 0.3
        sag = beast(Look(beat=-1.5 * u, jaw=0.6 * u, eye="dim" if u > 0.3 else "calm"))
        out = Canvas(128, 64)
        out.paste(sag, 0, int(round(5 * u)))
        seal_bottom(out)
        return out
    sag = Canvas(128, 64)
    sag.paste(beast(Look(beat=-1.5, jaw=0.6, eye="dim")), 0, 5)
    return crumble(sag, (t - 0.3) / 0.7, seed=53)


def size(k):
    return (128, 96) if k < 9 else (128, 64)
