// The face mass fluxes on the refined, jittered minigrid box cut over the ranks: every local
// face, own or halo, gets the flux and coefficient of the same face of the serial box, and the
// correction after the pressure correction agrees as well.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/uskFluxVel.h"
#include "core/grid/uskIter.h"
#include "core/testing/uskeqbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskeq::Box;

hc::MgUnstructSpec box() {
  hc::MgUnstructSpec sp;
  sp.jitter = true;
  return sp;
}

// PF, UGX, UGY, UGZ of every local cell as smooth functions of the centre, gradients and
// diagonals from the global cell number, p' from both; then the fluxes, the correction.
void fill(Box& b) {
  hc::HcContext& c = b.c;
  hc::AcPhiIndex& x = c.cas.PhiIdx;
  x.IPF = 1;
  x.IUGX = 2;
  x.IUGY = 3;
  x.IUGZ = 4;
  b.flow(1.5f, 1e-3f);
  const hc::UskGrid& g = b.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const hc::UskVec3& p = g.cells(k).Centre;
    const i32 n = hc::mgGlobalCell(g, k);
    const double v[4] = {p[0] * p[0] + p[1], std::sin(p[0]) + p[2], std::cos(p[1]), p[0] * p[2]};
    for (i32 i = 1; i <= 4; ++i) {
      c.fields.usF8(k, i) = v[i - 1];
      for (i32 j = 1; j <= 3; ++j) c.fields.clgrad(j, k, i) = 0.01 * ((n * (i + j)) % 7);
    }
    b.APUXYZ(k, 1) = 1.0 + 0.05 * (n % 5);
    b.FCOR(k, 1) = 0.001 * n;
  }
}

TEST(UskGMassFluxMpi, EveryFaceAsInTheSerialBox) {
  Box serial(box(), {"PF", "UGX", "UGY", "UGZ"});
  fill(serial);
  hc::uskGMassFlux(serial.c, 1);
  Box part(box(), {"PF", "UGX", "UGY", "UGZ"}, &mpitest::run());
  fill(part);
  hc::uskGMassFlux(part.c, 1);
  const hc::UskGrid& g = part.grid();
  const auto global = [&](i32 f) { return g.MyFaceXYZ_ID.empty() ? f : g.MyFaceXYZ_ID(f); };
  i32 n = 0;
  hc::uskForEachPhaseFace(part.c.ugrid, 'G', [&](i32 f) {
    EXPECT_EQ(part.Mflow(f, 1), serial.Mflow(global(f), 1)) << f;
    EXPECT_EQ(part.w.fcARG(f, 1), serial.w.fcARG(global(f), 1)) << f;
    ++n;
  });
  EXPECT_EQ(n, g.IFXYZ_P);
  hc::uskGMassFlux(serial.c, 2);
  hc::uskGMassFlux(part.c, 2);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) EXPECT_EQ(part.Mflow(f, 1), serial.Mflow(global(f), 1)) << f;
}

}  // namespace
