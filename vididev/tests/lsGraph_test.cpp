/*
 * Drives the graph-script, table and python-script writers and compares what they produce, byte
 * for byte in most cases, with expected text. The fixture gives a test its own folder, install
 * tree and context; a test opens a script, adds curves to it and hands it to scriptplot through
 * runplot. A recorder in scriptplot's place logs its arguments, folder and input files, and since
 * the script is deleted after the run, that log is where its content is read from. Tables and
 * python scripts stay in the folder and are read directly. Console texts show up as message keys
 * such as C51 with their values.
 */
#include "vididev/lsGraph.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ftools/atStop.h"
#include "vididev/tests/lstest.h"

namespace {

namespace fs = std::filesystem;
using kvtest::bytesOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A context in a working folder of its own, on the test install tree, with the recorder's log
// in the folder. The recorder ends with the status of KVRECORD_STATUS.
class Outputs : public ::testing::Test {
 protected:
  // The log path and exit status reach the recorder through the environment, which the started
  // process inherits, so both must be set before a plot runs. A test that needs a failing
  // scriptplot overwrites KVRECORD_STATUS itself.
  void SetUp() override {
    lstest::setup(c, install, here.root());
    log = here.root() + "kvrecord.log";
    ::setenv("KVRECORD_LOG", log.c_str(), 1);
    ::setenv("KVRECORD_STATUS", "0", 1);
  }
  void TearDown() override {
    ::unsetenv("KVRECORD_LOG");
    ::unsetenv("KVRECORD_STATUS");
  }
  // Runs the plot with the console caught.
  std::string runplot() {
    testing::internal::CaptureStdout();
    ls::lsRunScriptPlot(c.graph, c.main);
    return testing::internal::GetCapturedStdout();
  }
  // Reads the whole log, so the result holds the runs made so far in the test, not just the last
  // one.
  std::vector<kvtest::KvRecord> records() const { return kvtest::readKvRecords(log); }
  // The console of a write of the table and the python script, or of its error exit.
  std::string writeplot(std::span<const double> x, std::span<const double> y,
                        std::span<const double> z = {}) {
    testing::internal::CaptureStdout();
    // An error exit arrives here as a StopError with code 8. The capture is ended after the catch,
    // so it is closed on both paths; a test tells success from failure by the returned text alone.
    try {
      ls::lsWritePythonPlot(c, "Сигнал 'U*V'", "-signal-", "t", "U*V", "smooth", x, y, z);
    } catch (const ft::StopError& e) {
      EXPECT_EQ(e.code, 8);
    }
    return testing::internal::GetCapturedStdout();
  }

