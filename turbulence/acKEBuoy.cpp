#include "turbulence/acKEBuoy.h"

#include <algorithm>
#include <cmath>

namespace hc {

double acKEBuoySimpleValue(double BetaT, double NuTur, double sigmaT, const AcVec3& g,
                           const AcVec3& gradT) {
  return BetaT * (NuTur / sigmaT) * (g[0] * gradT[0] + g[1] * gradT[1] + g[2] * gradT[2]);
}

double acKEBuoyGeneralValue(double BetaT, double NuTur, double k, double eps, double CtTETA,
                            const AcTensor3& A, const AcVec3& g, const AcVec3& gradT) {
  const double kk = std::max(k, 1e-10);
  const double m = CtTETA * kk / (std::max(eps, 1e-10) + 1e-40);
  constexpr double twoThirds = 0.6666667f;
  double Gb = 0;
  for (int i = 0; i < 3; ++i) {
    double P = 0;
    for (int j = 0; j < 3; ++j) {
      const double tau = (i == j ? twoThirds * kk : 0.0) - 2 * NuTur * A[i][j];
      P += tau * gradT[j];
    }
    Gb += g[i] * m * P;
  }
  return BetaT * Gb;
}

AcVec3 acKEBuoyCylGravity(const AcVec3& g, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {g[0] * c + g[1] * s, g[1] * c - g[0] * s, g[2]};
}

}  // namespace hc
