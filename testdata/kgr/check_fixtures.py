#!/usr/bin/env python3
"""Compiles the fixture K-files of this folder with casebuild and reads each grid file with the
independent reader kgr_reader.py: the file must hold the K-file's axes, materials and objects,
and [MAIN] of the compiled case must carry the same NX, NY, NZ and NOPATCH.

Usage: check_fixtures.py CASEBUILD WORKDIR   (KVOR7QT names the install tree)
"""
import os
import shutil
import struct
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


def compile_case(folder, casebuild, k, options=()):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "case.k"), "w", encoding="utf-8") as f:
        f.write(k)
    return subprocess.run([casebuild, "case.k", "-nologo", "-nogenf90"] + list(options),
                          cwd=folder, stdout=subprocess.DEVNULL).returncode


# The unstructured fixture obstacle.k: a unit cube of 4 x 4 x 4 base cells without refinement,
# a flow domain and a Block(Wall) cube from 0.25 to 0.75: 64 - 8 cells, each with its 8 corner
# nodes (125 lattice points, the cube's centre point in no cell), 24 wall faces around the cube.
OBSTACLE_SIZES = dict(NFX=4, NFY=4, NFZ=4, MAXLEVEL=0, NoCELLS=56, NoFaceALL=228, NoFaceXYZ=108,
                      NoFaceBS=120, NoFaceFS=0, NoNodes=124)
# [MAIN] keys of the counts, by the name of the grid file's size
MAIN_KEYS = dict(NoCELLS="NoCELLS", NoFaceALL="NoFaceALL", NoFaceXYZ="NoFaceXYZ",
                 NoFaceBS="NoFaceBS", NoFaceFS="NoFaceFS", NoNodes="NoNodes")


def binary_size(g):
    """The size of the binary form, from the layout."""
    names = len(g["flow"]) + len(g["struct"]) + len(g["model"])
    axes = g["NFX"] + g["NFY"] + abs(g["NFZ"])
    cells = sum(15 + 4 * (2 + CELL_NODES[c["shape"]]) for c in g["cells"])
    return (216 + 16 * names + 40 + 8 * axes + 12 * g["NoNodes"] + cells + 36 * g["NoFaceALL"] +
            4 + 104 * len(g["objects"]))


CELL_NODES = kgr_reader.CELL_NODES
OBSTACLE_CUBE = "Cube = PATCH(Cube, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)"


def obstacle(*replacements):
    """The text of obstacle.k with each (old, new) pair replaced."""
    with open(os.path.join(HERE, "obstacle.k"), encoding="utf-8") as f:
        k = f.read()
    for old, new in replacements:
        k = k.replace(old, new)
    return k


