// The unstructured assembly on the minigrid box, for the tests of the equation terms: a context
// holding the box (serially, or as one process's part), PHI variables by name, the field tables
// and the gradient store over its ranges, and the work arrays the assembly writes (allocated
// here through the field allocator, as the start-up will).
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
#include "core/equation/uskWork.h"
#include "core/grid/uskExchange.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/proprows.h"
#include "parall/mpReduce.h"

namespace uskeq {

using hc::i32;

// A line (ny 1) or a sheet of nx x ny cells of width 1, not refined.
inline hc::MgUnstructSpec line(i32 nx, i32 ny = 1) {
  hc::MgUnstructSpec sp;
  sp.coarse = {nx, ny, 1};
  sp.extent = {static_cast<float>(nx), static_cast<float>(ny), 1};
  sp.refine = false;
  return sp;
}

// The case's patch table made of one patch, in use, of the name (blank-padded to 16) and kind.
inline hc::TPatch& onePatch(hc::AcCase& s, std::string name, i32 type) {
  s.Patches.e.assign(1, {});
  s.Patches.allocated = true;
  hc::TPatch& p = s.Patches(1);
  name.resize(16, ' ');
  p.Name = name;
  p.Type = type;
  p.active = 1;
  return p;
}

struct Box {
  hc::HcContext c;
  hc::UskWorkArrays& w = c.uskWork;
  // The work arrays by their names.
  cf::Array<double, 2>&ApG = w.G.clAp, &RpG = w.G.clRp, &C12G = w.G.clCoef12;
  cf::Array<double, 2>&ApS = w.S.clAp, &RpS = w.S.clRp, &C12S = w.S.clCoef12;
  cf::Array<double, 2>&ApZZ = w.ZZ.clAp, &RpZZ = w.ZZ.clRp, &FCOR = w.clFCOR;
  cf::Array<double, 2>& APUXYZ = w.clAPUXYZ;
  std::array<cf::Array<double, 2>, 3>& SrcMinus = w.clSourceMINUS;
  cf::Array<double, 2>&AposG = w.G.fcApos, &AnegG = w.G.fcAneg;
  cf::Array<double, 2>&AposS = w.S.fcApos, &AnegS = w.S.fcAneg;
  cf::Array<double, 2>&Dw1 = w.fcDwork1, &Dw2 = w.fcDwork2, &Dw3 = w.fcDwork3;
  cf::Array<double, 2>& Mflow = w.fcMflow;
  cf::Array<float, 2>& GamG = w.clGamG;
  hc::UskKIVA kiva;

  // The box of sp with variables 1..n of the names (Phase 4, every term, upwind) on this
  // process (run null: serially), and every work array a flow with three velocity components,
  // the temperature pair and contact resistances would have.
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
    cell(f.usF8, "usF8", i);
    cell(f.usF8OLD, "usF8OLD", i);
    cell(f.usF8OLD_2, "usF8OLD_2", i);
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, i, 5014));
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, i, 5014));
    // The gradient's work: the correction's gradient and the least-squares store.
    EXPECT_TRUE(
        hc::uskAllocArray(c, f.reg, "clgradcor", f.clgradcor, r.IpCVF, r.IpCVL, 3, 1, 5014));
    for (cf::Array<double, 3>& v : f.clVEC)
      EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clVEC?", v, r.IpCVF, r.IpCVL, 3, 1, 5014));
    hc::UskWorkNeeds& n = w.need;
    n.IsFlow = true;
    n.HasUG = {true, true, true};
    n.IsPair = true;
    n.IsContRes = true;
    n.IsPISO = true;
    n.NF = {r.NFX, r.NFY, r.NFZ};
    hc::uskInitWorkArrays(c, r, w, c.ules);
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  template <class T>
  void cell(cf::Array<T, 2>& t, std::string_view name, i32 cols) {
    EXPECT_TRUE(
        hc::uskAllocArray(c, c.fields.reg, name, t, c.uskr.IpCVF, c.uskr.IpCVL, 1, cols, 5014));
  }

  // Special data items of the case, of the three kinds the debug keys take.
  void logical(const std::string& name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }
  void integer(const std::string& name, i32 v) {
    c.cas.SpeDat.i.names.push_back(name);
    c.cas.SpeDat.i.values.push_back(v);
  }
  void text(const std::string& name, const std::string& v) {
    c.cas.SpeDat.c.names.push_back(name);
    c.cas.SpeDat.c.values.push_back(v);
  }

  hc::TPhiInfo& phi(i32 i) { return c.cas.PhiINFO(i); }
  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  cf::Array<float, 2>& GamS(int d) { return w.clGamS(d); }
  // The system of the coefficient set in force.
  hc::UskSystem sys() { return hc::uskSystemOf(w, c.ugrid.grid.IpCVF, c.res); }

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
      m.RhoG(k, 1) = m.RhoGold(k, 1) = m.RhoGold_2(k, 1) = rho;
      m.NuG(k, 1) = nu;
      m.Porous(k, 1) = m.PorousOld(k, 1) = m.PorousOld_2(k, 1) = 1.0f;
    }
  }

  // Variable i current, as the solve sequence makes it, with its phase's cell list.
  void make(i32 i) {
    c.solve.iCurPHI = i;
    c.solve.CurPHI = &c.cas.PhiINFO(i);
    hc::uskSetPhaseCellList(c.ugrid, c.solve.CurPHI->Phase);
    hc::uskSetPhaseFaceList(c.ugrid, c.solve.CurPHI->Phase);
  }

  // The assembly of variable i.
  void assemble(i32 i) {
    make(i);
    hc::uskPrepareFVE(c);
  }

  // The linear solve of the assembled system by KIVA into clFCOR to tol of its start residual.
  void solve(double tol = 1e-15) {
    const hc::UskGrid& g = grid();
    std::fill(FCOR.span().begin(), FCOR.span().end(), 0.0);
    c.ules.IsParallel = c.run.IsParallel;
    if (!kiva.KIV_B.allocated()) hc::uskKIVAAlloc(c, kiva);
    hc::TPhiInfo stat;
    hc::LesCurrent cur;
    cur.acGetPHIMaxIter = [] { return 2000; };
    const hc::UskSystem s = sys();
    double ref = 0;
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      if (s.Ap(k) < 1e39) ref += std::abs(s.Rp(k));
    if (c.run.IsParallel) hc::mpSUM_8(ref);
    cur.acLESConverged = [ref, tol](double, double sum, double) { return sum < tol * ref; };
    cur.CurPHI = &stat;
    hc::uskKIVASolve(kiva, c.ules, c.ugrid, cur, 0, false);
    if (c.run.IsParallel) hc::uskReal8Exchange(c.ugrid.grid, FCOR.span());
  }

  // The solve, and the correction added.
  void solveAndCorrect() {
    solve();
    hc::uskAddCOR(c);
  }

  // Holds the cells for which held(cell, value) is true at their value (the fixed-cell rule).
  template <class F>
  void hold(i32 i, F&& held) {
    const hc::UskGrid& g = grid();
    const hc::UskSystem s = sys();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      double v = 0;
      if (!held(k, v)) continue;
      s.Ap(k) = 1e40;
      s.Rp(k) = 1e40 * (v - c.fields.usF8(k, i));
    }
  }
};

}  // namespace uskeq
