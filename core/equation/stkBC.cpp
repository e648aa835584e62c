/*
 * Turns the boundary conditions of the current variable into equation terms and into values beyond
 * the boundary faces. stkApplyBoundaryConds selects the variable, settles c.stkBC for a patch, and
 * stkApplyOneBC then evaluates the condition, builds the kits and sends the faces to the callback
 * of the variable's kernel. The callbacks read the condition with stkBCValuesAt, add to Ap and Rp,
 * and set the outer values. Kits copy the state and raw pointers, so they must be built after the
 * variable, the patch and the condition are settled. The refresh path shares this state but writes
 * field values instead of equation terms.
 */
#include "core/equation/stkBC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"

namespace hc {

// The value beyond the face after a correction, by the condition iCurBC: a wall or a fixed
// value its Value, an inflow its Value (BYMASS: Value x inflow / density / area), else zero
// gradient.
static void stkBCOuterValueCB(HcContext& c, const StkBCKit& k, const BcPos& q, std::int32_t dix,
                              std::int32_t diy, std::int32_t diz);

// The kit of the current patch over the face kit; singleFluid false with species tracking (the
// species sums carry the heat).
static StkBCTempKit stkBCTempKit(HcContext& c, const StkBCFaceKit& face, bool singleFluid);

using enum StkBCKind;

namespace {

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;

// The field of variable iphi over the held CVs.
StkArray3<double> field(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi);
}

// The side index k (0 E, 1 W, 2 N, 3 S, 4 H, 5 L) of a direction.
int sideIndex(i32 dix, i32 diy, i32 diz) {
  // Even numbers are the high sides, which is how faceDist decodes k. BcPos::side counts the low
  // side first (0 W, 1 E), so the two numberings cannot be swapped.
  if (dix != 0) return dix > 0 ? 0 : 1;
  if (diy != 0) return diy > 0 ? 2 : 3;
  return diz > 0 ? 4 : 5;
}
int directionAxis(i32 dix, i32 diy) {
  // A direction without an x or y part counts as axis 2, so exactly one of the three steps is
  // expected to be nonzero.
  return dix != 0 ? 0 : diy != 0 ? 1 : 2;
}

}  // namespace

// ---- current variable -------------------------------------------------------------------------

void stkBCSetCurrent(HcContext& c, std::int32_t iphi) {
  StkBCState& b = c.stkBC;
  b.iCurPhi = iphi;
  // Variables are numbered from 1. An index outside the table leaves a null record, which the code
  // below reads as phase 0: both CV kinds in the mask and no staggered placement.
  b.CurPhiRec = iphi >= 1 && iphi <= c.cas.PhiINFO.size() ? &c.cas.PhiINFO(iphi) : nullptr;
  const AcPhiIndex& x = c.cas.PhiIdx;
  b.IsVelocityPhi = acIsIndex(iphi, x.IUGX) || acIsIndex(iphi, x.IUGY) || acIsIndex(iphi, x.IUGZ);
  const i32 phase = b.CurPhiRec ? b.CurPhiRec->Phase : 0;
  if (phase >= 2 && phase <= 4) {
    b.PhaseKind = 1;
    b.PhaseMask = kMapFlow;
  } else if (phase == 5) {
    b.PhaseKind = 2;
    b.PhaseMask = kMapStruct;
  } else {
    b.PhaseKind = 0;
    b.PhaseMask = kMapFlow | kMapStruct;
  }
}

void stkBCSelectPhi(HcContext& c, int mode, std::int32_t iphi) {
  StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  // Mode 2 switches the variable and points the equation views at its phase's arrays. Mode 1
  // ignores iphi and just rebuilds the loop ranges for the variable already current, which is why
  // callers pass 0 with it.
  if (mode > 1) {
    stkBCSetCurrent(c, iphi);
    stkSetPhaseArrays(c.stk, c.stkWork, c.les,
                      b.PhaseKind == 2 ? AcCoefSet::Struct : AcCoefSet::Flow);
  }
  // The ranges are reset on all three axes before the early returns below, so the shifted first
  // index of a velocity component does not linger when the next variable is cell-centred.
  for (int d = 0; d < 3; ++d) {
    b.LoopFirst[static_cast<std::size_t>(d)] = s.R[static_cast<std::size_t>(d)].ISF;
    b.LoopLast[static_cast<std::size_t>(d)] = s.R[static_cast<std::size_t>(d)].ISL;
  }
  b.CurPpoint = b.CurPhiRec ? b.CurPhiRec->Ppoint : 0;
  if (b.CurPpoint < 1 || b.CurPpoint > 3) {
    b.CurPpoint = 0;
    return;
  }
  const std::size_t a = static_cast<std::size_t>(b.CurPpoint - 1);
  // A component along an axis of one CV has no faces there: it is a value of the CV itself.
  if (s.N(static_cast<int>(a)) == 1) {
    b.CurPpoint = 0;
    return;
  }
  // Along its own axis a component is stored on faces, so its loop starts at IPF there and keeps
  // ISF on the other two axes.
  b.LoopFirst[a] = s.R[a].IPF;
}

// The map is laid out over the patch's box with x running fastest. With nx = 4 and ny = 3, a CV at
// offsets (1, 2, 1) reads entry 1 + 4 * (2 + 3 * 1) = 21. The CV must lie inside the box, since
// the size test catches just an index past the end of the map, which gives 0. The mask keeps the
// low 16 bits, for a patch-wide word too.
std::int32_t stkCurSideWord(const TPatch& p, const CvPos& at) {
  if (!p.IsMapCV) return p.SideFlags & 0xFFFF;
  const std::size_t nx = static_cast<std::size_t>(p.ixL - p.ixF + 1);
  const std::size_t ny = static_cast<std::size_t>(p.iyL - p.iyF + 1);
  const std::size_t q =
      static_cast<std::size_t>(at.ix - p.ixF) +
      nx * (static_cast<std::size_t>(at.iy - p.iyF) + ny * static_cast<std::size_t>(at.iz - p.izF));
  return q < p.PatchMapCV.size() ? p.PatchMapCV[q] & 0xFFFF : 0;
}

// When several bits are set the last matching test wins, so the z sides override y, y overrides x,
// and the high side beats the low one of its axis. 0x05 sets side 0 and then side 2, and returns
// 2. A word without side bits returns 0, the same as 0x01.
std::int32_t stkSideOfWord(std::int32_t word) {
  std::int32_t side = 0;
  if (word & 0x02) side = 1;
  if (word & 0x01) side = 0;
  if (word & 0x08) side = 3;
  if (word & 0x04) side = 2;
  if (word & 0x20) side = 5;
  if (word & 0x10) side = 4;
  return side;
}

