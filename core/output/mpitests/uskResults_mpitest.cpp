// The unstructured gathers, node values, variable records and VTK file on the minigrid box cut
// over the ranks: the gathered cells equal the serial ones bit for bit, gradients and node
// values to real32 round-off; the results file of cell values holds the serial file's bytes
// and a split run reads a serial file back, every value on its cell of another numbering; the
// split run's VTK file is the serial one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/testing/vtkread.h"
#include "core/base/acContext.h"
#include "core/output/acResults.h"
#include "core/output/uskResults.h"
#include "core/output/uskVTK.h"
#include "core/testing/cordfile.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcase.h"
#include "core/testing/uskgradbox.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"
#include "parall/mpReduce.h"

namespace {

using usktest::shuffled;
using usktest::writeCord;
using i32 = std::int32_t;

bool root() {
  return mpitest::run().MyID == 0;
}

// The octree box (refined octant, moved centres, a structure layer) as this run's part (run
// null: serially), with a smooth field in T, the user variable 1 and the boundary values.
struct Part {
  kvtest::TempDir dir;
  hc::HcContext c;
  explicit Part(const hc::NtRun* run) {
    if (run != nullptr) c.run = *run;
    hc::MgUnstructSpec sp;
    sp.coarse = {4, 4, 4};
    sp.jitter = true;
    sp.solid = true;
    usktest::gradBox(c, sp, {{"T", 4}, {"UGX", 4}});
    c.main.CaseBase = dir.root() + "box";
    c.cas.Main.NoPHI = 2;
    const hc::UskGrid& g = c.ugrid.grid;
    const auto f = [](const hc::UskVec3& x, double k) {
      return k * (std::sin(3.0 * x[0]) + x[1] * x[2]) + 0.5 * x[2];
    };
    for (i32 i = 1; i <= 2; ++i) {
      for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
        c.fields.usF8(k, i) = f(g.cells(k).Centre, i);
        c.fields.usF4(k, i) = static_cast<float>(f(g.cells(k).Centre, -i));
      }
      for (i32 k = 1; k <= g.IFBS_L; ++k) c.fields.usFBV(k, i) = f(g.facebs(k).Centre, i);
      c.cas.PhiINFO(i).CurMinValue = -1e30;
      c.cas.PhiINFO(i).CurMaxValue = 1e30;
    }
  }
  const hc::UskGrid& g() const { return c.ugrid.grid; }
  std::string path(const std::string& f) const { return dir.root() + f; }
};

double largest(std::span<const float> v) {
  double m = 0;
  for (const float x : v) m = std::max(m, std::abs(double{x}));
  return m;
}

TEST(UskGatherMpi, CellsGradientsAndNodesEqualTheSerialOnes) {
  Part serial(nullptr);
  Part part(&mpitest::run());
  for (const i32 kind : {hc::kUskFieldPhi, hc::kUskFieldUser})
    for (const i32 method : {1, 2}) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(method));
      for (Part* p : {&serial, &part}) {
        p->c.cas.Main.ModelCellToNodes = method;
        hc::uskVariableToNodes(p->c, 1, kind);
      }
      if (!root()) continue;
      const hc::UskGrid &s = serial.g(), &q = part.g();
      const i32 N = s.NoCells;
      EXPECT_TRUE(std::equal(s.usr4buf.begin(), s.usr4buf.begin() + N, q.usr4buf.begin()));
      double worst = 0, big = 0;
      for (i32 k = 1; k <= N; ++k)
        for (std::size_t j = 0; j < 3; ++j) {
          worst = std::max(worst, std::abs(double{s.usgradbuf(k)[j]} - q.usgradbuf(k)[j]));
          big = std::max(big, std::abs(double{s.usgradbuf(k)[j]}));
        }
      EXPECT_LE(worst, 1e-6 * big);
      const double scale = largest(s.phi_nodes.span());
      EXPECT_GT(scale, 0.1);
      for (i32 n = 1; n <= s.NoNodes; ++n)
        EXPECT_NEAR(q.phi_nodes(n), s.phi_nodes(n), 1e-6 * scale) << n;
    }
}

// Saves the two variables into box1.krs of the part's folder (process 0) by DataMode.
void save(Part& p, std::int32_t DataMode) {
  p.c.SaveCounter = 1;
  hc::acOpenResultFile(p.c, p.path("box1.krs"), DataMode, hc::acKrsRunValues(p.c));
  for (i32 i = 1; i <= 2; ++i) hc::uskWriteVariable(p.c, i, hc::kUskFieldPhi, DataMode);
  hc::acCloseResultFile(p.c);
}

// Cell values: the split run's file holds the serial file's bytes, its .sord the map of its
// .cord. Node values: equal to real32 round-off.
TEST(UskRecordsMpi, ResultsOfTheSplitRunAreTheSerialOnes) {
  for (const std::int32_t DataMode : {1, 2}) {
    SCOPED_TRACE(DataMode);
    Part serial(nullptr);
    Part part(&mpitest::run());
    const std::vector<i32> order = shuffled(serial.g().NoCells, 7);
    for (Part* p : {&serial, &part}) {
      writeCord(p->path("box.cord"), order);
      save(*p, DataMode);
    }
    if (!root()) continue;
    const std::string s = hctest::slurp(serial.path("box1.krs")),
                      q = hctest::slurp(part.path("box1.krs"));
    ASSERT_EQ(q.size(), s.size());
    EXPECT_EQ(hctest::slurp(part.path("box.sord")), hctest::slurp(serial.path("box.sord")));
    if (DataMode == 1) {
      EXPECT_TRUE(q == s);
      continue;
    }
    const std::size_t n = 2 * static_cast<std::size_t>(serial.g().NoNodes), at = s.size() - 4 * n;
    EXPECT_EQ(q.substr(0, at), s.substr(0, at));
    std::vector<float> vs(n), vq(n);
    std::memcpy(vs.data(), s.data() + at, 4 * n);
    std::memcpy(vq.data(), q.data() + at, 4 * n);
    const double scale = largest(vs);
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(vq[k], vs[k], 1e-6 * scale) << k;
  }
}

