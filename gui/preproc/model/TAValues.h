// The typed values of the case: one value each of a real, an integer, a text, a logical or a
// choice among identifiers. Each knows its K-file key and default, reads itself from a section,
// writes its statement and binds to one dialog control, whose edits reach the model at once.
// Reals and integers keep the text typed or read (a number or an expression over the macro
// variables) and write it back.
//
// Beyond the default and AlwaysWrite, a value remembers whether its key was stated (read from
// the file or set by the user; WriteWhenStated writes a stated key even at its default, for
// keys whose absence casebuild treats otherwise than their default) and whether it keeps a text
// it could not take (Kept: a read text that does not evaluate, breaks the range or names no
// item; the value is then the default and the text is written back as read).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kfilecodes.h"
#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"

namespace cw {

// The width of written statement lines.
inline constexpr int kStatementWidth = 80;

// What every value has: its key, its write rule and whether it was stated or keeps a text.
class TAValue {
 public:
  std::string Name = "*";  // the K-file key; "*" until read
  bool AlwaysWrite = false;
  bool WriteWhenStated = false;
  bool Stated = false;
  bool Kept = false;

 protected:
  explicit TAValue(ModelState& state) : State(&state) {}
  // Appends the statement (wrapped at 80) when the value is written: always, different from
  // the default, kept, or stated and marked so.
  void WriteStatement(std::vector<std::string>& list, bool differs,
                      const std::string& statement) const;
  // The user changed the value: it is stated, keeps nothing, and the case is changed.
  void MarkEdited();
  // Assign's part: whether the source was stated and keeps its text.
  void CopyState(const TAValue& source) {
    Stated = source.Stated;
    Kept = source.Kept;
  }
  ModelState* State;
};

// A real (float) or integer (int32) value: TAVReal and TAVInt.
template <class T>
class TAVNumber : public TAValue {
 public:
  // Create: a value with the inclusive range [min, max]; its text is the default formatted.
  TAVNumber(ModelState& state, TAMacros& macros, T def, T min, T max);
  // CreateFree: a value without range, 0 and its text "0".
  TAVNumber(ModelState& state, TAMacros& macros);
  TAVNumber(const TAVNumber&) = delete;
  TAVNumber& operator=(const TAVNumber&) = delete;

  TAMacros* Macros;  // not owned
  std::string Text;
  T Value;
  T Default, Min, Max;
  EditPort* Edit = nullptr;  // not owned
  bool HasRange;

  // Reads the statement's whole value text (the formula casebuild evaluates); an absent key
  // gives the default. A text that fails is kept (Value the default) and shown in the box
  // "Ошибка в операторе= ...".
  void Read(TAFile& file, std::string_view section, std::string_view key);
  // Evaluates the text; on success Value and Text take it, else the default and its text.
  bool SetText(const std::string& text);
  // SetText, but a text that fails is kept (Value the default): the reading of a value that
  // shows no box. False when it failed.
  bool TakeText(const std::string& text);
  // Re-evaluates Text (a changed macro takes effect); a text that fails now is kept, Value the
  // default.
  T GetValue();
  // When different: Value := number, Text := its formatted text.
  void SetValue(T number);
  void Assign(const TAVNumber& source);
  void WriteTo(std::vector<std::string>& list) const;
  // Binds the edit (none: unbinds) and shows Text in it.
  void SetEdit(EditPort* edit);
  // The edit was left: a valid text different from the model's is stored; a failing one gives
  // the box "Ошибка вычисления:" and the focus back, and changes nothing.
  void EditExit();

  static std::string Format(T v);

 private:
  // 0: the text gives out; 1: the evaluation failed; 2: out of the range (or of int32).
  int Check(const std::string& text, T& out);
};

using TAVReal = TAVNumber<float>;
using TAVInt = TAVNumber<std::int32_t>;

class TAVChar : public TAValue {
 public:
  TAVChar(ModelState& state, std::string def);
  TAVChar(const TAVChar&) = delete;
  TAVChar& operator=(const TAVChar&) = delete;

  std::string Text;
  std::string Default;
  EditPort* Edit = nullptr;
  // Called with the old and the new text before an edit is stored (may be empty).
  std::function<void(const std::string& oldText, const std::string& newText)> OnTextChange;
  // A file name: under the Linux rules a change of letter case alone is a change.
  bool IsFileName = false;

  void Read(TAFile& file, std::string_view section, std::string_view key);
  // Replaces Text when the new text differs (ASCII letter case aside unless a file name).
  void SetText(const std::string& text);
  void Assign(const TAVChar& source);
  void WriteTo(std::vector<std::string>& list) const;
  void SetEdit(EditPort* edit);
  void EditExit();

