/*
 * Exercises the unit class, the timing, signal and memory helpers and the program starts against
 * the real system. Tests that need files use a fixture with a folder of its own, write through one
 * interface and check through another, so a mistake shared by writer and reader still shows.
 * Several tests change process-wide state, such as signal actions, the address-space limit or
 * captured output, and put it back before they end. Child programs are small shell scripts whose
 * exit status carries the result.
 */
#include "os/atOS.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "os/atProcess.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class OsFiles : public ::testing::Test {
 protected:
  // The folder name joins the test's name and the process number, so test processes running side
  // by side do not meet. An earlier process may have had the same number, so leftovers are removed
  // first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("kv_os_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& n) const { return (dir_ / n).string(); }
  // Reads past the unit class altogether, so the tests see the bytes as they lie on disk. A
  // missing file gives an empty vector.
  static std::vector<unsigned char> bytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // The stream is closed on return, so the contents are on file before the next step; an existing
  // file is replaced.
  static void put(const std::string& p, const std::string& content) {
    std::ofstream f(p, std::ios::binary);
    f << content;
  }
  fs::path dir_;
};

using Bytes = std::vector<unsigned char>;

TEST_F(OsFiles, BinaryLittleEndianLayoutAndRoundTrip) {
  const std::string p = path("le.bin");
  {
    // The inner block ends the unit's life, and its destructor closes the file; without that the
    // bytes could still sit in the buffer when they are compared.
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, p, true));
    EXPECT_EQ(u.form(), os::UnitForm::Binary);
    EXPECT_FALSE(u.bigendian());
    EXPECT_TRUE(u.write_value<std::int32_t>(0x01020304));
    EXPECT_TRUE(u.write_value<std::int16_t>(-2));
    EXPECT_TRUE(u.write_value<float>(1.5f));
    EXPECT_TRUE(u.write_value<double>(-2.0));
    EXPECT_TRUE(u.write_bytes("ab", 2));
  }
  // The layout has no padding: 4 + 2 + 4 + 8 + 2 = 20 bytes. -2 is FFFE, 1.5f is 3FC00000 and -2.0
  // is C000000000000000, each with its lowest byte first. The unit does not swap here, so the
  // expectation holds on a little-endian machine.
  EXPECT_EQ(bytes(p), (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F,
                             0,    0,    0,    0,    0,    0,    0x00, 0xC0, 'a',  'b'}));
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, p, false));
  std::int32_t i = 0;
  std::int16_t s = 0;
  float r = 0;
  double d = 0;
  char t[2] = {};
  EXPECT_TRUE(u.read_value(i));
  EXPECT_TRUE(u.read_value(s));
  EXPECT_TRUE(u.read_value(r));
  EXPECT_TRUE(u.read_value(d));
  EXPECT_TRUE(u.read_bytes(t, 2));
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(r, 1.5f);
  EXPECT_EQ(d, -2.0);
  EXPECT_EQ(std::string(t, 2), "ab");
  // No bytes are left, so the read comes back short and i keeps its value.
  EXPECT_FALSE(u.read_value(i));  // end of file
}

TEST_F(OsFiles, BinaryBigEndianReversesEachValue) {
  const std::string p = path("be.bin");
  {
    os::Unit u;
    ASSERT_TRUE(os::openbigendian(u, p, true));
    EXPECT_TRUE(u.bigendian());
    EXPECT_TRUE(u.write_value<std::int32_t>(0x01020304));
    EXPECT_TRUE(u.write_value<std::int16_t>(-2));
    EXPECT_TRUE(u.write_value<float>(1.5f));
    EXPECT_TRUE(u.write_bytes("ab", 2));  // raw bytes keep their order
  }
  // Each value is reversed within its own width: -2 becomes FF FE and 1.5f becomes 3F C0 00 00,
  // while the order of the values stays the same.
  EXPECT_EQ(bytes(p),
            (Bytes{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0x3F, 0xC0, 0x00, 0x00, 'a', 'b'}));
  os::Unit u;
  // The byte order is not stored in the file, so the reader has to open it as big-endian again.
  ASSERT_TRUE(os::openbigendian(u, p, false));
  std::int32_t i = 0;
  std::int16_t s = 0;
  float r = 0;
  EXPECT_TRUE(u.read_value(i));
  EXPECT_TRUE(u.read_value(s));
  EXPECT_TRUE(u.read_value(r));
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(r, 1.5f);
}

