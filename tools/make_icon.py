#!/usr/bin/env python3
"""Draws the application icon (a framed landscape on a blue disc) as res/app.ico."""
import math
import struct
import sys


def pixel(x, y, size):
    c = (size - 1) / 2
    r = math.hypot(x - c, y - c)
    if r > size / 2 - 0.5:
        return (0, 0, 0, 0)
    shade = 1 - r / size
    base = (int(40 + 60 * shade), int(90 + 90 * shade), int(200 + 55 * shade), 255)
    fx0, fy0, fx1, fy1 = size * 0.22, size * 0.28, size * 0.78, size * 0.72
    if fx0 <= x <= fx1 and fy0 <= y <= fy1:
        if x < fx0 + 2 or x > fx1 - 2 or y < fy0 + 2 or y > fy1 - 2:
            return (255, 255, 255, 255)
        hill = fy1 - (size * 0.18) * math.sin((x - fx0) / (fx1 - fx0) * math.pi)
        if y > hill:
            return (60, 170, 70, 255)
        if math.hypot(x - size * 0.62, y - size * 0.4) < size * 0.06:
            return (255, 220, 40, 255)
        return (170, 215, 250, 255)
    return base


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    andmask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def main(out):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/app.ico")
