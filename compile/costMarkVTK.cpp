#include "compile/costMarkVTK.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "ftools/atString.h"
#include "ftools/atVTK.h"

namespace co {

namespace {

using Nodes = cf::Array3<std::int32_t>;

constexpr std::size_t kFileNameChars = 256;

// Node offsets of the corners of a cell, in the order of a VTK hexahedron.
constexpr int kCellCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The faces of a cell in the order they are written (E, W, N, S, H, L) with the node offsets
// of their corners.
struct FaceCorners {
  int dir;
  int corner[4][3];
};
constexpr FaceCorners kFaces[6] = {
    {cf::kFaceE, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}},
    {cf::kFaceW, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
    {cf::kFaceN, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
    {cf::kFaceS, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
    {cf::kFaceH, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}},
    {cf::kFaceL, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
};

// stvertex: a counter per node of the inner cells.
Nodes allocnodes(CoDiag& d, const CostGrid& g) {
  try {
    return Nodes({1, 1, 1}, {g.ixL - g.ixF + 2, g.iyL - g.iyF + 2, g.izL - g.izF + 2});
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 68) + " stVertex");
  }
  return {};
}

// One value per written cell or face; message 68 with the label when it cannot be had.
std::vector<float> allocphi(CoDiag& d, std::int32_t n, std::string_view label) {
  try {
    return std::vector<float>(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 68) + std::string(label));
  }
  return {};
}

// Every node used gets the next number in the order k, j, i; returns the count.
std::int32_t numbernodes(Nodes& v) {
  std::int32_t n = 0;
  for (std::int32_t& x : v.span())
    if (x != 0) x = ++n;
  return n;
}

// The node numbers of the corners, offsets from node (i, j, k).
template <std::size_t N>
std::array<std::int32_t, N> cornernodes(const Nodes& v, std::int32_t i, std::int32_t j,
                                        std::int32_t k, const int (&off)[N][3]) {
  std::array<std::int32_t, N> out{};
  for (std::size_t c = 0; c < N; ++c) out[c] = v(i + off[c][0], j + off[c][1], k + off[c][2]);
  return out;
}

template <std::size_t N>
void countcorners(Nodes& v, std::int32_t i, std::int32_t j, std::int32_t k,
                  const int (&off)[N][3]) {
  for (std::size_t c = 0; c < N; ++c) ++v(i + off[c][0], j + off[c][1], k + off[c][2]);
}

// The file's name from the result-file prefix; its line in the listing and on the console.
std::string vtkname(CoDiag& d, const CoMainSet& m, std::string_view suffix) {
  const std::string name = coCut(ft::trimr(m.prefix) + std::string(suffix), kFileNameChars);
  coPrintLine(d, coJoin({" ", coMsg(d, 100), " ", name}), true);
  return name;
}

// The numbered nodes in their order; a cylindrical grid's nodes (radius, angle, axial) turned
// into Cartesian coordinates.
void writepoints(ft::VtkWriter& vtk, const CostGrid& g, const Nodes& v) {
  for (std::int32_t k = 1; k <= v.hi(2); ++k)
    for (std::int32_t j = 1; j <= v.hi(1); ++j)
      for (std::int32_t i = 1; i <= v.hi(0); ++i) {
        if (v(i, j, k) == 0) continue;
        float X = 0, Y = 0, Z = 0;
        cf::stkCellHighFaceXYZ(g, i, j, k, X, Y, Z);
        if (!g.cartesian()) {
          if (g.NY == 1 && j == 2) Y = kVtkSectorAngle;
          const float r = X;
          X = r * std::cos(Y);
          Y = r * std::sin(Y);
        }
        ft::ataddpointvtk(vtk, X, Y, Z);
      }
}

// Calls f(i, j, k) with the low-corner node of every inner cell that is not empty, in the
// order iz, iy, ix (ix fastest).
template <class F>
void forcells(const CostGrid& g, F f) {
  for (std::int32_t iz = g.izF; iz <= g.izL; ++iz)
    for (std::int32_t iy = g.iyF; iy <= g.iyL; ++iy)
      for (std::int32_t ix = g.ixF; ix <= g.ixL; ++ix) {
        if (cf::stkIsEmptyCV(g, ix, iy, iz)) continue;
        std::int32_t i = 0, j = 0, k = 0;
        cf::stkCellToPhysIndex(g, ix, iy, iz, i, j, k);
        f(ix, iy, iz, i, j, k);
      }
}

// Calls f(object number, i, j, k, face) for every face of the objects drawn, each with the
// low-corner node of its cell: the active objects of kinds BS, Surface, FS-face and SS-face in
// table order, their cells in the order iz, iy, ix, the faces of a cell in the order E, W, N,
// S, H, L.
template <class F>
void forfaces(const CostGrid& g, const CoObjects& o, F f) {
  for (std::size_t n = 0; n < o.list.size(); ++n) {
    const CoObject& ob = o.list[n];
    const bool drawn = ob.Kind == cf::kObjBS || ob.Kind == cf::kObjSurface ||
                       ob.Kind == cf::kObjFSFace || ob.Kind == cf::kObjSSFace;
    if (ob.IsActive == 0 || !drawn) continue;
    for (std::int32_t iz = ob.izF; iz <= ob.izL; ++iz)
      for (std::int32_t iy = ob.iyF; iy <= ob.iyL; ++iy)
        for (std::int32_t ix = ob.ixF; ix <= ob.ixL; ++ix) {
          const std::int16_t word = ob.word(ix, iy, iz);
          if ((word & cf::kObjFaceBits) == 0) continue;
          std::int32_t i = 0, j = 0, k = 0;
          cf::stkCellToPhysIndex(g, ix, iy, iz, i, j, k);
          for (const FaceCorners& face : kFaces)
            if ((word & cf::objFaceBit(face.dir)) != 0) f(static_cast<int>(n + 1), i, j, k, face);
        }
  }
}

}  // namespace

