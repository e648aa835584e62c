// The grid file, the geometry file, the patch STL files, the time grid and the domain listing
// of whole compiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "ftools/tests/casebuild_run.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using cbtest::Result;
using cbtest::Sandbox;

std::string fixturetext(const std::string& name) {
  return cbtest::readbytes(fs::path(KV_TESTDATA) / "kgr" / name);
}

// The 3 x 1 x 2 fixture in both forms against the files computed by hand (testdata/kgr).
TEST(CasebuildGridFile, FixtureByteForByteInBothForms) {
  for (const bool text : {false, true}) {
    Sandbox sb(text ? "kgr_text" : "kgr_bin");
    std::string k = fixturetext("grid.k");
    if (text) k.replace(k.find("[Main]\n"), 7, "[Main]\nIsBinFormat = F\n");
    sb.file("grid.k", k);
    sb.file("grid.kgr", std::string(5000, 'x'));  // an older, longer file is replaced
    const Result r = sb.run({"grid.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 2) << text;  // the inactive volume is a warning
    EXPECT_EQ(cbtest::readbytes(sb.work() / "grid.kgr"),
              fixturetext(text ? "grid_text.kgr" : "grid.kgr"))
        << text;
    const Lines kid = cbtest::readlines(sb.work() / "grid.kid");
    EXPECT_EQ(cbtest::mainline(kid, "NOPATCH"), "NOPATCH,0,2");
    for (const char* f : {"grid.kid", "grid.kphi", "grid.kgeo"})
      EXPECT_TRUE(fs::exists(sb.work() / f)) << f;
  }
}

// A degenerate X axis: the byte rows run over Y, one per iz, and so do the flag rows; a case
// without a flow material has no MatF rows; a structure material has MatS rows.
TEST(CasebuildGridFile, OneCellAlongXAndNoFlowMaterial) {
  Sandbox sb("kgr_nx1");
  cbtest::KParts k;
  k.tail = "[YFI Grid]\nZone(1) = 2, 2, 1, 1\n[ZZ Grid]\nZone(1) = 3, 3, 1, 1\n";
  k.patches =
      "Box = Domain(8, Steel)\nHole = PATCH(Hole, 2, 0, 1, 1, 1, 1, 1)\n"
      "Skin = PATCH(Skin, 8, 0, 0, 1, 1, 1, 2, Copper)\n";
  k.properties = "PROP(\"Steel.Dens\") = 7800\nPROP(\"Copper.Dens\") = 8900\n";
  sb.file("case.k", cbtest::kfile(k));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.rc, 2);
  os::Unit u;
  ASSERT_EQ(cf::kgrOpen(u, (sb.work() / "t.kgr").string()), 1);
  cf::KgrHeader h;
  ASSERT_TRUE(cf::readKgrHeader(u, h, true));
  EXPECT_TRUE(h.flow.empty());
  EXPECT_EQ(h.structs, (std::vector<std::string>{"Steel", "Copper"}));
  cf::KgrStructured s;
  ASSERT_TRUE(cf::readKgrStructured(u, h, s, true));
  EXPECT_TRUE(s.grid.MatF.empty());
  EXPECT_EQ(s.grid.NX, 1);
  EXPECT_EQ(s.grid.NY, 4);
  EXPECT_EQ(s.grid.NZ, 5);
  // the hole (cell 1, 3, 3) is empty, the skin (Y 0..1 over Z 1..3) copper, the rest steel
  EXPECT_EQ(s.grid.MatS(1, 3, 3), 0);
  EXPECT_EQ(s.grid.MatS(1, 2, 3), 2);
  EXPECT_EQ(s.grid.MatS(1, 2, 2), 1);
  // every byte of the file is read: nothing follows the objects
  char extra = 0;
  EXPECT_FALSE(u.read_bytes(&extra, 1));
  // the objects the file holds are the active ones, NOPATCH their number
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::mainline(kid, "NOPATCH"), "NOPATCH,0," + std::to_string(s.objects.size()));
  EXPECT_EQ(cbtest::mainline(kid, "NX"), "NX,0,1");
  bool rows = false;
  for (const cf::GridObject& o : s.objects) {
    EXPECT_EQ(o.ixF, 1) << o.Name;
    EXPECT_EQ(o.ixL, 1) << o.Name;
    if (o.IsMapCV) rows = true;
  }
  EXPECT_TRUE(rows);
}

