/*
 * Reads a text table into memory and turns its columns into the signal on which the statistics of
 * lsStats.h work. The run loop hands each statement either to the settings reader or to a handler
 * found by name. A File statement has to come first: it loads the rows, sets up the abscissae and
 * computes the column means. The other handlers resolve a variable, copy its columns into the
 * shared signal with lsSetSignal and then call their statistic. Table, signal, variable and
 * settings all live in the context, so each handler builds on what earlier statements left there.
 */
#include "vididev/lsTimeBlock.h"

#include <climits>
#include <new>

#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "vididev/lsContext.h"
#include "vididev/lsLineSignal.h"
#include "vididev/lsStats.h"

namespace ls {

namespace {

constexpr int kMsgOpen = 2, kMsgMemory = 10, kMsgReport = 13, kMsgNoVariable = 14,
              kMsgShortRow = 74;
constexpr std::size_t kLsRowBytes = std::size_t{1} << 20;  // bytes read of a row line
constexpr std::int32_t kLsTimeBins = 100;

// A table's rows after its line of names: each line that is not blank, with its line number.
class TableRows {
 public:
  explicit TableRows(os::Unit& u) : u_(u) {}
  // The next line that is not blank; false at the end of the file.
  bool next(std::string& line) {
    while (u_.read_line(line, kLsRowBytes)) {
      ++lineno_;
      if (line.find_first_not_of(" \t\r\f\v") != std::string::npos) return true;
    }
    return false;
  }
  int lineno() const { return lineno_; }
  // Back to the first row.
  void restart() {
    u_.rewind();
    std::string names;
    u_.read_line(names, kLsRowBytes);
    lineno_ = 1;
  }

 private:
  os::Unit& u_;
  int lineno_ = 1;
};

// The table's file closed, the run ends with the message, a blank and the text.
[[noreturn]] void loadfail(LsContext& c, int msg, std::string_view text) {
  c.units.text.close();
  std::string line = lsMsg(c.main, msg);
  line += ' ';
  line += text;
  lsError(c.script, line);
}

// Where a row's time falls: before the window, within it or after it.
enum class Window { Before, In, After };
// Both ends belong to the window. A time that is no number fails both comparisons and falls under
// After, so its row is left out.
Window inwindow(float t, float beg, float end) {
  if (t < beg) return Window::Before;
  return t <= end ? Window::In : Window::After;
}

void releasetable(LsContext& c) {
  c.time.tdata.release();
  lsFreeSignal(c.signal);
}

// ---- the statements ----------------------------------------------------------------------

void file(LsContext& c) {
  LsTimeData& t = c.time;
  t.DataFile = ft::lsGetWord(c.script, 1, kLsTimeFileLen);
  t.TimeBeg = -kLsTimeWide;
  t.TimeEnd = kLsTimeWide;
  if (ft::lsWordCount(c.script) == 3) {
    t.TimeBeg = ft::lsGetWordReal(c.script, 2);
    t.TimeEnd = ft::lsGetWordReal(c.script, 3);
  }
  // The old table goes before the new one is loaded, so the two are not held together.
  releasetable(c);
  LoadTimeDATA(c, t.DataFile, t.TimeBeg, t.TimeEnd, t);
  const std::int32_t N = t.tdata.extent(0) > 0 ? static_cast<std::int32_t>(t.tdata.extent(0)) : 0;
  LsSignal& s = c.signal;
  lsAllocSignal(s, N);
  const std::span<const double> time = t.tdata.column(1);
  // Abscissae count from the first row loaded: times 10, 10.5, 11 become 0, 0.5, 1. MaxTime and
  // UseTime are therefore measured from there and not in the table's own time.
  for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) s.x[i] = time[i] - time[0];
  s.xname = t.tnames[0];
  // Has to follow lsAllocSignal, as it takes N from the signal; the means it computes are the ones
  // lsSetSignal subtracts later.
  lsReportTimeData(c);
}

// Resolves word 1 into the current variable.
void variable(LsContext& c) {
  int first = 0, second = 0;
  lsParseTimeSignal(c, ft::lsGetWord(c.script, 1, kLsTimeNameLen), first, second);
}

int words(const LsContext& c) {
  return ft::lsWordCount(c.script);
}

void signal(LsContext& c) {
  variable(c);
  lsSetSignal(c, 1);
  lsSignal(c);
}

void pdf(LsContext& c) {
  variable(c);
  c.stat.NoBins = words(c) > 1 ? ft::lsGetWordInt(c.script, 2) : kLsTimeBins;
  lsSetSignal(c, 1);
  lsSignalPDF(c);
}

void autocorr(LsContext& c) {
  variable(c);
  // Without a second word the lags may reach over the whole signal.
  c.stat.MaxTime = words(c) > 1 ? ft::lsGetWordReal8(c.script, 2) : lsSignalEnd(c.signal);
  lsSetSignal(c, 2);
  lsCheckStepRatio(c.main, c.signal);
  lsAutoCorr(c);
}

void smooth(LsContext& c) {
  variable(c);
  std::int32_t w = words(c) > 1 ? ft::lsGetWordInt(c.script, 2) : c.signal.N / 10;
  // The width ends up odd and at least 3: 1000 samples give 100, then 99; 25 samples give 2, then
  // 1, then 3.
  if (w % 2 == 0) w -= 1;
  if (w <= 2) w = 3;
  c.stat.iFilterWidth = w;
  lsSetSignal(c, 1);
  lsCheckStepRatio(c.main, c.signal);
  lsSmooth(c);
}

void spectra(LsContext& c) {
  variable(c);
  lsSetSignal(c, 1);
  lsSpectraStatement(c, 2);
}

struct LsTimeStatement {
  std::string_view name;
  void (*run)(LsContext&);
};
constexpr LsTimeStatement kLsTimeStatements[] = {
    {"File", file},         {"Signal", signal}, {"PDF", pdf},
    {"AUTOCORR", autocorr}, {"SMOOTH", smooth}, {"SPECTRA", spectra},
};

}  // namespace

