// The unstructured assembly on the minigrid box, for the tests of the equation terms: a context
// holding the box (serially, or as one process's part), PHI variables by name, the field tables
// and the gradient store over its ranges, and the work arrays the assembly writes (allocated
// here through the field allocator, as the start-up will). A test model stands in for the steps
// of other modules: the sources and conditions (nothing, or the test's own), the zero-gradient
// refresh (nothing) and the gradient (the test's exact one, or none).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acModels.h"
#include "core/equation/acFields.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskKIVA.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/proprows.h"
#include "parall/mpReduce.h"

namespace uskeq {

using hc::i32;

// The steps of other modules the assembly calls.
struct Steps final : hc::AcModelHooks {
  std::function<void(hc::HcContext&)> sources, conds;
  std::function<void(hc::HcContext&, i32)> grad;
  hc::AcHookSet hooks() const override {
    return hc::acHookSet({hc::AcHook::uskAddSources, hc::AcHook::uskAddBoundaryConds,
                          hc::AcHook::uskSetZeroGradBound, hc::AcHook::usCalcPHIGrad});
  }
  void uskAddSources(hc::HcContext& c) override {
    if (sources) sources(c);
  }
  void uskAddBoundaryConds(hc::HcContext& c) override {
    if (conds) conds(c);
  }
  void uskSetZeroGradBound(hc::HcContext&) override {}
  void usCalcPHIGrad(hc::HcContext& c, i32 iphi) override {
    if (grad) grad(c, iphi);
  }
};

struct Box {
  hc::HcContext c;
  std::shared_ptr<Steps> steps = std::make_shared<Steps>();
  hc::UskTable<double> ApG, RpG, C12G, ApS, RpS, C12S, ApZZ, RpZZ, FCOR, APUXYZ;
  std::array<hc::UskTable<double>, 3> SrcMinus;
  hc::UskTable<double> AposG, AnegG, AposS, AnegS, Dw1, Dw2, Dw3, Mflow;
  hc::UskTable<float> GamG;
  std::array<hc::UskTable<float>, 3> GamS;
  hc::UskFVEArrays a;
  hc::UskFVEPass pass;
  hc::UskKIVA kiva;

