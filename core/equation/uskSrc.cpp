#include "core/equation/uskSrc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "casefile/gridobj.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acScheme.h"
#include "core/case/acSources.h"
#include "core/case/acVariant.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkHeat.h"
#include "core/equation/stkSrc.h"
#include "core/equation/uskBodyForce.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskHeatSrc.h"
#include "core/equation/uskMomSrc.h"
#include "core/equation/uskPIGInlet.h"
#include "core/equation/uskPorousSrc.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskThermoDiff.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskLists.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;
constexpr int kMsgInterfaceSpecies = 462;
// The coefficient that holds a cell at a value: 1e20 in single precision.
constexpr double kHold = static_cast<double>(1.0e20f);

// The species slot of a concentration variable (its place in the list), 0 for any other.
i32 speciesOf(const AcModel& m, i32 iphi) {
  if (!m.IsConc) return 0;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  return 0;
}

// What an applier starts from at a cell: the kind, Value (the marker gives the
// cell's value), Coef, the paired mass rate a and its inflowing part ap, the cell value.
struct SrcValues {
  StkBCKind kind = StkBCKind::BC_LINEAR;
  double Value = 0, Coef = 0, a = 0, ap = 0, phi = 0;
};

using SrcKit = UskSrcKit;

SrcKit srcKit(const HcContext& c) {
  return uskSrcKit(c.usrc, c.marr.u);
}

}  // namespace

UskSrcKit uskSrcKit(const UskSrcState& s, const AcUskModelArrays& m) {
  UskSrcKit k;
  k.add = uskCellSourceKit(s);
  if (!s.IsConstValue) k.value = uskView(m.clAUX, auxColumn(AuxCol::BCValue));
  if (!s.IsConstCoef) k.coef = uskView(m.clAUX, auxColumn(AuxCol::BCCoef));
  if (s.pairPF != 0) k.mass = uskView(m.clAUX, auxColumn(AuxCol::BCMassFlux));
  k.rho = uskView(m.RhoG);
  k.ConstValue = s.ConstValue;
  k.ConstCoef = s.ConstCoef;
  k.ConstKind = s.ConstKind;
  k.ConstSame = s.ConstSame;
  k.ResidualOnly = s.ResidualOnly;
  return k;
}

