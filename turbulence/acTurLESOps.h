// The velocity-gradient operators of the LES family at one cell of the unstructured grid: the
// tensor G(i, j) = dU_i/dx_j from the cell gradients of UGX, UGY, UGZ, its strain-rate and spin
// parts, the strain norm, the WALE tensor and operator, the vorticity, and the cylindrical
// (r, teta, z) forms about the axis through PolarCenter that the statistics take. Every
// operator is a function of its kit, the cell's work values and the cell; none allocates or
// communicates.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/uskFlux.h"
#include "ftools/atVector.h"
#include "parall/uskGrid.h"

namespace hc {

using AcMat3 = std::array<std::array<double, 3>, 3>;

// The work values of the current cell: G as loaded last, and the polar frame, velocity and
// gradient components of the cell.
struct AcTurLESCell {
  AcMat3 G{};
  float r = 0, teta = 0, s = 0, c = 0, s2 = 0, sc = 0, c2 = 0;
  double Ur = 0, Ut = 0;
  // dUr/dr, (1/r)dUr/dteta, dUr/dz, dUt/dr, (1/r)dUt/dteta, dUt/dz, dUz/dr, (1/r)dUz/dteta,
  // dUz/dz.
  std::array<double, 9> polar{};
};

// What the operators read: the gradients and values of UGX, UGY, UGZ (a missing component is
// zero), the cells (their centres), the polar centre and whether the LES options were read
// (without them every polar value is 0).
struct AcTurLESKit {
  std::array<UskGradView, 3> grad{};
  std::array<bool, 3> hasGrad{};
  std::array<UskView<const double>, 3> vel{};
  UskView<const UskCell> cells;
  std::array<float, 3> PolarCenter{};
  bool options = false;
};

// G of the cell (a component without its gradient array: zeros).
inline AcMat3 acTurLESVelGradOf(const AcTurLESKit& k, i32 cell) {
  AcMat3 G;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!k.hasGrad[i]) {
      G[i] = {0.0, 0.0, 0.0};
      continue;
    }
    const double* g = k.grad[i].at(cell);
    G[i] = {g[0], g[1], g[2]};
  }
  return G;
}

// G of the cell into w.G.
inline void acTurLESVelGrad(const AcTurLESKit& k, AcTurLESCell& w, i32 cell) {
  w.G = acTurLESVelGradOf(k, cell);
}

// S = (G + G^T)/2.
inline AcMat3 acTurLESStrain(const AcMat3& G) {
  AcMat3 S;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) S[i][j] = (G[i][j] + G[j][i]) / 2.0;
  return S;
}

// W = (G - G^T)/2.
inline AcMat3 acTurLESSpinTensor(const AcMat3& G) {
  AcMat3 W;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) W[i][j] = (G[i][j] - G[j][i]) / 2.0;
  return W;
}

// S and W of G.
inline void acTurLESStrainRot(const AcMat3& G, AcMat3& S, AcMat3& W) {
  S = acTurLESStrain(G);
  W = acTurLESSpinTensor(G);
}

// A_ij B_ij.
inline double acTurLESDot(const AcMat3& A, const AcMat3& B) {
  double d = 0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d += A[i][j] * B[i][j];
  return d;
}

// |S| = sqrt(2 S_ij S_ij).
inline double acTurLESStrainNorm(const AcMat3& S) {
  return std::sqrt(2.0 * acTurLESDot(S, S));
}

// Sd_ij = S_ik S_kj + W_ik W_kj - delta_ij (S_mn S_mn - W_mn W_mn)/3 of a symmetric S and an
// antisymmetric W (as acTurLESStrainRot makes them): the six entries of the symmetric result,
// each product once (bench/les_sgs_bench).
inline AcMat3 acTurLESWaleTensor(const AcMat3& S, const AcMat3& W) {
  const double a = W[0][1], b = W[0][2], c = W[1][2];
  const double s00 = S[0][0], s01 = S[0][1], s02 = S[0][2], s11 = S[1][1], s12 = S[1][2],
               s22 = S[2][2];
  const double aa = a * a, bb = b * b, cc = c * c;
  const double ss = s00 * s00 + s11 * s11 + s22 * s22 + 2.0 * (s01 * s01 + s02 * s02 + s12 * s12);
  const double trace = (ss - 2.0 * (aa + bb + cc)) / 3.0;
  const double d00 = s00 * s00 + s01 * s01 + s02 * s02 - aa - bb - trace;
  const double d11 = s01 * s01 + s11 * s11 + s12 * s12 - aa - cc - trace;
  const double d22 = s02 * s02 + s12 * s12 + s22 * s22 - bb - cc - trace;
  const double d01 = s00 * s01 + s01 * s11 + s02 * s12 - b * c;
  const double d02 = s00 * s02 + s01 * s12 + s02 * s22 + a * c;
  const double d12 = s01 * s02 + s11 * s12 + s12 * s22 - a * b;
  return {{{d00, d01, d02}, {d01, d11, d12}, {d02, d12, d22}}};
}

