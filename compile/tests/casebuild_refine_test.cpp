// End-to-end runs of casebuild through the octree refinement (test catalogue: message N reads
// "C<N>"): the counts of the refinement summary on small unstructured cases, and the trace of
// the refinement steps in the debug log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::case4;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// The summary of the refinement: the values of items C142 to C145 after title C141.
struct Summary {
  std::string base, fine, cells, voids;
  // Memberwise equality, which EXPECT_EQ needs to compare a whole summary with the wanted one.
  bool operator==(const Summary&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows the four values
// instead of raw bytes.
void PrintTo(const Summary& s, std::ostream* os) {
  *os << s.base << ", " << s.fine << ", " << s.cells << ", " << s.voids;
}

// Reads the four items by position: each must stand on the line right after the one before it,
// starting below the title. An item that is absent or out of place yields a text starting with
// "?", so the comparison fails and shows what was found there.
Summary summary(const Lines& lst) {
  Summary s;
  auto l = std::find(lst.begin(), lst.end(), "   -------------------(C141)-------------------");
  const auto value = [&](const std::string& label) {
    // Steps to the next line before reading it. Without the title, or once the list has ended, l
    // stays at the end and each further call gives "?".
    if (l == lst.end() || ++l == lst.end()) return std::string("?");
    // Column 4 follows the item number, as in "  1.C142....= 64"; the added dot keeps a longer
    // label from matching.
    if (l->compare(4, label.size() + 1, label + ".") != 0) return "? " + *l;
    return l->substr(l->find("= ") + 2);
  };
  // These calls must keep this order, since each one moves l on by a line.
  s.base = value("C142");
  s.fine = value("C143");
  s.cells = value("C144");
  s.voids = value("C145");
  return s;
}

const std::string kFlowBox = "Box = Domain(2)\nFill = PATCH(Fill, 10, 0, 0, 0, 4, 4, 4, Water)\n";

// The expected counts follow from 64 = 4*4*4 base cells, of which 2*2*2 = 8 are inner and 56 touch
// the boundary. Splitting the 56 gives 56*8 + 8 = 456 cells; splitting the inner ones too gives
// 64*8 = 512. The second value is 512 as soon as MaxLevel is 1, even when only 456 cells exist.
// With MaxLevel 0 the level zone splits nothing.
TEST(CasebuildRefine, SummaryCounts) {
  const struct {
    const char* name;
    std::string text;
    Summary want;
  } cases[] = {
      // nothing split; the cells touching the cube settled by the ray through their centre
      {"block_cube",
       case4("MaxLevel = 0\n",
             "Box = Domain(10, Water)\nCube = PATCH(Cube, 2, 1, 1, 1, 2, 2, 2)\n"),
       {"64", "64", "56", "8"}},
      // the 56 boundary cells split; each inner cell has three finer neighbours only
      {"flow_box", case4("MaxLevel = 1\nNoLayers = 0\n", kFlowBox), {"64", "512", "456", "0"}},
      // one layer of neighbours: the inner cells too
      {"flow_box_layer",
       case4("MaxLevel = 1\nNoLayers = 1\n", kFlowBox),
       {"64", "512", "512", "0"}},
      // a level zone over the inner cells
      {"flow_box_zone",
       case4("MaxLevel = 1\nNoLayers = 0\n", kFlowBox + "Core = PATCH(Core, 5, 1, 1, 1, 2, 2, 2)\n",
             "I(\"MINLEVEL.Core\") = 1\n"),
       {"64", "512", "512", "0"}},
      {"flow_box_zone_level0",
       case4("MaxLevel = 0\nNoLayers = 0\n", kFlowBox + "Core = PATCH(Core, 5, 1, 1, 1, 2, 2, 2)\n",
             "I(\"MINLEVEL.Core\") = 1\n"),
       {"64", "64", "64", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb(std::string("refine_") + c.name);
    sb.file("case.k", c.text);
    const Result r = sb.run({"case.k", "-nologo", "-list"});
    // The findings are printed with a wrong return code to show what the run reported.
    EXPECT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
    // no open leaf is left
    for (const std::string& l : r.findings) EXPECT_EQ(l.find("WARNING"), std::string::npos) << l;
    EXPECT_EQ(summary(cbtest::readlines(sb.work() / "t.kclst")), c.want);
  }
}

TEST(CasebuildRefine, StageLinesFrameTheSummary) {
  Sandbox sb("refine_stage");
  sb.file("case.k", case4("MaxLevel = 1\nNoLayers = 0\n", kFlowBox));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  ASSERT_EQ(r.rc, 2);
  const auto at = std::find(r.stages.begin(), r.stages.end(), "C92 C140 ...");
  ASSERT_NE(at, r.stages.end()) << ::testing::PrintToString(r.stages);
  // Guards the access to at[1] below.
  ASSERT_NE(at + 1, r.stages.end());
  EXPECT_EQ(at[1], "C93 C140, time=");
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  auto l = std::find(lst.begin(), lst.end(), "C92 C140 ...");
  // A missing stage line makes the distance 0, so this also stops the test before l[1] and l + 6
  // are used.
  ASSERT_LE(6, lst.end() - l);
  // Only the 15 characters up to "time=" are compared, because the elapsed time after them varies.
  EXPECT_EQ(l[1].substr(0, 15), "C93 C140, time=");
  EXPECT_EQ(Lines(l + 2, l + 6), (Lines{"", " ", "   -------------------(C141)-------------------",
                                        "  1.C142................................= 64"}));
}

TEST(CasebuildRefine, TextsOfTheShippedCatalogue) {
  Sandbox sb("refine_english");
  // The language has to be set before the run, which then writes catalogue texts in place of the
  // "C<N>" forms.
  cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=en\n");
  sb.file("case.k", case4("MaxLevel = 1\nNoLayers = 0\n", kFlowBox));
  ASSERT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  auto l = std::find(lst.begin(), lst.end(), "Started: Refining the octree ...");
  ASSERT_LE(8, lst.end() - l);
  // Starts at l + 3 to pass over the closing stage line with its varying time and the empty line
  // after it.
  EXPECT_EQ(Lines(l + 3, l + 8), (Lines{" ", "   ------------(Octree refinement)------------",
                                        "  1.Base cells..........................= 64",
                                        "  2.Cells of the finest level...........= 512",
                                        "  3.Cells...............................= 456"}));
}

TEST(CasebuildRefine, TraceOfTheSteps) {
  Sandbox sb("refine_trace");
  sb.file("case.k", case4("MaxLevel = 1\nNoLayers = 0\nDbgRef = T\n", kFlowBox));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  Lines log = cbtest::readlines(sb.work() / "t.log");
  // Cuts the measured times, which differ from run to run, so that the trace can be compared
  // exactly.
  for (std::string& line : log)
    if (line.rfind("   Time=", 0) == 0) line = "   Time=";
  const auto at =
      std::find(log.begin(), log.end(), "***RefineCells/CreateCoarseCells: NARCells=    64");
  ASSERT_NE(at, log.end());
  // Compares up to the end of the log, so nothing may follow the trace. Step 1 marks 56 cells, and
  // each split replaces one cell by eight: 64 + 56*7 = 456. Step 2 marks none, so it goes on to
  // HOLE without a DoSplit, and no third step follows.
  EXPECT_EQ(Lines(at, log.end()),
            (Lines{"***RefineCells/CreateCoarseCells: NARCells=    64",
                   "============STep#     1 ================================",
                   "***RefineCells/MARK_CUT: arNeedSplit=    56",
                   "   Time=", "***RefineCells/MARK_LAYERS:", "   Time=", "***RefineCells/DoSplit:",
                   "   Before Split: NARCells=    64", "   After Split: NARCells=   456",
                   "   Time=", "***RefineCells/SMOOTH:", "   MARK_SNOOTH: arNeedSplit=     0",
                   "============STep#     2 ================================",
                   "***RefineCells/MARK_CUT: arNeedSplit=     0",
                   "   Time=", "***RefineCells/MARK_LAYERS:", "   Time=", "***RefineCells/HOLE:",
                   "   MARK_HOLE: arNeedSplit=     0"}));
}

}  // namespace