  // Members are destroyed in reverse order: the context goes first, then the working folder, then
  // the install tree.
  lstest::Install install;
  lstest::InFolder here;
  ls::LsContext c;
  std::string log;
};

// The colour and font lines as written with the default font sizes, 10 for messages and 11 for the
// graph. The title line comes before them and the axis lines after.
const std::string kHeader =
    "SetColor(\"GRAPH_BACK\",InfoBk)\n"
    "SetColor(\"GRAPH_AXIS\",Black)\n"
    "SetFont(\"MSG\",\"Tahoma\",10,\"Black\")\n"
    "SetFont(\"GRAPH\",\"Arial\",11,\"Black\")\n";

// Covers one script from opening to deletion: the title loses its trailing blanks, and curves of
// three kinds and both precisions share one file in the order they were added.
TEST_F(Outputs, GraphScriptGolden) {
  ls::lsWriteGraphScript(c.graph, "Сигнал 'U'  ", "t", "U, м/с");
  // The NaN row at x = 0.75 is left out, so four points give three table rows. Values keep six
  // significant digits: 12345.678 becomes 1.23457E+04.
  const std::vector<double> x{0.0, 0.5, 0.75, 1.0}, y{1.0, -0.0125, kNaN, 12345.678};
  ls::lsAddLineGraph8(c.graph, c.set.colours, "U", x, y);
  const std::vector<float> xm{1.0f, 2.0f, 3.0f}, ym{3.0f, 4.0f};  // y is the shorter
  ls::lsAddMarkerGraph(c.graph, c.set.colours, "points", xm, ym);
  // An infinite value is dropped from a graph just like NaN, which leaves one bar. The text table
  // of DatTableLeavesOutNaNRows differs: it keeps infinities.
  const std::vector<double> xb{0.0, 1.0}, yb{-2.0, std::numeric_limits<double>::infinity()};
  ls::lsAddBar8(c.graph, c.set.colours, "bars", xb, yb);
  // Takes Blue, the second line colour: the marker graph and the bars added in between do not
  // advance the count of line graphs.
  ls::lsAddLineGraph(c.graph, c.set.colours, "second", xm, xm);
  const std::string name = c.graph.name;
  EXPECT_TRUE(fs::exists(name));
  // C51 gives the rows left out over the whole script, here one NaN and one infinity. The third x
  // of the marker graph, which has no y, is not counted.
  EXPECT_EQ(runplot(), "C51 2\n");

  const std::string golden = "Title =\"Сигнал 'U'\"\n" + kHeader +
                             "GraphTitle(\"t\",\"U, м/с\")\n"
                             "LineWidth = 3\n"
                             "IsLogAxisX = F\n"
                             "IsLogAxisY = F\n"
                             "AddGraph(\"U\",\"Black\",.TRUE.)\n"
                             " GraphTable(Begin)\n"
                             "  0.00000E+00  1.00000E+00\n"
                             "  5.00000E-01 -1.25000E-02\n"
                             "  1.00000E+00  1.23457E+04\n"
                             " GraphTable(End)\n"
                             "AddGraph(\"points\",\"Red\",.FALSE.,1)\n"
                             " GraphTable(Begin)\n"
                             "  1.00000E+00  3.00000E+00\n"
                             "  2.00000E+00  4.00000E+00\n"
                             " GraphTable(End)\n"
                             "AddBar(\"bars\",\"Green\")\n"
                             " GraphTable(Begin)\n"
                             "  0.00000E+00 -2.00000E+00\n"
                             " GraphTable(End)\n"
                             "AddGraph(\"second\",\"Blue\",.TRUE.)\n"
                             " GraphTable(Begin)\n"
                             "  1.00000E+00  1.00000E+00\n"
                             "  2.00000E+00  2.00000E+00\n"
                             "  3.00000E+00  3.00000E+00\n"
                             " GraphTable(End)\n";
  const std::vector<kvtest::KvRecord> r = records();
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].argv.size(), 2u);
  EXPECT_EQ(r[0].argv[0], install.root() + "bin/scriptplot");
  EXPECT_EQ(r[0].argv[1], name);
  EXPECT_EQ(fs::path(r[0].cwd), fs::current_path());
  ASSERT_EQ(r[0].files.size(), 1u);
  EXPECT_EQ(r[0].files[0].second, golden);
  EXPECT_FALSE(fs::exists(name));  // deleted after the plot
  // Both counts are back at zero, so the next plot in this context starts again with the first
  // colours.
  EXPECT_EQ(c.graph.NLineGraphs, 0);
  EXPECT_EQ(c.graph.NMarkerGraphs, 0);
}

// Lines and markers are counted separately, so eight of both fit in one script. The ninth of
// either kind is dropped without a message, which the empty console and the 16 headers show.
TEST_F(Outputs, EightGraphsOfAKindAtMostWithTheirColours) {
  ls::lsWriteGraphScript(c.graph, "T", "x", "y");
  const std::vector<double> x{0.0, 1.0};
  for (int k = 1; k <= 9; ++k) {
    ls::lsAddLineGraph8(c.graph, c.set.colours, "line" + std::to_string(k), x, x);
    ls::lsAddMarkerGraph8(c.graph, c.set.colours, "m" + std::to_string(k), x, x);
  }
  EXPECT_EQ(runplot(), "");
  const std::vector<kvtest::KvRecord> r = records();
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].files.size(), 1u);
  std::vector<std::string> headers;
  // The recorded script is one string; writing it to a file lets readlines split it.
  for (const std::string& l : kvtest::readlines(here.dir().write("copy", r[0].files[0].second)))
    if (l.starts_with("AddGraph")) headers.push_back(l);
  const std::string line[] = {"Black", "Blue", "Red", "Green", "Maroon", "Gray", "Yellow", "Aqua"};
  // Marker colours repeat, Blue three times, so the number at the end of the AddGraph line is what
  // tells such curves apart.
  const std::string marker[] = {"Red", "Green", "Blue", "Black", "Blue", "Blue", "Black", "Lime"};
  ASSERT_EQ(headers.size(), 16u);
  for (int k = 1; k <= 8; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    // Lines and markers were added in turn, so curve k has its line header at 2(k - 1) and its
    // marker header right after: for k = 3, indices 4 and 5.
    EXPECT_EQ(headers[2 * i],
              "AddGraph(\"line" + std::to_string(k) + "\",\"" + line[i] + "\",.TRUE.)");
    EXPECT_EQ(headers[2 * i + 1], "AddGraph(\"m" + std::to_string(k) + "\",\"" + marker[i] +
                                      "\",.FALSE.," + std::to_string(k) + ")");
  }
}

