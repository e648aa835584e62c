/*
 * Assembles and finishes the staggered momentum equations. Viscosity comes first, since the face
 * passes read GamG; they then add coefficients and residuals to Ap and Rp through a kit of raw
 * pointers, built for one component. The finish must run last, once Ap and Rp hold every term and
 * the pressure faces have left their coefficient in ApUG, because it measures the residual,
 * divides ApUG by the unrelaxed Ap and only then relaxes Ap. CurRefTotRes runs through the face
 * passes as a shared sum of absolute increments.
 */
#include "core/equation/stkMom.h"

#include <array>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkDeriv.h"
#include "core/equation/stkInfo.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using Box = std::array<i32, 3>;

// Adds a residual increment of node p; tot is the pass's running CurRefTotRes, which every
// increment adds to (a local of the pass, so that it stays in a register across the stores).
inline void addRp(const StkMomVar& k, Idx p, double v, double& tot) {
  // The sign is kept in RP but dropped in tot, so increments of +3 and -3 leave the residual
  // unchanged and still raise the reference total by 6.
  k.RP[p] += v;
  tot += std::abs(v);
}

// The own-axis pass of the component along axis K. Flattened: the face rule and the CV loop
// are inlined into the pass, with no call per face.
template <int K>
[[gnu::flatten]] void ownPass(const StkGridState& s, const StkMomKit& kit, double& norm) {
  const StkMomAxis& ax = kit.axis[K];
  // Along an axis of one CV the component is a cell value, so there is no second node for a
  // CV-centre face to connect.
  if (ax.N == 1) return;
  // Copies whose addresses the loop never hands out: their members stay in registers.
  const StkMomVar k = kit.var;
  const Idx stride = ax.stride;
  const i32 N = ax.N;
  const bool cyclic = ax.cyclic, seamHeld = ax.seamHeld, LDif = ax.LDif;
  const double* mflow = ax.mflow;
  const float* area = ax.area;
  const float* width = ax.width;
  const double* grad = ax.grad;
  double* Alow = ax.Alow;
  double* Ahigh = ax.Ahigh;
  double* copyLow = ax.copyLow;
  double* copyHigh = ax.copyHigh;
  const i32 lowBit = kMapFlowNb[2 * K], highBit = kMapFlowNb[2 * K + 1];
  const i32 need = kMapFlow | lowBit | highBit;
  const StkRange& r = s.R[K];
  Box lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  // The range starts at the first property CV because the low neighbour of the first calculated
  // node is reached through the centre of the CV below it.
  lo[K] = r.IPF;
  const bool conv = k.LConv && mflow != nullptr;
  const bool useGrad = k.scheme > 2 && grad != nullptr;
  double tot = norm;
  stkiter::box(s, lo, hi, [&](const CvPos& q) {
    const Idx p = q.p;
    // All three bits are required: the CV itself and both neighbours along K must be flow, which
    // makes both velocity nodes of the face live. Next to a blocked CV the face adds nothing here.
    if ((k.map[p] & need) != need) return;
    const i32 i = q.index(axisOf(K));
    const Idx pc = p;
    // The high node; the image of index N is index 2 on a cyclic axis.
    const Idx pd = i + 1 == N && cyclic && seamHeld ? p + (2 - i) * stride : p + stride;
    // The index of the high node decides below whether that node is written, so it has to follow
    // the jump over the seam: with N = 6 and i = 5 the high node is index 2, not 6.
    const i32 d = pd == p + stride ? i + 1 : 2;
    float Df = 0.0f;
    if (LDif) {
      // The two nodes lie one CV width apart, and the area at the centre is the mean of the two
      // end faces. Axis arrays start at index 1, hence i - 1.
      Df =
          k.gam[p] / width[i - 1] * (k.por ? k.por[p] : 1.0f) * 0.5f * (area[p] + area[p + stride]);
      // Widths along Y are angles on a cylindrical grid; dividing by the radius turns the gradient
      // per radian into one per length.
      if (K == 1 && k.cyl) Df /= k.radius[q.ix - 1];
    }
    // Mass fluxes are held on the CV faces, so the flux through the centre is their mean: 2 and 4
    // give 3.
    const double F = conv ? 0.5 * (mflow[pc] + mflow[pd]) : 0.0;
    AcFaceData fd;
    if (useGrad) {
      fd.gA = grad[pc];
      fd.gB = grad[pd];
    }
    fd.delta = k.phi[pd] - k.phi[pc];
    fd.dist = width[i - 1];
    const AcFaceCoefs f = acFaceRule(k.scheme, k.IsUP, k.beta, F, Df, fd);
    // The last property node is left alone unless it is also the last CV of the grid, N - 1. At
    // such an inner end of the range the node does not have all its faces here.
    if (!(d == r.IPL && d != N - 1)) {
      // Assigned, not added: one CV-centre face lies on the low side of a node, whereas the cross
      // passes give a node shares of two faces. The correction flux J enters the high node here
      // and leaves the low node below, so it cancels over the pair.
      Alow[pd] = f.aB;
      if (copyLow) copyLow[pd] = f.aB;
      k.AP[pd] += f.aB;
      addRp(k, pd, f.rB * (k.phi[pc] - k.phi[pd]) + f.J, tot);
    }
    // The mirror condition for the low node: at IPF it is written only if that is index 2, the
    // first CV of the grid.
    if (!(i == r.IPF && i != 2)) {
      Ahigh[pc] = f.aA;
      if (copyHigh) copyHigh[pc] = f.aA;
      k.AP[pc] += f.aA;
      addRp(k, pc, f.rA * (k.phi[pd] - k.phi[pc]) - f.J, tot);
    }
  });
  norm = tot;
}

