// contourpad's statement reader: the text of a contour script as UTF-8 lines, read statement
// by statement. A statement is "name = value", "name(arguments)" or a bare argument list;
// "!" outside double quotes starts a comment, "&" at the end of a line continues the
// statement on the next one. The reader shows nothing: its errors are left in ErrorText.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace contourpad {

class TEasyScript {
 public:
  static constexpr int kMaxArg = 32;  // Args 0..32

  std::string FileName;            // the file last loaded or saved
  std::vector<std::string> Lines;  // the script, one entry a line, UTF-8
  int CurLine = 0;                 // 0-based index of the next line to read
  std::string StmtName;            // the last statement's name, upper-cased; "" for none
  int ArgCount = 0;
  std::array<std::string, kMaxArg + 1> Args;  // its arguments, unconverted
  std::string ErrorText;                      // the last error; "" when none

  // Replaces Lines by the file's (UTF-8 as it is, any other text converted from CP1251, CR LF
  // or LF); FileName := name and CurLine := 0 once the file is open. True when it held a line.
  bool LoadFromFile(const std::string& name);
  // Writes Lines as UTF-8 with LF after every line to name (which becomes FileName), or to
  // FileName when name is empty; false when both are empty or the file cannot be written.
  bool SaveToFile(const std::string& name);
  void GetLines(std::vector<std::string>& dest) const;
  void SetLines(const std::vector<std::string>& source);
  void Reset();
  // Reads the next statement into StmtName, ArgCount and Args; false at the end of the lines
  // (ErrorText empty) or for a statement of bad structure (ErrorText says so; CurLine is past
  // it). After true, CurLine is the 1-based number of the statement's last line.
  bool Next();
  // Argument i as a 32-bit integer or a single-precision real; false when i is not below
  // ArgCount (ErrorText untouched) or the text does not convert (ErrorText says so).
  bool GetInt(int i, int& v);
  bool GetReal(int i, float& v);
  // Splits an argument text at the commas outside double quotes into args[0..n] (quoted
  // arguments without their quotes, the others with their blanks; empty ones not counted);
  // at most n + 1 are stored. Returns their number.
  static int SplitArgs(std::string_view text, std::array<std::string, kMaxArg + 1>& args, int n);
};

}  // namespace contourpad