// The powers by square roots (bench/les_sgs_bench: pow made the update 4.5 gradient passes).
inline double acTurLESWaleOp(const AcMat3& S, const AcMat3& Sd) {
  const double dd = acTurLESDot(Sd, Sd), ss = acTurLESDot(S, S);
  const double rd = std::sqrt(dd);
  return dd * rd / (ss * ss * std::sqrt(ss) + dd * std::sqrt(rd) + 1e-30);
}

// GFUN of the cell as |S|² = 2·S_ij·S_ij (the KDES and user LES models).
inline void acTurLESStrainSquareCell(const AcTurLESKit& k, const UskView<float>& GFUN, i32 cell) {
  const AcMat3 S = acTurLESStrain(acTurLESVelGradOf(k, cell));
  GFUN(cell) = static_cast<float>(2.0 * acTurLESDot(S, S));
}

// Loads G of the cell, then (dUz/dy - dUy/dz, dUx/dz - dUz/dx, dUy/dx - dUx/dy).
inline std::array<float, 3> acTurLESVorticity(const AcTurLESKit& k, AcTurLESCell& w, i32 cell) {
  acTurLESVelGrad(k, w, cell);
  const AcMat3& G = w.G;
  return {static_cast<float>(G[2][1] - G[1][2]), static_cast<float>(G[0][2] - G[2][0]),
          static_cast<float>(G[1][0] - G[0][1])};
}

// r, teta and their sines and cosines at the cell's centre (nothing without the options); a
// centre on the axis takes teta = 0.
inline void acTurLESPolarCoords(const AcTurLESKit& k, AcTurLESCell& w, i32 cell) {
  if (!k.options) return;
  const UskVec3& p = k.cells(cell).Centre;
  const float x = p[0] - k.PolarCenter[0], y = p[1] - k.PolarCenter[1];
  w.r = std::sqrt(x * x + y * y);
  // On the axis the angle is undefined (angle2d would give NaN): the frame of teta = 0.
  w.teta = w.r > 1e-20f ? ft::angle2d(x, y) : 0.0f;
  w.s = std::sin(w.teta);
  w.c = std::cos(w.teta);
  w.s2 = w.s * w.s;
  w.sc = w.s * w.c;
  w.c2 = w.c * w.c;
}

// Ur, Ut of the cell (0 without the options).
inline void acTurLESPolarVelocity(const AcTurLESKit& k, AcTurLESCell& w, i32 cell) {
  w.Ur = w.Ut = 0;
  if (!k.options) return;
  const double ux = k.vel[0] ? k.vel[0](cell) : 0.0, uy = k.vel[1] ? k.vel[1](cell) : 0.0;
  w.Ur = w.c * ux + w.s * uy;
  w.Ut = w.c * uy - w.s * ux;
}

// The nine cylindrical gradient components from G (all 0 without the options); the Ut/r and
// -Ur/r terms only off the axis (r > 1e-20).
inline void acTurLESPolarGrad(const AcTurLESKit& k, AcTurLESCell& w) {
  w.polar = {};
  if (!k.options) return;
  const AcMat3& G = w.G;
  const double c = w.c, s = w.s, c2 = w.c2, s2 = w.s2, sc = w.sc;
  const bool off = w.r > 1e-20f;
  w.polar[0] = c2 * G[0][0] + s2 * G[1][1] + sc * (G[0][1] + G[1][0]);
  w.polar[1] = c2 * G[0][1] - s2 * G[1][0] + sc * (G[1][1] - G[0][0]) + (off ? w.Ut / w.r : 0.0);
  w.polar[2] = c * G[0][2] + s * G[1][2];
  w.polar[3] = c2 * G[1][0] - s2 * G[0][1] + sc * (G[1][1] - G[0][0]);
  w.polar[4] = c2 * G[1][1] + s2 * G[0][0] - sc * (G[0][1] + G[1][0]) - (off ? w.Ur / w.r : 0.0);
  w.polar[5] = c * G[1][2] - s * G[0][2];
  w.polar[6] = c * G[2][0] + s * G[2][1];
  w.polar[7] = c * G[2][1] - s * G[2][0];
  w.polar[8] = G[2][2];
}

// The strain-rate tensor in (r, teta, z) from the stored components.
inline AcMat3 acTurLESPolarStrain(const AcTurLESCell& w) {
  const std::array<double, 9>& d = w.polar;
  const double r = static_cast<double>(w.r) + 1e-20;
  const double rt = (d[1] - w.Ut / r + d[3]) / 2.0;
  const double rz = (d[2] + d[6]) / 2.0;
  const double tz = (d[5] + d[7]) / 2.0;
  return {{{d[0], rt, rz}, {rt, w.Ur / r + d[4], tz}, {rz, tz, d[8]}}};
}

// The gradient of a variable (its cell gradients; none: zeros) in (r, teta, z) components.
inline std::array<float, 3> acTurLESPolarScalarGrad(const AcTurLESKit& k, const AcTurLESCell& w,
                                                    const UskGradView* grad, i32 cell) {
  if (grad == nullptr || !k.options) return {0.0f, 0.0f, 0.0f};
  const double* g = grad->at(cell);
  return {static_cast<float>(w.c * g[0] + w.s * g[1]), static_cast<float>(w.c * g[1] - w.s * g[0]),
          static_cast<float>(g[2])};
}

}  // namespace hc
