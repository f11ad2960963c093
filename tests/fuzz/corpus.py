#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs, one folder per target, into the folder given.

Standard library only, and sox for the Ogg and MP3 seeds. The seeds are small well-formed files and event streams, so the
fuzzer starts from the shapes the parsers expect; the same seeds, replayed by the suite,
are the regression test of every target.
    tests/fuzz/corpus.py OUTDIR
"""
import base64
import gzip
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib


def png(width, height, colour=3, depth=8):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    row = bytes(1 + (width * channels * depth + 7) // 8)
    raw = row * height

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    parts = [chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))]
    if colour == 3:
        parts.append(chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0])))
    parts += [chunk(b"IDAT", zlib.compress(raw)), chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(parts)


def bmp(width, height, bits=24):
    row = (width * bits + 31) // 32 * 4
    palette = bytes(4 * 256) if bits == 8 else b""
    start = 54 + len(palette)
    pixels = bytes(range(256)) * (row * abs(height) // 256 + 1)
    pixels = pixels[: row * abs(height)]
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", start + len(pixels), 0, 0, start) + info + palette + pixels


def qoi(width, height):
    ops = b"".join(bytes([0xFF, x * 9 % 256, x * 5 % 256, 200, 255]) for x in range(width * height))
    return b"qoif" + struct.pack(">IIBB", width, height, 4, 0) + ops + bytes(7) + b"\x01"


def truetype(first=0x21, last=0x7E, cmapformat=4, composite=False):
    """A font of a square glyph for first..last and an empty one for the space"""
    u16 = lambda v: struct.pack(">H", v & 0xFFFF)
    glyphs = 4
    head = struct.pack(">IIIIHH", 0x10000, 0, 0, 0x5F0F3CF5, 0, 1000) + bytes(16)
    head += struct.pack(">hhhhHHhhh", 100, 0, 600, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihh", 0x10000, 800, -200) + bytes(26) + u16(glyphs)
    maxp = struct.pack(">IH", 0x5000, glyphs)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a in (500, 700, 300, 700))
    # (100, 0), (600, 0), (600, 700), (100, 700): flags say which coordinate repeats
    square = struct.pack(">hhhhhHH", 1, 100, 0, 600, 700, 3, 0) + bytes([0x01, 0x21, 0x11, 0x21])
    square += struct.pack(">hhhhh", 100, 500, -500, 0, 700)
    # Glyph 3: the square again, scaled by half and moved through a composite record
    compound = struct.pack(">hhhhh", -1, 50, 0, 310, 350) + struct.pack(">HHhhh", 2 | 1 | 8, 1, 10, 0, 8192)
    glyf = square + compound
    loca = u16(0) + u16(0) + u16(len(square) // 2) + u16(len(square) // 2) + u16(len(glyf) // 2)
    target = 3 if composite else 1
    if cmapformat == 4:
        # The space by a delta, first..last through the glyph array, to one glyph
        ends = u16(0x20) + u16(last) + u16(0xFFFF)
        starts = u16(0x20) + u16(first) + u16(0xFFFF)
        deltas = u16(2 - 0x20) + u16(0) + u16(1)
        offsets = u16(0) + u16(4) + u16(0)
        array = u16(target) * (last - first + 1)
        table = u16(4) + u16(16 + 8 * 3 + len(array)) + u16(0) + u16(6) + u16(4) + u16(1) + u16(2) + ends + u16(0)
        table += starts + deltas + offsets + array
    elif cmapformat in (12, 13):
        # Format 12 maps a range to consecutive glyphs, 13 to one
        groups = [(0x20, 0x20, 2), (0x41, 0x42, 1)] if cmapformat == 12 else [(0x20, 0x20, 2), (first, last, target)]
        table = struct.pack(">HHIII", cmapformat, 0, 16 + 12 * len(groups), 0, len(groups))
        table += b"".join(struct.pack(">III", s, e, g) for s, e, g in groups)
    elif cmapformat == 6:
        table = struct.pack(">HHHHH", 6, 10 + 2 * 95, 0, 0x20, 95) + u16(2) + u16(target) * 94
    else:
        table = struct.pack(">HHH", 0, 262, 0) + bytes(32) + bytes([2]) + bytes([target]) * 94 + bytes(129)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + table
    tables = dict(cmap=cmap, glyf=glyf, head=head, hhea=hhea, hmtx=hmtx, loca=loca, maxp=maxp)
    tags = sorted(tables)
    at = 12 + 16 * len(tags)
    directory, data = struct.pack(">IHHHH", 0x10000, len(tags), 0, 0, 0), b""
    for tag in tags:
        body = tables[tag]
        directory += tag.encode() + struct.pack(">III", 0, at + len(data), len(body))
        data += body + bytes(-len(body) % 4)
    return directory + data


def wav(tag, bits, samples, channels=1, rate=8000, frames=None, align=None, extra=b""):
    """A WAV file of `samples` bytes in format `tag`; ADPCM gives its own frames a block"""
    align = align or channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if frames is not None:
        chunks += b"fact" + struct.pack("<II", 4, frames)
    chunks += b"data" + struct.pack("<I", len(samples)) + samples + bytes(len(samples) % 2)
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def sounds(seeds):
    """A file of every kind the store plays: WAV of each sample kind, QOA, and Ogg and MP3 by sox"""
    wave = [1000 * ((i * 37) % 64 - 32) for i in range(400)]
    s16 = b"".join(struct.pack("<h", v) for v in wave)
    ima = struct.pack("<hBB", 0, 0, 0) + bytes(seeds.randrange(256) for _ in range(252))
    # MS ADPCM's extension: frames a block, then its seven coefficient pairs
    coefficients = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
    msextra = struct.pack("<HHH", 32, 500, 7) + b"".join(struct.pack("<hh", a, b) for a, b in coefficients)
    # Nibbles of small steps: random ones grow the step past what dr_wav can add, and are refused
    ms = struct.pack("<Bhhh", 0, 16, 0, 0) + bytes(seeds.choice((0x11, 0x1F, 0xF1, 0x2E, 0xE2)) for _ in range(249))
    files = [
        wav(1, 8, bytes((v >> 8) + 128 for v in wave)),
        wav(1, 16, s16),
        wav(1, 16, s16, channels=2, rate=44100),
        wav(1, 24, b"".join(struct.pack("<i", v << 8)[1:] for v in wave)),
        wav(1, 32, b"".join(struct.pack("<i", v << 16) for v in wave)),
        wav(3, 32, b"".join(struct.pack("<f", v / 32768) for v in wave)),
        wav(3, 64, b"".join(struct.pack("<d", v / 32768) for v in wave)),
        wav(6, 8, bytes(seeds.randrange(256) for _ in range(400))),
        wav(7, 8, bytes(seeds.randrange(256) for _ in range(400))),
        wav(0x11, 4, ima * 2, align=256, extra=struct.pack("<HH", 2, 505)),
        wav(2, 4, ms * 2, align=256, frames=1000, extra=msextra),
    ]
    # QOA: a frame of 5120 samples, then one of 100, each its LMS state and slices of 20
    def qoaframe(count, channels=1):
        slices = (count + 19) // 20 * channels
        # Slices of the smallest scale factor: random ones would grow the predictor past an int
        body = bytes(16 * channels) + b"".join(bytes([seeds.randrange(16)]) + bytes(seeds.randrange(256) for _ in range(7))
                                               for _ in range(slices))
        return struct.pack(">B", channels) + (22050).to_bytes(3, "big") + struct.pack(">HH", count, 8 + len(body)) + body
    files.append(b"qoaf" + struct.pack(">I", 5220) + qoaframe(5120) + qoaframe(100))
    files.append(b"qoaf" + struct.pack(">I", 40) + qoaframe(40, 2))
    with tempfile.TemporaryDirectory() as folder:
        for name in ("tone.ogg", "tone.mp3", "stereo.ogg"):
            path = os.path.join(folder, name)
            channels = "2" if name.startswith("stereo") else "1"
            subprocess.run(["sox", "-n", "-r", "22050", "-c", channels, path, "synth", "0.3", "sine", "440"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                files.append(f.read())
    return [bytes([i % 8]) + f for i, f in enumerate(files)]


def settings(text, values=b""):
    """A settings file in the three pieces the target reads, then the values it sets, if any"""
    pieces = [text[i:i + 255] for i in range(0, 765, 255)]
    return bytes([1 if values else 0]) + b"".join(bytes([len(p)]) + p for p in pieces) + values


def main():
    out = sys.argv[1]
    seeds = random.Random(28)
    corpus = {
        "images": [png(4, 3), png(1, 1, 6), png(16, 2, 0, 1), png(3, 3, 2, 16), png(5, 4, 4), bmp(3, 2), bmp(4, -3),
                   bmp(5, 5, 8), bmp(2, 2, 32), qoi(3, 2), qoi(1, 1)],
        "fonts": [bytes([k]) + truetype(cmapformat=f, composite=c)
                  for k, f, c in ((1, 4, False), (2, 12, False), (3, 6, True), (0, 0, False), (4, 4, True), (7, 13, True))],
        "textinput": [bytes([0, 1]) + b"\x00\x00\x00\x00h\x00\x00\x00\x00i\x07\x01\x06\x00\x00\x00\x00x\x07",
                      bytes([4, 2]) + b"\x03\x05abc\xc3\xa9\x04\x02\x07\x01\x00\x01\x07\x01\x02\x00\x05"],
        "numbers": [],
        "scenes": [],
        "crier": [b"\x00\x00\x00\x00\x2a" + t for t in
                  (b"plain", b"\x1b[2J\nforged", "caf\u00e9 \u009b".encode(), b"%s%n%%", b"a\\b\xff\xc2")],
        "settings": [settings(b"# mine\nflag = off\nwhole = 42\nnumber = 1.5\nword = \"  a\\n b\\x41\"\nitems = x\nitems = y\n"
                              b"other = kept\n"),
                     settings(b"\xef\xbb\xbfwhole = 7\r\nwhole = 8\r\nitems =\r\nword = caf\xc3\xa9\r\n"),
                     settings(b"flag = maybe\nwhole = 99999999999999999999\n= 3\nno equals\nword = \"open\n\xff\xfe\n"),
                     settings(b"number = nan\n", b"\x01" + bytes(8) + b"\x7f\xf0" + bytes(6) + b"\x05line\n\x02\x01\"\x00")],
    }
    corpus["sounds"] = sounds(random.Random(40))
    # Breakout's recorded game, and lines of every kind
    here = os.path.dirname(os.path.abspath(__file__))
    corpus["replays"] = [open(os.path.join(here, "..", "breakout.replay"), "rb").read(),
                         b"orrery replay 1\nseed 7\ntick 1\nkey 32 press\nchar 233\nwheel 0 -1\nfocus 0\nunfocused\n"
                         b"tick 3\nconnect 1 Pad \\x0a\npad 1 7 down\naxis 1 2 -0.5\noverflow 2\ndisconnect 1 Pad\n"
                         b"tick 9\nbutton 1 down 3.5 4\nmove 1e3 -2\npointer 3 4\nkey -1 repeat\nend 12\n"]
    # Tiled's example maps as the repository keeps them, and one of each layer encoding
    maps = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "assets", "tiled")
    corpus["tilemap"] = [open(os.path.join(maps, name), "rb").read()
                         for name in sorted(os.listdir(maps)) if name.endswith(".tmx")]
    cells = [1, 2, 0x80000001, 3, 0, 4]
    raw = b"".join(c.to_bytes(4, "little") for c in cells)
    for encoding, compression, data in (("csv", "", ",".join(map(str, cells)).encode()),
                                        ("base64", "", base64.b64encode(raw)),
                                        ("base64", "zlib", base64.b64encode(zlib.compress(raw))),
                                        ("base64", "gzip", base64.b64encode(gzip.compress(raw)))):
        corpus["tilemap"].append(
            b'<map orientation="orthogonal" width="3" height="2" tilewidth="8" tileheight="8">'
            b'<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2">'
            b'<image source="t.png" width="16" height="16"/><tile id="0"><properties>'
            b'<property name="solid" type="bool" value="true"/></properties></tile>'
            b'<tile id="2"><animation><frame tileid="2" duration="50"/><frame tileid="3" duration="70"/>'
            b'</animation></tile></tileset><layer name="l" width="3" height="2"><data encoding="' +
            encoding.encode() + b'"' + (b' compression="' + compression.encode() + b'"' if compression else b"") +
            b">" + data + b"</data></layer></map>")
    corpus["tilemap"].append(json.dumps({
        "orientation": "staggered", "staggeraxis": "x", "infinite": True, "width": 4, "height": 4,
        "tilewidth": 16, "tileheight": 8, "tilesets": [{"firstgid": 1, "tilewidth": 16, "tileheight": 8,
                                                         "tilecount": 2, "columns": 2, "image": "s.png",
                                                         "imagewidth": 32, "imageheight": 8}],
        "layers": [{"type": "group", "layers": [{"type": "tilelayer", "name": "c", "chunks": [
            {"x": -2, "y": -1, "width": 2, "height": 1, "data": [1, 2]}]}]}]}).encode())
    # The physics example's level, every shape an object can have, and the maps above
    physics = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "physics")
    corpus["physicsmaps"] = [open(os.path.join(physics, "level.tmx"), "rb").read()] + corpus["tilemap"]
    corpus["physicsmaps"].append(
        b'<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">'
        b'<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="2" columns="2">'
        b'<image source="t.png" width="16" height="8"/><tile id="0"><objectgroup><object id="1" x="1" y="1">'
        b'<polygon points="0,0 6,0 0,6"/></object><object id="2" x="0" y="4" width="8" height="2"/></objectgroup>'
        b'</tile></tileset><layer name="l" width="2" height="2"><data encoding="csv">1,2147483649,1610612737,0'
        b'</data></layer><objectgroup name="o"><object id="3" x="4" y="4" width="6" height="3"><ellipse/></object>'
        b'<object id="4" x="0" y="0" width="0" height="5"/><object id="5" x="2" y="2"><polygon points="0,0 5,0 5,0"/>'
        b'</object><object id="6" x="2" y="9"><polyline points="0,0 3,1 3,1 7,0"/></object>'
        b'<object id="7" x="1" y="1" rotation="45"><polygon points="0,0 9,0 9,9 4,2 0,9 -3,5 -2,1 -1,0.5 0,0.2"/></object>'
        b'</objectgroup></map>')
    for _ in range(8):
        corpus["textinput"].append(bytes(seeds.randrange(256) for _ in range(seeds.randrange(8, 96))))
        corpus["numbers"].append(bytes(seeds.randrange(256) for _ in range(120)))
        corpus["scenes"].append(bytes(seeds.randrange(256) for _ in range(seeds.randrange(4, 128))))
    for target, inputs in corpus.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(inputs):
            with open(os.path.join(folder, "seed%02d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
