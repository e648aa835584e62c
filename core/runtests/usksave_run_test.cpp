// The saves and restarts of the unstructured solver as whole runs of casebuild and hydrocore on
// the octree cavity of examples/cavityoct: the results, the cell-order map, the VTK file and
// its series, serially and on 4 processes; results that do not depend on the split; a restart
// from a compilation that numbers the cells another way; a restart from the restart file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "casefile/testing/vtkread.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcase.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";
constexpr double kLid = 0.001;

std::string slurp(const fs::path& p) {
  return hctest::slurp(p.string());
}

// The octree cavity with each (from, to) replaced once.
std::string cavity(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string k;
  for (const std::string& l :
       readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k"))
    k += l + "\n";
  for (const auto& [from, to] : edits) {
    const std::size_t at = k.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) k.replace(at, from.size(), to);
  }
  return k;
}

// casebuild (on `parts` sub-domains, 0: serial) and hydrocore (on as many processes) in the
// sandbox; hydrocore's status.
int compileAndRun(Sandbox& box, const std::string& k, int parts) {
  box.file("cavityoct.k", k);
  Lines compile = {"cavityoct.k", "-nologo", "-nogenf90"};
  if (parts > 0) compile.push_back("-p:" + std::to_string(parts));
  EXPECT_EQ(box.run(kCasebuild, compile).status, 2);
  return box
      .run(kHydrocore, parts > 0 ? Lines{"cavityoct.kid", "-p:"} : Lines{"cavityoct.kid"}, parts)
      .status;
}

// The variable records of a binary KRS file of NoPHI variables without user scalars, each of n
// values.
std::vector<std::vector<float>> records(const fs::path& file, int NoPHI, std::size_t n) {
  const std::string b = slurp(file);
  const std::size_t head = 120 + 4 * static_cast<std::size_t>(NoPHI);
  std::vector<std::vector<float>> r;
  if (b.size() < head + 4 * n * static_cast<std::size_t>(NoPHI)) return r;
  for (int i = 0; i < NoPHI; ++i) {
    std::vector<float> v(n);
    std::memcpy(v.data(), b.data() + head + 4 * n * static_cast<std::size_t>(i), 4 * n);
    r.push_back(v);
  }
  return r;
}

std::int32_t headItem(const fs::path& file, int item) {
  const std::string b = slurp(file);
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + 28 + 4 * (item - 1), 4);
  return v;
}

// A point key, the coordinates rounded to 1e-6 of the cavity's size.
std::array<long, 3> key(const std::array<double, 3>& p) {
  return {std::lround(p[0] * 1e7), std::lround(p[1] * 1e7), std::lround(p[2] * 1e7)};
}

// The centre of each cell of a VTK file: the mean of its points.
std::vector<std::array<double, 3>> centres(const vtkread::Read& r) {
  std::vector<std::array<double, 3>> c;
  for (const std::vector<int>& cell : r.cells) {
    std::array<double, 3> s{};
    for (const int p : cell)
      for (std::size_t d = 0; d < 3; ++d) s[d] += r.points[static_cast<std::size_t>(p)][d];
    for (double& x : s) x /= static_cast<double>(cell.size());
    c.push_back(s);
  }
  return c;
}

