#include "core/stkMom.h"

#include <array>
#include <string>

#include "core/acContext.h"
#include "core/acError.h"
#include "core/acVariant.h"
#include "core/stkAsm.h"
#include "core/stkIter.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;
using Box = std::array<i32, 3>;

template <class T>
T* raw(cf::Array3<T>& a) {
  return a.empty() ? nullptr : a.span().data();
}
template <class T>
const T* raw(const cf::Array3<T>& a) {
  return a.empty() ? nullptr : a.span().data();
}

const cf::Array1<float>& centres(const StkGridState& s, int a) {
  return a == 0 ? s.g.x : a == 1 ? s.g.y : s.g.z;
}
const cf::Array1<float>& widths(const StkGridState& s, int a) {
  return a == 0 ? s.g.dx : a == 1 ? s.g.dy : s.g.dz;
}
const cf::Array1<float>& faces(const StkGridState& s, int a) {
  return a == 0 ? s.g.xface : a == 1 ? s.g.yface : s.g.zface;
}
const cf::Array1<float>& lowWeights(const StkGridState& s, int a) {
  return a == 0 ? s.cxp : a == 1 ? s.cyp : s.czp;
}
const cf::Array1<float>& highWeights(const StkGridState& s, int a) {
  return a == 0 ? s.cxe : a == 1 ? s.cyn : s.czh;
}
const cf::Array3<float>& faceAreas(const StkGridState& s, int a) {
  return a == 0 ? s.areaw : a == 1 ? s.areas : s.areal;
}
cf::Array3<double>& gradOf(AcStkModelArrays& m, int a) {
  return a == 0 ? m.Grad_X : a == 1 ? m.Grad_Y : m.Grad_Z;
}
const StkArray3<double>& lowView(const StkLES& L, int a) {
  return a == 0 ? L.Aw : a == 1 ? L.As : L.Al;
}
const StkArray3<double>& highView(const StkLES& L, int a) {
  return a == 0 ? L.Ae : a == 1 ? L.An : L.Ah;
}

// One axis of the block as a pass sees it: the step in the held arrays, the count, whether it
// is cyclic and whether this process holds both ends of the seam.
struct AxisInfo {
  Idx stride = 1;
  i32 N = 1;
  bool cyclic = false;
  bool seamHeld = false;  // indices 2 and N - 1 are both held
  double period = 0;      // the length of a cyclic axis

  AxisInfo(const StkGridState& s, int a) {
    stride = stkiter::stride(s, a);
    N = s.N(a);
    cyclic = s.IsCycleBC[static_cast<std::size_t>(a)];
    const StkRange& r = s.R[static_cast<std::size_t>(a)];
    seamHeld = N > 2 && r.IDF <= 2 && r.IDL >= N - 1;
    if (N > 1) period = double{faces(s, a)(N)} - faces(s, a)(2);
  }
};

// The variable's arrays and settings, looked up once per assembly.
struct MomKit {
  const i32* map = nullptr;
  const double* phi = nullptr;
  const float* gam = nullptr;
  const float* por = nullptr;
  double* AP = nullptr;
  double* RP = nullptr;
  std::int32_t scheme = 1;
  bool IsUP = true, LConv = true, piso = false, cyl = false;
  float beta = 0.1f;
};

// Adds a residual increment of node p; tot is the pass's running CurRefTotRes, which every
// increment adds to (a local of the pass, so that it stays in a register across the stores).
inline void addRp(const MomKit& k, Idx p, double v, double& tot) {
  k.RP[p] += v;
  tot += std::abs(v);
}

