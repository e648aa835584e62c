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
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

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
    const Compiled c = compile(sb, boxCase(algo), {"-p:1"});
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

// A base grid of nx x ny x 1 cells of 1 (5 x 2 x 1 by default, 10 cells), without refinement.
std::string tenCells(int algo, const std::string& parall = "", int nx = 5, int ny = 2,
                     const std::string& main = "") {
  const auto zone = [](int n) {
    return "Zone(1) = " + std::to_string(n) + ", " + std::to_string(n) + ", 1, 1\n";
  };
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n" + main,
       .tail = "[XR Grid]\n" + zone(nx) + "[YFI Grid]\n" + zone(ny) + "[ZZ Grid]\n" + zone(1) +
               "[Unstructed Cartesian Grid]\nMaxLevel = 0\nAlgoSFC = " + std::to_string(algo) +
               "\n" + parall,
       .patches = "Box = Domain(10, Water)\n"
                  "Probe = PATCH(Probe, 7, 0.5, 0.5, 0.5, 0, 0, 0)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

// Along the Morton curve the 5 x 2 cells go column by column, the low cell first: in 3
// sub-domains the first holds the columns x = 1, 2, the second the column x = 3 and the low
// cell of x = 4; in 2 the first holds the columns x = 1, 2 and the low cell of x = 3. Faces
// counted by hand (the flat grid has no boundary faces along Z; listing lines end without
// blanks).
TEST(CasebuildSplit, EqualRangesTheFileAndItsTables) {
  const struct {
    int parts;
    std::vector<std::int32_t> ranges;  // IDCF, IDCL of each sub-domain
    Lines cells, halos;                // the lines of the two tables
  } cases[] = {
      {2,
       {1, 5, 6, 10},
       {"    1          1          5          5          5          0          5          7",
        "    2          6         10          5          5          0          5          7"},
       {"    1          3          3          1  60.00",
        "    2          3          3          1  60.00"}},
      {3,
       {1, 4, 5, 7, 8, 10},
       {"    1          1          4          4          4          0          4          6",
        "    2          5          7          3          3          0          2          3",
        "    3          8         10          3          3          0          2          5"},
       {"    1          2          2          1  50.00",
        "    2          5          5          2 166.67",
        "    3          3          3          1 100.00"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.parts);
    Sandbox sb("split_ten");
    const Compiled c = compile(sb, tenCells(2), {"-p:" + std::to_string(k.parts), "-list"});
    ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
    std::vector<cf::SubDomRec> t;
    ASSERT_TRUE(cf::readUpar((sb.work() / "t.upar").string(), t));
    std::vector<std::int32_t> ranges;
    for (const cf::SubDomRec& s : t) ranges.insert(ranges.end(), {s.IDCF, s.IDCL});
    EXPECT_EQ(ranges, k.ranges);
    const Lines upar = cbtest::readlines(sb.work() / "t.upar");
    ASSERT_EQ(upar.size(), t.size() + 1);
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
    Lines want = {
        "", "  ID   IDCF        IDCL        NoCell    NoFloCell   NoStruCell   NoFaceXYZ  NoFaceBS",
        " ---- ---------- ----------  ---------- ------------ ----------  ----------- ---------"};
    want.insert(want.end(), k.cells.begin(), k.cells.end());
    want.insert(want.end(), {"", "  ID  NoCellHALO NoFaceHALO  NoSubDomNB Halo/Cell,%",
                             " ---- ---------- ----------  ---------- ----------"});
    want.insert(want.end(), k.halos.begin(), k.halos.end());
    ASSERT_LE(want.size(), static_cast<std::size_t>(lst.end() - title - 1));
    EXPECT_EQ(Lines(title + 1, title + 1 + static_cast<std::ptrdiff_t>(want.size())), want);
  }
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
  const struct {
    const char* what;
    std::string kfile;
    Lines head;  // the first lines of the file
    std::size_t lines;
  } cases[] = {
      // 13 inner faces of the 5 x 2 grid; by IZ X runs fastest: cell 1 joins 2 and 6
      {"5 x 2",
       tenCells(3, "DbgGraphFile = T\n"),
       {"          10          26", "           2           6",
        "           1           3           7"},
       11},
      // two cells along a cyclic X: the inner face and the one across the ends join them
      {"cyclic pair",
       tenCells(3, "DbgGraphFile = T\n", 2, 1, "IsCycleBCX = T\n"),
       {"           2           4", "           2           2", "           1           1"},
       3},
      // one cell: no face joins two cells, an empty line
      {"one cell", tenCells(3, "DbgGraphFile = T\n", 1, 1), {"           1           0", ""}, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Sandbox sb("reorder_graph");
    const Compiled c = compile(sb, k.kfile);
    ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
    const Lines g = cbtest::readlines(sb.work() / "t.graph");
    ASSERT_EQ(g.size(), k.lines);
    EXPECT_EQ(Lines(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(k.head.size())), k.head);
  }
  // the last line of the 5 x 2 grid: cell 10 joins 5 and 9
  Sandbox sb("reorder_graph");
  ASSERT_EQ(compile(sb, tenCells(3, "DbgGraphFile = T\n")).r.rc, 2);
  EXPECT_EQ(cbtest::readlines(sb.work() / "t.graph").back(), "           5           9");
}

// The stage lines of the reordering: the key sort with its listing line (also on the console),
// or the METIS stage; then the move of the cells and the faces.
TEST(CasebuildReorder, StageLinesOfTheOrders) {
  const Lines moved = {"C92 C110 UNCells ...", "C93 C110 UNCells, time=", "C92 C110 UNFaces ...",
                       "C93 C110 UNFaces, time="};
  const struct {
    int algo;
    const char* parts;
    Lines lines;
  } cases[] = {
      {2,
       "-p:1",
       {"C92 C108 UNCells ...", "C109 UNCells - \u041e\u041a", "C93 C108 UNCells, time="}},
      {1, "-p:2", {"C92 C163 UNCells ...", "C93 C163 UNCells, time="}},
      {1, "-p:0", {"C92 C163 UNCells ...", "C93 C163 UNCells, time="}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.algo);
    Sandbox sb("reorder_stages");
    const Compiled c = compile(sb, tenCells(k.algo), {k.parts, "-list"});
    ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
    const auto at = std::find(c.r.stages.begin(), c.r.stages.end(), k.lines.front());
    ASSERT_NE(at, c.r.stages.end()) << ::testing::PrintToString(c.r.stages);
    Lines want = k.lines;
    want.insert(want.end(), moved.begin(), moved.end());
    ASSERT_LE(want.size(), static_cast<std::size_t>(c.r.stages.end() - at));
    EXPECT_EQ(Lines(at, at + static_cast<std::ptrdiff_t>(want.size())), want);
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    EXPECT_EQ(std::count(lst.begin(), lst.end(), "C109 UNCells - \u041e\u041a"),
              k.algo == 2 ? 1 : 0);
  }
}

// A folder in the place of the cell order, sub-domain or graph file stops the compile with
// message 76 and the file's suffix; the folder stays.
TEST(CasebuildReorder, FolderInThePlaceOfAnOutput) {
  const struct {
    const char* folder;
    std::string kfile;
    const char* parts;
    const char* message;
  } cases[] = {
      {"t.cord", tenCells(2), "-p:1", " : C76 .cord"},
      {"t.upar", tenCells(2), "-p:2", " : C76 .UPAR"},
      {"t.graph", tenCells(2, "DbgGraphFile = T\n"), "-p:1", " : C76 .GRAPH"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.folder);
    Sandbox sb("reorder_folder");
    sb.file("case.k", k.kfile);
    fs::create_directories(sb.work() / k.folder);
    const Result r = sb.run({"case.k", "-nologo", "-nogenf90", k.parts});
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    const std::string& last = r.findings.back();
    EXPECT_EQ(last.substr(last.find(" : ")), k.message);
    EXPECT_TRUE(fs::is_directory(sb.work() / k.folder));
  }
}

}  // namespace
