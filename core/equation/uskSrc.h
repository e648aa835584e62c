// The volume sources of the equation being assembled on the unstructured grid. uskAddSources
// walks the source table (VSource) in order and applies each entry of the current variable over
// the cells of its zone; every source, and every boundary term, ends in uskAddCellSource, which
// adds one linearised source Sp·(PHIref − φ) + Su at a cell in correction form. The walks hand
// each applier the position {cell, face, pos} (UskPos) as an argument.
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

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/case/acSources.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/stkHeat.h"
#include "core/equation/uskSrcState.h"

namespace hc {

struct HcContext;
struct TSourceEntry;

// At cell P: force-split mode, for a velocity component, c = 0 and b = Su
// (explicitOnly) or c = Sp and b = Sp·PHIref + Su into ForceMINUS and ForcePLUS, other
// variables nothing; explicitOnly Rp += Su; else Sp into the component's SourceMINUS (a
// velocity) or Ap, Rp += Sp·(PHIref − φ) + Su. |what Rp received| goes to the term sum.
//
// The routine's one body takes the kit of what it writes, made from the current variable's
// state once for a loop of cells, and adds |what Rp received| to term (the context form: the
// source norm c.res.CurRefTotRes).
struct UskCellSourceKit {
  bool ForceSplit = false, isVel = false;
  UskView<double> diag, Rp;  // Ap, or the velocity component's SourceMINUS
  UskView<double> ForceMINUS, ForcePLUS;
  UskView<const double> phi;
};
inline UskCellSourceKit uskCellSourceKit(const UskSrcState& s) {
  UskCellSourceKit k;
  k.ForceSplit = s.ForceSplit;
  k.isVel = s.isVel;
  const std::size_t d = static_cast<std::size_t>(ax(s.vel));
  k.diag = s.isVel ? s.SourceMINUS[d] : s.sys.Ap;
  k.Rp = s.sys.Rp;
  if (s.isVel) {
    k.ForceMINUS = s.ForceMINUS[d];
    k.ForcePLUS = s.ForcePLUS[d];
  }
  k.phi = s.phi;
  return k;
}
inline void uskAddCellSource(const UskCellSourceKit& k, std::int32_t P, bool explicitOnly,
                             double Sp, double PHIref, double Su, double& term) {
  if (k.ForceSplit) {
    if (!k.isVel) return;
    if (k.ForceMINUS) k.ForceMINUS(P) += explicitOnly ? 0.0 : Sp;
    if (k.ForcePLUS) k.ForcePLUS(P) += explicitOnly ? Su : Sp * PHIref + Su;
    return;
  }
  double add = Su;
  if (!explicitOnly) {
    add = Sp * (PHIref - k.phi(P)) + Su;
    k.diag(P) += Sp;
  }
  k.Rp(P) += add;
  term += std::abs(add);
}

// All sources of the current variable (c.solve) into the coefficient set of its phase.
void uskAddSources(HcContext& c);

// mode 1: the current variable as it is; any other mode with iphi ≠ 0: iphi current, with its
// phase's cell and face lists, phase mode and coefficient set of the work arrays (Phase 0 the
// flow set, mode 0; 1 and 6 mode 0, set unchanged; 5 the structure set, mode 2; 2 to 4 the flow
// set, mode 1).
void uskSetSourcePHI(HcContext& c, int mode, std::int32_t iphi);

// The phase factor of cell k (acPhaseWeight, core/equation/acBCTerm.h): its porosity in phase
// mode 1, 1 − porosity in mode 2 (0 when negative or NaN), else 1; 1 without the porosity
// array.
inline double uskPhaseFactor(const UskSrcState& s, std::int32_t k) {
  return acPhaseWeight(s.PhaseMode, s.porous ? &s.porous(k) : nullptr);
}

// Value and Coef of entry e: a constant once, else per cell of the current zone into clAUX
// column 3 (uskCacheSourceValue) or 2 (uskCacheSourceCoef).
void uskPrepSourceVariants(HcContext& c, const TSourceEntry& e);
void uskCacheSourceValue(HcContext& c, const TSourceEntry& e);
void uskCacheSourceCoef(HcContext& c, const TSourceEntry& e);

// The model sources of the current variable, by variable: WDIS the wall distance's source
// (still to come: Solver 420 naming it); a velocity component its momentum sources, with
// porous models the porous resistance, and the contact friction (core/equation/uskMomSrc.h);
// PF the porous mass source; TG and HG the heat sources (core/equation/uskHeatSrc.h), TG then
// the porous heat exchange and with TS the structure's conductivities and the exchange through
// the contact faces, coupled (uskAddFSHeatLinks) or as sources (uskAddFSHeatSource) by
// IsCoupledSolveTGS; TS nothing; a species its porous source (core/equation/uskPorousSrc.h)
// and its thermo- and barodiffusion (core/equation/uskThermoDiff.h); last the term models of the
// model interface (uskAddTermModels).
void uskAddModelSources(HcContext& c);

// The body-force step of the face-balanced body forces: the term models that add to a velocity
// component, asked in force-split mode for its forces into the body-force sums of the flow
// cells (the current phase list).
void uskAddTermModelForces(HcContext& c);

// Whether the wall functions give the flow's conductance at walls and contact faces in this
// sweep: the turbulence transport is active (past SweepBeforeKE) and the wall-function map
// exists.
bool uskWallFunctionsOn(const HcContext& c);

// TG with TS, per fluid/structure contact face with flow cell F and structure cell S: the
// conductance C = K_F·K_S/(K_F + K_S + 1e-40)·area·Porous(F) and the interface temperature.
// K_F: as sources in a laminar free-surface run, or with wall functions, the wall model's
// coefficient of TG (the free surface's mixture conductance, the wall functions') over dn_F;
// else clGamG(F)/dn_F. K_S the
// structure conductivity over dn_S (dn the distance of the centre from the face plane), and
// the interface temperature (K_F·TG + K_S·TS)/(K_F + K_S + 1e-40) into usTG_FS; K_S takes the
// conductivity of the axis of the largest normal component on both paths. As sources: F's TG
// equation the sink C toward TS(S), and the structure set ApS(S) += C, RpS(S) += C·(TG − TS).
// Coupled: the face a link of the one system (AposG = AnegG = C) and both cells the same
// exchange in their sets.
void uskAddFSHeatSource(HcContext& c);
void uskAddFSHeatLinks(HcContext& c);

// The temperature of inner face `face` between flow cell F and structure cell S (CycFlags bit 0
// set: F is POS), for the turbulence wall treatment: (I·TG(F) + J·TS(S))/(I + J) with
// I = t/dn_F, t the wall model's face coefficient of the current variable at F (the cell's
// clGamG without one), and J = clGamSX(S)/dn_S; 0 for a face past the process's faces or not a
// contact face.
float uskInterfaceTemp(HcContext& c, std::int32_t face);

// Stores code, i, r1, r2 into the model exchange block (c.usrc.call), calls proc and returns
// the block's two results in out1 and out2.
void uskCallModelProc(HcContext& c, void (*proc)(HcContext&), std::int32_t code, std::int32_t i,
                      double r1, double r2, double& out1, double& out2);

// What the general applier reads of the current variable and entry, taken once for a loop of
// cells (uskSrcKit): where the sources go, Value and Coef (constants, or per cell in clAUX
// columns 3 and 2), the paired mass rate (clAUX column 1; null unpaired), the density (null:
// 1), the residual-only mode.
struct UskSrcKit {
  UskCellSourceKit add;
  UskView<const float> value, coef, mass, rho;
  float ConstValue = 0, ConstCoef = 0;
  StkBCKind ConstKind = StkBCKind::BC_LINEAR;
  bool ConstSame = false, ResidualOnly = false;
};
UskSrcKit uskSrcKit(const UskSrcState& s, const AcUskModelArrays& m);

// What the heat the inflowing mass of a temperature condition or source carries at a cell reads
// (one fluid): the heat capacity CpG (null: 1); while the specific heats vary, the stored
// enthalpy HHG (null: CpG·TG) and the enthalpy secant towards Value by the structured rule
// stkUsesEnthalpySecant, from the flow material of the cell, the enthalpy slots of the
// materials and DELTMIN; the reference enthalpy H0.
struct UskHeatFlowKit {
  UskView<const float> CpG, HHG;
  UskView<const std::int8_t> mat;
  const std::array<i32, 8>* HgId = nullptr;  // element m − 1 for flow material m
  i32 NoHgId = 0;
  double DELTMIN = 0, H0 = 0;
  double cp(i32 cell) const { return CpG ? double{CpG(cell)} : 1.0; }
  // Whether the heat capacity of cell `cell` towards a state dT colder is the secant, for which
  // the walk evaluates the enthalpy of the cell's material at Value.
  bool secant(i32 cell, double dT) const {
    return HHG &&
           stkUsesEnthalpySecant(true, stkHasEnthalpy(HgId, NoHgId, mat(cell), 1), dT, DELTMIN);
  }
  // The heat capacity of cell `cell` (value phi) towards Value Val, HVal the enthalpy of its
  // material at Val where the secant applies.
  double heatCapacity(i32 cell, double phi, double Val, double HVal) const {
    const double dT = phi - Val;
    return secant(cell, dT) ? (double{HHG(cell)} - HVal) / dT : cp(cell);
  }
  // The enthalpy of cell `cell` of value phi from the reference enthalpy.
  double enthalpy(i32 cell, double phi) const {
    return (HHG ? double{HHG(cell)} : cp(cell) * phi) + H0;
  }
};
// constCP: the specific heats are constant (the flow-property update found them so).
UskHeatFlowKit uskHeatFlowKit(const AcUskModelArrays& m, const UskGrid& g, const AcCase& cas,
                              bool constCP);

// The species sums of the temperature condition or source at each cell (clAUX columns 4 to 6):
// Σ c·q+, Σ h·q, Σ DH·q+.
struct UskSpeciesSums {
  UskView<const float> cm, Hm, Q;
};
UskSpeciesSums uskSpeciesSums(AcUskModelArrays& m);

// The appliers at cell q.cell of weight w.
// Any variable but PF, VOF and TG, on its kit alone: |what Rp received| added to term.
void uskSrcGeneral(const UskSrcKit& k, const UskPos& q, double w, double& term);
// uskSrcGeneral over every cell of the current zone, its kit made once.
void uskSrcGeneralZone(HcContext& c);
// TG without species on the entry's kit with the heat of the mass of the pairing and the
// entry's first DH coefficient: as uskSrcGeneral, the inflowing mass carrying the heat
// capacity and DH, a fixed source less the enthalpy the mass takes out. Kind -6 adds nothing
// and returns false: the walk stops with Solver 118 naming the variable. On a zone of faces
// between flow and structure with TS, uskAddSources splits each face: its flow cell takes the
// source toward TS of the structure cell, whose right-hand side RpS takes the opposite of what
// the flow cell received.
struct UskSrcTempKit {
  UskSrcKit src;
  UskHeatFlowKit heat;
  double DH = 0;
};
// HVal: the enthalpy of the cell's material at Value where the secant applies (the walk
// evaluates it).
bool uskSrcTemp(const UskSrcTempKit& k, const UskPos& q, double w, double HVal, double& term);
// TG with species: the same with the species sums of the cell in place of the one fluid's
// heat (a negative Σ c·q+ counts as 0).
struct UskSrcTempConcKit {
  UskSrcKit src;
  UskSpeciesSums sums;
};
bool uskSrcTempConc(const UskSrcTempConcKit& k, const UskPos& q, double w, double& term);
// The sums of species `species` (its slot) with DH coefficient DHs of the TG source over the
// current zone, the species current with its entry's variants evaluated: its rate F per unit
// weight (kind -1 0, -2 Value, -3 (Value − φ)·a+ + a·φ, -6 that with Value·a/ρ, any other Coef
// (Value − φ)·(Coef + a+) + a·φ) added to the sums as the structured twin adds them.
void uskSumSpeciesSourceFlux(HcContext& c, std::int32_t species, double DHs);
// VOF on the entry's kit with the densities of the liquid and the gas, kind -3 only: the
// volume the inflowing mass brings of the VOF phase into Rp (|what Rp received| added to term
// but in the residual-only mode). Any other kind adds nothing and returns false: the walk
// stops with Solver 150.
struct UskSrcVOFKit {
  UskSrcKit src;
  float DensFLU = 0, DensGAS = 0;
};
bool uskSrcVOF(const UskSrcVOFKit& k, const UskPos& q, double w, double& term);

// fn(cell, face, w) for each cell of the current zone in the current phase, face 0 but for face
// lists: zone 0 the own cells of the phase list and a cell list, weight factor·volume; a point
// its one cell, weight factor; boundary faces their cells, inner-face lists the POS cell of a
// positive entry and the NEG cell of a negative one, weight factor·area.
template <class F>
[[gnu::always_inline]] inline void uskForEachZoneCell(HcContext& c, F&& fn) {
  const UskSrcState& s = c.usrc;
  const UskGrid& g = c.ugrid.grid;
  const AcPhaseMode mode = s.PhaseMode;
  const UskView<const float> por = s.porous;
  const auto factor = [&](std::int32_t cell) {
    return acPhaseWeight(mode, por ? &por(cell) : nullptr);
  };
  if (s.zone == 0) {
    const UskListView l = c.ugrid.PhaseCells;
    const std::int32_t n = l.size(), last = g.IsCVL;
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t k = l.at(i);
      if (k <= last) fn(k, 0, factor(k) * g.cells(k).Volume);
    }
    return;
  }
  // Whether a cell lies in the current phase.
  std::vector<char>& in = c.usrc.zoneIn;
  if (mode != AcPhaseMode::All) {
    in.assign(static_cast<std::size_t>(g.IpCVL + 1), 0);
    uskForOwnCells(
        uskCellList(c.ugrid, mode == AcPhaseMode::Flow ? kUskPhaseFlow : kUskPhaseStruct), g.IsCVL,
        [&](std::int32_t k) { in[static_cast<std::size_t>(k)] = 1; });
  }
  const auto at = [&](std::int32_t cell, std::int32_t face, double measure) {
    if (cell < g.IsCVF || cell > g.IsCVL) return;
    if (mode != AcPhaseMode::All && in[static_cast<std::size_t>(cell)] == 0) return;
    fn(cell, face, factor(cell) * measure);
  };
  const TPatch& p = c.cas.Patches(s.zone);
  if (p.Type == cf::kObjVolume) {
    for (std::int32_t k = 0; k < p.NoCells; ++k) {
      const std::int32_t cell = p.clLIst[static_cast<std::size_t>(k)];
      at(cell, 0, g.cells(cell).Volume);
    }
  } else if (p.Type == cf::kObjPoint) {
    if (p.NoCells > 0) at(p.clLIst[0], 0, 1.0);
  } else if (p.Type == cf::kObjBS) {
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

// applier(q, w) for each cell of the current zone (uskForEachZoneCell) at position q (its cell
// and face; pos 0).
template <class F>
void uskForEachSourceCell(HcContext& c, F&& applier) {
  uskForEachZoneCell(c, [&](std::int32_t cell, std::int32_t face, double w) {
    applier(UskPos{cell, face, 0}, w);
  });
}

}  // namespace hc
