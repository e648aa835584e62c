/*
 * Cuts text lines into fields and reads files as UTF-8 lines or as tables of float columns. One
 * scanner, set up from a SplitParams, does the cutting and hands its fields to a callback, so the
 * string splitter, the table header and the data rows share the same quoting rules. A table file
 * is loaded whole, its rows are counted, and the columns are sized once and filled in a second
 * pass. There a fast number reader tries each row first; what it declines goes to the scanner,
 * whose result decides on errors.
 */
#include "casefile/aDatTable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "os/atEncoding.h"

namespace casefile {
namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) < 33;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One pass over a line in the three states of the splitter: between fields, inside an
// unquoted field, inside a quoted one. Each finished field goes to emit(index, text, lower).
class FieldScanner {
 public:
  // The separators are copied into a table of 256 flags, so a test is one lookup and the caller's
  // string need not outlive the scanner.
  explicit FieldScanner(const SplitParams& p)
      : quote_(p.quote), max_(p.max), keepCase_(p.keepCase) {
    const std::string_view seps = p.separators.empty() ? std::string_view(" \t") : p.separators;
    separator_.fill(false);
    for (const char c : seps) separator_[static_cast<unsigned char>(c)] = true;
  }

  // Returns the number of fields emitted. A run of separators yields no empty field, but two
  // quotes with nothing between them do. With space and comma as separators, a,,"b c"d gives three
  // fields: a, then b c, then d. The closing quote ends its field by itself, so d needs no
  // separator before it.
  template <class Emit>
  int Scan(std::string_view line, Emit&& emit) const {
    constexpr std::size_t none = std::string_view::npos;
    int count = 0;
    int state = 0;
    std::size_t start = none;
    bool lower = false;
    const auto finish = [&](std::size_t end) {
      emit(count, StripQuotes(line.substr(start, end - start), quote_), lower);
      ++count;
      state = 0;
      start = none;
    };
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size; ++i) {
      // Stops after max + 1 fields, so the index passed to emit never exceeds max. start is none
      // by then, and the call after the loop adds nothing.
      if (count > max_) break;
      const char c = line[i];
      if (state == 0) {
        if (c == quote_) {
          state = 2;
          start = i + 1;
          lower = false;
        } else if (!separator_[static_cast<unsigned char>(c)]) {
          state = 1;
          start = i;
          lower = !keepCase_;
        }
      } else if (state == 1) {
        // To the next separator: a quote inside an unquoted field is an ordinary character.
        while (i < size && (line[i] == quote_ || !separator_[static_cast<unsigned char>(line[i])]))
          ++i;
        if (i < size) finish(i);
      } else {
        const std::size_t q = line.find(quote_, i);
        // The quote is never closed: start stays set, and the call after the loop emits the rest
        // of the line as the field.
        if (q == std::string_view::npos) break;
        i = q;
        finish(i);
      }
    }
    if (start != none) finish(line.size());
    return count;
  }

  bool IsSeparator(char c) const { return separator_[static_cast<unsigned char>(c)]; }
  int Max() const { return max_; }

 private:
  std::array<bool, 256> separator_{};
  char quote_;
  int max_;
  bool keepCase_;
};

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The next line of text from pos (LF or CR LF ended); pos moves past its end.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t eol = text.find('\n', pos);
  const std::size_t end = eol == std::string_view::npos ? text.size() : eol;
  std::string_view line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A last line with or without its LF leaves pos at text.size(), so callers that loop while pos
  // is below the size get no extra empty line.
  pos = eol == std::string_view::npos ? text.size() : eol + 1;
  return line;
}

bool HasHighByte(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 128) return true;
  return false;
}

// A row of plain numbers read in one pass: every field a number that std::from_chars reads
// whole, exactly n of them. False for any other line, which the splitter then reads (and
// which may be an error); values stored here are then written again.
bool ReadPlainRow(std::string_view line, const FieldScanner& scanner, int n,
                  std::vector<float*>& column, std::size_t k) {
  const char* p = line.data();
  const char* const end = p + line.size();
  int count = 0;
  for (;;) {
    while (p < end && scanner.IsSeparator(*p)) ++p;
    if (p == end) break;
    // The count test keeps a surplus field from indexing past column. Quotes and plus signs are
    // left to the splitter, since from_chars takes neither.
    if (count >= n || *p == '"' || *p == '+') return false;
    float v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || (next != end && !scanner.IsSeparator(*next)) || !std::isfinite(v))
      return false;
    column[static_cast<std::size_t>(count++)][k] = v;
    p = next;
  }
  return count == n;
}

std::string StructureError(const std::string& fileName, const std::string& what) {
  return "Неверная структура файла:\n" + fileName + "\n" + what;
}

}  // namespace

