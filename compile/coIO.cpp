#include "compile/coIO.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace co {

namespace {

constexpr std::size_t kConsoleChars = 256;  // a diagnostic line on the console
constexpr std::size_t kListingChars = 132;  // a listing line
constexpr int kLabelChars = 35;             // the label of a numbered report line

constexpr int kUnitOfSlot[14] = {0, 11, 8, 10, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20};

bool validslot(int slot) {
  return slot >= 1 && slot <= kNoSlots;
}

// True when the name is the K-file itself: no output may replace it.
bool iskfile(const CoDiag& d, const std::string& name) {
  std::error_code ec;
  return !d.kfile.empty() && std::filesystem::equivalent(name, d.kfile, ec);
}

constexpr int kMsgWriteFailed = 76;

std::string tempname(const std::string& name) {
  return name + ".tmp";
}

// The listing, the error file and the debug log tell what a compile did, also one that failed.
bool diagnosticslot(int slot) {
  return slot == kSlotError || slot == kSlotListing || slot == kSlotDebugLog;
}

// True when something other than a regular file (or a link to one) has the name: a device, which
// is written to where it is.
bool isdevice(const std::string& name) {
  std::error_code ec;
  const auto st = std::filesystem::status(name, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st) &&
         !std::filesystem::is_directory(st);
}

// A waiting output of the name is forgotten (a new one of the name is being written) and the
// name is no longer dropped.
void forget(CoOutputs& o, const std::string& name) {
  std::erase_if(o.waiting, [&](const CoOutputs::Waiting& w) { return w.name == name; });
  std::erase(o.dropped, name);
}

// Opens an output of the slot through `open` (which opens the file of the name it is given):
// false when the K-file or a folder stands in its place (both stay). A regular file is made
// under the temporary name, the earlier one staying; a device is written where it is.
template <class Open>
bool openoutput(CoDiag& d, CoSlot& s, const std::string& name, Open open) {
  if (iskfile(d, name) || coIsFolder(name)) return false;
  s.final.clear();
  if (isdevice(name)) return open(name);
  const std::string tmp = tempname(name);
  if (coIsFolder(tmp) || !ft::delete_file(tmp)) return false;
  forget(d.outputs, name);
  if (!open(tmp)) return false;
  s.final = name;
  return true;
}

// Closes the slot's file; an output is written out to its disk and waits, or (when it could not
// be written whole) is deleted and its name returned in lost. False for a lost output.
bool closeslot(CoDiag& d, int slot, std::string& lost) {
  CoSlot& s = d.slot[slot];
  if (s.entry <= 0) return true;
  s.entry = -s.entry;
  if (s.final.empty()) {
    s.unit.close();
    return true;
  }
  const std::string name = std::exchange(s.final, std::string());
  bool whole = s.unit.sync();
  whole = s.unit.close() && whole;
  if (!whole) {
    ft::delete_file(tempname(name));
    lost = name;
    return false;
  }
  d.outputs.waiting.push_back({name, diagnosticslot(slot)});
  if (d.outputs.held) return true;
  lost = coEndOutputs(d.outputs, true);
  return lost.empty();
}

// True when the input file may be opened: a regular file, or a link to one. A file of more than
// maxbytes is an error.
bool inputready(CoDiag& d, const std::string& name, std::uintmax_t maxbytes) {
  const ft::InputFileKind kind = ft::checkinputfile(name, maxbytes);
  if (kind == ft::InputFileKind::TooLarge)
    coReportError(
        d, "Input file larger than " + std::to_string(maxbytes >> 20) + " MB:" + coQuoted(name));
  return kind == ft::InputFileKind::Regular;
}

// Writes to the listing (slot 6) when it is open.
void tolisting(CoDiag& d, std::string_view line) {
  coWriteSlot(d, kSlotListing, line);
}

}  // namespace

std::string coCut(std::string_view s, std::size_t n) {
  return ft::trimr(os::utf8_firstchars(s, n));
}

std::string coPad(std::string_view s, std::size_t n) {
  const std::string_view t = os::utf8_firstchars(s, n);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < t.size(); i += os::utf8_charlen(t, i)) ++chars;
  return std::string(t) + std::string(n - chars, ' ');
}

bool coIsFolder(std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_directory(std::string(ft::trimr(name)), ec);
}

std::string coTrim(std::string_view s) {
  return ft::triml(ft::trimr(s));
}

std::string coMsg(const CoDiag& d, int n) {
  return ft::trimr(d.msgs.msg(n));
}

std::string coQuoted(std::string_view name) {
  return coJoin({" \"", ft::trimr(name), "\""});
}

