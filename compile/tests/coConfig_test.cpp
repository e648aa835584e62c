/*
 * Checks the reading of the configuration kvor.kcfg and of the message catalogues, mostly on files
 * that a test writes into a temporary folder, and also on the shipped ones. The tables of
 * configuration cases go through readconfig, which turns a stop into plain data (entries, error
 * text, code) that a test can compare. Cases with $(...) depend on the process environment, so an
 * EnvScope has to be alive before the read starts. The catalogue tests hand coLoadMessages a
 * built-in calculator table and check which texts the file replaced and which stayed.
 */
#include "compile/coConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/tests/kvtest.h"

namespace fs = std::filesystem;

namespace {

using kvtest::TempDir;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Sets environment variables for one test and restores them afterwards.
struct EnvScope {
  // Keeps the names for the destructor, which also runs when a failed ASSERT leaves the test
  // early.
  Entries vars;
  explicit EnvScope(Entries v) : vars(std::move(v)) {
    // Loops over the member, because the parameter has been moved from by now. The last argument 1
    // makes setenv replace a value that the shell already exported, so the outcome does not depend
    // on the caller's environment.
    for (const auto& [k, val] : vars) setenv(k.c_str(), val.c_str(), 1);
  }
  ~EnvScope() {
    for (const auto& [k, val] : vars) unsetenv(k.c_str());
  }
};

// Flattens the entries into name and value pairs in stored order. Comparing two such lists
// therefore checks the order as well as the contents.
Entries entriesof(const co::CoConfig& cfg) {
  Entries e;
  for (const auto& x : cfg.entries) e.emplace_back(x.name, x.value);
  return e;
}

// Reads a kvor.kcfg made of `text`; an error is returned as its text.
struct ReadResult {
  // What the configuration holds after the call, filled in also when the read stopped.
  Entries entries;
  std::string error;
  // The stop code; 0 means that the read came to its end without a stop.
  int code = 0;
};

ReadResult readconfig(const std::string& text) {
  TempDir d;
  d.write("etc/kvor.kcfg", text);
  ft::Tools t;
  // The path is joined to the file name as it stands, so it has to end with a slash, as root()
  // does.
  t.pathkvor = d.root();
  co::CoConfig cfg;
  ReadResult r;
  try {
    // The report function stores the text first; the stop arrives afterwards as an exception. Both
    // are kept, so a test can check the message and the code separately.
    co::coReadConfig(cfg, t, [&](const std::string& e) { r.error = e; });
  } catch (const ft::StopError& e) {
    r.code = e.code;
  }
  r.entries = entriesof(cfg);
  return r;
}

// One input file and the exact entries expected from it, in order of first occurrence.
struct ConfigCase {
  const char* what;
  std::string file;
  Entries expect;
};
// GoogleTest finds this overload through the parameter's namespace and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os) {
  *os << c.what;
}

