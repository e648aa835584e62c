#include "compile/coIO.h"

#include <cstdio>
#include <filesystem>

#include "compile/coStages.h"
#include "compile/comain.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace co {

namespace {

constexpr int kUnitOfSlot[14] = {0, 11, 8, 10, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20};

bool validslot(int slot) { return slot >= 1 && slot <= kNoSlots; }

// True when the name is the K-file itself: no output may replace it.
bool iskfile(const CoContext& c, const std::string& name) {
  std::error_code ec;
  return !c.set.kfile.empty() && std::filesystem::equivalent(name, c.set.kfile, ec);
}

// Writes to the listing (slot 6) when it is open.
void tolisting(CoContext& c, std::string_view line) { coWriteSlot(c, 6, line); }

}  // namespace

std::string coCut(std::string_view s, std::size_t n) { return ft::trimcut(s, n); }

std::string coTrim(std::string_view s) { return ft::trim(s); }

std::string coMsg(const CoContext& c, int n) { return ft::trimr(c.msgs.msg(n)); }

std::string coQuoted(std::string_view name) { return coJoin({" \"", ft::trimr(name), "\""}); }

void coInitIO(CoContext& c) {
  for (auto& s : c.io.slot) {
    s.unit.close();
    s.entry = 0;
  }
  for (int k = 1; k <= 13; ++k) c.io.slot[k].entry = -kUnitOfSlot[k];
  c.rd = CoReader{};
  c.io.retcode = 0;
  c.io.item = 0;
  c.tools = ft::initutil();
  c.calc.os = c.tools.os;
  c.io.timers.os = c.tools.os;
}

bool coOpenTextUnit(CoContext& c, int slot, const std::string& name, bool forwriting) {
  if (!validslot(slot)) return false;
  CoSlot& s = c.io.slot[slot];
  if (s.entry >= 0) return true;
  bool ok;
  if (forwriting && name == "con") {  // the console: nothing is deleted or created
    s.unit.attach_stdout();
    ok = true;
  } else if (forwriting) {
    if (iskfile(c, name)) return false;
    std::remove(name.c_str());
    ok = s.unit.open_text(name, os::OpenStatus::Replace);
  } else {
    ok = s.unit.open_text_input(name);
  }
  if (!ok) return false;
  s.entry = -s.entry;
  return true;
}

bool coOpenBinUnit(CoContext& c, int slot, const std::string& name, bool replace) {
  if (!validslot(slot)) return false;
  CoSlot& s = c.io.slot[slot];
  if (s.entry >= 0) return true;
  if (iskfile(c, name)) return false;
  if (replace && name != "con") std::remove(name.c_str());
  if (!os::open_binary_file(s.unit, name, replace)) return false;
  s.entry = -s.entry;
  return true;
}

void coCloseUnit(CoContext& c, int slot) {
  if (!validslot(slot)) return;
  CoSlot& s = c.io.slot[slot];
  if (s.entry <= 0) return;
  s.unit.close();
  s.entry = -s.entry;
}

void coDisableUnit(CoContext& c, int slot) {
  if (!validslot(slot)) return;
  c.io.slot[slot].unit.close();
  c.io.slot[slot].entry = 0;
}

bool coIsOpen(const CoContext& c, int slot) {
  return validslot(slot) && c.io.slot[slot].entry > 0 && c.io.slot[slot].unit.is_open();
}

os::Unit& coUnit(CoContext& c, int slot) { return c.io.slot[validslot(slot) ? slot : 0].unit; }

void coWriteSlot(CoContext& c, int slot, std::string_view line) {
  if (!coIsOpen(c, slot)) return;
  c.io.slot[slot].unit.write_line(line);
}

bool coReadSlot(CoContext& c, int slot, std::string& line) {
  line.clear();
  if (!coIsOpen(c, slot)) return false;
  return c.io.slot[slot].unit.read_line(line);
}

