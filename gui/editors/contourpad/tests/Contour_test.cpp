/*
 * Checks the way from script lines to a contour and on to the contour file. Build feeds lines to
 * CompileShape and keeps the script, the contour and the maxima passed to the view, so a test can
 * compare points, error text and line number, or build again on the same objects. The file tests
 * then give the script a FileName and call WriteContourFile, comparing whole files byte by byte.
 * RecordingServices collects message boxes, which lets tests tell errors left in ErrorText from
 * errors shown to the user.
 */
#include "gui/editors/contourpad/Contour.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using contourpad::TContour;
using contourpad::TEasyScript;
using Lines = std::vector<std::string>;
using Points = std::vector<std::pair<float, float>>;

Lines Template() {
  return Lines(contourpad::kNewScriptTemplate.begin(), contourpad::kNewScriptTemplate.end());
}

// The contour's points are numbered from 1 to PointCount; the result is numbered from 0.
Points PointsOf(const TContour& c) {
  Points p;
  for (int i = 1; i <= c.PointCount; ++i) p.emplace_back(c.PointX[i], c.PointY[i]);
  return p;
}

// n point lines "i, 0".
Lines PointLines(int n) {
  Lines l;
  for (int i = 1; i <= n; ++i) l.push_back(std::to_string(i) + ", 0");
  return l;
}

Lines Plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A build of the lines with the view's maxima recorded.
struct Build {
  TContour c;
  TEasyScript s;
  std::vector<float> xmax, ymax;
  bool ok = false;
  explicit Build(const Lines& lines) { Run(lines); }
  // The contour, the script and the recorded maxima are not cleared here, so a second Run shows
  // what a build does to the results of an earlier one.
  bool Run(const Lines& lines) {
    s.SetLines(lines);
    ok = contourpad::CompileShape(
        c, s, {[this](float v) { xmax.push_back(v); }, [this](float v) { ymax.push_back(v); }});
    return ok;
  }
};

TEST(ContourpadBuild, TemplateTriangleAndGenerators) {
  guitest::RecordingServices services;
  struct Case {
    Lines lines;
    Points points;
  };
  // A last point near the first counts as closing and is dropped, but only one: FUNY(Y, 5, 5, 4)
  // makes four equal points and keeps three. Counts of 1, 0 and -5 still give both ends of the
  // range. A range may run downwards, as 3, 2, 1 does, and successive generators append to one
  // contour.
  for (const Case& c : {
           Case{Template(), {}},
           Case{{"0, 0", "10, 0", "10, 10"}, {{0, 0}, {10, 0}, {10, 10}}},
           Case{{"0, 0", "10, 0", "10, 10", "0, 0"}, {{0, 0}, {10, 0}, {10, 10}}},
           Case{{"(1, 1)", "2, 2", "1.005, 0.995"}, {{1, 1}, {2, 2}}},  // within 0.01: closed
           Case{{"0, 0", "2, 2", "0.02, 0"}, {{0, 0}, {2, 2}, {0.02f, 0}}},
           Case{{"5, 5"}, {}},
           Case{{"FUNX(X*X, 0, 10, 1)"}, {{0, 0}, {10, 100}}},
           Case{{"FUNX(X*X, 0, 10, 0)"}, {{0, 0}, {10, 100}}},
           Case{{"FUNX(X*X, 0, 10, -5)"}, {{0, 0}, {10, 100}}},
           Case{{"FUNY(Y*Y, 0, 10, 0)"}, {{0, 0}, {100, 10}}},
           Case{{"FUNY(Y, 5, 5, 4)"}, {{5, 5}, {5, 5}, {5, 5}}},
           Case{{"FUNX(2*X, 3, 1, 3)", "funy(y, 0, 1, 2)"},
                {{3, 6}, {2, 4}, {1, 2}, {0, 0}, {1, 1}}},
           Case{{"FUNX(X, 0, 1, 3) ! a comment", "CIRCLE(1, 1, 2, 90, 180, 2)"},
                {{0, 0}, {0.5f, 0.5f}, {1, 1}, {1, 3}, {-1, 1}}},
       }) {
    SCOPED_TRACE(c.lines.empty() ? "" : c.lines.back());
    Build b(c.lines);
    EXPECT_TRUE(b.ok) << b.s.ErrorText;
    const Points got = PointsOf(b.c);
    // The sizes must agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.points[i].first, 1e-5) << i;
      EXPECT_NEAR(got[i].second, c.points[i].second, 1e-5) << i;
    }
  }
  EXPECT_TRUE(services.messages.boxes.empty());
}

