// multistart run as a program: three programs meeting at the barrier, the input it refuses, 48
// commands, the splitting of command lines and the starts that fail.
#include "utility/multistart/multistart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

const std::string kProg = KV_KVBARRIERPROG;
const std::string kBanner = " Kvor7qt: MultiRun Starter. Version 2.01\n";
// The lines of a run that gets as far as the barrier file, with "/" as delimiter. The test under
// the Windows rules spells out its own.
const std::string kCreated =
    " >Create mutex KVOR7QT_MUTEX_BARRIER.\n >Create Event KVOR7QT_EVENT_IN.\n"
    " >Create Event KVOR7QT_EVENT_OUT.\n >Create file exchange/barrier.dat.\n";
const std::string kFreed = " *Free mutex and events.\n";

// multistart in the folder with the test program's folder first in PATH; KVOROS as given.
tooltest::Run multistart(const kvtest::TempDir& t, const std::string& input,
                         const std::string& kvoros = "") {
  kvbarrier::unlinkall();  // objects a broken earlier run may have left
  // An empty input stands for no multistart.in at all, not for an empty file.
  if (!input.empty()) t.write("multistart.in", input);
  std::string path;
  if (!os::rawgetenv("PATH", path)) path = "/usr/bin:/bin";
  return tooltest::run("multistart", t.path(), {}, kvoros,
                       {"PATH=" + fs::path(kProg).parent_path().string() + ":" + path});
}

std::string started(const std::string& command) {
  return " >Start Process: \"" + command + "\"\n";
}

// i counts from 1, as the log names do. The path is built with "/", so it does not fit a run under
// the Windows rules.
std::string log(const kvtest::TempDir& t, int i) {
  return kvtest::bytesOf(t.str() + "/exchange/run_" + std::to_string(i) + ".log");
}

// The names of the objects are gone.
void expectReleased() {
  // Cleared so that the ENOENT checked below can only come from this sem_open.
  errno = 0;
  EXPECT_EQ(::sem_open(kvbarrier::kMutexName, 0), SEM_FAILED);
  EXPECT_EQ(errno, ENOENT);
  for (const char* name : {kvbarrier::kEventInName, kvbarrier::kEventOutName}) {
    EXPECT_LT(::shm_open(name, O_RDWR, 0), 0) << name;
    EXPECT_EQ(errno, ENOENT) << name;
  }
}

// The three lines use double quotes, apostrophes, and a leading blank with text after the closing
// quote; all must give the same command.
TEST(Multistart, ThreeProgramsMeetAtTheBarrierAndAreWaitedFor) {
  kvtest::TempDir t;
  // The folder exists before the run: a file unknown to multistart must survive, while an old
  // barrier.dat must be replaced.
  t.write("exchange/keep.txt", "other file\n");
  t.write("exchange/barrier.dat", "an earlier one\n");
  const std::string cmd = kProg + " barrier";
  const tooltest::Run r =
      multistart(t, "3\n\"" + cmd + "\"\n'" + cmd + "'\n \"" + cmd + "\" ! the third\n");
  EXPECT_EQ(r.out, kBanner + kCreated + started(cmd) + started(cmd) + started(cmd) + kFreed);
  EXPECT_EQ(r.status, 0);
  // A set, because the order of arrival is open. It still demands the three different counts, and
  // "passed with 3" in each shows that nobody went on before the last one arrived.
  std::set<std::string> logs;
  for (int i = 1; i <= 3; ++i) logs.insert(log(t, i));
  EXPECT_EQ(logs, (std::set<std::string>{"arrived 1 of 3\npassed with 3\n",
                                         "arrived 2 of 3\npassed with 3\n",
                                         "arrived 3 of 3\npassed with 3\n"}));
  EXPECT_EQ(kvtest::bytesOf(t.str() + "/exchange/barrier.dat"), "   3\n   0\n   0\n");
  EXPECT_EQ(kvtest::bytesOf(t.str() + "/exchange/keep.txt"), "other file\n");
  expectReleased();
}

// The inputs are a missing file, numbers just outside 1..48, a word for the number, one command
// too few and a blank line.
TEST(Multistart, RefusesABadInputFile) {
  const char* const inputs[] = {"",  // no multistart.in
                                "0\ntrue\n", "49\ntrue\n", "x\ntrue\n", "2\ntrue\n", "\n"};
  for (const char* input : inputs) {
    kvtest::TempDir t;
    const tooltest::Run r = multistart(t, input);
    EXPECT_EQ(r.out, kBanner + " Error reading file multistart.in\n") << input;
    EXPECT_EQ(r.status, 1) << input;
    // The input is checked before anything is created, so a refused run leaves no folder.
    EXPECT_FALSE(fs::exists(t.path() / "exchange")) << input;
  }
}