// n must not be negative, since the cast would turn it into a huge length.
std::string rep(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The cutting cases show that the value is cut before it is trimmed. In "v = aaa..." the blank
// after the equals sign takes one of the 128 places, so 127 letters remain; "b =$(a)$(a)" has no
// such blank and keeps 128 of its 200. In the remnant case $(p)) first becomes $(p followed by the
// left-over bracket, which is again a reference to p, and ends as $(p. Trimming a replacement
// drops trailing blanks only: " v  " gives " v".
const ConfigCase kConfigCases[] = {
    {"reference to the environment",
     "solver := $(KVCFGT_ROOT)\\bin\n",
     {{"solver", "/opt/kv\\bin"}}},
    {"name stored in lower case, later value wins", "A = 1\na = 2\n", {{"a", "2"}}},
    {"entries keep first-occurrence order", "b = 1\na = 2\nB = 3\n", {{"b", "3"}, {"a", "2"}}},
    {"hash comment cut", "x = abc # comment\n", {{"x", "abc"}}},
    {"line starting with hash skipped", "# x = 1\ny = 2\n", {{"y", "2"}}},
    {"line starting with bang skipped", "! x = 1\n", {}},
    {"bang comment cut", "x = 50!\n", {{"x", "50"}}},
    {"hash before bang", "x = a # b ! c\n", {{"x", "a"}}},
    {"unclosed reference kept", "p = $(q\n", {{"p", "$(q"}}},
    {"unclosed remnant in a replacement takes the next bracket",
     "p = $(p\nq = $(p))\n",
     {{"p", "$(p"}, {"q", "$(p"}}},
    {"reference to a later entry uses the environment",
     "a = $(KVCFGT_LATER)\nKVCFGT_LATER = file\n",
     {{"a", "env"}, {"kvcfgt_later", "file"}}},
    {"reference to an earlier entry, letter case ignored",
     "Root = /r\nbin = $(ROOT)/bin\n",
     {{"root", "/r"}, {"bin", "/r/bin"}}},
    {"unset variable gives nothing", "x = [$(KVCFGT_UNSET_VARIABLE)]\n", {{"x", "[]"}}},
    {"empty reference gives nothing", "x = a$()b\n", {{"x", "ab"}}},
    {"several references", "a = 1\nb = $(a)$(a)-$(a)\n", {{"a", "1"}, {"b", "11-1"}}},
    {"many references are no nesting",
     "a = x\nb = " +
         [] {
           // 20 references side by side exceed the nesting limit of 16, so the case fails if the
           // reader counts replacements instead of depth.
           std::string s;
           for (int i = 0; i < 20; ++i) s += "$(a)";
           return s;
         }() +
         "\n",
     {{"a", "x"}, {"b", rep('x', 20)}}},
    {"replacement trimmed", "x = [$(KVCFGT_BLANKS)]\n", {{"x", "[ v]"}}},
    {"replacement holding a reference is expanded",
     "r = /root\nx = $(KVCFGT_NESTED)/b\n",
     {{"r", "/root"}, {"x", "/root/a/b"}}},
    {"colon-equals wins over equals", "a = b := c\nd := e=f\n", {{"a = b", "c"}, {"d", "e=f"}}},
    {"no separator skipped", "just words\n", {}},
    {"blank name skipped", "  = 5\n", {}},
    {"empty value stored", "e =\n", {{"e", ""}}},
    {"blank lines and CRLF", "\n   \r\nx = 1\r\n", {{"x", "1"}}},
    {"name cut to 32 characters", rep('N', 40) + " = v\n", {{rep('n', 32), "v"}}},
    {"value cut to 128 characters", "v = " + rep('a', 140) + "\n", {{"v", rep('a', 127)}}},
    {"expanded value cut to 128 characters",
     "a = " + rep('a', 100) + "\nb =$(a)$(a)\n",
     {{"a", rep('a', 100)}, {"b", rep('a', 128)}}},
    {"value cut to 128 characters, not bytes",
     "v =" +
         [] {
           // The letter takes two bytes in UTF-8, so the value is 280 bytes long. A cut at 128
           // bytes would leave 64 letters where 128 are expected.
           std::string s;
           for (int i = 0; i < 140; ++i) s += "ж";
           return s;
         }() +
         "\n",
     {{"v",
       [] {
         std::string s;
         for (int i = 0; i < 128; ++i) s += "ж";
         return s;
       }()}}},
};

class ConfigTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTest, Reads) {
  const ConfigCase& c = GetParam();
  // These values feed the cases that name them. KVCFGT_LATER is also defined further down in its
  // case's file, and "env" shows that the entry was not yet known when the reference was expanded.
  // KVCFGT_NESTED brings in a reference to the file's own entry r. KVCFGT_UNSET_VARIABLE must stay
  // out of this list.
  EnvScope env(Entries{{"KVCFGT_ROOT", "/opt/kv"},
                       {"KVCFGT_LATER", "env"},
                       {"KVCFGT_BLANKS", " v  "},
                       {"KVCFGT_NESTED", "$(r)/a"}});
  const ReadResult r = readconfig(c.file);
  EXPECT_EQ(r.error, "") << c.what;
  EXPECT_EQ(r.code, 0) << c.what;
  EXPECT_EQ(r.entries, c.expect) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Kcfg, ConfigTest, testing::ValuesIn(kConfigCases));

// An input that has to stop the read, with the complete text to be reported.
struct ErrorCase {
  const char* what;
  std::string file;
  std::string error;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.what;
}

