/*
 * Wraps a C stdio stream in a movable owner and adds helpers for timing, stop signals, the
 * environment and memory limits. The open functions close what the unit held, open the new stream
 * and only then set form, byte order and ownership, so a failed open leaves the unit closed.
 * Transfers then work on that stream and report failure as false. The memory part reads kernel
 * text files and keeps the smallest limit found. The stop flag is process-wide state shared by the
 * handler, its installer and its reader.
 */
#include "os/atOS.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "os/atEncoding.h"

extern char** environ;

namespace os {

namespace {
// fopen opens a folder for reading on Linux; a folder is never a file of the suite.
std::FILE* openfile(const std::string& name, const char* mode) {
  // The check uses the opened stream, not the name, so it concerns the very file that fopen
  // returned even if the name changes meanwhile.
  std::FILE* f = std::fopen(name.c_str(), mode);
  struct stat sb;
  if (f && ::fstat(::fileno(f), &sb) == 0 && S_ISDIR(sb.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}
}  // namespace

// The members already hold their defaults here, so the close inside the assignment finds no stream
// and does nothing.
Unit::Unit(Unit&& o) noexcept {
  *this = std::move(o);
}

Unit& Unit::operator=(Unit&& o) noexcept {
  if (this != &o) {
    // The target's own file is closed first and the result of that close is dropped; a caller who
    // must know that its writes arrived closes the unit before assigning to it.
    close();
    // Taking the stream out of the source leaves it null there, so the source's destructor cannot
    // close the file a second time.
    f_ = std::exchange(o.f_, nullptr);
    form_ = std::exchange(o.form_, UnitForm::None);
    big_ = o.big_;
    owned_ = o.owned_;
    cp1251_ = o.cp1251_;
    name_ = std::move(o.name_);
  }
  return *this;
}

bool Unit::open_binary(const std::string& name, OpenStatus st, bool bigendian) {
  close();
  const char* mode = "rb";
  switch (st) {
    case OpenStatus::Old:
      mode = "rb";
      break;
    case OpenStatus::New:
      // The "x" makes creation exclusive: fopen fails on an existing file instead of truncating
      // it. The "+" also allows reading back what was written.
      mode = "w+bx";
      break;
    case OpenStatus::Replace:
    case OpenStatus::Unknown:
      mode = "w+b";
      break;
  }
  f_ = openfile(name, mode);
  if (!f_) return false;
  form_ = UnitForm::Binary;
  big_ = bigendian;
  owned_ = true;
  cp1251_ = false;
  name_ = name;
  return true;
}

bool Unit::open_text(const std::string& name, OpenStatus st, bool append) {
  close();
  const char* mode = "r";
  switch (st) {
    case OpenStatus::Old:
      mode = append ? "a" : "r";
      break;
    case OpenStatus::New:
      mode = "wx";
      break;
    case OpenStatus::Replace:
      mode = "w";
      break;
    case OpenStatus::Unknown:
      mode = append ? "a" : "w";
      break;
  }
  // Mode "a" would create a missing file, but Old demands an existing one, so existence is tested
  // before opening.
  if (st == OpenStatus::Old && append) {
    struct stat sb;
    if (::stat(name.c_str(), &sb) != 0) return false;
  }
  f_ = openfile(name, mode);
  if (!f_) return false;
  form_ = UnitForm::Text;
  big_ = false;
  owned_ = true;
  cp1251_ = false;
  name_ = name;
  return true;
}

// The encoding is decided once for the whole file: everything is read into memory, judged, and the
// stream put back to its start. The input must therefore be seekable.
bool Unit::open_text_input(const std::string& name) {
  if (!open_text(name, OpenStatus::Old)) return false;
  std::string whole;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) whole.append(buf, n);
  // This has to follow open_text, which resets the flag to false.
  cp1251_ = text_needs_cp1251(whole);
  std::rewind(f_);
  return true;
}

bool Unit::open_text_unique(std::string& name, int suffixlen) {
  close();
  // mkstemps overwrites the template in place, so it works on a copy; the caller's name changes
  // only after everything has succeeded.
  std::string made = name;
  const int fd = ::mkstemps(made.data(), suffixlen);
  if (fd < 0) return false;
  f_ = ::fdopen(fd, "w");
  if (!f_) {
    ::close(fd);
    // mkstemps has already created the file, so a failed fdopen must remove it as well as close
    // the descriptor.
    std::remove(made.c_str());
    return false;
  }
  form_ = UnitForm::Text;
  big_ = false;
  owned_ = true;
  cp1251_ = false;
  name_ = made;
  name = made;
  return true;
}

void Unit::attach_stdout() {
  close();
  f_ = stdout;
  form_ = UnitForm::Text;
  // Not owning the stream makes close flush it instead of closing it, and makes sync skip fsync.
  owned_ = false;
  name_ = "con";
}

bool Unit::close(bool deletefile) {
  if (!f_) return true;
  // The stream's error flag stays set after a failed write, so an earlier loss is reported even
  // when fclose succeeds. It has to be read first because the stream is gone after fclose.
  bool ok = std::ferror(f_) == 0;
  if (owned_) {
    if (std::fclose(f_) != 0) ok = false;
    if (deletefile && !name_.empty()) std::remove(name_.c_str());
  } else if (std::fflush(f_) != 0) {
    ok = false;
  }
  f_ = nullptr;
  form_ = UnitForm::None;
  cp1251_ = false;
  return ok;
}

void Unit::swap_if_needed(void* p, std::size_t n) const {
  if (!big_ || n < 2) return;
  auto* b = static_cast<unsigned char*>(p);
  // Bytes are exchanged from both ends towards the middle: for n = 4, 0 with 3 and then 1 with 2,
  // so 01 02 03 04 becomes 04 03 02 01.
  for (std::size_t i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
}

bool Unit::write_bytes(const void* p, std::size_t n) {
  if (!f_) return false;
  return n == 0 || std::fwrite(p, 1, n, f_) == n;
}

bool Unit::read_bytes(void* p, std::size_t n) {
  if (!f_) return false;
  return n == 0 || std::fread(p, 1, n, f_) == n;
}

bool Unit::write_line(std::string_view s) {
  if (!f_) return false;
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) return false;
  return std::fputc('\n', f_) != EOF;
}

bool Unit::read_line(std::string& s) {
  // The other overload keeps up to maxbytes + 1 bytes, so npos - 1 is the largest limit whose sum
  // does not wrap; in effect there is none.
  return read_line(s, std::string::npos - 1);
}

bool Unit::read_line(std::string& s, std::size_t maxbytes) {
  s.clear();
  if (!f_) return false;
  int c;
  // Tells an empty record from the end of the file: a lone newline sets it and yields true with an
  // empty string, and so does a last line without a newline.
  bool any = false;
  while ((c = std::getc(f_)) != EOF) {
    any = true;
    if (c == '\n') break;
    // With maxbytes = 10 a byte is added while the size is 0 to 10, so 11 are kept. The loop still
    // runs to the newline, so the next call starts at the next record.
    if (s.size() <= maxbytes) s += static_cast<char>(c);
  }
  if (!any) return false;
  // The carriage return goes after the cut: with a limit of 4, "yyyy\r\n" is held as five bytes
  // and comes back as four, within the limit.
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (cp1251_) s = cp1251_to_utf8(s);
  return true;
}

bool Unit::at_eof() {
  if (!f_) return true;
  // stdio notices the end only when a read fails, so one byte is read and pushed back.
  const int c = std::getc(f_);
  if (c == EOF) return true;
  std::ungetc(c, f_);
  return false;
}

void Unit::rewind() {
  if (f_) std::rewind(f_);
}

bool Unit::flush() {
  if (!f_) return true;
  return std::fflush(f_) == 0 && std::ferror(f_) == 0;
}

bool Unit::sync() {
  // fsync covers only what the kernel has received, so the stdio buffer must be written out first.
  if (!flush()) return false;
  return !f_ || !owned_ || ::fsync(::fileno(f_)) == 0;
}

bool open_binary_file(Unit& u, const std::string& name, bool isnew) {
  return u.open_binary(name, isnew ? OpenStatus::New : OpenStatus::Old, false);
}

bool openbigendian(Unit& u, const std::string& name, bool isnew) {
  return u.open_binary(name, isnew ? OpenStatus::New : OpenStatus::Old, true);
}

bool opennewtext(Unit& u, const std::string& name) {
  return u.open_text(name, OpenStatus::New);
}

void writeconsole(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::int64_t getfilesize(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  struct stat sb;
  // The view need not end in a null byte, hence the copy. Any failure of stat gives 0, so 0 does
  // not tell a missing file from an empty one.
  if (::stat(std::string(name).c_str(), &sb) != 0) return 0;
  return static_cast<std::int64_t>(sb.st_size);
}

void sleepms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void cputime(double& seconds) {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  // The cast to float rounds the time to about seven significant digits before it is widened
  // again.
  seconds = static_cast<float>(static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9);
}

double wallclock(double& seconds) {
  const auto t = std::chrono::steady_clock::now().time_since_epoch();
  // Rounding down turns 12.9 into 12, so a difference of two readings can be off by almost a
  // second.
  seconds = std::floor(std::chrono::duration<double>(t).count());
  return seconds;
}

double wallclock() {
  double s;
  return wallclock(s);
}

namespace {
// This is the type that the language lets a signal handler write and ordinary code read.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onstopsignal(int sig) {
  if (gStopSignal == 0) gStopSignal = sig;
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}
}  // namespace

void catchstopsignals() {
  // Clearing comes before installing, so a signal that arrives right after installation is not
  // wiped out.
  gStopSignal = 0;
  struct sigaction sa {};
  sa.sa_handler = onstopsignal;
  sigemptyset(&sa.sa_mask);
  // Lets interrupted reads and waits resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

int stopsignal() {
  return gStopSignal;
}

namespace {

// The parts point into s and live only as long as its text. Empty parts are kept: "a::b" split at
// ':' gives three, and an empty text gives one empty part.
std::vector<std::string_view> splitview(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = s.find(by, at);
    parts.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

std::string wholefile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // Reads to the end without asking for the size, since files under /proc report 0. A file that
  // cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A limit file's value in bytes; infinite when the file is missing, says "max" or holds a
// value of 2^60 or more (version 1 writes its largest page-aligned number for none).
double limitfile(const std::string& name) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::string t = wholefile(name);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The negated comparison also turns a NaN into no limit.
  if (end == t.c_str() || t.starts_with("max") || !(v < 0x1p60)) return inf;
  return v;
}

// The process's cgroup path of the hierarchy: version 2 ("0::/path") when v2, else the
// version 1 hierarchy whose controllers hold "memory"; empty when it has none.
std::string cgrouppath(std::string_view cgroup, bool v2) {
  for (std::string_view line : splitview(cgroup, '\n')) {
    const std::vector<std::string_view> f = splitview(line, ':');
    if (f.size() < 3) continue;
    bool memory = false;
    for (std::string_view c : splitview(f[1], ','))
      if (c == "memory") memory = true;
    if (v2 ? (f[0] == "0" && f[1].empty()) : memory) {
      // The path is cut from the line, not taken from f[2], so colons inside it survive. For
      // "4:memory:/slice/run", 1 + 6 + 2 = 9 characters are skipped, leaving "/slice/run".
      std::string path(line.substr(f[0].size() + f[1].size() + 2));
      return path.empty() ? "/" : path;
    }
  }
  return {};
}

}  // namespace

double cgroupmemorylimit(std::string_view mountinfo, std::string_view cgroup,
                         const std::string& root) {
  double limit = std::numeric_limits<double>::infinity();
  for (std::string_view line : splitview(mountinfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL ...] - TYPE SOURCE SUPEROPTIONS
    const std::size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    const std::vector<std::string_view> f = splitview(line.substr(0, dash), ' ');
    const std::vector<std::string_view> t = splitview(line.substr(dash + 3), ' ');
    if (f.size() < 5 || t.size() < 3) continue;
    const bool v2 = t[0] == "cgroup2";
    bool v1 = false;
    if (t[0] == "cgroup")
      for (std::string_view o : splitview(t[2], ','))
        if (o == "memory") v1 = true;
    if (!v2 && !v1) continue;
    const std::string path = cgrouppath(cgroup, v2);
    if (path.empty()) continue;
    // The cgroup's folder under the mount: its path less the mount's own root.
    std::string_view rel = path;
    const std::string_view mountroot = f[3] == "/" ? "" : f[3];
    // With mount root "/batch" and path "/batch/job7" only "/job7" remains. A root of "/" was made
    // empty above, so the leading slash stays.
    if (rel.starts_with(mountroot)) rel.remove_prefix(mountroot.size());
    std::filesystem::path dir = root + std::string(f[4]);
    const std::filesystem::path top = dir;
    // The parts are appended one by one because appending an absolute path would replace dir.
    // Dropping ".." keeps the walk below the mount.
    for (std::string_view part : splitview(rel, '/'))
      if (!part.empty() && part != "." && part != "..") dir /= part;
    // A limit set on an ancestor binds its descendants too, so each level up to the mount point is
    // read.
    for (;; dir = dir.parent_path()) {
      limit = std::min(limit,
                       limitfile((dir / (v2 ? "memory.max" : "memory.limit_in_bytes")).string()));
      if (dir == top || !dir.has_relative_path()) break;
    }
  }
  return limit;
}

MemoryLimit memorylimit() {
  MemoryLimit m{std::numeric_limits<double>::infinity(), MemoryBound::None};
  const auto lower = [&m](double bytes, MemoryBound bound) {
    // The comparison is strict: on a tie the earlier source stays, and an infinite value never
    // replaces None.
    if (bytes < m.bytes) m = {bytes, bound};
  };
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) lower(static_cast<double>(pages) * page, MemoryBound::Physical);
  rlimit r{};
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
    // statm's first number: the pages the process has mapped
    const double mapped = std::strtod(wholefile("/proc/self/statm").c_str(), nullptr) * page;
    // More may be mapped than a limit lowered later allows, so the rest is held at 0.
    lower(std::max(static_cast<double>(r.rlim_cur) - mapped, 0.0), MemoryBound::AddressSpace);
  }
  lower(cgroupmemorylimit(wholefile("/proc/self/mountinfo"), wholefile("/proc/self/cgroup")),
        MemoryBound::Cgroup);
  return m;
}

// A variable set to an empty text gives true with an empty value; only an unset one gives false.
bool rawgetenv(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (!v) {
    value.clear();
    return false;
  }
  value = v;
  return true;
}

}  // namespace os
