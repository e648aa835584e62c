// The section [Patches] of a case: the Domain statement, the four flags that ask casebuild for
// further patches, the patch list, and the two list views that show the patches (the patches
// dialog and the main window). Statements of the section that no reader takes are kept and
// written back after the patches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TPatch.h"

namespace cw {

// The items of TAVPatches.DomainMedium.
enum class DomainMediumItem : int { Flow = 0, Struct = 1, Block = 2 };

// The column headings of the main window's patch list and of the patches dialog's list.
inline const std::vector<std::string> kPatchListColumns = {"Имя", "Тип патча", "Геометрия"};
inline const std::vector<std::string> kPatchGridColumns = {
    "Имя", "Тип патча", "Геометрия", "Материал", "Пористая модель", "Файл"};

// A porous zone of a Porous patch: Flag 1 when its material begins with "*" (the patch's box
// defines the zone), else 0.
struct TListedZone {
  std::string Zone;
  int Flag = 0;
};

class TAVPatches {
 public:
  TAVPatches(ModelState& state, TAMacros& macros, std::string installDir, TMaterialRenamed renamed);
  ~TAVPatches();
  TAVPatches(const TAVPatches&) = delete;
  TAVPatches& operator=(const TAVPatches&) = delete;

  TAMacros* Macros;  // not owned
  std::vector<std::unique_ptr<TPatch>> PatchList;
  ListPort* GridView = nullptr;  // the patches dialog's list (not owned)
  ListPort* ListView = nullptr;  // the main window's list (not owned)
  TMaterialRenamed MaterialRenamed;
  TAVSelect DomainMedium;
  TAVChar DomainMaterial;
  TAVLogical IsWallBS, IsCreateSF, IsCreateSS, IsCreateSIO;
  std::vector<std::string> Extra;  // the statements no reader took, as read

  // Reads the flags, the Domain statement and every patch statement of [Patches].
  void Read(TAFile& file);
  // The section's lines (its header is the caller's).
  void WriteTo(std::vector<std::string>& list) const;
  int Count() const { return static_cast<int>(PatchList.size()); }
  TPatch* GetPatch(int index) { return PatchList.at(index).get(); }
  // The first patch of the name (ASCII letter case aside), null when none.
  TPatch* FindPatch(const std::string& name);
  // The geometry of every patch, after the grid nodes were rebuilt.
  void Update();
  // The porous zones of the Porous patches in list order.
  void ListPorousZones(std::vector<TListedZone>& list) const;

  // The patches dialog's list (null unbinds): one row per patch.
  void SetGrid(ListPort* view);
  void UpdateRow(int index);
  // A new patch of the defaults at the end, selected in the dialog's list; its index.
  int AddPatch();
  // A new patch at the end, a copy of patch index.
  void CopyPatch(int index);
  // The one selected patch of the dialog's list is deleted.
  void DeletePatch();
  // The one selected patch changes places with the next one (direction 1) or the previous one.
  void MovePatch(int direction);
  // The main window's list (null unbinds): one row per patch.
  void SetListView(ListPort* view);

 private:
  std::unique_ptr<TPatch> NewPatch();
  ListRow GridRow(int index) const;

  ModelState* State;
  std::string InstallDir;
};

}  // namespace cw