namespace {

[[gnu::always_inline]] inline SrcValues valuesAt(const SrcKit& k, i32 P) {
  SrcValues v;
  v.phi = k.add.phi(P);
  if (!k.value) {
    v.Value = k.ConstSame ? v.phi : double{k.ConstValue};
  } else {
    v.Value = k.value(P);
    if (stkBCIsSame(v.Value)) v.Value = v.phi;
  }
  if (!k.coef) {
    v.Coef = k.ConstCoef;
    v.kind = k.ConstKind;
  } else {
    v.Coef = k.coef(P);
    v.kind = stkBCKindOf(v.Coef);
  }
  if (k.mass) v.a = k.mass(P);
  v.ap = v.a > 0 ? v.a : 0.0;  // NaN counts as 0
  return v;
}

// The mass rate per unit volume that the zone's PF entry whose variants were evaluated last
// gives at each cell of the zone (what uskAddSourcePF adds as DMASS there, per unit weight),
// into clAUX column 1: the mass a source of another variable in the same zone carries.
void pfMassRates(HcContext& c) {
  SrcKit k = srcKit(c);
  k.add.phi = uskView(std::as_const(c.fields.usF8), c.cas.PhiIdx.IPF);
  k.mass = {};
  const UskView<float> rate = uskView(c.marr.u.clAUX, auxColumn(AuxCol::BCMassFlux));
  uskForEachZoneCell(c, [&](i32 cell, i32, double) {
    const SrcValues v = valuesAt(k, cell);
    rate(cell) = static_cast<float>(acPressTerm(v.kind, v.Value, v.Coef, v.phi, 1.0).DMASS);
  });
}

// What the mass flow of the zone carries at a cell per unit weight (the structured
// twin's StkHeatFlow): cm the coefficient of its inflow, Hm the flux of the cell's own state,
// Q the explicit part of the inflow. Any variable but TG: a+, a·φ and 0.
[[gnu::always_inline]] inline StkHeatFlow plainFlow(const SrcValues& v) {
  return {v.ap, v.a * v.phi, 0.0};
}

// The term of a source of weight w with the flow h it carries: -1 holds the cell at Value with
// 1e20; -2 is explicit, (Value − Hm)·w + Q·w; -3 Sp = cm·w, any other Coef Sp = (Coef + cm)·w,
// each toward ref (Value, or the structure temperature beyond a flow-structure face) with Su =
// Q·w; -6 is -3 with Value·a/ρ. rp is what Rp receives at cell value φ: a negative Sp goes to
// the diagonal as |Sp| and nothing to Rp but Su.
struct SrcTerm {
  bool flux = false, hold = false;
  double Sp = 0, target = 0, Su = 0;
  double Value = 0;  // Value, by-mass turned mass-only
  StkBCKind kind = StkBCKind::BC_LINEAR;
  double rp(double phi) const { return flux || Sp < 0 ? Su : Sp * (target - phi) + Su; }
  // Whether the term exchanges heat through a face (neither held nor explicit).
  bool exchanges() const { return !flux && !hold; }
};

[[gnu::always_inline]] inline SrcTerm termOf(const SrcValues& v, double w, const StkHeatFlow& h,
                                             double rho, const double* ref) {
  SrcTerm t;
  t.kind = v.kind;
  t.Value = v.Value;
  if (v.kind == StkBCKind::BC_BYMASS) {
    t.Value = v.Value * v.a / rho;
    t.kind = StkBCKind::BC_MASSONLY;
  }
  t.target = t.Value;
  if (t.kind == StkBCKind::BC_FIXFLUX) {
    t.flux = true;
    t.Su = (t.Value - h.Hm) * w + h.Q * w;
  } else if (t.kind == StkBCKind::BC_FIXVAL) {
    t.hold = true;
    t.Sp = kHold;
  } else {
    t.Sp = (t.kind == StkBCKind::BC_MASSONLY ? h.cm : v.Coef + h.cm) * w;
    t.Su = h.Q * w;
    if (ref != nullptr) t.target = *ref;
  }
  return t;
}

double rhoAt(const SrcKit& k, i32 P) {
  return k.rho ? double{k.rho(P)} : 1.0;
}

// The residual-only form of term t at cell P (values v): the whole source at the current field
// into Rp.
void residualOnly(const SrcKit& k, i32 P, const SrcValues& v, const SrcTerm& t, double w) {
  double add = 0;
  if (t.kind == StkBCKind::BC_FIXVAL) {
    add = (t.Value - v.phi) * kHold;
  } else if (t.kind == StkBCKind::BC_FIXFLUX) {
    add = w * t.Value;
  } else {
    const double phi4 = static_cast<float>(v.phi);
    add = (t.Value - phi4) * t.Sp + v.a * w * phi4;
  }
  k.add.Rp(P) += add;
}

[[gnu::always_inline]] inline double applyKind(const SrcKit& k, i32 P, const SrcValues& v, double w,
                                               const StkHeatFlow& h, double& term,
                                               const double* ref = nullptr) {
  const double rho = v.kind == StkBCKind::BC_BYMASS ? rhoAt(k, P) : 1.0;
  const SrcTerm t = termOf(v, w, h, rho, ref);
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (k.ResidualOnly) {
    residualOnly(k, P, v, t, w);
    return t.exchanges() ? 0.0 : none;
  }
  if (t.flux) {
    uskAddCellSource(k.add, P, true, 0, 0, t.Su, term);
  } else if (t.Sp < 0) {
    uskAddCellSource(k.add, P, false, -t.Sp, v.phi, t.Su, term);
  } else {
    uskAddCellSource(k.add, P, false, t.Sp, t.target, t.Su, term);
  }
  return t.exchanges() ? t.rp(v.phi) : none;
}

// The general applier at cell P of weight w.
[[gnu::always_inline]] inline void srcGeneral(const SrcKit& k, i32 P, double w, double& term) {
  const SrcValues v = valuesAt(k, P);
  applyKind(k, P, v, w, plainFlow(v), term);
}

// The general applier over the cells of the current zone, the source sum continued from term:
// one loop with every step inlined, reading its own copy of the kit.
[[gnu::flatten]] double generalSources(HcContext& c, const SrcKit k, double term) {
  uskForEachZoneCell(c, [&](i32 P, i32, double w) { srcGeneral(k, P, w, term); });
  return term;
}

std::string name16(const HcContext& c) {
  std::string n = c.usrc.rec != nullptr ? c.usrc.rec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

// The DH coefficient col (1..8) of source entry e.
double dhSrc(const HcContext& c, i32 e, i32 col = 1) {
  if (e < 1 || e > c.cas.DH_SRC.size() || col < 1 || col > 8) return 0.0;
  return c.cas.DH_SRC(e)[static_cast<std::size_t>(col - 1)];
}

void vofKindError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
}

// Kind -6 on TG: Solver 118 naming the variable.
void byMassError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
}

