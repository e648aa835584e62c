// Formatted text against gfortran's own output: testdata/fformat/write_cases.txt holds the
// records gfortran wrote for each format and value (made by testdata/fformat/gen.py).
#include "ftools/fformat.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

using ft::FArg;
using ft::FFormat;
using ft::FReadStatus;

// Checks formatted writes and reads of the ft library, first against tables of recorded cases and
// then against short expectations written here. Case files are lines of a one-character tag, a tab
// and text. for_each_tagged hands them to a loader, where an F or R line opens a case and the
// lines after it fill the newest one, so their order matters. The table tests turn the stored text
// into arguments or targets, run the library and compare, with floating-point input held as
// hexadecimal bit patterns. The remaining tests cover column moves, record handling, UTF-8 cuts
// and rejected formats.
struct Value {
  char type;
  std::string text;
};

struct WriteCase {
  // The 1-based number of the F line, so that a failure message points into the case file.
  int line = 0;
  std::string format;
  std::vector<Value> values;
  std::vector<std::string> records;
};

// Calls f(tag, text, line number) for every line "<tag>\t<text>" of a case file.
template <class F>
void for_each_tagged(const char* file, F&& f) {
  // A file that cannot be opened gives no lines and no error here; the size checks at the start of
  // the table tests catch that.
  std::ifstream in(std::string(KV_TESTDATA) + "/fformat/" + file, std::ios::binary);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // Lines of another shape are skipped but still counted. A tag and tab with nothing after them
    // pass an empty text, which is how an empty record is stored.
    if (line.size() >= 2 && line[1] == '\t') f(line[0], line.substr(2), n);
  }
}

std::vector<WriteCase> load_write_cases() {
  std::vector<WriteCase> cases;
  for_each_tagged("write_cases.txt", [&](char tag, const std::string& rest, int n) {
    if (tag == 'F') {
      cases.push_back(WriteCase{n, rest, {}, {}});
    } else if (tag == 'V') {
      // The first character is the type and the second a separator that is dropped: "i 42" gives
      // type i and text "42". An F line must have come before, since back() needs a case to
      // return.
      cases.back().values.push_back(Value{rest[0], rest.substr(2)});
    } else if (tag == 'O') {
      cases.back().records.push_back(rest);
    }
  });
  return cases;
}

// The stored type letter picks the alternative of FArg. For text the result is a view into v.text,
// so v must outlive it; the cases vector does so in the table test.
FArg to_arg(const Value& v) {
  switch (v.type) {
    case 'i':
      return static_cast<std::int64_t>(std::stoll(v.text));
    case 'r':
      // Reading the bits in hexadecimal avoids decimal rounding and keeps signed zeros and NaNs:
      // 3F800000 becomes 1.0f.
      return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(v.text, nullptr, 16)));
    case 'd':
      return std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(v.text, nullptr, 16)));
    case 'l':
      return v.text == "T";
    default:
      return std::string_view(v.text);
  }
}

std::string describe(const WriteCase& c) {
  std::ostringstream s;
  s << "case at write_cases.txt:" << c.line << " format " << c.format << " values";
  for (const Value& v : c.values) s << ' ' << v.type << ':' << v.text;
  return s.str();
}

