// The boundary loops of the structured solver and their two primitives. Every boundary
// condition, patch source and refresh of the boundary CVs walks the CVs of the current patch (or
// every CV of the sub-domain) through one of these loops, which call the callback they are
// given, inline, with the CV and its side (BcPos) before the arguments each loop names. A
// callback that takes no position is called without it; for those the loops still keep the
// current CV in the loop state (StkBCState, c.stkBC; the table variants' position c.cur follows
// it), until every callback takes its position. A callback changes the equation with
// stkBCApplyToSide and the value beyond a boundary face with stkBCSetOuterValue.
//
// Side word of a patch CV (16 bits): 0x01 W, 0x02 E, 0x04 S, 0x08 N, 0x10 L, 0x20 H, 0x80 the
// CV lies inside a volume patch. Faces are visited in the order E, W, N, S, H, L with the
// directions (+1,0,0), (-1,0,0), (0,+1,0), (0,-1,0), (0,0,+1), (0,0,-1).
//
// Condition kinds: a Coef whose product with 1e-30 rounds to -1 ... -7 names a kind
// (StkBCKind); any other Coef is a linear coefficient. A Value whose product with 1e-20 rounds
// to -166 stands for the near-boundary CV's own value (BC_SAME).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/acContext.h"
#include "core/acKernel.h"
#include "core/stkBCState.h"

namespace hc {

// ---- kinds ----------------------------------------------------------------------------------

enum StkBCKind : int {
  BC_LINEAR = 0,
  BC_FIXVAL = 1,   // sources: SR_FIXVAL
  BC_FIXFLUX = 2,  // SR_FIXSOURCE
  BC_MASSONLY = 3,
  BC_FIXPRESS = 4,
  BC_FIXMASS = 5,
  BC_BYMASS = 6,
  BC_OUTPRESS = 7,
};

// The kind k (1 to most) a coefficient -k x 1e30 names; BC_LINEAR for a plain coefficient (and
// for NaN).
inline int stkCoefKind(double coef, int most) {
  if (!(coef < 0)) return BC_LINEAR;
  const double k = std::nearbyint(coef * 1e-30);
  return k <= -1 && k >= -most ? static_cast<int>(-k) : BC_LINEAR;
}
// The condition kind a coefficient names (1 to BC_OUTPRESS).
inline int stkBCKindOf(double coef) {
  return stkCoefKind(coef, BC_OUTPRESS);
}
// Whether a value is the marker of the near-boundary CV's own value.
inline bool stkBCIsSame(double value) {
  return std::nearbyint(value * 1e-20) == -166.0;
}

// ---- current variable -------------------------------------------------------------------------

// Makes iphi current in the loop state (record, velocity flag, phase kind and mask) without
// touching the equation arrays; the assembly has chosen them.
void stkBCSetCurrent(HcContext& c, std::int32_t iphi);
// mode > 1: iphi current (stkBCSetCurrent) and the equation arrays of its phase chosen. Every
// mode: LoopBounds from the own CVs, CurPpoint from the variable; along the axis of a face
// variable the loops start at the first calculated CV (the face shared with a low halo CV is
// solved here).
void stkBCSelectPhi(HcContext& c, int mode, std::int32_t iphi);

// The weight of the current CV in the phase: 1 for all CVs, the porosity in the flow, 1 -
// porosity in the structure (0 when negative or NaN).
double stkPhaseWeight(const HcContext& c);
// The side word of the current CV in the current patch.
std::int32_t stkCurSideWord(const HcContext& c);
// CurSide of a side word: the last of E 1, W 0, N 3, S 2, H 5, L 4 that is set; 0 for none.
std::int32_t stkSideOfWord(std::int32_t word);
// Does nothing: the coupled solvers call it as a hook.
void stkNoOp();

// ---- primitives --------------------------------------------------------------------------------

// The split of a CV term between the velocity nodes of axis a (0 X, 1 Y, 2 Z) the CV carries:
// all of it to its high node when its low neighbour is not flow, else all to its low node when
// its high neighbour is not, else half to each (on a cyclic axis the last calculated CV's second
// half goes to the first calculated node). Looked up once, applied per CV.
struct StkStagSplit {
  std::int32_t lowBit = 0, highBit = 0;
  std::int32_t IPF = 1, IPL = 1;
  bool cyclic = false;

