/*
 * Runs the statements of a KRS block one after another until lsParseStatement finds no more.
 * lsRunFieldBlock offers each statement to lsReadSettings first and otherwise looks its name up in
 * kLsFieldStatements; the handler found reads its words from the script, puts the parameters into
 * the shared LsContext and calls the computation. LoadKRS has to come before the statements marked
 * as needing data. Unusable words end the run through fail, so the handlers return no status.
 */
#include "vididev/lsFieldBlock.h"

#include "ftools/fformat.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"
#include "vididev/lsFieldData.h"
#include "vididev/lsFieldXY.h"
#include "vididev/lsLineSignal.h"
#include "vididev/lsPolar.h"
#include "vididev/lsSpectra3D.h"
#include "vididev/lsStats.h"

namespace ls {

namespace {

constexpr int kMsgNoVariable = 14, kMsgWordCount = 34, kMsgDirection = 35, kMsgProduct = 38,
              kMsgGrid = 40, kMsgNoLDIS = 41;
constexpr std::size_t kLsVarWordLen = 32;
constexpr std::size_t kLsModelWordLen = 16;
constexpr float kLsWide = 1e10f;  // the default ranges -1e10..1e10

// Does not return, because lsError ends the run; callers such as direction rely on this and have
// no value to give after it.
[[noreturn]] void fail(const LsContext& c, int msg, std::string_view text) {
  lsError(c.script, lsMsg(c.main, msg) + std::string(text));
}

int words(const LsContext& c) {
  return ft::lsWordCount(c.script);
}

// Resolves variable word k into the current variable: the first variable number, or the run
// ends with message 14 (or, with noproduct, with message 38 for a product).
std::int32_t variable(LsContext& c, int k, bool noproduct = false) {
  const std::string word = ft::lsGetWord(c.script, k, kLsVarWordLen);
  int n1 = 0, n2 = 0;
  lsParseVarPair(c.field.names(), word, c.var, n1, n2, c.main.tools.os);
  // The current variable is replaced before the checks and by every call. A word that names a
  // single variable leaves iPHI2 at 0, which is how a product is told from it.
  c.var.iPHI = n1;
  c.var.iPHI2 = n2;
  if (n1 == 0) fail(c, kMsgNoVariable, " " + ft::trimr(word));
  if (noproduct && n2 != 0) fail(c, kMsgProduct, " " + ft::trimr(word));
  return n1;
}

// The direction of word 2: 1 X, 2 Y, 3 Z, or the run ends with message 35 and the statement.
int direction(const LsContext& c, std::string_view statement) {
  const std::string w = ft::lsGetWord(c.script, 2);
  // Only the first letter counts, in either case, so "xyz" means X. A missing word becomes a blank
  // and ends in the default branch.
  switch (ft::toupperchar(w.empty() ? ' ' : w[0], c.main.tools.os)) {
    case 'X':
      return 1;
    case 'Y':
      return 2;
    case 'Z':
      return 3;
    default:
      fail(c, kMsgDirection, statement);
  }
}

// The variable of word 1, the count of words (exactly 5, or at least 5) and the signal along
// the line through the point of words 3 to 5 in the direction of word 2.
void linestatement(LsContext& c, bool exact, std::string_view count, int mode,
                   std::string_view statement) {
  // The variable is resolved before the words are counted, so a statement with both wrong reports
  // the variable.
  variable(c, 1);
  if (exact ? words(c) != 5 : words(c) < 5) fail(c, kMsgWordCount, count);
  const int dir = direction(c, statement);
  const float x = ft::lsGetWordReal(c.script, 3), y = ft::lsGetWordReal(c.script, 4),
              z = ft::lsGetWordReal(c.script, 5);
  lsLineSignal(c, mode, dir, x, y, z);
}

void loadkrs(LsContext& c) {
  // The load has no argument but the context, so both words must be in c.field before it starts.
  c.field.PrefixRES = ft::lsGetWord(c.script, 1, kLsPrefixResLen);
  c.field.NoResStep = ft::lsGetWord(c.script, 2, kLsResStepLen);
  lsLoadFieldData(c);
  lsReportFieldData(c);
}

void signal(LsContext& c) {
  linestatement(c, true, " Signal ( /= 5)", 1, " Signal");
  lsSignal(c);
}

void pdf(LsContext& c) {
  linestatement(c, false, " PDF ( < 5)", 1, " Signal");
  // The sixth word is the number of bins; a statement of just five words gets 32.
  c.stat.NoBins = words(c) > 5 ? ft::lsGetWordInt(c.script, 6) : 32;
  lsSignalPDF(c);
}

void autocorr(LsContext& c) {
  linestatement(c, false, "", 2, " AutoCorr");
  // The end of the signal is known only after linestatement has built it, so MaxTime is set here
  // and replaces any earlier value.
  c.stat.MaxTime = lsSignalEnd(c.signal);
  lsCheckStepRatio(c.main, c.signal);
  lsAutoCorr(c);
}

void spectra(LsContext& c) {
  linestatement(c, false, " SPECTRA ( < 5)", 2, " Signal");
  // Words 1 to 5 are used up by linestatement; 6 is the first one after them.
  lsSpectraStatement(c, 6);
}

void averagespace(LsContext& c) {
  LsFieldParams& p = c.fpar;
  variable(c, 1, true);
  if (words(c) < 2) fail(c, kMsgWordCount, " AverageSpace");
  const std::string w = ft::lsGetWord(c.script, 2);
  const char letter = ft::toupperchar(w.empty() ? ' ' : w[0], c.main.tools.os);
  // All ranges are opened again for each statement, so a band given in an earlier one has no
  // effect here.
  p.XBegAVE = p.YBegAVE = p.ZBegAVE = -kLsWide;
  p.XEndAVE = p.YEndAVE = p.ZEndAVE = kLsWide;
  p.IsBandAVE = false;
  const auto real = [&](int k) { return ft::lsGetWordReal(c.script, k); };
  if (letter == 'X' || letter == 'Y') {
    p.AveDir = letter == 'X' ? 1 : 2;
    // The bands count only when there are exactly six words. "T X 0 1 2 4" takes Y from 0 to 1 and
    // Z from 2 to 4; with Y as the direction the first pair would be the X range. With any other
    // count the ranges stay open.
    if (words(c) == 6) {
      p.IsBandAVE = true;
      float& lo = letter == 'X' ? p.YBegAVE : p.XBegAVE;
      float& hi = letter == 'X' ? p.YEndAVE : p.XEndAVE;
      lo = real(3);
      hi = real(4);
      p.ZBegAVE = real(5);
      p.ZEndAVE = real(6);
    }
    lsAverageSpace(c);
    return;
  }
  if (letter == 'Z') {
    p.AveDir = 3;
    lsAverageSpace(c);
    return;
  }
  // R and L share the polar path below: words 3 and 4 give the centre, 5 and 6 an optional Z band,
  // 7 and 8 an optional range of angles. L also needs the variable iLDIS in the loaded step.
  if (letter == 'R') {
    p.AveDir = 4;
  } else if (letter == 'L') {
    p.AveDir = 5;
    p.iLDISVar = lsFindVariable(c.field.names(), "iLDIS", c.main.tools.os);
    if (p.iLDISVar == 0) fail(c, kMsgNoLDIS, ", AverageSpace (L)");
  } else {
    fail(c, kMsgDirection, " AverageSpace");
  }
  if (words(c) < 4) fail(c, kMsgWordCount, " AverageSpace (R/L)");
  p.X0 = real(3);
  p.Y0 = real(4);
  if (words(c) > 5) {
    p.IsBandAVE = true;
    p.ZBegAVE = real(5);
    p.ZEndAVE = real(6);
  }
  // The default range encloses 0 to 360 with a margin at both ends. It is replaced only when there
  // are exactly eight words; with seven it stays.
  p.TetaBegAVE = -0.1f;
  p.TetaEndAVE = 361.0f;
  if (words(c) == 8) {
    p.TetaBegAVE = real(7);
    p.TetaEndAVE = real(8);
  }
  AveragePolarSPACE(c);
}

void modelspectra3d(LsContext& c) {
  const std::string w = ft::lsGetWord(c.script, 1, kLsModelWordLen);
  // One word selects model 1; any other, an empty or misspelt one included, selects 2 without a
  // message. Before this statement the block uses 1.
  c.fpar.ModelEK = ft::comparestr(w, "Oskren", c.main.tools.os) ? 1 : 2;
}

void spectra3d(LsContext& c) {
  if (words(c) < 3) fail(c, kMsgWordCount, " Spectra3D");
  // The numbers are kept from the return values, because each call overwrites c.var; afterwards
  // c.var describes word 3.
  c.fpar.iU = variable(c, 1);
  c.fpar.iV = variable(c, 2);
  c.fpar.iW = variable(c, 3);
  // F0 is -1 unless the statement has exactly five words, and it is put back after the computation
  // so that the value does not reach a later statement.
  c.set.F0 = -1.0f;
  if (words(c) == 5) {
    c.set.F0 = ft::lsGetWordReal(c.script, 4);
    c.set.A = ft::lsGetWordReal(c.script, 5);
  }
  Spectra3D(c);
  c.set.F0 = -1.0f;
}

void fieldxy(LsContext& c) {
  // Tested ahead of the variable, so a step refined along Z is refused whatever the words say.
  if (!c.field.IsNoRefZ) fail(c, kMsgGrid, " IsNoRefZ = .False.");
  variable(c, 1, true);
  c.fpar.ZBegAVE = -kLsWide;
  c.fpar.ZEndAVE = kLsWide;
  // With any count other than three the Z range stays at its wide default and no band is recorded.
  c.fpar.IsBandAVE = words(c) == 3;
  if (c.fpar.IsBandAVE) {
    c.fpar.ZBegAVE = ft::lsGetWordReal(c.script, 2);
    c.fpar.ZEndAVE = ft::lsGetWordReal(c.script, 3);
  }
  FieldXY(c);
}

// Reads its words and does nothing more.
void TestInternal(LsContext& c) {
  ft::lsGetWord(c.script, 1);
  c.fpar.ZBegAVE = -kLsWide;
  c.fpar.ZEndAVE = kLsWide;
  if (words(c) == 3) {
    c.fpar.ZBegAVE = ft::lsGetWordReal(c.script, 2);
    c.fpar.ZEndAVE = ft::lsGetWordReal(c.script, 3);
  }
}

// The block's statements in the order they are tried; `data` marks those skipped while no
// step with cells is loaded.
struct LsFieldStatement {
  std::string_view name;
  bool data;
  void (*run)(LsContext&);
};
constexpr LsFieldStatement kLsFieldStatements[] = {
    {"LoadKRS", false, loadkrs},
    {"Signal", true, signal},
    {"PDF", true, pdf},
    {"AUTOCORR", true, autocorr},
    {"SPECTRA", true, spectra},
    {"AVERAGESPACE", true, averagespace},
    {"ModelSpectra3D", false, modelspectra3d},
    {"SPECTRA3D", false, spectra3d},
    {"FIELDXY", true, fieldxy},
    {"TestInternal", true, TestInternal},
};

}  // namespace

void lsRunFieldBlock(LsContext& c) {
  // Clears what an earlier block may have left. With NoCells at 0 the statements that need data
  // are passed over until LoadKRS has brought in cells.
  lsResetSettings(c.set);
  c.field.NoCells = 0;
  c.stat.IsTimeBlock = false;
  c.fpar.ModelEK = 1;
  while (ft::lsParseStatement(c.script)) {
    // A statement taken as a setting is finished here and never compared with the table.
    if (lsReadSettings(c.script, c.set, c.graph)) continue;
    const std::string& name = ft::lsGetStatementName(c.script);
    // The first matching name ends the search, also when its statement is skipped for want of
    // cells. A name that matches nothing leaves the loop without a message.
    for (const LsFieldStatement& st : kLsFieldStatements) {
      if (!ft::comparestr(name, st.name, c.main.tools.os)) continue;
      if (!st.data || c.field.NoCells > 0) st.run(c);
      break;
    }
  }
  lsEndSettings(c.set);
  lsFreeFieldData(c);
  // The signal exists only if one of the line statements ran in the block or left one behind.
  if (!c.signal.x.empty()) lsFreeSignal(c.signal);
}

// Writes three listing lines numbered first, first + 1 and first + 2, so the caller goes on at
// first + 3. With first = 3 they begin " 3.", " 4." and " 5.".
void lsReportLineDir(LsContext& c, std::int32_t first) {
  const LsFieldParams& p = c.fpar;
  // the two coordinates across the line and their columns, in the order of each direction
  struct Across {
    const char* dir;
    const char* where;
    const char* columns;
    int a, b;
  };
  // The pairs run in cyclic order, so a line along Y prints Z before X: a = 2 and b = 0 index
  // LineCentre and LineColumn, where 0 is X, 1 is Y and 2 is Z. Labels and indices must be changed
  // together.
  static constexpr Across kAcross[] = {
      {". Direction......................= X",
       ". (Y,Z)..........................= ", ". (iFY,iFZ)......................= ", 1, 2},
      {". Direction......................= Y",
       ". (Z,X)..........................= ", ". (iFZ,iFX)......................= ", 2, 0},
      {". Direction......................= Z",
       ". (X,Y)..........................= ", ". (iFX,iFY)......................= ", 0, 1}};
  // Any LineDir other than 1 or 2 is reported as Z.
  const Across& w = kAcross[p.LineDir == 1 ? 0 : p.LineDir == 2 ? 1 : 2];
  const auto a = static_cast<std::size_t>(w.a), b = static_cast<std::size_t>(w.b);
  os::Unit& l = c.units.listing;
  l.write_line(ft::fwrite("(i2,a)", {std::int64_t{first}, std::string_view(w.dir)}));
  l.write_line(ft::fwrite(
      "(i2,a,2(1x,1pg10.3))",
      {std::int64_t{first + 1}, std::string_view(w.where), p.LineCentre[a], p.LineCentre[b]}));
  l.write_line(ft::fwrite("(i2,a,2(1x,i5))",
                          {std::int64_t{first + 2}, std::string_view(w.columns),
                           std::int64_t{p.LineColumn[a]}, std::int64_t{p.LineColumn[b]}}));
}

}  // namespace ls
