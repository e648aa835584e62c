// Wilke's mixing coefficients and the sweep and save-time tests of the loops.
#include "core/case/acScheme.h"

#include <cmath>
#include <stdexcept>

#include "core/case/acCoreState.h"

namespace hc {

// Fills Phi one column b at a time, the order in which it is stored. Phi(a, b) and Phi(b, a)
// generally differ, so both are computed.
void acWilkeCoefs(std::span<const float> M, std::span<const float> mu, WilkeMatrix& Phi, float s) {
  const int n = static_cast<int>(M.size());
  // Checked before the first write, so a throw leaves Phi unchanged.
  if (M.size() > static_cast<std::size_t>(kWilkeMax) || mu.size() < M.size())
    throw std::invalid_argument("acWilkeCoefs: more than 8 components or too few viscosities");
  for (int b = 1; b <= n; ++b) {
    for (int a = 1; a <= n; ++a) {
      if (a == b) {
        Phi(a, b) = 1.0f;
        continue;
      }
      const float Ma = M[a - 1], Mb = M[b - 1];
      // The nested root is the fourth root of Mb / Ma. Equal masses and viscosities give t = 2 and
      // Phi = s · 4 / √16 = s.
      const float t = 1.0f + std::sqrt(mu[a - 1] / mu[b - 1]) * std::sqrt(std::sqrt(Mb / Ma));
      Phi(a, b) = s * (t * t) / std::sqrt(8.0f * (1.0f + Ma / Mb));
    }
  }
}

bool acIsSaveTime(double Time, double dTime, double NextSaveTime, bool isSteady,
                  bool IsStopCommand) {
  // With dTime 0.1 and NextSaveTime 1.0, results are due from 0.99, so rounding in Time cannot
  // delay them a step.
  if (Time >= NextSaveTime - 0.1 * dTime) return true;
  if (isSteady) return true;
  return IsStopCommand;
}

bool acTurbTransportActive(const TurbSweepState& t) {
  // Relies on the numeric order of AcTurbModel.
  return t.iSweep > t.SweepBeforeKE && t.TurbModel > static_cast<std::int32_t>(AcTurbModel::LVEL);
}

bool acTurbUpdateAllowed(const TurbSweepState& t) {
  return t.iSweep > 1 || t.SweepBeforeKE == 0;
}

bool acTurbIsActive(const TurbSweepState& t) {
  return t.iSweep > t.SweepBeforeKE;
}

bool acTurbInRamp(const TurbSweepState& t) {
  // Also true during the delay itself, unlike acTurbRampFactor.
  return t.iSweep <= t.SweepBeforeKE + t.NoSmoSweepKE;
}

bool acTurbSecondSweep(const TurbSweepState& t) {
  return t.iSweep == 2 && t.SweepBeforeKE != 0;
}

bool acTurbRampFactor(const TurbSweepState& t, float& f) {
  f = 1.0f;
  const std::int32_t S = t.SweepBeforeKE, R = t.NoSmoSweepKE;
  if (t.iSweep < S || t.iSweep > S + R) return false;
  // Only iSweep == S gets here with R = 0; returning now avoids 0/0.
  if (R == 0) return true;
  // S = 10, R = 20 and iSweep = 15 give 0.25.
  const float x = static_cast<float>(t.iSweep - S) / static_cast<float>(R);
  f = std::isnan(x) ? 1.0f : clipto(x, 0.0f, 1.0f);
  return true;
}

}  // namespace hc
