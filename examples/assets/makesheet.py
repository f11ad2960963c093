#!/usr/bin/env python3
"""Draws the sprites example's sheet, sheet.png: four columns by two rows of 32-pixel cells.

Row 0: a figure walking, four frames. Row 1: an arrow pointing right, a crate marked in its
top-left corner (so a flip shows), a gem and a coin. Flat colours on a transparent ground, so
a screenshot can be checked pixel by pixel. Only Python's standard library.
    examples/assets/makesheet.py [OUTPUT]   (default: sheet.png beside this script)
"""
import os
import sys

from rgbapng import png

CELL, COLUMNS, ROWS = 32, 4, 2
WIDTH, HEIGHT = CELL * COLUMNS, CELL * ROWS

CLEAR = (0, 0, 0, 0)
SKIN = (240, 190, 140, 255)
SHIRT = (40, 110, 220, 255)
TROUSERS = (50, 50, 70, 255)
ARROW = (250, 200, 60, 255)
WOOD = (150, 90, 40, 255)
EDGE = (90, 50, 20, 255)
MARK = (250, 240, 200, 255)
GEM = (40, 200, 120, 255)
COIN = (230, 180, 30, 255)

pixels = [[CLEAR] * WIDTH for _ in range(HEIGHT)]


def box(column, row, x, y, w, h, colour):
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if 0 <= xx < CELL and 0 <= yy < CELL:
                pixels[row * CELL + yy][column * CELL + xx] = colour


def walker(frame):
    # Legs wide apart, closing, together, opening again; the arms swing out with them
    stride = [4, 2, 0, 2][frame]
    box(frame, 0, 12, 2, 8, 8, SKIN)  # head
    box(frame, 0, 10, 10, 12, 10, SHIRT)  # body
    box(frame, 0, 7 - stride // 2, 11, 3, 8, SKIN)  # arms
    box(frame, 0, 22 + stride // 2, 11, 3, 8, SKIN)
    box(frame, 0, 11 - stride, 20, 4, 10, TROUSERS)  # legs
    box(frame, 0, 17 + stride, 20, 4, 10, TROUSERS)


for f in range(4):
    walker(f)

box(0, 1, 4, 13, 16, 6, ARROW)  # the arrow's shaft, then its head
for i in range(10):
    box(0, 1, 20 + i, 6 + i, 1, 20 - 2 * i, ARROW)

box(1, 1, 2, 2, 28, 28, EDGE)  # the crate: an edge, the wood, a mark top left
box(1, 1, 5, 5, 22, 22, WOOD)
box(1, 1, 7, 7, 8, 3, MARK)
box(1, 1, 7, 7, 3, 8, MARK)

for i in range(12):  # the gem, a diamond
    box(2, 1, 16 - i, 4 + i, 2 * i, 1, GEM)
    box(2, 1, 16 - i, 27 - i, 2 * i, 1, GEM)

for y in range(CELL):  # the coin, a disc
    for x in range(CELL):
        if (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 11.5**2:
            box(3, 1, x, y, 1, 1, COIN)


out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "sheet.png")
with open(out, "wb") as f:
    f.write(png(pixels))