namespace stkbc {

// k counts as in sideIndex: k = 3 gives axis 1 and its low face. The result divides the diffusion
// coefficient to make a conductance, so it has to be a length in the same measure as the areas.
float faceDist(const StkGridState& s, std::int32_t CurPpoint, const CvPos& at, int k) {
  const cf::StkGrid& g = s.g;
  const int a = k / 2;
  const bool high = k % 2 == 0;
  const i32 i = at.index(axisOf(a));
  const cf::Array1<float>& centre = stkCentres(s, axisOf(a));
  const cf::Array1<float>& face = stkFaces(s, axisOf(a));
  const cf::Array1<float>& width = stkWidths(s, axisOf(a));
  float d;
  // A component stored on the faces of this axis takes the whole CV width as its distance, not the
  // part from centre to face.
  if (CurPpoint == a + 1) {
    d = width(i);
  } else if (!high) {
    d = centre(i) - face(i);
  } else if (s.N(a) > 1) {
    d = face(i + 1) - centre(i);
  } else {
    d = centre(i) - face(i);  // an axis of one CV: its two faces lie alike
  }
  // On a grid that is not Cartesian the second coordinate is an angle, so the distance is scaled
  // by the radius x at the CV to become an arc length.
  if (a == 1 && !g.cartesian()) d *= g.x(at.ix);
  return d;
}

// The map holds 1-based positions in Dist. A missing map, an entry below 1 or one past the end
// gives 1e20, a distance so large that the CV counts as far from a wall.
float wallDist(const StkBCWallMap& w, Idx p) {
  if (w.MapWALLTUR == nullptr) return 1e20f;
  const std::int32_t r = w.MapWALLTUR[p];
  if (r < 1 || static_cast<std::size_t>(r) > w.Dist.size()) return 1e20f;
  return w.Dist[static_cast<std::size_t>(r - 1)];
}

}  // namespace stkbc

// ---- primitives --------------------------------------------------------------------------------

namespace {

// Column k of stAUX, null when the table does not have it.
float* auxSlot(AcStkModelArrays& m, AuxCol k) {
  return !m.stAUX.empty() && auxColumn(k) <= m.stAUX.hi(3) ? stAuxColumn(m, k).data : nullptr;
}

}  // namespace

// Split and stride are set for a staggered component only. stkBCApplyToSide tests CurPpoint before
// it uses them, so a cell-centred kit leaves them alone.
void stkBCSetPlace(StkBCKit& k, std::int32_t CurPpoint) {
  k.CurPpoint = CurPpoint;
  if (CurPpoint == 0) return;
  const Axis a = axisOf(CurPpoint - 1);
  k.split = StkStagSplit(*k.s, a);
  k.stride = stkiter::stride(*k.s, a);
}

StkBCKit stkBCKit(const StkGridState& s, const StkBCState& b, AcFields& f, StkLES& les,
                  TResidual& r, AcStkModelArrays& m) {
  StkBCKit k;
  k.s = &s;
  if (b.iCurPhi >= 1 && b.iCurPhi <= f.F8.hi(3)) k.phi = f.F8.view().column(b.iCurPhi).data;
  k.Ap = les.Ap.data;
  k.Rp = les.Rp.data;
  k.BCFluxSum = &r.CurRefTotRes;
  k.porous = raw(m.Porous);
  k.RhoG = raw(m.RhoG);
  stkBCSetPlace(k, b.CurPpoint);
  k.PhaseKind = b.PhaseKind;
  // A per-CV slot is attached only when the entry is not constant, and stkBCValuesAt prefers the
  // slot over the constant. The flags must therefore belong to the condition being applied:
  // stkBCEvalVariants has to run before this kit is built.
  if (!b.IsConstValue) k.value = auxSlot(m, AuxCol::BCValue);
  if (!b.IsConstCoef) k.coef = auxSlot(m, AuxCol::BCCoef);
  // Without a mass-flow condition the pointer stays null, and stkBCSetOuterFromBC reads that as a
  // boundary without convection.
  if (b.MassBC != 0) k.mass = auxSlot(m, AuxCol::BCMassFlux);
  k.ConstValue = b.ConstValue;
  k.ConstCoef = b.ConstCoef;
  k.BCFluxEvalMode = b.BCFluxEvalMode;
  return k;
}

StkBCKit stkBCKit(HcContext& c) {
  return stkBCKit(c.stk, c.stkBC, c.fields, c.les, c.res, c.marr.s);
}

StkBCValues stkBCValuesAt(const StkBCKit& k, Idx p) {
  StkBCValues v;
  v.phiP = k.phi[p];
  if (k.mass != nullptr) v.m = k.mass[p];
  v.mp = v.m > 0 ? v.m : 0.0;  // NaN counts as 0
  v.Val = k.value != nullptr ? double{k.value[p]} : double{k.ConstValue};
  v.Coef = k.coef != nullptr ? double{k.coef[p]} : double{k.ConstCoef};
  // The marker for "same" is replaced by the CV's own value, so the difference Value − phi becomes
  // zero and the condition drives no exchange through its coefficient.
  if (stkBCIsSame(v.Val)) v.Val = v.phiP;
  v.kind = stkBCKindOf(v.Coef);
  return v;
}

// The equation is solved for a correction, so a linear term enters Rp as its value at the present
// phi. Coef 2, Value 10, phi 7 and Source 1 add 2 to Ap and 2 * 3 + 1 = 7 to Rp. A negative Coef
// strengthens Ap by its magnitude but leaves Rp with the Source alone. The magnitude of the
// addition also goes into the flux sum, so terms of opposite sign do not cancel there.
void stkBCAddToCV(const StkBCKit& k, Idx p, const StkBCTerm& t) {
  double add;
  if (t.FluxOnly) {
    add = t.Source;
  } else if (t.Coef >= 0) {
    k.Ap[p] += t.Coef;
    add = t.Coef * (t.Value - k.phi[p]) + t.Source;
  } else {
    k.Ap[p] += std::abs(t.Coef);
    add = t.Source;
  }
  k.Rp[p] += add;
  *k.BCFluxSum += std::abs(add);
}

void stkBCApplyToSide(const StkBCKit& k, const CvPos& at, bool FluxOnly, double Coef, double Value,
                      double Source) {
  if (k.CurPpoint == 0) {
    stkBCAddToCV(k, at.p, {Value, Coef, Source, FluxOnly});
    return;
  }
  // For a component stored on faces the term is divided among nodes along its axis. Coef and
  // Source are scaled by the share while Value is not, because Value is multiplied by the scaled
  // Coef later: a share of 0.25 turns Coef 8 into 2 for that node.
  const i32 i = at.index(axisOf(k.CurPpoint - 1));
  k.split(k.s->mapcv.span()[static_cast<std::size_t>(at.p)], i, [&](i32 node, double share) {
    stkBCAddToCV(k, at.p + (node - i) * k.stride, {Value, share * Coef, share * Source, FluxOnly});
  });
}

