#include "core/equation/uskBC.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acSources.h"
#include "core/case/acVariant.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkHeat.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskPress.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"

namespace hc {

using enum StkBCKind;

namespace {

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;

float& aux(HcContext& c, i32 cell, AuxCol k) {
  return c.marr.u.clAUX(cell, auxColumn(k));
}

// Whether the structure conductivity of the current variable is one for all axes.
bool isoStructDiff(const HcContext& c) {
  const TPhiInfo* p = c.usrc.rec;
  const UskGrid& g = c.ugrid.grid;
  if (p == nullptr) return true;
  return !((g.NFY > 1 && !ft::trim(p->NamDiffY).empty()) ||
           (g.NFZ >= 2 && !ft::trim(p->NamDiffZ).empty()));
}

using BCKit = UskBCKit;

BCKit kitOf(HcContext& c) {
  return uskBCKit(c);
}

}  // namespace

UskBCKit uskBCKit(HcContext& c) {
  const UskSrcState& s = c.usrc;
  const UskBCState& b = c.ubc;
  AcUskModelArrays& m = c.marr.u;
  UskWorkArrays& w = c.uskWork;
  UskBCKit k;
  k.iphi = s.iphi;
  k.phi = uskView(c.fields.usF8, s.iphi);
  k.fbv = uskView(c.fields.usFBV, s.iphi);
  if (s.PhaseMode != AcPhaseMode::Struct) k.gamG = uskView(w.clGamG);
  if (!s.IsConstValue) k.value = uskView(m.clAUX, auxColumn(AuxCol::BCValue));
  if (!s.IsConstCoef) k.coef = uskView(m.clAUX, auxColumn(AuxCol::BCCoef));
  if (b.pairPF != 0) k.mass = uskView(m.clAUX, auxColumn(AuxCol::BCMassFlux));
  k.rho = uskView(m.RhoG);
  for (int a = 0; a < 3; ++a) k.gamS[static_cast<std::size_t>(a)] = uskView(w.clGamS(a));
  if (b.wallFn) k.wallModels = &c.models;
  k.species = b.species;
  if (b.species != 0) k.coflux = uskView(w.bsCoFlux, b.species);
  k.ConstValue = s.ConstValue;
  k.ConstCoef = s.ConstCoef;
  k.ConstKind = stkBCKindOf(s.ConstCoef);
  k.ConstSame = stkBCIsSame(s.ConstValue);
  k.secondOrder = c.fields.IsPHI_BNCV_2ORDER;
  if (s.PhaseMode == AcPhaseMode::Struct) k.iso = isoStructDiff(c);
  k.ResidualOnly = s.ResidualOnly;
  k.bs = uskBSValueKit(c);
  k.src = uskCellSourceKit(s);
  return k;
}

namespace {

// A patch whose Value and Coef are constants, without a pairing, species sums or the
// residual-only mode: its kind is known before the face loop (kAnyKind: not such a patch).
constexpr int kAnyKind = -1;
bool isPlainPatch(const BCKit& k) {
  return !k.value && !k.coef && !k.mass && k.species == 0 && !k.ResidualOnly;
}

// What an applier starts from at the current face: the kind, the mass rate of the pairing m
// and its inflowing part, Value (the marker gives the cell's value), Coef, the cell value;
// with Kind the constant kind of a plain patch.
template <int Kind = kAnyKind>
[[gnu::always_inline]] inline AcBCValues valuesAt(const BCKit& k, i32 cell) {
  AcBCValues v;
  v.phiP = k.phi(cell);
  if constexpr (Kind != kAnyKind) {
    v.Val = k.ConstSame ? v.phiP : double{k.ConstValue};
    v.Coef = k.ConstCoef;
    v.kind = static_cast<StkBCKind>(Kind);
    return v;
  }
  v.Val = k.value ? double{k.value(cell)} : double{k.ConstValue};
  v.Coef = k.coef ? double{k.coef(cell)} : double{k.ConstCoef};
  if (k.value ? stkBCIsSame(v.Val) : k.ConstSame) v.Val = v.phiP;
  v.kind = k.coef ? stkBCKindOf(v.Coef) : k.ConstKind;
  if (k.mass) v.m = k.mass(cell);
  v.mp = v.m > 0 ? v.m : 0.0;  // NaN counts as 0
  return v;
}

double rhoAt(const UskView<const float>& rho, i32 cell) {
  return rho ? double{rho(cell)} : 1.0;
}

// The conductance Γ/d of the face of position q: Γ the wall model's face value on a patch with wall
// functions, else of the flow cells, or the structure's along the axis of the face's largest
// normal component (x only when strictly largest, then y, else z).
[[gnu::always_inline]] inline double conductance(const BCKit& k, const UskPos& q, double d) {
  const i32 cell = q.cell;
  double gam = 0;
  if (k.wallModels != nullptr) {
    const double own = k.gamG ? double{k.gamG(cell)} : 0.0;
    gam = acWallGamma(*k.wallModels, {k.iphi, {}, cell, d, own});
  } else if (k.gamG) {
    gam = k.gamG(cell);
  } else {
    std::size_t a = 0;
    if (!k.iso) {
      const UskVec3& n = k.bs.g->facebs(q.face).Normal;
      const float x = std::abs(n[0]), y = std::abs(n[1]), z = std::abs(n[2]);
      a = x > y && x > z ? 0 : y >= z ? 1 : 2;
    }
    gam = k.gamS[a](cell);
  }
  return d > 0 ? gam / d : 0.0;
}

double boundPointValue(const BCKit& k, const UskPos& q) {
  return uskValueOnBSFace(k.bs, q.face, q.cell, k.iphi);
}

// uskAddBoundCellSource into the kit's coefficient set, |what Rp received| added to term.
void boundCellSource(const BCKit& k, const UskPos& q, bool explicitOnly, double Sp, double PHIref,
                     double Su, double& term) {
  // Sp·(PHIref − φb) as uskAddCellSource forms it from the cell value φ.
  const double phi = k.phi(q.cell);
  const double phiB = boundPointValue(k, q);
  uskAddCellSource(k.src, q.cell, explicitOnly, Sp, phiB == phi ? PHIref : PHIref - (phiB - phi),
                   Su, term);
}

// The term t at the cell of position q, |what Rp received| added to term (the source norm, or
// the patch walk's running copy of it); a negative coefficient adds its size to the diagonal
// (the velocity's sink) and only the source to Rp, as the structured conditions do.
[[gnu::always_inline]] inline void addTerm(const BCKit& k, const UskPos& q, const AcBCTerm& t,
                                           bool atBoundPoint, double& term) {
  const i32 P = q.cell;
  if (t.FluxOnly) {
    uskAddCellSource(k.src, P, true, 0, 0, t.Source, term);
  } else if (t.Coef < 0) {
    uskAddCellSource(k.src, P, false, -t.Coef, k.phi(P), t.Source, term);
  } else if (atBoundPoint && k.secondOrder) {
    boundCellSource(k, q, false, t.Coef, t.Value, t.Source, term);
  } else {
    uskAddCellSource(k.src, P, false, t.Coef, t.Value, t.Source, term);
  }
}

// The coefficients (a, b, c) of the face value (b·φ + c) / a by the applied coefficients.
struct FaceCoefs {
  double a = 1, b = 1, c = 0;
};
[[gnu::always_inline]] inline FaceCoefs faceCoefs(bool paired, double a, double coef, double g,
                                                  double V, bool isFlux, bool isFixed) {
  if (paired) {
    const double ap = a > 0 ? a : 0.0;
    if (isFlux) return {ap + g, ap + g, V};
    return a >= 0 ? FaceCoefs{1, 0, V} : FaceCoefs{1, 1, 0};
  }
  if (coef <= -1e-20 || isFixed) return {1, 0, V};
  if (isFlux) return {g, g, V};
  return {coef + g, g, coef * V};
}
[[gnu::always_inline]] inline double faceValue(const FaceCoefs& k, double phi) {
  return k.a > 1e-30 ? (k.b * phi + k.c) / k.a : phi;
}

// The face value of the face of position q by the applied coefficients (faceCoefs), from the
// cell value or, with boundPoint, the value at the boundary point.
[[gnu::always_inline]] inline void setFaceValue(const BCKit& k, const UskPos& q, double a,
                                                double coef, double g, double V, bool isFlux,
                                                bool isFixed, bool boundPoint) {
  const double phi = boundPoint && k.secondOrder ? boundPointValue(k, q) : k.phi(q.cell);
  k.fbv(q.face) =
      faceValue(faceCoefs(static_cast<bool>(k.mass), a, coef, g, V, isFlux, isFixed), phi);
}

std::string name16(const HcContext& c) {
  std::string n = c.usrc.rec != nullptr ? c.usrc.rec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

void byMassError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
}

// DH coefficient col (1..8) of the current condition.
double dhOf(const HcContext& c, i32 col) {
  const i32 bc = c.ubc.bc;
  if (bc < 1 || bc > c.cas.DH_BC.size()) return 0.0;
  return c.cas.DH_BC(bc)[static_cast<std::size_t>(col - 1)];
}

// The species column of variable iphi, 0 when it is none.
i32 speciesColumn(const HcContext& c, i32 iphi) {
  const AcModel& m = c.model;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  return 0;
}

bool speciesTracking(const HcContext& c) {
  return c.model.IsConc && c.model.ConcCount > 0;
}

// The species sums of the temperature condition over clAUX columns 4 to 6 and 8, as the
// structured ones are kept (stkAddSpeciesHeat): views over the local cells, position
// cell − IpCVF.
StkSpeciesKit speciesKit(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  const std::int32_t n = static_cast<std::int32_t>(m.clAUX.extent(0));
  const auto view = [&](cf::Array<float, 2>& t) {
    StkArray4<float> v;
    v.data = t.data();
    v.hi = {n, 1, 1};
    v.n = t.hi(1);
    return v;
  };
  StkSpeciesKit k;
  k.cm = m.clAUX.column(auxColumn(AuxCol::SpeciesCQ)).data();
  k.Hm = m.clAUX.column(auxColumn(AuxCol::SpeciesHQ)).data();
  k.Q = m.clAUX.column(auxColumn(AuxCol::SpeciesDQ)).data();
  k.cmOut = m.clAUX.column(auxColumn(AuxCol::SpeciesCQOut)).data();
  if (m.CoCP.allocated()) k.CoCP = view(m.CoCP);
  if (m.CoHH.allocated()) k.CoHH = view(m.CoHH);
  k.H0G = c.cas.H0G.data();
  return k;
}

// The temperature term with the mass-flow heat term cm (per unit area, in place of a+), the
// enthalpy the flux kind subtracts, Hm, and the inflow enthalpy Q per unit area.
void tempTerm(const BCKit& k, const UskPos& q, AcBCValues v, double w, double g, double cm,
              double Hm, double Q, bool boundPoint, double& term) {
  if (v.kind == BC_FIXFLUX) {
    if (k.ResidualOnly) {
      k.src.Rp(q.cell) += w * v.Val;
      return;
    }
    addTerm(k, q, {0, 0, (v.Val - Hm) * w + Q * w, true}, false, term);
  } else {
    AcBCValues h = v;
    h.mp = cm;
    const AcBCFace f = acBCFaceTerm(h, 1.0, w, g);
    if (k.ResidualOnly) {
      k.src.Rp(q.cell) += f.flux + Q * w;
      return;
    }
    AcBCTerm t = f.term;
    t.Source += Q * w;
    addTerm(k, q, t, false, term);
  }
  const bool isFixed = v.kind == BC_FIXVAL || (v.kind == BC_LINEAR && v.Coef == 1e20);
  const double coef = v.kind == BC_FIXVAL ? 1e20 : v.kind == BC_LINEAR ? v.Coef : 0.0;
  setFaceValue(k, q, v.m, coef, g, v.Val, v.kind == BC_FIXFLUX, isFixed, boundPoint);
}

// The current variable of the value-only walks: iphi, its record and phase mode, nothing of
// the equation arrays touched.
void valuesOf(HcContext& c, i32 iphi) {
  UskSrcState& s = c.usrc;
  s.iphi = iphi;
  s.rec = &c.cas.PhiINFO(iphi);
  s.isVel = c.cas.PhiIdx.isVelocity(iphi, s.vel);
  s.PhaseMode = uskPhaseOf(s.rec->Phase).PhaseMode;
}

// The mass rate per unit area of the patch's PF condition, its variants evaluated, at each face
// of boundary patch `patch` into its cell's clAUX column 1.
void pfMassRates(HcContext& c, i32 patch) {
  const UskPressEntryKit k = uskPressEntryKit(c);
  const UskView<float> rate = uskView(c.marr.u.clAUX, auxColumn(AuxCol::BCMassFlux));
  uskForEachPatchCell(c, patch, [&](const UskPos& q) {
    rate(q.cell) = static_cast<float>(uskPFBoundTerm(k, q, 1.0).DMASS);
  });
}

bool isBoundaryPatch(const TPatch& p) {
  return p.active == 1 && p.Type == cf::kObjBS;
}

}  // namespace

// ---- the walks --------------------------------------------------------------------------------

namespace {

// The appliers with the kit of the patch; general with Kind the constant kind of a plain
// patch (isPlainPatch), so that the kind's branches are taken once for the patch.
template <int Kind = kAnyKind>
[[gnu::always_inline]] inline void general(const BCKit& k, const UskPos& q, double w, double d,
                                           double& term) {
  constexpr bool plain = Kind != kAnyKind;
  const AcBCValues in = valuesAt<Kind>(k, q.cell);
  const double g = conductance(k, q, d);
  // The by-mass value turned mass-only here, so that the values the face term keeps are not
  // read back (the copy of them would stall every face).
  const AcBCValues v =
      acByMassAsMassOnly(in, in.kind == BC_BYMASS ? rhoAt(k.rho, q.cell) : 1.0, true);
  const AcBCFace f = acBCFaceTerm(v, 1.0, w, g);
  if (!plain && k.coflux && w != 0) k.coflux(q.face) = static_cast<float>(f.flux / w);
  if (!plain && k.ResidualOnly) {
    k.src.Rp(q.cell) += f.flux;
    return;
  }
  addTerm(k, q, f.term, v.kind == BC_FIXVAL && !k.mass, term);
  // The value carried by the mass flow is the cell's where nothing flows.
  const double coef = v.kind == BC_MASSONLY ? 0.0 : f.outerCoef;
  setFaceValue(k, q, v.m, coef, g, v.Val, v.kind == BC_FIXFLUX, v.kind == BC_FIXVAL, false);
}

// The faces of a plain patch of constant kind Kind, inlined into one loop over a copy of the
// kit and of the running term, whose addresses the loop never hands out.
template <int Kind>
[[gnu::flatten]] void plainFaces(HcContext& c, i32 patch, const BCKit& kit, double& sum) {
  const BCKit k = kit;
  double term = sum;
  uskForEachBoundFace(
      c, patch, [&](const UskPos& q, double w, double d) { general<Kind>(k, q, w, d, term); });
  sum = term;
}

// The temperature kit of the patch of kit k.
UskBCTempKit tempKit(HcContext& c, const BCKit& k) {
  UskBCTempKit t;
  t.face = k;
  t.heat = uskHeatFlowKit(c.marr.u, c.ugrid.grid, c.cas, c.loop.IsFlowPropDone.IsConstCP);
  t.DH = dhOf(c, 1);
  return t;
}

// The temperature condition at values v: refused (kind -6), the conductance alone (a fixed
// value without mass flow) or with what the mass carries.
enum class TempPath { Refused, Held, Carried };
TempPath tempPath(const AcBCValues& v) {
  if (v.kind == BC_BYMASS) return TempPath::Refused;
  if (v.kind == BC_FIXVAL && std::abs(v.m) <= 1e-30) return TempPath::Held;
  return TempPath::Carried;
}

// The enthalpy of the material of the cell of position q at Value where the kernel forms the
// enthalpy secant there (the material properties evaluate it), else 0.
double enthalpyAtValue(HcContext& c, const UskBCTempKit& k, const UskPos& q) {
  const AcBCValues v = valuesAt(k.face, q.cell);
  if (tempPath(v) != TempPath::Carried || !k.heat.secant(q.cell, v.phiP - v.Val)) return 0.0;
  return uskGetCellMatProp(c, c.ugrid.grid.usmatf(q.cell), static_cast<float>(v.Val), 1, q.cell);
}

void vofKindError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
}

}  // namespace