// The converged octree cavity with its VTK files, serially and on 4 processes: the final
// results, the map of the compiler's cell order beside them, the VTK file and its series. The
// VTK file holds every cell as a hexahedron and the node values of the results file; the split
// run's file holds the serial run's values at the same points.
TEST(UskSaveRun, OctreeCavitySavesItsFilesSeriallyAndOnFourProcesses) {
  const std::string k = cavity({{"IsSteady = T\n", "IsSteady = T\nIsSaveVTKRES = T\n"}});
  std::map<int, std::map<std::array<long, 3>, std::vector<double>>> byPoint;
  for (const int parts : {0, 4}) {
    SCOPED_TRACE(parts);
    Sandbox box("usksave_cavity" + std::to_string(parts));
    ASSERT_EQ(compileAndRun(box, k, parts), 0);
    for (const char* f : {"cavityoct0.krs", "cavityoct.sord", "cavityoct0.vtk",
                          "cavityoct.vtk.series", "cavityoct.kcp"})
      EXPECT_TRUE(fs::exists(box.work() / f)) << f;
    const std::int32_t NoCells = headItem(box.work() / "cavityoct0.krs", 6);
    const std::int32_t NoNodes = headItem(box.work() / "cavityoct0.krs", 7);
    EXPECT_EQ(headItem(box.work() / "cavityoct0.krs", 2), 2);  // node values
    EXPECT_EQ(fs::file_size(box.work() / "cavityoct.sord"), 16u + 4u * NoCells);
    const vtkread::Read r = vtkread::readVtk((box.work() / "cavityoct0.vtk").string());
    ASSERT_EQ(r.cells.size(), static_cast<std::size_t>(NoCells));
    EXPECT_TRUE(std::all_of(r.types.begin(), r.types.end(), [](int t) { return t == 12; }));
    ASSERT_EQ(r.points.size(), static_cast<std::size_t>(NoNodes));
    const auto rec = records(box.work() / "cavityoct0.krs", 3, static_cast<std::size_t>(NoNodes));
    ASSERT_EQ(rec.size(), 3u);
    const auto& vel = r.arrays.at("pointdata G-velocity");
    const auto& pf = r.arrays.at("pointdata PF");
    ASSERT_EQ(vel.size(), static_cast<std::size_t>(NoNodes));
    for (std::size_t n = 0; n < vel.size(); ++n) {
      EXPECT_NEAR(pf[n][0], rec[0][n], 1e-6 * (1 + std::abs(rec[0][n]))) << n;
      EXPECT_NEAR(vel[n][0], rec[1][n], 1e-6 * kLid) << n;
      EXPECT_NEAR(vel[n][1], rec[2][n], 1e-6 * kLid) << n;
      byPoint[parts][key(r.points[n])] = {vel[n][0], vel[n][1]};
    }
  }
  ASSERT_EQ(byPoint[4].size(), byPoint[0].size());
  for (const auto& [p, v] : byPoint[0]) {
    ASSERT_EQ(byPoint[4].count(p), 1u);
    for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(byPoint[4][p][j], v[j], 1e-5 * kLid);
  }
}

