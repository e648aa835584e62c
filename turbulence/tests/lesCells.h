// A few cells for the kernels of the LES family: their records (volume, centre, size, Z layer),
// the gradients of UGX, UGY, UGZ (one 3 x 3 tensor per cell), the velocities and the per-cell
// arrays the kernels read and write, with the kits that view them (cell numbers 1..n).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/equation/uskFlux.h"
#include "turbulence/acTurLESOps.h"

namespace lestest {

using hc::i32;

struct LesCells {
  explicit LesCells(std::size_t n)
      : cells(n),
        G(n),
        U(n, {0, 0, 0}),
        GFUN(n),
        NuTur(n),
        LDIS(n, 1),
        RhoG(n, 1),
        NuG(n, 1e-6f),
        k(n),
        aux(n) {
    for (hc::UskCell& r : cells) {
      r.Volume = 1e-3f;
      r.size = {0.1f, 0.1f, 0.1f};
      r.iz = 1;
    }
  }
  std::vector<hc::UskCell> cells;
  std::vector<hc::AcMat3> G;
  std::vector<std::array<double, 3>> U;
  std::vector<float> GFUN, NuTur, LDIS, RhoG, NuG;
  std::vector<double> k;
  std::vector<float> aux;
  // Per component the gradient rows of every cell, as clgrad holds them.
  std::array<std::vector<double>, 3> grad;
  std::array<std::vector<double>, 3> vel;

  // The operators' kit (the gradients laid out again from G and U).
  hc::AcTurLESKit ops(bool options = true, std::array<float, 3> centre = {0, 0, 0}) {
    hc::AcTurLESKit o;
    for (std::size_t i = 0; i < 3; ++i) {
      grad[i].clear();
      vel[i].clear();
      for (std::size_t c = 0; c < cells.size(); ++c) {
        for (std::size_t j = 0; j < 3; ++j) grad[i].push_back(G[c][i][j]);
        vel[i].push_back(U[c][i]);
      }
      o.grad[i] = hc::UskGradView(grad[i].data(), 1);
      o.hasGrad[i] = true;
      o.vel[i] = hc::UskView<const double>(vel[i].data(), 1);
    }
    o.cells = hc::UskView<const hc::UskCell>(cells.data(), 1);
    o.PolarCenter = centre;
    o.options = options;
    return o;
  }
  template <class T>
  static hc::UskView<T> view(std::vector<T>& v) {
    return {v.data(), 1};
  }
  template <class T>
  static hc::UskView<const T> cview(const std::vector<T>& v) {
    return {v.data(), 1};
  }
  // The flow-cell list 1..n (the implicit form).
  hc::UskListView list() const {
    return {static_cast<i32>(cells.size()), static_cast<i32>(cells.size()), nullptr, 1};
  }
};

// Velocity gradients of the classic flows (g the rate).
inline hc::AcMat3 pureShear(double g) {  // du/dy = g
  return {{{0, g, 0}, {0, 0, 0}, {0, 0, 0}}};
}
inline hc::AcMat3 solidRotation(double w) {  // U = w (-y, x, 0)
  return {{{0, -w, 0}, {w, 0, 0}, {0, 0, 0}}};
}
inline hc::AcMat3 pureStrain(double a) {  // U = a (x, -y, 0)
  return {{{a, 0, 0}, {0, -a, 0}, {0, 0, 0}}};
}

}  // namespace lestest
