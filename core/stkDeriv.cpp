/*
 * Builds the symmetric strain-rate tensor S of one CV from its nine velocity derivatives, adding
 * the 1/r metric terms when the grid is cylindrical, with X as radius and Y as angle.
 */
#include "core/stkDeriv.h"

namespace hc {

void stkCurVelocityGradient(const StkGridState& s, const StkArray4<double>& F8,
                            const AcPhiIndex& idx, const CvPos& c,
                            std::array<std::array<double, 3>, 3>& S) {
  // G(i, j): the derivative of velocity component i along direction j.
  const double G[3][3] = {
      {stkCurDUxDx(s, F8, idx, c), stkCurDUxDy(s, F8, idx, c), stkCurDUxDz(s, F8, idx, c)},
      {stkCurDUyDx(s, F8, idx, c), stkCurDUyDy(s, F8, idx, c), stkCurDUyDz(s, F8, idx, c)},
      {stkCurDUzDx(s, F8, idx, c), stkCurDUzDy(s, F8, idx, c), stkCurDUzDz(s, F8, idx, c)}};
  if (s.cartesian()) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) S[i][j] = (G[i][j] + G[j][i]) / 2;
    return;
  }
  // Cylindrical: the low-face velocities over the centre radius.
  const double r = s.g.x(c.ix);
  // The negated test also catches a NaN radius; every 1/r term then drops to 0, so S[1][1] is 0
  // there.
  const bool onAxis = !(r > 0);
  const auto overR = [&](double v) { return onAxis ? 0.0 : v / r; };
  const double Ur = idx.IUGX == 0 ? 0.0 : overR(stkderiv::column(F8, idx.IUGX)(c.ix, c.iy, c.iz));
  const double Ut = idx.IUGY == 0 ? 0.0 : overR(stkderiv::column(F8, idx.IUGY)(c.ix, c.iy, c.iz));
  S[0][0] = G[0][0];
  S[1][1] = overR(G[1][1]) + Ur;
  S[2][2] = G[2][2];
  // Rigid rotation gives no shear: velocity 6 at r = 2 makes Ut 3, which cancels G[1][0] = 3.
  S[0][1] = S[1][0] = (overR(G[0][1]) + G[1][0] - Ut) / 2;
  S[0][2] = S[2][0] = (G[2][0] + G[0][2]) / 2;
  S[1][2] = S[2][1] = (overR(G[2][1]) + G[1][2]) / 2;
}

}  // namespace hc
