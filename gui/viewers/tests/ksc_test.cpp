// The command-file language without a window: statements, arguments, colours, frames,
// graph and comparison files, includes and the comparison rule.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <string>

#include "gui/viewers/avScript.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using crosscheck::TAScript;
using crosscheck::TFrameKind;
using viewers::TGraphKind;
using viewers::TScriptCore;

// Checks the command-file language with no window. Single statements go straight into a
// TScriptCore, whose ReadStatement fills Name and Args for the argument parsers to read by index.
// Whole scripts go through Load, which expands includes; after that each RunFrame runs one frame
// and leaves its kind, titles, graphs or rows, error text and NextLine in the shared script s.
// Included files must therefore exist before Load, and data files before the RunFrame that reads
// them.
class Ksc : public ViewerTest {
 protected:
  // The script of the text loaded with the test's folder as base folder.
  TAScript& Load(const std::string& text) {
    // The base folder is passed with its closing slash, as in the full paths that the error texts
    // give.
    const std::string base = dir_.path().toStdString() + "/";
    // EXPECT is used because a function that returns a value can't contain gtest's ASSERT macros.
    // Tests load several texts into the same s, so a load has to replace the earlier script.
    EXPECT_TRUE(s.LoadScript(Write("t.ksc", QByteArray::fromStdString(text)).toStdString(), base));
    return s;
  }
  TAScript s;
};

TEST_F(Ksc, StatementSyntax) {
  // Names and bare words come out in lower case, quoted text as written. The first "=" or "("
  // after the name settles the form, so in "a = b(c)" the rest is a single argument; with neither,
  // the name is empty and every word is an argument. Text after the closing bracket is dropped.
  struct {
    const char* line;
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"title = \"a, b\"", "title", {"a, b"}},
      {"title(\"a, b\")", "title", {"a, b"}},
      {"title \"a, b\"", "", {"title", "a, b"}},
      {"Title = \"x ! y\" ! comment", "title", {"x ! y"}},
      {"AddGraph(Test, RED, .FALSE., 12) tail", "addgraph", {"test", "red", ".false.", "12"}},
      {"  1.5   2e3 ", "", {"1.5", "2e3"}},
      {"a = b(c)", "a", {"b(c)"}},
  };
  for (const auto& c : cases) {
    TScriptCore core;
    core.Lines = {"", "  ! only a comment", c.line};
    ASSERT_TRUE(core.ReadStatement()) << c.line;
    EXPECT_EQ(core.Name, c.name) << c.line;
    ASSERT_EQ(core.NArgs, static_cast<int>(c.args.size())) << c.line;
    for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(core.Args[i], c.args[i]) << c.line;
    // The blank line and the comment are skipped but still counted, so NextLine stays a place in
    // the file that can be reported.
    EXPECT_EQ(core.NextLine, 3);
    EXPECT_FALSE(core.ReadStatement());
  }
}

TEST_F(Ksc, ArgumentParsers) {
  TScriptCore core;
  // The comma always separates here: "1,5x" becomes argument 8, "1", and argument 9, "5x".
  core.Lines = {"x(.TRUE., yes, false, No, t, 12, +7, 1.5, 1,5x, \"\")"};
  ASSERT_TRUE(core.ReadStatement());
  bool b = false;
  EXPECT_TRUE(core.LogicalArg(0, b) && b);
  EXPECT_TRUE(core.LogicalArg(1, b) && b);
  EXPECT_TRUE(core.LogicalArg(2, b) && !b);
  EXPECT_TRUE(core.LogicalArg(3, b) && !b);
  EXPECT_FALSE(core.LogicalArg(4, b));  // t alone is scriptplot's
  EXPECT_EQ(core.ErrorText, "Неверное логическое значение !");
  core.ShortLogical = true;
  EXPECT_TRUE(core.LogicalArg(4, b) && b);
  // A successful parse clears the error left by the failed one before it.
  EXPECT_TRUE(core.ErrorText.empty());
  int n = 0;
  EXPECT_TRUE(core.IntArg(5, n) && n == 12);
  EXPECT_TRUE(core.IntArg(6, n) && n == 7);
  // 1.5 is refused as an integer and not cut to 1.
  EXPECT_FALSE(core.IntArg(7, n));
  EXPECT_EQ(core.ErrorText, "Неверное целое значение !");
  float v = 0;
  EXPECT_TRUE(core.RealArg(7, v) && v == 1.5f);
  EXPECT_FALSE(core.RealArg(9, v));  // "5x"
  EXPECT_EQ(core.ErrorText, "Неверное действительное значение !");
  EXPECT_FALSE(core.RealArg(30, v));  // beyond the arguments
}