TEST_F(OsFiles, BinaryOpenStatus) {
  const std::string p = path("x.bin");
  os::Unit u;
  EXPECT_FALSE(os::open_binary_file(u, p, false));  // old: must exist
  EXPECT_FALSE(os::openbigendian(u, p, false));
  // After failed opens the unit must hold no stream.
  EXPECT_FALSE(u.is_open());
  put(p, "keep");
  EXPECT_FALSE(os::open_binary_file(u, p, true));  // new: must not exist
  EXPECT_FALSE(os::openbigendian(u, p, true));
  // The refused New opens must not have truncated the file.
  EXPECT_EQ(bytes(p), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(os::open_binary_file(u, p, false));
}

TEST_F(OsFiles, TextLines) {
  const std::string p = path("t.txt");
  {
    os::Unit u;
    ASSERT_TRUE(os::opennewtext(u, p));
    EXPECT_EQ(u.form(), os::UnitForm::Text);
    EXPECT_TRUE(u.write_line("first"));
    EXPECT_TRUE(u.write_line(""));
    EXPECT_TRUE(u.write_line("  blanks kept  "));
    EXPECT_TRUE(u.write_line("Привет"));
  }
  // Each line counts its newline: 5 + 1, 0 + 1, 15 + 1 and 12 + 1, as the six Cyrillic letters
  // take two bytes each in UTF-8. A carriage return written by mistake would show here.
  EXPECT_EQ(fs::file_size(p), 6u + 1u + 16u + 13u);
  os::Unit u;
  ASSERT_TRUE(u.open_text(p, os::OpenStatus::Old));
  std::string s;
  const char* want[] = {"first", "", "  blanks kept  ", "Привет"};
  for (const char* w : want) {
    // Asking for the end must not consume a byte, or the comparison below would miss the first
    // character of the line.
    EXPECT_FALSE(u.at_eof());
    ASSERT_TRUE(u.read_line(s));
    EXPECT_EQ(s, w);
  }
  EXPECT_TRUE(u.at_eof());
  EXPECT_FALSE(u.read_line(s));
}

TEST_F(OsFiles, TextLastLineWithoutNewlineAndCrLf) {
  const std::string p = path("crlf.txt");
  // The first record ends in CR LF and the last has no line end at all; both must come back bare,
  // and only the third read reports the end.
  put(p, "one\r\ntwo");
  os::Unit u;
  ASSERT_TRUE(u.open_text(p, os::OpenStatus::Old));
  std::string s;
  ASSERT_TRUE(u.read_line(s));
  EXPECT_EQ(s, "one");
  ASSERT_TRUE(u.read_line(s));
  EXPECT_EQ(s, "two");
  EXPECT_FALSE(u.read_line(s));
}

// A record longer than the reader's limit comes back cut just past it, and the next record is
// read whole, so a file of one endless line is never held whole.
TEST_F(OsFiles, TextLineLimit) {
  const std::string p = path("long.txt");
  put(p, std::string(5000, 'x') + "\nabc\n" + std::string(4, 'y'));
  os::Unit u;
  ASSERT_TRUE(u.open_text(p, os::OpenStatus::Old));
  std::string s;
  ASSERT_TRUE(u.read_line(s, 10));
  // The limit of 10 keeps 11 bytes, one more than allowed, which is how the caller recognizes a
  // record that is too long.
  EXPECT_EQ(s, std::string(11, 'x'));
  ASSERT_TRUE(u.read_line(s, 10));
  EXPECT_EQ(s, "abc");
  // Four bytes under a limit of four fit exactly, so nothing is cut.
  ASSERT_TRUE(u.read_line(s, 4));
  EXPECT_EQ(s, "yyyy");
  EXPECT_FALSE(u.read_line(s, 4));
}

// A device that takes no data (a full disk) fails the flush or the close of a file whose writes
// all went to the buffer; a file written whole closes with true.
TEST_F(OsFiles, FullDiskFailsTheFlushOrTheClose) {
  for (const bool flushFirst : {true, false}) {
    os::Unit u;
    // The device already exists, so New would refuse it; Unknown opens it for writing.
    ASSERT_TRUE(u.open_text("/dev/full", os::OpenStatus::Unknown));
    EXPECT_EQ(u.name(), "/dev/full");
    // The few bytes fit in the stdio buffer, so the write succeeds although the device takes
    // nothing.
    EXPECT_TRUE(u.write_line("buffered"));
    if (flushFirst) {
      EXPECT_FALSE(u.flush());
    }
    // After a failed flush the close reports the remembered error; without one, the close itself
    // makes the failing write. Both ways must give false.
    EXPECT_FALSE(u.close()) << flushFirst;
  }
  os::Unit full;
  ASSERT_TRUE(full.open_binary("/dev/full", os::OpenStatus::Unknown));
  EXPECT_TRUE(full.write_bytes("ab", 2));
  // Fails in the flush, before fsync is reached.
  EXPECT_FALSE(full.sync());
  full.close();
  os::Unit u;
  ASSERT_TRUE(u.open_text(path("whole.txt"), os::OpenStatus::New));
  EXPECT_TRUE(u.write_line("line"));
  EXPECT_TRUE(u.sync());
  EXPECT_TRUE(u.close());
  EXPECT_TRUE(u.close());  // a closed unit has nothing left to fail
}

TEST_F(OsFiles, OpenNewTextOnExistingFileFails) {
  const std::string p = path("old.txt");
  put(p, "old contents\n");
  os::Unit u;
  EXPECT_FALSE(os::opennewtext(u, p));
  EXPECT_FALSE(u.is_open());
  // "old contents" and its newline are 13 bytes.
  EXPECT_EQ(bytes(p).size(), 13u);  // untouched
}

TEST_F(OsFiles, AFolderIsNoFile) {
  const std::string p = path("sub");
  fs::create_directories(p);
  os::Unit u;
  // Opening a folder for reading succeeds in fopen on Linux, so the folder check of the unit must
  // refuse it. The append and Replace opens below already fail in fopen.
  EXPECT_FALSE(u.open_text(p, os::OpenStatus::Old));
  EXPECT_FALSE(u.open_text(p, os::OpenStatus::Old, true));
  EXPECT_FALSE(u.open_text_input(p));
  EXPECT_FALSE(os::open_binary_file(u, p, false));
  EXPECT_FALSE(os::openbigendian(u, p, false));
  EXPECT_FALSE(u.open_text(p, os::OpenStatus::Replace));
  EXPECT_FALSE(u.is_open());
  // A refused open must not remove or replace the folder.
  EXPECT_TRUE(fs::is_directory(p));
}

TEST_F(OsFiles, GetFileSize) {
  const std::string p = path("ten.bin");
  put(p, "0123456789");
  EXPECT_EQ(os::getfilesize(p), 10);
  // Without trimming, the name with blanks would be a different, missing file and give 0.
  EXPECT_EQ(os::getfilesize(p + "   "), 10);  // trailing blanks of the name ignored
  EXPECT_EQ(os::getfilesize(path("missing.bin")), 0);
  put(p, "");
  EXPECT_EQ(os::getfilesize(p), 0);
}

TEST_F(OsFiles, CloseWithDelete) {
  const std::string p = path("scratch.bin");
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, p, true));
  // The name is removed after the stream is closed.
  u.close(true);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_FALSE(u.is_open());
}