// The flow of one fluid at cell `cell` with the mass of the pairing: the inflow carries the
// heat capacity towards Value (HVal the enthalpy of the cell's material there, where the secant
// applies) and the entry's first DH coefficient, the cell's own state its enthalpy.
StkHeatFlow fluidFlow(const UskSrcTempKit& k, i32 cell, const SrcValues& v, double HVal) {
  if (!k.src.mass) return {};
  const double B = k.heat.heatCapacity(cell, v.phi, v.Value, HVal);
  const double H = k.heat.enthalpy(cell, v.phi);
  return {B * v.ap, H * v.a, k.DH * v.ap};
}

// The temperature kit of the current variable and entry.
UskSrcTempKit srcTempKit(HcContext& c) {
  UskSrcTempKit k;
  k.src = srcKit(c);
  k.heat = uskHeatFlowKit(c.marr.u, c.ugrid.grid, c.cas, c.loop.IsFlowPropDone.IsConstCP);
  k.DH = dhSrc(c, c.usrc.entry);
  return k;
}

// The enthalpy of the material of cell `cell` at Value where the source of values v there forms
// the enthalpy secant (the material properties evaluate it), else 0.
double enthalpyAtValue(HcContext& c, const UskSrcTempKit& k, i32 cell, const SrcValues& v) {
  if (!k.src.mass || v.kind == StkBCKind::BC_BYMASS || !k.heat.secant(cell, v.phi - v.Value))
    return 0.0;
  return uskGetCellMatProp(c, c.ugrid.grid.usmatf(cell), static_cast<float>(v.Value), 1, cell);
}

// Held position cell − IpCVF of the per-cell columns the structured kernels read.
i32 lowCell(const HcContext& c) {
  return c.ugrid.grid.IpCVF;
}

// The structured twin's record kit over the cells of the current variable and entry: its field,
// Value and Coef (constants or clAUX columns 3 and 2), the paired mass rate (clAUX column 1).
StkBCKit entryKit(HcContext& c) {
  UskSrcState& s = c.usrc;
  AcUskModelArrays& m = c.marr.u;
  const i32 lo = lowCell(c);
  StkBCKit k;
  k.phi = &c.fields.usF8(lo, s.iphi);
  if (!s.IsConstValue) k.value = &m.clAUX(lo, auxColumn(AuxCol::BCValue));
  if (!s.IsConstCoef) k.coef = &m.clAUX(lo, auxColumn(AuxCol::BCCoef));
  if (s.pairPF != 0) k.mass = &m.clAUX(lo, auxColumn(AuxCol::BCMassFlux));
  if (m.RhoG.allocated()) k.RhoG = &m.RhoG(lo, 1);
  k.ConstValue = s.ConstValue;
  k.ConstCoef = s.ConstCoef;
  k.BCFluxEvalMode = s.ResidualOnly;
  return k;
}

