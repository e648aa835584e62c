// End-to-end runs of casebuild through the cells, faces and nodes of the unstructured grid
// (test catalogue: message N reads "C<N>"): the counts of the listing on boxes with and without
// cubes, the cells of the reference and monitor points in the compiled case, the structure-medium
// patches on the built grid, and the shipped texts of the listing blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::Box4Extra;
using cbtest::case4;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// The value of the first item with the label after the first line `title` at or after `from`;
// "?" when there is none.
std::string item(const Lines& lst, const std::string& title, const std::string& label,
                 Lines::const_iterator from) {
  auto l = std::find(from, lst.end(), title);
  for (; l != lst.end(); ++l)
    if (l->size() > 4 && l->compare(4, label.size() + 1, label + ".") == 0)
      return l->substr(l->find("= ") + 2);
  return "?";
}

const std::string kCountsTitle = "   -------------------(C186)-------------------";

struct Counts {
  std::string cells, all, xyz, fs, bs, nodes;
  bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os) {
  *os << c.cells << " cells, NoFaceALL " << c.all << ", NoFaceXYZ " << c.xyz << ", NoFaceFS "
      << c.fs << ", NoFaceBS " << c.bs << ", NoNodes " << c.nodes;
}

// The cell item of the refinement and the two blocks of the faces and the nodes.
Counts counts(const Lines& lst) {
  const auto faces = std::find(lst.begin(), lst.end(), kCountsTitle);
  const auto nodes = faces == lst.end() ? faces : std::find(faces + 1, lst.end(), kCountsTitle);
  return {item(lst, "   -------------------(C141)-------------------", "C144", lst.begin()),
          item(lst, kCountsTitle, "NoFaceALL", faces),
          item(lst, kCountsTitle, "NoFaceXYZ", faces),
          item(lst, kCountsTitle, "NoFaceFS", faces),
          item(lst, kCountsTitle, "NoFaceBS", faces),
          item(lst, kCountsTitle, "NoNodes", nodes)};
}

// a Flow domain (a patch besides the domain is required; a point changes no cell)
const std::string kFlow =
    "Box = Domain(10, Water)\nProbe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n";
const std::string kSteel = "PROP(\"Steel.Dens\") = 7800\n";

