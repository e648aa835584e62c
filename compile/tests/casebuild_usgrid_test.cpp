// End-to-end runs of casebuild on unstructured cases (test catalogue: message N reads "C<N>"):
// the settings of [Unstructed Cartesian Grid] in the listing, the base grid's counts in the
// compiled case, the findings of the grid sections and the base grid, the debug log of the base
// grid, the sub-domain file a serial compile leaves, the ray stages of a Flow cube and the
// reports of the rays through a cube with a hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/stlbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::CasebuildGridFindings;
using cbtest::Finding;
using cbtest::kfile;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// An unstructured case (TypeMesh 3 unless given) of water with the sections after [Internal
// Sources]: their first line is line 14.
std::string uscase(const std::string& sections, const std::string& mesh = "3") {
  return kfile({.main = "PrefixResFiles = t\nTypeMesh = " + mesh + "\n",
                .tail = sections,
                .patches = cbtest::kWaterPatches,
                .properties = cbtest::kWaterProperty});
}

// The listing lines from the settings title on (n lines).
Lines settingsblock(const Lines& lst, const std::string& title, std::size_t n) {
  const auto at = std::find(lst.begin(), lst.end(), title);
  if (at == lst.end() || static_cast<std::size_t>(lst.end() - at) < n) return {};
  return Lines(at, at + static_cast<std::ptrdiff_t>(n));
}

const std::string kTitle = "   -------------------(C183)-------------------";

// The settings block of box.k, with the defaults of every key, and the stage of the base grid.
Lines boxsettings() {
  Lines l = cbtest::usdefaultsettings("4", "32");
  l.insert(l.end(), {" ", "C92 C183 CoarseGrid ..."});
  return l;
}

TEST(CasebuildUnstructured, BoxListsItsSettingsAndFineCounts) {
  Sandbox sb("us_box");
  sb.fixture("box.k");
  const Result r = sb.run({"box.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  // no findings: the Point patch and the monitor point lie in cells of the water (the grid
  // file's progress lines and the face-area check's lines aside)
  Lines found;
  for (const std::string& l : r.findings)
    if (l.rfind("C171 ", 0) != 0 && l.rfind(" >Sum of Area Faces along ", 0) != 0 &&
        l.rfind("  >Max error=", 0) != 0)
      found.push_back(l);
  EXPECT_EQ(found, (Lines{"box.k :"}));
  const Lines lst = cbtest::readlines(sb.work() / "box.kclst");
  const Lines want = boxsettings();
  EXPECT_EQ(settingsblock(lst, kTitle, want.size()), want);
  // the domain the base grid spans
  for (const char* l : {"  2. Xbeg,SizeX.........=    0.0000       1.0000",
                        "  3. Ybeg,SizeY.........=    0.0000       2.0000",
                        "  4. Zbeg,SizeZ.........=    0.0000       4.0000"})
    EXPECT_NE(std::find(lst.begin(), lst.end(), l), lst.end()) << l;
  const Lines kid = cbtest::readlines(sb.work() / "box.kid");
  for (const char* key : {"NX", "NY", "NZ"})
    EXPECT_EQ(cbtest::mainline(kid, key), std::string(key) + ",0,4");
  for (const char* key : {"NFX", "NFY", "NFZ"})
    EXPECT_EQ(cbtest::mainline(kid, key), std::string(key) + ",0,32");
  EXPECT_EQ(cbtest::mainline(kid, "MAXLEVEL"), "MAXLEVEL,0,3");
  EXPECT_EQ(cbtest::mainline(kid, "ISCUTCELL"), "ISCUTCELL,0,F");
  EXPECT_EQ(cbtest::mainline(kid, "ISCYCLEBC_INCL"), "ISCYCLEBC_INCL,0,F");
  // no debug key: no debug log
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "box.log"));
}

// The listing item of the label after the settings title of a compile of the sections.
std::string listeditem(const std::string& name, const std::string& sections,
                       const std::string& label, int* rc = nullptr) {
  Sandbox sb("us_item_" + name);
  sb.file("case.k", uscase(sections));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  if (rc != nullptr) *rc = r.rc;
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto at = std::find(lst.begin(), lst.end(), kTitle);
  for (auto l = at; l != lst.end(); ++l)
    if (l->size() > 4 && l->compare(4, label.size() + 1, label + ".") == 0) return *l;
  return "";
}