  StkStagSplit() = default;
  StkStagSplit(const StkGridState& s, int a)
      : lowBit(kMapFlowNb[static_cast<std::size_t>(2 * a)]),
        highBit(kMapFlowNb[static_cast<std::size_t>(2 * a + 1)]),
        IPF(s.R[static_cast<std::size_t>(a)].IPF),
        IPL(s.R[static_cast<std::size_t>(a)].IPL),
        cyclic(s.IsCycleBC[static_cast<std::size_t>(a)]) {}

  // The CV with map word `map` at index i along the axis: fn(node index, share) once or twice.
  template <class F>
  void operator()(std::int32_t map, std::int32_t i, F&& fn) const {
    if ((map & lowBit) == 0) {
      fn(i + 1, 1.0);
    } else if ((map & highBit) == 0) {
      fn(i, 1.0);
    } else {
      const bool wrap = cyclic && i == IPL && i != IPF;
      fn(i, 0.5);
      fn(wrap ? IPF : i + 1, 0.5);
    }
  }
};

// One boundary term at a CV of the current equation (correction form).
struct StkBCTerm {
  double Value = 0, Coef = 0, Source = 0;
  bool FluxOnly = false;
};
// FluxOnly: Rp += Source. Coef >= 0: Ap += Coef, Rp += Coef (Value - phi) + Source. Coef < 0:
// Ap += |Coef|, Rp += Source. |what Rp received| goes to BCFluxSum (the residual scale).
void stkBCAddToCV(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                  const StkBCTerm& t);
// The term at the current CV, or at the faces of a face variable: both faces solved, each gets
// half of Coef and Source (on a cyclic axis the last calculated CV's second half goes to the
// first calculated face); one face solved, it gets everything.
void stkBCApplyToSide(HcContext& c, bool FluxOnly, double Coef, double Value, double Source);
// The value beyond face (dix, diy, diz) of the current CV = (Mult x inner + Add) / Denom. A face
// variable sets the face beyond from the face inside; dix 0 (diy 0, diz 0) copies both faces of
// the CV sideways. A target outside the held CVs is skipped.
void stkBCSetOuterValue(HcContext& c, double Denom, double Mult, double Add, std::int32_t dix,
                        std::int32_t diy, std::int32_t diz);

// ---- loops ------------------------------------------------------------------------------------

namespace stkbc {

using i32 = std::int32_t;

inline void follow(HcContext& c) {
  c.cur.ix = c.stkBC.ixC;
  c.cur.iy = c.stkBC.iyC;
  c.cur.iz = c.stkBC.izC;
}

// The loop's current CV and side as the position handed to a callback.
inline BcPos at(const HcContext& c) {
  const StkBCState& b = c.stkBC;
  return {{b.ixC, b.iyC, b.izC, c.stk.held(b.ixC, b.iyC, b.izC)}, b.CurSide};
}

inline bool inPhase(const HcContext& c) {
  const StkBCState& b = c.stkBC;
  return (c.stk.mapcv(b.ixC, b.iyC, b.izC) & b.PhaseMask) != 0;
}

// |area| of the face of side k (0 E, 1 W, 2 N, 3 S, 4 H, 5 L) of the current CV. Along an axis
// of one CV both faces are the CV's own face.
inline double faceArea(const HcContext& c, int k) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const int a = k / 2;
  const bool high = k % 2 == 0 && s.N(a) > 1;
  const i32 ix = b.ixC + (a == 0 && high), iy = b.iyC + (a == 1 && high),
            iz = b.izC + (a == 2 && high);
  const cf::Array3<float>& area = a == 0 ? s.areaw : a == 1 ? s.areas : s.areal;
  return std::abs(double{area(ix, iy, iz)});
}

// Node-to-face distance of side k of the current CV (the CV width for a face variable on its
// own faces; Y distances times the radius on a cylindrical grid).
float faceDist(const HcContext& c, int k);

inline constexpr i32 kSideBit[6] = {0x02, 0x01, 0x08, 0x04, 0x20, 0x10};
inline constexpr i32 kDir[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                   {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

// The wall distance of the current CV: Dist of its wall record, 1e20 without one.
float wallDist(const HcContext& c);

// The whole-sub-domain loop over LoopBounds: f(at) for every CV in the phase, the flag words
// read along each line of X.
template <class F>
void domain(HcContext& c, F&& f) {
  StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
  for (b.izC = b.LoopFirst[2]; b.izC <= b.LoopLast[2]; ++b.izC)
    for (b.iyC = b.LoopFirst[1]; b.iyC <= b.LoopLast[1]; ++b.iyC) {
      std::ptrdiff_t p = s.held(b.LoopFirst[0], b.iyC, b.izC);
      for (b.ixC = b.LoopFirst[0]; b.ixC <= b.LoopLast[0]; ++b.ixC, ++p) {
        if ((map[p] & b.PhaseMask) == 0) continue;
        follow(c);
        f(BcPos{{b.ixC, b.iyC, b.izC, p}, b.CurSide});
      }
    }
}

// The CVs of the patch box in the phase, X innermost: f(at) at each (the side as the loop
// state holds it on entry), the loop indices in the loop state. Lower ends of the box as stored,
// upper ends clipped to the own CVs; the loop continues from the indices f leaves.
template <class F>
void patchBox(HcContext& c, const TPatch& p, F&& f) {
  StkBCState& b = c.stkBC;
  const i32 hi[3] = {std::min(p.ixL, b.LoopLast[0]), std::min(p.iyL, b.LoopLast[1]),
                     std::min(p.izL, b.LoopLast[2])};
  for (b.izC = p.izF; b.izC <= hi[2]; ++b.izC)
    for (b.iyC = p.iyF; b.iyC <= hi[1]; ++b.iyC)
      for (b.ixC = p.ixF; b.ixC <= hi[0]; ++b.ixC)
        if (inPhase(c)) f(at(c));
}

}  // namespace stkbc

// Each boundary face of each CV of the current patch in the phase: cb(at, arg, Area, Dist, dix,
// diy, diz), Area = |face area| x phase weight. Lower ends of the box as stored, upper ends
// clipped to the own CVs; X innermost. The loop continues from the indices the callback leaves.
template <class F>
void stkForEachPatchCV(HcContext& c, std::int32_t arg, F&& cb) {
  StkBCState& b = c.stkBC;
  stkbc::patchBox(c, c.cas.Patches(b.iCurPatch), [&](BcPos q) {
    const std::int32_t word = stkCurSideWord(c);
    if (word == 0) return;
    const float wd = b.UseWallDist ? stkbc::wallDist(c) : 0.0f;
    const double w = stkPhaseWeight(c);
    b.CurSide = q.side = stkSideOfWord(word);
    for (int k = 0; k < 6; ++k) {
      if ((word & stkbc::kSideBit[k]) == 0) continue;
      stkbc::follow(c);
      const double A = stkbc::faceArea(c, k) * w;
      const float d = b.UseWallDist ? wd : stkbc::faceDist(c, k);
      callAt(cb, q, arg, A, d, stkbc::kDir[k][0], stkbc::kDir[k][1], stkbc::kDir[k][2]);
    }
  });
}

// Each CV of the current patch in the phase (the whole sub-domain when iCurPatch is 0):
// cb(at, arg). With a per-CV side map only CVs whose word is not 0, CurSide from the word.
template <class F>
void stkVisitPatchCVs(HcContext& c, std::int32_t arg, F&& cb) {
  StkBCState& b = c.stkBC;
  if (b.iCurPatch == 0) {
    b.CurSide = 0;
    stkbc::domain(c, [&](const BcPos& q) { callAt(cb, q, arg); });
    return;
  }
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  if (!p.IsMapCV) b.CurSide = stkSideOfWord(p.SideFlags);
  stkbc::patchBox(c, p, [&](BcPos q) {
    if (p.IsMapCV) {
      const std::int32_t word = stkCurSideWord(c);
      if (word == 0) return;
      b.CurSide = q.side = stkSideOfWord(word);
    }
    stkbc::follow(c);
    callAt(cb, q, arg);
  });
}

// Each CV of the current patch with its measure: cb(at, arg, M). Whole sub-domain and volume
// patches (type 1, CVs with bit 0x80): M = weight x volume; a point patch (type 3): its one CV,
// M = weight; other patches: CVs with any face bit, M = weight x the flagged faces' areas.
template <class F>
void stkForEachPatchCVValue(HcContext& c, std::int32_t arg, F&& cb) {
  StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const auto volume = [&] { return double{s.volume(b.ixC, b.iyC, b.izC)}; };
  if (b.iCurPatch == 0) {
    b.CurSide = 0;
    stkbc::domain(c, [&](const BcPos& q) { callAt(cb, q, arg, stkPhaseWeight(c) * volume()); });
    return;
  }
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  if (p.Type == 3) {
    b.ixC = p.ixF;
    b.iyC = p.iyF;
    b.izC = p.izF;
    if (stkbc::inPhase(c)) {
      stkbc::follow(c);
      callAt(cb, stkbc::at(c), arg, stkPhaseWeight(c));
    }
    return;
  }
  stkbc::patchBox(c, p, [&](BcPos q) {
    const std::int32_t word = stkCurSideWord(c);
    stkbc::follow(c);
    if (p.Type == 1) {
      if ((word & 0x80) != 0) callAt(cb, q, arg, stkPhaseWeight(c) * volume());
      return;
    }
    if ((word & 0xFFFF) == 0) return;
    b.CurSide = q.side = stkSideOfWord(word);
    double sum = 0;
    for (int k = 0; k < 6; ++k)
      if (word & stkbc::kSideBit[k]) sum += stkbc::faceArea(c, k);
    callAt(cb, q, arg, stkPhaseWeight(c) * sum);
  });
}

// Each boundary face of the current patch, the box exactly as stored (upper halo CVs too), no
// phase weight: cb(at, Area, dix, diy, diz).
template <class F>
void stkForEachPatchCVValue2(HcContext& c, F&& cb) {
  StkBCState& b = c.stkBC;
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  for (b.izC = p.izF; b.izC <= p.izL; ++b.izC)
    for (b.iyC = p.iyF; b.iyC <= p.iyL; ++b.iyC)
      for (b.ixC = p.ixF; b.ixC <= p.ixL; ++b.ixC) {
        if (!stkbc::inPhase(c)) continue;
        const std::int32_t word = stkCurSideWord(c);
        if (word == 0) continue;
        b.CurSide = stkSideOfWord(word);
        const BcPos q = stkbc::at(c);
        for (int k = 0; k < 6; ++k) {
          if ((word & stkbc::kSideBit[k]) == 0) continue;
          stkbc::follow(c);
          callAt(cb, q, stkbc::faceArea(c, k), stkbc::kDir[k][0], stkbc::kDir[k][1],
                 stkbc::kDir[k][2]);
        }
      }
}

namespace stkbc {

// The open outer faces (mapcv bits 16 to 21) of the sub-domain's domain edges: cb(at, arg, 0,
// 0, dix, diy, diz) for each flagged CV.
template <class F>
void openFaces(HcContext& c, std::int32_t arg, F& cb) {
  StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  for (int a = 0; a < 3; ++a) {
    const i32 n = s.N(a);
    if (n <= 1) continue;
    const StkRange& r = s.R[static_cast<std::size_t>(a)];
    for (int high = 0; high <= 1; ++high) {
      if (high == 0 ? r.IDF != 1 : r.IDL != n) continue;
      const std::int32_t bit = kMapBound[static_cast<std::size_t>(2 * a + high)];
      std::array<i32, 3> lo{s.R[0].IPF, s.R[1].IPF, s.R[2].IPF};
      std::array<i32, 3> hi{s.R[0].IPL, s.R[1].IPL, s.R[2].IPL};
      lo[static_cast<std::size_t>(a)] = hi[static_cast<std::size_t>(a)] = high ? n - 1 : 2;
      const i32 d = high ? 1 : -1;
      for (b.izC = lo[2]; b.izC <= hi[2]; ++b.izC)
        for (b.iyC = lo[1]; b.iyC <= hi[1]; ++b.iyC)
          for (b.ixC = lo[0]; b.ixC <= hi[0]; ++b.ixC) {
            if ((s.mapcv(b.ixC, b.iyC, b.izC) & bit) == 0) continue;
            follow(c);
            callAt(cb, at(c), arg, 0.0, 0.0f, a == 0 ? d : 0, a == 1 ? d : 0, a == 2 ? d : 0);
          }
    }
  }
}

// Whether the patch is a boundary-surface patch that meets this sub-domain.
inline bool isBoundaryPatch(const TPatch& p) {
  return p.Type == 4 && p.active == 1 && p.ixF != 0;
}

}  // namespace stkbc

// The faces of boundary-surface patches without a condition of the current variable (the
// stkForEachPatchCV form), then the open outer faces at the domain edges this sub-domain
// touches.
template <class F>
void stkForEachOpenBoundaryFace(HcContext& c, std::int32_t arg, F&& cb) {
  StkBCState& b = c.stkBC;
  for (std::int32_t ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    if (!stkbc::isBoundaryPatch(c.cas.Patches(ip))) continue;
    b.iCurPatch = ip;
    if (acFindBound(c.cas, ip, b.iCurPhi) == 0) stkForEachPatchCV(c, arg, cb);
  }
  stkbc::openFaces(c, arg, cb);
}

// ---- conditions ----------------------------------------------------------------------------

// The condition iCurBC on the current patch (the per-patch context set).
void stkApplyOneBC(HcContext& c);
// Value and Coef of condition bc into the constants, or per CV of the current patch into stAUX
// slots 3 and 2.
void stkBCEvalVariants(HcContext& c, std::int32_t bc);
// The same for any condition or source record e; arg is handed to the CV loop.
void stkEvalEntryVariants(HcContext& c, const TSourceEntry& e, std::int32_t arg);
// The boundary value after a term: mass flow m, coefficient Coef (1e20 fixed value, 0 fixed
// flux), conductance D, Value.
void stkBCSetOuterFromBC(HcContext& c, double m, double Coef, double D, double Value, bool IsFlux,
                         bool IsFixVal, std::int32_t dix, std::int32_t diy, std::int32_t diz);

// The face callbacks of the conditions (the stkForEachPatchCV form).
void stkBCGeneralCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                    std::int32_t diy, std::int32_t diz);
void stkBCTempCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                 std::int32_t diy, std::int32_t diz);
void stkBCTempSpeciesCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                        std::int32_t diy, std::int32_t diz);
void stkBCVOFCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                std::int32_t diy, std::int32_t diz);
void stkBCZeroGradCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                     std::int32_t diy, std::int32_t diz);
void stkBCOuterValueCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                       std::int32_t diy, std::int32_t diz);
void stkBCPressCorrCB(HcContext& c, std::int32_t arg, double A, float Dist, std::int32_t dix,
                      std::int32_t diy, std::int32_t diz);