TEST(FFormatWrite, MatchesGfortranTable) {
  std::vector<WriteCase> cases = load_write_cases();
  // Without this an absent or cut-down table would pass, because the loop would have little or
  // nothing to compare.
  ASSERT_GT(cases.size(), 1000u);
  std::map<std::string, FFormat> formats;
  int failures = 0;
  std::map<std::string, int> per_format;
  for (const WriteCase& c : cases) {
    std::vector<FArg> args;
    for (const Value& v : c.values) args.push_back(to_arg(v));
    std::vector<std::string> got;
    if (c.format == "*") {
      got.push_back(ft::listwrite(args));
    } else {
      // Each distinct format is parsed once and then shared by its cases, so the table also
      // exercises one FFormat over many writes.
      auto it = formats.find(c.format);
      if (it == formats.end()) it = formats.emplace(c.format, FFormat(c.format)).first;
      got = ft::fwrite_records(it->second, args);
    }
    if (got != c.records) ++per_format[c.format];
    // The increment runs just for mismatches, because && stops before it otherwise. Counting goes
    // on past 40, but only the first 40 mismatches are printed in detail; per_format still counts
    // them all.
    if (got != c.records && ++failures <= 40) {
      std::string g, e;
      for (auto& r : got) g += "[" + r + "]";
      for (auto& r : c.records) e += "[" + r + "]";
      ADD_FAILURE() << describe(c) << "\n  got      " << g << "\n  expected " << e;
    }
  }
  for (auto& [f, n] : per_format) ADD_FAILURE() << n << " failures with format " << f;
  EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------------------
// Reading, against gfortran's reads of the same records (read_cases.txt).

struct ReadCase {
  int line = 0;
  std::string format;
  std::vector<std::string> lines;
  std::vector<std::string> targets;
  // Compared with the words that status_name returns: Ok, End or Error.
  std::string status;
  // The expected values in target order, spelled as Targets::text spells them.
  std::vector<std::string> values;
};

std::vector<ReadCase> load_read_cases() {
  std::vector<ReadCase> cases;
  for_each_tagged("read_cases.txt", [&](char tag, const std::string& rest, int n) {
    switch (tag) {
      case 'R':
        cases.push_back(ReadCase{n, rest, {}, {}, {}, {}});
        break;
      case 'L':
        cases.back().lines.push_back(rest);
        break;
      case 'T':
        cases.back().targets.push_back(rest);
        break;
      case 'S':
        // Status is assigned, not appended, so a second S line in a case would replace the first.
        cases.back().status = rest;
        break;
      case 'X':
        cases.back().values.push_back(rest);
        break;
    }
  });
  return cases;
}

// Targets of one read, starting from the values the generator gives its variables.
struct Targets {
  // refs points into these arrays and strings, so a copied Targets would still refer to the
  // original's storage. There is room for 20 targets of one type.
  std::int32_t i4[20];
  std::int16_t i2[20];
  std::int8_t i1[20];
  std::int64_t i8[20];
  float r4[20];
  double r8[20];
  bool l[20];
  std::string c3[20], c8[20];
  std::vector<ft::FRef> refs;

  explicit Targets(const std::vector<std::string>& types) {
    for (int k = 0; k < 20; ++k) {
      // The starting value -99 fits in eight bits, so it passes unchanged through the chained
      // assignment. A target that the read leaves alone must still show it afterwards.
      i4[k] = i2[k] = i1[k] = -99;
      i8[k] = -99;
      r4[k] = -99.0f;
      r8[k] = -99.0;
      l[k] = true;
      c3[k] = "zz ";
      c8[k] = "zz      ";
    }
    std::map<std::string, int> used;
    for (const std::string& t : types) {
      // Numbers the targets separately for each type, while refs keeps the order of the list: i4,
      // r4, i4 become i4[0], r4[0], i4[1]. A name not matched below adds no reference and would
      // shift the later ones.
      int k = used[t]++;
      if (t == "i4") refs.emplace_back(&i4[k]);
      if (t == "i2") refs.emplace_back(&i2[k]);
      if (t == "i1") refs.emplace_back(&i1[k]);
      if (t == "i8") refs.emplace_back(&i8[k]);
      if (t == "r4") refs.emplace_back(&r4[k]);
      if (t == "r8") refs.emplace_back(&r8[k]);
      if (t == "l") refs.emplace_back(&l[k]);
      // The number beside the string is the length in bytes of a fixed-length Fortran character
      // variable, matching the blank-padded starting text.
      if (t == "c3") refs.emplace_back(ft::FText{&c3[k], 3});
      if (t == "c8") refs.emplace_back(ft::FText{&c8[k], 8});
    }
  }

  // The value of target n as the generator prints it.
  std::string text(std::size_t n) const {
    char buf[40];
    const ft::FRef& r = refs[n];
    if (auto p = std::get_if<std::int32_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int16_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int8_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<std::int64_t*>(&r)) return std::to_string(**p);
    if (auto p = std::get_if<float*>(&r)) {
      // Compares bits instead of decimal text, so a difference in the last place shows: 1.0f
      // prints as 3F800000.
      std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<std::uint32_t>(**p));
      return buf;
    }
    if (auto p = std::get_if<double*>(&r)) {
      std::snprintf(buf, sizeof buf, "%016llX",
                    static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(**p)));
      return buf;
    }
    if (auto p = std::get_if<bool*>(&r)) return **p ? "T" : "F";
    // FText is the one kind left that the constructor creates; std::get would throw for another.
    // The brackets make trailing blanks visible in a failure.
    return "[" + *std::get<ft::FText>(r).s + "]";
  }
};

