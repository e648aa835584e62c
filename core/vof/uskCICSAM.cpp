/*
 * Advances the volume fraction by an explicit update whose face values lean towards the acceptor
 * cell by a weight β. The work runs in a fixed order: outflow becomes Courant numbers, these and
 * the gradient give β, β gives the face values, the face values give the flux sums, and the sums
 * move VOF on from its old level. The kernels hold no state of their own; all of them work on the
 * views of one kit, so the order of calls alone keeps their inputs current. The Ubbink form keeps
 * β through an iteration and lowers it between iterations.
 */
#include "core/vof/uskCICSAM.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/grid/uskExchange.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// The interface band of the Courant number at the interface (4-byte tests).
constexpr float kBandLow = 0.001f, kBandHigh = 0.999f;
// The correction's thresholds: a weight worth lowering, and the guards of its divisions.
constexpr float kBetaMin = 0.01f;
constexpr double kTiny = 1e-20;
// The snapping of the final bounding outside the interface.
constexpr double kSnapLow = 1e-4, kSnapHigh = 0.999;
constexpr std::int32_t kMarkInterface = 16;

// The donor (upstream of F, NEG when F ≥ 0) and the acceptor of a face.
struct DonorAcceptor {
  i32 D = 0, A = 0;
};
DonorAcceptor donorOf(const UskGrid& g, i32 face, double F) {
  const i32 P = g.posCell(face), N = g.negCell(face);
  return F >= 0.0 ? DonorAcceptor{N, P} : DonorAcceptor{P, N};
}

std::size_t cellCount(const UskGrid& g) {
  return static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
}

void exchangeVOF(const UskCICSAMKit& k) {
  UskGrid& g = k.s->grid;
  if (k.run->IsParallel) uskReal8Exchange(g, {k.vof.p, cellCount(g)});
}

// Calls f(cell) for each own cell of the phase list.
template <class F>
void forOwnPhaseCells(const UskGridService& s, F&& f) {
  for (i32 i = 1; i <= s.PhaseCells.size(); ++i) {
    i32 cell = 0;
    // A nonzero return ends the walk instead of skipping one entry, so own cells have to come
    // first in the list.
    if (uskGetPhaseCell(s, i, false, cell)) break;
    f(cell);
  }
}

std::array<double, 3> diff(const UskVec3& a, const UskVec3& b) {
  // The first operand is widened before subtracting, so the difference of two close centres is
  // formed in double precision.
  return {double{a[0]} - b[0], double{a[1]} - b[1], double{a[2]} - b[2]};
}

}  // namespace

// ---- Courant numbers -----------------------------------------------------------------------

void uskCourantFaceVOF(const UskCICSAMKit& k, i32 face) {
  const UskGrid& g = k.s->grid;
  const float F = static_cast<float>(k.fcVolflow(face));
  if (F >= 0.0f)
    k.C(g.negCell(face)) += F;
  else
    k.C(g.posCell(face)) -= F;
}

UskCourantVOF uskCourantVOF_CICSAM(const UskCICSAMKit& k) {
  UskGrid& g = k.s->grid;
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) uskCourantFaceVOF(k, flow.at(i));
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const i32 cell = g.facebs(face).Cell;
    if (g.usmatf(cell) == 0) continue;
    const float Fb = k.fcVolFlowBV(face);
    // Boundary fluxes count positive into the cell, so only negative ones are outflow: Fb = −0.5
    // adds 0.5 to C.
    if (Fb < 0.0f) k.C(cell) -= Fb;
  }
  UskCourantVOF co;
  for (i32 i = 1; i <= k.s->PhaseCells.size(); ++i) {
    const i32 cell = k.s->PhaseCells.at(i);
    // C is overwritten in place, flux sum to Courant number: a sum of 2 with Δt = 0.01 and V = 0.1
    // becomes 0.2. A second call on the same array would scale it again.
    const double Co = k.dt * k.C(cell) / g.cells(cell).Volume;
    k.C(cell) = Co;
    const float c4 = static_cast<float>(Co), v = static_cast<float>(k.vof(cell));
    co.CoMax = std::max(co.CoMax, c4);
    if (c4 > co.CoInt && v >= kBandLow && v <= kBandHigh) co.CoInt = c4;
  }
  if (k.run->IsParallel) {
    // The weighting reads C at a face's donor, which may be a cell that another process owns.
    uskReal8Exchange(g, {k.C.p, cellCount(g)});
    mpMAX_4(co.CoMax);
    mpMAX_4(co.CoInt);
  }
  return co;
}

