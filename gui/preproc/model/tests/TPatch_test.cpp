// Patch statements: what a statement reads into, what it writes, the failure box and the view
// code of each kind and type.
#include "gui/preproc/model/TPatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/preproc/model/tests/patch_test.h"

namespace {

using cwtest::Lines;
using cwtest::PatchModel;

// A unit square whose leading comment line must not count as a point.
const char kSquare[] = "! square\n0, 0\n1, 0\n1, 1\n0, 1\n";
// Four triangles, nine numbers a line, that close a tetrahedron with unit edges along the axes.
const char kTetra[] =
    "0 0 0  0 1 0  1 0 0\n0 0 0  1 0 0  0 0 1\n0 0 0  0 0 1  0 1 0\n"
    "1 0 0  0 1 0  0 0 1\n";

// The name labels a case in failure messages; the line is both the input and the expected output.
struct RoundTrip {
  const char* name;
  std::string line;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RoundTrip. Without
// it a failed case would be printed as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class PatchRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Each statement reads without a box and writes the same line (the geometry files fin.2gr
// and tet.tri lie in the project folder; the macro h is 1).
TEST_P(PatchRoundTrip, ReadsBackAndWritesTheSameLine) {
  const RoundTrip& c = GetParam();
  PatchModel m;
  // Both files must exist before the statement is read, as reading it loads them; a missing one
  // would add an error and fail the check below.
  PatchModel::WriteFile(m.Project / "fin.2gr", kSquare);
  PatchModel::WriteFile(m.Project / "tet.tri", kTetra);
  const auto p = m.ReadStatement(c.line, "macro(h)\nh = 1\n");
  EXPECT_EQ(m.Notifier.Errors, Lines{});
  // The comparison is exact, so a line in the list must already use the writer's own spelling,
  // such as RoTPATCH or 3Dpatch, with no blanks after the commas. Formulas such as 2*h must come
  // back as text and not as their value.
  EXPECT_EQ(PatchModel::Written(*p), Lines{c.line});
}

// The list covers what may follow the sizes: contour file and direction, surface file, axis and
// angle, material, porous zone and level. A statement that gives no level must not gain one on
// writing.
INSTANTIATE_TEST_SUITE_P(
    Statements, PatchRoundTrip,
    ::testing::Values(
        RoundTrip{"dpatch", "DPatch(\"out\",BS,E_BS)"},
        RoundTrip{"box", "Patch(\"wall\",BlockWall,0,0,0,1,2,3)"},
        RoundTrip{"contour", "2DPatch(\"fin\",Flow,0,0,0,0.1,1,1,\"fin\",X_DIR,\"water\",2)"},
        RoundTrip{"rotated", "RoTPATCH(\"r\",Struct,0,0,0,1,1,1,3,45,\"steel\")"},
        RoundTrip{"rotated_point", "RoTPATCH(\"p\",Point,1,2,3,0,0,0,1,30,4)"},
        RoundTrip{"contour_volume", "2DPatch(\"v\",Volume,0,0,0,1,1,1,\"fin\",Y_DIR,3)"},
        RoundTrip{"surface_volume", "3Dpatch(\"v3\",Volume,0,0,0,1,1,1,\"tet\",2)"},
        RoundTrip{"surface_porous", "3Dpatch(\"t\",Porous,0,0,0,-1,1,1,\"tet\",\"steel\",\"Pz\")"},
        RoundTrip{"volume_level", "Patch(\"vol\",Volume,0,0,0,1,1,1,5)"},
        RoundTrip{"surface", "Patch(\"s\",Surface,0,0,0,0,1,2,SurfDOWN)"},
        RoundTrip{"porous", "Patch(\"pz\",Porous,1,2,3,4,6,8,\"*\",\"Bundle\",2)"},
        RoundTrip{"point", "Patch(\"pt\",Point,0.5,0.5,0.5,0,0,0)"},
        RoundTrip{"contour_point", "2DPatch(\"c\",Point,0.5,0.5,0.5,0,0,0)"},
        RoundTrip{"formula", "Patch(\"h\",Block,0,0,0,2*h,1,h+1)"},
        // texts that do not evaluate, break the range or name no item are written as read
        RoundTrip{"unknown_macro", "Patch(\"k\",Block,0,0,0,q+1,1,1)"},
        RoundTrip{"level_out_of_range", "Patch(\"k\",Flow,0,0,0,1,1,1,\"water\",12)"},
        RoundTrip{"unknown_type", "Patch(\"k\",Fluid,0,0,0,1,1,1)"},
        RoundTrip{"unknown_side", "DPatch(\"out\",BS,2.9)"}));

TEST(PatchStatement, TooFewValuesEndTheStatementAfterTheBox) {
  PatchModel m;
  // A Flow needs a material after the sizes, and here the statement ends before it.
  const auto p = m.ReadStatement("Patch(\"a\",Flow,0,0,0,1,2,3)");
  EXPECT_EQ(m.Notifier.Errors, Lines{"Патч=\"a\"\nНеверное число параметров патча."});
  EXPECT_EQ(p->Name.Text, "a");
  // Values read before the shortage stay in the patch; what is skipped is the step that builds the
  // faces.
  EXPECT_EQ(p->DZ.Value, 3);
  EXPECT_EQ(p->FaceCount, 0);  // the geometry is not updated
  // Here the direction and the material are missing. The model is shared with the first statement,
  // so its box is still in the list and the new one is the last.
  const auto q = m.ReadStatement("2DPatch(\"b\",Flow,0,0,0,1,2,3,\"fin\")");
  EXPECT_EQ(m.Notifier.Errors.back(), "Патч=\"b\"\nНеверное число параметров патча.");
}

TEST(PatchStatement, TheLevelIsTheOneValueLeft) {
  PatchModel m;
  // One value after the material is taken as the level. The view code follows it: 164 at level 1,
  // so 166 at level 3.
  const auto p = m.ReadStatement("Patch(\"a\",Flow,0,0,0,1,1,1,\"water\",3)");
  EXPECT_EQ(p->Material.Text, "water");
  EXPECT_EQ(p->Level.Value, 3);
  EXPECT_EQ(p->ViewCode, 166);
  // With two values left neither is taken: the level stays at its default 1, and no box is shown.
  const auto q = m.ReadStatement("Patch(\"a\",Flow,0,0,0,1,1,1,\"water\",3,7)");
  EXPECT_EQ(q->Level.Value, 1);
  EXPECT_EQ(q->ViewCode, 164);
  EXPECT_EQ(m.Notifier.Errors, Lines{});
}

TEST(PatchStatement, KindsInAnyLetterCaseAreWrittenInTheirOwn) {
  PatchModel m;
  // The surface statement loads this file while it is read; without it the final check for no
  // errors would fail.
  PatchModel::WriteFile(m.Project / "tet.tri", kTetra);
  EXPECT_EQ(PatchModel::Written(*m.ReadStatement("rotpatch(\"r\",Block,0,0,0,1,1,1,3,45)")),
            Lines{"RoTPATCH(\"r\",Block,0,0,0,1,1,1,3,45)"});
  EXPECT_EQ(PatchModel::Written(*m.ReadStatement("3DPATCH(\"t\",Block,0,0,0,1,1,1,\"tet\")")),
            Lines{"3Dpatch(\"t\",Block,0,0,0,1,1,1,\"tet\")"});
  EXPECT_EQ(m.Notifier.Errors, Lines{});
}

// A geometry file that cannot be read is shown, and the rest of the statement is read.
TEST(PatchStatement, AFailedGeometryFileKeepsTheValuesAfterIt) {
  PatchModel m;
  const std::string contour = "2DPatch(\"fin\",Flow,0,0,0,0.1,1,1,\"missing\",X_DIR,\"water\",2)";
  // Unlike too few values, a file that cannot be read does not end the statement: the direction,
  // material and level after it are still taken.
  const auto p = m.ReadStatement(contour);
  EXPECT_EQ(m.Notifier.Errors, Lines{"Патч=\"fin\"\nОшибка при обработке 2GR-файла."});
  EXPECT_EQ(p->Direction.GetIdent(), "X_DIR");
  EXPECT_EQ(p->Material.Text, "water");
  EXPECT_EQ(p->Level.Value, 2);
  // The name of the missing file is written back, so saving the project does not lose the
  // reference to it.
  EXPECT_EQ(PatchModel::Written(*p), Lines{contour});
  const std::string surface = "3Dpatch(\"s\",Porous,0,0,0,1,1,1,\"gone\",\"steel\",\"Pz\",3)";
  const auto q = m.ReadStatement(surface);
  // The text of the box depends on the kind of file, contour or surface.
  EXPECT_EQ(m.Notifier.Errors.back(), "Патч=\"s\"\nОшибка при обработке STL/TRI-файла.");
  EXPECT_EQ(q->PorousZone.Text, "Pz");
  EXPECT_EQ(q->Level.Value, 3);
  EXPECT_EQ(PatchModel::Written(*q), Lines{surface});
}

// One statement and the view code it must give.
struct ViewCodeCase {
  std::string line;
  int code;
};

TEST(PatchStatement, ViewCodeOfEachKindAndType) {
  // Where a type has levels, the code rises by one a level: Struct gives 148 at level 1 and 148 +
  // 3 = 151 at level 4, and Flow at level 8 gives 164 + 7 = 171. A domain side has codes of its
  // own, so BS is 122 in a Patch but 124 in a DPatch, where Flow shares 125 with BSWall.
  const ViewCodeCase cases[] = {
      {"Patch(\"a\",Volume,0,0,0,1,1,1)", 119},
      {"Patch(\"a\",Surface,0,0,0,0,1,1,SurfUP)", 120},
      {"Patch(\"a\",Point,0,0,0,0,0,0)", 121},
      {"Patch(\"a\",BS,0,0,0,0,1,1)", 122},
      {"Patch(\"a\",BSWall,0,0,0,0,1,1)", 123},
      {"DPatch(\"a\",BS,W_BS)", 124},
      {"DPatch(\"a\",BSWall,W_BS)", 125},
      {"DPatch(\"a\",Flow,W_BS)", 125},
      {"Patch(\"a\",BlockWall,0,0,0,1,1,1)", 132},
      {"Patch(\"a\",Block,0,0,0,1,1,1,2)", 133},
      {"Patch(\"a\",Struct,0,0,0,1,1,1,\"s\")", 148},
      {"RoTPATCH(\"a\",Struct,0,0,0,1,1,1,3,45,\"s\",4)", 151},
      {"Patch(\"a\",Flow,0,0,0,1,1,1,\"w\",8)", 171},
      {"Patch(\"a\",Porous,0,0,0,1,1,1,\"*\",\"z\",3)", 182},
  };
  for (const ViewCodeCase& c : cases) {
    // A new model for each case, so nothing from an earlier statement can affect the code.
    PatchModel m;
    EXPECT_EQ(m.ReadStatement(c.line)->ViewCode, c.code) << c.line;
  }
  PatchModel m;
  EXPECT_EQ(m.Make()->ViewCode, 132);  // the defaults: a Block(Wall) box of level 1
}

// The numbered form of hand-written K-files: codes for the identifiers, the label unused.
TEST(PatchStatement, CodesReadAsTheirIdentifiers) {
  PatchModel m;
  PatchModel::WriteFile(m.Project / "square.2gr", kSquare);
  // The meaning of a code depends on its place: here 3 is the type BSWall and 2 the side N_BS,
  // while in the next statement 2 in the direction's place is Y_DIR. Unquoted names gain their
  // quotes on writing.
  EXPECT_EQ(PatchModel::Written(*m.ReadStatement("Top = DPATCH(Top, 3, 2)")),
            Lines{"DPatch(\"Top\",BSWall,N_BS)"});
  EXPECT_EQ(PatchModel::Written(
                *m.ReadStatement("Bar = 2DPATCH(Bar, 8, 2, 0, 0, 1, 3, 1, square, 2, Steel)")),
            Lines{"2DPatch(\"Bar\",Struct,2,0,0,1,3,1,\"square\",Y_DIR,\"Steel\")"});
  // Codes may be negative: -1 in the last place is SurfDOWN, and 6 is the type Surface.
  EXPECT_EQ(PatchModel::Written(*m.ReadStatement("S = PATCH(S, 6, 0, 0, 0, 0, 1, 2, -1)")),
            Lines{"Patch(\"S\",Surface,0,0,0,0,1,2,SurfDOWN)"});
  // The axis 1+2 is evaluated and written as its item 3, unlike a size, which keeps its formula as
  // text.
  EXPECT_EQ(PatchModel::Written(*m.ReadStatement("R = ROTPATCH(R, 5, 0, 0, 0, 1, 1, 1, 1+2, 30)")),
            Lines{"RoTPATCH(\"R\",Volume,0,0,0,1,1,1,3,30)"});
  EXPECT_EQ(m.Notifier.Errors, Lines{});
}

// A case macro of an identifier's name hides the system macro: the code is written.
TEST(PatchStatement, AnIdentifierHiddenByACaseMacroIsWrittenAsItsCode) {
  PatchModel m;
  // Code 10 is the type Flow, but the case gives Flow the value 3. Written as Flow, the statement
  // would read back as type 3, which is BSWall, so the writer has to fall back to the number.
  const auto p = m.ReadStatement("Patch(\"a\",10,0,0,0,1,1,1,\"w\")", "macro(Flow)\nFlow = 3\n");
  EXPECT_EQ(p->GetType(), cw::PatchTypeItem::Flow);
  EXPECT_EQ(PatchModel::Written(*p), Lines{"Patch(\"a\",10,0,0,0,1,1,1,\"w\")"});
}

}  // namespace