def check_obstacle(work, casebuild):
    k = obstacle()
    errors, read = [], {}
    for form, text in (("B", k), ("T", k.replace("[Main]\n", "[Main]\nIsBinFormat = F\n", 1))):
        folder = os.path.join(work, "obstacle_" + form)
        rc = compile_case(folder, casebuild, text)
        if rc != 2:
            return ["obstacle %s: return code %d" % (form, rc)]
        path = os.path.join(folder, "t.kgr")
        g = kgr_reader.read(path)
        read[form] = g
        if g["form"] != form or g["TypeMesh"] != 3:
            errors.append("obstacle %s: form %s, grid kind %d" % (form, g["form"], g["TypeMesh"]))
        m = mainvalues(os.path.join(folder, "t.kid"))
        for key, value in list(MAIN_KEYS.items()) + [("NOPATCH", None)]:
            want = str(len(g["objects"]) if value is None else g[key])
            if m.get(key) != want:
                errors.append("obstacle %s: [MAIN] %s = %s, the file %s" % (form, key, m.get(key),
                                                                           want))
    b, t = read["B"], read["T"]
    size = os.path.getsize(os.path.join(work, "obstacle_B", "t.kgr"))
    if size != binary_size(b) or size != 13252:
        errors.append("obstacle: %d bytes, the layout %d" % (size, binary_size(b)))
    for key, want in OBSTACLE_SIZES.items():
        if b[key] != want:
            errors.append("obstacle: %s %d, not %d" % (key, b[key], want))
    for key in b:
        if key != "form" and b[key] != t[key]:
            errors.append("obstacle: %s differs between the binary and the text form" % key)
    lines = [0.0, 0.25, 0.5, 0.75]
    for axis in "xyz":
        if b[axis + "lo"] != lines or b[axis + "hi"] != lines[1:] + [1.0]:
            errors.append("obstacle: fine axis %s %r %r" % (axis, b[axis + "lo"], b[axis + "hi"]))
    nodes = b["nodes"]
    for n, c in enumerate(b["cells"], 1):
        if c["shape"] != 12 or len(c["nodes"]) != 8 or c["flags"] != 0 or c["MatF"] != 1:
            errors.append("obstacle: cell %d %r" % (n, c))
            continue
        # the corners in hexahedron order span one base cell from its fine indices
        x0, y0, z0 = [(i - 1) * 0.25 for i in (c["ix"], c["iy"], c["iz"])]
        corners = [(x0 + dx, y0 + dy, z0 + dz) for dz in (0, 0.25)
                   for dx, dy in ((0, 0), (0.25, 0), (0.25, 0.25), (0, 0.25))]
        got = [tuple(nodes[k - 1]) for k in c["nodes"]]
        if got != corners:
            errors.append("obstacle: cell %d corners %r" % (n, got))
    walls = 0
    for n, f in enumerate(b["faces"], 1):
        boundary = f["flags"] & 1 != 0
        if f["nodes"][4:] != [0, 0] or 0 in f["nodes"][:4]:
            errors.append("obstacle: face %d nodes %r" % (n, f["nodes"]))
        if boundary != (0 in f["cells"]) or max(f["cells"]) == 0:
            errors.append("obstacle: face %d cells %r, flags %d" % (n, f["cells"], f["flags"]))
        walls += f["ObjID"] == 1
    if walls != 24:
        errors.append("obstacle: %d faces of the cube, not 24" % walls)
    want = [("Cube", 4, 133, 2, 1, 0, 24, True, 1.5, 1.5)]
    got = [(o["name"], o["Kind"], o["TypeCode"], o["USType"], o["ObjID"], o["NoCells"],
            o["NoFaces"], o["IsWall"], o["AreaTrue"], o["AreaGrid"]) for o in b["objects"]]
    if got != want:
        errors.append("obstacle: objects %r" % got)
    # Z not refined: 6 base layers, stored as -6, each Z section of 6 values
    k6 = k.replace("[ZZ Grid]\nZone(1) = 1, 4, 1, 1", "[ZZ Grid]\nZone(1) = 1, 6, 1, 1")
    k6 = k6.replace("MaxLevel = 0", "MaxLevel = 1\nIsNoRefZ = T")
    folder = os.path.join(work, "obstacle_norefz")
    rc = compile_case(folder, casebuild, k6)
    if rc != 2:
        return errors + ["obstacle without Z refinement: return code %d" % rc]
    g = kgr_reader.read(os.path.join(folder, "t.kgr"))
    if g["NFZ"] != -6 or len(g["zlo"]) != 6 or g["NFX"] != 8:
        errors.append("obstacle without Z refinement: NFX %d, NFZ %d" % (g["NFX"], g["NFZ"]))
    if any(c["flags"] != 0 for c in g["cells"]):
        errors.append("obstacle without Z refinement: a cell's flag word is not 0")
    if os.path.getsize(os.path.join(folder, "t.kgr")) != binary_size(g):
        errors.append("obstacle without Z refinement: size unlike the layout")
    return errors


