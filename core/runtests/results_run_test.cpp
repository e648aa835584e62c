// Results and restart files of whole runs: the example cavity compiled by casebuild and run by
// hydrocore, serially and on 2 processes. A steady run leaves cavity0.krs and cavity.kcp; a
// run that starts from a results file (StartMode 2) or from the restart file (StartMode 3)
// starts from the saved fields, the latter also from the saved time and counters; a start
// file of another grid stops the run with its message. The variables start from the
// initial values of the K-file ("Init") and, as none is solved (kFrozen), keep them, so the
// restored fields show in the files the restarted run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "casefile/krs.h"
#include "casefile/testing/vtkread.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

// A steady run writes the final results file and, with StepOutCP at its default, the restart
// file; both hold the same header (time 0, SaveCount 0) and the same cell values, and the
// file has the same bytes whatever the number of processes. The text form holds the same
// header and values.
TEST(ResultsRun, SteadyRunLeavesFinalResultsAndRestartFile) {
  std::string serial;
  Krs binary;
  for (const int ranks : {0, 2, 4, -1}) {  // -1: serial, text form
    const bool text = ranks < 0;
    Sandbox s("steady" + std::to_string(ranks));
    compileCavity(s, {kFrozen, kInitMoving}, text ? "IsBinFormat = F\n" : "");
    const Ran r = runCavity(s, std::max(ranks, 0));
    ASSERT_EQ(r.status, 0) << ranks;
    const Krs k = readKrs(s.work() / "cavity0.krs");
    EXPECT_EQ(k.h.Kind, text ? "$T$KRS$3.01$" : "$B$KRS$3.01$");
    EXPECT_EQ(k.h.TimeText, "  0.0000    ");
    // TypeMesh 1, cells, 42 x 42 x 1 CVs (boundary CVs included), 3 PHI variables, no user
    // variables or scalars, 8 flow-development values, iTIME 0, SaveCount 0.
    EXPECT_EQ(cf::krsHeadItems(k.h.Head),
              (std::array<std::int32_t, 13>{1, 1, 42, 42, 1, 0, 0, 3, 0, 0, 8, 0, 0}));
    ASSERT_EQ(k.vars.size(), 3u);
    // UGX (variable 2) starts at 0.25 inside the cavity: CV (2, 2, 1), 0-based.
    ASSERT_EQ(k.vars[1].size(), 42u * 42u);
    EXPECT_EQ(k.vars[1][1 + 42 * 1], 0.25f);
    const std::string krs = bytes(s.work() / "cavity0.krs");
    EXPECT_EQ(krs, bytes(s.work() / "cavity.kcp")) << ranks;
    if (ranks == 0) {
      serial = krs;
      binary = k;
    }
    if (text) {
      EXPECT_EQ(k.vars, binary.vars);
      EXPECT_EQ(k.h.Relax, binary.h.Relax);
    } else {
      EXPECT_EQ(krs, serial) << "same bytes on " << ranks << " processes";
    }
  }
}

// StartMode 2 takes the fields of a results file, but neither its time nor its counters.
TEST(ResultsRun, StartFromResultsFileTakesFieldsOnly) {
  Sandbox s("from_krs");
  // The source: UGX 0.25, steps to 0.3, saves at 0.1 and 0.2.
  compileCavity(s, {kFrozen, kInitMoving, kUnsteady, timeGrid("0.25")});
  ASSERT_EQ(runCavity(s, 0).status, 0);
  const Krs source = readKrs(s.work() / "cavity2.krs");
  ASSERT_EQ(source.vars.size(), 3u);
  EXPECT_EQ(source.h.Head.SaveCount, 2);
  EXPECT_EQ(source.h.TimeText, " 0.20000    ");
  fs::copy_file(s.work() / "cavity2.krs", s.work() / "start.krs");
  // The same case from UGX 0, one step, started from the file.
  compileCavity(s, {kFrozen, kUnsteady, timeGrid("0.05")},
                "StartMode = 2\nNameStart = \"start.krs\"\n");
  for (const int ranks : {0, 2}) {
    for (const char* f : {"cavity1.krs", "cavity2.krs"}) fs::remove(s.work() / f);
    ASSERT_EQ(runCavity(s, ranks).status, 0) << ranks;
    const Krs k = readKrs(s.work() / "cavity1.krs");
    EXPECT_EQ(k.h.TimeText, " 0.10000    ") << ranks;
    EXPECT_EQ(k.h.Head.iTIME, 1) << ranks;
    EXPECT_EQ(k.h.Head.SaveCount, 1) << ranks;
    EXPECT_EQ(k.vars, source.vars) << ranks;
    EXPECT_FALSE(fs::exists(s.work() / "cavity2.krs")) << ranks;
  }
}

