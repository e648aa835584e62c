/*
 * Exercises the numbered timers, the named profiler built on them and the profile report. A clock
 * set by hand replaces real time, so elapsed times are exact and can be compared for equality. A
 * profiler record of level L runs on timer slot L + 3, kept at index L + 2 of the slots array,
 * which the tests read to see which timer was started. The report tests write to a file in a
 * temporary folder, let the unit go out of scope and then compare the lines.
 */
#include "ftools/atTimer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace fs = std::filesystem;

namespace {

std::string numbered(const char* prefix, std::size_t i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// Timers driven by a clock the test sets by hand.
struct FakeTimers {
  // Time in seconds. The clock reads it at each call, so a test moves time on by assigning to it.
  double now = 0.0;
  ft::Timers t;
  FakeTimers() {
    // The lambda keeps the address of this object. A copied or moved FakeTimers would still read
    // the clock of the first one, so each test uses its own object in place.
    t.clock = [this] { return now; };
  }
};

// Slots run from 1 to 64. With the clock at 100, an elapsed time of 0 rather than 100 shows that
// an invalid slot is refused and not taken as one that was never started.
TEST(Timers, SlotsOutsideOneToSixtyFourDoNothing) {
  FakeTimers f;
  f.now = 100.0;
  for (int slot : {0, 65, -1, 1000}) {
    ft::timerstart(f.t, slot);
    EXPECT_EQ(ft::timerelapsed(f.t, slot), 0.0) << slot;
  }
  for (double s : f.t.slots) EXPECT_EQ(s, 0.0);
}

// Slots 1 and 64 are the two ends of the valid range. At 25 s they give 25 - 10 = 15 and 25 - 15 =
// 10, and reading one does not stop it.
TEST(Timers, SlotsAreIndependent) {
  FakeTimers f;
  f.now = 10.0;
  ft::timerstart(f.t, 1);
  f.now = 15.0;
  ft::timerstart(f.t, 64);
  f.now = 25.0;
  EXPECT_EQ(ft::timerelapsed(f.t, 1), 15.0);
  EXPECT_EQ(ft::timerelapsed(f.t, 64), 10.0);
  EXPECT_EQ(ft::timerelapsed(f.t, 2), 25.0);  // never started: counts from 0
  ft::timerstart(f.t, 1);                     // restart
  EXPECT_EQ(ft::timerelapsed(f.t, 1), 0.0);
}

TEST(Timers, TimerText) {
  // The text is hours, minutes and seconds, then milliseconds after the colon. 3723 s is 1 h, 2
  // min and 3 s, so "001.02.03:000"; the quarter second of 12.25 becomes "250".
  struct Case {
    double elapsed;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "000.00.00:000"},      {3723.0, "001.02.03:000"},  {59.0, "000.00.59:000"},
      {60.0, "000.01.00:000"},     {3599.0, "000.59.59:000"},  {3600.0, "001.00.00:000"},
      {360000.0, "100.00.00:000"}, {1.5, "000.00.01:500"},     {12.25, "000.00.12:250"},
      {0.5, "000.00.00:500"},      {86399.0, "023.59.59:000"},
  };
  for (const Case& c : cases) {
    FakeTimers f;
    // The start at 1000 proves that the difference is used and not the clock itself. The fractions
    // in the table are exact in binary, so s can be compared without a tolerance.
    f.now = 1000.0;
    ft::timerstart(f.t, 3);
    f.now += c.elapsed;
    double s = -1;
    EXPECT_EQ(ft::timertext(f.t, 3, s), c.text) << c.elapsed;
    EXPECT_EQ(s, c.elapsed);
  }
}

TEST(Timers, TimerTextOfAnInvalidSlotIsZero) {
  FakeTimers f;
  f.now = 5000.0;
  // The -1 must be overwritten: an invalid slot gives 0 seconds, not the 5000 on the clock.
  double s = -1;
  EXPECT_EQ(ft::timertext(f.t, 0, s), "000.00.00:000");
  EXPECT_EQ(s, 0.0);
}

// The intervals last 12 and 3 s, which gives a total of 15, a minimum of 3 and a maximum of 12.
// The 8 s between the stop and the second start are not counted. Names are kept filled with blanks
// to 64 bytes.
TEST(Profiler, AccumulatesIntervals) {
  FakeTimers f;
  f.now = 0.0;
  ft::profstart(f.t, "Solve", 1);
  f.now = 12.0;
  ft::profstop(f.t, "Solve");
  f.now = 20.0;
  ft::profstart(f.t, "Solve", 1);
  f.now = 23.0;
  ft::profstop(f.t, "Solve");
  ASSERT_EQ(f.t.prof.size(), 1u);
  const ft::ProfTimer& p = f.t.prof[0];
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.name.size(), 64u);
  EXPECT_EQ(p.name.substr(0, 6), "Solve ");
  EXPECT_EQ(p.calls, 2);
  EXPECT_EQ(p.total, 15.0);
  EXPECT_EQ(p.min, 3.0);
  EXPECT_EQ(p.max, 12.0);
  EXPECT_EQ(f.t.slots[3], 20.0);  // level 1 runs on slot 4
}

