// The boundary loops of the structured solver and their primitives. Every boundary condition,
// patch source and refresh of the boundary CVs walks the CVs of the current patch (or every CV
// of the sub-domain) through one of these loops, which call the callback they are given,
// inline, with the CV and its side (BcPos) before the arguments each loop names; a callback
// that does not need the position may leave it out of its parameters. A callback changes the
// equation with stkBCApplyToSide and the value beyond a boundary face with stkBCSetOuterValue,
// both on the kit of the current variable (StkBCKit).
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

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acSources.h"
#include "core/equation/acBCTerm.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/stkBCState.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkGrid.h"

namespace hc {

// ---- current variable -------------------------------------------------------------------------

// Makes iphi current in the loop state (record, velocity flag, phase kind and mask) without
// touching the equation arrays; the assembly has chosen them.
void stkBCSetCurrent(HcContext& c, std::int32_t iphi);
// mode > 1: iphi current (stkBCSetCurrent) and the equation arrays of its phase chosen. Every
// mode: LoopBounds from the own CVs, CurPpoint from the variable; along the axis of a face
// variable the loops start at the first calculated CV (the face shared with a low halo CV is
// solved here).
void stkBCSelectPhi(HcContext& c, int mode, std::int32_t iphi);

// The weight of a CV in the phase of kind PhaseKind (acPhaseWeight); porous null: no porosity
// array. p is the CV's held position.
inline double stkPhaseWeight(std::int32_t PhaseKind, const float* porous, Idx p) {
  return acPhaseWeight(PhaseKind, porous != nullptr ? porous + p : nullptr);
}
// The side word of CV `at` in patch p (its one word, or its entry of the patch's map; 0 for a
// CV outside the map).
std::int32_t stkCurSideWord(const TPatch& p, const CvPos& at);
// CurSide of a side word: the last of E 1, W 0, N 3, S 2, H 5, L 4 that is set; 0 for none.
std::int32_t stkSideOfWord(std::int32_t word);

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
  StkStagSplit(const StkGridState& s, Axis a)
      : lowBit(kMapFlowNb[static_cast<std::size_t>(2 * ax(a))]),
        highBit(kMapFlowNb[static_cast<std::size_t>(2 * ax(a) + 1)]),
        IPF(s.R[static_cast<std::size_t>(ax(a))].IPF),
        IPL(s.R[static_cast<std::size_t>(ax(a))].IPL),
        cyclic(s.IsCycleBC[static_cast<std::size_t>(ax(a))]) {}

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

// The current variable's field and equation with the record (condition or source) being
// applied, as the primitives and the condition kernels read and write them. Every view lies over
// the held CVs, so one held position serves all. Built once per record (stkBCKit), after its
// variants are evaluated.
struct StkBCKit {
  const StkGridState* s = nullptr;
  double* phi = nullptr;  // the current variable; null when none is current
  double *Ap = nullptr, *Rp = nullptr;
  double* BCFluxSum = nullptr;    // the residual scale: |what Rp received| is added to it
  const float* porous = nullptr;  // null: not allocated
  const float* RhoG = nullptr;    // the density of a by-mass record; null: density 1
  // 0 CV centre, 1..3 the faces of X, Y, Z; for a face variable the split of a CV's term over
  // the faces of its axis and the step of the held position along it (stkBCSetPlace).
  std::int32_t CurPpoint = 0;
  StkStagSplit split;
  Idx stride = 0;
  std::int32_t PhaseKind = 0;  // 0 all CVs, 1 flow, 2 structure
  // Value and Coef of the record: constants, or per CV (stAUX BCValue and BCCoef, null when
  // constant); the mass-flux density of the patch's PF condition (BCMassFlux, null without
  // one).
  const float *value = nullptr, *coef = nullptr, *mass = nullptr;
  float ConstValue = 0, ConstCoef = 0;
  // Every term adds the full boundary flux to Rp and changes nothing else.
  bool BCFluxEvalMode = false;
};
// The place of the kit's variable: CurPpoint and, for a face variable, the split of its axis.
void stkBCSetPlace(StkBCKit& k, std::int32_t CurPpoint);
// The kit of the current variable and record of the loop state b: the variable's column of F8,
// the equation views of les, the residual scale of r, the porosity and stAUX columns of m.
StkBCKit stkBCKit(const StkGridState& s, const StkBCState& b, AcFields& f, StkLES& les,
                  TResidual& r, AcStkModelArrays& m);
// The same with the context's loop state and arrays.
StkBCKit stkBCKit(HcContext& c);

// What a condition or patch source starts from at a CV (core/equation/acBCTerm.h).
using StkBCValues = AcBCValues;
// The values at held position p (BC_SAME gives the CV's own value).
StkBCValues stkBCValuesAt(const StkBCKit& k, Idx p);

// One boundary term at a CV of the current equation (correction form, acBCTerm.h).
using StkBCTerm = AcBCTerm;
// The term at held position p. FluxOnly: Rp += Source. Coef >= 0: Ap += Coef, Rp += Coef (Value
// - phi) + Source. Coef < 0: Ap += |Coef|, Rp += Source. |what Rp received| goes to BCFluxSum
// (the residual scale).
void stkBCAddToCV(const StkBCKit& k, Idx p, const StkBCTerm& t);
// The term at CV `at`, or at the faces of a face variable: both faces solved, each gets half of
// Coef and Source (on a cyclic axis the last calculated CV's second half goes to the first
// calculated face); one face solved, it gets everything.
void stkBCApplyToSide(const StkBCKit& k, const CvPos& at, bool FluxOnly, double Coef, double Value,
                      double Source);
inline void stkBCApplyToSide(const StkBCKit& k, const CvPos& at, const StkBCTerm& t) {
  stkBCApplyToSide(k, at, t.FluxOnly, t.Coef, t.Value, t.Source);
}
// The value beyond face (dix, diy, diz) of CV `at` = (Mult x inner + Add) / Denom. A face
// variable sets the face beyond from the face inside; dix 0 (diy 0, diz 0) copies both faces of
// the CV sideways. A target outside the held CVs is skipped.
void stkBCSetOuterValue(const StkBCKit& k, const CvPos& at, double Denom, double Mult, double Add,
                        std::int32_t dix, std::int32_t diy, std::int32_t diz);

// ---- loops ------------------------------------------------------------------------------------

namespace stkbc {

// |area| of the face of side k (0 E, 1 W, 2 N, 3 S, 4 H, 5 L) of CV `at`. Along an axis of one
// CV both faces are the CV's own face.
inline CvPos faceAreaIndex(const StkGridState& s, const CvPos& at, int k) {
  const int a = k / 2;
  const bool high = k % 2 == 0 && s.N(a) > 1;
  return {at.ix + (a == 0 && high), at.iy + (a == 1 && high), at.iz + (a == 2 && high), 0};
}
inline double faceArea(const StkGridState& s, const CvPos& at, int k) {
  const CvPos f = faceAreaIndex(s, at, k);
  return std::abs(double{stkAreas(s, axisOf(k / 2))(f.ix, f.iy, f.iz)});
}
// False for the high face of the last held CV along an axis: its area lies on the next rank
// (and so does the CV beyond it).
inline bool faceHeld(const StkGridState& s, const CvPos& at, int k) {
  const CvPos f = faceAreaIndex(s, at, k);
  return stkAreas(s, axisOf(k / 2)).holds(f.ix, f.iy, f.iz);
}

// Node-to-face distance of side k of CV `at` for a variable placed at CurPpoint (the CV width
// for a face variable on its own faces; Y distances times the radius on a cylindrical grid).
float faceDist(const StkGridState& s, std::int32_t CurPpoint, const CvPos& at, int k);

inline constexpr i32 kSideBit[6] = {0x02, 0x01, 0x08, 0x04, 0x20, 0x10};
inline constexpr i32 kDir[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                   {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

// The wall distance of the CV at held position p: Dist of its wall record, 1e20 without one.
float wallDist(const StkBCWallMap& w, Idx p);

// The whole-sub-domain loop over LoopBounds: f(q) for every CV in the phase, side 0, the flag
// words read along each line of X.
template <class F>
void domain(HcContext& c, F&& f) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
  BcPos q;
  CvPos& v = q.cv;
  for (v.iz = b.LoopFirst[2]; v.iz <= b.LoopLast[2]; ++v.iz)
    for (v.iy = b.LoopFirst[1]; v.iy <= b.LoopLast[1]; ++v.iy) {
      v.p = s.held(b.LoopFirst[0], v.iy, v.iz);
      for (v.ix = b.LoopFirst[0]; v.ix <= b.LoopLast[0]; ++v.ix, ++v.p) {
        if ((map[v.p] & b.PhaseMask) == 0) continue;
        f(static_cast<const BcPos&>(q));
      }
    }
}

// The CVs of the patch box in the phase, X innermost: f(at) at each. Lower ends of the box as
// stored, upper ends clipped to LoopBounds.
template <class F>
void patchBox(const HcContext& c, const TPatch& p, F&& f) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
  const i32 hi[3] = {std::min(p.ixL, b.LoopLast[0]), std::min(p.iyL, b.LoopLast[1]),
                     std::min(p.izL, b.LoopLast[2])};
  CvPos q;
  for (q.iz = p.izF; q.iz <= hi[2]; ++q.iz)
    for (q.iy = p.iyF; q.iy <= hi[1]; ++q.iy) {
      q.p = s.held(p.ixF, q.iy, q.iz);
      for (q.ix = p.ixF; q.ix <= hi[0]; ++q.ix, ++q.p)
        if ((map[q.p] & b.PhaseMask) != 0) f(static_cast<const CvPos&>(q));
    }
}

}  // namespace stkbc

// Each boundary face of each CV of the current patch in the phase: cb(at, arg, Area, Dist, dix,
// diy, diz), Area = |face area| x phase weight. Lower ends of the box as stored, upper ends
// clipped to the own CVs; X innermost.
template <class F>
void stkForEachPatchCV(HcContext& c, std::int32_t arg, F&& cb) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const TPatch& patch = c.cas.Patches(b.iCurPatch);
  const float* porous = raw(c.marr.s.Porous);
  stkbc::patchBox(c, patch, [&](const CvPos& at) {
    const std::int32_t word = stkCurSideWord(patch, at);
    if (word == 0) return;
    const float wd = b.UseWallDist ? stkbc::wallDist(b.wall, at.p) : 0.0f;
    const double w = stkPhaseWeight(b.PhaseKind, porous, at.p);
    const BcPos q{at, stkSideOfWord(word)};
    for (int k = 0; k < 6; ++k) {
      if ((word & stkbc::kSideBit[k]) == 0) continue;
      const double A = stkbc::faceArea(s, at, k) * w;
      const float d = b.UseWallDist ? wd : stkbc::faceDist(s, b.CurPpoint, at, k);
      callAt(cb, q, arg, A, d, stkbc::kDir[k][0], stkbc::kDir[k][1], stkbc::kDir[k][2]);
    }
  });
}

