// DAT tables: the suite's plain text tables of named columns (sensor and sweep tables of the
// solver, graph tables of the post-processors, the LES time tables `.timeles`), and the
// quote-aware field splitter that the viewers share for table, statement and graph lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace casefile {

// How a caller splits its lines: separator characters, the quote character, the highest field
// index that may be filled (so at most max + 1 fields) and whether letters keep their case.
struct SplitParams {
  std::string_view separators;
  char quote;
  int max;
  bool keepCase;
};

// DAT table header and rows.
inline constexpr SplitParams kDatTableSplit{" \t,", '"', 200, true};
// Statement arguments of the command files.
inline constexpr SplitParams kStatementSplit{" ,", '"', 32, false};
// Include arguments of the command files.
inline constexpr SplitParams kIncludeSplit{",", '"', 16, false};
// Lines of a matrix graph file.
inline constexpr SplitParams kGraphLineSplit{" ", '"', 30, false};

// Trims the field (characters below 33 at both ends); a result that begins with the quote
// loses its first and its last character.
std::string_view StripQuotes(std::string_view field, char quote);

// Splits the line into out[0 .. max] (cleared first, so out has max + 1 entries) and returns
// the number of fields filled. An empty separator set means blank and TAB.
int SplitFields(std::string_view line, std::vector<std::string>& out, const SplitParams& p);

// The decimal text of a single-precision value with the point as separator, trimmed first;
// false (and value 0) when the text is no finite number.
bool TryStrToSingle(std::string_view text, float& value);

// A table read by ReadDatTable: names[0 .. n-1]; values[j] is column j + 1, `rows` long.
struct DatTable {
  int n = 0;
  int rows = 0;
  std::vector<std::string> names;
  std::vector<std::vector<float>> values;
};

// The table, or the text of the message box that tells why it was not read (`error` not
// empty; the table is then empty). Lines end with LF or CR LF; a line that is not valid UTF-8
// is read as CP1251.
struct DatTableRead {
  DatTable table;
  std::string error;
};
DatTableRead ReadDatTable(const std::string& fileName);

// The line as UTF-8: taken as it is when valid UTF-8, else converted from CP1251.
std::string DatLineToUtf8(std::string_view line);

// The lines of a text file (LF or CR LF ended; a last line end opens no line), each through
// DatLineToUtf8; false when the file cannot be read.
bool ReadTextLines(const std::string& fileName, std::vector<std::string>& lines);

}  // namespace casefile