const char* status_name(FReadStatus s) {
  return s == FReadStatus::Ok ? "Ok" : s == FReadStatus::End ? "End" : "Error";
}

TEST(FFormatRead, MatchesGfortranTable) {
  std::vector<ReadCase> cases = load_read_cases();
  ASSERT_GT(cases.size(), 100u);
  for (const ReadCase& c : cases) {
    Targets t(c.targets);
    ft::LinesSource src(c.lines);
    FReadStatus st =
        c.format == "*" ? ft::listread(src, t.refs) : ft::fread(FFormat(c.format), src, t.refs);
    std::string where = "case at read_cases.txt:" + std::to_string(c.line) + " format " + c.format;
    for (auto& l : c.lines) where += " [" + l + "]";
    EXPECT_STREQ(status_name(st), c.status.c_str()) << where;
    // after an error Fortran leaves the targets undefined; otherwise they must agree
    if (c.status == "Error" || st != FReadStatus::Ok) continue;
    // Reached when the read returned Ok and the table does not expect an error. The index into
    // values is unchecked, so the case needs an X line for each target.
    for (std::size_t n = 0; n < t.refs.size(); ++n) EXPECT_EQ(t.text(n), c.values[n]) << where;
  }
}

// ---------------------------------------------------------------------------------------
// Hand-checked cases (outputs written by gfortran 12) for the formats the suite lives on.

struct Simple {
  const char* format;
  FArg value;
  const char* expected;
};

TEST(FFormatWrite, SuiteFormats) {
  // G editing prints 123456.7f in fixed form with four blanks in place of the exponent, and 1P
  // does not scale it. 1234567.0f needs seven digits before the point, more than the six asked
  // for, so it takes the exponent form, where 1P does apply. With e10.3e1, 1e9 is 0.100E+10, whose
  // two exponent digits do not fit in one, so the field fills with asterisks.
  const Simple cases[] = {
      {"(i13)", std::int64_t{42}, "           42"},
      {"(1Pg13.6)", 0.1f, " 0.100000    "},
      {"(1Pg13.6)", 123456.7f, "  123457.    "},
      {"(1Pg13.6)", 1234567.0f, " 1.234567E+06"},
      {"(1Pg16.8)", 3.141592653589793, "   3.1415927    "},
      {"(1Pg16.8)", 1e-5, "  1.00000000E-05"},
      {"(l7)", true, "      T"},
      {"(E13.6)", -2.5, "-0.250000E+01"},
      {"(g13.6)", 1e100, " 0.100000+101"},
      {"(e10.3e1)", 1e9, "**********"},
      {"(es12.3e3)", -1e-200, " -1.000E-200"},
      {"(f10.3)", 1e300, "**********"},
      {"(t10,a)", std::string_view("a"), "         a"},
      {"(a,tl10,a)", std::string_view("abc"), "abc"},
  };
  for (const Simple& c : cases) {
    EXPECT_EQ(ft::fwrite(FFormat(c.format), std::span<const FArg>(&c.value, 1)), c.expected)
        << c.format;
  }
  // TL10 from column 4 stops at column 1, so "b" overwrites the "a" of "abc".
  EXPECT_EQ(ft::fwrite("(a,tl10,a)", {"abc", "b"}), "bbc");
  EXPECT_EQ(ft::fwrite("(i3/)", {std::int64_t{1}}), "  1\n");
  // Moving right without writing anything afterwards leaves no trailing blanks.
  EXPECT_EQ(ft::fwrite("(3x)", {}), "");
  // Values left at the end of the format start it again on a new record.
  EXPECT_EQ(ft::fwrite("(i3,a)", {std::int64_t{1}, "x", std::int64_t{2}, "y"}), "  1x\n  2y");
  FArg l[] = {1.0f, 1.0e-10, 1e10};
  // The slot becomes a float of small size; list output gives it 9 significant digits, against 17
  // for the doubles beside it.
  l[0] = 1.0e-10f;
  EXPECT_EQ(ft::listwrite(l),
            "   1.00000001E-10   1.0000000000000000E-010   10000000000.000000     ");
}