TEST(CasebuildUnstructured, ClampedSettingsInTheListing) {
  const std::string s = "[Unstructed Cartesian Grid]\n";
  EXPECT_EQ(listeditem("clamp1",
                       s + "MaxLevel = 17\nBSLevel = 0\nNoLayers = 11\nNoBaseCross = 41\n"
                           "CriFracEdge = -0.2\niPrepareCutModel = 3\n",
                       "MaxLevel"),
            "  2.MaxLevel............................= 3");
  const struct {
    const char* name;
    std::string sections;
    std::string label, line;
  } cases[] = {
      {"bslevel", s + "BSLevel = 0\nMaxLevel = 17\n", "BSLevel",
       "  3.BSLevel.............................= 0"},
      {"nolayers", s + "NoLayers = 11\n", "NoLayers",
       "  5.NoLayers............................= 2"},
      {"nobasecross", s + "NoBaseCross = 41\n", "NoBaseCross",
       "  6.NoBaseCross.........................= 40"},
      {"crifracedge", s + "CriFracEdge = -0.2\n", "CriFracEdge",
       " 16.CriFracEdge.........................= 1.000000E-04"},
      {"cutmodel", s + "iPrepareCutModel = 2\n", "CutCell model",
       " 15.CutCell model.......................= First-Usual-Faces"},
      {"cutmodel3", s + "iPrepareCutModel = 3\n", "CutCell model",
       " 15.CutCell model.......................= First-CutPlane"},
      // listed as read, though one base layer in Z leaves Z refined
      {"norefz", s + "IsNoRefZ = T\n", "Is No splitting along Z",
       " 19.Is No splitting along Z.............= T"},
  };
  for (const auto& c : cases) EXPECT_EQ(listeditem(c.name, c.sections, c.label), c.line) << c.name;
}

TEST(CasebuildUnstructured, OrderOfCellsByName) {
  const char* names[] = {"none", "MeTis", "Morton", "by IZ", "by IY", "by IX", "iXYZ+MeTis"};
  for (int k = 0; k <= 6; ++k) {
    int rc = 0;
    EXPECT_EQ(listeditem("algo" + std::to_string(k),
                         "[Unstructed Cartesian Grid]\nAlgoSFC = " + std::to_string(k) + "\n",
                         "C184", &rc),
              std::string(" 20.C184................................= ") + names[k]);
    EXPECT_EQ(rc, 2) << k;
  }
}

const std::string kGridSettings = "[Unstructed Cartesian Grid]\n";

const Finding kFindings[] = {
    {"base_cells_y",
     uscase("[YFI Grid]\nZone(1) = 1, 90001, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {YFI Grid}: C185 CoarseGrid"}},
    {"fine_cells_x",
     uscase("[XR Grid]\nZone(1) = 1, 4, 1, 1\n" + kGridSettings + "MaxLevel = 13\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C185 NFX"}},
    {"cylindrical_y",
     uscase("[YFI Grid]\nZone(1) = 1, 1, 1, 1\nZone(2) = 1, 1, 1, 1\n", "4"),
     {},
     8,
     {"case.k(16) : {YFI Grid}: C185 NYb"}},
    {"kind_5",
     uscase("[XR Grid]\nZone(1) = 1, 2, 1, 5\n"),
     {},
     8,
     {"case.k(15) : {XR Grid}: C177 \"ZONE(1)\""}},
    {"tanh_without_parameter",
     uscase("[ZZ Grid]\nZone(1) = 1, 2, 0, 3\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: C178 \"ZONE(1)\""}},
    {"no_cells",
     uscase("[YFI Grid]\nZone(1) = 1, 0, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {YFI Grid}: C179 \"ZONE(1)\""}},
    // sizes L, 0, 0
    {"geometric_without_parameter",
     uscase("[XR Grid]\nZone(1) = 1, 2, 1, 1\nZone(2) = 1, 3, 0, 1\n"),
     {},
     8,
     {"case.k(16) : {XR Grid}: C96"}},
    {"negative_length",
     uscase("[ZZ Grid]\nZone(1) = -1, 1, 1, 1\n"),
     {},
     8,
     {"case.k(15) : {ZZ Grid}: C96"}},
    {"algosfc_7",
     uscase(kGridSettings + "AlgoSFC = 7\n"),
     {},
     8,
     {"case.k : {Unstructed Cartesian Grid}: C182 AlgoSFC 7"}},
    {"algosfc_negative",
     uscase(kGridSettings + "AlgoSFC = -1\n"),
     {},
     8,
     {"case.k : {Unstructed Cartesian Grid}: C182 AlgoSFC -1"}},
};

