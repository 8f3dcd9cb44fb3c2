"""The status panel black.bmp: a dark rounded plate behind the two status
lines ("Player : n" and "Life : n") at the top-left corner of the screen.

The game draws it at half opacity, so it only needs to darken what is behind
the white text. A thin cold rim and a faint ember stripe tie it to the rest
of the pictures.
"""

from pixelkit import Sprite, save

W, H = 120, 36
RADIUS = 5


def panel():
    s = Sprite(W, H)

    def inside(x, y, inset=0.0):
        # a rectangle with rounded corners, shrunk by `inset`
        r = RADIUS - inset
        cx = min(max(x, RADIUS), W - RADIUS)
        cy = min(max(y, RADIUS), H - RADIUS)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and inset <= x <= W - inset and inset <= y <= H - inset

    s.fill_where(lambda x, y: inside(x, y), "slate_dark")
    s.fill_where(lambda x, y: inside(x, y, 1.0), "night")
    s.fill_where(lambda x, y: inside(x, y, 2.0), "ink")
    # a dim divider between the two lines of text
    for x in range(4, W - 4):
        if x % 2 == 0:
            s.put(x, 17, "night")
    s.put(W - 6, 5, "ember_dark")
    s.put(W - 6, 6, "ember")
    return s


def main(data_dir):
    save(panel().to_image(), data_dir, "black.bmp")


if __name__ == "__main__":
    import sys

    main(sys.argv[1] if len(sys.argv) > 1 else "data")
