/*
 * Implements the single values a case is made of: numbers, texts, logicals and choices, each with
 * its default and its state towards the file. Read fetches the statement, where "?" stands for a
 * missing one and restores the default. Numbers, logicals and choices that cannot be understood
 * are marked Kept: the program works with the default while the original text is written back.
 * WriteTo hands over to WriteStatement, which leaves out what need not be written. A bound control
 * reports back through a handler, which stores the new value first and then calls MarkEdited to
 * flag the project as changed.
 */
#include "gui/preproc/model/TAValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "gui/common/kvTextLines.h"

namespace cw {

namespace {

constexpr char kOutOfRange[] = "Значение выходит за допустимые границы";

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Binds the edit to the value's exit routine and shows the text (none: nothing).
void BindEdit(EditPort* edit, const std::string& text, std::function<void()> onExit) {
  // The handler set here refers to the value object, so that object must live as long as the
  // control can still call it.
  if (edit == nullptr) return;
  edit->SetOnExit(std::move(onExit));
  edit->SetText(text);
}

// A value as a number of the type: reals as they are, integers rounded (halves to even);
// false for an integer outside int32.
bool ToNumber(float v, float& out) {
  out = v;
  return true;
}
bool ToNumber(float v, std::int32_t& out) {
  const float r = RoundHalfEven(v);
  // The upper bound is exclusive because 2147483647 has no exact float, while 2147483648 has.
  // Written as a negation, the test also turns away NaN, and it must come before the cast, which
  // is undefined outside the range. With halves going to even, 2.5 becomes 2 and 3.5 becomes 4.
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

// A logical text as casebuild reads it: 1 true, 0 false, -1 neither.
int LogicalOf(std::string_view text) {
  // Only the first letter after an optional dot counts: ".TRUE.", "t" and "Yes" are true, ".F."
  // and "no" are false, while "1" and an empty text are neither.
  std::size_t i = !text.empty() && text[0] == '.' ? 1 : 0;
  const char c = i < text.size() ? AsciiUpper(text[i]) : ' ';
  if (c == 'T' || c == 'Y') return 1;
  if (c == 'F' || c == 'N') return 0;
  return -1;
}

}  // namespace

std::string StatementErrorText(std::string_view section, std::string_view key) {
  std::string t = "Ошибка в операторе= \"";
  t += key;
  t += "\",\nСекция= \"";
  t += section;
  t += '"';
  return t;
}

std::string ReadErrorText(std::string_view section, std::string_view key, std::string_view value) {
  std::string t = StatementErrorText(section, key);
  t += ",\nЗначение= \"";
  t += value;
  t += '"';
  return t;
}

std::string BracketedHeader(std::string_view prefix, std::string_view name) {
  std::string h = "[";  // appended: GCC 12 warns wrongly about operator+ here
  h += prefix;
  h += name;
  h += ']';
  return h;
}

void WriteSectionHeader(std::vector<std::string>& list, std::string_view name, bool framed) {
  const std::string rule = "!!" + std::string(76, '=') + "!!";
  if (framed) list.push_back(rule);
  list.push_back(BracketedHeader("", name));
  if (framed) list.push_back(rule);
}

void WriteExtraStatements(std::vector<std::string>& list, const std::vector<std::string>& extras) {
  if (extras.empty()) return;
  list.emplace_back(kExtraStatementsMarker);
  for (const std::string& s : extras) gui::AddWrappedLine(list, s, kStatementWidth);
}

void WriteUsedLines(std::vector<std::string>& list, const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& name : names) {
    // The limit is tested before the name is added, and the name that exceeds it still closes the
    // current line. With 55 characters gathered, a name of 4 gives 59 and goes on with a comma; a
    // name of 8 gives 63, is added without a comma and ends the line.
    if (line.size() + name.size() <= 60) {
      line += name + ",";
    } else {
      line += name;
      gui::AddWrappedLine(list, "used(" + line + ")", kStatementWidth);
      line.clear();
    }
  }
  if (!line.empty()) {
    // The last line still ends with the comma that was put there for a following name.
    line.pop_back();
    gui::AddWrappedLine(list, "used(" + line + ")", kStatementWidth);
  }
}

void TAValue::WriteStatement(std::vector<std::string>& list, bool differs,
                             const std::string& statement) const {
  // A kept text is written even though the value equals the default, or it would be lost on
  // saving. WriteWhenStated does the same for a value that was given explicitly but matches the
  // default.
  if (AlwaysWrite || differs || Kept || (WriteWhenStated && Stated))
    gui::AddWrappedLine(list, statement, kStatementWidth);
}

void TAValue::MarkEdited() {
  Stated = true;
  Kept = false;
  State->ProjectChanged = true;
}

// --- reals and integers ---

template <class T>
TAVNumber<T>::TAVNumber(ModelState& state, TAMacros& macros, T def, T min, T max)
    : TAValue(state),
      Macros(&macros),
      Text(Format(def)),
      Value(def),
      Default(def),
      Min(min),
      Max(max),
      HasRange(true) {}

// Without a range Check skips the limits, so the zeros in Min and Max have no effect.
template <class T>
TAVNumber<T>::TAVNumber(ModelState& state, TAMacros& macros)
    : TAValue(state),
      Macros(&macros),
      Text("0"),
      Value(0),
      Default(0),
      Min(0),
      Max(0),
      HasRange(false) {}

template <class T>
std::string TAVNumber<T>::Format(T v) {
  if constexpr (std::is_same_v<T, float>) {
    char buf[32];
    // Five significant digits: 0.1234567 becomes "0.12346" and 1234567 becomes "1.2346e+06".
    std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(v));
    return buf;
  } else {
    return std::to_string(v);
  }
}

