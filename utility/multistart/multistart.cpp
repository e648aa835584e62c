/*
 * Runs the commands of an input file side by side and waits for them. One starterdata carries the
 * state through the steps: readinput fills the commands, createobjects the handles and
 * startcommands the process ids that the closing waits use. The objects and the barrier file must
 * be there before the first start, because a program merely opens them. Their names must stay
 * until the waits are over, or a slow program would no longer find them.
 */
#include "utility/multistart/multistart.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace multistart {

namespace {

void say(ut::OsRule os, std::string_view text) {
  ut::writeconsole(os, text);
}

// The barrier file: N, 0 and 0, each in four columns.
bool writebarrier(const std::string& name, int n) {
  os::Unit u;
  if (!openfilezz(u, name, true)) return false;
  bool ok = true;
  // The write stands before "&& ok", so the remaining lines are still written after one has
  // failed. For n = 3 the first line is "   3".
  for (const int v : {n, 0, 0}) ok = u.write_line(ft::fwrite("(i4)", {std::int64_t{v}})) && ok;
  return u.close() && ok;
}

// Creates the objects, saying so; false after the error line of the first that fails.
bool createobjects(ut::OsRule os, starterdata& d) {
  if (!kvbarrier::createmutex(d.hmutex_barrier)) {
    say(os, " Error: Create mutex KVOR7QT_MUTEX_BARRIER.");
    return false;
  }
  say(os, " >Create mutex KVOR7QT_MUTEX_BARRIER.");
  // The table holds references, so createevent fills the events in d itself and releaseobjects
  // finds them there.
  const struct {
    kvbarrier::Event& event;
    const char* name;
    const char* text;
  } events[] = {{d.hevent_in, kvbarrier::kEventInName, "Event KVOR7QT_EVENT_IN."},
                {d.hevent_out, kvbarrier::kEventOutName, "Event KVOR7QT_EVENT_OUT."}};
  for (const auto& e : events) {
    if (!kvbarrier::createevent(e.event, e.name)) {
      say(os, std::string(" Error: Create ") + e.text);
      return false;
    }
    say(os, std::string(" >Create ") + e.text);
  }
  return true;
}

// Also works on a partly created set: the close routines skip what was not opened and reset the
// rest.
void releaseobjects(starterdata& d) {
  kvbarrier::closemutex(d.hmutex_barrier);
  kvbarrier::closeevent(d.hevent_in);
  kvbarrier::closeevent(d.hevent_out);
  kvbarrier::unlinkall();
}

// Starts the commands in order until one fails; false after its error line.
bool startcommands(ut::OsRule os, char dl, starterdata& d) {
  for (std::size_t i = 0; i < d.commands.size(); ++i) {
    const std::string command = ft::trimr(d.commands[i]);
    const std::vector<std::string> argv = os::splitCommand(command);
    const std::string log =
        std::string(kExchangeDir) + dl + "run_" + std::to_string(i + 1) + ".log";
    const os::StartResult r = os::startprogram(argv, log);
    if (r.error != 0) {
      // A failure flagged by r.output is passed on as EIO, which starterror reports as "running
      // program". Its own number, ENOENT for example, would wrongly say that the program was not
      // found.
      say(os, starterror(r.output ? EIO : r.error, argv.empty() ? "" : argv[0], command));
      return false;
    }
    // Ids are stored as the programs start, so after a later failure the caller still knows which
    // ones to wait for.
    d.hprocess.push_back(r.pid);
    say(os, " >Start Process: \"" + command + "\"");
  }
  return true;
}

}  // namespace

bool openfilezz(os::Unit& u, std::string_view name, bool forwrite) {
  return ut::openfile(u, name, forwrite) == 1;
}

bool recreatedirzz(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directory(name, ec);
  // Decides by what is there, since create_directory also returns false for a folder that exists
  // already. A plain file of that name gives false.
  return std::filesystem::is_directory(name, ec);
}

bool readinput(const std::string& name, starterdata& d) {
  os::Unit u;
  if (!openfilezz(u, name, false)) return false;
  std::vector<std::string> lines;
  for (std::string l; u.read_line(l);) lines.push_back(std::move(l));
  ft::LinesSource src(lines);
  std::int32_t n = 0;
  const ft::FRef count[] = {&n};
  if (ft::listread(src, count) != ft::FReadStatus::Ok || n < 1 || n > kMaxCommands) return false;
  d.commands.assign(static_cast<std::size_t>(n), "");
  for (std::string& c : d.commands) {
    const ft::FRef command[] = {&c};
    if (ft::listread(src, command) != ft::FReadStatus::Ok) return false;
    c = ft::trimcut(c, kCommandLen);
  }
  return true;
}

std::string starterror(int error, const std::string& program, std::string_view command) {
  std::string kind = "running program";
  if (error == ENOENT) {
    kind = "Program or batch file not found";
  } else if (error == ENOTDIR) {
    kind = "Bad path";
  } else if (error == EACCES && program.find('/') != std::string::npos) {
    // a folder on the way that cannot be searched, or a folder named as the program
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) kind = "Bad path";
  }
  return " Error: " + kind + ":  " + std::string(command);
}

int MultistartMain() {
  ut::Autools au;
  ut::initutil(au);
  say(au.os, " Kvor7qt: MultiRun Starter. Version 2.01");
  starterdata d;
  if (!readinput(std::string(kInputFile), d)) {
    say(au.os, " Error reading file multistart.in");
    return 1;
  }
  if (!createobjects(au.os, d)) {
    releaseobjects(d);
    return 1;
  }
  const std::string barrier = std::string(kExchangeDir) + au.dl + "barrier.dat";
  bool ok = recreatedirzz(std::string(kExchangeDir)) &&
            writebarrier(barrier, static_cast<int>(d.commands.size()));
  if (ok) {
    say(au.os, " >Create file " + barrier + ".");
    ok = startcommands(au.os, au.dl, d);
    // Runs after a failed start as well, so the programs already started end before the names are
    // removed.
    for (const int pid : d.hprocess) os::waitprogram(pid);
  }
  releaseobjects(d);
  say(au.os, " *Free mutex and events.");
  return ok ? 0 : 1;
}

}  // namespace multistart