def write_sphere(path, levels):
    """An ASCII STL sphere about (0.5, 0.5, 0.5) of radius 0.3: the octahedron with each
    triangle split into four `levels` times, the points pushed onto the sphere, wound
    outwards; its bounding box is the sphere's."""
    def unit(p):
        n = sum(x * x for x in p) ** 0.5
        return tuple(x / n for x in p)
    v = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
    tri = [(0, 2, 4), (2, 1, 4), (1, 3, 4), (3, 0, 4), (2, 0, 5), (1, 2, 5), (3, 1, 5), (0, 3, 5)]
    tri = [tuple(v[i] for i in t) for t in tri]
    for _ in range(levels):
        finer = []
        for a, b, c in tri:
            ab, bc, ca = (unit(tuple((p + q) / 2 for p, q in zip(x, y)))
                          for x, y in ((a, b), (b, c), (c, a)))
            finer += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
        tri = finer
    with open(path, "w", encoding="ascii") as f:
        f.write("solid ball\n")
        for t in tri:
            f.write(" facet normal 0 0 0\n  outer loop\n")
            for p in t:
                f.write("   vertex %.7f %.7f %.7f\n" % tuple(0.5 + 0.3 * x for x in p))
            f.write("  endloop\n endfacet\n")
        f.write("endsolid ball\n")


# The cut grid: a Struct sphere cut out of obstacle.k's box refined twice; its cells of the
# cut grid's kinds with at most 10 nodes, its faces of at most 6.
def check_cutsphere(work, casebuild):
    k = obstacle(("MaxLevel = 0", "MaxLevel = 2\nIsCUTCELL = T"),
                 (OBSTACLE_CUBE, "Ball = 3DPATCH(Ball, 8, 0.2, 0.2, 0.2, 0.6, 0.6, 0.6, ball, Steel)"),
                 ('PROP("Water.Dens") = 1000',
                  'PROP("Water.Dens") = 1000\nPROP("Steel.Dens") = 7800'))
    folder = os.path.join(work, "cutsphere")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    write_sphere(os.path.join(folder, "ball.stl"), 4)
    with open(os.path.join(folder, "case.k"), "w", encoding="utf-8") as f:
        f.write(k)
    rc = subprocess.run([casebuild, "case.k", "-nologo", "-nogenf90"], cwd=folder,
                        stdout=subprocess.DEVNULL).returncode
    if rc != 2:
        return ["cut sphere: return code %d" % rc]
    g = kgr_reader.read(os.path.join(folder, "t.kgr"))
    errors = []
    kinds = {c["shape"] for c in g["cells"]}
    if not kinds <= {10, 12, 13, 25} or 25 not in kinds:
        errors.append("cut sphere: cell kinds %r" % sorted(kinds))
    for n, c in enumerate(g["cells"], 1):
        used = [x for x in c["nodes"] if x != 0]
        if len(used) > 10 or c["nodes"][:len(used)] != used or max(used) > g["NoNodes"]:
            errors.append("cut sphere: cell %d nodes %r" % (n, c["nodes"]))
    for n, f in enumerate(g["faces"], 1):
        used = [x for x in f["nodes"] if x != 0]
        if len(used) < 3 or f["nodes"][:len(used)] != used or max(f["cells"]) == 0:
            errors.append("cut sphere: face %d nodes %r, cells %r" % (n, f["nodes"], f["cells"]))
    if os.path.getsize(os.path.join(folder, "t.kgr")) != binary_size(g):
        errors.append("cut sphere: size unlike the layout")
    return errors[:10]


# The quality marks of the cut grid travel with the cells: a Block(Wall) from x = 0.2625 cuts
# obstacle.k's second X column down to 5 % of its cells, so its 16 cells, and no other, carry
# the bits of a small volume and a small wall distance (0x0003); the cells are reordered for two
# sub-domains, and the listing's cell of the smallest fraction is one of them.
def check_thincolumn(work, casebuild):
    k = obstacle(("MaxLevel = 0", "MaxLevel = 0\nIsCUTCELL = T\nCriFracEdge = 1e-4"),
                 (OBSTACLE_CUBE, "Wall = PATCH(Cube, 1, 0.2625, 0, 0, 0.7375, 1, 1)"))
    folder = os.path.join(work, "thincolumn")
    rc = compile_case(folder, casebuild, k, ["-list", "-p:2"])
    if rc != 2:
        return ["thin column: return code %d" % rc]
    g = kgr_reader.read(os.path.join(folder, "t.kgr"))
    errors, thin = [], set()
    for n, c in enumerate(g["cells"], 1):
        used = [x for x in c["nodes"] if x != 0]
        x = sum(g["nodes"][i - 1][0] for i in used) / len(used)
        if 0.25 < x < 0.5:
            thin.add(n)
        if c["flags"] != (3 if 0.25 < x < 0.5 else 0):
            errors.append("thin column: cell %d at x %g flags %#x" % (n, x, c["flags"]))
    if len(thin) != 16:
        errors.append("thin column: %d cells in the column" % len(thin))
    with open(os.path.join(folder, "t.kclst"), encoding="utf-8") as f:
        named = [line.split("Cell ID=")[1] for line in f
                 if line.startswith(" >Frac of Volume Cell = 0.1 - 0.01")]
    if len(named) != 1 or int(named[0]) not in thin:
        errors.append("thin column: the listing names %r" % named)
    return errors[:10]


