#!/usr/bin/env python3
"""Makes Delve's level and pictures: delve.tmx and delve.tsx for Tiled, tiles.png and sprites.png.

tiles.png is four 16-pixel tiles in a row: floor, cracked floor, wall and mossy wall; the
tileset calls both walls solid. The level is 160 x 120 tiles: a wall round the edge, pillars
and broken walls inside, every floor cell reachable from the spawn (a cell walled in is made
wall). Its object layer "things" holds the spawn, 1,200 slimes, 40 gems and 12 hearts, each a
point on a floor cell, no two on one. sprites.png is eight 16-pixel cells: the hero facing
right in two steps, a slime in two, a gem, a heart, a bolt and a spark. Only Python's
standard library; the same files every run.
    examples/delve/assets/makeassets.py [FOLDER]   (default: the folder of this script)
"""
import os
import random
import sys
from collections import deque

# The examples' one PNG writer, in their shared assets folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
from rgbapng import png  # noqa: E402

TILE = 16
WIDTH, HEIGHT = 160, 120  # The level, tiles
FLOOR, CRACKED, WALL, MOSS = 0, 1, 2, 3  # Local ids in the tileset
SLIMES, GEMS, HEARTS = 1200, 40, 12
SPAWN = (8, 8)  # The hero's cell


