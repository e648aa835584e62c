/*
 * Runs the start-up, command-line, environment and path helpers of ftools over tables of inputs
 * and expected results. The rule set of the operating system is passed to the argument and path
 * helpers as a value, so Windows behaviour is checked on any host; initutil instead takes it from
 * the environment, which the tests set through an EnvGuard before the call. Tests that need files
 * build them in a TempDir. The loops print the failing input with the check, since one test covers
 * many rows.
 */
#include "ftools/atTOOLS.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ftools/atString.h"
#include "ftools/tests/kvtest.h"
#include "os/atOS.h"

namespace fs = std::filesystem;

namespace {

using kvtest::TempDir;

using kvtest::rules;

// The resize fills and also cuts, so the result is exactly n bytes long whatever the length of s:
// pad("abc", 128) is three letters and 125 blanks.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

using kvtest::EnvGuard;

using Opt = std::optional<std::string>;
// Stands for a variable that is not set, or in LocaleLanguage for a file that is not there. An
// empty string is a separate case in the same tables.
const Opt kUnset = std::nullopt;

// ---- initutil --------------------------------------------------------------------------

TEST(InitUtil, RulesAndInstallFolder) {
  // Unset or blank KVOROS gives the linux rules, and so does text that starts with "linux" in
  // either case, as "linux64" does; "LINU" is one letter short and gives the Windows rules. A
  // blank KVOR7QT counts as unset and the default folder is used. Other paths get the delimiters
  // of the chosen system and one at the end, except that "." becomes an empty path.
  struct Case {
    Opt kvoros, kvor7qt, home;
    std::string os;
    char dl;
    std::string pathkvor;
  } cases[] = {
      {kUnset, "/opt/kv", "/h", "linux", '/', "/opt/kv/"},
      {"", "/opt/kv/", "/h", "linux", '/', "/opt/kv/"},
      {"   ", "/opt/kv", "/h", "linux", '/', "/opt/kv/"},
      {"Linux", "/opt/kv", "/h", "linux", '/', "/opt/kv/"},
      {"linux64", "/opt/kv", "/h", "linux", '/', "/opt/kv/"},
      {"LINUX", "/opt/kv", "/h", "linux", '/', "/opt/kv/"},
      {"LINU", "/opt/kv", "/h", "win", '\\', "\\opt\\kv\\"},
      {"win", "d:/work/suite", "/h", "win", '\\', "d:\\work\\suite\\"},
      {"Windows", "d:\\suite\\", "/h", "win", '\\', "d:\\suite\\"},
      {"win", kUnset, "/h", "win", '\\', "c:\\kvor7qt\\"},
      {"win", "  ", "/h", "win", '\\', "c:\\kvor7qt\\"},
      {kUnset, kUnset, "/home/u", "linux", '/', "/home/u/kvor7qt/"},
      {kUnset, kUnset, "/home/u  ", "linux", '/', "/home/u/kvor7qt/"},
      {kUnset, kUnset, kUnset, "linux", '/', "/kvor7qt/"},
      {kUnset, "   ", "/h", "linux", '/', "/h/kvor7qt/"},
      {kUnset, "/a\\b", "/h", "linux", '/', "/a/b/"},
      {kUnset, ".", "/h", "linux", '/', ""},
  };
  for (const auto& c : cases) {
    // One guard for each row. All three variables are set or unset every time, so values from the
    // host or from the row before cannot decide the result.
    EnvGuard env;
    env.set("KVOROS", c.kvoros);
    env.set("KVOR7QT", c.kvor7qt);
    env.set("HOME", c.home);
    const ft::Tools t = ft::initutil();
    // The "<unset>" text keeps a missing variable apart from an empty one in the failure message.
    const auto where = "KVOROS=" + c.kvoros.value_or("<unset>") +
                       " KVOR7QT=" + c.kvor7qt.value_or("<unset>") +
                       " HOME=" + c.home.value_or("<unset>");
    EXPECT_EQ(t.os, rules(c.os == "win")) << where;
    EXPECT_EQ(t.dl(), c.dl) << where;
    EXPECT_EQ(t.win(), c.os == "win") << where;
    EXPECT_EQ(t.pathkvor, c.pathkvor) << where;
  }
}

TEST(InitUtil, LocaleLanguage) {
  // The language is the two characters right after the equals sign in lower case, filled with a
  // blank when the line is too short. That is why "language= en" gives " e" and "language=e" gives
  // "e ". The first line with the key wins, lines whose first visible character is # or ! are
  // passed over, and "ru" is the default.
  struct Case {
    std::optional<std::string> file;  // nullopt: no locale file
    std::string lang;
  } cases[] = {
      {kUnset, "ru"},
      {"language=en\n", "en"},
      {"LANGUAGE=EN\n", "en"},
      {"language= en\n", " e"},
      {"language=e\n", "e "},
      {"# language=en\nlanguage=uk\n", "uk"},
      {"   ! language=de\n   language=fr\n", "fr"},
      {"lang=en\nlanguage:en\nlanguage=de\n", "de"},
      {"language=en\r\nlanguage=de\r\n", "en"},
      {"foo=bar\n", "ru"},
      {"", "ru"},
      {"language=uk", "uk"},  // no end-of-line after the last line
      {"\nLanguage = De # german\n", " d"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // With nullopt no file is made, while "" makes an empty one; both rows must end in the default
    // language.
    if (c.file) dir.write("etc/locale.k", *c.file);
    EnvGuard env;
    env.set("KVOROS", kUnset);
    env.set("KVOR7QT", dir.str());
    const ft::Tools t = ft::initutil();
    EXPECT_EQ(t.pathkvor, dir.str() + "/");
    EXPECT_EQ(t.lang, c.lang) << c.file.value_or("<no file>");
  }
}

// The expected "tt" is not the default "ru", so it shows that the locale file of the staged tree
// was read.
TEST(InitUtil, StagedTestTree) {
  EnvGuard env;
  env.set("KVOROS", kUnset);
  env.set("KVOR7QT", KV_TESTSTAGE);
  const ft::Tools t = ft::initutil();
  EXPECT_EQ(t.pathkvor, std::string(KV_TESTSTAGE) + "/");
  EXPECT_EQ(t.lang, "tt");
}

// ---- command line ----------------------------------------------------------------------

TEST(GetArgKey, CommandLines) {
  // The first character of an argument is dropped whatever it is, so "/nt:5" matches "nt" but
  // "p:4" does not match "p". The rest must equal the whole key up to the colon or the end,
  // without regard to case, hence "dlg" does not find "dlgip". Quotes are taken off even when the
  // closing one is missing, trailing blanks go, leading ones stay, and the first match wins.
  struct Case {
    std::vector<std::string> args;
    std::string key;
    bool found;
    std::string value;
  } cases[] = {
      {{"case.k", "-P:4", "-dlgip:\"127.0.0.1\""}, "p", true, "4"},
      {{"case.k", "-P:4", "-dlgip:\"127.0.0.1\""}, "P", true, "4"},
      {{"case.k", "-P:4", "-dlgip:\"127.0.0.1\""}, "dlgip", true, "127.0.0.1"},
      {{"case.k", "-P:4", "-dlgip:\"127.0.0.1\""}, "DLGIP", true, "127.0.0.1"},
      {{"case.k", "-P:4", "-dlgip:\"127.0.0.1\""}, "dlg", false, ""},
      {{"case.k", "-rep"}, "rep", true, ""},
      {{"case.k", "p:4"}, "p", false, ""},
      {{"-od:c:\\a\\b"}, "od", true, "c:\\a\\b"},
      {{"-p:1", "-p:2"}, "p", true, "1"},
      {{}, "p", false, ""},
      {{"/nt:5"}, "nt", true, "5"},
      {{"-i:\"my case.k\""}, "i", true, "my case.k"},
      {{"-i:\"my case.k"}, "i", true, "my case.k"},
      {{"-wait:"}, "wait", true, ""},
      {{"-r:\"\""}, "r", true, ""},
      {{"-:x"}, "x", false, ""},
      {{"-:x"}, "", false, ""},
      {{""}, "p", false, ""},
      {{"-"}, "p", false, ""},
      {{"-DLGPORT:8080"}, "dlgport", true, "8080"},
      {{"case.k", "-bin"}, "bi", false, ""},
      {{"-i: a "}, "i", true, " a"},
      {{"-od:/tmp/x:y"}, "od", true, "/tmp/x:y"},
  };
  for (bool win : {true, false}) {
    const ft::OsRule os = rules(win);
    for (const auto& c : cases) {
      // Starting from "junk" shows that a key that is not found also clears the value.
      std::string value = "junk";
      EXPECT_EQ(ft::getargkey(c.args, c.key, value, os), c.found) << c.key << " " << win;
      EXPECT_EQ(value, c.value) << c.key << " " << win;
    }
  }
}

// The letter is two bytes long. The linux rules drop both and leave "p:3"; the Windows rules drop
// one byte, and the second one left in front of "p" spoils the match.
TEST(GetArgKey, FirstCharacterIsDroppedWhole) {
  const std::vector<std::string> args = {"\xD0\x96p:3"};  // Жp:3
  std::string value;
  EXPECT_TRUE(ft::getargkey(args, "p", value, rules(false)));
  EXPECT_EQ(value, "3");
  EXPECT_FALSE(ft::getargkey(args, "p", value, rules(true)));
}

// The prefix "-i:" takes 3 of the 128 bytes, which leaves 125 for the value.
TEST(GetArgKey, LongArgumentIsCutAt128Bytes) {
  const std::vector<std::string> args = {"-i:" + std::string(200, 'a')};
  std::string value;
  EXPECT_TRUE(ft::getargkey(args, "i", value, rules(false)));
  EXPECT_EQ(value, std::string(125, 'a'));
}

// Arguments count from 1, and an index outside the list gives 128 blanks. The second argument has
// 129 bytes, so the cut falls inside its last letter: the linux rules leave that letter out and
// fill with a blank, while the Windows rules keep its first byte.
TEST(GetArg, RawArgumentsAs128Bytes) {
  const std::string x127(127, 'x');
  const std::vector<std::string> args = {"abc", x127 + "\xD0\xAF", ""};
  const ft::OsRule linux = rules(false);
  EXPECT_EQ(ft::getarg(args, 1, linux), pad("abc", 128));
  EXPECT_EQ(ft::getarg(args, 2, linux), pad(x127, 128));  // Я is not split
  EXPECT_EQ(ft::getarg(args, 3, linux), std::string(128, ' '));
  EXPECT_EQ(ft::getarg(args, 4, linux), std::string(128, ' '));
  EXPECT_EQ(ft::getarg(args, 0, linux), std::string(128, ' '));
  EXPECT_EQ(ft::getarg(args, 2, rules(true)), x127 + "\xD0");
}

TEST(GetEnvDefault, BlankOrUnsetGivesTheDefault) {
  EnvGuard env;
  env.set("KV_TEST_VAR", "value");
  EXPECT_EQ(ft::getenvdefault("KV_TEST_VAR", "dflt"), "value");
  env.set("KV_TEST_VAR", "   ");
  EXPECT_EQ(ft::getenvdefault("KV_TEST_VAR", "dflt"), "dflt");
  env.set("KV_TEST_VAR", "");
  EXPECT_EQ(ft::getenvdefault("KV_TEST_VAR", "dflt"), "dflt");
  env.set("KV_TEST_VAR", kUnset);
  EXPECT_EQ(ft::getenvdefault("KV_TEST_VAR", "dflt"), "dflt");
}

// ---- paths -----------------------------------------------------------------------------

TEST(Paths, DelimitersAndFolders) {
  // Both functions drop trailing blanks and turn the delimiters first. The folder form then adds a
  // delimiter unless one is there; only "" and "." become empty, while "./" and ".." stay real
  // folders.
  struct Case {
    bool win;
    std::string path, delim, folder;
  } cases[] = {
      {false, "a\\b/c  ", "a/b/c", "a/b/c/"},
      {false, "", "", ""},
      {false, "   ", "", ""},
      {false, ".", ".", ""},
      {false, ".  ", ".", ""},
      {false, "./", "./", "./"},
      {false, "/opt/kv", "/opt/kv", "/opt/kv/"},
      {false, "/opt/kv/", "/opt/kv/", "/opt/kv/"},
      {false, "c:\\x", "c:/x", "c:/x/"},
      {false, "..", "..", "../"},
      {true, "d:/work/suite", "d:\\work\\suite", "d:\\work\\suite\\"},
      {true, "d:\\suite\\", "d:\\suite\\", "d:\\suite\\"},
      {true, ".", ".", ""},
      {true, "", "", ""},
      {true, "a/b\\", "a\\b\\", "a\\b\\"},
  };
  for (const auto& c : cases) {
    const ft::OsRule os = rules(c.win);
    EXPECT_EQ(ft::fixpathdelim(c.path, os), c.delim) << c.win << " [" << c.path << "]";
    EXPECT_EQ(ft::fixfolderpath(c.path, os), c.folder) << c.win << " [" << c.path << "]";
  }
}

// The result is the index just after the last delimiter of either kind, or 0 without one. In
// "c:\x/y.k" the slash is at 4, so the name starts at 5.
TEST(Paths, LastComponent) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},  {"case.k", 0}, {"a/case.k", 2},  {"a\\case.k", 2},
      {"/", 1}, {"dir/", 4},   {"c:\\x/y.k", 5}, {"runs.old/case", 9},
  };
  for (const auto& [path, start] : cases) EXPECT_EQ(ft::lastcomponent(path), start) << path;
}