// The species sums of the structured twin over the cells: clAUX columns 4 to 8, CoCP, CoHH.
cf::View<float> cellTable(cf::Array<float, 2>& t) {
  return {t.data(), {t.lo(0), 1, 1}, {t.hi(0), 1, 1}, t.hi(1)};
}
StkSpeciesKit speciesKit(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  const i32 lo = lowCell(c);
  StkSpeciesKit k;
  k.cm = &m.clAUX(lo, auxColumn(AuxCol::SpeciesCQ));
  k.Hm = &m.clAUX(lo, auxColumn(AuxCol::SpeciesHQ));
  k.Q = &m.clAUX(lo, auxColumn(AuxCol::SpeciesDQ));
  k.QOut = &m.clAUX(lo, auxColumn(AuxCol::SpeciesDQOut));
  k.cmOut = &m.clAUX(lo, auxColumn(AuxCol::SpeciesCQOut));
  k.CoCP = cellTable(m.CoCP);
  k.CoHH = cellTable(m.CoHH);
  k.H0G = c.cas.H0G.data();
  return k;
}

// The species sums of the current zone for TG source entry tgSrc: cleared, then each species
// with a source of its own in the zone adds its rate.
void speciesSums(HcContext& c, i32 tgSrc) {
  UskSrcState& s = c.usrc;
  const i32 tg = s.iphi, lo = lowCell(c);
  const StkSpeciesKit sk = speciesKit(c);
  uskForEachSourceCell(c, [&](const UskPos& q, double) {
    const Idx p = q.cell - lo;
    sk.cm[p] = sk.Hm[p] = sk.Q[p] = sk.QOut[p] = sk.cmOut[p] = 0;
  });
  for (i32 n = 1; n <= c.model.ConcCount; ++n) {
    const i32 src = acFindSource(c.cas, s.zone, c.model.ConcPhi[static_cast<std::size_t>(n - 1)]);
    if (src == 0) continue;
    uskSetSourcePHI(c, 0, c.cas.VSource(src).IPHI);
    s.species = n;
    uskPrepSourceVariants(c, c.cas.VSource(src));
    uskSumSpeciesSourceFlux(c, n, dhSrc(c, tgSrc, n));
    s.species = 0;
  }
  uskSetSourcePHI(c, 0, tg);
}

// TG on a zone of faces between flow and structure with TS: at each face the flow cell F takes
// the source toward TS of the structure cell S beyond it (weight Porous(F)·area), and S's
// right-hand side the opposite of what F's received, for the exchanging kinds; each side only
// where this process calculates its cell.
void tempBetweenFlowAndStructure(HcContext& c) {
  UskSrcState& s = c.usrc;
  const UskGrid& g = c.ugrid.grid;
  const TPatch& p = c.cas.Patches(s.zone);
  const cf::Array<float, 2>& por = c.marr.u.Porous;
  cf::Array<double, 2>& RpS = c.uskWork.S.clRp;
  const i32 its = c.cas.PhiIdx.ITS;
  const UskSrcTempKit k = srcTempKit(c);
  for (i32 n = 0; n < p.NoFaces; ++n) {
    const i32 f = std::abs(p.fcLIst[static_cast<std::size_t>(n)]);
    const UskFaceXYZ& face = g.facexyz(f);
    const UskContactSides sides = uskContactSides(face);
    const i32 F = std::abs(sides.flow), S = std::abs(sides.solid);
    const bool ownF = F <= g.IsCVL, ownS = S <= g.IsCVL;
    // The variants at F, also where F is a halo cell the zone's cells leave out.
    const TSourceEntry& e = c.cas.VSource(s.entry);
    AcUskModelArrays& m = c.marr.u;
    if (!s.IsConstValue) m.clAUX(F, auxColumn(AuxCol::BCValue)) = acGetVariantValue(c, e.Value, F);
    if (!s.IsConstCoef) m.clAUX(F, auxColumn(AuxCol::BCCoef)) = acGetVariantValue(c, e.Coef, F);
    const SrcValues v = valuesAt(k.src, F);
    if (v.kind == StkBCKind::BC_BYMASS) {
      byMassError(c);
      continue;
    }
    const double w =
        acPhaseWeight(AcPhaseMode::Flow, por.allocated() ? &por(F, 1) : nullptr) * face.Area;
    const double ts = c.fields.usF8(S, its);
    double add = std::numeric_limits<double>::quiet_NaN();
    const StkHeatFlow h = fluidFlow(k, F, v, enthalpyAtValue(c, k, F, v));
    if (ownF) {
      add = applyKind(k.src, F, v, w, h, c.res.CurRefTotRes, &ts);
    } else {
      // The flow side is the neighbour's: the structure side takes what it forms there.
      const SrcTerm t = termOf(v, w, h, rhoAt(k.src, F), &ts);
      if (t.exchanges()) add = t.rp(v.phi);
    }
    if (ownS && !s.ResidualOnly && !std::isnan(add)) RpS(S, 1) -= add;
  }
}

