// The special data, user data, materials, model settings and grid head in a parallel run: every
// process holds what a serial run of the same case holds. CTest runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acProps.h"
#include "core/case/acSpeData.h"
#include "core/equation/acModel.h"
#include "core/grid/acGrid.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

std::string hydro(const std::string& name) {
  return (fs::path(KV_TESTDATA) / "hydro" / name).string();
}

// Reads the fixture as the start-up does, on every process of the run (serially: run is the
// serial one), up to the prepared materials; the PHI variables are given by name.
Lines readcase(const NtRun& run, const std::string& fixture) {
  kvtest::TempDir d;
  HcContext c;
  c.run = run;
  hctest::setup(c);
  if (c.run.MyID == 0) {
    c.main.CaseBase = d.root() + "case";
    fs::copy_file(hydro(fixture), d.path() / "case.kid");
    acKidOpen(c, d.root() + "case.kid");
  }
  acReadMain(c);
  acAllocCaseTables(c);
  acReadMaterials(c);
  acReadUserData(c);
  for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i)
    c.cas.PhiINFO(i).Name = Lines{"C1", "TG", "C3", "VOF"}.at(static_cast<std::size_t>(i - 1));
  acReadModel(c);
  acPrepareMaterials(c);
  Lines out = hctest::speLines(c.cas);
  for (const Lines& more : {hctest::materialLines(c.cas), hctest::modelLines(c.model)})
    out.insert(out.end(), more.begin(), more.end());
  acCloseAllUnits(c.units);
  return out;
}

std::string joined(const Lines& l) {
  std::string s;
  for (const std::string& x : l) s += x + "\n";
  return s;
}

// Every table of the two fixtures is the same on every process as in a serial run; process 0's
// text reaches the others to be compared.
TEST(CaseModelParallel, TablesAsInASerialRun) {
  const NtRun& run = mpitest::run();
  for (const char* fixture : {"spedata.kid", "materials.kid"}) {
    const std::string mine = joined(readcase(run, fixture));
    const std::string serial = joined(readcase(NtRun{}, fixture));
    EXPECT_EQ(mine, serial) << fixture << " process " << run.MyID;
    std::string first = mine;
    acBcastString(run, first);
    EXPECT_EQ(mine, first) << fixture << " process " << run.MyID;
    EXPECT_GT(mine.size(), 1000u);
  }
}

// Every process holds the version and the box of the head, in both forms of the file.
TEST(CaseModelParallel, GridHeadOnEveryProcess) {
  const NtRun& run = mpitest::run();
  for (const char* fixture : {"grid.kgr", "grid_bin.kgr"}) {
    kvtest::TempDir d;
    HcContext c;
    c.run = run;
    hctest::setup(c);
    if (run.MyID == 0) {
      c.main.CaseBase = d.root() + "case";
      d.write("case.kid", "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0,10\nNY,0,10\nISBINFORMAT,0,F\n");
      fs::copy_file(hydro(fixture), d.path() / "case.kgr");
      acKidOpen(c, d.root() + "case.kid");
    }
    acReadMain(c);
    acOpenGridFile(c);
    acCloseGridFile(c);
    const AcGridHead& g = c.grid;
    EXPECT_EQ(g.GridVersion, 211) << fixture << " process " << run.MyID;
    EXPECT_EQ((std::array<float, 6>{g.Xbeg, g.SizeX, g.Ybeg, g.SizeY, g.Zbeg, g.SizeZ}),
              (std::array<float, 6>{-0.5f, 2.0f, 0.0f, 1.0f, 0.25f, 0.125f}))
        << fixture << " process " << run.MyID;
    EXPECT_FALSE(c.units.isOpen(kLuGrid));
    acCloseAllUnits(c.units);
  }
}

}  // namespace