class sheet:
    """Cells of TILE pixels in a row, drawn on with boxes and discs."""

    def __init__(self, cells):
        self.pixels = [[(0, 0, 0, 0)] * (TILE * cells) for _ in range(TILE)]

    def box(self, cell, x, y, w, h, colour):
        for yy in range(max(0, y), min(TILE, y + h)):
            for xx in range(max(0, x), min(TILE, x + w)):
                self.pixels[yy][cell * TILE + xx] = colour

    def disc(self, cell, cx, cy, r, colour):
        for y in range(TILE):
            for x in range(TILE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.pixels[y][cell * TILE + x] = colour


def tiles():
    s = sheet(4)
    stone, dark = (58, 52, 70, 255), (44, 40, 54, 255)
    for cell in (FLOOR, CRACKED):
        s.box(cell, 0, 0, TILE, TILE, stone)
        s.box(cell, 0, 0, TILE, 1, dark)
        s.box(cell, 0, 0, 1, TILE, dark)
    for i in range(6):  # The crack, a diagonal
        s.box(CRACKED, 4 + i, 5 + i // 2 + i % 2, 1, 1, dark)
    brick, mortar = (120, 96, 84, 255), (70, 56, 50, 255)
    for cell in (WALL, MOSS):
        s.box(cell, 0, 0, TILE, TILE, mortar)
        for row in range(4):
            shift = 4 if row % 2 else 0
            for column in range(-1, 3):
                s.box(cell, column * 8 + shift + 1, row * 4 + 1, 7, 3, brick)
    moss = (70, 130, 60, 255)
    for x, y, w in ((1, 1, 5), (9, 5, 4), (3, 9, 6), (10, 13, 4)):
        s.box(MOSS, x, y, w, 2, moss)
    return s.pixels


def sprites():
    s = sheet(8)
    skin, cloak, boots = (240, 200, 150, 255), (60, 120, 220, 255), (40, 40, 60, 255)
    for cell, stride in ((0, 0), (1, 2)):  # The hero, facing right
        s.box(cell, 5, 1, 6, 5, skin)
        s.box(cell, 9, 3, 1, 1, boots)  # an eye
        s.box(cell, 4, 6, 8, 6, cloak)
        s.box(cell, 5 - stride, 12, 2, 4, boots)
        s.box(cell, 9 + stride, 12, 2, 4, boots)
    green, light = (90, 200, 80, 255), (200, 250, 190, 255)
    for cell, squash in ((2, 0), (3, 2)):  # The slime, breathing
        for y in range(4 + squash, 16):
            half = min(7, (y - 3 - squash) * 2)
            s.box(cell, 8 - half, y, 2 * half, 1, green)
        s.box(cell, 5, 8 + squash, 2, 2, light)
        s.box(cell, 9, 8 + squash, 2, 2, light)
    gem = (80, 220, 240, 255)
    for i in range(6):
        s.box(4, 8 - i, 2 + i, 2 * i, 1, gem)
        s.box(4, 8 - i, 13 - i, 2 * i, 1, gem)
    red = (230, 50, 70, 255)
    s.disc(5, 5.5, 6, 3.5, red)
    s.disc(5, 10.5, 6, 3.5, red)
    for i in range(7):
        s.box(5, 2 + i, 7 + i, 12 - 2 * i, 1, red)
    s.disc(6, 8, 8, 3, (255, 230, 120, 255))  # The bolt
    s.disc(6, 8, 8, 1.5, (255, 255, 255, 255))
    s.disc(7, 8, 8, 2, (255, 255, 255, 255))  # The spark, tinted as it is drawn
    return s.pixels


def level(rng):
    """The cells, row by row: walls and floor, every floor cell reachable from SPAWN."""
    cells = [[WALL if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1) else FLOOR for x in range(WIDTH)] for y in range(HEIGHT)]
    for _ in range(420):  # Pillars, 1 to 3 tiles a side
        w, h = rng.randint(1, 3), rng.randint(1, 3)
        x, y = rng.randint(2, WIDTH - 3 - w), rng.randint(2, HEIGHT - 3 - h)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                cells[yy][xx] = WALL
    for _ in range(60):  # Broken walls, each with a gap
        horizontal = rng.random() < 0.5
        length = rng.randint(6, 18)
        x, y = rng.randint(2, WIDTH - 3 - length), rng.randint(2, HEIGHT - 3 - length)
        gap = rng.randint(1, length - 3)
        for i in range(length):
            if gap <= i < gap + 2:
                continue
            if horizontal:
                cells[y][x + i] = WALL
            else:
                cells[y + i][x] = WALL
    for yy in range(SPAWN[1] - 2, SPAWN[1] + 3):  # Room round the spawn
        for xx in range(SPAWN[0] - 2, SPAWN[0] + 3):
            cells[yy][xx] = FLOOR
    seen = {SPAWN}
    todo = deque([SPAWN])
    while todo:
        x, y = todo.popleft()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if cells[ny][nx] == FLOOR and (nx, ny) not in seen:
                seen.add((nx, ny))
                todo.append((nx, ny))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if cells[y][x] == FLOOR and (x, y) not in seen:
                cells[y][x] = WALL
            elif cells[y][x] == FLOOR and rng.random() < 0.08:
                cells[y][x] = CRACKED
            elif cells[y][x] == WALL and rng.random() < 0.2:
                cells[y][x] = MOSS
    return cells, sorted(seen)


def tmx(cells, things):
    csv = ",\n".join(",".join(str(c + 1) for c in row) for row in cells)
    objects = []
    for i, (kind, x, y) in enumerate(things):
        cx, cy = x * TILE + TILE // 2, y * TILE + TILE // 2
        objects.append(f'  <object id="{i + 1}" type="{kind}" x="{cx}" y="{cy}">\n   <point/>\n  </object>')
    body = "\n".join(objects)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" backgroundcolor="#1c1824" nextlayerid="3" nextobjectid="{len(things) + 1}">
 <tileset firstgid="1" source="delve.tsx"/>
 <layer id="1" name="ground" width="{WIDTH}" height="{HEIGHT}">
  <data encoding="csv">
{csv}
</data>
 </layer>
 <objectgroup id="2" name="things">
{body}
 </objectgroup>
</map>
"""


TSX = f"""<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="delve" tilewidth="{TILE}" tileheight="{TILE}" tilecount="4" columns="4">
 <image source="tiles.png" width="{4 * TILE}" height="{TILE}"/>
 <tile id="{WALL}">
  <properties>
   <property name="solid" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="{MOSS}">
  <properties>
   <property name="solid" type="bool" value="true"/>
  </properties>
 </tile>
</tileset>
"""


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(29)
    cells, floor = level(rng)
    # The spawn first, then the things on cells of their own, none near the spawn
    free = [c for c in floor if abs(c[0] - SPAWN[0]) + abs(c[1] - SPAWN[1]) > 12]
    rng.shuffle(free)
    things = [("spawn", *SPAWN)]
    things += [("gem", *c) for c in free[:GEMS]]
    things += [("heart", *c) for c in free[GEMS : GEMS + HEARTS]]
    things += [("slime", *c) for c in free[GEMS + HEARTS : GEMS + HEARTS + SLIMES]]
    with open(os.path.join(folder, "delve.tmx"), "w") as f:
        f.write(tmx(cells, things))
    with open(os.path.join(folder, "delve.tsx"), "w") as f:
        f.write(TSX)
    with open(os.path.join(folder, "tiles.png"), "wb") as f:
        f.write(png(tiles()))
    with open(os.path.join(folder, "sprites.png"), "wb") as f:
        f.write(png(sprites()))


main()
