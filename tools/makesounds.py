#!/usr/bin/env python3
"""Writes the program's two synthesised sounds into resources/sound/ (16-bit PCM mono WAV at
44.1 kHz, what the sound players read):

  badge.wav    the award chime: a bright bell arpeggio rising to the octave, about 0.9 s
  upgrade.wav  the pet's level-up: a quick rising run into a held major chord, about 1.3 s

Pure maths, no randomness: every run writes the same bytes. Run it again after changing a sound.
"""
import math
import os
import struct
import sys
import wave

RATE = 44100


def bell(freq, start, length, level, out):
    """A struck bell: a few inharmonic partials, a fast attack and an exponential decay."""
    partials = ((1.0, 1.0, 3.2), (2.0, 0.45, 5.0), (3.01, 0.22, 7.5), (4.2, 0.12, 10.0))
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        if first + i >= len(out):
            break
        t = i / RATE
        attack = min(1.0, t / 0.004)
        v = 0.0
        for ratio, amp, decay in partials:
            v += amp * math.exp(-decay * t) * math.sin(2 * math.pi * freq * ratio * t)
        out[first + i] += level * attack * v


def tone(freq, start, length, level, out, vibrato=0.0):
    """A soft square-ish lead (odd harmonics) with a short attack and release."""
    first = int(start * RATE)
    n = int(length * RATE)
    for i in range(n):
        if first + i >= len(out):
            break
        t = i / RATE
        env = min(1.0, t / 0.01) * min(1.0, (n - i) / (0.06 * RATE))
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.2))
        phase = 2 * math.pi * f * t
        v = math.sin(phase) + math.sin(3 * phase) / 5 + math.sin(5 * phase) / 12
        out[first + i] += level * env * v


def note(name):
    """Frequency of a note such as "C6" (equal temperament, A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    return 440.0 * 2 ** ((steps[name[0]] + 12 * (int(name[1:]) - 4)) / 12)


def badge():
    out = [0.0] * int(0.95 * RATE)
    for k, n in enumerate(("C6", "E6", "G6", "C7")):
        bell(note(n), 0.07 * k, 0.95, 0.55, out)
    return out


def upgrade():
    out = [0.0] * int(1.35 * RATE)
    for k, n in enumerate(("G5", "C6", "D6", "E6", "G6")):
        tone(note(n), 0.075 * k, 0.11, 0.28, out)
    for n in ("C6", "E6", "G6", "C7"):
        tone(note(n), 0.40, 0.9, 0.16, out, vibrato=0.004)
    bell(note("C7"), 0.40, 0.95, 0.3, out)
    return out


def write(path, samples):
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.8 * 32767 / peak
    # Both ends at zero: no click when the sound starts or stops.
    fade = int(0.01 * RATE)
    frames = bytearray()
    for i, s in enumerate(samples):
        g = min(1.0, (len(samples) - 1 - i) / fade)
        frames += struct.pack("<h", int(round(s * scale * g)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sound")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    write(os.path.join(out, "badge.wav"), badge())
    write(os.path.join(out, "upgrade.wav"), upgrade())


if __name__ == "__main__":
    main()
