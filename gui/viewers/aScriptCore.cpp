/*
 * Runs the statements of a graph script and draws the graphs they describe. ReadStatement turns a
 * line into a name and arguments, and RunShared passes control by that name to a command, which
 * reads the arguments and changes titles, colours, fonts or graphs. addgraph appends a graph;
 * graphtable and graphfile then fill the last one. A command reports failure by returning false,
 * usually with a message in ErrorText. DrawScriptGraphs takes the collected state, derives the
 * axes from the points of all graphs and paints through the plotting kit.
 */
#include "gui/viewers/aScriptCore.h"

#include <QFont>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "casefile/aDatTable.h"
#include "ftools/atTOOLS.h"
#include "gui/common/kvColor.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvTextLines.h"
#include "gui/viewers/PlotKit.h"

namespace viewers {

namespace {

// A limit in bytes on the text after "="; the form with brackets is not cut.
constexpr std::size_t kMaxArgText = 255;

constexpr TColor Rgb(int r, int g, int b) {
  // Red sits in the lowest byte: Rgb(255, 0, 0) is 255, and Rgb(0, 0, 255) is 16711680.
  return r | (g << 8) | (b << 16);
}

struct NamedColor {
  const char* name;
  TColor color;
};

// The lookup order: the RGB colours first, then the system colours, then four more RGB ones.
constexpr NamedColor kColors[] = {
    {"black", Rgb(0, 0, 0)},
    {"maroon", Rgb(128, 0, 0)},
    {"green", Rgb(0, 128, 0)},
    {"olive", Rgb(128, 128, 0)},
    {"navy", Rgb(0, 0, 128)},
    {"purple", Rgb(128, 0, 128)},
    {"teal", Rgb(0, 128, 128)},
    {"gray", Rgb(128, 128, 128)},
    {"silver", Rgb(192, 192, 192)},
    {"red", Rgb(255, 0, 0)},
    {"lime", Rgb(0, 255, 0)},
    {"yellow", Rgb(255, 255, 0)},
    {"blue", Rgb(0, 0, 255)},
    {"fuchsia", Rgb(255, 0, 255)},
    {"aqua", Rgb(0, 255, 255)},
    {"white", Rgb(255, 255, 255)},
    {"scrollbar", kSysColor + 0},
    {"background", kSysColor + 1},
    {"activecaption", kSysColor + 2},
    {"inactivecaption", kSysColor + 3},
    {"menu", kSysColor + 4},
    {"window", kSysColor + 5},
    {"windowframe", kSysColor + 6},
    {"menutext", kSysColor + 7},
    {"windowtext", kSysColor + 8},
    {"captiontext", kSysColor + 9},
    {"activeborder", kSysColor + 10},
    {"inactiveborder", kSysColor + 11},
    {"appworkspace", kSysColor + 12},
    {"highlight", kSysColor + 13},
    {"highlighttext", kSysColor + 14},
    {"btnface", kSysColor + 15},
    {"btnshadow", kSysColor + 16},
    {"graytext", kSysColor + 17},
    {"btntext", kSysColor + 18},
    {"inactivecaptiontext", kSysColor + 19},
    {"btnhighlight", kSysColor + 20},
    {"infobk", kSysColor + 24},
    {"moneygreen", Rgb(192, 220, 192)},
    {"skyblue", Rgb(166, 202, 240)},
    {"cream", Rgb(255, 251, 240)},
    {"medgray", Rgb(160, 160, 164)},
};
static_assert(std::size(kColors) == 42);

const char* const kTooMany = "Слишком много графиков ";
const char* const kBadStructure = "Недопустимая структура файла ";
const char* const kBadReal = "Неверное действительное значение !";

// Characters, not bytes, of a UTF-8 text.
int Length(std::string_view s) {
  int n = 0;
  // Continuation bytes of UTF-8 have the bits 10 on top and are skipped, so a Cyrillic word of 3
  // letters and 6 bytes counts as 3.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Changes A to Z alone; the bytes of other UTF-8 characters pass unchanged, so Cyrillic text stays
// case-sensitive.
std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Returns false so that a command can store its message and leave in one statement.
bool TScriptCore::Fail(std::string text) {
  ErrorText = std::move(text);
  return false;
}

// Leaves the next statement in Name, Args and NArgs, overwriting the previous one, and returns
// false when the lines run out. NextLine already points past the line read, so a command may call
// this itself to take the lines that follow it.
bool TScriptCore::ReadStatement() {
  while (NextLine < static_cast<int>(Lines.size())) {
    std::string line = Lines[static_cast<std::size_t>(NextLine++)];
    // Positions count from 1, and 0 means not found: "abc !x" gives 5 and keeps 4 characters. A
    // line that starts with "!" becomes empty and is skipped below.
    if (const int bang = gui::PosOutsideQuotes('!', line); bang > 0)
      line.resize(static_cast<std::size_t>(bang - 1));
    line = gui::TrimBlanks(line);
    if (line.empty()) continue;
    std::string text;
    const int eq = gui::PosOutsideQuotes('=', line);
    const int open = gui::PosOutsideQuotes('(', line), close = gui::PosOutsideQuotes(')', line);
    // "=" is looked at before the brackets, so brackets after it belong to the arguments. For
    // "Title=Flow" eq is 6: the first 5 characters are the name, and the text starts at offset 6.
    if (eq > 0) {
      Name = LowerAscii(gui::TrimBlanks(std::string_view(line).substr(0, eq - 1)));
      text = gui::TrimBlanks(std::string_view(line).substr(eq).substr(0, kMaxArgText));
    } else if (open > 0 && close > 0 && open < close) {
      Name = LowerAscii(gui::TrimBlanks(std::string_view(line).substr(0, open - 1)));
      // For "name(a)" open is 5 and close is 7, which leaves the one character between them; text
      // after the closing bracket is ignored.
      text = gui::TrimBlanks(std::string_view(line).substr(open, close - open - 1));
    } else {
      // A line of neither form is a row of data: the name is empty and the whole line is split
      // into arguments. graphtable gets its points this way.
      Name.clear();
      text = line;
    }
    NArgs = casefile::SplitFields(text, Args, casefile::kStatementSplit);
    return true;
  }
  return false;
}

bool TScriptCore::LogicalArg(int i, bool& v) {
  // Set in advance and cleared on success, so that each early return leaves the message behind; v
  // is then unchanged.
  ErrorText = "Неверное логическое значение !";
  if (i < 0 || i >= NArgs) return false;
  const std::string a = LowerAscii(Args[static_cast<std::size_t>(i)]);
  // Beginnings are enough: ".true.", "True" and "yes" are true, ".f", "false" and "no" are false.
  // A lone "t" or "f" counts only with ShortLogical.
  const std::string_view two = std::string_view(a).substr(0, 2);
  if (two == ".t" || two == "tr" || a.starts_with('y') || (ShortLogical && a == "t")) {
    v = true;
  } else if (two == ".f" || two == "fa" || a.starts_with('n') || (ShortLogical && a == "f")) {
    v = false;
  } else {
    return false;
  }
  ErrorText.clear();
  return true;
}

bool TScriptCore::IntArg(int i, int& v) {
  ErrorText = "Неверное целое значение !";
  if (i < 0 || i >= NArgs) return false;
  std::string t = gui::TrimBlanks(Args[static_cast<std::size_t>(i)]);
  // from_chars does not accept a leading plus, so "+5" is read as "5".
  if (t.starts_with('+')) t.erase(0, 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // The whole text must be the number: "12a" and "1.5" fail, and so does a value too large for an
  // int.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return false;
  v = n;
  ErrorText.clear();
  return true;
}

bool TScriptCore::RealArg(int i, float& v) {
  ErrorText = kBadReal;
  if (i < 0 || i >= NArgs || !RealText(Args[static_cast<std::size_t>(i)], v)) return false;
  ErrorText.clear();
  return true;
}

bool TScriptCore::RealText(std::string_view text, float& v) {
  return casefile::TryStrToSingle(text, v);
}

// Case and outer blanks do not matter. An unknown or empty name gives white without an error.
TColor TScriptCore::ColorByName(std::string_view name) {
  const std::string n = LowerAscii(gui::TrimBlanks(name));
  for (const NamedColor& c : kColors)
    if (n == c.name) return c.color;
  return Rgb(255, 255, 255);
}

TScriptCore::TColorTarget TScriptCore::ColorTarget(std::string_view name) {
  const std::string n = LowerAscii(gui::TrimBlanks(name));
  return n == "graph_back"   ? TColorTarget::Back
         : n == "graph_axis" ? TColorTarget::Axis
                             : TColorTarget::Other;
}

bool TScriptCore::SetColorCmd() {
  const TColor c = ColorByName(NArgs > 1 ? Args[1] : std::string());
  switch (ColorTarget(NArgs > 0 ? Args[0] : std::string())) {
    case TColorTarget::Back:
      ColorBack = c;
      return true;
    case TColorTarget::Axis:
      ColorAxis = c;
      return true;
    case TColorTarget::Other:
      break;
  }
  // An empty ErrorText with a false result sets an unknown target apart from a bad argument;
  // clearing it also drops an older message.
  ErrorText.clear();
  return false;
}

void TScriptCore::SetFontParams(TScriptFont& font, const std::string& name, int size,
                                TColor color) {
  font.name = name;
  font.size = size;
  font.color = color;
}

bool TScriptCore::SetFontCmd() {
  int size = 0;
  // The size is checked before anything changes, so a bad one leaves both fonts as they were. A
  // missing name or colour is no error: it becomes empty or white.
  if (!IntArg(2, size)) return false;
  const std::string name = NArgs > 1 ? Args[1] : std::string();
  const TColor color = ColorByName(NArgs > 3 ? Args[3] : std::string());
  if (LowerAscii(NArgs > 0 ? Args[0] : std::string()) == "graph") {
    SetFontParams(GraphFont, name, size, color);
  } else {
    SetFontParams(TextFont, name, size, color);
    if (TextFontChanged) TextFontChanged();
  }
  return true;
}

// The arguments are name, colour, line flag and marker style. The style is read only when the flag
// is false, and bars read neither. The graph is appended as the last step, so a failure leaves the
// list unchanged.
bool TScriptCore::addgraph(bool bars) {
  TScriptGraph g;
  if (bars) {
    g.kind = TGraphKind::Bars;
  } else {
    bool line = true;
    if (!LogicalArg(2, line)) return false;
    if (!line) {
      if (!IntArg(3, g.style)) return false;
      // Styles outside the range go to the nearer end: 0 becomes 1 and 12 becomes 8.
      g.style = std::clamp(g.style, 1, 8);
    }
    g.kind = line ? TGraphKind::Line : TGraphKind::Markers;
  }
  if (static_cast<int>(Graphs.size()) >= kMaxGraphs) return Fail(kTooMany);
  g.name = NArgs > 0 ? Args[0] : std::string();
  g.color = ColorByName(NArgs > 1 ? Args[1] : std::string());
  Graphs.push_back(std::move(g));
  return true;
}

// Takes the following lines as points up to "graphtable" with the argument "end" or the end of the
// script. Afterwards Name and Args hold the last line read, not the opening statement.
bool TScriptCore::graphtable(bool leastTwo) {
  if (Graphs.empty() || (NArgs > 0 && LowerAscii(Args[0]) == "end")) return true;
  std::vector<float> x, y;
  while (ReadStatement()) {
    if (Name == "graphtable" && NArgs > 0 && LowerAscii(Args[0]) == "end") break;
    float a = 0, b = 0;
    if (!RealArg(0, a) || !RealArg(1, b)) return false;
    x.push_back(a);
    y.push_back(b);
  }
  if (leastTwo && x.size() < 2) return Fail("Число точек графика < 2");
  // The points are moved in only after the whole table was read, so a bad row leaves the graph's
  // earlier points in place. Both lists always get the same length.
  Graphs.back().x = std::move(x);
  Graphs.back().y = std::move(y);
  return true;
}

bool TScriptCore::graphfile() {
  bool relative = false;
  if (!LogicalArg(1, relative)) return false;
  const std::string name = (relative ? BaseDir : std::string()) + (NArgs > 0 ? Args[0] : "");
  int xColumn = 1, yColumn = 2;
  // The columns are read only when there are exactly five arguments; otherwise they stay 1 and 2.
  if (NArgs == 5 && (!IntArg(3, xColumn) || !IntArg(4, yColumn))) return false;
  if (Graphs.empty()) return true;  // no graph of the frame to take the points
  return LoadGraphFile(name, NArgs > 2 ? Args[2] : std::string(), xColumn, yColumn);
}

bool TScriptCore::LoadGraphFile(const std::string& fileName, const std::string& separators,
                                int xColumn, int yColumn) {
  std::vector<std::string> lines;
  const std::string found = ft::findinputfile(fileName, ft::OsRule::Linux);
  if (!casefile::ReadTextLines(found, lines)) return Fail("Отсутствует файл \"" + fileName + "\"");
  // Each row must reach the higher of the two columns: with columns 2 and 5 it needs at least 5
  // fields.
  const int need = std::max(xColumn, yColumn);
  if (std::min(xColumn, yColumn) < 1) return Fail(kBadStructure);
  std::vector<float> x, y;
  QStringList words;
  const QString seps = QString::fromStdString(separators);
  // Starts at 1, so the first line of the file is not taken as data.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (gui::SplitString(QString::fromStdString(lines[k]), words, 64, seps) < need)
      return Fail(kBadStructure);
    float a = 0, b = 0;
    // A field that is no number is an error of the file, not the silent end of the table.
    if (!RealText(words[xColumn - 1].toStdString(), a) ||
        !RealText(words[yColumn - 1].toStdString(), b))
      return Fail(kBadReal);
    x.push_back(a);
    y.push_back(b);
  }
  // Reached with no points when the file has at most its first line.
  if (x.empty()) return Fail(kBadStructure);
  Graphs.back().x = std::move(x);
  Graphs.back().y = std::move(y);
  return true;
}

bool TScriptCore::UnknownStatement() {
  return Fail("Недопустимая команда \"" + Name + "\"");
}

// The result says whether the name is known here, and ok whether the command succeeded. For an
// unknown name ok is left untouched, so it must be read only after a true result.
bool TScriptCore::RunShared(bool& ok) {
  const auto arg = [this](int i) { return i < NArgs ? Args[static_cast<std::size_t>(i)] : ""; };
  if (Name == "title") {
    Title = arg(0);
    if (TitleChanged) TitleChanged();
    ok = true;
  } else if (Name == "setcolor") {
    ok = SetColorCmd();
  } else if (Name == "setfont") {
    ok = SetFontCmd();
  } else if (Name == "graphtitle") {
    // A missing argument reads as empty, so a statement with one title clears the Y title.
    XTitle = arg(0);
    YTitle = arg(1);
    ok = true;
  } else if (Name == "addgraph") {
    ok = addgraph();
  } else if (Name == "graphtable") {
    ok = graphtable(TableLeastTwo);
  } else if (Name == "graphfile") {
    ok = graphfile();
  } else {
    return false;
  }
  return true;
}

bool TScriptCore::LoadLines(const std::string& fileName) {
  return casefile::ReadTextLines(fileName, Lines);
}

TScriptRange ScriptRange(float lo, float hi) {
  const float sum = std::fabs(lo) + std::fabs(hi);
  // The second test catches 0 .. 0, for which the first compares 0 < 0. For 5 .. 6 the difference
  // 1 exceeds 0.011, so the range stays.
  if (std::fabs(lo - hi) < 0.001f * sum || sum < 1e-16f) return {-1, 1};
  return {lo, hi};
}

QFont ScriptFont(const TScriptFont& font) {
  QFont f(QString::fromStdString(font.name));
  // Qt requires a point size above zero, while the script may give zero or less.
  f.setPointSize(std::max(1, font.size));
  return f;
}

// Gives a null image when no graph has points or the size is not positive. The order of the kit
// calls matters: BeginGraph resets the frame, and TextWidth needs the font set before it.
QImage DrawScriptGraphs(TPlotKit& kit, const TScriptCore& s, int width, int height) {
  const auto seed = std::find_if(s.Graphs.begin(), s.Graphs.end(),
                                 [](const TScriptGraph& g) { return !g.x.empty(); });
  if (seed == s.Graphs.end() || width <= 0 || height <= 0) return {};
  // The extents start from a real point; starting from 0 would pull zero into each range.
  float xlo = seed->x[0], xhi = xlo, ylo = seed->y[0], yhi = ylo;
  int L = 0;
  for (const TScriptGraph& g : s.Graphs) {
    // Graphs without points and bars count too, although they get no legend entry.
    L = std::max(L, Length(g.name));
    for (std::size_t i = 0; i < g.x.size(); ++i) {
      xlo = std::min(xlo, g.x[i]), xhi = std::max(xhi, g.x[i]);
      ylo = std::min(ylo, g.y[i]), yhi = std::max(yhi, g.y[i]);
    }
  }
  const TScriptRange xr = ScriptRange(xlo, xhi), yr = ScriptRange(ylo, yhi);
  const QColor axis = gui::ColorFromTColor(s.ColorAxis);
  kit.BeginGraph(width, height, gui::ColorFromTColor(s.ColorBack), axis);
  kit.SetFont(ScriptFont(s.GraphFont));
  const int w = kit.TextWidth("W");
  // The share of the width left beside the longest name: for width 800, w = 10 and L = 14 the
  // legend takes 160, so R is 80. In a picture 100 wide the same names give -60, which the clamp
  // below raises to 1.
  const int R = static_cast<int>(std::lround(100.0 * (width - (w * L + 20)) / width));
  kit.PlotArea(std::clamp(R, 1, 100), 10, 5, 2, 4);
  kit.XAxis(axis, xr.lo, xr.hi, QString::fromStdString(s.XTitle), s.LogX);
  kit.YAxis(axis, yr.lo, yr.hi, QString::fromStdString(s.YTitle), s.LogY);
  for (const TScriptGraph& g : s.Graphs) {
    if (g.x.empty()) continue;
    const QColor color = gui::ColorFromTColor(g.color);
    const QString name = QString::fromStdString(g.name);
    const std::vector<double> x(g.x.begin(), g.x.end()), y(g.y.begin(), g.y.end());
    switch (g.kind) {
      case TGraphKind::Bars:
        // For x = 0, 1, 3 the bars span 0 .. 0.48, 0.52 .. 1.96 and 2.04 .. 3. The first and last
        // end at their own x on the outer side, which keeps them inside the extent of the points.
        for (std::size_t l = 0; l < x.size(); ++l) {
          // Each bar reaches 0.48 of the way to its neighbours; a lone bar is 0.96 wide.
          const double left = l > 0          ? x[l] - 0.48 * (x[l] - x[l - 1])
                              : x.size() > 1 ? x[0]
                                             : x[0] - 0.48;
          const double right = l + 1 < x.size() ? x[l] + 0.48 * (x[l + 1] - x[l])
                               : x.size() > 1   ? x[l]
                                                : x[0] + 0.48;
          // Bars stand on zero, so y = -2 is drawn from -2 up to 0.
          kit.FilledRect(left, std::min(0.0, y[l]), right, std::max(0.0, y[l]), color, Qt::white);
        }
        break;
      case TGraphKind::Markers:
        // DrawLegend uses the same size 2, so the legend's markers match those in the graph.
        kit.Markers(x, y, color, g.style, 2);
        kit.LegendEntry(TPlotKit::kLegendMarker, name, color, g.style);
        break;
      case TGraphKind::Line:
        kit.Polyline(x, y, color, s.LineWidth);
        kit.LegendEntry(TPlotKit::kLegendLine, name, color, 1, s.LineWidth);
        break;
    }
  }
  // The legend is painted onto the finished picture, so it must come after this call. With width
  // 800, w = 10 and a legend 120 wide it starts at x = 670.
  QImage image = kit.EndGraph();
  // The legend's right edge w short of the picture's, whatever size the picture is.
  kit.DrawLegend(image, width - w - kit.LegendSize().width(), 24);
  return image;
}

}  // namespace viewers