// For "Ab.k" neither the exact name nor "ab.k" exists, and both AB.k and ab.K match without regard
// to case. The capital A sorts before the small one, so AB.k is taken.
TEST(FindInputFile, AsGivenLowerCasedOrCaseBlind) {
  TempDir dir;
  const std::string d = dir.str();
  dir.write("Mixed.STL", "x");
  dir.write("lower.tri", "x");
  dir.write("Sub/a.k", "x");
  dir.write("AB.k", "x");
  dir.write("ab.K", "x");
  // Folding bytes of ASCII letters is not enough here: the third letter changes from D1 82 to D0
  // A2 between its small and capital forms.
  dir.write("\xD0\xA1\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0.stl", "x");  // Сетка.stl
  fs::create_directories(d + "/Folder");
  const ft::OsRule os = rules(false);
  struct Case {
    std::string name, want;
  } cases[] = {
      {d + "/Mixed.STL", d + "/Mixed.STL"},
      {d + "/Mixed.STL   ", d + "/Mixed.STL"},
      {d + "/LOWER.TRI", d + "/lower.tri"},
      {d + "/mixed.stl", d + "/Mixed.STL"},
      {d + "/MIXED.stl", d + "/Mixed.STL"},
      {d + "/none.k", ""},
      {d + "/Sub/A.K", d + "/Sub/a.k"},
      {d + "/SUB/a.k", ""},                   // the folder part is never changed
      {d + "/Ab.k", d + "/AB.k"},             // two case-blind matches: the first in name order
      {d + "\\mixed.stl", d + "/Mixed.STL"},  // the delimiter rule comes first
      {d + "/\xD0\xA1\xD0\x95\xD0\xA2\xD0\x9A\xD0\x90.STL",  // СЕТКА.STL
       d + "/\xD0\xA1\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0.stl"},
      {d + "/folder", ""},  // a folder is no input file
      {d + "/Folder", ""},
      {d + "/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ft::findinputfile(c.name, os), c.want) << c.name;
}

TEST(FindInputFile, NameWithoutFolder) {
  TempDir dir;
  dir.write("Case.K", "x");
  // The working folder belongs to the whole process, so it is put back at the end. The checks
  // between are EXPECT, which do not leave the test on failure, so that step is still reached.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.str());
  const ft::OsRule os = rules(false);
  EXPECT_EQ(ft::findinputfile("Case.K", os), "Case.K");
  EXPECT_EQ(ft::findinputfile("case.k", os), "Case.K");
  EXPECT_EQ(ft::findinputfile("other.k", os), "");
  fs::current_path(cwd);
}

// ---- build identification --------------------------------------------------------------

TEST(CompilerInfo, NamesSystemCompilerAndWidth) {
  const std::string s = ft::compilerinfo();
#if defined(__linux__)
  EXPECT_EQ(s.rfind("LINUX: ", 0), 0u) << s;
#endif
#if defined(__GNUC__) && !defined(__clang__)
  // The dot closes the major number, so a longer number with the same first digits does not match.
  // Clang defines __GNUC__ too and is therefore excluded by the condition.
  EXPECT_NE(s.find("GNU C++ " + std::to_string(__GNUC__) + "."), std::string::npos) << s;
#endif
#if defined(__x86_64__)
  EXPECT_EQ(s.substr(s.size() - 5), "(x64)") << s;
#endif
}

}  // namespace
