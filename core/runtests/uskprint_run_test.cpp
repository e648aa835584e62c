// The field and coefficient listings of the unstructured solver on a plane channel of 12 x 6
// cells with a Block obstacle of 2 x 2 cells, compiled by casebuild and run by hydrocore with the
// debug file: at the end of the steady run a picture of every PHI variable ("  ***" in the
// obstacle's boxes) and the mass-flux table, at the last sweep the coefficients of UGX and UGY;
// on a refined grid cell lists and no coefficients; in three dimensions none of them. Run in this
// process, the listings a debugger calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/equation/uskPrint.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/runtests/uskrun.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;
namespace fs = std::filesystem;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";
const std::string kHydrocore = std::string(KV_BIN) + "/hydrocore";

// The channel 2 long, 1 high, cells of 1/6 (nz layers of depth 1/6 along Z, UGZ with more than
// one), the block over columns 5-6 and rows 3-4; MaxLevel level with refinement beside the
// patches; steady, or unsteady over the time table 0..2 in steps of 1, results saved every 1e6.
std::string channel(int level, int nz, bool steady) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A plane channel with a block on the octree grid.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Channel with a block, octree grid\"\n"
         "PrefixResFiles = chan\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 3\n"
         "IsSteady = " +
         std::string(steady ? "T" : "F") +
         "\n"
         "IsDbgMain = T\n"
         "[Special Data]\n"
         "L(\"PrintPHI\") = T\n"
         "L(\"PrintUSER\") = T\n"
         "L(\"PrintCFVE\") = T\n"
         "L(\"PrintMassFlux\") = T\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY" +
         std::string(nz > 1 ? ", UGZ" : "") +
         ")\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\n"
         "Relax(\"UGY\") = 0.9\n"
         "Init(\"UGX\") = 0.01\n"
         "Init(\"UGY\") = 0\n"
         "MaxIter(\"PF\") = 20\n"
         "MaxIter(\"UGX\") = 5\n"
         "MaxIter(\"UGY\") = 5\n"
         "[Solver]\n"
         "MaxSweep = 3\n"
         "FVESheme = 1\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n"
         "Zone(1) = 2, 12, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, 6, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = " +
         std::to_string(nz) + " / 6, " + std::to_string(nz) +
         ", 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = " +
         std::to_string(level) +
         "\n"
         "NoLayers = 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n"
         "[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Block = PATCH(Block, 1, 4 / 6, 2 / 6, 0, 2 / 6, 2 / 6, " +
         std::to_string(nz) +
         " / 6)\n"
         "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 1, " +
         std::to_string(nz) +
         " / 6)\n"
         "Outlet = PATCH(Outlet, 4, 2, 0, 0, 0, 1, " +
         std::to_string(nz) +
         " / 6)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Inlet.PF\") = BC_FIXMASS\n"
         "VAL(\"Inlet.PF\") = 10\n"
         "COEF(\"Inlet.UGX\") = BC_FIXVAL\n"
         "VAL(\"Inlet.UGX\") = 0.01\n"
         "COEF(\"Outlet.PF\") = BC_OUTPRESS\n"
         "VAL(\"Outlet.PF\") = 0\n"
         "[Sources]\n" +
         std::string(steady ? "" : "[Time Grid]\nTZone(0, 2, 1, 1e6, 0)\n") +
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The debug file(s) of the channel compiled and run on ranks processes (0: serially).
std::vector<Lines> run(const std::string& name, int level, int nz, int ranks = 0,
                       bool steady = true) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox box(name);
  box.file("chan.k", channel(level, nz, steady));
  Lines args{"chan.k", "-nologo", "-nogenf90"};
  if (ranks > 0) args.push_back("-p:" + std::to_string(ranks));
  EXPECT_EQ(box.run(kCasebuild, args).status, 2);
  EXPECT_EQ(
      box.run(kHydrocore, ranks > 0 ? Lines{"chan.kid", "-p:"} : Lines{"chan.kid"}, ranks).status,
      0);
  std::vector<Lines> deb;
  if (ranks == 0) deb.push_back(readlines(box.work() / "chan.deb"));
  for (int p = 0; p < ranks; ++p)
    deb.push_back(readlines(box.work() / ("chan_P_00" + std::to_string(p) + ".deb")));
  return deb;
}

using hctest::countStarting;