// The own-axis pass of the component along axis K. Flattened: the face rule and the CV loop
// are inlined into the pass, with no call per face.
template <int K>
[[gnu::flatten]] void ownPass(HcContext& c, const MomKit& kit, bool LDif) {
  // A copy whose address the loop never hands out: its members stay in registers.
  const MomKit k = kit;
  StkGridState& s = c.stk;
  const AxisInfo ax(s, K);
  if (ax.N == 1) return;
  const StkLES& L = c.les;
  StkDirArrays& dir = c.stkWork.dir[K];
  const float* mflow = raw(dir.MFlow);
  const float* area = raw(faceAreas(s, K));
  const float* width = widths(s, K).span().data();
  const float* radius = s.g.x.span().data();
  const double* grad = raw(gradOf(c.marr.s, K));
  double* Alow = lowView(L, K).data;
  double* Ahigh = highView(L, K).data;
  double* copyLow = k.piso ? raw(dir.A_UG[K][0]) : nullptr;
  double* copyHigh = k.piso ? raw(dir.A_UG[K][1]) : nullptr;
  const i32 lowBit = kMapFlowNb[2 * K], highBit = kMapFlowNb[2 * K + 1];
  const i32 need = kMapFlow | lowBit | highBit;
  const StkRange& r = s.R[K];
  Box lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[K] = r.IPF;
  const bool conv = k.LConv && mflow != nullptr;
  const bool useGrad = k.scheme > 2 && grad != nullptr;
  AcCurrent& cur = c.cur;
  double tot = c.res.CurRefTotRes;
  stkiter::box(s, cur, lo, hi, [&](Idx p) {
    if ((k.map[p] & need) != need) return;
    const i32 i = stkiter::index(cur, K);
    const Idx pc = p;
    // The high node; the image of index N is index 2 on a cyclic axis.
    const Idx pd =
        i + 1 == ax.N && ax.cyclic && ax.seamHeld ? p + (2 - i) * ax.stride : p + ax.stride;
    const i32 d = pd == p + ax.stride ? i + 1 : 2;
    float Df = 0.0f;
    if (LDif) {
      Df = k.gam[p] / width[i - 1] * (k.por ? k.por[p] : 1.0f) * 0.5f *
           (area[p] + area[p + ax.stride]);
      if (K == 1 && k.cyl) Df /= radius[cur.ix - 1];
    }
    const double F = conv ? double{0.5f * (mflow[pc] + mflow[pd])} : 0.0;
    StkMomFaceData fd;
    if (useGrad) {
      fd.gA = grad[pc];
      fd.gB = grad[pd];
    }
    fd.delta = k.phi[pd] - k.phi[pc];
    fd.dist = width[i - 1];
    const StkMomFace f = stkMomFaceRule(k.scheme, k.IsUP, k.beta, F, Df, fd);
    if (!(d == r.IPL && d != ax.N - 1)) {
      Alow[pd] = f.aB;
      if (copyLow) copyLow[pd] = f.aB;
      k.AP[pd] += f.aB;
      addRp(k, pd, f.rB * (k.phi[pc] - k.phi[pd]) + f.J, tot);
    }
    if (!(i == r.IPF && i != 2)) {
      Ahigh[pc] = f.aA;
      if (copyHigh) copyHigh[pc] = f.aA;
      k.AP[pc] += f.aA;
      addRp(k, pc, f.rA * (k.phi[pd] - k.phi[pc]) - f.J, tot);
    }
  });
  c.res.CurRefTotRes = tot;
}

