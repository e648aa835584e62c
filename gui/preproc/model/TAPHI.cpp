/*
 * Keeps the solver settings of each field variable and moves them between the case text, the list
 * in memory and the dialog's rows. Read must come before ReadTurbulence, because settings are
 * matched to variables already declared. SetTurbulenceModel adds and drops the turbulence
 * variables and stores the model, which WriteTo consults to decide which names go into the used
 * lines. Row numbers in the view are taken as indexes into VarNames, so both must keep the same
 * order.
 */
#include "gui/preproc/model/TAPHI.h"

#include <algorithm>
#include <array>
#include <span>

#include "casefile/kfilecodes.h"
#include "gui/common/kvTextLines.h"
#include "gui/preproc/model/ListRows.h"

namespace cw {

namespace {

// A variable's scheme: "*" (0, the scheme of [Solver]) and the schemes of casebuild.
std::span<const cf::KFileCode> SchemeCodes() {
  // Built once and kept in static storage, so the returned span stays valid. The "*" entry comes
  // first, and the others move up by one place.
  static const auto codes = [] {
    std::array<cf::KFileCode, std::size(cf::kFVESchemeCodes) + 1> c{};
    c[0] = {"*", 0};
    std::copy(std::begin(cf::kFVESchemeCodes), std::end(cf::kFVESchemeCodes), c.begin() + 1);
    return c;
  }();
  return codes;
}

// What a turbulence model asks of the list.
struct TurbulenceVariables {
  std::vector<const char*> Ensure;
  std::vector<const char*> Drop;
};

// Each model puts kTUR, epsTUR and omTUR either in Ensure or in Drop, so a change of model leaves
// none undecided. KSGS is in no Drop list and stays in the list once added.
TurbulenceVariables VariablesOf(int model) {
  switch (model) {
    case trKEWall:
    case trKE2Layer:
    case trKEHybrid:
    case trKELOW:
    case trKEAKN:
      return {{"kTUR", "epsTUR"}, {"omTUR"}};
    case trKOM:
    case trSST:
    case trSST_IDDES:
      return {{"kTUR", "omTUR"}, {"epsTUR"}};
    case trSgsKDES:
      return {{"KSGS"}, {"epsTUR", "omTUR", "kTUR"}};
    default:
      return {{}, {"kTUR", "epsTUR", "omTUR"}};
  }
}

bool IsTurbulenceName(const std::string& name) {
  return SameAsciiCase(name, "kTUR") || SameAsciiCase(name, "omTUR") ||
         SameAsciiCase(name, "epsTUR");
}

// A turbulence variable that the model's block of etc/modeltur.km declares: it stands in no
// used line.
bool DeclaredByModel(int model, const std::string& name) {
  // KSGS is not a turbulence name in this sense, so it stays in the used lines even under
  // trSgsKDES. With trSST, kTUR and omTUR are declared by the model, but a leftover epsTUR is not.
  if (!IsTurbulenceName(name)) return false;
  for (const char* n : VariablesOf(model).Ensure)
    if (SameAsciiCase(name, n)) return true;
  return false;
}

// The key "Key("name")" of a setting.
std::string KeyOf(const char* key, const std::string& name) {
  return std::string(key) + "(\"" + name + "\")";
}

}  // namespace

TAPHI::TAPHI(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions)
    : Macros(&macros),
      MinValue(state, macros, -1e30f, -1e30f, 1e30f),
      MaxValue(state, macros, 1e30f, -1e30f, 1e30f),
      Relax(state, macros, 1.0f, -100000.0f, 1.0f),
      Eps(state, macros, 1e-5f, 0.0f, 1.0f),
      MaxIter(state, macros, 20, -30000, 30000),
      Init(state, virtFunctions),
      SigmaTur(state, virtFunctions),
      LESSolver(state,
                {"*", "KIVA", "KIVA_ILU", "HYPRE", "ATDMA", "SIP_PHO", "P.SIPSOL", "P.CGS",
                 "SPKT.CG", "SPKT.BCGSTAB", "SPKT.FOM", "SPKT.GMRES", "SPKT.FGMRES", "USER"},
                {}, 0),
      FVESheme(state, macros, SchemeCodes(),
               {"*", "Против Потока", "Степенная", "QUICK- II порядка", "TVD SuperBee - II порядка",
                "TVD MUSCL - II порядка", "TVD GAMMA - II порядка", "Эксперимент. SuperMAK",
                "Bounding CD", "Центрально-разностная CD"},
               0) {
  Relax.AlwaysWrite = true;
  // For these two, a stated value equal to the default still differs from no statement, where
  // [Solver] or the model supplies the number.
  Eps.WriteWhenStated = true;
  SigmaTur.WriteWhenStated = true;
  // (a string made whole: GCC 12 warns wrongly about assigning the literal here)
  SigmaTur.Default = std::string(1, '1');
  SigmaTur.SetConst(SigmaTur.Default);
}

// SetText of LESSolver gets just the first value of the statement, unlike the formulas, which need
// the whole text. A false result leaves the statement unclaimed, so the callers can keep it or
// leave it unmarked.
bool TAPHI::ReadKey(const std::string& key, TAFile& file) {
  const auto is = [&](const char* k) { return SameAsciiCase(key, k); };
  // numbers and schemes are the formulas of the whole value text, as casebuild reads them
  if (is("MinValue"))
    MinValue.TakeText(file.StmtValueText);
  else if (is("MaxValue"))
    MaxValue.TakeText(file.StmtValueText);
  else if (is("Relax"))
    Relax.TakeText(file.StmtValueText);
  else if (is("Eps"))
    Eps.TakeText(file.StmtValueText);
  else if (is("MaxIter"))
    MaxIter.TakeText(file.StmtValueText);
  else if (is("Init"))
    Init.ReadValue(file);
  else if (is("SigmaTur"))
    SigmaTur.ReadValue(file);
  else if (is("LESSolver"))
    LESSolver.SetText(file.StmtValues.front());
  else if (is("FVESheme"))
    FVESheme.SetText(file.StmtValueText);
  else
    return false;
  return true;
}

void TAPHI::WriteTo(const std::string& name, std::vector<std::string>& list) {
  // The settings do not know their variable, so the keys are built anew at each write and follow a
  // Rename. For a variable T this one is MinValue("T").
  MinValue.Name = KeyOf("MinValue", name);
  MaxValue.Name = KeyOf("MaxValue", name);
  Relax.Name = KeyOf("Relax", name);
  Eps.Name = KeyOf("Eps", name);
  MaxIter.Name = KeyOf("MaxIter", name);
  Init.Name = KeyOf("Init", name);
  LESSolver.Name = KeyOf("LESSolver", name);
  FVESheme.Name = KeyOf("FVESheme", name);
  MinValue.WriteTo(list);
  MaxValue.WriteTo(list);
  Relax.WriteTo(list);
  Eps.WriteTo(list);
  MaxIter.WriteTo(list);
  Init.WriteTo(list);
  LESSolver.WriteTo(list);
  FVESheme.WriteTo(list);
}

void TAPHI::WriteSigmaTur(const std::string& name, std::vector<std::string>& list) {
  SigmaTur.Name = KeyOf("SigmaTur", name);
  SigmaTur.WriteTo(list);
}

// --- the list ---

TAPHIS::TAPHIS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions)
    : VirtFunctions(virtFunctions), Macros(&macros), State(&state) {}