// The second start moves the start time from 1 to 2, so the stop at 7 adds one interval of 5 s.
// The level 3 of that call is ignored because the record already has level 1.
TEST(Profiler, NameMatchIgnoresCaseAndTheFirstLevelStays) {
  FakeTimers f;
  f.now = 1.0;
  ft::profstart(f.t, "Solve", 1);
  f.now = 2.0;
  ft::profstart(f.t, "SOLVE  ", 3);  // same record: restarts slot 4, not slot 6
  ASSERT_EQ(f.t.prof.size(), 1u);
  EXPECT_EQ(f.t.prof[0].level, 1);
  EXPECT_EQ(f.t.slots[3], 2.0);
  EXPECT_EQ(f.t.slots[5], 0.0);
  f.now = 7.0;
  ft::profstop(f.t, "solve");
  EXPECT_EQ(f.t.prof[0].calls, 1);
  EXPECT_EQ(f.t.prof[0].total, 5.0);
}

TEST(Profiler, UnknownStopAndUnstoppedTimerKeepTheirState) {
  FakeTimers f;
  ft::profstart(f.t, "Assemble", 2);
  f.now = 9.0;
  ft::profstop(f.t, "Other");
  ft::profstop(f.t, "Assembl");  // a prefix is another name
  ASSERT_EQ(f.t.prof.size(), 1u);
  const ft::ProfTimer& p = f.t.prof[0];
  EXPECT_EQ(p.calls, 0);
  EXPECT_EQ(p.total, 0.0);
  // These are the start values of a record. The minimum is huge and the maximum negative, so the
  // first finished interval replaces both.
  EXPECT_EQ(p.min, 1e20);
  EXPECT_EQ(p.max, -1.0);
}

// Besides the empty table, the zero in slot 4 at time 4 shows that no timer was started either.
TEST(Profiler, BlankNameIsIgnored) {
  FakeTimers f;
  f.now = 4.0;
  ft::profstart(f.t, "", 1);
  ft::profstart(f.t, "   ", 1);
  EXPECT_TRUE(f.t.prof.empty());
  EXPECT_EQ(f.t.slots[3], 0.0);
}

// The name has 70 bytes and the record keeps 64. The second start and the stop pass all 70 and
// must still find that one record.
TEST(Profiler, LongNameIsKnownByItsFirst64Bytes) {
  FakeTimers f;
  const std::string longname(70, 'x');
  ft::profstart(f.t, longname, 1);
  ft::profstart(f.t, longname, 1);
  f.now = 3.0;
  ft::profstop(f.t, longname);
  ASSERT_EQ(f.t.prof.size(), 1u);
  EXPECT_EQ(f.t.prof[0].name, std::string(64, 'x'));
  EXPECT_EQ(f.t.prof[0].calls, 1);
  EXPECT_EQ(f.t.prof[0].total, 3.0);
}

TEST(Profiler, FullTableIgnoresNewNamesAndKeepsTheRest) {
  FakeTimers f;
  for (std::size_t i = 0; i < ft::Timers::kProfMax; ++i) ft::profstart(f.t, numbered("T", i), 2);
  ASSERT_EQ(f.t.prof.size(), ft::Timers::kProfMax);
  // A copy of the whole state, so that the refused start can be compared over all slots at once.
  const ft::Timers before = f.t;
  f.now = 50.0;
  ft::profstart(f.t, "OneTooMany", 7);
  EXPECT_EQ(f.t.prof.size(), ft::Timers::kProfMax);
  EXPECT_EQ(f.t.slots, before.slots);  // slot 10 not started
  ft::profstop(f.t, "OneTooMany");
  for (const ft::ProfTimer& p : f.t.prof) EXPECT_EQ(p.calls, 0);
  // Known names still work.
  ft::profstart(f.t, "t7", 2);
  f.now = 52.0;
  ft::profstop(f.t, "T7");
  // Records stay in the order of their first start, so T7 is at index 7. It ran from 50 to 52.
  EXPECT_EQ(f.t.prof[7].calls, 1);
  EXPECT_EQ(f.t.prof[7].total, 2.0);
}

