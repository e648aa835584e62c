// curveplot's curves: every column after the first of one or more tables, each a curve over the
// table's first column with how it is shown on the chart.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QChart;

namespace curveplot {

// How a curve is shown: colour 0x00BBGGRR, line width in pixels, the chart's fixed extent and
// the grids of the two axes.
struct TAtDraw {
  std::int32_t color = 0xff0000;  // blue
  int width = 2;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool gridX = true, gridY = true;

  // Flag bits of Apply.
  static constexpr int kColor = 1, kWidth = 4, kExtentX = 8, kExtentY = 0x10, kGrids = 0x20;
  void Apply(QChart& chart, int flags) const;
};

struct TFunc {
  QString xName, yName, fileName;
  std::vector<double> x, y;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // of the data
  TAtDraw at;

  void ComputeBounds();
  // The defaults once the data are read: blue, 2 pixels, the data bounds, both grids.
  void InitAttributes();
  // The curve on the chart (the chart's one series) in its colour and width, with both axis
  // titles.
  void Draw(QChart& chart) const;
};

// The result of reading a table: curves added, or the text of the box to show.
struct TLoadResult {
  bool ok = false;
  QString message;
};

class Tlag {
 public:
  std::vector<TFunc> funcs;
  int current = -1;  // the curve shown, -1 when there is none
  std::vector<QString> files;

  static constexpr int kMaxTokens = 42;  // header names a table may have

  // Appends the table's curves; the first new one becomes current. On failure the list stays
  // as it was and the result holds the box's text.
  TLoadResult LoadFromFile(const QString& fileName);
  void Clear();
  void AddCurves(int n);
  void DeleteCurve(int index);
  void DrawCurrent(QChart& chart) const;
  void ApplyCurrent(QChart& chart) const;
  int count() const { return static_cast<int>(funcs.size()); }
  const TFunc* Current() const { return current >= 0 ? &funcs[current] : nullptr; }
};

// The next header token of `line` from the 1-based position `first`: its 1-based start and end
// (inclusive). Blanks (codes up to 32) and "=" separate; "!" begins a comment; a token opened
// by an apostrophe runs to the next one, both kept; a UTF-8 byte-order mark is skipped.
bool NextToken(std::string_view line, int first, int& start, int& end);

// The chart's state with no curve: X 0 .. 10, Y -1 .. 1, titles "X" and "Y".
void ResetChart(QChart& chart);

}  // namespace curveplot