void coInitIO(CoDiag& d) {
  for (auto& s : d.slot) {
    s.unit.close();
    s.entry = 0;
  }
  for (int k = 1; k <= 13; ++k) d.slot[k].entry = -kUnitOfSlot[k];
  d.retcode = 0;
  d.item = 0;
  d.tools = ft::initutil();
  d.timers.os = d.tools.os;
}

bool coOpenTextUnit(CoDiag& d, int slot, const std::string& name, bool forwriting) {
  if (!validslot(slot)) return false;
  CoSlot& s = d.slot[slot];
  if (s.entry >= 0) return true;
  bool ok;
  if (forwriting && name == "con") {  // the console: nothing is deleted or created
    s.unit.attach_stdout();
    ok = true;
  } else if (forwriting) {
    ok = openoutput(d, s, name, [&s](const std::string& file) {
      return s.unit.open_text(file, os::OpenStatus::Replace);
    });
  } else {
    ok = inputready(d, name, kMaxTextInputBytes) && s.unit.open_text_input(name);
  }
  if (!ok) return false;
  s.entry = -s.entry;
  return true;
}

bool coOpenBinUnit(CoDiag& d, int slot, const std::string& name, bool replace) {
  if (!validslot(slot)) return false;
  CoSlot& s = d.slot[slot];
  if (s.entry >= 0) return true;
  const bool opened = replace ? openoutput(d, s, name,
                                           [&s](const std::string& file) {
                                             return os::open_binary_file(s.unit, file, true);
                                           })
                              : !iskfile(d, name) &&
                                    ft::checkinputfile(name) == ft::InputFileKind::Regular &&
                                    os::open_binary_file(s.unit, name, false);
  if (!opened) return false;
  s.entry = -s.entry;
  return true;
}

void coCloseUnit(CoDiag& d, int slot) {
  if (!validslot(slot)) return;
  std::string lost;
  if (!closeslot(d, slot, lost)) coReportError(d, coMsg(d, kMsgWriteFailed) + coQuoted(lost));
}

bool coPlaceOutput(CoDiag& d, const std::string& name) {
  auto& w = d.outputs.waiting;
  const auto at = std::find_if(w.begin(), w.end(), [&](const auto& x) { return x.name == name; });
  if (at == w.end()) return false;
  w.erase(at);
  std::error_code ec;
  std::filesystem::rename(tempname(name), name, ec);
  return !ec;
}

void coDropOutput(CoDiag& d, const std::string& name) {
  const bool waiting = std::any_of(d.outputs.waiting.begin(), d.outputs.waiting.end(),
                                   [&](const auto& x) { return x.name == name; });
  forget(d.outputs, name);
  if (waiting) ft::delete_file(tempname(name));
  d.outputs.dropped.push_back(name);
  if (!d.outputs.held) coEndOutputs(d.outputs, true);
}

bool coAddOutput(CoDiag& d, const std::string& name) {
  forget(d.outputs, name);
  d.outputs.waiting.push_back({name, false});
  return d.outputs.held || coEndOutputs(d.outputs, true).empty();
}

std::string coEndOutputs(CoOutputs& o, bool keep) {
  std::string unplaced;
  for (const CoOutputs::Waiting& w : o.waiting) {
    const std::string tmp = tempname(w.name);
    if (!keep && !w.diagnostic) {
      ft::delete_file(tmp);
      continue;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, w.name, ec);
    if (ec) {
      ft::delete_file(tmp);
      if (unplaced.empty()) unplaced = w.name;
    }
  }
  if (keep)
    for (const std::string& name : o.dropped) ft::delete_file(name);
  o.waiting.clear();
  o.dropped.clear();
  return unplaced;
}

CoOutputs::~CoOutputs() {
  coEndOutputs(*this, false);
}

void coDisableUnit(CoDiag& d, int slot) {
  if (!validslot(slot)) return;
  d.slot[slot].unit.close();
  d.slot[slot].entry = 0;
}

bool coIsOpen(const CoDiag& d, int slot) {
  return validslot(slot) && d.slot[slot].entry > 0 && d.slot[slot].unit.is_open();
}

os::Unit& coUnit(CoDiag& d, int slot) {
  return d.slot[validslot(slot) ? slot : 0].unit;
}

void coWriteSlot(CoDiag& d, int slot, std::string_view line) {
  if (!coIsOpen(d, slot)) return;
  d.slot[slot].unit.write_line(line);
}

bool coReadSlot(CoDiag& d, int slot, std::string& line) {
  line.clear();
  if (!coIsOpen(d, slot)) return false;
  return d.slot[slot].unit.read_line(line);
}

bool coReadLines(CoDiag& d, int slot, const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  if (!coOpenTextUnit(d, slot, name)) return false;
  std::string line;
  while (coReadSlot(d, slot, line)) lines.push_back(line);
  coCloseUnit(d, slot);
  return true;
}

