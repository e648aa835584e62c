#include "core/base/acError.h"

#include <numeric>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "ftools/atByteCode.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

constexpr std::string_view kCatalogueMissing = "Error: Not found (or corrupt) MESSAGE.K";

// A text as the error state keeps it: its first 160 characters, without trailing blanks.
std::string errortext(std::string_view s) {
  return ft::trimr(os::utf8_firstchars(s, kErrorTextLen));
}

// One line of the error report: to the listing after `indent` blanks, to the console as is.
void printline(HcContext& c, int indent, std::string_view text) {
  if (ft::trimlen(text) == 0) return;
  const std::string t = ft::trimr(text);
  if (c.units.isOpen(kLuListing))
    c.units[kLuListing].file.write_line(std::string(static_cast<std::size_t>(indent), ' ') + t);
  os::writeconsole(t);
}

// Broadcasts a table of texts from process 0 as three messages (the count, the byte lengths,
// then all bytes), so texts of any length and encoding arrive whole.
void bcasttable(ft::MsgTable& t) {
  std::int32_t n = static_cast<std::int32_t>(t.size());
  ntBcastI4(&n, 1, 0);
  t.resize(static_cast<std::size_t>(n));
  std::vector<std::int32_t> len(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) len[i] = static_cast<std::int32_t>(t[i].size());
  ntBcastI4(len.data(), n, 0);
  std::string bytes;
  for (const std::string& s : t) bytes += s;
  bytes.resize(static_cast<std::size_t>(std::accumulate(len.begin(), len.end(), 0)));
  ntBcastI1(reinterpret_cast<std::int8_t*>(bytes.data()), static_cast<int>(bytes.size()), 0);
  std::size_t at = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = bytes.substr(at, static_cast<std::size_t>(len[i]));
    at += static_cast<std::size_t>(len[i]);
  }
}

// Ends the run with the code through the driver's stop. Without one the stop only ends, with
// the same codes: a stop during the finish keeps the finish's code, -1 ends with 8.
[[noreturn]] void errorstop(HcContext& c, int code) {
  if (c.fin.Stop != nullptr) c.fin.Stop(c, code);
  if (c.fin.Finishing) throw ft::StopError(c.fin.Code, "stop during the finish");
  throw ft::StopError(code == -1 ? 8 : code, "stop " + std::to_string(code));
}

}  // namespace

std::string_view acMsg(const MessageCatalog& m, int n) {
  return ft::atmsg(m.Solver, n);
}

namespace {

// Keeps the error's texts and the error code.
void recorderror(HcContext& c, std::string_view p1, std::string_view p2, std::string_view p3,
                 bool withLine) {
  ErrorState& e = c.err;
  e.ErrorFlag = true;
  e.StopCode = kErrorStopCode;
  e.ErrorText[1] = errortext(p1);
  e.ErrorText[2] = errortext(p2);
  e.ErrorText[3] = errortext(p3);
  std::string header(acMsg(c.msg, 1));
  // The line number follows the header after one blank. The header is not cut at 60 characters
  // as the fixed-width form would, so a long catalogue text keeps its line number too.
  if (withLine && c.units.isOpen(kLuKid)) {
    header += ' ';
    header += ft::fwrite("(a,i5)", {",Line(KID)= ", std::int64_t{c.kid.LineNo}});
  }
  e.ErrorText[0] = errortext(header);
  e.ExtraLine.clear();
}

}  // namespace

void acError(HcContext& c, std::string_view p1, std::string_view p2, std::string_view p3,
             bool withLine) {
  recorderror(c, p1, p2, p3, withLine);
  if (c.run.IsParallel) return;
  acPrintError(c);
  errorstop(c, c.err.StopCode);
}

void acErrorAtFinish(HcContext& c, std::string_view p1, std::string_view p2, std::string_view p3) {
  recorderror(c, p1, p2, p3, false);
  acPrintError(c);
}

bool acIsError(const ErrorState& e) {
  return e.ErrorFlag;
}

void acCheckErrors(HcContext& c) {
  if (!c.run.IsParallel) return;
  ErrorState& e = c.err;
  e.MaxError = acGatherErrors(c.run, e);
  if (e.MaxError == 0) return;
  if (c.run.MyID == 0) {
    e.ExtraLine = ft::fwrite("(2(a,i5))", {"MaxError = ", std::int64_t{e.MaxError},
                                           " ErrorProcID = ", std::int64_t{e.ErrorProcID}});
    acPrintError(c);
  }
  errorstop(c, e.StopCode);
}

bool acCheckAlloc(HcContext& c, int status, std::string_view name) {
  if (status == 0) return false;
  acError(c, acMsg(c.msg, 20), ft::trimr(name), " ");
  return true;
}

void acPrintError(HcContext& c) {
  const ErrorState& e = c.err;
  printline(c, 1, e.ErrorText[0]);
  printline(c, 2, e.ExtraLine);
  for (int i = 1; i <= 3; ++i) printline(c, 6, e.ErrorText[i]);
}

void acSetStopCode(ErrorState& e, std::int32_t code) {
  e.StopCode = code;
}

void acPrintMessage(HcContext& c, std::string_view text) {
  if (c.run.MyID != 0) return;
  std::string line = ft::trimr(acMsg(c.msg, 143)) + " : " + std::string(text);
  line = ft::trimr(os::utf8_firstchars(line, 256));
  printline(c, 0, line);
}

void acReadMessages(HcContext& c) {
  const ft::MsgSections sections{"Solver", kSolverTexts, "atByteCode", kByteCodeTexts,
                                 std::string(kCatalogueMissing)};
  MessageCatalog& m = c.msg;
  const std::span<const std::string> defaults = ft::bcdefaulttexts();
  m.ByteCode.assign(defaults.begin(), defaults.end());
  bool loaded = true;
  if (c.run.MyID == 0) {
    try {
      ft::atloadmessages(c.tools, sections, m.Solver, m.ByteCode);
    } catch (const ft::StopError&) {
      loaded = false;  // the loader has written the line on this process's console
      os::writeconsole(ft::atinstallhint(c.tools));
    }
  }
  acBcastLogical(c.run, loaded);
  if (!loaded) {
    if (c.run.MyID != 0) os::writeconsole(kCatalogueMissing);
    errorstop(c, -1);
  }
  if (!c.run.IsParallel) return;
  bcasttable(m.Solver);
  bcasttable(m.ByteCode);
}

}  // namespace hc