// The source of PF, its variants evaluated, at each cell of the current zone, the Value of the
// zone's VOF source first where the free surface needs it; a source that fixes the pressure
// takes the level's freedom.
void pfSources(HcContext& c) {
  const UskPressEntryKit k = uskPressEntryKit(c);
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool vofSource = k.gala && !k.ResidualOnly && x.IVOF != 0;
  const i32 vof = vofSource ? acFindSource(c.cas, c.usrc.zone, x.IVOF) : 0;
  uskForEachSourceCell(c, [&](const UskPos& q, double w) {
    std::optional<double> v;
    if (vof != 0 && uskPFSourceTerm(k, q, w).DMASS > 0)
      v = acGetVariantValue(c, c.cas.VSource(vof).Value, q.cell);
    if (uskAddSourcePF(k, q, w, v).fixes) c.loop.sweep.IsPLevelFree = false;
  });
}

// applier(k, q, w, term) at each cell of the current zone, into the source norm; refused(c)
// where it refuses the cell.
template <auto applier, auto refused, class Kit>
void zoneCells(HcContext& c, const Kit& k) {
  double term = c.res.CurRefTotRes;
  uskForEachSourceCell(c, [&](const UskPos& q, double w) {
    if (!applier(k, q, w, term)) refused(c);
  });
  c.res.CurRefTotRes = term;
}

}  // namespace

void uskSetSourcePHI(HcContext& c, int mode, i32 iphi) {
  if (mode == 1 || iphi == 0) return;
  UskSrcState& s = c.usrc;
  UskWorkArrays& w = c.uskWork;
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  s.iphi = iphi;
  s.rec = &p;
  s.isVel = c.cas.PhiIdx.isVelocity(iphi, s.vel);
  uskSetPhaseCellList(c.ugrid, p.Phase);
  uskSetPhaseFaceList(c.ugrid, p.Phase);
  const UskPhaseOf ph = uskPhaseOf(p.Phase);
  s.PhaseMode = ph.PhaseMode;
  // Phases 1 and 6 keep the set in force, the flow set before any other.
  if (ph.set || w.clRpCur.empty())
    uskSetPhaseArrays(c, w, c.ules, ph.set.value_or(AcCoefSet::Flow));
  s.sys = uskSystemOf(w, c.ugrid.grid.IpCVF, c.res);
  s.phi = {&c.fields.usF8(c.ugrid.grid.IpCVF, iphi), c.ugrid.grid.IpCVF};
  s.porous = uskView(std::as_const(c.marr.u.Porous));
  for (std::size_t d = 0; d < 3; ++d) {
    s.SourceMINUS[d] = uskView(w.clSourceMINUS[d]);
    s.ForceMINUS[d] = uskView(w.clForceMINUS[d]);
    s.ForcePLUS[d] = uskView(w.clForcePLUS[d]);
  }
}

void uskCacheSourceValue(HcContext& c, const TSourceEntry& e) {
  uskForEachSourceCell(c, [&](const UskPos& q, double) {
    c.marr.u.clAUX(q.cell, auxColumn(AuxCol::BCValue)) = acGetVariantValue(c, e.Value, q.cell);
  });
}

