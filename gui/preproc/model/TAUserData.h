// The user parts of a case: the routines of the run's events ([User Event]), the named typed
// constants ([Special Data]) and the user fields with their formula and calculation points
// ([USER Variables], [USER Scalars]). Statements casewright does not take (another form of an
// event, an unknown key of a user field) are kept and written after the marker of extra
// statements; the special data are read by five lists of one letter each, around which the case
// tracks the section (ReadSpecialData).
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/preproc/model/ListRows.h"
#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TAVariant.h"

namespace cw {

class TAEvent {
 public:
  static constexpr int kHandlerCount = 10;
  static const std::array<const char*, kHandlerCount> HandlerNames;
  // The function of each handler, "nil" for none.
  std::array<std::string, kHandlerCount> Handlers;
  std::vector<std::string> Extra;  // the statements no reader took, as read

  TAEvent();
  // [User Event], tracked: the first statement of a handler whose value is Virtual(f) (or
  // Virt...(f)) or nil is taken.
  void Read(TAFile& file);
  // " <handler> = Virtual(<function>)" per handler that is not nil, then the extra statements.
  void WriteTo(std::vector<std::string>& list) const;
};

// One special-data item: every kind's value is held, only that of Kind is used.
class TASPEDAT {
 public:
  TASPEDAT(ModelState& state, TAMacros& macros, char kind);
  TASPEDAT(const TASPEDAT&) = delete;
  TASPEDAT& operator=(const TASPEDAT&) = delete;

  TAMacros* Macros;  // not owned
  char Kind;         // 'R', 'I', 'C', 'L' or 'V'
  TAVReal RealValue;
  TAVInt IntValue;
  TAVChar TextValue;
  TAVLogical LogicalValue;
  TAVReal VX, VY, VZ;

  // The statement named after Kind (letter case aside): R and I take the whole value text, C
  // the text, L casebuild's logical words, V vec(x, y, z) or x, y, z. False for another name.
  bool ReadValue(const std::string& name, TAFile& file);
  void WriteTo(const std::string& name, std::vector<std::string>& list);
  // The text of the list view: the value as written, for V "(x,y,z)".
  std::string ValueText() const;
};

struct TSpeDatEntry {
  std::string Name;
  std::unique_ptr<TASPEDAT> Item;
};

// The items of one kind letter, in file or insertion order; a name may be given twice.
class TASPEDATS : public TANamedList<TSpeDatEntry, TASPEDATS> {
 public:
  TASPEDATS(ModelState& state, TAMacros& macros, char kind);
  TASPEDATS(const TASPEDATS&) = delete;
  TASPEDATS& operator=(const TASPEDATS&) = delete;

  TAMacros* Macros;  // not owned
  char Kind;

  // The items of the kind in [Special Data]; each statement taken is marked used, for the
  // tracking the case does around the five reads.
  void Read(TAFile& file);
  void WriteTo(std::vector<std::string>& list);
  TASPEDAT& GetItem(int index) { return *Items.at(index).Item; }
  // A new item at the end; changed: the case is changed. Its row selected. Its index.
  int Add(const std::string& name, bool changed);
  // Name; the value text.
  ListRow RowOf(int index) const;
};

// The kind letters of the case's five special-data lists, in their order.
inline constexpr char kSpeDatKinds[] = {'R', 'I', 'C', 'L', 'V'};

// [Special Data] tracked around the reads of the lists: the statements none takes (other
// letters) end in extra.
void ReadSpecialData(TAFile& file, std::span<TASPEDATS* const> lists,
                     std::vector<std::string>& extra);
// Every list's items in order, then the extra statements.
void WriteSpecialData(std::span<TASPEDATS* const> lists, const std::vector<std::string>& extra,
                      std::vector<std::string>& list);

// The calculation points of a user field, in the order of their flags.
inline constexpr int kCalcPointCount = 8;

class TAUSER {
 public:
  TAUSER(ModelState& state, TAVirtFunctions* virtFunctions);
  TAUSER(const TAUSER&) = delete;
  TAUSER& operator=(const TAUSER&) = delete;

  TAVariant Calc;
  bool IsInternal = true;  // no formula: computed by user code
  // CUInit, CUBeforeSweep, CUAfterSweep, CUBeforeTime, CUAfterTime, CUSave, CUReport, CUFVE.
  std::array<bool, kCalcPointCount> CU{false, false, false, false, false, false, true, false};

  // Calc and EntryCalc = setOf(points) (each point a CU_ word or its number 0 .. 7); an
  // EntryCalc of another form or with another member is not taken. False when not taken.
  bool ReadValue(const std::string& name, TAFile& file);
  void WriteTo(const std::string& name, std::vector<std::string>& list);
  // The words of the points set, joined by ","; "" for none.
  std::string EntryText() const;
  void Assign(const TAUSER& other);
};

struct TUserEntry {
  std::string Name;
  std::unique_ptr<TAUSER> User;
};

class TAUSERS : public TANamedList<TUserEntry, TAUSERS> {
 public:
  TAUSERS(ModelState& state, TAVirtFunctions* virtFunctions, int kind = 0);
  TAUSERS(const TAUSERS&) = delete;
  TAUSERS& operator=(const TAUSERS&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  int Kind;                        // 0 [USER Variables], 1 [USER Scalars]
  std::vector<std::string> Extra;  // the statements no reader took, as read

  // The used(...) declarations, then the settings of the names declared; tracked.
  void Read(TAFile& file);
  // The used lines, each field's settings, the extra statements.
  void WriteTo(std::vector<std::string>& list);
  TAUSER& GetItem(int index) { return *Items.at(index).User; }
  int Add(const std::string& name, bool changed);
  int Duplicate(int index);
  // The one selected row changes places with the next (direction 1) or the previous one.
  void MoveItem(int direction);
  // Name; the formula (or that the field has none), the calculation points.
  ListRow RowOf(int index) const;
};

// The text shown for a user field without formula.
inline constexpr char kInternalVariableText[] = "<внутренняя переменная>";

}  // namespace cw