// Writes outer = (Mult * inner + Add) / Denom. The callers' standard forms are (1, 0, V) for a
// fixed value V and (1, 1, 0) for zero gradient. Denom must not be zero. A target beyond the held
// range is skipped without notice, so callers need not test for the edge of the storage.
void stkBCSetOuterValue(const StkBCKit& k, const CvPos& at, double Denom, double Mult, double Add,
                        std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  const StkGridState& s = *k.s;
  const i32 cur[3] = {at.ix, at.iy, at.iz};
  const i32 o[3] = {at.ix + dix, at.iy + diy, at.iz + diz};
  for (int d = 0; d < 3; ++d)
    if (o[d] < s.R[static_cast<std::size_t>(d)].IDF || o[d] > s.R[static_cast<std::size_t>(d)].IDL)
      return;
  double* F = k.phi;
  const auto set = [&](const i32(&to)[3], const i32(&from)[3]) {
    F[s.held(to[0], to[1], to[2])] = (Mult * F[s.held(from[0], from[1], from[2])] + Add) / Denom;
  };
  if (k.CurPpoint == 0) {
    set(o, cur);
    return;
  }
  const std::size_t a = static_cast<std::size_t>(k.CurPpoint - 1);
  // The staggered case works on both faces of the CV, so the upper one must be held as well.
  if (cur[a] + 1 > s.R[a].IDL) return;
  const i32 dir[3] = {dix, diy, diz};
  // Along the component's own axis the boundary face is set from the opposite face of the same CV.
  // For CV 5 with the boundary on its high side, face 6 is computed from face 5; on its low side,
  // face 5 is computed from face 6.
  i32 low[3] = {cur[0], cur[1], cur[2]}, high[3] = {cur[0], cur[1], cur[2]};
  high[a] += 1;
  if (dir[a] > 0) {
    set(high, low);
  } else if (dir[a] < 0) {
    set(low, high);
  } else {
    // Sideways: both faces of the CV into the CV beside it.
    i32 olow[3] = {o[0], o[1], o[2]}, ohigh[3] = {o[0], o[1], o[2]};
    olow[a] = cur[a];
    ohigh[a] = cur[a] + 1;
    set(ohigh, high);
    set(olow, low);
  }
}

// ---- conditions ----------------------------------------------------------------------------

namespace {

// The held position of the face of side (dix, diy, diz) of CV `at` along its axis: high faces
// one past the CV.
Idx faceAt(const StkGridState& s, const CvPos& at, i32 dix, i32 diy, i32 diz) {
  // A low face shares the position of its CV and a high face sits one stride further, which is the
  // low face of the next CV. Face fluxes and flows stored per axis are addressed this way.
  if (dix != 0) return dix > 0 ? at.p + 1 : at.p;
  if (diy != 0) return diy > 0 ? at.p + s.HeldSY : at.p;
  return diz > 0 ? at.p + s.HeldSZ : at.p;
}

// Calls f(gamma) with the diffusion coefficient of the current patch's boundary faces chosen
// once: gamma(at, a) that of the face of axis a at CV `at`, the wall model's where the wall
// distance is used, else the structure's of the axis or the CV's.
template <class F>
void withFaceGamma(HcContext& c, F&& f) {
  // The choice is made outside the face loop, and f is instantiated for each of the three gamma
  // lambdas, so no branch is repeated per face. The lambdas hold references into c, so f must use
  // them before it returns.
  const StkBCState& b = c.stkBC;
  if (b.UseWallDist) {
    const i32 iphi = b.iCurPhi;
    const AcModelRegistry& r = c.models;
    const cf::Array3<float>& gam = c.stkWork.GamG;
    f([&r, &gam, iphi](const CvPos& at, int) {
      return acWallGamma(r, {iphi, at, 0, 0, double{gam(at.ix, at.iy, at.iz)}});
    });
  } else if (b.PhaseKind == 2) {
    const StkDirArrays* dir = c.stkWork.dir.data();
    f([dir](const CvPos& at, int a) { return double{dir[a].GamS(at.ix, at.iy, at.iz)}; });
  } else {
    const cf::Array3<float>& gam = c.stkWork.GamG;
    f([&gam](const CvPos& at, int) { return double{gam(at.ix, at.iy, at.iz)}; });
  }
}

double rhoAt(const float* RhoG, Idx p) {
  return RhoG != nullptr ? double{RhoG[p]} : 1.0;
}

// The species column of a variable, 0 when it is none.
i32 speciesColumn(const HcContext& c, i32 iphi) {
  const AcModel& m = c.model;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
  // Columns count from 1, which leaves 0 free to mean that the variable is no species.
  return 0;
}

// The 16-character name of the current variable.
std::string name16(const HcContext& c) {
  std::string n = c.stkBC.CurPhiRec ? c.stkBC.CurPhiRec->Name : std::string();
  n.resize(16, ' ');
  return n;
}

void byMassError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgByMassNotAllowed))), name16(c), " ");
}

void vofKindError(HcContext& c) {
  acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
}

// The first DH coefficient of condition bc.
double dhOf(const HcContext& c, i32 bc, i32 col = 1) {
  // Both bc and col count from 1. A condition number of 0, meaning none, gives no heat; col must
  // lie within the entry.
  if (bc < 1 || bc > c.cas.DH_BC.size()) return 0.0;
  return c.cas.DH_BC(bc)[static_cast<std::size_t>(col - 1)];
}

// The enthalpy of the flow entering at the boundary temperature Val at CV `at`. With a VOF
// variable it is that of the two-phase mixture, (Val − T0)(Y c1 + (1 − Y) c0) with Y the mass
// fraction of the VOF phase for the volume fraction of the VOF condition (the CV's own for
// BC_SAME, clipped to 0..1; 0 without a VOF condition); else the enthalpy of the CV's material at
// Val.
double enthalpyAtValue(HcContext& c, const CvPos& at, double Val) {
  const StkBCState& b = c.stkBC;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  if (ivof == 0)
    return stkGetCellMatProp(c, c.stk.g.MatF(at.ix, at.iy, at.iz), static_cast<float>(Val), 1, at);
  double alpha = 0.0;
  if (b.VOFBC != 0) {
    const double v = acGetVariantValue(c, c.cas.VBound(b.VOFBC).Value, at);
    alpha = stkBCIsSame(v) ? field(c, ivof).data[at.p] : v;
    alpha = alpha > 1 ? 1.0 : alpha > 0 ? alpha : 0.0;  // NaN counts as 0
  }
  const AcModel& md = c.model;
  // Converts the volume fraction into a mass fraction. With alpha 0.5, a VOF phase of density 1000
  // and a mixture density of 500.5, Y is 500 / 500.5, about 0.999, so the denser phase dominates
  // the specific heat.
  const double Y = alpha * md.DensFLU / acMixtureDensity(alpha, md.DensFLU, md.DensGAS);
  return (Val - c.cas.T0) * (Y * md.CPFLU + (1 - Y) * md.CPGAS);
}