void uskAddBoundaryConds(HcContext& c) {
  UskSrcState& s = c.usrc;
  UskBCState& b = c.ubc;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  s.ResidualOnly = s.ForceSplit = false;
  uskSetSourcePHI(c, 0, c.solve.iCurPHI);
  const i32 iphi = s.iphi;
  if (iphi == 0) return;
  s.BoundaryMode = true;
  const UskView<const double> phi = uskView(c.fields.usF8, iphi);
  const UskView<double> fbv = uskView(c.fields.usFBV, iphi);
  const bool convected = acIsIndex(iphi, x.IVOF) || (s.rec != nullptr && s.rec->LConv);
  const bool turb =
      uskWallFunctionsOn(c) && s.rec != nullptr && s.rec->LTurb && s.PhaseMode == AcPhaseMode::Flow;
  b.species = speciesTracking(c) ? speciesColumn(c, iphi) : 0;
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (!isBoundaryPatch(p)) continue;
    s.zone = ip;  // the PF applier finds the patch's VOF condition by it
    b.pairPF = acIsIndex(iphi, x.IPF) || !convected ? 0 : acFindBound(cas, ip, x.IPF);
    b.bc = acFindBound(cas, ip, iphi);
    b.vofBC = x.IVOF != 0 ? acFindBound(cas, ip, x.IVOF) : 0;
    b.wallFn = turb && p.IsWall;
    if (b.bc != 0) {
      uskApplyBoundPatch(c, ip);
    } else {
      uskForEachBoundFace(c, ip,
                          [&](const UskPos& q, double, double) { uskBCZeroGrad(phi, fbv, q); });
    }
  }
  b = UskBCState{};
  s.zone = 0;
  s.BoundaryMode = false;
  uskWallFaces(c, 1);
  acCheckErrors(c);
}

