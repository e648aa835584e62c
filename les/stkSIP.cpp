/*
 * Solves the seven-point system for the correction FCOR with two iterative sweep methods, both on
 * one process and inside the solve range. One recomputes its elimination factors in each pass,
 * because the right-hand side it eliminates depends on the last correction; the other factorises
 * once and then repeats residual, lower solve and upper solve. Both get their range, strides and
 * coefficient pointers from stk::stencil, share one linear index over the work arrays and FCOR,
 * and ask acLESConverged after each pass whether to stop. The work arrays must be allocated for
 * the same held CVs before a solve.
 */
#include "les/stkSIP.h"

#include <algorithm>
#include <cmath>

#include "les/stkStencil.h"

namespace hc {

using stk::Idx;
using stk::Row;
using stk::Stencil;

namespace {

void zero(cf::Array3<double>& a) {
  std::ranges::fill(a.span(), 0.0);
}

// The array's data, or null when its direction does not take part (not allocated).
double* dataIf(bool on, cf::Array3<double>& a) {
  // The null pointer must stay behind the matching on flag, which is why the loops below test onX,
  // onY or onZ before they touch a directional factor.
  return on ? stk::data(a) : nullptr;
}

}  // namespace

std::string_view stkSIPPHOAlloc(StkSIPPHO& s, const StkLES& L) {
  // The N > 1 conditions match the on flags of the stencil, so a direction that the solve takes up
  // has its array.
  return stk::allocHeld(L, {{"SLVbb", &s.SLVbb},
                            {"SLVee", &s.SLVee, L.N[0] > 1},
                            {"SLVnn", &s.SLVnn, L.N[1] > 1},
                            {"SLVhh", &s.SLVhh, L.N[2] > 1}});
}

void stkSIPPHOFree(StkSIPPHO& s) {
  stk::release({&s.SLVbb, &s.SLVee, &s.SLVnn, &s.SLVhh});
}

std::string_view stkSIPSOLAlloc(StkSIPSOL& s, const StkLES& L) {
  return stk::allocHeld(L, {{"iluRES", &s.iluRES},
                            {"iluLPR", &s.iluLPR},
                            {"iluUE", &s.iluUE, L.N[0] > 1},
                            {"iluLW", &s.iluLW, L.N[0] > 1},
                            {"iluUN", &s.iluUN, L.N[1] > 1},
                            {"iluLS", &s.iluLS, L.N[1] > 1},
                            {"iluUH", &s.iluUH, L.N[2] > 1},
                            {"iluLL", &s.iluLL, L.N[2] > 1}});
}

void stkSIPSOLFree(StkSIPSOL& s) {
  stk::release({&s.iluRES, &s.iluLPR, &s.iluUE, &s.iluLW, &s.iluUN, &s.iluLS, &s.iluUH, &s.iluLL});
}

void stkSIPPHOSolve(StkSIPPHO& S, StkLES& L, const LesCurrent& cur) {
  // Without halo and wrap the system is closed at the ends of the range. The call also checks the
  // array bounds, and throws before FCOR is changed.
  const Stencil st = stk::stencil(L, false, false);
  const std::int32_t n = cur.acGetPHIMaxIter();
  for (cf::Array3<double>* a : {&S.SLVbb, &S.SLVee, &S.SLVnn, &S.SLVhh}) zero(*a);
  const auto [onX, onY, onZ] = st.on;
  double* bb = stk::data(S.SLVbb);
  double* ee = dataIf(onX, S.SLVee);
  double* nn = dataIf(onY, S.SLVnn);
  double* hh = dataIf(onZ, S.SLVhh);
  double* x = stk::data(L.FCOR);
  const double* ap = st.Ap;
  const double* rp = st.Rp;
  const auto [aw, as, al] = st.lowC;
  const auto [ae, an, ah] = st.highC;
  const Idx sy = st.stride[1], sz = st.stride[2];
  const auto [fx, fy, fz] = st.first;
  const auto [lx, ly, lz] = st.last;

  for (std::int32_t k = 1; k <= n; ++k) {
    // Forward elimination: Z outermost, then X, then Y innermost.
    for (std::int32_t iz = fz; iz <= lz; ++iz)
      for (std::int32_t ix = fx; ix <= lx; ++ix)
        for (std::int32_t iy = fy; iy <= ly; ++iy) {
          // Visiting lower neighbours first means their bb, ee, nn and hh already belong to this
          // pass, while x still holds the previous correction throughout the forward sweep.
          const Idx p = st.at(ix, iy, iz);
          const bool w = onX && ix > fx, s = onY && iy > fy, l = onZ && iz > fz;
          const bool e = onX && ix < lx, no = onY && iy < ly, h = onZ && iz < lz;
          double d = ap[p];
          // A lower neighbour satisfies x(q) = bb + ee·x(E) + nn·x(N) + hh·x(H). For the west one,
          // x(E) is x(P) itself, so that part goes to the diagonal; south and low do the same
          // through nn and hh.
          if (w) d -= aw[p] * ee[p - 1];
          if (s) d -= as[p] * nn[p - sy];
          if (l) d -= al[p] * hh[p - sz];
          // Turns a pivot of exactly 0 into 1e-40 so the divisions below stay finite; a pivot of
          // ordinary size is unchanged by rounding.
          d += 1e-40;
          if (onX) ee[p] = ae[p] / d;
          if (onY) nn[p] = an[p] / d;
          if (onZ) hh[p] = ah[p] / d;
          // The fill-in couplings of a lower neighbour q, moved to the right-hand side with
          // the correction of the previous pass.
          const auto lower = [&](double a, Idx q, const double* f1, bool on1, Idx o1,
                                 const double* f2, bool on2, Idx o2) {
            // For the west neighbour, q + sy is the CV at (ix-1, iy+1), which the seven-point
            // pattern of P lacks. With a = 2, bb = 1, nn = 0.5, old x = 4 there and no Z term, the
            // result is 2·(1 + 0.5·4) = 6.
            double t = bb[q];
            if (on1) t += f1[q] * x[q + o1];
            if (on2) t += f2[q] * x[q + o2];
            return a * t;
          };
          double f = rp[p];
          if (w) f += lower(aw[p], p - 1, nn, no, sy, hh, h, sz);
          if (s) f += lower(as[p], p - sy, ee, e, 1, hh, h, sz);
          if (l) f += lower(al[p], p - sz, ee, e, 1, nn, no, sy);
          bb[p] = f / d;
        }
    // Back substitution in the reverse order.
    double maxCor = 0;
    for (std::int32_t iz = lz; iz >= fz; --iz)
      for (std::int32_t ix = lx; ix >= fx; --ix)
        for (std::int32_t iy = ly; iy >= fy; --iy) {
          const Idx p = st.at(ix, iy, iz);
          double v = bb[p];
          // x at the higher index was overwritten earlier in this sweep, so the new correction is
          // used here, not the previous one.
          if (onX && ix < lx) v += ee[p] * x[p + 1];
          if (onY && iy < ly) v += nn[p] * x[p + sy];
          if (onZ && iz < lz) v += hh[p] * x[p + sz];
          x[p] = v;
          // This is the size of the whole correction, not its change since the last pass.
          maxCor = std::max(maxCor, std::abs(v));
        }
    double sumRes = 0, maxRes = 0;
    stkCalcResidual(L, sumRes, maxRes);
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
  }
}

void stkSIPSOLSolve(StkSIPSOL& S, StkLES& L, const LesCurrent& cur, double Alfa) {
  const Stencil st = stk::stencil(L, false, false);
  const std::int32_t n = cur.acGetPHIMaxIter();
  for (cf::Array3<double>* a :
       {&S.iluRES, &S.iluLPR, &S.iluUE, &S.iluLW, &S.iluUN, &S.iluLS, &S.iluUH, &S.iluLL})
    zero(*a);
  const auto [onX, onY, onZ] = st.on;
  double* res = stk::data(S.iluRES);
  double* lpr = stk::data(S.iluLPR);
  double* ue = dataIf(onX, S.iluUE);
  double* lw = dataIf(onX, S.iluLW);
  double* un = dataIf(onY, S.iluUN);
  double* ls = dataIf(onY, S.iluLS);
  double* uh = dataIf(onZ, S.iluUH);
  double* ll = dataIf(onZ, S.iluLL);
  double* x = stk::data(L.FCOR);
  const double* ap = st.Ap;
  const auto [aw, as, al] = st.lowC;
  const auto [ae, an, ah] = st.highC;
  const Idx sy = st.stride[1], sz = st.stride[2];
  const auto [fx, fy, fz] = st.first;
  const auto [lx, ly, lz] = st.last;
  const double a = Alfa;

  // Factorisation: Z outermost, then Y, then X innermost. Factors of a direction that does not
  // take part count as 0.
  for (std::int32_t iz = fz; iz <= lz; ++iz)
    for (std::int32_t iy = fy; iy <= ly; ++iy)
      for (std::int32_t ix = fx; ix <= lx; ++ix) {
        const Idx p = st.at(ix, iy, iz);
        const bool w = onX && ix > fx, s = onY && iy > fy, l = onZ && iz > fz;
        // The upper factor of the west CV toward Y+1 reaches (ix-1, iy+1), a fill-in position
        // outside the stencil; ueS is its counterpart at (ix+1, iy-1).
        const double unW = w && onY ? un[p - 1] : 0.0;
        const double ueS = s && onX ? ue[p - sy] : 0.0;
        const double uhL = l ? uh[p - sz] : 0.0;
        double LW = 0, LS = 0, LL = 0, P1 = 0, P2 = 0, P3 = 0;
        // The divisor makes LW + P1 equal -aw[p]. With aw = 1, unW = -0.5 and a = 0.9, LW =
        // -1/0.55 = -1.818 and P1 = 0.818. At the first index the plain -aw[p] is stored, but the
        // forward pass does not read it.
        if (onX) LW = w ? -aw[p] / (1 + a * unW) : -aw[p];
        if (onY) LS = s ? -as[p] / (1 + a * ueS) : -as[p];
        if (onZ) LL = l ? -al[p] / (1 + a * uhL) : -al[p];
        if (w) P1 = a * LW * unW;
        if (s) P2 = a * LS * ueS;
        if (l) P3 = a * LL * uhL;
        // The P terms are added to the diagonal here and taken from the upper coefficients below;
        // with Alfa = 0 they vanish and a plain incomplete factorisation remains.
        double d = ap[p] + P1 + P2 + P3;
        if (w) d -= LW * ue[p - 1];
        if (s) d -= LS * un[p - sy];
        if (l) d -= LL * uh[p - sz];
        const double LPR = 1 / d;
        lpr[p] = LPR;
        if (onY) un[p] = (-an[p] - P1) * LPR;
        if (onX) ue[p] = (-ae[p] - P2) * LPR;
        if (onZ) uh[p] = (-ah[p] - P3) * LPR;
        if (onX) lw[p] = LW;
        if (onY) ls[p] = LS;
        if (onZ) ll[p] = LL;
      }

  for (std::int32_t k = 1; k <= n; ++k) {
    // Forward pass: the residual before this iteration's update, and the lower solve.
    double maxRes = 0, sumRes = 0;
    stk::forEachRow(st, [&](const Row& r) {
      // x stays unchanged until the backward pass, so these residuals all belong to one field. The
      // ascending order of rows and CVs has the lower entries of res solved before they are read.
      stk::rowStencil<false>(
          st, r, x, [&](Idx p) { return st.Rp[p] - ap[p] * x[p]; },
          [&](Idx p, double R) {
            const double m = std::abs(R);
            if (m > maxRes) maxRes = m;
            sumRes += m;
            double v = R;
            // The factors carry the negated neighbour coefficients, hence the subtraction. The has
            // flags are true only inside the range, as the stencil was built without halo or wrap.
            if (onX && p > r.p0) v -= lw[p] * res[p - 1];
            if (r.s.has) v -= ls[p] * res[p - sy];
            if (r.l.has) v -= ll[p] * res[p - sz];
            res[p] = v * lpr[p];
          });
    });
    // Backward pass in the reverse order, adding the increment.
    double maxCor = 0;
    for (std::int32_t iz = lz; iz >= fz; --iz)
      for (std::int32_t iy = ly; iy >= fy; --iy)
        for (std::int32_t ix = lx; ix >= fx; --ix) {
          const Idx p = st.at(ix, iy, iz);
          double v = res[p];
          if (onX && ix < lx) v -= ue[p] * res[p + 1];
          if (onY && iy < ly) v -= un[p] * res[p + sy];
          if (onZ && iz < lz) v -= uh[p] * res[p + sz];
          // res now holds the increment, which the CVs at lower indices read next; storing it
          // before moving on is what makes the upper solve work in place.
          res[p] = v;
          x[p] += v;
          maxCor = std::max(maxCor, std::abs(x[p]));
        }
    // The residual predates the update just added: starting from a zero FCOR, the first test sees
    // the magnitudes of Rp. The update is kept even when the test stops the loop.
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
  }
}

}  // namespace hc
