"""The figures of the full-screen pictures: the DUSKMARROW logo and the
wanderer (black hooded cloak, pale mask, red scarf) standing on the title
and resting on the ending picture. Each is drawn small and enlarged into the
picture as chunky pixels.
"""

import math

from boss_canvas import INDEX, Canvas, bayer

# Letters of the logo on a 7 x 9 grid, strokes two cells wide.
LOGO_LETTERS = {
    "D": ["#####..", "##..##.", "##...##", "##...##", "##...##", "##...##", "##...##", "##..##.", "#####.."],
    "U": ["##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "###.###", ".#####."],
    "S": [".#####.", "##...##", "##.....", "###....", ".#####.", "....###", ".....##", "##...##", ".#####."],
    "K": ["##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.", "##...##"],
    "M": ["##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##", "##...##"],
    "A": ["..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##", "##...##", "##...##"],
    "R": ["######.", "##...##", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##", "##...##"],
    "O": [".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."],
    "W": ["##...##", "##...##", "##...##", "##...##", "##.#.##", "##.#.##", "#######", "###.###", ".#...#."],
}

# Marrow dripping from the foot of some letters: (letter index, cell column,
# length in pixels).
LOGO_DRIPS = [(1, 1, 9), (4, 5, 14), (5, 0, 6), (7, 1, 11), (9, 5, 8)]

# Body colours of the letters from top to bottom: dusk light sinking into ember.
LOGO_RAMP = ["gold", "amber", "ember", "rust"]


def logo(word="DUSKMARROW", cell=5, gap=2):
    """The title logo as a canvas: bevelled letters lit from above, a two-pixel
    ink outline and drops of marrow running off the bottoms."""
    lw, lh = 7 * cell, 9 * cell
    step = lw + gap * cell
    c = Canvas(len(word) * step - gap * cell + 8, lh + 24)
    ox, oy = 4, 4
    for n, ch in enumerate(word):
        g = LOGO_LETTERS[ch]

        def filled(i, j):
            return 0 <= j < 9 and 0 <= i < 7 and g[j][i] == "#"

        for j in range(9):
            for i in range(7):
                if not filled(i, j):
                    continue
                for py in range(cell):
                    for px in range(cell):
                        x, y = ox + n * step + i * cell + px, oy + j * cell + py
                        t = (j * cell + py) / float(lh) * (len(LOGO_RAMP) - 1)
                        k = int(t)
                        col = LOGO_RAMP[min(k + (bayer(x, y) < t - k), len(LOGO_RAMP) - 1)]
                        if py == 0 and not filled(i, j - 1):
                            col = "white" if j * cell < lh / 2 else "gold"
                        elif px == 0 and not filled(i - 1, j):
                            col = "gold" if j < 5 else "amber"
                        elif py == cell - 1 and not filled(i, j + 1):
                            col = "blood_dark"
                        elif px == cell - 1 and not filled(i + 1, j):
                            col = "rust"
                        c.put(x, y, col)
    for n, col, length in LOGO_DRIPS:
        x = ox + n * step + col * cell + cell // 2 - 1
        y = oy + lh
        c.rect(x, y, x + 1, y + length, "blood")
        c.rect(x - 1, y + length - 1, x + 2, y + length + 1, "blood")
        c.put(x, y + length - 1, "rose")
        c.put(x + 1, y, "blood_dark")
    c.outline("ink", corners=True)
    c.outline("ink")
    return c


def shadow_of(c, colour):
    """A copy of the canvas with every drawn pixel in one colour."""
    s = c.copy()
    s.a[s.a >= 0] = INDEX[colour]
    return s


def wanderer_standing(rim="violet"):
    """The wanderer from the side, looking right over the land, cloak and
    scarf blown back by the wind. Mostly silhouette, lit at the edges by
    the last of the sunset (`rim`)."""
    c = Canvas(44, 70)
    # cloak: widening down to a ragged hem blown to the left
    hem = [(4, 62), (9, 58), (13, 63), (18, 59), (23, 64), (27, 60), (30, 63)]
    c.polygon([(20, 14), (29, 16), (30, 63)] + hem[::-1] + [(12, 30)], "night")
    c.polygon([(22, 16), (29, 18), (30, 60), (25, 60)], "ink")  # fold in shade
    # legs and boots under the hem
    c.rect(19, 60, 21, 66, "ink")
    c.rect(25, 60, 27, 66, "ink")
    c.rect(19, 66, 23, 67, "umber")
    c.rect(25, 66, 29, 67, "umber")
    # hood with the pale mask showing on the right
    c.ellipse(24, 11, 8, 9, "night")
    c.polygon([(17, 6), (12, 12), (17, 15)], "night")  # hood's peak blown back
    c.ellipse(28.5, 12, 3.2, 4.5, "bone")
    c.line(29, 10, 30, 10, "ink")                     # eye slit
    c.line(26, 8, 26, 16, "ink")
    # scarf: a red band at the neck streaming out behind
    c.rect(19, 18, 30, 20, "blood")
    pts = [(19, 19), (13, 17), (8, 20), (3, 18), (0, 21)]
    c.thick_path(pts, [4, 3.5, 3, 2.5, 2], "blood")
    c.line(18, 18, 2, 19, "crimson")
    # rim light along the left edges, from the glow behind
    c.outline("ink")
    lit = c.copy()
    for y in range(c.h):
        for x in range(1, c.w):
            if c.a[y, x] == INDEX["night"] and c.a[y, x - 1] == INDEX["ink"] and x < 26:
                lit.a[y, x] = INDEX[rim]
    return lit


def wanderer_sitting():
    """The wanderer resting against a stone, hood down, face to the dawn on
    the left, knees drawn up and the scarf stirring in the morning air."""
    c = Canvas(56, 44)
    # the stone at the back
    c.ellipse(38, 30, 17, 13, None, lambda nx, ny, x, y: "slate_light" if nx + ny < -0.7
              else "slate" if nx + ny < 0.5 else "slate_dark")
    c.rect(20, 40, 55, 43, "moss_dark")
    # cloak spread on the ground and around the back
    c.polygon([(18, 14), (30, 14), (34, 41), (8, 41), (12, 30)], "night")
    c.polygon([(24, 16), (30, 16), (33, 40), (26, 40)], "ink")
    # knees drawn up, arms round them
    c.ellipse(14, 31, 7, 6, "night")
    c.line(9, 27, 19, 27, "slate_dark")
    c.rect(5, 37, 10, 40, "umber")                      # boots
    c.rect(8, 35, 11, 40, "ink")
    # head: hood lowered, pale face turned left, dark hair
    c.ellipse(22, 9, 6, 6.5, "bone")
    c.ellipse(24, 7, 5.5, 5, "ink")
    c.polygon([(19, 3), (28, 3), (29, 12), (24, 9)], "ink")
    c.put(18, 9, "ink")                                 # closed eye
    c.put(19, 9, "ink")
    c.line(18, 12, 20, 12, "flesh_dark")                # faint smile
    c.ellipse(27, 15, 6, 3, "night")                    # lowered hood at the neck
    # scarf at the neck, its tail lifting in the breeze
    c.rect(17, 15, 27, 17, "blood")
    c.thick_path([(27, 16), (33, 14), (38, 15), (43, 12)], [3.5, 3, 2.5, 2], "blood")
    c.line(18, 15, 26, 15, "crimson")
    c.outline("ink")
    return c


def sun_rays(c, cx, cy, count, inner, outer, colour, phase=0.0):
    """Thin straight rays fanning out from a point above the horizon."""
    for k in range(count):
        a = math.pi + (k + 0.5) / count * math.pi + phase
        for r in range(inner, outer):
            if (r // 3) % 4 == 3:  # broken into dashes like light through haze
                continue
            c.put(cx + math.cos(a) * r, cy + math.sin(a) * r, colour)