void uskCacheSourceCoef(HcContext& c, const TSourceEntry& e) {
  uskForEachSourceCell(c, [&](const UskPos& q, double) {
    c.marr.u.clAUX(q.cell, auxColumn(AuxCol::BCCoef)) = acGetVariantValue(c, e.Coef, q.cell);
  });
}

void uskPrepSourceVariants(HcContext& c, const TSourceEntry& e) {
  UskSrcState& s = c.usrc;
  acGetVariantConst(e.Value, s.ConstValue, s.IsConstValue);
  acGetVariantConst(e.Coef, s.ConstCoef, s.IsConstCoef);
  s.ConstKind = stkBCKindOf(s.ConstCoef);
  s.ConstSame = stkBCIsSame(s.ConstValue);
  if (!s.IsConstValue) uskCacheSourceValue(c, e);
  if (!s.IsConstCoef) uskCacheSourceCoef(c, e);
}

void uskSrcGeneral(const UskSrcKit& k, const UskPos& q, double w, double& term) {
  srcGeneral(k, q.cell, w, term);
}

void uskSrcGeneralZone(HcContext& c) {
  c.res.CurRefTotRes = generalSources(c, srcKit(c), c.res.CurRefTotRes);
}

UskHeatFlowKit uskHeatFlowKit(const AcUskModelArrays& m, const UskGrid& g, const AcCase& cas,
                              bool constCP) {
  UskHeatFlowKit k;
  k.CpG = uskView(m.CpG);
  if (!constCP) k.HHG = uskView(m.HHG);
  k.mat = {g.usmatf.data(), g.usmatf.lo()};
  k.HgId = cas.HgId.e.data();
  k.NoHgId = cas.HgId.size();
  k.DELTMIN = cas.DELTMIN;
  k.H0 = cas.H0G[0];
  return k;
}

UskSpeciesSums uskSpeciesSums(AcUskModelArrays& m) {
  UskSpeciesSums k;
  k.cm = uskView(m.clAUX, auxColumn(AuxCol::SpeciesCQ));
  k.Hm = uskView(m.clAUX, auxColumn(AuxCol::SpeciesHQ));
  k.Q = uskView(m.clAUX, auxColumn(AuxCol::SpeciesDQ));
  return k;
}

bool uskSrcTemp(const UskSrcTempKit& k, const UskPos& q, double w, double HVal, double& term) {
  const SrcValues v = valuesAt(k.src, q.cell);
  if (v.kind == StkBCKind::BC_BYMASS) return false;
  applyKind(k.src, q.cell, v, w, fluidFlow(k, q.cell, v, HVal), term);
  return true;
}

bool uskSrcTempConc(const UskSrcTempConcKit& k, const UskPos& q, double w, double& term) {
  const SrcValues v = valuesAt(k.src, q.cell);
  if (v.kind == StkBCKind::BC_BYMASS) return false;
  const StkHeatFlow h{std::max(double{k.sums.cm(q.cell)}, 0.0), k.sums.Hm(q.cell),
                      k.sums.Q(q.cell)};
  applyKind(k.src, q.cell, v, w, h, term);
  return true;
}

void uskSumSpeciesSourceFlux(HcContext& c, std::int32_t species, double DHs) {
  const StkBCKit k = entryKit(c);
  const StkSpeciesKit sk = speciesKit(c);
  const i32 lo = lowCell(c);
  uskForEachSourceCell(c, [&](const UskPos& q, double) {
    BcPos at;
    at.cv.p = q.cell - lo;
    stkSrcSpeciesSums(k, sk, k.RhoG, species, DHs, at);
  });
}

bool uskWallFunctionsOn(const HcContext& c) {
  return acTurbTransportActive(acTurbSweepState(c)) && !c.turb.clMapWALLTUR.empty();
}