// The last picture titled title, its blocks of columns side by side: per row of the plane its
// fields in the order of the columns.
std::vector<Lines> picture(const Lines& deb, const std::string& title) {
  std::vector<Lines> rows;
  for (auto at = deb.begin(); at != deb.end(); ++at) {
    if (at->rfind("Section I", 0) != 0 || at->find(" : " + title + " :") == std::string::npos)
      continue;
    const bool first = at->ends_with(":  1");
    if (first) rows.clear();
    std::size_t r = 0;
    // The rule, the column numbers and the rule, then the rows up to the closing rule.
    for (auto l = at + 4; l < deb.end() && l->find("---") == std::string::npos; ++l, ++r) {
      std::istringstream in(l->substr(l->find('|') + 1));
      if (first) rows.emplace_back();
      if (r >= rows.size()) break;
      for (std::string t; in >> t;) rows[r].push_back(t);
    }
  }
  return rows;
}

// The boxes of a picture that show "***", as column, row (both from 1).
std::vector<std::pair<int, int>> marked(const std::vector<Lines>& rows) {
  std::vector<std::pair<int, int>> m;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t k = 0; k < rows[r].size(); ++k)
      if (rows[r][k] == "***") m.emplace_back(static_cast<int>(k + 1), static_cast<int>(r + 1));
  std::sort(m.begin(), m.end());
  return m;
}

const std::vector<std::pair<int, int>> kBlockBoxes{{5, 3}, {5, 4}, {6, 3}, {6, 4}};

// Serially: one picture per variable titled by its 16-character name, the block's four boxes
// "***" in each; the coefficients of UGX and UGY at sweep 3 (MaxSweep), AP and RP marked in the
// block, Sum(ANB)/AP 0 there and between 0 and 1 in the cells; the mass-flux pictures once.
TEST(UskPrintRun, ChannelWithABlockUnrefined) {
  const Lines deb = run("uskprint_flat", 0, 1).front();
  for (const char* name : {"PF              ", "UGX             ", "UGY             "}) {
    const std::vector<Lines> rows = picture(deb, name);
    ASSERT_EQ(rows.size(), 6u) << name;
    for (const Lines& r : rows) EXPECT_EQ(r.size(), 12u) << name;
    EXPECT_EQ(marked(rows), kBlockBoxes) << name;
  }
  EXPECT_EQ(countStarting(deb, " ***uskFVECOEFtoLST: iSWEEP=       3"), 2u);
  EXPECT_EQ(countStarting(deb, " ***uskFVECOEFtoLST"), 2u);
  for (const char* v : {"UGX", "UGY"}) {
    const std::string n(v);
    EXPECT_EQ(marked(picture(deb, "AP[" + n + "]")), kBlockBoxes) << v;
    EXPECT_EQ(marked(picture(deb, "RP[" + n + "]")), kBlockBoxes) << v;
    const std::vector<Lines> sum = picture(deb, "Sum(ANB)/AP[" + n + "]");
    ASSERT_EQ(sum.size(), 6u) << v;
    for (std::size_t r = 0; r < sum.size(); ++r)
      for (std::size_t k = 0; k < sum[r].size(); ++k) {
        const double x = std::stod(sum[r][k]);
        const std::pair box{static_cast<int>(k + 1), static_cast<int>(r + 1)};
        if (std::find(kBlockBoxes.begin(), kBlockBoxes.end(), box) != kBlockBoxes.end()) {
          EXPECT_EQ(x, 0.0) << v << " " << box.first << "," << box.second;
        } else {
          EXPECT_GT(x, 0.0) << v << " " << box.first << "," << box.second;
          EXPECT_LE(x, 1.0) << v << " " << box.first << "," << box.second;
        }
      }
  }
  EXPECT_EQ(countStarting(deb, " *********** FACES VALUE =\"MassFlux\""), 1u);
  EXPECT_EQ(countStarting(deb, " *********** PHI ="), 0u);
}

// Refined beside the patches: the cell lists of the three variables, with a row per cell;
// no coefficient listing.
TEST(UskPrintRun, RefinedChannelGivesCellLists) {
  const Lines deb = run("uskprint_refined", 1, 1).front();
  for (const char* name : {"PF", "UGX", "UGY"})
    EXPECT_EQ(countStarting(
                  deb, std::string(" *********** PHI =\"") + name + "\" *************************"),
              1u)
        << name;
  EXPECT_EQ(countStarting(deb, "  iCELL   ix    iy     iz      Value"), 3u);
  EXPECT_EQ(countStarting(deb, " ***uskFVECOEFtoLST"), 0u);
  EXPECT_EQ(countStarting(deb, "Section I"), 0u);
}