INSTANTIATE_TEST_SUITE_P(Unstructured, CasebuildGridFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CasebuildUnstructured, LargestFineCountCompiles) {
  Sandbox sb("us_level12");
  sb.file("case.k",
          uscase("[XR Grid]\nZone(1) = 1, 4, 1, 1\n" + kGridSettings + "MaxLevel = 12\n"));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::mainline(kid, "NFX"), "NFX,0,16384");
  EXPECT_EQ(cbtest::mainline(kid, "NFY"), "NFY,0,1");
  EXPECT_EQ(cbtest::mainline(kid, "MAXLEVEL"), "MAXLEVEL,0,12");
}

TEST(CasebuildUnstructured, DebugLogOfTheBaseGrid) {
  Sandbox sb("us_dbgstgrid");
  sb.file("case.k", uscase("[XR Grid]\nZone(1) = 10, 5, 2, 0\n" + kGridSettings +
                           "MaxLevel = 0\nDbgStGrid = T\n"));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  EXPECT_EQ(cbtest::readbytes(sb.work() / "t.log"),
            "\n"
            " ******* Creating structured grid ************\n"
            "\n"
            " ======= X-Fine St Grid ==============\n"
            " I   XP    DX   XF     XL\n"
            "    1   6.2500E-01   1.2500E+00   0.0000E+00   1.2500E+00\n"
            "    2   2.5000E+00   2.5000E+00   1.2500E+00   3.7500E+00\n"
            "    3   5.0000E+00   2.5000E+00   3.7500E+00   6.2500E+00\n"
            "    4   7.5000E+00   2.5000E+00   6.2500E+00   8.7500E+00\n"
            "    5   9.3750E+00   1.2500E+00   8.7500E+00   1.0000E+01\n"
            "\n"
            " ======= Y-Fine St Grid ==============\n"
            " I   YP    DY   YF     YL\n"
            "    1   5.0000E-01   1.0000E+00   0.0000E+00   1.0000E+00\n"
            "\n"
            " ======= Z-Fine St Grid ==============\n"
            " I   ZP    DZ   ZF     ZL\n"
            "    1   5.0000E-01   1.0000E+00   0.0000E+00   1.0000E+00\n");
}

TEST(CasebuildUnstructured, OneRadialCellStartsAtRin) {
  Sandbox sb("us_rin");
  sb.file("case.k", uscase("[XR Grid]\nRin = -0.5\nZone(1) = 1, 1, 1, 1\n", "4"));
  ASSERT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  EXPECT_NE(std::find(lst.begin(), lst.end(), "  2. Xbeg,SizeX.........=   0.50000       1.0000"),
            lst.end());
}

// A grid without cells (a blocked domain, or a block over the whole domain of water) is an
// error naming the cause: the solver would "converge" on nothing. No grid file is written.
TEST(CasebuildUnstructured, AGridWithoutCellsIsAnError) {
  const std::string box =
      cbtest::readbytes(std::filesystem::path(KV_TESTDATA) / "casebuild" / "box.k");
  const std::string water = "Box = Domain(10, Water)\n";
  const struct {
    const char* name;
    std::string patches;
  } cases[] = {
      {"blocked domain", "Box = Domain(2)\n"},
      {"block over the water", water + "Wall = PATCH(Wall, 2, 0, 0, 0, 1, 2, 4)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("us_nocells");
    std::string text = box;
    text.replace(text.find(water), water.size(), c.patches);
    sb.file("box.k", text);
    const Result r = sb.run({"box.k", "-nologo", "-list"});
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    EXPECT_TRUE(r.findings.back().starts_with("Error: box.k(") &&
                r.findings.back().ends_with(") : C120 NoCells = 0"))
        << r.findings.back();
    const Lines lst = cbtest::readlines(sb.work() / "box.kclst");
    EXPECT_NE(std::find(lst.begin(), lst.end(), r.findings.back()), lst.end());
    EXPECT_FALSE(std::filesystem::exists(sb.work() / "box.kgr"));
  }
}

TEST(CasebuildUnstructured, SerialCompileRemovesAStaleSubDomainFile) {
  Sandbox sb("us_upar");
  sb.fixture("box.k");
  sb.file("box.upar", "$T$PAR$3.01$\n");
  ASSERT_EQ(sb.run({"box.k", "-nologo"}).rc, 2);
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "box.upar"));
  // a folder of that name stays, and the compile ends as before
  std::filesystem::create_directories(sb.work() / "box.upar" / "keep");
  ASSERT_EQ(sb.run({"box.k", "-nologo"}).rc, 2);
  EXPECT_TRUE(std::filesystem::exists(sb.work() / "box.upar" / "keep"));
}

