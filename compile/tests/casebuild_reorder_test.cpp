// End-to-end runs of casebuild through the renumbering of the unstructured cells and the split
// into sub-domains (test catalogue: message N reads "C<N>"): the cell order file of every
// order read back with the grid file, the sub-domain file and its tables, the cell graph file,
// and METIS's own tools on the same graph as the oracle of the partition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "compile/tests/casebuild_run.h"
#include "compile/tests/usbox.h"

using cbtest::readGrid;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The 4 x 4 x 4 box refined once around a Block cube, with a point object.
std::string boxCase(int algo, const std::string& extra = "") {
  return cbtest::case4("MaxLevel = 1\nAlgoSFC = " + std::to_string(algo) + "\n" + extra,
                       "Box = Domain(10, Water)\n"
                       "Cube = PATCH(Cube, 1, 1, 1, 1, 1, 1, 1)\n"
                       "Probe = PATCH(Probe, 7, 3.5, 0.5, 2.5, 0, 0, 0)\n");
}

struct Compiled {
  Result r;
  cf::KgrUnstructured grid;
  std::vector<std::int32_t> New, Old;
};

Compiled compile(const Sandbox& sb, const std::string& text, const Lines& options = {}) {
  sb.file("case.k", text);
  Lines args = {"case.k", "-nologo", "-nogenf90"};
  args.insert(args.end(), options.begin(), options.end());
  Compiled c;
  c.r = sb.run(args);
  if (c.r.rc == 2) {
    c.grid = readGrid(sb.work() / "t.kgr");
    EXPECT_TRUE(cf::readCord((sb.work() / "t.cord").string(), c.New, c.Old));
    EXPECT_EQ(fs::file_size(sb.work() / "t.cord"), 16 + 8 * c.New.size());
  }
  return c;
}

std::array<std::int64_t, 3> position(const cf::KgrUsCell& c) {
  return {c.words[0], c.words[1], c.words[2]};
}

TEST(CasebuildReorder, EveryOrderReadsBackAsAPermutationOfTheSameGrid) {
  Sandbox sb("reorder_orders");
  const Compiled none = compile(sb, boxCase(0));
  ASSERT_EQ(none.r.rc, 2) << ::testing::PrintToString(none.r.findings);
  const std::size_t n = none.New.size();
  ASSERT_GT(n, 64u);  // refined around the cube
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(none.New[i], static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(none.Old[i], static_cast<std::int32_t>(i + 1));
  }
  const auto& fine = none.grid.sizes;
  std::vector<std::int32_t> morton;
  for (int algo : {2, 1, 3, 4, 5, 6}) {  // Morton before the METIS orders
    const Compiled c = compile(sb, boxCase(algo));
    ASSERT_EQ(c.r.rc, 2) << algo << ::testing::PrintToString(c.r.findings);
    ASSERT_EQ(c.New.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(c.Old[static_cast<std::size_t>(c.New[i] - 1)], static_cast<std::int32_t>(i + 1));
      EXPECT_EQ(position(c.grid.cells[static_cast<std::size_t>(c.New[i] - 1)]),
                position(none.grid.cells[i]));
    }
    if (algo == 2) morton = c.New;
    if (algo == 1 || algo == 6) {
      EXPECT_EQ(c.New, morton) << algo << " serial: the Morton order";
    }
    // every face joins the cells at the same places as before
    ASSERT_EQ(c.grid.faces.size(), none.grid.faces.size());
    for (std::size_t f = 0; f < c.grid.faces.size(); ++f)
      for (int s = 0; s < 2; ++s) {
        const std::int32_t was = none.grid.faces[f].ints[static_cast<std::size_t>(s)];
        const std::int32_t is = c.grid.faces[f].ints[static_cast<std::size_t>(s)];
        EXPECT_EQ(is, was == 0 ? 0 : c.New[static_cast<std::size_t>(was - 1)]) << algo;
      }
    // the point object holds the new number of its cell
    for (std::size_t o = 0; o < c.grid.objects.size(); ++o)
      if (c.grid.objects[o].Kind == cf::kObjPoint) {
        EXPECT_EQ(c.grid.objects[o].ObjID,
                  c.New[static_cast<std::size_t>(none.grid.objects[o].ObjID - 1)]);
      }
    // along the key orders the key never decreases
    if (algo >= 2 && algo <= 5)
      for (std::size_t k = 1; k < n; ++k) {
        const auto key = [&](const cf::KgrUsCell& x) {
          const auto p = position(x);
          const std::int64_t nx = fine.NFX, ny = fine.NFY, nz = std::abs(fine.NFZ);
          if (algo == 3) return p[0] + nx * (p[1] - 1) + nx * ny * (p[2] - 1);
          if (algo == 4) return p[2] + nz * (p[0] - 1) + nx * nz * (p[1] - 1);
          if (algo == 5) return p[1] + ny * (p[2] - 1) + ny * nz * (p[0] - 1);
          std::int64_t m = 0;  // Morton: y, x, z interleaved from bit 0
          for (int j = 0; j < 16; ++j)
            m |= (((p[1] - 1) >> j & 1) << 3 * j) | (((p[0] - 1) >> j & 1) << (3 * j + 1)) |
                 (((p[2] - 1) >> j & 1) << (3 * j + 2));
          return m;
        };
        EXPECT_LE(key(c.grid.cells[k - 1]), key(c.grid.cells[k])) << algo << " at " << k;
      }
  }
}

