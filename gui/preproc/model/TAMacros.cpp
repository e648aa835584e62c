/*
 * Keeps the macro variables of a case and evaluates expressions over them. Declarations fill Vars,
 * and Calculate then runs the assignment lines in order, storing each result where later
 * expressions find it. The parser calls back into the table for names and errors, so Evaluate,
 * Calculate and the loading of the system macros share one parser and one set of error fields.
 * Names are looked up in the case's table first and then among the system macros.
 */
#include "gui/preproc/model/TAMacros.h"

#include <array>
#include <cmath>

#include "ftools/atString.h"
#include "gui/common/kvTextLines.h"

namespace cw {

namespace {

constexpr ft::OsRule kCaseRule = ft::OsRule::Linux;  // texts in memory are UTF-8
constexpr int kDeclarationWidth = 60;

// The result points into vars, so it holds only until an entry is added or removed.
const TMacroVar* FindVar(const std::vector<TMacroVar>& vars, std::string_view name) {
  for (const TMacroVar& v : vars)
    if (ft::comparestr(v.Name, name, kCaseRule)) return &v;
  return nullptr;
}

// The kind a declaration's qualifier names, -1 for none.
int DeclarationKind(std::string_view qualifier) {
  static constexpr std::array<const char*, 3> kWords = {"MACRO", "MACROINT", "MACROCHAR"};
  for (int k = 0; k < 3; ++k)
    if (ft::comparestr(qualifier, kWords[k], kCaseRule)) return k;
  return -1;
}

// Whether a raw statement of the section is a declaration (kept apart from Lines).
bool IsDeclaration(std::string text) {
  // The text is a copy, lowered in place; only A to Z change, so the bytes of UTF-8 letters stay
  // intact.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* word :
       {"macro(", "macroint(", "macro (", "macroint (", "macrochar (", "macrochar("})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

float RoundHalfEven(float v) {
  // Relies on the default rounding mode of the floating-point environment: 2.5 gives 2 and 3.5
  // gives 4.
  return std::nearbyint(v);
}

TAMacros::TAMacros(ModelState& state, std::string installDir)
    : State(&state), InstallDir(std::move(installDir)) {
  // The events must be bound before LoadSystemNames, which already evaluates expressions through
  // them; ClearError then drops whatever error that left.
  Parser.OnGetVar = [this](const std::string& name, double& value) {
    return ParserGetVar(name, value);
  };
  Parser.OnError = [this](int code) { ParserError(code); };
  LoadSystemNames();
  ClearError();
}

void TAMacros::ClearError() {
  ErrorText.clear();
  ErrorCode = ErrorLine = ErrorPos = 0;
}

int TAMacros::IndexOf(std::string_view name) const {
  const TMacroVar* v = FindVar(Vars, name);
  return v == nullptr ? -1 : static_cast<int>(v - Vars.data());
}

void TAMacros::Add(std::string_view name, std::uint8_t kind, bool markChanged) {
  if (IndexOf(name) >= 0) return;
  Vars.push_back(TMacroVar{std::string(name), kind, 0, {}});
  if (markChanged) State->ProjectChanged = true;
}

void TAMacros::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Vars.erase(Vars.begin() + index);
  State->ProjectChanged = true;
}

bool TAMacros::GetValue(std::string_view name, float& value) const {
  value = 0;
  const TMacroVar* v = FindVar(Vars, name);
  if (v == nullptr) v = FindVar(SystemVars, name);
  // A text macro of the case hides a system macro of the same name: the lookup has ended by then
  // and the result is false.
  if (v == nullptr || v->Kind == kMacroChar) return false;
  value = v->Kind == kMacroInt ? RoundHalfEven(v->Value) : v->Value;
  return true;
}

bool TAMacros::Evaluate(std::string_view expression, float& value) {
  std::string text;
  text.reserve(expression.size());
  for (std::size_t i = 0; i < expression.size(); ++i) {
    // Two stars are taken as one pair, so a**2 becomes a^2 while the star of a*2 stays.
    const bool power =
        expression[i] == '*' && i + 1 < expression.size() && expression[i + 1] == '*';
    text += power ? '^' : expression[i];
    if (power) ++i;
  }
  value = 0;
  ClearError();
  Parser.Expr = std::move(text);
  Parser.Parse();
  if (Parser.Failed) {
    ErrorLine = 1;
    return false;
  }
  value = static_cast<float>(Parser.Result);
  return true;
}

// The order of the lines matters: a variable used before its own line still has the value of the
// previous run, or 0 when new. A failed line leaves its variable as it was.
int TAMacros::Calculate(bool stopAtFirst, bool markChanged) {
  if (Lines.empty()) return 0;
  ClearError();
  int failed = 0;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    std::string name, value;
    int pos = 0;
    const int split = gui::SplitAssignment(Lines[i], name, value, pos);
    // A split code of 1 is passed over without counting as a failure; 2 is a malformed statement
    // and 0 an assignment whose name must be declared.
    if (split == 1) continue;
    bool ok = false;
    const int k = split == 0 ? IndexOf(name) : -1;
    if (split == 2 || k < 0) {
      ErrorCode = split == 2 ? kMacroBadStatement : kMacroUndeclared;
      ErrorText = split == 2 ? "Неверный оператор" : "Не описана макропеременная";
      ErrorLine = line;
      ErrorPos = 1;
    } else if (TMacroVar& v = Vars[k]; v.Kind == kMacroChar) {
      v.Value = 0;
      v.Text = value;
      ok = true;
    } else if (float x = 0; Evaluate(value, x)) {
      v.Value = x;
      v.Text.clear();
      ok = true;
    } else {
      ErrorLine = line;
      // Evaluate counts positions within the value alone; adding the offset of the value makes the
      // position one in the whole line. With an offset of 4, position 3 becomes 7.
      ErrorPos += pos;
    }
    if (ok) continue;
    ++failed;
    if (stopAtFirst) return failed;
  }
  // A run stopped at its first failure returns earlier and does not mark the case as changed.
  if (markChanged) State->ProjectChanged = true;
  return failed;
}