std::string coDiagLine(const CoDiag& d, std::string_view text) {
  std::string s = ft::trimr(d.where.file);
  if (d.where.line != 0) {
    int n = d.where.line;
    if (d.offline && !ft::trimr(d.where.section).empty()) n = d.where.headerline - d.where.line;
    s += coJoin({"(", std::to_string(n), ") :"});
  } else {
    s += " :";
  }
  const std::string sec = ft::trimr(d.where.section);
  if (!sec.empty()) s += " {" + sec + "}:";
  s += " ";
  s += text;
  return ft::trimr(os::utf8_firstchars(s, kConsoleChars));
}

void coReportError(CoDiag& d, std::string_view text, CoSeverity severity) {
  const std::string line = coDiagLine(d, text);
  if (severity == CoSeverity::Error) {
    // an error is marked as one wherever it is read, also before the listing is open
    const std::string error = "Error: " + line;
    os::writeconsole(error);
    coWriteSlot(d, kSlotError, error);
    tolisting(d, error);
    d.retcode = 8;
    coStop(d);
  }
  os::writeconsole(line);
  coWriteSlot(d, kSlotError, line);
  tolisting(d, "Warning: " + line);
  if (d.retcode < 2) d.retcode = 2;
}

void coReportStage(CoDiag& d, std::string_view text, CoStageLine which) {
  if (which == CoStageLine::Start) {
    tolisting(d, " ");
    const std::string line = coMsg(d, 92) + " " + ft::trimr(text) + " ...";
    tolisting(d, line);
    os::writeconsole(line);
    ft::timerstart(d.timers, 1);
  } else {
    double secs = 0;
    const std::string line =
        coMsg(d, 93) + " " + ft::trimr(text) + ", time=" + ft::timertext(d.timers, 1, secs);
    tolisting(d, line);
    os::writeconsole(line);
    tolisting(d, "");
  }
}

void coPrintLine(CoDiag& d, std::string_view text, bool echo) {
  const std::string line = ft::trimr(os::utf8_firstchars(text, kListingChars));
  tolisting(d, line);
  if (echo) os::writeconsole(line);
}

std::string coTitleText(std::string_view title, ft::OsRule os) {
  const std::string t = ft::trimr(title);
  const int n = ft::strlenchars(t, os);
  const int k = (42 - n) / 2;
  if (n == 0) return "   " + std::string(40, '-');
  if (k >= 1) return "   " + std::string(k, '-') + "(" + t + ")" + std::string(k, '-');
  return "  -(" + t + ")-";
}

std::string coItemText(int number, std::string_view label, std::string_view value, ft::OsRule os) {
  std::string num;
  const std::string digits = std::to_string(number);
  if (number < 1000) {
    num = std::string(3 - std::min<std::size_t>(3, digits.size()), ' ') + digits + ".";
  } else {
    num = digits.substr(0, 4);
  }
  const int nch = ft::strlenchars(label, os);
  const std::string lab = ft::trimr(ft::strcopychars(label, kLabelChars, os));
  const int dots = nch <= kLabelChars ? kLabelChars + 1 - nch : 1;
  return num + lab + std::string(dots, '.') + "= " + ft::trimr(value);
}

void coPrintTitle(CoDiag& d, std::string_view title) {
  if (!coIsOpen(d, kSlotListing)) return;
  d.item = 0;
  tolisting(d, " ");
  tolisting(d, coTitleText(title, d.tools.os));
}

void coPrintItem(CoDiag& d, std::string_view label, std::string_view value) {
  if (!coIsOpen(d, kSlotListing)) return;
  ++d.item;
  tolisting(d, coItemText(d.item, label, value, d.tools.os));
}

void coStop(CoDiag& d) {
  // the outputs of the case first, so that one that is not whole is still reported in the
  // listing and the error file; then these
  const auto failed = [&d](const std::string& name) {
    const std::string line = "Error: " + coDiagLine(d, coMsg(d, kMsgWriteFailed) + coQuoted(name));
    os::writeconsole(line);
    coWriteSlot(d, kSlotError, line);
    tolisting(d, line);
    d.retcode = 8;
  };
  for (int k = 1; k <= kNoSlots; ++k) {
    std::string lost;
    if (!diagnosticslot(k) && !closeslot(d, k, lost)) failed(lost);
  }
  tolisting(d, "RetCode= " + std::to_string(d.retcode));
  for (int k = 1; k <= kNoSlots; ++k) {
    std::string lost;
    if (!closeslot(d, k, lost)) failed(lost);
  }
  const std::string unplaced = coEndOutputs(d.outputs, d.retcode < 8);
  if (!unplaced.empty()) failed(unplaced);
  throw ft::StopError(d.retcode, "casebuild stop");
}

}  // namespace co
