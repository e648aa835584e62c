#!/usr/bin/env python3
"""Compiles layers.k with casebuild and reads its boundary-layer file with kcbl_reader.py and
its grid file with ../kgr/kgr_reader.py: 3 columns of cells on 4 levels, a Block slab along
the bottom wall whose 3 faces a level take 2 layers each, the cells renumbered along a Morton
curve. The .kcbl must hold the count 6 and 24 pairs in ascending cell order, each column four
times, one cell on each level, all over one footprint; 208 bytes; the cells it names, and no
others, carry the mark 0x0100 in the grid file.

Usage: check_kcbl.py CASEBUILD WORKDIR   (KVOR7QT names the install tree)
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "kgr"))

import kcbl_reader  # noqa: E402
import kgr_reader  # noqa: E402


def main():
    casebuild, work = sys.argv[1], sys.argv[2]
    folder = os.path.join(work, "layers")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(HERE, "..", "kgr", "square.2gr"), folder)
    shutil.copy(os.path.join(HERE, "layers.k"), os.path.join(folder, "case.k"))
    rc = subprocess.run([casebuild, "case.k", "-nologo", "-nogenf90"], cwd=folder,
                        stdout=subprocess.DEVNULL).returncode
    if rc != 2:
        print("return code %d" % rc)
        return 1
    path = os.path.join(folder, "t.kcbl")
    k = kcbl_reader.read(path)
    g = kgr_reader.read(os.path.join(folder, "t.kgr"))
    errors = []
    pairs = k["pairs"]
    if k["kind"] != "$B$CBL$3.01$" or k["NoCBLLayers"] != 6 or len(pairs) != 24:
        errors.append("kind %r, count %d, %d pairs" % (k["kind"], k["NoCBLLayers"], len(pairs)))
    if os.path.getsize(path) != 208:
        errors.append("%d bytes" % os.path.getsize(path))
    cells = [c for c, _ in pairs]
    if cells != sorted(set(cells)):
        errors.append("cells not ascending: %r" % cells)
    columns = {}
    for c, column in pairs:
        cell = g["cells"][c - 1]
        corners = {tuple(g["nodes"][n - 1][:2]) for n in cell["nodes"]}
        columns.setdefault(column, []).append((cell["iz"], cell["shape"], corners))
    if sorted(columns) != list(range(1, 7)):
        errors.append("columns %r" % sorted(columns))
    for column, members in columns.items():
        footprints = {frozenset(m[2]) for m in members}
        if sorted(m[0] for m in members) != [1, 2, 3, 4] or {m[1] for m in members} != {12} \
                or len(footprints) != 1:
            errors.append("column %d: %r" % (column, members))
    marked = [n for n, c in enumerate(g["cells"], 1) if c["flags"] & 0x0100]
    if marked != cells:
        errors.append("marked cells %r, named %r" % (marked, cells))
    if cells == list(range(g["NoCELLS"] - 23, g["NoCELLS"] + 1)):
        errors.append("the layer cells were not renumbered")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