void coRewindUnit(CoContext& c, int slot) {
  if (coIsOpen(c, slot)) c.io.slot[slot].unit.rewind();
}

std::string coDiagLine(const CoContext& c, std::string_view text) {
  std::string s = ft::trimr(c.rd.filename);
  if (c.rd.line != 0) {
    int n = c.rd.line;
    if (c.set.offline && !ft::trimr(c.rd.section).empty()) n = c.rd.headerline - c.rd.line;
    s += coJoin({"(", std::to_string(n), ") :"});
  } else {
    s += " :";
  }
  const std::string sec = ft::trimr(c.rd.section);
  if (!sec.empty()) s += " {" + sec + "}:";
  s += " ";
  s += text;
  return ft::trimr(os::utf8_firstchars(s, 256));  // a console line: 256 characters
}

void coReportError(CoContext& c, std::string_view text, int flag) {
  const std::string line = coDiagLine(c, text);
  os::writeconsole(line);
  coWriteSlot(c, 3, line);
  if (flag != 0) {
    tolisting(c, "Error: " + line);
    c.io.retcode = 8;
    coStop(c);
  }
  tolisting(c, "Warning: " + line);
  if (c.io.retcode < 2) c.io.retcode = 2;
}

void coReportStage(CoContext& c, std::string_view text, int start) {
  if (start != 0) {
    tolisting(c, " ");
    const std::string line = coMsg(c, 92) + " " + ft::trimr(text) + " ...";
    tolisting(c, line);
    os::writeconsole(line);
    ft::timerstart(c.io.timers, 1);
  } else {
    double secs = 0;
    const std::string line = coMsg(c, 93) + " " + ft::trimr(text) + ", time=" +
                             ft::timertext(c.io.timers, 1, secs);
    tolisting(c, line);
    os::writeconsole(line);
    tolisting(c, "");
  }
}

void coPrintLine(CoContext& c, std::string_view text, int echo) {
  const std::string line = ft::trimr(os::utf8_firstchars(text, 132));
  tolisting(c, line);
  if (echo != 0) os::writeconsole(line);
}

std::string coTitleText(std::string_view title, ft::OsRule os) {
  const std::string t = ft::trimr(title);
  const int n = ft::strlenchars(t, os);
  const int k = (42 - n) / 2;
  if (n == 0) return "   " + std::string(40, '-');
  if (k >= 1) return "   " + std::string(k, '-') + "(" + t + ")" + std::string(k, '-');
  return "  -(" + t + ")-";
}

std::string coItemText(int number, std::string_view label, std::string_view value,
                       ft::OsRule os) {
  std::string num;
  const std::string digits = std::to_string(number);
  if (number < 1000) {
    num = std::string(3 - std::min<std::size_t>(3, digits.size()), ' ') + digits + ".";
  } else {
    num = digits.substr(0, 4);
  }
  const int nch = ft::strlenchars(label, os);
  const std::string lab = ft::trimr(ft::strcopychars(label, 35, os));
  const int dots = nch <= 35 ? 36 - nch : 1;
  return num + lab + std::string(dots, '.') + "= " + ft::trimr(value);
}

void coPrintTitle(CoContext& c, std::string_view title) {
  if (!coIsOpen(c, 6)) return;
  c.io.item = 0;
  tolisting(c, " ");
  tolisting(c, coTitleText(title, c.tools.os));
}

void coPrintItem(CoContext& c, std::string_view label, std::string_view value) {
  if (!coIsOpen(c, 6)) return;
  ++c.io.item;
  tolisting(c, coItemText(c.io.item, label, value, c.tools.os));
}

void coStop(CoContext& c) {
  coFreeGeometry(c);
  coFreeVariantLists(c);
  tolisting(c, "RetCode= " + std::to_string(c.io.retcode));
  for (int k = 1; k <= kNoSlots; ++k) coCloseUnit(c, k);
  c.rd.mode = 0;
  throw ft::StopError(c.io.retcode, "casebuild stop");
}

}  // namespace co
