/*
 * Holds a K-file as lines in memory and reads it section by section, statement by statement.
 * FindSection sets the line range and the cursor; NextStatement joins continued lines from there
 * and ParseStatement splits the result into name, argument, qualifier and values. The value
 * lookups, the tracking and the section copy are built on these and share the one cursor, so
 * calling any of them ends a statement loop in progress. Tracking runs from BeginTracking through
 * MarkUsed to CollectUnused and identifies statements by their index in the section.
 */
#include "gui/preproc/model/TAFile.h"

#include <cstdio>

#include "ftools/atString.h"
#include "gui/common/kvTextLines.h"
#include "os/atOS.h"

namespace cw {

namespace {

// Texts of the case are UTF-8 in memory: letter case folds on whole characters whatever rules
// the program runs under.
constexpr ft::OsRule kCaseRule = ft::OsRule::Linux;
constexpr char kUTF8Mark[] = "!$CODE_UTF8";
constexpr char kBracketError[] = "Нарушен баланс скобок";

bool IsHeaderLine(const std::string& line) {
  return !line.empty() && line[0] == '[';
}

bool SameWord(std::string_view a, std::string_view b) {
  return ft::comparestr(a, b, kCaseRule);
}

// A statement line as the reader takes it: control characters as blanks, trimmed, a comment
// cut off ("" for a comment line).
std::string StatementLine(std::string_view raw) {
  std::string l(raw);
  // Without the unsigned cast, bytes of UTF-8 letters could be negative and would be blanked as
  // control characters.
  for (char& c : l)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  l = ft::trim(l);
  // Positions are 1-based, 0 for none. In "A=1 !x" the mark is at 5, the first 4 characters are
  // kept and the trim leaves "A=1".
  const int bang = gui::PosOutsideQuotes('!', l);
  if (bang == 1) return {};
  if (bang > 1) l = ft::trimr(std::string_view(l).substr(0, bang - 1));
  return l;
}

// Appends one line to the statement text; true when it continues on the next line. The
// continuation mark '&' and one blank before it are dropped, and the next line follows
// directly or after one blank, as gui::ContinuesDirectly tells (the reading side of
// gui::AddWrappedLine, and casebuild's join up to blanks no value sees).
bool AppendLine(std::string& text, std::string line) {
  // The '&' must be the very last character, so NextStatement cuts comments and trims before it
  // calls this.
  const bool more = !line.empty() && line.back() == '&';
  if (more) {
    line.pop_back();
    if (!line.empty() && line.back() == ' ') line.pop_back();
  }
  text += line;
  if (more && !gui::ContinuesDirectly(text)) text += ' ';
  return more;
}

// The sum of '(' as +1 and ')' as -1 outside double quotes.
int ParenthesisBalance(std::string_view s) {
  int sum = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++sum;
    if (c == ')') --sum;
  }
  return sum;
}

// s cut at every comma outside double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view s) {
  // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
  std::vector<std::string> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ',' && !quoted) {
      pieces.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.emplace_back(s.substr(start));
  return pieces;
}

}  // namespace

bool TAFile::LoadFromFile(const std::string& fileName) {
  // All state of an earlier file goes first, so a failed load leaves nothing of it behind.
  Lines.clear();
  IsUTF8 = 0;
  SectionFirst = SectionLast = Cursor = StmtIndex = -1;
  Used.clear();
  TrackCount = 0;
  TrackTitle.clear();
  ClearStatement();
  ErrorText.clear();
  os::Unit unit;
  if (unit.open_text_input(fileName)) {
    std::string line;
    while (unit.read_line(line)) Lines.push_back(line);
    // A read error discards the lines already read; the file then fails below like a missing or
    // empty one.
    if (std::ferror(unit.file())) Lines.clear();
  }
  if (Lines.empty()) {
    ErrorText = "Отсутствует Файл:\n" + fileName;
    return false;
  }
  // Searched anywhere in the first line, so bytes before the mark do no harm.
  IsUTF8 = Lines[0].find(kUTF8Mark) != std::string::npos ? 1 : 0;
  return true;
}

