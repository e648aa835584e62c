/*
 * Reads tables into curves and puts the current one on a chart. LoadFromFile splits the header
 * with NextToken, reads the remaining lines as a stream of numbers, and appends one curve for each
 * column after the first. Showing a curve takes two steps: ApplyCurrent sets the axis ranges and
 * grids, and DrawCurrent sets the pen, points and titles. The chart is expected to hold its series
 * and axes already; the first of each is used, and a missing one is skipped.
 */
#include "gui/viewers/curveplotWork.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "casefile/aDatTable.h"
#include "gui/common/kvColor.h"

namespace curveplot {

namespace {

const char* const kBadFormat = "Неверный формат файла";

bool separator(char c) {
  // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there and
  // count as blanks, breaking names apart.
  return static_cast<unsigned char>(c) <= 32 || c == '=';
}

QValueAxis* axis(QChart& chart, Qt::Orientation o) {
  const QList<QAbstractAxis*> list = chart.axes(o);
  return list.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(list.front());
}

QLineSeries* series(QChart& chart) {
  const QList<QAbstractSeries*> list = chart.series();
  return list.isEmpty() ? nullptr : qobject_cast<QLineSeries*>(list.front());
}

// A number of the table: an optional sign, digits with the point as the decimal separator and
// an optional exponent; finite.
bool number(std::string_view t, double& v) {
  // std::from_chars accepts no leading plus, so one is removed here; "++5" is still refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole word must be used up, so "1.5x" fails, and isfinite refuses "inf" and "nan", which
  // from_chars can read.
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(v);
}

}  // namespace

// Positions count from 1 and the caller goes on from end + 1. In "t 'a b'=c" the calls give 1 to
// 1, then 3 to 7 with both apostrophes, then 9 to 9, then false.
bool NextToken(std::string_view line, int first, int& start, int& end) {
  const int n = static_cast<int>(line.size());
  if (n == 0 || first < 1 || first > n) return false;
  const auto at = [&](int i) { return line[static_cast<std::size_t>(i - 1)]; };
  int i = first;
  for (; i <= n && separator(at(i)); ++i) {
  }
  // An exclamation mark ends the line only where a token would start; inside one, as in "a!b", it
  // is an ordinary character.
  if (i > n || at(i) == '!') return false;
  start = i;
  if (at(i) == '\'') {
    if (i == n) return false;
    // The 1-based i is also the 0-based index just after the opening apostrophe, so the search
    // cannot find that one again.
    const std::size_t close = line.find('\'', static_cast<std::size_t>(i));
    if (close == std::string_view::npos) return false;
    end = static_cast<int>(close) + 1;
  } else {
    end = i;
    while (end < n && !separator(at(end + 1))) ++end;
  }
  // A mark standing alone gives start 4 and end 3 with the result true, so callers must test for
  // start > end.
  if (static_cast<unsigned char>(at(start)) == 0xEF) start += 3;
  return true;
}

void TAtDraw::Apply(QChart& chart, int flags) const {
  QValueAxis* ax = axis(chart, Qt::Horizontal);
  QValueAxis* ay = axis(chart, Qt::Vertical);
  if ((flags & kExtentX) && ax) ax->setRange(xmin, xmax);
  if ((flags & kExtentY) && ay) ay->setRange(ymin, ymax);
  if (flags & kGrids) {
    if (ay) ay->setGridLineVisible(gridY);
    if (ax) ax->setGridLineVisible(gridX);
  }
  // The series carries the curve's own colour: it is drawn by the chart over its axes, so the
  // inverted pen a drawing over the picture would need has no use here.
  if (QLineSeries* s = series(chart); s && (flags & (kColor | kWidth))) {
    // The pen is a copy, so it has to be set on the series again; whatever the flags do not name
    // keeps its value.
    QPen pen = s->pen();
    if (flags & kColor) pen.setColor(gui::ColorFromTColor(color));
    if (flags & kWidth) pen.setWidth(width);
    s->setPen(pen);
  }
}

// Requires y to be as long as x, since only x is tested for being empty. With no points the bounds
// stay as they were.
void TFunc::ComputeBounds() {
  if (x.empty()) return;
  const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
  const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
  xmin = *x0, xmax = *x1, ymin = *y0, ymax = *y1;
  // A constant column would give an axis of no width, so it is widened by 1 each way: all 5
  // becomes 4 to 6.
  if (xmin == xmax) xmin -= 1, xmax += 1;
  if (ymin == ymax) ymin -= 1, ymax += 1;
}

// The bounds are held twice: those of the data remain as defaults, while the copy in at is what
// the user edits.
void TFunc::InitAttributes() {
  ComputeBounds();
  at = TAtDraw{};
  at.xmin = xmin, at.xmax = xmax, at.ymin = ymin, at.ymax = ymax;
}

void TFunc::Draw(QChart& chart) const {
  at.Apply(chart, TAtDraw::kColor | TAtDraw::kWidth);
  if (QLineSeries* s = series(chart)) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) points.append({x[i], y[i]});
    s->replace(points);
    // Undoes the hiding done by ResetChart.
    s->setVisible(true);
  }
  if (QValueAxis* ax = axis(chart, Qt::Horizontal)) ax->setTitleText(xName);
  if (QValueAxis* ay = axis(chart, Qt::Vertical)) ay->setTitleText(yName);
}

