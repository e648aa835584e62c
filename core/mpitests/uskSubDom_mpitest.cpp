// The sub-domain file of the unstructured grid read on every rank (CTest runs it on 1, 2, 3 and
// 4 ranks): casebuild's split of the octree cavity into as many sub-domains as processes, the
// files it refuses, and the block the parallel information file gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/uskSubDom.h"
#include "core/minigrid/mpitests/stopall.h"
#include "core/testing/hctest.h"
#include "core/testing/uskcavity.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using Ranges = std::array<i32, 13>;

i32 P() {
  return mpitest::run().NoProc;
}
i32 me() {
  return mpitest::run().MyID;
}

// IsCVF, IsCVL, IhCVF, IhCVL, IpCVF, IpCVL, IFXYZ_L, IFXYZ_P, first halo face, IFBS_L, NoSubNB
// and the two cell offsets.
Ranges ranges(const UskGrid& g) {
  return {g.IsCVF,   g.IsCVL,   g.IhCVF,  g.IhCVL,   g.IpCVF,          g.IpCVL,        g.IFXYZ_L,
          g.IFXYZ_P, g.IFXYZ_H, g.IFBS_L, g.NoSubNB, g.ExchCellOffset, g.CSRCellOffset};
}

// The ranges a sub-domain record gives its process.
Ranges ranges(const cf::SubDomRec& r) {
  const i32 last = r.IDCL + r.NoCellHALO;
  return {r.IDCF,          r.IDCL,     r.IDCL + 1,   last,
          r.IDCF,          last,       r.NoFaceXYZ,  r.NoFaceXYZ + r.NoFaceHALO,
          r.NoFaceXYZ + 1, r.NoFaceBS, r.NoSubDomNB, r.IDCF - 1,
          r.IDCF - 1};
}

TEST(UskReadSubDomInfo, EachRankTakesItsRangesOfCasebuildsSplit) {
  ASSERT_EQ(usktest::cavity().rc, 2);
  HcContext c;
  usktest::openCavity(c);
  const UskGrid& g = c.ugrid.grid;
  const cf::KidMain& m = c.cas.Main;
  if (P() == 1) {
    uskSetSerialRanges(c);
    EXPECT_EQ(ranges(g), (Ranges{1, m.NoCELLS, 0, 0, 1, m.NoCELLS, m.NoFaceXYZ, m.NoFaceXYZ, 0,
                                 m.NoFaceBS, 0, 0, 0}));
    return;
  }
  uskReadSubDomInfo(c);
  ASSERT_FALSE(c.err.ErrorFlag);
  const std::vector<cf::SubDomRec> t = usktest::cavityRecords();
  ASSERT_EQ(static_cast<i32>(t.size()), P());
  EXPECT_EQ(ranges(g), ranges(t[static_cast<std::size_t>(me())]));
  i32 most = 0;
  for (i32 p = 0; p < P(); ++p) {
    const cf::SubDomRec& r = t[static_cast<std::size_t>(p)];
    EXPECT_EQ(g.ussubdominfo(p), r) << "record of process " << p;
    most = std::max(most, r.NoFaceXYZ + r.NoFaceHALO);
  }
  EXPECT_EQ(g.MaxFaceXYZ, most);
  EXPECT_EQ(c.uskr.IpCVL, g.IpCVL);
  EXPECT_EQ(c.uskr.IFXYZ_P, g.IFXYZ_P);
  EXPECT_EQ(c.uskr.IsGlobalHolder, me() == 0);
  EXPECT_FALSE(c.units.isOpen(kLuPartition));
}

// The records of a grid of 40 cells cut into P equal parts.
std::vector<cf::SubDomRec> records() {
  std::vector<cf::SubDomRec> t(static_cast<std::size_t>(P()));
  i32 first = 1;
  for (i32 p = 0; p < P(); ++p) {
    cf::SubDomRec& r = t[static_cast<std::size_t>(p)];
    r.IDCF = first;
    r.IDCL = 40 * (p + 1) / P();
    r.NoFaceXYZ = 5;
    r.NoFaceBS = 6;
    r.NoCellHALO = 4;
    r.NoFaceHALO = 3;
    r.NoSubDomNB = 1;
    first = r.IDCL + 1;
  }
  return t;
}

// Reads the sub-domain file `upar` (process 0 writes it beside a compiled case of 40 cells of
// the run's P sub-domains, `infopar` asking for the parallel information file) and returns the
// stop code (INT_MIN when it returned).
int readUpar(HcContext& c, const std::string& upar, bool infopar = false) {
  kvtest::TempDir d;
  std::string kid;
  if (me() == 0) {
    kid = d.write("case.kid", "[PARALL]\nNOSUBDOMUS,0," + std::to_string(P()) +
                                  "\n[MAIN]\nTYPEMESH,0,3\nNOCELLS,0,40\n" +
                                  (infopar ? "ISPARINFO,0,T\n" : ""));
    c.main.CaseBase = d.root() + "case";
    if (!upar.empty()) d.write("case.upar", upar);
  }
  hctest::readMainOn(c, mpitest::run(), kid);
  return stoptest::stopCode(c, [&] { uskReadSubDomInfo(c); });
}

