// The porous scalars on the unstructured test box cut over 1 to 4 ranks: "_APorous.1" (the
// exchange area) and "_QPorous.1" (the heat to the solid) are sums over the own cells of every
// process, so each equals the sum the serial box gives, whichever process holds which cell. The
// model occupies the cells at x > 0, flow and structure cells alike.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/case/acCore.h"
#include "core/equation/acInitFields.h"
#include "core/equation/acUserCalc.h"
#include "core/testing/uskfields.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using namespace uskfields;

// A stub model: the exchange area 2 per unit volume (stage 8), the volumetric heat-transfer
// coefficient 0.5 (stage 12).
void stubModel(HcContext& c, std::int32_t) {
  const int s = c.fscall.Stage;
  c.fscall.Value = 0;
  c.fscall.Vec = s == 8    ? std::array<float, 3>{2.0f, 0, 0}
                 : s == 12 ? std::array<float, 3>{0.5f, 0, 0}
                           : std::array<float, 3>{};
}

bool inModel(const UskCell& c) {
  return c.Centre[0] > 0;
}

TEST(UskPorousScalarParallel, SumsEqualTheSerialBox) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  HcContext c;
  c.run = run;
  setup(c, d);
  acInitPhiFields(c);
  c.cas.Main.NoFSModel = 1;
  hctest::userKindModels(c, 1);
  acSetFSModelProc(c, 1, stubModel);
  UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    if (inModel(g.cells(cell))) g.usmodelfs(cell) = 1;

  const std::array<std::string, 2> names = {"_APorous.1", "_QPorous.1"};
  c.cas.UserScalar.e.assign(names.size(), TUserScalar{});
  c.cas.UserScalar.allocated = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TUserScalar& u = c.cas.UserScalar(static_cast<i32>(i + 1));
    u.Name = names[i];
    u.EntryCalc = 1 << kEvSave;
  }
  acCalcUserScalars(c, kEvSave);

  // The serial sums: area 2·V over the model's cells, heat 0.5·V·(TS − TG) over its flow cells.
  UskGridService serial;
  mgUnstructBox(box(), serial);
  const UskGrid& whole = serial.grid;
  double area = 0, heat = 0, count = 0;
  for (i32 cell = whole.IsCVF; cell <= whole.IsCVL; ++cell) {
    const UskCell& w = whole.cells(cell);
    if (!inModel(w)) continue;
    area += 2.0 * w.Volume;
    if (!solid(w)) heat += 0.5 * w.Volume * (phiValue(w, 1) - phiValue(w, 2));
    count += 1;
  }
  ASSERT_GT(count, 0);
  ASSERT_NE(heat, 0);
  EXPECT_NEAR(c.cas.UserScalar(1).Value, area, 1e-5 * area) << "process " << run.MyID;
  EXPECT_NEAR(c.cas.UserScalar(2).Value, heat, 1e-5 * std::abs(heat)) << "process " << run.MyID;
}

}  // namespace