// The largest number accepted; RefusesABadInputFile has 49 as the first one refused.
TEST(Multistart, FortyEightCommands) {
  kvtest::TempDir t;
  std::string input = "48\n", console = kBanner + kCreated;
  for (int i = 0; i < 48; ++i) {
    input += "true\n";
    console += started("true");
  }
  const tooltest::Run r = multistart(t, input);
  EXPECT_EQ(r.out, console + kFreed);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(t.path() / "exchange/run_48.log"));
  expectReleased();
}

// On a POSIX system the backslash is an ordinary character, so the logs lie beside the exchange
// folder in files named "exchange\run_1.log" and "exchange\run_2.log". The two blanks before c
// must not produce an empty argument.
TEST(Multistart, CommandLinesAsArgumentLists) {
  kvtest::TempDir t;
  // unquoted, the command ends at its first blank; quoted, apostrophes group its words
  const tooltest::Run r =
      multistart(t, "2\nkvbarrierprog one two\n\"kvbarrierprog 'a b'  c\"\n", "win");
  EXPECT_EQ(r.out, kBanner +
                       " >Create mutex KVOR7QT_MUTEX_BARRIER.\n >Create Event KVOR7QT_EVENT_IN.\n"
                       " >Create Event KVOR7QT_EVENT_OUT.\n >Create file exchange\\barrier.dat.\n" +
                       started("kvbarrierprog") + started("kvbarrierprog 'a b'  c") + kFreed);
  EXPECT_EQ(r.status, 0);
  // under the Windows rules the names take "\"
  EXPECT_EQ(kvtest::bytesOf(t.str() + "/exchange\\run_1.log"), "args:\n");
  EXPECT_EQ(kvtest::bytesOf(t.str() + "/exchange\\run_2.log"), "args: [a b] [c]\n");
}

TEST(Multistart, AFailedStartEndsTheRunAfterWaitingForTheStarted) {
  kvtest::TempDir t;
  const std::string first = kProg + " first";
  // The second command does not exist, so the third must not be started and must leave no log.
  const tooltest::Run r = multistart(t, "3\n\"" + first + "\"\nnosuch\ntrue\n");
  EXPECT_EQ(r.out, kBanner + kCreated + started(first) +
                       " Error: Program or batch file not found:  nosuch\n" + kFreed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(log(t, 1), "args: [first]\n");  // it had ended when multistart did
  EXPECT_FALSE(fs::exists(t.path() / "exchange/run_3.log"));
  expectReleased();

  struct Case {
    std::string command, error;
  };
  // Each case reaches another branch of starterror: a file used as a folder gives ENOTDIR, a
  // folder named as the program and a file without execute permission both give EACCES and are
  // told apart by stat, and a missing folder gives ENOENT.
  const Case cases[] = {
      {"./multistart.in/prog", "Bad path"},
      {"./exchange", "Bad path"},
      {"./multistart.in", "running program"},
      {"/no/such/folder/prog", "Program or batch file not found"},
  };
  for (const Case& c : cases) {
    kvtest::TempDir f;
    // The quotes are needed because a slash would end an unquoted item.
    const tooltest::Run s = multistart(f, "1\n\"" + c.command + "\"\n");
    EXPECT_EQ(s.out, kBanner + kCreated + " Error: " + c.error + ":  " + c.command + "\n" + kFreed)
        << c.command;
    EXPECT_EQ(s.status, 1) << c.command;
  }
}

// A plain file named exchange makes recreatedirzz fail. The objects exist by then, so they must
// still be released, and neither the line for the barrier file nor a start may appear.
TEST(Multistart, NoProgramWithoutTheBarrierFile) {
  kvtest::TempDir t;
  t.write("exchange", "a file where the folder should be");
  const tooltest::Run r = multistart(t, "1\ntrue\n");
  EXPECT_EQ(r.out, kBanner +
                       " >Create mutex KVOR7QT_MUTEX_BARRIER.\n >Create Event KVOR7QT_EVENT_IN.\n"
                       " >Create Event KVOR7QT_EVENT_OUT.\n" +
                       kFreed);
  EXPECT_EQ(r.status, 1);
  expectReleased();
}

}  // namespace