TEST_F(Outputs, SettingsShapeTheHeaderAndLogAxesLastOnePlot) {
  c.set.colours.line[0] = "Green";
  c.graph.GraphFontSize = 14;
  c.graph.MsgFontSize = 8;
  c.graph.LineWidth = 5;
  c.var.name = "U*V";
  c.set.IsFluct = true;
  // Of the two message numbers the second is used while IsFluct is set, giving the title C23; the
  // signal below, with IsFluct off, takes its first number, C16.
  ls::lsBeginPlot(c, 22, 23, "k", "E(k)", true);  // a spectrum
  ls::lsAddLineGraph8(c.graph, c.set.colours, "E", std::vector<double>{1, 2},
                      std::vector<double>{1, 0.5});
  runplot();
  c.set.IsFluct = false;
  // The call leaves out the log argument, and the axes must return to F rather than keep the
  // spectrum's T. No curve is added, yet the script is still plotted.
  ls::lsBeginPlot(c, 16, 17, "t", "U");  // a signal after it
  runplot();
  c.set.IsPLOT = false;
  // With IsPLOT off no script is opened, and the runplot that follows must start nothing: the log
  // stays at two records.
  ls::lsBeginPlot(c, 16, 17, "t", "U");  // no plot
  EXPECT_FALSE(c.graph.unit.is_open());
  runplot();

  const std::vector<kvtest::KvRecord> r = records();
  ASSERT_EQ(r.size(), 2u);
  const std::string head =
      "SetColor(\"GRAPH_BACK\",InfoBk)\n"
      "SetColor(\"GRAPH_AXIS\",Black)\n"
      "SetFont(\"MSG\",\"Tahoma\",8,\"Black\")\n"
      "SetFont(\"GRAPH\",\"Arial\",14,\"Black\")\n";
  EXPECT_EQ(r[0].files.at(0).second,
            "Title =\"C23 'U*V'\"\n" + head +
                "GraphTitle(\"k\",\"E(k)\")\nLineWidth = 5\nIsLogAxisX = T\nIsLogAxisY = T\n"
                "AddGraph(\"E\",\"Green\",.TRUE.)\n GraphTable(Begin)\n"
                "  1.00000E+00  1.00000E+00\n  2.00000E+00  5.00000E-01\n GraphTable(End)\n");
  EXPECT_EQ(r[1].files.at(0).second,
            "Title =\"C16 'U*V'\"\n" + head +
                "GraphTitle(\"t\",\"U\")\nLineWidth = 5\nIsLogAxisX = F\nIsLogAxisY = F\n");
  EXPECT_EQ(here.entries(), std::vector<std::string>{"kvrecord.log"});
}

TEST_F(Outputs, EachPlotHasAScriptOfItsOwn) {
  // Two plots open at once in one folder (two runs of the program, say) never share a file.
  ls::GraphScript other;
  // The fixture prepares only the context's own graph, so this one is initialised by hand.
  ls::lsGraphInit(other);
  ls::lsWriteGraphScript(c.graph, "first", "x", "y");
  ls::lsWriteGraphScript(other, "second", "x", "y");
  EXPECT_NE(c.graph.name, other.name);
  for (const std::string& n : {c.graph.name, other.name}) {
    EXPECT_TRUE(n.starts_with("plot123456789_")) << n;
    EXPECT_TRUE(n.ends_with(".dat")) << n;
    // The X characters of the template are replaced in place, so the length does not change.
    EXPECT_EQ(n.size(), ls::kLsGraphTemplate.size()) << n;
  }
  // Both plots run at the same time. The thread uses other by reference and adds to the log, so it
  // is joined before the records are read.
  std::thread t([&] { ls::lsRunScriptPlot(other, c.main); });
  runplot();
  t.join();
  const std::vector<kvtest::KvRecord> r = records();
  ASSERT_EQ(r.size(), 2u);
  std::vector<std::string> titles;
  for (const kvtest::KvRecord& k : r) {
    ASSERT_EQ(k.files.size(), 1u);
    titles.push_back(k.files[0].second.substr(0, k.files[0].second.find('\n')));
  }
  // Either run may reach the log first, so the titles are sorted before comparing.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Title =\"first\"", "Title =\"second\""}));
  EXPECT_EQ(here.entries(), std::vector<std::string>{"kvrecord.log"});
}