// The pass over the faces normal to axis A of the component along axis K, flattened as
// ownPass.
template <int K, int A>
[[gnu::flatten]] void crossPass(const StkGridState& s, const StkMomKit& kit, double& norm) {
  const StkMomAxis& fa = kit.axis[A];
  if (fa.N == 1) return;
  // Copies whose addresses the loop never hands out: their members stay in registers.
  const StkMomVar k = kit.var;
  const Idx faStride = fa.stride;
  const i32 faN = fa.N;
  const bool faCyclic = fa.cyclic, faSeamHeld = fa.seamHeld, LDif = fa.LDif;
  const double period = fa.period;
  const StkMomAxis& own = kit.axis[K];
  const Idx ownStride = own.stride;
  const i32 ownN = own.N;
  const bool ownCyclic = own.cyclic, ownSeamHeld = own.seamHeld;
  const double* mflow = fa.mflow;
  const float* area = fa.area;
  const float* width = fa.width;
  const float* centre = fa.centre;
  const float* wlow = fa.wlow;
  const float* whigh = fa.whigh;
  const double* grad = fa.grad;
  double* Alow = fa.Alow;
  double* Ahigh = fa.Ahigh;
  double* copyLow = fa.copyLow;
  double* copyHigh = fa.copyHigh;
  const i32 faceBit = kMapFlowNb[2 * A];
  const i32 lowBit = kMapFlowNb[2 * K], highBit = kMapFlowNb[2 * K + 1];
  // On a cylindrical grid the angular conductances are divided by the radius.
  const bool byRadius = A == 1 && k.cyl;
  Box lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[K] = s.R[K].IPF;
  // Each CV contributes its low face, so the range runs on to IPL to take in the high faces of the
  // last calculated CVs.
  hi[A] = s.R[A].IPL;
  const bool conv = k.LConv && mflow != nullptr;
  const bool useGrad = k.scheme > 2 && grad != nullptr;
  const bool oneCV = ownN == 1;
  double tot = norm;
  stkiter::box(s, lo, hi, [&](const CvPos& q) {
    const Idx pB = q.p;
    const i32 mB = k.map[pB];
    // The test covers the neighbour across this face alone; which velocity nodes receive the face
    // is settled later from the flags of each side.
    if ((mB & faceBit) == 0) return;
    const i32 iB = q.index(axisOf(A));
    const bool seam = iB == 2 && faCyclic && faSeamHeld;
    const i32 iA = seam ? faN - 1 : iB - 1;
    // Across a held seam the low side is the far end of the axis: with faN = 6, iB = 2 gives iA =
    // 5 and pA lies three strides above pB.
    const Idx pA = pB + (iA - iB) * faStride;
    // The two velocity nodes of a CV: its own index and the next, index N standing for 2.
    const i32 iK = q.index(axisOf(K));
    const Idx up = iK + 1 == ownN && ownCyclic && ownSeamHeld ? (2 - iK) * ownStride : ownStride;
    double D = 0.0;
    if (LDif) {
      // Each h is the conductance of half a CV, from its centre to the face. In series they give
      // hB·hA/(hB + hA): viscosities 1 and 3 with unit widths give 2 and 6, so 1.5. The 1e-20
      // keeps two zero viscosities from dividing zero by zero.
      double hB = 2.0 * double{k.gam[pB]} / width[iB - 1];
      double hA = 2.0 * double{k.gam[pA]} / width[iA - 1];
      if (byRadius) {
        hB /= k.radius[q.ix - 1];
        hA /= k.radius[q.ix - 1];
      }
      const float fr = k.por ? acFaceFraction(AcPhaseMode::Flow, k.por[pA], k.por[pB]) : 1.0f;
      D = area[pB] * (hB * hA / (hB + hA + 1e-20)) * fr;
    }
    const double F = conv ? double{mflow[pB]} : 0.0;
    AcFaceData fd;
    if (useGrad) {
      fd.gA = grad[pA];
      fd.gB = grad[pB];
    }
    if (!oneCV)
      fd.delta =
          0.5 * (k.phi[pB + ownStride] + k.phi[pB]) - 0.5 * (k.phi[pA + ownStride] + k.phi[pA]);
    else
      fd.delta = k.phi[pB] - k.phi[pA];
    // Across the seam the low side lies one period lower.
    fd.dist = double{centre[iB - 1]} - centre[iA - 1] + (seam ? period : 0.0);
    fd.w = whigh[iA - 1];
    fd.qPos = wlow[iA - 1];
    fd.qNeg = whigh[iA - 1];
    const AcFaceCoefs f = acFaceRule(k.scheme, k.IsUP, k.beta, F, D, fd);
    // The nodes of a side by the flags of its CV: both, the low one or the high one.
    const auto spread = [&](i32 m, auto&& node) {
      // A cell value has a single node at its own index, which takes the whole face.
      if (oneCV) {
        node(Idx{0}, 1.0);
      } else if ((m & lowBit) != 0 && (m & highBit) != 0) {
        // The shares add up to 1, so splitting neither loses nor doubles the flux of the face: a
        // coefficient of 4 becomes 2 on each node.
        node(Idx{0}, 0.5);
        node(up, 0.5);
      } else if ((m & lowBit) != 0) {
        node(Idx{0}, 1.0);
      } else {
        node(up, 1.0);
      }
    };
    // Both sides use the same offset because CVs A and B share their index along K. Coefficients
    // are accumulated, since a node can get a half from its own CV and a half from the CV below it
    // along K.
    spread(mB, [&](Idx off, double sh) {
      const Idx n = pB + off, a = pA + off;
      Alow[n] += sh * f.aB;
      if (copyLow) copyLow[n] += sh * f.aB;
      k.AP[n] += sh * f.aB;
      addRp(k, n, sh * f.rB * (k.phi[a] - k.phi[n]) + sh * f.J, tot);
    });
    // The low side is split by its own flags, so a face can feed two nodes on one side and one on
    // the other. J is subtracted here to balance what the high side received.
    spread(k.map[pA], [&](Idx off, double sh) {
      const Idx n = pA + off, b = pB + off;
      Ahigh[n] += sh * f.aA;
      if (copyHigh) copyHigh[n] += sh * f.aA;
      k.AP[n] += sh * f.aA;
      addRp(k, n, sh * f.rA * (k.phi[b] - k.phi[n]) - sh * f.J, tot);
    });
  });
  norm = tot;
}

