// The fan tables on 1 and 2 ranks: process 0 reads the file and every process holds its table;
// a table process 0 refuses stops every process at the collective check.
#include <gtest/gtest.h>

#include <string>

#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"
#include "omodels/omFan.h"

namespace {

using namespace hc;

struct Table {
  kvtest::TempDir d;
  HcContext c;
  FanInfo f;
  FanTable x{}, y{};
  std::int32_t n = -1;
  // The file is process 0's; the others name one that does not exist (they never read).
  explicit Table(const std::string& text) {
    c.run = mpitest::run();
    hctest::setup(c);
    f.Name = "Main            ";
    const std::string path =
        mpitest::run().MyID == 0 ? d.write("curve.txt", text) : d.root() + "none.txt";
    c.cas.SpeDat.c.names.push_back("Main.dpfile");
    c.cas.SpeDat.c.values.push_back(path);
  }
};

TEST(OmFanReadTableParallel, EveryProcessHoldsTheTableOfProcess0) {
  Table t("VOL DP\n0 100\n1 60\n2 20\n");
  EXPECT_TRUE(omFanReadTable(t.c, t.f, "dpfile", t.n, t.x, t.y));
  ASSERT_EQ(t.n, 3);
  EXPECT_EQ(t.x[1], 1.0f);
  EXPECT_EQ(t.y[0], 100.0f);
  EXPECT_EQ(t.y[2], 20.0f);
  EXPECT_EQ(t.x[3], 0.0f);
}

TEST(OmFanReadTableParallel, ATableWithoutPairsStopsEveryProcess) {
  Table t("VOL DP\n");
  bool ok = true;
  const int code = stoptest::stopCode(t.c, [&] {
    ok = omFanReadTable(t.c, t.f, "dpfile", t.n, t.x, t.y);
    acCheckErrors(t.c);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.n, 0);
  stoptest::expectErrorStop(code, t.c, {"C694"});
}

}  // namespace
