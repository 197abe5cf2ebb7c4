#!/usr/bin/env python3
"""Writes the game's icon: a brass gear on a dusk disc, as a PNG of SIZE pixels.

    python3 tools/icon.py OUT.png [SIZE]     (default 256)

The package's desktop entry shows it; scripts/package writes it at build time."""
import math
import struct
import sys
import zlib

SKY_TOP, SKY_LOW = (0x1A, 0x17, 0x48), (0x55, 0x34, 0x72)
BRASS, BRASS_LOW, INK = (0xD9, 0xA8, 0x4E), (0x7A, 0x52, 0x21), (0x16, 0x0E, 0x24)
EYE = (0x7F, 0xF3, 0xFF)
TEETH = 10


def coverage(d, edge):
    """How much of a pixel at distance d lies inside a shape whose border is at edge."""
    return max(0.0, min(1.0, edge - d + 0.5))


def pixel(x, y, size):
    c = (size - 1) / 2
    u, v = (x - c) / c, (y - c) / c
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    px = 1 / c  # one pixel in these units
    # The gear: teeth as a smoothed square wave of the angle round a body, a hub hole.
    wave = 0.5 + 0.5 * math.tanh(4 * math.cos(TEETH * a))
    outer = 0.70 + 0.16 * wave
    gear = coverage(r / px, outer / px) * (1 - coverage(r / px, 0.22 / px))
    shade = 0.5 + 0.5 * (-(u + v) / max(r, 1e-6)) * min(1, r / 0.5)
    body = tuple(BRASS_LOW[i] + (BRASS[i] - BRASS_LOW[i]) * shade for i in range(3))
    ring = coverage(abs(r - 0.46) / px, 0.03 / px)
    body = tuple(body[i] + (INK[i] - body[i]) * ring * 0.6 for i in range(3))
    disc = coverage(r / px, 0.98 / px)
    t = (v + 1) / 2
    sky = tuple(SKY_TOP[i] + (SKY_LOW[i] - SKY_TOP[i]) * t for i in range(3))
    hub = coverage(r / px, 0.12 / px)
    colour = tuple(sky[i] + (body[i] - sky[i]) * gear for i in range(3))
    colour = tuple(colour[i] + (EYE[i] - colour[i]) * hub for i in range(3))
    alpha = disc if gear == 0 else max(disc, gear)
    return [int(round(min(255, max(0, ch)))) for ch in colour] + [int(round(255 * alpha))]


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x, y, size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: tools/icon.py OUT.png [SIZE]")
    with open(sys.argv[1], "wb") as f:
        f.write(png(int(sys.argv[2]) if len(sys.argv) == 3 else 256))
