#include "gui/preproc/model/TAVPatches.h"

#include <utility>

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
  DomainMaterial.OnTextChange = MaterialRenamed;
  IsWallBS.Name = "IsWallBS";
  IsCreateSF.Name = "IsCreateSF";
  IsCreateSS.Name = "IsCreateSS";
  IsCreateSIO.Name = "IsCreateSIO";
}

TAVPatches::~TAVPatches() {
  if (GridView != nullptr) GridView->Clear();
  if (ListView != nullptr) ListView->Clear();
}

std::unique_ptr<TPatch> TAVPatches::NewPatch() {
  return std::make_unique<TPatch>(*State, *Macros, InstallDir, MaterialRenamed);
}

void TAVPatches::Read(TAFile& file) {
  file.BeginTracking(kSection);
  for (TAVLogical* flag : {&IsWallBS, &IsCreateSF, &IsCreateSS, &IsCreateSIO})
    flag->Read(file, kSection, flag->Name);
  if (file.FindSection(kSection)) {
    while (file.NextStatement()) {
      if (!file.ErrorText.empty()) continue;
      const std::string& q = file.StmtQualifier;
      if (SameAsciiCase(q, "Domain")) {
        file.MarkUsed();
        const auto& v = file.StmtValues;
        DomainMedium.SetByText(v[0]);
        // Domain(2): a blocked domain names no material
        DomainMaterial.SetText(file.StmtValueCount >= 2 ? v[1] : std::string());
      } else if (IsPatchQualifier(q)) {
        file.MarkUsed();
        PatchList.push_back(NewPatch());
        PatchList.back()->Read(file);
      }
    }
  }
  file.CollectUnused(Extra);
}

void TAVPatches::WriteTo(std::vector<std::string>& list) const {
  const bool blocked = DomainMedium.GetIndex() == static_cast<int>(DomainMediumItem::Block);
  list.push_back("Domain(" + DomainMedium.WrittenIdent() + "," +
                 (blocked ? std::string("\" \"") : '"' + DomainMaterial.Text + '"') + ")");
  for (const TAVLogical* flag : {&IsWallBS, &IsCreateSF, &IsCreateSS, &IsCreateSIO})
    flag->WriteTo(list);
  for (const auto& p : PatchList) p->WriteTo(list);
  if (Extra.empty()) return;
  list.push_back(kExtraStatementsLine);
  list.insert(list.end(), Extra.begin(), Extra.end());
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
  return {
      p.Name.Text,
      {p.PatchType.GetIdent(), p.Kind.GetIdent(), p.Material.Text, p.PorousZone.Text, p.GeoName},
      p.Checked};
}

void TAVPatches::SetGrid(ListPort* view) {
  GridView = view;
  if (GridView == nullptr) return;
  GridView->Clear();
  for (int i = 0; i < Count(); ++i) GridView->AppendRow(GridRow(i));
}

void TAVPatches::UpdateRow(int index) {
  if (GridView != nullptr && index >= 0 && index < Count()) GridView->SetRow(index, GridRow(index));
}

int TAVPatches::AddPatch() {
  PatchList.push_back(NewPatch());
  State->ProjectChanged = true;
  const int index = Count() - 1;
  if (GridView != nullptr) {
    GridView->AppendRow(GridRow(index));
    GridView->Select(index);
  }
  return index;
}

void TAVPatches::CopyPatch(int index) {
  const TPatch& source = *PatchList.at(index);
  const int j = AddPatch();
  PatchList[j]->Assign(source);
  UpdateRow(j);
}

void TAVPatches::DeletePatch() {
  if (GridView == nullptr || GridView->SelectedCount() != 1) return;
  const int i = GridView->SelectedIndex();
  if (i < 0 || i >= Count()) return;
  PatchList.erase(PatchList.begin() + i);
  GridView->DeleteRow(i);
  State->ProjectChanged = true;
}

void TAVPatches::MovePatch(int direction) {
  if (GridView == nullptr || GridView->SelectedCount() != 1) return;
  const int i = GridView->SelectedIndex();
  State->ProjectChanged = true;
  const int j = direction == 1 ? i + 1 : i - 1;
  if (i < 0 || i >= Count() || j < 0 || j >= Count()) return;
  std::swap(PatchList[i], PatchList[j]);
  UpdateRow(i);
  UpdateRow(j);
  GridView->Select(j);
}

void TAVPatches::SetListView(ListPort* view) {
  ListView = view;
  if (ListView == nullptr) return;
  ListView->Clear();
  for (const auto& p : PatchList)
    ListView->AppendRow(
        {p->Name.Text, {PatchTypeText(p->PatchType.GetIndex()), p->Kind.GetIdent()}, p->Checked});
}

}  // namespace cw
