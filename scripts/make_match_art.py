#!/usr/bin/env python3
"""Writes the pictures of the demo's match scene into content/demo/bundles/match_scene (run
once; the outputs are committed). Only the standard library: PNG through zlib."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo", "bundles", "match_scene")


def png(name, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(v)))


def fighter(body, trim):
    """A 48x96 figure: head, torso, legs and a sword arm, lit from the left."""
    def pixel(x, y):
        cx = 24
        shade = 1.0 - 0.25 * (x / 48)
        if (x - cx) ** 2 + (y - 14) ** 2 <= 81:                     # head
            return (clamp(240 * shade), clamp(200 * shade), clamp(170 * shade), 255)
        if 24 <= y < 62 and abs(x - cx) <= 11 - (y - 24) // 10:     # torso
            c = trim if abs(x - cx) <= 2 or y < 28 else body
            return (clamp(c[0] * shade), clamp(c[1] * shade), clamp(c[2] * shade), 255)
        if 62 <= y < 94 and (abs(x - cx + 6) <= 3 or abs(x - cx - 6) <= 3):  # legs
            return (clamp(60 * shade), clamp(50 * shade), clamp(70 * shade), 255)
        if 30 <= y < 34 and cx + 10 <= x < 46:                      # sword arm
            return (clamp(220 * shade), clamp(220 * shade), clamp(235 * shade), 255)
        return (0, 0, 0, 0)
    return pixel


def spark(x, y):
    r = math.hypot(x - 15.5, y - 15.5) / 16
    a = max(0.0, 1 - r) ** 2
    return (255, clamp(200 + 55 * (1 - r)), clamp(120 + 135 * (1 - r) ** 3), clamp(255 * a))


def ring(x, y):
    dx, dy = x - 31.5, y - 31.5
    r = math.hypot(dx, dy)
    spokes = 0.5 + 0.5 * math.cos(6 * math.atan2(dy, dx))
    a = max(0.0, 1 - abs(r - 24) / 5) * (0.35 + 0.65 * spokes)
    return (120, 220, 255, clamp(255 * a))


def banner(x, y):
    # Bold diagonal bands that read as motion when the texture scrolls.
    band = ((x + y) // 16) % 2
    edge = y < 3 or y > 28
    if edge:
        return (255, 230, 120, 255)
    return (200, 40, 40, 255) if band else (240, 120, 30, 255)


def tip(x, y):
    # A hit number's plate: a rounded yellow burst.
    dx, dy = (x - 31.5) / 32, (y - 15.5) / 16
    r = math.hypot(dx, dy)
    a = 1.0 if r < 0.8 else max(0.0, (1 - r) / 0.2)
    return (255, clamp(210 + 45 * (1 - r)), 40, clamp(255 * a))


def ground(x, y):
    g = 90 + (y * 3) + (7 if (x // 8 + y // 8) % 2 else 0)
    return (clamp(g * 0.55), clamp(g * 0.45), clamp(g * 0.35), 255)


def sky(x, y):
    t = y / 63
    return (clamp(40 + 60 * t), clamp(60 + 80 * t), clamp(120 + 90 * t), 255)


if __name__ == "__main__":
    png("fighter_blue.png", 48, 96, fighter((40, 90, 200), (240, 210, 80)))
    png("fighter_red.png", 48, 96, fighter((190, 40, 40), (30, 30, 30)))
    png("spark.png", 32, 32, spark)
    png("ring.png", 64, 64, ring)
    png("banner.png", 128, 32, banner)
    png("tip.png", 64, 32, tip)
    png("ground.png", 64, 32, ground)
    png("sky.png", 8, 64, sky)
    # What the match camera draws into (its size is the picture's): shown by a raw image.
    png("fight_view.png", 480, 270, lambda x, y: (0, 0, 0, 255))
