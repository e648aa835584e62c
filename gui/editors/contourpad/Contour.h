// The contour of a contour script: the build of its points from the script's statements
// (XMAX, YMAX, points, FUNX and FUNY curves, CIRCLE arcs) and the contour file (.2gr) that
// casebuild and casewright read. The contour is closed implicitly: its last point joins the
// first and is not repeated.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/editors/contourpad/TEasyScript.h"

namespace contourpad {

inline constexpr int kMaxContourPoints = 1024;

// One coordinate of the contour points, numbered 1..kMaxContourPoints.
class TPointCoords {
 public:
  float& operator[](int i) { return v_[static_cast<std::size_t>(i - 1)]; }
  float operator[](int i) const { return v_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::array<float, kMaxContourPoints> v_{};
};

// The contour held by contourpad's window.
struct TContour {
  int PointCount = 0;  // 0..kMaxContourPoints
  TPointCoords PointX, PointY;
  float WorldXMax = 100, WorldYMax = 100;  // the last XMAX and YMAX values
  int ErrorLine = -1;                      // 1-based editor line marked as faulty; -1: none
  // The script lines of the last successful build; empty after a failed one or before any.
  std::vector<std::string> BuiltFrom;
};

// The view's world maxima along X and Y, set by XMAX and YMAX (the window binds them).
struct TWorldMaxima {
  std::function<void(float)> SetXMax, SetYMax;
};

// The text of a new script.
extern const std::array<std::string_view, 7> kNewScriptTemplate;

// Builds the contour from the reader's lines. False when a statement fails: the reader's
// ErrorText says why ("!!!" when the evaluator has shown its own box), its CurLine is the
// 1-based number of the statement's last line, and the points stored before it stay.
bool CompileShape(TContour& contour, TEasyScript& script, const TWorldMaxima& view);

// The contour file of a script: the extension of its last component replaced by .2gr, or
// .2gr appended when it has none.
std::string ContourFileName(std::string_view scriptName);

// Writes the contour to the contour file of the reader's FileName (UTF-8, LF after every
// line). Only the contour of a successful build of the reader's present lines with at least
// three points is written; otherwise the result is false and an existing file keeps its
// bytes. False also when the file cannot be written.
bool WriteContourFile(const TContour& contour, const TEasyScript& script);

}  // namespace contourpad