# The periodic inlet generator zone of pig.k: a channel of 1 x 1 x 5 in cells of 0.25 whose
# inlet at z = 0 moves to the top of the zone, z = 1. The .kpig file (read here from its
# layout) lists for the k-th face of the zone's cyclic object (in face order) the zone's cell
# below z = 1 and the flow cell above it, in the grid file's numbering, whatever the order of
# the cells (AlgoSFC 0 and 2).
def read_kpig(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:12] != b"$B$PIZ$3.01$":
        raise ValueError("not an inlet generator file")
    size, n = struct.unpack_from("<fi", data, 12)
    if len(data) != 20 + 8 * n:
        raise ValueError("%d bytes for %d faces" % (len(data), n))
    ints = struct.unpack_from("<%di" % (2 * n), data, 20)
    return size, list(ints[:n]), list(ints[n:])


def check_pig(work, casebuild):
    with open(os.path.join(HERE, "pig.k"), encoding="utf-8") as f:
        k = f.read()
    errors = []
    for algo in (0, 2):
        folder = os.path.join(work, "pig_%d" % algo)
        rc = compile_case(folder, casebuild, k.replace("MaxLevel = 0", "MaxLevel = 0\nAlgoSFC = %d"
                                                       % algo))
        if rc != 2:
            return errors + ["pig %d: return code %d" % (algo, rc)]
        g = kgr_reader.read(os.path.join(folder, "t.kgr"))
        size, below, above = read_kpig(os.path.join(folder, "t.kpig"))
        cyclic = [o["ObjID"] for o in g["objects"] if o["name"] == "CYCLE_BS_Z"]
        if size != 1.0 or len(below) != 16 or len(cyclic) != 1:
            errors.append("pig %d: SizePIG %r, %d faces, %r" % (algo, size, len(below), cyclic))
            continue
        nodes = g["nodes"]

        def corners(entries):
            p = [nodes[n - 1] for n in entries if n != 0]
            return [min(q[a] for q in p) for a in range(3)], [max(q[a] for q in p) for a in range(3)]

        faces = [f for f in g["faces"] if f["ObjID"] == cyclic[0]]
        for n, f in enumerate(faces):
            lo, hi = corners(f["nodes"])
            blo, bhi = corners(g["cells"][below[n] - 1]["nodes"])
            alo, ahi = corners(g["cells"][above[n] - 1]["nodes"])
            column = lambda clo: clo[0] == lo[0] and clo[1] == lo[1]
            if not (lo[2] == 0 and hi[2] == 0 and f["cells"][0] == below[n]):
                errors.append("pig %d: face %d of the zone %r" % (algo, n + 1, f))
            if not (column(blo) and bhi[2] == 1.0 and column(alo) and alo[2] == 1.0):
                errors.append("pig %d: entry %d: below %r..%r, above %r..%r at %r"
                              % (algo, n + 1, blo, bhi, alo, ahi, lo))
    return errors[:10]


def main():
    casebuild, work = sys.argv[1], sys.argv[2]
    errors = []
    for name, want in FIXTURES.items():
        for text in (False, True):
            errors += check(name, want, work, casebuild, text)
    errors += check_obstacle(work, casebuild)
    errors += check_cutsphere(work, casebuild)
    errors += check_thincolumn(work, casebuild)
    errors += check_pig(work, casebuild)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