TEST(OsProcess, SleepZeroReturnsPromptly) {
  const auto t0 = std::chrono::steady_clock::now();
  os::sleepms(0);
  // A negative time must return at once like zero.
  os::sleepms(-5);
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 500.0);  // no whole-second sleep, with room for a loaded machine
}

TEST(OsProcess, SleepWaitsMillisecondsNotSeconds) {
  const auto t0 = std::chrono::steady_clock::now();
  os::sleepms(20);
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // sleep_for waits at least the time asked for, so the lower bound is exact; the upper one leaves
  // room for a busy machine.
  EXPECT_GE(ms, 20.0);
  EXPECT_LT(ms, 900.0);  // far below the one second of a whole-second sleep
}

TEST(OsProcess, WallClockIsWholeSecondsAndMonotonic) {
  // Starting from -1 shows that the call fills the argument as well as returning the value.
  double s = -1;
  const double a = os::wallclock(s);
  EXPECT_EQ(a, s);
  EXPECT_EQ(a, std::floor(a));
  EXPECT_GE(a, 0.0);
  // Only "not smaller" can be expected, since both readings usually fall in the same whole second.
  EXPECT_GE(os::wallclock(), a);
}

TEST(OsProcess, CpuTimeGrows) {
  double a = -1, b = -1;
  os::cputime(a);
  // volatile keeps the compiler from dropping the loop, which is there to use processor time.
  volatile double x = 0;
  for (int i = 0; i < 2000000; ++i) x = x + std::sqrt(double(i));
  os::cputime(b);
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);
}

