/*
 * Keeps a list of source or boundary-condition entries, each found by its patch and variable names
 * and holding a type, a coefficient and a value. Reading merges the Coef, Type and Val statements
 * of one patch and variable into one entry, and writing turns each entry back into a COEF or TYPE
 * line followed by a VAL line. One list class serves both sections, its kind choosing the section
 * title and the set of types. The coefficient's text doubles as the type's identifier, so a type
 * changed by hand has to be carried over with TypeToCoef before saving. Edits mark the shared
 * model state as changed, while reading does not.
 */
#include "gui/preproc/model/TASources.h"

#include <unordered_map>

#include "gui/preproc/model/ListRows.h"

namespace cw {

// Identifiers and captions pair up by position, so a type has to be added at the same place in
// both lists.
const std::vector<std::string> kBoundaryTypeIdents = {"none",       "*",           "BC_FIXFLUX",
                                                      "BC_FIXVAL",  "BC_MASSONLY", "BC_BYMASS",
                                                      "BC_FIXMASS", "BC_FIXPRESS", "BC_OUTPRESS"};
const std::vector<std::string> kBoundaryTypeCaptions = {"ГУ по УМОЛЧАНИЮ",
                                                        "Линеаризация Jb=Coef*(Val-Фb)",
                                                        "Плотность потока Jb",
                                                        "Значение Фb",
                                                        "Только с массовым потоком",
                                                        "(Uk): Фb по массовому потоку mb/Dens",
                                                        "(PF): плотность массового потока",
                                                        "(PF): фиксированное давление Pb",
                                                        "(PF): фиксированное давление на ВЫХОДЕ"};
const std::vector<std::string> kSourceTypeIdents = {"*",           "SR_FIXSOURCE", "SR_FIXVAL",
                                                    "SR_MASSONLY", "SR_FIXMASS",   "SR_FIXPRESS"};
const std::vector<std::string> kSourceTypeCaptions = {
    "Линеаризация S=Coef*(Val-Фp)",     "Сам источник Sp",
    "Фиксированное значение Фp",        "Только с массовым источником",
    "(PF): плотность массового потока", "(PF): фиксированное давление Pb"};

namespace {

// True for the types that have no identifier to store in the coefficient.
bool IsFreeType(const std::string& ident) {
  return ident == "none" || ident == "*";
}

}  // namespace

TASOURCE::TASOURCE(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions,
                   bool isBoundary)
    : Macros(&macros),
      IsBoundary(isBoundary),
      Coef(state, virtFunctions),
      Val(state, virtFunctions),
      SrcType(state, isBoundary ? kBoundaryTypeIdents : kSourceTypeIdents,
              isBoundary ? kBoundaryTypeCaptions : kSourceTypeCaptions, 0) {
  Coef.AlwaysWrite = true;
  Val.AlwaysWrite = true;
  if (isBoundary)
    Val.SetPresets({"BC_SAME", "BC_PIG"}, {"Приграничное Значение", "PIG генератор"});
  else
    Val.SetPresets({"BC_SAME"}, {"Значение в КО"});
}

bool TASOURCE::ReadValue(const std::string& name, TAFile& file) {
  // Both spellings land in Coef, and the type is then looked up from the text just read:
  // TYPE(...)=BC_FIXVAL leaves BC_FIXVAL in both Coef and SrcType.
  if (SameAsciiCase(name, "Coef") || SameAsciiCase(name, "Type")) {
    Coef.ReadValue(file);
    SrcType.SetByIdent(Coef.Text);
    // WriteTo skips "none", so a condition the file does state must not stay at that type or it
    // would vanish on the next save.
    if (IsBoundary && SrcType.GetIdent() == "none") SrcType.SetByIdent("*");
    return true;
  }
  if (SameAsciiCase(name, "Val")) {
    Val.ReadValue(file);
    return true;
  }
  return false;
}

void TASOURCE::WriteTo(const std::string& patch, const std::string& variable,
                       std::vector<std::string>& list) {
  const std::string& type = SrcType.GetIdent();
  if (type == "none") return;
  // Patch "*" stands for no patch: variable U1 alone gives ("U1"), with patch IN it gives
  // ("IN.U1"). Read splits the names the same way.
  const std::string key = "(\"" + (patch == "*" ? variable : patch + "." + variable) + "\")";
  // The statement names are rebuilt at each write because patch, variable and type may all have
  // changed since the last one.
  Coef.Name = (type == "*" ? "COEF" : "TYPE") + key;
  Val.Name = "VAL" + key;
  Coef.WriteTo(list);
  Val.WriteTo(list);
}

void TASOURCE::Assign(const TASOURCE& other) {
  SrcType.Assign(other.SrcType);
  Coef.Assign(other.Coef);
  Val.Assign(other.Val);
}

// Call after the user picks a type. A named type puts its identifier into the coefficient, a free
// one puts 0 there in place of any identifier left from before.
void TASOURCE::TypeToCoef() {
  const std::string& type = SrcType.GetIdent();
  Coef.SetConst(IsFreeType(type) ? std::string(1, '0') : type);
}

// A boundary entry goes back to "none" and so is left out of the saved file, though it stays in
// the list; a source is still written, with zeros.
void TASOURCE::Reset() {
  SrcType.SetByIdent(IsBoundary ? "none" : "*");
  Coef.SetConst(std::string(1, '0'));
  Val.SetConst(std::string(1, '0'));
}

// Compares texts, not numbers: 1 and 1.0 count as different.
bool TASOURCE::Differs(const TASOURCE& other) const {
  return SrcType.GetIdent() != other.SrcType.GetIdent() || Coef.Text != other.Coef.Text ||
         Val.Text != other.Val.Text;
}

// --- the list ---

TASOURCES::TASOURCES(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions, int kind)
    : VirtFunctions(virtFunctions), Macros(&macros), Kind(kind), State(&state) {}

std::unique_ptr<TASOURCE> TASOURCES::NewSource(bool isBoundary) const {
  return std::make_unique<TASOURCE>(*State, *Macros, VirtFunctions, isBoundary);
}

void TASOURCES::Read(TAFile& file) {
  const char* title = Kind == kBoundaryKind ? "Boundary Conditions" : "Sources";
  // the entries by patch and variable (ASCII letter case aside): a section of many
  // conditions is read in one pass, not one search of the list per statement
  const auto key = [](const std::string& patch, const std::string& variable) {
    // The line break keeps the two names apart, so that A with BC and AB with C give different
    // keys.
    std::string k = patch + '\n' + variable;
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
  };
  std::unordered_map<std::string, int> index;
  // Runs backwards so that among duplicates the first entry wins, as in IndexOf.
  for (int i = Count() - 1; i >= 0; --i) index[key(Items[i].Patch, Items[i].Variable)] = i;
  ReadTrackedSection(file, title, Extra, [&](TAFile& f) {
    const std::string& name = f.StmtName;
    // Other statements are turned down before an entry is made for them; they go to Extra and are
    // written back by WriteTo.
    if (!SameAsciiCase(name, "Coef") && !SameAsciiCase(name, "Type") && !SameAsciiCase(name, "Val"))
      return false;
    // a patch name may hold dots: the variable follows the last one
    const int dot = LastCharPos('.', f.StmtArg);
    // The position counts from 1, with 0 for no dot. "IN.1.U1" gives 5, hence patch "IN.1" and
    // variable "U1"; plain "U1" gives patch "*".
    const std::string patch = dot > 0 ? f.StmtArg.substr(0, dot - 1) : std::string(1, '*');
    const std::string variable = f.StmtArg.substr(dot).substr(0, 255);
    // Count() is the index the new entry will have, so it must be taken before Append.
    const auto [at, added] = index.try_emplace(key(patch, variable), Count());
    if (added) Append(patch, variable, NewSource(Kind == kBoundaryKind));
    return Items[at->second].Source->ReadValue(name, f);
  });
}

void TASOURCES::WriteTo(std::vector<std::string>& list) {
  for (TSourceEntry& e : Items) e.Source->WriteTo(e.Patch, e.Variable, list);
  WriteExtraStatements(list, Extra);
}

int TASOURCES::IndexOf(const std::string& patch, const std::string& variable) const {
  for (int i = 0; i < Count(); ++i)
    if (SameAsciiCase(Items[i].Patch, patch) && SameAsciiCase(Items[i].Variable, variable))
      return i;
  return -1;
}

TASOURCE* TASOURCES::Find(const std::string& patch, const std::string& variable) {
  const int i = IndexOf(patch, variable);
  return i < 0 ? nullptr : Items[i].Source.get();
}

void TASOURCES::GetNames(int index, std::string& patch, std::string& variable) const {
  patch = Items.at(index).Patch;
  variable = Items.at(index).Variable;
}

int TASOURCES::Append(const std::string& patch, const std::string& variable,
                      std::unique_ptr<TASOURCE> source) {
  // The entry is built with its own copies of the names before the list grows, so the arguments
  // may refer to names inside Items, as they do in Duplicate.
  Items.push_back({patch, variable, std::move(source)});
  return Count() - 1;
}

// Does not look for an existing entry with these names; with a duplicate, Find keeps returning the
// earlier one.
int TASOURCES::Add(const std::string& patch, const std::string& variable) {
  const int i = Append(patch, variable, NewSource(Kind == kBoundaryKind));
  State->ProjectChanged = true;
  AppendSelected(ListView, i, RowOf(i));
  return i;
}

// Unlike Add, puts no row into the list view.
int TASOURCES::AddCopy(const std::string& patch, const std::string& variable,
                       const TASOURCE& entry) {
  auto copy = NewSource(true);
  copy->Assign(entry);
  State->ProjectChanged = true;
  return Append(patch, variable, std::move(copy));
}

int TASOURCES::Duplicate(int index) {
  const TSourceEntry& e = Items.at(index);
  auto copy = NewSource(Kind == kBoundaryKind);
  copy->Assign(*e.Source);
  // Append may move the entries, so the reference e must not be used after this call.
  const int i = Append(e.Patch, e.Variable, std::move(copy));
  State->ProjectChanged = true;
  AppendSelected(ListView, i, RowOf(i));
  return i;
}

// Removes only the first match and leaves the list view alone; when nothing matches, the project
// is not marked as changed.
void TASOURCES::Delete(const std::string& patch, const std::string& variable) {
  const int i = IndexOf(patch, variable);
  if (i < 0) return;
  Items.erase(Items.begin() + i);
  State->ProjectChanged = true;
}

void TASOURCES::DeleteSelected() {
  DeleteSelectedEntry(Items, ListView, *State);
}

void TASOURCES::Rename(int index, const std::string& patch, const std::string& variable) {
  RenameEntry(Items.at(index).Patch, patch, *State);
  RenameEntry(Items.at(index).Variable, variable, *State);
}

ListRow TASOURCES::RowOf(int index) const {
  const TSourceEntry& e = Items[index];
  const TASOURCE& s = *e.Source;
  return {e.Variable, {e.Patch, s.SrcType.GetCaption(), s.Coef.Text, s.Val.Text}, false};
}

// Null detaches the view, after which UpdateItem does nothing. Row numbers equal entry indices,
// which UpdateItem relies on.
void TASOURCES::SetListView(ListPort* view) {
  ListView = view;
  if (view != nullptr) FillRows(*view, Count(), [this](int i) { return RowOf(i); });
}

void TASOURCES::UpdateItem(int index) {
  if (ListView != nullptr) ListView->SetRow(index, RowOf(index));
}

}  // namespace cw