bool coOpenVtk(CoDiag& d, ft::VtkWriter& vtk, const std::string& name, const std::string& title,
               std::int32_t npoints, std::int32_t ncells, int kind, bool binary) {
  vtk.keeptemp = true;  // put in place with the compiled case
  if (ft::atopenvtk(vtk, name, title, npoints, ncells, kind, binary ? ft::kVtkBinary : 1))
    return true;
  coReportError(d, coMsg(d, 76) + coQuoted(name), CoSeverity::Warning);
  return false;
}

void coCloseVtk(CoDiag& d, ft::VtkWriter& vtk, const std::string& name) {
  if (!ft::atclosevtk(vtk) || !coAddOutput(d, vtk.filename))
    coReportError(d, coMsg(d, 76) + coQuoted(name), CoSeverity::Warning);
}

void costWriteCellsVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, bool binary) {
  Nodes v = allocnodes(d, g);
  std::int32_t ncells = 0;
  forcells(g, [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t i, std::int32_t j,
                  std::int32_t k) {
    ++ncells;
    countcorners(v, i, j, k, kCellCorners);
  });
  const std::int32_t npoints = numbernodes(v);
  const std::string name = vtkname(d, m, "_cells.vtk");
  ft::VtkWriter vtk;
  if (!coOpenVtk(d, vtk, name, coJoin({"Cells of ", ft::trimr(m.prefix)}), npoints, ncells,
                 ft::kVtkHexahedra, binary))
    return;
  writepoints(vtk, g, v);
  ft::atbegincellsvtk(vtk);
  forcells(g,
           [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t i, std::int32_t j,
               std::int32_t k) { ft::ataddcellvtk(vtk, cornernodes(v, i, j, k, kCellCorners)); });
  ft::atcelltypesvtk(vtk);
  v.release();
  std::vector<float> phi = allocphi(d, ncells, " VTK.CElls");
  const struct {
    const char* name;
    const cf::Array3<std::int8_t>& field;
  } fields[] = {{"MatF", g.MatF}, {"MatS", g.MatS}, {"ModelFS", g.ModelFS}};
  for (const auto& f : fields) {
    std::size_t c = 0;
    bool any = false;
    forcells(g, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int32_t, std::int32_t,
                    std::int32_t) {
      phi[c] = static_cast<float>(f.field(ix, iy, iz));
      any = any || phi[c] != 0;
      ++c;
    });
    if (any) ft::atscalarvtk(vtk, f.name, phi, ft::kVtkCellData);
  }
  coCloseVtk(d, vtk, name);
}

void costWriteObjFacesVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, const CoObjects& o,
                          bool binary) {
  Nodes v = allocnodes(d, g);
  std::int32_t nfaces = 0;
  forfaces(g, o, [&](int, std::int32_t i, std::int32_t j, std::int32_t k, const FaceCorners& f) {
    ++nfaces;
    countcorners(v, i, j, k, f.corner);
  });
  const std::int32_t npoints = numbernodes(v);
  const std::string name = vtkname(d, m, "_obj_faces.vtk");
  ft::VtkWriter vtk;
  if (!coOpenVtk(d, vtk, name, "Patches Faces", npoints, nfaces, ft::kVtkQuads, binary)) return;
  writepoints(vtk, g, v);
  ft::atbegincellsvtk(vtk);
  std::vector<float> phi = allocphi(d, nfaces, " VTK.Faces");
  std::size_t c = 0;
  forfaces(g, o, [&](int n, std::int32_t i, std::int32_t j, std::int32_t k, const FaceCorners& f) {
    ft::ataddcellvtk(vtk, cornernodes(v, i, j, k, f.corner));
    phi[c++] = static_cast<float>(n);
  });
  ft::atcelltypesvtk(vtk);
  ft::atscalarvtk(vtk, "PatchID", phi, ft::kVtkCellData);
  coCloseVtk(d, vtk, name);
}

}  // namespace co