// Returns 0 when the text is valid, 1 when it cannot be evaluated and 2 when the number does not
// fit; out is set only for 0. The range is tested after rounding, so with an integer maximum of 10
// the text "10.4" passes as 10 and "10.6" fails as 11.
template <class T>
int TAVNumber<T>::Check(const std::string& text, T& out) {
  float v = 0;
  if (!Macros->Evaluate(text, v)) return 1;
  T n{};
  if (!ToNumber(v, n) || (HasRange && (n < Min || n > Max))) return 2;
  out = n;
  return 0;
}

template <class T>
void TAVNumber<T>::Read(TAFile& file, std::string_view section, std::string_view key) {
  Name = std::string(key);
  Kept = false;
  if (file.GetValue(section, key) == "?") {
    Stated = false;
    Value = Default;
    Text = Format(Default);
    return;
  }
  // The statement's value text is used and not the result of GetValue, so an expression is stored
  // as written. On failure the user is told, yet the text survives through TakeText.
  const std::string text = file.StmtValueText;
  if (!TakeText(text)) State->Notifier->ErrorBox(ReadErrorText(section, key, text));
}

// SetText has replaced a bad text by the formatted default, so the original is put back
// afterwards. Value stays at the default, and Kept makes WriteStatement write the text.
template <class T>
bool TAVNumber<T>::TakeText(const std::string& text) {
  if (SetText(text)) return true;
  Text = text;
  Kept = true;
  return false;
}

template <class T>
bool TAVNumber<T>::SetText(const std::string& text) {
  Stated = true;
  T n{};
  if (Check(text, n) == 0) {
    Value = n;
    Text = text;
    Kept = false;
    return true;
  }
  Value = Default;
  Text = Format(Default);
  return false;
}

// The text is evaluated anew on every call, because the macros it uses may have changed since it
// was stored. Kept therefore can change in either direction here, and a text that no longer
// evaluates yields the default.
template <class T>
T TAVNumber<T>::GetValue() {
  T n{};
  Kept = Check(Text, n) != 0;
  Value = Kept ? Default : n;
  return Value;
}

