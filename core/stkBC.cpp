/*
 * Turns the boundary conditions of a case into equation terms and into values of the CVs just
 * outside the boundary. stkApplyBoundaryConds walks the boundary patches, sets each patch's
 * context in c.stkBC, and lets stkApplyOneBC evaluate the condition and run the face callback that
 * suits the variable. The callbacks take their CV and variable from that shared state, so the
 * variable and patch must be set before any face is visited. In flux-evaluation mode they add only
 * the boundary flux to Rp and leave Ap and the outer values alone. The refresh functions rewrite
 * outer values without touching the equations.
 */
#include "core/stkBC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/acError.h"
#include "core/acIO.h"
#include "core/acMatProp.h"
#include "core/acScheme.h"
#include "core/acVariant.h"
#include "core/stkHeat.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using i32 = std::int32_t;

constexpr int kMsgByMassNotAllowed = 118;
constexpr int kMsgVOFKind = 150;

// Index 0 stands for a variable the case does not have, so an iphi of 0 must not match it.
bool isIndex(i32 i, i32 idx) {
  return idx != 0 && i == idx;
}

// The field of variable iphi over the held CVs.
StkArray3<double> field(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi);
}

// Slot k of stAUX.
StkArray3<float> aux(HcContext& c, i32 k) {
  return c.marr.s.stAUX.view().column(k);
}

// Whether a held-CV model array is there.
bool has(const cf::Array3<float>& a) {
  return !a.span().empty();
}

// The side index k (0 E, 1 W, 2 N, 3 S, 4 H, 5 L) of a direction.
int sideIndex(i32 dix, i32 diy, i32 diz) {
  if (dix != 0) return dix > 0 ? 0 : 1;
  if (diy != 0) return diy > 0 ? 2 : 3;
  return diz > 0 ? 4 : 5;
}
int axisOf(i32 dix, i32 diy) {
  return dix != 0 ? 0 : diy != 0 ? 1 : 2;
}

}  // namespace

// ---- current variable -------------------------------------------------------------------------

