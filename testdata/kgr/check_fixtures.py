#!/usr/bin/env python3
"""Compiles the fixture K-files of this folder with casebuild and reads each grid file with the
independent reader kgr_reader.py: the file must hold the K-file's axes, materials and objects,
and [MAIN] of the compiled case must carry the same NX, NY, NZ and NOPATCH.

Usage: check_fixtures.py CASEBUILD WORKDIR   (KVOR7QT names the install tree)
"""
import os
import shutil
import subprocess
import sys

import kgr_reader

HERE = os.path.dirname(os.path.abspath(__file__))

# What each K-file says: grid kind, cells per axis (boundary cells included), domain, the
# material names and the active objects in table order.
FIXTURES = {
    "grid": dict(form="B", TypeMesh=1, N=(5, 1, 4), domain=[0, 3, 0, 0.5, 0, 2],
                 flow=["Water"], struct=[], objects=["Blk", "Low"]),
    "cyl": dict(form="B", TypeMesh=2, N=(6, 4, 4), domain=[1, 2, 0, 1, 0, 2],
                flow=["Water"], struct=["Copper"],
                objects=["Top", "Ring", "FS_Ring", "Rod", "FS_Rod"]),
    "surf": dict(form="T", TypeMesh=1, N=(6, 5, 4), domain=[0, 4, 0, 3, 0, 2],
                 flow=["Water"], struct=["Steel"],
                 objects=["Tet", "Out", "Bar", "FS_Bar", "Mon"]),
}
INPUTS = ["square.2gr", "tetra.tri"]


def mainvalues(kid):
    values, inmain = {}, False
    with open(kid, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                inmain = line == "[MAIN]"
            elif inmain:
                key, _, value = line.split(",", 2)
                values[key] = value
    return values


def near(a, b):
    return abs(a - b) <= 1e-5 * max(1.0, abs(b))


def check(name, want, work, casebuild, text=False):
    folder = os.path.join(work, name + ("_text" if text else ""))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in INPUTS:
        shutil.copy(os.path.join(HERE, f), folder)
    with open(os.path.join(HERE, name + ".k"), encoding="utf-8") as f:
        k = f.read()
    if text:
        k = k.replace("[Main]\n", "[Main]\nIsBinFormat = F\n", 1)
    # the K-file's own name differs from the prefix: every output is named from the prefix
    with open(os.path.join(folder, "case.k"), "w", encoding="utf-8") as f:
        f.write(k)
    rc = subprocess.run([casebuild, "case.k", "-nologo", "-nogenf90", "-list"], cwd=folder,
                        stdout=subprocess.DEVNULL).returncode
    errors = []
    if rc != 2:
        return ["%s: return code %d" % (name, rc)]
    outputs = sorted(f for f in os.listdir(folder) if f not in INPUTS)
    expected = sorted(["case.k"] + [name + e for e in (".kid", ".kphi", ".kgr", ".kgeo", ".kclst")])
    if outputs != expected:
        errors.append("%s: files %s, not %s" % (name, outputs, expected))
    g = kgr_reader.read(os.path.join(folder, name + ".kgr"))
    form = "T" if text else want["form"]
    if g["form"] != form:
        errors.append("%s: form %s, not %s" % (name, g["form"], form))
    for key in ("TypeMesh", "flow", "struct"):
        if g[key] != want[key]:
            errors.append("%s: %s %r, not %r" % (name, key, g[key], want[key]))
    if (g["NX"], g["NY"], g["NZ"]) != want["N"]:
        errors.append("%s: sizes %r, not %r" % (name, (g["NX"], g["NY"], g["NZ"]), want["N"]))
    if not all(near(a, b) for a, b in zip(g["domain"], want["domain"])):
        errors.append("%s: domain %r" % (name, g["domain"]))
    # each axis covers its domain extent: the sizes add up to it, the faces start at its origin
    for axis, k0 in (("x", 0), ("y", 2), ("z", 4)):
        n = len(g[axis])
        start, size = g["domain"][k0], g["domain"][k0 + 1]
        if not near(sum(g["d" + axis]), size) or not near(g[axis + "face"][0], start):
            errors.append("%s: axis %s does not span %r..+%r" % (name, axis, start, size))
        if n > 1 and (g["d" + axis][0] != 0 or g["d" + axis][-1] != 0):
            errors.append("%s: axis %s without its zero-size boundary cells" % (name, axis))
    names = [o["name"] for o in g["objects"]]
    if names != want["objects"]:
        errors.append("%s: objects %r, not %r" % (name, names, want["objects"]))
    cells = g["NX"] * g["NY"] * g["NZ"]
    if len(g["MatF"]) != cells or (want["struct"] and len(g["MatS"]) != cells):
        errors.append("%s: byte fields not of %d cells" % (name, cells))
    m = mainvalues(os.path.join(folder, name + ".kid"))
    for key, value in (("NX", g["NX"]), ("NY", g["NY"]), ("NZ", g["NZ"]),
                       ("NOPATCH", len(g["objects"]))):
        if m.get(key) != str(value):
            errors.append("%s: [MAIN] %s = %s, the grid file %d" % (name, key, m.get(key), value))
    return errors


def main():
    casebuild, work = sys.argv[1], sys.argv[2]
    errors = []
    for name, want in FIXTURES.items():
        for text in (False, True):
            errors += check(name, want, work, casebuild, text)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
