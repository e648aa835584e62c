/*
 * Splits one raw line into fields and converts field text to values, handing failures back as
 * return values. The splitter keeps a trimmed copy of the line and marks each field by offsets
 * into it, which the field getter later uses to cut views. The real readers do not apply the point
 * rule themselves, so a caller applies it first.
 */
#include "core/case/acKidLine.h"

#include <variant>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

// Reads the whole text with the descriptor (e.g. "g", "i", "l") in a field of the text's
// width, plus the decimals for a real descriptor. A blank text reads as nothing.
bool readfield(std::string_view text, std::string_view descriptor, const ft::FRef& out) {
  if (ft::trimlen(text) == 0) return false;
  // The width is the text's own length: the four characters 100. are read with (g4.0).
  std::string fmt = "(";
  fmt += descriptor;
  fmt += std::to_string(text.size());
  if (descriptor == "g") fmt += ".0";
  fmt += ')';
  return ft::fread(fmt, text, std::span<const ft::FRef>(&out, 1)) == ft::FReadStatus::Ok;
}

template <class T>
bool readvalue(std::string_view text, std::string_view descriptor, T& v) {
  // Reading into a local keeps a partly converted value out of v when the read fails.
  T r{};
  if (!readfield(text, descriptor, ft::FRef(&r))) {
    v = T{};
    return false;
  }
  v = r;
  return true;
}

}  // namespace

KidSplit acKidSplitLine(KidLine& k, std::string_view raw) {
  // Cleared first so that an early return leaves no field of the previous line readable.
  k.FieldCount = 0;
  k.line.clear();
  // The compiled case is UTF-8: its length counts whole characters.
  if (static_cast<std::size_t>(ft::strlenchars(raw, ft::OsRule::Linux)) > kKidMaxLineChars)
    return KidSplit::TooLong;
  const std::string line = ft::trim(raw);
  if (line.empty()) return KidSplit::Blank;

  std::array<std::size_t, kKidMaxFields> start{}, end{};
  int n = 0;
  bool quoted = false;
  std::size_t from = 0;
  // The extra pass at i == size closes the last field, so a line ending in a comma gains an empty
  // field. KEY,1,"a,b" gives [0,3), [4,5) and [6,11), and unquoting narrows the last to [7,10).
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool last = i == line.size();
    if (!last && line[i] == '"') quoted = !quoted;
    if (!last && (quoted || line[i] != ',')) continue;
    if (n == kKidMaxFields) return KidSplit::TooManyFields;
    start[n] = from;
    end[n] = i;
    ++n;
    from = i + 1;
  }
  if (quoted) return KidSplit::OpenQuote;

  for (int f = 0; f < n; ++f) {
    if (start[f] >= end[f] || line[start[f]] != '"') continue;
    ++start[f];
    if (end[f] > start[f] && line[end[f] - 1] == '"') --end[f];
  }
  k.line = line;
  k.FieldStart = start;
  k.FieldEnd = end;
  k.FieldCount = n;
  return KidSplit::Fields;
}

// The view points into k.line, so it holds only until the next split changes that string.
std::string_view acKidField(const KidLine& k, int n) {
  if (n < 1 || n > k.FieldCount) return {};
  const std::size_t s = k.FieldStart[n - 1];
  return std::string_view(k.line).substr(s, k.FieldEnd[n - 1] - s);
}

std::string acKidPointRule(std::string_view field) {
  std::string t(field);
  if (t.find('.') != std::string::npos) return t;
  std::size_t at = t.find('e');
  if (at == std::string::npos) at = t.find('E');
  if (at == std::string::npos) at = ft::trimlen(t);
  t.insert(at, 1, '.');
  return t;
}

bool acKidReadReal(std::string_view text, float& v) {
  return readvalue(text, "g", v);
}

bool acKidReadReal8(std::string_view text, double& v) {
  return readvalue(text, "g", v);
}

bool acKidReadInt(std::string_view text, std::int32_t& v) {
  return readvalue(text, "i", v);
}

bool acKidReadLogical(std::string_view text, bool& v) {
  return readvalue(text, "l", v);
}

// On false the name is left as it was; on true its blanks are kept.
bool acKidHeaderName(std::string_view line, std::string& name) {
  if (line.empty() || line[0] != '[') return false;
  const std::size_t rb = line.find(']');
  if (rb == std::string_view::npos) return false;
  name = std::string(line.substr(1, rb - 1));
  return true;
}

}  // namespace hc
