// The rate through the cyclic section of the unstructured drive on every rank count (CTest runs
// 1 to 4): the periodic faces of the X-periodic box stand for "CYCLE_BS_Z", and a face whose two
// cells lie on two processes, held by both, counts once, so the rate is the serial box's.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/uskDev.h"
#include "core/testing/uskeqbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using hc::i32;

// The box with the section patch over its local periodic faces, each carrying a flux made from
// its centre.
struct Section : uskeq::Box {
  explicit Section(const hc::NtRun* run) : uskeq::Box(spec(), {"UGZ"}, run) {
    c.cas.PhiIdx.IUGZ = 1;
    hc::TPatch& p = uskeq::onePatch(c.cas, "CYCLE_BS_Z", 2);
    const hc::UskGrid& g = grid();
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskFaceXYZ& r = g.facexyz(f);
      if ((r.CycFlags & hc::kUskCycAxis[0]) == 0) continue;
      p.fcLIst.push_back(f);
      Mflow(f, 1) = 1.0 + r.Centre[1] + 10.0 * r.Centre[2];
    }
    p.NoFaces = static_cast<i32>(p.fcLIst.size());
  }
  static hc::MgUnstructSpec spec() {
    hc::MgUnstructSpec sp;
    sp.periodicX = true;
    return sp;
  }
};

TEST(UskDevMpi, CyclicFacesAcrossProcessesCountOnce) {
  Section one(nullptr), par(&mpitest::run());
  float serial = 0, split = 0;
  hc::uskCalcCycleMassRate(one.c, serial);
  hc::uskCalcCycleMassRate(par.c, split);
  EXPECT_GT(serial, 0.0f);
  EXPECT_NEAR(split, serial, 1e-6 * serial);
  // The cut into two parts splits a periodic row: some of the section's faces are halo faces.
  double halo = 0;
  for (const i32 f : par.c.cas.Patches(1).fcLIst) halo += f > par.grid().IFXYZ_L ? 1 : 0;
  if (par.c.run.IsParallel) hc::mpSUM_8(halo);
  if (par.c.run.NoProc == 2) {
    EXPECT_GT(halo, 0.0);
  }
}

}  // namespace
