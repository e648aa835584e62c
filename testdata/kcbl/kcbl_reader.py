#!/usr/bin/env python3
"""An independent reader of the boundary-layer file (.kcbl), written from the file's
description alone: a little-endian byte stream without record markers, the 12-character kind
record (its first seven characters "$B$CBL$"), a 32-bit count of layer columns, then pairs of
32-bit integers (a cell number and its column) up to the end of the file. The count sizes
nothing: the pairs are read until the bytes run out, and a pair cut short is an error.

Usage: kcbl_reader.py FILE.kcbl  prints the count and the pairs as JSON.
"""
import json
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 16 or not data[:7] == b"$B$CBL$":
        raise ValueError("not a boundary-layer file")
    (count,) = struct.unpack("<i", data[12:16])
    rest = data[16:]
    if len(rest) % 8 != 0:
        raise ValueError("the file ends inside a pair")
    pairs = [struct.unpack("<ii", rest[k:k + 8]) for k in range(0, len(rest), 8)]
    return {"kind": data[:12].decode("ascii"), "NoCBLLayers": count, "pairs": pairs}


if __name__ == "__main__":
    print(json.dumps(read(sys.argv[1])))
