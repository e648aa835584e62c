#!/usr/bin/env python3
"""An independent reader of the grid file (.kgr), written from the file's description alone.

The second character of the 12-character kind record says the form: "B" a little-endian byte
stream without record markers, "T" formatted text where each item starts a new line (one text
per line; integers 8 a line in columns of 10; 16-bit integers 12 a line in columns of 6; 8-bit
integers 20 a line in columns of 4; reals 6 a line in columns of 13; logicals 80 a line, one
column each; an array of no values is one empty line).

Usage: kgr_reader.py FILE.kgr  prints a JSON summary of the file and fails on any surplus or
missing byte.
"""
import json
import math
import struct
import sys


class Binary:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("file ends inside an item at byte %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def text(self, n):
        return self.take(n).decode("utf-8").rstrip(" ")

    def ints(self, n, size=4):
        code = {1: "b", 2: "h", 4: "i"}[size]
        return list(struct.unpack("<%d%s" % (n, code), self.take(n * size)))

    def reals(self, n):
        return list(struct.unpack("<%df" % n, self.take(4 * n)))

    def logs(self, n):
        return [v != 0 for v in self.ints(n)]

    def done(self):
        if self.pos != len(self.data):
            raise ValueError("%d bytes after the last item" % (len(self.data) - self.pos))


class Text:
    def __init__(self, data):
        self.lines = data.decode("utf-8").split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.pos = 0

    def line(self):
        if self.pos >= len(self.lines):
            raise ValueError("file ends at line %d" % self.pos)
        self.pos += 1
        return self.lines[self.pos - 1]

    def text(self, n):
        return self.line()[:n].rstrip(" ")

    def fields(self, n, per, width, convert):
        values = []
        lines = max(1, math.ceil(n / per))
        for _ in range(lines):
            l = self.line()
            k = min(per, n - len(values))
            if len(l) != k * width:
                raise ValueError("line %d has %d columns, not %d" % (self.pos, len(l), k * width))
            values += [convert(l[i * width:(i + 1) * width]) for i in range(k)]
        return values

    def ints(self, n, size=4):
        per, width = {1: (20, 4), 2: (12, 6), 4: (8, 10)}[size]
        return self.fields(n, per, width, int)

    def int1(self):
        l = self.line()
        if len(l) != 10:
            raise ValueError("line %d: an integer takes 10 columns" % self.pos)
        return int(l)

    def reals(self, n):
        return self.fields(n, 6, 13, float)

    def logs(self, n):
        return self.fields(n, 80, 1, lambda c: {"T": True, "F": False}[c])

    def done(self):
        if self.pos != len(self.lines):
            raise ValueError("%d lines after the last item" % (len(self.lines) - self.pos))


# The integers after the cut code of a cell: its nodes, by the cell's shape code.
CELL_NODES = {10: 4, 12: 8, 13: 6, 14: 5, 25: 10}

SIZES = ("NFX", "NFY", "NFZ", "MAXLEVEL", "NoCELLS", "NoFaceALL", "NoFaceXYZ", "NoFaceBS",
         "NoFaceFS", "NoNodes")


def unstructured(r, one, g):
    """The unstructured part: ten counts, the fine intervals of the axes, nodes, cells, faces,
    objects."""
    g.update(zip(SIZES, r.ints(10)))
    for axis, n in (("x", g["NFX"]), ("y", g["NFY"]), ("z", abs(g["NFZ"]))):
        g[axis + "lo"], g[axis + "hi"] = r.reals(n), r.reals(n)
    g["nodes"] = [r.reals(3) for _ in range(g["NoNodes"])]
    g["cells"] = []
    for _ in range(g["NoCELLS"]):
        words = r.ints(5 if g["version"] >= 211 else 4, 2)
        level, matf, mats, model, shape = r.ints(5, 1)
        if shape not in CELL_NODES:
            raise ValueError("cell shape %d" % shape)
        ints = r.ints(2 + CELL_NODES[shape])
        g["cells"].append(dict(ix=words[0], iy=words[1], iz=words[2], ObjID=words[3],
                               flags=words[4] if len(words) == 5 else 0, level=level,
                               MatF=matf, MatS=mats, Model=model, shape=shape,
                               cutcode=ints[:2], nodes=ints[2:]))
    g["faces"] = []
    for _ in range(g["NoFaceALL"]):
        flags, obj = r.ints(2, 2)
        ints = r.ints(8)
        g["faces"].append(dict(flags=flags, ObjID=obj, cells=ints[:2], nodes=ints[2:]))
    g["objects"] = []
    for _ in range(one()):
        o = {"name": r.text(16)}
        keys = ("Kind", "ixF", "ixL", "iyF", "iyL", "izF", "izL", "TypeCode", "MatF", "MatS",
                "Model", "USType", "ObjID", "NoCells", "NoFaces")
        o.update(zip(keys, r.ints(15)))
        o.update(zip(("IsWall", "IsMapCV", "IsVolume"), r.logs(3)))
        o.update(zip(("VolTrue", "VolGrid", "AreaTrue", "AreaGrid"), r.reals(4)))
        g["objects"].append(o)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    kind = data[:12].decode("ascii")
    if kind == "$B$KGR$3.01$":
        r = Binary(data)
        r.take(12)
        one = lambda: r.ints(1)[0]
    elif kind == "$T$KGR$3.01$":
        r = Text(data)
        if r.line() != kind:
            raise ValueError("the kind record is not a line of its own")
        one = r.int1
    else:
        raise ValueError("not a grid file: %r" % kind)
    g = {"form": kind[1], "version": one(), "title": r.text(160)}
    for key in ("flow", "struct", "model"):
        g[key] = [r.text(16) for _ in range(one())]
    g["domain"] = r.reals(6)
    g["TypeMesh"] = one()
    if g["TypeMesh"] in (3, 4):
        unstructured(r, one, g)
        r.done()
        return g
    if g["TypeMesh"] not in (1, 2):
        raise ValueError("grid kind %d" % g["TypeMesh"])
    NX, NY, NZ = r.ints(3)
    g["NX"], g["NY"], g["NZ"] = NX, NY, NZ
    for axis, n in (("x", NX), ("y", NY), ("z", NZ)):
        g[axis + "face"], g[axis], g["d" + axis] = r.reals(n), r.reals(n), r.reals(n)
    for key, names in (("MatF", "flow"), ("MatS", "struct"), ("ModelFS", "model")):
        if not g[names]:
            continue
        cells = []
        rows, length = (NY * NZ, NX) if NX > 1 else (NZ, NY)
        for _ in range(rows):
            cells += r.ints(length, 1)
        g[key] = cells
    g["objects"] = []
    for _ in range(one()):
        o = {"name": r.text(16)}
        keys = ("Kind", "ixF", "ixL", "iyF", "iyL", "izF", "izL", "TypeCode", "MatF", "MatS",
                "Model", "Uniform")
        o.update(zip(keys, r.ints(12)))
        o.update(zip(("IsWall", "IsMapCV", "IsVolume"), r.logs(3)))
        o.update(zip(("VolTrue", "VolGrid", "AreaTrue", "AreaGrid"), r.reals(4)))
        if o["IsMapCV"]:
            flags = []
            for _ in range(o["izF"], o["izL"] + 1):
                if NX == 1:
                    flags += r.ints(o["iyL"] - o["iyF"] + 1, 2)
                else:
                    for _ in range(o["iyF"], o["iyL"] + 1):
                        flags += r.ints(o["ixL"] - o["ixF"] + 1, 2)
            o["Flags"] = flags
        g["objects"].append(o)
    r.done()
    return g


if __name__ == "__main__":
    json.dump(read(sys.argv[1]), sys.stdout, indent=1)
    print()
