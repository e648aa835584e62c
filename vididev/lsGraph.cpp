/*
 * Turns a result into a graph script shown by scriptplot, a DAT table and a python plot script.
 * The open unit and the name in GraphScript tie the graph calls together: lsBeginPlot or
 * lsWriteGraphScript opens a script, the lsAdd functions append graphs through addgraph, and
 * lsRunScriptPlot closes, shows and deletes it and resets the state of that plot. Without an open
 * script the lsAdd functions still count but write nothing. lsWritePythonPlot needs none of this
 * order and works with the units of the context.
 */
#include "vididev/lsGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ftools/atFile.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "vididev/lsContext.h"

namespace ls {

namespace {

constexpr std::size_t kLsFlushBytes = 1 << 16;  // bytes of lines gathered before a write
constexpr std::size_t kLsDataNameLen = 128;     // the DAT table's name without the folder

// Static, so the format is built at the first call and reused for the many points that follow.
const ft::FFormat& pointformat() {
  static const ft::FFormat f("(2(1x,1pe12.5))");
  return f;
}
const ft::FFormat& valueformat() {
  static const ft::FFormat f("(1pg13.5)");
  return f;
}

std::string quoted(std::string_view s) {
  std::string q(1, '"');
  q += ft::trimr(s);
  q += '"';
  return q;
}

std::string logical(bool v) {
  return v ? "T" : "F";
}

// Lines gathered in a buffer and written to the unit in large pieces.
class LineBuffer {
 public:
  explicit LineBuffer(os::Unit& u) : u_(u) {}
  // The last partial piece reaches the unit here, so a buffer has to end before its unit is closed
  // or written to directly.
  ~LineBuffer() { flush(); }
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  std::string& text() { return buf_; }
  void endline() {
    buf_ += '\n';
    // Tested after a whole line is in, so each piece written ends at a line end.
    if (buf_.size() >= kLsFlushBytes) flush();
  }
  void flush() {
    u_.write_bytes(buf_.data(), buf_.size());
    buf_.clear();
  }

 private:
  os::Unit& u_;
  std::string buf_;
};

// Writes the graph's header, its table of points and its end; a point whose x or y is not a
// finite number is left out and counted.
template <class T>
void writegraph(GraphScript& g, const std::string& header, std::span<const T> x,
                std::span<const T> y) {
  g.unit.write_line(header);
  g.unit.write_line(" GraphTable(Begin)");
  {
    // The inner block ends the buffer before " GraphTable(End)" is written straight to the unit;
    // without it the last points would land after that line.
    LineBuffer out(g.unit);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
      // Infinities are dropped here as well as NaN, whereas writetable drops only NaN.
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
        // Adds up over all graphs of the script; lsRunScriptPlot reports the sum once.
        ++g.nanpoints;
        continue;
      }
      const ft::FArg args[2] = {x[i], y[i]};
      ft::fwrite_append(out.text(), pointformat(), args);
      out.endline();
    }
  }
  g.unit.write_line(" GraphTable(End)");
}

enum class GraphKind { Line, Marker, Bar };

template <class T>
void addgraph(GraphScript& g, const LsColours& col, GraphKind kind, std::string_view name,
              std::span<const T> x, std::span<const T> y) {
  // Bars share the count and the colours of the markers: after two marker graphs a bar gets n = 3
  // and the colour col.marker[2].
  int& count = kind == GraphKind::Line ? g.NLineGraphs : g.NMarkerGraphs;
  const int n = ++count;
  // The count has already gone up, so a graph left out still uses its number. The test also keeps
  // the colour index n - 1 inside the kLsColours entries.
  if (n > kLsColours || !g.unit.is_open()) return;
  const std::size_t at = static_cast<std::size_t>(n - 1);
  std::string header;
  switch (kind) {
    case GraphKind::Line:
      header = "AddGraph(" + quoted(name) + "," + quoted(col.line[at]) + ",.TRUE.)";
      break;
    case GraphKind::Marker:
      header = "AddGraph(" + quoted(name) + "," + quoted(col.marker[at]) + ",.FALSE.," +
               std::to_string(n) + ")";
      break;
    case GraphKind::Bar:
      header = "AddBar(" + quoted(name) + "," + quoted(col.marker[at]) + ")";
      break;
  }
  writegraph(g, header, x, y);
}

