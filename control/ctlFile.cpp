#include "control/ctlFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <istream>
#include <vector>

#include "casefile/runctl.h"
#include "ftools/atFile.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

constexpr int kMaxWait = 30;
constexpr std::size_t kServerIPLen = 128;
constexpr float kValueLimit = 1e20f;
constexpr int kMsgNotOfKind = 4;
constexpr int kMsgOpenFailed = 21;
constexpr int kMsgWriteFailed = 28;
// The code of a run that ends with an error (that of the solver's fatal errors).
constexpr std::int32_t kErrorCode = 777;
// The most bytes a stop file may have: its two short lines, with room to spare.
constexpr std::uintmax_t kStopFileBytes = 4096;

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

std::string msgtext(const MonitorLink& link, int msg) {
  return link.acMsg ? link.acMsg(msg) : std::string();
}

// A fatal error through the solver's report, with a catalogue text first.
void report(const MonitorLink& link, int msg, std::string_view tail, std::string_view p2,
            std::string_view p3 = " ") {
  if (!link.acError) return;
  link.acError(msgtext(link, msg) + std::string(tail), p2, p3);
}

// The write error of a file that could not be written whole.
void writefailed(const MonitorLink& link, std::string_view name) {
  report(link, kMsgWriteFailed, "", name);
}

// The unit of logical unit L (kLuInfo or kLuSweep).
os::Unit& unitOf(MonitorLink& link, int L) {
  return L == kLuSweep ? link.sweep : link.info;
}

// Creates the file anew (an earlier one is deleted first) on the unit of L; a failure is the
// error naming the file.
void opennew(MonitorLink& link, int L, const std::string& name) {
  ft::delete_file(name);
  if (!unitOf(link, L).open_text(name, os::OpenStatus::New))
    report(link, kMsgOpenFailed, "", ft::trimr(name));
}

// One line on the unit of L; a unit that is not open, or a failed write, is the write error.
void writeline(MonitorLink& link, int L, std::string_view line) {
  os::Unit& u = unitOf(link, L);
  if (!u.is_open() || !u.write_line(line))
    report(link, kMsgWriteFailed, " CHAR", "LUREF=" + ft::inttostr(L),
           u.is_open() ? u.name() : std::string(" "));
}

// The sweep file's lines written out; a failure is the write error naming it.
void flushsweep(MonitorLink& link) {
  if (!link.sweep.flush()) writefailed(link, link.sweep.name());
}

// The records of a format with its values as lines of unit L, formed in the link's scratch text.
void writerecords(MonitorLink& link, int L, const ft::FFormat& f, std::span<const ft::FArg> args) {
  std::string& text = link.sweepText;
  text.clear();
  ft::fwrite_append(text, f, args);  // records joined by '\n': one write gives every line
  writeline(link, L, text);
}

// A list of report values: six per line, one empty line when there are none.
void writevalues(MonitorLink& link, std::span<const float> v) {
  static const ft::FFormat f(cf::kRunValuesFormat);
  link.sweepArgs.assign(v.begin(), v.end());
  writerecords(link, kLuSweep, f, link.sweepArgs);
}

void writeint(MonitorLink& link, int L, std::int32_t v) {
  static const ft::FFormat f(cf::kRunIntFormat);
  const ft::FArg arg{std::int64_t{v}};
  writerecords(link, L, f, std::span<const ft::FArg>(&arg, 1));
}

void writenames(MonitorLink& link, std::span<const std::string> names) {
  writeint(link, kLuInfo, static_cast<std::int32_t>(names.size()));
  for (const std::string& n : names) writeline(link, kLuInfo, ft::fixlen(n, cf::kRunNameBytes));
}

void sendnames(MonitorLink& link, std::int32_t code, std::span<const std::string> names) {
  for (const std::string& n : names)
    Client::SendText(link, code, ft::fixlen(n, cf::kMonitorNameBytes), false);
}

// The case path the monitor is told: the monitor runs in a folder of its own and writes the
// stop request beside the case, so a relative path under the Linux rules gets the current
// folder in front.
std::string monitorCasePath(const std::string& caseBase, ft::OsRule os) {
  if (os == ft::OsRule::Win || caseBase.empty() || caseBase.front() == '/') return caseBase;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? caseBase : (cwd / caseBase).string();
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
    Client::SendText(link, cf::kMonCasePath,
                     ft::trimcut(monitorCasePath(link.caseBase, os), cf::kMonitorTextBytes), false);
}

int ctlDlgWait(std::string_view value) {
  if (value.empty() || value[0] == '0') return -1;
  const std::int32_t w = std::min(intoption(value), kMaxWait);
  return w < 1 ? -1 : w;
}

void ctlSetPort(MonitorLink& link, std::int32_t port) {
  if (port >= 1 && port <= 65535) link.port = static_cast<std::uint16_t>(port);
}