namespace {

// The faces of a patch of TG or VOF on the patch's kit k, the source norm running in term; out
// of line, so that the loops over the plain patches' faces in the walk keep their code
// (bench/uskbc_bench).
[[gnu::noinline]] void heatOrVOFFaces(HcContext& c, i32 patch, const BCKit& k, bool tracking,
                                      double& term) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 iphi = c.usrc.iphi;
  if (tracking) {
    const UskBCTempConcKit tk{k, uskSpeciesSums(c.marr.u)};
    uskForEachBoundFace(c, patch, [&](const UskPos& q, double w, double d) {
      if (!uskBCTempConc(tk, q, w, d, term)) byMassError(c);
    });
  } else if (acIsIndex(iphi, x.IVOF)) {
    const UskBCVOFKit vk = uskBCVOFKit(k, c.model, c.uskWork);
    uskForEachBoundFace(c, patch, [&](const UskPos& q, double w, double) {
      if (!uskBCVOF(vk, q, w, term)) vofKindError(c);
    });
  } else {
    // The free-surface face conductance and inflow of TG come with the free-surface model.
    if (x.IVOF != 0) acStopNotAvailable(c, "uskBCTemp", "VOF");
    const UskBCTempKit tk = tempKit(c, k);
    uskForEachBoundFace(c, patch, [&](const UskPos& q, double w, double d) {
      const double H = tk.heat.HHG ? enthalpyAtValue(c, tk, q) : 0.0;
      if (!uskBCTemp(tk, q, w, d, H, term)) byMassError(c);
    });
  }
}

}  // namespace