TEST_F(Ksc, ColourNames) {
  // Red is in the low byte, green in the next and blue in the third. An unknown name gives white,
  // 0xffffff, without an error.
  EXPECT_EQ(TScriptCore::ColorByName("SkyBlue"), 166 | 202 << 8 | 240 << 16);
  EXPECT_EQ(TScriptCore::ColorByName("RED"), 255);
  EXPECT_EQ(TScriptCore::ColorByName("nosuch"), 0xffffff);
  EXPECT_EQ(TScriptCore::ColorByName("infobk"), viewers::kInfoBk);
  EXPECT_EQ(TScriptCore::ColorByName("BtnFace"), viewers::kSysColor + 15);
  EXPECT_EQ(TScriptCore::ColorByName("medgray"), 160 | 160 << 8 | 164 << 16);
}

TEST_F(Ksc, FramesAndTheirStatements) {
  Load(
      "title = before\n"
      "cadr(Graph)\n"
      "title = \"First, frame\"\n"
      "graphtitle(t, u)\n"
      "setcolor(GRAPH_BACK, Yellow)\n"
      "AddGraph(test, Red, .FALSE., 12)\n"
      "addgraph(line, blue, .TRUE.)\n"
      "graphtable(begin)\n"
      "0 1\n"
      "1, 2\n"
      "graphtable(END)\n"
      "cadr(comp)\n"
      "addvalue(U, 1.0, ms)\n"
      "cadr(\"Graph\")\n");
  s.RunFrame();
  ASSERT_EQ(s.Kind, TFrameKind::Graph);
  EXPECT_TRUE(s.ErrorText.empty()) << s.ErrorText;
  EXPECT_EQ(s.Title, "First, frame");
  EXPECT_EQ(s.XTitle, "t");
  EXPECT_EQ(s.ColorBack, 0x00ffff);
  ASSERT_EQ(s.Graphs.size(), 2u);
  // The .FALSE. asks for markers. Their style is expected as 8 although the script says 12, and no
  // error is raised.
  EXPECT_EQ(s.Graphs[0].kind, TGraphKind::Markers);
  EXPECT_EQ(s.Graphs[0].style, 8);
  EXPECT_EQ(s.Graphs[0].color, 255);
  // A table goes to the graph added last, so the first one stays without points.
  EXPECT_TRUE(s.Graphs[0].x.empty());
  EXPECT_EQ(s.Graphs[1].kind, TGraphKind::Line);
  EXPECT_EQ(s.Graphs[1].x, (std::vector<float>{0, 1}));
  EXPECT_EQ(s.Graphs[1].y, (std::vector<float>{1, 2}));
  // NextLine is the number of lines used up, which is also the 0-based index of the next line:
  // eleven are done and cadr(comp) is the twelfth.
  EXPECT_EQ(s.NextLine, 11);  // given back: the next frame starts at its cadr

  s.RunFrame();
  ASSERT_EQ(s.Kind, TFrameKind::Comp);
  // A frame starts with an empty title; keeping the earlier one on screen is left to the window.
  EXPECT_EQ(s.Title, "");
  ASSERT_EQ(s.Rows.size(), 1u);
  EXPECT_EQ(s.Rows[0].caption, "u");
  EXPECT_EQ(s.Rows[0].computed, "?");
  // The reference is held twice, as the text to show and as the number to compare with.
  EXPECT_EQ(s.Rows[0].reference, "1.0");
  EXPECT_EQ(s.Rows[0].ref, 1.0f);

  s.RunFrame();  // a quoted kind keeps its case
  EXPECT_EQ(s.ErrorText, "Неверная структура оператора !");
  EXPECT_EQ(s.NextLine, 14);
  s.RunFrame();
  EXPECT_EQ(s.Kind, TFrameKind::None);
  EXPECT_TRUE(s.ErrorText.empty());

  s.Rewind();  // settings back to the defaults, the lines kept
  EXPECT_EQ(s.ColorBack, viewers::kInfoBk);
  EXPECT_EQ(s.TextFont.size, 10);
  s.RunFrame();
  EXPECT_EQ(s.Kind, TFrameKind::Graph);
}

