// The companion files of an unstructured restart file on every rank (CTest runs them on 1, 2, 3
// and 4 ranks): the split box writes the serial box's gradient and old-level files, and a
// restart under another cell numbering puts the previous levels back on their own cells, halo
// cells included, on every process.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/output/acResults.h"
#include "core/output/uskKCP.h"
#include "core/testing/cordfile.h"
#include "core/testing/uskoutbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;

bool root() {
  return mpitest::run().MyID == 0;
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The restart file box.kcp with its gradient and old-level files, written by the run of the
// given processes under the numbering `order` of its .cord.
void writeRestart(uskout::OldLevels& t, const std::vector<i32>& order) {
  t.fill();
  for (i32 i = 1; i <= 2; ++i)
    for (i32 d = 1; d <= 3; ++d)
      for (i32 k = t.b.grid().IsCVF; k <= t.b.grid().IsCVL; ++k)
        t.c.fields.clgrad(d, k, i) = 100.0 * i + 10.0 * d + 0.5 * k;
  t.c.cas.SpeDat.l = {{"SaveGrad"}, {true}};
  if (root()) usktest::writeCord(t.path("box.cord"), order);
  hc::acWriteKCP(t.c);
}

TEST(UskCompanions, SplitRunWritesTheSerialFilesAndRestartsOnEveryCell) {
  std::string grad, old;
  std::vector<i32> A;
  if (root()) {
    uskout::OldLevels s(true);
    A = usktest::shuffled(s.N, 7);
    writeRestart(s, A);
    grad = bytes(s.path("box.kcpgrad"));
    old = bytes(s.path("box.kcp00"));
  }
  uskout::OldLevels t(true, &mpitest::run());
  A = usktest::shuffled(t.N, 7);
  const std::vector<i32> B = usktest::shuffled(t.N, 11);
  writeRestart(t, A);
  if (root()) {
    EXPECT_FALSE(grad.empty());
    EXPECT_TRUE(bytes(t.path("box.kcpgrad")) == grad);
    EXPECT_TRUE(bytes(t.path("box.kcp00")) == old);
    usktest::writeCord(t.path("box.cord"), B);
  }
  t.clear();
  t.c.cas.Start = hc::StartKind::FromRestart;
  const hctest::Ended e = hctest::run([&] { hc::acReadRestart(t.c); });
  EXPECT_EQ(e.code, INT_MIN);
  t.expectRestored(A, B);
}

// An old-level file of another variable count: message 4 from process 0 alone, no old level on
// any process.
TEST(UskCompanions, UnfitOldLevelFileOnEveryProcess) {
  uskout::OldLevels t(false, &mpitest::run());
  if (root()) t.d.write("box.kcp00", "$KCP-OLD2$$$");
  t.c.cas.Start = hc::StartKind::FromRestart;
  t.c.loop.set.IsTimeRestart = true;
  const hctest::Ended e = hctest::run([&] { hc::uskReadKCPOld(t.c); });
  EXPECT_EQ(e.console, root() ? std::vector<std::string>{"C4 :" + t.path("box.kcp00")}
                              : std::vector<std::string>{});
  EXPECT_FALSE(t.c.loop.set.IsTimeRestart);
}

}  // namespace
