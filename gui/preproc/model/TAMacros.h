// The macro variables of a case (section [Macro Variables]): their declarations, the
// assignment lines in order and the computed values, and the values of the system macros of
// the install folder's etc/system.k. Every real and integer value of the case model is an
// expression over them, evaluated by Evaluate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMathParser.h"

namespace cw {

// Kinds of macro variables.
inline constexpr std::uint8_t kMacroReal = 0;  // macro(...)
inline constexpr std::uint8_t kMacroInt = 1;   // macroint(...)
inline constexpr std::uint8_t kMacroChar = 2;  // macrochar(...)

// Error codes beyond the parser's 1..10.
inline constexpr int kMacroBadStatement = 11;  // "Неверный оператор"
inline constexpr int kMacroUndeclared = 12;  // "Не описана макропеременная"

struct TMacroVar {
  std::string Name;  // as declared
  std::uint8_t Kind = kMacroReal;
  float Value = 0;   // the last computed value (0 for a text macro)
  std::string Text;  // the assigned text of a text macro; empty for the others
};

class TAMacros {
 public:
  // An empty table bound to the state; the system macros of installDir's etc/system.k are
  // read (LoadSystemNames).
  TAMacros(ModelState& state, std::string installDir);
  TAMacros(const TAMacros&) = delete;
  TAMacros& operator=(const TAMacros&) = delete;

  TAMathParser Parser;  // its events are bound to this table
  int ErrorCode = 0;    // 0, a parser code 1..10, 11 or 12
  std::string ErrorText;
  int ErrorLine = 0;            // 1-based line of Lines of the last error (1 for one evaluation)
  int ErrorPos = 0;             // 1-based character position of the last error
  std::vector<TMacroVar> Vars;  // names unique without regard to letter case
  std::vector<std::string> SystemNames;  // names of the system macros, upper case
  std::vector<TMacroVar> SystemVars;     // the real and integer system macros, evaluated
  std::vector<std::string> Lines;        // the assignment lines in order, as read

  int Count() const { return static_cast<int>(Vars.size()); }
  void ClearError();
  // Position of the name in Vars (letter case aside), -1 when absent.
  int IndexOf(std::string_view name) const;
  // Appends a new name with value 0 (an existing one is left as it is); sets ProjectChanged
  // when markChanged.
  void Add(std::string_view name, std::uint8_t kind, bool markChanged);
  // Removes the entry and sets ProjectChanged.
  void Delete(int index);
  // The value of a real or integer macro (an integer's rounded, halves to even): the case's
  // own macros first, then the system macros. False (value 0) for an unknown name or a text
  // macro.
  bool GetValue(std::string_view name, float& value) const;
  // Evaluates the expression ("**" read as "^") into value; false with the error fields set
  // (an arithmetic failure leaves them clear).
  bool Evaluate(std::string_view expression, float& value);
  // Evaluates every line of Lines in order; the number of failed lines (1 at the first one
  // when stopAtFirst). Sets ProjectChanged when markChanged.
  int Calculate(bool stopAtFirst, bool markChanged);
  // Reads [Macro Variables] of the K-file: the declarations, then every other statement into
  // Lines. 1 when the section is absent (nothing read), else 0.
  int LoadFromFile(TAFile& file);
  // The declarations of each kind, then Lines (nothing when there is no macro).
  void WriteTo(std::vector<std::string>& list) const;
  // Reads the names and values of the real and integer macros of etc/system.k's [Macro] (a
  // missing file leaves them empty).
  void LoadSystemNames();

  // The parser's events.
  bool ParserGetVar(const std::string& name, double& value) const;
  void ParserError(int code);

 private:
  ModelState* State;
  std::string InstallDir;
};

// The integer nearest to v, halves to even (the rounding of integer values).
float RoundHalfEven(float v);

}  // namespace cw
