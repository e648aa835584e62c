/*
 * Gravity and surface tension at the free surface are expressed as a potential that multiplies the
 * gradient of the volume fraction in a cell, or its jump across a face. The cell routines turn
 * this into the source of one velocity component, sent either to the equation system or to a
 * separate force array. The face routines build the matching force from the two neighbours, so
 * curvature, alpha and its gradient must be current in halo cells too.
 */
#include "core/vof/uskVOFForce.h"

#include <cmath>

namespace hc {

namespace {

// −(ρF − ρG)·g·(x − xr), single precision.
float gravityPotential(const UskVOFForceKit& k, const UskVec3& x) {
  float s = 0.0f;
  for (std::size_t d = 0; d < 3; ++d) s += k.grav[d] * (x[d] - k.xr[d]);
  // With densities 1000 and 1, gravity -9.81 along z and a point 1 above xr, s is -9.81 and the
  // potential is +9800.19.
  return -(k.DensFLU - k.DensGAS) * s;
}

// σ·((1 − t)·κ(P) + t·κ(N)) of a face.
float faceTension(const UskVOFForceKit& k, float t, i32 P, i32 N) {
  return k.SigmaFG * ((1.0f - t) * k.CURV(P) + t * k.CURV(N));
}

// φ at the centre of inner face r.
float facePotential(const UskVOFForceKit& k, const UskFaceXYZ& r, i32 P, i32 N) {
  float phi = 0.0f;
  if (k.gravity) phi = gravityPotential(k, r.Centre);
  if (k.tension) phi += faceTension(k, r.Weight, P, N);
  return phi;
}

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

float uskVOFForcePotential(const UskVOFForceKit& k, i32 cell) {
  float phi = 0.0f;
  if (k.gravity) phi = gravityPotential(k, k.g->cells(cell).Centre);
  if (k.tension) phi += k.SigmaFG * k.CURV(cell);
  return phi;
}

void uskAddVOFForceSource(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                          const UskSystem& sys, UskView<float> user) {
  if (!k.on()) return;
  // p counts components from 1, so p = 1 reads gradient entry 0.
  const std::size_t d = static_cast<std::size_t>(p - 1);
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 c = in.cells.at(i);
    // Ends the loop instead of skipping, which relies on the list holding the cells up to IsCVL
    // first.
    if (c > in.IsCVL) break;
    const double f = double{uskVOFForcePotential(k, c)} * k.gradAlpha(c)[d];
    const double S = double{k.g->cells(c).Volume} * uskAt1(k.por, c) * f;
    // Stores the force per volume, before the factors volume and porosity.
    if (user) user(c) = static_cast<float>(f);
    // A split force bypasses Rp and the residual reference, which is why uskVOFForceSources can
    // pass an empty system.
    if (in.forceSplit) {
      if (in.ForcePLUS) in.ForcePLUS(c) += S;
      continue;
    }
    sys.Rp(c) += S;
    // Absolute values keep opposite forces from cancelling in the reference.
    if (sys.res != nullptr) sys.res->CurRefTotRes += std::abs(S);
  }
}

void uskVOFForceSourceComp(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                           const UskSystem& sys, UskView<float> user) {
  uskAddVOFForceSource(k, p, in, sys, user);
}

void uskVOFForceSources(const UskVOFForceKit& k, int p, const UskTermInputs& in,
                        UskView<float> user) {
  UskTermInputs split = in;
  split.forceSplit = true;
  uskAddVOFForceSource(k, p, split, UskSystem{}, user);
}

std::array<double, 3> uskVOFFaceForce(const UskVOFForceKit& k, i32 face,
                                      const std::array<double, 3>& d) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const double phi = facePotential(k, r, P, N);
  const double jump = k.alpha(P) - k.alpha(N);
  const double len = std::sqrt(dot(d, d));
  // One division normalises d, the other makes the jump a gradient: d = (2,0,0) with phi * jump =
  // 4 gives (2,0,0). d must not be zero.
  const double m = phi * jump / len / len;
  return {d[0] * m, d[1] * m, d[2] * m};
}

double uskVOFFaceForceCorr(const UskVOFForceKit& k, i32 face, double wP, double wN, double r,
                           const std::array<double, 3>& d) {
  if (!k.on()) return 0.0;
  const UskFaceXYZ& f = k.g->facexyz(face);
  const i32 P = std::abs(f.POS), N = std::abs(f.NEG);
  const double t = f.Weight;
  const double cP = wP * uskVOFForcePotential(k, P) * (1.0 - t);
  const double cN = wN * uskVOFForcePotential(k, N) * t;
  const std::array<double, 3> gP = k.gradAlpha(P), gN = k.gradAlpha(N);
  // The weighted cell forces interpolated to the face, projected on d.
  const double E = cP * dot(gP, d) + cN * dot(gN, d);
  const double wf = wP * (1.0 - t) + wN * t;
  double F = 0.0;
  if (k.gravity) F = double{gravityPotential(k, f.Centre)} * wf;
  if (k.tension) F += wf * faceTension(k, f.Weight, P, N);
  // Only the difference between face force and interpolated cell forces remains. With r, wP and wN
  // 1, potential 2 everywhere and both gradients giving 0.5 along d, equal to the jump, it is 1 -
  // 1 = 0.
  return r * F * (k.alpha(P) - k.alpha(N)) - r * E;
}

void uskVOFFaceForceCICSAM(const UskVOFForceKit& k, i32 face, const std::array<double, 3>& d,
                           float& out1, float& out2) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const float phi = facePotential(k, r, P, N);
  const double D = (d[0] * r.Normal[0] + d[1] * r.Normal[1] + d[2] * r.Normal[2]) * r.Area;
  UskVec3 r1{}, r2{};
  uskFaceNormalDistances(k.geom, face, r1, r2);
  const std::array<double, 3> gP = k.gradAlpha(P), gN = k.gradAlpha(N);
  const double aP = k.alpha(P), aN = k.alpha(N);
  double fP = aP, fN = aN;
  for (std::size_t j = 0; j < 3; ++j) {
    // Each side's alpha is extrapolated by its own gradient; out2 uses this jump undivided, out1
    // the plain cell jump over D.
    fP += gP[j] * r1[j];
    fN += gN[j] * r2[j];
  }
  out1 = static_cast<float>((aP - aN) * phi / D);
  out2 = static_cast<float>((fP - fN) * phi);
}

}  // namespace hc