TEST(ContourpadBuild, Circles) {
  // 37 points from 0 to 360 degrees: the last one falls onto the first and is dropped
  Build full({"CIRCLE(0, 0, 10, 0, 360, 37)"});
  ASSERT_TRUE(full.ok);
  ASSERT_EQ(full.c.PointCount, 36);
  for (int i = 1; i <= 36; ++i) {
    const double phi = (i - 1) * 10 * 3.141592653589793 / 180;
    EXPECT_NEAR(full.c.PointX[i], 10 * std::cos(phi), 5e-6) << i;
    EXPECT_NEAR(full.c.PointY[i], 10 * std::sin(phi), 5e-6) << i;
  }
  // The start angle is 0, whose cosine and sine are exact, so no tolerance is needed.
  EXPECT_EQ(full.c.PointX[1], 10);
  EXPECT_EQ(full.c.PointY[1], 0);
  // the angles are kept within 0..360: 0, 40, ..., 360
  Build clipped({"CIRCLE(0, 0, 10, -90, 720, 10)"});
  ASSERT_TRUE(clipped.ok);
  // Ten points over 0 to 360 lie 40 degrees apart and the closing one is dropped. Unclipped, the
  // 810 degrees would give steps of 90 and put the second point at (10, 0).
  ASSERT_EQ(clipped.c.PointCount, 9);
  EXPECT_NEAR(clipped.c.PointX[2], 10 * std::cos(40 * 3.141592653589793 / 180), 5e-6);
  EXPECT_NEAR(clipped.c.PointY[2], 10 * std::sin(40 * 3.141592653589793 / 180), 5e-6);
  // a negative radius and angles running backwards are taken as they are
  Build back({"CIRCLE(1, 2, -1, 180, 90, 3)"});
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.c.PointCount, 3);
  // At 180 degrees x = 1 + (-1) * (-1) = 2; at 90 degrees, the third point, y = 2 + (-1) * 1 = 1.
  EXPECT_NEAR(back.c.PointX[1], 2, 1e-6);
  EXPECT_NEAR(back.c.PointY[1], 2, 1e-6);
  EXPECT_NEAR(back.c.PointX[3], 1, 1e-6);
  EXPECT_NEAR(back.c.PointY[3], 1, 1e-6);
}

// The capacity: a generator's count as written must keep the contour below 1024 points; the
// count raised to 2, or a point, must still fit.
TEST(ContourpadBuild, PointLimit) {
  struct Case {
    Lines lines;
    bool ok;
    int points;
  };
  // With 1000 points present a count of 24 reaches 1024 and is refused, while 23 passes. The
  // largest int must be refused as well, not wrap round in the sum. After 1023 points a count of 0
  // passes the first rule, but its two points do not fit; after 1022 they just do. Single points
  // may fill the contour to 1024. The accepted contours end away from their start at (1, 0), so no
  // closing point disturbs the counts.
  for (const Case& c : {
           Case{Plus(PointLines(1000), {"FUNX(X, 0, 1, 24)"}), false, 1000},
           Case{Plus(PointLines(1000), {"FUNX(X, 0, 1, 23)"}), true, 1023},
           Case{Plus(PointLines(1000), {"FUNY(Y, 0, 1, 2147483647)"}), false, 1000},
           Case{Plus(PointLines(1000), {"CIRCLE(0, 0, 1, 0, 90, 24)"}), false, 1000},
           Case{Plus(PointLines(1023), {"FUNX(X, 0, 1, 0)"}), false, 1023},
           Case{Plus(PointLines(1022), {"FUNX(X, 0, 1, 1)"}), true, 1024},
           Case{PointLines(1024), true, 1024},
           Case{Plus(PointLines(1024), {"0, 5"}), false, 1024},
       }) {
    SCOPED_TRACE(c.lines.back());
    Build b(c.lines);
    EXPECT_EQ(b.ok, c.ok);
    EXPECT_EQ(b.c.PointCount, c.points);
    if (!c.ok) {
      EXPECT_EQ(b.s.ErrorText, "Много точек контура в формуле !");
      EXPECT_EQ(b.s.CurLine, static_cast<int>(c.lines.size()));
    }
  }
}