// The component axis and the face axis are template arguments, so each pass is compiled for fixed
// axes. The passes sum in floating point into the same AP, RP and norm; changing their order can
// change the last digits.
template <int K>
void momFaces(const StkGridState& s, const StkMomKit& k, double& norm) {
  constexpr int A1 = K == 0 ? 1 : 0;
  constexpr int A2 = K == 2 ? 1 : 2;
  ownPass<K>(s, k, norm);
  crossPass<K, A1>(s, k, norm);
  crossPass<K, A2>(s, k, norm);
}

void assembleMom(HcContext& c, Axis K) {
  const TPhiInfo& p = *c.solve.CurPHI;
  StkMomScheme sch;
  sch.FVESheme = p.FVESheme;
  sch.IsUPCoefFVE = c.fields.IsUPCoefFVE;
  sch.LConv = p.LConv;
  sch.IsPISO = c.cas.IsPISO;
  sch.LDif = {p.LDifX, p.LDifY, p.LDifZ};
  sch.BetaFVES = c.solver.BetaFVES;
  // With neither convection nor diffusion no face has a term, so the gradients and the kit are not
  // built.
  if (!p.LConv && !sch.LDif[0] && !sch.LDif[1] && !sch.LDif[2]) return;
  const i32 iphi = c.solve.iCurPHI;
  // Schemes above 2 read gradients at the faces, so these are computed from the current field
  // before the kit takes its pointers.
  if (p.FVESheme > 2) stkCalcGradField(c, iphi);
  const StkMomKit k = stkMomKit(K, sch, c.views.F8.column(iphi).data, c.stk,
                                stkSystemOf(c.les, c.res), c.stkWork, c.marr.s);
  stkMomFaces(K, c.stk, k, c.res.CurRefTotRes);
}