// Each CV of the current patch in the phase (the whole sub-domain, side 0, when iCurPatch is 0):
// cb(at, arg). With a per-CV side map only CVs whose word is not 0, the side from the word; else
// the side of the patch's word.
template <class F>
void stkVisitPatchCVs(HcContext& c, std::int32_t arg, F&& cb) {
  const StkBCState& b = c.stkBC;
  if (b.iCurPatch == 0) {
    stkbc::domain(c, [&](const BcPos& q) { callAt(cb, q, arg); });
    return;
  }
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  const std::int32_t side = p.IsMapCV ? 0 : stkSideOfWord(p.SideFlags);
  stkbc::patchBox(c, p, [&](const CvPos& at) {
    BcPos q{at, side};
    if (p.IsMapCV) {
      const std::int32_t word = stkCurSideWord(p, at);
      if (word == 0) return;
      q.side = stkSideOfWord(word);
    }
    callAt(cb, static_cast<const BcPos&>(q), arg);
  });
}

// Each CV of the current patch with its measure: cb(at, arg, M). Whole sub-domain and volume
// patches (type 1, CVs with bit 0x80): M = weight x volume, side 0; a point patch (type 3): its
// one CV, M = weight, side 0; other patches: CVs with any face bit, M = weight x the flagged
// faces' areas, the side from the word.
template <class F>
void stkForEachPatchCVValue(HcContext& c, std::int32_t arg, F&& cb) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const float* porous = raw(c.marr.s.Porous);
  const auto weight = [&](const CvPos& at) { return stkPhaseWeight(b.PhaseKind, porous, at.p); };
  const auto volume = [&](const CvPos& at) { return double{s.volume(at.ix, at.iy, at.iz)}; };
  if (b.iCurPatch == 0) {
    stkbc::domain(c, [&](const BcPos& q) { callAt(cb, q, arg, weight(q.cv) * volume(q.cv)); });
    return;
  }
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  if (p.Type == cf::kObjPoint) {
    const BcPos q{{p.ixF, p.iyF, p.izF, s.held(p.ixF, p.iyF, p.izF)}, 0};
    if ((s.mapcv.span()[static_cast<std::size_t>(q.cv.p)] & b.PhaseMask) != 0) {
      callAt(cb, q, arg, weight(q.cv));
    }
    return;
  }
  stkbc::patchBox(c, p, [&](const CvPos& at) {
    const std::int32_t word = stkCurSideWord(p, at);
    if (p.Type == cf::kObjVolume) {
      if ((word & 0x80) == 0) return;
      const BcPos q{at, 0};
      callAt(cb, q, arg, weight(at) * volume(at));
      return;
    }
    if ((word & 0xFFFF) == 0) return;
    const BcPos q{at, stkSideOfWord(word)};
    double sum = 0;
    for (int k = 0; k < 6; ++k)
      if (word & stkbc::kSideBit[k]) sum += stkbc::faceArea(s, at, k);
    callAt(cb, q, arg, weight(at) * sum);
  });
}

