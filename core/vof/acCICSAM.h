// The face weighting of the CICSAM interface-capturing scheme, shared by both grid kinds: the
// volume fraction of a face blends its two cells, alphaF = beta·alphaA + (1 − beta)·alphaD, D
// the donor (upstream of the face's volume flux) and A the acceptor. The caller fills the face
// record from its own grid; nothing here depends on the grid kind.
#pragma once

#include <array>

namespace hc {

// One face as the weighting reads it (8-byte reals): the donor's and the acceptor's fraction,
// the far-upwind value alphaUU (alphaA − 2·∇VOF(D)·d, clipped to 0..1 by the caller), the
// donor's Courant number CoD, the unit interface normal n at the donor (acNormVecVOF8 of its
// gradient) and d, from the donor's centre to the acceptor's.
struct AcCICSAMFace {
  double alphaD = 0, alphaA = 0, alphaUU = 0, CoD = 0;
  std::array<double, 3> n{}, d{};
};

// The weighting factor beta in 0..1 of the face with the angle factor KgammaCICSAM: the
// convection-boundedness and ULTIMATE-QUICKEST values of the normalised donor value, blended by
// the angle between the normal and the line of centres; any normalised value outside 0..1 (or
// not a number) gives 0, the donor's value.
double acCICSAMBeta(const AcCICSAMFace& r, float KgammaCICSAM);

// v / (|v| + D_ZERO_GRAD): the length in 8-byte reals.
std::array<double, 3> acNormVecVOF8(const std::array<double, 3>& v, double D_ZERO_GRAD);
// The same with the length of the 4-byte components taken in 4-byte reals, the shift and the
// division in 8-byte reals, the results stored as 4-byte reals.
std::array<float, 3> acNormVecVOF4(const std::array<float, 3>& v, double D_ZERO_GRAD);

}  // namespace hc