// The NaN stop of the right-hand side at node (ix, iy, iz).
void reportNaN(HcContext& c, i32 ix, i32 iy, i32 iz) {
  acError(c, " RP NAN detected! PHI=" + ft::trimr(c.solve.CurPHI->Name),
          "iSWEEP= " + std::to_string(c.loop.iSweep),
          "ix,iy,iz= " + std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(iz));
}

void momCoefRes(HcContext& c, Axis K) {
  StkGridState& s = c.stk;
  TResidual& res = c.res;
  const StkMomFinishKit k =
      stkMomFinishKit(K, c.solve.CurPHI->Relax, c.views.F8.column(c.solve.iCurPHI).data, s,
                      stkSystemOf(c.les, res), c.stkWork, c.marr.s);
  const StkMomFinish f = stkMomFinishPass(s, k);
  res.CurMaxRes = f.CurMaxRes;
  res.CurTotRes = f.CurTotRes;
  res.CurSumRes = f.CurSumRes;
  res.CurRefMaxCor = f.CurRefMaxCor;
  // Indices start at 1, so a zero first index means that no such node was found. The report
  // follows the copying of the measures, and the error check comes before the cell of the largest
  // residual is recorded.
  if (f.nanAt[0] != 0) reportNaN(c, f.nanAt[0], f.nanAt[1], f.nanAt[2]);
  acCheckErrors(c);
  const Box& at = f.at;
  res.ResMaxCell = at[0] == 0 ? 0 : static_cast<i32>(stkLinearIndex(s, at[0], at[1], at[2]));
  stkKeepMaxResCell(c, at[0], at[1], at[2]);
  cf::Array3<double>& apug = c.stkWork.dir[ax(K)].ApUG;
  // The finish fills ApUG over this process's solve range only; the exchange brings the halo up to
  // date with the divided values.
  if (c.run.IsParallel && k.ApUG) stkReal8Exchange(c.split, stkView(apug), false);
}

}  // namespace