std::string ctlStopFilePath(const MonitorLink& link, ft::OsRule os) {
  const std::string& base = link.caseBase;
  std::size_t sep = std::string::npos;
  if (os == ft::OsRule::Win) sep = base.rfind('\\');
  if (sep == std::string::npos) sep = base.rfind('/');
  const std::string folder = sep == std::string::npos ? std::string() : base.substr(0, sep + 1);
  return folder + cf::kStopFileName;
}

void ctlWriteInfo(MonitorLink& link, std::string_view title, std::int32_t MaxSweep,
                  std::string_view resLabel, std::string_view monLabel,
                  std::span<const std::string> resNames, std::span<const std::string> balNames,
                  float x, float y, float z, bool isTime, float begTime, float endTime) {
  const std::int32_t mode = isTime ? 1 : 0;
  if (!link.info.is_open()) opennew(link, kLuInfo, casefile(link, ".cinf"));
  if (link.info.is_open()) {
    writeline(link, kLuInfo, cf::kCinfTag);
    writeline(link, kLuInfo, ft::trimr(title));
    writeline(link, kLuInfo,
              ft::fwrite(cf::kRunModeFormat, {std::int64_t{mode}, std::int64_t{MaxSweep}}));
    writeline(link, kLuInfo, ft::fwrite(cf::kRunRangeFormat, {begTime, endTime, x, y, z}));
    writeline(link, kLuInfo, ft::trimr(resLabel));
    writeline(link, kLuInfo, ft::trimr(monLabel));
    writenames(link, resNames);
    writenames(link, balNames);
    const std::string name = link.info.name();
    if (!link.info.close()) writefailed(link, name);
  }
  link.nRes = static_cast<std::int32_t>(resNames.size());
  link.nBal = static_cast<std::int32_t>(balNames.size());

  if (!link.sweep.is_open()) opennew(link, kLuSweep, casefile(link, ".cswp"));
  if (link.sweep.is_open()) {
    writeline(link, kLuSweep, cf::kCswpTag);
    flushsweep(link);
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

void ctlWriteSweep(MonitorLink& link, std::int32_t num, float time, std::span<float> res,
                   std::span<float> mon, std::span<float> bal) {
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

  if (link.sweep.is_open()) {
    writeint(link, kLuSweep, num);
    static const ft::FFormat timeFormat(cf::kRunTimeFormat);
    const ft::FArg arg{time};
    writerecords(link, kLuSweep, timeFormat, std::span<const ft::FArg>(&arg, 1));
    writevalues(link, bal);
    writevalues(link, res);
    writevalues(link, mon);
    flushsweep(link);
  }

  if (!link.linkOn) return;
  const float sweep[] = {static_cast<float>(num), time};
  Client::SendFloats(link, cf::kMonSweep, sweep, false);
  Client::SendFloats(link, cf::kMonBalances, bal, false);
  Client::SendFloats(link, cf::kMonResiduals, res, false);
  Client::SendFloats(link, cf::kMonMonitorValues, mon, false);
}

std::int32_t ctlWriteEnd(MonitorLink& link, std::int32_t code, std::string* failed) {
  if (failed) failed->clear();
  const auto fail = [&](const std::string& name) {
    if (failed && failed->empty()) *failed = name;
    if (code == 0) code = kErrorCode;
  };
  // The unit may still hold a .cinf that an error interrupted; the end record takes it over.
  link.info.close();
  const std::string sweep = link.sweep.name();
  if (!link.sweep.close()) fail(sweep);
  if (!link.caseBase.empty()) {
    const std::string name = casefile(link, ".cend");
    ft::delete_file(name);
    if (link.info.open_text(name, os::OpenStatus::New)) {
      link.info.write_line(cf::kCendTag);
      link.info.write_line(ft::fwrite(cf::kRunIntFormat, {std::int64_t{code}}));
      if (!link.info.close()) fail(name);
    }
  }
  link.info.close();
  if (link.linkOn) Client::Close(link, code);
  return code;
}

std::int32_t ctlReadCommand(MonitorLink& link, ft::OsRule os) {
  const std::string path = ctlStopFilePath(link, os);
  if (!ft::isfileexists(path)) return 0;
  // Only a small regular file is read: a FIFO would hold the run at the open, a device or a
  // huge file would fill the memory. Anything else in its place is no request.
  if (ft::checkinputfile(path, kStopFileBytes) != ft::InputFileKind::Regular) {
    if (!link.stopFileWarned)
      os::writeconsole(ft::trimr(msgtext(link, kMsgNotOfKind)) + " " + path);
    link.stopFileWarned = true;
    return 0;
  }
  os::Unit u;
  if (!u.open_text(path, os::OpenStatus::Old)) {
    report(link, kMsgOpenFailed, "", ft::trimr(path));
    return 0;
  }
  // The writer may not have finished: a missing line is no request.
  std::string line;
  std::int32_t command = 0;
  if (u.read_line(line) && line.starts_with(cf::kCcomTag.substr(0, cf::kRunTagChars)) &&
      u.read_line(line))
    command = intoption(line);
  u.close();
  return command;
}

}  // namespace hc