int TAPHIS::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameAsciiCase(VarNames[i].Name, name)) return i;
  return -1;
}

// Does not look for an entry of the same name; SetTurbulenceModel checks with IndexOf first.
int TAPHIS::AddPHI(const std::string& name, bool changed) {
  auto phi = std::make_unique<TAPHI>(*State, *Macros, VirtFunctions);
  // This start value is for variables added here; one declared in a file begins with the
  // constructor's 1 until its Relax statement is read.
  if (IsTurbulenceName(name)) phi->Relax.SetValue(0.8f);
  VarNames.push_back({name, std::move(phi)});
  // the loader's false leaves a change made before as it was
  if (changed) State->ProjectChanged = true;
  const int index = Count() - 1;
  AppendSelected(ListView, index, RowOf(index));
  return index;
}

void TAPHIS::Remove(const std::string& name) {
  const int i = IndexOf(name);
  if (i < 0) return;
  // Destroys the settings too, so a reference obtained from GetPHI for this entry ends here, and
  // later entries move down by one index.
  VarNames.erase(VarNames.begin() + i);
  State->ProjectChanged = true;
}

void TAPHIS::Rename(int index, const std::string& name) {
  if (index < 0 || index >= Count() || SameAsciiCase(VarNames[index].Name, name)) return;
  // The settings object stays with the entry, so the renamed variable keeps its values.
  VarNames[index].Name = name;
  State->ProjectChanged = true;
}