bool TAFile::FindSection(std::string_view title) {
  // Reset first: after a failed search SectionFirst is -1 and the statement readers return false.
  SectionFirst = SectionLast = Cursor = StmtIndex = -1;
  std::string header = "[";  // appended: GCC 12 warns wrongly about operator+ here
  header += ft::trim(title);
  header += ']';
  ft::toupper(header, kCaseRule);
  const int n = static_cast<int>(Lines.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = Lines[i];
    // Only the start of the line has to match, so text after the ']' is ignored. When a title
    // stands twice, the first section is taken.
    if (!IsHeaderLine(line) || line.size() < header.size()) continue;
    std::string start = line.substr(0, header.size());
    ft::toupper(start, kCaseRule);
    if (start != header) continue;
    int last = i + 1;
    while (last < n && !IsHeaderLine(Lines[last])) ++last;
    // With the header at index 4 and the next one at 9, the section is 5 to 8. An empty section
    // gets SectionLast one below SectionFirst, which the readers take as its end.
    SectionFirst = i + 1;
    SectionLast = last - 1;
    Cursor = SectionFirst;
    return true;
  }
  return false;
}

void TAFile::ClearStatement() {
  StmtName.clear();
  StmtArg.clear();
  StmtQualifier.clear();
  StmtValues.clear();
  StmtValueCount = 0;
  StmtRaw.clear();
  StmtValueText.clear();
  StmtValueBody.clear();
}

bool TAFile::NextStatement() {
  ClearStatement();
  if (SectionFirst < 0 || Cursor > SectionLast) return false;
  std::string text;
  while (Cursor <= SectionLast) {
    std::string line = StatementLine(Lines[Cursor++]);
    // Blank and comment lines are skipped inside a continued statement too, so they do not break
    // it. The end of the section does end it.
    if (line.empty()) continue;
    if (!AppendLine(text, std::move(line))) break;
  }
  text = ft::trim(text);
  if (text.empty()) return false;
  ErrorText.clear();
  StmtRaw = std::move(text);
  ++StmtIndex;
  // A statement with a bracket error still returns true and still has its index, so callers must
  // look at ErrorText before using the parts.
  if (!ParseStatement()) ErrorText = kBracketError;
  return true;
}

bool TAFile::ParseStatement() {
  const std::string& text = StmtRaw;
  const int eq = gui::PosOutsideQuotes('=', text);
  if (eq > 0) {
    const std::string head = ft::trim(std::string_view(text).substr(0, eq - 1));
    const std::size_t l = head.find('('), r = head.find(')');
    if (l != std::string::npos || r != std::string::npos) {
      // Parentheses before '=' must be one pair closing the head: "P(in)" passes, "P(in)x" and
      // "P)in(" do not.
      if (l == std::string::npos || r == std::string::npos || l > r || r + 1 != head.size())
        return false;
      StmtName = head.substr(0, l);
      StmtArg = gui::StripQuotes(ft::trim(std::string_view(head).substr(l + 1, r - l - 1)));
    } else {
      StmtName = head;
    }
  }
  // eq is 1-based, so substr(eq) starts right after the '='. Without a '=' the whole text is the
  // value and StmtName stays empty.
  std::string value = ft::trim(eq > 0 ? std::string_view(text).substr(eq) : text);
  StmtValueText = value;
  if (ParenthesisBalance(value) != 0) return false;
  const int p = gui::PosOutsideQuotes('(', value);
  // In "F(1,2)" p is 2: the qualifier is "F" and the 3 characters from index 2, "1,2", are the
  // body. A value that itself starts with '(' has p = 1 and keeps its parentheses.
  if (p > 1 && value.back() == ')') {
    StmtQualifier = ft::trim(std::string_view(value).substr(0, p - 1));
    value = ft::trim(std::string_view(value).substr(p, value.size() - p - 1));
  }
  StmtValueBody = value;
  // The body of these two words stays one value, commas included: "TWO(1,2)" gives the single
  // value "1,2".
  if (SameWord(StmtQualifier, "MYFORM") || SameWord(StmtQualifier, "TWO")) {
    StmtValues.push_back(gui::StripQuotes(value));
    StmtValueCount = 1;
  } else if (value.empty()) {
    // One empty string with the count left at 0, so that StmtValues.front() in FirstValue has an
    // element.
    StmtValues.emplace_back();
  } else {
    StmtValues = SplitValues(value);
    StmtValueCount = static_cast<int>(StmtValues.size());
  }
  return true;
}

