// Variables of every phase on the unstructured test box, for the tests of the validation mean
// (serial and on several processes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace usktest {

using hc::i32;

// The refined box with its top layer solid, cells of unequal volumes; variable k of phase
// phases[k - 1], each holding the same signed value that differs from cell to cell.
struct Means {
  hc::HcContext c;
  std::vector<i32> phases{4, 5, 6, 1, 2};

  explicit Means(const hc::NtRun& run = {}) {
    c.run = run;
    hctest::setup(c);
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    hc::MgUnstructSpec sp;
    sp.solid = true;
    sp.jitter = true;
    hc::mgUnstructBox(c, sp);
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 ph : phases) {
      hc::TPhiInfo p;
      p.Name = "V";
      p.Name += static_cast<char>('0' + ph);
      p.Phase = ph;
      c.cas.PhiINFO.e.push_back(p);
    }
    c.cas.PhiINFO.allocated = true;
    cf::Array<double, 2>& f = c.fields.usF8;
    f = cf::Array<double, 2>({g.IpCVF, 1}, {g.IpCVL, static_cast<i32>(phases.size())}, 0.0);
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      for (i32 k = 1; k <= f.hi(1); ++k) f(cell, k) = value(g.cells(cell));
  }
  static double value(const hc::UskCell& cell) {
    return 0.3 - cell.Centre[0] - 2.0 * cell.Centre[2];
  }
};

}  // namespace usktest