StkMomKit stkMomKit(Axis K, const StkMomScheme& scheme, const double* phi, const StkGridState& s,
                    const StkSystem& L, StkWorkArrays& w, const AcStkModelArrays& m) {
  StkMomKit k;
  StkMomVar& v = k.var;
  v.map = s.mapcv.span().data();
  v.phi = phi;
  v.gam = raw(w.GamG);
  v.por = raw(m.Porous);
  v.radius = s.g.x.span().data();
  v.AP = L.Ap.data;
  v.RP = L.Rp.data;
  v.scheme = scheme.FVESheme;
  v.IsUP = scheme.IsUPCoefFVE;
  v.LConv = scheme.LConv;
  v.cyl = !s.cartesian();
  v.beta = scheme.BetaFVES;
  for (const Axis a : kAxes) {
    StkMomAxis& x = k.axis[ax(a)];
    x.stride = stkiter::stride(s, a);
    x.N = s.N(a);
    x.cyclic = s.IsCycleBC[ax(a)];
    const StkRange& r = s.R[ax(a)];
    // The jump from N - 1 to 2 is a plain offset in memory, valid only if this process holds both
    // indices. Otherwise the passes step to the adjacent position.
    x.seamHeld = x.N > 2 && r.IDF <= 2 && r.IDL >= x.N - 1;
    // CVs 2 to N - 1 lie between faces 2 and N, so the difference of those two face coordinates is
    // the full length of the axis.
    if (x.N > 1) x.period = double{stkFaces(s, a)(x.N)} - stkFaces(s, a)(2);
    x.LDif = scheme.LDif[ax(a)];
    StkDirArrays& dir = w.dir[ax(a)];
    x.mflow = raw(dir.MFlow);
    x.area = raw(stkAreas(s, a));
    x.width = stkWidths(s, a).span().data();
    x.centre = stkCentres(s, a).span().data();
    x.wlow = stkLowWeights(s, a).span().data();
    x.whigh = stkHighWeights(s, a).span().data();
    x.grad = raw(stkGrad(m, a));
    x.Alow = stkLowCoef(L, a).data;
    x.Ahigh = stkHighCoef(L, a).data;
    // The copies are kept per component, selected by K, and per face axis. Without PISO the
    // pointers stay null, which is what the passes test before writing.
    if (scheme.IsPISO) {
      x.copyLow = raw(dir.A_UG[ax(K)][0]);
      x.copyHigh = raw(dir.A_UG[ax(K)][1]);
    }
  }
  return k;
}

// Turns the run-time axis into the template argument; one of the three branches runs.
void stkMomFaces(Axis K, const StkGridState& s, const StkMomKit& k, double& norm) {
  if (K == Axis::X) momFaces<0>(s, k, norm);
  if (K == Axis::Y) momFaces<1>(s, k, norm);
  if (K == Axis::Z) momFaces<2>(s, k, norm);
}

StkMomFinishKit stkMomFinishKit(Axis K, float relax, const double* phi, const StkGridState& s,
                                const StkSystem& L, StkWorkArrays& w, AcStkModelArrays& m) {
  StkMomFinishKit k;
  k.lo = L.SolveF;
  k.hi = L.SolveL;
  // A node is live between two flow CVs; along an axis of one CV every flow CV is a node.
  k.live = s.N(K) == 1 ? kMapFlow : kMapFlowNb[static_cast<std::size_t>(2 * ax(K))];
  k.relax = relax;
  k.map = s.mapcv.span().data();
  k.phi = phi;
  k.rho = raw(m.RhoG);
  k.vol = raw(s.volume);
  k.por = raw(m.Porous);
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.ApUG = raw(w.dir[ax(K)].ApUG);
  // The residual column is optional: the table must exist and reach far enough to include it, and
  // emptiness is tested before its upper bound is read.
  k.aux = !m.stAUX.empty() && m.stAUX.hi(3) >= auxColumn(AuxCol::MomRes)
              ? stAuxColumn(m, AuxCol::MomRes).data
              : nullptr;
  return k;
}

