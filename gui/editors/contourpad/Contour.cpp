/*
 * Turns the statements of a script into the points of a closed contour and writes that contour to
 * a text file. CompileShape walks the script reader and hands each statement to a ShapeBuild
 * method, which checks the arguments, appends points and leaves any error text in the reader. A
 * full success stores the script's lines in BuiltFrom; WriteContourFile compares them with the
 * reader's present lines, so a build has to come before a write and an edit in between makes the
 * write fail.
 */
#include "gui/editors/contourpad/Contour.h"

#include <cmath>
#include <cstdint>

#include "gui/common/kvFormat.h"
#include "gui/editors/contourpad/TAMathParser.h"
#include "os/atOS.h"

namespace contourpad {

// The two assignments repeat the initial values of WorldXMax and WorldYMax.
const std::array<std::string_view, 7> kNewScriptTemplate = {
    "!-----------", "! 2D GeoObject", "! Обход контура - ПРОТИВ часовой стрелки !",
    "!-----------", "XMAX=100",       "YMAX=100",
    "!-----------"};

namespace {

constexpr const char* kArgCount = "Неверное число параметров !";
constexpr const char* kTooManyPoints = "Много точек контура в формуле !";
constexpr const char* kBadReal = "Неверное действительное значение !";
constexpr double kDegree = 0.017453292519943295;

// The statements of one build: each reads its arguments from the reader and adds to the
// contour; a failure leaves its text in the reader.
struct ShapeBuild {
  TContour& c;
  TEasyScript& s;

  bool Fail(const char* text) {
    s.ErrorText = text;
    return false;
  }
  // Arguments first..first+n-1 as reals.
  bool Reals(int first, int n, float* v) {
    for (int i = 0; i < n; ++i)
      if (!s.GetReal(first + i, v[i])) return false;
    return true;
  }
  // The generator's count n as written must keep the contour below its last place; then n
  // below 2 is taken as 2, which must still fit.
  bool GeneratorCount(int& n) {
    // The sum is taken in 64 bits so that a huge n cannot wrap round. On an empty contour 1023
    // passes and 1024 fails; with 1023 points present an n of 0 passes here but fails below, once
    // it has become 2.
    if (static_cast<std::int64_t>(c.PointCount) + n > kMaxContourPoints - 1)
      return Fail(kTooManyPoints);
    if (n < 2) n = 2;
    return c.PointCount + n <= kMaxContourPoints || Fail(kTooManyPoints);
  }
  // Coordinates are numbered from 1, so the count goes up first and then serves as the index.
  // Callers have to check the room beforehand.
  void Append(float x, float y) {
    ++c.PointCount;
    c.PointX[c.PointCount] = x;
    c.PointY[c.PointCount] = y;
  }

  bool Maximum(float& world, const std::function<void(float)>& set) {
    float v = 0;
    if (s.ArgCount != 1) return Fail(kArgCount);
    if (!s.GetReal(0, v)) return false;
    // The contour keeps the value with its sign, while the view gets its magnitude. The view
    // changes at once, even if a later statement fails.
    world = v;
    if (set) set(std::fabs(v));
    return true;
  }
  bool Point() {
    float xy[2];
    if (s.ArgCount != 2) return Fail(kArgCount);
    if (!Reals(0, 2, xy)) return false;
    if (c.PointCount >= kMaxContourPoints) return Fail(kTooManyPoints);
    Append(xy[0], xy[1]);
    return true;
  }
  // FUNX (overX) or FUNY: the expression at n values of the variable from a to b.
  bool Curve(bool overX) {
    float ab[2];
    int n = 0;
    if (s.ArgCount != 4) return Fail(kArgCount);
    const std::string expr = s.Args[0];
    if (!Reals(1, 2, ab) || !s.GetInt(3, n) || !GeneratorCount(n)) return false;
    // Both ends are included: 0 .. 10 with n = 5 gives 0, 2.5, 5, 7.5 and 10. GeneratorCount has
    // made n at least 2, so the divisor is not zero.
    const float step = (ab[1] - ab[0]) / static_cast<float>(n - 1);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i - 1) * step + ab[0];
      if (!std::isfinite(t)) return Fail(kBadReal);  // a range beyond single precision
      float value = 0;
      // Evaluate has already told the user what went wrong, so the text is just a mark for the
      // caller. Points appended so far remain.
      if (!TAMathParser::Evaluate(expr, t, value)) return Fail("!!!");
      if (overX) {
        Append(t, value);
      } else {
        Append(value, t);
      }
    }
    return true;
  }
  bool Circle() {
    float v[5];  // x0, y0, R, phi1, phi2
    int n = 0;
    if (s.ArgCount != 6) return Fail(kArgCount);
    if (!Reals(0, 5, v) || !s.GetInt(5, n)) return false;
    const float x0 = v[0], y0 = v[1], r = v[2];
    // The start is limited from below and the end from above only. A start beyond the end gives a
    // negative step and a clockwise arc.
    const float phi1 = v[3] < 0 ? 0 : v[3];
    const float phi2 = v[4] > 360 ? 360 : v[4];
    if (!GeneratorCount(n)) return false;
    const float step = (phi2 - phi1) / static_cast<float>(n - 1);
    for (int i = 1; i <= n; ++i) {
      float phi = static_cast<float>(i - 1) * step + phi1;
      // Steps are counted in degrees and converted for each point. A circle of 0 .. 360 with n = 5
      // visits 0, 90, 180, 270 and 360 degrees, and its last point repeats the first.
      phi = static_cast<float>(static_cast<double>(phi) * kDegree);
      // an arc beyond the single-precision range gives no contour
      try {
        Append(NarrowToSingle(std::cos(phi) * static_cast<double>(r) + x0),
               NarrowToSingle(std::sin(phi) * static_cast<double>(r) + y0));
      } catch (const FloatFault&) {
        return Fail(kBadReal);
      }
    }
    return true;
  }
};

}  // namespace