// The heat the flow of the single fluid carries at CV `at` per unit area (kit k, the patch has
// a mass flow).
StkHeatFlow singleFluidHeat(HcContext& c, const StkBCTempKit& k, const CvPos& at,
                            const StkBCValues& v) {
  const Idx p = at.p;
  const double cp = k.CpG != nullptr ? double{k.CpG[p]} : 1.0;
  // The effective specific heat of the face: the enthalpy secant between the CV and the
  // boundary temperature where the enthalpy is tabulated per material, else the CV's.
  const double dT = v.phiP - v.Val;
  // With the secant, ce * (Val − phiP) is exactly the enthalpy at the boundary minus that of the
  // CV. An HHG of 5000, a boundary enthalpy of 3000 and dT = 2 give ce = 1000.
  double ce = cp;
  if (stkUsesEnthalpySecant(k.cpEff, at, dT))
    ce = (double{k.HHG[p]} - enthalpyAtValue(c, at, v.Val)) / dT;
  // The enthalpy the flow carries: CpG TG while the specific heats are constant (no enthalpy
  // is stored then), else the stored one; either from the reference enthalpy H0.
  const double H = (k.storedH ? double{k.HHG[p]} : cp * v.phiP) + k.H0;
  // Hm carries the CV's enthalpy with the signed flow, while cm and Q count inflow alone. On
  // inflow the cm term then shifts the carried enthalpy from the CV's to the boundary's. On
  // outflow, say m = −0.5 and H = 4000, cm and Q are 0 and Hm is −2000, so heat leaves at the CV's
  // own state.
  StkHeatFlow h;
  h.cm = ce * v.mp;
  h.Hm = H * v.m;
  h.Q = k.DH * v.mp;
  return h;
}

// The temperature condition at a face of conductance D per unit area, with the convective
// quantities heat(v) of its flow.
template <class Heat>
void tempFace(HcContext& c, const StkBCTempKit& tk, const BcPos& q, double A, double D, i32 dix,
              i32 diy, i32 diz, Heat&& heat) {
  const StkBCKit& e = tk.face.eq;
  const CvPos& at = q.cv;
  StkBCValues v = stkBCValuesAt(e, at.p);
  // Refused before a term or an outer value is written, so the face leaves the equation untouched.
  if (v.kind == BC_BYMASS) {
    byMassError(c);
    return;
  }
  // Without flow a fixed value is pure conduction, so the heat functor is not called. In flux
  // evaluation mode just the residual receives the flux; Ap and the value beyond the face stay as
  // they are.
  if (v.kind == BC_FIXVAL && std::abs(v.m) <= 1e-30) {
    const double K = D * A;
    if (e.BCFluxEvalMode) {
      e.Rp[at.p] += K * (v.Val - v.phiP);
      return;
    }
    stkBCApplyToSide(e, at, false, K, v.Val, 0);
    stkBCSetOuterFromBC(e, at, v.m, 1e20, D, v.Val, false, true, dix, diy, diz);
    return;
  }
  bool fixval = false;
  // With flow the fixed value goes through the linear branch with a huge coefficient. The flag
  // remembers the original kind, which v.kind no longer shows when the outer value is set at the
  // end.
  if (v.kind == BC_FIXVAL) {
    v.Coef = 1e20;
    v.kind = BC_LINEAR;
    fixval = true;
  }
  if (tk.vofMassOnly && v.kind == BC_MASSONLY) {
    // The free surface's temperature term of a MASSONLY condition is still to come.
    acStopNotAvailable(c, "stkVOFTempBCMassOnly", "");
    return;
  }
  const StkHeatFlow h = heat(v);
  const double Q = h.Q * A;
  double outerCoef = v.Coef;
  if (v.kind == BC_FIXFLUX) {
    outerCoef = 0;
    if (e.BCFluxEvalMode) {
      e.Rp[at.p] += A * v.Val;
      return;
    }
    stkBCApplyToSide(e, at, true, 0, 0, (v.Val - h.Hm) * A + Q);
  } else {
    // A MASSONLY face has no conduction, so its coefficient comes from the inflow alone: cm = 200
    // and A = 0.5 give K = 100. Other kinds combine the flow with Coef and the conductance D.
    const double K = v.kind == BC_MASSONLY ? h.cm * A : acBCLinearCoef(h.cm, v.Coef, A, D);
    const double S = h.Hm * A + Q;
    if (e.BCFluxEvalMode) {
      e.Rp[at.p] += K * (v.Val - v.phiP) + S;
      return;
    }
    stkBCApplyToSide(e, at, false, K, v.Val, S);
  }
  stkBCSetOuterFromBC(e, at, v.m, outerCoef, D, v.Val, v.kind == BC_FIXFLUX, fixval, dix, diy, diz);
}

}  // namespace

StkBCFaceKit stkBCFaceKit(const StkBCKit& eq, std::int32_t SpeciesCol, StkWorkArrays& w,
                          AcStkModelArrays& m, const AcModel& md) {
  StkBCFaceKit k;
  k.eq = eq;
  for (std::size_t a = 0; a < 3; ++a) {
    StkTable4R4& t = w.dir[a].CoFlux;
    // The pointer stays at its default unless the variable is a species whose column exists in the
    // table; stkBCGeneralCB tests it before storing a flux.
    if (SpeciesCol != 0 && !t.empty() && SpeciesCol <= t.hi(3))
      k.CoFlux[a] = t.view().column(SpeciesCol).data;
    k.FracVOF[a] = raw(m.FracVOF[a]);
  }
  k.DensFLU = md.DensFLU;
  k.DensGAS = md.DensGAS;
  return k;
}