// A Block domain [0, 1]^3 of 4 base cells along each axis, MaxLevel 1 and the further
// settings, with the result prefix and one patch of the material Water.
std::string unitcubecase(const std::string& prefix, const std::string& settings,
                         const std::string& patch) {
  const std::string axes =
      "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
      "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n";
  return kfile({.main = "PrefixResFiles = " + prefix + "\nTypeMesh = 3\n",
                .tail = axes + kGridSettings + "MaxLevel = 1\n" + settings,
                .patches = "Box = Domain(2)\n" + patch + "\n",
                .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

TEST(CasebuildUnstructured, RaysOfAFlowCubeInTheListingAndOnTheConsole) {
  Sandbox sb("us_rays");
  sb.file("case.k",
          unitcubecase("t", "", "Cube = PATCH(Cube, 10, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, Water)"));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  // one line per direction of the cube, inside the casting stage, then the clean-up stage
  const Lines rays = {"C92 C138 ...",    "C135 Cube",    "C136 Cube",      "C137 Cube",
                      "C93 C138, time=", "C92 C139 ...", "C93 C139, time="};
  const auto at = std::find(r.stages.begin(), r.stages.end(), rays[0]);
  ASSERT_LE(rays.size(), static_cast<std::size_t>(r.stages.end() - at));
  EXPECT_EQ(Lines(at, at + static_cast<std::ptrdiff_t>(rays.size())), rays);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  auto l = std::find(lst.begin(), lst.end(), rays[0]);
  ASSERT_LE(9, lst.end() - l);
  // the end lines of the stages with their times cut off
  Lines got(l, l + 9);
  for (std::string& line : got)
    if (const std::size_t t = line.find(", time="); t != std::string::npos) line.resize(t + 7);
  EXPECT_EQ(got, (Lines{"C92 C138 ...", "C135 Cube", "C136 Cube", "C137 Cube",
                        "C93 C138, time=", "", " ", "C92 C139 ...", "C93 C139, time="}));
}

TEST(CasebuildUnstructured, ACubeWithAHoleHasItsInconsistentRaysReported) {
  Sandbox sb("us_holed");
  // the cube [0.25, 0.75]^3 without the top triangle over x > y
  std::vector<cbtest::Facet> tri = cbtest::boxtriangles(0.25f, 0.75f);
  tri.erase(tri.begin() + 2);
  cbtest::writestl((sb.work() / "holed.stl").string(), tri);
  std::filesystem::create_directories(sb.work() / "out");
  sb.file("case.k",
          unitcubecase("out/t", "DbgTestScan = T\n",
                       "H = 3DPATCH(H, 10, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, holed, Water)"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  // the six Z lines through the hole are counted
  const Lines rays = {"C92 C138 ...", "C135 H", " !!! NoErrorCross=6", "C136 H", "C137 H"};
  const auto at = std::find(r.stages.begin(), r.stages.end(), rays[0]);
  ASSERT_LE(rays.size(), static_cast<std::size_t>(r.stages.end() - at));
  EXPECT_EQ(Lines(at, at + static_cast<std::ptrdiff_t>(rays.size())), rays);
  // the first three reported in the debug log, their triangles beside it
  const Lines log = cbtest::readlines(sb.work() / "out" / "t.log");
  EXPECT_EQ(
      std::count(log.begin(), log.end(), " ********** ERROR Scan in direction=3 *************"), 3);
  for (const char* f : {"rays_3_1.stl", "rays_3_2.stl", "rays_3_3.stl"})
    EXPECT_TRUE(std::filesystem::exists(sb.work() / "out" / f)) << f;
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "out" / "rays_3_4.stl"));
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "rays_3_1.stl"));
}

TEST(CasebuildUnstructured, XPatchesFrameTheirStageBeforeTheGridFile) {
  Sandbox sb("us_xpatch");
  sb.file("case.k",
          kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n",
                 .tail = "[XR Grid]\nZone(1) = 1, 4, 1, 1\n" + kGridSettings,
                 .patches = "Box = Domain(8, Steel)\nHole = PATCH(Hole, 2, 0, 0, 0, 0.5, 1, 1)\n"
                            "#X_Fin = PATCH(#X_Fin, 8, 0.5, 0, 0, 0.5, 1, 1, Copper)\n",
                 .properties = "PROP(\"Steel.Dens\") = 7800\nPROP(\"Copper.Dens\") = 8900\n"}));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  // after the grid is built, the patch's stage with the count of the solid cells it changed
  const auto at = std::find(r.stages.begin(), r.stages.end(), "C92 C95 #X_Fin ...");
  ASSERT_LE(3, r.stages.end() - at) << ::testing::PrintToString(r.stages);
  EXPECT_EQ(at[1].substr(0, 11), " No. Cells=");
  EXPECT_EQ(at[2].substr(0, 20), "C93 C95 #X_Fin, time");
}

