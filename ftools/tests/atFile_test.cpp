/*
 * Checks the transfer routines of atFile in three file forms, little-endian binary, big-endian
 * binary and formatted text, and then its checks and deletion of files. Writer tests pass a
 * callback to written(), which runs it on a new unit and returns the raw file contents for an
 * exact comparison. Reader tests pass contents to reader(), which stores them in a file and opens
 * a unit on it, and the round trip does both on one file. The isbin argument of a transfer has to
 * agree with the form its unit was opened in. Files are made in a temporary folder held by the
 * fixture.
 */
#include "ftools/atFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;
using Writer = std::function<bool(os::Unit&)>;

// Selects the opening routine in AtFile::open. LE and BE go with isbin = true in the transfer
// calls, Text with isbin = false.
enum class Form { LE, BE, Text };
const char* formname(Form f) {
  return f == Form::LE ? "LE" : f == Form::BE ? "BE" : "Text";
}

// A fresh folder per test; units opened on files in it.
class AtFile : public ::testing::Test {
 protected:
  std::string path(const std::string& n) const { return (dir_.path() / n).string(); }
  // Opened in binary mode so that line ends and zero bytes come back exactly as stored; a missing
  // file gives an empty string.
  static std::string contents(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  static Bytes bytes(const std::string& p) {
    const std::string s = contents(p);
    return Bytes(s.begin(), s.end());
  }
  // The stream is closed on return, so the contents are complete in the file before a unit is
  // opened on it.
  static void put(const std::string& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
  }
  // For isnew = false the file must already be there, so put() or an earlier writing unit has to
  // come first.
  static bool open(os::Unit& u, Form form, const std::string& p, bool isnew) {
    switch (form) {
      case Form::LE:
        return os::open_binary_file(u, p, isnew);
      case Form::BE:
        return os::openbigendian(u, p, isnew);
      case Form::Text:
        return isnew ? os::opennewtext(u, p) : u.open_text(p, os::OpenStatus::Old);
    }
    // Reached only by a value outside the enumeration; each case above returns by itself.
    return false;
  }
  // Runs w on a new unit of the form and returns the file's contents; expects w to return ok.
  std::string written(Form form, const Writer& w, bool ok = true) {
    // The counter is shared with reader() and goes up before use, so a test that calls both gets
    // out1, in2, out3 and does not reuse a name.
    const std::string p = path("out" + std::to_string(++count_));
    {
      // The unit's life ends with this block, before the file is read back, so the comparison does
      // not run against a unit still in use.
      os::Unit u;
      // EXPECT and not ASSERT, because a fatal GoogleTest assertion can only be used in a function
      // returning void, and this one returns the contents.
      EXPECT_TRUE(open(u, form, p, true));
      EXPECT_EQ(w(u), ok);
    }
    return contents(p);
  }
  // A unit for reading the given contents.
  void reader(os::Unit& u, Form form, const std::string& s) {
    const std::string p = path("in" + std::to_string(++count_));
    put(p, s);
    // A failure here leaves only this helper, not the calling test, which goes on with a unit that
    // is not open.
    ASSERT_TRUE(open(u, form, p, false));
  }

  // GoogleTest builds a new fixture object for each test, so both the folder and the file counter
  // start afresh.
  kvtest::TempDir dir_;
  int count_ = 0;
};

// Turns expected bytes into the string type that written() returns and reader() takes; zero bytes
// are kept because the length comes from the iterators.
std::string str(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// ---- Header ----------------------------------------------------------------------------------

TEST_F(AtFile, HeaderTexts) {
  // A header is $, the form letter B or T, $, the kind, $, the version and $. With a kind of three
  // letters and a version of four characters that is 1+1+1+3+1+4+1 = 12. The version is 3.01 when
  // the caller gives none.
  EXPECT_EQ(ft::atheader("KGR", true), "$B$KGR$3.01$");
  EXPECT_EQ(ft::atheader("KGR", false), "$T$KGR$3.01$");
  EXPECT_EQ(ft::atheader("ORD", true, "2.22"), "$B$ORD$2.22$");
  EXPECT_EQ(ft::atheader("KGR", true).size(), ft::kAtHeaderLen);
}

TEST_F(AtFile, HeaderRecordInBothForms) {
  // The binary record is the 12 characters alone, with no length or end mark, so a reader must
  // know how many to ask for. The text record adds a line end.
  EXPECT_EQ(
      written(Form::LE,
              [](os::Unit& u) { return ft::atwritechar(u, ft::atheader("KGR", true), true); }),
      "$B$KGR$3.01$");
  EXPECT_EQ(
      written(Form::Text,
              [](os::Unit& u) { return ft::atwritechar(u, ft::atheader("KGR", false), false); }),
      "$T$KGR$3.01$\n");
}

TEST_F(AtFile, HeaderKindTest) {
  struct Case {
    const char* header;
    const char* kind;
    bool isbin;
    bool is;
  };
  // Rejected are a header of the other form, one of another kind, one cut short and an empty one.
  // The ORD row is accepted with version 2.22, so the version need not equal the default 3.01.
  const Case cases[] = {
      {"$B$KGR$3.01$", "KGR", true, true},
      {"$T$KGR$3.01$", "KGR", false, true},
      {"$T$KGR$3.01$", "KGR", true, false},
      {"$B$KGR$3.01$", "KGO", true, false},
      {"$B$ORD$2.22$", "ORD", true, true},
      {"$B$KG", "KGR", true, false},
      {"", "KGR", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ft::atheaderis(c.header, c.kind, c.isbin), c.is) << c.header << " " << c.kind;
}

// ---- Binary byte layouts ---------------------------------------------------------------------

TEST_F(AtFile, BinaryLayouts) {
  // Static, so that the lambdas below can use the arrays without capturing them. In the parr calls
  // the three numbers after the array are the index given to its first element, then lo and hi,
  // both included: i2 with 1, 2, 3 gives elements [1] and [2], that is -2 and 3.
  static const std::int32_t i4[] = {5, 6, 7, 8};
  static const std::int16_t i2[] = {1, -2, 3};
  static const std::int8_t i1[] = {1, -1, 127, 9};
  static const float r4[] = {1.0f, 2.0f, 3.0f};
  static const bool lg[] = {true, false, true};
  struct Case {
    const char* what;
    Writer write;  // isbin is always true here
    // The same values in the two byte orders. Only the order within one element differs; the
    // elements keep their sequence, so texts and one-byte integers are equal in both.
    Bytes le, be;
  };
  // Worked values: 1.5 is 0x3FC00000, stored as 00 00 C0 3F or 3F C0 00 00; -2 in two bytes is
  // 0xFFFE; 258 is 0x0102. A logical takes four bytes, as the integer 1 or 0.
  const Case cases[] = {
      {"int 7 + real 1.5",
       [](os::Unit& u) { return ft::atwriteint(u, 7, true) && ft::atwritereal(u, 1.5f, true); },
       {0x07, 0, 0, 0, 0, 0, 0xC0, 0x3F},
       {0, 0, 0, 0x07, 0x3F, 0xC0, 0, 0}},
      {"int -2",
       [](os::Unit& u) { return ft::atwriteint(u, -2, true); },
       {0xFE, 0xFF, 0xFF, 0xFF},
       {0xFF, 0xFF, 0xFF, 0xFE}},
      {"int2 -2 and 258",
       [](os::Unit& u) { return ft::atwriteint2(u, -2, true) && ft::atwriteint2(u, 258, true); },
       {0xFE, 0xFF, 0x02, 0x01},
       {0xFF, 0xFE, 0x01, 0x02}},
      {"log true, false",
       [](os::Unit& u) { return ft::atwritelog(u, true, true) && ft::atwritelog(u, false, true); },
       {1, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 0, 0, 0, 0}},
      {"text as its bytes",
       [](os::Unit& u) { return ft::atwritechar(u, "ab ", true); },
       {'a', 'b', ' '},
       {'a', 'b', ' '}},
      {"intarr first 2",
       [](os::Unit& u) { return ft::atwriteintarr(u, i4, 2, true); },
       {5, 0, 0, 0, 6, 0, 0, 0},
       {0, 0, 0, 5, 0, 0, 0, 6}},
      {"int2arr first 3",
       [](os::Unit& u) { return ft::atwriteint2arr(u, i2, 3, true); },
       {1, 0, 0xFE, 0xFF, 3, 0},
       {0, 1, 0xFF, 0xFE, 0, 3}},
      {"int1arr first 3",
       [](os::Unit& u) { return ft::atwriteint1arr(u, i1, 3, true); },
       {1, 0xFF, 0x7F},
       {1, 0xFF, 0x7F}},
      {"realarr first 1",
       [](os::Unit& u) { return ft::atwriterealarr(u, r4, 1, true); },
       {0, 0, 0x80, 0x3F},
       {0x3F, 0x80, 0, 0}},
      {"logarr first 3",
       [](os::Unit& u) { return ft::atwritelogarr(u, lg, 3, true); },
       {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
       {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"int4parr 0..2 of a 0-based array",
       [](os::Unit& u) { return ft::atwriteint4parr(u, i4, 0, 0, 2, true); },
       {5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0},
       {0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7}},
      {"int2parr 2..3 of a 1-based array",
       [](os::Unit& u) { return ft::atwriteint2parr(u, i2, 1, 2, 3, true); },
       {0xFE, 0xFF, 3, 0},
       {0xFF, 0xFE, 0, 3}},
      {"int1parr 4..4 of a 1-based array",
       [](os::Unit& u) { return ft::atwriteint1parr(u, i1, 1, 4, 4, true); },
       {9},
       {9}},
      {"realparr 2..3 of a 1-based array",
       [](os::Unit& u) { return ft::atwriterealparr(u, r4, 1, 2, 3, true); },
       {0, 0, 0, 0x40, 0, 0, 0x40, 0x40},
       {0x40, 0, 0, 0, 0x40, 0x40, 0, 0}},
      {"nothing: n = 0, n < 0, hi < lo",
       [](os::Unit& u) {
         // A count of zero or below and a section with hi < lo count as success and store no byte.
         // In the text form the empty array or section leaves an empty line instead.
         return ft::atwriteintarr(u, i4, 0, true) && ft::atwriteintarr(u, i4, -3, true) &&
                ft::atwriteint4parr(u, i4, 0, 3, 2, true) && ft::atwritechar(u, "", true);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(Form::LE, c.write), str(c.le)) << c.what;
    EXPECT_EQ(written(Form::BE, c.write), str(c.be)) << c.what << " (big-endian)";
  }
}

TEST_F(AtFile, BinaryLogicalAnyNonZeroIsTrue) {
  os::Unit u;
  // Seventeen bytes: four logicals of four bytes and one stray byte. They are 2, a value with only
  // the top bit set, 0 and 256, so a reader testing just the lowest bit or the first byte would
  // get some wrong. The stray byte makes the last read below a short one.
  reader(u, Form::LE, str({2, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 1, 0, 0}));
  bool v = false;
  EXPECT_TRUE(ft::atreadlog(u, v, true));
  EXPECT_TRUE(v);
  // Each element starts as the opposite of what is expected, so one that was not stored would
  // show.
  std::array<bool, 3> a{false, true, false};
  EXPECT_TRUE(ft::atreadlogarr(u, a, 3, true));
  EXPECT_EQ(a, (std::array<bool, 3>{true, false, true}));
  EXPECT_FALSE(ft::atreadlog(u, v, true));  // end of file
}

TEST_F(AtFile, BinaryEndOfFile) {
  {
    os::Unit u;
    reader(u, Form::LE, "");
    std::int32_t v = 0;
    EXPECT_FALSE(ft::atreadint(u, v, true));
  }
  {
    os::Unit u;
    reader(u, Form::LE, str({1, 0}));  // half an integer
    std::int32_t v = 0;
    EXPECT_FALSE(ft::atreadint(u, v, true));
  }
  {
    os::Unit u;
    // Holds two of the three integers asked for. The call as a whole fails, yet the two already
    // read stay in the array, so a caller must not take a false result to mean an untouched array.
    reader(u, Form::BE, str({0, 0, 0, 1, 0, 0, 0, 2}));
    std::array<std::int32_t, 3> a{};
    EXPECT_FALSE(ft::atreadintarr(u, a, 3, true));
    EXPECT_EQ(a[0], 1);  // the elements before the failing one are read
    EXPECT_EQ(a[1], 2);
  }
  {
    os::Unit u;
    reader(u, Form::LE, "abc");
    // Unlike the array above, a text that cannot be read in full leaves the string as it was:
    // three bytes are there and four are asked for.
    std::string s = "old";
    EXPECT_FALSE(ft::atreadchar(u, s, 4, true));
    EXPECT_EQ(s, "old");
  }
}

// ---- Round trip of every routine in the three forms ------------------------------------------

TEST_F(AtFile, RoundTrip) {
  // The lengths are chosen to need a second line in the text form: 10 integers at 8 to a line, 13
  // two-byte integers at 12, 7 reals at 6 and 81 logicals at 80. The values include the limits of
  // the one-byte and two-byte types.
  const std::array<std::int32_t, 10> i4{1, -2, 300000, -999999999, 2147483647,
                                        0, 7,  8,      9,          10};  // all fit in (I10)
  const std::array<std::int16_t, 13> i2{1, -2, 3, -32768, 32767, 6, 7, 8, 9, 10, 11, 12, 13};
  const std::array<std::int8_t, 21> i1{-128, 127, 0,  1,  2,  3,  4,  5,  6,  7,  8,
                                       9,    10,  11, 12, 13, 14, 15, 16, 17, -18};
  // The values compared exactly later, such as 1234.5 and 65536, have at most six significant
  // digits and so survive the text form; -3e20 and 1e-30 are compared with a small tolerance.
  const std::array<float, 7> r4{1.5f, -0.25f, 0.0f, 1234.5f, -3e20f, 1e-30f, 65536.0f};
  std::array<bool, 81> lg{};
  for (std::size_t i = 0; i < lg.size(); ++i) lg[i] = i % 3 == 0;

  for (Form form : {Form::LE, Form::BE, Form::Text}) {
    SCOPED_TRACE(formname(form));
    // Passed to each transfer below, since a call whose form differs from that of the unit fails.
    const bool b = form != Form::Text;
    const std::string p = path(std::string("rt_") + formname(form));
    {
      os::Unit u;
      ASSERT_TRUE(open(u, form, p, true));
      // The reads further down must follow these writes in the same order and with the same types
      // and counts, because the file carries no description of its items.
      EXPECT_TRUE(ft::atwritechar(u, ft::atheader("KGR", b), b));
      EXPECT_TRUE(ft::atwritechar(u, "name  ", b));
      EXPECT_TRUE(ft::atwriteint(u, -123456, b));
      EXPECT_TRUE(ft::atwriteint2(u, -1234, b));
      EXPECT_TRUE(ft::atwritereal(u, 0.5f, b));
      EXPECT_TRUE(ft::atwritelog(u, true, b));
      EXPECT_TRUE(ft::atwritelog(u, false, b));
      EXPECT_TRUE(ft::atwriteintarr(u, i4, 10, b));
      EXPECT_TRUE(ft::atwriteint2arr(u, i2, 13, b));
      EXPECT_TRUE(ft::atwriteint1arr(u, i1, 21, b));
      EXPECT_TRUE(ft::atwriterealarr(u, r4, 7, b));
      EXPECT_TRUE(ft::atwritelogarr(u, lg, 81, b));
      // Sections with a first index of 0, so 3..5 are i4[3] to i4[5]: -999999999, 2147483647 and
      // 0.
      EXPECT_TRUE(ft::atwriteint4parr(u, i4, 0, 3, 5, b));
      EXPECT_TRUE(ft::atwriteint2parr(u, i2, 0, 3, 4, b));
      EXPECT_TRUE(ft::atwriteint1parr(u, i1, 0, 0, 1, b));
      EXPECT_TRUE(ft::atwriterealparr(u, r4, 0, 3, 6, b));
      // Writes nothing in the binary forms and an empty line in the text form. The 42 after it
      // shows whether reader and writer are still in step past the empty record.
      EXPECT_TRUE(ft::atwritelogarr(u, lg, 0, b));
      EXPECT_TRUE(ft::atwriteint(u, 42, b));
    }
    os::Unit u;
    ASSERT_TRUE(open(u, form, p, false));
    std::string h, name;
    std::int32_t iv = 0;
    std::int16_t sv = 0;
    float rv = 0;
    // Started as the opposite of the values expected, true and then false, so that a read which
    // stores nothing is noticed.
    bool l1 = false, l2 = true;
    EXPECT_TRUE(ft::atreadchar(u, h, 12, b));
    EXPECT_EQ(h, ft::atheader("KGR", b));
    EXPECT_TRUE(ft::atreadchar(u, name, 6, b));
    EXPECT_EQ(name, "name  ");
    EXPECT_TRUE(ft::atreadint(u, iv, b));
    EXPECT_EQ(iv, -123456);
    EXPECT_TRUE(ft::atreadint2(u, sv, b));
    EXPECT_EQ(sv, -1234);
    EXPECT_TRUE(ft::atreadreal(u, rv, b));
    EXPECT_EQ(rv, 0.5f);
    EXPECT_TRUE(ft::atreadlog(u, l1, b));
    EXPECT_TRUE(ft::atreadlog(u, l2, b));
    EXPECT_TRUE(l1);
    EXPECT_FALSE(l2);

    std::array<std::int32_t, 10> ri4{};
    std::array<std::int16_t, 13> ri2{};
    std::array<std::int8_t, 21> ri1{};
    std::array<float, 7> rr4{};
    std::array<bool, 81> rlg{};
    EXPECT_TRUE(ft::atreadintarr(u, ri4, 10, b));
    EXPECT_TRUE(ft::atreadint2arr(u, ri2, 13, b));
    EXPECT_TRUE(ft::atreadint1arr(u, ri1, 21, b));
    EXPECT_TRUE(ft::atreadrealarr(u, rr4, 7, b));
    EXPECT_TRUE(ft::atreadlogarr(u, rlg, 81, b));
    EXPECT_EQ(ri4, i4);
    EXPECT_EQ(ri2, i2);
    EXPECT_EQ(ri1, i1);
    EXPECT_EQ(rr4[0], r4[0]);
    EXPECT_EQ(rr4[1], r4[1]);
    EXPECT_EQ(rr4[2], r4[2]);
    EXPECT_EQ(rr4[3], r4[3]);
    EXPECT_FLOAT_EQ(rr4[4], r4[4]);  // six digits in the text form
    EXPECT_FLOAT_EQ(rr4[5], r4[5]);
    EXPECT_EQ(rr4[6], r4[6]);
    EXPECT_EQ(rlg, lg);

    // Sections land at their own indices; the other elements stay.
    std::array<std::int32_t, 10> si4{};
    std::array<std::int16_t, 13> si2{};
    std::array<std::int8_t, 21> si1{};
    std::array<float, 7> sr4{};
    // The section was written as 3..5 counted from 0. The index base belongs to the call and is
    // not stored in the file, so reading may use another one as long as the element count is the
    // same.
    EXPECT_TRUE(ft::atreadint4parr(u, si4, 1, 4, 6, b));  // 1-based: elements 4..6 are [3..5]
    EXPECT_TRUE(ft::atreadint2parr(u, si2, 0, 3, 4, b));
    EXPECT_TRUE(ft::atreadint1parr(u, si1, 0, 0, 1, b));
    EXPECT_TRUE(ft::atreadrealparr(u, sr4, 0, 3, 6, b));
    EXPECT_EQ(si4, (std::array<std::int32_t, 10>{0, 0, 0, -999999999, 2147483647, 0, 0, 0, 0, 0}));
    EXPECT_EQ(si2, (std::array<std::int16_t, 13>{0, 0, 0, -32768, 32767, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(si1[0], -128);
    EXPECT_EQ(si1[1], 127);
    EXPECT_EQ(si1[2], 0);
    EXPECT_EQ(sr4[2], 0.0f);
    EXPECT_EQ(sr4[3], 1234.5f);
    EXPECT_EQ(sr4[6], 65536.0f);

    // Starts as true because a read of zero elements must leave it alone.
    std::array<bool, 1> none{true};
    EXPECT_TRUE(ft::atreadlogarr(u, none, 0, b));  // the empty record of the text form
    EXPECT_TRUE(none[0]);
    EXPECT_TRUE(ft::atreadint(u, iv, b));
    EXPECT_EQ(iv, 42);
    EXPECT_FALSE(ft::atreadint(u, iv, b));  // end of file
  }
}

// ---- Text form: exact records ----------------------------------------------------------------

TEST_F(AtFile, TextRecords) {
  static const std::array<std::int32_t, 10> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  static const std::array<std::int16_t, 13> thirteen{-32768, 32767, 0, 1, 2, 3, 4,
                                                     5,      6,     7, 8, 9, 10};
  static const std::int8_t bytes3[] = {-128, 127, 0};
  // Reals are written with a mantissa between 0.1 and 1 and six digits: -0.001 becomes
  // -0.100000E-02, and 123456.7 is rounded to 0.123457E+06.
  static const float reals7[] = {1.5f, -0.001f, 0.0f, 123456.7f, 1e-30f, -3.0e20f, 2.0f};
  static const bool logs3[] = {true, false, true};
  static bool logs81[81];
  // Only the last element is true, so a correct file has 80 times F on the first line and a lone T
  // on the second.
  for (int i = 0; i < 81; ++i) logs81[i] = i == 80;
  struct Case {
    const char* what;
    Writer write;  // isbin is always false here
    std::string text;
  };
  // The rows fix the column widths: 10 for an integer, 6 for two bytes, 4 for one byte, 13 for a
  // real and 1 for a logical. A number too wide for its field fills it with asterisks, and the
  // write still reports success. Each call ends its own line.
  const Case cases[] = {
      {"int", [](os::Unit& u) { return ft::atwriteint(u, 7, false); }, "         7\n"},
      {"int -2147483648 needs 11 columns",
       [](os::Unit& u) { return ft::atwriteint(u, -2147483647 - 1, false); }, "**********\n"},
      {"int2", [](os::Unit& u) { return ft::atwriteint2(u, -32768, false); }, "-32768\n"},
      {"real", [](os::Unit& u) { return ft::atwritereal(u, 1.5f, false); }, " 0.150000E+01\n"},
      {"real negative", [](os::Unit& u) { return ft::atwritereal(u, -0.001f, false); },
       "-0.100000E-02\n"},
      {"log",
       [](os::Unit& u) {
         return ft::atwritelog(u, true, false) && ft::atwritelog(u, false, false);
       },
       "T\nF\n"},
      {"text keeps its trailing blanks",
       [](os::Unit& u) { return ft::atwritechar(u, "ab  ", false); }, "ab  \n"},
      {"10 ints in 2 lines", [](os::Unit& u) { return ft::atwriteintarr(u, ten, 10, false); },
       "         1         2         3         4         5         6         7         8\n"
       "         9        10\n"},
      {"8 ints in 1 line", [](os::Unit& u) { return ft::atwriteintarr(u, ten, 8, false); },
       "         1         2         3         4         5         6         7         8\n"},
      {"13 int2 in 2 lines", [](os::Unit& u) { return ft::atwriteint2arr(u, thirteen, 13, false); },
       "-32768 32767     0     1     2     3     4     5     6     7     8     9\n    10\n"},
      {"int1", [](os::Unit& u) { return ft::atwriteint1arr(u, bytes3, 3, false); },
       "-128 127   0\n"},
      {"7 reals in 2 lines", [](os::Unit& u) { return ft::atwriterealarr(u, reals7, 7, false); },
       " 0.150000E+01-0.100000E-02 0.000000E+00 0.123457E+06 0.100000E-29-0.300000E+21\n "
       "0.200000E+01\n"},
      {"3 logicals", [](os::Unit& u) { return ft::atwritelogarr(u, logs3, 3, false); }, "TFT\n"},
      {"0 logicals: an empty line",
       [](os::Unit& u) { return ft::atwritelogarr(u, logs3, 0, false); }, "\n"},
      {"81 logicals in 2 lines",
       [](os::Unit& u) { return ft::atwritelogarr(u, logs81, 81, false); },
       std::string(80, 'F') + "\nT\n"},
      {"section 0..2 of a 0-based array",
       [](os::Unit& u) { return ft::atwriteint4parr(u, ten, 0, 0, 2, false); },
       "         1         2         3\n"},
      {"section 9..10 of a 1-based array",
       [](os::Unit& u) { return ft::atwriteint4parr(u, ten, 1, 9, 10, false); },
       "         9        10\n"},
      {"empty section: an empty line",
       [](os::Unit& u) { return ft::atwriteint2parr(u, thirteen, 0, 5, 4, false); }, "\n"},
      {"int1 section", [](os::Unit& u) { return ft::atwriteint1parr(u, bytes3, 0, 1, 2, false); },
       " 127   0\n"},
      {"real section", [](os::Unit& u) { return ft::atwriterealparr(u, reals7, 1, 7, 7, false); },
       " 0.200000E+01\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(Form::Text, c.write), c.text) << c.what;
}

// ---- Text form: reading ----------------------------------------------------------------------

TEST_F(AtFile, TextReadInt) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t v;
  };
  // Only the first 10 columns count: seven blanks and -12 fill them, so the words after are
  // ignored. 2147483648 fits the columns but is one above the largest 32-bit integer. The
  // asterisks written for a number that is too wide are refused on reading.
  const Case cases[] = {
      {"         7\n", true, 7},
      {"  7\n", true, 7},  // a short line reads as if padded with blanks
      {"\n", true, 0},     // an all-blank field is zero
      {"       -12 and more\n", true, -12},
      {"2147483647\n", true, 2147483647},
      {"", false, 0},  // end of file
      {"**********\n", false, 0},
      {"2147483648\n", false, 0},  // out of range
      {"     1.5e3\n", false, 0},
      {"      abc\n", false, 0},
  };
  for (const Case& c : cases) {
    os::Unit u;
    reader(u, Form::Text, c.text);
    // A value that no row expects, so the 0 from an empty line is seen to have been stored. After
    // a failed read the value is not checked.
    std::int32_t v = 99;
    EXPECT_EQ(ft::atreadint(u, v, false), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
}

TEST_F(AtFile, TextReadIntArrays) {
  {
    os::Unit u;
    reader(u, Form::Text, "         1         2\n        33\n");
    // Filled with 9 to tell a field read as blank, which gives 0, from an element that was not
    // touched.
    std::array<std::int32_t, 4> a{9, 9, 9, 9};
    EXPECT_TRUE(ft::atreadintarr(u, a, 4, false));  // missing fields of the short line are 0
    EXPECT_EQ(a, (std::array<std::int32_t, 4>{1, 2, 0, 0}));
    std::int32_t v = 0;
    EXPECT_TRUE(ft::atreadint(u, v, false));  // the array call used one line only
    EXPECT_EQ(v, 33);
  }
  {
    os::Unit u;
    reader(u, Form::Text,
           "         1         2         3         4         5         6         7         8\n     "
           "    9        10\n");
    std::array<std::int32_t, 10> a{};
    EXPECT_TRUE(ft::atreadintarr(u, a, 10, false));
    EXPECT_EQ(a, (std::array<std::int32_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
  {
    os::Unit u;
    reader(u, Form::Text,
           "         1         2         3         4         5         6         7         8\n");
    // Ten integers need two lines and the file has one. A missing line is an error, whereas fields
    // missing at the end of a line that is there read as 0.
    std::array<std::int32_t, 10> a{};
    EXPECT_FALSE(ft::atreadintarr(u, a, 10, false));  // the second line is missing
  }
  {
    os::Unit u;
    reader(u, Form::Text, "     1     2\n");
    std::array<std::int16_t, 3> a{};
    EXPECT_TRUE(ft::atreadint2arr(u, a, 3, false));
    EXPECT_EQ(a, (std::array<std::int16_t, 3>{1, 2, 0}));
  }
  {
    os::Unit u;
    reader(u, Form::Text, "   1 -12 200\n");
    std::array<std::int8_t, 3> a{};
    EXPECT_FALSE(ft::atreadint1arr(u, a, 3, false));  // 200 does not fit in one byte
  }
  {
    os::Unit u;
    reader(u, Form::Text, "   1   2\n");
    // The sevens show which elements the section leaves alone. With numbering from 10, element 11
    // is at 11 - 10 = 1, so only [1] and [2] change.
    std::array<std::int8_t, 5> a{7, 7, 7, 7, 7};
    EXPECT_TRUE(ft::atreadint1parr(u, a, 10, 11, 12, false));  // numbered from 10: [1], [2]
    EXPECT_EQ(a, (std::array<std::int8_t, 5>{7, 1, 2, 7, 7}));
  }
}

TEST_F(AtFile, TextReadRealLogicalText) {
  {
    os::Unit u;
    // One line for each read: the exponent form, a plain decimal at the right of the 13 columns,
    // an empty line that reads as 0, and a letter that is refused.
    reader(u, Form::Text, " 0.150000E+01\n          1.5\n\n            x\n");
    float v = 9;
    EXPECT_TRUE(ft::atreadreal(u, v, false));
    EXPECT_EQ(v, 1.5f);
    EXPECT_TRUE(ft::atreadreal(u, v, false));
    EXPECT_EQ(v, 1.5f);
    EXPECT_TRUE(ft::atreadreal(u, v, false));
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(ft::atreadreal(u, v, false));
    EXPECT_FALSE(ft::atreadreal(u, v, false));  // end of file
  }
  {
    os::Unit u;
    reader(u, Form::Text, " 0.100000E+01 0.200000E+01\n");
    std::array<float, 3> a{9, 9, 9};
    EXPECT_TRUE(ft::atreadrealarr(u, a, 3, false));
    EXPECT_EQ(a, (std::array<float, 3>{1.0f, 2.0f, 0.0f}));
  }
  {
    os::Unit u;
    // The empty line at the end is the record of a zero-length array, which a read of 0 elements
    // has to consume.
    reader(u, Form::Text, "T\nF\nTFT\n\n");
    bool t = false, f = true;
    EXPECT_TRUE(ft::atreadlog(u, t, false));
    EXPECT_TRUE(ft::atreadlog(u, f, false));
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    std::array<bool, 3> a{};
    EXPECT_TRUE(ft::atreadlogarr(u, a, 3, false));
    EXPECT_EQ(a, (std::array<bool, 3>{true, false, true}));
    EXPECT_TRUE(ft::atreadlogarr(u, a, 0, false));   // consumes the empty line
    EXPECT_FALSE(ft::atreadlogarr(u, a, 0, false));  // end of file
  }
  {
    os::Unit u;
    // The length asked for decides the result: abc read as 5 is padded with blanks, and abcdef
    // read as 3 is cut. The rest of the cut line is dropped, so the third read finds the end of
    // the file.
    reader(u, Form::Text, "abc\nabcdef\n");
    std::string s;
    EXPECT_TRUE(ft::atreadchar(u, s, 5, false));
    EXPECT_EQ(s, "abc  ");
    EXPECT_TRUE(ft::atreadchar(u, s, 3, false));
    EXPECT_EQ(s, "abc");
    EXPECT_FALSE(ft::atreadchar(u, s, 3, false));
  }
}

// ---- Bad calls transfer nothing --------------------------------------------------------------

TEST_F(AtFile, BadCallsTransferNothing) {
  static const std::int32_t a[] = {1, 2, 3};
  using BadCall = bool (*)(os::Unit&, bool);
  // The lambdas capture nothing, which lets them convert to plain function pointers; the array
  // they use is static for that reason. Each asks for elements outside its three values.
  const BadCall bad[] = {
      [](os::Unit& u, bool b) {
        return ft::atwriteintarr(u, a, 4, b);
      },  // more than the array holds
      [](os::Unit& u, bool b) {
        return ft::atwriteint4parr(u, a, 1, 0, 2, b);
      },  // lo below the first index
      [](os::Unit& u, bool b) { return ft::atwriteint4parr(u, a, 1, 2, 4, b); },  // hi past the end
      [](os::Unit& u, bool b) { return ft::atwriteint4parr(u, a, 0, -1, 0, b); },
  };
  for (BadCall w : bad) {
    // The call must return false and leave the file empty. In the text form not even a line end
    // may appear, unlike a valid empty section, which writes one.
    EXPECT_EQ(written(
                  Form::LE, [w](os::Unit& u) { return w(u, true); }, false),
              "");
    EXPECT_EQ(written(
                  Form::Text, [w](os::Unit& u) { return w(u, false); }, false),
              "");
  }
  // The form of the call must match the unit.
  EXPECT_EQ(written(
                Form::Text, [](os::Unit& u) { return ft::atwriteint(u, 1, true); }, false),
            "");
  EXPECT_EQ(written(
                Form::LE, [](os::Unit& u) { return ft::atwriteint(u, 1, false); }, false),
            "");
  // A unit that was not opened refuses both directions in either form.
  os::Unit closed;
  std::int32_t v = 0;
  EXPECT_FALSE(ft::atwriteint(closed, 1, true));
  EXPECT_FALSE(ft::atreadint(closed, v, false));
  std::array<std::int32_t, 2> r{};
  os::Unit u;
  // Sixteen bytes are four integers, enough for the three asked for, so the refusal comes from the
  // array holding only two. Each integer would read as 0x01010101, so the zeros below prove that
  // nothing was stored.
  reader(u, Form::LE, std::string(16, '\1'));
  EXPECT_FALSE(ft::atreadintarr(u, r, 3, true));
  EXPECT_EQ(r, (std::array<std::int32_t, 2>{0, 0}));
}

// ---- Files -----------------------------------------------------------------------------------

TEST_F(AtFile, FileExists) {
  const std::string p = path("here.txt");
  EXPECT_FALSE(ft::isfileexists(p));
  put(p, "x");
  EXPECT_TRUE(ft::isfileexists(p));
  // Blanks at the end of a name are ignored, as they are by delete_file and checkinputfile.
  EXPECT_TRUE(ft::isfileexists(p + "   "));
  EXPECT_FALSE(ft::isfileexists(dir_.str()));  // a folder is not a file
  EXPECT_FALSE(ft::isfileexists(""));
}

TEST_F(AtFile, DeleteFile) {
  const std::string p = path("gone.txt");
  put(p, "x");
  EXPECT_TRUE(ft::delete_file(p + "  "));
  EXPECT_FALSE(fs::exists(p));
  // The result tells whether the name is free of a file afterwards, not whether something was
  // deleted, so a second call, or a name in a folder that does not exist, also succeeds.
  EXPECT_TRUE(ft::delete_file(p));  // missing: nothing to do
  EXPECT_TRUE(ft::delete_file(path("nofolder/none.txt")));

  const std::string sub = path("folder");
  fs::create_directory(sub);
  EXPECT_FALSE(ft::delete_file(sub));  // not a file: reported, left in place
  EXPECT_TRUE(fs::exists(sub));
}

// Only a regular file or a link is deleted: a FIFO keeps its place, a link goes but the file
// or folder it points to stays.
TEST_F(AtFile, DeleteFileDeletesOnlyFilesAndLinks) {
  const std::string fifo = path("fifo");
  // Made with the POSIX call because std::filesystem can recognise a FIFO but has no function to
  // create one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(ft::delete_file(fifo));
  EXPECT_TRUE(fs::is_fifo(fifo));
  const std::string target = path("target.txt"), sub = path("sub");
  put(target, "x");
  fs::create_directory(sub);
  fs::create_symlink(target, path("to_file"));
  fs::create_symlink(sub, path("to_folder"));
  for (const char* link : {"to_file", "to_folder"}) {
    EXPECT_TRUE(ft::delete_file(path(link))) << link;
    // symlink_status looks at the link itself. A check that follows links would report on the
    // target, which is meant to stay.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path(link)))) << link;
  }
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_TRUE(fs::is_directory(sub));
}

// An input is opened only when it is a regular file, or a link to one, of at most the size
// given; a device, a FIFO or a folder never is.
TEST_F(AtFile, CheckInputFile) {
  using K = ft::InputFileKind;
  // Ten bytes, so a limit of 10 accepts the file and 9 does not: the limit itself is allowed.
  put(path("ten.txt"), "0123456789");
  fs::create_symlink(path("ten.txt"), path("link.txt"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  fs::create_symlink(path("fifo"), path("to_fifo"));
  fs::create_directory(path("sub"));
  // Links are followed, so the one to the file is Regular and the one to the FIFO is not. A
  // missing or empty name gives the same NotRegular as a folder; there is no separate result for
  // it. Checking first matters because opening a FIFO for reading can wait for a writer, and
  // /dev/zero has no end.
  const struct {
    std::string name;
    std::uintmax_t max;
    K want;
  } cases[] = {
      {path("ten.txt"), 10, K::Regular}, {path("ten.txt") + "  ", 10, K::Regular},
      {path("ten.txt"), 9, K::TooLarge}, {path("link.txt"), 10, K::Regular},
      {path("fifo"), 10, K::NotRegular}, {path("to_fifo"), 10, K::NotRegular},
      {path("sub"), 10, K::NotRegular},  {path("none.txt"), 10, K::NotRegular},
      {"/dev/zero", 10, K::NotRegular},  {"", 10, K::NotRegular},
  };
  for (const auto& c : cases) EXPECT_EQ(ft::checkinputfile(c.name, c.max), c.want) << c.name;
}

TEST_F(AtFile, DeleteFileNeverDeletesTheConsole) {
  // The reserved name is given without a folder, so the test has to work from inside its own. The
  // current folder belongs to the whole process and must be put back for the tests that follow.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path());
  // Two separate files, which needs a file system that tells upper from lower case.
  put("con", "console");
  put("CON", "a file");
  // Reports success although the file is kept, so a true result for this name does not mean that
  // it is gone.
  EXPECT_TRUE(ft::delete_file("con"));
  EXPECT_TRUE(ft::delete_file("con   "));
  EXPECT_TRUE(fs::exists("con"));
  EXPECT_TRUE(ft::delete_file("CON"));  // letter case counts
  EXPECT_FALSE(fs::exists("CON"));
  // Restored before the fixture and its folder go away. The checks above are EXPECT, which do not
  // leave the test on failure, so this line is still reached.
  fs::current_path(cwd);
}

}  // namespace