StkMomFinish stkMomFinishPass(const StkGridState& s, const StkMomFinishKit& k) {
  StkMomFinish f;
  const float absRelax = std::abs(k.relax);
  bool nanSeen = false;
  stkiter::box(s, k.lo, k.hi, [&](const CvPos& q) {
    const Idx p = q.p;
    double& ap = k.AP[p];
    double& rp = k.RP[p];
    if ((k.map[p] & k.live) == 0) {
      // The huge diagonal with a zero right-hand side holds the correction of this node at
      // practically zero, whatever its neighbour coefficients are. Returning here also keeps the
      // node out of all measures.
      ap = kStkOutsideAp;
      rp = 0.0;
      if (k.ApUG) k.ApUG[p] = 0.0;
      return;
    }
    f.CurRefMaxCor = std::max(f.CurRefMaxCor, std::abs(k.phi[p]));
    f.CurTotRes += std::abs(rp);
    f.CurSumRes += rp;
    // The strict comparison keeps the first node among equals. It is false for a NaN, so the
    // maximum stays a number while the two sums become NaN.
    if (std::abs(rp) > f.CurMaxRes) {
      f.CurMaxRes = std::abs(rp);
      f.at = {q.ix, q.iy, q.iz};
    }
    if (k.aux) k.aux[p] = static_cast<float>(rp);
    // The unrelaxed diagonal is saved because ApUG below still needs it after ap has changed.
    const double a = ap;
    if (k.relax < 0) {
      // With relax -0.5, density 1, volume 2 and a = 3 the diagonal becomes 3 + 2/0.5 = 7; a
      // positive relax of 0.5 gives 3/0.5 = 6.
      ap = a + k.rho[p] * k.vol[p] * (k.por ? k.por[p] : 1.0f) / absRelax;
    } else {
      ap = a / k.relax;
    }
    if (k.ApUG) k.ApUG[p] /= a;
    // Only the first NaN position is stored and the loop goes on, so every node is still finished;
    // the caller raises the error.
    if (std::isnan(rp) && !nanSeen) {
      nanSeen = true;
      f.nanAt = {q.ix, q.iy, q.iz};
    }
  });
  return f;
}

void stkAssembleMom(HcContext& c, Axis K) {
  assembleMom(c, K);
}
void stkAssembleMomX(HcContext& c) {
  stkAssembleMom(c, Axis::X);
}
void stkAssembleMomY(HcContext& c) {
  stkAssembleMom(c, Axis::Y);
}
void stkAssembleMomZ(HcContext& c) {
  stkAssembleMom(c, Axis::Z);
}

void stkMomCoefRes(HcContext& c, Axis K) {
  momCoefRes(c, K);
}
void stkMomCoefResX(HcContext& c) {
  stkMomCoefRes(c, Axis::X);
}
void stkMomCoefResY(HcContext& c) {
  stkMomCoefRes(c, Axis::Y);
}
void stkMomCoefResZ(HcContext& c) {
  stkMomCoefRes(c, Axis::Z);
}

float stkGamVelLam(const AcStkModelArrays& m, Idx p) {
  return m.RhoG.span().data()[p] * m.NuG.span().data()[p];
}

float stkGamVelTurb(const AcStkModelArrays& m, const float* GamG, Idx p, float sigma) {
  // The small term matters only when sigma is zero: in float, 1 + 1e-20 is still 1.
  return GamG[p] + m.RhoG.span().data()[p] * m.NuTur.span().data()[p] / (sigma + 1e-20f);
}

void stkCalcGamVel(HcContext& c) {
  const StkGridState& s = c.stk;
  const AcStkModelArrays& m = c.marr.s;
  cf::Array3<float>& GamG = c.stkWork.GamG;
  // The laminar pass must be complete before the turbulent one, which adds to the value already
  // stored at the same position.
  stkForEachPhaseCellR4(s, 'G', GamG, [&](const CvPos& q, float& v) { v = stkGamVelLam(m, q.p); });
  if (!c.turb.on() || !c.solve.CurPHI->LTurb) return;
  const TVariant& sigma = c.cas.SigmaTur(c.solve.iCurPHI);
  float value = 0.0f;
  bool isConst = false;
  // A constant sigma is fetched once for the whole field; otherwise it is evaluated in each
  // visited CV.
  acGetVariantConst(sigma, value, isConst);
  const float* gam = GamG.span().data();
  stkForEachPhaseCellR4(s, 'G', GamG, [&](const CvPos& q, float& v) {
    v = stkGamVelTurb(m, gam, q.p, isConst ? value : acGetVariantValue(c, sigma, q));
  });
}

}  // namespace hc
