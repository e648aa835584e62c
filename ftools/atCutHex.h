// Cut-hexahedron codes.
//
// A Cartesian cell cut by a surface keeps part of its hexahedron; its vertices (at most ten,
// at most twelve in a code) are each one of the 20 points of a quadratic hexahedron, numbered
// from 1 in VTK order:
//   corners 1 (x0,y0,z0), 2 (x1,y0,z0), 3 (x1,y1,z0), 4 (x0,y1,z0), 5-8 the same at z1;
//   edge points 9: 1-2, 10: 2-3, 11: 3-4, 12: 4-1, 13: 5-6, 14: 6-7, 15: 7-8, 16: 8-5,
//               17: 1-5, 18: 2-6, 19: 3-7, 20: 4-8.
// The cut code packs the point number of vertex k into field k: fields 1-6 in bits
// 5(k-1) .. 5(k-1)+4 of the first word, fields 7-12 in bits 5(k-7) .. 5(k-7)+4 of the second;
// a field 0 ends the vertex list. The caller keeps the vertex coordinates (or node numbers) in
// the same order as the fields.
//
// All routines work on fixed-size local tables and allocate nothing.
#pragma once

#include <array>
#include <cstdint>

namespace ft {

using CutCode = std::array<std::int32_t, 2>;

// Face table of a cut cell: row f (0-based f = face - 1) holds the count, then up to 6 vertex
// positions (1 .. n). Rows 1-6 are the hexahedron faces x0, x1, y0, y1, z0, z1; row 7 the cut
// face. A count of 0 marks an absent face.
using CutFaces = std::array<std::array<int, 7>, 7>;

// Field k (1-12) of the code; 0 for a k outside 1-12.
int cutcodeget(const CutCode& code, int k);
// Stores the low 5 bits of value in field k (1-12); the other fields stay. A k outside 1-12
// leaves the code unchanged.
void cutcodeset(CutCode& code, int k, int value);

// Faces of the cut cell whose first n code fields are its vertices.
void cuthexfaces(int n, const CutCode& code, CutFaces& faces);

// For each hexahedron point 1-20 (result index 0-19) the low 32 bits of the value of the
// vertex that stands for it; values holds the vertices' values (at most 10) in code order.
// A code without any vertex gives 20 zeros.
std::array<std::int32_t, 20> cuthexnodes(const std::int64_t* values, const CutCode& code);

// Volume of the cut cell with n vertices (single-precision points, in code order).
float volcutcell(int n, const float* points, const CutCode& code);
// Area of face f (1-7) of the cut cell; 0 for an absent face or an f outside 1-7.
float areacutface(int f, int n, const float* points, const CutCode& code);

}  // namespace ft