// The pass over the faces normal to axis A of the component along axis K, flattened as
// ownPass.
template <int K, int A>
[[gnu::flatten]] void crossPass(HcContext& c, const MomKit& kit, bool LDif) {
  // A copy whose address the loop never hands out: its members stay in registers.
  const MomKit k = kit;
  StkGridState& s = c.stk;
  const AxisInfo fa(s, A), own(s, K);
  if (fa.N == 1) return;
  const StkLES& L = c.les;
  StkDirArrays& dir = c.stkWork.dir[A];
  const float* mflow = raw(dir.MFlow);
  const float* area = raw(faceAreas(s, A));
  const float* width = widths(s, A).span().data();
  const float* centre = centres(s, A).span().data();
  const float* wlow = lowWeights(s, A).span().data();
  const float* whigh = highWeights(s, A).span().data();
  const float* radius = s.g.x.span().data();
  const double* grad = raw(gradOf(c.marr.s, A));
  double* Alow = lowView(L, A).data;
  double* Ahigh = highView(L, A).data;
  double* copyLow = k.piso ? raw(dir.A_UG[K][0]) : nullptr;
  double* copyHigh = k.piso ? raw(dir.A_UG[K][1]) : nullptr;
  const i32 faceBit = kMapFlowNb[2 * A];
  const i32 lowBit = kMapFlowNb[2 * K], highBit = kMapFlowNb[2 * K + 1];
  // On a cylindrical grid the angular conductances are divided by the radius.
  const bool byRadius = A == 1 && k.cyl;
  Box lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[K] = s.R[K].IPF;
  hi[A] = s.R[A].IPL;
  const bool conv = k.LConv && mflow != nullptr;
  const bool useGrad = k.scheme > 2 && grad != nullptr;
  const bool oneCV = own.N == 1;
  AcCurrent& cur = c.cur;
  double tot = c.res.CurRefTotRes;
  stkiter::box(s, cur, lo, hi, [&](Idx pB) {
    const i32 mB = k.map[pB];
    if ((mB & faceBit) == 0) return;
    const i32 iB = stkiter::index(cur, A);
    const bool seam = iB == 2 && fa.cyclic && fa.seamHeld;
    const i32 iA = seam ? fa.N - 1 : iB - 1;
    const Idx pA = pB + (iA - iB) * fa.stride;
    // The two velocity nodes of a CV: its own index and the next, index N standing for 2.
    const i32 iK = stkiter::index(cur, K);
    const Idx up =
        iK + 1 == own.N && own.cyclic && own.seamHeld ? (2 - iK) * own.stride : own.stride;
    double D = 0.0;
    if (LDif) {
      double hB = 2.0 * double{k.gam[pB]} / width[iB - 1];
      double hA = 2.0 * double{k.gam[pA]} / width[iA - 1];
      if (byRadius) {
        hB /= radius[cur.ix - 1];
        hA /= radius[cur.ix - 1];
      }
      const float fr = k.por ? acFaceFraction(1, k.por[pA], k.por[pB]) : 1.0f;
      D = area[pB] * (hB * hA / (hB + hA + 1e-20)) * fr;
    }
    const double F = conv ? double{mflow[pB]} : 0.0;
    StkMomFaceData fd;
    if (useGrad) {
      fd.gA = grad[pA];
      fd.gB = grad[pB];
    }
    if (!oneCV)
      fd.delta =
          0.5 * (k.phi[pB + own.stride] + k.phi[pB]) - 0.5 * (k.phi[pA + own.stride] + k.phi[pA]);
    else
      fd.delta = k.phi[pB] - k.phi[pA];
    // Across the seam the low side lies one period lower.
    fd.dist = double{centre[iB - 1]} - centre[iA - 1] + (seam ? fa.period : 0.0);
    fd.w = whigh[iA - 1];
    fd.qPos = wlow[iA - 1];
    fd.qNeg = whigh[iA - 1];
    const StkMomFace f = stkMomFaceRule(k.scheme, k.IsUP, k.beta, F, D, fd);
    // The nodes of a side by the flags of its CV: both, the low one or the high one.
    const auto spread = [&](i32 m, auto&& node) {
      if (oneCV) {
        node(Idx{0}, 1.0);
      } else if ((m & lowBit) != 0 && (m & highBit) != 0) {
        node(Idx{0}, 0.5);
        node(up, 0.5);
      } else if ((m & lowBit) != 0) {
        node(Idx{0}, 1.0);
      } else {
        node(up, 1.0);
      }
    };
    spread(mB, [&](Idx off, double sh) {
      const Idx n = pB + off, a = pA + off;
      Alow[n] += sh * f.aB;
      if (copyLow) copyLow[n] += sh * f.aB;
      k.AP[n] += sh * f.aB;
      addRp(k, n, sh * f.rB * (k.phi[a] - k.phi[n]) + sh * f.J, tot);
    });
    spread(k.map[pA], [&](Idx off, double sh) {
      const Idx n = pA + off, b = pB + off;
      Ahigh[n] += sh * f.aA;
      if (copyHigh) copyHigh[n] += sh * f.aA;
      k.AP[n] += sh * f.aA;
      addRp(k, n, sh * f.rA * (k.phi[b] - k.phi[n]) - sh * f.J, tot);
    });
  });
  c.res.CurRefTotRes = tot;
}

template <int K>
void assembleMom(HcContext& c) {
  const TPhiInfo& p = *c.solve.CurPHI;
  const bool LDif[3] = {p.LDifX, p.LDifY, p.LDifZ};
  if (!p.LConv && !LDif[0] && !LDif[1] && !LDif[2]) return;
  const i32 iphi = c.solve.iCurPHI;
  if (p.FVESheme > 2) stkCalcGradField(c, iphi);
  StkGridState& s = c.stk;
  MomKit k;
  k.map = s.mapcv.span().data();
  k.phi = c.views.F8.column(iphi).data;
  k.gam = raw(c.stkWork.GamG);
  k.por = raw(c.marr.s.Porous);
  k.AP = c.les.Ap.data;
  k.RP = c.les.Rp.data;
  k.scheme = p.FVESheme;
  k.IsUP = c.fields.IsUPCoefFVE;
  k.LConv = p.LConv;
  k.piso = c.cas.IsPISO;
  k.cyl = !s.cartesian();
  k.beta = c.solver.BetaFVES;
  constexpr int A1 = K == 0 ? 1 : 0;
  constexpr int A2 = K == 2 ? 1 : 2;
  ownPass<K>(c, k, LDif[K]);
  crossPass<K, A1>(c, k, LDif[A1]);
  crossPass<K, A2>(c, k, LDif[A2]);
}

// The NaN stop of the right-hand side at node (ix, iy, iz).
void reportNaN(HcContext& c, i32 ix, i32 iy, i32 iz) {
  acError(c, " RP NAN detected! PHI=" + ft::trimr(c.solve.CurPHI->Name),
          "iSWEEP= " + std::to_string(c.loop.iSweep),
          "ix,iy,iz= " + std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(iz));
}