// Appends the value as (1pg13.5) without its blanks.
void appendvalue(std::string& out, std::string& scratch, double v) {
  // The caller lends scratch so its storage serves every value; it must be emptied because
  // fwrite_append adds at the end.
  scratch.clear();
  const ft::FArg a = v;
  ft::fwrite_append(scratch, valueformat(), std::span<const ft::FArg>(&a, 1));
  for (const char ch : scratch)
    if (ch != ' ') out += ch;
}

// The DAT table's lines: the column titles, then one row per point, the values separated by a
// tab. A row holding a NaN is left out; returns their number.
int writetable(os::Unit& u, std::string_view xtitle, std::string_view ytitle,
               std::string_view ztitle, std::span<const double> x, std::span<const double> y,
               std::span<const double> z) {
  // An empty z means a table of two columns; z[i] is then never read, as each use is guarded by
  // third.
  const bool third = !z.empty();
  std::string head = quoted(xtitle) + "\t" + quoted(ytitle);
  if (third) {
    head += '\t';
    head += quoted(ztitle);
  }
  u.write_line(head);
  std::size_t n = std::min(x.size(), y.size());
  if (third) n = std::min(n, z.size());
  int nan = 0;
  std::string scratch;
  // Ends on return, so every row is in the unit before the caller closes it and looks at the
  // result.
  LineBuffer out(u);
  for (std::size_t i = 0; i < n; ++i) {
    // An infinite value passes and is written as the format renders it.
    if (std::isnan(x[i]) || std::isnan(y[i]) || (third && std::isnan(z[i]))) {
      ++nan;
      continue;
    }
    appendvalue(out.text(), scratch, x[i]);
    out.text() += '\t';
    appendvalue(out.text(), scratch, y[i]);
    if (third) {
      out.text() += '\t';
      appendvalue(out.text(), scratch, z[i]);
    }
    out.endline();
  }
  return nan;
}

// The digit of the plot kind that the python template reads.
std::string_view plotkind(std::string_view kind) {
  // Kinds not named here, such as "-signal-", get "1".
  const std::string k = ft::trimr(kind);
  if (k == "-pdf-") return "3";
  if (k == "-smooth-") return "2";
  if (k == "-spectrum-" || k == "-spect3d-") return "4";
  return "1";
}

void nanline(const LsMain& m, int count) {
  if (count > 0) os::writeconsole(lsMsg(m, 51) + " " + std::to_string(count));
}

}  // namespace

void lsGraphInit(GraphScript& g) {
  // The assignment below replaces both unit and name, so an open script must be closed and its
  // file deleted while the name is still known.
  if (g.unit.is_open()) {
    g.unit.close();
    ft::delete_file(g.name);
  }
  g = GraphScript{};
}

void lsWriteGraphScript(GraphScript& g, std::string_view title, std::string_view xtitle,
                        std::string_view ytitle) {
  if (g.unit.is_open()) {  // a script that was never shown
    g.unit.close();
    ft::delete_file(g.name);
  }
  // Only the counts restart; fonts, colours, line width and the axis flags are kept, and the
  // header lines below are made from them.
  g.NLineGraphs = 0;
  g.NMarkerGraphs = 0;
  g.nanpoints = 0;
  // The template is put back each time, since the field may still hold the name of an earlier
  // script. What open_text_unique leaves in it is later passed to scriptplot and deleted.
  g.name = std::string(kLsGraphTemplate);
  g.failed = !g.unit.open_text_unique(g.name, kLsGraphTemplateSuffix);
  if (g.failed) return;
  const std::string lines[] = {
      "Title =" + quoted(title),
      "SetColor(\"GRAPH_BACK\"," + ft::trimr(g.BackColor) + ")",
      "SetColor(\"GRAPH_AXIS\"," + ft::trimr(g.AxisColor) + ")",
      "SetFont(\"MSG\"," + quoted(g.MsgFont) + "," + std::to_string(g.MsgFontSize) + "," +
          quoted(g.MsgFontColor) + ")",
      "SetFont(\"GRAPH\"," + quoted(g.GraphFont) + "," + std::to_string(g.GraphFontSize) + "," +
          quoted(g.GraphFontColor) + ")",
      "GraphTitle(" + quoted(xtitle) + "," + quoted(ytitle) + ")",
      "LineWidth = " + std::to_string(g.LineWidth),
      "IsLogAxisX = " + logical(g.IsLogAxisX),
      "IsLogAxisY = " + logical(g.IsLogAxisY),
  };
  for (const std::string& l : lines) g.unit.write_line(l);
}

