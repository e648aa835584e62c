// The structured test block of the iterator tests, serial or split over the run's processes,
// with a field table of n variables and the three gradient arrays over the held CVs.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "core/base/acContext.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/hctest.h"

namespace stkitertest {

using Visit = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // ix, iy, iz

struct Block {
  hc::HcContext c;
  // run null: serial.
  explicit Block(const hc::MgStructSpec& sp, const hc::NtRun* run = nullptr,
                 std::int32_t NoPHI = 1) {
    if (run) c.run = *run;
    hctest::setup(c);
    hc::mgStructBox(c, sp);
    const hc::StkGridState& s = c.stk;
    const std::array<std::int32_t, 3> lo{s.R[0].IDF, s.R[1].IDF, s.R[2].IDF};
    const std::array<std::int32_t, 3> hi{s.R[0].IDL, s.R[1].IDL, s.R[2].IDL};
    hc::StkTable4<double>& F8 = c.fields.F8;
    F8 = hc::stkTable4<double>(lo, hi, NoPHI);
    c.views.F8 = F8.view();
    for (cf::Array3<double>* g : {&c.marr.s.Grad_X, &c.marr.s.Grad_Y, &c.marr.s.Grad_Z})
      *g = cf::Array3<double>(lo, hi, -7.0);
  }
  hc::StkGridState& s() { return c.stk; }
  // Field iphi at every held CV from f(x, y, z) at the CV centres.
  template <class F>
  void field(std::int32_t iphi, F f) {
    const hc::StkArray3<double> a = c.views.F8.column(iphi);
    const hc::StkGridState& g = c.stk;
    for (std::int32_t iz = a.lo[2]; iz <= a.hi[2]; ++iz)
      for (std::int32_t iy = a.lo[1]; iy <= a.hi[1]; ++iy)
        for (std::int32_t ix = a.lo[0]; ix <= a.hi[0]; ++ix)
          a(ix, iy, iz) = f(double{g.g.x(ix)}, double{g.g.y(iy)}, double{g.g.z(iz)});
  }
};

// Every held CV of array a (any array addressed by ix, iy, iz) from f(ix, iy, iz).
template <class A, class F>
void fillHeld(A& a, const hc::StkGridState& s, F f) {
  for (std::int32_t iz = s.R[2].IDF; iz <= s.R[2].IDL; ++iz)
    for (std::int32_t iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
      for (std::int32_t ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) a(ix, iy, iz) = f(ix, iy, iz);
}

// Whether this process calculates the CV.
inline bool calculates(const hc::StkGridState& s, std::int32_t ix, std::int32_t iy,
                       std::int32_t iz) {
  return ix >= s.R[0].ISF && ix <= s.R[0].ISL && iy >= s.R[1].ISF && iy <= s.R[1].ISL &&
         iz >= s.R[2].ISF && iz <= s.R[2].ISL;
}

// The block the split tests cut over the ranks: 6 x 5 x 4 calculated CVs of unequal widths with
// a structure CV.
inline hc::MgStructSpec splitSpec() {
  hc::MgStructSpec sp;
  sp.calc = {6, 5, 4};
  sp.width = {0.5f, 0.25f, 1.0f};
  sp.solid = {{4, 3, 2}, {4, 3, 2}};
  return sp;
}

}  // namespace stkitertest
