// The pressure correction of the unstructured grid on the minigrid box, for its serial and MPI
// tests: a sheet with PF, UGX and UGY, face mass fluxes and their correction factors set by
// hand from the face centres (so that every cut of the box holds the same fluxes), and PF solved by
// a user solver that runs KIVA, counting its solves and the pressure stage of each.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "core/equation/acSolvers.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskWork.h"
#include "core/testing/uskbcbox.h"
#include "core/testing/uskeqbox.h"

namespace uskpress {

using hc::i32;

struct Flow {
  uskbc::BCBox x;
  uskeq::Box& b = x.b;
  hc::HcContext& c = b.c;
  hc::UskWorkArrays& w = b.w;
  // The pressure stage of each solve; stage3: what a solve of stage 3 leaves in clFCOR instead
  // of solving (null: it solves).
  std::vector<i32> stages;
  std::function<void()> stage3;
  // Called before each solve with the system assembled (null: nothing).
  std::function<void()> onSolve;

  // An nx x ny sheet cut over the processes of run (null: serially), steady, with the
  // reference cell id (as read: every process holds it until acCheckSolvers).
  Flow(i32 nx, i32 ny, const hc::NtRun* run = nullptr, i32 id = 1)
      : Flow(uskeq::line(nx, ny), {"PF", "UGX", "UGY"}, run, id) {}
  // The same on the box of sp with PF and the velocity components of names.
  Flow(const hc::MgUnstructSpec& sp, std::initializer_list<std::string_view> names,
       const hc::NtRun* run = nullptr, i32 id = 1)
      : x(sp, names, run) {
    hc::AcPhiIndex& ix = c.cas.PhiIdx;
    ix.IPF = 1;
    ix.IUGX = 2;
    ix.IUGY = 3;
    if (names.size() > 3) ix.IUGZ = 4;
    const i32 nvar = static_cast<i32>(names.size());
    for (float& rho : c.marr.u.RhoG.span()) rho = 1.0f;
    for (float& rho : c.marr.u.RhoGold.span()) rho = 1.0f;
    for (float& rho : c.marr.u.RhoGold_2.span()) rho = 1.0f;
    // The work arrays of an unsteady run too.
    hc::uskFreeWorkArrays(c);
    w.need.isSteady = false;
    hc::uskInitWorkArrays(c, c.uskr, w, c.ules);
    hc::TPhiInfo& p = b.phi(1);
    p.LESSolver = "USER";
    p.Relax = 0.5f;
    for (i32 i = 1; i <= nvar; ++i) {
      b.phi(i).MinValue = -1e30f;
      b.phi(i).MaxValue = 1e30f;
    }
    c.solver.Set.IDCVpfZERO = id;
    hc::acRegisterSolvers(c);
    hctest::addUserCode(c, {}, [this](int mode) {
      if (mode != 3) return;
      stages.push_back(c.solve.iPressStage);
      if (onSolve) onSolve();
      if (c.solve.iPressStage == 3 && stage3) {
        stage3();
      } else {
        b.solve(1e-13);
      }
    });
    const hc::UskGrid& g = b.grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) w.clAPUXYZ(k, 1) = 2.0;
    // Fluxes of every sign and size, the same on every cut.
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskVec3& x0 = g.facexyz(f).Centre;
      w.fcMflow(f, 1) = std::sin(3.0 * x0[0] + 2.0 * x0[1] * x0[1]);
      w.fcARG(f, 1) = 1.0 + 0.1 * x0[0];
    }
    b.make(1);
    c.loop.iSweep = 1;
    c.loop.sweep.IsPLevelFree = true;
  }

  // The net mass inflow of cell k through its faces.
  double netInflow(i32 k) const {
    const hc::UskGrid& g = b.grid();
    double s = 0;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      if (g.posCell(f) == k) s += w.fcMflow(f, 1);
      if (g.negCell(f) == k) s -= w.fcMflow(f, 1);
    }
    return s;
  }

  // A fixed pressure p on the boundary faces of the side dir (as uskbc::BCBox::face) of cell
  // `cell`, where this process holds them.
  void fixedPressure(i32 cell, i32 dir, float p) {
    const i32 patch = x.patch([&](i32 f) {
      const hc::UskFaceBS& r = x.grid().facebs(f);
      return r.Cell == cell && hc::uskFaceSignedDir(r.flags) == dir;
    });
    x.conditions({{patch, 1, -4e30f, p}});
  }

  void unsteady(double dt) {
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = dt;
  }

  void speDat(const char* name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }
  void speDat(const char* name, i32 v) {
    c.cas.SpeDat.i.names.push_back(name);
    c.cas.SpeDat.i.values.push_back(v);
  }
};

}  // namespace uskpress
