#include "casefile/aDatTable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>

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
  explicit FieldScanner(const SplitParams& p)
      : quote_(p.quote), max_(p.max), keepCase_(p.keepCase) {
    const std::string_view seps = p.separators.empty() ? std::string_view(" \t") : p.separators;
    separator_.fill(false);
    for (const char c : seps) separator_[static_cast<unsigned char>(c)] = true;
  }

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
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (count > max_) break;
      const char c = line[i];
      const bool q = c == quote_;
      const bool s = !q && separator_[static_cast<unsigned char>(c)];
      if (state == 0 && !q && !s) {
        state = 1;
        start = i;
        lower = !keepCase_;
      } else if (state == 0 && q) {
        state = 2;
        start = i + 1;
        lower = false;
      } else if ((state == 1 && s) || (state == 2 && q)) {
        finish(i);
      }
    }
    if (start != none) finish(line.size());
    return count;
  }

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
  pos = eol == std::string_view::npos ? text.size() : eol + 1;
  return line;
}

bool HasHighByte(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 128) return true;
  return false;
}

std::string StructureError(const std::string& fileName, const std::string& what) {
  return "Неверная структура файла:\n" + fileName + "\n" + what;
}

}  // namespace

std::string_view StripQuotes(std::string_view field, char quote) {
  std::string_view s = Trim(field);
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
  const std::string_view s = Trim(text);
  // [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits]
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t number = i;
  bool mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != s.size()) return false;
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data() + number, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = s[0] == '-' ? -v : v;
  return true;
}

std::string DatLineToUtf8(std::string_view line) {
  if (!HasHighByte(line) || os::is_valid_utf8(line)) return std::string(line);
  return os::cp1251_to_utf8(line);
}

DatTableRead ReadDatTable(const std::string& fileName) {
  DatTableRead r;
  std::string text;
  {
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
  std::string converted;
  for (int k = 0; k < t.rows; ++k) {
    std::string_view line = NextLine(all, pos);
    if (HasHighByte(line)) {
      converted = DatLineToUtf8(line);
      line = converted;
    }
    int bad = -1;
    std::string_view badText;
    const int count = scanner.Scan(line, [&](int j, std::string_view field, bool) {
      if (j >= t.n || bad >= 0) return;
      if (!TryStrToSingle(field,
                          t.values[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)])) {
        bad = j;
        badText = field;
      }
    });
    const std::string lineNo = "\nСтрока=" + std::to_string(k + 2);
    std::string what;
    if (count != t.n)
      what = "Число данных не равно числу полей!" + lineNo;
    else if (bad >= 0)
      what = "Недопустимое значение= " + std::string(badText) + lineNo;
    if (!what.empty()) {
      r = DatTableRead{};
      r.error = StructureError(fileName, what);
      return r;
    }
  }
  return r;
}

}  // namespace casefile
