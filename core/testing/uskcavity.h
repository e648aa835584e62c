// The octree cavity of examples/cavityoct as casebuild compiles it for the MPI tests of the
// unstructured grid: split into as many sub-domains as the run has processes (a serial run:
// no split), compiled once per test program by process 0 into a folder below the working
// folder, and read back: the compiled case opened as the start-up opens it, the sub-domain
// records and the inner faces of the grid file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvspawn.h"

namespace usktest {

struct Cavity {
  std::string base;  // the folder and the case's name, without an extension
  int rc = -1;       // casebuild's status (2: compiled)
};

// Collective the first time: process 0 compiles, every process learns the status.
inline const Cavity& cavity() {
  static const Cavity k = [] {
    const hc::NtRun& run = mpitest::run();
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / ("usk_cavity_np" + std::to_string(run.NoProc));
    Cavity c;
    c.base = (dir / "cavityoct").string();
    std::int32_t rc = -1;
    if (run.MyID == 0) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::ifstream in(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k");
      std::ofstream(dir / "cavityoct.k")
          << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      std::vector<std::string> argv = {std::string(KV_BIN) + "/casebuild", "cavityoct.k", "-nologo",
                                       "-nogenf90"};
      if (run.NoProc > 1) argv.push_back("-p:" + std::to_string(run.NoProc));
      rc = kvtest::spawnWait(argv, kvtest::environWithout({}), dir, dir / "casebuild.txt");
    }
    hc::acBcastInt(run, rc);
    c.rc = rc;
    return c;
  }();
  return k;
}

// A context of this process with the compiled cavity's [Main] read and its case tables made.
inline void openCavity(hc::HcContext& c) {
  const Cavity& k = cavity();
  c.main.CaseBase = k.base;
  hctest::readMainOn(c, mpitest::run(), k.base + ".kid");
}

// The sub-domain records casebuild wrote.
inline std::vector<cf::SubDomRec> cavityRecords() {
  std::vector<cf::SubDomRec> t;
  EXPECT_TRUE(cf::readUpar(cavity().base + ".upar", t));
  return t;
}

// The inner faces of the cavity's grid file, in the file's order.
inline std::vector<hc::MgFace> cavityFaces() {
  os::Unit u;
  const int form = cf::kgrOpen(u, cavity().base + ".kgr");
  cf::KgrHeader h;
  cf::KgrUnstructured grid;
  EXPECT_TRUE(form != 0 && cf::readKgrHeader(u, h, form == 1) &&
              cf::readKgrUnstructured(u, h, grid, form == 1));
  std::vector<hc::MgFace> faces;
  for (const cf::KgrUsFace& f : grid.faces)
    if ((f.words[0] & 1) == 0) faces.push_back({f.ints[0], f.ints[1]});
  return faces;
}

}  // namespace usktest
