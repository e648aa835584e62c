// A line of 10 unstructured cells for the tests of the solve sequence: the minigrid box of
// 10 x 1 x 1 coarse cells, its last 3 a structure material (7 flow, 3 structure cells), cut
// into contiguous parts when the run has several processes. The field tables are allocated
// over its ranges; the assembly and the correction are faked from the field of the variable.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace usktest {

struct Line {
  hc::HcContext c;

  explicit Line(const hc::NtRun* run = nullptr) {
    hctest::setup(c);
    if (run != nullptr) c.run = *run;
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    hc::MgUnstructSpec sp;
    sp.coarse = {10, 1, 1};
    sp.refine = false;
    sp.solidX = 3;
    hc::mgUnstructBox(c, sp);
    hc::acRegisterSolvers(c);
  }

  // Variables 1..n named by names, the field tables allocated for them, every one solved by a
  // user solver that leaves the correction alone, the start-up check of the solvers passed, and
  // the sequence faked with the source reference refTot.
  void prepare(std::initializer_list<std::string_view> names, double refTot) {
    c.cas.PhiINFO.e.resize(names.size());
    std::int32_t i = 0;
    for (std::string_view n : names) {
      hc::TPhiInfo& p = c.cas.PhiINFO(++i);
      p.Name = std::string(n);
      p.LESSolver = "USER";
    }
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usF8", f.usF8, r.IpCVF, r.IpCVL, 1, i, 5014));
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, i, 5014));
    c.solver.LESNames = {"USER"};
    hctest::addUserCode(c, {}, [](int) {});
    hc::acCheckSolvers(c);
    fakeSequence(refTot);
  }

  // The assembly leaves the source reference refTot, a total residual of half and a largest
  // residual of a quarter of it, and the largest abs(value) of the field over the own cells;
  // the correction leaves the field, reporting a largest correction of 0.1 and the field's
  // extremes over the own cells.
  struct Fake final : hc::AcSolveSteps {
    double refTot = 0;
    void uskPrepareFVE(hc::HcContext& cc) override {
      hc::TResidual& r = cc.res;
      r = hc::TResidual{};
      r.CurRefTotRes = refTot;
      r.CurTotRes = 0.5 * refTot;
      r.CurMaxRes = 0.25 * refTot;
      r.CurRefMaxCor = 0;
      forOwn(cc, [&](double v) { r.CurRefMaxCor = std::max(r.CurRefMaxCor, std::abs(v)); });
    }
    void uskAddCOR(hc::HcContext& cc) override {
      hc::TResidual& r = cc.res;
      r.CurMaxCor = 0.1;
      r.CurMinPHI = 1e40;
      r.CurMaxPHI = -1e40;
      forOwn(cc, [&](double v) {
        r.CurMinPHI = std::min(r.CurMinPHI, v);
        r.CurMaxPHI = std::max(r.CurMaxPHI, v);
      });
    }
  };
  Fake fake;

  void fakeSequence(double refTot) {
    fake.refTot = refTot;
    c.solve.steps = &fake;
  }

  // The field of the current variable over the own cells.
  template <class F>
  static void forOwn(hc::HcContext& cc, F f) {
    const hc::UskGrid& g = cc.ugrid.grid;
    for (std::int32_t id = g.IsCVF; id <= g.IsCVL; ++id) f(cc.fields.usF8(id, cc.solve.iCurPHI));
  }
};

}  // namespace usktest