// A serial run's results read by the split run whose .cord numbers the cells another way: every
// own cell of every process, and every halo cell, holds the value of its physical cell.
TEST(UskRecordsMpi, SplitRunReadsASerialFileOfAnotherNumbering) {
  Part serial(nullptr);
  const i32 N = serial.g().NoCells;
  const std::vector<i32> oldA = shuffled(N, 7), oldB = shuffled(N, 11);
  writeCord(serial.path("box.cord"), oldA);
  save(serial, 1);
  Part part(&mpitest::run());
  if (root()) {
    std::filesystem::copy_file(serial.path("box1.krs"), part.path("box1.krs"));
    std::filesystem::copy_file(serial.path("box.sord"), part.path("box.sord"));
    writeCord(part.path("box.cord"), oldB);
  }
  part.c.cas.Start = hc::StartKind::FromResults;
  part.c.cas.Main.NameStart = part.path("box1.krs");
  for (double& v : part.c.fields.usF8.span()) v = -1;
  hc::acReadRestart(part.c);
  // The serial run's cell p is the compiler's cell oldA(p), which B numbers k.
  std::vector<i32> fromB(static_cast<std::size_t>(N) + 1);
  for (i32 k = 1; k <= N; ++k) fromB[static_cast<std::size_t>(oldB[k - 1])] = k;
  std::vector<i32> resultsOf(static_cast<std::size_t>(N) + 1);
  for (i32 p = 1; p <= N; ++p) resultsOf[static_cast<std::size_t>(fromB[oldA[p - 1]])] = p;
  const hc::UskGrid& g = part.g();
  int wrong = 0;
  for (i32 i = 1; i <= 2; ++i)
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const i32 global = hc::mgGlobalCell(g, k);
      const i32 p = resultsOf[static_cast<std::size_t>(global)];
      if (part.c.fields.usF8(k, i) != static_cast<float>(serial.c.fields.usF8(p, i))) ++wrong;
    }
  hc::mpSUM_I(wrong);
  EXPECT_EQ(wrong, 0);
}

// A split run whose start file has no .sord beside it stops on every process, process 0 with
// message 60 and the name.
TEST(UskRecordsMpi, MissingSordStopsEveryProcess) {
  Part serial(nullptr);
  writeCord(serial.path("box.cord"), shuffled(serial.g().NoCells, 7));
  save(serial, 1);
  Part part(&mpitest::run());
  if (root()) {
    std::filesystem::copy_file(serial.path("box1.krs"), part.path("box1.krs"));
    std::filesystem::copy_file(serial.path("box.cord"), part.path("box.cord"));
  }
  part.c.cas.Start = hc::StartKind::FromResults;
  part.c.cas.Main.NameStart = part.path("box1.krs");
  const hctest::Ended e = hctest::run([&] { hc::acReadRestart(part.c); });
  EXPECT_NE(e.code, INT_MIN);
  if (root()) {
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    const std::string name = " File=" + part.path("box.sord");
    EXPECT_NE(std::find(e.console.begin(), e.console.end(), name), e.console.end());
  }
}

// The split run's VTK file: the serial file's bytes with cell values; node values to real32
// round-off.
TEST(UskWriteVTKMpi, SplitRunWritesTheSerialFile) {
  for (const bool outcell : {true, false}) {
    SCOPED_TRACE(outcell);
    Part serial(nullptr);
    Part part(&mpitest::run());
    for (Part* p : {&serial, &part}) {
      if (outcell) {
        p->c.cas.SpeDat.l.names.push_back("VTK.OUTCELL");
        p->c.cas.SpeDat.l.values.push_back(true);
      }
      EXPECT_TRUE(hc::uskWriteVTK(p->c, p->path("box.vtk"), false));
    }
    if (!root()) continue;
    const std::string s = hctest::slurp(serial.path("box.vtk")),
                      q = hctest::slurp(part.path("box.vtk"));
    ASSERT_FALSE(s.empty());
    if (outcell) {
      EXPECT_TRUE(q == s);
      continue;
    }
    const vtkread::Read rs = vtkread::readVtk(serial.path("box.vtk"));
    const vtkread::Read rq = vtkread::readVtk(part.path("box.vtk"));
    EXPECT_EQ(rq.points, rs.points);
    EXPECT_EQ(rq.cells, rs.cells);
    ASSERT_EQ(rq.arrays.size(), rs.arrays.size());
    for (const auto& [name, values] : rs.arrays) {
      const auto& other = rq.arrays.at(name);
      ASSERT_EQ(other.size(), values.size()) << name;
      for (std::size_t k = 0; k < values.size(); ++k)
        for (std::size_t j = 0; j < values[k].size(); ++j)
          EXPECT_NEAR(other[k][j], values[k][j], 1e-5 * (1 + std::abs(values[k][j]))) << name;
    }
  }
}

}  // namespace
