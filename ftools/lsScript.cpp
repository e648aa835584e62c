#include "ftools/lsScript.h"

#include <algorithm>

#include "ftools/atFile.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

constexpr std::size_t kLsRecordBytes = 4 * kLsLineLen;  // bytes kept of a record before the cut
constexpr std::size_t kLsIntWord = 16;                  // characters of a word read as integer
constexpr std::size_t kLsRealWord = 32;                 // characters of a word read as real

bool isblankchar(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// The left-adjusted text cut to a name's length.
std::string nametext(std::string_view s) {
  return trimcut(triml(s), kLsNameLen);
}

// A word of the argument text with its quotes and blanks taken off: a word of more than one
// character is left-adjusted, loses a leading double quote and then a closing one, and ends at
// its last non-blank character. A word left blank is a single blank.
std::string finishword(std::string_view w) {
  if (w.size() <= 1) return w.empty() ? std::string(" ") : std::string(w);
  std::string t = triml(w);
  if (!t.empty() && t[0] == '"') {
    t.erase(0, 1);
    const std::size_t e = trimlen(t);
    if (e > 0 && t[e - 1] == '"') t.resize(e - 1);
  }
  t = trimr(t);
  return t.empty() ? std::string(" ") : t;
}

// Splits the argument text (left-adjusted, not blank) into the words of the statement. A comma
// at the start of a word (a first comma, two in a row) closes an empty word, and so does the
// end of a text that ends with a comma: such a word is a single blank.
void splitargs(LsScript& s) {
  const std::string_view a(s.args.data(), trimlen(s.args));
  int n = 0;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == '"') quoted = !quoted;
    if (a[i] != ',' || quoted) continue;
    if (n + 1 == kLsMaxWords) throw LsScriptError(LsErrorKind::Syntax);  // it would begin word 65
    s.words[static_cast<std::size_t>(n++)] = finishword(a.substr(start, i - start));
    start = i + 1;
  }
  s.words[static_cast<std::size_t>(n++)] = finishword(a.substr(std::min(start, a.size())));
  s.nwords = n;
}

const std::string& word(const LsScript& s, int k) {
  static const std::string none;
  if (k < 1 || k > s.nwords) return none;
  return s.words[static_cast<std::size_t>(k - 1)];
}

}  // namespace

bool lsReadLine(LsScript& s) {
  std::string raw;
  for (;;) {
    if (!s.unit.read_line(raw, kLsRecordBytes)) {
      s.line.clear();
      s.lineno = 0;
      return false;
    }
    ++s.lineno;
    std::string l(os::utf8_firstchars(raw, kLsLineLen));
    for (char& c : l)
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    l = trim(l);
    bool quoted = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] == '"') quoted = !quoted;
      if (l[i] == '!' && !quoted) {
        l.resize(i);  // at the first position the whole line is a comment
        break;
      }
    }
    l = trimr(l);
    if (l.empty()) continue;
    s.line = std::move(l);
    s.linenotext = std::to_string(s.lineno);
    return true;
  }
}

bool lsNextStatement(LsScript& s) {
  if (s.block != "?" && s.lineno > s.blockline) {
    s.blockline = s.lineno;
    return true;
  }
  while (lsReadLine(s)) {
    const std::size_t eq = s.line.find('=');
    if (eq == std::string::npos) continue;
    if (!comparestr(nametext(std::string_view(s.line).substr(0, eq)), "oper", s.os)) continue;
    s.block = nametext(std::string_view(s.line).substr(eq + 1));
    s.blockline = s.lineno;
    return true;
  }
  return false;
}

bool lsParseStatement(LsScript& s) {
  if (!lsReadLine(s)) return false;
  const std::string_view l = s.line;
  const int eq = indexunquoted(l, '=', s.os);
  if (eq > 0) {
    s.name = nametext(l.substr(0, static_cast<std::size_t>(eq - 1)));
    if (comparestr(s.name, "oper", s.os)) {
      s.block = nametext(l.substr(static_cast<std::size_t>(eq)));
      s.nwords = 0;
      return false;
    }
    s.args = triml(l.substr(static_cast<std::size_t>(eq)));
  } else {
    const int open = indexunquoted(l, '(', s.os);
    const int close = indexunquoted(l, ')', s.os);
    if (open == 0 || close == 0 || open > close) throw LsScriptError(LsErrorKind::Syntax);
    s.name = nametext(l.substr(0, static_cast<std::size_t>(open - 1)));
    s.args =
        triml(l.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(close - open - 1)));
  }
  if (trimlen(s.args) == 0) throw LsScriptError(LsErrorKind::Syntax);
  splitargs(s);
  return true;
}