// ---- weighting and face values -------------------------------------------------------------

UskCICSAMFaceInputs uskFaceInputsCICSAM(const UskCICSAMKit& k, i32 face) {
  const UskGrid& g = k.s->grid;
  const DonorAcceptor da = donorOf(g, face, k.fcVolflow(face));
  UskCICSAMFaceInputs in{da.D, da.A, {}};
  AcCICSAMFace& r = in.r;
  r.alphaD = k.vof(da.D);
  r.alphaA = k.vof(da.A);
  r.CoD = k.C(da.D);
  r.d = diff(g.cells(da.A).Centre, g.cells(da.D).Centre);
  const double* G = k.grad.at(da.D);
  r.n = acNormVecVOF8({G[0], G[1], G[2]}, k.D_ZERO_GRAD);
  // On even spacing the acceptor and the far-upwind cell lie 2·d apart. With αA = 0.9 and ∇αD·d =
  // 0.4 the estimate is 0.1; with 0.6 it would be −0.3 and is limited to 0.
  const double up = r.alphaA - 2.0 * (G[0] * r.d[0] + G[1] * r.d[1] + G[2] * r.d[2]);
  r.alphaUU = std::clamp(up, 0.0, 1.0);
  return in;
}

void uskBetaVOF_CICSAM(const UskCICSAMKit& k) {
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const UskCICSAMFaceInputs in = uskFaceInputsCICSAM(k, face);
    const double beta = acCICSAMBeta(in.r, k.KgammaCICSAM);
    k.fcBeta(face) = beta;
    k.fcFracVOF(face) = static_cast<float>(beta * in.r.alphaA + (1.0 - beta) * in.r.alphaD);
  }
}

// ---- face fluxes ---------------------------------------------------------------------------

double uskCompressFluxVOF(const UskCICSAMKit& k, i32 face) {
  const UskGrid& g = k.s->grid;
  const UskFaceXYZ& r = g.facexyz(face);
  const double t = r.Weight;
  const double *GN = k.grad.at(g.negCell(face)), *GP = k.grad.at(g.posCell(face));
  // The weight belongs to the NEG cell: t = 1 takes its gradient alone.
  const std::array<double, 3> gf{t * GN[0] + (1.0 - t) * GP[0], t * GN[1] + (1.0 - t) * GP[1],
                                 t * GN[2] + (1.0 - t) * GP[2]};
  const std::array<double, 3> n = acNormVecVOF8(gf, k.D_ZERO_GRAD);
  const double nn = n[0] * r.Normal[0] + n[1] * r.Normal[1] + n[2] * r.Normal[2];
  return double{k.CoefCompressVOF} * std::abs(k.fcVolflow(face)) * nn;
}

void uskFluxVOF_CICSAM(const UskCICSAMKit& k) {
  const UskGrid& g = k.s->grid;
  std::fill_n(k.clBP.p, cellCount(g), 0.0);
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const double F = k.fcVolflow(face);
    double flux;
    if (k.ubbink) {
      const DonorAcceptor da = donorOf(g, face, F);
      const double beta = static_cast<float>(k.fcBeta(face));
      const double f =
          (beta * (k.vofOld(da.A) + k.vof(da.A)) + (1.0 - beta) * (k.vofOld(da.D) + k.vof(da.D))) *
          0.5;
      k.fcFracVOF(face) = static_cast<float>(f);
      flux = F * f;
    } else {
      const float fc = k.fcFracVOF(face);
      const float fP = k.firstStep ? fc : k.fcFracVOFPrev(face);
      const float f = (fP + fc) * 0.5f;
      flux = F * f;
      // The product fc·(1 − fc) is 0 in pure liquid or gas and largest, 0.25, at fc = 0.5, so
      // compression acts at the interface only.
      if (k.compress) flux += uskCompressFluxVOF(k, face) * fc * (1.0f - fc);
    }
    // What one cell gains the other loses, so the inner faces neither create nor destroy volume.
    k.clBP(g.posCell(face)) += flux;
    k.clBP(g.negCell(face)) -= flux;
  }
}

// ---- the update ----------------------------------------------------------------------------