void stkBCSetOuterFromBC(const StkBCKit& k, const CvPos& at, double m, double Coef, double D,
                         double Value, bool IsFlux, bool IsFixVal, std::int32_t dix,
                         std::int32_t diy, std::int32_t diz) {
  // With a mass flow, inflow or zero flow puts Value beyond the face and outflow copies the CV. A
  // given flux instead sets phi + Value / (mp + D), with the outflow part of m left out so that it
  // cannot reduce the denominator.
  const double mp = m > 0 ? m : 0.0;
  if (k.mass != nullptr) {
    if (IsFlux)
      stkBCSetOuterValue(k, at, mp + D, mp + D, Value, dix, diy, diz);
    else if (m >= 0)
      stkBCSetOuterValue(k, at, 1, 0, Value, dix, diy, diz);
    else
      stkBCSetOuterValue(k, at, 1, 1, 0, dix, diy, diz);
    return;
  }
  // Without flow the linear case balances the exchange Coef against the conductance D. For D = 2,
  // Coef = 6, phi = 10 and Value = 20 the outer value is (2 * 10 + 6 * 20) / 8 = 17.5, closer to
  // Value because Coef is the larger.
  if (Coef <= -1e-20 || IsFixVal)
    stkBCSetOuterValue(k, at, 1, 0, Value, dix, diy, diz);
  else if (IsFlux)
    stkBCSetOuterValue(k, at, D, D, Value, dix, diy, diz);
  else
    stkBCSetOuterValue(k, at, Coef + D, D, Coef * Value, dix, diy, diz);
}

void stkBCGeneralCB(const StkBCFaceKit& k, const BcPos& q, double A, double D, std::int32_t dix,
                    std::int32_t diy, std::int32_t diz) {
  const StkBCKit& e = k.eq;
  const CvPos& at = q.cv;
  const StkBCValues in = stkBCValuesAt(e, at.p);
  const double rho = in.kind == BC_BYMASS ? rhoAt(e.RhoG, at.p) : 1.0;
  const AcBCFace f = acBCFaceTerm(in, rho, A, D);
  const StkBCValues& v = f.v;
  if (e.BCFluxEvalMode)
    e.Rp[at.p] += f.flux;
  else
    stkBCApplyToSide(e, at, f.term);
  // Stores the species flux per unit area, also in flux evaluation mode. stkBCSpeciesSums reads it
  // back for the temperature condition, so a temperature pass sees whatever the latest species
  // pass left here. A face of zero area keeps its old entry, as there is nothing to divide by.
  float* coflux = k.CoFlux[static_cast<std::size_t>(directionAxis(dix, diy))];
  if (coflux != nullptr && A != 0)
    coflux[faceAt(*e.s, at, dix, diy, diz)] = static_cast<float>(f.flux / A);
  if (e.BCFluxEvalMode) return;
  const bool flux1 = v.kind == BC_FIXFLUX;
  // For a given flux the part carried by the flow is taken off first, leaving what the gradient
  // must supply: Val = 5, m = 2 and phiP = 1.5 leave 2.
  stkBCSetOuterFromBC(e, at, v.m, f.outerCoef, D, flux1 ? v.Val - v.m * v.phiP : v.Val, flux1,
                      v.kind == BC_FIXVAL, dix, diy, diz);
}

StkBCTempKit stkBCTempKit(HcContext& c, const StkBCFaceKit& face, bool singleFluid) {
  const StkBCState& b = c.stkBC;
  StkBCTempKit k;
  k.face = face;
  k.vofMassOnly = singleFluid && c.cas.PhiIdx.IVOF != 0 && face.eq.mass != nullptr;
  // Returns before flowHeat is set, so stkBCTempCB supplies an empty StkHeatFlow. With species
  // tracking the heat comes from the species sums through stkBCTempSpeciesCB instead.
  if (!singleFluid || b.MassBC == 0) return k;
  const AcStkModelArrays& m = c.marr.s;
  k.CpG = raw(m.CpG);
  k.HHG = raw(m.HHG);
  k.storedH = !c.loop.IsFlowPropDone.IsConstCP && k.HHG != nullptr;
  k.H0 = c.cas.H0G[0];
  k.DH = dhOf(c, b.iCurBC);
  k.cpEff = stkCpEffKit(c);
  k.flowHeat = true;
  return k;
}

void stkBCTempCB(HcContext& c, const StkBCTempKit& k, const BcPos& q, double A, double D,
                 std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  if (!k.flowHeat) {
    tempFace(c, k, q, A, D, dix, diy, diz, [](const StkBCValues&) { return StkHeatFlow{}; });
    return;
  }
  tempFace(c, k, q, A, D, dix, diy, diz,
           [&](const StkBCValues& v) { return singleFluidHeat(c, k, q.cv, v); });
}

void stkBCTempSpeciesCB(HcContext& c, const StkBCTempKit& k, const StkSpeciesKit& sk,
                        const BcPos& q, double A, double D, std::int32_t dix, std::int32_t diy,
                        std::int32_t diz) {
  // The sums belong to the CV and do not depend on the condition's values. speciesSums must have
  // cleared and refilled them for this patch beforehand.
  tempFace(c, k, q, A, D, dix, diy, diz,
           [&](const StkBCValues&) { return stkSpeciesHeatAt(sk, q.cv.p); });
}

bool stkBCVOFCB(const StkBCFaceKit& k, const BcPos& q, double A, std::int32_t dix, std::int32_t diy,
                std::int32_t diz) {
  const StkBCKit& e = k.eq;
  const CvPos& at = q.cv;
  const StkBCValues v = stkBCValuesAt(e, at.p);
  // Other kinds are turned down before anything is written, and the caller reports them.
  if (v.kind != BC_MASSONLY) return false;
  // The fraction is taken from upstream: the CV's on outflow or no flow, the boundary's on inflow.
  // The mass flow is then turned into a volume flow of the phase: A = 2, m = 0.5, mixture density
  // 500 and alpha 0.5 give W = 0.001. It goes to Rp alone, with no part in Ap.
  const double alpha = acClipVOF(v.m <= 0 ? v.phiP : v.Val);
  const double W = A * v.m / acMixtureDensity(alpha, k.DensFLU, k.DensGAS) * alpha;
  e.Rp[at.p] += W;
  if (e.BCFluxEvalMode) return true;
  *e.BCFluxSum += std::abs(W);
  if (v.m >= 0)
    stkBCSetOuterValue(e, at, 1, 0, v.Val, dix, diy, diz);
  else
    stkBCSetOuterValue(e, at, 1, 1, 0, dix, diy, diz);
  float* frac = k.FracVOF[static_cast<std::size_t>(directionAxis(dix, diy))];
  if (frac != nullptr) frac[faceAt(*e.s, at, dix, diy, diz)] = static_cast<float>(alpha);
  return true;
}

void stkBCZeroGradCB(const StkBCKit& k, const BcPos& q, std::int32_t dix, std::int32_t diy,
                     std::int32_t diz) {
  stkBCSetOuterValue(k, q.cv, 1, 1, 0, dix, diy, diz);
}