int lsWordCount(const LsScript& s) {
  return s.nwords;
}

std::string lsGetWord(const LsScript& s, int k, std::size_t len) {
  const std::string& w = word(s, k);
  return w.substr(0, os::utf8_cutbytes(w, len));
}

bool lsGetWordBool(const LsScript& s, int k) {
  const std::string& w = word(s, k);
  char c = w.empty() ? ' ' : w[0];
  if (c == '.') c = w.size() > 1 ? w[1] : ' ';
  c = toupperchar(c, s.os);
  if (c == 'Y' || c == 'T') return true;
  if (c == 'N' || c == 'F') return false;
  throw LsScriptError(LsErrorKind::Logical);
}

std::int32_t lsGetWordInt(const LsScript& s, int k) {
  std::int32_t v = 0;
  if (!strtoint(lsGetWord(s, k, kLsIntWord), v)) throw LsScriptError(LsErrorKind::Integer);
  return v;
}

float lsGetWordReal(const LsScript& s, int k) {
  float v = 0;
  if (!strtoreal(lsGetWord(s, k, kLsRealWord), v)) throw LsScriptError(LsErrorKind::Real);
  return v;
}

double lsGetWordReal8(const LsScript& s, int k) {
  return lsGetWordReal(s, k);
}

const std::string& lsGetStatementName(const LsScript& s) {
  return s.name;
}

std::string lsErrorText(const LsScript& s, std::string_view text) {
  if (s.lineno != 0) return "Error (" + s.linenotext + "): " + trimr(text);
  return "Error: " + trimr(text);
}

int lsSplitWords(std::string_view text, std::span<std::string> table, std::size_t len) {
  for (std::string& e : table) e.clear();
  if (text.empty() || table.empty()) return 0;
  enum class At { Between, Plain, Quoted } at = At::Between;
  std::size_t n = 0, begin = 0;
  const auto store = [&](std::size_t end) {
    table[n++] = trimcut(triml(text.substr(begin, end - begin)), len);
    at = At::Between;
  };
  const std::size_t last = text.size();
  for (std::size_t i = 0; i < last && n < table.size(); ++i) {
    const char c = text[i];
    switch (at) {
      case At::Between:
        if (c == '"') {
          at = At::Quoted;
          begin = i + 1;
        } else if (!isblankchar(c)) {
          at = At::Plain;
          begin = i;
        }
        break;
      case At::Plain:
        if (isblankchar(c)) store(i);
        break;
      case At::Quoted:
        if (c == '"') store(i);
        break;
    }
  }
  if (at != At::Between && n < table.size()) store(last);
  return static_cast<int>(n);
}

bool lsOpenText(os::Unit& u, std::string_view name, bool isnew) {
  const std::string n = trimr(name);
  if (isnew) {
    delete_file(n);
    return u.open_text(n, os::OpenStatus::New);
  }
  u.close();
  return checkinputfile(n) == InputFileKind::Regular && u.open_text_input(n);
}

bool lsOpenBinary(os::Unit& u, std::string_view name, bool isnew) {
  const std::string n = trimr(name);
  if (isnew) {
    delete_file(n);
  } else if (checkinputfile(n) != InputFileKind::Regular) {
    u.close();
    return false;
  }
  return os::open_binary_file(u, n, isnew);
}

void lsCloseFile(os::Unit& u) {
  u.close();
}

void lsReadFileHeader(std::string_view name, int& kind, std::string& kindtext,
                      std::string& version) {
  kind = 0;
  os::Unit probe;
  if (!lsOpenBinary(probe, name)) return;
  char head[kAtHeaderLen];
  const bool whole = probe.read_bytes(head, sizeof head);
  probe.close();
  if (!whole) return;
  if (head[1] == 'T') {
    kind = 2;
  } else if (head[1] == 'B') {
    kind = 1;
  } else {
    return;
  }
  kindtext.assign(head + 3, 3);
  version.assign(head + 7, 4);
}

}  // namespace ft
