// The error service in a serial run (it prints and stops at once) and the catalogue.
#include "core/base/acError.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/run/acMain.h"
#include "core/testing/hctest.h"
#include "ftools/atByteCode.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// A serial context with the test catalogue, the run's stop and the listing open on
// <folder>/case.lst.
struct Listed {
  // Declared before the context and therefore destroyed after it: the folder object outlives the
  // units that have files open in it.
  kvtest::TempDir dir;
  HcContext c;
  Listed() {
    hctest::setup(c);
    // The stop must be in place before a test raises an error, since listing() expects the line
    // which the finish writes last.
    c.fin.Stop = acSolverStop;
    EXPECT_EQ(acOpenUnit(c.units, kLuListing, dir.root() + "case.lst"), 1);
  }
  // The listing without its last line, which must be the elapsed time of the finish.
  Lines listing() const {
    Lines l = hctest::readlines(dir.path() / "case.lst");
    EXPECT_FALSE(l.empty());
    // EXPECT_FALSE records a failure but carries on, and back() on an empty vector is undefined,
    // hence the early return.
    if (l.empty()) return l;
    // The elapsed time differs from run to run, so it is matched by pattern and taken off; the
    // remaining lines can then be compared exactly.
    EXPECT_TRUE(std::regex_match(l.back(), std::regex(hctest::kElapsedLine))) << l.back();
    l.pop_back();
    return l;
  }
};

