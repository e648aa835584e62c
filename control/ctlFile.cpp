#include "control/ctlFile.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <vector>

#include "core/acContext.h"
#include "core/acError.h"
#include "core/acParall.h"
#include "core/acPrint.h"
#include "ftools/atFile.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

constexpr int kMaxWait = 30;
constexpr std::size_t kServerIPLen = 128;
constexpr float kValueLimit = 1e20f;
constexpr int kModeWidth = 40;
constexpr int kMsgMode = 119;
constexpr int kMsgWatched = 120;
constexpr int kMsgVersion = 121;

// The case base followed by an extension.
std::string casefile(const MonitorLink& link, std::string_view ext) {
  return link.caseBase + std::string(ext);
}

void notrunning(std::string_view ip) {
  os::writeconsole("IDKC> runwatch program (IP=" + std::string(ip) + ") not running!");
}

// The first item of the next answer; an answer that cannot be read is no.
bool answeredyes(std::istream& answers) {
  std::string item;
  if (!(answers >> item)) return false;
  return item[0] == 'Y' || item[0] == 'y';
}

// An option's integer value; a value that is not a number gives 0.
std::int32_t intoption(std::string_view value) {
  std::int32_t v = 0;
  ft::strtoint(value, v);
  return v;
}

// A report value as it is written and sent: NaN and magnitudes above 1e20 are cut to +-1e20, so
// a diverged value never looks converged.
void cleanvalues(std::span<float> v) {
  for (float& x : v) {
    if (std::isnan(x) || x > kValueLimit) {
      x = kValueLimit;
    } else if (x < -kValueLimit) {
      x = -kValueLimit;
    }
  }
}

void writeline(HcContext& c, int L, std::string_view line) {
  acWriteUnitChar(c, L, line);
}

// The records of a format with its values as lines of unit L, formed in the link's scratch text.
void writerecords(HcContext& c, int L, const ft::FFormat& f, std::span<const ft::FArg> args) {
  std::string& text = c.link.sweepText;
  text.clear();
  ft::fwrite_append(text, f, args);  // records joined by '\n': one write gives every line
  writeline(c, L, text);
}

// A list of report values: six per line, one empty line when there are none.
void writevalues(HcContext& c, std::span<const float> v) {
  static const ft::FFormat f("(6(1x,e13.6))");
  c.link.sweepArgs.assign(v.begin(), v.end());
  writerecords(c, kLuSweep, f, c.link.sweepArgs);
}

void writeint(HcContext& c, int L, std::int32_t v) {
  static const ft::FFormat f("(i10)");
  const ft::FArg arg{std::int64_t{v}};
  writerecords(c, L, f, std::span<const ft::FArg>(&arg, 1));
}

void writenames(HcContext& c, std::span<const std::string> names) {
  writeint(c, kLuInfo, static_cast<std::int32_t>(names.size()));
  for (const std::string& n : names) writeline(c, kLuInfo, ft::fixlen(n, cf::kMonitorNameBytes));
}

void sendnames(MonitorLink& link, std::int32_t code, std::span<const std::string> names) {
  for (const std::string& n : names)
    Client::SendText(link, code, ft::fixlen(n, cf::kMonitorNameBytes), false);
}

}  // namespace

void ctlInit(MonitorLink& link, std::string_view casebase, std::span<const std::string> args,
             ft::OsRule os, std::istream& answers) {
  link.caseBase = ft::trimr(casebase);
  link.nRes = 0;
  link.nBal = 0;
  ft::delete_file(casefile(link, ".cend"));
  ft::delete_file(ctlStopFilePath(link, os));
  ft::delete_file(casefile(link, ".cswp"));

  std::string value;
  link.linkOn = false;
  if (!ft::getargkey(args, "dlg", value, os)) return;
  const int wait = ctlDlgWait(value);
  link.serverIP.clear();
  if (ft::getargkey(args, "dlgport", value, os)) ctlSetPort(link, intoption(value));
  if (ft::getargkey(args, "dlgip", value, os)) link.serverIP = ft::trimcut(value, kServerIPLen);

  int rc = 0;
  if (wait < 0) {
    rc = Client::Connect(link, -1, link.serverIP);
    if (rc != 0) notrunning(link.serverIP);
  } else {
    do {
      rc = Client::Connect(link, wait, link.serverIP);
      if (rc != 1) break;
      notrunning(link.serverIP.empty() ? std::string("localhost") : link.serverIP);
      os::writeconsole("   Wait= ?(Y/N)");
    } while (answeredyes(answers));
  }
  link.linkOn = rc == 0;
  if (link.linkOn)
    Client::SendText(link, cf::kMonCasePath, ft::trimcut(link.caseBase, cf::kMonitorTextBytes),
                     false);
}

int ctlDlgWait(std::string_view value) {
  if (value.empty() || value[0] == '0') return -1;
  const std::int32_t w = std::min(intoption(value), kMaxWait);
  return w < 1 ? -1 : w;
}

void ctlSetPort(MonitorLink& link, std::int32_t port) {
  if (port >= 1 && port <= 65535) link.port = static_cast<std::uint16_t>(port);
}

void ctlPrintMode(HcContext& c) {
  if (!c.units.isOpen(kLuListing)) return;
  acWriteUnitChar(c, kLuListing, "");
  acPrintHeader(c, kModeWidth, acMsg(c.msg, kMsgMode));
  acPrintItemText(c, acMsg(c.msg, kMsgWatched),
                  c.link.linkOn ? "runwatch and CSWP file" : "CSWP file only");
  acPrintItemText(c, acMsg(c.msg, kMsgVersion), kCtlVersion);
}