// CV callbacks: the species sums of the temperature condition (stAUX slots 4 to 6) and the
// inflowing mass-flux density of the PF record arg (slot 1).
void stkBCSpeciesSums(HcContext& c, std::int32_t arg);
void stkBCMassFlowCB(HcContext& c, std::int32_t arg);

// The heat the flow of a temperature condition or source carries at a CV: c x m+, H x m and
// the DH term.
struct StkHeatFlow {
  double cm = 0, Hm = 0, Q = 0;
};
// The species sums of the temperature condition or source (stAUX slots 4 to 6): c x q+, h x q
// and DH x q+ over the species, q the species mass flux. Cleared over the CVs of the current
// patch (stkVisitPatchCVs with arg); species s (its column) added at the current CV; read at
// the current CV.
void stkZeroSpeciesSums(HcContext& c, std::int32_t arg);
void stkAddSpeciesHeat(HcContext& c, std::int32_t s, double q, double DHs);
StkHeatFlow stkSpeciesHeatAt(HcContext& c);
// The outlet-pressure formula per unit area at the current CV and CurSide: coefficient K and
// mass-flux density I for the boundary pressure Pb.
void stkBCPressCoef(HcContext& c, double Pb, double& I, double& K);

// Whether species tracking is on: species variables and the species enthalpy of the
// temperature condition.
bool stkBCSpeciesTracking(const HcContext& c);

}  // namespace hc