namespace {

// The inputs of the term models for variable iphi over the current phase cell list.
UskTermInputs termInputs(const HcContext& c, i32 iphi) {
  const UskGrid& g = c.ugrid.grid;
  UskTermInputs in;
  in.iphi = iphi;
  in.grid = &g;
  in.cells = c.ugrid.PhaseCells;
  in.IsCVL = g.IsCVL;
  in.phi = {&c.fields.usF8(g.IpCVF, iphi), g.IpCVF};
  return in;
}

// The term models (core/case/acModels.h) that add to the current variable, in the order of
// registration, into its system (c.usrc.sys), over the current phase cell list.
void uskAddTermModels(HcContext& c) {
  const i32 iphi = c.usrc.iphi;
  acAddTerms(
      c.models, iphi, [&] { return termInputs(c, iphi); }, c.usrc.sys);
}

}  // namespace

void uskAddTermModelForces(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const std::array<i32, 3> ug{x.IUGX, x.IUGY, x.IUGZ};
  for (std::size_t d = 0; d < 3; ++d) {
    if (ug[d] == 0) continue;
    const auto inputs = [&] {
      UskTermInputs in = termInputs(c, ug[d]);
      in.forceSplit = true;
      in.ForceMINUS = uskView(w.clForceMINUS[d]);
      in.ForcePLUS = uskView(w.clForcePLUS[d]);
      return in;
    };
    acAddTerms(c.models, ug[d], inputs, c.usrc.sys);
  }
}

void uskCallModelProc(HcContext& c, void (*proc)(HcContext&), std::int32_t code, std::int32_t i,
                      double r1, double r2, double& out1, double& out2) {
  UskModelCall& b = c.usrc.call;
  b.code = code;
  b.i = i;
  b.r1 = r1;
  b.r2 = r2;
  proc(c);
  out1 = b.out1;
  out2 = b.out2;
}

bool uskSrcVOF(const UskSrcVOFKit& k, const UskPos& q, double w, double& term) {
  const SrcValues v = valuesAt(k.src, q.cell);
  if (v.kind != StkBCKind::BC_MASSONLY) return false;
  const double u = std::clamp(v.a > 0 ? v.Value : v.phi, 0.0, 1.0);
  const double add = v.a / (u * k.DensFLU + (1 - u) * k.DensGAS) * w * u;
  k.src.add.Rp(q.cell) += add;
  if (!k.src.ResidualOnly) term += std::abs(add);
  return true;
}

void uskAddSources(HcContext& c) {
  UskSrcState& s = c.usrc;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  s.ResidualOnly = s.BoundaryMode = s.ForceSplit = false;
  uskSetSourcePHI(c, 0, c.solve.iCurPHI);
  const i32 iphi = s.iphi;
  const bool isTG = acIsIndex(iphi, x.ITG);
  const bool tracking = isTG && c.model.IsConc && c.model.ConcCount > 0;
  const i32 n = std::min(cas.Main.NoSource, cas.VSource.size());
  for (i32 src = 1; src <= n && iphi != 0; ++src) {
    const TSourceEntry& e = cas.VSource(src);
    if (e.IPHI != iphi) continue;
    const i32 zone = e.IPATCH;
    if (zone < 0 || zone > cas.Patches.size()) continue;
    s.zoneFS = false;
    // The velocity sources the body-force model takes.
    if (zone == 0 && s.isVel && c.ubody.IsBodyForceDomain) continue;
    if (zone != 0) {
      const TPatch& p = cas.Patches(zone);
      if (p.Type == cf::kObjSSFace || p.Type == cf::kObjBS || p.active != 1) continue;
      if (s.isVel && p.BodyForceNo != 0) continue;
      s.zoneFS = p.Type == cf::kObjFSFace;
    }
    s.entry = src;
    s.zone = zone;
    const bool convected = s.rec != nullptr && s.rec->LConv;
    s.pairPF = acIsIndex(iphi, x.IPF) || !convected ? 0 : acFindSource(cas, zone, x.IPF);
    // The mass the zone's PF source brings in (or takes out) carries the variable: its rate per
    // unit volume at each cell of the zone, in clAUX column 1, before the entry's own variants.
    if (s.pairPF != 0) {
      uskPrepSourceVariants(c, cas.VSource(s.pairPF));
      pfMassRates(c);
    }
    if (tracking && s.zoneFS) {
      // The species would carry no heat through the faces: refused, as on the structured grid.
      acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgInterfaceSpecies))),
              ft::trimr(cas.Patches(zone).Name), " ");
      continue;
    }
    if (tracking) speciesSums(c, src);
    uskPrepSourceVariants(c, e);
    if (acIsIndex(iphi, x.IPF)) {
      pfSources(c);
    } else if (acIsIndex(iphi, x.IVOF)) {
      zoneCells<uskSrcVOF, vofKindError>(c,
                                         UskSrcVOFKit{srcKit(c), c.model.DensFLU, c.model.DensGAS});
    } else if (tracking) {
      zoneCells<uskSrcTempConc, byMassError>(
          c, UskSrcTempConcKit{srcKit(c), uskSpeciesSums(c.marr.u)});
    } else if (isTG && s.zoneFS && x.ITS != 0) {
      tempBetweenFlowAndStructure(c);
    } else if (isTG) {
      const UskSrcTempKit k = srcTempKit(c);
      double term = c.res.CurRefTotRes;
      uskForEachSourceCell(c, [&](const UskPos& q, double w) {
        const double H = k.heat.HHG ? enthalpyAtValue(c, k, q.cell, valuesAt(k.src, q.cell)) : 0.0;
        if (!uskSrcTemp(k, q, w, H, term)) byMassError(c);
      });
      c.res.CurRefTotRes = term;
    } else {
      uskSrcGeneralZone(c);
    }
  }
  s.entry = s.zone = s.pairPF = 0;
  s.zoneFS = false;
  uskAddModelSources(c);
  uskAddBodyForceRHS(c);
  acCheckErrors(c);
}

