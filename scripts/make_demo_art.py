#!/usr/bin/env python3
"""Writes the demo's small pictures and sounds into content/demo (run once; the outputs are
committed). Only the standard library: PNG through zlib, WAV through the wave module."""
import math
import os
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")


def png(path, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def star(size, rgb):
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        edge = c * (0.55 + 0.45 * abs(math.cos(2.5 * a)))
        return (*rgb, 255) if r <= edge else (0, 0, 0, 0)

    return pixel


def wav(path, seconds, freq, rate=22050):
    n = int(seconds * rate)
    frames = b"".join(
        struct.pack("<h", int(12000 * math.sin(2 * math.pi * freq * i / rate) * (1 - i / n))) for i in range(n))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


b = os.path.join(ROOT, "bundles")
png(os.path.join(b, "tex_common", "star.png"), 32, 32, star(32, (255, 210, 40)))
png(os.path.join(b, "tex_common", "panel_bg.png"), 64, 48,
    lambda x, y: (30, 40 + y, 70 + x, 230))
png(os.path.join(b, "tex_common", "button.png"), 48, 16,
    lambda x, y: (60, 160, 90, 255) if 0 < x < 47 and 0 < y < 15 else (20, 60, 30, 255))
png(os.path.join(b, "dyn_star_01", "star_01.png"), 24, 24, star(24, (120, 200, 255)))
png(os.path.join(b, "tex_skin", "skin_gold.png"), 32, 32, lambda x, y: (200, 170, 60 + (x ^ y) * 4 % 128, 255))
png(os.path.join(ROOT, "vrn_res", "vrn_loading.png"), 54, 117, lambda x, y: (10, 10 + y, 40 + y // 2, 255))
wav(os.path.join(b, "audio_skill", "click.wav"), 0.08, 880)
wav(os.path.join(b, "audio_skill", "hit.wav"), 0.2, 220)


# Chat pictures: emoji faces ("tex_emoji"), an item icon ("tex_item"), a gear icon ("tex_arm").
def face(size, skin, mood):
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        if r > c:
            return (0, 0, 0, 0)
        if r > c - 1.5:
            return (120, 80, 0, 255)
        for ex in (-0.35, 0.35):  # eyes
            if math.hypot(dx - ex * c, dy + 0.25 * c) < 0.13 * c:
                return (200, 30, 60, 255) if mood == "love" else (60, 40, 0, 255)
        mouth = dy - 0.25 * c
        if mood == "sad":
            if abs(math.hypot(dx, dy - 0.75 * c) - 0.4 * c) < 1.2 and dy > 0.3 * c:
                return (60, 40, 0, 255)
        elif mood == "laugh":
            if mouth > 0 and math.hypot(dx, mouth) < 0.45 * c:
                return (150, 30, 30, 255)
        elif abs(math.hypot(dx, dy - 0.05 * c) - 0.5 * c) < 1.2 and dy > 0.25 * c:
            return (60, 40, 0, 255)
        return (*skin, 255)

    return pixel


def potion(x, y):
    if 13 <= x <= 18 and 3 <= y <= 9:
        return (200, 200, 220, 255)  # neck
    if math.hypot(x - 15.5, y - 19) < 11:
        return (220, 40, 60, 255) if y > 14 else (240, 200, 210, 200)
    return (0, 0, 0, 0)


def sword(x, y):
    d = x - (31 - y)  # along the diagonal from lower left to upper right
    if abs(d) <= 2 and 6 <= x <= 28:
        return (120, 130, 150, 255) if abs(d) == 2 else (215, 220, 235, 255)  # blade
    if abs(x + y - 31 - 10) <= 1 and 0 <= x <= 31 and abs(d) <= 6 and x < 12:
        return (180, 140, 40, 255)  # guard
    if abs(d) <= 2 and x < 6:
        return (110, 70, 30, 255)  # grip
    return (0, 0, 0, 0)


png(os.path.join(b, "tex_emoji", "emoji_01.png"), 32, 32, face(32, (255, 205, 60), "smile"))
png(os.path.join(b, "tex_emoji", "emoji_02.png"), 32, 32, face(32, (255, 205, 60), "laugh"))
png(os.path.join(b, "tex_emoji", "emoji_03.png"), 32, 32, face(32, (255, 190, 80), "love"))
png(os.path.join(b, "tex_emoji", "emoji_04.png"), 32, 32, face(32, (150, 200, 255), "sad"))
png(os.path.join(b, "tex_item", "item_potion.png"), 32, 32, potion)
png(os.path.join(b, "tex_arm", "Gear_sword.png"), 32, 32, sword)


# The match scene (bundles/match_scene).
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


m = os.path.join(b, "match_scene")
png(os.path.join(m, "fighter_blue.png"), 48, 96, fighter((40, 90, 200), (240, 210, 80)))
png(os.path.join(m, "fighter_red.png"), 48, 96, fighter((190, 40, 40), (30, 30, 30)))
png(os.path.join(m, "spark.png"), 32, 32, spark)
png(os.path.join(m, "ring.png"), 64, 64, ring)
png(os.path.join(m, "banner.png"), 128, 32, banner)
png(os.path.join(m, "tip.png"), 64, 32, tip)
png(os.path.join(m, "ground.png"), 64, 32, ground)
png(os.path.join(m, "sky.png"), 8, 64, sky)
# What the match camera draws into (its size is the picture's): shown by a raw image.
png(os.path.join(m, "fight_view.png"), 480, 270, lambda x, y: (0, 0, 0, 255))