  // The box of sp with variables 1..n of the names (Phase 4, every term, upwind) on this
  // process (run null: serially).
  Box(const hc::MgUnstructSpec& sp, std::initializer_list<std::string_view> names,
      const hc::NtRun* run = nullptr) {
    hctest::setup(c);
    if (run != nullptr) c.run = *run;
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.cas.Main.isSteady = true;
    hc::mgUnstructBox(c, sp);
    c.cas.PhiINFO.e.resize(names.size());
    i32 i = 0;
    for (std::string_view n : names) {
      hc::TPhiInfo& p = c.cas.PhiINFO(++i);
      p.Name = std::string(n);
      p.FVESheme = 1;
      p.LESSolver = "KIVA";
    }
    c.cas.SigmaTur.e.resize(names.size());
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    const i32 lo = r.IpCVF, hi = r.IpCVL, fh = r.faceHi();
    cell(f.usF8, "usF8", i);
    cell(f.usF8OLD, "usF8OLD", i);
    cell(f.usF8OLD_2, "usF8OLD_2", i);
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clgrad", f.clgrad, lo, hi, 3, i, 5014));
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, i, 5014));
    for (auto* t : {&ApG, &RpG, &C12G, &ApS, &RpS, &C12S, &ApZZ, &RpZZ, &FCOR, &APUXYZ})
      cell(*t, "cell", 1);
    for (auto& t : SrcMinus) cell(t, "clSourceMINUS", 1);
    for (auto* t : {&AposG, &AnegG, &AposS, &AnegS, &Dw1, &Dw2, &Dw3, &Mflow})
      EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "face", *t, 1, fh, 1, 1, 5014));
    cell(GamG, "clGamG", 1);
    for (auto& t : GamS) cell(t, "clGamS", 1);
    a.clApG = &ApG;
    a.clRpG = &RpG;
    a.clCoef12G = &C12G;
    a.clApS = &ApS;
    a.clRpS = &RpS;
    a.clCoef12S = &C12S;
    a.clApZZ = &ApZZ;
    a.clRpZZ = &RpZZ;
    a.clFCOR = &FCOR;
    a.clAPUXYZ = &APUXYZ;
    for (std::size_t d = 0; d < 3; ++d) a.clSourceMINUS[d] = &SrcMinus[d];
    a.fcAposG = &AposG;
    a.fcAnegG = &AnegG;
    a.fcAposS = &AposS;
    a.fcAnegS = &AnegS;
    a.fcDwork1 = &Dw1;
    a.fcDwork2 = &Dw2;
    a.fcDwork3 = &Dw3;
    a.fcMflow = &Mflow;
    a.gam.clGamG = &GamG;
    for (std::size_t d = 0; d < 3; ++d) a.gam.clGamS[d] = &GamS[d];
    hc::acRegisterModel(c.models, steps);
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  template <class T>
  void cell(hc::UskTable<T>& t, std::string_view name, i32 cols) {
    EXPECT_TRUE(
        hc::uskAllocArray(c, c.fields.reg, name, t, c.uskr.IpCVF, c.uskr.IpCVL, 1, cols, 5014));
  }

  hc::TPhiInfo& phi(i32 i) { return c.cas.PhiINFO(i); }
  const hc::UskGrid& grid() const { return c.ugrid.grid; }

  // The flow material F1 and the structure material S1 with the property rows.
  void materials(const std::vector<proprows::Prop>& rows) {
    proprows::materials(c.cas, c.tools.os, {"F1"}, {"S1"}, rows);
  }

  // The model arrays of a flow with density rho, viscosity nu and porosity 1.
  void flow(float rho, float nu) {
    hc::AcUskModelArrays& m = c.marr.u;
    for (auto* t : {&m.RhoG, &m.NuG, &m.DDifG, &m.RhoGold, &m.RhoGold_2, &m.NuTur, &m.LamdaG,
                    &m.CpG, &m.Porous, &m.PorousOld, &m.PorousOld_2, &m.clWork3D})
      cell(*t, "model", 1);
    cell(m.clAUX, "clAUX", hc::kAuxColumns);
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      m.RhoG(k) = m.RhoGold(k) = m.RhoGold_2(k) = rho;
      m.NuG(k) = nu;
      m.Porous(k) = m.PorousOld(k) = m.PorousOld_2(k) = 1.0f;
    }
  }

  // Variable i current, as the solve sequence makes it.
  void make(i32 i) {
    c.solve.iCurPHI = i;
    c.solve.CurPHI = &c.cas.PhiINFO(i);
  }

  // The assembly of variable i.
  void assemble(i32 i) {
    make(i);
    hc::uskPrepareFVE(c, a, pass);
  }

  // The linear solve of the assembled system by KIVA to 1e-14 of its start residual, and the
  // correction added.
  void solveAndCorrect() {
    const hc::UskGrid& g = grid();
    hc::UskLES& L = c.ules;
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    L.clAp = std::span<const double>(pass.sys.Ap.p, n);
    L.clRp = std::span<const double>(pass.sys.Rp.p, n);
    L.fcApos = std::span<const double>(pass.sys.Apos.p, static_cast<std::size_t>(g.IFXYZ_P));
    L.fcAneg = std::span<const double>(pass.sys.Aneg.p, static_cast<std::size_t>(g.IFXYZ_P));
    std::fill(FCOR.v.span().begin(), FCOR.v.span().end(), 0.0);
    L.clFCOR = FCOR.v.span().first(n);
    L.IsParallel = c.run.IsParallel;
    if (!kiva.KIV_B.allocated()) hc::uskKIVAAlloc(c, kiva);
    hc::TPhiInfo stat;
    hc::LesCurrent cur;
    cur.acGetPHIMaxIter = [] { return 2000; };
    double ref = 0;
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      if (pass.sys.Ap(k) < 1e39) ref += std::abs(pass.sys.Rp(k));
    if (c.run.IsParallel) hc::mpSUM_8(ref);
    cur.acLESConverged = [ref](double, double sum, double) { return sum < 1e-15 * ref; };
    cur.CurPHI = &stat;
    hc::uskKIVASolve(kiva, L, c.ugrid, cur, 0, false);
    if (c.run.IsParallel) hc::uskReal8Exchange(c.ugrid.grid, FCOR.v.span());
    hc::uskAddCOR(c, a);
  }

  // Holds the cells for which held(cell, value) is true at their value (the fixed-cell rule).
  template <class F>
  void hold(i32 i, F&& held) {
    const hc::UskGrid& g = grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      double v = 0;
      if (!held(k, v)) continue;
      pass.sys.Ap(k) = 1e40;
      pass.sys.Rp(k) = 1e40 * (v - c.fields.usF8(k, i));
    }
  }
};

}  // namespace uskeq
