// The cut pass of the cut grid: every leaf of the octree left open by the rays (medium -999)
// is settled from the crossings of the rays along its twelve edges.
//
// A leaf coarser than the finest level takes the medium beyond its plate object. A finest leaf
// that the rays through it settle takes their medium; otherwise its edge-intersection table is
// filled, one direction at a time, from the rays along its edges: per edge the one crossing of
// an interface (a surface between two media of different kinds) as a fraction of the edge,
// with the media and volume objects on both sides and the crossing object. A leaf that only
// touches surfaces takes the medium the touching surfaces give; a leaf with cut edges is whole
// when at most two edges are cut or a surface lies in one of its faces, and is cut otherwise
// (coCutOneCell), becoming whole again when the cut fails.
//
// Edges of direction d are numbered 1-4 over the rays along d: for X (iy, iz), (iy+1, iz),
// (iy+1, iz+1), (iy, iz+1); for Y the same over (iz, ix); for Z over (ix, iy). A crossing lies
// on an edge [a, b] when a - t < x < b + t, t = 1e-4 |b - a|.
#pragma once

#include <array>
#include <cstdint>

#include "compile/coCutCell2.h"
#include "compile/cousREFI.h"

namespace co {

// The most interface crossings listed per edge.
inline constexpr int kMaxEdgeInterfaces = 9;

// Settles leaf c when its medium is -999 (see above); the counters of open leaves left go to
// w, those of the cut cells to w.cut. The print flag of a cut: without DbgCutCell whether the
// leaf is the debug cell while DbgCellTrace is on, on with DbgAllCutCell, else off and, when
// the cut fails, on for a second try.
void coClassifyCell(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CoPatches& p,
                    CousRays& r, CousOctree& t, CousRefineState& w, std::int32_t c,
                    bool DbgCellTrace);

// Fills the four edges of direction dir of cell (ix, iy, iz) in s.Edges (and s.IsCutFound)
// and, when no interface crossing is known yet, gives the medium, volume object, surface kinds
// and objects of the surfaces that only touch the cell, with the uncertainty u (0 certain,
// 1 uncertain, 2 nothing found: medium -888). Two or more interface crossings on one edge
// leave it uncut ("More Intersections", printed into the debug log with DbgCutCell).
CousRayAnswer coEdgeIntersections(CoCutPass& s, CoDiag& d, const CousGridKeys& keys,
                                  const CousRays& r, const CousBaseGrid& g, std::int32_t ix,
                                  std::int32_t iy, std::int32_t iz, int dir, int& u);

// Whether a cell with cut edges (directions with rays: present) is whole after all: at most
// two cut edges (the most frequent medium of the uncut edges), or all four edges of a
// direction cut at their start (the medium after edge 1) or at their end (the medium before).
// obj is the most frequent crossing object of the cut edges.
bool coWholeCellMedium(const CoCutPass& s, const std::array<bool, 3>& present, std::int16_t& m,
                       std::int16_t& v, std::int16_t& obj);

// Notes an object at the cell: mode 0 as its ObjCross, mode 1 in a free ObjSlot.
inline void coAddCellObject(ARCell& c, std::int16_t obj, int mode) {
  cousNoteObject(c, obj, mode);
}

// ---- reports ------------------------------------------------------------------------------

// The edge table of cell (ix, iy, iz); the edges only without DbgCutCell.
void coPrintCutInfo(CoLines& log, const CutInfo& r, std::int32_t ix, std::int32_t iy,
                    std::int32_t iz, bool DbgCutCell);
// The 20 vertex states: a five-line table with DbgCutCell, a wire-frame drawing without.
void coPrintNodesState(CoLines& log, const CutInfo& r, bool DbgCutCell);
// The vertices of a face (name) or " none!".
void coPrintFaceVertices(CoLines& log, std::string_view name, const std::uint8_t* v, int n);
template <int N>
void coPrintFaceVertices(CoLines& log, std::string_view name, const CoPolygon<N>& p) {
  coPrintFaceVertices(log, name, p.v.data(), p.size());
}

}  // namespace co