TEST(CasebuildGridFile, GridFileThatCannotBeCreatedIsMessage29) {
  Sandbox sb("kgr_folder");
  sb.file("case.k", cbtest::kfile());
  sb.file("t.kgr/keep", "");
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 8);
  ASSERT_FALSE(r.findings.empty());
  EXPECT_NE(r.findings.back().find(": C29"), std::string::npos) << r.findings.back();
}

// The records of a geometry file in file order.
std::vector<cf::KgeoRecord> kgeorecords(const fs::path& p) {
  os::Unit u;
  std::vector<cf::KgeoRecord> out;
  if (!u.open_binary(p.string(), os::OpenStatus::Old) || !cf::readKgeoHead(u)) return out;
  cf::KgeoRecord r;
  while (cf::readKgeoRecord(u, r)) out.push_back(r);
  return out;
}

std::vector<float> reals(std::initializer_list<float> v) {
  return v;
}

// Record sizes, the box-face table, the plates of DPATCH and of zero sizes, a negative size
// drawn over the record's box, a BS contour ending at -1 and a surface of triangles.
TEST(CasebuildGeometryFile, RecordsOfEveryShape) {
  Sandbox sb("kgeo_records");
  sb.file("sq.2gr", "0, 0\n1, 0\n1, 1\n0, 1\n");
  sb.file("tetra.tri",
          "0 0 0 0 1 0 1 0 0\n0 0 0 1 0 0 0 0 1\n0 0 0 0 0 1 0 1 0\n"
          "1 0 0 0 1 0 0 0 1\n");
  cbtest::KParts k;
  k.tail =
      "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 4, 4, 1, 1\n"
      "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n";
  k.patches =
      "Box = Domain(10, Water)\n"
      "Probe = PATCH(Probe, 7, 1, 1, 1, 0, 0, 0)\n"
      "Plate = PATCH(Plate, 4, 0, 1, 1, 0, 2, 2)\n"
      "Cube = PATCH(Cube, 5, 1, 2, 3, 1, 1, 0.5)\n"
      "Neg = PATCH(Neg, 5, 3, 1, 1, -1, 1, 1)\n"
      "East = DPATCH(East, 4, 1)\n"
      "Bottom = DPATCH(Bottom, 4, -3)\n"
      "Edge = PATCH(Edge, 5, 2, 2, 0, 0, 0, 1)\n"
      "Sq = 2DPATCH(Sq, 4, 1, 1, 4, 2, 2, 0, sq, 3)\n"
      "Tet = 3DPATCH(Tet, 2, 2, 2, 2, 1, 1, 1, tetra)\n";
  k.properties = "PROP(\"Water.Dens\") = 1000\n";
  sb.file("case.k", cbtest::kfile(k));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  const std::string bytes = cbtest::readbytes(sb.work() / "t.kgeo");
  // 12 + point 44 + plate 80 + box 320 + box 320 + plate 80 + plate 80 + plate 80
  // + contour 44 + 8 x 4 + triangles 32 + 36 x 4
  EXPECT_EQ(bytes.size(), 12u + 44 + 80 + 320 + 320 + 80 + 80 + 80 + (44 + 32) + (32 + 144));
  const std::vector<cf::KgeoRecord> v = kgeorecords(sb.work() / "t.kgeo");
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(std::string(bytes.substr(12, 16)), "Probe           ");
  EXPECT_EQ(v[0].kind, cf::kKgeoPoint);
  EXPECT_EQ(v[0].reals, reals({1, 1, 1}));
  // DX = 0: the X-low plate
  EXPECT_EQ(v[1].kind, cf::kKgeoQuads);
  EXPECT_EQ(v[1].N2, 1);
  EXPECT_EQ(v[1].reals, reals({0, 1, 1, 0, 1, 3, 0, 3, 3, 0, 3, 1}));
  // the box: six faces, the first X low counter-clockwise seen from outside, the last Z high
  ASSERT_EQ(v[2].reals.size(), 72u);
  EXPECT_EQ(std::vector<float>(v[2].reals.begin(), v[2].reals.begin() + 12),
            reals({1, 2, 3, 1, 2, 3.5f, 1, 3, 3.5f, 1, 3, 3}));
  EXPECT_EQ(std::vector<float>(v[2].reals.end() - 12, v[2].reals.end()),
            reals({1, 2, 3.5f, 2, 2, 3.5f, 2, 3, 3.5f, 1, 3, 3.5f}));
  // DX -1 at X0 3: drawn from 3 to 4, as its record spans
  EXPECT_EQ(std::vector<float>(v[3].reals.begin() + 12, v[3].reals.begin() + 24),
            reals({4, 1, 1, 4, 2, 1, 4, 2, 2, 4, 1, 2}));
  // DPATCH +1: the plate at X = Xbeg + SizeX; -3: the Z plate at Zbeg
  EXPECT_EQ(v[4].reals, reals({4, 0, 0, 4, 0, 4, 4, 4, 4, 4, 4, 0}));
  EXPECT_EQ(v[5].reals, reals({0, 0, 0, 0, 4, 0, 4, 4, 0, 4, 0, 0}));
  // DX = DY = 0, DZ 1: the X-low plate, its corners pairwise equal
  EXPECT_EQ(v[6].reals, reals({2, 2, 0, 2, 2, 1, 2, 2, 1, 2, 2, 0}));
  // the BS contour across Z at the top: start 4, end -1, four fitted points
  EXPECT_EQ(v[7].kind, cf::kKgeoContour);
  EXPECT_EQ(v[7].N1, 4);
  EXPECT_EQ(v[7].axis, 3);
  EXPECT_EQ(v[7].reals, reals({4, -1, 1, 1, 3, 1, 3, 3, 1, 3}));
  // the surface: four triangles fitted into the box 2..3
  EXPECT_EQ(v[8].kind, cf::kKgeoTriangles);
  EXPECT_EQ(v[8].N2, 4);
  EXPECT_EQ(std::vector<float>(v[8].reals.begin(), v[8].reals.begin() + 9),
            reals({2, 2, 2, 2, 3, 2, 3, 2, 2}));
}