std::string_view StripQuotes(std::string_view field, char quote) {
  std::string_view s = Trim(field);
  // For a lone quote the length is 1 - 1 - 0 = 0; taking off a last character there too would wrap
  // the unsigned length around.
  if (!s.empty() && s.front() == quote) s = s.substr(1, s.size() - 1 - (s.size() > 1 ? 1 : 0));
  return s;
}

int SplitFields(std::string_view line, std::vector<std::string>& out, const SplitParams& p) {
  out.assign(static_cast<std::size_t>(p.max) + 1, std::string());
  return FieldScanner(p).Scan(line, [&](int i, std::string_view field, bool lower) {
    out[static_cast<std::size_t>(i)] = lower ? LowerAscii(field) : std::string(field);
  });
}

bool TryStrToSingle(std::string_view text, float& value) {
  value = 0;
  std::string_view s = Trim(text);
  // [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits]: std::from_chars reads
  // exactly this form, less the plus sign, and the words inf and nan, which are no finite number.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // With the plus removed, from_chars would accept the minus, so +-5 is refused here.
    if (!s.empty() && s[0] == '-') return false;
  }
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The choice is made line by line, so one file may mix both encodings. Pure ASCII reads the same
// in either and skips the validity test.
std::string DatLineToUtf8(std::string_view line) {
  if (!HasHighByte(line) || os::is_valid_utf8(line)) return std::string(line);
  return os::cp1251_to_utf8(line);
}

bool ReadTextLines(const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  for (std::size_t pos = 0; pos < text.size();) lines.push_back(DatLineToUtf8(NextLine(text, pos)));
  return true;
}

DatTableRead ReadDatTable(const std::string& fileName) {
  DatTableRead r;
  std::string text;
  {
    // Opened at its end so that tellg gives the size. An empty file passes this block and is
    // refused later because its header has no names.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size > 0) {
      text.resize(static_cast<std::size_t>(size));
      in.seekg(0).read(text.data(), size);
    }
    if (!in || size < 0) {
      r.error = "Ошибка открытия файла:\n" + fileName;
      return r;
    }
  }
  const std::string_view all(text);
  const FieldScanner scanner(kDatTableSplit);

  // Header.
  std::size_t pos = 0;
  const std::string header = DatLineToUtf8(NextLine(all, pos));
  DatTable& t = r.table;
  t.n = scanner.Scan(header, [&](int, std::string_view name, bool) { t.names.emplace_back(name); });
  if (t.n == 0) {
    r = DatTableRead{};
    r.error = StructureError(fileName, "Заголовок таблицы неправильный!");
    return r;
  }

  // First pass: the rows, blank lines included.
  const std::size_t body = pos;
  // Counting first lets each column be allocated once at its final length. A blank line is counted
  // here and refused below, since it has 0 fields and n is at least 1.
  for (std::size_t p = body; p < all.size(); NextLine(all, p)) ++t.rows;
  if (t.rows == 0) {
    r = DatTableRead{};
    r.error = StructureError(fileName, "Нет данных!");
    return r;
  }
  t.values.assign(static_cast<std::size_t>(t.n),
                  std::vector<float>(static_cast<std::size_t>(t.rows)));

  // Second pass: the values.
  pos = body;
  // line and badText may point into this string, so it has to outlive the block that fills it.
  std::string converted;
  const bool ascii = !HasHighByte(all.substr(body));
  std::vector<float*> column(static_cast<std::size_t>(t.n));
  for (std::size_t j = 0; j < column.size(); ++j) column[j] = t.values[j].data();
  for (int k = 0; k < t.rows; ++k) {
    std::string_view line = NextLine(all, pos);
    if (!ascii && HasHighByte(line)) {
      converted = DatLineToUtf8(line);
      line = converted;
    }
    if (ReadPlainRow(line, scanner, t.n, column, static_cast<std::size_t>(k))) continue;
    int bad = -1;
    std::string_view badText;
    const int count = scanner.Scan(line, [&](int j, std::string_view field, bool) {
      // Surplus fields and those after the first bad value are not stored, but the scan goes on
      // because count decides which error is reported.
      if (j >= t.n || bad >= 0) return;
      if (!TryStrToSingle(field, column[static_cast<std::size_t>(j)][k])) {
        bad = j;
        badText = field;
      }
    });
    if (count == t.n && bad < 0) continue;
    const std::string lineNo = "\nСтрока=" + std::to_string(k + 2);
    const std::string what = count != t.n
                                 ? "Число данных не равно числу полей!" + lineNo
                                 : "Недопустимое значение= " + std::string(badText) + lineNo;
    r = DatTableRead{};
    r.error = StructureError(fileName, what);
    return r;
  }
  return r;
}

}  // namespace casefile
