// The time grid of a serial run (zones, gap closing, look-ups, refused sections) and the grid
// listing of both grid kinds (test catalogue: text N reads "C<N>").
#include "core/case/acTimeGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

std::string unsteady(const std::string& zones) {
  return "[TIME GRID]\n" + zones + "[MAIN]\nISSTEADY,0,F\n";
}

// Steady: no zone, no section needed, a step of 1e20 and the time at 0.
TEST(AcReadTimeGrid, SteadyRunNeedsNoSection) {
  hctest::TablesCase t("[MAIN]\nISSTEADY,0,T\n");
  t.c.cur.Time = 5;
  const hctest::Ended e = hctest::run([&] { acReadTimeGrid(t.c); });
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_EQ(t.c.tgrid.NoTimeZone, 0);
  EXPECT_EQ(t.c.tgrid.dTime, 1e20f);
  EXPECT_EQ(t.c.cur.Time, 0.0);
}

// Zones [0, 1] and [2, 3], fields in any line order: the gap closes (zone 1 ends at 2), so 1.5
// lies in zone 1; the run starts at zone 1 with its step and ends with zone 2.
TEST(AcReadTimeGrid, GapClosedAndStartValues) {
  hctest::TablesCase t(
      unsteady("DTIME,2,0.5\nBEGTIME,1,0.\nENDTIME,1,1.\nDTIME,1,0.01\nSTEPTIMERES,1,0.1\n"
               "BEGTIME,2,2.\nENDTIME,2,3.\nSTEPTIMERES,2,0.25\nMODELCHANGE,2,1\n"));
  acReadTimeGrid(t.c);
  const AcTimeGrid& g = t.c.tgrid;
  ASSERT_EQ(g.NoTimeZone, 2);
  EXPECT_EQ(g.zone(1).EndTime, 2.0f);
  EXPECT_EQ(g.zone(2).ModelChange, 1);
  EXPECT_EQ(g.zone(1).ModelChange, 0);
  EXPECT_EQ(acZoneDTime(g, 1.5, -1), 0.01f);
  EXPECT_EQ(acZoneDTime(g, 2.5, -1), 0.5f);
  EXPECT_EQ(acZoneDTime(g, 3.5, -1), -1);
  EXPECT_EQ(g.dTime, 0.01f);
  EXPECT_EQ(t.c.cur.Time, 0.0);
  EXPECT_EQ(g.RunBegTime, 0.0);
  EXPECT_EQ(g.TimeNextRes, 0.0);
  EXPECT_EQ(g.RunEndTime, 3.0);
  // Before the first zone and after the last one: the end zones' intervals.
  EXPECT_EQ(acZoneStepTimeRes(g, -1.0), 0.1f);
  EXPECT_EQ(acZoneStepTimeRes(g, 1.5), 0.1f);
  EXPECT_EQ(acZoneStepTimeRes(g, 2.5), 0.25f);
  EXPECT_EQ(acZoneStepTimeRes(g, 9.0), 0.25f);
}

// Overlapping zones [0, 2] and [1, 3] stay as read; the first zone holding a time wins.
TEST(AcReadTimeGrid, OverlapKeptFirstZoneWins) {
  hctest::TablesCase t(
      unsteady("BEGTIME,1,0.\nENDTIME,1,2.\nDTIME,1,0.1\nSTEPTIMERES,1,1.\n"
               "BEGTIME,2,1.\nENDTIME,2,3.\nDTIME,2,0.2\nSTEPTIMERES,2,2.\n"));
  acReadTimeGrid(t.c);
  const AcTimeGrid& g = t.c.tgrid;
  EXPECT_EQ(g.zone(1).EndTime, 2.0f);
  EXPECT_EQ(g.zone(2).BegTime, 1.0f);
  EXPECT_EQ(acZoneDTime(g, 1.5, 0), 0.1f);
  EXPECT_EQ(acZoneStepTimeRes(g, 1.5), 1.0f);
  EXPECT_EQ(acZoneDTime(g, 2.5, 0), 0.2f);
}

