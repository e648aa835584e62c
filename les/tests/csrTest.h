// What the tests of the CSR store, KIVA_ILU and the SPKT solvers share: a structured system
// from the Poisson problems of stkPoisson.h, the store with the driver of hypreDriver.h, the
// variable being solved, and the product of the seven-point stencil over the solve range.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "les/acCSR.h"
#include "les/tests/hypreDriver.h"
#include "les/tests/stkPoisson.h"
#include "sparskit2/csrKernels.h"

namespace csrtest {

using lestest::A3;
using lestest::i32;

// A structured solve: the system, the store, the driver and the variable PF (or another).
struct CsrRun {
  explicit CsrRun(std::int32_t MyID = 0, bool parallel = false) : drv(MyID, parallel) {}
  hypretest::Driver drv;
  lestest::System S;
  hc::AcCSR csr;
  hc::LesPhi phi = lestest::untouchedPhi();
  hc::PressStageStats stages{};
  hc::AcCSRCurrent cur;
  std::vector<std::string> console;

  hc::AcCSRSystem sys() { return {&S.L, nullptr, S.L.IsParallel}; }
  const hc::AcHYPREDriver& d() const { return drv.h.drv; }

  // The variable: its name, and the stop test of lestest::current (MaxIter < 0: never).
  void variable(std::string_view name, i32 MaxIter, double eps, double ref, i32 iSWEEP = 3) {
    phi.Name = std::string(name);
    cur.cur.les = lestest::current(MaxIter, eps, ref, &phi);
    cur.cur.les.PressStageStat = &stages;
    cur.cur.iCurPHI = 1;
    cur.cur.iSWEEP = iSWEEP;
    cur.console = [this](std::string_view l) { console.emplace_back(l); };
  }
};

// The serial system of a problem.
inline void setup(CsrRun& r, const lestest::Problem& P) {
  lestest::setup(r.S, P, lestest::serialSplit(P));
}

// Listing item n of a block of width 40: "  N.", the label dotted to 40 characters, "= " and the
// value.
inline std::string listingItem(int n, const std::string& label, const std::string& value) {
  return "  " + std::to_string(n) + "." + label + std::string(40 - label.size(), '.') + "= " +
         value;
}

// A CV whose diagonal and neighbour coefficients are all 0: its row holds zeros only.
inline void isolate(hc::StkCoefSet& s, i32 ix, i32 iy, i32 iz) {
  for (hc::StkArray3<double> a :
       {hc::stkView(s.Ap), hc::stkView(s.Aw), hc::stkView(s.Ae), hc::stkView(s.As),
        hc::stkView(s.An), hc::stkView(s.Al), hc::stkView(s.Ah)})
    a(ix, iy, iz) = 0;
}

// Allocates the store for the structured system and fills it.
inline void fillStore(CsrRun& r) {
  hc::acCSRAlloc(r.csr, r.d(), hc::acCSRStkSizes(r.S.L));
  hc::acCSRClear(r.csr);
  hc::acCSRFill(r.csr, r.sys());
}

// y = Ap x - sum Anb x(nb) over the solve range of L (X fastest), the neighbours taken inside
// the range only, a cyclic direction wrapping from one end of the range to the other.
inline std::vector<double> stencilProduct(const hc::StkLES& L, const std::vector<double>& x) {
  const A3 f = L.SolveF, l = L.SolveL;
  const A3 cnt{l[0] - f[0] + 1, l[1] - f[1] + 1, l[2] - f[2] + 1};
  const auto idx = [&](A3 a) {
    return static_cast<std::size_t>((a[0] - f[0]) +
                                    cnt[0] * ((a[1] - f[1]) + cnt[1] * (a[2] - f[2])));
  };
  std::vector<double> y(x.size(), 0.0);
  lestest::forRange(L, [&](i32 ix, i32 iy, i32 iz) {
    const A3 at{ix, iy, iz};
    double v = L.Ap(ix, iy, iz) * x[idx(at)];
    const std::array<double, 3> lo{L.Aw(ix, iy, iz), L.As(ix, iy, iz), L.Al(ix, iy, iz)};
    const std::array<double, 3> hi{L.Ae(ix, iy, iz), L.An(ix, iy, iz), L.Ah(ix, iy, iz)};
    for (int d = 0; d < 3; ++d) {
      if (L.N[d] == 1) continue;
      A3 w = at, e = at;
      w[d] = at[d] > f[d] ? at[d] - 1 : L.IsCycleBC[d] ? l[d] : 0;
      e[d] = at[d] < l[d] ? at[d] + 1 : L.IsCycleBC[d] ? f[d] : 0;
      if (w[d] != 0) v -= lo[d] * x[idx(w)];
      if (e[d] != 0) v -= hi[d] * x[idx(e)];
    }
    y[idx(at)] = v;
  });
  return y;
}

// The store's matrix times x (csrMatVec over the n rows).
inline std::vector<double> storeProduct(const hc::AcCSR& s, const std::vector<double>& x) {
  std::vector<double> y(static_cast<std::size_t>(s.mNRow), 0.0);
  hc::csrMatVec(s.mNRow, x, y, s.mA.span(), s.mJA.span(), s.mIA.span());
  return y;
}

}  // namespace csrtest
