#!/usr/bin/env python3
"""Writes pop.wav: the short click the program plays at a start (70 ms,
22050 Hz, 16-bit mono): a falling tone under a fast decay."""
import math
import struct
import wave

RATE = 22050
LENGTH = int(RATE * 0.07)

frames = bytearray()
phase = 0.0
for n in range(LENGTH):
    t = n / RATE
    freq = 1400.0 - 9000.0 * t  # falls from 1400 Hz
    phase += 2 * math.pi * freq / RATE
    envelope = math.exp(-t * 60.0) * min(1.0, n / 40.0)
    frames += struct.pack("<h", int(26000 * envelope * math.sin(phase)))

with wave.open("pop.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(bytes(frames))