class ProfReport : public ::testing::Test {
 protected:
  std::vector<std::string> lines() const {
    std::ifstream in(file_);
    std::vector<std::string> v;
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
  }
  kvtest::TempDir dir_;
  // Members are built in the order they are declared, so dir_ has to stand before this path that
  // is made from it.
  fs::path file_ = dir_.path() / "prof.txt";
};

// The 15 s of Solve are 15 % of the 100 s passed in, and its shortest and longest calls are
// printed in milliseconds. Assemble was never stopped, so its start values come through: 1e20 s
// prints as 0.10000E+24 ms and -1 s as -1000.
TEST_F(ProfReport, ExactLines) {
  FakeTimers f;
  ft::profstart(f.t, "Solve", 1);
  f.now = 1.0;
  ft::profstart(f.t, "Assemble", 2);  // never stopped
  f.now = 12.0;
  ft::profstop(f.t, "Solve");
  f.now = 20.0;
  ft::profstart(f.t, "Solve", 1);
  f.now = 23.0;
  ft::profstop(f.t, "Solve");
  {
    // The block ends the life of the unit before lines() opens the same file.
    os::Unit u;
    ASSERT_TRUE(os::opennewtext(u, file_.string()));
    ft::profreport(f.t, u, 100.0, 7, "BiCGStab");
  }
  const std::vector<std::string> want = {
      "",
      "======== ПРОФИЛИРОВАНИЕ ===========================",
      " LES По умолчанию.......................=BiCGStab                        ",
      " Число итераций........................=         7",
      " Время итерационного процесса..........=     100.0     сек",
      "",
      "--- Уровень --- Число вызовов --- Время, Cек --- Мин. время, мСек ---  Макс. время,мСек --- "
      "Имя подпрограммы ---",
      " |..->         1            2     15.000         3000.0         12000.     Solve",
      " |....->         2            0     0.0000        0.10000E+24    -1000.0     Assemble",
      "",
      " --- Время, % --- Имя подпрограммы ---",
      " |..->     15.000     Solve",
      " |....->     0.0000     Assemble",
  };
  EXPECT_EQ(lines(), want);
}

// The prefix is a bar, two dots for each level and an arrow. Level 6 needs 1 + 12 + 2 = 15
// characters and fits; level 7 would need 17 and loses the arrow head; from level 8 on only the
// bar and 15 dots are left.
TEST_F(ProfReport, TreePrefixGrowsWithTheLevelAndIsCutAt16) {
  FakeTimers f;
  for (int level : {0, 1, 3, 6, 7, 8, 20}) ft::profstart(f.t, numbered("L", level), level);
  {
    os::Unit u;
    ASSERT_TRUE(os::opennewtext(u, file_.string()));
    ft::profreport(f.t, u, 10.0, 0, "");
  }
  const std::vector<std::string> v = lines();
  // Seven lines of heading, seven records, a blank line with the second heading, and seven shares.
  // The shares therefore start at index 16.
  ASSERT_EQ(v.size(), 7u + 7u + 2u + 7u);
  const char* prefixes[] = {"|->",
                            "|..->",
                            "|......->",
                            "|............->",
                            "|..............-",
                            "|...............",
                            "|..............."};
  for (int i = 0; i < 7; ++i) {
    const std::string& share = v[16 + i];
    EXPECT_EQ(share.substr(0, 1 + std::string(prefixes[i]).size() + 1),
              std::string(" ") + prefixes[i] + " ")
        << share;
  }
}

// An empty table must leave the file at 0 bytes, without even the heading.
TEST_F(ProfReport, NothingWithAnEmptyTableOrAClosedUnit) {
  {
    FakeTimers f;
    os::Unit u;
    ASSERT_TRUE(os::opennewtext(u, file_.string()));
    ft::profreport(f.t, u, 100.0, 7, "BiCGStab");
  }
  EXPECT_EQ(fs::file_size(file_), 0u);
  FakeTimers f;
  ft::profstart(f.t, "Solve", 1);
  os::Unit closed;
  ft::profreport(f.t, closed, 100.0, 7, "BiCGStab");  // must not fail
}

}  // namespace
