/*
 * Turns a script's text into statements, one per call of Next, and loads and saves that text. Next
 * cuts comments, joins continued lines and finds the name; SplitArgs then cuts the rest into raw
 * strings in Args, which GetInt and GetReal convert only when asked. CurLine carries the reading
 * position between calls, and SetLines leaves it alone, so reading a new text from its first line
 * takes a Reset.
 */
#include "gui/editors/contourpad/TEasyScript.h"

#include <QString>
#include <charconv>
#include <cstdint>

#include "gui/common/kvConfigStore.h"
#include "gui/common/kvTextLines.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace contourpad {

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

bool TEasyScript::LoadFromFile(const std::string& name) {
  // Lines is emptied before the open, so a failed load leaves no lines while FileName and CurLine
  // keep their values.
  Lines.clear();
  os::Unit unit;
  if (!unit.open_text_input(name)) return false;
  FileName = name;
  CurLine = 0;
  std::string line;
  while (unit.read_line(line)) Lines.push_back(line);
  return !Lines.empty();
}

bool TEasyScript::SaveToFile(const std::string& name) {
  if (!name.empty()) FileName = name;
  if (FileName.empty()) return false;
  os::Unit unit;
  if (!unit.open_text(FileName, os::OpenStatus::Replace)) return false;
  bool written = true;
  // The write stands left of && so that the remaining lines are still tried after one fails; close
  // below runs for the same reason.
  for (const std::string& line : Lines) written = unit.write_line(line) && written;
  return unit.close() && written;
}

void TEasyScript::GetLines(std::vector<std::string>& dest) const {
  dest = Lines;
}

void TEasyScript::SetLines(const std::vector<std::string>& source) {
  Lines = source;
}

void TEasyScript::Reset() {
  CurLine = 0;
}

bool TEasyScript::Next() {
  StmtName.clear();
  ArgCount = 0;
  for (std::string& a : Args) a.clear();
  ErrorText.clear();
  std::string stmt;
  while (CurLine < static_cast<int>(Lines.size())) {
    std::string line = Lines[CurLine];
    // A line holding only a comment becomes empty and is skipped, even inside a continued
    // statement; a separate line of blanks is not, and reads as a statement without arguments.
    if (const int comment = gui::PosOutsideQuotes('!', line); comment > 0)
      line = gui::TrimBlanks(std::string_view(line).substr(0, comment - 1));
    if (line.empty()) {
      ++CurLine;
      continue;
    }
    stmt += ' ';
    stmt += line;
    if (line.back() == '&') {
      stmt.pop_back();
      ++CurLine;
      continue;
    }
    const int e = gui::PosOutsideQuotes('=', stmt);
    const int b = gui::PosOutsideQuotes('(', stmt);
    const std::string_view s = stmt;
    std::string argText;
    // '=' is tried before '(', so brackets in a value stay part of it: " XMAX = 1, 2" has e = 7,
    // name "XMAX" and argument text "1, 2".
    if (e > 0) {
      StmtName = Upper(gui::TrimBlanks(s.substr(0, e - 1)));
      argText = gui::TrimBlanks(os::utf8_firstchars(s.substr(e), 255));
    } else if (b > 0) {
      const int d = gui::LastPosOutsideQuotes(')', stmt);
      if (d <= b) {
        ErrorText = "Неверная структура оператора !";
        ++CurLine;
        return false;
      }
      StmtName = Upper(gui::TrimBlanks(s.substr(0, b - 1)));
      argText = gui::TrimBlanks(s.substr(b, d - b - 1));
    } else {
      argText = gui::TrimBlanks(s);
    }
    ArgCount = SplitArgs(argText, Args, kMaxArg);
    ++CurLine;
    return true;
  }
  return false;
}

int TEasyScript::SplitArgs(std::string_view text, std::array<std::string, kMaxArg + 1>& args,
                           int n) {
  for (int i = 0; i <= n && i <= kMaxArg; ++i) args[i].clear();
  enum class State { Outside, Unquoted, Quoted };
  State state = State::Outside;
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size() && count <= n; ++i) {
    const char c = text[i];
    if (state == State::Outside) {
      if (c == ',') continue;
      state = c == '"' ? State::Quoted : State::Unquoted;
      start = c == '"' ? i + 1 : i;
    } else if ((state == State::Unquoted && c == ',') || (state == State::Quoted && c == '"')) {
      args[count++] = std::string(text.substr(start, i - start));
      state = State::Outside;
    }
  }
  // Each store in the loop returns to Outside, so any other state here means count <= n and a free
  // slot. "1,,2" gives 2 arguments, "1, ,2" gives 3.
  if (state != State::Outside) args[count++] = std::string(text.substr(start));
  return count;
}

bool TEasyScript::GetInt(int i, int& v) {
  if (i < 0 || i >= ArgCount) return false;
  const std::string t = gui::TrimBlanks(Args[i]);
  // from_chars takes no leading '+', so one is stepped over, but "+-5" is left to fail.
  const char* first = t.data() + (t.size() > 1 && t[0] == '+' && t[1] != '-' ? 1 : 0);
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
    ErrorText = "Неверное целое значение !";
    return false;
  }
  v = value;
  return true;
}

bool TEasyScript::GetReal(int i, float& v) {
  if (i < 0 || i >= ArgCount) return false;
  float value = 0;
  // a number beyond the single-precision range does not convert either
  if (!gui::TryStrToSingle(QString::fromStdString(Args[i]), value)) {
    ErrorText = "Неверное действительное значение !";
    return false;
  }
  v = value;
  return true;
}

}  // namespace contourpad