int TAMacros::LoadFromFile(TAFile& file) {
  if (!file.FindSection("Macro Variables")) return 1;
  // One pass per kind puts the real macros first, then the integer and the text ones. Since Add
  // ignores a known name, one declared both as macro and as macroint stays real.
  for (int kind = 0; kind < 3; ++kind) {
    file.FindSection("Macro Variables");
    while (file.NextStatement()) {
      if (!file.ErrorText.empty() || DeclarationKind(file.StmtQualifier) != kind) continue;
      for (const std::string& name : file.StmtValues)
        if (!name.empty()) Add(name, static_cast<std::uint8_t>(kind), false);
    }
  }
  // Lines is replaced, whereas the declarations above were added to those already in Vars.
  Lines.clear();
  file.FindSection("Macro Variables");
  while (file.NextRawStatement())
    if (!file.StmtRaw.empty() && !IsDeclaration(file.StmtRaw)) Lines.push_back(file.StmtRaw);
  return 0;
}

void TAMacros::WriteTo(std::vector<std::string>& list) const {
  if (Vars.empty()) return;
  static constexpr std::array<const char*, 3> kHeads = {"macro(", "macroint(", "macrochar("};
  for (int kind = 0; kind < 3; ++kind) {
    std::string names;
    const auto close = [&] {
      std::string line = kHeads[kind];  // appended: GCC 12 warns wrongly about operator+ here
      line += names;
      line += ')';
      list.push_back(std::move(line));
      names.clear();
    };
    for (const TMacroVar& v : Vars) {
      if (v.Kind != kind) continue;
      // The width is a threshold, not a limit: the name that crosses it still joins the line,
      // which is then closed. With 55 characters collected, a name of 10 makes 66 with its comma.
      const bool full = names.size() + v.Name.size() > kDeclarationWidth;
      if (!names.empty()) names += ',';
      names += v.Name;
      if (full) close();
    }
    if (!names.empty()) close();
  }
  list.insert(list.end(), Lines.begin(), Lines.end());
}

void TAMacros::LoadSystemNames() {
  SystemNames.clear();
  SystemVars.clear();
  if (InstallDir.empty()) return;
  TAFile file;
  std::string path = InstallDir;
  path += "etc";
  // The last character of InstallDir serves as the separator, so the folder must be given with its
  // trailing one: /opt/cw/ leads to /opt/cw/etc/system.k.
  path += InstallDir.back();
  path += "system.k";
  if (!file.LoadFromFile(path) || !file.FindSection("Macro")) return;
  // The assignments are evaluated in order, as casebuild reads them, against the system
  // macros declared so far (the case's own table is empty here).
  while (file.NextStatement()) {
    if (!file.ErrorText.empty()) continue;
    const int kind = DeclarationKind(file.StmtQualifier);
    if (file.StmtName.empty() && (kind == kMacroReal || kind == kMacroInt)) {
      for (const std::string& name : file.StmtValues) {
        // The first declaration of a name counts; later ones, letter case aside, are skipped, so
        // SystemNames and SystemVars stay parallel.
        if (name.empty() || FindVar(SystemVars, name) != nullptr) continue;
        std::string upper = name;
        ft::toupper(upper, kCaseRule);
        SystemNames.push_back(upper);
        SystemVars.push_back(TMacroVar{name, static_cast<std::uint8_t>(kind), 0, {}});
      }
    } else if (!file.StmtName.empty()) {
      const TMacroVar* v = FindVar(SystemVars, file.StmtName);
      float x = 0;
      // An assignment to an undeclared name is ignored, and one that fails to evaluate leaves the
      // value at what it was, at first 0.
      if (v != nullptr && Evaluate(file.StmtValueText, x))
        SystemVars[v - SystemVars.data()].Value = x;
    }
  }
}

bool TAMacros::ParserGetVar(const std::string& name, double& value) const {
  float v = 0;
  const bool found = GetValue(name, v);
  // Macro values enter an expression in single precision, the integer ones already rounded by
  // GetValue.
  value = v;
  return found;
}

void TAMacros::ParserError(int code) {
  ErrorCode = code;
  ErrorText = std::string(ParserErrorText(code));
  ErrorPos = Parser.Pos;
  ErrorLine = 1;
}

}  // namespace cw