// The view gets -50 as 50 and is told of each statement in turn, while the contour ends with the
// last value. Without a view the contour keeps -50 with its sign. Both statement forms and a
// lower-case name are covered.
TEST(ContourpadBuild, WorldMaxima) {
  Build b({"XMAX = -50", "YMAX(7.5)", "0, 0", "xmax=20"});
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.xmax, (std::vector<float>{50, 20}));
  EXPECT_EQ(b.ymax, (std::vector<float>{7.5f}));
  EXPECT_EQ(b.c.WorldXMax, 20);
  EXPECT_EQ(b.c.WorldYMax, 7.5f);
  // a view that binds nothing
  TContour c;
  TEasyScript s;
  s.SetLines({"XMAX = -50"});
  EXPECT_TRUE(contourpad::CompileShape(c, s, {}));
  EXPECT_EQ(c.WorldXMax, -50);
}

// A failing statement stops the build: the points stored before it stay, ErrorText says why
// and CurLine is the statement's last line.
TEST(ContourpadBuild, Failures) {
  guitest::RecordingServices services;
  struct Case {
    Lines lines;
    std::string error;
    int curLine;
    int points;
  };
  // A continued statement reports its last line, hence 4 for the LINE case. 1e39 already fails to
  // convert, being above the largest single of about 3.4e38. In the 3e38 cases each argument
  // converts, but the centre plus the radius, or the span between the two ends, comes to 6e38.
  for (const Case& c : {
           Case{{"1, 1", "2, 2", "LINE(1, &", "2)"}, "Непонятный оператор !", 4, 2},
           Case{{"1, 1", "XMAX = 1, 2"}, "Неверное число параметров !", 2, 1},
           Case{{"YMAX()"}, "Неверное число параметров !", 1, 0},
           Case{{"1, 2, 3"}, "Неверное число параметров !", 1, 0},
           Case{{"0, 0", "   "}, "Неверное число параметров !", 2, 1},
           Case{{"CIRCLE(0, 0, 10, 0, 360)"}, "Неверное число параметров !", 1, 0},
           Case{{"FUNX(X, 0, 10)"}, "Неверное число параметров !", 1, 0},
           Case{{"FUNX(X, 0, 10, 2.5)"}, "Неверное целое значение !", 1, 0},
           Case{{"CIRCLE(0, 0, 10, 0, 360, n)"}, "Неверное целое значение !", 1, 0},
           Case{{"1, a"}, "Неверное действительное значение !", 1, 0},
           Case{{"XMAX = big"}, "Неверное действительное значение !", 1, 0},
           Case{{"FUNY(Y, 0, 1e39, 3)"}, "Неверное действительное значение !", 1, 0},
           Case{{"CIRCLE(3e38, 0, 3e38, 0, 10, 2)"}, "Неверное действительное значение !", 1, 0},
           Case{{"FUNX(1, -3e38, 3e38, 3)"}, "Неверное действительное значение !", 1, 0},
           Case{{"CIRCLE(0, 0, 1, 3e38, -3e38, 3)"}, "Неверное действительное значение !", 1, 0},
           Case{{"1, 1", "FUNX(X, 0, &", "10"}, "Неверная структура оператора !", 3, 1},
       }) {
    SCOPED_TRACE(c.lines.back());
    Build b(c.lines);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.s.ErrorText, c.error);
    EXPECT_EQ(b.s.CurLine, c.curLine);
    EXPECT_EQ(b.c.PointCount, c.points);
  }
  EXPECT_TRUE(services.messages.boxes.empty());
}

// An expression failing at the fifth point: four new points stay, the evaluator's box is the
// only message.
TEST(ContourpadBuild, ExpressionFailingMidway) {
  guitest::RecordingServices services;
  // Nine points over 0 to 8 lie 1 apart, so the fifth has X = 4 and divides by zero. "!!!" stands
  // for an error already shown in a box, which callers do not report again. CurLine stays at 2
  // because "9, 9" is not read.
  Build b({"-1, -1", "FUNX(1/(X-4), 0, 8, 9)", "9, 9"});
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.s.ErrorText, "!!!");
  EXPECT_EQ(b.s.CurLine, 2);
  EXPECT_EQ(PointsOf(b.c), (Points{{-1, -1}, {0, -0.25f}, {1, -1 / 3.0f}, {2, -0.5f}, {3, -1}}));
  EXPECT_EQ(services.messages.texts(), QStringList{"Ошибка вычисления:\nДеление на нуль"});
}