// Sections that are refused; nothing is written beyond the zone table.
TEST(AcReadTimeGrid, RefusedSections) {
  std::string many;
  for (int i = 1; i <= 257; ++i) many += "BEGTIME," + std::to_string(i) + ",0.\n";
  struct Case {
    std::string zones;
    Lines console;
  };
  const Case cases[] = {
      {"DTIME,1,0.1\n", {"C1", "C97"}},
      {"BEGTIME,1,0.\nDTIME,257,0.1\n", {"C1 ,Line(KID)=     3", "C25", "dTime"}},
      {"BEGTIME,-1,0.\n", {"C1 ,Line(KID)=     2", "C25", "BegTime"}},
      {"BEGTIME,0,0.\n", {"C1 ,Line(KID)=     2", "C26", "BegTime"}},
      {many, {"C1", "C424", "TIME GRID"}},
      {"BEGTIME,1,0.\nSTEPTIMERES,2,1.\n", {"C1", "C424", "TIME GRID"}},
      {"BEGTIME,2,0.\n", {"C1", "C424", "TIME GRID"}},
      {"BEGTIME,1,0.\nBEGTIME,1,1.\n", {"C1", "C424", "TIME GRID"}},
  };
  for (const Case& k : cases) {
    hctest::TablesCase t(unsteady(k.zones));
    const hctest::Ended e = hctest::run([&] { acReadTimeGrid(t.c); });
    EXPECT_EQ(e.code, 777) << k.zones.substr(0, 40);
    EXPECT_EQ(e.console, k.console) << k.zones.substr(0, 40);
  }
}

// A case of two patches for the listings (the grid values are set by each test).
const char* kPatches = "[MAIN]\nNOPATCH,0,2\n";

void setpatches(AcCase& s) {
  TPatch& a = s.Patches(1);
  a.Name = "Lid";
  a.Type = 4;
  a.IsWall = true;
  a.ixF = 2, a.ixL = 11, a.iyF = 12, a.iyL = 12, a.izF = 1, a.izL = 1;
  a.NoCells = 10, a.NoFaces = 20;
  a.AreaTrue = 1.0f, a.AreaMesh = 0.5f;
  TPatch& b = s.Patches(2);
  b.Name = "Heater";
  b.Type = 1;
  b.IsMapCV = true;
  b.ixF = 3, b.ixL = 4, b.iyF = 5, b.iyL = 6, b.izF = 1, b.izL = 1;
  b.VolTrue = 0.25f, b.VolMesh = 0.125f;
}

// The patch volumes and areas that end both listings.
const Lines kVolumeTable = {
    "",
    " ========= C12 ========",
    " #   Name             Type     Vol(True)    Vol(Solver)  Area(True)   Area(Solver)",
    " --- ---------------- -------- ------------ ------------ ------------ ------------",
    "  1 Lid              BS(Wall)    0.000        0.000        1.000       0.5000    ",
    "  2 Heater           Volume     0.2500       0.1250        0.000        0.000    ",
};

