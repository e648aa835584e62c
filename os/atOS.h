// Operating-system layer of the core tools library: files ("units"), console output,
// process time, sleeping and the wall clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace os {

// How a unit transfers its values.
enum class UnitForm { None, Binary, Text };
// Fortran-style open status.
enum class OpenStatus { Old, New, Replace, Unknown };

// An open file: an unformatted byte stream (little- or big-endian values) or a formatted
// sequential text file read and written a line (record) at a time.
class Unit {
 public:
  Unit() = default;
  ~Unit() { close(); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  Unit(Unit&& o) noexcept;
  Unit& operator=(Unit&& o) noexcept;

  // Binary stream: New/Replace/Unknown create the file for writing (New fails on an existing
  // file); Old opens an existing file for reading. Returns false when it cannot be opened.
  bool open_binary(const std::string& name, OpenStatus st, bool bigendian = false);
  // Text file: for reading (Old) or writing (New fails on an existing file, Replace/Unknown
  // truncate; append=true keeps the contents and writes at the end).
  bool open_text(const std::string& name, OpenStatus st, bool append = false);
  // Text input that may come from a Windows installation: a file that is not valid UTF-8
  // (and has no "!$CODE_UTF8" first line) is read as CP1251 and converted line by line.
  bool open_text_input(const std::string& name);
  // A new text file for writing under a name of its own: the name is the template, whose
  // six characters before its last suffixlen ones are "XXXXXX"; they are replaced so that
  // the name is one no file had (mkstemps). On return name is the file's name; false when no
  // such file could be made (name then keeps the template).
  bool open_text_unique(std::string& name, int suffixlen);
  // Standard output as a text unit (never closed).
  void attach_stdout();
  // Closes the file (standard output is only flushed). False when a write to it failed since it
  // was opened or the close itself failed (a full disk shows there, when the buffer is written):
  // the file is then not whole.
  bool close(bool deletefile = false);

  bool is_open() const { return f_ != nullptr; }
  // The name the unit was opened on ("con" for standard output).
  const std::string& name() const { return name_; }
  UnitForm form() const { return form_; }
  bool bigendian() const { return big_; }

  // Binary transfers of raw bytes; values of 2/4/8 bytes are swapped on big-endian units.
  bool write_bytes(const void* p, std::size_t n);
  bool read_bytes(void* p, std::size_t n);
  template <class T>
  bool write_value(T v) {
    swap_if_needed(&v, sizeof(T));
    return write_bytes(&v, sizeof(T));
  }
  template <class T>
  bool read_value(T& v) {
    if (!read_bytes(&v, sizeof(T))) return false;
    swap_if_needed(&v, sizeof(T));
    return true;
  }

  // Text transfers: one record (line) without its end-of-line.
  bool write_line(std::string_view s);
  bool read_line(std::string& s);  // false at end of file or on error
  // The same for a reader with a longest record: the bytes of a record after its first
  // maxbytes + 1 are read past and dropped, so a record that is too long comes back longer than
  // maxbytes without being held whole.
  bool read_line(std::string& s, std::size_t maxbytes);
  bool at_eof();

  void rewind();
  // Writes the buffered output out; false when that, or an earlier write, failed.
  bool flush();
  // flush, then asks the system to put the file's data on its disk; false when either failed.
  bool sync();
  std::FILE* file() { return f_; }

 private:
  void swap_if_needed(void* p, std::size_t n) const;
  std::FILE* f_ = nullptr;
  UnitForm form_ = UnitForm::None;
  bool big_ = false;
  bool owned_ = true;
  bool cp1251_ = false;
  std::string name_;
};

// File opening of the suite's three kinds of written files.
bool open_binary_file(Unit& u, const std::string& name, bool isnew);
bool openbigendian(Unit& u, const std::string& name, bool isnew);
bool opennewtext(Unit& u, const std::string& name);

// Writes the text to standard output as one line and flushes it (UTF-8 passes as is).
void writeconsole(std::string_view text);
// Size in bytes of the named file (trailing blanks ignored); 0 when it does not exist.
std::int64_t getfilesize(std::string_view name);
// Sleeps the given number of milliseconds.
void sleepms(int ms);
// Processor time of the process in seconds.
void cputime(double& seconds);
// Seconds from a monotonic clock (never restarts); whole seconds, as the timer texts expect.
double wallclock(double& seconds);
double wallclock();

// The stop signals SIGTERM and SIGINT (a batch system's time limit, Ctrl-C). catchstopsignals
// installs their handler and clears the flag; the handler only keeps the number of the first
// signal and gives both signals back their default action, so a second one ends the process at
// once. stopsignal is that number, 0 while none came. The flag is the one state of the process
// that a signal handler may reach, so it lives here and not in a program's context.
void catchstopsignals();
int stopsignal();

// How a program started by runprogram ended: error is the system's error number when it could
// not be started (status is then -1); otherwise status is its exit status, or 128 plus the
// number of the signal that ended it.
struct RunResult {
  int error = 0;
  int status = 0;
};
// Starts the program argv[0] (a path, not looked up in PATH) with the argument list argv, in
// this process's folder and environment, without a shell, and waits until it ends.
RunResult runprogram(std::span<const std::string> argv);

// An environment variable; false when it is unset.
bool rawgetenv(const char* name, std::string& value);

// The memory this process may still take, in bytes, and what sets it: the least of the
// physical memory, the address-space limit (RLIMIT_AS, less what the process has mapped
// already) and the memory limit of its cgroup. A limit that is not set counts as none; with
// none at all, bytes is infinite.
enum class MemoryBound { None, Physical, AddressSpace, Cgroup };
struct MemoryLimit {
  double bytes = 0;
  MemoryBound bound = MemoryBound::None;
};
MemoryLimit memorylimit();

// The memory limit of the cgroups of a process, in bytes (infinite when none is set): the
// least of memory.max (cgroup version 2) or memory.limit_in_bytes (version 1) in its own cgroup
// and in each one above it up to the mount. mountinfo and cgroup are the texts of
// /proc/self/mountinfo and /proc/self/cgroup; the files are read under the folder root ("" for
// the real ones).
double cgroupmemorylimit(std::string_view mountinfo, std::string_view cgroup,
                         const std::string& root = "");

}  // namespace os