void uskApplyBoundPatch(HcContext& c, std::int32_t patch) {
  UskSrcState& s = c.usrc;
  UskBCState& b = c.ubc;
  const AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  const i32 iphi = s.iphi;
  const bool isTG = acIsIndex(iphi, x.ITG);
  const bool tracking = isTG && speciesTracking(c);
  if (b.pairPF != 0) {
    uskPrepBoundVariants(c, patch, cas.VBound(b.pairPF));
    pfMassRates(c, patch);
  }
  if (tracking) {
    // The species sums: each species with a condition of its own on the patch adds what its
    // face flux carries.
    const StkSpeciesKit k = speciesKit(c);
    const i32 lo = c.marr.u.clAUX.lo(0);
    uskForEachPatchCell(c, patch, [&](const UskPos& q) {
      for (const AuxCol a : {AuxCol::SpeciesCQ, AuxCol::SpeciesHQ, AuxCol::SpeciesDQ,
                             AuxCol::SpeciesDQOut, AuxCol::SpeciesCQOut})
        aux(c, q.cell, a) = 0;
    });
    const UskWorkArrays& w = c.uskWork;
    for (i32 sp = 1; sp <= c.model.ConcCount; ++sp) {
      const i32 sphi = c.model.ConcPhi[static_cast<std::size_t>(sp - 1)];
      if (acFindBound(cas, patch, sphi) == 0 || !w.bsCoFlux.allocated()) continue;
      const double DHs = dhOf(c, sp);
      uskForEachPatchCell(c, patch, [&](const UskPos& q) {
        stkAddSpeciesHeat(k, q.cell - lo, sp, w.bsCoFlux(q.face, sp), DHs);
      });
    }
  }
  uskPrepBoundVariants(c, patch, cas.VBound(b.bc));
  if (acIsIndex(iphi, x.IPF)) {
    uskApplyPFPatch(c, patch);
    return;
  }
  const BCKit k = kitOf(c);
  // The source norm summed in a local over the patch, in the order of its faces.
  double term = c.res.CurRefTotRes;
  const auto generalFaces = [&] {
    uskForEachBoundFace(c, patch,
                        [&](const UskPos& q, double w, double d) { general(k, q, w, d, term); });
  };
  if (tracking || acIsIndex(iphi, x.IVOF) || isTG) {
    heatOrVOFFaces(c, patch, k, tracking, term);
  } else if (isPlainPatch(k)) {
    switch (k.ConstKind) {
      case BC_LINEAR:
        plainFaces<static_cast<int>(BC_LINEAR)>(c, patch, k, term);
        break;
      case BC_FIXVAL:
        plainFaces<static_cast<int>(BC_FIXVAL)>(c, patch, k, term);
        break;
      case BC_FIXFLUX:
        plainFaces<static_cast<int>(BC_FIXFLUX)>(c, patch, k, term);
        break;
      default:
        generalFaces();
        break;
    }
  } else {
    generalFaces();
  }
  c.res.CurRefTotRes = term;
}