void lsRunTimeBlock(LsContext& c) {
  lsResetSettings(c.set);
  lsFreeSignal(c.signal);
  // With no columns, a statistic placed before the first File finds no name to match and ends the
  // run in lsParseTimeSignal.
  c.time.NCol = 0;
  c.stat.IsTimeBlock = true;
  while (ft::lsParseStatement(c.script)) {
    if (lsReadSettings(c.script, c.set, c.graph)) continue;
    const std::string& name = ft::lsGetStatementName(c.script);
    for (const LsTimeStatement& st : kLsTimeStatements) {
      // A name that matches no entry is passed over without a message.
      if (!ft::comparestr(name, st.name, c.main.tools.os)) continue;
      st.run(c);
      break;
    }
  }
  lsEndSettings(c.set);
  releasetable(c);
}

// Goes through the file twice, first to count the rows of the window and then to store them, so
// the array is allocated once at its final size. Rows are tested one by one to the end of the
// file, so their times need not ascend.
void LoadTimeDATA(LsContext& c, const std::string& name, float TimeBeg, float TimeEnd,
                  LsTimeData& t) {
  const std::string shown = ft::trimr(name);
  const std::string path = ft::findinputfile(shown, c.main.tools.os);
  os::Unit& u = c.units.text;
  if (path.empty() || !ft::lsOpenText(u, path)) loadfail(c, kMsgOpen, shown);
  std::string line;
  if (!u.read_line(line, kLsRowBytes)) loadfail(c, kMsgOpen, shown);
  const std::string head(os::utf8_firstchars(line, ft::kLsLineLen));
  // counting pass: the rows of the window by their times
  TableRows rows(u);
  std::int64_t used = 0;
  float time = 0;
  const ft::FRef timeref[] = {&time};
  while (rows.next(line)) {
    // Reads the time alone, but of every row: one unreadable time ends the run even if the row
    // would lie outside the window.
    if (ft::listread(line, timeref) != ft::FReadStatus::Ok) loadfail(c, kMsgOpen, shown);
    if (inwindow(time, TimeBeg, TimeEnd) == Window::In) ++used;
  }
  std::array<std::string, kLsTimeColumns> names;
  t.NCol = ft::lsSplitWords(head, names, 4 * kLsTimeNameLen);
  if (t.NCol == 0) loadfail(c, kMsgOpen, shown);  // no names: no table
  // Runs over all 64 entries, so no name of a wider earlier table stays behind.
  for (std::size_t j = 0; j < names.size(); ++j)
    t.tnames[j] = std::string(os::utf8_firstchars(names[j], kLsTimeNameLen));
  const std::int32_t NCol = t.NCol;
  if (used > INT32_MAX) loadfail(c, kMsgMemory, "LoadTimeDATA:: " + shown);
  try {
    t.tdata = cf::Array<double, 2>({1, 1}, {static_cast<std::int32_t>(used), NCol});
  } catch (const std::bad_alloc&) {
    loadfail(c, kMsgMemory, "LoadTimeDATA:: " + shown);
  } catch (const std::length_error&) {
    loadfail(c, kMsgMemory, "LoadTimeDATA:: " + shown);
  }
  // reading pass: the rows of the same window, each a line of at least NCol values
  const auto ncol = static_cast<std::size_t>(NCol);
  std::vector<double> row(ncol);
  std::vector<ft::FRef> targets;
  // The targets point into row, which must not be resized while they are in use.
  for (double& v : row) targets.emplace_back(&v);
  rows.restart();
  std::int32_t k = 0;
  while (k < used && rows.next(line)) {
    // the time came through the counting pass, so a row that ends early still holds it
    const ft::FReadStatus st = ft::listread(line, targets);
    // An unreadable value counts before the window is tested, a missing one only after it: a short
    // row outside the window is skipped, while one inside ends the run with its line number.
    if (st == ft::FReadStatus::Error) loadfail(c, kMsgOpen, shown);
    // Narrowed to float because the counting pass compared in single precision; a double at the
    // edge of the window could otherwise be judged differently and upset the count.
    if (inwindow(static_cast<float>(row[0]), TimeBeg, TimeEnd) != Window::In) continue;
    if (st == ft::FReadStatus::End) loadfail(c, kMsgShortRow, std::to_string(rows.lineno()));
    ++k;
    for (std::size_t j = 0; j < ncol; ++j) t.tdata(k, static_cast<std::int32_t>(j + 1)) = row[j];
  }
  u.close();
}

