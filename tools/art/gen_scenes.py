"""Paints the three full-screen pictures into data/: the Dusk Wood backdrop
(haikei.bmp), the title (title_re.png) and the ending (clear.bmp).

Run alone with `/usr/bin/python3 tools/art/gen_scenes.py` (writes into the
repository's data/), or call main(data_dir) from the full art build. Every
random choice comes from a fixed seed, so each run paints the same pictures.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boss_canvas import Canvas, bayer, check_picture  # noqa: E402
import scene_figures as fig  # noqa: E402
import scene_paint as paint  # noqa: E402

W, H = paint.W, paint.H


def clouds(c, rng, bands):
    """Long cloud banks: (y, x0, x1, thickness, body colour, lit rim). Each
    bank is a row of overlapping puffs with a flat base; the low sun lights
    the underside of each bank with the rim colour."""
    for y, x0, x1, th, body, rim in bands:
        layer = Canvas(c.w, c.h)
        x = x0
        while x < x1:
            rx = rng.randint(14, 34)
            ry = th * rng.uniform(0.8, 1.8)
            layer.ellipse(x + rx, y - ry * 0.4, rx, ry, body)
            x += int(rx * rng.uniform(0.9, 1.5))
        layer.a[y + 1:, :] = -1  # flat base
        lit = layer.copy()
        for yy in range(max(0, y - 3 * th), min(c.h, y + 2)):
            for xx in range(c.w):
                if layer.a[yy, xx] >= 0 and (yy + 1 >= c.h or layer.a[yy + 1, xx] < 0):
                    lit.put(xx, yy, rim)
                    if xx % 3 and layer.get(xx, yy - 1):
                        lit.put(xx, yy - 1, rim)
        c.paste(lit, 0, 0)


def light_shafts(c, cx, cy, count, spread, length, lighter, rng):
    """Wide beams of light fanning up from a low sun: inside each beam every
    other pixel is lifted one step lighter (`lighter` maps colour names)."""
    for k in range(count):
        a = math.pi + (k + 0.5) / count * math.pi
        half = spread * rng.uniform(0.5, 1.0)
        far = length * rng.uniform(0.6, 1.0)
        pts = [(cx, cy), (cx + math.cos(a - half) * far, cy + math.sin(a - half) * far),
               (cx + math.cos(a + half) * far, cy + math.sin(a + half) * far)]

        def lift(x, y, far=far):
            # the beam fades out with the distance from the sun
            name = c.get(x, y)
            fade = 1.0 - math.hypot(x - cx, y - cy) / far
            return lighter.get(name, name) if bayer(x, y) < fade * 0.6 else name

        c.polygon(pts, None, lift)


def haikei():
    """The Dusk Wood under a violet and amber sunset. Low contrast from top to
    bottom so the wanderer and the enemies stay easy to read over it."""
    rng = random.Random(1)
    c = Canvas(W, H)
    paint.vertical_gradient(c, [(0, "violet_dark"), (120, "violet"), (200, "rose"),
                                (255, "ember_dark"), (290, "amber"), (318, "gold")])
    sun_x, sun_y = 430, 262
    paint.radial_glow(c, sun_x, sun_y, [(22, "white"), (34, "gold"), (70, "amber"), (130, "ember_dark")],
                      squash=0.75, only=["ember_dark", "amber", "gold", "rose"])
    clouds(c, rng, [(58, 30, 250, 6, "violet_dark", "violet"), (74, 380, 620, 5, "violet_dark", "violet"),
                    (150, 120, 520, 6, "violet_dark", "rose"), (205, -20, 260, 5, "violet", "amber"),
                    (232, 330, 660, 5, "violet", "gold")])
    # far mountains in haze
    far = paint.noise_line(2, 290, [(14, 260, 0.4), (8, 97, 1.3), (3, 41, 0.2)])
    paint.ridge(c, far, "violet", "rose")
    # the hills of the wood, a tree line of firs along them
    mid = paint.noise_line(3, 345, [(10, 330, 2.0), (5, 120, 0.7)])
    paint.ridge(c, mid, "violet_dark")
    x = -10
    while x < W + 10:
        h = rng.randint(22, 52)
        paint.fir(c, x, int(mid[min(max(x, 0), W - 1)]) + 4, h, "violet_dark")
        x += rng.randint(9, 22)
    # the near wood, darkest and broad-leaved, standing on the lowest ground
    near = paint.noise_line(4, 410, [(8, 280, 0.3), (4, 90, 1.1)])
    x = -20
    while x < W + 20:
        h = rng.randint(60, 110)
        base = int(near[min(max(x, 0), W - 1)]) + 8
        if rng.random() < 0.5:
            paint.round_tree(c, x, base, h, "bark", rng)
        else:
            paint.fir(c, x, base, h, "bark")
        x += rng.randint(34, 70)
    paint.ridge(c, near, "bark", "clay")
    floor = paint.noise_line(5, 452, [(4, 200, 0.0)])
    paint.ridge(c, floor, "umber", "bark")
    return c


def dead_tree(c, x, base, rng):
    """A bare, bent tree framing the left of the title, its branches reaching
    towards the glow."""
    trunk = [(x, base), (x + 6, base - 60), (x - 4, base - 130), (x + 10, base - 190)]
    c.thick_path(trunk, [22, 16, 12, 7], "ink")

    def branch(x0, y0, angle, length, width, depth):
        x1 = x0 + math.cos(angle) * length
        y1 = y0 + math.sin(angle) * length
        c.thick_path([(x0, y0), (x1, y1)], [width, max(1.0, width * 0.6)], "ink")
        if depth > 0:
            for turn in (-0.45, 0.35):
                branch(x1, y1, angle + turn + rng.uniform(-0.15, 0.15), length * 0.68,
                       width * 0.62, depth - 1)

    branch(x + 6, base - 150, -0.6, 46, 7, 3)
    branch(x - 2, base - 110, -2.3, 34, 6, 2)
    branch(x + 10, base - 190, -1.3, 30, 5, 2)


# Where the title screen writes its red prompt, "Press Z key to start.", in
# 640 x 480 screen pixels (the text with a margin round it). The picture stays
# dark and plain there, and the key legends keep out of it.
PROMPT_BOX = (228, 350, 390, 386)

# The key legends under the prompt, two centred rows of (keys, label): the
# arrows to run, Z to jump (and to start), X to shoot, Down to go through a
# door. Each key is named for the test that finds it on the picture.
LEGEND_ROWS = [
    (404, [(["left", "right"], "run"), (["z"], "jump, start")]),
    (440, [(["x"], "shoot"), (["down"], "door")]),
]
KEY_GLYPHS = {"left": "\u2190", "right": "\u2192", "z": "Z", "x": "X", "down": "\u2193"}
CAP = 24  # a key cap is CAP x CAP pixels
LABEL_SCALE = 2


def key_cap(c, x, y, glyph):
    """A key cap in the game's pixel style: an ink rim with rounded corners, a
    lit face and a darker front lip, the key's sign in bone on the face."""
    c.rect(x + 1, y, x + CAP - 2, y + CAP - 1, "ink")
    c.rect(x, y + 1, x + CAP - 1, y + CAP - 2, "ink")
    c.rect(x + 1, y + 1, x + CAP - 2, y + CAP - 2, "slate_dark")
    c.rect(x + 2, y + 1, x + CAP - 3, y + CAP - 6, "slate")
    c.rect(x + 2, y + 1, x + CAP - 3, y + 1, "slate_light")
    c.rect(x + 1, y + 2, x + 1, y + CAP - 6, "slate_light")
    width = paint.text_width(glyph, LABEL_SCALE)
    paint.draw_text(c, glyph, x + (CAP - width) // 2, y + 3, LABEL_SCALE, "white", shade="bone", outline=None)


def legend_item_width(keys, label):
    return len(keys) * (CAP + 4) - 4 + 8 + paint.text_width(label, LABEL_SCALE)


def key_legends(c):
    """Draws the key legends; returns {key name: (x0, y0, x1, y1)} of each cap."""
    gap = 28
    caps = {}
    for y, items in LEGEND_ROWS:
        total = sum(legend_item_width(k, t) for k, t in items) + gap * (len(items) - 1)
        x = (W - total) // 2
        for keys, label in items:
            for name in keys:
                key_cap(c, x, y, KEY_GLYPHS[name])
                caps[name] = (x, y, x + CAP - 1, y + CAP - 1)
                x += CAP + 4
            x += 4
            paint.draw_text(c, label, x, y + 5, LABEL_SCALE, "bone", shade="slate_light", outline="ink")
            x += paint.text_width(label, LABEL_SCALE) + gap
    return caps


def title():
    """The title: the logo over a darkening land, the wanderer on a crag.
    The ground under the middle stays dark and plain for the red prompt."""
    rng = random.Random(2)
    c = Canvas(W, H)
    paint.vertical_gradient(c, [(0, "ink"), (70, "night"), (150, "violet_dark"), (225, "violet"),
                                (262, "rose"), (285, "ember"), (300, "amber")])
    paint.stars(c, rng, 90, 150)
    # a thin moon high on the left
    sky = c.copy()
    c.ellipse(86, 160, 13, 13, "bone")
    c.ellipse(92, 156, 12, 12, None, lambda nx, ny, x, y: sky.get(x, y))
    paint.radial_glow(c, 250, 300, [(50, "gold"), (110, "amber"), (170, "ember")], squash=0.6,
                      only=["ember", "amber", "rose"])
    clouds(c, rng, [(205, 0, 300, 4, "violet_dark", "violet"), (240, 360, 640, 4, "violet_dark", "rose")])
    far = paint.noise_line(7, 300, [(16, 230, 1.0), (7, 90, 0.5), (2, 33, 0.0)])
    paint.ridge(c, far, "violet_dark", "violet")
    x = 0
    while x < W:  # a dead wood on the far hills
        h = rng.randint(10, 26)
        paint.fir(c, x, int(far[min(x, W - 1)]) + 6, h, "violet_dark")
        x += rng.randint(10, 30)
    # the dark plain, with a crag on the right for the wanderer
    plain = paint.noise_line(8, 314, [(3, 300, 0.0)])
    for xx in range(W):
        if xx > 420:
            plain[xx] -= min(80, (xx - 420) * 1.4) - 4 * math.sin(xx * 0.3)
    paint.ridge(c, plain, "night", "slate_dark")
    paint.ridge(c, plain + 26, "ink")
    # a few tufts of grass on the plain, none behind the prompt
    for _ in range(40):
        gx = rng.randrange(W)
        gy = int(plain[gx]) + rng.randint(4, 20)
        if 200 < gx < 460:
            continue
        for k in range(3):
            c.line(gx + k * 2, gy, gx + k * 2 + rng.choice((-1, 1)), gy - 3 - k % 2, "slate_dark")
    dead_tree(c, 70, H, rng)
    man = fig.wanderer_standing()
    mx = 500
    ground = int(max(plain[mx + 32:mx + 52]))  # under the boots
    c.paste(man, mx, ground - man.h * 2 + 3, scale=2)
    logo = fig.logo()
    lx = (W - logo.w) // 2
    c.paste(fig.shadow_of(logo, "violet_dark"), lx + 4, 52 + 5)
    c.paste(logo, lx, 52)
    key_legends(c)
    return c


def clear():
    """The ending: dawn breaks over green hills, the wanderer rests against a
    stone facing the sunrise, and the line of the ending is written above."""
    rng = random.Random(3)
    c = Canvas(W, H)
    paint.vertical_gradient(c, [(0, "sea"), (110, "sky"), (200, "bone"), (250, "sand"),
                                (285, "gold"), (305, "amber")])
    sun_x, sun_y = 210, 300
    paint.radial_glow(c, sun_x, sun_y, [(22, "white"), (30, "gold"), (60, "sand")], squash=0.9,
                      only=["bone", "sand", "gold", "amber"])
    light_shafts(c, sun_x, sun_y, 7, 0.06, 420, {"sea": "sky", "sky": "bone", "bone": "white",
                                                 "sand": "white", "gold": "white"}, rng)
    clouds(c, rng, [(40, 400, 640, 6, "bone", "white"), (170, 10, 150, 5, "sky", "bone"),
                    (238, 360, 620, 5, "sand", "white")])
    far = paint.noise_line(9, 300, [(12, 280, 2.0), (6, 80, 0.4)])
    paint.ridge(c, far, "slate_light", "bone")
    mid = paint.noise_line(10, 345, [(12, 300, 0.6), (5, 110, 2.2)])
    paint.ridge(c, mid, "moss", "moss_light")
    x = 0
    while x < W:  # young firs, lit on the side that faces the sun
        if rng.random() < 0.55:
            h = rng.randint(14, 30)
            paint.fir(c, x, int(mid[min(x, W - 1)]) + 4, h, "moss_dark", "moss")
        x += rng.randint(12, 40)
    # the near hill, rising to the right, where the wanderer rests
    near = paint.noise_line(11, 420, [(6, 250, 1.0)])
    for xx in range(W):
        if xx > 340:
            near[xx] -= min(70, (xx - 340) * 0.6)
    paint.ridge(c, near, "moss_dark", "moss_light")
    paint.ridge(c, near + 3, "moss_dark", "moss")
    for _ in range(70):  # flowers opening in the dawn
        fx = rng.randrange(W)
        fy = int(near[fx]) + rng.randint(4, 50)
        c.put(fx, fy, rng.choice(("gold", "rose", "white", "sand")))
        c.put(fx, fy + 1, "moss")
    for _ in range(900):  # blades of grass across the near hill
        gx = rng.randrange(W)
        gy = int(near[gx]) + rng.randint(8, 160)
        if gy < H:
            c.line(gx, gy, gx + rng.choice((-1, 0, 1)), gy - rng.randint(2, 4), rng.choice(("moss", "moss", "teal_dark")))
    man = fig.wanderer_sitting()
    c.paste(man, 420, int(near[470]) - man.h * 3 + 10, scale=3)
    line = "The dusk has lifted."
    scale = 3
    tx = (W - paint.text_width(line, scale)) // 2
    paint.draw_text(c, line, tx, 64, scale, "white", shade="bone", shadow="sea")
    return c


def save(canvas, data_dir, name):
    img = canvas.image((0, 0, 0))
    assert (canvas.a >= 0).all(), name + " has unpainted pixels"
    check_picture(img, (W, H))
    img.save(os.path.join(data_dir, name), "PNG" if name.endswith(".png") else "BMP")


def main(data_dir):
    os.makedirs(data_dir, exist_ok=True)
    save(haikei(), data_dir, "haikei.bmp")
    save(title(), data_dir, "title_re.png")
    save(clear(), data_dir, "clear.bmp")


if __name__ == "__main__":
    main(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data"))