template <class T>
void TAVNumber<T>::SetValue(T number) {
  Stated = true;
  // The same number leaves the text alone, so an expression such as 2*3 is not replaced by "6".
  // The range is not checked here, and ProjectChanged is left to the caller.
  if (number == Value && !Kept) return;
  Value = number;
  Text = Format(number);
  Kept = false;
}

template <class T>
void TAVNumber<T>::Assign(const TAVNumber& source) {
  Text = source.Text;
  Value = source.Value;
  Default = source.Default;
  Min = source.Min;
  Max = source.Max;
  HasRange = source.HasRange;
  CopyState(source);
  // The copy does not share the source's edit field. Its own former field is let go too: an exit
  // reported by it ends at once in EditExit.
  Edit = nullptr;
}

template <class T>
void TAVNumber<T>::WriteTo(std::vector<std::string>& list) const {
  // The number decides whether to write, but the text is what gets written, so expressions with
  // macros survive saving.
  WriteStatement(list, Value != Default, Name + " = " + Text);
}

template <class T>
void TAVNumber<T>::SetEdit(EditPort* edit) {
  Edit = edit;
  BindEdit(Edit, Text, [this] { EditExit(); });
}

template <class T>
void TAVNumber<T>::EditExit() {
  if (Edit == nullptr) return;
  const std::string s = Edit->GetText();
  T n{};
  const int check = Check(s, n);
  if (check != 0) {
    // In this case the evaluation itself succeeded and left no message that fits, so one is
    // supplied for the box below.
    if (check == 2) {
      Macros->ErrorText = kOutOfRange;
      Macros->ErrorPos = 1;
    }
    State->Notifier->ErrorBox("Ошибка вычисления:\n" + Macros->ErrorText);
    // The focus goes back to the field with the faulty input, while the stored value and text stay
    // as they were.
    Edit->Focus();
    return;
  }
  // An integer's new text of the same value is not stored; a kept text gives way to any
  // valid one.
  bool changed = Kept || n != Value;
  if constexpr (std::is_same_v<T, float>) changed = changed || s != Text;
  if (!changed) return;
  Value = n;
  Text = s;
  MarkEdited();
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
template class TAVNumber<float>;
template class TAVNumber<std::int32_t>;

// --- texts ---

TAVChar::TAVChar(ModelState& state, std::string def)
    : TAValue(state), Text(def), Default(std::move(def)) {}

// Letter case matters only for file names of a case for Linux. Elsewhere "Wall" and "WALL" count
// as equal, and SetText then keeps the spelling it already has.
bool TAVChar::Differs(const std::string& a, const std::string& b) const {
  return IsFileName && State->IsLinux ? a != b : !SameAsciiCase(a, b);
}

void TAVChar::Read(TAFile& file, std::string_view section, std::string_view key) {
  Name = std::string(key);
  const std::string v = file.GetValue(section, key);
  Stated = v != "?";
  Text = Stated ? v : Default;
}

void TAVChar::SetText(const std::string& text) {
  Stated = true;
  if (Differs(text, Text)) Text = text;
}

void TAVChar::Assign(const TAVChar& source) {
  Text = source.Text;
  Default = source.Default;
  CopyState(source);
  Edit = nullptr;
}

void TAVChar::WriteTo(std::vector<std::string>& list) const {
  WriteStatement(list, Text != Default, Name + " = \"" + Text + "\"");
}

void TAVChar::SetEdit(EditPort* edit) {
  Edit = edit;
  BindEdit(Edit, Text, [this] { EditExit(); });
}

void TAVChar::EditExit() {
  if (Edit == nullptr) return;
  const std::string s = Edit->GetText();
  if (!Differs(s, Text)) return;
  // The callback runs while Text still holds the old name, so both names are at hand for it.
  if (OnTextChange) OnTextChange(Text, s);
  Text = s;
  MarkEdited();
}

// --- logicals ---

TAVLogical::TAVLogical(ModelState& state, bool def)
    : TAValue(state), Text(Literal(def)), Value(def), Default(def) {}

void TAVLogical::Read(TAFile& file, std::string_view section, std::string_view key) {
  Name = std::string(key);
  const std::string v = file.GetValue(section, key);
  if (v == "?") {
    Value = Default;
    Text = Literal(Value);
    Stated = Kept = false;
    return;
  }
  SetText(v);
}

void TAVLogical::SetValue(bool value) {
  Value = value;
  Text = Literal(value);
  Stated = true;
  Kept = false;
}

void TAVLogical::SetText(const std::string& text) {
  const int v = LogicalOf(text);
  if (v >= 0) {
    // An understood word is replaced by the standard literal, so "yes" is not written back as
    // "yes". Only a text that is neither true nor false keeps its spelling, below.
    SetValue(v == 1);
    return;
  }
  Value = Default;
  Text = text;
  Stated = Kept = true;
}

void TAVLogical::Assign(const TAVLogical& source) {
  Text = source.Text;
  Value = source.Value;
  Default = source.Default;
  CopyState(source);
  CheckBox = nullptr;
}

void TAVLogical::WriteTo(std::vector<std::string>& list) const {
  WriteStatement(list, Value != Default, Name + " = " + Text);
}

void TAVLogical::SetCheckBox(CheckPort* box) {
  CheckBox = box;
  if (CheckBox == nullptr) return;
  CheckBox->SetOnClick([this] { CheckClick(); });
  CheckBox->SetChecked(Value);
}

void TAVLogical::CheckClick() {
  if (CheckBox == nullptr) return;
  const bool checked = CheckBox->GetChecked();
  // A kept text gives way to a click even if the box now shows the value already in use.
  if (checked == Value && !Kept) return;
  SetValue(checked);
  MarkEdited();
}

// --- choices ---

TAVSelect::TAVSelect(ModelState& state, std::vector<std::string> idents,
                     std::vector<std::string> captions, int def)
    : TAValue(state), Idents(std::move(idents)), Captions(std::move(captions)) {
  // Surplus captions are cut and missing ones are filled from the identifiers: three identifiers
  // with two captions show the third by its identifier. Both lists then share one index.
  Captions.resize(std::min(Captions.size(), Idents.size()));
  for (std::size_t i = Captions.size(); i < Idents.size(); ++i) Captions.push_back(Idents[i]);
  const int last = static_cast<int>(Idents.size()) - 1;
  // The inner max keeps the bounds of clamp in order when there are no identifiers; the index is
  // then 0.
  Default = Index = std::clamp(def, 0, std::max(last, 0));
}

namespace {

std::vector<std::string> IdentsOf(std::span<const cf::KFileCode> codes) {
  std::vector<std::string> idents;
  for (const cf::KFileCode& c : codes) idents.emplace_back(c.Ident);
  return idents;
}

}  // namespace

TAVSelect::TAVSelect(ModelState& state, TAMacros& macros, std::span<const cf::KFileCode> codes,
                     std::vector<std::string> captions, int def)
    : TAVSelect(state, IdentsOf(codes), std::move(captions), def) {
  // Codes and Macros together switch on the numeric branch of ItemOf; a choice built from plain
  // identifiers has neither.
  Macros = &macros;
  for (const cf::KFileCode& c : codes) Codes.push_back(c.Code);
}

int TAVSelect::FindIdent(std::string_view ident) const {
  for (std::size_t i = 0; i < Idents.size(); ++i)
    if (SameAsciiCase(Idents[i], ident)) return static_cast<int>(i);
  return -1;
}

// The identifier is tried first, then the text as a number matched against the codes. With codes 5
// and 7 the text "7" gives index 1, whereas "6" and "7.5" give -1.
int TAVSelect::ItemOf(const std::string& text) {
  const std::string t = gui::TrimBlanks(text);
  const bool hidden = Macros != nullptr && Macros->IndexOf(t) >= 0;
  // casebuild reads an identifier that a macro of the case hides as that macro.
  if (const int i = FindIdent(t); i >= 0 && !hidden) return i;
  if (Codes.empty() || Macros == nullptr) return -1;
  float v = 0;
  if (!Macros->Evaluate(t, v) || v != RoundHalfEven(v)) return -1;
  const auto at = std::find(Codes.begin(), Codes.end(), v);
  return at == Codes.end() ? -1 : static_cast<int>(at - Codes.begin());
}

void TAVSelect::Read(TAFile& file, std::string_view section, std::string_view key, int mode) {
  Name = std::string(key);
  Mode = mode;
  const std::string v = mode == 2 ? file.GetCallValue(section, key) : file.GetValue(section, key);
  if (v != "?") {
    SetText(v);
    return;
  }
  Stated = Kept = false;
  KeptText.clear();
  Index = Default;
}

void TAVSelect::SetText(const std::string& text) {
  const int i = ItemOf(text);
  Stated = true;
  Kept = i < 0;
  // The unknown text is held apart, since Index must still point to a real item, here the default.
  KeptText = Kept ? text : std::string();
  Index = i >= 0 ? i : Default;
}

// Unlike SetText this neither looks at macros nor keeps an unknown identifier; it falls back to
// the default.
void TAVSelect::SetByIdent(std::string_view ident) {
  const int i = FindIdent(ident);
  Index = i >= 0 ? i : Default;
  Stated = true;
  Kept = false;
  KeptText.clear();
}

void TAVSelect::Assign(const TAVSelect& source) {
  // The lists are copied along with the index, which has a meaning only for the list it was chosen
  // from.
  Idents = source.Idents;
  Captions = source.Captions;
  Codes = source.Codes;
  Macros = source.Macros;
  Index = source.Index;
  Default = source.Default;
  CopyState(source);
  KeptText = source.KeptText;
  Combo = nullptr;
  PrevOnChange = nullptr;
}

std::string TAVSelect::WrittenIdent() const {
  if (Kept) return KeptText;
  const std::string& ident = Idents[Index];
  // The counterpart of ItemOf: if a macro has the name of the identifier, the word would be read
  // as that macro, so the code number is written instead.
  if (!Codes.empty() && Macros != nullptr && Macros->IndexOf(ident) >= 0)
    return std::to_string(Codes[Index]);
  return ident;
}

void TAVSelect::WriteTo(std::vector<std::string>& list) const {
  const std::string ident = WrittenIdent();
  WriteStatement(list, Index != Default,
                 Mode == 2 ? Name + "(" + ident + ")" : Name + " = " + ident);
}

void TAVSelect::SetCombo(ComboPort* combo) {
  Combo = combo;
  PrevOnChange = nullptr;
  if (Combo == nullptr) return;
  // The handler already present is saved before it is replaced, because ComboChange has to call it
  // afterwards.
  PrevOnChange = Combo->GetOnChange();
  Combo->SetOnChange([this] { ComboChange(); });
  Combo->SetItems(Captions);
  Combo->SetIndex(Index);
}

void TAVSelect::ComboChange() {
  if (Combo == nullptr) return;
  const int i = Combo->GetIndex();
  // An index of -1, when nothing is selected, changes nothing. Choosing the item already shown
  // still counts if a kept text was standing in its place.
  if (i >= 0 && i < static_cast<int>(Idents.size()) && (i != Index || Kept)) {
    Index = i;
    KeptText.clear();
    MarkEdited();
  }
  // The earlier handler runs last, so it sees the new choice, and it runs even when nothing
  // changed.
  if (PrevOnChange) PrevOnChange();
}

}  // namespace cw
