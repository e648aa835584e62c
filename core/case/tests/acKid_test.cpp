// The compiled-case reader in a serial run: line splitting, conversions, section search, the key
// accessors and their errors (test catalogue: text N reads "C<N>").
#include "core/case/acKid.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// Concatenates whole strings, so a character of several bytes stays intact: "Ж" taken 256 times is
// 256 characters in 512 bytes.
std::string repeated(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The values 1..n separated by commas.
std::string values(int n) {
  // Starting from "1" avoids a leading comma, so n values give exactly n fields: values(32) has 31
  // commas.
  std::string s = "1";
  for (int i = 2; i <= n; ++i) {
    s += ',';
    s += std::to_string(i);
  }
  return s;
}

// Field numbers run from 1 to FieldCount inclusive, so the texts can be compared with a plain
// list.
Lines fields(const KidLine& k) {
  Lines f;
  for (int n = 1; n <= k.FieldCount; ++n) f.emplace_back(acKidField(k, n));
  return f;
}

TEST(AcKidSplitLine, FieldsQuotesAndLimits) {
  // The prefix NAMESTART,0," has 13 characters, so with 256 letters and the closing quote the line
  // has 270. That length is accepted; the case with one more "x", 271, is TooLong.
  const std::string name256 = "NAMESTART,0,\"" + std::string(256, 'a') + "\"";
  // Also 270 characters but 526 bytes in UTF-8. Its acceptance shows that the length limit counts
  // characters, not bytes.
  const std::string cyr256 = "NAMESTART,0,\"" + repeated("Ж", 256) + "\"";
  struct Case {
    std::string line;
    KidSplit split;
    // Left empty for a line that splits, it means the texts are not compared in the loop; the
    // 32-value line uses this and is checked after the loop.
    Lines fields;
  };
  // Blanks around the whole line are dropped, but a blank after a comma belongs to its field, as
  // in " 2". A comma inside quotes does not split. After a closing quote the rest is kept, quote
  // included, while a lone quote in the middle of a field still counts as open.
  const Case cases[] = {
      {"KEY,0,\"A, B\"", KidSplit::Fields, {"KEY", "0", "A, B"}},
      {"  KEY,1, 2  ", KidSplit::Fields, {"KEY", "1", " 2"}},
      {"KEY,,", KidSplit::Fields, {"KEY", "", ""}},
      {"KEY,0,\"\"", KidSplit::Fields, {"KEY", "0", ""}},
      {"KEY,0,\"abc\"def", KidSplit::Fields, {"KEY", "0", "abc\"def"}},
      {" c#9.81                          ", KidSplit::Fields, {"c#9.81"}},
      {"KEY,0,\"abc", KidSplit::OpenQuote, {}},
      {"KEY,0,ab\"c", KidSplit::OpenQuote, {}},
      {"   ", KidSplit::Blank, {}},
      {"", KidSplit::Blank, {}},
      {values(32), KidSplit::Fields, Lines{}},
      {values(33), KidSplit::TooManyFields, {}},
      {values(40), KidSplit::TooManyFields, {}},
      {name256, KidSplit::Fields, {"NAMESTART", "0", std::string(256, 'a')}},
      {cyr256, KidSplit::Fields, {"NAMESTART", "0", repeated("Ж", 256)}},
      {name256 + "x", KidSplit::TooLong, {}},
  };
  for (const Case& k : cases) {
    KidLine line;
    EXPECT_EQ(acKidSplitLine(line, k.line), k.split) << k.line;
    if (k.split != KidSplit::Fields) {
      // A refused or blank line must show no fields, so that a caller cannot pick up a half-split
      // line.
      EXPECT_EQ(line.FieldCount, 0) << k.line;
    } else if (!k.fields.empty()) {
      EXPECT_EQ(fields(line), k.fields) << k.line;
    }
  }
  KidLine line;
  ASSERT_EQ(acKidSplitLine(line, values(32)), KidSplit::Fields);
  EXPECT_EQ(line.FieldCount, 32);
  EXPECT_EQ(acKidField(line, 32), "32");
  // Field numbers outside 1..FieldCount read as empty text and not as an error; the conversions
  // rely on this when a line is too short.
  EXPECT_EQ(acKidField(line, 0), "");
  EXPECT_EQ(acKidField(line, 33), "");
}

// The point rule adds a decimal point to a number that has none: before the exponent if there is
// one, else after the last character that is not blank. It does not check the text, so "abc"
// becomes "abc." and is refused later by the conversion.
TEST(AcKidConvert, PointRuleAndWholeFields) {
  EXPECT_EQ(acKidPointRule("100"), "100.");
  EXPECT_EQ(acKidPointRule("1e5"), "1.e5");
  EXPECT_EQ(acKidPointRule("1E5"), "1.E5");
  EXPECT_EQ(acKidPointRule(" 2 "), " 2. ");
  EXPECT_EQ(acKidPointRule("2.5e3"), "2.5e3");
  EXPECT_EQ(acKidPointRule("abc"), "abc.");

  struct Real {
    const char* text;
    bool ok;
    float v;
  };
  const Real reals[] = {
      {"2", true, 2.0f},
      {"1e3", true, 1000.0f},
      {"-0.5", true, -0.5f},
      {"1.234567E+06", true, 1.234567e6f},
      {"1.23456789012E-05", true, 1.23456789012e-5f},
      {"abc", false, 0.0f},
      {"1.5x", false, 0.0f},
  };
  for (const Real& k : reals) {
    // The start value 99 shows that a failed conversion writes 0 and does not leave the old value
    // in place.
    float v = 99.0f;
    EXPECT_EQ(acKidReadReal(acKidPointRule(k.text), v), k.ok) << k.text;
    EXPECT_EQ(v, k.v) << k.text;
  }
  double d = 0;
  EXPECT_TRUE(acKidReadReal8(acKidPointRule("1.23456789012E-05"), d));
  // Equality with the double literal holds only if the text is converted at full width; a detour
  // through a 32-bit real would lose the last digits.
  EXPECT_EQ(d, 1.23456789012e-5);
  EXPECT_TRUE(acKidReadReal8(acKidPointRule("7"), d));
  EXPECT_EQ(d, 7.0);

  std::int32_t i = 0;
  EXPECT_TRUE(acKidReadInt(" 42", i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(acKidReadInt("-7", i));
  EXPECT_EQ(i, -7);
  // Fourteen digits do not fit in 32 bits: overflow is a failed read, not a wrapped value.
  EXPECT_FALSE(acKidReadInt("12345678901234", i));
  EXPECT_FALSE(acKidReadInt("4.5", i));
  EXPECT_FALSE(acKidReadInt("", i));
  // The last good read left -7, so the 0 here comes from the failed reads.
  EXPECT_EQ(i, 0);

  bool l = false;
  EXPECT_TRUE(acKidReadLogical("T", l));
  EXPECT_TRUE(l);
  EXPECT_TRUE(acKidReadLogical(".FALSE.", l));
  EXPECT_FALSE(l);
  EXPECT_FALSE(acKidReadLogical("x", l));
}

// A serial context with the test catalogue and the .kid text open on unit 2.
struct Reader {
  // Declared before the context, so it is destroyed after it: the directory object outlives the
  // context that has its file open.
  kvtest::TempDir dir;
  HcContext c;
  explicit Reader(const std::string& kid) {
    hctest::setup(c);
    acKidOpen(c, dir.write("case.kid", kid));
  }
};

// The console of a serial stop: the error header (with the .kid line when given) and parts.
Lines stop(int line, const Lines& parts) {
  std::string header = "C1";
  if (line > 0) {
    const std::string n = std::to_string(line);
    header += " ,Line(KID)= ";
    header.append(5 - n.size(), ' ');
    header += n;
  }
  Lines out = {header};
  out.insert(out.end(), parts.begin(), parts.end());
  return out;
}

TEST(AcKidFindSection, HeaderLines) {
  Reader r("[Solver]\nA,0,1\n[Main] x\nB,0,2\n");
  acKidFindSection(r.c, "MAIN");
  EXPECT_TRUE(r.c.kid.SectionOpen);
  // LineNo is the line of the header itself, counted from the top of the file. Text after the
  // closing bracket does not spoil the header.
  EXPECT_EQ(r.c.kid.LineNo, 3);
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_EQ(acKidFieldText(r.c, 1), "B");
  // The end of the file ends the section just as a next header does.
  EXPECT_FALSE(acKidNextLine(r.c));
  // Sections are found again in any order.
  acKidFindSection(r.c, "solver");
  // [Solver] lies before the section just read, so the search cannot simply go on forward from the
  // current line.
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_EQ(acKidFieldText(r.c, 1), "A");
  EXPECT_EQ(r.c.kid.LineNo, 2);
}

// A missing section: 22 and 23 around its name, lower-cased once a header was compared; no
// line number. A blank after "[" or before it makes no header.
TEST(AcKidFindSection, MissingSectionIsMessage22) {
  struct Case {
    const char* kid;
    Lines console;
  };
  const Case cases[] = {
      {"[ Main]\n [Main]\n", {"C1", "C22", "main", "C23"}},
      {"A,0,1\n", {"C1", "C22", "MAIN", "C23"}},
  };
  for (const Case& k : cases) {
    Reader r(k.kid);
    const hctest::Ended e = hctest::run([&] { acKidFindSection(r.c, "MAIN"); });
    EXPECT_EQ(e.code, 777) << k.kid;
    EXPECT_EQ(e.console, k.console) << k.kid;
  }
}

// A blank line ends the caller's loop and the next call reads on; the next header ends the
// section, and nothing is read after it until the next search.
TEST(AcKidNextLine, BlankLineAndNextHeader) {
  Reader r("[Main]\nA,0,1\n\nB,0,2\n[Next]\nC,0,3\n");
  acKidFindSection(r.c, "Main");
  Lines seen;
  // Two passes are needed because the blank line makes the reader return false once: the first
  // pass collects A, the second starts after the blank line, collects B and stops at [Next].
  for (int pass = 0; pass < 2; ++pass)
    while (acKidNextLine(r.c)) seen.push_back(acKidFieldText(r.c, 1));
  EXPECT_EQ(seen, (Lines{"A", "B"}));
  EXPECT_FALSE(r.c.kid.SectionOpen);
  EXPECT_FALSE(acKidNextLine(r.c));
  // The fields of the last line read, B, must not remain visible once the section has ended.
  EXPECT_EQ(acKidFieldCount(r.c), 0);
}

// The longest line in characters passes the reader's byte limit whole, even in characters of
// four bytes.
TEST(AcKidNextLine, LongestLineOfWideCharacters) {
  std::string wide;
  // With the five characters A,0," and the closing quote the line has 270 characters, the longest
  // accepted, yet it takes 1062 bytes.
  for (int i = 0; i < 264; ++i) wide += "\U0001F600";
  Reader r("[Main]\nA,0,\"" + wide + "\"\n");
  acKidFindSection(r.c, "Main");
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidFieldText(r.c, 3) == wide);
  EXPECT_FALSE(acIsError(r.c.err));
}

// Lines the reader refuses, values that do not read and indexes outside the bounds: each an
// error with the .kid line number, the serial run stopping at once.
TEST(AcKidErrors, WithTheLineNumber) {
  std::int32_t i = 0;
  float x = 0;
  std::array<std::int32_t, 3> a{};
  std::int32_t index = 0;
  struct Case {
    const char* name;
    std::string line;
    // Left empty when the line itself is refused: the error then comes from acKidNextLine and
    // there is nothing to convert.
    std::function<void(HcContext&)> read;
    Lines console;
  };
  const std::string longLine = "VARTITLE,0,\"" + std::string(300, 'x') + "\"";
  // A file of one endless line (no line end for 4 MB) is held only to the reader's limit.
  const std::string endless = "VARTITLE,0,\"" + std::string(4 << 20, 'x');
  // Lengths are checked before quotes: the endless line has no closing quote, yet gives 400 and
  // not 402. Messages about a line quote its first 32 characters. A real is reported after the
  // point rule, so "abc" shows as "abc." and a blank as ".", while an integer shows as written.
  // "ITEM,3" is refused for n = 2 although the array has three elements, so the bound is the
  // argument and not the array's size.
  const Case cases[] = {
      {"too long", longLine, {}, stop(2, {"C400", longLine.substr(0, 32)})},
      {"endless", endless, {}, stop(2, {"C400", endless.substr(0, 32)})},
      {"40 fields", values(40), {}, stop(2, {"C401", values(40).substr(0, 32)})},
      {"open quote", "KEY,0,\"abc", {}, stop(2, {"C402", "KEY,0,\"abc"})},
      {"real", "X,0,abc", [&](HcContext& c) { acKidGetReal(c, "X", x); },
       stop(2, {"C24 REAL(4):", "abc."})},
      {"real8", "X,0,1.5q", [&](HcContext& c) { acKidFieldReal8(c, 3); },
       stop(2, {"C24 REAL(8):", "1.5q"})},
      {"integer", "X,0,1.5", [&](HcContext& c) { acKidGetInt(c, "X", i); },
       stop(2, {"C24 Integer:", "1.5"})},
      {"logical", "X,0,yes", [&](HcContext& c) { acKidFieldLogical(c, 3); },
       stop(2, {"C24 Logical:", "yes"})},
      {"blank", "X,0,", [&](HcContext& c) { acKidGetReal(c, "X", x); },
       stop(2, {"C24 REAL(4):", "."})},
      {"field 4 of 3", "X,0,1", [&](HcContext& c) { acKidFieldInt(c, 4); },
       stop(2, {"C24 Integer:"})},
      {"index 0", "ITEM,0,5", [&](HcContext& c) { acKidGetIntItem(c, "ITEM", a, 3); },
       stop(2, {"C25", "ITEM"})},
      {"index above n", "ITEM,3,5", [&](HcContext& c) { acKidGetIntItem(c, "ITEM", a, 2); },
       stop(2, {"C25", "ITEM"})},
      {"index not a number", "ITEM,x,5", [&](HcContext& c) { acKidGetIntItem(c, "ITEM", a, 3); },
       stop(2, {"C24 Integer:", "x"})},
      {"below the lower bound", "ITEM,1,5",
       [&](HcContext& c) { acKidGetIntAllocItem(c, "ITEM", a, 2); }, stop(2, {"C25", "ITEM"})},
      {"indexed 0", "ITEM,0,5", [&](HcContext& c) { acKidGetIndexedInt(c, "ITEM", index, i); },
       stop(2, {"C26", "ITEM"})},
  };
  for (const Case& k : cases) {
    Reader r("[Main]\n" + k.line + "\n");
    // The readers share this array by reference; clearing it keeps a wrong store in one case from
    // failing the cases after it.
    a = {};
    acKidFindSection(r.c, "MAIN");
    const hctest::Ended e = hctest::run([&] {
      if (acKidNextLine(r.c) && k.read) k.read(r.c);
    });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
    // An index is checked before anything is stored, so a refused line leaves the array untouched.
    EXPECT_EQ(a, (std::array<std::int32_t, 3>{})) << k.name;
  }
}

// The accessors take lines of exactly three fields whose first is the key (letter case and
// trailing blanks ignored) and store at the index of their family.
TEST(AcKidGet, KeysAndIndexedFamilies) {
  Reader r(
      "[Main]\n"
      "nx,0,12,4\n"
      "NX ,7,12\n"
      "TITLE,0,\"Жидкость, вода\"\n"
      "ITEM,2,-3\n"
      "ITEM,4,9\n"
      "SHORT,3,40000\n");
  acKidFindSection(r.c, "Main");
  std::int32_t nx = -1;
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_FALSE(acKidGetInt(r.c, "NX", nx));  // four fields
  // A line that does not match leaves the target as it was, unlike a failed conversion, which
  // clears it.
  EXPECT_EQ(nx, -1);
  ASSERT_TRUE(acKidNextLine(r.c));
  // Asking for a key does not use up the line, so a caller can try several keys in turn on the
  // same one.
  EXPECT_FALSE(acKidGetInt(r.c, "NY", nx));
  EXPECT_TRUE(acKidGetInt(r.c, "nx", nx));  // any index
  EXPECT_EQ(nx, 12);

  ASSERT_TRUE(acKidNextLine(r.c));
  std::string title;
  // The width counts characters: the first 8 letters are 16 bytes. A width of 0, as in the next
  // call, means no cut.
  EXPECT_TRUE(acKidGetChar(r.c, "TITLE", title, 8));
  EXPECT_EQ(title, "Жидкость");
  EXPECT_TRUE(acKidGetChar(r.c, "TITLE", title, 0));
  EXPECT_EQ(title, "Жидкость, вода");

  std::array<std::int32_t, 4> item{};
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetIntItem(r.c, "ITEM", item, 4));
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetIntAllocItem(r.c, "ITEM", item, 1));
  // Family indexes start at 1, so index 2 goes to item[1]. With a lower bound the slot is index
  // minus bound: 4 - 1 = 3.
  EXPECT_EQ(item, (std::array<std::int32_t, 4>{0, -3, 0, 9}));

  std::array<std::int16_t, 2> shorts{};
  ASSERT_TRUE(acKidNextLine(r.c));
  const hctest::Ended e =
      hctest::run([&] { acKidGetInt2AllocItem(r.c, "SHORT", shorts, 2); });  // 40000
  EXPECT_EQ(e.console, stop(7, {"C24 Integer:", "40000"}));
}

