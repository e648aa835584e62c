// The grid axes and the time grid of the case model: the nodes of every law (by hand and
// against the faces casebuild builds from what the model writes), reading both zone forms,
// writing casewright's form with the statements no reader took, and the list operations of
// the grid dialog.
#include "gui/preproc/model/TAGridZones.h"

#include <gtest/gtest.h>

#include "casefile/kgr.h"
#include "ftools/tests/casebuild_run.h"
#include "model_test.h"

namespace {

using cwtest::Lines;

// The axis of the section text, read.
struct Axis {
  // Must stay above axis: members are initialised in declaration order, and axis is constructed
  // from the State and Macros of this model.
  cwtest::Model m;
  cw::TAVGridZones axis;
  explicit Axis(const std::string& text, const std::string& title = "XR Grid")
      : axis(m.State, title, m.Macros) {
    // The model has to be opened before the read, because zone values may name macros and the axis
    // takes its statements from m.File.
    m.Open(text);
    axis.Read(m.File);
  }
  Lines Written() const {
    Lines out;
    axis.WriteTo(out);
    return out;
  }
};

// Two marks, 76 equal signs and two marks make a line of 80 characters.
const std::string kRule = "!!" + std::string(76, '=') + "!!";

// A zone of N cells gives N + 1 nodes, and a following zone shares its first node with the end of
// the previous one. An axis without zones still gets one cell of length 1 from its start value.
TEST(TAVGridZones, NodesOfEveryLaw) {
  // ASYM with ratio 2 over 4 cells has widths 1, 2, 4, 8, in sum 15, so the first node is at
  // 10/15. SYM with 5 cells has widths 1, 2, 2, 2, 1, in sum 8, so the first node is at 10/8 =
  // 1.25. DNS_COS 1 follows 1 - cos(i*pi/8) closely, but its last node exceeds 1 by about 4e-6 and
  // is not pulled back to the length. The DNS_TANH nodes for -1.5 mirror those for 1.5: 0.8941089
  // = 1 - 0.1058911.
  const struct {
    const char* name;
    std::string section;
    std::vector<float> nodes;
  } cases[] = {
      {"no zone", "[XR Grid]\n", {0, 1}},
      {"no zone from RIN", "[XR Grid]\nRIN = 2\n", {2, 3}},
      {"SYM even", "[XR Grid]\n zone(10, 4, 1, SYM)\n", {0, 2.5f, 5, 7.5f, 10}},
      {"ASYM ratio 2",
       "[XR Grid]\n zone(10,4,2,ASYM)\n",
       {0, 10.0f / 15, 30.0f / 15, 70.0f / 15, 10}},
      {"SYM odd", "[XR Grid]\n zone(10, 5, 2, SYM)\n", {0, 1.25f, 3.75f, 6.25f, 8.75f, 10}},
      {"one cell SYM", "[XR Grid]\n zone(3, 1, 2, SYM)\n", {0, 3}},
      {"one cell ASYM", "[XR Grid]\n zone(3, 1, 2, ASYM)\n", {0, 3}},
      {"one cell DNS_COS", "[XR Grid]\n zone(3, 1, -1, DNS_COS)\n", {0, 3}},
      {"one cell DNS_TANH", "[XR Grid]\n zone(3, 1, 2, DNS_TANH)\n", {0, 3}},
      {"DNS_COS 1",
       "[XR Grid]\n zone(1, 4, 1, DNS_COS)\n",
       {0, 0.0761208f, 0.2928945f, 0.6173191f, 1.0000037f}},
      {"DNS_COS -1",
       "[XR Grid]\n zone(1, 4, -1, DNS_COS)\n",
       {0, 0.3826843f, 0.7071081f, 0.9238806f, 1}},
      {"DNS_TANH 1.5",
       "[XR Grid]\n zone(1, 4, 1.5, DNS_TANH)\n",
       {0, 0.1058911f, 0.2982929f, 0.6040898f, 1}},
      {"DNS_TANH -1.5",
       "[XR Grid]\n zone(1, 4, -1.5, DNS_TANH)\n",
       {0, 0.3959102f, 0.7017071f, 0.8941089f, 1}},
      // ratios the laws cannot distribute by: equal cells, no NaN
      {"DNS_TANH 0", "[XR Grid]\n zone(1, 4, 0, DNS_TANH)\n", {0, 0.25f, 0.5f, 0.75f, 1}},
      {"SYM -1", "[XR Grid]\n zone(1, 4, -1, SYM)\n", {0, 0.25f, 0.5f, 0.75f, 1}},
      {"ASYM -1", "[XR Grid]\n zone(1, 4, -1, ASYM)\n", {0, 0.25f, 0.5f, 0.75f, 1}},
      {"RIN shifts all", "[XR Grid]\nRIN = 2\n zone(10, 4, 1, SYM)\n", {2, 4.5f, 7, 9.5f, 12}},
      // the second zone starts at the first one's end, at an odd node
      {"two zones",
       "[XR Grid]\n zone(1, 3, 1, SYM)\n zone(1, 2, 1, SYM)\n",
       {0, 1.0f / 3, 2.0f / 3, 1, 1.5f, 2}},
      // only the XR axis has a start value
      {"RIN of YFI", "[YFI Grid]\nRIN = 2\n zone(1, 2, 1, SYM)\n", {0, 0.5f, 1}},
  };
  for (const auto& c : cases) {
    // Takes the title from between the brackets: in "[XR Grid]" the closing one is at 8, so 7
    // characters from position 1.
    const std::string title = c.section.substr(1, c.section.find(']') - 1);
    Axis a(c.section, title);
    ASSERT_EQ(a.axis.Nodes.size(), c.nodes.size()) << c.name;
    for (std::size_t i = 0; i < c.nodes.size(); ++i) {
      EXPECT_FALSE(std::isnan(a.axis.Nodes[i])) << c.name;
      // The tolerance is absolute up to 1 and relative above it: 1e-6 for a node at 0.3, 1.2e-5
      // for one at 12.
      EXPECT_NEAR(a.axis.Nodes[i], c.nodes[i], 1e-6 * std::max(1.0f, std::fabs(c.nodes[i])))
          << c.name << " node " << i;
    }
  }
}

// Runs the model's own output through the other program, so an error in the written text shows up
// as well as one in the node laws.
TEST(TAVGridZones, NodesEqualTheFacesCasebuildBuildsFromTheWrittenAxis) {
  cbtest::Sandbox sb("cw_gridzones");
  const struct {
    const char* name;
    // Two zones with different ratios per law, so that the start of the second zone and both
    // directions of stretching are compared.
    std::string zones;
  } cases[] = {
      {"SYM", " zone(1, 5, 1.3, SYM)\n zone(2, 4, 0.7, SYM)\n"},
      {"ASYM", " zone(1, 6, 1.2, ASYM)\n zone(0.5, 3, 0.8, ASYM)\n"},
      {"DNS_COS", " zone(1, 6, 1, DNS_COS)\n zone(1, 5, -1, DNS_COS)\n"},
      {"DNS_TANH", " zone(1, 6, 2, DNS_TANH)\n zone(1, 5, -2, DNS_TANH)\n"},
  };
  for (const auto& c : cases) {
    Axis a("[XR Grid]\n" + c.zones);
    std::string section;
    for (const std::string& l : a.Written()) section += l + "\n";
    sb.file("case.k", cbtest::kfile({.tail = section}));
    const cbtest::Result r = sb.run({"case.k", "-nologo"});
    ASSERT_EQ(r.rc, 2) << c.name;
    os::Unit u;
    // The result 0 means the file could not be opened, and 1 selects how both reads below
    // interpret it. The header must be read before the grid because both take their data from the
    // same unit in turn.
    const int form = cf::kgrOpen(u, (sb.work() / "t.kgr").string());
    cf::KgrHeader h;
    cf::KgrStructured g;
    ASSERT_TRUE(form != 0 && cf::readKgrHeader(u, h, form == 1) &&
                cf::readKgrStructured(u, h, g, form == 1))
        << c.name;
    const std::vector<float>& nodes = a.axis.Nodes;
    // SYM has 5 + 4 = 9 cells and so 10 nodes, which requires NX = 11. Node i corresponds to face
    // i + 2, so the faces compared run from 2 to 11.
    ASSERT_EQ(static_cast<std::size_t>(g.grid.NX) - 1, nodes.size()) << c.name;
    // the cosine's constants of the two programs differ by 5e-6
    const float tolerance = 1e-5f * a.axis.TotalLength();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      EXPECT_NEAR(nodes[i], g.grid.xface(static_cast<std::int32_t>(i) + 2), tolerance)
          << c.name << " node " << i;
  }
}

TEST(TAVGridZones, ReadsBothFormsAndWritesCasewrightsForm) {
  // Zones are written from the texts as read, without the blanks around the arguments: L stays L
  // and does not become 4. The code 0 comes out as SYM and 1 as ASYM, and INT(1.2) is evaluated to
  // 1 before the law is named. A statement with a wrong number of values forms no zone and is
  // written verbatim after the marker line.
  const struct {
    const char* name;
    std::string section;
    Lines body;  // what is written after the header
  } cases[] = {
      {"casewright's form", "[XR Grid]\n zone(L,N,1,ASYM)\n", {"RIN = 0", " zone(L,N,1,ASYM)"}},
      {"casebuild's form, the law by its code",
       "[XR Grid]\nZone(1) = L, N, 1, 1\n",
       {"RIN = 0", " zone(L,N,1,ASYM)"}},
      {"the index of a named zone is not used",
       "[XR Grid]\nZone(7) = 1, 2, 1, 0\nZONE = 2, 3, 1, DNS_COS\n",
       {"RIN = 0", " zone(1,2,1,SYM)", " zone(2,3,1,DNS_COS)"}},
      {"a bracketed last value of a named zone",
       "[XR Grid]\nZone(1) = 1, 2, 1, INT(1.2)\n",
       {"RIN = 0", " zone(1,2,1,ASYM)"}},
      {"RIN stated", "[XR Grid]\nRin = 2 * L\n", {"RIN = 2 * L"}},
      {"RIN only on XR, kept after the marker on YFI",
       "[YFI Grid]\nRin = 2\n zone(1, 2, 1, SYM)\n",
       {" zone(1,2,1,SYM)", "!--- Расширенные операторы ---", "Rin = 2"}},
      {"three values: no zone, kept",
       "[ZZ Grid]\nZone(1) = 1, 2, 3\n",
       {"!--- Расширенные операторы ---", "Zone(1) = 1, 2, 3"}},
      {"five values: no zone, kept",
       "[ZZ Grid]\n zone(1, 2, 1, SYM, 5)\n",
       {"!--- Расширенные операторы ---", "zone(1, 2, 1, SYM, 5)"}},
      {"a text that fails is kept",
       "[ZZ Grid]\n zone(Len, 20000, 9, FOO)\n",
       {" zone(Len,20000,9,FOO)"}},
  };
  for (const auto& c : cases) {
    const std::string title = c.section.substr(1, c.section.find(']') - 1);
    // L and N are declared for each case so that the expressions can be evaluated; the sections
    // differ only in what follows.
    Axis a("[Macro Variables]\nmacro(L)\nmacroint(N)\nL = 4\nN = 8\n" + c.section, title);
    // The title stands between two rules, and the expected body follows directly.
    Lines want = {kRule, "[" + title + "]", kRule};
    want.insert(want.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(a.Written(), want) << c.name;
    // Even the zone with the unknown law FOO is kept without an error box.
    EXPECT_TRUE(a.m.Notifier.Errors.empty()) << c.name;
  }
}

TEST(TAVGridZones, TheZonesOfTheTwoFormsAreTheSame) {
  // The same zone is given once in each form, so the loop can hold both to the same expectations.
  Axis a(
      "[Macro Variables]\nmacro(L)\nmacroint(N)\nL = 4\nN = 8\n[XR Grid]\nRIN = 0.5\n"
      " zone(L,N,1.2,ASYM)\nZone(1) = L, N, 1.2, 1\n");
  ASSERT_EQ(a.axis.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const cw::TGridZone& z = a.axis.GetZone(i);
    EXPECT_EQ(z.Length.Value, 4.0f);
    // Text and value are kept side by side: the text goes back into the file and the value feeds
    // the nodes.
    EXPECT_EQ(z.Length.Text, "L");
    EXPECT_EQ(z.Cells.Value, 8);
    EXPECT_EQ(z.Ratio.Value, 1.2f);
    EXPECT_EQ(z.Law.GetIndex(), static_cast<int>(cw::GridLaw::ASYM));
  }
  EXPECT_FLOAT_EQ(a.axis.TotalLength(), 8);
  // The start value 0.5 plus two zones of length 4. TotalLength above leaves the start value out.
  EXPECT_FLOAT_EQ(a.axis.Nodes.back(), 8.5f);
  // a written section read back gives the same zones
  std::string text;
  for (const std::string& l : a.Written()) text += l + "\n";
  // This is a new model, so the macros have to be declared again before the written zones can
  // refer to them.
  Axis b("[Macro Variables]\nmacro(L)\nmacroint(N)\nL = 4\nN = 8\n" + text);
  EXPECT_EQ(b.Written(), a.Written());
  EXPECT_EQ(b.axis.Nodes, a.axis.Nodes);
}

TEST(TAVGridZones, UpdateTakesChangedMacros) {
  Axis a("[Macro Variables]\nmacro(L)\nL = 4\n[XR Grid]\n zone(L, 2, 1, SYM)\n");
  a.m.Macros.Lines = {"L = 6"};
  a.m.Macros.Calculate(false, false);
  // Recalculating the macros does not reach the zones by itself: the length is still 4 until
  // Update evaluates the texts again.
  EXPECT_FLOAT_EQ(a.axis.TotalLength(), 4);
  a.axis.Update();
  // Has to follow Update, so that the nodes come from the new length: 6 over 2 cells gives 0, 3,
  // 6.
  a.axis.BuildNodes();
  EXPECT_FLOAT_EQ(a.axis.TotalLength(), 6);
  EXPECT_EQ(a.axis.Nodes, (std::vector<float>{0, 3, 6}));
}

TEST(TAVGridZones, AMissingSectionLeavesTheAxisAsItWas) {
  Axis a("[XR Grid]\n zone(2, 2, 1, SYM)\n");
  // Replaces the loaded file with one that has no grid section. The second Read then keeps the
  // zone and the nodes of the first.
  cwtest::Load(a.m.File, "[Main]\n");
  a.axis.Read(a.m.File);
  EXPECT_EQ(a.axis.Count(), 1);
  EXPECT_EQ(a.axis.Nodes, (std::vector<float>{0, 1, 2}));
}

TEST(TAVTimeZones, ReadsAndWritesTheTimeGrid) {
  // Five arguments make a time zone, and four are kept after the marker. The code 0 is written as
  // tsCONST, and a name such as Z1 is dropped. An empty section writes nothing, so no header comes
  // from WriteTo here, unlike for the axes.
  const struct {
    const char* name;
    std::string section;
    Lines written;
  } cases[] = {
      {"the law by its code",
       "[Time Grid]\nTZone(0, 2, 0.01, 0.5, 0)\n",
       {" TZone(0,2,0.01,0.5,tsCONST)"}},
      {"named, by identifier",
       "[Time Grid]\nZ1 = TZone(2, T0 / 100, 0.02, 1, tsCONST)\n",
       {" TZone(2,T0 / 100,0.02,1,tsCONST)"}},
      // a model change casewright has no name for is written as read
      {"another law kept", "[Time Grid]\nTZone(0, 1, 0.1, 1, 1)\n", {" TZone(0,1,0.1,1,1)"}},
      {"four values: no zone, kept",
       "[Time Grid]\nTZone(0, 1, 0.1, 1)\n",
       {"!--- Расширенные операторы ---", "TZone(0, 1, 0.1, 1)"}},
      {"no zone", "[Time Grid]\n", {}},
  };
  for (const auto& c : cases) {
    cwtest::Model m;
    // T0 is declared because one case uses it in an expression, whose text has to survive with its
    // inner blanks.
    m.Open("[Macro Variables]\nmacro(T0)\nT0 = 300\n" + c.section);
    cw::TAVTimeZones t(m.State, m.Macros);
    t.Read(m.File);
    Lines out;
    t.WriteTo(out);
    EXPECT_EQ(out, c.written) << c.name;
  }
}

// The list operations of both dialogs on a fake list view.
TEST(TAVGridZones, ListOperations) {
  Axis a("[XR Grid]\n zone(1, 2, 1, SYM)\n zone(3, 4, 1.5, ASYM)\n");
  cw::testing::FakeList view;
  // Binding fills the view. The caption is the length, followed by cells, law and ratio, so the
  // last two stand in the opposite order to the statement.
  a.axis.SetGrid(&view);
  ASSERT_EQ(view.Rows.size(), 2u);
  EXPECT_EQ(view.Rows[1].Caption, "3");
  EXPECT_EQ(view.Rows[1].SubItems, (Lines{"4", "ASYM", "1.5"}));
  // add: a default zone, its row selected
  EXPECT_EQ(a.axis.AddZone(), 2);
  EXPECT_TRUE(a.m.State.ProjectChanged);
  EXPECT_EQ(view.Captions(), (Lines{"1", "3", "1"}));
  EXPECT_EQ(view.Rows[2].SubItems, (Lines{"1", "SYM", "1"}));
  EXPECT_EQ(view.SelectedIndex(), 2);
  // move down on the last row: nothing moves, the case is changed
  a.m.State.ProjectChanged = false;
  // The argument is the direction, 1 for down and -1 for up.
  a.axis.MoveZone(1);
  EXPECT_TRUE(a.m.State.ProjectChanged);
  EXPECT_EQ(view.Captions(), (Lines{"1", "3", "1"}));
  // move up: the zones and rows exchange, the moved row selected
  a.axis.MoveZone(-1);
  EXPECT_EQ(view.Captions(), (Lines{"1", "1", "3"}));
  EXPECT_EQ(a.axis.GetZone(2).Length.Text, "3");
  // The selection follows the moved zone from row 2 to row 1, so repeated moves carry the same
  // zone along.
  EXPECT_EQ(view.SelectedIndex(), 1);
  // delete acts on exactly one selected row
  view.Selected = {true, true, false};
  // Two rows are selected, so the call is ignored and the count stays at 3.
  a.axis.DeleteZone();
  EXPECT_EQ(a.axis.Count(), 3);
  view.Select(0);
  // Cleared before the call so that the check sees the effect of this deletion and not of an
  // earlier step.
  a.m.State.ProjectChanged = false;
  a.axis.DeleteZone();
  EXPECT_TRUE(a.m.State.ProjectChanged);
  EXPECT_EQ(a.axis.Count(), 2);
  // Row 0 is gone, so the remaining "1" is the zone that was added by default.
  EXPECT_EQ(view.Captions(), (Lines{"1", "3"}));
  // no row selected: move changes nothing, not even the case
  view.Selected = {false, false};
  a.m.State.ProjectChanged = false;
  a.axis.MoveZone(1);
  EXPECT_FALSE(a.m.State.ProjectChanged);
  // unbound: delete and move do nothing
  a.axis.SetGrid(nullptr);
  a.axis.DeleteZone();
  EXPECT_EQ(a.axis.Count(), 2);
}

// Here the selection stays on the row number, whereas the axis dialog moves it with the zone. A
// second MoveZone(1) would therefore act on the other zone.
TEST(TAVTimeZones, MoveLeavesTheSelectionOnTheOldIndex) {
  cwtest::Model m;
  m.Open("[Time Grid]\nTZone(0, 1, 0.1, 1, 0)\nTZone(1, 2, 0.2, 1, 0)\n");
  cw::TAVTimeZones t(m.State, m.Macros);
  t.Read(m.File);
  cw::testing::FakeList view;
  t.SetGrid(&view);
  // The caption is the first argument of TZone, and the other four follow in statement order.
  EXPECT_EQ(view.Rows[0].SubItems, (Lines{"1", "0.1", "1", "tsCONST"}));
  view.Select(0);
  t.MoveZone(1);
  EXPECT_EQ(view.Captions(), (Lines{"1", "0"}));
  EXPECT_EQ(view.SelectedIndex(), 0);
  EXPECT_TRUE(m.State.ProjectChanged);
  // The new zone's row becomes the selected one, and the DeleteZone below relies on that to remove
  // it without a Select call.
  EXPECT_EQ(t.AddZone(), 2);
  EXPECT_EQ(view.Rows[2].Caption, "0");
  EXPECT_EQ(view.SelectedIndex(), 2);
  t.DeleteZone();
  EXPECT_EQ(t.Count(), 2);
}

}  // namespace