 private:
  bool Differs(const std::string& a, const std::string& b) const;
};

class TAVLogical : public TAValue {
 public:
  TAVLogical(ModelState& state, bool def);
  TAVLogical(const TAVLogical&) = delete;
  TAVLogical& operator=(const TAVLogical&) = delete;

  std::string Text;  // ".True." or ".False."; the text as read while Kept
  bool Value;
  bool Default;
  CheckPort* CheckBox = nullptr;

  // Read as casebuild reads it: a leading "." skipped, then T or Y true, F or N false (letter
  // case aside); any other text is kept.
  void Read(TAFile& file, std::string_view section, std::string_view key);
  void SetValue(bool value);
  void SetText(const std::string& text);
  void Assign(const TAVLogical& source);
  void WriteTo(std::vector<std::string>& list) const;
  void SetCheckBox(CheckPort* box);
  void CheckClick();

  static const char* Literal(bool v) { return v ? ".True." : ".False."; }
};

class TAVSelect : public TAValue {
 public:
  // The identifiers with their captions (an identifier without one is its own caption); a
  // default beyond the last item is the last item.
  TAVSelect(ModelState& state, std::vector<std::string> idents, std::vector<std::string> captions,
            int def);
  // An enumeration of casefile/kfilecodes.h: its identifiers with their codes. A read text
  // that is no identifier is evaluated with the macros, and a whole number equal to a code
  // selects that item.
  TAVSelect(ModelState& state, TAMacros& macros, std::span<const cf::KFileCode> codes,
            std::vector<std::string> captions, int def);
  TAVSelect(const TAVSelect&) = delete;
  TAVSelect& operator=(const TAVSelect&) = delete;

  std::vector<std::string> Idents;
  std::vector<std::string> Captions;
  std::vector<std::int32_t> Codes;  // the code of each identifier; empty for none
  TAMacros* Macros = nullptr;       // evaluates texts when there are codes
  int Index;
  int Default;
  ComboPort* Combo = nullptr;
  std::function<void()> PrevOnChange;  // the combo's own handler, called after ours
  int Mode = 1;                        // 1: written Key = Ident; 2: written Key(Ident)
  std::string KeptText;                // the text as read while Kept

  // mode 1 reads Key = Ident, mode 2 the call form Key(Ident).
  void Read(TAFile& file, std::string_view section, std::string_view key, int mode);
  // The identifier's item (letter case aside), else the default.
  void SetByIdent(std::string_view ident);
  // The item of a read text: an identifier, else (with codes) the code its value gives; a text
  // that names no item is kept (the default item selected).
  void SetText(const std::string& text);
  int GetIndex() const { return Index; }
  const std::string& GetIdent() const { return Idents[Index]; }
  const std::string& GetCaption() const { return Captions[Index]; }
  void Assign(const TAVSelect& source);
  void WriteTo(std::vector<std::string>& list) const;
  // Binds the combo box (none: unbinds): keeps its handler, fills its captions, selects Index.
  void SetCombo(ComboPort* combo);
  void ComboChange();
  // The identifier as written: its code where a macro of the case hides the system macro; the
  // text as read while Kept.
  std::string WrittenIdent() const;

 private:
  int FindIdent(std::string_view ident) const;
  // The item of a read text: an identifier, else (with codes) the code its value gives; -1.
  int ItemOf(const std::string& text);
};

// The box of a read value that failed: "Ошибка в операторе= "<key>"," and the section and
// value lines.
std::string ReadErrorText(std::string_view section, std::string_view key, std::string_view value);
// Its first two lines: "Ошибка в операторе= "<key>"," and "Секция= "<section>"" (the box of a
// variant of an unknown kind).
std::string StatementErrorText(std::string_view section, std::string_view key);

// "[" + prefix + name + "]": the header of a section or a user block.
std::string BracketedHeader(std::string_view prefix, std::string_view name);
// Appends the section header "[<name>]"; framed, between two rule lines of 80 characters.
void WriteSectionHeader(std::vector<std::string>& list, std::string_view name, bool framed);

// The marker line of the statements of a section that no reader took.
inline constexpr char kExtraStatementsMarker[] = "!--- Расширенные операторы ---";
// Nothing when there are none; else the marker and each statement, wrapped at 80.
void WriteExtraStatements(std::vector<std::string>& list, const std::vector<std::string>& extras);

// The declaration lines used(a,b,...) of the names: a line closes with the first name that
// brings it past 60 characters; each is wrapped at 80.
void WriteUsedLines(std::vector<std::string>& list, const std::vector<std::string>& names);

}  // namespace cw