std::string file(const std::vector<cf::SubDomRec>& t, const std::string& kind = "$T$PAR$3.01$") {
  std::string s = kind + "\n";
  for (const cf::SubDomRec& r : t) s += cf::uparLine(r) + "\n";
  return s;
}

TEST(UskReadSubDomInfo, RefusesAFileThatDoesNotFitTheCase) {
  if (P() == 1) return;  // read in a parallel run only
  const std::string last = std::to_string(P() + 1);
  const struct {
    const char* what;
    std::function<void(std::vector<cf::SubDomRec>&)> change;
    std::string line;  // the third part of the error
  } cases[] = {
      {"a gap", [](auto& t) { ++t[1].IDCF; }, "line 3: IDCF=" + std::to_string(40 / P() + 2)},
      {"an overlap", [](auto& t) { --t[1].IDCF; }, "line 3: IDCF=" + std::to_string(40 / P())},
      {"past NoCELLS", [](auto& t) { t.back().IDCL = 41; }, "line " + last + ": IDCL=41"},
      {"short of NoCELLS", [](auto& t) { t.back().IDCL = 39; }, "line " + last + ": IDCL=39"},
      {"a negative count", [](auto& t) { t[0].NoFaceBS = -1; }, "line 2: NoFaceBS=-1"},
      {"fewer halo cells than halo faces", [](auto& t) { t[0].NoCellHALO = 2; },
       "line 2: NoCellHALO=2"},
      {"as many neighbours as processes", [](auto& t) { t.back().NoSubDomNB = P(); },
       "line " + last + ": NoSubDomNB=" + std::to_string(P())},
  };
  for (const auto& k : cases) {
    std::vector<cf::SubDomRec> t = records();
    k.change(t);
    HcContext c;
    const int code = readUpar(c, file(t));
    stoptest::expectErrorStop(code, c, {"C108", c.main.CaseBase + ".upar", k.line});
    EXPECT_FALSE(c.ugrid.grid.IsCVL > 0) << k.what << ": no range is set";
  }
  // The kind record of another file.
  {
    HcContext c;
    const int code = readUpar(c, file(records(), "$T$KGR$3.01$"));
    stoptest::expectErrorStop(code, c, {"C108 usSubDomInfo"});
  }
  // A missing file, and a file with fewer records than processes.
  {
    HcContext c;
    const int code = readUpar(c, "");
    stoptest::expectErrorStop(code, c, {"C21", c.main.CaseBase + ".upar"});
  }
  {
    std::vector<cf::SubDomRec> t = records();
    t.pop_back();
    HcContext c;
    const int code = readUpar(c, file(t));
    stoptest::expectErrorStop(code, c, {"C27 CHAR", "LUREF=12"});
  }
  // A good file: every record, blank lines after them.
  {
    HcContext c;
    const int code = readUpar(c, file(records()) + "\n  \n");
    EXPECT_EQ(code, INT_MIN);
    EXPECT_EQ(c.ugrid.grid.ussubdominfo(P() - 1).IDCL, 40);
  }
  // Text after the last record: the file is not the one the split wrote.
  {
    HcContext c;
    const int code = readUpar(c, file(records()) + "\ngarbage\n");
    stoptest::expectErrorStop(
        code, c,
        {"C108", c.main.CaseBase + ".upar",
         "line " + std::to_string(P() + 3) + ": text after the last sub-domain"});
  }
}

// The block of the parallel information file on two processes, against the block gfortran's
// list-directed writes give for the same labels and values.
TEST(UskReadSubDomInfo, SubDomainBlockOfTheParallelInformationFile) {
  if (P() != 2) return;
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / "usk_infopar";
  fs::create_directories(dir);
  std::vector<cf::SubDomRec> t(2);
  t[0] = {17, 1, 17, 20, 30, 6, 5, 1};
  t[1] = {23, 18, 40, 16, 25, 5, 5, 1};
  HcContext c;
  {
    hctest::InFolder here(dir);
    const int code = readUpar(c, file(t), true);
    EXPECT_EQ(code, INT_MIN);
    acCloseAllUnits(c.units);
  }
  const std::string name = "INFOPAR.P00" + std::to_string(me());
  EXPECT_EQ(hctest::readlines(dir / name),
            hctest::readlines(std::string(KV_TESTDATA) + "/hydro/" + name + ".golden"));
}

}  // namespace
