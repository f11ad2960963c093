#!/usr/bin/env python3
"""Makes the physics example's level: level.tmx for Tiled, with its tiles in tiles.png.

tiles.png is four 16-pixel tiles in a row: ground, ice, a slope and a spring. The tileset
calls ground, ice and spring solid, with ice's friction near 0 and the spring's restitution
0.6; the slope has a triangle as its collision shape. The level is 60 x 34 tiles: three rows
of ground along the bottom, a few springs and ice blocks on it, two slopes each way, and an
object layer "shapes" with a ramp (a polygon), a round bumper (an ellipse), a one-way ledge
(a polyline) and a goal (a sensor rectangle). Only Python's standard library; the same files
every run.
    examples/physics/makeassets.py [FOLDER]   (default: the folder of this script)
"""
import os
import sys

# The examples' one PNG writer, in their shared assets folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
from rgbapng import png  # noqa: E402

TILE = 16
WIDTH, HEIGHT = 60, 34
GROUND, ICE, SLOPE, SPRING = 1, 2, 3, 4  # Gids
SLOPERIGHT = SLOPE | 0x80000000  # The slope mirrored: it rises to the left


def tiles():
    clear = (0, 0, 0, 0)
    pixels = [[clear] * (4 * TILE) for _ in range(TILE)]
    for y in range(TILE):
        for x in range(TILE):
            pixels[y][x] = (70, 160, 70, 255) if y < 3 else (120, 80, 50, 255) if (x + y) % 7 else (100, 66, 40, 255)
            pixels[y][TILE + x] = (200, 235, 250, 255) if (x - y) % 9 else (255, 255, 255, 255)
            if x >= TILE - 1 - y:
                pixels[y][2 * TILE + x] = (120, 80, 50, 255)
            pixels[y][3 * TILE + x] = (220, 60, 60, 255) if y < 5 else (90, 90, 100, 255) if x % 4 else (160, 160, 170, 255)
    return png(pixels)


def level():
    cells = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT - 3, HEIGHT):
        for x in range(WIDTH):
            cells[y][x] = GROUND
    top = HEIGHT - 4
    for x in (27, 28, 29):
        cells[top][x] = SPRING
    for x in (36, 37, 38):
        cells[top][x] = ICE
    cells[top][33], cells[top][41] = SLOPE, SLOPERIGHT
    data = ",\n".join(",".join(str(c) for c in row) for row in cells)
    objects = """  <object id="1" name="ramp" x="960" y="{ground}">
   <properties><property name="friction" type="float" value="0.3"/></properties>
   <polygon points="0,0 -150,0 0,-90"/>
  </object>
  <object id="2" name="bumper" x="610" y="150" width="28" height="28">
   <properties><property name="restitution" type="float" value="0.5"/></properties>
   <ellipse/>
  </object>
  <object id="3" name="ledge" x="820" y="330">
   <properties><property name="oneway" type="bool" value="true"/></properties>
   <polyline points="0,0 80,0"/>
  </object>
  <object id="4" name="goal" x="700" y="440" width="60" height="56">
   <properties><property name="sensor" type="bool" value="true"/></properties>
  </object>""".format(ground=(HEIGHT - 3) * TILE)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" backgroundcolor="#202838" nextlayerid="3" nextobjectid="5">
 <tileset firstgid="1" name="physics" tilewidth="{TILE}" tileheight="{TILE}" tilecount="4" columns="4">
  <image source="tiles.png" width="{4 * TILE}" height="{TILE}"/>
  <tile id="0"><properties><property name="solid" type="bool" value="true"/></properties></tile>
  <tile id="1"><properties><property name="solid" type="bool" value="true"/><property name="friction" type="float" value="0.02"/></properties></tile>
  <tile id="2"><objectgroup draworder="index" id="2"><object id="1" x="0" y="0"><polygon points="0,16 16,0 16,16"/></object></objectgroup></tile>
  <tile id="3"><properties><property name="solid" type="bool" value="true"/><property name="restitution" type="float" value="0.6"/></properties></tile>
 </tileset>
 <layer id="1" name="ground" width="{WIDTH}" height="{HEIGHT}">
  <data encoding="csv">
{data}
</data>
 </layer>
 <objectgroup id="2" name="shapes" visible="0">
{objects}
 </objectgroup>
</map>
"""


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "tiles.png"), "wb") as f:
        f.write(tiles())
    with open(os.path.join(folder, "level.tmx"), "w", encoding="utf-8") as f:
        f.write(level())


if __name__ == "__main__":
    main()
