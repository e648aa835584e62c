// The texts, numbers, geometry, console lines, rules and file routines of the utility module,
// through the module's names.
#include "utility/autools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"
#include "os/atEncoding.h"

namespace {

using ut::OsRule;

// Spells a bool as text, because the table below compares every result as a string.
std::string yes(bool b) {
  return b ? "true" : "false";
}

// Three %g fields of at most 12 characters fit well within 96 bytes. %g drops trailing zeros, so a
// unit normal reads "(0, 0, 1)", but it prints a negative zero as "-0". The expected normals
// therefore also ask for positive zeros.
std::string vec(const float* v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%g, %g, %g)", v[0], v[1], v[2]);
  return b;
}

// Takes the text by value because ut::tolower folds in place; shared constants such as kPrivetWin
// stay as they were.
std::string folded(std::string s, OsRule os) {
  ut::tolower(s, os);
  return s;
}

// x starts at -1, a value no row expects, so "false 0" for 1.2.3 shows that a failed conversion
// sets the number to 0 instead of leaving it alone.
std::string real(std::string_view s) {
  float x = -1;
  const bool ok = ut::strtoreal(s, x);
  char b[64];
  std::snprintf(b, sizeof b, "%s %g", ok ? "true" : "false", x);
  return b;
}

// The points come as one flat list, x, y, z for each, so 12 numbers make 4 points. The normal
// starts as nines; "(0, 0, 0)" in the degenerate rows thus proves that it is written even when
// there is no area.
std::string polygon(std::vector<float> p) {
  float n[3] = {9, 9, 9};
  const float a = ut::areapolygon(p.data(), static_cast<int>(p.size() / 3), n);
  char b[32];
  std::snprintf(b, sizeof b, "%g ", a);
  return b + vec(n);
}

// The base q, r, s lies in z = 0 and its order gives the normal (0, 0, 1). An apex at z = -1 is
// behind that normal and one at z = 1 in front of it. Only the sign is kept, and a volume of zero
// would read as "negative".
std::string pyramid(float apexz) {
  const float p[3] = {0, 0, apexz}, q[3] = {0, 0, 0}, r[3] = {1, 0, 0}, s[3] = {0, 1, 0};
  return ut::voltripiramid(p, q, r, s) > 0 ? "positive" : "negative";
}

// The vectors differ in x alone, so the rows probe the tolerance on one component: a difference of
// 0.0001 from 1 is seen, one of 0.00001 is not.
std::string vecequal(float x1, float x2) {
  const float a[3] = {x1, 0, 0}, b[3] = {x2, 0, 0};
  return yes(ut::vecequal(a, b));
}

// The literals are UTF-8, so the Windows rows need them converted first; in CP1251 each letter is
// a single byte.
const std::string kPrivetWin = os::utf8_to_cp1251("ПРИВЕТ");
const std::string kYozhWin = os::utf8_to_cp1251("Ёж");