// The first stop signal is kept and gives both signals their default action back, so that the
// second one would end the process; installing the handler again clears the flag.
TEST(OsProcess, StopSignalIsKept) {
  os::catchstopsignals();
  EXPECT_EQ(os::stopsignal(), 0);
  // raise returns only after the handler has run, so the flag can be read on the next line.
  std::raise(SIGTERM);
  EXPECT_EQ(os::stopsignal(), SIGTERM);
  for (const int sig : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
  }
  // The handler has put back the default actions, so without installing it again the SIGINT below
  // would end the test process.
  os::catchstopsignals();
  EXPECT_EQ(os::stopsignal(), 0);
  std::raise(SIGINT);
  EXPECT_EQ(os::stopsignal(), SIGINT);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// The cgroup limit is the least along the process's own cgroup and those above it, version 2
// ("max" is none) or the memory hierarchy of version 1 (its largest number is none), found
// through the mounts; a process outside any memory hierarchy has none.
TEST_F(OsFiles, CgroupMemoryLimit) {
  // Writes one limit file under the test folder, which stands for the root of the file system,
  // creating the folders above it.
  const auto limit = [&](const std::string& file, const std::string& value) {
    fs::create_directories(fs::path(path(file)).parent_path());
    put(path(file), value + "\n");
  };
  // The job's own cgroup is unlimited and its parent is limited to 2 GiB, so the result depends on
  // walking upwards.
  limit("cg2/batch/memory.max", "2147483648");
  limit("cg2/batch/job7/memory.max", "max");
  // This is 2^63 - 4096, above the 2^60 from which a value counts as none.
  limit("cg1/memory/slice/memory.limit_in_bytes", "9223372036854771712");
  limit("cg1/memory/slice/run/memory.limit_in_bytes", "1073741824");
  const std::string v2 = "30 23 0:26 / /cg2 rw,nosuid - cgroup2 cgroup2 rw\n";
  // Two hierarchies are mounted and only the second has the memory controller. Its extra field
  // "shared:12" shows that the type must be found by the dash and not by position.
  const std::string v1 =
      "33 32 0:30 / /cg1/cpu rw,relatime - cgroup cgroup rw,cpu\n"
      "36 32 0:33 / /cg1/memory rw,relatime shared:12 - cgroup cgroup rw,memory\n";
  const double inf = std::numeric_limits<double>::infinity();
  const std::string root = dir_.string();
  // job7 says "max", batch gives 2147483648 and the mount's own folder has no file, so the least
  // is the 2 GiB of batch.
  EXPECT_EQ(os::cgroupmemorylimit(v2, "0::/batch/job7\n", root), 2147483648.0);
  EXPECT_EQ(os::cgroupmemorylimit(v2, "0::/\n", root), inf);
  // The cpu mount is passed over. In the memory mount, run gives 1 GiB and slice above it none, so
  // 1 GiB stays.
  EXPECT_EQ(os::cgroupmemorylimit(v1, "5:cpu:/\n4:memory:/slice/run\n0::/\n", root), 1073741824.0);
  EXPECT_EQ(os::cgroupmemorylimit(v1, "4:memory:/slice\n", root), inf);
  // the mount of a namespace whose root is the cgroup itself
  const std::string ns = "30 23 0:26 /batch /cg2/batch rw - cgroup2 cgroup2 rw\n";
  // The mount shows /batch as its root, so that prefix is taken off the path and the walk goes
  // from cg2/batch/job7 to cg2/batch; leaving it on would look in cg2/batch/batch/job7.
  EXPECT_EQ(os::cgroupmemorylimit(ns, "0::/batch/job7\n", root), 2147483648.0);
  EXPECT_EQ(os::cgroupmemorylimit("", "", root), inf);
}

// The address-space limit, less what the process has mapped, bounds the memory it may take.
TEST(OsProcess, AddressSpaceLimitBoundsTheMemory) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  const os::MemoryLimit before = os::memorylimit();
  EXPECT_GT(before.bytes, 0);
  const long page = ::sysconf(_SC_PAGESIZE);
  std::ifstream statm("/proc/self/statm");
  double mapped = 0;
  statm >> mapped;
  // The limit is set 256 MiB above what is mapped now, which is enough for the test to go on
  // running under it.
  const double extra = 256.0 * 1024 * 1024;
  rlimit lower = old;
  lower.rlim_cur = static_cast<rlim_t>(mapped * page + extra);
  // When the process already runs under a tighter limit the test is skipped instead of raising it.
  if (old.rlim_cur != RLIM_INFINITY && lower.rlim_cur > old.rlim_cur) GTEST_SKIP();
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &lower), 0);
  const os::MemoryLimit m = os::memorylimit();
  // The old limit comes back before the results are judged, so a failed check cannot leave the
  // later tests short of memory.
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &old), 0);
  // Holds where physical memory and the cgroup each leave more than the 256 MiB.
  EXPECT_EQ(m.bound, os::MemoryBound::AddressSpace);
  EXPECT_LE(m.bytes, extra);
  // More may be mapped between the two readings, which lowers the result; half of the room is the
  // tolerance.
  EXPECT_GT(m.bytes, extra / 2);
}