void lsParseTimeSignal(LsContext& c, const std::string& word, int& first, int& second) {
  const LsTimeData& t = c.time;
  lsParseVarPair(std::span(t.tnames).first(static_cast<std::size_t>(t.NCol)), word, c.var, first,
                 second, c.main.tools.os);
  c.var.iPHI = first;
  c.var.iPHI2 = second;
  if (first == 0) lsError(c.script, lsMsg(c.main, kMsgNoVariable) + " " + ft::trimr(word));
}

// Needs a variable resolved by lsParseTimeSignal and a signal as long as the table. A single
// column fills f and f2 alike in both modes.
void lsSetSignal(LsContext& c, int mode) {
  const LsTimeData& t = c.time;
  LsSignal& s = c.signal;
  const int p = c.var.iPHI, q = c.var.iPHI2;
  const bool fluct = c.set.IsFluct;
  const auto N = static_cast<std::size_t>(s.N);
  const std::span<const double> a = t.tdata.column(p);
  // Column 1 keeps a mean of 0, so time itself is never shifted here.
  const double ma = fluct ? t.tmean[static_cast<std::size_t>(p - 1)] : 0.0;
  if (q == 0) {
    for (std::size_t i = 0; i < N; ++i) s.f[i] = s.f2[i] = a[i] - ma;
  } else {
    const std::span<const double> b = t.tdata.column(q);
    const double mb = fluct ? t.tmean[static_cast<std::size_t>(q - 1)] : 0.0;
    for (std::size_t i = 0; i < N; ++i) {
      if (mode == 1) {
        // With a = 3, b = 5 and means 1 and 2, the fluctuations give 2 * 3 = 6, the plain values
        // 15.
        s.f[i] = s.f2[i] = fluct ? (a[i] - ma) * (b[i] - mb) : a[i] * b[i];
      } else {
        s.f[i] = a[i] - ma;
        s.f2[i] = b[i] - mb;
      }
    }
  }
  lsStepRange(s);
}

void lsTimeColumnStats(LsTimeData& t, std::int32_t N) {
  // Cleared before the check on N, so an empty table does not keep the figures of the previous
  // one.
  t.tmean.fill(0);
  t.tdisp.fill(0);
  if (N <= 0) return;
  const std::span<const double> time = t.tdata.column(1);
  for (std::int32_t j = 2; j <= t.NCol; ++j) {
    const auto at = static_cast<std::size_t>(j - 1);
    lsTrapezoidMeanDisp(time, t.tdata.column(j), t.tmean[at], t.tdisp[at]);
  }
}

void lsReportTimeData(LsContext& c) {
  LsTimeData& t = c.time;
  const std::int32_t N = c.signal.N;
  lsTimeColumnStats(t, N);
  if (N <= 0) return;
  os::Unit& l = c.units.listing;
  const std::string equals = " " + std::string(58, '=');
  const std::span<const double> time = t.tdata.column(1);
  const double t1 = time[0], tN = time[static_cast<std::size_t>(N - 1)];
  l.write_line("");
  l.write_line(equals);
  l.write_line(" ===    " + lsMsg(c.main, kMsgReport));
  l.write_line(equals);
  l.write_line(" 1. Data file.........................= " + ft::trimr(t.DataFile));
  l.write_line(
      ft::fwrite("(a,i10)", {" 2. No. of Point......................= ", std::int64_t{N}}));
  l.write_line(
      ft::fwrite("(a,2(1x,1pg12.5))", {" 3. TimeBeg / TimeEnd.................= ", t1, tN}));
  // The mean step, not a measured spacing: 5 rows from 0 to 2 give 2 / 4 = 0.5.
  const double step = N > 1 ? (tN - t1) / (N - 1) : 0.0;  // one row: no step
  l.write_line(ft::fwrite("(a,2(1pg12.5))", {" 4. dTimeStep.........................= ", step}));
  l.write_line("");
  l.write_line(" --- Name  -----  Mean  ------ Dispersion ----");
  static const ft::FFormat row("(a,2(1x,1pg12.4))");
  for (std::int32_t j = 2; j <= t.NCol; ++j) {
    const auto at = static_cast<std::size_t>(j - 1);
    const std::string& n = t.tnames[at];
    // Counted in characters rather than bytes to keep the columns aligned for names outside ASCII;
    // a negative pad is raised to 0 before it becomes an unsigned length.
    const int pad = static_cast<int>(kLsTimeNameLen) - ft::strlenchars(n, c.main.tools.os);
    const std::string name = n + std::string(static_cast<std::size_t>(std::max(pad, 0)), ' ');
    const ft::FArg args[3] = {std::string_view(name), t.tmean[at], t.tdisp[at]};
    l.write_line(ft::fwrite(row, args));
  }
}

}  // namespace ls