namespace {

// The value-only walk of variable iphi: perPatch(patch) on every active boundary patch, then
// the faces of no patch in wallMode; the current variable as it was.
template <class F>
void valueWalk(HcContext& c, i32 iphi, int wallMode, F&& perPatch) {
  if (iphi == 0) return;
  const UskSrcState saved = c.usrc;
  valuesOf(c, iphi);
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!isBoundaryPatch(c.cas.Patches(ip))) continue;
    perPatch(ip);
  }
  c.ubc = UskBCState{};
  uskWallFaces(c, wallMode);
  c.usrc = saved;
}

}  // namespace

void uskSetBoundValuesPHI(HcContext& c, std::int32_t iphi) {
  UskBCState& b = c.ubc;
  const UskView<const double> phi = uskView(c.fields.usF8, iphi);
  const UskView<double> fbv = uskView(c.fields.usFBV, iphi);
  const AcCase& cas = c.cas;
  valueWalk(c, iphi, 2, [&](i32 patch) {
    b.bc = acFindBound(cas, patch, iphi);
    b.pairPF = acIsIndex(iphi, cas.PhiIdx.IPF) ? 0 : acFindBound(cas, patch, cas.PhiIdx.IPF);
    if (b.bc != 0 && b.pairPF != 0) {
      uskPrepBoundVariants(c, patch, cas.VBound(b.pairPF));
      pfMassRates(c, patch);
    }
    if (b.bc != 0) {
      uskForEachBoundFace(c, patch,
                          [&](const UskPos& q, double, double) { uskBCFaceValue(c, patch, q); });
    } else {
      uskForEachBoundFace(c, patch,
                          [&](const UskPos& q, double, double) { uskBCZeroGrad(phi, fbv, q); });
    }
  });
}