TEST(OsConsole, WriteConsoleWritesOneLine) {
  ::testing::internal::CaptureStdout();
  os::writeconsole("Счёт 1");
  os::writeconsole("");
  // An empty text still gives its newline.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Счёт 1\n\n");
}

TEST_F(OsFiles, UniqueTextFilesGetNamesOfTheirOwn) {
  std::string a = path("plot_XXXXXX.dat"), b = a;
  os::Unit ua, ub;
  // The 4 is the length of ".dat", which lets the six X characters stand before the suffix.
  ASSERT_TRUE(ua.open_text_unique(a, 4));
  ASSERT_TRUE(ub.open_text_unique(b, 4));
  // Both calls began with the same template, so different names show that each file was newly
  // made.
  EXPECT_NE(a, b);
  for (const std::string& n : {a, b}) {
    EXPECT_EQ(n.size(), path("plot_XXXXXX.dat").size());
    EXPECT_TRUE(n.ends_with(".dat")) << n;
    EXPECT_EQ(n.find("XXXXXX"), std::string::npos) << n;
  }
  EXPECT_EQ(ua.name(), a);
  EXPECT_TRUE(ua.write_line("one"));
  EXPECT_TRUE(ua.close());
  EXPECT_EQ(bytes(a), (Bytes{'o', 'n', 'e', '\n'}));
  std::string bad = path("plot.dat");  // no XXXXXX before the suffix
  EXPECT_FALSE(ua.open_text_unique(bad, 4));
  // A failed call must leave the caller's template as it was.
  EXPECT_EQ(bad, path("plot.dat"));
  std::string nofolder = path("none/plot_XXXXXX.dat");
  // The template is good here, but its folder does not exist, so no file can be created.
  EXPECT_FALSE(ua.open_text_unique(nofolder, 4));
}

