/*
 * Turns three sections of a case into lists that can be edited and written back. Reading goes
 * through ReadTrackedSection: its callback returns true for a statement it took, and the others
 * end up in Extra, which WriteTo puts after the list. Porous zones come from the patches through
 * SyncWithPatches, so their statements only fill zones that already exist, while properties and
 * vectors are created by their own statements. Edits raise State->ProjectChanged. The property
 * list can show a filtered view, so it maps rows to statements through RowItems; the porous list
 * uses one index for both.
 */
#include "gui/preproc/model/TAPorous.h"

#include "casefile/kfilecodes.h"
#include "ftools/atString.h"
#include "gui/preproc/model/ListRows.h"

namespace cw {

namespace {

// "<name>" split at its first dot: the part before and the part after (at most 255
// characters); no dot: the whole text and "".
void SplitAtFirstDot(const std::string& text, std::string& head, std::string& tail) {
  const std::size_t dot = text.find('.');
  // Without a dot, find gives npos and substr(0, npos) is the whole text. "core.eps.x" gives
  // "core" and "eps.x": later dots stay in the tail.
  head = text.substr(0, dot);
  tail = dot == std::string::npos ? std::string() : text.substr(dot + 1, 255);
}

}  // namespace

// --- porous zones ---

TAPOROUS::TAPOROUS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions)
    : VirtFunctions(virtFunctions),
      MassMode(state, macros, cf::kMassModeCodes,
               {"нет массообмена", "стандартный источник", "химическая реакция"}, 0),
      L2Model(state, {"nil", "tbVapor", "tbMIXTURE"},
              {"нет", "Конденсация в трубках", "Пар+Воздух в трубках"}, 0),
      InterFace(state, virtFunctions) {
  // This matters for zones with IsL2 set; WriteTo skips L2Model for the others.
  L2Model.WriteWhenStated = true;
}

// A false return makes TAPOROUSES::Read refuse the statement, which then survives in Extra instead
// of being lost.
bool TAPOROUS::ReadValue(const std::string& name, const std::string& param, TAFile& file) {
  if (SameAsciiCase(name, "MassMode")) {
    MassMode.SetText(file.StmtValueText);
  } else if (SameAsciiCase(name, "L2Model")) {
    L2Model.SetText(file.StmtValueText);
  } else if (SameAsciiCase(name, "InterFace")) {
    InterFace.ReadValue(file);
  } else if (SameAsciiCase(name, "Param") && !param.empty()) {
    // the whole value text: a formula may hold commas
    ParamNames.push_back(param);
    // Names and values are pushed in pairs, since WriteTo joins them by index. A parameter given
    // twice gives two entries, written back in the order read.
    ParamValues.push_back(file.StmtValueText);
  } else {
    return false;
  }
  return true;
}

void TAPOROUS::WriteTo(const std::string& zone, std::vector<std::string>& list) {
  // The zone name lives in TPorousEntry, not here, so the key names are rebuilt at each write:
  // zone core gives MassMode("core"), and its parameter eps gives Param("core.eps") = value.
  const std::string key = "(\"" + zone + "\")";
  MassMode.Name = "MassMode" + key;
  MassMode.WriteTo(list);
  if (IsL2) {
    L2Model.Name = "L2Model" + key;
    L2Model.WriteTo(list);
  }
  InterFace.Name = "InterFace" + key;
  InterFace.WriteTo(list);
  for (std::size_t i = 0; i < ParamNames.size(); ++i)
    list.push_back("Param(\"" + zone + "." + ParamNames[i] + "\") = " + ParamValues[i]);
}

std::string TAPOROUS::SetParams(const std::vector<std::string>& lines) {
  // The old parameters go before the first line is looked at. When a line without '=' stops the
  // loop, the parameters of the lines before it stay and the previous ones are gone.
  ParamNames.clear();
  ParamValues.clear();
  for (const std::string& raw : lines) {
    const std::string line = ft::trim(raw);
    if (line.empty() || line[0] == '!') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return line.substr(0, 32);
    // The line is cut at its first '=', so "f = a=b" gives the name "f" and the value "a=b".
    ParamNames.push_back(ft::trim(std::string_view(line).substr(0, eq)));
    ParamValues.push_back(ft::trim(std::string_view(line).substr(eq + 1)).substr(0, 255));
  }
  return {};
}

TAPOROUSES::TAPOROUSES(ModelState& state, TAMacros& macros, TAVPatches& patches,
                       TAVirtFunctions* virtFunctions)
    : TANamedList(state), VirtFunctions(virtFunctions), Patches(&patches), Macros(&macros) {}

std::string PorousZoneQuestion(const std::string& zone) {
  return "Для пористой зоны \"" + zone + "\" отсутствует патч!\nУдалить эту зону и ее настройки?";
}

