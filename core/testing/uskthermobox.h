// The Soret box of core/testing/stkthermobox.h on the unstructured grid: a line of kN cells of
// width 1/kN, serially or as one process's part of a cut, solved step by step by the assembly
// and KIVA.
#pragma once

#include <vector>

#include "core/base/acIO.h"
#include "core/grid/uskExchange.h"
#include "core/testing/stkthermobox.h"
#include "core/testing/uskeqbox.h"

namespace uskthermo {

using hc::i32;
using thermobox::kDT;
using thermobox::kN;
using thermobox::kT0;
using thermobox::kTD;

// The line of kN cells of width 1/kN (cross-section 1) with TG (1, linear from 0 to kDT over
// the cell centres), the species C1 and C2 (2, 3; diffusivity 1, density 1, molar masses Mc
// and Mo) and PF (4).
struct UskSoret {
  static hc::MgUnstructSpec spec(const hc::NtRun* run) {
    hc::MgUnstructSpec s = uskeq::line(kN);
    s.extent = {1.0f, 1.0f, 1.0f};
    if (run != nullptr) {
      s.NoProc = run->NoProc;
      s.MyID = run->MyID;
    }
    return s;
  }
  uskeq::Box b;
  hc::HcContext& c = b.c;
  UskSoret(float Mc, float Mo, bool withMolW2 = true, const hc::NtRun* run = nullptr)
      : b(spec(run), {"TG", "C1", "C2", "PF"}, run) {
    b.flow(1.0f, 1e-3f);
    std::vector<proprows::Prop> rows = {{1, "Dif", proprows::constant(1.0f)},
                                        {1, "MolW.C1", proprows::constant(Mc)}};
    if (withMolW2) rows.push_back({1, "MolW.C2", proprows::constant(Mo)});
    proprows::materials(c.cas, c.tools.os, {"Fluid"}, {}, rows);
    thermobox::soretCase(c);
    EXPECT_TRUE(hc::uskAllocArray(c, c.fields.reg, "fcCoFlux", b.w.fcCoFlux, 1,
                                  c.ugrid.grid.IFXYZ_P, 1, 2, 5014));
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      c.fields.usF8(k, 1) = kDT * (x(k) - x0()) / (x1() - x0());
      c.fields.usF8(k, 2) = c.fields.usF8(k, 3) = 0.5;
    }
  }
  double x(i32 k) const { return b.grid().cells(k).Centre[0]; }
  static double x0() { return 0.5 / kN; }
  static double x1() { return 1.0 - 0.5 / kN; }
  // Implicit steps of C1 with a long time step; C2 = 1 − C1 after each.
  void relax(int steps) {
    c.cas.Main.isSteady = false;
    c.tgrid.dTime = 1.0;
    for (int n = 0; n < steps; ++n) {
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k)
        c.fields.usF8OLD(k, 2) = c.fields.usF8(k, 2);
      b.assemble(2);
      b.solveAndCorrect();
      if (c.run.IsParallel) hc::uskReal8Exchange(c.ugrid.grid, c.fields.usF8.column(2));
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k)
        c.fields.usF8(k, 3) = 1.0 - c.fields.usF8(k, 2);
    }
  }
};

}  // namespace uskthermo
