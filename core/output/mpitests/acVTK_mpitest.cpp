// The structured VTK writer and the validation outputs on several processes: the file of a
// split grid holds the bytes a serial run writes, and the validation outputs that exist for
// serial runs only write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/output/acVTK.h"
#include "core/output/acValid.h"
#include "core/output/stkVTK.h"
#include "core/testing/stkcase.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hctest::slurp;
using hctest::StkCase;
using i32 = std::int32_t;

bool root() {
  return mpitest::run().MyID == 0;
}

// A 6 x 4 x 4 inner grid (split over up to four processes) with a centred, a staggered and a
// user field whose values differ in every CV, and an empty CV.
struct Fields : StkCase {
  explicit Fields(const hc::NtRun& run)
      : StkCase({8, 6, 6}, {1, 0.5f, 2}, {0, 0, 0},
                {{"T", 0, true, 4}, {"UGX", 1, true, 4}, {"UGZ", 3, false, 4}}, {{"U1", true}}, 1,
                run) {
    auto& mat = c.stk.g.MatF;
    if (mat.lo(0) <= 3 && 3 <= mat.hi(0) && mat.lo(1) <= 4 && 4 <= mat.hi(1) && mat.lo(2) <= 2 &&
        2 <= mat.hi(2))
      mat(3, 4, 2) = 0;
    geometry();
    auto v = [](double k) {
      return [k](i32 ix, i32 iy, i32 iz) { return k * (ix + 7.0 * iy + 31.0 * iz) + 0.5; };
    };
    fill(1, v(1));
    fill(2, v(-2));
    fill(3, v(3));
    fill(1, v(0.25), true);
  }
};

TEST(StkWriteVTK, SplitGridWritesTheSerialFile) {
  // Text node values, then binary cell values.
  for (const bool outcell : {false, true}) {
    const bool binary = outcell;
    std::string serial;
    if (root()) {
      Fields s{hc::NtRun{}};
      if (outcell) s.special("VTK.OUTCELL", true);
      EXPECT_TRUE(hc::stkWriteVTK(s.c, s.path("serial.vtk"), binary));
      serial = slurp(s.path("serial.vtk"));
    }
    Fields p{mpitest::run()};
    if (outcell) p.special("VTK.OUTCELL", true);
    EXPECT_TRUE(hc::stkWriteVTK(p.c, p.path("split.vtk"), binary));
    if (root()) {
      EXPECT_FALSE(serial.empty());
      EXPECT_TRUE(slurp(p.path("split.vtk")) == serial) << "outcell " << outcell;
    }
  }
}

// The series is written by process 0 only; the other processes write nothing.
TEST(AcSaveVTK, SeriesOnProcessZero) {
  Fields p{mpitest::run()};
  p.c.main.CaseBase = p.dir.root() + "pipe";
  p.c.cur.Time = 0.1;
  hc::acSaveVTK(p.c, p.path("pipe1.vtk"), true);
  EXPECT_EQ(std::filesystem::exists(p.path("pipe.vtk.series")), root());
  EXPECT_EQ(std::filesystem::exists(p.path("pipe1.vtk")), root());
}

// The mean of every process's CVs is the mean over the whole grid.
TEST(AcValidMean, SumsOverTheProcesses) {
  double serial = 0;
  if (root()) {
    Fields s{hc::NtRun{}};
    hc::acValidMean(s.c, 1);
    serial = s.c.cas.PhiINFO(1).ValidValue;
  }
  Fields p{mpitest::run()};
  hc::acValidMean(p.c, 1);
  const double split = p.c.cas.PhiINFO(1).ValidValue;
  if (root()) {
    EXPECT_GT(serial, 100.0);
    EXPECT_NEAR(split, serial, 1e-12 * serial);
  }
}

TEST(AcValidReport, ParallelLesLabelAndNoDump) {
  Fields p{mpitest::run()};
  hctest::InFolder here(p.dir.path());
  p.c.cas.PhiINFO(1).Err = 1e-3f;
  p.c.args = {"-rep:les"};
  hc::acValidReport(p.c, "1 min", 5);
  p.c.args = {"-rep:compare"};
  hc::acValidReport(p.c, "1 min", 5);
  EXPECT_FALSE(std::filesystem::exists(p.path("kvor_7qt.result")));
  if (root()) {
    const auto lines = hctest::readlines(p.path("validate.txt"));
    ASSERT_EQ(lines.size(), 1u);
    const std::string label = "ParalSolver(" + std::to_string(mpitest::run().NoProc) + ")=";
    EXPECT_EQ(lines[0].substr(0, label.size()), label);
    EXPECT_EQ(lines[0].substr(40, 25), ", NoSweep=    5 Time=1 mi");
  } else {
    EXPECT_FALSE(std::filesystem::exists(p.path("validate.txt")));
  }
}

}  // namespace
