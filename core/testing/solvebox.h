// A structured box of flow CVs for the tests of the linear solvers and the solve sequence,
// built by the solver's own grid code: the ranges (serial, or the split of the run over its
// processes), the grid arrays with their flag words, the work arrays and the system views, and
// the solver registry. Variables, special data, a Poisson system and a faked assembly and
// correction are added by the test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acParall.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkAsm.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"
#include "parall/stkSplit.h"

namespace solvetest {

template <class T>
void addSpeDat(cf::SpeItems<T>& items, std::string_view name, T v) {
  items.names.emplace_back(name);
  items.values.push_back(v);
}

struct Box {
  hc::HcContext c;
  std::vector<double> F8;

  // N CVs along X, Y, Z; a parallel run splits them over the processes as NoSD says.
  explicit Box(std::array<std::int32_t, 3> N = {5, 5, 1}, const hc::NtRun* run = nullptr,
               std::array<std::int32_t, 3> NoSD = {1, 1, 1}) {
    hctest::setup(c);
    cf::KidMain& m = c.cas.Main;
    m.NX = N[0];
    m.NY = N[1];
    m.NZ = N[2];
    m.TypeMesh = 1;
    m.NoFMat = 1;
    if (run == nullptr) {
      hc::stkSetSerialRanges(c);
    } else {
      c.run = *run;
      c.split.NoSD = NoSD;
      EXPECT_EQ(hc::stkSplitDomain(c.split, c.run, N, {false, false, false},
                                   hc::acSplitNeighbours(), nullptr),
                "");
    }
    hc::stkAllocGrid(c, c.stk);
    for (auto& v : c.stk.g.MatF.span()) v = 1;
    hc::stkCalcGeometry(c.stk, c.cas.Patches);
    c.stkWork.need.NoFMat = 1;
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    hc::acRegisterSolvers(c);
  }

  // Variable i (the table grows to hold it) named name.
  hc::TPhiInfo& var(std::int32_t i, std::string_view name) {
    if (c.cas.PhiINFO.size() < i) c.cas.PhiINFO.e.resize(static_cast<std::size_t>(i));
    hc::TPhiInfo& p = c.cas.PhiINFO(i);
    p.Name = std::string(name);
    return p;
  }

  void logical(std::string_view name, bool v) { addSpeDat(c.cas.SpeDat.l, name, v); }
  void real(std::string_view name, float v) { addSpeDat(c.cas.SpeDat.r, name, v); }
  void integer(std::string_view name, std::int32_t v) { addSpeDat(c.cas.SpeDat.i, name, v); }

  // Variable iphi current, its solve range set, and over the held CVs Ap = 4 with neighbour
  // coefficients 1 and Rp = 1 (the boundary CVs' correction stays 0); references of a
  // residual sum of 9.
  void poisson(std::int32_t iphi) {
    c.solve.iCurPHI = iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(iphi);
    hc::stkLESSetSolveRange(c.les, c.split, c.solve.CurPHI->Ppoint);
    hc::StkCoefSet& G = c.stkWork.G;
    for (cf::Array3<double>* a : {&G.Aw, &G.Ae, &G.As, &G.An})
      for (double& v : a->span()) v = 1.0;
    for (double& v : G.Ap.span()) v = 4.0;
    for (double& v : G.Rp.span()) v = 1.0;
    c.res.CurRefTotRes = 9.0;
    c.res.CurRefMaxRes = 1.0;
    c.res.CurRefMaxCor = 1.0;
  }

  // poisson() with the diagonal ap, the couplings 1 along Z too when the block has more than
  // one CV there, and Rp = rhsAt over the held CVs.
  void poissonVaried(std::int32_t iphi, double ap) {
    poisson(iphi);
    hc::StkCoefSet& G = c.stkWork.G;
    if (c.cas.Main.NZ > 1)
      for (cf::Array3<double>* a : {&G.Al, &G.Ah})
        for (double& v : a->span()) v = 1.0;
    for (double& v : G.Ap.span()) v = ap;
    for (std::int32_t iz = G.Rp.lo(2); iz <= G.Rp.hi(2); ++iz)
      for (std::int32_t iy = G.Rp.lo(1); iy <= G.Rp.hi(1); ++iy)
        for (std::int32_t ix = G.Rp.lo(0); ix <= G.Rp.hi(0); ++ix)
          G.Rp(ix, iy, iz) = rhsAt(ix, iy, iz);
  }
  static double rhsAt(std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    return 1.0 + 0.25 * ix - 0.125 * iy * iy + 0.5 * iz;
  }

