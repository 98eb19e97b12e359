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