TEST_F(Outputs, AFailedScriptplotIsReportedAndTheRunGoesOn) {
  ::setenv("KVRECORD_STATUS", "3", 1);
  ls::lsWriteGraphScript(c.graph, "T", "x", "y");
  // C50 carries scriptplot's exit status. The call returns normally and the script is deleted even
  // though the plot failed.
  EXPECT_EQ(runplot(), "C50 3\n");
  EXPECT_EQ(records().size(), 1u);
  EXPECT_EQ(here.entries(), std::vector<std::string>{"kvrecord.log"});

  // When the program cannot be started at all, C50 carries the system's error text instead of a
  // status.
  fs::remove(fs::path(install.root()) / "bin" / "scriptplot");  // cannot be started
  ls::lsWriteGraphScript(c.graph, "T", "x", "y");
  EXPECT_EQ(runplot(), "C50 No such file or directory\n");
  EXPECT_EQ(here.entries(), std::vector<std::string>{"kvrecord.log"});
}

// Opening the script only sets the failed flag. Adding a curve is then harmless, and the message
// comes once, from the run, naming the template with its X characters unfilled. Scriptplot is not
// started.
TEST_F(Outputs, AScriptThatCannotBeMadeIsReported) {
  const fs::path gone = here.dir().path() / "gone";  // a working folder that no longer exists
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  ls::lsWriteGraphScript(c.graph, "T", "x", "y");
  EXPECT_TRUE(c.graph.failed);
  ls::lsAddLineGraph8(c.graph, c.set.colours, "U", std::vector<double>{1, 2},
                      std::vector<double>{1, 2});
  EXPECT_EQ(runplot(), "C2 plot123456789_XXXXXX.dat\n");
  // Moves back to a folder that exists before the rest of the test and the teardown use the
  // current path.
  fs::current_path(here.dir().path());
  EXPECT_TRUE(records().empty());
}

TEST_F(Outputs, DatTableLeavesOutNaNRows) {
  c.set.IsOUT = true;
  c.set.PrefixOutFiles = "run1_";
  c.var.fname = "UxV";
  const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 12345.678},
      y{1.0e-3, -2.25, kNaN, 123456.7, std::numeric_limits<double>::infinity()};
  // Only the NaN row counts as left out; the infinite one is written as Infinity. Plain numbers
  // show five significant digits (12345.678 becomes 12346.), while 0.001 and 123456.7 switch to
  // exponent form.
  EXPECT_EQ(writeplot(x, y), "C51 1\n");
  EXPECT_EQ(bytesOf(here.root() + "run1_-signal-UxV.dat"),
            "\"t\"\t\"U*V\"\n"
            "0.0000\t1.00000E-03\n"
            "0.50000\t-2.2500\n"
            "2.0000\t1.23457E+05\n"
            "12346.\tInfinity\n");
  // With four values in z the fifth row is ignored and not counted. Of the remaining four, row 2
  // falls to the NaN in z and row 3 to the NaN in y, hence C51 2. The table replaces the one
  // written before.
  const std::vector<double> z{7.0, kNaN, 8.0, 9.0};  // the shortest column counts
  EXPECT_EQ(writeplot(x, y, z), "C51 2\n");
  EXPECT_EQ(bytesOf(here.root() + "run1_-signal-UxV.dat"),
            "\"t\"\t\"U*V\"\t\"smooth\"\n"
            "0.0000\t1.00000E-03\t7.0000\n"
            "2.0000\t1.23457E+05\t9.0000\n");
  // The text of NaN alone is that of zero, padded to 16 characters, so a NaN row has to be left
  // out before its numbers are formatted.
  EXPECT_EQ(ls::lsReal8Text(kNaN), "   0.0000       ");
  EXPECT_EQ(ls::lsReal8Text(kNaN).size(), 16u);
}

// A missing prefix is reported before any file is opened. With the prefix set, the failure moves
// to opening the table, and the message names the full path.
TEST_F(Outputs, DatTableErrors) {
  const std::vector<double> x{1.0};
  c.set.IsOUT = true;
  EXPECT_EQ(writeplot(x, x), "Error: C15 PrefixOutFiles!\n");
  c.set.PrefixOutFiles = "run1_";
  c.var.fname = "U";
  c.main.outdir = here.root() + "missing/";  // the output folder is not made
  EXPECT_EQ(writeplot(x, x), "Error: C2 " + here.root() + "missing/run1_-signal-U.dat\n");
}