void uskSetZeroGradBound(HcContext& c, std::int32_t iphi) {
  const UskView<const double> phi = uskView(c.fields.usF8, iphi);
  const UskView<double> fbv = uskView(c.fields.usFBV, iphi);
  valueWalk(c, iphi, 3, [&](i32 patch) {
    if (acFindBound(c.cas, patch, iphi) == 0)
      uskForEachBoundFace(c, patch,
                          [&](const UskPos& q, double, double) { uskBCZeroGrad(phi, fbv, q); });
  });
}

// ---- variants ---------------------------------------------------------------------------------

void uskCacheBoundValue(HcContext& c, std::int32_t patch, const TSourceEntry& e) {
  uskForEachPatchCell(c, patch, [&](const UskPos& q) {
    aux(c, q.cell, AuxCol::BCValue) = acGetVariantValue(c, e.Value, q, patch);
  });
}

void uskCacheBoundCoef(HcContext& c, std::int32_t patch, const TSourceEntry& e) {
  uskForEachPatchCell(c, patch, [&](const UskPos& q) {
    aux(c, q.cell, AuxCol::BCCoef) = acGetVariantValue(c, e.Coef, q, patch);
  });
}

void uskPrepBoundVariants(HcContext& c, std::int32_t patch, const TSourceEntry& e) {
  UskSrcState& s = c.usrc;
  acGetVariantConst(e.Value, s.ConstValue, s.IsConstValue);
  acGetVariantConst(e.Coef, s.ConstCoef, s.IsConstCoef);
  if (!s.IsConstValue) uskCacheBoundValue(c, patch, e);
  if (!s.IsConstCoef) uskCacheBoundCoef(c, patch, e);
}

