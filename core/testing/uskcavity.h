// The octree cavity of examples/cavityoct as casebuild compiles it for the MPI tests of the
// unstructured grid: split into as many sub-domains as the run has processes (a serial run:
// no split), compiled once per test program by process 0 into a folder below the working
// folder, and read back: the compiled case opened as the start-up opens it, the sub-domain
// records and the inner faces of the grid file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/grid/uskLists.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgrids.h"
#include "fmpich/testing/mpitest.h"

namespace usktest {

using Cavity = Compiled;

// Collective: process 0 compiles the K-file text in the folder (usktest::compile), split into
// as many sub-domains as the run has processes; every process learns the base and the status.
inline Compiled compileSplit(const std::string& folder, const std::string& prefix,
                             const std::string& k, std::vector<std::string> options = {}) {
  const hc::NtRun& run = mpitest::run();
  if (run.NoProc > 1) options.push_back("-p:" + std::to_string(run.NoProc));
  Compiled c;
  if (run.MyID == 0) c = compile(folder + "_np" + std::to_string(run.NoProc), prefix, k, options);
  hc::acBcastString(run, c.base);
  hc::acBcastInt(run, c.rc);
  return c;
}

// Collective the first time: the cavity compiled once per test program.
inline const Cavity& cavity() {
  static const Cavity k = compileSplit("usk_cavity", "cavityoct", edited(cavityK(), {}));
  return k;
}

// A context of this process with the compiled cavity's [Main] read and its case tables made.
inline void openCavity(hc::HcContext& c) {
  const Cavity& k = cavity();
  c.main.CaseBase = k.base;
  hctest::readMainOn(c, mpitest::run(), k.base + ".kid");
}

// The compiled case read by this process as the start-up reads it (uskLoadGrid): serially on
// one rank, else in parallel.
inline void loadCompiled(hc::HcContext& c, const Compiled& k) {
  if (mpitest::run().NoProc == 1) {
    openSerial(c, k.base);
  } else {
    c.main.CaseBase = k.base;
    hctest::readMainOn(c, mpitest::run(), k.base + ".kid");
  }
  hc::uskLoadGrid(c);
}

// The compiled cavity read by this process with the sparse-row index of its linear systems, as
// the set-up of the linear solvers leaves it.
inline void loadCavityRows(hc::HcContext& c) {
  loadCompiled(c, cavity());
  hc::uskAddLESARRAYS(c, 1);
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
