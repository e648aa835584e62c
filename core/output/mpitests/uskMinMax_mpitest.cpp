// The min/max reports of the unstructured grid on every rank (CTest runs them on 1, 2, 3 and 4
// ranks): the TS table and the console lines of the split box are those of the serial box, and
// only process 0 writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/output/uskMinMax.h"
#include "core/testing/uskoutbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using Lines = std::vector<std::string>;
using uskout::Box;

// The box with a structure layer, TS and two other variables whose extremes lie on different
// processes: the TS table of three volume patches (one of them without cells) and the lines of
// the variables.
void fill(Box& b) {
  hc::HcContext& c = b.c;
  c.cas.PhiIdx.ITS = 3;
  c.cas.T0 = 20.0f;
  c.cas.PhiINFO(2).Phase = 4;
  c.cas.PhiINFO(3).Phase = 5;
  b.fill(c.fields.usF8, 1,
         [](hc::i32 k, const hc::UskVec3&) { return k % 2 ? -3.0 * k : 2.0 * k; });
  b.fill(c.fields.usF8, 2, [](hc::i32, const hc::UskVec3& x) { return x[0] - 7.0 * x[1]; });
  b.fill(c.fields.usF8, 3, [](hc::i32, const hc::UskVec3& x) { return 100.0 * x[2] + x[0]; });
  b.volumePatch("Low", 0, 0.3f);
  b.volumePatch("None", 0.26f, 0.3f);
  b.volumePatch("Top", 0.75f, 1);
  b.special("IsOutMinMaxPHI", true);
  c.loop.iTime = 1;
}

struct Reports {
  Lines table, console;
};

Reports reports(const hc::NtRun* run) {
  hc::MgUnstructSpec sp;
  sp.solid = true;
  Box b(sp, {"A", "B", "TS"}, 6, run);
  fill(b);
  Reports r;
  b.c.cas.Main.isSteady = true;
  r.table = b.listing([&] { hc::uskMinMaxTSReport(b.c); });
  b.c.cas.Main.isSteady = false;
  r.console = hctest::run([&] { hc::uskOutMinMaxPHI(b.c); }).console;
  return r;
}

TEST(UskMinMaxReports, SplitBoxReportsTheSerialValues) {
  const bool root = mpitest::run().MyID == 0;
  Reports serial;
  if (root) serial = reports(nullptr);
  const Reports split = reports(&mpitest::run());
  if (root) {
    ASSERT_EQ(serial.table.size(), 4u + 2u);
    EXPECT_EQ(split.table, serial.table);
    ASSERT_EQ(serial.console.size(), 3u);
    EXPECT_EQ(split.console, serial.console);
  } else {
    EXPECT_EQ(split.table, Lines{});
    EXPECT_EQ(split.console, Lines{});
  }
}

}  // namespace