// Fields set at the start and never solved, on a cavity numbered along the Morton curve (a
// numbering the split does not change): the results of cell values of a serial run and of one
// on 4 processes are the same bytes, of node values the same to real32 round-off. A compilation
// that numbers the cells another way (METIS on 2 or 3 parts, or along Z serially) reads either back
// with every value on its cell: cell values as they were, node values as the mean over each
// cell's nodes.
TEST(UskSaveRun, ResultsOfAnySplitRestartOnAnotherNumbering) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"Init(\"UGX\") = 0", "Init(\"UGX\") = MyTable(X, 0, 0, 0.1, 1)\nSolved(\"UGX\") = F"},
      {"Init(\"UGY\") = 0", "Init(\"UGY\") = MyTable(Y, 0, 0, 0.1, 2)\nSolved(\"UGY\") = F"},
      {"Relax(\"PF\") = 0.1", "Relax(\"PF\") = 0.1\nSolved(\"PF\") = F"},
      {"MaxSweep = 3000", "MaxSweep = 1"},
      {"MaxLevel = 2\n", "MaxLevel = 2\nAlgoSFC = 2\n"}};
  for (const bool outcell : {true, false}) {
    SCOPED_TRACE(outcell);
    auto edits = fields;
    if (outcell)
      edits.push_back(
          {"L(\"Lid.Moving\") = Yes", "L(\"Lid.Moving\") = Yes\nL(\"KRS.OUTCELL\") = T"});
    const std::string k = cavity(edits);
    Sandbox serial("usksave_split0"), split("usksave_split4");
    ASSERT_EQ(compileAndRun(serial, k, 0), 0);
    ASSERT_EQ(compileAndRun(split, k, 4), 0);
    const fs::path s = serial.work() / "cavityoct0.krs", q = split.work() / "cavityoct0.krs";
    const std::int32_t NoCells = headItem(s, 6), NoNodes = headItem(s, 7);
    const std::size_t n = static_cast<std::size_t>(outcell ? NoCells : NoNodes);
    if (outcell) {
      EXPECT_TRUE(slurp(s) == slurp(q));
    } else {
      const auto a = records(s, 3, n), b = records(q, 3, n);
      ASSERT_EQ(a.size(), 3u);
      ASSERT_EQ(b.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(b[i][j], a[i][j], 1e-6) << i << " " << j;
    }
    // The restarts: the start file of the split run, fields zero at the start, cell values in
    // the VTK file.
    const auto start = records(q, 3, n);
    ASSERT_EQ(start.size(), 3u);
    for (const auto& [name, parts, algo] :
         {std::tuple{"usksave_metis2", 2, "1"}, std::tuple{"usksave_metis3", 3, "1"},
          std::tuple{"usksave_byz", 0, "3"}}) {
      SCOPED_TRACE(name);
      Sandbox box(name);
      const std::string kr = cavity(
          {{"Init(\"UGX\") = 0", "Init(\"UGX\") = 0\nSolved(\"UGX\") = F"},
           {"Init(\"UGY\") = 0", "Init(\"UGY\") = 0\nSolved(\"UGY\") = F"},
           {"Relax(\"PF\") = 0.1", "Relax(\"PF\") = 0.1\nSolved(\"PF\") = F"},
           {"MaxSweep = 3000", "MaxSweep = 1"},
           {"MaxLevel = 2\n", std::string("MaxLevel = 2\nAlgoSFC = ") + algo + "\n"},
           {"IsSteady = T\n",
            "IsSteady = T\nIsSaveVTKRES = T\nStartMode = 2\nNameStart = \"" + q.string() + "\"\n"},
           {"L(\"Lid.Moving\") = Yes", "L(\"Lid.Moving\") = Yes\nL(\"VTK.OUTCELL\") = T"}});
      ASSERT_EQ(compileAndRun(box, kr, parts), 0);
      const vtkread::Read r = vtkread::readVtk((box.work() / "cavityoct0.vtk").string());
      ASSERT_EQ(r.cells.size(), static_cast<std::size_t>(NoCells));
      const auto& u = r.arrays.at("celldata UGX");
      const auto& v = r.arrays.at("celldata UGY");
      const std::vector<std::array<double, 3>> at = centres(r);
      for (std::size_t c = 0; c < at.size(); ++c) {
        if (outcell) {
          EXPECT_NEAR(u[c][0], at[c][0] / 0.1, 1e-5) << c;
          EXPECT_NEAR(v[c][0], 2 * at[c][1] / 0.1, 1e-5) << c;
          continue;
        }
        double su = 0, sv = 0;
        for (const int p : r.cells[c]) {
          su += start[1][static_cast<std::size_t>(p)];
          sv += start[2][static_cast<std::size_t>(p)];
        }
        EXPECT_NEAR(u[c][0], su / 8, 1e-5) << c;
        EXPECT_NEAR(v[c][0], sv / 8, 1e-5) << c;
      }
    }
  }
}

// A run stopped after 60 sweeps with its restart file, continued from it (StartMode 3), ends
// where the run that was not stopped ends, serially and on 4 processes.
TEST(UskSaveRun, RestartFromTheRestartFileEndsWhereTheRunDoes) {
  for (const int parts : {0, 4}) {
    SCOPED_TRACE(parts);
    Sandbox whole("usksave_whole" + std::to_string(parts)),
        cut("usksave_cut" + std::to_string(parts));
    ASSERT_EQ(compileAndRun(whole, cavity({}), parts), 0);
    ASSERT_EQ(compileAndRun(cut, cavity({{"MaxSweep = 3000", "MaxSweep = 60"}}), parts), 0);
    fs::remove(cut.work() / "cavityoct0.krs");
    ASSERT_EQ(
        compileAndRun(cut, cavity({{"IsSteady = T\n", "IsSteady = T\nStartMode = 3\n"}}), parts),
        0);
    const fs::path a = whole.work() / "cavityoct0.krs", b = cut.work() / "cavityoct0.krs";
    const std::size_t n = static_cast<std::size_t>(headItem(a, 7));
    const auto ra = records(a, 3, n), rb = records(b, 3, n);
    ASSERT_EQ(ra.size(), 3u);
    ASSERT_EQ(rb.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
      for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(rb[i][j], ra[i][j], 1e-5 * kLid) << j;
  }
}

}  // namespace