// StartMode 3 with a blank NameStart continues <case>.kcp: the fields, the time, the step
// counter and the save counter go on from the file.
TEST(ResultsRun, RestartContinuesTimeAndCounters) {
  Sandbox s("from_kcp");
  compileCavity(s, {kFrozen, kInitMoving, kUnsteady, timeGrid("0.25")});
  ASSERT_EQ(runCavity(s, 0).status, 0);
  const Krs cp = readKrs(s.work() / "cavity.kcp");
  EXPECT_EQ(cp.h.TimeText, " 0.30000    ");
  EXPECT_EQ(cp.h.Head.iTIME, 3);
  EXPECT_EQ(cp.h.Head.SaveCount, 2);
  EXPECT_FLOAT_EQ(cp.h.NextSaveTime, 0.4f);
  fs::copy_file(s.work() / "cavity.kcp", s.work() / "first.kcp");
  compileCavity(s, {kFrozen, kUnsteady, timeGrid("0.45")}, "StartMode = 3\n");
  for (const int ranks : {0, 2}) {
    for (const char* f : {"cavity1.krs", "cavity2.krs", "cavity3.krs"}) fs::remove(s.work() / f);
    fs::copy_file(s.work() / "first.kcp", s.work() / "cavity.kcp",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(runCavity(s, ranks).status, 0) << ranks;
    // Steps 4 and 5; the save at 0.4 is the third of the run.
    EXPECT_FALSE(fs::exists(s.work() / "cavity1.krs")) << ranks;
    const Krs k = readKrs(s.work() / "cavity3.krs");
    EXPECT_EQ(k.h.TimeText, " 0.40000    ") << ranks;
    EXPECT_EQ(k.h.Head.iTIME, 4) << ranks;
    EXPECT_EQ(k.h.Head.SaveCount, 3) << ranks;
    EXPECT_EQ(k.vars, cp.vars) << ranks;
    const Krs end = readKrs(s.work() / "cavity.kcp");
    EXPECT_EQ(end.h.Head.iTIME, 5) << ranks;
    EXPECT_EQ(end.h.Head.SaveCount, 3) << ranks;
  }
}

// With IsSaveVTKRES each save writes the VTK file of the results name beside it and adds it to
// <case>.vtk.series with its time (saves at 0.1, 0.2 and 0.4); a new run begins a new series,
// and the run on 2 processes writes the serial files. VTK's own reader reads the file whole:
// the 41 x 41 grid lines in two layers as points, the 40 x 40 CVs as cells, the variables as
// node values, the velocity vector beside its components.
TEST(ResultsRun, SavesWriteVtkFilesAndTheSeries) {
  Sandbox s("vtk");
  compileCavity(s, {kFrozen, kInitMoving, kUnsteady, timeGrid("0.45")},
                "IsSaveVTKRES = T\nIsSaveVTKbin = F\n");
  const std::string series =
      R"({"file-series-version": "1.0", "files": [{"name": "./cavity1.vtk", "time":  0.10000}, )"
      R"({"name": "./cavity2.vtk", "time":  0.20000}, )"
      R"({"name": "./cavity3.vtk", "time":  0.40000}]})";
  std::string serial;
  for (const int ranks : {0, 2}) {
    for (const char* f : {"cavity1.vtk", "cavity2.vtk", "cavity3.vtk"}) fs::remove(s.work() / f);
    ASSERT_EQ(runCavity(s, ranks).status, 0) << ranks;
    EXPECT_EQ(bytes(s.work() / "cavity.vtk.series"), series) << ranks;
    const std::string vtk = bytes(s.work() / "cavity3.vtk");
    if (ranks == 0) serial = vtk;
    EXPECT_EQ(vtk, serial) << ranks;
  }
  const vtkread::Read r = vtkread::readVtk((s.work() / "cavity3.vtk").string());
  EXPECT_EQ(r.points.size(), 41u * 41u * 2u);
  EXPECT_EQ(r.cells.size(), 40u * 40u);
  const auto& ugx = r.arrays.at("pointdata UGX");
  const auto& ugy = r.arrays.at("pointdata UGY");
  const auto& vel = r.arrays.at("pointdata G-velocity");
  ASSERT_EQ(ugx.size(), r.points.size());
  ASSERT_EQ(vel.size(), r.points.size());
  EXPECT_EQ(r.arrays.count("pointdata PF"), 1u);
  // The text form writes the vector with one digit more than the scalars.
  for (std::size_t p = 0; p < r.points.size(); ++p) {
    ASSERT_EQ(vel[p].size(), 3u);
    EXPECT_NEAR(vel[p][0], ugx[p][0], 1e-6) << p;
    EXPECT_NEAR(vel[p][1], ugy[p][0], 1e-6) << p;
    EXPECT_EQ(vel[p][2], 0.0) << p;
  }
}

// A start file of another grid (NX and NY differ: the last one is reported), or one that is
// not a results file, stops every process with the message of process 0.
TEST(ResultsRun, StartFileOfAnotherGridStops) {
  Sandbox s("other_grid");
  compileCavity(s, {kFrozen});
  ASSERT_EQ(runCavity(s, 0).status, 0);
  fs::copy_file(s.work() / "cavity0.krs", s.work() / "start.krs");
  compileCavity(s, {kFrozen, {"N = 40", "N = 20"}}, "StartMode = 2\nNameStart = \"start.krs\"\n");
  for (const int ranks : {0, 2}) {
    const Ran r = runCavity(s, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    Lines want = hctest::startBanner();
    want.push_back("C1");
    if (ranks > 0) want.push_back("MaxError =     1 ErrorProcID =     0");
    for (const char* l : {"C60", "start.krs", "Field: NY"}) want.push_back(l);
    EXPECT_EQ(r.out, want) << ranks;
  }
  compileCavity(s, {kFrozen}, "StartMode = 2\nNameStart = \"cavity.kgr\"\n");
  const Ran r = runCavity(s, 0);
  EXPECT_EQ(r.status, 9);
  Lines want = hctest::startBanner();
  for (const char* l : {"C1", "C59", "cavity.kgr"}) want.push_back(l);
  EXPECT_EQ(r.out, want);
}

}  // namespace
