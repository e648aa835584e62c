# Writes a sphere of unit radius as a binary STL file: nseg segments around the Z axis and
# nring rings from pole to pole, every triangle's corners counter-clockwise seen from outside.
# Usage: python3 make_sphere.py <nseg> <nring> <file.stl>
import math
import struct
import sys

nseg, nring, name = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]


def point(i, j):
    t, f = math.pi * j / nring, 2 * math.pi * i / nseg
    return (math.sin(t) * math.cos(f), math.sin(t) * math.sin(f), math.cos(t))


triangles = []
for j in range(nring):
    for i in range(nseg):
        a, b, c, d = point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)
        if j != 0:
            triangles.append((a, c, b))
        if j != nring - 1:
            triangles.append((a, d, c))

with open(name, "wb") as out:
    out.write(b"sphere of unit radius".ljust(80, b" "))
    out.write(struct.pack("<I", len(triangles)))
    for a, b, c in triangles:
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        s = math.sqrt(sum(x * x for x in n))
        out.write(struct.pack("<12fH", *(x / s for x in n), *a, *b, *c, 0))
