#!/usr/bin/env python3
"""Makes Breakout's sounds and the sound example's: 16-bit mono WAV files at 22050 Hz.

paddle.wav, wall.wav and brick.wav are short blips (the game plays the brick higher for each
row up), lost.wav slides down, win.wav climbs an arpeggio, over.wav falls one, and title.wav
and night.wav are eight seconds of music each that loop without a seam: every note ends at
silence and each piece is a whole number of beats. Only Python's standard library; the same files every run.
    examples/assets/makesounds.py [FOLDER]   (default: the folder of this script)
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def note(frequency, seconds, volume=0.5, attack=0.005, shape="sine", slide=None):
    """One note, rising over `attack` and falling away to silence at its end."""
    count = int(seconds * RATE)
    samples = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = frequency if slide is None else frequency + (slide - frequency) * i / count
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            value = 1.0 if math.sin(phase) >= 0 else -1.0
            value *= 0.5  # As loud to the ear as the sine beside it
        elif shape == "triangle":
            value = 2 / math.pi * math.asin(math.sin(phase))
        else:
            value = math.sin(phase)
        rise = min(1.0, t / attack) if attack > 0 else 1.0
        fall = 1 - i / count
        samples.append(value * volume * rise * fall)
    return samples


def sequence(notes, beat, **kwargs):
    """Notes one after another, a beat each; a frequency of 0 is a rest."""
    out = []
    for frequency in notes:
        if frequency == 0:
            out += [0.0] * int(beat * RATE)
        else:
            out += note(frequency, beat, **kwargs)
    return out


def mix(*tracks):
    length = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(length)]


def write(folder, name, samples):
    with wave.open(os.path.join(folder, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


# Equal temperament from A4
def pitch(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    return 440 * 2 ** ((names[name[0]] + 12 * (int(name[1]) - 4)) / 12)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(folder, "paddle.wav", note(pitch("C5"), 0.07, shape="square"))
    write(folder, "wall.wav", note(pitch("E4"), 0.05, shape="triangle"))
    write(folder, "brick.wav", note(pitch("E5"), 0.1, volume=0.6))
    write(folder, "lost.wav", note(pitch("A4"), 0.5, shape="triangle", slide=pitch("A2")))
    write(folder, "win.wav", sequence([pitch(n) for n in ("C5", "E5", "G5", "C6")], 0.12))
    write(folder, "over.wav", sequence([pitch(n) for n in ("G4", "E4", "C4", "C3")], 0.2, shape="triangle"))
    # Sixteen beats at 120 a minute: a tune over a bass, each a beat a note
    tune = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5", "E5", "G5", "C6", "B5", "A5", "G5", "E5", "0"]
    bass = ["C3", "C3", "A2", "A2", "F2", "F2", "G2", "G2", "C3", "C3", "A2", "A2", "F2", "G2", "C3", "C3"]
    beat = 0.5
    melody = sequence([0 if n == "0" else pitch(n) for n in tune], beat, volume=0.3, shape="triangle")
    under = sequence([pitch(n) for n in bass], beat, volume=0.25, attack=0.02)
    write(folder, "title.wav", mix(melody, under))
    # The sound example's second track, to cross-fade to: slower, lower, in A minor
    tune = ["A4", "C5", "E5", "C5", "D5", "F5", "E5", "0"]
    bass = ["A2", "A2", "D2", "D2", "F2", "F2", "E2", "E2"]
    beat = 1.0
    melody = sequence([0 if n == "0" else pitch(n) for n in tune], beat, volume=0.3, attack=0.05)
    under = sequence([pitch(n) for n in bass], beat, volume=0.25, attack=0.05, shape="triangle")
    write(folder, "night.wav", mix(melody, under))


# Delve's sounds import the notes from here
if __name__ == "__main__":
    main()