TEST(FFormatWrite, AppendKeepsEarlierText) {
  FFormat f("(i3/a)");
  std::string out = "head:";
  const FArg a[] = {std::int64_t{7}, "x"};
  ft::fwrite_append(out, f, a);
  // The second call continues right after the "x" of the first; no line end is put between calls.
  ft::fwrite_append(out, f, a);
  EXPECT_EQ(out, "head:  7\nx  7\nx");
  // positioning counts from the start of the current record
  out = "ab\n";
  // T3 leaves two blanks and "xyz" fills columns 3 to 5. TL2 goes from column 6 back to 4, where
  // "Q" replaces "y".
  ft::fwrite_append(out, FFormat("(t3,a,tl2,a)"), std::array<FArg, 2>{"xyz", "Q"});
  EXPECT_EQ(out, "ab\n  xQz");
}

TEST(FFormatText, CutsKeepWholeUtf8Characters) {
  // "жук" is three two-byte characters
  EXPECT_EQ(ft::fwrite("(a3)", {"жук"}), "ж ");
  EXPECT_EQ(ft::fwrite("(a4)", {"жук"}), "жу");
  // Widths count bytes: the text takes six, so a width of seven adds one blank on the left.
  EXPECT_EQ(ft::fwrite("(a7)", {"жук"}), " жук");
  EXPECT_EQ(ft::fwrite("(a2,'|')", {"abc"}), "ab|");
  std::string s;
  const ft::FRef r[] = {ft::FText{&s, 3}};
  EXPECT_EQ(ft::fread("(a6)", "жук", r), FReadStatus::Ok);
  EXPECT_EQ(s, "к ");  // the rightmost three bytes start inside "у"
  // A list read keeps the leftmost bytes instead, and the half of "у" that would fit is replaced
  // by a blank.
  EXPECT_EQ(ft::listread("жук", r), FReadStatus::Ok);
  EXPECT_EQ(s, "ж ");
}

TEST(FFormatWrite, ArgumentKinds) {
  // text literals, std::string and ints become the intended alternatives
  FArg a = "abc";
  EXPECT_TRUE(std::holds_alternative<std::string_view>(a));
  FArg n = 5;
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(n));
  std::string t = "xy";
  FArg b = t;
  EXPECT_TRUE(std::holds_alternative<std::string_view>(b));
}

TEST(FFormatWrite, ParsedFormatIsReused) {
  FFormat f("(1x,a,i10,1x,i12,3(1x,g14.5),1x,a)");
  // After the move only g is used, so the parsed form has to survive being moved as well as
  // repeated writes.
  FFormat g = std::move(f);
  for (int k = 0; k < 3; ++k) {
    const FArg args[] = {"name", std::int64_t{k}, std::int64_t{-k}, 1.5, 2.5, 3.5, "end"};
    EXPECT_EQ(ft::fwrite(g, args), " name" + ft::fwrite("(i10)", {std::int64_t{k}}) + " " +
                                       ft::fwrite("(i12)", {std::int64_t{-k}}) +
                                       "     1.5000         2.5000         3.5000     end");
  }
}

TEST(FFormatWrite, BadFormatsAreRejected) {
  const char* bad[] = {"i5",         "(i5",        "(f10)",       "(e10)",  "(q5)",      "(0i5)",
                       "('abc)",     "(i5))",      "(g6)",        "(e0.3)", "(a0)",      "(t0)",
                       "(i5) x",     "(-i5)",      "(p)",         "(tl)",   "(e10.3e0)", "(es0.2)",
                       "(f400.301)", "(e10.3e10)", "(400p,f5.1)", "(g0.0)", "(g0.3e2)"};
  // The braces matter: FFormat(f) as a statement would declare a variable named f instead of
  // parsing the text.
  for (const char* f : bad) EXPECT_THROW(FFormat{f}, std::invalid_argument) << f;
  // formats that parse: blanks anywhere, optional commas, upper and lower case
  const char* good[] = {"( 1X , A , 2 X , I 5 )",
                        "(1P2E13.6)",
                        "(2(i3)/)",
                        "(a'x'a)",
                        "(i3.3,'.' , i2.2,'.' , f6.3 )",
                        "()",
                        "(:)",
                        "(-1p,f5.1)",
                        "(x)"};
  for (const char* f : good) EXPECT_NO_THROW(FFormat{f}) << f;
}

