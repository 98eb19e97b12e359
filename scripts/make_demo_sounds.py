#!/usr/bin/env python3
"""Writes the demo's sound clips: a short looping tune for the music bundle and two effects.

Every clip is synthesised here from plain tones (nothing is copied from anywhere), as 16-bit
mono WAV at a low rate to keep the repository small; the engine resamples them to the output
rate when it loads them. Run it again after changing a tune; the output is deterministic.

    scripts/make_demo_sounds.py content/demo/bundles
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 11025


def note(freq, seconds, amp=0.3, attack=0.01, release=0.08, harmonics=(1.0, 0.35, 0.15)):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * min(1.0, max(0.0, (seconds - t) / release))
        s = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(amp * env * s / sum(harmonics))
    return out


def write(path, samples):
    path.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


def hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def tune():
    # Four bars at 120 beats a minute over C, A minor, F and G; the bass an octave down.
    beat = 0.5
    chords = [(-9, -5, -2), (-12, -9, -5), (-16, -12, -9), (-14, -10, -7)]
    melody = [3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2]
    out = []
    for bar, chord in enumerate(chords):
        for b in range(4):
            lead = note(hz(melody[bar * 4 + b]), beat, amp=0.22)
            bass = note(hz(chord[0] - 12), beat, amp=0.18, harmonics=(1.0, 0.5))
            pad = note(hz(chord[(b % 2) + 1]), beat, amp=0.08)
            out.extend(a + b_ + c for a, b_, c in zip(lead, bass, pad))
    return out


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else "content/demo/bundles")
    write(root / "audio_bgm_main" / "main.wav", tune())
    write(root / "audio_se" / "click.wav", note(1320, 0.06, amp=0.5, attack=0.002, release=0.04))
    chime = note(hz(3), 0.12, amp=0.35) + note(hz(10), 0.25, amp=0.35, release=0.2)
    write(root / "audio_se" / "open.wav", chime)


if __name__ == "__main__":
    main()