std::string ctlStopFilePath(const MonitorLink& link, ft::OsRule os) {
  const std::string& base = link.caseBase;
  std::size_t sep = std::string::npos;
  if (os == ft::OsRule::Win) sep = base.rfind('\\');
  if (sep == std::string::npos) sep = base.rfind('/');
  const std::string folder = sep == std::string::npos ? std::string() : base.substr(0, sep + 1);
  return folder + "stop.ccom";
}

void ctlWriteInfo(HcContext& c, std::string_view title, std::int32_t MaxSweep,
                  std::string_view resLabel, std::string_view monLabel,
                  std::span<const std::string> resNames, std::span<const std::string> balNames,
                  float x, float y, float z, bool isTime, float begTime, float endTime) {
  MonitorLink& link = c.link;
  const std::int32_t mode = isTime ? 1 : 0;
  acOpenUnitChecked(c, kLuInfo, casefile(link, ".cinf"));
  if (c.units.isOpen(kLuInfo)) {
    writeline(c, kLuInfo, "$KCINF$2.01$");
    writeline(c, kLuInfo, ft::trimr(title));
    writeline(c, kLuInfo, ft::fwrite("(2i10)", {std::int64_t{mode}, std::int64_t{MaxSweep}}));
    writeline(c, kLuInfo, ft::fwrite("(5e13.6)", {begTime, endTime, x, y, z}));
    writeline(c, kLuInfo, ft::trimr(resLabel));
    writeline(c, kLuInfo, ft::trimr(monLabel));
    writenames(c, resNames);
    writenames(c, balNames);
    acCloseUnit(c.units, kLuInfo);
  }
  link.nRes = static_cast<std::int32_t>(resNames.size());
  link.nBal = static_cast<std::int32_t>(balNames.size());

  acOpenUnitChecked(c, kLuSweep, casefile(link, ".cswp"));
  if (c.units.isOpen(kLuSweep)) {
    writeline(c, kLuSweep, "$KCSWP$2.01$");
    acFlushUnit(c.units, kLuSweep);
  }

  if (!link.linkOn) return;
  const std::int32_t info[] = {mode, MaxSweep, link.nRes, link.nBal};
  Client::SendInts(link, cf::kMonRunInfo, info, false);
  const std::string titles =
      ft::trimr(title) + "&&" + ft::trimr(resLabel) + "&&" + std::string(monLabel);
  Client::SendText(link, cf::kMonTitles, ft::trimcut(titles, cf::kMonitorTextBytes), false);
  sendnames(link, cf::kMonResidualName, resNames);
  sendnames(link, cf::kMonBalanceName, balNames);
  const float range[] = {begTime, endTime, x, y, z};
  Client::SendFloats(link, cf::kMonRange, range, false);
}

void ctlWriteSweep(HcContext& c, std::int32_t num, float time, std::span<float> res,
                   std::span<float> mon, std::span<float> bal) {
  MonitorLink& link = c.link;
  const auto nRes = static_cast<std::size_t>(link.nRes);
  const auto nBal = static_cast<std::size_t>(link.nBal);
  if (res.size() < nRes || mon.size() < nRes || bal.size() < nBal)
    throw std::invalid_argument("ctlWriteSweep: fewer values than series");
  res = res.first(nRes);
  mon = mon.first(nRes);
  bal = bal.first(nBal);
  cleanvalues(bal);
  cleanvalues(res);
  cleanvalues(mon);

  if (c.units.isOpen(kLuSweep)) {
    writeint(c, kLuSweep, num);
    static const ft::FFormat timeFormat("(e13.6)");
    const ft::FArg arg{time};
    writerecords(c, kLuSweep, timeFormat, std::span<const ft::FArg>(&arg, 1));
    writevalues(c, bal);
    writevalues(c, res);
    writevalues(c, mon);
    acFlushUnit(c.units, kLuSweep);
  }

  if (!link.linkOn) return;
  const float sweep[] = {static_cast<float>(num), time};
  Client::SendFloats(link, cf::kMonSweep, sweep, false);
  Client::SendFloats(link, cf::kMonBalances, bal, false);
  Client::SendFloats(link, cf::kMonResiduals, res, false);
  Client::SendFloats(link, cf::kMonMonitorValues, mon, false);
}

void ctlWriteEnd(UnitTable& units, MonitorLink& link, std::int32_t code) {
  // Unit 8 may still hold a .cinf that an error interrupted; the end record takes it over.
  acCloseUnit(units, kLuInfo);
  if (!link.caseBase.empty() && acOpenUnit(units, kLuInfo, casefile(link, ".cend")) == 1) {
    os::Unit& u = units[kLuInfo].file;
    u.write_line("$KCEND$2.01$");
    u.write_line(ft::fwrite("(i10)", {std::int64_t{code}}));
  }
  acCloseUnit(units, kLuInfo);
  acCloseUnit(units, kLuSweep);
  if (link.linkOn) Client::Close(link, code);
}

std::int32_t ctlReadCommand(HcContext& c) {
  const std::string path = ctlStopFilePath(c.link, c.tools.os);
  if (!ft::isfileexists(path)) return 0;
  acOpenUnitChecked(c, kLuStop, path);
  if (!c.units.isOpen(kLuStop)) return 0;
  // The writer may not have finished: a missing line is no request.
  os::Unit& u = c.units[kLuStop].file;
  std::string line;
  std::int32_t command = 0;
  if (u.read_line(line) && line.starts_with("$KCCOM$") && u.read_line(line))
    command = intoption(line);
  acCloseUnit(c.units, kLuStop);
  return command;
}

}  // namespace hc