// Two layers along Z: no picture, no list and no coefficients; the mass-flux table stays.
TEST(UskPrintRun, ThreeDimensionalChannelGivesNone) {
  const Lines deb = run("uskprint_3d", 0, 2).front();
  EXPECT_EQ(countStarting(deb, " *********** PHI ="), 0u);
  EXPECT_EQ(countStarting(deb, " ***uskFVECOEFtoLST"), 0u);
  EXPECT_EQ(countStarting(deb, "Section I"), 0u);
  EXPECT_EQ(countStarting(deb, " *********** FACES VALUE =\"MassFlux\""), 1u);
}

// Unsteady, three time steps of three sweeps (to times 1, 2 and 3), results due at the first:
// the coefficients at sweep 3 of each step, the pictures once, no mass-flux table.
TEST(UskPrintRun, UnsteadyChannelHasNoMassFlux) {
  const Lines deb = run("uskprint_unsteady", 0, 1, 0, false).front();
  EXPECT_EQ(countStarting(deb, " ***uskFVECOEFtoLST: iSWEEP=       3"), 6u);
  EXPECT_EQ(countStarting(deb, "Section IZ=  1 : PF               :  1"), 1u);
  EXPECT_EQ(countStarting(deb, " *********** FACES VALUE =\"MassFlux\""), 0u);
}

// On two processes each debug file holds the pictures of its own and halo cells: each marks
// the block's boxes and those it does not hold, and only the block's boxes are marked in both.
TEST(UskPrintRun, TwoProcessesListTheirOwnCells) {
  const std::vector<Lines> deb = run("uskprint_np2", 0, 1, 2);
  ASSERT_EQ(deb.size(), 2u);
  std::array<std::vector<std::pair<int, int>>, 2> m;
  for (std::size_t p = 0; p < 2; ++p) {
    m[p] = marked(picture(deb[p], "PF              "));
    EXPECT_GT(m[p].size(), kBlockBoxes.size()) << p;
    EXPECT_TRUE(std::includes(m[p].begin(), m[p].end(), kBlockBoxes.begin(), kBlockBoxes.end()));
  }
  std::vector<std::pair<int, int>> common;
  std::set_intersection(m[0].begin(), m[0].end(), m[1].begin(), m[1].end(),
                        std::back_inserter(common));
  EXPECT_EQ(common, kBlockBoxes);
}

// The listings a debugger calls, on the channel run in this process: the gradient pictures of
// UGX hold 0 in the block's boxes (the array is zeroed, not marked) and values elsewhere; the
// wall-less channel has no patch "CYCLE_BS_X"; the cell report of cell 1 lists PF, UGX and UGY.
TEST(UskPrintRun, DebuggerListingsAfterARun) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox box("uskprint_inproc");
  box.file("chan.k", channel(0, 1, true));
  ASSERT_EQ(box.run(kCasebuild, {"chan.k", "-nologo", "-nogenf90"}).status, 2);
  {
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"chan.kid"};
    runUnstructuredHere(c);
    EXPECT_FALSE(c.err.ErrorFlag);
    const std::size_t before = readlines(box.work() / "chan.deb").size();
    hc::uskPrintPhiAndGrad(c, c.cas.PhiIdx.IUGX);
    hc::uskPrintPatchFaces(c, "CYCLE_BS_X");
    const std::vector<std::int32_t> cells{1};
    hc::uskPrintCellReport(c, "cell 1", cells);
    hc::acCloseAllUnits(c.units);
    const Lines all = readlines(box.work() / "chan.deb");
    ASSERT_GT(all.size(), before);
    const Lines deb(all.begin() + static_cast<long>(before), all.end());
    for (const char* title : {"GRAD_X_UGX", "GRAD_Y_UGX"}) {
      const std::vector<Lines> rows = picture(deb, title);
      ASSERT_EQ(rows.size(), 6u) << title;
      EXPECT_EQ(marked(rows), (std::vector<std::pair<int, int>>{})) << title;
      for (const auto& [col, row] : kBlockBoxes)
        EXPECT_EQ(
            std::stod(rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)]),
            0.0)
            << title << " " << col << "," << row;
      EXPECT_NE(std::stod(rows[0][0]), 0.0) << title;
    }
    EXPECT_EQ(countStarting(deb, "Section IZ=  1 : GRAD_Z_"), 0u);
    EXPECT_EQ(countStarting(deb, " Patch =\"CYCLE_BS_X\" not found!"), 1u);
    EXPECT_EQ(countStarting(deb, "========== cell 1 ======================"), 1u);
    for (const char* name :
         {"   PF               = ", "   UGX              = ", "   UGY              = "})
      EXPECT_EQ(countStarting(deb, name), 1u) << name;
    EXPECT_EQ(countStarting(deb, "   NuT/NuG = "), 0u);
  }
}

}  // namespace