TEST_F(Ksc, FailingStatementsEndTheFrameWithTheirLine) {
  struct {
    std::string body;
    std::string error;
    int line;  // 1-based, the frame's cadr on line 1
  } cases[] = {
      {"bogus(1)\n", "Недопустимая команда \"bogus\"", 2},
      {"0 1\n", "Недопустимая команда \"\"", 2},
      {"addgraph(a, red, maybe)\n", "Неверное логическое значение !", 2},
      {"addgraph(a, red, .f., x)\n", "Неверное целое значение !", 2},
      {"setfont(graph, Arial, big, red)\n", "Неверное целое значение !", 2},
      {"addgraph(a, red, .t.)\ngraphtable(begin)\n1 2\n1 2x\n",
       "Неверное действительное значение !", 5},
      {"addgraph(a,red,.t.)\ngraphfile(none.dat, .true.)\n",
       "Отсутствует файл \"" + dir_.path().toStdString() + "/none.dat\"", 3},
      {"addvalue(u, x1, c)\n", "Неверное действительное значение !", 2},
      {"setcolor(somewhere, red)\ntitle = after\n", "", 2},
  };
  for (const auto& c : cases) {
    // The closing title shows whether anything ran after the failing statement. The unknown
    // setcolor target ends the frame as well, though its error text is empty.
    Load("cadr(graph)\n" + c.body + "title = never\n");
    s.RunFrame();
    EXPECT_EQ(s.ErrorText, c.error) << c.body;
    EXPECT_EQ(s.NextLine, c.line) << c.body;
    EXPECT_NE(s.Title, "never") << c.body;
  }
  std::string eleven = "cadr(graph)\n";
  for (int k = 0; k < 11; ++k) eleven += "addgraph(g" + std::to_string(k) + ", red, .true.)\n";
  Load(eleven);
  s.RunFrame();
  EXPECT_EQ(s.ErrorText, "Слишком много графиков ");
  EXPECT_EQ(s.NextLine, 12);
  EXPECT_EQ(s.Graphs.size(), 10u);
}

TEST_F(Ksc, GraphFiles) {
  // The scripts ask for result.dat, so the file has to be found in spite of its capital R.
  Write("Result.dat", "t a b\n0 10 20\n1\t11\t21\n2 12 22\n");
  Write("comma.dat", "h\n0,5,6\n1,7,8\n");
  Write("bad.dat", "h\n0 1,5x\n");
  Write("short.dat", "h\n0\n");
  Write("head.dat", "only a header\n");
  // The first line of a data file is skipped as a header, and columns count from 1. Blanks and
  // commas both separate numbers, so "0 1,5x" fails at "5x".
  struct {
    std::string statement;
    std::vector<float> x, y;
    std::string error;
  } cases[] = {
      {"graphfile(result.dat, .true., \"\", 1, 3)", {0, 1, 2}, {20, 21, 22}, ""},
      {"graphfile(result.dat, .true., \"\", 3)", {0, 1, 2}, {10, 11, 12}, ""},  // four: 1 and 2
      {"graphfile(comma.dat, .true., \",\", 1, 3)", {0, 1}, {6, 8}, ""},
      {"graphfile(bad.dat, .true.)", {}, {}, "Неверное действительное значение !"},
      {"graphfile(short.dat, .true.)", {}, {}, "Недопустимая структура файла "},
      {"graphfile(head.dat, .true.)", {}, {}, "Недопустимая структура файла "},
  };
  for (const auto& c : cases) {
    Load("cadr(graph)\naddgraph(a, red, .true.)\n" + c.statement + "\n");
    s.RunFrame();
    EXPECT_EQ(s.ErrorText, c.error) << c.statement;
    // The graph stays in the frame when its file fails, but gets none of the file's points.
    ASSERT_EQ(s.Graphs.size(), 1u);
    EXPECT_EQ(s.Graphs[0].x, c.x) << c.statement;
    EXPECT_EQ(s.Graphs[0].y, c.y) << c.statement;
  }
  // Before any graph the statement is ignored; a file given whole is not under the base folder.
  Load("cadr(graph)\ngraphfile(result.dat, .true.)\naddgraph(a, red, .true.)\ngraphfile(\"" +
       dir_.filePath("Result.dat").toStdString() + "\", .false.)\n");
  s.RunFrame();
  EXPECT_TRUE(s.ErrorText.empty()) << s.ErrorText;
  EXPECT_EQ(s.Graphs[0].y.size(), 3u);
}