TEST(CasebuildFlatGrid, CountsOfTheListing) {
  const struct {
    const char* name;
    std::string text;
    Counts want;
  } cases[] = {
      {"box", case4("MaxLevel = 2\n", kFlow), {"64", "240", "144", "0", "96", "125"}},
      {"cyclic_x",
       case4("MaxLevel = 2\n", kFlow, "", {.main = "IsCycleBCX = T\n"}),
       {"64", "224", "160", "0", "64", "125"}},
      {"struct_cube",
       case4("MaxLevel = 0\n", kFlow + "Cube = PATCH(Cube, 8, 1, 1, 1, 2, 2, 2, Steel)\n", "",
             {.properties = kSteel}),
       {"64", "240", "144", "24", "96", "125"}},
      {"block_cube",
       case4("MaxLevel = 0\n", kFlow + "Cube = PATCH(Cube, 2, 1, 1, 1, 2, 2, 2)\n"),
       {"56", "228", "108", "0", "120", "124"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("usfaces_") + c.name);
    sb.file("case.k", c.text);
    const Result r = sb.run({"case.k", "-nologo", "-list", "-nogenf90"});
    EXPECT_LE(r.rc, 2) << ::testing::PrintToString(r.findings);
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    EXPECT_EQ(counts(lst), c.want);
    // neither test finds a fault
    for (const std::string& l : lst) EXPECT_EQ(l.rfind("! No. Error", 0), std::string::npos) << l;
    // the test stages
    for (const char* s : {"C92 Test Cells #1 ...", "C92 Test Faces #1 ..."})
      EXPECT_NE(std::find(r.stages.begin(), r.stages.end(), s), r.stages.end()) << s;
  }
}

// The value of key in the section of the compiled case.
std::string kidvalue(const Lines& kid, const std::string& header, const std::string& key) {
  for (const std::string& l : cbtest::section(kid, header))
    if (l.rfind(key + ",", 0) == 0) return l.substr(l.rfind(',') + 1);
  return "?";
}

TEST(CasebuildFlatGrid, CellsOfTheReferenceAndMonitorPoints) {
  const std::string cube = "Cube = PATCH(Cube, 2, 1, 1, 1, 2, 2, 2)\n";
  const struct {
    const char* name;
    std::string patches;
    Box4Extra x;
    std::string idcvpfzero, idmon;
    bool warning;  // the monitor point lies in no cell
  } cases[] = {
      // base cell (ix 2, iy 1, iz 1): Y runs fastest
      {"flow",
       kFlow,
       {.solver = "XpfZERO = 1.5\nYpfZERO = 0.5\nZpfZERO = 0.5\n",
        .control = "MonX = 2.5\nMonY = 3.5\nMonZ = 0.5\n"},
       "5",
       "12",
       false},
      // the point between the cube's cells: no cell, so the first flow cell; the monitor
      // point inside the cube: none, with the warning
      {"block_cube",
       kFlow + cube,
       {.solver = "XpfZERO = 2\nYpfZERO = 2\nZpfZERO = 2\n",
        .control = "MonX = 1.5\nMonY = 1.5\nMonZ = 2.5\n"},
       "1",
       "0",
       true},
      // no flow cell: the cell of the point stays
      {"struct_domain",
       "Box = Domain(8, Steel)\nProbe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n",
       {.solver = "XpfZERO = 1.5\nYpfZERO = 0.5\nZpfZERO = 0.5\n",
        .properties = kSteel,
        .water = false},
       "5",
       "1",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("usfaces_points_") + c.name);
    sb.file("case.k", case4("MaxLevel = 0\n", c.patches, "", c.x));
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
    EXPECT_LE(r.rc, 2) << ::testing::PrintToString(r.findings);
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    EXPECT_EQ(kidvalue(kid, "[SOLVER]", "IDCVPFZERO"), c.idcvpfzero);
    EXPECT_EQ(kidvalue(kid, "[CONTROL]", "IDMON"), c.idmon);
    const bool warned = std::any_of(r.findings.begin(), r.findings.end(), [](const std::string& l) {
      return l.find(": C180 ") != std::string::npos;
    });
    EXPECT_EQ(warned, c.warning) << ::testing::PrintToString(r.findings);
  }
}

TEST(CasebuildFlatGrid, StructureMediumPatchesChangeTheCellsOfTheGrid) {
  Sandbox sb("usfaces_xpatch");
  sb.file("case.k",
          case4("MaxLevel = 0\n",
                "Box = Domain(8, Steel)\nProbe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n"
                "#X_a = PATCH(#X_a, 8, 0, 0, 0, 2, 4, 4, Copper)\n"
                "#X_b = PATCH(#X_b, 8, 1, 0, 0, 2, 4, 4, Brass)\n",
                "",
                {.properties = kSteel + "PROP(\"Copper.Dens\") = 8900\n"
                                        "PROP(\"Brass.Dens\") = 8500\n",
                 .water = false}));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90"});
  EXPECT_LE(r.rc, 2) << ::testing::PrintToString(r.findings);
  const auto at = std::find(r.stages.begin(), r.stages.end(), "C92 C95 #X_a ...");
  ASSERT_LE(6, r.stages.end() - at) << ::testing::PrintToString(r.stages);
  Lines got(at, at + 6);
  for (std::string& l : got)
    if (const std::size_t t = l.find(", time="); t != std::string::npos) l.resize(t);
  EXPECT_EQ(got, (Lines{"C92 C95 #X_a ...", " No. Cells=32", "C93 C95 #X_a", "C92 C95 #X_b ...",
                        " No. Cells=32", "C93 C95 #X_b"}));
}

TEST(CasebuildFlatGrid, TextsOfTheShippedCatalogue) {
  Sandbox sb("usfaces_english");
  cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=en\n");
  sb.file("case.k", case4("MaxLevel = 0\n", kFlow));
  ASSERT_LE(sb.run({"case.k", "-nologo", "-list", "-nogenf90"}).rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto at =
      std::find(lst.begin(), lst.end(), "Started: Unstructured Cartesian grid UNFaces ...");
  ASSERT_LE(9, lst.end() - at);
  EXPECT_EQ(Lines(at + 3, at + 9), (Lines{" ", "   -(Faces and nodes of the unstructured grid)-",
                                          "  1.NoFaceALL...........................= 240",
                                          "  2.NoFaceXYZ...........................= 144",
                                          "  3.NoFaceFS............................= 0",
                                          "  4.NoFaceBS............................= 96"}));
  for (const char* l : {"Started: Unstructured Cartesian grid UNCells ...",
                        "Started: Unstructured Cartesian grid UNNodes ..."})
    EXPECT_NE(std::find(lst.begin(), lst.end(), l), lst.end()) << l;
}

}  // namespace