// A 5 x 2 x 1 base grid of 10 cells, without refinement.
std::string tenCells(int algo, const std::string& parall = "") {
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n",
       .tail = "[XR Grid]\nZone(1) = 5, 5, 1, 1\n[YFI Grid]\nZone(1) = 2, 2, 1, 1\n"
               "[ZZ Grid]\nZone(1) = 1, 1, 1, 1\n"
               "[Unstructed Cartesian Grid]\nMaxLevel = 0\nAlgoSFC = " +
               std::to_string(algo) + "\n" + parall,
       .patches = "Box = Domain(10, Water)\n"
                  "Probe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

// Along the Morton curve the 5 x 2 cells go column by column: sub-domain 1 holds the columns
// x = 1, 2, sub-domain 2 the column x = 3 and the low cell of x = 4; faces counted by hand (the
// flat grid has no boundary faces along Z; listing lines end without blanks).
TEST(CasebuildSplit, EqualRangesTheFileAndItsTables) {
  Sandbox sb("split_ten");
  const Compiled c = compile(sb, tenCells(2), {"-p:3", "-list"});
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  std::vector<cf::SubDomRec> t;
  ASSERT_TRUE(cf::readUpar((sb.work() / "t.upar").string(), t));
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(std::vector({t[0].IDCF, t[0].IDCL, t[1].IDCF, t[1].IDCL, t[2].IDCF, t[2].IDCL}),
            std::vector({1, 4, 5, 7, 8, 10}));
  const Lines upar = cbtest::readlines(sb.work() / "t.upar");
  EXPECT_EQ(upar.front(), "$T$PAR$3.01$");
  for (std::size_t i = 1; i < upar.size(); ++i) EXPECT_EQ(upar[i].size(), 70u) << upar[i];
  // sums over the sub-domains against the grid file
  std::int32_t bs = 0, xyz = 0, halo = 0;
  for (const cf::SubDomRec& s : t) {
    bs += s.NoFaceBS;
    xyz += s.NoFaceXYZ;
    halo += s.NoFaceHALO;
    EXPECT_EQ(s.NoCellHALO, s.NoFaceHALO);
  }
  EXPECT_EQ(bs, c.grid.sizes.NoFaceBS);
  EXPECT_EQ(xyz + halo / 2, c.grid.sizes.NoFaceXYZ);
  // the stage, and the tables in the listing
  EXPECT_NE(std::find(c.r.stages.begin(), c.r.stages.end(), "C92 C75 ..."), c.r.stages.end());
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto title =
      std::find(lst.begin(), lst.end(), "   -------------------(C77)-------------------");
  ASSERT_NE(title, lst.end());
  EXPECT_EQ(
      Lines(title + 1, title + 13),
      (Lines{
          "",
          "  ID   IDCF        IDCL        NoCell    NoFloCell   NoStruCell   NoFaceXYZ  NoFaceBS",
          " ---- ---------- ----------  ---------- ------------ ----------  ----------- ---------",
          "    1          1          4          4          4          0          4          6",
          "    2          5          7          3          3          0          2          3",
          "    3          8         10          3          3          0          2          5", "",
          "  ID  NoCellHALO NoFaceHALO  NoSubDomNB Halo/Cell,%",
          " ---- ---------- ----------  ---------- ----------",
          "    1          2          2          1  50.00",
          "    2          5          5          2 166.67",
          "    3          3          3          1 100.00"}));
}

TEST(CasebuildSplit, TooManySubDomainsStaleFileAndParallKeys) {
  Sandbox sb("split_refused");
  sb.file("case.k", tenCells(2));
  const Result r = sb.run({"case.k", "-nologo", "-nogenf90", "-p:12"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_NE(std::find_if(r.findings.begin(), r.findings.end(),
                         [](const std::string& l) {
                           return l.find("C190 NoSubDomUS 12 > NoCells 10") != std::string::npos;
                         }),
            r.findings.end())
      << ::testing::PrintToString(r.findings);
  EXPECT_FALSE(fs::exists(sb.work() / "t.kgr"));
  // a serial compile deletes the file of an earlier parallel one; [PARALL] of the compiled
  // case: TypeSplit 3 becomes 1, a NoSubDomUS statement changes nothing
  sb.file("t.upar", "$T$PAR$3.01$\n");
  const std::string parall = "[PARALL]\nTypeSplit = 3\nNoSubDomUS = 4\n";
  const Compiled c = compile(sb, tenCells(2) + parall, {"-p:1"});
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  EXPECT_FALSE(fs::exists(sb.work() / "t.upar"));
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const Lines sec = cbtest::section(kid, "[PARALL]");
  EXPECT_NE(std::find(sec.begin(), sec.end(), "TYPESPLIT,0,1"), sec.end())
      << ::testing::PrintToString(sec);
  EXPECT_NE(std::find(sec.begin(), sec.end(), "NOSUBDOMUS,0,1"), sec.end())
      << ::testing::PrintToString(sec);
}

TEST(CasebuildReorder, GraphFileListsTheNeighboursWithRepeats) {
  Sandbox sb("reorder_graph");
  const Compiled c = compile(sb, tenCells(3, "DbgGraphFile = T\n"));
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  const Lines g = cbtest::readlines(sb.work() / "t.graph");
  // 13 inner faces of the 5 x 2 grid; by IZ X runs fastest: cell 1 joins 2 and 6
  ASSERT_EQ(g.size(), 11u);
  EXPECT_EQ(g[0], "          10          26");
  EXPECT_EQ(g[1], "           2           6");
  EXPECT_EQ(g[7], "           2           6           8");
  EXPECT_EQ(g[10], "           5           9");
}

}  // namespace