TEST(AcKidGet, IndexedReturnsIndexAndValue) {
  Reader r("[Main]\nR8,-2,2.5e-1\nFLAGS,2,F\nNAMES,3,\"ab\"\nSHORT,3,-5\n");
  acKidFindSection(r.c, "Main");
  std::int32_t index = 0;
  double v = 0;
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetIndexedReal8(r.c, "R8", index, v));
  // The index is handed back and not used as a position, so a negative one is accepted here.
  EXPECT_EQ(index, -2);
  EXPECT_EQ(v, 0.25);
  std::array<bool, 2> flags = {true, true};
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetLogicalItem(r.c, "FLAGS", flags, 2));
  EXPECT_EQ(flags, (std::array<bool, 2>{true, false}));
  std::array<std::string, 3> names;
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetCharAllocItem(r.c, "NAMES", names, 1, 1));
  // Index 3 with lower bound 1 is slot 2, and the width of 1 cuts "ab" to "a".
  EXPECT_EQ(names[2], "a");
  std::array<std::int16_t, 2> shorts{};
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acKidGetInt2AllocItem(r.c, "SHORT", shorts, 2));
  // With lower bound 2, index 3 is slot 1.
  EXPECT_EQ(shorts, (std::array<std::int16_t, 2>{0, -5}));
}