// Runs in two passes: first the zones without a patch may be deleted, then patch zones not yet in
// the list are appended with default settings. Names are compared without regard to ASCII case, so
// a change of case alone does not orphan a zone.
void TAPOROUSES::SyncWithPatches(bool changed) {
  std::vector<TListedZone> zones;
  Patches->ListPorousZones(zones);
  const auto listed = [&](const std::string& name) {
    for (const TListedZone& z : zones)
      if (SameAsciiCase(z.Zone, name)) return true;
    return false;
  };
  // every zone is asked about once, whatever was deleted before it
  for (int i = 0; i < Count();) {
    // Delete moves the next zone to position i, so i advances only when the zone stays. A zone the
    // user keeps is asked about again at the next call.
    if (!listed(Items[i].Name) && State->Notifier->AskYesNo(PorousZoneQuestion(Items[i].Name)))
      Delete(i, changed);
    else
      ++i;
  }
  for (const TListedZone& z : zones) {
    // Several patches may name one zone: after the first has added it, IndexOf finds it and the
    // rest are skipped.
    if (IndexOf(z.Zone) >= 0) continue;
    auto zone = std::make_unique<TAPOROUS>(*State, *Macros, VirtFunctions);
    zone->IsL2 = z.Flag != 0;
    Items.push_back({z.Zone, std::move(zone)});
    if (changed) State->ProjectChanged = true;
  }
}

void TAPOROUSES::Read(TAFile& file) {
  // The zones must exist before the section is read, otherwise the callback would find no zone and
  // refuse its statements.
  SyncWithPatches(false);
  ReadTrackedSection(file, "Porous Models", Extra, [this](TAFile& f) {
    std::string zone, param;
    SplitAtFirstDot(f.StmtArg, zone, param);
    const int i = IndexOf(zone);
    // The index test comes first, so Items is not touched for an unknown zone.
    return i >= 0 && Items[i].Zone->ReadValue(f.StmtName, param, f);
  });
}

void TAPOROUSES::WriteTo(std::vector<std::string>& list) {
  for (TPorousEntry& e : Items) e.Zone->WriteTo(e.Name, list);
  WriteExtraStatements(list, Extra);
}

// The list index serves as the row number too, because this list is shown unfiltered. An index out
// of range is ignored.
void TAPOROUSES::Delete(int index, bool changed) {
  if (index < 0 || index >= Count()) return;
  Items.erase(Items.begin() + index);
  if (ListView != nullptr) ListView->DeleteRow(index);
  if (changed) State->ProjectChanged = true;
}

ListRow TAPOROUSES::RowOf(int index) const {
  const TAPOROUS& z = *Items[index].Zone;
  return {Items[index].Name,
          {z.InterFace.Text, z.L2Model.WrittenIdent(), std::to_string(z.ParamNames.size()),
           z.MassMode.WrittenIdent()},
          false};
}

// --- properties ---

TAPROP::TAPROP(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions)
    : Macros(&macros), Value(state, virtFunctions) {
  Value.AlwaysWrite = true;
}

bool TAPROP::ReadValue(const std::string& name, TAFile& file) {
  if (!SameAsciiCase(name, "Prop")) return false;
  Value.ReadValue(file);
  return true;
}

void TAPROP::WriteTo(const std::string& material, const std::string& property,
                     std::vector<std::string>& list) {
  // Written in capitals, while ReadValue accepts Prop in any ASCII case.
  Value.Name = "PROP(\"" + material + "." + property + "\")";
  Value.WriteTo(list);
}

TAPROPS::TAPROPS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions)
    : VirtFunctions(virtFunctions),
      Macros(&macros),
      IsUseDB(state, false),
      P0(state, macros),
      T0(state, macros),
      DelTMIN(state, macros, 1.0f, 0.0f, 1000.0f),
      State(&state) {
  // TAPROPS::Read hands these values their text directly, without a keyed read that would name
  // them, so the names for WriteTo are set here.
  IsUseDB.Name = "IsUseDB";
  P0.Name = "P0";
  T0.Name = "T0";
  DelTMIN.Name = "DelTMIN";
}

void TAPROPS::Read(TAFile& file) {
  ReadTrackedSection(file, "Properties", Extra, [this](TAFile& f) {
    const auto is = [&](const char* key) { return SameAsciiCase(f.StmtName, key); };
    // a key or property given again is kept as read after the others, so that the last one
    // still wins in casebuild; a number that does not evaluate or breaks its range keeps its
    // text, its value the default
    if (is("IsUseDB")) return !IsUseDB.Stated && (IsUseDB.SetText(f.StmtValues.front()), true);
    // The comma operator drops what TakeText returns: the first statement counts as taken even if
    // its number is unusable. A second one finds Stated set and is refused.
    if (is("P0")) return !P0.Stated && (P0.TakeText(f.StmtValueText), true);
    if (is("T0")) return !T0.Stated && (T0.TakeText(f.StmtValueText), true);
    if (is("DelTMIN")) return !DelTMIN.Stated && (DelTMIN.TakeText(f.StmtValueText), true);
    // A Prop without a dot has no property part and is refused, which keeps it in Extra as read.
    if (!is("Prop") || f.StmtArg.find('.') == std::string::npos) return false;
    std::string material, property;
    SplitAtFirstDot(f.StmtArg, material, property);
    if (IndexOf(material, property) >= 0) return false;
    Items.push_back({material, property, std::make_unique<TAPROP>(*State, *Macros, VirtFunctions)});
    Items.back().Prop->ReadValue(f.StmtName, f);
    return true;
  });
}