// Unlike NextStatement this keeps comments, does not parse and does not advance StmtIndex, so
// MarkUsed would not refer to the statement read here.
bool TAFile::NextRawStatement() {
  ErrorText.clear();
  if (SectionFirst < 0 || Cursor > SectionLast) return false;
  StmtRaw.clear();
  while (Cursor <= SectionLast) {
    std::string line = gui::TrimBlanks(Lines[Cursor++]);
    if (line.empty()) continue;
    if (!AppendLine(StmtRaw, std::move(line))) break;
  }
  StmtRaw = gui::TrimBlanks(StmtRaw);
  return true;
}

bool TAFile::ReadSection(std::string_view title, std::vector<std::string>& list) {
  list.clear();
  if (!FindSection(title)) return false;
  // For an empty section both ends of the range coincide: the list is empty and the result still
  // true.
  list.assign(Lines.begin() + SectionFirst, Lines.begin() + SectionLast + 1);
  return true;
}

// Searches from the start of the section and passes over statements with bracket errors. "?" means
// no match, while a match without a value gives "".
template <class Match>
std::string TAFile::FirstValue(std::string_view section, Match match) {
  if (!FindSection(section)) return "?";
  while (NextStatement()) {
    if (!ErrorText.empty() || !match()) continue;
    MarkUsed();
    return StmtValues.front();
  }
  return "?";
}

std::string TAFile::GetValue(std::string_view section, std::string_view key) {
  return FirstValue(section, [&] { return SameWord(StmtName, key); });
}

std::string TAFile::GetCallValue(std::string_view section, std::string_view word) {
  return FirstValue(section, [&] { return SameWord(StmtQualifier, word); });
}

void TAFile::MarkUsed() {
  // Only the index is checked, not the section: while tracking is on, the statements marked must
  // come from the tracked section.
  if (TrackCount > 0 && StmtIndex >= 0 && StmtIndex < TrackCount) Used[StmtIndex] = true;
}

void TAFile::BeginTracking(std::string_view title) {
  TrackTitle.clear();
  TrackCount = 0;
  Used.clear();
  if (!FindSection(title)) return;
  TrackTitle = std::string(title);
  // Counts by reading the section through, bad statements included, so the indexes agree with
  // later passes. The cursor is left at the end; a reader must call FindSection again.
  int count = 0;
  while (NextStatement()) ++count;
  TrackCount = count;
  Used.assign(count, false);
}

void TAFile::CollectUnused(std::vector<std::string>& list) {
  list.clear();
  if (TrackCount == 0) return;
  if (FindSection(TrackTitle)) {
    // The second pass numbers the statements as the first did. Those with a bracket error are left
    // out of the list.
    while (NextStatement())
      if (ErrorText.empty() && StmtIndex < TrackCount && !Used[StmtIndex]) list.push_back(StmtRaw);
  }
  Used.clear();
  TrackCount = 0;
  TrackTitle.clear();
}

void TAFile::ListBlockNames(std::vector<std::string>& vfNames,
                            std::vector<std::string>& blockNames) const {
  vfNames.clear();
  blockNames.clear();
  for (const std::string& line : Lines) {
    if (!IsBlockHeader(line)) continue;
    const std::size_t close = line.find(']', 4);
    if (close == std::string::npos) continue;
    // The name starts after the 4 characters of "[vf " or "[$$ ": in "[vf inlet]" the bracket is
    // at 9 and the 5 characters from index 4 are "inlet".
    const std::string name = ft::trim(std::string_view(line).substr(4, close - 4));
    (line[1] == '$' ? blockNames : vfNames).push_back(name);
  }
}

std::vector<std::string> SplitValues(std::string_view text) {
  std::vector<std::string> values;
  // Trimmed before the quotes are removed, so the trim does not touch blanks inside them.
  for (const std::string& piece : SplitOutsideQuotes(text))
    values.push_back(gui::StripQuotes(ft::trim(piece)));
  return values;
}

bool IsBlockHeader(std::string_view line) {
  // The length test comes first, as line[3] is read after it.
  if (line.size() < 4 || line[0] != '[' || line[3] != ' ') return false;
  const bool vf = (line[1] == 'v' || line[1] == 'V') && (line[2] == 'f' || line[2] == 'F');
  return vf || (line[1] == '$' && line[2] == '$');
}

int LastCharPos(char ch, std::string_view text) {
  const std::size_t p = text.rfind(ch);
  // 1-based with 0 for none: the last '.' of "a.b.c" is at index 3 and gives 4.
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

}  // namespace cw