void stkBCOuterValueCB(HcContext& c, const StkBCKit& k, const BcPos& q, std::int32_t dix,
                       std::int32_t diy, std::int32_t diz) {
  const StkBCState& b = c.stkBC;
  const CvPos& at = q.cv;
  const TSourceEntry& e = c.cas.VBound(b.iCurBC);
  const double phiP = k.phi[at.p];
  // Evaluated on demand, since an entry that varies in space has to be worked out at the CV and
  // zero-gradient faces do not need it.
  const auto value = [&] {
    const double v = acGetVariantValue(c, e.Value, at);
    return stkBCIsSame(v) ? phiP : v;
  };
  if (b.MassBC != 0) {
    const int a = directionAxis(dix, diy);
    const bool high = dix + diy + diz > 0;
    const double* mflow = raw(c.stkWork.dir[static_cast<std::size_t>(a)].MFlow);
    const double flow = mflow != nullptr ? mflow[faceAt(c.stk, at, dix, diy, diz)] : 0.0;
    // MFlow is positive towards increasing index, so on a high side inflow is negative flow: −3
    // through an east face is an inflow of 3.
    const double inflow = high ? -flow : flow;
    // MFlow is the flow through the whole face, so BYMASS divides by the open area, reduced by the
    // porosity where there is one. Flow below the threshold, outflow included, falls to zero
    // gradient.
    if (inflow >= 1e-30) {
      const double area = stkbc::faceArea(c.stk, at, sideIndex(dix, diy, diz)) *
                          (k.porous != nullptr ? double{k.porous[at.p]} : 1.0);
      double v = acGetVariantValue(c, e.Value, at);
      if (stkBCKindOf(acGetVariantValue(c, e.Coef, at)) == BC_BYMASS)
        v = v * inflow / rhoAt(raw(c.marr.s.RhoG), at.p) / area;
      else if (stkBCIsSame(v))
        v = phiP;
      stkBCSetOuterValue(k, at, 1, 0, v, dix, diy, diz);
    } else {
      stkBCSetOuterValue(k, at, 1, 1, 0, dix, diy, diz);
    }
    return;
  }
  const bool isWall = c.cas.Patches(b.iCurPatch).IsWall;
  if (isWall || stkBCKindOf(acGetVariantValue(c, e.Coef, at)) == BC_FIXVAL)
    stkBCSetOuterValue(k, at, 1, 0, value(), dix, diy, diz);
  else
    stkBCSetOuterValue(k, at, 1, 1, 0, dix, diy, diz);
}

void stkBCSpeciesSums(const StkSpeciesKit& k, const std::array<const float*, 3>& CoFlux,
                      std::int32_t s, double DHs, const StkGridState& g, const BcPos& q) {
  // Odd sides are high: side 3 gives axis 1 and d = 1, the north face. A species without a flux
  // column adds nothing.
  const int a = q.side / 2;  // sides 0 W, 1 E, 2 S, 3 N, 4 L, 5 H
  const i32 d = q.side % 2 == 1 ? 1 : -1;
  const float* flux = CoFlux[static_cast<std::size_t>(a)];
  if (flux == nullptr) return;
  const double qs = flux[faceAt(g, q.cv, a == 0 ? d : 0, a == 1 ? d : 0, a == 2 ? d : 0)];
  stkAddSpeciesHeat(k, q.cv.p, s, qs, DHs);
}

StkSpeciesKit stkSpeciesKit(AcStkModelArrays& m, const AcCase& cas) {
  StkSpeciesKit k;
  k.cm = auxSlot(m, AuxCol::SpeciesCQ);
  k.Hm = auxSlot(m, AuxCol::SpeciesHQ);
  k.Q = auxSlot(m, AuxCol::SpeciesDQ);
  k.CoCP = m.CoCP.view();
  k.CoHH = m.CoHH.view();
  k.H0G = cas.H0G.data();
  return k;
}

void stkZeroSpeciesSums(HcContext& c, std::int32_t arg) {
  // stkAddSpeciesHeat accumulates, so the slots must be cleared for the patch's CVs before the
  // first species. A CV with several faces on the patch may be cleared repeatedly, which is why
  // clearing is a separate sweep from adding.
  for (const AuxCol k : {AuxCol::SpeciesCQ, AuxCol::SpeciesHQ, AuxCol::SpeciesDQ}) {
    float* slot = auxSlot(c.marr.s, k);
    stkVisitPatchCVs(c, arg, [&](const BcPos& q, std::int32_t) { slot[q.cv.p] = 0; });
  }
}

void stkAddSpeciesHeat(const StkSpeciesKit& k, Idx p, std::int32_t s, double q, double DHs) {
  const double cs = k.CoCP.column(s).data[p];
  const double hs = double{k.CoHH.column(s).data[p]} + k.H0G[s - 1];
  // Splits the flux into inflow and outflow magnitudes: q = −0.2 gives qp = 0 and qm = 0.2. Hm
  // takes the signed q, whereas cm and Q take inflow only. Outflow is gathered separately, and
  // just when the kit supplies arrays for it. The species number counts from 1 in the columns and
  // from 0 in H0G.
  const double qp = q > 0 ? q : 0.0, qm = q < 0 ? -q : 0.0;
  k.cm[p] += static_cast<float>(cs * qp);
  k.Hm[p] += static_cast<float>(hs * q);
  k.Q[p] += static_cast<float>(DHs * qp);
  if (k.cmOut != nullptr) k.cmOut[p] += static_cast<float>(cs * qm);
  if (k.QOut != nullptr) k.QOut[p] += static_cast<float>(DHs * qm);
}

StkHeatFlow stkSpeciesHeatAt(const StkSpeciesKit& k, Idx p) {
  StkHeatFlow h;
  h.cm = k.cm[p];
  h.Hm = k.Hm[p];
  h.Q = k.Q[p];
  return h;
}

bool stkBCSpeciesTracking(const HcContext& c) {
  return c.model.IsConc && c.model.ConcCount > 0;
}

void stkBCEvalVariants(HcContext& c, std::int32_t bc) {
  stkEvalEntryVariants(c, c.cas.VBound(bc), bc);
}

void stkEvalEntryVariants(HcContext& c, const TSourceEntry& e, std::int32_t arg) {
  StkBCState& b = c.stkBC;
  // A constant entry is kept as a number in the state; otherwise it is evaluated at the patch's
  // CVs into its stAUX column, which must exist. There is one pair of columns, so a second call
  // overwrites the values of the first.
  acGetVariantConst(e.Value, b.ConstValue, b.IsConstValue);
  acGetVariantConst(e.Coef, b.ConstCoef, b.IsConstCoef);
  const auto perCV = [&](const TVariant& v, AuxCol k) {
    float* slot = auxSlot(c.marr.s, k);
    stkVisitPatchCVs(c, arg, [&](const BcPos& q, std::int32_t) {
      slot[q.cv.p] = acGetVariantValue(c, v, q.cv);
    });
  };
  if (!b.IsConstValue) perCV(e.Value, AuxCol::BCValue);
  if (!b.IsConstCoef) perCV(e.Coef, AuxCol::BCCoef);
}

