"""Assembles the Windows icon (.ico) from the game's own icon pictures, one
image for each size Windows shows (16 to 256 pixels), each taken as it is drawn
rather than scaled from another:
    make-icon.py OUT.ico data/icons/duskmarrow-16.png data/icons/duskmarrow-32.png ...
"""
import io
import struct
import sys

from PIL import Image

out, pictures = sys.argv[1], sys.argv[2:]
images = []
for path in pictures:
    picture = Image.open(path).convert("RGBA")
    if picture.width != picture.height or picture.width > 256:
        sys.exit(f"make-icon.py: {path} is not a square of at most 256 pixels")
    png = io.BytesIO()
    picture.save(png, "PNG")
    images.append((picture.width, png.getvalue()))
images.sort()

# The icon file: a header, one directory entry per image, then the images,
# each stored as PNG (which Windows reads in icons since Vista). A width or
# height of 256 is written as 0.
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, data = b"", b""
for size, png in images:
    side = 0 if size == 256 else size
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
    data += png
with open(out, "wb") as f:
    f.write(header + entries + data)