// The nesting messages end with the entry being read (y or x), not with the environment variable
// that closes the circle.
const ErrorCase kErrorCases[] = {
    {"two environment variables that refer to each other", "y = $(KVCFGT_PING)\n",
     "kvor.kcfg: $(...) references nested more than 16 deep (a value refers to itself): y"},
    {"environment variable that refers to itself", "x = $(KVCFGT_SELF)\n",
     "kvor.kcfg: $(...) references nested more than 16 deep (a value refers to itself): x"},
    {"129th name",
     [] {
       // The names all differ, because a repeated name would only overwrite its entry. k1 to k128
       // fill the table and k129 is the first one refused.
       std::string s;
       for (int i = 1; i <= 129; ++i)
         s += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
       return s;
     }(),
     "kvor.kcfg: more than 128 names, cannot store k129"},
};

class ConfigErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ConfigErrorTest, StopsWithCode8) {
  const ErrorCase& c = GetParam();
  // PING leads to PONG and PONG back to PING, so the expansion of y can end only at the depth
  // limit; SELF does the same with a single variable.
  EnvScope env(Entries{{"KVCFGT_SELF", "a$(KVCFGT_SELF)"},
                       {"KVCFGT_PING", "$(KVCFGT_PONG)"},
                       {"KVCFGT_PONG", "<$(KVCFGT_PING)>"}});
  const ReadResult r = readconfig(c.file);
  EXPECT_EQ(r.error, c.error) << c.what;
  EXPECT_EQ(r.code, 8) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Kcfg, ConfigErrorTest, testing::ValuesIn(kErrorCases));

TEST(Kcfg, DeepButFiniteNestingIsExpanded) {
  // A chain of 16 references, each defined by the next environment variable.
  Entries vars;
  // Variables 1 to 15 hold a reference to the next one and number 16 holds "end". Expanding x thus
  // goes exactly 16 deep, the most allowed, since the error is for more than 16.
  for (int i = 1; i <= 16; ++i)
    vars.emplace_back("KVCFGT_CHAIN" + std::to_string(i),
                      i < 16 ? "$(KVCFGT_CHAIN" + std::to_string(i + 1) + ")" : "end");
  EnvScope env(vars);
  const ReadResult r = readconfig("x = $(KVCFGT_CHAIN1)\n");
  EXPECT_EQ(r.code, 0) << r.error;
  EXPECT_EQ(r.entries, (Entries{{"x", "end"}}));
}

