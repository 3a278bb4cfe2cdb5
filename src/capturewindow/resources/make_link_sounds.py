#!/usr/bin/env python3
"""Writes ring.wav (the start PC's call: two short double rings) and fail.wav
(a low falling buzz), 22050 Hz, 16-bit mono."""
import math
import struct
import wave

RATE = 22050


def write(name, samples):
    with wave.open(name, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s)) for s in samples))


def ring():
    out = []
    for burst in range(2):
        for n in range(int(RATE * 0.35)):
            t = n / RATE
            tone = math.sin(2 * math.pi * 1200 * t) * (1 if int(t * 40) % 2 == 0 else 0.6)
            out.append(16000 * tone * min(1.0, n / 60.0))
        out.extend([0] * int(RATE * 0.15))
    return out


def fail():
    out = []
    length = int(RATE * 0.6)
    phase = 0.0
    for n in range(length):
        t = n / RATE
        phase += 2 * math.pi * (300 - 150 * t) / RATE
        square = 1.0 if math.sin(phase) >= 0 else -1.0
        out.append(9000 * square * (1 - n / length))
    return out


write("ring.wav", ring())
write("fail.wav", fail())
