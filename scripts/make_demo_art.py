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
