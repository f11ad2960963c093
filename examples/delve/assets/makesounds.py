#!/usr/bin/env python3
"""Makes Delve's sounds, with the notes of Breakout's: 16-bit mono WAV files at 22050 Hz.

fire.wav is a bolt's short zap, kill.wav a slime bursting, gem.wav two bright notes, heart.wav
a rising one, hurt.wav a low buzz, death.wav a long slide down, over.wav a falling arpeggio,
and delve.wav eight seconds of music in D minor that loops without a seam.
    examples/delve/assets/makesounds.py [FOLDER]   (default: the folder of this script)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
from makesounds import mix, note, pitch, sequence, write  # noqa: E402


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(folder, "fire.wav", note(pitch("A5"), 0.08, volume=0.35, shape="square", slide=pitch("A4")))
    write(folder, "kill.wav", note(pitch("C4"), 0.15, volume=0.5, shape="triangle", slide=pitch("C2")))
    write(folder, "gem.wav", sequence([pitch("E6"), pitch("B6")], 0.07, volume=0.4))
    write(folder, "heart.wav", note(pitch("C5"), 0.25, volume=0.4, slide=pitch("C6")))
    write(folder, "hurt.wav", note(pitch("D3"), 0.2, volume=0.5, shape="square", slide=pitch("A2")))
    write(folder, "death.wav", note(pitch("A4"), 0.8, shape="triangle", slide=pitch("A1")))
    write(folder, "over.wav", sequence([pitch(n) for n in ("A4", "F4", "D4", "D3")], 0.22, shape="triangle"))
    # Sixteen beats at 120 a minute: a tune over a bass, a beat a note
    tune = ["D5", "F5", "A5", "F5", "E5", "0", "C5", "E5", "D5", "F5", "G5", "F5", "E5", "C5", "D5", "0"]
    bass = ["D3", "D3", "D3", "D3", "C3", "C3", "C3", "C3", "A2", "A2", "G2", "G2", "A2", "A2", "D3", "D3"]
    beat = 0.5
    melody = sequence([0 if n == "0" else pitch(n) for n in tune], beat, volume=0.25, shape="triangle")
    under = sequence([pitch(n) for n in bass], beat, volume=0.25, attack=0.02)
    write(folder, "delve.wav", mix(melody, under))


main()
