#!/usr/bin/env python3
"""Writes the door's four sounds (short synthesized tones) as WAV files.

    python3 scripts/make-sounds.py resources/sounds

16-bit mono PCM at 16 kHz, a quarter of a second or less: a few kilobytes each. The output is
the same on every run, so the checked-in files can be made again and compared.
"""
import math
import os
import struct
import sys
import wave

RATE = 16000
PEAK = 0.6  # of full scale: loud enough at a busy door, never clipping


def chime(freq, seconds, decay=9.0):
    """A bell-like note: fundamental and two soft overtones, quick attack, fading out."""
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        edges = min(1.0, t / 0.004) * min(1.0, (count - i) / (RATE * 0.015))
        envelope = edges * math.exp(-decay * t)
        value = (math.sin(2 * math.pi * freq * t)
                 + 0.3 * math.sin(2 * math.pi * 2 * freq * t)
                 + 0.1 * math.sin(2 * math.pi * 3 * freq * t)) / 1.4
        samples.append(envelope * value)
    return samples


def glide(start, end, seconds):
    """A rising note, like a voice asking."""
    samples = []
    phase = 0.0
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        freq = start + (end - start) * min(1.0, i / (count * 0.7))
        phase += 2 * math.pi * freq / RATE
        envelope = min(1.0, t / 0.01) * min(1.0, (count - i) / (RATE * 0.04))
        samples.append(envelope * (math.sin(phase) + 0.2 * math.sin(2 * phase)) / 1.2)
    return samples


def buzz(freq, seconds):
    """A low, square-ish tone: odd harmonics, flat with short edges."""
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        value = sum(math.sin(2 * math.pi * k * freq * t) / k for k in (1, 3, 5, 7)) / 1.2
        envelope = min(1.0, t / 0.005) * min(1.0, (count - i) / (RATE * 0.01))
        samples.append(envelope * value)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


SOUNDS = {
    "CheckedIn.wav": chime(880, 0.07, 6) + chime(1319, 0.16),
    "CheckedOut.wav": chime(1319, 0.07, 6) + chime(880, 0.16),
    "Question.wav": glide(523, 880, 0.24),
    "Error.wav": buzz(196, 0.11) + silence(0.05) + buzz(196, 0.11),
}


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * PEAK * 32767)))
                      for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(os.path.join(folder, name), samples)


if __name__ == "__main__":
    main()