// Without IsSaveStlObj no STL file; with it one per patch (a point patch's holds no facet, the
// later of two patches of one name leaves its file), and a name that is no plain file name
// gives warning 181 and no file.
TEST(CasebuildGeometryFile, PatchStlFiles) {
  const std::string patches =
      "Box = Domain(10, Water)\nProbe = PATCH(Probe, 7, 1, 1, 1, 0, 0, 0)\n"
      "T1 = PATCH(#X_Twin, 8, 0, 0, 0, 1, 1, 1, Copper)\n"
      "T2 = PATCH(#X_Twin, 8, 1, 1, 1, 0, 0, 0, Copper)\n"
      "Bad = PATCH(../up, 7, 1, 1, 1, 0, 0, 0)\n";
  for (const bool save : {false, true}) {
    Sandbox sb(save ? "stl_on" : "stl_off");
    cbtest::KParts k;
    if (save) k.main += "IsSaveStlObj = T\n";
    k.tail =
        "[XR Grid]\nZone(1) = 2, 2, 1, 1\n[YFI Grid]\nZone(1) = 2, 2, 1, 1\n"
        "[ZZ Grid]\nZone(1) = 2, 2, 1, 1\n";
    k.patches = patches;
    k.properties = "PROP(\"Water.Dens\") = 1000\nPROP(\"Copper.Dens\") = 8900\n";
    sb.file("case.k", cbtest::kfile(k));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    EXPECT_EQ(fs::exists(sb.work() / "t_Probe.stl"), save);
    EXPECT_FALSE(fs::exists(sb.root() / "up.stl"));
    const bool warned =
        std::find(r.findings.begin(), r.findings.end(),
                  "case.k(" + std::to_string(cbtest::lineof(cbtest::kfile(k), "Bad")) +
                      ") : {Patches}: C181 \"../up\"") != r.findings.end();
    EXPECT_EQ(warned, save);
    if (!save) continue;
    EXPECT_EQ(cbtest::readlines(sb.work() / "t_Probe.stl"),
              (Lines{"solid Cube patch Probe", "endsolid"}));
    // the later #X_Twin, a point, replaces the earlier box's twelve facets
    EXPECT_EQ(cbtest::readlines(sb.work() / "t_#X_Twin.stl"),
              (Lines{"solid Cube patch #X_Twin", "endsolid"}));
  }
}