void stkBCSetCurrent(HcContext& c, std::int32_t iphi) {
  StkBCState& b = c.stkBC;
  b.iCurPhi = iphi;
  // An index outside the table leaves a null record. It then counts as phase 0 and gets the mask
  // of both flow and structure CVs, and later code must test the pointer.
  b.CurPhiRec = iphi >= 1 && iphi <= c.cas.PhiINFO.size() ? &c.cas.PhiINFO(iphi) : nullptr;
  const AcPhiIndex& x = c.cas.PhiIdx;
  b.IsVelocityPhi = isIndex(iphi, x.IUGX) || isIndex(iphi, x.IUGY) || isIndex(iphi, x.IUGZ);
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

// With mode above 1 this changes the variable and points the phase arrays at its phase. With mode
// 1 it ignores iphi and only rebuilds the loop ranges and CurPpoint of the variable already set.
void stkBCSelectPhi(HcContext& c, int mode, std::int32_t iphi) {
  StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  if (mode > 1) {
    stkBCSetCurrent(c, iphi);
    stkSetPhaseArrays(c.stk, c.stkWork, c.les, b.PhaseKind == 2 ? 1 : 3);
  }
  for (int d = 0; d < 3; ++d) {
    b.LoopFirst[static_cast<std::size_t>(d)] = s.R[static_cast<std::size_t>(d)].ISF;
    b.LoopLast[static_cast<std::size_t>(d)] = s.R[static_cast<std::size_t>(d)].ISL;
  }
  // CurPpoint 1, 2 or 3 marks a value held on the faces of axis X, Y or Z; 0 marks a value held by
  // the CV itself. Anything else in the record falls back to 0.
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
  // Only the start along the component's own axis differs; the other two axes and all last indices
  // keep the centred range.
  b.LoopFirst[a] = s.R[a].IPF;
}

double stkPhaseWeight(const HcContext& c) {
  const StkBCState& b = c.stkBC;
  if (b.PhaseKind == 0) return 1.0;
  const cf::Array3<float>& P = c.marr.s.Porous;
  const double por = has(P) ? double{P(b.ixC, b.iyC, b.izC)} : 1.0;
  if (b.PhaseKind == 1) return por;
  const double w = 1.0 - por;
  return w >= 0 ? w : 0.0;  // a negative or NaN solid fraction weighs nothing
}

std::int32_t stkCurSideWord(const HcContext& c) {
  const StkBCState& b = c.stkBC;
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  // Without a map every CV of the patch has the same sides, so the patch's own word serves for all
  // of them.
  if (!p.IsMapCV) return p.SideFlags & 0xFFFF;
  const std::size_t nx = static_cast<std::size_t>(p.ixL - p.ixF + 1);
  const std::size_t ny = static_cast<std::size_t>(p.iyL - p.iyF + 1);
  // The map runs with X fastest, then Y, then Z. In a patch 3 CVs wide, the CV one step along X
  // and one along Y from the first corner has q = 1 + 3 * 1 = 4. The current CV must lie in the
  // patch's box; an index past the end of the map gives a word without sides.
  const std::size_t q =
      static_cast<std::size_t>(b.ixC - p.ixF) +
      nx * (static_cast<std::size_t>(b.iyC - p.iyF) + ny * static_cast<std::size_t>(b.izC - p.izF));
  return q < p.PatchMapCV.size() ? p.PatchMapCV[q] & 0xFFFF : 0;
}

// Later tests override earlier ones, so Z beats Y and Y beats X, and within an axis the high side
// beats the low one. The word 0x0A holds 0x02 and 0x08 and gives 3. An empty word gives 0, just as
// 0x01 does, so the caller has to tell the two apart.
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

void stkNoOp() {}

namespace stkbc {

float faceDist(const HcContext& c, int k) {
  const StkBCState& b = c.stkBC;
  const cf::StkGrid& g = c.stk.g;
  const int a = k / 2;
  const bool high = k % 2 == 0;
  const i32 i = a == 0 ? b.ixC : a == 1 ? b.iyC : b.izC;
  const cf::Array1<float>& centre = a == 0 ? g.x : a == 1 ? g.y : g.z;
  const cf::Array1<float>& face = a == 0 ? g.xface : a == 1 ? g.yface : g.zface;
  const cf::Array1<float>& width = a == 0 ? g.dx : a == 1 ? g.dy : g.dz;
  float d;
  // A component held on the faces of this axis lies a whole CV width from the next face, where a
  // centred value lies about half of one. With a width of 0.2 and the centre in the middle, that
  // is 0.2 against 0.1.
  if (b.CurPpoint == a + 1) {
    d = width(i);
  } else if (!high) {
    d = centre(i) - face(i);
  } else if (c.stk.N(a) > 1) {
    d = face(i + 1) - centre(i);
  } else {
    d = centre(i) - face(i);  // an axis of one CV: its two faces lie alike
  }
  // Off Cartesian grids Y is an angle, so the distance becomes the arc length at the radius of the
  // CV.
  if (a == 1 && !g.cartesian()) d *= g.x(b.ixC);
  return d;
}

float wallDist(const HcContext& c) {
  const StkBCWallMap& w = c.stkBC.wall;
  // The huge distance stands for no known wall: a conductance divided by it all but vanishes. Map
  // entries count from 1, so 0 also means no wall.
  if (w.MapWALLTUR == nullptr) return 1e20f;
  const std::int32_t r = w.MapWALLTUR[c.stk.held(c.stkBC.ixC, c.stkBC.iyC, c.stkBC.izC)];
  if (r < 1 || static_cast<std::size_t>(r) > w.Dist.size()) return 1e20f;
  return w.Dist[static_cast<std::size_t>(r - 1)];
}

}  // namespace stkbc

// ---- primitives --------------------------------------------------------------------------------

void stkBCAddToCV(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                  const StkBCTerm& t) {
  const std::ptrdiff_t p = c.stk.held(ix, iy, iz);
  double add;
  if (t.FluxOnly) {
    add = t.Source;
  } else if (t.Coef >= 0) {
    const double phi = field(c, c.stkBC.iCurPhi).data[p];
    c.les.Ap.data[p] += t.Coef;
    add = t.Coef * (t.Value - phi) + t.Source;
  } else {
    // A negative coefficient only strengthens the diagonal by its size. Value is not used, and Rp
    // gets the source alone.
    c.les.Ap.data[p] += std::abs(t.Coef);
    add = t.Source;
  }
  c.les.Rp.data[p] += add;
  // Magnitudes are summed, so that inflow and outflow do not cancel: terms of 3 and -3 count as 6.
  c.res.CurRefTotRes += std::abs(add);  // BCFluxSum
}

void stkBCApplyToSide(HcContext& c, bool FluxOnly, double Coef, double Value, double Source) {
  const StkBCState& b = c.stkBC;
  if (b.CurPpoint == 0) {
    stkBCAddToCV(c, b.ixC, b.iyC, b.izC, {Value, Coef, Source, FluxOnly});
    return;
  }
  // A face-held component has its term spread over the nodes that StkStagSplit names. Coef and
  // Source are scaled by the share, while Value is not, since the scaled coefficient already
  // weights it. A share of 0.5 turns Coef 4 and Source 2 into 2 and 1.
  const int a = b.CurPpoint - 1;
  const i32 map = c.stk.mapcv(b.ixC, b.iyC, b.izC);
  i32 at[3] = {b.ixC, b.iyC, b.izC};
  StkStagSplit(c.stk, a)(map, at[a], [&](i32 node, double share) {
    at[a] = node;
    stkBCAddToCV(c, at[0], at[1], at[2], {Value, share * Coef, share * Source, FluxOnly});
  });
}

// Sets the outer value to (Mult * inner + Add) / Denom. The arguments 1, 0, V prescribe V, and 1,
// 1, 0 copy the inner value for a zero gradient. Denom must not be zero.
void stkBCSetOuterValue(HcContext& c, double Denom, double Mult, double Add, std::int32_t dix,
                        std::int32_t diy, std::int32_t diz) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const i32 cur[3] = {b.ixC, b.iyC, b.izC};
  const i32 o[3] = {b.ixC + dix, b.iyC + diy, b.izC + diz};
  // An outer CV beyond the held range has no storage in this process, so there is nothing to set.
  for (int d = 0; d < 3; ++d)
    if (o[d] < s.R[static_cast<std::size_t>(d)].IDF || o[d] > s.R[static_cast<std::size_t>(d)].IDL)
      return;
  const StkArray3<double> F = field(c, b.iCurPhi);
  const auto set = [&](const i32(&to)[3], const i32(&from)[3]) {
    F(to[0], to[1], to[2]) = (Mult * F(from[0], from[1], from[2]) + Add) / Denom;
  };
  if (b.CurPpoint == 0) {
    set(o, cur);
    return;
  }
  const std::size_t a = static_cast<std::size_t>(b.CurPpoint - 1);
  // A CV holds the value of its low face, and its high face is held one index up. If that index is
  // not held, the pair cannot be formed.
  if (cur[a] + 1 > s.R[a].IDL) return;
  const i32 dir[3] = {dix, diy, diz};
  i32 low[3] = {cur[0], cur[1], cur[2]}, high[3] = {cur[0], cur[1], cur[2]};
  high[a] += 1;
  // At a high side the high face takes its value from the low one. At a low side the roles swap,
  // and the value written is the one at the current CV's own index, not at the outer CV.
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

// The per-CV values every face callback starts from.
struct FaceValues {
  int kind = BC_LINEAR;
  double m = 0, mp = 0;  // mass-flux density (inflow positive) and its inflowing part
  double Val = 0, Coef = 0;
  double phiP = 0;
};

// Reads the slots filled by stkEvalEntryVariants, which must have run last for this same
// condition. Slot 1, the mass flux, is read only with a flow condition on the patch; otherwise m
// stays 0 and all convective parts drop out.
FaceValues faceValues(HcContext& c) {
  const StkBCState& b = c.stkBC;
  FaceValues v;
  const i32 ix = b.ixC, iy = b.iyC, iz = b.izC;
  v.phiP = field(c, b.iCurPhi)(ix, iy, iz);
  if (b.MassBC != 0) v.m = aux(c, 1)(ix, iy, iz);
  v.mp = v.m > 0 ? v.m : 0.0;  // NaN counts as 0
  v.Val = b.IsConstValue ? double{b.ConstValue} : double{aux(c, 3)(ix, iy, iz)};
  v.Coef = b.IsConstCoef ? double{b.ConstCoef} : double{aux(c, 2)(ix, iy, iz)};
  // A value of BC_SAME becomes the CV's own value, so the differences Val - phiP in the callbacks
  // are zero.
  if (stkBCIsSame(v.Val)) v.Val = v.phiP;
  // The kind of condition is coded in the coefficient itself, hence it can only be found once Coef
  // is read.
  v.kind = stkBCKindOf(v.Coef);
  return v;
}

// The diffusion coefficient of the boundary face of axis a at the current CV.
double faceGamma(HcContext& c, int a) {
  // Turbulent walls take the coefficient from the wall treatment. The solid has one for each axis,
  // the gas a single one for all.
  const StkBCState& b = c.stkBC;
  if (b.UseWallDist) return acTurbFaceGammaSt(c, b.iCurPhi, b.ixC, b.iyC, b.izC);
  if (b.PhaseKind == 2) return c.stkWork.dir[static_cast<std::size_t>(a)].GamS(b.ixC, b.iyC, b.izC);
  return c.stkWork.GamG(b.ixC, b.iyC, b.izC);
}

double rhoG(HcContext& c) {
  const StkBCState& b = c.stkBC;
  const cf::Array3<float>& R = c.marr.s.RhoG;
  return has(R) ? double{R(b.ixC, b.iyC, b.izC)} : 1.0;
}

// Rp of the current CV += r (flux-evaluation mode).
void addFlux(HcContext& c, double r) {
  const StkBCState& b = c.stkBC;
  c.les.Rp(b.ixC, b.iyC, b.izC) += r;
}

// The face index of a side along its axis: high faces one past the CV.
i32 faceIndex(const StkBCState& b, i32 dix, i32 diy, i32 diz) {
  if (dix != 0) return dix > 0 ? b.ixC + 1 : b.ixC;
  if (diy != 0) return diy > 0 ? b.iyC + 1 : b.iyC;
  return diz > 0 ? b.izC + 1 : b.izC;
}

// A face array of the axis at the face of a side.
template <class A>
auto& atFace(A&& arr, const StkBCState& b, i32 dix, i32 diy, i32 diz) {
  const i32 f = faceIndex(b, dix, diy, diz);
  if (dix != 0) return arr(f, b.iyC, b.izC);
  if (diy != 0) return arr(b.ixC, f, b.izC);
  return arr(b.ixC, b.iyC, f);
}

// The species column of a variable, 0 when it is none.
i32 speciesColumn(const HcContext& c, i32 iphi) {
  // Columns count from 1 so that 0 can mean no species, whereas ConcPhi is indexed from 0.
  const AcModel& m = c.model;
  for (i32 k = 0; k < m.ConcCount; ++k)
    if (m.ConcPhi[static_cast<std::size_t>(k)] == iphi) return k + 1;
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

// The first DH coefficient of condition bc.
double dhOf(const HcContext& c, i32 bc, i32 col = 1) {
  // No condition, or one outside the table, adds no heat. The column counts from 1.
  if (bc < 1 || bc > c.cas.DH_BC.size()) return 0.0;
  return c.cas.DH_BC(bc)[static_cast<std::size_t>(col - 1)];
}

// The enthalpy of the flow entering at the boundary temperature Val. With a VOF variable it is
// that of the two-phase mixture, (Val − T0)(Y c1 + (1 − Y) c0) with Y the mass fraction of the
// VOF phase for the volume fraction of the VOF condition (the CV's own for BC_SAME, clipped to
// 0..1; 0 without a VOF condition); else the enthalpy of the CV's material at Val.
double enthalpyAtValue(HcContext& c, double Val) {
  const StkBCState& b = c.stkBC;
  const i32 ix = b.ixC, iy = b.iyC, iz = b.izC;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  if (ivof == 0) return stkGetCellMatProp(c, c.stk.g.MatF(ix, iy, iz), static_cast<float>(Val), 1);
  double alpha = 0.0;
  // Without a VOF condition alpha stays 0, so the entering flow is pure gas and its enthalpy is
  // (Val - T0) * CPGAS.
  if (b.VOFBC != 0) {
    const double v = acGetVariantValue(c, c.cas.VBound(b.VOFBC).Value);
    alpha = stkBCIsSame(v) ? field(c, ivof)(ix, iy, iz) : v;
    alpha = alpha > 1 ? 1.0 : alpha > 0 ? alpha : 0.0;  // NaN counts as 0
  }
  const AcModel& md = c.model;
  // Converts the volume fraction to a mass fraction. With densities 1000 and 1, alpha 0.5 gives
  // 500 / 500.5, about 0.999, so the heavy phase sets nearly all of the specific heat.
  const double r1 = alpha * md.DensFLU;
  const double Y = r1 / (r1 + (1 - alpha) * md.DensGAS);
  return (Val - c.cas.T0) * (Y * md.CPFLU + (1 - Y) * md.CPGAS);
}

// The convective quantities of the temperature condition at the current CV per unit area.
StkHeatFlow singleFluidHeat(HcContext& c, const FaceValues& v) {
  const StkBCState& b = c.stkBC;
  StkHeatFlow h;
  // Without a flow condition nothing is convected and the quantities stay zero.
  if (b.MassBC == 0) return h;
  const AcStkModelArrays& m = c.marr.s;
  const i32 ix = b.ixC, iy = b.iyC, iz = b.izC;
  const double cp = has(m.CpG) ? double{m.CpG(ix, iy, iz)} : 1.0;
  // The effective specific heat of the face: the enthalpy secant between the CV and the
  // boundary temperature where the enthalpy is tabulated per material, else the CV's.
  const double dT = v.phiP - v.Val;
  double ce = cp;
  if (stkUsesEnthalpySecant(c, dT))
    ce = (double{m.HHG(ix, iy, iz)} - enthalpyAtValue(c, v.Val)) / dT;
  // The enthalpy the flow carries: CpG TG while the specific heats are constant (no enthalpy
  // is stored then), else the stored one; either from the reference enthalpy H0.
  const bool stored = !c.loop.IsFlowPropDone.IsConstCP && has(m.HHG);
  const double H = (stored ? double{m.HHG(ix, iy, iz)} : cp * v.phiP) + c.cas.H0G[0];
  // cm uses only inflow while Hm uses the signed flux, so cm * (Val - phiP) + Hm is the enthalpy
  // entering at Val, or leaving at the CV's own state. With ce = cp = 2, m = 3, phiP = 10, Val =
  // 20 and no reference enthalpy it is 6 * 10 + 60 = 120, which is 3 * 2 * 20. For outflow cm is
  // 0.
  h.cm = ce * v.mp;
  h.Hm = H * v.m;
  h.Q = dhOf(c, b.iCurBC) * v.mp;
  return h;
}

// The temperature condition with the convective quantities of heat().
template <class Heat>
void tempFace(HcContext& c, double A, float Dist, i32 dix, i32 diy, i32 diz, bool vofMix,
              Heat&& heat) {
  const StkBCState& b = c.stkBC;
  FaceValues v = faceValues(c);
  // A value given by mass has no meaning for temperature here, so the face is reported and adds
  // nothing.
  if (v.kind == BC_BYMASS) {
    byMassError(c);
    return;
  }
  const bool vof = c.cas.PhiIdx.IVOF != 0;
  const double D = vofMix && vof && c.turb.TurbModel == 0
                       ? stkVOFWallConductance(c, dix, diy, diz, Dist)
                       : faceGamma(c, axisOf(dix, diy)) / Dist;
  // Without flow a fixed value is pure conduction with K = D * A, and heat() need not be called.
  if (v.kind == BC_FIXVAL && std::abs(v.m) <= 1e-30) {
    const double K = D * A;
    if (b.BCFluxEvalMode) {
      addFlux(c, K * (v.Val - v.phiP));
      return;
    }
    stkBCApplyToSide(c, false, K, v.Val, 0);
    stkBCSetOuterFromBC(c, v.m, 1e20, D, v.Val, false, true, dix, diy, diz);
    return;
  }
  bool fixval = false;
  // With flow a fixed value is treated as a linear condition with a huge coefficient: D * 1e20 /
  // (D + 1e20) is D, so the branch below gives K = (cm + D) * A. The flag fixval keeps the fact
  // for the outer value.
  if (v.kind == BC_FIXVAL) {
    v.Coef = 1e20;
    v.kind = BC_LINEAR;
    fixval = true;
  }
  // In a VOF case the flow through the face is a mixture, so this kind is left wholly to its own
  // function, outer value included.
  if (vofMix && vof && b.MassBC != 0 && v.kind == BC_MASSONLY) {
    stkVOFTempBCMassOnly(c, A, dix, diy, diz);
    return;
  }
  const StkHeatFlow h = heat(v);
  const double Q = h.Q * A;
  double outerCoef = v.Coef;
  if (v.kind == BC_FIXFLUX) {
    outerCoef = 0;
    if (b.BCFluxEvalMode) {
      addFlux(c, A * v.Val);
      return;
    }
    stkBCApplyToSide(c, true, 0, 0, (v.Val - h.Hm) * A + Q);
  } else {
    // A positive coefficient acts in series with the conductance D between CV centre and face: 4
    // and 4 give 16 / 8 = 2. The tiny 1e-40 avoids 0 / 0 when both are zero. A negative one is
    // added as it stands, and the mass-only kind has no conductive part.
    double K;
    if (v.kind == BC_MASSONLY)
      K = h.cm * A;
    else if (v.Coef < 0)
      K = (h.cm + v.Coef) * A;
    else
      K = (h.cm + v.Coef * D / (D + v.Coef + 1e-40)) * A;
    const double S = h.Hm * A + Q;
    if (b.BCFluxEvalMode) {
      addFlux(c, K * (v.Val - v.phiP) + S);
      return;
    }
    stkBCApplyToSide(c, false, K, v.Val, S);
  }
  stkBCSetOuterFromBC(c, v.m, outerCoef, D, v.Val, v.kind == BC_FIXFLUX, fixval, dix, diy, diz);
}

}  // namespace

void stkBCSetOuterFromBC(HcContext& c, double m, double Coef, double D, double Value, bool IsFlux,
                         bool IsFixVal, std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  const double mp = m > 0 ? m : 0.0;
  // With a flow condition the direction decides. Inflow, and a flux of exactly zero, takes the
  // boundary value, while outflow copies the inner one. A given flux raises the inner value by
  // Value / (mp + D).
  if (c.stkBC.MassBC != 0) {
    if (IsFlux)
      stkBCSetOuterValue(c, mp + D, mp + D, Value, dix, diy, diz);
    else if (m >= 0)
      stkBCSetOuterValue(c, 1, 0, Value, dix, diy, diz);
    else
      stkBCSetOuterValue(c, 1, 1, 0, dix, diy, diz);
    return;
  }
  // The last form is the surface value at which the outer and inner exchange balance. With Coef 4,
  // D 4, Value 10 and an inner value of 20 it is (80 + 40) / 8 = 15. A given flux of 8 with the
  // same D yields 20 + 8 / 4 = 22.
  if (Coef <= -1e-20 || IsFixVal)
    stkBCSetOuterValue(c, 1, 0, Value, dix, diy, diz);
  else if (IsFlux)
    stkBCSetOuterValue(c, D, D, Value, dix, diy, diz);
  else
    stkBCSetOuterValue(c, Coef + D, D, Coef * Value, dix, diy, diz);
}

void stkBCGeneralCB(HcContext& c, std::int32_t, double A, float Dist, std::int32_t dix,
                    std::int32_t diy, std::int32_t diz) {
  StkBCState& b = c.stkBC;
  FaceValues v = faceValues(c);
  if (v.kind == BC_BYMASS) {
    // The value becomes Val * m / density, so 6 with m = 2 and density 4 gives 3. From here on it
    // is carried in by the flow alone, without diffusion.
    v.Val = v.Val * v.m / rhoG(c);
    v.Coef = 0;
    v.kind = BC_MASSONLY;
  }
  const double D = faceGamma(c, axisOf(dix, diy)) / Dist;
  double K = 0;
  double flux;  // the whole boundary flux through the face
  double outerCoef = v.Coef;
  switch (v.kind) {
    case BC_FIXVAL:
      // For inflow the two flux terms add up to convection at Val plus diffusion. With m = 2, D =
      // 3, A = 1, Val = 10 and phiP = 4, K is 5 and the flux 30 + 8 = 38, equal to 2 * 10 + 3 * 6.
      K = (v.mp + D) * A;
      flux = K * (v.Val - v.phiP) + v.m * A * v.phiP;
      outerCoef = 1e20;
      break;
    case BC_FIXFLUX:
      flux = A * v.Val;
      outerCoef = 0;
      break;
    case BC_MASSONLY:
      K = v.mp * A;
      flux = K * (v.Val - v.phiP) + v.m * A * v.phiP;
      break;
    default:
      K = v.Coef < 0 ? (v.mp + v.Coef) * A : (v.mp + v.Coef * D / (D + v.Coef + 1e-40)) * A;
      flux = K * (v.Val - v.phiP) + v.m * A * v.phiP;
      break;
  }
  if (b.BCFluxEvalMode) {
    addFlux(c, flux);
  } else if (v.kind == BC_FIXFLUX) {
    // The equation gets the flux without its part m * phiP * A, in line with the other kinds,
    // which pass only K * (Val - phiP). The whole flux is formed for the evaluation mode and for
    // the species table.
    stkBCApplyToSide(c, true, 0, 0, (v.Val - v.m * v.phiP) * A);
  } else {
    stkBCApplyToSide(c, false, K, v.Val, 0);
  }
  // Keeps the species flux per unit area, in both modes, for stkBCSpeciesSums to read when the
  // temperature condition is applied. A face without area is skipped, as the division would fail.
  if (b.CurSpeciesCol != 0 && A != 0) {
    StkTable4R4& t = c.stkWork.dir[static_cast<std::size_t>(axisOf(dix, diy))].CoFlux;
    if (t.allocated && b.CurSpeciesCol <= t.n)
      atFace(t.view().column(b.CurSpeciesCol), b, dix, diy, diz) = static_cast<float>(flux / A);
  }
  if (b.BCFluxEvalMode) return;
  const bool flux1 = v.kind == BC_FIXFLUX;
  // The outer value of a fixed flux follows from what is left after convection, since only that
  // part needs a gradient.
  stkBCSetOuterFromBC(c, v.m, outerCoef, D, flux1 ? v.Val - v.m * v.phiP : v.Val, flux1,
                      v.kind == BC_FIXVAL, dix, diy, diz);
}

void stkBCTempCB(HcContext& c, std::int32_t, double A, float Dist, std::int32_t dix,
                 std::int32_t diy, std::int32_t diz) {
  // Both temperature callbacks share tempFace. This one forms the convective heat from the CV's
  // single fluid and allows the VOF branches; the species one reads the sums gathered per CV and
  // turns them off.
  tempFace(c, A, Dist, dix, diy, diz, true,
           [&](const FaceValues& v) { return singleFluidHeat(c, v); });
}

void stkBCTempSpeciesCB(HcContext& c, std::int32_t, double A, float Dist, std::int32_t dix,
                        std::int32_t diy, std::int32_t diz) {
  tempFace(c, A, Dist, dix, diy, diz, false,
           [&](const FaceValues&) { return stkSpeciesHeatAt(c); });
}

void stkBCVOFCB(HcContext& c, std::int32_t, double A, float, std::int32_t dix, std::int32_t diy,
                std::int32_t diz) {
  StkBCState& b = c.stkBC;
  const FaceValues v = faceValues(c);
  if (v.kind != BC_MASSONLY) {
    acError(c, ft::trimr(std::string(acMsg(c.msg, kMsgVOFKind))), " ", " ");
    return;
  }
  // Outflow carries the CV's own fraction, inflow that of the condition.
  double alpha = v.m <= 0 ? v.phiP : v.Val;
  // Written as a negated test so that NaN, too, ends up as 1.
  if (!(alpha <= 1)) alpha = 1;
  if (alpha < 0) alpha = 0;
  const double r1 = c.model.DensFLU, r0 = c.model.DensGAS;
  // Mass flux over mixture density is the volume flux, and alpha is the share of it that is the
  // VOF phase. With alpha 0.5, densities 3 and 1, m = 4 and A = 1 the mixture density is 2 and W
  // is 1.
  const double W = A * v.m / (alpha * r1 + (1 - alpha) * r0) * alpha;
  addFlux(c, W);
  if (b.BCFluxEvalMode) return;
  // addFlux does not count towards the reference sum, so the flux is added here, though not in
  // evaluation mode.
  c.res.CurRefTotRes += std::abs(W);
  if (v.m >= 0)
    stkBCSetOuterValue(c, 1, 0, v.Val, dix, diy, diz);
  else
    stkBCSetOuterValue(c, 1, 1, 0, dix, diy, diz);
  cf::Array3<float>& frac = c.marr.s.FracVOF[static_cast<std::size_t>(axisOf(dix, diy))];
  if (has(frac)) atFace(frac, b, dix, diy, diz) = static_cast<float>(alpha);
}

void stkBCZeroGradCB(HcContext& c, std::int32_t, double, float, std::int32_t dix, std::int32_t diy,
                     std::int32_t diz) {
  stkBCSetOuterValue(c, 1, 1, 0, dix, diy, diz);
}

void stkBCOuterValueCB(HcContext& c, std::int32_t, double, float, std::int32_t dix,
                       std::int32_t diy, std::int32_t diz) {
  StkBCState& b = c.stkBC;
  const TSourceEntry& e = c.cas.VBound(b.iCurBC);
  const double phiP = field(c, b.iCurPhi)(b.ixC, b.iyC, b.izC);
  // The condition is evaluated on the spot instead of being read from the stAUX slots, because
  // refresh does not fill them.
  const auto value = [&] {
    const double v = acGetVariantValue(c, e.Value);
    return stkBCIsSame(v) ? phiP : v;
  };
  if (b.MassBC != 0) {
    const int a = axisOf(dix, diy);
    const bool high = dix + diy + diz > 0;
    cf::Array3<float>& mflow = c.stkWork.dir[static_cast<std::size_t>(a)].MFlow;
    const double flow = has(mflow) ? double{atFace(mflow, b, dix, diy, diz)} : 0.0;
    // MFlow is positive along the axis, so at a high face inflow is negative flow. Flow of -2 at a
    // high face is an inflow of 2.
    const double inflow = high ? -flow : flow;
    // Outflow, no flow, a missing flow array and NaN all fail this test and copy the inner value.
    if (inflow >= 1e-30) {
      const cf::Array3<float>& P = c.marr.s.Porous;
      const double area = stkbc::faceArea(c, sideIndex(dix, diy, diz)) *
                          (has(P) ? double{P(b.ixC, b.iyC, b.izC)} : 1.0);
      double v = acGetVariantValue(c, e.Value);
      // MFlow is a flow through the whole face, so dividing by the open area gives the flux
      // density that stkBCGeneralCB uses for the same kind.
      if (stkBCKindOf(acGetVariantValue(c, e.Coef)) == BC_BYMASS)
        v = v * inflow / rhoG(c) / area;
      else if (stkBCIsSame(v))
        v = phiP;
      stkBCSetOuterValue(c, 1, 0, v, dix, diy, diz);
    } else {
      stkBCSetOuterValue(c, 1, 1, 0, dix, diy, diz);
    }
    return;
  }
  // Without a flow condition only walls and fixed values prescribe the outer value; other kinds
  // copy the inner one.
  const bool isWall = c.cas.Patches(b.iCurPatch).IsWall;
  if (isWall || stkBCKindOf(acGetVariantValue(c, e.Coef)) == BC_FIXVAL)
    stkBCSetOuterValue(c, 1, 0, value(), dix, diy, diz);
  else
    stkBCSetOuterValue(c, 1, 1, 0, dix, diy, diz);
}

void stkBCSpeciesSums(HcContext& c, std::int32_t) {
  StkBCState& b = c.stkBC;
  const i32 s = b.CurSpeciesCol;
  // This numbering has the low side first, the reverse of sideIndex, so odd numbers are the high
  // sides here.
  const int k = b.CurSide;  // 0 W, 1 E, 2 S, 3 N, 4 L, 5 H
  const int a = k / 2;
  const i32 d = k % 2 == 1 ? 1 : -1;
  StkTable4R4& t = c.stkWork.dir[static_cast<std::size_t>(a)].CoFlux;
  // A species without a stored flux adds nothing to the sums.
  if (!t.allocated || s > t.n) return;
  const double q = atFace(t.view().column(s), b, a == 0 ? d : 0, a == 1 ? d : 0, a == 2 ? d : 0);
  stkAddSpeciesHeat(c, s, q, dhOf(c, b.iCurBC, s));
}

void stkZeroSpeciesSums(HcContext& c, std::int32_t arg) {
  const StkBCState& b = c.stkBC;
  for (i32 k = 4; k <= 6; ++k) {
    const StkArray3<float> slot = aux(c, k);
    stkVisitPatchCVs(c, arg, [&](std::int32_t) { slot(b.ixC, b.iyC, b.izC) = 0; });
  }
}

// Slots 4 and 6 gather only inflow, slot 5 the signed flux, matching cm, Q and Hm of StkHeatFlow.
// Two species with fluxes 2 and -1 and specific heats 1 and 3 leave 2 in slot 4, while slot 5 gets
// 2 * hs of the first less hs of the second.
void stkAddSpeciesHeat(HcContext& c, std::int32_t s, double q, double DHs) {
  const StkBCState& b = c.stkBC;
  const i32 ix = b.ixC, iy = b.iyC, iz = b.izC;
  const double cs = c.marr.s.CoCP.view().column(s)(ix, iy, iz);
  const double hs = double{c.marr.s.CoHH.view().column(s)(ix, iy, iz)} +
                    c.cas.H0G[static_cast<std::size_t>(s - 1)];
  const double qp = q > 0 ? q : 0.0;
  aux(c, 4)(ix, iy, iz) += static_cast<float>(cs * qp);
  aux(c, 5)(ix, iy, iz) += static_cast<float>(hs * q);
  aux(c, 6)(ix, iy, iz) += static_cast<float>(DHs * qp);
}

StkHeatFlow stkSpeciesHeatAt(HcContext& c) {
  const StkBCState& b = c.stkBC;
  StkHeatFlow h;
  h.cm = aux(c, 4)(b.ixC, b.iyC, b.izC);
  h.Hm = aux(c, 5)(b.ixC, b.iyC, b.izC);
  h.Q = aux(c, 6)(b.ixC, b.iyC, b.izC);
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
  acGetVariantConst(e.Value, b.ConstValue, b.IsConstValue);
  acGetVariantConst(e.Coef, b.ConstCoef, b.IsConstCoef);
  // A constant is kept in the state and its slot is not written, so the slot may hold another
  // condition's values. Readers must test IsConstValue and IsConstCoef first.
  if (!b.IsConstValue) {
    const StkArray3<float> slot = aux(c, 3);
    stkVisitPatchCVs(
        c, arg, [&](std::int32_t) { slot(b.ixC, b.iyC, b.izC) = acGetVariantValue(c, e.Value); });
  }
  if (!b.IsConstCoef) {
    const StkArray3<float> slot = aux(c, 2);
    stkVisitPatchCVs(
        c, arg, [&](std::int32_t) { slot(b.ixC, b.iyC, b.izC) = acGetVariantValue(c, e.Coef); });
  }
}

void stkApplyOneBC(HcContext& c) {
  StkBCState& b = c.stkBC;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 iphi = b.iCurPhi;
  const bool tracking = stkBCSpeciesTracking(c) && isIndex(iphi, x.ITG);
  // The flow condition comes first because its evaluation uses the same slots and constants as the
  // variable's own condition, which overwrites them further down.
  if (b.MassBC != 0) {
    stkBCEvalVariants(c, b.MassBC);
    stkVisitPatchCVs(c, b.MassBC, [&](std::int32_t arg) { stkBCMassFlowCB(c, arg); });
  }
  const auto faces = [&](auto cb) {
    stkForEachPatchCV(
        c, b.iCurBC,
        [&](std::int32_t arg, double A, float Dist, std::int32_t dix, std::int32_t diy,
            std::int32_t diz) { cb(c, arg, A, Dist, dix, diy, diz); });
  };
  if (tracking) {
    stkZeroSpeciesSums(c, b.iCurBC);
    for (i32 s = 1; s <= c.model.ConcCount; ++s) {
      const i32 sphi = c.model.ConcPhi[static_cast<std::size_t>(s - 1)];
      // Without a condition on this patch the species has no flux stored by stkBCGeneralCB here,
      // so it is left out of the heat sums.
      if (acFindBound(c.cas, b.iCurPatch, sphi) == 0) continue;
      b.CurSpeciesCol = s;
      stkVisitPatchCVs(c, b.iCurBC, [&](std::int32_t arg) { stkBCSpeciesSums(c, arg); });
      b.CurSpeciesCol = 0;
    }
    stkBCEvalVariants(c, b.iCurBC);
    faces(stkBCTempSpeciesCB);
    return;
  }
  stkBCEvalVariants(c, b.iCurBC);
  if (isIndex(iphi, x.IPF)) {
    faces(stkBCPressCorrCB);
  } else if (isIndex(iphi, x.IVOF)) {
    faces(stkBCVOFCB);
  } else if (isIndex(iphi, x.ITG)) {
    faces(stkBCTempCB);
  } else {
    // The column makes stkBCGeneralCB store the flux. It is cleared afterwards so that a later
    // variable cannot write into the species table.
    b.CurSpeciesCol = stkBCSpeciesTracking(c) ? speciesColumn(c, iphi) : 0;
    faces(stkBCGeneralCB);
    b.CurSpeciesCol = 0;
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
  const bool convected = isIndex(iphi, x.IVOF) || (rec != nullptr && rec->LConv);
  // Pressure correction and variables without convection get no flow condition, which makes m zero
  // in all their callbacks. The VOF variable counts as convected whatever its record says.
  b.MassBC = isIndex(iphi, x.IPF) || !convected ? 0 : acFindBound(c.cas, ip, x.IPF);
  b.VOFBC = x.IVOF != 0 ? acFindBound(c.cas, ip, x.IVOF) : 0;
  TurbSweepState t;
  t.iSweep = c.loop.iSweep;
  t.TurbModel = c.turb.TurbModel;
  // The wall treatment needs the wall map, a wall patch, a turbulent variable of the flow phase
  // and active turbulent transport. If one is missing, faceGamma uses the ordinary coefficient.
  b.UseWallDist = b.wall.MapWALLTUR != nullptr && p.IsWall && rec != nullptr && rec->LTurb &&
                  b.PhaseKind == 1 && acTurbTransportActive(t);
}

// The boundary values of every boundary-surface patch: with a condition by the outer-value
// callback (unless unsetOnly), without by zero gradient.
void refresh(HcContext& c, std::int32_t iphi, bool unsetOnly) {
  StkBCState& b = c.stkBC;
  const i32 remembered = b.iCurPhi;
  // The refresh touches no equation: whatever views the caller works with stay as they are.
  StkLES& les = c.les;
  // Selecting another variable below also switches the phase arrays, so the views are saved first
  // and put back at the end.
  const std::array<StkArray3<double>, 8> views = {les.Ap, les.Rp, les.Aw, les.Ae,
                                                  les.As, les.An, les.Al, les.Ah};
  stkBCSelectPhi(c, 2, iphi);
  const bool flux = b.BCFluxEvalMode;
  b.BCFluxEvalMode = false;
  const auto zeroGrad = [&](std::int32_t arg, double A, float d, std::int32_t dix, std::int32_t diy,
                            std::int32_t diz) { stkBCZeroGradCB(c, arg, A, d, dix, diy, diz); };
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!stkbc::isBoundaryPatch(c.cas.Patches(ip))) continue;
    b.iCurPatch = ip;
    b.MassBC = acFindBound(c.cas, ip, c.cas.PhiIdx.IPF);
    b.iCurBC = acFindBound(c.cas, ip, iphi);
    b.UseWallDist = false;
    if (b.iCurBC == 0) {
      stkForEachPatchCV(c, 0, zeroGrad);
    } else if (!unsetOnly) {
      stkForEachPatchCV(c, b.iCurBC,
                        [&](std::int32_t arg, double A, float d, std::int32_t dix, std::int32_t diy,
                            std::int32_t diz) { stkBCOuterValueCB(c, arg, A, d, dix, diy, diz); });
    }
  }
  stkbc::openFaces(c, 0, zeroGrad);
  b.BCFluxEvalMode = flux;
  stkAxisTreatment(c, iphi);
  // The order matters: the remembered variable must be current before mode 1 rebuilds the loop
  // ranges from it. That mode leaves the phase arrays alone, and the saved views follow.
  if (remembered != 0) stkBCSetCurrent(c, remembered);
  stkBCSelectPhi(c, 1, 0);
  les.Ap = views[0], les.Rp = views[1], les.Aw = views[2], les.Ae = views[3];
  les.As = views[4], les.An = views[5], les.Al = views[6], les.Ah = views[7];
}

}  // namespace