template <int K>
void momCoefRes(HcContext& c) {
  StkGridState& s = c.stk;
  StkLES& L = c.les;
  TResidual& res = c.res;
  AcStkModelArrays& m = c.marr.s;
  const TPhiInfo& p = *c.solve.CurPHI;
  res.CurMaxRes = res.CurTotRes = res.CurSumRes = res.CurRefMaxCor = 0.0;
  Box at{0, 0, 0};
  const float relax = p.Relax;
  const float absRelax = std::abs(relax);
  const i32* map = s.mapcv.span().data();
  const double* phi = c.views.F8.column(c.solve.iCurPHI).data;
  const float* rho = raw(m.RhoG);
  const float* vol = raw(s.volume);
  const float* por = raw(m.Porous);
  cf::Array3<double>& apug = c.stkWork.dir[K].ApUG;
  double* ApUG = raw(apug);
  float* aux = m.stAUX.allocated && m.stAUX.n >= 9 ? m.stAUX.view().column(9).data : nullptr;
  // A node is live between two flow CVs; along an axis of one CV every flow CV is a node.
  const i32 live = s.N(K) == 1 ? kMapFlow : kMapFlowNb[2 * K];
  bool nanSeen = false;
  AcCurrent& cur = c.cur;
  stkiter::box(s, cur, L.SolveF, L.SolveL, [&](Idx q) {
    double& ap = L.Ap.data[q];
    double& rp = L.Rp.data[q];
    if ((map[q] & live) == 0) {
      ap = kStkOutsideAp;
      rp = 0.0;
      if (ApUG) ApUG[q] = 0.0;
      return;
    }
    res.CurRefMaxCor = std::max(res.CurRefMaxCor, std::abs(phi[q]));
    res.CurTotRes += std::abs(rp);
    res.CurSumRes += rp;
    if (std::abs(rp) > res.CurMaxRes) {
      res.CurMaxRes = std::abs(rp);
      at = {cur.ix, cur.iy, cur.iz};
    }
    if (aux) aux[q] = static_cast<float>(rp);
    const double a = ap;
    if (relax < 0) {
      ap = a + rho[q] * vol[q] * (por ? por[q] : 1.0f) / absRelax;
    } else {
      ap = a / relax;
    }
    if (ApUG) ApUG[q] /= a;
    if (std::isnan(rp) && !nanSeen) {
      nanSeen = true;
      reportNaN(c, cur.ix, cur.iy, cur.iz);
    }
  });
  acCheckErrors(c);
  res.ResMaxCell = at[0] == 0 ? 0 : static_cast<i32>(stkLinearIndex(s, at[0], at[1], at[2]));
  if (c.stkAsm.calls.stkKeepMaxResCell) c.stkAsm.calls.stkKeepMaxResCell(c, at[0], at[1], at[2]);
  if (c.run.IsParallel && ApUG) stkReal8Exchange(c.split, stkView(apug), false);
}

}  // namespace

void stkAssembleMomX(HcContext& c) {
  assembleMom<0>(c);
}
void stkAssembleMomY(HcContext& c) {
  assembleMom<1>(c);
}
void stkAssembleMomZ(HcContext& c) {
  assembleMom<2>(c);
}

void stkMomCoefResX(HcContext& c) {
  momCoefRes<0>(c);
}
void stkMomCoefResY(HcContext& c) {
  momCoefRes<1>(c);
}
void stkMomCoefResZ(HcContext& c) {
  momCoefRes<2>(c);
}

float stkGamVelLam(const HcContext& c) {
  const std::size_t q = static_cast<std::size_t>(stkCurHeld(c.stk, c.cur));
  return c.marr.s.RhoG.span()[q] * c.marr.s.NuG.span()[q];
}

float stkGamVelTurb(const HcContext& c, float sigma) {
  const std::size_t q = static_cast<std::size_t>(stkCurHeld(c.stk, c.cur));
  const AcStkModelArrays& m = c.marr.s;
  return c.stkWork.GamG.span()[q] + m.RhoG.span()[q] * m.NuTur.span()[q] / (sigma + 1e-20f);
}

void stkCalcGamVel(HcContext& c) {
  const StkGridState& s = c.stk;
  cf::Array3<float>& GamG = c.stkWork.GamG;
  stkForEachPhaseCellR4(s, c.cur, 'G', GamG, [&](float& v) { v = stkGamVelLam(c); });
  if (c.turb.TurbModel == 0 || !c.solve.CurPHI->LTurb) return;
  const TVariant& sigma = c.cas.SigmaTur(c.solve.iCurPHI);
  float value = 0.0f;
  bool isConst = false;
  acGetVariantConst(sigma, value, isConst);
  stkForEachPhaseCellR4(s, c.cur, 'G', GamG, [&](float& v) {
    v = stkGamVelTurb(c, isConst ? value : acGetVariantValue(c, sigma));
  });
}

}  // namespace hc