TEST(Kcfg, MissingFile) {
  TempDir d;
  ft::Tools t;
  t.pathkvor = d.root();
  co::CoConfig cfg;
  // An entry from an earlier read, there to show that a failed read still empties the
  // configuration.
  cfg.entries.push_back({"old", "1"});
  std::string error;
  int code = 0;
  try {
    co::coReadConfig(cfg, t, [&](const std::string& e) { error = e; });
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  EXPECT_EQ(error, "Not found kvor.kcfg");
  EXPECT_EQ(code, 8);
  EXPECT_TRUE(cfg.entries.empty());
  // Without a report function the stop carries the text.
  try {
    co::coReadConfig(cfg, t);
    // Reached only when the call returns normally, which would mean that the missing file went
    // unnoticed.
    FAIL();
  } catch (const ft::StopError& e) {
    EXPECT_EQ(e.code, 8);
    EXPECT_STREQ(e.what(), "Not found kvor.kcfg");
  }
}

TEST(Kcfg, ConfigurationFileThatIsAFolder) {
  TempDir d;
  // A folder passes a plain test for existence, and on Linux it can even be opened for reading,
  // yet it has to be reported like a missing file.
  fs::create_directories(d.path() / "etc" / "kvor.kcfg");
  ft::Tools t;
  t.pathkvor = d.root();
  co::CoConfig cfg;
  std::string error;
  EXPECT_THROW(co::coReadConfig(cfg, t, [&](const std::string& e) { error = e; }), ft::StopError);
  EXPECT_EQ(error, "Not found kvor.kcfg");
}

// Positions count from 1, so 0 is free to mean "not found". Lookup ignores letter case and
// trailing blanks in the name, and values come back without blanks at either end. A missing name
// gives an empty value, just as an entry stored empty would, so only coFindConfigKey tells the two
// apart.
TEST(Kcfg, Lookup) {
  co::CoConfig cfg;
  EXPECT_EQ(co::coFindConfigKey(cfg, "a"), 0);
  EXPECT_EQ(co::coGetConfigValue(cfg, "a"), "");
  co::coSetConfigValue(cfg, "Alpha", "  1");
  co::coSetConfigValue(cfg, "beta", "2  ");
  EXPECT_EQ(co::coFindConfigKey(cfg, "ALPHA"), 1);
  EXPECT_EQ(co::coFindConfigKey(cfg, "beta   "), 2);
  EXPECT_EQ(co::coFindConfigKey(cfg, "gamma"), 0);
  EXPECT_EQ(co::coGetConfigValue(cfg, "alpha"), "1");
  EXPECT_EQ(co::coGetConfigValue(cfg, "BETA"), "2");
}

TEST(Kcfg, ShippedFileReads) {
  ft::Tools t;
  t.pathkvor = std::string(KV_STAGE) + "/";
  co::CoConfig cfg;
  // FAIL() returns from the lambda only, which is why the lambda must return void; the failure is
  // still recorded with the reported text.
  co::coReadConfig(cfg, t, [](const std::string& e) { FAIL() << e; });
  EXPECT_GT(co::coFindConfigKey(cfg, "rFComp"), 0);
  EXPECT_GT(co::coFindConfigKey(cfg, "sPreKvor"), 0);
}

// ---- messages ------------------------------------------------------------------------------

ft::MsgTable builtin() {
  // 19 slots hold messages 1 to 18 at their own index, with slot 0 left over. The texts differ
  // from one another and from the catalogues', so a test can see exactly which ones were kept.
  ft::MsgTable t(19);
  for (int i = 1; i <= 18; ++i) t[i] = "builtin " + std::to_string(i);
  return t;
}

TEST(CoMessages, TestCatalogue) {
  ft::Tools t;
  t.pathkvor = std::string(KV_TESTSTAGE) + "/";
  t.lang = "tt";
  const co::CoMessages m = co::coLoadMessages(t, builtin());
  // The sizes are asserted before the loops index the tables: 200 and 18 messages, plus the unused
  // slot 0 in both.
  ASSERT_EQ(m.compiler.size(), 201u);
  ASSERT_EQ(m.calc.size(), 19u);
  for (int n = 1; n <= 200; ++n) EXPECT_EQ(m.msg(n), "C" + std::to_string(n));
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(m.calc[n], "C" + std::to_string(n));
}

// No language is set here, so the expected message_ru.k also pins the default language.
TEST(CoMessages, MissingCatalogue) {
  TempDir d;
  ft::Tools t;
  t.pathkvor = d.root();
  testing::internal::CaptureStdout();
  int code = 0;
  try {
    (void)co::coLoadMessages(t, builtin());
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  // the catalogue's line, then the file looked for
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Error: Not found (or corrupt) MESSAGE.K\n";
  EXPECT_EQ(out.substr(0, line.size()), line);
  // rfind with position 0 only tests for a prefix. The text after the bracket is left unchecked.
  EXPECT_EQ(out.substr(line.size()).rfind("Looked for " + d.root() + "languages/message_ru.k (", 0),
            0u)
      << out;
  EXPECT_EQ(code, 8);
}

// Only the listed numbers are checked, usually one that the file sets and neighbours that it
// leaves alone.
struct PartialCase {
  const char* what;
  std::string file;
  std::vector<std::pair<int, std::string>> compiler;  // expected compiler entries
  std::vector<std::pair<int, std::string>> calc;      // expected calculator entries
};
void PrintTo(const PartialCase& c, std::ostream* os) {
  *os << c.what;
}

const PartialCase kPartialCases[] = {
    {"no atCalc section keeps the built-in texts",
     "[Compiler]\n1# one\n",
     {{1, "one"}, {2, "?????"}, {200, "?????"}},
     {{1, "builtin 1"}, {18, "builtin 18"}}},
    {"no Compiler section leaves placeholders",
     "[atCalc]\n7# division\n",
     {{1, "?????"}, {200, "?????"}},
     {{7, "division"}, {6, "builtin 6"}}},
    {"both sections, calculator first",
     "[atCalc]\n18# syntax\n[Compiler]\n200# last\n",
     {{200, "last"}, {199, "?????"}},
     {{18, "syntax"}, {17, "builtin 17"}}},
};

class CoMessagesPartial : public testing::TestWithParam<PartialCase> {};

TEST_P(CoMessagesPartial, Loads) {
  const PartialCase& c = GetParam();
  TempDir d;
  d.write("languages/message_ru.k", c.file);
  ft::Tools t;
  t.pathkvor = d.root();
  t.lang = "ru";
  const co::CoMessages m = co::coLoadMessages(t, builtin());
  for (const auto& [n, s] : c.compiler) EXPECT_EQ(m.msg(n), s) << c.what << " " << n;
  for (const auto& [n, s] : c.calc) EXPECT_EQ(m.calc[n], s) << c.what << " " << n;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CoMessagesPartial, testing::ValuesIn(kPartialCases));

// The compiler messages that casebuild's stages issue; the shipped catalogues must have each,
// and the same numbers in every language.
const int kUsedCompilerMessages[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  18,  19,
    20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  74,  76,
    78,  79,  80,  81,  82,  83,  84,  85,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,
    97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 121, 122, 123, 124, 125, 126, 128, 129,
    130, 131, 132, 146, 147, 149, 152, 153, 154, 156, 157, 158, 159, 161, 162, 164, 170, 171};

TEST(CoMessages, ShippedCataloguesHaveEveryUsedMessage) {
  std::vector<co::CoMessages> langs;
  // The order matters below: langs[0] is Russian and langs[1] is English.
  for (const char* lang : {"ru", "en"}) {
    ft::Tools t;
    t.pathkvor = std::string(KV_STAGE) + "/";
    t.lang = lang;
    langs.push_back(co::coLoadMessages(t, builtin()));
    for (const int n : kUsedCompilerMessages) {
      EXPECT_NE(langs.back().msg(n), "?????") << lang << " message " << n;
      EXPECT_NE(langs.back().msg(n), "") << lang << " message " << n;
    }
    // A text equal to the built-in one would mean that the shipped catalogue does not supply this
    // calculator message.
    for (int n = 1; n <= 18; ++n) EXPECT_NE(langs.back().calc[n], builtin()[n]) << lang << " " << n;
  }
  // Compares presence, not wording: a number missing from both languages passes, while one set in
  // a single language fails.
  for (int n = 1; n <= 200; ++n)
    EXPECT_EQ(langs[0].msg(n) == "?????", langs[1].msg(n) == "?????") << "message " << n;
  // Message 160 (the edition text of the banner) stays unset: no edition block.
  EXPECT_EQ(langs[0].msg(160), "?????");
}

// The stage line and the faults of the cut boundary layers, as the shipped catalogues word them.
TEST(CoMessages, ShippedCutBoundaryLayerTexts) {
  const struct Case {
    const char* lang;
    int n;
    const char* text;
  } cases[] = {
      {"ru", 176, "Срезанные пограничные слои (CBL)"},
      {"ru", 197, "CBL: число ячеек слоя должно быть не меньше 1 для патча"},
      {"ru", 198, "CBL: контур поворачивает назад в вершине патча"},
      {"ru", 199,
       "CBL: у слоёв на открытом конце патча нет направления (нет соседней граничной грани, или "
       "она параллельна патчу)"},
      {"en", 176, "Cut boundary layers (CBL)"},
      {"en", 197, "CBL: the number of layer cells must be at least 1 for patch"},
      {"en", 198, "CBL: the contour turns back at a vertex of patch"},
      {"en", 199,
       "CBL: the layers at an open end of the patch have no direction (no neighbouring boundary "
       "face, or one parallel to the patch)"},
  };
  for (const Case& c : cases) {
    ft::Tools t;
    t.pathkvor = std::string(KV_STAGE) + "/";
    t.lang = c.lang;
    // Blanks at the end of the catalogue's text are dropped before the comparison; the rest has to
    // match exactly.
    EXPECT_EQ(ft::trimr(co::coLoadMessages(t, builtin()).msg(c.n)), c.text) << c.lang << " " << c.n;
  }
}

}  // namespace
