// Typed records and the typed file header check through the utility module.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "utility/autools.h"

namespace {

// A unit opened through the module on a file of the folder, for writing or reading.
struct File {
  // Held by reference, so the folder must outlive this object; the tests declare it first.
  kvtest::TempDir& dir;
  // The name is appended directly, so root() has to end with a delimiter.
  std::string path;
  bool isbin;
  os::Unit u;
  // Opens nothing: create() or open() must come before u is used, which lets a test write the file
  // by other means in between.
  File(kvtest::TempDir& d, const std::string& name, bool bin)
      : dir(d), path(d.root() + name), isbin(bin) {}
  // ASSERT_EQ returns from this method only, so after a failed open the test is marked failed but
  // its caller goes on.
  void create() {
    ASSERT_EQ(isbin ? ut::open_binary_file(u, path, true) : ut::openfile(u, path, true), 1);
  }
  void open() {
    ASSERT_EQ(isbin ? ut::open_binary_file(u, path, false) : ut::openfile(u, path), 1);
  }
  // Closes the unit first so that all that was written is in the file; open() is needed before
  // reading through u again.
  std::string bytes() {
    u.close();
    return kvtest::bytesOf(path);
  }
};

// Every type, single values, arrays and lo..hi sections, written and read back in both forms.
TEST(AutoolsRecords, EveryTypeRoundTrips) {
  kvtest::TempDir dir;
  // 2147483647 takes all ten columns of a text field, and ten values run over the eight that fit
  // on one line.
  const std::vector<std::int32_t> i4 = {1, -2, 2147483647, 0, 40000, -99, 7, 8, 9, 10};
  // The first two values are the limits of the type; with 13 elements the section numbered from -3
  // below still lies inside the array.
  const std::vector<std::int16_t> i2 = {-32768, 32767, 0, 5, -5, 12, 13, 14, 15, 16, 17, 18, 19};
  const std::vector<std::int8_t> i1 = {-128, 127, 0, 1, -1};
  const std::vector<float> r4 = {1.5f, -2.25e-7f, 3.0e12f, 0.0f, 0.125f, 6.0f, -7.5f};
  // An std::array because std::vector<bool> packs its values and offers no plain bool storage to
  // pass on.
  const std::array<bool, 3> lg = {true, false, true};
  // The same calls run for both forms; only isbin differs, so the two must agree in their results
  // and in the order of records.
  for (bool isbin : {false, true}) {
    File f(dir, isbin ? "all.bin" : "all.txt", isbin);
    f.create();
    os::Unit& u = f.u;
    EXPECT_EQ(ut::atwritechar(u, "$T$PAR$3.01$", isbin), 1);
    EXPECT_EQ(ut::atwriteint(u, -123456, isbin), 1);
    EXPECT_EQ(ut::atwriteint2(u, -321, isbin), 1);
    EXPECT_EQ(ut::atwritereal(u, 0.1f, isbin), 1);
    EXPECT_EQ(ut::atwritelog(u, true, isbin), 1);
    EXPECT_EQ(ut::atwriteintarr(u, i4, 10, isbin), 1);
    EXPECT_EQ(ut::atwriteint2arr(u, i2, 13, isbin), 1);
    EXPECT_EQ(ut::atwriteint1arr(u, i1, 5, isbin), 1);
    EXPECT_EQ(ut::atwriterealarr(u, r4, 7, isbin), 1);
    EXPECT_EQ(ut::atwritelogarr(u, lg, 3, isbin), 1);
    // sections of arrays whose first element is number 0 (or -3): elements 2..4
    EXPECT_EQ(ut::atwriteint4parr(u, i4, 0, 2, 4, isbin), 1);
    // With the first element numbered -3, number 2 is index 2 - (-3) = 5 and number 4 is index 7.
    EXPECT_EQ(ut::atwriteint2parr(u, i2, -3, 2, 4, isbin), 1);
    EXPECT_EQ(ut::atwriteint1parr(u, i1, 0, 2, 4, isbin), 1);
    EXPECT_EQ(ut::atwriterealparr(u, r4, 0, 2, 4, isbin), 1);
    u.close();

    f.open();
    std::string head;
    std::int32_t k = 0;
    std::int16_t k2 = 0;
    float x = 0;
    bool b = false;
    // The reads repeat the order, types and counts of the writes, since the caller has to say what
    // comes next; for the text it gives the 12 characters of the header.
    EXPECT_EQ(ut::atreadchar(u, head, 12, isbin), 1);
    EXPECT_EQ(ut::atreadint(u, k, isbin), 1);
    EXPECT_EQ(ut::atreadint2(u, k2, isbin), 1);
    EXPECT_EQ(ut::atreadreal(u, x, isbin), 1);
    EXPECT_EQ(ut::atreadlog(u, b, isbin), 1);
    EXPECT_EQ(head, "$T$PAR$3.01$");
    EXPECT_EQ(k, -123456);
    EXPECT_EQ(k2, -321);
    // The comparison is exact: 0.1f survives being written with six digits and read back.
    EXPECT_EQ(x, 0.1f);
    EXPECT_TRUE(b);
    std::vector<std::int32_t> j4(10);
    std::vector<std::int16_t> j2(13);
    std::vector<std::int8_t> j1(5);
    std::vector<float> s4(7);
    std::array<bool, 3> mg{};
    EXPECT_EQ(ut::atreadintarr(u, j4, 10, isbin), 1);
    EXPECT_EQ(ut::atreadint2arr(u, j2, 13, isbin), 1);
    EXPECT_EQ(ut::atreadint1arr(u, j1, 5, isbin), 1);
    EXPECT_EQ(ut::atreadrealarr(u, s4, 7, isbin), 1);
    EXPECT_EQ(ut::atreadlogarr(u, mg, 3, isbin), 1);
    EXPECT_EQ(j4, i4);
    EXPECT_EQ(j2, i2);
    EXPECT_EQ(j1, i1);
    EXPECT_EQ(s4, r4);  // (E13.6) keeps these values whole
    EXPECT_EQ(mg, lg);
    // Filled with -1 so that the loops below can see that a section read leaves the elements
    // outside it untouched.
    std::vector<std::int32_t> p4(10, -1);
    std::vector<std::int16_t> p2(13, -1);
    std::vector<std::int8_t> p1(5, -1);
    std::vector<float> q4(7, -1);
    EXPECT_EQ(ut::atreadint4parr(u, p4, 0, 2, 4, isbin), 1);
    EXPECT_EQ(ut::atreadint2parr(u, p2, -3, 2, 4, isbin), 1);
    EXPECT_EQ(ut::atreadint1parr(u, p1, 0, 2, 4, isbin), 1);
    EXPECT_EQ(ut::atreadrealparr(u, q4, 0, 2, 4, isbin), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p4[i], i >= 2 && i <= 4 ? i4[i] : -1) << i;
    // Indexes 5 to 7 are the elements numbered 2 to 4 when counting starts at -3.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(p2[i], i >= 5 && i <= 7 ? i2[i] : -1) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p1[i], i >= 2 && i <= 4 ? i1[i] : -1) << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(q4[i], i >= 2 && i <= 4 ? r4[i] : -1) << i;
    EXPECT_EQ(ut::atreadint(u, k, isbin), 0) << "end of the file";
  }
}

TEST(AutoolsRecords, TextColumnsAndBinaryBytes) {
  kvtest::TempDir dir;
  const std::vector<std::int32_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  {
    File f(dir, "nine.txt", false);
    f.create();
    ASSERT_EQ(ut::atwriteintarr(f.u, nine, 9, false), 1);
    // Each integer is right-aligned in ten columns, eight to a line, so the ninth starts a second
    // line.
    EXPECT_EQ(f.bytes(),
              "         1         2         3         4         5         6"
              "         7         8\n         9\n");
    f.open();
    std::vector<std::int32_t> back(9);
    EXPECT_EQ(ut::atreadintarr(f.u, back, 9, false), 1);
    EXPECT_EQ(back, nine);
    // Opening again goes back to the first line, so the ten reads below begin with 1.
    f.open();
    std::vector<std::int32_t> ten(10, -1);
    // Asking for one value more than the text holds still succeeds, because the short second line
    // reads as if filled up with blanks.
    EXPECT_EQ(ut::atreadintarr(f.u, ten, 10, false), 1);
    EXPECT_EQ(ten[8], 9);
    EXPECT_EQ(ten[9], 0) << "the blank columns of the second line";
  }
  {
    File f(dir, "nine.bin", true);
    f.create();
    ASSERT_EQ(ut::atwriteintarr(f.u, nine, 9, true), 1);
    // Nine values of 4 bytes, with no count and no line ends around them.
    EXPECT_EQ(f.bytes().size(), 36u);
    f.open();
    std::vector<std::int32_t> ten(10, -1);
    // Ten values need 40 bytes and the file has 36. Unlike the text form, the binary one reports
    // this as a failure.
    EXPECT_EQ(ut::atreadintarr(f.u, ten, 10, true), 0) << "the file ends inside the list";
    EXPECT_EQ(ten[8], 9) << "the values before the end keep what was read";
  }
  const std::array<bool, 3> tft = {true, false, true};
  // The single element is numbered 1, so the empty section 3..2 must be skipped without touching
  // the list: the text form still writes its line end, the binary form nothing.
  const std::vector<std::int32_t> none = {5};
  struct Case {
    const char* what;
    bool isbin;
    std::function<int(os::Unit&)> write;
    // The whole file as expected. A binary logical takes 4 bytes, and that text is built with an
    // explicit length because a plain literal would end at its first zero byte.
    std::string bytes;
  } cases[] = {
      {"logicals", false, [&](os::Unit& u) { return ut::atwritelogarr(u, tft, 3, false); },
       "TFT\n"},
      {"logicals binary", true, [&](os::Unit& u) { return ut::atwritelogarr(u, tft, 3, true); },
       std::string("\1\0\0\0\0\0\0\0\1\0\0\0", 12)},
      {"real", false, [](os::Unit& u) { return ut::atwritereal(u, -2.5f, false); },
       "-0.250000E+01\n"},
      {"integer too wide", false,
       [](os::Unit& u) {
         // -2147483648 needs 11 characters and the field has 10, so it is filled with asterisks
         // while the write still returns 1.
         return ut::atwriteint(u, std::numeric_limits<std::int32_t>::min(), false);
       },
       "**********\n"},
      {"lo > hi", false, [&](os::Unit& u) { return ut::atwriteint4parr(u, none, 1, 3, 2, false); },
       "\n"},
      {"lo > hi binary", true,
       [&](os::Unit& u) { return ut::atwriteint4parr(u, none, 1, 3, 2, true); }, ""},
      {"text with trailing blanks", false,
       [](os::Unit& u) { return ut::atwritechar(u, "ab  ", false); }, "ab  \n"},
  };
  for (const Case& c : cases) {
    File f(dir, c.what, c.isbin);
    f.create();
    EXPECT_EQ(c.write(f.u), 1) << c.what;
    EXPECT_EQ(f.bytes(), c.bytes) << c.what;
  }
}

TEST(AutoolsRecords, ReadsOfTextFieldsAndBinaryTexts) {
  kvtest::TempDir dir;
  File t(dir, "fields.txt", false);
  // The first line is 13 characters, one real field, and its digits are taken as 1234567 / 1000000
  // = 1.234567. The second is 10 characters, one integer field.
  dir.write("fields.txt", "      1234567\n       abc\n");
  t.open();
  float x = 0;
  EXPECT_EQ(ut::atreadreal(t.u, x, false), 1);
  EXPECT_FLOAT_EQ(x, 1.234567f) << "a field without a point has six decimals";
  std::int32_t k = 7;
  EXPECT_EQ(ut::atreadint(t.u, k, false), 0) << "letters in an integer field";

  File b(dir, "texts.bin", true);
  // 12 bytes of header and 3 more; the three reads below take 12, then 3, then find nothing left.
  dir.write("texts.bin", "$B$KGR$3.01$XYZ");
  b.open();
  std::string s;
  EXPECT_EQ(ut::atreadchar(b.u, s, 12, true), 1);
  EXPECT_EQ(s, "$B$KGR$3.01$");
  EXPECT_EQ(ut::atreadchar(b.u, s, 3, true), 1) << "the read took exactly 12 bytes";
  EXPECT_EQ(s, "XYZ");
  EXPECT_EQ(ut::atreadchar(b.u, s, 1, true), 0);
}

TEST(AutoolsRecords, Checkafile) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    // The binary row gives its length of 16, 12 for the header and 4 after it, so that the zero
    // bytes stay part of the text.
    std::optional<std::string> bytes;  // nullopt: no file
    // 2 for a text header, 1 for a binary one and 0 when the file has no valid header or cannot be
    // read.
    int kind;
    std::string ftype, version;
  } cases[] = {
      {"text", "$T$PAR$3.01$\nrest\n", 2, "PAR", "3.01"},
      {"binary", std::string("$B$KGR$2.22$\0\0\0\1", 16), 1, "KGR", "2.22"},
      {"exactly 12", "$B$ORD$3.01$", 1, "ORD", "3.01"},
      {"not a header", "$X$PAR$3.01$", 0, "old", "old!"},
      {"short", "$T$PA", 0, "old", "old!"},
      {"empty", "", 0, "old", "old!"},
      {"missing", std::nullopt, 0, "old", "old!"},
  };
  for (const Case& c : cases) {
    const std::string path = c.bytes ? dir.write(c.name, *c.bytes) : dir.root() + c.name;
    int kind = -1;
    // Preset texts show that type and version are left as they were whenever the kind is 0.
    std::string ftype = "old", version = "old!";
    // The blanks added to the path must be ignored, or the files that do exist would not be found.
    ut::checkafile(path + "  ", kind, ftype, version);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(ftype, c.ftype) << c.name;
    EXPECT_EQ(version, c.version) << c.name;
  }
  int kind = -1;
  std::string ftype, version;
  ut::checkafile(dir.str(), kind, ftype, version);
  EXPECT_EQ(kind, 0) << "a folder";
}

}  // namespace