bool CompileShape(TContour& contour, TEasyScript& script, const TWorldMaxima& view) {
  contour.PointCount = 0;
  // Cleared before any statement runs, so that each failing return leaves a contour that
  // WriteContourFile refuses.
  contour.BuiltFrom.clear();
  script.Reset();
  ShapeBuild b{contour, script};
  while (script.Next()) {
    const std::string& name = script.StmtName;
    bool done = false;
    if (name == "XMAX") {
      done = b.Maximum(contour.WorldXMax, view.SetXMax);
    } else if (name == "YMAX") {
      done = b.Maximum(contour.WorldYMax, view.SetYMax);
    } else if (name.empty()) {
      done = b.Point();
    } else if (name == "FUNX" || name == "FUNY") {
      done = b.Curve(name == "FUNX");
    } else if (name == "CIRCLE") {
      done = b.Circle();
    } else {
      done = b.Fail("Непонятный оператор !");
    }
    if (!done) return false;
  }
  if (!script.ErrorText.empty()) return false;  // a statement of bad structure
  const int n = contour.PointCount;
  // An explicitly closed contour loses its repeated last point when both coordinates agree within
  // 0.01, as after a full CIRCLE.
  if (n > 0 && std::fabs(contour.PointX[1] - contour.PointX[n]) < 0.01 &&
      std::fabs(contour.PointY[1] - contour.PointY[n]) < 0.01)
    --contour.PointCount;
  contour.BuiltFrom = script.Lines;
  return true;
}

std::string ContourFileName(std::string_view scriptName) {
  const std::size_t slash = scriptName.rfind('/');
  const std::size_t dot = scriptName.rfind('.');
  // A dot in a directory name is no extension: "a.b/shape" becomes "a.b/shape.2gr", while
  // "a/shape.txt" becomes "a/shape.2gr".
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string name(hasExtension ? scriptName.substr(0, dot) : scriptName);
  name += ".2gr";
  return name;
}

bool WriteContourFile(const TContour& contour, const TEasyScript& script) {
  // These tests precede the opening because opening with Replace would already touch an existing
  // file.
  if (contour.PointCount < 3 || contour.BuiltFrom.empty() || contour.BuiltFrom != script.Lines ||
      script.FileName.empty())
    return false;
  os::Unit unit;
  if (!unit.open_text(ContourFileName(script.FileName), os::OpenStatus::Replace)) return false;
  bool written =
      unit.write_line("! create from " + script.FileName) && unit.write_line("! x  ,  y");
  for (int i = 1; i <= contour.PointCount; ++i) {
    const QString line = gui::kvFormat("%13.5e , %13.5e", {static_cast<double>(contour.PointX[i]),
                                                           static_cast<double>(contour.PointY[i])});
    // The write stands before the old result, so later lines are still attempted after a failure
    // and one failure keeps the result false.
    written = unit.write_line(line.toStdString()) && written;
  }
  // The unit is closed first, whatever the writes gave, and a failed close also counts as a
  // failure.
  return unit.close() && written;
}

}  // namespace contourpad
