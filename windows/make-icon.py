#!/usr/bin/env python3
"""Draws the programs' icons and writes them as windows/PROGRAM.ico: for marlsplit a floppy disk
with a dashed cut line across it, for d88probe the same disk under a magnifying glass. Each holds
16, 24, 32 and 48 pixels as 32-bit bitmaps (what Explorer's small views pick) and 256 pixels as
PNG. Only the standard library; the same bytes on every run.

    python3 windows/make-icon.py               # both, beside this script
    python3 windows/make-icon.py PROGRAM OUTPUT.ico
"""
import struct
import sys
import zlib
from pathlib import Path

# Colours as (red, green, blue, alpha).
TRANSPARENT = (0, 0, 0, 0)
BODY = (32, 72, 140, 255)
BODY_EDGE = (16, 40, 84, 255)
SHUTTER = (196, 204, 214, 255)
SLOT = (40, 46, 56, 255)
LABEL = (250, 250, 244, 255)
LABEL_LINE = (150, 160, 176, 255)
CUT = (226, 74, 36, 255)
GLASS = (214, 236, 255, 96)
RIM = (54, 58, 66, 255)
HANDLE = (92, 60, 36, 255)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def disk_at(x, y):
    """The colour of the disk at the point (x, y) of the unit square, y downwards."""
    if not inside_rounded(x, y, 0.06, 0.06, 0.94, 0.94, 0.06):
        return TRANSPARENT
    if not inside_rounded(x, y, 0.10, 0.10, 0.90, 0.90, 0.04):
        return BODY_EDGE
    if 0.30 <= x < 0.74 and 0.10 <= y < 0.36:
        if 0.58 <= x < 0.68 and 0.14 <= y < 0.32:
            return SLOT
        return SHUTTER
    if 0.20 <= x < 0.80 and 0.50 <= y < 0.90:
        for line in (0.62, 0.72, 0.82):
            if 0.26 <= x < 0.74 and line <= y < line + 0.03:
                return LABEL_LINE
        return LABEL
    return BODY


def marlsplit_at(x, y):
    """The disk with the cut: a dashed line from the lower left to the upper right, over it."""
    along = (x + (1 - y)) / 2
    across = abs(x - (1 - y)) / 2 ** 0.5
    if across < 0.035 and 0.08 < along < 0.92 and (along * 8) % 1 < 0.6:
        return CUT
    return disk_at(x, y)


def over(top, bottom):
    """The colour `top` laid over `bottom`, both (r, g, b, a)."""
    alpha = top[3] + bottom[3] * (255 - top[3]) / 255
    if alpha == 0:
        return TRANSPARENT
    mixed = [(top[i] * top[3] + bottom[i] * bottom[3] * (255 - top[3]) / 255) / alpha
             for i in range(3)]
    return (round(mixed[0]), round(mixed[1]), round(mixed[2]), round(alpha))


def d88probe_at(x, y):
    """The disk under a magnifying glass: a tinted lens in a dark rim, its handle to the lower
    right."""
    lens_x, lens_y, lens_radius, rim = 0.50, 0.48, 0.25, 0.06
    distance = ((x - lens_x) ** 2 + (y - lens_y) ** 2) ** 0.5
    if distance < lens_radius:
        return over(GLASS, disk_at(x, y))
    if distance < lens_radius + rim:
        return RIM
    # The handle: a thick stroke along the diagonal from the rim to the corner.
    start = lens_x + (lens_radius + rim) / 2 ** 0.5 - 0.02
    along = (x + y) / 2 - start
    across = abs(x - y - (lens_x - lens_y)) / 2 ** 0.5
    if across < 0.06 and 0 <= along < 0.96 - start:
        return HANDLE
    return disk_at(x, y)


def render(size, colour_at):
    """Rows of (r, g, b, a) pixels, top row first, each the mean of 4 x 4 samples."""
    samples = 4
    rows = []
    for row in range(size):
        pixels = []
        for column in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = colour_at((column + (sx + 0.5) / samples) / size,
                                           (row + (sy + 0.5) / samples) / size)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            if alpha == 0:
                pixels.append(TRANSPARENT)
            else:
                pixels.append((round(total[0] / alpha), round(total[1] / alpha),
                               round(total[2] / alpha), round(alpha / samples ** 2)))
        rows.append(pixels)
    return rows


def bitmap_entry(size, colour_at):
    """A 32-bit bitmap as an icon holds it: the header, the rows bottom-up in BGRA order, and
    an AND mask of zeros (the alpha channel says what is transparent)."""
    rows = render(size, colour_at)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png_entry(size, colour_at):
    rows = render(size, colour_at)
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(colour_at):
    entries = [(size, bitmap_entry(size, colour_at)) for size in (16, 24, 32, 48)]
    entries.append((256, png_entry(256, colour_at)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    images = b""
    for size, data in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset + len(images))
        images += data
    return directory + images


DRAWINGS = {"marlsplit": marlsplit_at, "d88probe": d88probe_at}

if __name__ == "__main__":
    if len(sys.argv) == 3:
        Path(sys.argv[2]).write_bytes(icon(DRAWINGS[sys.argv[1]]))
    else:
        for program, drawing in DRAWINGS.items():
            Path(__file__).with_name(program + ".ico").write_bytes(icon(drawing))
