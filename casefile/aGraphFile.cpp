/*
 * Reads a graph text file into compressed rows, taking the sizes from the first line and one row
 * of neighbours from each line after it. The rows are appended in file order, and an error ends
 * the reading with the complete rows before it kept.
 */
#include "casefile/aGraphFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "casefile/aDatTable.h"

namespace casefile {
namespace {

bool ToInt(std::string_view s, std::int32_t& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

MatrixGraphRead ReadMatrixGraph(const std::string& fileName) {
  MatrixGraphRead r;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    r.missing = true;
    r.error = "Файл:\n" + fileName + "\nотсутствует!";
    return r;
  }
  TMatrixGraph& g = r.graph;
  std::string line;
  std::getline(in, line);
  std::istringstream head(line);
  long long n = 0, m = 0;
  // m is held to half the int32 range because rowStart stores offsets up to 2 * m as int32.
  if (!(head >> n >> m) || n < 0 || m < 0 || n > INT32_MAX || m > INT32_MAX / 2) {
    r.error = "Неверная структура файла:\n" + fileName + "\nСтрока=1";
    g = {};
    return r;
  }
  g.n = static_cast<std::int32_t>(n);
  g.m = static_cast<std::int32_t>(m);
  // A header claims what it likes: reserve no more than the file's bytes can hold.
  const std::size_t capacity = 2 * static_cast<std::size_t>(m);
  in.seekg(0, std::ios::end);
  const std::size_t bytes = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
  // The header line still has its CR, if any, so its size plus 1 for the LF is where row 1 starts.
  in.seekg(static_cast<std::streamoff>(line.size()) + 1, std::ios::beg);
  g.rowStart.reserve(std::min(static_cast<std::size_t>(n), bytes) + 1);
  g.cols.reserve(std::min(capacity, bytes / 2 + 1));
  std::vector<std::string> fields;
  for (std::int32_t i = 0; i < g.n; ++i) {
    if (!std::getline(in, line)) break;  // the rows the file lacks have no entries
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int count = SplitFields(line, fields, kGraphLineSplit);
    const std::string where = "\nСтрока=" + std::to_string(i + 2);
    // Checked before the row is stored: with m = 3 the limit is 6, so a row of 2 after 5 entries
    // is refused whole.
    if (g.cols.size() + static_cast<std::size_t>(count) > capacity) {
      r.error = "Неверная структура файла:\n" + fileName + "\nЧисло связей больше 2*m" + where;
      return r;
    }
    const std::size_t first = g.cols.size();
    for (int k = 0; k < count; ++k) {
      std::int32_t c = 0;
      if (!ToInt(fields[static_cast<std::size_t>(k)], c) || c < 1 || c > g.n) {
        // Drops the entries already stored from this row, so that cols still ends where the last
        // rowStart says.
        g.cols.resize(first);
        r.error = "Неверная структура файла:\n" + fileName +
                  "\nНедопустимое значение= " + fields[static_cast<std::size_t>(k)] + where;
        return r;
      }
      g.cols.push_back(c);
    }
    // Rows "2 3" and "1" give rowStart 0, 2, 3; a blank line repeats the previous offset.
    g.rowStart.push_back(static_cast<std::int32_t>(g.cols.size()));
  }
  return r;
}

}  // namespace casefile
