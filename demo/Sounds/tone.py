#!/usr/bin/env python3
"""Writes a short synthesised sound as a 16-bit WAV file.

usage: tone.py OUT.wav RATE CHANNELS SECONDS NOTES [AMPLITUDE]
NOTES is a comma-separated list of frequency:start:length (Hz, seconds, seconds); each note is
a sine with a 5 ms attack and an exponential decay. A single frequency with no colons gives one
steady tone over the whole length (square edges, for exact-length fixtures).
"""
import math
import struct
import sys
import wave


def main():
    out, rate, channels, seconds, notes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    amplitude = float(sys.argv[6]) if len(sys.argv) > 6 else 0.5
    total = int(round(rate * seconds))
    samples = [0.0] * total
    if ":" not in notes:
        f = float(notes)
        samples = [amplitude * math.sin(2 * math.pi * f * i / rate) for i in range(total)]
    else:
        for note in notes.split(","):
            f, start, length = (float(x) for x in note.split(":"))
            first, count = int(start * rate), int(length * rate)
            for i in range(count):
                if first + i >= total:
                    break
                t = i / rate
                env = min(1.0, t / 0.005) * math.exp(-4.0 * t / length)
                samples[first + i] += amplitude * env * math.sin(2 * math.pi * f * t)
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for s in samples:
            v = int(max(-1.0, min(1.0, s)) * 32767)
            frames += struct.pack("<h", v) * channels
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