void TAPROPS::WriteTo(std::vector<std::string>& list) {
  IsUseDB.WriteTo(list);
  P0.WriteTo(list);
  T0.WriteTo(list);
  DelTMIN.WriteTo(list);
  for (TPropEntry& e : Items) e.Prop->WriteTo(e.Material, e.Property, list);
  WriteExtraStatements(list, Extra);
}

int TAPROPS::IndexOf(const std::string& material, const std::string& property) const {
  for (int i = 0; i < Count(); ++i)
    if (SameAsciiCase(Items[i].Material, material) && SameAsciiCase(Items[i].Property, property))
      return i;
  return -1;
}

// Duplicates are not looked for here; a caller that needs the pair to be unique asks IndexOf
// first.
int TAPROPS::Add(const std::string& material, const std::string& property) {
  Items.push_back({material, property, std::make_unique<TAPROP>(*State, *Macros, VirtFunctions)});
  const int i = Count() - 1;
  State->ProjectChanged = true;
  if (ListView != nullptr) {
    // RowItems grows first, so its size minus one is the number of the new row.
    RowItems.push_back(i);
    AppendSelected(ListView, static_cast<int>(RowItems.size()) - 1, RowOf(i));
  }
  return i;
}

// An index out of range throws. The bound view is not redrawn; UpdateItem does that.
void TAPROPS::Rename(int index, const std::string& material, const std::string& property) {
  RenameEntry(Items.at(index).Material, material, *State);
  RenameEntry(Items.at(index).Property, property, *State);
}

// TAProject passes this to the patches as their rename callback, so statements follow a material
// renamed there.
void TAPROPS::RenameMaterial(const std::string& oldName, const std::string& newName) {
  if (!newName.empty())
    for (TPropEntry& e : Items)
      if (SameAsciiCase(e.Material, oldName)) e.Material = newName;
  State->ProjectChanged = true;
}

void TAPROPS::DeleteSelected() {
  const int row = OneSelectedRow(ListView);
  if (row < 0 || row >= static_cast<int>(RowItems.size())) return;
  const int i = RowItems[row];
  Items.erase(Items.begin() + i);
  RowItems.erase(RowItems.begin() + row);
  // Statements behind the erased one moved up by one. With rows {0, 2, 5} and the second selected,
  // statement 2 goes and the rows become {0, 4}.
  for (int& r : RowItems)
    if (r > i) --r;
  ListView->DeleteRow(row);
  State->ProjectChanged = true;
}

ListRow TAPROPS::RowOf(int index) const {
  const TPropEntry& e = Items[index];
  return {e.Property, {e.Material, e.Prop->Value.Text}, false};
}

void TAPROPS::SetListView(ListPort* view, const std::string& filter) {
  ListView = view;
  // The map is emptied even when unbinding, so no row of the former view is left. For materials
  // Steel, Water, steel the filter "STEEL" gives rows {0, 2}.
  RowItems.clear();
  if (view == nullptr) return;
  for (int i = 0; i < Count(); ++i)
    if (filter == "*" || SameAsciiCase(Items[i].Material, filter)) RowItems.push_back(i);
  FillRows(*view, static_cast<int>(RowItems.size()), [this](int r) { return RowOf(RowItems[r]); });
}

void TAPROPS::UpdateItem(int row, int index) {
  if (ListView != nullptr) ListView->SetRow(row, RowOf(index));
}

// --- vector variables ---

bool TAUVECTOR::ReadValue(TAFile& file) {
  // Value 0 is the vector's name, so component i is value i + 1. With three values (name, U1, V1),
  // VX is U1, VY is V1 and VZ is none.
  std::string* c[] = {&VX, &VY, &VZ};
  for (int i = 0; i < 3; ++i)
    *c[i] = i + 1 < file.StmtValueCount ? file.StmtValues[i + 1] : std::string("none");
  return true;
}

void TAUVECTOR::WriteTo(const std::string& name, std::vector<std::string>& list) const {
  list.push_back("VECTOR(\"" + name + "\"," + VX + "," + VY + "," + VZ + ")");
}

void TAUVECTORS::Read(TAFile& file) {
  // casebuild's form: a qualifier beginning with Vect, the name first
  ReadTrackedSection(file, "Vector Variables", Extra, [this](TAFile& f) {
    if (!SameAsciiPrefix(f.StmtQualifier, "Vect")) return false;
    Items.push_back({f.StmtValues.front(), {}});
    return Items.back().Vector.ReadValue(f);
  });
}

void TAUVECTORS::WriteTo(std::vector<std::string>& list) const {
  for (const TVectorEntry& e : Items) e.Vector.WriteTo(e.Name, list);
  WriteExtraStatements(list, Extra);
}

ListRow TAUVECTORS::RowOf(int index) const {
  const TVectorEntry& e = Items[index];
  return {e.Name, {e.Vector.VX, e.Vector.VY, e.Vector.VZ}, false};
}

}  // namespace cw