TEST(CasebuildUnstructured, TextsOfTheShippedCatalogue) {
  Sandbox sb("us_english");
  cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=en\n");
  sb.fixture("box.k");
  ASSERT_EQ(sb.run({"box.k", "-nologo", "-list"}).rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "box.kclst");
  for (const char* l : {"   -------(Unstructured Cartesian grid)-------",
                        " 20.Order of cells (AlgoSFC)............= none",
                        "Started: Unstructured Cartesian grid CoarseGrid ...",
                        "Started: Casting rays ...", "Started: Cleaning rays ..."})
    EXPECT_NE(std::find(lst.begin(), lst.end(), l), lst.end()) << l;
  const struct {
    std::string sections;
    std::string line;
  } cases[] = {
      {"[XR Grid]\nZone(1) = 1, 90001, 1, 1\n",
       "case.k(15) : {XR Grid}: Unstructured base grid not allowed (more than 90000 base cells "
       "or 32767 fine cells along an axis, or more than one base cell in Y of a cylindrical "
       "grid): CoarseGrid"},
  };
  for (const auto& c : cases) {
    sb.file("case.k", uscase(c.sections));
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.findings, (Lines{"case.k :", cbtest::error(c.line)}));
  }
  // the cut grid is refined, its cells settled by the cut pass, and it compiles through its
  // nodes
  sb.file("case.k", uscase(kGridSettings + "IsCUTCELL = T\n"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  for (const char* stage : {"Finished: Refining the octree, time=",
                            "Finished: Unstructured Cartesian grid UNNodes, time="})
    EXPECT_EQ(std::count_if(r.findings.begin(), r.findings.end(),
                            [&](const std::string& l) { return l.rfind(stage, 0) == 0; }),
              1)
        << stage << ::testing::PrintToString(r.findings);
}

}  // namespace

// The arrays of the grid are weighed before they are made: MaxLevel 11 on 4 x 4 x 4 base cells
// would need some 25 GB of ray tables; under a limit of the address space the compile stops at
// once with the need and the limit (casebuild grew past 20 GB before the kernel ended it).
TEST(CasebuildUnstructured, AGridLargerThanTheMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves the sanitizers no room";
#endif
  Sandbox sb("us_memory");
  std::string box = cbtest::readbytes(std::filesystem::path(KV_TESTDATA) / "casebuild" / "box.k");
  const std::string grids = "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n";
  box.replace(box.find(grids), grids.size(),
              grids + "[Unstructed Cartesian Grid]\nMaxLevel = 11\n");
  sb.file("box.k", box);
  const Result r = sb.spawn({"/bin/sh", "-c", "ulimit -v 2097152; exec \"$0\" \"$@\"",
                             std::string(KV_BIN) + "/casebuild", "box.k", "-nologo"},
                            {"KVOR7QT=" + sb.inst().string() + "/"}, false);
  EXPECT_EQ(r.rc, 8);
  ASSERT_FALSE(r.findings.empty());
  const std::regex line(
      R"(Error: box\.k\(\d+\) : C127 Ray Objects: \d+ MB > \d+ MB \(RLIMIT_AS\))");
  EXPECT_TRUE(std::regex_match(r.findings.back(), line)) << r.findings.back();
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "box.kgr"));
}

// The weighing against a given limit: within it nothing is said; beyond it the error names what,
// the need and the limit rounded up to MB, and the bound.
TEST(CousCheckMemory, NamesTheNeedAndTheLimit) {
  co::CoDiag d;
  cbtest::testdiag(d);
  const os::MemoryLimit limit{100.0 * 1048576, os::MemoryBound::Cgroup};
  EXPECT_EQ(cbtest::finding([&] { co::cousCheckMemory(d, 100.0 * 1048576, "Octree", limit); }), "");
  EXPECT_EQ(cbtest::finding([&] { co::cousCheckMemory(d, 100.5 * 1048576, "Octree", limit); }),
            "C127 Octree: 101 MB > 100 MB (cgroup)");
  const os::MemoryLimit ram{2.0 * 1048576, os::MemoryBound::Physical};
  EXPECT_EQ(cbtest::finding([&] { co::cousCheckMemory(d, 8.6e9, "Ray Objects", ram); }),
            "C127 Ray Objects: 8202 MB > 2 MB (RAM)");
}
