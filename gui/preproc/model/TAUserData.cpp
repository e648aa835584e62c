/*
 * Moves the user parts of a case between the statements of the file, the objects in memory and the
 * rows of the list views. For events and user fields a reader is offered each statement and
 * answers whether it took it; what is refused goes to Extra and is written back at the end. The
 * special data differ: their section is gone through once per list, so the tracking lies around
 * all the lists together. The event handlers are reset before a read, whereas the item lists are
 * only added to, so they should be empty when Read is called.
 */
#include "gui/preproc/model/TAUserData.h"

#include <initializer_list>

#include "gui/common/kvTextLines.h"
#include "gui/preproc/model/ListRows.h"

namespace cw {

// --- user events ---

const std::array<const char*, TAEvent::kHandlerCount> TAEvent::HandlerNames = {
    "OnInput",   "OnInit",   "BeforeSweep", "AfterSweep", "BeforeTime",
    "AfterTime", "OnReport", "OnLESolver",  "OnStop",     "OnResume"};

namespace {

constexpr char kNil[] = "nil";

}  // namespace

TAEvent::TAEvent() {
  Handlers.fill(kNil);
}

// A handler counts as taken only once its statement was accepted, so a refused form does not block
// a good one further down. After OnInit = nil, a following OnInit = Virtual(f) is refused and kept
// as an extra statement.
void TAEvent::Read(TAFile& file) {
  Handlers.fill(kNil);
  std::array<bool, kHandlerCount> taken{};
  ReadTrackedSection(file, "USER Event", Extra, [&](TAFile& f) {
    int h = 0;
    while (h < kHandlerCount && !SameAsciiCase(f.StmtName, HandlerNames[h])) ++h;
    if (h == kHandlerCount || taken[h] || !f.StmtArg.empty()) return false;
    // the two forms written back the same: a virtual function of the case, or none; another
    // routine kind stays as written
    if (SameAsciiPrefix(f.StmtQualifier, "Virt"))
      Handlers[h] = f.StmtValues.front();
    else if (!f.StmtQualifier.empty() || !SameAsciiCase(f.StmtValueText, kNil))
      return false;
    taken[h] = true;
    return true;
  });
}

// Handlers without a function are left out, since Read starts with nil for all of them. The
// comparison is exact and works because Read leaves kNil itself in place, whatever letter case the
// file used for the word.
void TAEvent::WriteTo(std::vector<std::string>& list) const {
  for (int h = 0; h < kHandlerCount; ++h)
    if (Handlers[h] != kNil)
      list.push_back(std::string(" ") + HandlerNames[h] + " = Virtual(" + Handlers[h] + ")");
  WriteExtraStatements(list, Extra);
}

// --- special data ---

TASPEDAT::TASPEDAT(ModelState& state, TAMacros& macros, char kind)
    : Macros(&macros),
      Kind(kind),
      RealValue(state, macros),
      IntValue(state, macros),
      TextValue(state, ""),
      LogicalValue(state, false),
      VX(state, macros),
      VY(state, macros),
      VZ(state, macros) {
  // An item exists only through its statement. Without this flag an item holding its default, such
  // as a real of 0, would not be written and its name would be gone at the next read.
  for (TAValue* v : std::initializer_list<TAValue*>{&RealValue, &IntValue, &TextValue,
                                                    &LogicalValue, &VX, &VY, &VZ})
    v->AlwaysWrite = true;
}

// True tells that the letter matched, not that the value was valid: TakeText keeps a text it
// cannot evaluate, so a faulty number is still written back as it was read.
bool TASPEDAT::ReadValue(const std::string& name, TAFile& file) {
  if (!SameAsciiCase(name, std::string(1, Kind))) return false;
  // the values as written: an item takes no qualifier but vec(x, y, z)
  const std::vector<std::string> values = SplitValues(file.StmtValueText);
  switch (Kind) {
    case 'R':
      RealValue.TakeText(file.StmtValueText);
      return true;
    case 'I':
      IntValue.TakeText(file.StmtValueText);
      return true;
    case 'C':
      TextValue.SetText(values.empty() ? std::string() : values.front());
      return true;
    case 'L':
      LogicalValue.SetText(values.empty() ? std::string() : values.front());
      return true;
    case 'V': {
      // Both vec(1,2,3) and the bare 1,2,3 are accepted. The first has its components in
      // StmtValues, the second in the split value text. A component that is not given gets an
      // empty text.
      const std::vector<std::string>& v =
          SameAsciiCase(file.StmtQualifier, "vec") ? file.StmtValues : values;
      TAVReal* c[] = {&VX, &VY, &VZ};
      for (std::size_t i = 0; i < 3; ++i) c[i]->TakeText(i < v.size() ? v[i] : std::string());
      return true;
    }
    default:
      return false;
  }
}

// The name belongs to the list entry and not to the value, so the whole key, such as R("Tin"), is
// put into Name just before writing; therefore the method is not const. A vector is a single
// statement and is joined here from the texts of its three components.
void TASPEDAT::WriteTo(const std::string& name, std::vector<std::string>& list) {
  const std::string key = std::string(1, Kind) + "(\"" + name + "\")";
  const auto write = [&](auto& value) {
    value.Name = key;
    value.WriteTo(list);
  };
  switch (Kind) {
    case 'R':
      return write(RealValue);
    case 'I':
      return write(IntValue);
    case 'C':
      return write(TextValue);
    case 'L':
      return write(LogicalValue);
    case 'V':
      list.push_back(key + " = vec(" + VX.Text + "," + VY.Text + "," + VZ.Text + ")");
      return;
    default:
      return;
  }
}

std::string TASPEDAT::ValueText() const {
  switch (Kind) {
    case 'R':
      return RealValue.Text;
    case 'I':
      return IntValue.Text;
    case 'C':
      return TextValue.Text;
    case 'L':
      return LogicalValue.Text;
    case 'V':
      return "(" + VX.Text + "," + VY.Text + "," + VZ.Text + ")";
    default:
      return {};
  }
}

TASPEDATS::TASPEDATS(ModelState& state, TAMacros& macros, char kind)
    : TANamedList(state), Macros(&macros), Kind(kind) {}

// Each list goes through the section by itself and picks the statements of its own letter, so the
// kinds may be mixed in the file. Statements with an error are passed over unmarked, like those of
// other letters, which leaves them to CollectUnused.
void TASPEDATS::Read(TAFile& file) {
  if (!file.FindSection("Special Data")) return;
  while (file.NextStatement()) {
    if (!file.ErrorText.empty() || !SameAsciiCase(file.StmtName, std::string(1, Kind))) continue;
    auto item = std::make_unique<TASPEDAT>(*State, *Macros, Kind);
    item->ReadValue(file.StmtName, file);
    Items.push_back({file.StmtArg, std::move(item)});
    file.MarkUsed();
  }
}

void TASPEDATS::WriteTo(std::vector<std::string>& list) {
  for (TSpeDatEntry& e : Items) e.Item->WriteTo(e.Name, list);
}

int TASPEDATS::Add(const std::string& name, bool changed) {
  return AppendEntry({name, std::make_unique<TASPEDAT>(*State, *Macros, Kind)}, changed);
}

ListRow TASPEDATS::RowOf(int index) const {
  return {Items[index].Name, {Items[index].Item->ValueText()}, false};
}

// The tracking has to span all the reads. If a list collected the leftovers itself, the statements
// meant for the lists after it would count as extra.
void ReadSpecialData(TAFile& file, std::span<TASPEDATS* const> lists,
                     std::vector<std::string>& extra) {
  file.BeginTracking("Special Data");
  for (TASPEDATS* l : lists) l->Read(file);
  file.CollectUnused(extra);
}

void WriteSpecialData(std::span<TASPEDATS* const> lists, const std::vector<std::string>& extra,
                      std::vector<std::string>& list) {
  for (TASPEDATS* l : lists) l->WriteTo(list);
  WriteExtraStatements(list, extra);
}

// --- user variables ---

namespace {

// The words of the calculation points as read (CU_SAVE) and as written (CU_Save).
constexpr const char* kPointWords[kCalcPointCount] = {
    "CU_Init",      "CU_BeforeSweep", "CU_AfterSweep", "CU_BeforeTime",
    "CU_AfterTime", "CU_Save",        "CU_Report",     "CU_FVE"};

// The point a member of setOf(...) names: its word (letter case aside) or its number; -1.
int PointOf(const std::string& member) {
  for (int k = 0; k < kCalcPointCount; ++k)
    if (SameAsciiCase(member, kPointWords[k])) return k;
  // The digit is checked against the count of points: "7" gives 7, while "8" and "12" give -1.
  if (member.size() == 1 && member[0] >= '0' && member[0] < '0' + kCalcPointCount)
    return member[0] - '0';
  return -1;
}

}  // namespace

TAUSER::TAUSER(ModelState& state, TAVirtFunctions* virtFunctions) : Calc(state, virtFunctions) {
  // IsInternal decides in WriteTo whether there is a formula to write, so a formula equal to the
  // default must not be held back a second time.
  Calc.AlwaysWrite = true;
}

bool TAUSER::ReadValue(const std::string& name, TAFile& file) {
  if (SameAsciiCase(name, "Calc")) {
    Calc.ReadValue(file);
    IsInternal = false;
    return true;
  }
  if (!SameAsciiCase(name, "EntryCalc")) return false;
  // casebuild takes the points of setof(...) only, each 0 .. 7: another form stays as written
  if (!SameAsciiCase(file.StmtQualifier, "setof")) return false;
  // The points are gathered in a copy, so a bad member leaves CU as it was. Point 6 is set in a
  // new field and is dropped first, so that it stays only if the statement names it:
  // setOf(CU_Init,7) turns {6} into {0,7}. Other points set by an earlier EntryCalc remain.
  std::array<bool, kCalcPointCount> points = CU;
  points[6] = false;
  for (const std::string& member : file.StmtValues) {
    const int k = PointOf(member);
    if (k < 0) return false;
    points[k] = true;
  }
  CU = points;
  return true;
}

std::string TAUSER::EntryText() const {
  std::string text;
  for (int k = 0; k < kCalcPointCount; ++k)
    if (CU[k]) text += std::string(kPointWords[k]) + ",";
  if (!text.empty()) text.pop_back();
  return text;
}

void TAUSER::WriteTo(const std::string& name, std::vector<std::string>& list) {
  const std::string key = "(\"" + name + "\")";
  if (!IsInternal) {
    Calc.Name = "Calc" + key;
    Calc.WriteTo(list);
  }
  const std::string entry = EntryText();
  // CU_Report alone is what a new field starts with, so that statement is left out.
  if (!entry.empty() && entry != "CU_Report")
    gui::AddWrappedLine(list, "EntryCalc" + key + " = setOf(" + entry + ")", kStatementWidth);
}

void TAUSER::Assign(const TAUSER& other) {
  Calc.Assign(other.Calc);
  IsInternal = other.IsInternal;
  CU = other.CU;
}

TAUSERS::TAUSERS(ModelState& state, TAVirtFunctions* virtFunctions, int kind)
    : TANamedList(state), VirtFunctions(virtFunctions), Kind(kind) {}

void TAUSERS::Read(TAFile& file) {
  // The declarations are taken first because the second reader looks up each setting by name in
  // Items. A setting whose name was not declared is refused and so kept as an extra statement.
  ReadTrackedSectionTwice(
      file, Kind == 1 ? "User Scalars" : "User Variables", Extra,
      [this](TAFile& f) {
        if (!SameAsciiPrefix(f.StmtQualifier, "Used")) return false;
        for (const std::string& name : f.StmtValues)
          if (!name.empty())
            Items.push_back({name, std::make_unique<TAUSER>(*State, VirtFunctions)});
        return true;
      },
      [this](TAFile& f) {
        const int i = IndexOf(f.StmtArg);
        return i >= 0 && Items[i].User->ReadValue(f.StmtName, f);
      });
}

// The used lines carry the name of every field, also of one that writes no setting of its own,
// because Read creates fields from these lines alone.
void TAUSERS::WriteTo(std::vector<std::string>& list) {
  std::vector<std::string> names;
  for (const TUserEntry& e : Items) names.push_back(e.Name);
  WriteUsedLines(list, names);
  for (TUserEntry& e : Items) e.User->WriteTo(e.Name, list);
  WriteExtraStatements(list, Extra);
}

int TAUSERS::Add(const std::string& name, bool changed) {
  return AppendEntry({name, std::make_unique<TAUSER>(*State, VirtFunctions)}, changed);
}

// The copy keeps the name of its source and is filled before it enters the list, so a row built
// for it shows the copied formula and points. A bad index throws before the list is touched.
int TAUSERS::Duplicate(int index) {
  auto copy = std::make_unique<TAUSER>(*State, VirtFunctions);
  copy->Assign(*Items.at(index).User);
  return AppendEntry({Items[index].Name, std::move(copy)}, true);
}

ListRow TAUSERS::RowOf(int index) const {
  const TAUSER& u = *Items[index].User;
  return {Items[index].Name,
          {u.IsInternal ? kInternalVariableText : u.Calc.Text, u.EntryText()},
          false};
}

void TAUSERS::MoveItem(int direction) {
  MoveSelectedEntry(Items, ListView, *State, direction, [this](int i) { return RowOf(i); });
}

}  // namespace cw