void uskAddModelSources(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcModel& md = c.model;
  UskSrcState& s = c.usrc;
  const i32 iphi = s.iphi;
  const bool porous = c.cas.Main.NoFSModel > 0;
  bool other = false;
  if (acIsIndex(iphi, x.IPF)) {
    if (porous) uskAddPorousMassSource(c);
  } else if (acIsIndex(iphi, x.IWDIS)) {
    // A term model's (the wall-distance model of the turbulence models).
    if (!acHasTerms(c.models, iphi)) acStopNotAvailable(c, "uskWdisSources", "");
  } else if (s.isVel) {
    uskMomentumSources(c, ax(s.vel) + 1);
    // With IsBodyForcePorous the resistance is one of the body forces.
    if (porous && !c.ubody.IsBodyForcePorous) uskPorousResistance(c);
    uskContactFaceFriction(c);
  } else if (acIsIndex(iphi, x.ITG)) {
    uskAddTGHeatSources(c);
    if (porous) uskAddPorousHeatSources(c);
    if (x.ITS != 0) {
      UskDiffCoef gam = uskDiffCoefOf(c.uskWork);
      uskCalcGamTS(c, gam);
      if (c.fields.IsCoupledSolveTGS) {
        uskAddFSHeatLinks(c);
      } else {
        uskAddFSHeatSource(c);
      }
    }
  } else if (acIsIndex(iphi, x.IHG)) {
    uskAddTGHeatSources(c);
  } else if (acIsIndex(iphi, x.IVOF)) {
    // The free surface's phase-change source is a term model's.
  } else if (acIsIndex(iphi, x.ITS)) {
    // TS takes its share of the exchange from the TG pass.
  } else if (const i32 k = speciesOf(md, iphi); k != 0) {
    i32 n = md.ConcNo[static_cast<std::size_t>(k - 1)];
    if (porous) uskAddPorousSpeciesSource(c, n);
    if (md.IsSrcConc_TERMO || md.IsSrcConc_BARO) uskAddThermoBaroDiffusion(c);
  } else {
    other = true;
  }
  if (other && porous && (s.PhaseMode == AcPhaseMode::Flow || s.PhaseMode == AcPhaseMode::Struct))
    uskAddPorousModelSources(c);
  uskAddTermModels(c);
  // The periodic inlet generator holds the pressure correction of the reference cell at 0.
  if (acIsIndex(iphi, x.IPF)) uskCheckRPNaN(c, 3);
}

}  // namespace hc