// ---- appliers ---------------------------------------------------------------------------------

void uskBCGeneral(const UskBCKit& k, const UskPos& q, double w, double d, double& term) {
  general(k, q, w, d, term);
}

bool uskBCTemp(const UskBCTempKit& k, const UskPos& q, double w, double d, double HVal,
               double& term) {
  const BCKit& f = k.face;
  AcBCValues v = valuesAt(f, q.cell);
  const TempPath path = tempPath(v);
  if (path == TempPath::Refused) return false;
  const double g = conductance(f, q, d);
  if (path == TempPath::Held) {
    const double K = g * w;
    if (f.ResidualOnly) {
      f.src.Rp(q.cell) += K * (v.Val - v.phiP);
      return true;
    }
    addTerm(f, q, {v.Val, K, 0, false}, true, term);
    setFaceValue(f, q, v.m, 1e20, g, v.Val, false, true, true);
    return true;
  }
  // With a mass flow a fixed value is an exchange coefficient of 1e20.
  if (v.kind == BC_FIXVAL) {
    v.Coef = 1e20;
    v.kind = BC_LINEAR;
  }
  const double B = k.heat.heatCapacity(q.cell, v.phiP, v.Val, HVal);
  const double h = v.kind == BC_FIXFLUX ? k.heat.enthalpy(q.cell, v.phiP) : 0.0;
  tempTerm(f, q, v, w, g, B * v.mp, h * v.m, k.DH * v.mp, true, term);
  return true;
}

bool uskBCTempConc(const UskBCTempConcKit& k, const UskPos& q, double w, double d, double& term) {
  const AcBCValues v = valuesAt(k.face, q.cell);
  if (v.kind == BC_BYMASS) return false;
  const double g = conductance(k.face, q, d);
  const double cm = std::max(double{k.sums.cm(q.cell)}, 0.0);
  tempTerm(k.face, q, v, w, g, cm, k.sums.Hm(q.cell), k.sums.Q(q.cell), false, term);
  return true;
}

UskBCVOFKit uskBCVOFKit(const UskBCKit& k, const AcModel& md, UskWorkArrays& w) {
  UskBCVOFKit v;
  v.face = k;
  v.DensFLU = md.DensFLU;
  v.DensGAS = md.DensGAS;
  v.volFlow = uskView(w.fcVolFlowBV);
  return v;
}

bool uskBCVOF(const UskBCVOFKit& k, const UskPos& at, double w, double& term) {
  const AcBCValues v = valuesAt(k.face, at.cell);
  if (v.kind != BC_MASSONLY) return false;
  double u = v.m > 0 ? v.Val : v.phiP;
  if (!(u <= 1)) u = 1;  // NaN too
  if (u < 0) u = 0;
  const double q = v.m / (u * k.DensFLU + (1 - u) * k.DensGAS);
  const double add = w * q * u;
  k.face.src.Rp(at.cell) += add;
  if (k.volFlow) k.volFlow(at.face) = static_cast<float>(q * w);
  if (k.face.ResidualOnly) return true;
  term += std::abs(add);
  k.face.fbv(at.face) = v.m >= 0 ? v.Val : v.phiP;
  return true;
}

void uskBCZeroGrad(UskView<const double> phi, UskView<double> fbv, const UskPos& q) {
  fbv(q.face) = phi(q.cell);
}

void uskBCFaceValue(HcContext& c, std::int32_t patch, const UskPos& q) {
  const UskSrcState& s = c.usrc;
  const UskBCState& b = c.ubc;
  const AcCase& cas = c.cas;
  const double phi = c.fields.usF8(q.cell, s.iphi);
  const TSourceEntry& e = cas.VBound(b.bc);
  const double value = acGetVariantValue(c, e.Value, q, patch);
  double& fbv = c.fields.usFBV(q.face, s.iphi);
  if (b.pairPF != 0) {
    // The mass rate of the pairing (pfMassRates, clAUX column 1): Value on inflow.
    const double m = aux(c, q.cell, AuxCol::BCMassFlux);
    if (!(m >= 0)) {
      fbv = phi;
    } else if (stkBCIsSame(value)) {
      fbv = phi;
    } else if (stkBCKindOf(acGetVariantValue(c, e.Coef, q, patch)) == BC_BYMASS) {
      fbv = value * m / rhoAt(uskView(c.marr.u.RhoG), q.cell);
    } else {
      fbv = value;
    }
    return;
  }
  fbv = cas.Patches(patch).IsWall && !stkBCIsSame(value) ? value : phi;
}

