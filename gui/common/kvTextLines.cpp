#include "gui/common/kvTextLines.h"

#include "os/atEncoding.h"

namespace gui {

namespace {

// The places after which a K-file statement may be cut, and after which its continuation
// line is joined without a blank.
constexpr std::string_view kStatementCuts = " ,()*/";
// The places of the word wrap of a shown text.
constexpr std::string_view kTextCuts = " /()*+,-";
constexpr std::size_t kAssignedValueChars = 255;

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Whether the end of s lies between double quotes.
bool EndsInQuotes(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '"';
  return n % 2 != 0;
}

// Number of characters of s.
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += os::utf8_charlen(s, i)) ++n;
  return n;
}

// The byte length of the first piece a wrap at width characters cuts from s (a text that
// begins outside quotes, without leading blanks), or 0 when s has no place to cut.
std::size_t CutPlace(std::string_view s, std::size_t width, std::string_view cuts) {
  std::size_t within = 0, after = 0, chars = 0;
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < s.size(); i += os::utf8_charlen(s, i)) {
    if (++chars > width && within) break;
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '!') break;  // the comment: no cut in it, and none right before it
    const char next = s[i + 1];
    if (cuts.find(c) == std::string_view::npos || next == ' ' || next == '[' || next == '!')
      continue;
    if (chars <= width) {
      within = i + 1;
    } else {
      after = i + 1;
      break;
    }
  }
  return within ? within : after;
}

void WrapLine(std::vector<std::string>& list, std::string_view line, int width,
              std::string_view cuts, std::string_view marker) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (CharCount(line) <= w) {
    list.emplace_back(line);
    return;
  }
  std::string s = TrimBlanks(line);
  if (s.empty() || s[0] == '!') {
    list.emplace_back(line);
    return;
  }
  std::string_view rest = s;
  while (CharCount(rest) > w) {
    const std::size_t cut = CutPlace(rest, w, cuts);
    if (cut == 0) break;
    std::string piece(rest.substr(0, cut));
    piece += marker;
    list.push_back(std::move(piece));
    rest.remove_prefix(cut);
  }
  list.emplace_back(rest);
}

}  // namespace

int PosOutsideQuotes(char ch, std::string_view s) {
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ch && !quoted) return static_cast<int>(i) + 1;
  }
  return 0;
}

int LastPosOutsideQuotes(char ch, std::string_view s) {
  bool quoted = false;
  int last = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ch && !quoted) last = static_cast<int>(i) + 1;
  }
  return last;
}

std::string TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string StripQuotes(std::string_view s) {
  if (s.empty() || s[0] != '"') return std::string(s);
  return s.size() < 2 ? std::string() : std::string(s.substr(1, s.size() - 2));
}

int SplitAssignment(std::string_view line, std::string& name, std::string& value, int& valuePos) {
  const int bang = PosOutsideQuotes('!', line);
  if (bang == 1) return 1;
  const std::string_view body = bang > 1 ? line.substr(0, bang - 1) : line;
  if (TrimBlanks(body).empty()) return 1;
  // The first '=' of the trimmed text is the first of the line: trimming takes no quote.
  const int eq = PosOutsideQuotes('=', body);
  if (eq == 0) return 2;
  name = TrimBlanks(body.substr(0, eq - 1));
  if (name.empty()) return 2;
  const std::string_view after = body.substr(eq);
  std::string v = TrimBlanks(os::utf8_firstchars(after, kAssignedValueChars));
  if (!v.empty()) {
    // The value's place in the line: where it starts after the '=', past its opening quote.
    std::size_t start = static_cast<std::size_t>(eq);
    while (IsBlank(line[start])) ++start;
    if (v[0] == '"') {
      v = StripQuotes(v);
      ++start;
    }
    valuePos = static_cast<int>(start);
  }
  value = std::move(v);
  return 0;
}

void AddWrappedLine(std::vector<std::string>& list, std::string_view line, int width) {
  WrapLine(list, line, width, kStatementCuts, " &");
}

bool ContinuesDirectly(std::string_view text) {
  if (text.empty()) return false;
  const char last = text.back();
  if (last == ' ') return true;
  return kStatementCuts.find(last) != std::string_view::npos && !EndsInQuotes(text);
}

void WrapTextLines(std::vector<std::string>& list, std::string_view text, int width) {
  WrapLine(list, text, width, kTextCuts, "");
}

void JoinTrimmedLines(std::string& dest, const std::vector<std::string>& lines) {
  dest.clear();
  for (const std::string& l : lines) dest += TrimBlanks(l);
}

}  // namespace gui