void stkApplyBoundaryConds(HcContext& c) {
  StkBCState& b = c.stkBC;
  b.BCFluxEvalMode = false;
  b.BCApplyingBC = true;
  // With no variable being solved, the one set last stays current.
  if (c.solve.iCurPHI != 0) stkBCSetCurrent(c, c.solve.iCurPHI);
  stkBCSelectPhi(c, 1, 0);
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!stkbc::isBoundaryPatch(c.cas.Patches(ip))) continue;
    patchContext(c, ip);
    if (b.iCurBC != 0) {
      stkApplyOneBC(c);
    } else {
      // A patch without a condition adds nothing to the equations; its outer values merely copy
      // the inner ones.
      stkForEachPatchCV(c, 0,
                        [&](std::int32_t arg, double A, float d, std::int32_t dix, std::int32_t diy,
                            std::int32_t diz) { stkBCZeroGradCB(c, arg, A, d, dix, diy, diz); });
    }
  }
  // Callbacks report an error and go on with the next face, so the check comes once, after all
  // patches.
  acCheckErrors(c);
}

void stkRefreshBoundaryValues(HcContext& c, std::int32_t iphi) {
  refresh(c, iphi, false);
}

void stkRefreshUnsetBoundaryValues(HcContext& c, std::int32_t iphi) {
  refresh(c, iphi, true);
}

}  // namespace hc