TEST(AcError, SerialPrintsAndStopsWith777) {
  struct Case {
    const char* name;
    const char* p1;
    const char* p2;
    const char* p3;
    Lines listing;
    Lines console;
  };
  // C1 is text 1 of the test catalogue and heads the message. The listing puts one blank before
  // the header and six before a part, the console none. A part made of blanks gives no line at
  // all, rather than an empty one.
  const Case cases[] = {
      {"three parts",
       "A",
       "B",
       "C",
       {" C1", "      A", "      B", "      C"},
       {"C1", "A", "B", "C"}},
      {"blank parts are left out",
       "A",
       "   ",
       "C",
       {" C1", "      A", "      C"},
       {"C1", "A", "C"}},
      {"trailing blanks dropped", "A  ", "B", " ", {" C1", "      A", "      B"}, {"C1", "A", "B"}},
  };
  for (const Case& k : cases) {
    // A new context and folder for every case, so neither the error state nor the listing of one
    // case reaches the next.
    Listed t;
    const hctest::Ended e = hctest::run([&] { acError(t.c, k.p1, k.p2, k.p3); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(t.listing(), k.listing) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

TEST(AcError, LineOfTheCompiledCase) {
  struct Case {
    const char* name;
    bool kidOpen;
    bool withLine;
    std::string text1;  // catalogue text 1
    std::string header;
  };
  const std::string long1(50, 'H');
  // The line number is added when it is asked for and the compiled case is open as well; the
  // second and third cases each lack one of the two. The number stands right-aligned in six
  // columns, so 12 has four blanks before it.
  const Case cases[] = {
      {"line 12", true, true, "C1", " C1 ,Line(KID)=    12"},
      {"not asked", true, false, "C1", " C1"},
      {"kid not open", false, true, "C1", " C1"},
      // A header longer than 42 characters keeps the line number after it.
      {"long header", true, true, long1, " " + long1 + " ,Line(KID)=    12"},
  };
  for (const Case& k : cases) {
    Listed t;
    // Replaces text 1 in this context, which lets the header have any length without another
    // catalogue.
    t.c.msg.Solver[1] = k.text1;
    if (k.kidOpen) {
      ASSERT_EQ(acOpenUnit(t.c.units, kLuKid, t.dir.write("case.kid", "[Main]\n")), 1);
    }
    // Set in every case, so where the header has no number the cause is the missing condition and
    // not a zero line.
    t.c.kid.LineNo = 12;
    const hctest::Ended e = hctest::run([&] { acError(t.c, "bad value", " ", " ", k.withLine); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(t.listing(), (Lines{k.header, "      bad value"})) << k.name;
  }
}

TEST(AcError, TextsAreCutAtCharacters) {
  Listed t;
  std::string part;
  for (int i = 0; i < 200; ++i) part += "Ж";  // two bytes each
  const hctest::Ended e = hctest::run([&] { acError(t.c, part, " ", " "); });
  ASSERT_EQ(e.console.size(), 2u);
  // The part is 200 letters of two bytes, 400 bytes in all. The cut at 320 bytes keeps 160 whole
  // letters.
  EXPECT_EQ(e.console[1], part.substr(0, 320));
}

TEST(AcCheckAlloc, NamesTheArray) {
  Listed ok;
  // Status 0 means the allocation worked: the call returns false and leaves both the error state
  // and the stop code untouched.
  EXPECT_FALSE(acCheckAlloc(ok.c, 0, "usF8"));
  EXPECT_FALSE(acIsError(ok.c.err));
  EXPECT_EQ(ok.c.err.StopCode, 0);

  Listed t;
  const hctest::Ended e = hctest::run([&] { acCheckAlloc(t.c, 12, "usF8   "); });
  EXPECT_EQ(e.code, 777);
  // A nonzero status ends the run. The header is followed by text 20 and the array's name without
  // its trailing blanks.
  EXPECT_EQ(e.console, (Lines{"C1", "C20", "usF8"}));
}

TEST(AcCheckErrors, SerialReturns) {
  Listed t;
  acCheckErrors(t.c);
  EXPECT_FALSE(acIsError(t.c.err));
}

TEST(AcPrintMessage, ListingAndConsole) {
  Listed t;
  const hctest::Ended e = hctest::run([&] { acPrintMessage(t.c, "Sweep 12 done"); });
  // INT_MIN is the code seen when the action returns without a stop; a message, unlike an error,
  // lets the run go on.
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_EQ(e.console, (Lines{"C143 : Sweep 12 done"}));
  // Closed first so that buffered lines are in the file. The file is read directly because
  // listing() would demand an elapsed-time line, and no finish has taken place.
  acCloseUnit(t.c.units, kLuListing);
  EXPECT_EQ(hctest::readlines(t.dir.path() / "case.lst"), (Lines{"C143 : Sweep 12 done"}));
}

TEST(AcReadMessages, SectionsAndDefaults) {
  kvtest::TempDir inst;
  struct Case {
    const char* name;
    const char* catalogue;
    std::string solver1, solver600, bytecode3, bytecode4;
  };
  const std::string def3 = ft::bcdefaulttexts()[3];
  const std::string def4 = ft::bcdefaulttexts()[4];
  // In the first case number 1 exists under [Compiler] but must not leak into the solver's texts,
  // which all read as missing. Byte-code texts that the catalogue lacks fall back to the built-in
  // defaults, number by number: 4 in the first case, 3 in the second.
  const Case cases[] = {
      {"no Solver section", "[Compiler]\n1# compiler\n[atByteCode]\n3# three\n", "?????", "?????",
       "three", def4},
      {"both sections", "[Solver]\n1# Ошибка\n600# last\n[atByteCode]\n4# four\n", "Ошибка", "last",
       def3, "four"},
  };
  for (const Case& k : cases) {
    inst.write("languages/message_xx.k", k.catalogue);
    HcContext c;
    c.tools.pathkvor = inst.root();
    c.tools.lang = "xx";
    acReadMessages(c);
    // Texts are indexed by their own number, 1 to 1000; element 0 makes the size 1001.
    ASSERT_EQ(c.msg.Solver.size(), 1001u) << k.name;
    EXPECT_EQ(acMsg(c.msg, 1), k.solver1) << k.name;
    EXPECT_EQ(acMsg(c.msg, 2), "?????") << k.name;
    EXPECT_EQ(acMsg(c.msg, 600), k.solver600) << k.name;
    EXPECT_EQ(c.msg.ByteCode[3], k.bytecode3) << k.name;
    EXPECT_EQ(c.msg.ByteCode[4], k.bytecode4) << k.name;
  }
}

// The solver's section holds 1000 texts: the last of the test catalogue is read, one beyond
// the section reads as a missing text.
TEST(AcReadMessages, ThousandSolverTexts) {
  HcContext c;
  hctest::setup(c);
  EXPECT_EQ(acMsg(c.msg, 999), "C999");
  EXPECT_EQ(acMsg(c.msg, 1000), "C1000");
  EXPECT_EQ(acMsg(c.msg, 1001), "?????");
}

TEST(AcReadMessages, MissingCatalogueStopsWith8) {
  kvtest::TempDir inst;
  HcContext c;
  c.tools.pathkvor = inst.root();
  const hctest::Ended e = hctest::run([&] { acReadMessages(c); });
  // Code 8 instead of 777, and a fixed English text: without a catalogue there are no numbered
  // messages to build an ordinary error from.
  EXPECT_EQ(e.code, 8);
  ASSERT_EQ(e.console.size(), 2u);
  EXPECT_EQ(e.console[0], "Error: Not found (or corrupt) MESSAGE.K");
  // rfind from position 0 compares the beginning alone, which leaves the language part of the file
  // name open.
  EXPECT_EQ(e.console[1].rfind("Looked for " + inst.root() + "languages/message_", 0), 0u)
      << e.console[1];
}

}  // namespace