// The examples of the texts, numbers and vectors: what the module gives for each.
TEST(AutoolsContract, PartsExamples) {
  const OsRule lin = OsRule::Linux, win = OsRule::Win;
  // Each row holds a callable, so the module is called in the loop at the end and not while the
  // table is built. The lambdas that capture by reference use lin and win, which live until the
  // test returns.
  struct Row {
    const char* what;
    std::function<std::string()> got;
    std::string want;
  } rows[] = {
      {"realtostr 1e5", [] { return ft::trimr(ut::realtostr(100000.f)); }, "100000."},
      {"realtostr 0.5", [] { return ft::trimr(ut::realtostr(0.5f)); }, "0.500000"},
      {"realtostr 0.05", [] { return ft::trimr(ut::realtostr(0.05f)); }, "5.000000E-02"},
      {"realtostr 1234567", [] { return ft::trimr(ut::realtostr(1234567.f)); }, "1.234567E+06"},
      {"realtostr 0", [] { return ft::trimr(ut::realtostr(0.f)); }, "0.00000"},
      {"realtostr is 16 bytes", [] { return std::to_string(ut::realtostr(0.5f).size()); }, "16"},
      {"doubletostr 0.05", [] { return ft::trimr(ut::doubletostr(0.05)); }, "5.00000000E-02"},
      {"inttostr", [] { return ft::trimr(ut::inttostr(-7)); }, "-7"},
      {"int2tostr", [] { return ft::trimr(ut::int2tostr(-32768)); }, "-32768"},
      {"logtostr", [] { return ft::trimr(ut::logtostr(true)); }, "T"},
      {"comparestr trailing blanks, case",
       [&] {
         // Both rule sets share one row; "true" needs both calls to succeed.
         return yes(ut::comparestr("Abc  ", "aBC", lin) && ut::comparestr("Abc  ", "aBC", win));
       },
       "true"},
      {"comparestr empty texts", [&] { return yes(ut::comparestr("", "  ", lin)); }, "false"},
      {"comparestr lengths differ", [&] { return yes(ut::comparestr("abc", "abcd", lin)); },
       "false"},
      {"comparestr n 3", [&] { return yes(ut::comparestr("abcdef", "ABCxyz", 3, win)); }, "true"},
      {"comparestr n 4", [&] { return yes(ut::comparestr("abcdef", "ABCxyz", 4, win)); }, "false"},
      {"comparestr n 0", [&] { return yes(ut::comparestr("abc", "xyz", 0, lin)); }, "true"},
      {"comparestr n 0, empty", [&] { return yes(ut::comparestr("", "xyz", 0, lin)); }, "false"},
      {"comparestr at most 128",
       [&] {
         // Both texts have 129 characters and differ, beyond case, only in the last one. With n =
         // 200 they still compare equal, so the comparison must stop after 128.
         return yes(
             ut::comparestr(std::string(128, 'a') + "x", std::string(128, 'A') + "y", 200, lin));
       },
       "true"},
      {"comparestr Cyrillic, Linux", [&] { return yes(ut::comparestr("Привет", "пРИВЕТ", lin)); },
       "true"},
      // n counts characters under the Linux rules, not the bytes of UTF-8 texts
      {"comparestr n 2 Cyrillic", [&] { return yes(ut::comparestr("Пр", "пс", 2, lin)); }, "false"},
      {"comparestr n 3 Cyrillic", [&] { return yes(ut::comparestr("Привет", "прИБОР", 3, lin)); },
       "true"},
      {"comparestr n 4 Cyrillic", [&] { return yes(ut::comparestr("Привет", "прИБОР", 4, lin)); },
       "false"},
      {"comparestr n beyond a", [&] { return yes(ut::comparestr("ab", "abc", 3, lin)); }, "false"},
      {"comparestr n 2 Windows",
       [&] { return yes(ut::comparestr(kPrivetWin, os::utf8_to_cp1251("пс"), 2, win)); }, "false"},
      {"tolower Linux", [&] { return folded("ПРИВЕТ", lin); }, "привет"},
      {"tolower Windows", [&] { return folded(kPrivetWin, win); }, os::utf8_to_cp1251("привет")},
      {"tolower Windows leaves Ё", [&] { return folded(kYozhWin, win); }, kYozhWin},
      {"tolower Linux folds Ё", [&] { return folded("Ёж", lin); }, "ёж"},
      {"isrealstr +", [] { return yes(ut::isrealstr("+")); }, "false"},
      {"isrealstr leading blank", [] { return yes(ut::isrealstr(" 1.5")); }, "false"},
      {"isrealstr 1-2", [] { return yes(ut::isrealstr("1-2")); }, "true"},
      {"isintstr 1.5", [] { return yes(ut::isintstr("1.5")); }, "false"},
      {"strtoreal '  42'", [] { return real("  42"); }, "true 42"},
      {"strtoreal 1.5E3", [] { return real("1.5E3"); }, "true 1500"},
      {"strtoreal 1.2.3", [] { return real("1.2.3"); }, "false 0"},
      {"strtoint",
       [] {
         // The -1 would remain if the number were not stored, so the text checks the returned flag
         // and the value together.
         std::int32_t k = -1;
         const bool ok = ut::strtoint(" -12 ", k);
         return yes(ok) + " " + std::to_string(k);
       },
       "true -12"},
      {"vecequal 1.0001", [] { return vecequal(1, 1.0001f); }, "false"},
      {"vecequal 1.00001", [] { return vecequal(1, 1.00001f); }, "true"},
      {"vecequal zeros", [] { return vecequal(0, 0); }, "true"},
      {"areapolygon counter-clockwise",
       [] {
         // The corners of a unit square in z = 0, taken counter-clockwise as seen from +z, give a
         // normal along +z.
         return polygon({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
       },
       "1 (0, 0, 1)"},
      {"areapolygon clockwise",
       [] {
         // The same square in the opposite order: the area stays positive and only the normal
         // turns over.
         return polygon({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
       },
       "1 (0, 0, -1)"},
      {"areapolygon degenerate",
       [] {
         // All four points lie on the x axis, so there is no plane to take a normal from; the
         // result is zeros and not a division by a zero length.
         return polygon({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
       },
       "0 (0, 0, 0)"},
      {"areapolygon two points",
       [] {
         // Six numbers make two points, too few for a polygon, and the result is the same as for
         // the degenerate one.
         return polygon({0, 0, 0, 1, 0, 0});
       },
       "0 (0, 0, 0)"},
      {"arearect unit square",
       [] {
         // The corners span 2 by 1, hence the area of 2.
         const float q[12] = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
         char b[16];
         std::snprintf(b, sizeof b, "%g", ut::arearect(q));
         return std::string(b);
       },
       "2"},
      {"voltripiramid, normal away from the apex", [] { return pyramid(-1); }, "positive"},
      {"voltripiramid, normal towards the apex", [] { return pyramid(1); }, "negative"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row under its
  // name.
  for (const Row& r : rows) EXPECT_EQ(r.got(), r.want) << r.what;
}

TEST(AutoolsContract, Char2oemMapsCyrillicToCp866) {
  // Ten characters and two trailing blanks go in. Four of the high bytes have a different code in
  // the result; the other three and the ASCII characters must come through unchanged.
  const std::string r = ut::char2oem("\xC0\xEF\xF0\xFF\xA8\xB8\xB9 Ab  ");
  // The result has a fixed length, filled up with blanks, however short the input is.
  ASSERT_EQ(r.size(), 256u);
  EXPECT_EQ(r.substr(0, 10), "\x80\xAF\xE0\xEF\xA8\xB8\xB9 Ab");
  // npos means that nothing but blanks follows the ten converted characters.
  EXPECT_EQ(r.find_first_not_of(' ', 10), std::string::npos);
  // at most 256 bytes are converted
  EXPECT_EQ(ut::char2oem(std::string(300, '\xC0')), std::string(256, '\x80'));
}

// ---- Console and result lines ----

std::string console(const std::function<void()>& f) {
  // googletest allows one stdout capture at a time, so calls must not be nested. An exception
  // leaving f would skip the line that ends the capture, so a callable that expects one has to
  // catch it itself.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// A result line: one blank, the text and the line end.
std::string line(const std::string& text) {
  std::string s(" ");
  return s.append(text).append("\n");
}

// Under the Windows rules the line is name=value; under the Linux rules the name is dropped and
// backslashes become slashes. Trailing blanks of name and value go first, and quotes are added
// only if a blank is left in the value.
TEST(AutoolsConsole, ResultLinesForScripts) {
  const OsRule lin = OsRule::Linux, win = OsRule::Win;
  struct Case {
    OsRule os;
    const char* name;
    std::string value;
    std::string line;
  } cases[] = {
      {win, "file", "c:\\my dir\\a.dat", " file=\"c:\\my dir\\a.dat\"\n"},
      {lin, "file", "c:\\my dir\\a.dat", " \"c:/my dir/a.dat\"\n"},
      {win, "k  ", "", " k=\n"},
      {lin, "k", "", " \n"},
      {win, "path", "c:\\kvor7qt\\bin   ", " path=c:\\kvor7qt\\bin\n"},
      {lin, "path", "c:\\kvor7qt\\bin", " c:/kvor7qt/bin\n"},
      {lin, "lead", "  x", " \"  x\"\n"},                   // a blank before the last non-blank
      {win, "ru", kPrivetWin, " ru=" + kPrivetWin + "\n"},  // not converted to CP866
      // cut at 256 bytes, quoted or not; the quoted value loses its closing quote
      {lin, "long", std::string(300, 'a'), line(std::string(256, 'a'))},
      {lin, "longq", "a " + std::string(300, 'b'), line("\"a " + std::string(253, 'b'))},
      // a UTF-8 character is not split by the cut
      {lin, "utf8", std::string(255, 'a') + "ж", line(std::string(255, 'a'))},
  };
  // The limit of 256 bytes counts the opening quote: 1 for the quote, 2 for "a " and 253 letters
  // b. In the UTF-8 row 255 letters and a two-byte letter make 257 bytes; cutting at 256 would
  // leave half a letter, so the whole letter goes and 255 bytes remain.
  for (const Case& c : cases)
    EXPECT_EQ(console([&] { ut::outvalue(c.os, c.name, c.value); }), c.line) << c.name;
}

TEST(AutoolsConsole, FailureLineOfTheScriptTools) {
  for (const OsRule os : {OsRule::Linux, OsRule::Win}) {
    int code = 0;
    const std::string out = console([&] {
      try {
        // Writes its line and then leaves by throwing ft::StopError. The catch sits inside the
        // captured callable so that the capture is ended normally.
        ut::stopkerror(os);
      } catch (const ft::StopError& e) {
        code = e.code;
      }
    });
    EXPECT_EQ(out, os == OsRule::Win ? " kerror=8\n" : " _kerror\n");
    // code was set to 0 beforehand, so this also fails if nothing was thrown.
    EXPECT_EQ(code, 8);
  }
}

TEST(AutoolsConsole, WriteconsoleInTheConsoleCodePage) {
  // Under the Windows rules the CP1251 letters are converted to CP866 on the way out. The leading
  // blank is kept and the trailing ones are dropped.
  EXPECT_EQ(console([] { ut::writeconsole(OsRule::Win, " " + kPrivetWin + " 1  "); }),
            " \x8F\x90\x88\x82\x85\x92 1\n");
  // Under the Linux rules the UTF-8 bytes go out as they are; only the trailing blanks are
  // removed.
  EXPECT_EQ(console([] { ut::writeconsole(OsRule::Linux, " Привет  "); }), " Привет\n");
  // The limit of 256 bytes applies to the text alone; the line end is added after the cut.
  EXPECT_EQ(console([] { ut::writeconsole(OsRule::Win, std::string(300, 'x')); }),
            std::string(256, 'x') + "\n");
  EXPECT_EQ(console([] { ut::writeconsole(OsRule::Linux, ""); }), "\n");
}

// ---- Rules and install folder ----

// Sets KVOROS, KVOR7QT and HOME for one case (nullopt: unset) and restores them afterwards.
struct Environment : kvtest::EnvGuard {
  using Value = std::optional<std::string>;
  Environment(const Value& kvoros, const Value& kvor7qt, const Value& home) {
    set("KVOROS", kvoros);
    set("KVOR7QT", kvor7qt);
    set("HOME", home);
  }
};

// A blank KVOROS or KVOR7QT counts as unset. With KVOROS blank, or with Linux64 or LINUX, the
// Linux rules apply; "win" and even "lin" give the Windows ones. HOME matters only for the Linux
// default folder, and KVOR7QT, when given, wins under both rules.
TEST(AutoolsInitutil, RulesAndInstallFolder) {
  const std::nullopt_t unset = std::nullopt;
  // 5 characters and 300 more make a path of 305, longer than the 256 bytes at which the console
  // lines are cut.
  const std::string kLongFolder = std::string("/opt/").append(300, 'k');
  struct Case {
    // nullopt and an empty text are different states of the environment, and both are tried
    // because both must lead to the defaults.
    Environment::Value kvoros, kvor7qt, home;
    // The number getos gives: 2 goes with the Linux rules and 1 with the Windows ones.
    int getos;
    char dl;
    std::string pathkvor;
  } cases[] = {
      {unset, "c:\\kv\\", "/h", 2, '/', "c:\\kv\\"},  // kept as it is
      {unset, "/opt/kv", "/h", 2, '/', "/opt/kv"},    // no delimiter added
      {unset, unset, "/home/u", 2, '/', "/home/u/kvor7qt"},
      {"", "  ", "/home/u ", 2, '/', "/home/u/kvor7qt"},
      {"  ", unset, unset, 2, '/', "/kvor7qt"},
      {"Linux64", unset, "/h", 2, '/', "/h/kvor7qt"},
      {"LINUX", unset, "/h", 2, '/', "/h/kvor7qt"},
      {"win", unset, "/h", 1, '\\', "c:\\kvor7qt"},
      {"lin", "d:\\kv", "/h", 1, '\\', "d:\\kv"},
      {unset, kLongFolder, "/h", 2, '/', kLongFolder},  // a long path is not cut
  };
  for (const Case& c : cases) {
    // The variables hold these values only while env lives, so every call that reads them has to
    // stay inside this loop body.
    Environment env(c.kvoros, c.kvor7qt, c.home);
    const std::string what = c.kvoros.value_or("(unset)") + " / " + c.kvor7qt.value_or("(unset)");
    EXPECT_EQ(ut::getos(), c.getos) << what;
    ut::Autools au;
    ut::initutil(au);
    EXPECT_EQ(au.os, c.getos == 2 ? OsRule::Linux : OsRule::Win) << what;
    EXPECT_EQ(au.dl, c.dl) << what;
    EXPECT_EQ(au.pathkvor, c.pathkvor) << what;
    // the core library's start-up agrees on the rules
    EXPECT_EQ(ft::initutil().os, au.os) << what;
  }
}

// ---- Files ----

// Runs the test in a fresh folder, for the relative name "con".
class AutoolsFiles : public testing::Test {
 protected:
  // dir_ is declared before saved_, so the folder exists by the time the body moves into it. The
  // working folder belongs to the whole process, so these tests cannot share a process with others
  // running at the same time.
  AutoolsFiles() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  // The body of a destructor runs before the members are destroyed, so the process has already
  // left the folder when dir_ goes.
  ~AutoolsFiles() override { std::filesystem::current_path(saved_); }
  kvtest::TempDir dir_;

 private:
  std::filesystem::path saved_;
};

TEST_F(AutoolsFiles, OpenfileCreatesAndReads) {
  // The old contents are longer than the new line, so any remainder of them would show in the
  // comparison below.
  dir_.write("a.txt", "old contents\n");
  os::Unit u;
  ASSERT_EQ(ut::openfile(u, "a.txt  ", true), 1);  // trailing blanks ignored
  ASSERT_TRUE(u.write_line("new"));
  u.close();
  EXPECT_EQ(kvtest::bytesOf("a.txt"), "new\n");
  // Without the third argument the file is opened for reading.
  ASSERT_EQ(ut::openfile(u, "a.txt"), 1);
  std::string line;
  ASSERT_TRUE(u.read_line(line));
  EXPECT_EQ(line, "new");
  EXPECT_FALSE(u.write_line("x")) << "read only";
  u.close();

  EXPECT_EQ(ut::openfile(u, "missing.txt"), 0);
  EXPECT_FALSE(u.is_open());
  // Creating a file does not create the folders on its path.
  EXPECT_EQ(ut::openfile(u, "no/such/folder/b.txt", true), 0);
  // A folder is refused both for reading and for writing, and the request to write must not remove
  // it even though it is empty.
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ut::openfile(u, "folder"), 0);
  EXPECT_EQ(ut::openfile(u, "folder", true), 0);
  EXPECT_TRUE(std::filesystem::is_directory("folder")) << "a folder is never deleted";
  // a FIFO is not input: opening it would wait for a writer
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(ut::openfile(u, "pipe"), 0);
  EXPECT_EQ(ut::open_binary_file(u, "pipe", false), 0);
}

TEST_F(AutoolsFiles, InputLinesInTheTextOfTheRules) {
  // A UTF-8 file and the same text in CP1251: lines without their end of line, in UTF-8 or
  // CP1251 as the rules have it, cut to n characters.
  const std::string text = "Ёлка зелёная\r\nsecond\n";
  // No call below is told which encoding the file has, yet both forms must give the same lines.
  for (const std::string& bytes : {text, os::utf8_to_cp1251(text)}) {
    dir_.write("in.txt", bytes);
    for (const OsRule os : {OsRule::Linux, OsRule::Win}) {
      os::Unit u;
      ASSERT_EQ(ut::openinputfile(u, "in.txt "), 1);
      std::string line;
      // Six characters are "Ёлка з", which take 11 bytes in UTF-8 and 6 in CP1251. The rest of the
      // line is skipped, since the next read starts at "second".
      ASSERT_TRUE(ut::readrecord(u, line, 6, os));
      EXPECT_EQ(line, os == OsRule::Win ? os::utf8_to_cp1251("Ёлка з") : "Ёлка з");
      ASSERT_TRUE(ut::readrecord(u, line, 256, os));
      EXPECT_EQ(line, "second");
      // The final line end closes the second line and does not begin an empty third one.
      EXPECT_FALSE(ut::readrecord(u, line, 256, os));
    }
  }
  os::Unit u;
  EXPECT_EQ(ut::openinputfile(u, "missing.txt"), 0);
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(ut::openinputfile(u, "pipe"), 0);
  // One character here is two bytes of UTF-8; under the Windows rules a character is one byte.
  EXPECT_EQ(ut::firstchars("ёж", 1, OsRule::Linux), "ё");
  EXPECT_EQ(ut::firstchars("abc", 2, OsRule::Win), "ab");
}

TEST_F(AutoolsFiles, ConIsStandardOutput) {
  os::Unit u;
  // The unit is closed inside the callable so that its text has reached stdout before the capture
  // is read. A failing ASSERT_EQ leaves only the lambda, not the test.
  const std::string out = console([&] {
    ASSERT_EQ(ut::openfile(u, "con", true), 1);
    u.write_line(" to the console");
    u.close();
  });
  EXPECT_EQ(out, " to the console\n");
  EXPECT_FALSE(std::filesystem::exists("con")) << "no file is created";
  // The name stands for the console in text form only; binary output to it is refused.
  EXPECT_EQ(ut::open_binary_file(u, "con", true), 0);
  EXPECT_FALSE(std::filesystem::exists("con"));
  // a file of that name is never deleted
  dir_.write("con", "keep\n");
  // Even with a real file of that name in the folder, opening for writing goes to the console and
  // leaves the file alone.
  console([&] { EXPECT_EQ(ut::openfile(u, "con ", true), 1); });
  u.close();
  ut::delete_file("con");
  EXPECT_EQ(kvtest::bytesOf("con"), "keep\n");
}

TEST_F(AutoolsFiles, BinaryFilesReplacedOrRead) {
  // Ten bytes are replaced by two, so a file overwritten in place without being shortened would be
  // noticed.
  dir_.write("b.dat", "0123456789");
  os::Unit u;
  ASSERT_EQ(ut::open_binary_file(u, "b.dat", true), 1);
  ASSERT_TRUE(u.write_bytes("ab", 2));
  u.close();
  EXPECT_EQ(kvtest::bytesOf("b.dat"), "ab");
  ASSERT_EQ(ut::open_binary_file(u, "b.dat ", false), 1);
  char c[3] = {};
  EXPECT_TRUE(u.read_bytes(c, 2));
  // Both bytes have been read, so asking for one more must fail.
  EXPECT_FALSE(u.read_bytes(c, 1));
  u.close();
  EXPECT_EQ(ut::open_binary_file(u, "missing.dat", false), 0);
  EXPECT_TRUE(ut::isfileexists("b.dat  "));
  ut::delete_file("b.dat  ");
  EXPECT_FALSE(ut::isfileexists("b.dat"));
  ut::delete_file("b.dat");  // nothing to delete: nothing happens
}

// A replacing file takes the place of the named one only when kept whole; through a link the
// file it points to is replaced and the link stays.
TEST_F(AutoolsFiles, ReplacingFileOnlyWhenWhole) {
  dir_.write("a.txt", "old\n");
  // The mode is set explicitly so that the check further down can tell whether the new contents
  // took it over from the old file.
  std::filesystem::permissions("a.txt", std::filesystem::perms(0640));
  std::filesystem::create_symlink("a.txt", "link.txt");
  ut::ReplacingFile f;
  ASSERT_TRUE(ut::openreplacing(f, "link.txt "));
  ASSERT_TRUE(f.u.write_line("new"));
  EXPECT_EQ(kvtest::bytesOf("a.txt"), "old\n") << "not yet";
  ASSERT_TRUE(ut::closereplacing(f));
  EXPECT_EQ(kvtest::bytesOf("a.txt"), "new\n");
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(std::filesystem::status("a.txt").permissions(), std::filesystem::perms(0640));
  // After closereplacing the same object can be used for the next file.
  ASSERT_TRUE(ut::openreplacing(f, "a.txt"));
  ASSERT_TRUE(f.u.write_line("dropped"));
  // Passing false gives the new contents up; the call then returns false and the file keeps what
  // it had.
  EXPECT_FALSE(ut::closereplacing(f, false));
  EXPECT_EQ(kvtest::bytesOf("a.txt"), "new\n");
  // a new file; none that cannot be made
  ASSERT_TRUE(ut::openreplacing(f, "b.txt"));
  // Nothing was written, yet closing still makes the new, empty file.
  EXPECT_TRUE(ut::closereplacing(f));
  EXPECT_TRUE(ut::isfileexists("b.txt"));
  EXPECT_FALSE(ut::openreplacing(f, "no/folder/c.txt"));
  // The listing shows that neither the dropped nor the failed attempt left a working file behind.
  // It is sorted because a directory is read in no particular order.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "link.txt"}));
}

TEST(AutoolsNames, ToolTextsAndWrittenNames) {
  EXPECT_EQ(ut::tooltext(OsRule::Linux, "Файл"), "Файл");
  // Under the Windows rules the four UTF-8 letters become four CP1251 bytes.
  EXPECT_EQ(ut::tooltext(OsRule::Win, "Файл"), "\xD4\xE0\xE9\xEB");
  // only the last component folds, under either rules' letters
  EXPECT_EQ(ut::lowerlast("Out.D/Part.STL  ", OsRule::Linux), "Out.D/part.stl");
  // A backslash ends a component just as a slash does, so "Cases" keeps its capital.
  EXPECT_EQ(ut::lowerlast("C:\\Cases\\BODY", OsRule::Win), "C:\\Cases\\body");
  EXPECT_EQ(ut::lowerlast("Папка/ТЕЛО", OsRule::Linux), "Папка/тело");
  EXPECT_EQ(ut::lowerlast("", OsRule::Linux), "");
}

}  // namespace
