// The VTK file of a whole run against the results file of the same save: the example cavity
// compiled by casebuild and run by hydrocore, serially and on 2 processes, with the VTK values
// per cell (VTK.OUTCELL). The run starts (StartMode 2) from a results file whose every CV holds
// its own value and solves nothing (kFrozen), so a value in the wrong cell, or a face value
// taken from the wrong face, shows, and the processes write the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefile/krs.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "casefile/testing/vtkread.h"
#include "ftools/tests/kvspawn.h"

namespace {

using namespace runtest;

constexpr int N = 42;  // CVs along X and Y, boundary CVs included

// A start file of the cavity's grid and table (PF, UGX, UGY) with a distinct value in every CV.
Krs startFields() {
  Krs k;
  k.h.Head.TypeMesh = 1;
  k.h.Head.NX = N;
  k.h.Head.NY = N;
  k.h.Relax = {0.3f, 0.7f, 0.7f};
  for (int v = 0; v < 3; ++v) {
    std::vector<float> f;
    for (int iy = 1; iy <= N; ++iy)
      for (int ix = 1; ix <= N; ++ix) {
        const double d = v == 2 ? iy + (N + 1) * ix : ix + (N + 1) * iy;
        f.push_back(static_cast<float>((v == 0 ? 1e-3 : v == 1 ? 1e-6 : -1e-6) * d));
      }
    k.vars.push_back(f);
  }
  return k;
}

bool parsesAsJson(const fs::path& file) {
  const fs::path out = file.string() + ".json.out";
  return kvtest::spawnWait({"/usr/bin/python3", "-c",
                            "import json,sys; json.load(open(sys.argv[1]))", file.string()},
                           kvtest::environWithout({}), {}, out) == 0;
}

// A steady run with IsSaveVTKRES writes cavity0.vtk beside cavity0.krs and lists it in
// cavity.vtk.series. VTK's reader finds one cell per inner CV, Z outermost, X innermost; the
// centred PF of a cell is the CV's value in cavity0.krs, the velocities the mean of the values
// at the CV's two faces (a CV holds the value of its low face): to real32, the binary VTK
// holding the same real32 sums the solver forms. Two processes write the serial bytes.
TEST(VtkRun, CellDataIsTheResultsFileOfTheSameSave) {
  Sandbox s("vtk_cells");
  writeKrs(s.work() / "start.krs", startFields());
  compileCavity(
      s,
      {kFrozen,
       {"C(\"Case.Kind\") = \"cavity\"", "C(\"Case.Kind\") = \"cavity\"\nL(\"VTK.OUTCELL\") = T"}},
      "StartMode = 2\nNameStart = \"start.krs\"\nIsSaveVTKRES = T\nIsSaveVTKbin = T\n");
  std::string serial;
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    for (const char* f : {"cavity0.krs", "cavity0.vtk", "cavity.vtk.series"})
      fs::remove(s.work() / f);
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    EXPECT_EQ(
        bytes(s.work() / "cavity.vtk.series"),
        R"({"file-series-version": "1.0", "files": [{"name": "./cavity0.vtk", "time":   0.0000}]})");
    EXPECT_TRUE(parsesAsJson(s.work() / "cavity.vtk.series"));
    const std::string vtk = bytes(s.work() / "cavity0.vtk");
    if (ranks == 0) serial = vtk;
    EXPECT_EQ(vtk, serial);

    const Krs k = readKrs(s.work() / "cavity0.krs");
    ASSERT_EQ(k.vars.size(), 3u);
    const vtkread::Read r = vtkread::readVtk((s.work() / "cavity0.vtk").string());
    EXPECT_EQ(r.lines.at(0), "form BINARY");
    ASSERT_EQ(r.cells.size(), static_cast<std::size_t>((N - 2) * (N - 2)));
    EXPECT_EQ(r.points.size(), static_cast<std::size_t>((N - 1) * (N - 1) * 2));
    const auto& PF = r.arrays.at("celldata PF");
    const auto& UGX = r.arrays.at("celldata UGX");
    const auto& UGY = r.arrays.at("celldata UGY");
    ASSERT_EQ(PF.size(), r.cells.size());
    ASSERT_EQ(UGX.size(), r.cells.size());
    ASSERT_EQ(UGY.size(), r.cells.size());
    EXPECT_EQ(r.arrays.at("pointdata G-velocity").size(), r.points.size());
    // The reader's values are printed with 9 digits, which give back the real32 exactly.
    auto f32 = [](double x) { return static_cast<float>(x); };
    auto krs = [&](int v, int ix, int iy) { return k.vars[v][(ix - 1) + N * (iy - 1)]; };
    int wrong = 0, moving = 0;
    std::size_t n = 0;
    for (int iy = 2; iy <= N - 1; ++iy)
      for (int ix = 2; ix <= N - 1; ++ix, ++n) {
        const float u = 0.5f * (krs(1, ix, iy) + krs(1, ix + 1, iy));
        const float v = 0.5f * (krs(2, ix, iy) + krs(2, ix, iy + 1));
        const bool same =
            f32(PF[n].at(0)) == krs(0, ix, iy) && f32(UGX[n].at(0)) == u && f32(UGY[n].at(0)) == v;
        if (!same && ++wrong <= 3) {
          ADD_FAILURE() << "CV (" << ix << ", " << iy << "): the VTK file holds PF " << PF[n][0]
                        << " UGX " << UGX[n][0] << " UGY " << UGY[n][0] << ", the results file "
                        << krs(0, ix, iy) << " " << u << " " << v;
        }
        moving += u != 0 && v != 0 && krs(1, ix, iy) != krs(1, ix + 1, iy);
      }
    EXPECT_EQ(wrong, 0);
    // The comparison is not one of zero fields or of equal faces.
    EXPECT_GT(moving, (N - 2) * (N - 2) / 2);
  }
}

// The series of a time-dependent run lists each save; a run continued from the restart file
// (StartMode 3, here on 2 processes) adds its saves to it, a new run starts a new one. Each
// text parses as JSON.
TEST(VtkRun, ContinuedRunExtendsTheSeries) {
  Sandbox s("vtk_series");
  const std::string kOpening = R"({"file-series-version": "1.0", "files": [)";
  auto entry = [](int n, const char* time) {
    return R"({"name": "./cavity)" + std::to_string(n) + R"(.vtk", "time":  )" + time + "}";
  };
  const fs::path series = s.work() / "cavity.vtk.series";
  const struct {
    const char* end;
    const char* main;
    int ranks;
    std::string want;
  } runs[] = {
      {"0.25", "", 0, kOpening + entry(1, "0.10000") + ", " + entry(2, "0.20000") + "]}"},
      {"0.45", "StartMode = 3\n", 2,
       kOpening + entry(1, "0.10000") + ", " + entry(2, "0.20000") + ", " + entry(3, "0.40000") +
           "]}"},
      {"0.05", "", 2, kOpening + entry(1, "0.10000") + "]}"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.end);
    compileCavity(s, {kFrozen, kUnsteady, timeGrid(r.end)},
                  std::string(r.main) + "IsSaveVTKRES = T\n");
    ASSERT_EQ(runCavity(s, r.ranks).status, 0);
    EXPECT_EQ(bytes(series), r.want);
    EXPECT_TRUE(parsesAsJson(series));
  }
}

}  // namespace
