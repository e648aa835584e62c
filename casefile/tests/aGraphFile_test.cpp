/*
 * Checks how ReadMatrixGraph turns a text of neighbour lists into compressed rows: rowStart gives
 * where each row begins in cols, and cols holds neighbour numbers counted from 1. Each test writes
 * a small file and compares the arrays or the error text. A fault ends the reading but keeps the
 * rows completed before it.
 */
#include "casefile/aGraphFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace casefile {
namespace {

// The folder is shared by the tests, so each test uses file names of its own.
std::string WriteGraph(const std::string& name, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / "graphfile_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ReadMatrixGraph, RowsOfThePath) {
  // The path 1-2-3 has two edges, each listed from both ends, which makes four entries. Row 2 is
  // cols[1] to cols[2], the neighbours 1 and 3.
  const MatrixGraphRead r = ReadMatrixGraph(WriteGraph("three.graph", "3 2\n2\n1 3\r\n2\n"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.graph.n, 3);
  EXPECT_EQ(r.graph.m, 2);
  EXPECT_EQ(r.graph.rowStart, (std::vector<std::int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(r.graph.cols, (std::vector<std::int32_t>{2, 1, 3, 2}));
}

TEST(ReadMatrixGraph, HeaderEmptyRowsAndTheFieldLimit) {
  // An empty line is a row without entries, so rowStart repeats its value there.
  MatrixGraphRead r = ReadMatrixGraph(WriteGraph("five.graph", "5 7 1\n\n1\n\n\n\n"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.graph.n, 5);
  EXPECT_EQ(r.graph.m, 7);
  EXPECT_EQ(r.graph.rowStart, (std::vector<std::int32_t>{0, 0, 1, 1, 1, 1}));
  std::string row;
  // The row lists 40 neighbours, 2 to 41, but the field limit of the splitter keeps 31.
  for (int j = 2; j <= 41; ++j) row.append(std::to_string(j)).append(1, ' ');
  r = ReadMatrixGraph(WriteGraph("star.graph", "41 40\n" + row + "\n"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.graph.rowStart[1], 31);
  EXPECT_EQ(r.graph.rows(), 1);  // the file ends: the other rows have no entries
  // A header that claims more than the file holds reserves what the file can hold.
  r = ReadMatrixGraph(WriteGraph("huge.graph", "2000000000 1000000000\n2\n"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.graph.n, 2000000000);
  EXPECT_EQ(r.graph.rows(), 1);
  EXPECT_LT(r.graph.cols.capacity(), 100u);
}

TEST(ReadMatrixGraph, FaultsKeepTheRowsRead) {
  struct {
    const char* bytes;
    std::string what;
    int rows;
  } cases[] = {
      {"3 1\n2\n1 3\n2\n", "Число связей больше 2*m\nСтрока=3", 1},
      {"3 2\n2\n1 x\n2\n", "Недопустимое значение= x\nСтрока=3", 1},
      {"3 2\n2\n1 4\n2\n", "Недопустимое значение= 4\nСтрока=3", 1},
      {"3 2\n0\n", "Недопустимое значение= 0\nСтрока=2", 0},
      {"three\n", "Строка=1", 0},
      {"-1 2\n", "Строка=1", 0},
  };
  for (const auto& c : cases) {
    const std::string path = WriteGraph("bad.graph", c.bytes);
    const MatrixGraphRead r = ReadMatrixGraph(path);
    EXPECT_EQ(r.error, "Неверная структура файла:\n" + path + "\n" + c.what) << c.bytes;
    EXPECT_EQ(r.graph.rows(), c.rows) << c.bytes;
    EXPECT_FALSE(r.missing);
  }
  // A file that does not exist sets missing and has its own text, apart from the structure errors.
  const MatrixGraphRead r = ReadMatrixGraph("/nonexistent/a.graph");
  EXPECT_TRUE(r.missing);
  EXPECT_EQ(r.error, "Файл:\n/nonexistent/a.graph\nотсутствует!");
}

}  // namespace
}  // namespace casefile
