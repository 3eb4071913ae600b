#!/usr/bin/env python3
"""Writes the default sound files every new working directory gets (run once; the .wav files
are kept beside this script). Plain tones: 8 kHz, 16-bit mono PCM."""
import math
import struct
import wave

RATE = 8000


def tone(frequency, seconds, volume=0.5, fade=0.01):
    count = int(RATE * seconds)
    edge = max(1, int(RATE * fade))
    samples = []
    for i in range(count):
        envelope = min(1.0, i / edge, (count - i) / edge)
        samples.append(volume * envelope * math.sin(2 * math.pi * frequency * i / RATE))
    return samples


def decaying(frequency, seconds, volume=0.6):
    count = int(RATE * seconds)
    return [volume * math.exp(-6.0 * i / count) * math.sin(2 * math.pi * frequency * i / RATE)
            for i in range(count)]


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    with wave.open(name, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767))
                                 for s in samples))


# Ring: a marimba-like arpeggio, twice.
ring = []
for _ in range(2):
    for frequency in (523.25, 659.25, 783.99, 1046.5):
        ring += decaying(frequency, 0.18)
    ring += silence(0.25)
write("Marimba.wav", ring)
write("notify.wav", decaying(880.0, 0.15) + decaying(1318.5, 0.3))
write("conn.wav", tone(660.0, 0.12) + tone(990.0, 0.18))
write("disconn.wav", tone(990.0, 0.12) + tone(660.0, 0.18))
write("dial.wav", decaying(1200.0, 0.05, 0.4))
