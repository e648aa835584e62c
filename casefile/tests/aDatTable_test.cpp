/*
 * Pins down how a text table becomes columns of floats, from the splitting of a line up to the
 * reading of a file. The splitter, the quote stripper and the number parser are tested on plain
 * strings. ReadDatTable is tested on files that the fixture writes byte for byte, so line ends and
 * encodings are under the test's control. Error texts are compared whole, with path and line
 * number, so a change of wording in the reader has to be made here too.
 */
#include "casefile/aDatTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "os/atEncoding.h"

namespace casefile {
namespace {

// Fields lists only the filled entries; the empty ones that pad the output are checked by the loop
// in the test.
struct SplitCase {
  const char* line;
  SplitParams params;
  std::vector<std::string> fields;
};

TEST(SplitFields, CallersParameterSets) {
  // Quotes keep delimiters inside a field, so the comma in "a, b" does not split it, and an
  // unclosed quote runs to the end of the line. A quote in the middle of a word is an ordinary
  // character. kStatementSplit lowers the case of unquoted fields only: Foo "Bar" gives foo and
  // Bar. kGraphLineSplit does not split at a tab.
  const SplitCase cases[] = {
      {"X Y Z", kDatTableSplit, {"X", "Y", "Z"}},
      {"\"a, b\",U", kDatTableSplit, {"a, b", "U"}},
      {"  a,,b  ", kDatTableSplit, {"a", "b"}},
      {"\"  in quotes \"\t1", kDatTableSplit, {"in quotes", "1"}},
      {"1,5", kDatTableSplit, {"1", "5"}},
      {"\"abc", kStatementSplit, {"abc"}},
      {"Foo \"Bar\"", kStatementSplit, {"foo", "Bar"}},
      {"Ab\"c d", kStatementSplit, {"ab\"c", "d"}},
      {"Inc File.ksc, Two", kIncludeSplit, {"inc file.ksc", "two"}},
      {"1 2\t3  ", kGraphLineSplit, {"1", "2\t3"}},
      {"", kGraphLineSplit, {}},
      {"a b", SplitParams{"", '"', 5, true}, {"a", "b"}},
  };
  for (const SplitCase& c : cases) {
    // The old entry must not survive: the output is resized to max + 1 entries, and those past the
    // returned count are empty.
    std::vector<std::string> out{"stale"};
    const int n = SplitFields(c.line, out, c.params);
    ASSERT_EQ(n, static_cast<int>(c.fields.size())) << c.line;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.params.max) + 1) << c.line;
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.fields[i]) << c.line;
    for (std::size_t i = c.fields.size(); i < out.size(); ++i) EXPECT_EQ(out[i], "") << c.line;
  }
}

TEST(SplitFields, StopsAfterMaxPlusOneFields) {
  std::string line;
  // The words run from v0 to v39. The limit of kGraphLineSplit is 30, so 31 fields are kept and
  // the last is v30.
  for (int i = 0; i < 40; ++i) line.append(1, 'v').append(std::to_string(i)).append(1, ' ');
  std::vector<std::string> out;
  EXPECT_EQ(SplitFields(line, out, kGraphLineSplit), 31);
  EXPECT_EQ(out.back(), "v30");
}

TEST(StripQuotes, TrimsThenDropsTheQuotes) {
  EXPECT_EQ(StripQuotes("  \"x y\" \t", '"'), "x y");
  // A lone quote is both the first and the last character, and must be dropped just once.
  EXPECT_EQ(StripQuotes("\"", '"'), "");
  EXPECT_EQ(StripQuotes(" plain ", '"'), "plain");
}

