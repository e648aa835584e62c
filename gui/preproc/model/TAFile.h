// The K-file reader of the case model: one K-file as a list of lines, read section by section
// and statement by statement. It knows sections, comments, continuation lines, the statement
// form Name(Arg) = Qualifier(a, b, ...) and the "!$CODE_UTF8" mark; it evaluates nothing and
// keeps each statement's text as written, so the case is written back as it was read. It also
// remembers which statements of one section were taken, so that the unknown ones are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cw {

class TAFile {
 public:
  TAFile() = default;
  virtual ~TAFile() = default;
  TAFile(const TAFile&) = delete;
  TAFile& operator=(const TAFile&) = delete;

  std::vector<std::string> Lines;  // the file's lines, in UTF-8 after loading
  int IsUTF8 = 0;                  // 1 when the first line holds "!$CODE_UTF8"
  // Line indexes (from 0) of the first and last line of the current section's body; -1 when no
  // section is current.
  int SectionFirst = -1;
  int SectionLast = -1;
  int Cursor = -1;  // the next line to read

  // Tracking: one flag per statement of the tracked section (TrackCount of them, 0 when none
  // is tracked), set when the statement was taken.
  std::vector<bool> Used;
  int TrackCount = 0;
  std::string TrackTitle;

  // The current statement.
  int StmtIndex = -1;         // within the current section, from 0; -1 before the first
  std::string ErrorText;      // "" or the error of the last statement (or load)
  std::string StmtName;       // left of '=', without its argument
  std::string StmtArg;        // the argument in parentheses, without its quotes
  std::string StmtQualifier;  // the word before the parentheses of the value
  std::vector<std::string> StmtValues;
  int StmtValueCount = 0;
  std::string StmtRaw;        // the whole statement (continuations joined, comment removed)
  std::string StmtValueText;  // everything right of '=', trimmed
  std::string StmtValueBody;  // the value inside the qualifier's parentheses, or all of it

  // Replaces Lines by the file's lines (CP1251 converted as os::text_needs_cp1251 tells).
  // False for a missing, unreadable or empty file: then no line is kept and ErrorText is
  // "Отсутствует Файл:", a line break and the name.
  virtual bool LoadFromFile(const std::string& fileName);

  // Makes the section current: its header is "[" + title + "]" at the start of a line (letter
  // case aside; a comment may follow it), its body runs to the next line that begins with '['.
  // False when absent: no section is current then.
  bool FindSection(std::string_view title);
  // Parses the next statement of the current section; false at the section's end. A statement
  // with unbalanced parentheses is returned with ErrorText set; every caller skips it.
  bool NextStatement();
  // The next statement's lines joined into StmtRaw, comments kept; true also when only empty
  // lines were left (StmtRaw is then empty).
  bool NextRawStatement();
  // Every line of the section's body, comments and blank lines included; false when absent.
  bool ReadSection(std::string_view title, std::vector<std::string>& list);
  // The first value of the first statement of the section named key (letter case aside),
  // marked used; "?" when the section or the key is absent.
  std::string GetValue(std::string_view section, std::string_view key);
  // The same for the first statement whose qualifier is word, as modeltur(trKEWall).
  std::string GetCallValue(std::string_view section, std::string_view word);
  // Marks the current statement used when a section is tracked.
  void MarkUsed();
  // Starts tracking the section: every statement of it (erroneous ones too) gets a clear flag.
  void BeginTracking(std::string_view title);
  // list := StmtRaw of every statement of the tracked section that is without error and was
  // not marked used, in order; then tracking ends.
  void CollectUnused(std::vector<std::string>& list);
  // The names of the blocks "[vf <name>]" and "[$$ <name>]" (a header without ']' is none).
  void ListBlockNames(std::vector<std::string>& vfNames,
                      std::vector<std::string>& blockNames) const;

 private:
  void ClearStatement();
  // Parses StmtRaw into the statement members; false on an error (ErrorText set).
  bool ParseStatement();
  // The first value of the first statement of the section without error that matches.
  template <class Match>
  std::string FirstValue(std::string_view section, Match match);
};

// Tracks the section and offers each of its statements without error to take(file), which
// tells whether it took it; the statements not taken are collected into unused. False, and
// nothing changed, when the section is absent.
template <class Take>
bool ReadTrackedSection(TAFile& file, std::string_view title, std::vector<std::string>& unused,
                        Take take) {
  file.BeginTracking(title);
  if (!file.FindSection(title)) return false;
  while (file.NextStatement())
    if (file.ErrorText.empty() && take(file)) file.MarkUsed();
  file.CollectUnused(unused);
  return true;
}

// The same with two passes over the section: first every statement without error is offered
// to declare(file) (the declarations of names), then to take(file) (the settings of the names).
template <class Declare, class Take>
bool ReadTrackedSectionTwice(TAFile& file, std::string_view title, std::vector<std::string>& unused,
                             Declare declare, Take take) {
  file.BeginTracking(title);
  if (!file.FindSection(title)) return false;
  while (file.NextStatement())
    if (file.ErrorText.empty() && declare(file)) file.MarkUsed();
  file.FindSection(title);
  while (file.NextStatement())
    if (file.ErrorText.empty() && take(file)) file.MarkUsed();
  file.CollectUnused(unused);
  return true;
}

// Whether the line heads a block "[vf <name>]" or "[$$ <name>]" (the letters in either case),
// whose lines are kept as they are.
bool IsBlockHeader(std::string_view line);

// The values of a value text: cut at every comma outside double quotes, each trimmed and
// without its surrounding quotes (the values of a statement read as written, when the text
// ends in a bracketed value that the reader took for a qualifier).
std::vector<std::string> SplitValues(std::string_view text);

// 1-based position of the last ch in text, 0 when absent.
int LastCharPos(char ch, std::string_view text);

}  // namespace cw