void TAPHIS::DeleteSelected() {
  const int i = OneSelectedRow(ListView);
  if (i < 0 || i >= Count()) return;
  VarNames.erase(VarNames.begin() + i);
  // The row goes together with the entry, or later rows would point at the wrong variables.
  ListView->DeleteRow(i);
  State->ProjectChanged = true;
}

ListRow TAPHIS::RowOf(int index) const {
  const TAPHI& p = *VarNames[index].PHI;
  return {VarNames[index].Name,
          {p.Relax.Text, p.Eps.Text, p.MaxIter.Text, p.Init.Text, p.MinValue.Text, p.MaxValue.Text,
           p.LESSolver.WrittenIdent(), p.FVESheme.WrittenIdent()},
          false};
}

void TAPHIS::SetGrid(ListPort* view) {
  ListView = view;
  if (view != nullptr) FillRows(*view, Count(), [this](int i) { return RowOf(i); });
}

void TAPHIS::UpdateRow(int index) {
  if (ListView != nullptr && index >= 0 && index < Count()) ListView->SetRow(index, RowOf(index));
}

// From trKEWall to trSST, omTUR is appended, kTUR keeps its settings and epsTUR is removed. Going
// back to trKEWall creates epsTUR anew with start values, not its former ones.
void TAPHIS::SetTurbulenceModel(int model, bool changed) {
  TurbModel = model;
  const TurbulenceVariables v = VariablesOf(model);
  for (const char* name : v.Ensure)
    if (IndexOf(name) < 0) AddPHI(name, changed);
  for (const char* name : v.Drop) Remove(name);
}

void TAPHIS::Read(TAFile& file) {
  // The first reader collects the declarations and the second the settings, which it can place
  // only for names already in VarNames. The list is not cleared here, so entries present before
  // the call remain in front.
  ReadTrackedSectionTwice(
      file, "PHI Variables", ExtraStatements,
      [this](TAFile& f) {
        // the declarations (their qualifier Used... as casebuild takes it), names as given
        if (!SameAsciiPrefix(f.StmtQualifier, "Used")) return false;
        // Repeated names are appended as separate entries; their settings then all go to the first
        // one, which is what IndexOf finds.
        for (int i = 0; i < f.StmtValueCount; ++i)
          if (!f.StmtValues[i].empty())
            VarNames.push_back(
                {f.StmtValues[i], std::make_unique<TAPHI>(*State, *Macros, VirtFunctions)});
        return true;
      },
      [this](TAFile& f) {
        const int i = IndexOf(f.StmtArg);
        return i >= 0 && VarNames[i].PHI->ReadKey(f.StmtName, f);
      });
}

void TAPHIS::ReadTurbulence(TAFile& file) {
  if (!file.FindSection("Turbulence")) return;
  while (file.NextStatement()) {
    // A statement with an error is passed over and stays unmarked, as does one whose variable or
    // key is not known here.
    if (!file.ErrorText.empty()) continue;
    const int i = IndexOf(file.StmtArg);
    if (i >= 0 && VarNames[i].PHI->ReadKey(file.StmtName, file)) file.MarkUsed();
  }
}

void TAPHIS::WriteTo(std::vector<std::string>& list) {
  // Only the declarations leave out the model's own variables; their settings are still written
  // below with the others.
  std::vector<std::string> names;
  for (const TPHIEntry& e : VarNames)
    if (!DeclaredByModel(TurbModel, e.Name)) names.push_back(e.Name);
  WriteUsedLines(list, names);
  for (TPHIEntry& e : VarNames) e.PHI->WriteTo(e.Name, list);
  WriteExtraStatements(list, ExtraStatements);
}

void TAPHIS::WriteTurbulence(std::vector<std::string>& list) {
  // Kept apart from WriteTo because SigmaTur belongs to [Turbulence], the section ReadTurbulence
  // takes it from.
  for (TPHIEntry& e : VarNames) e.PHI->WriteSigmaTur(e.Name, list);
}

}  // namespace cw
