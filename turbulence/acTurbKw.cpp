#include "turbulence/acTurbKw.h"

#include <algorithm>
#include <cmath>

#include "turbulence/acWallLaw.h"

namespace hc {

float acTurbKwRetn(double k, double om, float nu) {
  return static_cast<float>(k / ((om + 1e-20) * nu));
}

float acTurbKwAlphaStar(float ReT) {
  const float r = ReT / 6.0f;
  return (0.024f + r) / (1.0f + r);
}

float acTurbKwBetaStarFactor(float ReT) {
  if (ReT > 100.0f) return 1.0f;
  const float r = ReT / 8.0f;
  const float r4 = (r * r) * (r * r);
  return (0.2667f + r4) / (1.0f + r4);
}

float acTurbKwAlpha(float CtOmega1, float ReT) {
  const float r = ReT / 2.95f;
  return CtOmega1 * (0.111f + r) / (1.0f + r);
}

AcTurbKwNuT acTurbKwNuTurValue(const AcTurbSettings& t, double k, double om, float ReT,
                               double guard) {
  const double sk = std::sqrt(std::max(k, 0.0));
  double L = acTurbKwAlphaStar(ReT) * sk / ((om + guard) * t.CtMU025);
  if (!(L <= t.CtMAXLENTUR)) L = t.CtMAXLENTUR;
  return {static_cast<float>(t.CtMU025 * sk * L), static_cast<float>(L)};
}

void acTurbKwWallRecord(const AcTurbSettings& t, TWallTur& r, float k, float nu, float rho) {
  const float nup = nu + 1e-20f;
  const float y = r.Dist;
  r.REU = r.VelCell * y / nup;
  const AcWallFriction f =
      r.IsRough != 0 ? acWallFuncUtauRough(t, r.VelCell, k, nup / y, nup / (r.HR + 1e-20f))
                     : acWallFuncUtau(t, r.VelCell, k, nup / y);
  const float q = r.VelCell * r.VelCell + 1e-10f;
  r.Uast = f.Uast;
  r.YPLUS = f.Utau * y / nup;
  r.CF = f.Utau * f.Uast / q;
  r.CFast = f.Uast * f.Uast / q;
  r.DViscWall = rho * nup * std::max(r.CF * r.REU, 1.0f);
}

}  // namespace hc