// [TIME GRID]: steady cases write the header alone whatever [Time Grid] holds, unsteady ones
// their zones in K-file order; the errors as lines.
TEST(CasebuildTimeGrid, ZonesAndErrors) {
  struct Case {
    const char* name;
    bool steady;
    const char* zones;
    int rc;
    Lines kid;         // [TIME GRID] of the compiled case
    std::string at{};  // the finding's statement (its K-file line) and text, when rc 8
    std::string text{};
  } cases[] = {
      {"steady_bad_formula", true, "TZone(1 / 0, 1, 1, 1, 0)\n", 2, {"[TIME GRID]"}},
      {"unsteady_none", false, "", 2, {"[TIME GRID]"}},
      {"unsteady_zones",
       false,
       "TZone(1, 2, 0.5, 1, 2.6)\nTZone(1) = 0, 1, 0.01, 0.1, 0\nZ = TZone(0, 1, 0.1, 0.5, 0)\n",
       2,
       {"[TIME GRID]", "BEGTIME,1,1.00000", "ENDTIME,1,2.00000", "DTIME,1,0.500000",
        "STEPTIMERES,1,1.00000", "MODELCHANGE,1,3", "BEGTIME,2,0.00000", "ENDTIME,2,1.00000",
        "DTIME,2,0.100000", "STEPTIMERES,2,0.500000", "MODELCHANGE,2,0"}},
      {"four_values", false, "TZone(0, 1, 0.1, 0.5)\n", 8, {}, "TZone(0, 1", "C105"},
      {"bad_value", false, "TZone(0, 1, 0.1, 1 / 0, 0)\n", 8, {}, "TZone(0, 1", "C106 "},
      {"too_many", false, nullptr, 8, {}, "TZone(256", "C104"},
  };
  for (const Case& c : cases) {
    Sandbox sb(c.name);
    std::string zones;
    if (c.zones)
      zones = c.zones;
    else
      for (int i = 0; i <= 256; ++i)
        zones += "TZone(" + std::to_string(i) + ", " + std::to_string(i + 1) + ", 1, 1, 0)\n";
    cbtest::KParts k;
    k.main += c.steady ? "IsSteady = T\n" : "IsSteady = F\n";
    k.tail = "[Time Grid]\n" + zones;
    const std::string text = cbtest::kfile(k);
    sb.file("case.k", text);
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, c.rc) << c.name;
    if (c.rc == 8) {
      const std::string line = cbtest::error(
          "case.k(" + std::to_string(cbtest::lineof(text, c.at)) + ") : {Time Grid}: " + c.text);
      ASSERT_FALSE(r.findings.empty()) << c.name;
      EXPECT_EQ(r.findings.back().substr(0, line.size()), line) << c.name;
      continue;
    }
    EXPECT_EQ(cbtest::section(cbtest::readlines(sb.work() / "t.kid"), "[TIME GRID]"), c.kid)
        << c.name;
  }
}

