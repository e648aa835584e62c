// The outputs of a result: the graph script shown with scriptplot, the DAT table and the python
// plot script.
//
// Graph script (text, one command a line, no trailing blanks; dq is a double quote):
//   Title =dq<title>dq
//   SetColor(dqGRAPH_BACKdq,<background colour>)
//   SetColor(dqGRAPH_AXISdq,<axis colour>)
//   SetFont(dqMSGdq,dq<message font>dq,<size>,dq<colour>dq)
//   SetFont(dqGRAPHdq,dq<graph font>dq,<size>,dq<colour>dq)
//   GraphTitle(dq<abscissa title>dq,dq<ordinate title>dq)
//   LineWidth = <width>
//   IsLogAxisX = T|F
//   IsLogAxisY = T|F
// then per graph its header line, " GraphTable(Begin)", one line per point (2(1x,1pe12.5)) and
// " GraphTable(End)"; the headers:
//   line graph n:   AddGraph(dq<name>dq,dq<line colour n>dq,.TRUE.)
//   marker graph n: AddGraph(dq<name>dq,dq<marker colour n>dq,.FALSE.,n)
//   bar n:          AddBar(dq<name>dq,dq<marker colour n>dq)
// Line graphs, and marker graphs with bars, are counted apart; the ninth and later of a count
// are left out. A point whose x or y is not a finite number is left out as well.
//
// Each plot's script gets a name of its own in the working folder, plot123456789_XXXXXX.dat;
// scriptplot of the install folder is started on it (argument list, no shell), waited for, and
// the script is deleted.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "os/atOS.h"
#include "vididev/lsSettings.h"

namespace ls {

struct LsContext;
struct LsMain;

inline constexpr std::string_view kLsGraphTemplate = "plot123456789_XXXXXX.dat";
inline constexpr int kLsGraphTemplateSuffix = 4;  // ".dat" after the six X

// The graph-script object: one for the run.
struct GraphScript {
  int NLineGraphs = 0;    // line graphs of the current script
  int NMarkerGraphs = 0;  // marker graphs and bars of the current script
  std::string GraphFont = "Arial";
  std::string MsgFont = "Tahoma";
  int GraphFontSize = 11;  // PlotFontSize
  int MsgFontSize = 10;    // PlotMSGFontSize
  std::string BackColor = "InfoBk";
  std::string AxisColor = "Black";
  std::string GraphFontColor = "Black";
  std::string MsgFontColor = "Black";
  int LineWidth = 3;  // PlotLineWidth
  bool IsLogAxisX = false;
  bool IsLogAxisY = false;

  os::Unit unit;        // the graph script from lsWriteGraphScript to lsRunScriptPlot
  std::string name;     // its file name
  bool failed = false;  // it could not be made
  int nanpoints = 0;    // points left out of it
};

// Every field to its default.
void lsGraphInit(GraphScript& g);
// Makes a new graph script, both counts 0, and writes its nine header lines.
void lsWriteGraphScript(GraphScript& g, std::string_view title, std::string_view xtitle,
                        std::string_view ytitle);
// One graph of x and y (as many points as the shorter has).
void lsAddLineGraph(GraphScript& g, const LsColours& col, std::string_view name,
                    std::span<const float> x, std::span<const float> y);
void lsAddLineGraph8(GraphScript& g, const LsColours& col, std::string_view name,
                     std::span<const double> x, std::span<const double> y);
void lsAddMarkerGraph(GraphScript& g, const LsColours& col, std::string_view name,
                      std::span<const float> x, std::span<const float> y);
void lsAddMarkerGraph8(GraphScript& g, const LsColours& col, std::string_view name,
                       std::span<const double> x, std::span<const double> y);
void lsAddBar(GraphScript& g, const LsColours& col, std::string_view name, std::span<const float> x,
              std::span<const float> y);
void lsAddBar8(GraphScript& g, const LsColours& col, std::string_view name,
               std::span<const double> x, std::span<const double> y);
// Closes the script, shows it with <install>bin/scriptplot and waits, deletes it; both counts 0
// and both axes linear again.
// On the console: the number of points left out (message 51); a scriptplot that cannot be
// started or ends with a status other than 0 (message 50 and the status, or the system's
// reason); a script that could not be made (message 2 and its name). The run goes on.
void lsRunScriptPlot(GraphScript& g, const LsMain& m);

// Starts the graph script of a result of the current variable when IsPLOT is on: the title is
// message msg (msgfluct under IsFluct), " '", the variable's display name and "'". With logaxes
// both axes are logarithmic in this plot.
void lsBeginPlot(LsContext& c, int msg, int msgfluct, std::string_view xtitle,
                 std::string_view ytitle, bool logaxes = false);
// The DAT table (IsOUT) and the python plot script (IsPYTHON) of a result of kind kind
// ("-signal-", "-pdf-" ...): <PrefixOutFiles><kind><file-name form>.dat and .py in the output
// folder. The table has the columns x, y and, when z is not empty, z; a row holding a value
// that is not a number is left out (message 51 and the count on the console).
void lsWritePythonPlot(LsContext& c, std::string_view title, std::string_view kind,
                       std::string_view xtitle, std::string_view ytitle, std::string_view ztitle,
                       std::span<const double> x, std::span<const double> y,
                       std::span<const double> z = {});

// The value as (1pg13.5) in 16 characters, left as written; a NaN as 0.
std::string lsReal8Text(double v);
// Replaces the first placeholder of the line (a template line, at most 256 characters) by the
// text without its trailing blanks; the line is cut to 256 characters.
void lsReplaceInName(std::string& line, std::string_view placeholder, std::string_view text);

}  // namespace ls