TEST(TryStrToSingle, DecimalTextOnly) {
  struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"1", true, 1},         {"-2.5", true, -2.5f}, {" 1.5e3 ", true, 1500}, {"+.5", true, 0.5f},
      {"1E+05", true, 1e5f},  {"abc", false, 0},     {"1,5", false, 0},       {"1e", false, 0},
      {"1e50", false, 0},     {"", false, 0},        {"0x10", false, 0},      {"inf", false, 0},
      {"nan", false, 0},      {"+-1", false, 0},     {"++1", false, 0},       {"5.", true, 5},
      {"-.25", true, -0.25f}, {"1.5e+", false, 0},   {"1 2", false, 0},       {"-", false, 0}};
  for (const auto& c : cases) {
    // The start value -9 shows that a refused text sets the result to 0 instead of leaving it
    // alone. Among the refused are 1e50, which is beyond the range of a float, and the
    // hexadecimal, inf and nan forms that strtof would take.
    float v = -9;
    EXPECT_EQ(TryStrToSingle(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

class DatTableFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    const std::string path = (dir_ / "t.dat").string();
    // Binary mode keeps \r\n and \n as given. The stream is a temporary, so the file is closed
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Each test gets a folder of its own name, so tests run at the same time do not overwrite each
  // other's t.dat. GoogleTest sets the current test before it builds the fixture, so the name is
  // available here.
  std::filesystem::path dir_ = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("dattable_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(d);
    return d;
  }();
};

TEST_F(DatTableFile, ReadsNamesAndColumns) {
  // Row 2 holds a quoted number and row 3 signed ones: the splitter reads them, not the
  // one-pass reader of plain rows.
  const std::string path = Write("t,\"u x\"\tv\r\n0 1 2\r\n1.5e3,\"-2\" 3e-1\n+4 -5 6\n");
  const DatTableRead r = ReadDatTable(path);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.table.n, 3);
  EXPECT_EQ(r.table.rows, 3);
  EXPECT_EQ(r.table.names, (std::vector<std::string>{"t", "u x", "v"}));
  // Values are held by column: values[0] gathers the first field of the three rows, 0, 1.5e3 and
  // +4.
  EXPECT_EQ(r.table.values[0], (std::vector<float>{0, 1500, 4}));
  EXPECT_EQ(r.table.values[1], (std::vector<float>{1, -2, -5}));
  EXPECT_EQ(r.table.values[2], (std::vector<float>{2, 0.3f, 6}));
}

TEST_F(DatTableFile, ErrorTextsNameTheFileAndTheLine) {
  struct {
    const char* bytes;
    std::string what;
  } cases[] = {
      {"", "Заголовок таблицы неправильный!"},
      {" , \r\n1\n", "Заголовок таблицы неправильный!"},
      {"X Y\n", "Нет данных!"},
      {"X Y\n1 2\n3 4\n\n", "Число данных не равно числу полей!\nСтрока=4"},
      {"X Y\n1,5 2\n", "Число данных не равно числу полей!\nСтрока=2"},
      {"X Y\r\n1 2\r\n3 abc\r\n", "Недопустимое значение= abc\nСтрока=3"},
      {"X Y\n1 abc 5\n", "Число данных не равно числу полей!\nСтрока=2"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.bytes);
    const DatTableRead r = ReadDatTable(path);
    EXPECT_EQ(r.error, "Неверная структура файла:\n" + path + "\n" + c.what) << c.bytes;
    EXPECT_EQ(r.table.n, 0) << c.bytes;
    EXPECT_TRUE(r.table.values.empty()) << c.bytes;
  }
}

TEST_F(DatTableFile, MissingFileIsAnOpenError) {
  const std::string path = (dir_ / "none.dat").string();
  EXPECT_EQ(ReadDatTable(path).error, "Ошибка открытия файла:\n" + path);
}

TEST_F(DatTableFile, KeepsTheFirst201Columns) {
  std::string header, row;
  for (int i = 0; i < 250; ++i) {
    header.append(1, 'c').append(std::to_string(i)).append(1, ' ');
    row.append(std::to_string(i)).append(1, ' ');
  }
  // Header and row are cut at the same column, so the 49 left out cause no count error.
  const DatTableRead r = ReadDatTable(Write(header + "\n" + row + "\n"));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.table.n, 201);
  EXPECT_EQ(r.table.names[200], "c200");
  EXPECT_EQ(r.table.values[200][0], 200.0f);
}

TEST_F(DatTableFile, Cp1251AndUtf8NamesAlike) {
  const std::string utf8 = "Время Скорость\n0 1\n";
  for (const std::string& bytes : {utf8, os::utf8_to_cp1251(utf8)}) {
    const DatTableRead r = ReadDatTable(Write(bytes));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.table.names, (std::vector<std::string>{"Время", "Скорость"}));
  }
}

}  // namespace
}  // namespace casefile