TLoadResult Tlag::LoadFromFile(const QString& fileName) {
  std::vector<std::string> text;
  if (!casefile::ReadTextLines(fileName.toStdString(), text)) return {false, kBadFormat};
  const std::string header = text.empty() ? std::string() : text[0];
  std::vector<QString> names;
  int start = 0, end = 0;
  for (int from = 1; NextToken(header, from, start, end); from = end + 1) {
    if (start > end) continue;  // a byte-order mark alone
    // This limit also guards the array row below, which has room for kMaxTokens values.
    if (static_cast<int>(names.size()) == kMaxTokens) return {false, kBadFormat};
    names.push_back(QString::fromUtf8(header.data() + start - 1, end - start + 1));
  }
  if (names.size() < 2) return {false, kBadFormat};
  // Two names were found, so text has a header line and the subtraction cannot wrap.
  const std::size_t rows = text.size() - 1, k = names.size() - 1;

  // The numbers as one stream over the lines after the header: X, then one value per curve.
  std::vector<std::vector<double>> columns(k + 1);
  for (auto& c : columns) c.reserve(rows);
  // Line ends do not close a row: with three columns, "1 2" followed by "3" on the next line is
  // one row.
  std::size_t got = 0, line = 1, pos = 0;
  const auto next = [&](double& v) -> int {  // 1 a number, 0 the end, -1 no number
    while (line < text.size()) {
      const std::string_view l = text[line];
      while (pos < l.size() && (l[pos] == ' ' || l[pos] == '\t')) ++pos;
      if (pos == l.size()) {
        ++line, pos = 0;
        continue;
      }
      const std::size_t from = pos;
      while (pos < l.size() && l[pos] != ' ' && l[pos] != '\t') ++pos;
      return number(l.substr(from, pos - from), v) ? 1 : -1;
    }
    return 0;
  };
  for (; got < rows; ++got) {
    double row[kMaxTokens];
    std::size_t c = 0;
    for (; c <= k; ++c) {
      const int r = next(row[c]);
      // line counts from 0 with the header at 0, so adding 1 gives the line number in the file.
      if (r < 0) return {false, QString(kBadFormat) + "\nСтрока=" + QString::number(line + 1)};
      if (r == 0) break;
    }
    if (c <= k) break;  // the stream ended within the row: the rows read are the table
    // Values are stored only once the row is complete, which keeps all columns equally long.
    for (c = 0; c <= k; ++c) columns[c].push_back(row[c]);
  }

  // Every failure has returned by now, so the list changes only for a good table. With three
  // curves present and k = 2, the new ones are 3 and 4 and current becomes 3.
  const std::size_t first = funcs.size();
  AddCurves(static_cast<int>(k));
  for (std::size_t j = 0; j < k; ++j) {
    TFunc& fn = funcs[first + j];
    fn.xName = names[0];
    fn.yName = names[j + 1];
    fn.fileName = fileName;
    // X is copied because each curve of the table needs it; a Y column belongs to one curve and is
    // moved.
    fn.x = columns[0];
    fn.y = std::move(columns[j + 1]);
    fn.InitAttributes();
  }
  current = static_cast<int>(first);
  files.push_back(fileName);
  return {true, {}};
}

void Tlag::Clear() {
  funcs.clear();
  files.clear();
  current = -1;
}

void Tlag::AddCurves(int n) {
  // Growing the vector may move the curves, so pointers obtained from Current() earlier are no
  // longer valid.
  funcs.resize(funcs.size() + static_cast<std::size_t>(std::max(n, 0)));
}

void Tlag::DeleteCurve(int index) {
  if (index < 0 || index >= count()) return;
  funcs.erase(funcs.begin() + index);
  // Only an index past the end is corrected, and deleting the last curve gives -1. After deleting
  // a curve before the current one, current may point to its successor, so the caller has to
  // adjust it.
  if (current >= count()) current = count() - 1;
}

void Tlag::DrawCurrent(QChart& chart) const {
  if (const TFunc* f = Current()) f->Draw(chart);
}

void Tlag::ApplyCurrent(QChart& chart) const {
  if (const TFunc* f = Current())
    f->at.Apply(chart, TAtDraw::kExtentX | TAtDraw::kExtentY | TAtDraw::kGrids);
}

// The series is emptied and hidden rather than removed, so that the next Draw finds it again.
void ResetChart(QChart& chart) {
  if (QLineSeries* s = series(chart)) {
    s->clear();
    s->setVisible(false);
  }
  if (QValueAxis* ax = axis(chart, Qt::Horizontal)) {
    ax->setRange(0, 10);
    ax->setTitleText("X");
  }
  if (QValueAxis* ay = axis(chart, Qt::Vertical)) {
    ay->setRange(-1, 1);
    ay->setTitleText("Y");
  }
}

}  // namespace curveplot