// The domain listing for a Flow and a Struct domain, with a #X_ table.
TEST(CasebuildDomainListing, FlowAndStructDomainsAndTheXTable) {
  struct Case {
    const char* name;
    std::string patches;
    std::string mesh;
    std::string properties;
    Lines want;  // from the title of the listing to the line before the grid's title
  } cases[] = {
      {"flow",
       "Box = Domain(10, Water)\nPt = PATCH(Pt, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n",
       "1",
       "PROP(\"Water.Dens\") = 1000\n",
       {"   -------------------(C30)-------------------", "  C31",
        "  2. Xbeg,SizeX.........=    0.0000       1.0000",
        "  3. Ybeg,SizeY.........=    0.0000       1.0000",
        "  4. Zbeg,SizeZ.........=    0.0000       1.0000", "  5. Material ..........= Flow: Water",
        " ", "   -------------------(C34)-------------------", "",
        "#   Name             Type   TypeObject    NoElement",
        "   1 Pt               Point        Point      0", "",
        "#   Name           XF        XL       YF       YL     ZF       ZL",
        "   1 Pt                 0.50000      0.50000      0.50000      0.50000      0.50000  "
        "    0.50000"}},
      {"struct_xtable",
       "Box = Domain(8, Steel)\nHole = PATCH(Hole, 2, 0, 0, 0, 0.5, 1, 1)\n"
       "#X_Fin = PATCH(#X_Fin, 8, 0.5, 0, 0, 0.5, 1, 1, Copper)\n",
       "2",
       "PROP(\"Steel.Dens\") = 7800\nPROP(\"Copper.Dens\") = 8900\n",
       {"   -------------------(C30)-------------------",
        "  C32",
        "  2. Xbeg,SizeX.........=    0.0000       1.0000",
        "  3. Ybeg,SizeY.........=    0.0000       1.0000",
        "  4. Zbeg,SizeZ.........=    0.0000       1.0000",
        "  5. Material ..........= STruct: Steel",
        " ",
        "   -------------------(C34)-------------------",
        "",
        "#   Name             Type   TypeObject    NoElement",
        "   1 Hole             Block        Cube       0",
        "",
        "#   Name           XF        XL       YF       YL     ZF       ZL",
        "   1 Hole                0.0000      0.50000       0.0000       1.0000       0.0000   "
        "    1.0000",
        " ",
        "   --------------(SProperty C34)--------------",
        "",
        "#   Name             Type   TypeObject    NoElement",
        "   1 #X_Fin           Struct       Cube       0",
        "",
        "#   Name           XF        XL       YF       YL     ZF       ZL",
        "   1 #X_Fin             0.50000       1.0000       0.0000       1.0000       0.0000   "
        "    1.0000"}},
  };
  for (const Case& c : cases) {
    Sandbox sb(c.name);
    cbtest::KParts k;
    k.main = "PrefixResFiles = t\nTypeMesh = " + c.mesh + "\n";
    k.tail =
        "[XR Grid]\nZone(1) = 1, 2, 1, 1\n[YFI Grid]\nZone(1) = 1, 2, 1, 1\n"
        "[ZZ Grid]\nZone(1) = 1, 2, 1, 1\n";
    k.patches = c.patches;
    k.properties = c.properties;
    sb.file("case.k", cbtest::kfile(k));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90", "-list"});
    EXPECT_EQ(r.rc, 2) << c.name << ::testing::PrintToString(r.findings);
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    const auto from = std::find(lst.begin(), lst.end(), c.want.front());
    ASSERT_NE(from, lst.end()) << c.name;
    ASSERT_GE(lst.end() - from, static_cast<std::ptrdiff_t>(c.want.size()));
    EXPECT_EQ(Lines(from, from + static_cast<std::ptrdiff_t>(c.want.size())), c.want) << c.name;
  }
}

}  // namespace