  // The assembly and the correction faked: the assembly leaves the source reference refTot and
  // a zero field, the correction leaves no change.
  struct FakeSteps final : hc::AcSolveSteps {
    double refTot = 0;
    void stkPrepareFVE(hc::HcContext& cc) override {
      cc.res = hc::TResidual{};
      cc.res.CurRefTotRes = refTot;
      cc.res.CurTotRes = 0.5 * refTot;
    }
    void stkAddCOR(hc::HcContext&) override {}
  } fake;
  void fakeSequence(double refTot) {
    fake.refTot = refTot;
    c.solve.steps = &fake;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // The field table over the held CVs for the variables of the table, with the value v of
  // variable iphi at (ix, iy, iz).
  void field(std::int32_t iphi, std::int32_t ix, std::int32_t iy, std::int32_t iz, double v) {
    hc::StkArray4<double>& f = c.views.F8;
    if (f.data == nullptr) {
      f.lo = c.les.IDF;
      f.hi = c.les.IDL;
      f.n = c.cas.PhiINFO.size();
      std::int64_t n = f.n;
      for (int d = 0; d < 3; ++d) n *= std::int64_t{f.hi[d]} - f.lo[d] + 1;
      F8.assign(static_cast<std::size_t>(n), 0.0);
      f.data = F8.data();
    }
    f.column(iphi)(ix, iy, iz) = v;
  }
};

// The system of Box::poissonVaried solved directly over the CVs lo..hi, every CV outside held
// at 0: Gaussian elimination without pivoting (the matrix is diagonally dominant).
struct DenseSolution {
  std::array<std::int32_t, 3> lo, hi;
  std::vector<double> x;

  DenseSolution(std::array<std::int32_t, 3> lo_, std::array<std::int32_t, 3> hi_, double ap)
      : lo(lo_), hi(hi_) {
    const std::size_t n = count();
    std::vector<double> a(n * n, 0.0);
    x.assign(n, 0.0);
    for (std::int32_t iz = lo[2]; iz <= hi[2]; ++iz)
      for (std::int32_t iy = lo[1]; iy <= hi[1]; ++iy)
        for (std::int32_t ix = lo[0]; ix <= hi[0]; ++ix) {
          const std::size_t i = at(ix, iy, iz);
          a[i * n + i] = ap;
          x[i] = Box::rhsAt(ix, iy, iz);
          const std::array<std::int32_t, 3> p{ix, iy, iz};
          for (int d = 0; d < 3; ++d)
            for (int s : {-1, 1}) {
              std::array<std::int32_t, 3> q = p;
              q[static_cast<std::size_t>(d)] += s;
              if (holds(q)) a[i * n + at(q[0], q[1], q[2])] = -1.0;
            }
        }
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t i = k + 1; i < n; ++i) {
        const double f = a[i * n + k] / a[k * n + k];
        if (f == 0.0) continue;
        for (std::size_t j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
        x[i] -= f * x[k];
      }
    for (std::size_t k = n; k-- > 0;) {
      for (std::size_t j = k + 1; j < n; ++j) x[k] -= a[k * n + j] * x[j];
      x[k] /= a[k * n + k];
    }
  }
  bool holds(const std::array<std::int32_t, 3>& p) const {
    for (std::size_t d = 0; d < 3; ++d)
      if (p[d] < lo[d] || p[d] > hi[d]) return false;
    return true;
  }
  std::size_t count() const {
    std::size_t n = 1;
    for (std::size_t d = 0; d < 3; ++d) n *= static_cast<std::size_t>(hi[d] - lo[d] + 1);
    return n;
  }
  std::size_t at(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    const std::size_t nx = static_cast<std::size_t>(hi[0] - lo[0] + 1);
    const std::size_t ny = static_cast<std::size_t>(hi[1] - lo[1] + 1);
    return (static_cast<std::size_t>(iz - lo[2]) * ny + static_cast<std::size_t>(iy - lo[1])) * nx +
           static_cast<std::size_t>(ix - lo[0]);
  }
  double operator()(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return x[at(ix, iy, iz)];
  }
};

}  // namespace solvetest
