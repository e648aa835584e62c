// The unstructured grid's benchmark cases: a unit box of n base cells along each axis with one
// closed body of the bumpy surface.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "bench/bumpysurface.h"
#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "compile/cousCELL.h"
#include "compile/cousGEO.h"
#include "compile/cousREFI.h"

namespace bench {

// The base grid of [0, 1]^3 with n base cells along each axis.
inline void unitbox(co::CoDiag& d, const co::CousGridKeys& keys, std::int32_t n,
                    co::CousBaseGrid& g) {
  for (co::CoAxisZones* z : {&g.zoneX, &g.zoneY, &g.zoneZ}) {
    co::CoGridZone zn;
    zn.length = 1;
    zn.cells = n;
    zn.param = 1;
    zn.kind = co::kZoneGeometric;
    z->zones.push_back(zn);
  }
  g.NXb = g.NYb = g.NZb = n;
  co::cousCreateBaseGrid(d, keys, false, g);
}

// A 3DBody patch of the given type whose bumpy surface (nt rings, np sectors; bump 0 a sphere)
// is fitted into the cube from `lo` with the edge `size`.
inline co::CoPatch bodypatch(co::CoPatchType type, float lo, float size, int nt, int np,
                             double bump = 0.1) {
  co::CoPatch b;
  b.Name = "body";
  b.Type = type;
  b.Shape = co::CoPatchShape::Body3D;
  co::coSetPatchBox(b, lo, size, lo, size, lo, size);
  b.Triangles = bumpysurface(nt, np, bump);
  co::coFitSurface(b.Triangles, {{lo, lo, lo}, {size, size, size}, false}, b.Volume, b.Area);
  b.NoElement = static_cast<std::int32_t>(b.Triangles.size());
  return b;
}

// Times of consecutive steps: each call notes in the next entry of `seconds` the time since the
// previous call (or since the lap counter was made).
template <std::size_t N>
struct Laps {
  std::array<double, N>& seconds;
  std::size_t step = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    seconds.at(step++) = std::chrono::duration<double>(now - last).count();
    last = now;
  }
};

// The cut-grid calls of a grid without cut cells: none does anything.
inline co::CousCutPass nocutpass() {
  return {.coNumberCutCell = [](std::int32_t) {}, .coCollectCutNodes = [] {}};
}
inline co::CousCutFaces nocutgrid() {
  return {.coCountCutCellFaces = [](std::int32_t) {},
          .coMakeCutCellFaces = [](std::int32_t) {},
          .ConvertFaceVertex = [] {},
          .coCutCellNodes = [](std::int32_t, std::int32_t, int) {}};
}

// The sphere case of the cut-grid benchmarks (a Block(Wall) sphere of radius 0.3, about 10^5
// triangles, in the unit box of 8^3 base cells) with the stores of the steps to the
// refinement.
struct SphereCase {
  co::CoDiag d;
  co::CousGridKeys keys;
  co::CousBaseGrid g;
  co::CoPatches p;
  co::CousLevelZones zones;
  co::CousRays r;
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  co::CousNodeKeys k;

  SphereCase(bool IsCUTCELL, int MaxLevel) {
    keys.MaxLevel = MaxLevel;
    keys.IsCUTCELL = IsCUTCELL;
    keys.CriFracEdge = 0.0001f;
    unitbox(d, keys, 8, g);
    p.table = {bodypatch(co::CoPatchType::BlockWall, 0.2f, 0.6f, 160, 320, 0)};
  }
  // The level zones and the rays, moved onto the grid lines on the cut grid.
  void rays() {
    co::cousReadLevelZones(d, {}, keys, g, p, zones);
    co::cousCastRays(d, keys, g, p, 1, "", r);
    if (keys.IsCUTCELL) co::coMoveRayCrossings(d, r, g, keys);
  }
  // The refinement, with its cut pass on the cut grid.
  void refine() {
    const co::CousCutPass cutpass{
        .coNumberCutCell = [&](std::int32_t c) { co::coNumberCutCell(d, false, t, grid, w, c); },
        .coCollectCutNodes = [&] { co::coCollectCutNodes(d, g, t, w.cut.No_CUT_SUMPOINT, k); }};
    co::cousRefineCells(d, keys, g, {}, false, zones, p, r, t, grid, w,
                        keys.IsCUTCELL ? cutpass : nocutpass());
  }
};

// The cells and faces of the box of n^3 whole base cells without objects (numbered along X
// last).
inline void wholecellgrid(co::CoDiag& d, std::int32_t n, co::CousBaseGrid& g, co::CousGrid& grid) {
  co::CousGridKeys keys;
  keys.MaxLevel = 0;
  unitbox(d, keys, n, g);
  co::CoPatches p;
  co::CousRays r;
  co::CousOctree t;
  co::CousRefineState w;
  co::CousCutFaceCounts cc;
  co::CousLevelZones zones;
  co::cousReadLevelZones(d, {}, keys, g, p, zones);
  co::cousCastRays(d, keys, g, p, 1, "", r);
  co::cousRefineCells(d, keys, g, {}, false, zones, p, r, t, grid, w, nocutpass());
  co::cousFreeRays(r);
  co::cousCreateUNCells(d, keys, g, t, grid, nocutgrid());
  co::cousCreateUNFaces(d, keys, g, p, t, grid, cc, nocutgrid());
  co::cousFreeOctree(t);
}

}  // namespace bench
