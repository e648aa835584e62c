// The command-file language (.ksc) as crosscheck and scriptplot share it: the statement syntax,
// the argument parsers, the colour names, the colour, font and graph statements and the graph
// tables. No widget: the window reads the title, fonts, graphs and rows and is told of the
// changes it shows at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QImage;

namespace viewers {

class TPlotKit;

// 0x00BBGGRR, or a system colour n as 0x80000000 + n.
using TColor = std::int32_t;
inline constexpr TColor kSysColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor kInfoBk = kSysColor + 24;  // the tool-tip background

enum class TGraphKind { Line, Markers, Bars };

struct TScriptGraph {
  std::string name;
  TGraphKind kind = TGraphKind::Line;
  TColor color = 0;
  int style = 1;  // marker style 1..8
  std::vector<float> x, y;
};

struct TScriptFont {
  std::string name = "Lucida Console";
  int size = 12;
  TColor color = 0;
};

class TScriptCore {
 public:
  static constexpr int kMaxGraphs = 10;

  std::string FileName, BaseDir;  // BaseDir ends with the delimiter
  std::vector<std::string> Lines;
  int NextLine = 0;  // index of the next line to read
  std::string Name;  // the current statement's, lower case
  std::vector<std::string> Args;
  int NArgs = 0;
  std::string ErrorText;
  std::string Title;
  TScriptFont TextFont, GraphFont;
  int LineWidth = 2;
  TColor ColorBack = kInfoBk, ColorAxis = 0;
  std::string XTitle, YTitle;
  std::vector<TScriptGraph> Graphs;
  bool LogX = false, LogY = false;
  bool ShortLogical = false;   // scriptplot's parser takes t and f too
  bool TableLeastTwo = false;  // scriptplot's: a graph table of fewer than 2 rows is an error

  // The window's: the title or the text font changed.
  std::function<void()> TitleChanged, TextFontChanged;

  // The next statement into Name and Args; false at the end of the lines.
  bool ReadStatement();
  bool LogicalArg(int i, bool& v);
  bool IntArg(int i, int& v);
  bool RealArg(int i, float& v);
  // A decimal number with the point, trimmed first.
  static bool RealText(std::string_view text, float& v);
  // The colour of one of the 42 names, compared without regard to case; white for another.
  static TColor ColorByName(std::string_view name);
  enum class TColorTarget { Back, Axis, Other };
  static TColorTarget ColorTarget(std::string_view name);
  // setcolor; false (no error text) for another target.
  bool SetColorCmd();
  // setfont; false when the size is no integer.
  bool SetFontCmd();
  static void SetFontParams(TScriptFont& font, const std::string& name, int size, TColor color);
  // addgraph (bars: addbar); false with "Слишком много графиков " beyond 10 graphs.
  bool addgraph(bool bars = false);
  // graphtable(begin): the rows up to graphtable(end) become the last graph's points;
  // ignored with no graph. leastTwo: fewer than 2 rows is "Число точек графика < 2".
  bool graphtable(bool leastTwo);
  // graphfile(file, relative[, separators, X column, Y column]).
  bool graphfile();
  bool LoadGraphFile(const std::string& fileName, const std::string& separators, int xColumn,
                     int yColumn);
  // The statement of no defined name: "Недопустимая команда "<name>"".
  bool UnknownStatement();
  // The statements both interpreters run alike (title, setcolor, setfont, graphtitle,
  // addgraph, graphtable, graphfile): false when the current one is none of them, else `ok`
  // tells whether it succeeded.
  bool RunShared(bool& ok);

  // The lines of a file, P1-converted; false when it cannot be read.
  bool LoadLines(const std::string& fileName);

 private:
  bool Fail(std::string text);
};

// The text with its ASCII letters in lower case.
std::string LowerAscii(std::string_view s);

// The extent of an axis of a command-file graph: -1 .. 1 when the ends (nearly) agree or both
// are (nearly) 0.
struct TScriptRange {
  float lo, hi;
};
TScriptRange ScriptRange(float lo, float hi);

// The font of the script's settings (its size in points).
QFont ScriptFont(const TScriptFont& font);

// The graphs drawn into the kit on a picture of W x H (crosscheck's and scriptplot's drawing:
// log axes and bars when the core asks for them), the legend at x = W - w, y = 24, where w is
// the width of "W" in the graph font. A null image when there is no graph with points.
QImage DrawScriptGraphs(TPlotKit& kit, const TScriptCore& s, int width, int height);

}  // namespace viewers