// The functions with and without the 8 differ only in the element type, double or float; addgraph
// is instantiated for both.
void lsAddLineGraph(GraphScript& g, const LsColours& col, std::string_view name,
                    std::span<const float> x, std::span<const float> y) {
  addgraph(g, col, GraphKind::Line, name, x, y);
}
void lsAddLineGraph8(GraphScript& g, const LsColours& col, std::string_view name,
                     std::span<const double> x, std::span<const double> y) {
  addgraph(g, col, GraphKind::Line, name, x, y);
}
void lsAddMarkerGraph(GraphScript& g, const LsColours& col, std::string_view name,
                      std::span<const float> x, std::span<const float> y) {
  addgraph(g, col, GraphKind::Marker, name, x, y);
}
void lsAddMarkerGraph8(GraphScript& g, const LsColours& col, std::string_view name,
                       std::span<const double> x, std::span<const double> y) {
  addgraph(g, col, GraphKind::Marker, name, x, y);
}
void lsAddBar(GraphScript& g, const LsColours& col, std::string_view name, std::span<const float> x,
              std::span<const float> y) {
  addgraph(g, col, GraphKind::Bar, name, x, y);
}
void lsAddBar8(GraphScript& g, const LsColours& col, std::string_view name,
               std::span<const double> x, std::span<const double> y) {
  addgraph(g, col, GraphKind::Bar, name, x, y);
}

void lsRunScriptPlot(GraphScript& g, const LsMain& m) {
  // Asked before the close, after which the unit no longer tells whether a script was made.
  const bool made = g.unit.is_open();
  const bool whole = g.unit.close();
  nanline(m, g.nanpoints);
  // A script whose close reports failure is not shown; it is reported by message 2 below. When no
  // script was begun, as with IsPLOT off, neither branch applies and nothing is printed.
  if (made && whole) {
    const std::string argv[] = {m.tools.pathkvor + "bin" + m.tools.dl() + "scriptplot", g.name};
    const os::RunResult r = os::runprogram(argv);
    // The start error comes first, because the exit status means something only for a program that
    // ran.
    if (r.error != 0) {
      os::writeconsole(lsMsg(m, 50) + " " + std::strerror(r.error));
    } else if (r.status != 0) {
      os::writeconsole(lsMsg(m, 50) + " " + std::to_string(r.status));
    }
  } else if (made || g.failed) {
    os::writeconsole(lsMsg(m, 2) + " " + g.name);
  }
  // Depends on made, not on whole, so an incomplete script is removed too. It has to follow
  // runprogram, which waits while scriptplot reads the file.
  if (made) ft::delete_file(g.name);
  g.NLineGraphs = 0;
  g.NMarkerGraphs = 0;
  g.IsLogAxisX = false;  // logarithmic axes belong to the one plot that asked for them
  g.IsLogAxisY = false;
  g.nanpoints = 0;
  g.failed = false;
  g.name.clear();
}

void lsBeginPlot(LsContext& c, int msg, int msgfluct, std::string_view xtitle,
                 std::string_view ytitle, bool logaxes) {
  // The unit stays as it was, so with no script open the later lsAdd calls write nothing.
  if (!c.set.IsPLOT) return;
  // Set before lsWriteGraphScript, which writes the flags into the header. False leaves the flags
  // alone; lsRunScriptPlot is what clears them.
  if (logaxes) {
    c.graph.IsLogAxisX = true;
    c.graph.IsLogAxisY = true;
  }
  const std::string title =
      lsMsg(c.main, c.set.IsFluct ? msgfluct : msg) + " '" + ft::trimr(c.var.name) + "'";
  lsWriteGraphScript(c.graph, title, xtitle, ytitle);
}

