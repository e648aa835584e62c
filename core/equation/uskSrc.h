// The volume sources of the equation being assembled on the unstructured grid. uskAddSources
// walks the source table (VSource) in order and applies each entry of the current variable over
// the cells of its zone; every source, and every boundary term, ends in uskAddCellSource, which
// adds one linearised source Sp·(PHIref − φ) + Su at the current cell in correction form.
//
// The kinds are those of the conditions (stkBCKindOf, core/case/acSources.h): -1 holds the cell
// at Value with the coefficient 1e20, -2 is the explicit source itself, -3 couples Value to the
// zone's inflowing mass, -6 takes Value per unit mass of it, any other Coef is linear. A Value
// that is the cell-value marker (stkBCIsSame) stands for the cell's own value.
//
// The weight of a cell: its volume (zone 0 and cell lists), 1 (a point: its Coef and Value are
// totals), the face area (face lists), each times the phase factor (uskPhaseFactor).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/uskSrcState.h"

namespace hc {

struct HcContext;
struct TSourceEntry;

// At the current cell: force-split mode, for a velocity component, c = 0 and b = Su
// (explicitOnly) or c = Sp and b = Sp·PHIref + Su into ForceMINUS and ForcePLUS, other
// variables nothing; explicitOnly Rp += Su; else Sp into the component's SourceMINUS (a
// velocity) or Ap, Rp += Sp·(PHIref − φ) + Su. |what Rp received| goes to the term sum.
inline void uskAddCellSource(HcContext& c, bool explicitOnly, double Sp, double PHIref, double Su) {
  UskSrcState& s = c.usrc;
  const std::int32_t P = s.cell;
  if (s.ForceSplit) {
    if (!s.isVel) return;
    const std::size_t d = static_cast<std::size_t>(ax(s.vel));
    const double cf = explicitOnly ? 0.0 : Sp;
    const double b = explicitOnly ? Su : Sp * PHIref + Su;
    if (s.ForceMINUS[d]) s.ForceMINUS[d](P) += cf;
    if (s.ForcePLUS[d]) s.ForcePLUS[d](P) += b;
    return;
  }
  double add = Su;
  if (!explicitOnly) {
    if (s.isVel) {
      s.SourceMINUS[static_cast<std::size_t>(ax(s.vel))](P) += Sp;
    } else {
      s.sys.Ap(P) += Sp;
    }
    add = Sp * (PHIref - c.fields.usF8(P, s.iphi)) + Su;
  }
  s.sys.Rp(P) += add;
  c.res.CurRefTotRes += std::abs(add);
}

// All sources of the current variable (c.solve) into the coefficient set of its phase.
void uskAddSources(HcContext& c);

// mode 1: the current variable as it is; any other mode with iphi ≠ 0: iphi current, with its
// phase's cell and face lists, phase mode and coefficient set of the work arrays (Phase 0 the
// flow set, mode 0; 1 and 6 mode 0, set unchanged; 5 the structure set, mode 2; 2 to 4 the flow
// set, mode 1).
void uskSetSourcePHI(HcContext& c, int mode, std::int32_t iphi);

// The phase factor of the current cell: its porosity in phase mode 1, 1 − porosity in mode 2
// (0 when negative or NaN), else 1.
double uskPhaseFactor(const HcContext& c);

// Value and Coef of entry e: a constant once, else per cell of the current zone into clAUX
// column 3 (uskCacheSourceValue) or 2 (uskCacheSourceCoef).
void uskPrepSourceVariants(HcContext& c, const TSourceEntry& e);
void uskCacheSourceValue(HcContext& c, const TSourceEntry& e);
void uskCacheSourceCoef(HcContext& c, const TSourceEntry& e);

// The model sources of the current variable: a velocity component its momentum sources and the
// contact friction (core/equation/uskMomSrc.h); the wall distance's source and the TG-TS
// exchange are named stops until their models exist.
void uskAddModelSources(HcContext& c);

// The appliers at the current cell of weight w.
void uskSrcGeneral(HcContext& c, double w);
// TG without species: as uskSrcGeneral, the inflowing mass carrying the cell's CpG and the
// entry's first DH coefficient; kind -6 stops (Solver 118 with the variable's name).
void uskSrcTemp(HcContext& c, double w);
// VOF: kind -3 only (else Solver 150).
void uskSrcVOF(HcContext& c, double w);

// applier(w) for each cell of the current zone in the current phase, the cell (and for face
// lists the face) current: zone 0 the own cells of the phase list and a cell list, weight
// factor·volume; a point its one cell, weight factor; boundary faces their cells, inner-face
// lists the POS cell of a positive entry and the NEG cell of a negative one, weight
// factor·area.
template <class F>
void uskForEachSourceCell(HcContext& c, F&& applier) {
  UskSrcState& s = c.usrc;
  const UskGrid& g = c.ugrid.grid;
  // Whether a cell lies in the current phase.
  std::vector<char> in;
  if (s.PhaseMode != 0 && s.zone != 0) {
    in.assign(static_cast<std::size_t>(g.IpCVL + 1), 0);
    uskForOwnCells(uskCellList(c.ugrid, s.PhaseMode == 1 ? kUskPhaseFlow : kUskPhaseStruct),
                   g.IsCVL, [&](std::int32_t k) { in[static_cast<std::size_t>(k)] = 1; });
  }
  const auto at = [&](std::int32_t cell, std::int32_t face, double measure) {
    if (cell < g.IsCVF || cell > g.IsCVL) return;
    if (!in.empty() && in[static_cast<std::size_t>(cell)] == 0) return;
    s.cell = cell;
    s.face = face;
    applier(uskPhaseFactor(c) * measure);
  };
  if (s.zone == 0) {
    uskForOwnCells(c.ugrid.PhaseCells, g.IsCVL,
                   [&](std::int32_t k) { at(k, 0, g.cells(k).Volume); });
  } else {
    const TPatch& p = c.cas.Patches(s.zone);
    if (p.Type == 1) {
      for (std::int32_t k = 0; k < p.NoCells; ++k) {
        const std::int32_t cell = p.clLIst[static_cast<std::size_t>(k)];
        at(cell, 0, g.cells(cell).Volume);
      }
    } else if (p.Type == 3) {
      if (p.NoCells > 0) at(p.clLIst[0], 0, 1.0);
    } else if (p.Type == 4) {
      for (std::int32_t k = 0; k < p.NoFaces; ++k) {
        const std::int32_t f = p.fcLIst[static_cast<std::size_t>(k)];
        at(g.facebs(f).Cell, f, g.facebs(f).Area);
      }
    } else {
      for (std::int32_t k = 0; k < p.NoFaces; ++k) {
        const std::int32_t h = p.fcLIst[static_cast<std::size_t>(k)];
        const std::int32_t f = h < 0 ? -h : h;
        at(h > 0 ? g.posCell(f) : g.negCell(f), f, g.facexyz(f).Area);
      }
    }
  }
  s.cell = 0;
  s.face = 0;
}

}  // namespace hc