// ---- face values and the boundary-point source -------------------------------------------------

void uskSetBoundFaceValue(const UskBCKit& k, const UskPos& q, double a, double b, double cc) {
  k.fbv(q.face) = faceValue({a, b, cc}, k.phi(q.cell));
}

void uskBoundValueByCoefs(const UskBCKit& k, const UskPos& q, double a, double coef, double g,
                          double V, bool isFlux, bool isFixed) {
  setFaceValue(k, q, a, coef, g, V, isFlux, isFixed, false);
}

void uskBoundValueByCoefs2(const UskBCKit& k, const UskPos& q, double a, double coef, double g,
                           double V, bool isFlux, bool isFixed) {
  setFaceValue(k, q, a, coef, g, V, isFlux, isFixed, true);
}

void uskAddBoundCellSource(const UskBCKit& k, const UskPos& q, bool explicitOnly, double Sp,
                           double PHIref, double Su, double& term) {
  boundCellSource(k, q, explicitOnly, Sp, PHIref, Su, term);
}

// ---- faces of no patch and the pressure faces ---------------------------------------------------

void uskWallFaces(HcContext& c, int mode) {
  if (c.ugrid.lists.NoFaceBS0 == 0) return;
  UskSrcState& s = c.usrc;
  const UskGrid& g = c.ugrid.grid;
  const i32 iphi = s.iphi;
  if (iphi == 0) return;
  const AcUskModelArrays& m = c.marr.u;
  const UskWorkArrays& w = c.uskWork;
  // The axis (1 X, 2 Y, 3 Z) of the faces normal to the current velocity component (0: none).
  const i32 normal = mode == 3 || !s.isVel ? 0 : ax(s.vel) + 1;
  const UskView<const double> phi = uskView(c.fields.usF8, iphi);
  const UskView<double> fbv = uskView(c.fields.usFBV, iphi);
  const UskCellSourceKit sk = uskCellSourceKit(s);
  double& term = c.res.CurRefTotRes;
  if (normal == 0) {
    for (i32 f = 1; f <= g.IFBS_L; ++f) {
      const UskFaceBS& r = g.facebs(f);
      if (r.ObjID == 0) fbv(f) = phi(r.Cell);
    }
    return;
  }
  for (i32 f = 1; f <= g.IFBS_L; ++f) {
    const UskFaceBS& r = g.facebs(f);
    if (r.ObjID != 0) continue;
    if (std::abs(uskFaceSignedDir(r.flags)) != normal || g.usmatf(r.Cell) == 0) {
      fbv(f) = phi(r.Cell);
      continue;
    }
    fbv(f) = 0;
    if (mode != 1 || !(r.Dist > 0)) continue;
    const double por = m.Porous.allocated() ? double{m.Porous(r.Cell, 1)} : 1.0;
    const double gam = w.clGamG.allocated() ? double{w.clGamG(r.Cell, 1)} : 0.0;
    uskAddCellSource(sk, r.Cell, false, por * r.Area / r.Dist * gam, 0.0, 0.0, term);
  }
}

void uskMarkPressBoundFaces(HcContext& c) {
  const AcCase& cas = c.cas;
  const i32 ipf = cas.PhiIdx.IPF;
  if (ipf == 0) return;
  UskGrid& g = c.ugrid.grid;
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (!isBoundaryPatch(p)) continue;
    const i32 bc = acFindBound(cas, ip, ipf);
    if (bc == 0) continue;
    float coef = 0;
    bool isConst = false;
    acGetVariantConst(cas.VBound(bc).Coef, coef, isConst);
    const StkBCKind kind = stkBCKindOf(coef);
    const bool fixed = isConst && (kind == BC_FIXPRESS || kind == BC_OUTPRESS);
    for (i32 k = 0; k < p.NoFaces; ++k) {
      UskFaceBS& r = g.facebs(p.fcLIst[static_cast<std::size_t>(k)]);
      r.flags |= 0x8000;
      if (fixed) r.BCFlags |= 1;
    }
  }
}

}  // namespace hc