void lsWritePythonPlot(LsContext& c, std::string_view title, std::string_view kind,
                       std::string_view xtitle, std::string_view ytitle, std::string_view ztitle,
                       std::span<const double> x, std::span<const double> y,
                       std::span<const double> z) {
  const LsSettings& set = c.set;
  const LsMain& m = c.main;
  const std::string stem = ft::trimr(set.PrefixOutFiles) + ft::trimr(kind) + ft::trimr(c.var.fname);
  // The same shortened name serves the table and %FData%, so the python script refers to the file
  // written here. The .py name below uses the full stem.
  const std::string data(os::utf8_firstchars(stem + ".dat", kLsDataNameLen));
  // The table and the python script are switched independently; either can be made alone.
  if (set.IsOUT) {
    if (ft::trimr(set.PrefixOutFiles) == "?") lsError(c.script, lsMsg(m, 15) + " PrefixOutFiles!");
    const std::string name = m.outdir + data;
    os::Unit& u = c.units.output;
    if (!ft::lsOpenText(u, name, true)) lsError(c.script, lsMsg(m, 2) + " " + name);
    const int nan = writetable(u, xtitle, ytitle, ztitle, x, y, z);
    // The close result counts because a write error may show only when the last data goes out.
    if (!u.close()) lsError(c.script, lsMsg(m, 2) + " " + name);
    nanline(m, nan);
  }
  if (!set.IsPYTHON) return;
  const std::string rel = std::string("script") + m.tools.dl() + "les-plot.py";
  const std::string tmpl = m.tools.pathkvor + rel;
  // A missing template gets message 5 and its path relative to the install folder; one that exists
  // but cannot be opened gets message 2.
  if (!ft::isfileexists(tmpl)) lsError(c.script, lsMsg(m, 5) + " " + rel);
  os::Unit& in = c.units.text;
  if (!ft::lsOpenText(in, tmpl)) lsError(c.script, lsMsg(m, 2) + " " + tmpl);
  const std::string name = m.outdir + stem + ".py";
  // The unit that wrote the table is used again, which works because the table was closed above.
  os::Unit& out = c.units.output;
  if (!ft::lsOpenText(out, name, true)) lsError(c.script, lsMsg(m, 2) + " " + name);
  const std::string_view digit = plotkind(kind);
  std::string line;
  // A UTF-8 character takes up to four bytes, so the limit of four times kLsLineLen leaves room
  // for a full line before the cut to kLsLineLen characters.
  while (in.read_line(line, 4 * ft::kLsLineLen)) {
    line = std::string(os::utf8_firstchars(line, ft::kLsLineLen));
    // The calls work in turn on one line, which may therefore hold several different placeholders,
    // but only the first occurrence of each is replaced. ztitle has no placeholder and appears
    // only in the table.
    lsReplaceInName(line, "%FData%", data);
    lsReplaceInName(line, "%Title%", title);
    lsReplaceInName(line, "%Xlabel%", xtitle);
    lsReplaceInName(line, "%Flabel%", ytitle);
    lsReplaceInName(line, "%Ptype%", digit);
    out.write_line(ft::trimr(line));
  }
  in.close();
  if (!out.close()) lsError(c.script, lsMsg(m, 2) + " " + name);
}

std::string lsReal8Text(double v) {
  // Replaced before formatting, so the text always holds a number or an infinity.
  if (std::isnan(v)) v = 0.0;
  const ft::FArg a = v;
  return ft::fixlen(ft::fwrite(valueformat(), std::span<const ft::FArg>(&a, 1)), 16);
}

void lsReplaceInName(std::string& line, std::string_view placeholder, std::string_view text) {
  const std::string p = ft::trimr(placeholder);
  // find would match an empty placeholder at position 0 and the text would be put in front of the
  // line.
  if (p.empty()) return;
  const std::size_t at = line.find(p);
  if (at == std::string::npos) return;
  // With "%Ptype%" and "4", the line "a=%Ptype%;" has at = 2 and p.size() = 7, which gives "a=" +
  // "4" + ";".
  const std::string joined = line.substr(0, at) + ft::trimr(text) + line.substr(at + p.size());
  line = std::string(os::utf8_firstchars(joined, ft::kLsLineLen));
}

}  // namespace ls
