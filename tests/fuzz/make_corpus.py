#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (tests/fuzz/corpus): small valid explorations, mostly empty grids
that compress to a few hundred bytes, and one broken copy for each kind of fault the reader names.
Run again only to change the seeds; the files are kept in the repository."""
import base64
import copy
import json
import os
import struct
import sys
import zlib

CELLS = 500 * 500


def grid(hits):
    counts = [0] * CELLS
    for (x, y), n in hits.items():
        counts[x * 500 + y] = n
    raw = struct.pack("<%di" % CELLS, *counts)
    return base64.b64encode(zlib.compress(raw, 9)).decode(), max([1] + counts)


def credits(layers, given):
    """The credits group: `layers` layers of zeros but for {(vertex, x, y): credit}, in byte planes."""
    plane = layers * CELLS
    raw = bytearray(4 * plane)
    for (vertex, x, y), credit in given.items():
        for b in range(4):
            raw[b * plane + vertex * CELLS + x * 500 + y] = (credit >> (8 * b)) & 0xFF
    return {"encoding": "zlib+base64", "layout": "uint32le byte planes", "layers": layers,
            "data": base64.b64encode(zlib.compress(bytes(raw), 9)).decode()}


# The default palette's first eight colours, then the same again: any 100 valid colours will do.
PALETTE = (["E69F00", "56B4E9", "009E73", "F0E442", "0072B2", "D55E00", "CC79A7", "FFFFFF"] * 13)[:100]


def exploration(hits, vertices, version=2, **changes):
    data, max_hits = grid(hits)
    slots = vertices + [[0, 0]] * (100 - len(vertices))
    doc = {
        "format": "chaos-game-exploration", "version": version,
        "vertexCount": len(vertices), "vertexSlots": slots,
        "point": {"x": 250.0, "y": 250.0}, "generator": "22695478",
        "iterationCount": sum(hits.values()), "maxHits": float(max_hits),
        "distance": {"from": 0.5, "to": 0.5, "step": 0.001, "multiplier": 0.0},
        "color": {"scheme": "Blue to Red", "item": 0, "multiplier": 1},
        "readouts": {"iterations": 0, "maxHits": 0},
        "sound": {"instrument": 32, "delay": 130, "sustain": False, "probe": False},
        "grid": {"encoding": "zlib+base64", "layout": "int32le x-major", "data": data},
    }
    if version >= 2:
        doc.update(palette=PALETTE, credits=credits(0, {}))
    doc.update(changes)
    return doc


def main(folder):
    os.makedirs(folder, exist_ok=True)
    triangle = [[20, 480], [480, 480], [250, 20]]
    fresh = exploration({}, triangle)
    hits = {(10, 20): 5, (250, 250): 17, (499, 499): 1}
    swept = exploration(hits, triangle + [[7, 9]],
                        point={"x": 251.01837158203125, "y": 57.470703125}, generator="7312941508810563425",
                        distance={"from": 0.45, "to": 0.52, "step": 0.007, "multiplier": 0.52},
                        color={"scheme": "Log White to Black", "item": 8, "multiplier": 17},
                        readouts={"iterations": 23, "maxHits": 17},
                        sound={"instrument": 73, "delay": 44, "sustain": True, "probe": True},
                        credits=credits(2, {(0, 10, 20): 3, (1, 10, 20): 2, (1, 250, 250): 17}))
    by_vertex = copy.deepcopy(swept)
    by_vertex.update(color={"scheme": "By Vertex, Linear", "item": 12, "multiplier": 1})
    version1 = exploration(hits, triangle, version=1, color={"scheme": "Log White to Black", "item": 8, "multiplier": 17})
    restricted = copy.deepcopy(swept)
    restricted.update(rule="not-neighbour-after-repeat", lastVertices=[3, 1])
    seeds = {"valid-fresh": json.dumps(fresh, indent=2), "valid-swept": json.dumps(swept, separators=(",", ":")),
             "valid-restricted": json.dumps(restricted, separators=(",", ":")),
             "valid-by-vertex": json.dumps(by_vertex, separators=(",", ":")),
             "valid-version1": json.dumps(version1, separators=(",", ":"))}

    def broken(name, edit, base=swept):
        doc = copy.deepcopy(base)
        edit(doc)
        seeds["broken-" + name] = json.dumps(doc, separators=(",", ":"))

    seeds["broken-truncated"] = seeds["valid-swept"][: len(seeds["valid-swept"]) // 2]
    seeds["broken-not-an-object"] = "[1, 2]"
    broken("other-format", lambda d: d.update(format="something-else"))
    broken("newer-version", lambda d: d.update(version=3))
    broken("no-vertex-count", lambda d: d.pop("vertexCount"))
    broken("vertex-outside", lambda d: d["vertexSlots"].__setitem__(2, [500, 3]))
    broken("off-slider-grid", lambda d: d["distance"].update({"from": 0.505}))
    broken("unknown-scheme", lambda d: d["color"].update(scheme="Purple"))
    broken("generator-too-large", lambda d: d.update(generator="18446744073709551616"))
    broken("bad-base64", lambda d: d["grid"].update(data="abc*"))
    broken("corrupt-zlib", lambda d: d["grid"].update(data=base64.b64encode(bytes(range(1, 7))).decode()))
    broken("short-grid", lambda d: d["grid"].update(
        data=base64.b64encode(zlib.compress(bytes(4000), 9)).decode()))
    broken("negative-count", lambda d: d["grid"].update(data=grid({(12, 34): -3})[0]))
    broken("max-hits-mismatch", lambda d: d.update(maxHits=18.0))
    broken("unknown-rule", lambda d: d.update(rule="not-twice"), restricted)
    broken("last-vertex-outside", lambda d: d.update(lastVertices=[100, 1]), restricted)
    broken("before-without-last", lambda d: d.update(lastVertices=[-1, 2]), restricted)
    broken("unknown-layout", lambda d: d["grid"].update(layout="int32be y-major"))
    broken("iteration-count-overflow", lambda d: d.update(iterationCount=2**63 - 1))
    broken("credits-beyond-count", lambda d: d.update(credits=credits(2, {(0, 250, 250): 17, (1, 250, 250): 1})))
    broken("credits-wrapping", lambda d: d.update(credits=credits(2, {(0, 10, 20): 2**32 - 1, (1, 10, 20): 2})))
    broken("too-many-layers", lambda d: d["credits"].update(layers=101))
    broken("credits-short", lambda d: d["credits"].update(layers=3))
    broken("credits-unknown-layout", lambda d: d["credits"].update(layout="uint32le x-major"))
    broken("palette-short", lambda d: d.update(palette=PALETTE[:99]))
    broken("palette-bad-colour", lambda d: d.update(palette=["12345G"] + PALETTE[1:]))
    broken("version1-vertex-scheme", lambda d: d["color"].update(scheme="By Vertex", item=11), version1)
    valid = seeds["valid-swept"]
    seeds["broken-duplicate-key"] = '{"vertexCount":0,' + valid[1:]
    seeds["broken-after-nul"] = valid + "\0{}"
    seeds["broken-number-overflow"] = valid.replace('"maxHits":', '"maxHits":1e400,"x":', 1)
    for name, text in seeds.items():
        with open(os.path.join(folder, name + ".cge"), "w") as f:
            f.write(text)

    # Pictures: the document in a text chunk, as the program saves it, and damaged ones.
    document = seeds["valid-swept"].encode()
    text = b"chaos-game-exploration\0\0" + zlib.compress(document)
    pictures = {
        "valid-picture": png([(b"zTXt", text)]),
        "broken-picture-two-explorations": png([(b"zTXt", text), (b"tEXt", b"chaos-game-exploration\0" + document)]),
        "broken-picture-huge-chunk": png([], tail=struct.pack(">I", 1 << 30) + b"zTXt" + text[:40]),
        "broken-picture-bad-checksum": png([(b"zTXt", text)], damage=True),
    }
    for name, data in pictures.items():
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(data)


def png(chunks, tail=b"", damage=False):
    """A 1 x 1 PNG with `chunks` before its image data; `tail` instead of the rest when given."""
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) ^ (1 if damage and kind != b"IHDR" else 0)
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
    for kind, data in chunks:
        out += chunk(kind, data)
    if tail:
        return out + tail
    return out + chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + chunk(b"IEND", b"")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
