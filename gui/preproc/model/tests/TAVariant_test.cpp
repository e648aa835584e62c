// Variant values (every kind read as casebuild reads it and written as read, the unknown kind
// kept, the edit and its dialog) and the user blocks of a K-file.
#include "gui/preproc/model/TAVariant.h"

#include <gtest/gtest.h>

#include "model_test.h"

namespace {

using cwtest::Lines;

// WriteTo appends to the list it is given, so starting from an empty one shows exactly what the
// variant adds; an absent key adds nothing and compares equal to {}.
Lines Written(const cw::TAVariant& v) {
  Lines out;
  v.WriteTo(out);
  return out;
}

// Read picks the kind from the word before the bracket, in any letter case and also in short forms
// such as Virt or Inter, and puts the inside of the brackets into that kind's member. Plain text
// without a known kind word, such as Uin * 2, is a Const. The written line repeats the source
// spelling, so EXTER(FluxSub) does not become External(FluxSub).
TEST(TAVariant, ReadsEveryKindAndWritesItsTextAsRead) {
  const struct {
    std::string value;  // "" for an absent key
    cw::VariantKind kind;
    std::string member;  // the member of the kind
    Lines written;
    bool box;
  } cases[] = {
      {"", cw::VariantKind::Const, "0.0", {}, false},
      {"1.5E5", cw::VariantKind::Const, "1.5E5", {"X = 1.5E5"}, false},
      {"Const(2)", cw::VariantKind::Const, "2", {"X = Const(2)"}, false},
      {"Uin * 2", cw::VariantKind::Const, "Uin * 2", {"X = Uin * 2"}, false},
      {"Virtual(vxin)", cw::VariantKind::Virtual, "vxin", {"X = Virtual(vxin)"}, false},
      {"Virt(f)", cw::VariantKind::Virtual, "f", {"X = Virt(f)"}, false},
      {"External(FluxSub)", cw::VariantKind::External, "FluxSub", {"X = External(FluxSub)"}, false},
      {"EXTER(FluxSub)", cw::VariantKind::External, "FluxSub", {"X = EXTER(FluxSub)"}, false},
      {"Inter(PumpCurve)", cw::VariantKind::Internal, "PumpCurve", {"X = Inter(PumpCurve)"}, false},
      {"myForm(20+x*0.1)", cw::VariantKind::myForm, "20+x*0.1", {"X = myForm(20+x*0.1)"}, false},
      {"MYFORM(MAX(YPLUS, YPLUSMAX) * L2ZONE)",
       cw::VariantKind::myForm,
       "MAX(YPLUS, YPLUSMAX) * L2ZONE",
       {"X = MYFORM(MAX(YPLUS, YPLUSMAX) * L2ZONE)"},
       false},
      {"myTable(X, 0, T0, 0.5, T0 + 50)",
       cw::VariantKind::myTable,
       "X, 0, T0, 0.5, T0 + 50",
       {"X = myTable(X, 0, T0, 0.5, T0 + 50)"},
       false},
      // a kind casebuild does not know: the box, and the text kept
      {"Spline(1,2)", cw::VariantKind::Const, "0.0", {"X = Spline(1,2)"}, true},
  };
  for (const auto& c : cases) {
    // A fresh model for each case keeps the error list to the boxes of that case alone.
    cwtest::Model m;
    m.Open("[Main]\n" + (c.value.empty() ? std::string() : "X = " + c.value + "\n"));
    cw::TAVariant v(m.State, nullptr);
    v.Read(m.File, "Main", "X");
    EXPECT_EQ(v.Kind.GetIndex(), static_cast<int>(c.kind)) << c.value;
    // The order must follow the numeric values of VariantKind, because the kind is the index
    // below: Const is 0, Virtual 1 and so on up to myTable at 5. A new or moved kind needs the
    // same change here.
    const std::string* members[] = {&v.ConstText,    &v.VirtualName, &v.ExternalName,
                                    &v.InternalName, &v.FormulaText, &v.TableText};
    EXPECT_EQ(*members[static_cast<int>(c.kind)], c.member) << c.value;
    EXPECT_EQ(Written(v), c.written) << c.value;
    EXPECT_EQ(m.Notifier.Errors,
              c.box ? Lines{"Ошибка в операторе= \"X\",\nСекция= \"Main\""} : Lines{})
        << c.value;
  }
}

TEST(TAVariant, AlwaysWriteWritesTheDefault) {
  cwtest::Model m;
  m.Open("[Main]\n");
  cw::TAVariant v(m.State, nullptr);
  // Set before Read, and with the key absent the value still goes out under the name passed to
  // Read; without the flag the first case above shows that nothing is written.
  v.AlwaysWrite = true;
  v.Read(m.File, "Main", "NuTVAR");
  EXPECT_EQ(Written(v), Lines{"NuTVAR = 0.0"});
}

TEST(TAVariant, UpdateTextBuildsTheTextOfTheKind) {
  cwtest::Model m;
  cw::TAVariant v(m.State, nullptr);
  // All six members are filled at once, so a text built from the wrong member would show up under
  // some kind.
  v.VirtualName = "vf1";
  v.ExternalName = "ext";
  v.InternalName = "int";
  v.FormulaText = "x*2";
  v.TableText = "X, 0, 1, 1, 2";
  v.ConstText = "7";
  const std::string want[] = {
      "7",           "Virtual(vf1)",          "External(ext)", "Internal(int)",
      "myForm(x*2)", "myTable(X, 0, 1, 1, 2)"};
  // The loop relies on Idents and want having the same order as the kinds. A Const is built as its
  // bare text, 7 and not Const(7), while the other kinds wrap theirs in the full kind word.
  for (int k = 0; k < 6; ++k) {
    v.Kind.SetByIdent(v.Kind.Idents[k]);
    v.UpdateText();
    EXPECT_EQ(v.Text, want[k]);
  }
}

TEST(TAVariant, AssignCopiesTheTextsAndTheKindNotTheKeyOrRule) {
  cwtest::Model m;
  m.Open("[Main]\nX = Virt(pump)\n");
  cw::TAVariant source(m.State, nullptr);
  source.Read(m.File, "Main", "X");
  cw::TAVariant copy(m.State, nullptr);
  // The target gets its own key, default and rule first, so that an Assign that overwrote them
  // would be caught below.
  copy.Name = "Y";
  copy.Default = "1";
  copy.AlwaysWrite = true;
  copy.Assign(source);
  EXPECT_EQ(copy.Kind.GetIdent(), "Virtual");
  EXPECT_EQ(copy.VirtualName, "pump");
  // The text is copied as it was read. Rebuilding it with UpdateText would give Virtual(pump) and
  // change the user's spelling.
  EXPECT_EQ(copy.Text, "Virt(pump)");
  EXPECT_EQ(copy.Name, "Y");
  EXPECT_EQ(copy.Default, "1");
  EXPECT_TRUE(copy.AlwaysWrite);
}

TEST(TAVariant, TheEditButtonRunsTheDialogAndShowsTheNewText) {
  cwtest::Model m;
  cw::TAVariant v(m.State, nullptr);
  // Two values but three captions: the caption without a value is dropped, which keeps both lists
  // the same length.
  v.SetPresets({"BC_SAME", "BC_PIG"}, {"Приграничное Значение", "PIG", "лишняя"});
  EXPECT_EQ(v.PresetCaptions, (Lines{"Приграничное Значение", "PIG"}));
  cw::testing::FakeButtonEdit edit;
  // Attaching the edit shows the current text at once, here the default, before any key has been
  // read.
  v.SetEdit(&edit);
  EXPECT_EQ(edit.Text, "0.0");
  // without a dialog nothing changes
  edit.ClickButton();
  EXPECT_FALSE(m.State.ProjectChanged);
  // The hook changes the variant in place. It has to call UpdateText itself, since the members and
  // the kind alone do not change Text, which is what the edit shows.
  m.State.EditVariant = [](cw::TAVariant& value) {
    value.FormulaText = "y+1";
    value.Kind.SetByIdent("myForm");
    value.UpdateText();
  };
  edit.ClickButton();
  EXPECT_EQ(edit.Text, "myForm(y+1)");
  EXPECT_TRUE(m.State.ProjectChanged);
  EXPECT_TRUE(v.Stated);
  // No Read has given this variant a key, so the name is set by hand. The edited value is written
  // although AlwaysWrite was not set.
  v.Name = "Init";
  EXPECT_EQ(Written(v), Lines{"Init = myForm(y+1)"});
}

TEST(TAVirtFunctions, BlocksAnywhereAreWrittenLastAsRead) {
  cwtest::Model m;
  // The blocks stand between and after ordinary sections, with the header word in both letter
  // cases, and the dollar block comes before the last vf block to show the regrouping on writing.
  m.Open(
      "[Main]\nA = 1\n[VF pump]\n  Value = 1.0 ! comment\n\n[Patches]\nBox = Domain(2)\n"
      "[$$ data]\n1 2\n[vf Heat]\n  Value = T0\n\n\n");
  cw::TAVirtFunctions vf;
  vf.Read(m.File);
  ASSERT_EQ(vf.VfBlocks.size(), 2u);
  EXPECT_EQ(vf.VfBlocks[0].Name, "pump");
  // A block runs up to the next section header, so its comment and the blank line before [Patches]
  // belong to it.
  EXPECT_EQ(vf.VfBlocks[0].Lines, (Lines{"  Value = 1.0 ! comment", ""}));
  EXPECT_EQ(vf.DollarBlocks.size(), 1u);
  // KFile points at the file that was read and is no copy, so that file has to outlive any use of
  // the pointer.
  EXPECT_EQ(vf.KFile, &m.File);
  // The list starts with a line that has no blank after it, so WriteTo must add one before the
  // first header.
  Lines out = {"[Sources]"};
  vf.WriteTo(out);
  // one empty line before each header: the block's own trailing blank lines serve
  EXPECT_EQ(out, (Lines{"[Sources]", "", "[vf pump]", "  Value = 1.0 ! comment", "", "[vf Heat]",
                        "  Value = T0", "", "", "[$$ data]", "1 2"}));
  // read back, the same blocks are written again
  cwtest::Load(m.File, [&] {
    // The written lines become the new file text, now with the vf blocks first and the dollar
    // block last, so a second pass must find nothing more to move or pad.
    std::string t;
    for (const std::string& l : out) t += l + "\n";
    return t;
  }());
  cw::TAVirtFunctions again;
  again.Read(m.File);
  Lines out2 = {"[Sources]"};
  again.WriteTo(out2);
  EXPECT_EQ(out2, out);
}

TEST(TAVirtFunctions, NothingWithoutBlocks) {
  cwtest::Model m;
  // A header without its closing bracket starts no block, and with no blocks not even a separating
  // blank line is added.
  m.Open("[Main]\n[vf broken\n");
  cw::TAVirtFunctions vf;
  vf.Read(m.File);
  Lines out;
  vf.WriteTo(out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