// Structured listing: counts NX-2 (NZ 1 prints 1), the mesh kind, the box table and the volumes.
// Each line was checked by hand against its format: the labels end in a blank before 1X, and
// G12.5 writes 0 as F8.4 and 0.1 <= |x| < 1 as F8.5, each followed by four blanks.
TEST(AcListGrid, StructuredGolden) {
  for (int nz : {1, 12}) {
    hctest::TablesCase t(std::string(kPatches) + "NX,0,12\nNY,0,7\nNZ,0," + std::to_string(nz) +
                         "\n");
    setpatches(t.c.cas);
    t.c.grid.Xbeg = 0, t.c.grid.SizeX = 1, t.c.grid.Ybeg = -0.5f, t.c.grid.SizeY = 2;
    t.c.grid.Zbeg = 0, t.c.grid.SizeZ = 0.1f;
    t.c.stk.VolFlow = 0.2f, t.c.stk.glVolFlow = 0.2f;
    t.c.stk.VolSpace = 0.2f, t.c.stk.glVolSpace = 0.2f;
    const Lines got = hctest::listingOf(t, acListGrid);
    Lines want = {
        "",
        "  -------------------(C35)-------------------",
        "1. Xbeg, SizeX............=    0.0000       1.0000    ",
        "2. Ybeg, SizeY............=  -0.50000       2.0000    ",
        "3. Zbeg, SizeZ............=    0.0000      0.10000    ",
        "4. VolFlow/glVolFlow......=   0.20000      0.20000    ",
        "4. VolStruct/glVolStruct..=    0.0000       0.0000    ",
        "4. VolSpace/glVolSpace....=   0.20000      0.20000    ",
        "C7     10",
        "C8      5",
        nz == 1 ? "C9      1" : "C9     10",
        "C10",
        "",
        " ======== C6 ========",
        "  #   Name             Type     ixF  ixL  iyF  iyL  izF  izL  IsMapCV",
        " --- ---------------- --------  ---- ---- ---- ---- ---- ---- -------",
        "   1 Lid              BS(Wall)    2   11   12   12    1    1       F",
        "   2 Heater           Volume      3    4    5    6    1    1       T",
    };
    want.insert(want.end(), kVolumeTable.begin(), kVolumeTable.end());
    EXPECT_EQ(got, want) << "NZ " << nz;
  }
}

// Unstructured listing from counts set here; each line checked by hand against its format.
TEST(AcListGrid, UnstructuredGolden) {
  hctest::TablesCase t(std::string(kPatches) + "TYPEMESH,0,3\n");
  setpatches(t.c.cas);
  UskGridCounts& k = t.c.usk;
  k.NoCells = 1000, k.NoFaceALL = 3300, k.NoFaceXYZ = 3000, k.NoFaceFS = 12, k.NoFaceBS = 288;
  k.NoNodes = 1331, k.NFX = 10, k.NFY = 10, k.NFZ = 10, k.MaxLevel = 2;
  k.IsPOOR_MESH_TGS = true, k.NoPOOR_FACES = 7;
  k.VolFlow = 1, k.glVolFlow = 2, k.VolSpace = 1, k.glVolSpace = 2;
  const Lines got = hctest::listingOf(t, acListGrid);
  Lines want = {
      "",
      "  -------------------(C35)-------------------",
      "1. Xbeg, SizeX............=    0.0000       0.0000    ",
      "2. Ybeg, SizeY............=    0.0000       0.0000    ",
      "3. Zbeg, SizeZ............=    0.0000       0.0000    ",
      "4. VolFlow/glVolFlow......=    1.0000       2.0000    ",
      "4. VolStruct/glVolStruct..=    0.0000       0.0000    ",
      "4. VolSpace/glVolSpace....=    1.0000       2.0000    ",
      "4. No. CELLS..............=        1000",
      "5. No. Faces..............=        3300",
      "5. No. XYZ Faces..........=        3000",
      "7. No. FS Faces...........=          12",
      "6. No. BS Faces...........=         288",
      "7. No. Nodes..............=        1331",
      "8. Fine NX,NY,NZ..........=      10    10    10",
      "9. Max Level..............=     2",
      "10. IsPOOR_MESH...........=     F",
      "10. IsPOOR_MESH_TGS.......=     T",
      "11. NoPOOR_FACES..........=           7",
      "",
      " ======== C6 ========",
      "  #   Name             Type     NoCells     NoFaces",
      " --- ---------------- --------  ---------- ----------",
      "   1 Lid              BS(Wall)         10         20",
      "   2 Heater           Volume            0          0",
  };
  want.insert(want.end(), kVolumeTable.begin(), kVolumeTable.end());
  EXPECT_EQ(got, want);
}

}  // namespace