// Each boundary face of the current patch, the box exactly as stored (upper halo CVs too, but
// not the high face of the last held CV, which the next rank holds), no phase weight:
// cb(at, Area, dix, diy, diz).
template <class F>
void stkForEachPatchCVValue2(HcContext& c, F&& cb) {
  const StkBCState& b = c.stkBC;
  const StkGridState& s = c.stk;
  const TPatch& p = c.cas.Patches(b.iCurPatch);
  const std::int32_t* map = s.mapcv.span().data();
  CvPos at;
  for (at.iz = p.izF; at.iz <= p.izL; ++at.iz)
    for (at.iy = p.iyF; at.iy <= p.iyL; ++at.iy) {
      at.p = s.held(p.ixF, at.iy, at.iz);
      for (at.ix = p.ixF; at.ix <= p.ixL; ++at.ix, ++at.p) {
        if ((map[at.p] & b.PhaseMask) == 0) continue;
        const std::int32_t word = stkCurSideWord(p, at);
        if (word == 0) continue;
        const BcPos q{at, stkSideOfWord(word)};
        for (int k = 0; k < 6; ++k) {
          if ((word & stkbc::kSideBit[k]) == 0 || !stkbc::faceHeld(s, at, k)) continue;
          callAt(cb, q, stkbc::faceArea(s, at, k), stkbc::kDir[k][0], stkbc::kDir[k][1],
                 stkbc::kDir[k][2]);
        }
      }
    }
}