void uskIterVOF_CICSAM(const UskCICSAMKit& k, UskCICSAMTerms& t, std::int32_t& n, double& r) {
  const UskGrid& g = k.s->grid;
  n = 0;
  r = 0.0;
  for (std::int32_t i = 1; i <= k.MaxIter; ++i) {
    n = i;
    if (!k.ubbink) {
      // The caller has already built Rp for the first iteration.
      if (i > 1) t.terms();
      t.gradient();
      uskBetaVOF_CICSAM(k);
    }
    uskFluxVOF_CICSAM(k);
    double change = 0.0;
    forOwnPhaseCells(*k.s, [&](i32 cell) {
      // The sum starts from the old level each time, so iterations replace the update and do not
      // add up. A total of 0.5 with Δt = 0.01, V = 0.1 and old value 0.3 gives 0.35.
      double E = (k.Rp(cell) + k.clBP(cell)) * k.dt / g.cells(cell).Volume + k.vofOld(cell);
      if (k.vofTru) k.vofTru(cell) = static_cast<float>(E);
      if (!k.ubbink) {
        // The negated test also catches NaN, which becomes 1.
        if (!(E < 1.0))
          E = 1.0;
        else if (E < 0.0)
          E = 0.0;
      }
      const double v = k.vof(cell);
      change = std::max(change, std::abs(E - v));
      k.vof(cell) = v + k.Relax * (E - v);
    });
    exchangeVOF(k);
    // With a common maximum the processes leave the loop at the same iteration; otherwise one
    // would wait in the exchange for another that had left.
    if (k.run->IsParallel) mpMAX_8(change);
    r = change;
    if (i > 1 && r < k.Eps) break;
  }
}

std::int32_t uskCorrBetaUbbink(const UskCICSAMKit& k) {
  const UskGrid& g = k.s->grid;
  std::int32_t count = 0;
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const double beta = k.fcBeta(face);
    if (!(static_cast<float>(beta) >= kBetaMin)) continue;
    const double F = k.fcVolflow(face);
    const DonorAcceptor da = donorOf(g, face, F);
    const double c = static_cast<float>(std::abs(F) * k.dt / g.cells(da.D).Volume);
    const double aD = k.vof(da.D);
    const double G = (k.vofOld(da.A) + k.vof(da.A)) / 2 - (k.vofOld(da.D) + k.vof(da.D)) / 2;
    const double I = 2.0 + c - 2.0 * c * beta;
    double dBeta = 0.0;
    bool hit = false;
    // The donor has undershot. The condition on G keeps the divisor positive: aD = −0.1, G = 0.6,
    // c = 0.5 and β = 0.5 give I = 2, dBeta = 0.2/0.5 = 0.4 and a new β of 0.1.
    if (aD < -kTiny && c > kTiny && G > -aD) {
      dBeta = std::min(I * (-aD) / ((aD + G) * 2.0 * c), beta);
      hit = true;
    }
    // The mirror case of a donor above 1: aD = 1.1 with G = −0.6 gives the same 0.4.
    if (aD - 1.0 > kTiny && c > kTiny && G < -(aD - 1.0)) {
      dBeta = std::min(I * (aD - 1.0) / ((-G - (aD - 1.0)) * 2.0 * c), beta);
      hit = true;
    }
    if (!hit) continue;
    const double b = beta - dBeta;
    k.fcBeta(face) = std::isnan(b) ? 0.0 : std::max(b, 0.0);
    ++count;
  }
  // The caller stops on a count of 0, so the processes must see the same number.
  if (k.run->IsParallel) mpSUM_I(count);
  return count;
}

void uskClipVOF_CICSAM(const UskCICSAMKit& k) {
  forOwnPhaseCells(*k.s, [&](i32 cell) {
    double v = k.vof(cell);
    if (k.ubbink) {
      if (!(v < 1.0)) {
        k.vof(cell) = 1.0;
        return;
      }
      if (v <= 0.0) {
        k.vof(cell) = 0.0;
        return;
      }
    }
    // Interface cells keep their small or nearly full values. Elsewhere 5e-5 becomes 0 and 0.9995
    // becomes 1.
    if (!(k.mark(cell) & kMarkInterface) && (v < kSnapLow || v > kSnapHigh))
      v = v < kSnapLow ? 0.0 : 1.0;
    k.vof(cell) = v;
  });
  exchangeVOF(k);
}

}  // namespace hc