TEST_F(Ksc, LargeTablesAndManyValues) {
  std::string big = "t u\n";
  // All the values stay below 2^24, up to which a float holds integers exactly, so comparing the
  // last x for equality is sound.
  for (int k = 0; k < 150000; ++k) big += std::to_string(k) + " " + std::to_string(k % 7) + "\n";
  Write("big.dat", QByteArray::fromStdString(big));
  std::string text =
      "cadr(graph)\naddgraph(a, red, .true.)\ngraphfile(big.dat, .true.)\ncadr(comp)\n";
  for (int k = 0; k < 200; ++k)
    text += "addvalue(v" + std::to_string(k) + ", " + std::to_string(k) + ", c)\n";
  text += "compfile(res.txt, .true.)\n";
  // The lines needn't follow the order of the rows, the name nobody without a row is passed over,
  // and rows not named here keep "?".
  Write("res.txt", "V199 = 2.5\nnobody=1\nv0=0.51\n");
  Load(text);
  s.RunFrame();
  ASSERT_EQ(s.Graphs[0].x.size(), 150000u);
  EXPECT_EQ(s.Graphs[0].x.back(), 149999.0f);
  s.RunFrame();
  EXPECT_TRUE(s.ErrorText.empty()) << s.ErrorText;
  ASSERT_EQ(s.Rows.size(), 200u);
  EXPECT_EQ(s.Rows[199].computed, "2.5");
  EXPECT_EQ(s.Rows[199].value, 2.5f);
  EXPECT_EQ(s.Rows[0].computed, "0.51");
  EXPECT_EQ(s.Rows[1].computed, "?");
}

TEST_F(Ksc, ComparisonFileFaults) {
  // Every line needs a name, "=" and a number; even a blank last line is an error here.
  struct {
    const char* file;
    std::string error;
  } cases[] = {
      {"u 0.5\n", "Недопустимая структура файла "},
      {"u = x\n", "Неверное действительное значение !"},
      {"u = 0.5\n\n", "Недопустимая структура файла "},
  };
  for (const auto& c : cases) {
    Write("r.txt", c.file);
    Load("cadr(comp)\naddvalue(u, 1, c)\ncompfile(r.txt, .true.)\n");
    s.RunFrame();
    EXPECT_EQ(s.ErrorText, c.error) << c.file;
  }
  Load("cadr(comp)\ncompfile(gone.txt, .true.)\n");
  s.RunFrame();
  EXPECT_EQ(s.ErrorText, "Отсутствует файл \"" + dir_.path().toStdString() + "/gone.txt\"");
}

TEST_F(Ksc, IncludesAndPlaceholders) {
  Write("common.ksc",
        "title = %var2%\n"
        "addvalue(u, %var1%, ms)\n"
        "%var1% %var3%x\n");
  Load("cadr(comp)\ninclude(common.ksc, 0.5, test)\ntitle = kept\n");
  // The include line is replaced by the file's three lines: 1 + 3 + 1 = 5. %var3% has no argument
  // and becomes empty, which turns the third into "0.5 x".
  ASSERT_EQ(s.Lines.size(), 5u);
  EXPECT_EQ(s.Lines[1], "title = test");
  EXPECT_EQ(s.Lines[2], "addvalue(u, 0.5, ms)");
  EXPECT_EQ(s.Lines[3], "0.5 x");
  EXPECT_EQ(TAScript::SubstituteVars("A %VAR0% b", {"f"}), "a %var0% b");  // n 0 ends it
  EXPECT_EQ(TAScript::SubstituteVars("no marks", {"f"}), "no marks");
  // The list starts with the file name, so %var1% stands for the second item. The inserted text
  // isn't searched again; otherwise an argument that contains its own mark would be replaced
  // without end.
  EXPECT_EQ(TAScript::SubstituteVars("%var1%%var1%", {"f", "%var1%"}), "%var1%%var1%");

  std::string missing;
  s.IncludeMissing = [&](const std::string& text) { missing = text; };
  Load("cadr(comp)\ninclude(gone.ksc)\n");
  EXPECT_EQ(missing, "Отсутствует Include файл:\rgone.ksc");
  // The include line that found no file stays in the script, so running the frame stops there with
  // an unknown command.
  ASSERT_EQ(s.Lines.size(), 2u);
  s.RunFrame();
  EXPECT_EQ(s.ErrorText, "Недопустимая команда \"include\"");
}

TEST(Comparison, WithinTwoAndAHalfPercent) {
  // The difference is measured against the reference: 0.02 of 1 is 2 % and agrees, 0.03 is 3 % and
  // doesn't, and 0.04 of 2 is again 2 % whatever the sign. Two zeros don't agree, nor does a value
  // that isn't a number.
  EXPECT_TRUE(crosscheck::Agrees(1.0f, 1.02f));
  EXPECT_FALSE(crosscheck::Agrees(1.0f, 1.03f));
  EXPECT_FALSE(crosscheck::Agrees(0, 0));
  EXPECT_FALSE(crosscheck::Agrees(1.0f, std::nanf("")));
  EXPECT_TRUE(crosscheck::Agrees(-2.0f, -2.04f));
}

}  // namespace