namespace stkbc {

// The open outer faces (mapcv bits 16 to 21) of the sub-domain's domain edges: cb(at, arg, 0,
// 0, dix, diy, diz) for each flagged CV, the side that of the face.
template <class F>
void openFaces(HcContext& c, std::int32_t arg, F& cb) {
  const StkGridState& s = c.stk;
  const std::int32_t* map = s.mapcv.span().data();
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
      BcPos q;
      q.side = 2 * a + high;
      CvPos& v = q.cv;
      for (v.iz = lo[2]; v.iz <= hi[2]; ++v.iz)
        for (v.iy = lo[1]; v.iy <= hi[1]; ++v.iy) {
          v.p = s.held(lo[0], v.iy, v.iz);
          for (v.ix = lo[0]; v.ix <= hi[0]; ++v.ix, ++v.p) {
            if ((map[v.p] & bit) == 0) continue;
            callAt(cb, static_cast<const BcPos&>(q), arg, 0.0, 0.0f, a == 0 ? d : 0, a == 1 ? d : 0,
                   a == 2 ? d : 0);
          }
        }
    }
  }
}

// Whether the patch is a boundary-surface patch that meets this sub-domain.
inline bool isBoundaryPatch(const TPatch& p) {
  return p.Type == cf::kObjBS && p.active == 1 && p.ixF != 0;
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

// The kernel of the conditions and the patch sources of a variable, chosen once per variable:
// TG with species tracking (stkBCTempSpeciesCB, stkSrcTempSpeciesCB), PF (stkBCPressCorrCB,
// stkSrcPressCorrCB), VOF (stkBCVOFCB, stkSrcVOFCB), TG of a single fluid (stkBCTempCB;
// stkSrcTempCB, on a flow-structure interface zone stkSrcTempInterfaceCB), any other variable
// (stkBCGeneralCB, stkSrcGeneralCB).
enum class StkBCKernel { TempSpecies, PressCorr, VOF, Temp, General };
// The kernel of the loop state's current variable.
StkBCKernel stkBCKernelOf(const HcContext& c);
// The condition iCurBC on the current patch (the per-patch context set) with the kernel of its
// variable.
void stkApplyOneBC(HcContext& c);
void stkApplyOneBC(HcContext& c, StkBCKernel kernel);
// Value and Coef of condition bc into the constants, or per CV of the current patch into stAUX
// BCValue and BCCoef.
void stkBCEvalVariants(HcContext& c, std::int32_t bc);
// The same for any condition or source record e; arg is handed to the CV loop.
void stkEvalEntryVariants(HcContext& c, const TSourceEntry& e, std::int32_t arg);

// What the face kernels of the conditions read besides the primitives' kit: the density, the
// face fluxes of the species whose own condition is applied (kept for the temperature
// condition), the VOF face fractions and the densities of the two VOF phases. Views over the
// held CVs, per axis X, Y, Z.
struct StkBCFaceKit {
  StkBCKit eq;
  std::array<float*, 3> CoFlux{};   // null: no species flux kept
  std::array<float*, 3> FracVOF{};  // null: not allocated
  double DensFLU = 0, DensGAS = 0;
};
// The face kit over the primitives' kit eq, keeping the face fluxes of species column
// SpeciesCol (0: none) in CoFlux.
StkBCFaceKit stkBCFaceKit(const StkBCKit& eq, std::int32_t SpeciesCol, StkWorkArrays& w,
                          AcStkModelArrays& m, const AcModel& md);

// The boundary value after a term at CV `at`: mass flow m (the kit's mass flux decides whether
// the patch has one), coefficient Coef (1e20 fixed value, 0 fixed flux), conductance D, Value.
void stkBCSetOuterFromBC(const StkBCKit& k, const CvPos& at, double m, double Coef, double D,
                         double Value, bool IsFlux, bool IsFixVal, std::int32_t dix,
                         std::int32_t diy, std::int32_t diz);

// The face kernels of the conditions at face (dix, diy, diz) of CV q, of area A (x phase
// weight). D is the face's conductance per unit area: its diffusion coefficient over the
// node-to-face distance, or what the wall treatment gives.
//
// Any variable but PF, VOF and TG: a linear, fixed-value, fixed-flux, mass-only or by-mass
// condition; the whole boundary flux goes to the species face flux when one is kept.
void stkBCGeneralCB(const StkBCFaceKit& k, const BcPos& q, double A, double D, std::int32_t dix,
                    std::int32_t diy, std::int32_t diz);
// The volume fraction: a MASSONLY condition adds the volume flux of the VOF phase and, on
// inflow, takes its value outwards and into the face fraction. False, nothing done, for
// another kind.
bool stkBCVOFCB(const StkBCFaceKit& k, const BcPos& q, double A, std::int32_t dix, std::int32_t diy,
                std::int32_t diz);
// Zero gradient: the inner value beyond the face.
void stkBCZeroGradCB(const StkBCKit& k, const BcPos& q, std::int32_t dix, std::int32_t diy,
                     std::int32_t diz);
// What the temperature condition of a patch reads besides the face kit, read once per patch:
// for a single fluid on a patch with a mass flow (flowHeat) the heat the flow carries (the
// specific heat CpG, the enthalpy HHG, whether HHG holds it, the reference enthalpy H0, the
// first DH coefficient of the condition, the secant test of the enthalpy); whether a mass-only
// face of a free-surface run with a mass flow goes to the free-surface model.
struct StkBCTempKit {
  StkBCFaceKit face;
  bool flowHeat = false, vofMassOnly = false;
  const float *CpG = nullptr, *HHG = nullptr;
  bool storedH = false;
  double H0 = 0, DH = 0;
  StkCpEffKit cpEff;
};
// The kit of the current patch over the face kit; singleFluid false with species tracking (the
// species sums carry the heat).
StkBCTempKit stkBCTempKit(HcContext& c, const StkBCFaceKit& face, bool singleFluid);
// The temperature of a single fluid at a face of conductance D per unit area: the fluid's heat
// of the kit; the material enthalpy at the boundary temperature comes from the context.
void stkBCTempCB(HcContext& c, const StkBCTempKit& k, const BcPos& q, double A, double D,
                 std::int32_t dix, std::int32_t diy, std::int32_t diz);
// The value beyond the face after a correction, by the condition iCurBC: a wall or a fixed
// value its Value, an inflow its Value (BYMASS: Value x inflow / density / area), else zero
// gradient.
void stkBCOuterValueCB(HcContext& c, const StkBCKit& k, const BcPos& q, std::int32_t dix,
                       std::int32_t diy, std::int32_t diz);
// The kit of the PF record whose variants were evaluated last: the primitives' kit of the loop
// state with the pressure correction PF as its field, so that stkBCValuesAt gives the record's
// Value (BC_SAME: the CV's PF), Coef and kind, and phiP the CV's PF.
StkBCKit stkBCPressKit(HcContext& c);
// What the pressure correction's condition and source terms read besides the kit of the record
// (PF current), once per record: the continuity array, the balance total the terms add to (the
// volume balance with the two-phase VOF model, else the mass balance) and, with that model
// (gala), the CVs' VOF, the VOF record of the zone (null without one), the density and the
// densities of the two phases.
struct StkPressKit {
  StkBCKit eq;
  double* MassCV = nullptr;
  double* balance = nullptr;
  bool gala = false;
  const double* vof = nullptr;
  const TSourceEntry* vofRec = nullptr;
  const float* RhoG = nullptr;
  double DensFLU = 0, DensGAS = 0;
};
StkPressKit stkPressKit(HcContext& c, const StkBCKit& k, const TSourceEntry* vofRec);
// The density J of the mass I entering at CV `at` (two-phase VOF model): α ρ1 + (1 − α) ρ0 with
// α the CV's VOF, or where byRec, the VOF record has a value and mass enters (I > 0) the
// record's (BC_SAME the CV's), clipped to 0..1.
double stkPressDensity(HcContext& c, const StkPressKit& k, const CvPos& at, double I, bool byRec);
// The term t at held position p over the density J: Ap += K/J, Rp += I/J, MassCV += I, the
// residual scale and the balance total += |I/J|.
void stkAddPressTerm(const StkPressKit& k, Idx p, const AcPressTerm& t, double J);
// The pressure correction's term at face (dix, diy, diz) of CV q, of area A, by the PF
// condition iCurBC (k: its own kit, PF current): the mass through the face into the equation,
// the mass balance and the face mass flow, and the boundary value.
void stkBCPressCorrCB(HcContext& c, const StkPressKit& k, const BcPos& q, double A,
                      std::int32_t dix, std::int32_t diy, std::int32_t diz);
// The inflowing mass-flux density of the PF record of kit k (stkBCPressKit) at CV q of the
// patch (stAUX BCMassFlux).
void stkBCMassFlowCB(HcContext& c, const StkBCKit& k, const BcPos& q);

// The heat the flow of a temperature condition or source carries at a CV: c x m+, H x m and
// the DH term (core/equation/acBCTerm.h).
using StkHeatFlow = AcHeatFlow;
// The species sums of the temperature condition or source (stAUX SpeciesCQ, SpeciesHQ, SpeciesDQ):
// c x q+, h x q and DH x q+ over the species, q the species mass flux; with what a species adds to
// them, its specific heat and enthalpy per CV (CoCP, CoHH, column s) and its reference enthalpy
// (H0G, element s - 1). Views over the held CVs; the columns null when stAUX has not got them.
// The outflow sums c x q- (cmOut) and DH x q- (QOut), q- = max(-q, 0), only where a kit has
// their columns (the unstructured grid's: QOut of a source only).
struct StkSpeciesKit {
  float *cm = nullptr, *Hm = nullptr, *Q = nullptr;
  float *cmOut = nullptr, *QOut = nullptr;
  StkArray4<float> CoCP, CoHH;
  const float* H0G = nullptr;
};
StkSpeciesKit stkSpeciesKit(AcStkModelArrays& m, const AcCase& cas);
// Cleared over the CVs of the current patch (stkVisitPatchCVs with arg).
void stkZeroSpeciesSums(HcContext& c, std::int32_t arg);
// Species s (its column) with mass flux q and DH coefficient DHs added at held position p.
void stkAddSpeciesHeat(const StkSpeciesKit& k, Idx p, std::int32_t s, double q, double DHs);
// The sums at held position p.
StkHeatFlow stkSpeciesHeatAt(const StkSpeciesKit& k, Idx p);
// The species s (column) with its own condition at CV q of the patch: its face flux of the
// side of q (CoFlux per axis, null when not kept), with its DH coefficient DHs, into the sums.
void stkBCSpeciesSums(const StkSpeciesKit& k, const std::array<const float*, 3>& CoFlux,
                      std::int32_t s, double DHs, const StkGridState& g, const BcPos& q);
// The temperature condition with species tracking (stkBCTempCB with the sums of sk).
void stkBCTempSpeciesCB(HcContext& c, const StkBCTempKit& k, const StkSpeciesKit& sk,
                        const BcPos& q, double A, double D, std::int32_t dix, std::int32_t diy,
                        std::int32_t diz);
// The outlet-pressure formula per unit area at CV q and its side: coefficient K and mass-flux
// density I for the boundary pressure Pb.
void stkBCPressCoef(HcContext& c, const BcPos& q, double Pb, double& I, double& K);

// Whether species tracking is on: species variables and the species enthalpy of the
// temperature condition.
bool stkBCSpeciesTracking(const HcContext& c);

}  // namespace hc
