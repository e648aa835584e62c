// Plane Poiseuille flow on the octree grid: a 2-D channel of height h and length 8h between two
// walls, 32 cells across, its ends at two pressures (the inlet a fixed pressure, the outlet a
// static pressure), compiled by casebuild and solved by the run loop in this process. At Re about
// 10 the profile has formed within half a height of the inlet, so in the second half of the channel
// u = 6U(y/h)(1 - y/h) with U the mean velocity, and the pressure falls along X by 12μU/h² per unit
// length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "core/runtests/sandbox.h"
#include "core/runtests/uskchannel.h"
#include "core/runtests/uskrun.h"

namespace {

using namespace runtest;
using namespace runtest::channel;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// In the second half UGX lies within 0.015 U of the parabola at every cell, U the mean velocity
// of the mass flux through the last inner cross-section (one finest cell before the outlet);
// PF of every cell between x = 4h and 6h lies above that of the cell 2h further along by
// 12μU·2h/h², within 1%.
TEST(UskChannelRun, PoiseuilleProfileAndPressureDrop) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const Grid& grid : kGrids) {
    SCOPED_TRACE(grid.name);
    Sandbox box(std::string("uskchannel_") + grid.name);
    box.file("channel.k", channelCase(grid));
    ASSERT_EQ(box.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"channel.kid"};
    runUnstructuredHere(c);
    EXPECT_FALSE(c.err.ErrorFlag);
    EXPECT_LT(c.loop.iSweep, 3000);
    const hc::UskGrid& g = c.ugrid.grid;
    const hc::AcPhiIndex& x = c.cas.PhiIdx;
    const double xs = kL - kL / (grid.nx << grid.level);
    double mass = 0;
    int across = 0;
    for (hc::i32 f = 1; f <= g.IFXYZ_P; ++f)
      if ((g.facexyz(f).flags & hc::kUskFaceX) != 0 &&
          std::abs(g.facexyz(f).Centre[0] - xs) < 1e-4) {
        mass += c.uskWork.fcMflow(f, 1);
        ++across;
      }
    EXPECT_EQ(across, 32);
    const double U = std::abs(mass) / (kH * kDepth);
    EXPECT_NEAR(U, 1.0, 0.05);
    std::map<std::pair<float, float>, double> pf;
    for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const hc::UskVec3& p = g.cells(k).Centre;
      pf[{p[0], p[1]}] = c.fields.usF8(k, x.IPF);
      if (p[0] < kL / 2) continue;
      const double y = p[1] / kH;
      EXPECT_NEAR(c.fields.usF8(k, x.IUGX), 6 * U * y * (1 - y), 0.015 * U)
          << "cell at " << p[0] << ", " << p[1];
    }
    const double dx = 2 * kH, want = 12 * kMu * U * dx / (kH * kH);
    int pairs = 0;
    for (const auto& [at, p] : pf) {
      if (at.first < kL / 2 || at.first >= kL / 2 + dx) continue;
      const auto far = pf.find({at.first + static_cast<float>(dx), at.second});
      if (far == pf.end()) continue;
      EXPECT_NEAR(p - far->second, want, 0.01 * want)
          << "cell at " << at.first << ", " << at.second;
      ++pairs;
    }
    EXPECT_GT(pairs, 0);
  }
}

}  // namespace