namespace {

// The zero-gradient faces of the current patch.
void zeroGradPatch(HcContext& c) {
  // Nothing is evaluated for this patch first: zero gradient reads the field and the placement
  // from the kit, not its Value or Coef.
  const StkBCKit k = stkBCKit(c);
  stkForEachPatchCV(
      c, 0,
      [&](const BcPos& q, std::int32_t, double, float, std::int32_t dix, std::int32_t diy,
          std::int32_t diz) { stkBCZeroGradCB(k, q, dix, diy, diz); });
}

// The species sums of the temperature condition on the current patch: cleared, then each
// species with a condition of its own adds its face fluxes.
void speciesSums(HcContext& c) {
  StkBCState& b = c.stkBC;
  stkZeroSpeciesSums(c, b.iCurBC);
  const StkSpeciesKit sk = stkSpeciesKit(c.marr.s, c.cas);
  for (i32 s = 1; s <= c.model.ConcCount; ++s) {
    const i32 sphi = c.model.ConcPhi[static_cast<std::size_t>(s - 1)];
    // A species without a condition on this patch is skipped, so a flux left in its column from
    // elsewhere does not enter the heat.
    if (acFindBound(c.cas, b.iCurPatch, sphi) == 0) continue;
    b.CurSpeciesCol = s;
    std::array<const float*, 3> flux{};
    for (std::size_t a = 0; a < 3; ++a) {
      StkTable4R4& t = c.stkWork.dir[a].CoFlux;
      if (!t.empty() && s <= t.hi(3)) flux[a] = t.view().column(s).data;
    }
    // The coefficient comes from the temperature's own condition, with one column per species.
    const double DHs = dhOf(c, b.iCurBC, s);
    stkVisitPatchCVs(c, b.iCurBC, [&](const BcPos& q, std::int32_t) {
      stkBCSpeciesSums(sk, flux, s, DHs, c.stk, q);
    });
    b.CurSpeciesCol = 0;
  }
}

}  // namespace

// The choice depends on the variable and on species tracking, not on the patch, so
// stkApplyBoundaryConds makes it once per pass.
StkBCKernel stkBCKernelOf(const HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 iphi = c.stkBC.iCurPhi;
  if (acIsIndex(iphi, x.ITG))
    return stkBCSpeciesTracking(c) ? StkBCKernel::TempSpecies : StkBCKernel::Temp;
  if (acIsIndex(iphi, x.IPF)) return StkBCKernel::PressCorr;
  if (acIsIndex(iphi, x.IVOF)) return StkBCKernel::VOF;
  return StkBCKernel::General;
}

void stkApplyOneBC(HcContext& c) {
  stkApplyOneBC(c, stkBCKernelOf(c));
}

void stkApplyOneBC(HcContext& c, StkBCKernel kernel) {
  StkBCState& b = c.stkBC;
  // The pressure condition is evaluated first because it uses the same constants and columns as
  // the variable's own. Its sweep must finish before stkBCEvalVariants runs for iCurBC below, or
  // the mass flow would be computed from the wrong condition.
  if (b.MassBC != 0) {
    stkBCEvalVariants(c, b.MassBC);
    const StkBCKit pf = stkBCPressKit(c);
    stkVisitPatchCVs(c, b.MassBC, [&](const BcPos& q, std::int32_t) { stkBCMassFlowCB(c, pf, q); });
  }
  // Each face of the patch: cb(q, A, Dist, dix, diy, diz).
  const auto faces = [&](auto&& cb) {
    stkForEachPatchCV(c, b.iCurBC,
                      [&](const BcPos& q, std::int32_t, double A, float Dist, std::int32_t dix,
                          std::int32_t diy, std::int32_t diz) { cb(q, A, Dist, dix, diy, diz); });
  };
  // The same with the face's conductance per unit area from gamma: cb(q, A, D, dix, diy, diz).
  const auto conductanceFaces = [&](auto&& cb) {
    withFaceGamma(c, [&](auto&& gamma) {
      faces([&](const BcPos& q, double A, float Dist, i32 dix, i32 diy, i32 diz) {
        // The distance turns the coefficient into a conductance per unit area: gamma 0.6 over 0.02
        // gives 30. The area is applied later by the callbacks.
        cb(q, A, gamma(q.cv, directionAxis(dix, diy)) / Dist, dix, diy, diz);
      });
    });
  };
  if (kernel == StkBCKernel::TempSpecies) speciesSums(c);
  stkBCEvalVariants(c, b.iCurBC);
  const i32 species =
      kernel == StkBCKernel::General && stkBCSpeciesTracking(c) ? speciesColumn(c, b.iCurPhi) : 0;
  // Built after the variants, because the kit copies the constants and the column pointers of the
  // condition just evaluated.
  const StkBCFaceKit k = stkBCFaceKit(stkBCKit(c), species, c.stkWork, c.marr.s, c.model);
  switch (kernel) {
    case StkBCKernel::TempSpecies: {
      const StkBCTempKit tk = stkBCTempKit(c, k, false);
      const StkSpeciesKit sk = stkSpeciesKit(c.marr.s, c.cas);
      conductanceFaces([&](const BcPos& q, double A, double D, i32 dix, i32 diy, i32 diz) {
        stkBCTempSpeciesCB(c, tk, sk, q, A, D, dix, diy, diz);
      });
      return;
    }
    case StkBCKernel::PressCorr: {
      const StkPressKit pk = stkPressKit(c, k.eq, b.VOFBC != 0 ? &c.cas.VBound(b.VOFBC) : nullptr);
      faces([&](const BcPos& q, double A, float, i32 dix, i32 diy, i32 diz) {
        stkBCPressCorrCB(c, pk, q, A, dix, diy, diz);
      });
      return;
    }
    case StkBCKernel::VOF:
      faces([&](const BcPos& q, double A, float, i32 dix, i32 diy, i32 diz) {
        if (!stkBCVOFCB(k, q, A, dix, diy, diz)) vofKindError(c);
      });
      return;
    case StkBCKernel::Temp: {
      const StkBCTempKit tk = stkBCTempKit(c, k, true);
      const auto temp = [&](const BcPos& q, double A, double D, i32 dix, i32 diy, i32 diz) {
        stkBCTempCB(c, tk, q, A, D, dix, diy, diz);
      };
      // With a VOF variable and no turbulence model the wall model's (the free surface's
      // mixture conductance).
      if (c.cas.PhiIdx.IVOF == 0 || c.turb.on()) {
        conductanceFaces(temp);
        return;
      }
      const cf::Array3<float>& gam = c.stkWork.GamG;
      const i32 iphi = b.iCurPhi;
      faces([&](const BcPos& q, double A, float Dist, i32 dix, i32 diy, i32 diz) {
        const CvPos& at = q.cv;
        const double g = acWallGamma(c.models, {iphi, at, 0, Dist, gam(at.ix, at.iy, at.iz)});
        temp(q, A, g / Dist, dix, diy, diz);
      });
      return;
    }
    case StkBCKernel::General:
      // Set for the duration of the face loop and returned to 0 afterwards, as speciesSums does,
      // so the next variable does not inherit a species column.
      b.CurSpeciesCol = species;
      conductanceFaces([&](const BcPos& q, double A, double D, i32 dix, i32 diy, i32 diz) {
        stkBCGeneralCB(k, q, A, D, dix, diy, diz);
      });
      b.CurSpeciesCol = 0;
      return;
  }
}