// Binary mode keeps line ends as they are on disk; a file that does not open reads as an empty
// string.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ContourpadContourFile, NameRule) {
  // Only the last extension of the file name is replaced, whatever its case. The dot in "a.b/c"
  // belongs to the directory, so there .2gr is appended.
  for (const auto& [script, contour] : std::vector<std::pair<std::string, std::string>>{
           {"a.2gs", "a.2gr"},
           {"a", "a.2gr"},
           {"a.b/c", "a.b/c.2gr"},
           {"/home/u/x.y.z", "/home/u/x.y.2gr"},
           {"/home/u/Контур.2GS", "/home/u/Контур.2gr"},
           {"(new)", "(new).2gr"},
       })
    EXPECT_EQ(contourpad::ContourFileName(script), contour) << script;
}

// The file as written, against bytes checked by hand.
TEST(ContourpadContourFile, GoldenBytes) {
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString();
  struct Case {
    Lines lines;
    std::string script, contour, points;
  };
  // Each number takes 13 columns, with four decimals and a three-digit exponent: -12345.678 is
  // rounded to -1.2346E+004.
  for (const Case& c : {
           Case{{"100, -2.5", "1.5, -0.001", "0, 0", "-12345.678, 0.000012345"},
                "/Контур.2gs",
                "/Контур.2gr",
                "  1.0000E+002 ,  -2.5000E+000\n"
                "  1.5000E+000 ,  -1.0000E-003\n"
                "  0.0000E+000 ,   0.0000E+000\n"
                " -1.2346E+004 ,   1.2345E-005\n"},
           // a script without extension: .2gr appended; the closing point is not written
           Case{{"0, 0", "10, 0", "10, 10", "0, 0"},
                "/tri",
                "/tri.2gr",
                "  0.0000E+000 ,   0.0000E+000\n"
                "  1.0000E+001 ,   0.0000E+000\n"
                "  1.0000E+001 ,   1.0000E+001\n"},
       }) {
    SCOPED_TRACE(c.script);
    // If the writer did not truncate, leftover x characters would follow the new text and fail the
    // comparison.
    std::ofstream(dir + c.contour) << std::string(500, 'x');  // an older, longer file
    Build b(c.lines);
    ASSERT_TRUE(b.ok);
    // SetLines gives the script no file name, and both the contour's path and the first line of
    // the file come from it.
    b.s.FileName = dir + c.script;
    ASSERT_TRUE(contourpad::WriteContourFile(b.c, b.s));
    EXPECT_EQ(ReadBytes(dir + c.contour),
              "! create from " + dir + c.script + "\n! x  ,  y\n" + c.points);
  }
}

// Only the contour of a successful build of the present text, with three points at least, is
// written: otherwise an existing contour file keeps its bytes.
TEST(ContourpadContourFile, NoPartialContourOverAGoodFile) {
  guitest::RecordingServices services;
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString();
  const std::string script = dir + "/shape.2gs", contour = dir + "/shape.2gr";
  const Lines good = {"0, 0", "10, 0", "10, 10"};
  // The contour file is reset to known bytes before each attempt, so one check cannot hide the
  // result of another.
  const auto keeps = [&](Build& b, const char* what) {
    std::ofstream(contour, std::ios::binary) << "kept\n";
    b.s.FileName = script;
    EXPECT_FALSE(contourpad::WriteContourFile(b.c, b.s)) << what;
    EXPECT_EQ(ReadBytes(contour), "kept\n") << what;
  };
  {
    Build b(Template());  // the template alone builds no contour
    keeps(b, "template");
  }
  {
    Build b(good);
    std::ofstream(script) << "0, 0\n";
    // The contour still holds the three good points here; only the script's text has changed.
    b.s.LoadFromFile(script);  // an opened script before its build
    keeps(b, "opened");
    b.s.SetLines({"0, 0", "10, 0", "10, 20"});  // an edited text before its build
    keeps(b, "edited");
    // Putting the built text back is enough to allow writing again without a new build, so it is
    // the text that counts, not the fact that it was edited.
    b.s.SetLines(good);  // the text that was built
    EXPECT_TRUE(contourpad::WriteContourFile(b.c, b.s));
    EXPECT_EQ(ReadBytes(contour).substr(0, 14), "! create from ");
  }
  {
    Build b(good);
    // LN fails at X = 0, the first point of the curve, so the contour holds exactly the three good
    // points. The point count alone would pass; the failed build must prevent the writing.
    b.Run(Plus(good, {"FUNX(LN(X), 0, 1, 3)"}));  // a failed build after a good one
    EXPECT_EQ(b.c.PointCount, 3);
    keeps(b, "failed");
  }
  {
    Build b({"0, 0", "1, 1"});
    keeps(b, "two points");
  }
  {
    Build b({});  // nothing to build
    keeps(b, "empty");
  }
}

}  // namespace