TEST_F(Outputs, PythonScriptFromTheTemplate) {
  const std::string tmpl = install.root() + "script";
  fs::remove(tmpl);  // the tree's own template in place of the test stage's
  fs::create_directories(tmpl);
  // The first two lines hold a placeholder twice, because just the first occurrence on a line is
  // replaced. The blank last line shows that trailing blanks are cut. The temporary stream closes
  // at the end of the statement, so the template is complete before it is read.
  std::ofstream(tmpl + "/les-plot.py") << "data = \"%FData%\" %FData%\n"
                                          "title: %Title% and %Title%\n"
                                          "%Xlabel%|%Flabel%|%Ptype%\n"
                                          "   \n";
  c.set.IsPYTHON = true;  // without IsOUT: the script names the table it did not write
  c.set.PrefixOutFiles = "run1_";
  c.var.fname = "UxV";
  const std::vector<double> x{1.0};
  EXPECT_EQ(writeplot(x, x), "");
  EXPECT_EQ(bytesOf(here.root() + "run1_-signal-UxV.py"),
            "data = \"run1_-signal-UxV.dat\" %FData%\n"
            "title: Сигнал 'U*V' and %Title%\n"
            "t|U*V|1\n"
            "\n");
  EXPECT_FALSE(fs::exists(here.root() + "run1_-signal-UxV.dat"));

  // The plot kind selects the digit put in for %Ptype%. Both spectrum kinds share 4, and -auto-
  // gives the same 1 as -signal-.
  const std::pair<std::string, std::string> kinds[] = {{"-pdf-", "3"},      {"-smooth-", "2"},
                                                       {"-spectrum-", "4"}, {"-spect3d-", "4"},
                                                       {"-auto-", "1"},     {"-signal-", "1"}};
  for (const auto& [kind, digit] : kinds) {
    ls::lsWritePythonPlot(c, "T", kind, "x", "y", "", x, x);
    const std::vector<std::string> lines =
        kvtest::readlines(here.root() + "run1_" + kind + "UxV.py");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "x|y|" + digit) << kind;
  }

  // Without a template the python script ends in an error exit that names the template relative to
  // the install tree.
  fs::remove_all(tmpl);
  EXPECT_EQ(writeplot(x, x), "Error: C5 script/les-plot.py\n");
}

TEST_F(Outputs, TheShippedTemplateMakesAValidScript) {
  // The install tree's template, filled in with texts that hold quotes and apostrophes.
  c.set.IsOUT = true;
  c.set.IsPYTHON = true;
  c.set.PrefixOutFiles = "run1_";
  c.var.fname = "UxV";
  const std::vector<double> x{0.0, 1.0, 2.0}, y{1.0, 2.0, 4.0};
  testing::internal::CaptureStdout();
  ls::lsWritePythonPlot(c, "Спектр 'U*V' \"x\"", "-spectrum-", "f, Гц", "E'", "", x, y);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string py = here.root() + "run1_-spectrum-UxV.py";
  const std::string text = bytesOf(py);
  // The value sits in a raw triple-quoted string with a blank on either side. Quotes and
  // apostrophes need no escaping there, and a value ending in a quote cannot run into the closing
  // ones.
  EXPECT_NE(text.find("DATA = r\"\"\" run1_-spectrum-UxV.dat \"\"\""), std::string::npos);
  EXPECT_NE(text.find("PTYPE = 4"), std::string::npos);
  // No percent sign may remain, or a placeholder of the template was left unfilled.
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
  // py_compile checks the syntax without running the script, so no plotting library is needed and
  // no window opens.
  const int status =
      kvtest::spawnWait({"/usr/bin/python3", "-m", "py_compile", py}, kvtest::environWithout({}),
                        here.dir().path(), here.root() + "py.out");
  EXPECT_EQ(status, 0) << bytesOf(here.root() + "py.out");
}

TEST(LsGraph, ReplaceInName) {
  struct Case {
    std::string line, placeholder, text, result;
  };
  // Trailing blanks of placeholder and text are ignored, and only the first match is replaced. The
  // last two cases fit a limit of 256 characters, not bytes: 250 + 4 stays whole, while 254 + 4
  // keeps two of the four Cyrillic letters, each two bytes long in UTF-8.
  const Case cases[] = {
      {"a %T% b %T%", "%T%", "xy  ", "a xy b %T%"},
      {"none here", "%T%", "xy", "none here"},
      {"%T%", "%T%  ", "", ""},
      {std::string(250, 'a') + "%T%", "%T%", "Ёжик", std::string(250, 'a') + "Ёжик"},
      {std::string(254, 'a') + "%T%", "%T%", "Ёжик", std::string(254, 'a') + "Ёж"},
  };
  for (const Case& c : cases) {
    // The replacement changes its line in place, so each case works on a copy.
    std::string line = c.line;
    ls::lsReplaceInName(line, c.placeholder, c.text);
    EXPECT_EQ(line, c.result) << c.line;
  }
}

}  // namespace
