// A structured block ready for the assembly of one variable: the grid of the minigrid, the work
// arrays and system views, the field tables (current and two previous levels) and the model
// arrays the assembly reads (density, viscosity, diffusivity, porosity, stAUX, gradients, CpG),
// with flow material 1 and structure material 1 and their constant properties. The test
// catalogue gives text N as "C<N>".
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/case/acVariant.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkAsm.h"
#include "core/grid/stkGrid.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/hctest.h"
#include "core/testing/stkheld.h"

namespace asmtest {

using hc::i32;

struct AsmBox {
  hc::HcContext c;

  // run null: serial.
  AsmBox(const hc::MgStructSpec& spec, const std::vector<std::string>& vars,
         const hc::NtRun* run = nullptr) {
    if (run) c.run = *run;
    hctest::setup(c);
    hc::mgStructBox(c, spec);
    hc::AcCase& s = c.cas;
    s.PhiINFO.e.assign(vars.size(), {});
    for (std::size_t i = 0; i < vars.size(); ++i) s.PhiINFO.e[i].Name = vars[i];
    s.SigmaTur.e.assign(vars.size(), {});
    for (hc::TVariant& v : s.SigmaTur.e) hc::acInitVariant(v, 1.0f);
    s.FlowMat.e = {"Fluid"};
    s.StructMat.e = {"Solid"};
    hc::StkWorkNeeds& n = c.stkWork.need;
    n.NoFMat = 1;
    n.NoSMat = c.cas.Main.NoSMat;
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    hc::AcStkModelArrays& m = c.marr.s;
    for (cf::Array3<float>* a : {&m.RhoG, &m.RhoGold, &m.RhoGold_2, &m.NuG, &m.NuTur, &m.DDifG,
                                 &m.CpG, &m.Porous, &m.PorousOld, &m.PorousOld_2})
      *a = cf::Array3<float>(c.les.IDF, c.les.IDL, 1.0f);
    for (cf::Array3<double>* a : {&m.Grad_X, &m.Grad_Y, &m.Grad_Z})
      *a = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
    table(m.stAUX, 11);
    for (hc::StkTable4<double>* t : {&c.fields.F8, &c.fields.F8OLD, &c.fields.F8OLD_2})
      stkheld::table(c, *t, static_cast<i32>(vars.size()));
    c.views.F8 = c.fields.F8.view();
    c.solver.Set.LESSolver = "KIVA";
  }

  std::int64_t held() const { return stkheld::count(c); }
  void table(hc::StkTable4R4& t, i32 cols) { stkheld::table(c, t, cols); }

  hc::TPhiInfo& var(i32 i) { return c.cas.PhiINFO(i); }

  // A constant property of flow material 1 (flow) or structure material 1.
  void property(const std::string& name, float v, bool flow = true) {
    stkheld::property(c.cas, name, v, flow);
  }

  // Variable iphi current, as the solve sequence leaves it before the assembly.
  void current(i32 iphi) {
    c.solve.iCurPHI = iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(iphi);
  }

  // The pass of variable iphi set up as stkPrepareFVE sets it before its steps.
  void arm(i32 iphi) {
    current(iphi);
    const hc::StkPhaseOf ph = hc::stkPhaseOf(var(iphi).Phase);
    c.cur.PhaseMask = ph.mask;
    c.stkAsm.PhaseMode = ph.mode;
    hc::stkSetPhaseArrays(c.stk, c.stkWork, c.les, ph.selector);
    hc::stkLESSetSolveRange(c.les, c.split, var(iphi).Ppoint);
  }

  double& phi(i32 iphi, i32 ix, i32 iy, i32 iz = 1) {
    return c.fields.F8.view().column(iphi)(ix, iy, iz);
  }
  double& old(i32 iphi, i32 ix, i32 iy, i32 iz = 1) {
    return c.fields.F8OLD.view().column(iphi)(ix, iy, iz);
  }
  double& old2(i32 iphi, i32 ix, i32 iy, i32 iz = 1) {
    return c.fields.F8OLD_2.view().column(iphi)(ix, iy, iz);
  }

  // After the assembly: CV (ix, iy, iz) holds its value (diagonal 1e30, residual 0).
  void hold(i32 ix, i32 iy, i32 iz = 1) {
    c.les.Ap(ix, iy, iz) = 1e30;
    c.les.Rp(ix, iy, iz) = 0.0;
  }

  // KIVA set up as the solver of variable iphi (maxIter iterations, no stop before them).
  void kiva(i32 iphi, i32 maxIter = 2000) {
    hc::TPhiInfo& p = var(iphi);
    p.LESSolver = "KIVA";
    p.MaxIter = maxIter;
    p.Eps = 1e-15f;
    c.solver.LESNames = {"KIVA"};
    hc::acRegisterSolvers(c);
    hc::acCheckSolvers(c);
    hc::acSetupSolvers(c, 1);
  }

  // KIVA on the assembled system, then the correction added to the calculated CVs.
  void solveAndCorrect(i32 iphi) {
    kiva(iphi);
    hc::acRunLES(c);
    for (i32 iz = c.les.SolveF[2]; iz <= c.les.SolveL[2]; ++iz)
      for (i32 iy = c.les.SolveF[1]; iy <= c.les.SolveL[1]; ++iy)
        for (i32 ix = c.les.SolveF[0]; ix <= c.les.SolveL[0]; ++ix)
          phi(iphi, ix, iy, iz) += c.les.FCOR(ix, iy, iz);
    hc::acSetupSolvers(c, 2);
  }
};

}  // namespace asmtest