TEST(OsProcess, RunProgramPassesTheArgumentsAsTheyAre) {
  // The arguments reach the program unchanged: no shell splits or expands them.
  const std::string same[] = {"/bin/sh", "-c", "test \"$1\" = 'a b;$HOME*' && exit 3", "sh",
                              "a b;$HOME*"};
  EXPECT_EQ(os::runprogram(same).status, 3);
  EXPECT_EQ(os::runprogram(same).error, 0);
  const std::string ok[] = {"/bin/sh", "-c", "exit 0"};
  EXPECT_EQ(os::runprogram(ok).status, 0);
  // $$ is the shell's own process number, so it ends itself by the signal, giving 128 + 15 = 143.
  const std::string killed[] = {"/bin/sh", "-c", "kill -TERM $$"};
  EXPECT_EQ(os::runprogram(killed).status, 128 + SIGTERM);
  const std::string missing[] = {"/nonexistent/program", "x"};
  const os::RunResult r = os::runprogram(missing);
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_EQ(r.status, -1);
  // An empty list has no program to name and is refused before anything is started.
  EXPECT_NE(os::runprogram({}).error, 0);
}

// A started program runs on its own: in a session of its own, reading nothing, its output and
// errors in the file; it is found in PATH, and waited for afterwards.
TEST_F(OsFiles, StartProgramWithoutWaiting) {
  const std::string log = path("start.log");
  // cat would wait for ever on an open terminal; from /dev/null it ends at once. The short sleep
  // keeps the program alive while its session is looked up.
  const std::string prog[] = {"sh", "-c", "echo out; echo err >&2; cat; sleep 0.3; exit 5"};
  const os::StartResult r = os::startprogram(prog, log);
  ASSERT_EQ(r.error, 0);
  ASSERT_GT(r.pid, 0);
  // A session's number is the process number of its leader, so equality shows that the program
  // leads a new one.
  EXPECT_EQ(::getsid(r.pid), r.pid);
  // Waiting comes before reading the log, so both lines are surely in it.
  EXPECT_EQ(os::waitprogram(r.pid), 5);
  std::ifstream in(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "out\nerr\n");
  const std::string missing[] = {"no-such-program-of-ours"};
  EXPECT_EQ(os::startprogram(missing, log).error, ENOENT);
  // The log could be opened and only the start failed, so the error is not put down to the output
  // file.
  EXPECT_FALSE(os::startprogram(missing, log).output);
  // The log's folder does not exist, so the call fails before a program is started and marks the
  // output as the cause.
  const os::StartResult nolog = os::startprogram(prog, path("none/start.log"));
  EXPECT_EQ(nolog.error, ENOENT);
  EXPECT_TRUE(nolog.output);
  EXPECT_EQ(nolog.pid, -1);
}

}  // namespace

TEST(OsProcess, SplitCommandGroupsQuotedWords) {
  using V = std::vector<std::string>;
  // Quoted and bare pieces that touch form one word: "x y"z gives x yz. A double quote inside
  // apostrophes is an ordinary character, and '' gives an empty argument.
  EXPECT_EQ(os::splitCommand("  prog\t-i:a.k  \"x y\"z 'q \"r' '' "),
            (V{"prog", "-i:a.k", "x yz", "q \"r", ""}));
  EXPECT_EQ(os::splitCommand("prog 'open"), (V{"prog", "open"}));
  // Blanks alone give no words, not one empty word.
  EXPECT_EQ(os::splitCommand("   "), V{});
}
