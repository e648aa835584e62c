/*
 * Holds the patches of a case and keeps the section's statements, the patch objects and the rows
 * of the dialog's list in step. Read appends to PatchList and leaves unknown statements to Extra,
 * and WriteTo puts the parts out in a fixed order. Row numbers of GridView are indices into
 * PatchList, so adding, deleting and moving must change both together. The main window's ListView
 * is filled by SetListView and is not touched by those edits.
 */
#include "gui/preproc/model/TAVPatches.h"

#include <iterator>
#include <utility>

#include "gui/preproc/model/ListRows.h"

namespace cw {

namespace {

constexpr char kSection[] = "Patches";
const std::vector<std::string> kMediumCaptions = {"Среда", "Твердый материал", "Блокировано"};

// Whether the qualifier is one of the patch kinds (letter case aside).
bool IsPatchQualifier(const std::string& q) {
  for (const char* kind : {"DPatch", "Patch", "2DPatch", "3DPatch", "RotPatch"})
    if (SameAsciiCase(q, kind)) return true;
  return false;
}

}  // namespace

TAVPatches::TAVPatches(ModelState& state, TAMacros& macros, std::string installDir,
                       TMaterialRenamed renamed)
    : Macros(&macros),
      MaterialRenamed(std::move(renamed)),
      DomainMedium(state, macros, cf::kDomainMediumCodes, kMediumCaptions, 0),
      DomainMaterial(state, ""),
      IsWallBS(state, true),
      IsCreateSF(state, false),
      IsCreateSS(state, false),
      IsCreateSIO(state, false),
      State(&state),
      InstallDir(std::move(installDir)) {
  // The callback is run by the edit field only (TAVChar::EditExit), so reading a case reports no
  // renaming. The member is used here because the parameter has already been moved from.
  DomainMaterial.OnTextChange = MaterialRenamed;
  // Read looks each flag up by its Name and WriteTo writes that Name, so the names must be set
  // before either runs.
  IsWallBS.Name = "IsWallBS";
  IsCreateSF.Name = "IsCreateSF";
  IsCreateSS.Name = "IsCreateSS";
  IsCreateSIO.Name = "IsCreateSIO";
}

// A view that is still bound gets emptied here, so it must outlive this object or be unbound with
// null before it goes.
TAVPatches::~TAVPatches() {
  if (GridView != nullptr) GridView->Clear();
  if (ListView != nullptr) ListView->Clear();
}

std::unique_ptr<TPatch> TAVPatches::NewPatch() {
  return std::make_unique<TPatch>(*State, *Macros, InstallDir, MaterialRenamed);
}

void TAVPatches::Read(TAFile& file) {
  TAVLogical* const flags[] = {&IsWallBS, &IsCreateSF, &IsCreateSS, &IsCreateSIO};
  // The flags get their values here. The pass below merely claims their statements, so that they
  // do not end up in Extra as well.
  for (TAVLogical* flag : flags) flag->Read(file, kSection, flag->Name);
  bool taken[std::size(flags)] = {};  // a flag takes its first statement; later ones are kept
  ReadTrackedSection(file, kSection, Extra, [&](TAFile& f) {
    for (std::size_t i = 0; i < std::size(flags); ++i)
      if (SameAsciiCase(f.StmtName, flags[i]->Name)) return taken[i] ? false : (taken[i] = true);
    const std::string& q = f.StmtQualifier;
    if (SameAsciiCase(q, "Domain")) {
      // A second Domain statement is taken too and overrides the first.
      DomainMedium.SetText(f.StmtValues[0]);
      // Domain(2): a blocked domain names no material
      DomainMaterial.SetText(f.StmtValueCount >= 2 ? f.StmtValues[1] : std::string());
      return true;
    }
    if (!IsPatchQualifier(q)) return false;
    PatchList.push_back(NewPatch());
    PatchList.back()->Read(f);
    return true;
  });
}

void TAVPatches::WriteTo(std::vector<std::string>& list) const {
  const bool blocked = DomainMedium.GetIndex() == static_cast<int>(DomainMediumItem::Block);
  // A blocked domain still writes two arguments, the second being a quoted blank in place of the
  // material.
  list.push_back("Domain(" + DomainMedium.WrittenIdent() + "," +
                 (blocked ? std::string("\" \"") : '"' + DomainMaterial.Text + '"') + ")");
  for (const TAVLogical* flag : {&IsWallBS, &IsCreateSF, &IsCreateSS, &IsCreateSIO})
    flag->WriteTo(list);
  for (const auto& p : PatchList) p->WriteTo(list);
  WriteExtraStatements(list, Extra);
}

TPatch* TAVPatches::FindPatch(const std::string& name) {
  for (const auto& p : PatchList)
    if (SameAsciiCase(p->Name.Text, name)) return p.get();
  return nullptr;
}

void TAVPatches::Update() {
  for (const auto& p : PatchList) p->UpdateGeometry();
}

void TAVPatches::ListPorousZones(std::vector<TListedZone>& list) const {
  list.clear();
  for (const auto& p : PatchList)
    if (p->GetType() == PatchTypeItem::Porous)
      list.push_back({p->PorousZone.Text, p->Material.Text.starts_with('*') ? 1 : 0});
}

ListRow TAVPatches::GridRow(int index) const {
  const TPatch& p = *PatchList.at(index);
  // The name and the five cells follow the order of kPatchGridColumns; a change there needs the
  // same change here.
  return {
      p.Name.Text,
      {p.PatchType.GetIdent(), p.Kind.GetIdent(), p.Material.Text, p.PorousZone.Text, p.GeoName},
      p.Checked};
}

void TAVPatches::SetGrid(ListPort* view) {
  GridView = view;
  if (GridView != nullptr) FillRows(*GridView, Count(), [this](int i) { return GridRow(i); });
}

void TAVPatches::UpdateRow(int index) {
  if (GridView != nullptr && index >= 0 && index < Count()) GridView->SetRow(index, GridRow(index));
}

int TAVPatches::AddPatch() {
  PatchList.push_back(NewPatch());
  State->ProjectChanged = true;
  const int index = Count() - 1;
  if (GridView != nullptr) AppendSelected(GridView, index, GridRow(index));
  return index;
}

void TAVPatches::CopyPatch(int index) {
  // The reference is to the patch itself, not to its slot in the vector, so it stays valid when
  // AddPatch makes the vector grow.
  const TPatch& source = *PatchList.at(index);
  const int j = AddPatch();
  PatchList[j]->Assign(source);
  UpdateRow(j);
}

void TAVPatches::DeletePatch() {
  const int i = OneSelectedRow(GridView);
  if (i < 0 || i >= Count()) return;
  PatchList.erase(PatchList.begin() + i);
  GridView->DeleteRow(i);
  State->ProjectChanged = true;
}

void TAVPatches::MovePatch(int direction) {
  const int i = OneSelectedRow(GridView);
  if (i < 0) return;
  State->ProjectChanged = true;
  // Any direction other than 1 means up. For row 0 that gives j = -1 and nothing is swapped, just
  // as for the last row moved down.
  const int j = direction == 1 ? i + 1 : i - 1;
  if (i < 0 || i >= Count() || j < 0 || j >= Count()) return;
  std::swap(PatchList[i], PatchList[j]);
  UpdateRow(i);
  UpdateRow(j);
  // The selection follows the moved patch, so repeated calls carry the same patch further.
  GridView->Select(j);
}

void TAVPatches::SetListView(ListPort* view) {
  ListView = view;
  if (ListView == nullptr) return;
  FillRows(*ListView, Count(), [this](int i) -> ListRow {
    const TPatch& p = *PatchList[i];
    return {p.Name.Text, {PatchTypeText(p.PatchType.GetIndex()), p.Kind.GetIdent()}, p.Checked};
  });
}

}  // namespace cw