namespace {

// The per-patch context of the conditions of the current variable on patch ip.
void patchContext(HcContext& c, i32 ip) {
  StkBCState& b = c.stkBC;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const TPatch& p = c.cas.Patches(ip);
  const i32 iphi = b.iCurPhi;
  const TPhiInfo* rec = b.CurPhiRec;
  b.iCurPatch = ip;
  b.iCurBC = acFindBound(c.cas, ip, iphi);
  // The VOF variable counts as convected whatever its record says. Pressure correction gets no
  // MassBC, because the mass flow is its own condition.
  const bool convected = acIsIndex(iphi, x.IVOF) || (rec != nullptr && rec->LConv);
  b.MassBC = acIsIndex(iphi, x.IPF) || !convected ? 0 : acFindBound(c.cas, ip, x.IPF);
  b.VOFBC = x.IVOF != 0 ? acFindBound(c.cas, ip, x.IVOF) : 0;
  // The wall model is used only where every test holds: a wall map, a wall patch, a turbulent
  // variable of the flow phase and active turbulent transport.
  b.UseWallDist = b.wall.MapWALLTUR != nullptr && p.IsWall && rec != nullptr && rec->LTurb &&
                  b.PhaseKind == 1 && acTurbTransportActive(acTurbSweepState(c));
}

// The boundary values of every boundary-surface patch: with a condition by the outer-value
// callback (unless unsetOnly), without by zero gradient.
void refresh(HcContext& c, std::int32_t iphi, bool unsetOnly) {
  StkBCState& b = c.stkBC;
  const i32 remembered = b.iCurPhi;
  // The refresh touches no equation: whatever views the caller works with stay as they are.
  StkLES& les = c.les;
  // Copies of the views, not of the data they point to. Selecting the variable below redirects
  // them to the arrays of its phase.
  const std::array<StkArray3<double>, 8> views = {les.Ap, les.Rp, les.Aw, les.Ae,
                                                  les.As, les.An, les.Al, les.Ah};
  stkBCSelectPhi(c, 2, iphi);
  const bool flux = b.BCFluxEvalMode;
  b.BCFluxEvalMode = false;
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!stkbc::isBoundaryPatch(c.cas.Patches(ip))) continue;
    b.iCurPatch = ip;
    b.MassBC = acFindBound(c.cas, ip, c.cas.PhiIdx.IPF);
    b.iCurBC = acFindBound(c.cas, ip, iphi);
    b.UseWallDist = false;
    if (b.iCurBC == 0) {
      // Runs in both modes; unsetOnly merely leaves patches that have a condition with their
      // present values.
      zeroGradPatch(c);
    } else if (!unsetOnly) {
      const StkBCKit k = stkBCKit(c);
      stkForEachPatchCV(
          c, b.iCurBC,
          [&](const BcPos& q, std::int32_t, double, float, std::int32_t dix, std::int32_t diy,
              std::int32_t diz) { stkBCOuterValueCB(c, k, q, dix, diy, diz); });
    }
  }
  // Rebuilt after the patch loop for the open faces, which belong to no condition here and get
  // zero gradient.
  const StkBCKit k = stkBCKit(c);
  const auto zeroGrad = [&](const BcPos& q, std::int32_t, double, float, std::int32_t dix,
                            std::int32_t diy,
                            std::int32_t diz) { stkBCZeroGradCB(k, q, dix, diy, diz); };
  stkbc::openFaces(c, 0, zeroGrad);
  b.BCFluxEvalMode = flux;
  stkAxisTreatment(c, iphi);
  // The earlier variable has to be current again before the mode 1 call, which derives the loop
  // ranges and placement from its record. If none was current, the refreshed variable remains so.
  if (remembered != 0) stkBCSetCurrent(c, remembered);
  stkBCSelectPhi(c, 1, 0);
  // Put back last, after the calls that could redirect the views, so the caller continues on the
  // equation it was assembling.
  les.Ap = views[0], les.Rp = views[1], les.Aw = views[2], les.Ae = views[3];
  les.As = views[4], les.An = views[5], les.Al = views[6], les.Ah = views[7];
}

}  // namespace

void stkApplyBoundaryConds(HcContext& c) {
  StkBCState& b = c.stkBC;
  b.BCFluxEvalMode = false;
  b.BCApplyingBC = true;
  // The solver's variable takes precedence; when it has none, the variable already in the state is
  // used. The ranges and the kernel below depend on this choice.
  if (c.solve.iCurPHI != 0) stkBCSetCurrent(c, c.solve.iCurPHI);
  stkBCSelectPhi(c, 1, 0);
  const StkBCKernel kernel = stkBCKernelOf(c);
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!stkbc::isBoundaryPatch(c.cas.Patches(ip))) continue;
    patchContext(c, ip);
    // A patch without a condition adds nothing to the equation but still gets its outer values.
    if (b.iCurBC != 0)
      stkApplyOneBC(c, kernel);
    else
      zeroGradPatch(c);
  }
  // Checked once after the last patch, covering conditions that a callback refused on the way.
  acCheckErrors(c);
}

void stkRefreshBoundaryValues(HcContext& c, std::int32_t iphi) {
  refresh(c, iphi, false);
}

void stkRefreshUnsetBoundaryValues(HcContext& c, std::int32_t iphi) {
  // Patches with a condition keep their values, but open faces and the axis are still treated.
  refresh(c, iphi, true);
}

}  // namespace hc