// The keys of a casefile table, each through the accessor of its type and width.
TEST(AcKidGet, FieldOfAKeyTable) {
  Reader r("[MAIN]\nVARTITLE,0,\"" + std::string(200, 't') +
           "\"\nISSTEADY,0,F\nVEC_AC_X,0,1.5\nNoCELLS,0,77\nUNKNOWN,0,1\n");
  acKidFindSection(r.c, "MAIN");
  cf::KidMain m;
  Lines keys;
  while (acKidNextLine(r.c)) {
    // Finds the table entry for the line's key, stores the value in the matching member of m and
    // returns the entry. A key that is not in the table gives null and no error, so the loop goes
    // on.
    const cf::KidField<cf::KidMain>* f = acKidGetField<cf::KidMain>(r.c, cf::kMainFields, m);
    keys.push_back(f ? std::string(f->key.name) : "-");
  }
  EXPECT_EQ(keys, (Lines{"VARTITLE", "ISSTEADY", "VEC_AC_X", "NoCELLS", "-"}));
  // 200 characters were given; the text is cut to the width that the table sets for this key.
  EXPECT_EQ(m.VarTitle, std::string(160, 't'));
  EXPECT_FALSE(m.isSteady);
  EXPECT_EQ(m.VEC_AC_X, 1.5f);
  EXPECT_EQ(m.NoCELLS, 77);
}

TEST(AcKidOpen, BlankOrMissingFileIsMessage21) {
  for (const std::string name : {"", "nosuch.kid"}) {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    // A blank name must stay blank: joined with the directory it would name the directory instead.
    const std::string path = name.empty() ? name : d.root() + name;
    const hctest::Ended e = hctest::run([&] { acKidOpen(c, path); });
    EXPECT_EQ(e.code, 777) << name;
    // No line has been read yet, so the header carries no line number. A blank path adds no line
    // of its own to the message.
    Lines want = {"C1", "C21 .kid:"};
    if (!name.empty()) want.push_back(path);
    EXPECT_EQ(e.console, want) << name;
  }
}

}  // namespace