TEST(FFormatWrite, ValueOfTheWrongKindThrows) {
  EXPECT_THROW(ft::fwrite("(i5)", {1.5}), std::invalid_argument);
  EXPECT_THROW(ft::fwrite("(f5.1)", {std::int64_t{1}}), std::invalid_argument);
  EXPECT_THROW(ft::fwrite("(a)", {true}), std::invalid_argument);
  EXPECT_THROW(ft::fwrite("(l2)", {"T"}), std::invalid_argument);
  EXPECT_THROW(ft::fwrite("(-3pe12.2)", {1.5}), std::invalid_argument);  // k <= -d
  // values left but nothing in the format to take them
  EXPECT_THROW(ft::fwrite("('x')", {std::int64_t{1}}), std::invalid_argument);
  // After the first value, control returns to the group (1x), which can take no value; without the
  // error the second would be retried forever.
  EXPECT_THROW(ft::fwrite("(i3,(1x))", {std::int64_t{1}, std::int64_t{2}}), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------
// Reading: behaviour of our own on std::string targets and the record source.

TEST(FFormatRead, StringTargetsTakeTheWholeField) {
  std::string a = "old", b;
  const ft::FRef r[] = {&a, &b};
  EXPECT_EQ(ft::fread("(a4,a)", "abcdefgh  ", r), FReadStatus::Ok);
  EXPECT_EQ(a, "abcd");
  EXPECT_EQ(b, "efgh  ");
  // A record shorter than the fields gives what is there without padding, and b is emptied rather
  // than keeping its earlier text.
  EXPECT_EQ(ft::fread("(a4,a)", "ab", r), FReadStatus::Ok);
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(b, "");
  EXPECT_EQ(ft::listread("'it''s' plain", r), FReadStatus::Ok);
  EXPECT_EQ(a, "it's");
  EXPECT_EQ(b, "plain");
}

TEST(FFormatRead, RecordsAndEnd) {
  std::int32_t i = 0, j = 0;
  const ft::FRef r[] = {&i, &j};
  std::vector<std::string> lines = {"  1", "  2", "  3"};
  ft::LinesSource src(lines);
  FFormat f("(i3)");
  EXPECT_EQ(ft::fread(f, src, std::span<const ft::FRef>(r, 1)), FReadStatus::Ok);
  EXPECT_EQ(i, 1);
  // reversion takes the next record for the second value
  EXPECT_EQ(ft::fread(f, src, r), FReadStatus::Ok);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(ft::fread(f, src, r), FReadStatus::End);
  // a read without targets still takes one record
  std::vector<std::string> two = {"x", "  9"};
  ft::LinesSource s2(two);
  // The record "x" would be an error for i3; with no targets it is passed over, and the next read
  // gets 9.
  EXPECT_EQ(ft::fread(f, s2, {}), FReadStatus::Ok);
  EXPECT_EQ(ft::fread(f, s2, std::span<const ft::FRef>(r, 1)), FReadStatus::Ok);
  EXPECT_EQ(i, 9);
  // a slash after the last value still moves to the next record
  std::vector<std::string> one = {"  4"};
  ft::LinesSource s3(one);
  // The value is read, but the slash then asks for a second record that does not exist.
  EXPECT_EQ(ft::fread(FFormat("(i3/)"), s3, std::span<const ft::FRef>(r, 1)), FReadStatus::End);
  // literals take no input
  EXPECT_EQ(ft::fread("('x',i3)", "  5", std::span<const ft::FRef>(r, 1)), FReadStatus::Error);
  // a value of the wrong kind for the descriptor
  float x = 0;
  const ft::FRef rx[] = {&x};
  EXPECT_EQ(ft::fread("(i3)", "  5", rx), FReadStatus::Error);
  EXPECT_EQ(ft::listread("", rx), FReadStatus::End);
}

TEST(FFormatRead, ListReadLeavesTheRestOfTheRecord) {
  std::int32_t i = 0, j = 0;
  const ft::FRef r[] = {&i, &j};
  std::vector<std::string> lines = {"1 2 3", "4 5"};
  ft::LinesSource src(lines);
  EXPECT_EQ(ft::listread(src, r), FReadStatus::Ok);
  // The first read took 1 and 2; the unread 3 is dropped with its record, so this one starts at "4
  // 5".
  EXPECT_EQ(ft::listread(src, r), FReadStatus::Ok);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 5);
  EXPECT_EQ(ft::listread(src, r), FReadStatus::End);
}

}  // namespace
