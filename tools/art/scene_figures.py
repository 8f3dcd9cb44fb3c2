"""The figures of the full-screen pictures: the DUSKMARROW logo and the
wanderer (black hooded cloak, pale mask, red scarf) standing on the title
and resting on the ending picture. Each is drawn small and enlarged into the
picture as chunky pixels.
"""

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


def rim_light(c, colour, base=("night", "slate_dark"), side=-1, max_x=None):
    """Recolours the edge pixels of the cloak that face the light: those whose
    neighbour on `side` (-1 left, +1 right) is the outline or empty."""
    out = c.a.copy()
    ids = [INDEX[b] for b in base]
    for y in range(c.h):
        for x in range(c.w):
            nx = x + side
            if c.a[y, x] in ids and 0 <= nx < c.w and c.a[y, nx] in (INDEX["ink"], -1):
                if max_x is None or x < max_x:
                    out[y, x] = INDEX[colour]
    c.a = out


def wanderer_standing(rim="violet"):
    """The wanderer from the side, looking right over the land, cloak and
    scarf blown back by the wind; lit along its left edges by the glow."""
    c = Canvas(36, 58)
    # cloak: from the shoulders down to a ragged hem blown to the left
    c.polygon([(15, 17), (26, 17), (28, 30), (29, 49), (26, 51), (22, 49), (18, 52), (14, 49),
               (10, 51), (6, 48), (3, 50), (8, 36), (13, 24)], "night")
    c.polygon([(24, 19), (26, 19), (29, 49), (25, 49)], "ink")       # shaded side
    c.line(16, 22, 12, 46, "slate_dark")                              # folds
    c.line(20, 22, 19, 48, "slate_dark")
    # legs and boots under the hem
    c.rect(17, 50, 19, 55, "ink")
    c.rect(22, 50, 24, 55, "ink")
    c.rect(16, 55, 20, 56, "umber")
    c.rect(21, 55, 25, 56, "umber")
    # hood, its peak blown back, the pale mask looking right
    c.ellipse(21, 9, 6.5, 7.5, "night")
    c.polygon([(16, 4), (9, 8), (15, 11)], "night")
    c.ellipse(25.5, 10, 2.5, 4, "bone")
    c.put(25, 8, "white")
    c.line(23, 5, 23, 15, "ink")                                      # hood's rim
    c.line(26, 9, 27, 9, "ink")                                       # eye slit
    # scarf: wound at the neck, one end streaming behind, one hanging in front
    c.rect(15, 16, 26, 18, "blood")
    c.line(16, 16, 25, 16, "crimson")
    c.thick_path([(16, 17), (10, 15), (5, 18), (1, 16)], [3.6, 3.2, 2.6, 2.0], "blood")
    c.line(14, 16, 2, 16, "crimson")
    c.thick_path([(25, 18), (27, 23)], [2.4, 2.0], "blood_dark")
    c.outline("ink")
    rim_light(c, rim, side=-1)
    return c


def wanderer_sitting():
    """The wanderer resting against a stone, hood down, face to the dawn on
    the left, knees drawn up and the scarf lifting in the morning air."""
    c = Canvas(52, 38)
    # the stone at the back
    c.ellipse(39, 25, 12, 11, None, lambda nx, ny, x, y: "slate_light" if nx + ny < -0.8
              else "slate" if nx + ny < 0.4 else "slate_dark")
    # cloak over the back, spread on the ground
    c.polygon([(22, 12), (30, 13), (33, 35), (14, 35), (19, 30)], "night")
    c.polygon([(28, 14), (30, 14), (33, 34), (29, 34)], "ink")
    # legs drawn up in front: thigh to the knee, shin down to the boot
    c.thick_path([(21, 30), (13, 21)], [7, 6], "night")
    c.thick_path([(13, 21), (9, 32)], [5.5, 4.5], "night")
    c.rect(5, 31, 11, 34, "umber")
    c.line(6, 31, 10, 31, "clay")
    # arm resting on the knee, a pale hand hanging over it
    c.thick_path([(24, 15), (18, 21), (13, 21)], [3.5, 3, 3], "slate_dark")
    c.rect(11, 21, 12, 23, "bone")
    # head: hood lowered, dark hair, pale face turned to the dawn
    c.ellipse(27, 14, 5.5, 2.8, "night")                              # hood at the neck
    c.ellipse(24, 8, 5, 5.5, "bone")
    c.polygon([(21, 3), (28, 2), (30, 7), (29, 12), (25, 8), (22, 5)], "ink")
    c.put(20, 8, "ink")
    c.put(21, 8, "ink")                                               # eyes closed
    c.put(20, 11, "flesh_dark")
    c.put(23, 10, "rose")                                             # warm cheek
    # scarf at the neck, its tail lifting over the stone
    c.rect(20, 12, 27, 14, "blood")
    c.line(20, 12, 26, 12, "crimson")
    c.thick_path([(27, 13), (33, 10), (38, 11), (44, 7)], [3.4, 3, 2.6, 2], "blood")
    c.line(28, 12, 43, 7, "crimson")
    c.outline("ink")
    rim_light(c, "slate_dark", base=("night",), side=-1)
    return c
