// Three more sections of a case held as lists: [Porous Models] (the settings of each porous
// zone, one zone per porous-zone name of the Porous patches), [Properties] (the reference values,
// the property-database switch and the material property statements) and [Vector Variables]
// (named triples of fields shown as vectors). Statements no reader takes (of a zone without a
// porous patch, of another form) are kept and written after the marker of extra statements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preproc/model/ListRows.h"
#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAVPatches.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TAVariant.h"

namespace cw {

class TAPOROUS {
 public:
  TAPOROUS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions);
  TAPOROUS(const TAPOROUS&) = delete;
  TAPOROUS& operator=(const TAPOROUS&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  // The zone's patch has a material beginning with "*": the patch defines the model, and
  // L2Model is written when stated (casebuild asks for it then).
  bool IsL2 = false;
  TAVSelect MassMode;  // msNONE, msDEFAULT, msChemical
  TAVSelect L2Model;   // nil, tbVapor, tbMIXTURE
  TAVariant InterFace;
  std::vector<std::string> ParamNames;
  std::vector<std::string> ParamValues;  // the value texts as written

  // The reader's current statement named name, for the parameter param (the text after the
  // zone's name and its dot): MassMode, L2Model, InterFace, Param. False for another name or a
  // Param without parameter.
  bool ReadValue(const std::string& name, const std::string& param, TAFile& file);
  void WriteTo(const std::string& zone, std::vector<std::string>& list);
  // The parameters from lines "name = value" (comment and empty lines skipped); stops at the
  // first line without '=' and returns its first 32 characters ("" when every line was taken).
  std::string SetParams(const std::vector<std::string>& lines);
};

struct TPorousEntry {
  std::string Name;
  std::unique_ptr<TAPOROUS> Zone;
};

class TAPOROUSES : public TANamedList<TPorousEntry, TAPOROUSES> {
 public:
  TAPOROUSES(ModelState& state, TAMacros& macros, TAVPatches& patches,
             TAVirtFunctions* virtFunctions);
  TAPOROUSES(const TAPOROUSES&) = delete;
  TAPOROUSES& operator=(const TAPOROUSES&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  TAVPatches* Patches;             // not owned
  std::vector<std::string> Extra;  // the statements no zone took, as read

  // The zones follow the porous zones of the patches: a zone whose patch is gone is deleted
  // when the user says so, a new one is appended; changed: the case is changed by it.
  void SyncWithPatches(bool changed);
  // The zones of the patches, then [Porous Models] (tracked).
  void Read(TAFile& file);
  void WriteTo(std::vector<std::string>& list);
  TAPOROUS& GetItem(int index) { return *Items.at(index).Zone; }
  void Delete(int index, bool changed);
  // Zone; InterFace, L2Model, parameter count, MassMode.
  ListRow RowOf(int index) const;

 private:
  TAMacros* Macros;
};

// The question before a zone whose patch is gone is deleted.
std::string PorousZoneQuestion(const std::string& zone);

class TAPROP {
 public:
  TAPROP(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions);
  TAPROP(const TAPROP&) = delete;
  TAPROP& operator=(const TAPROP&) = delete;

  TAMacros* Macros;  // not owned
  TAVariant Value;   // always written

  bool ReadValue(const std::string& name, TAFile& file);
  void WriteTo(const std::string& material, const std::string& property,
               std::vector<std::string>& list);
};

struct TPropEntry {
  std::string Material;
  std::string Property;
  std::unique_ptr<TAPROP> Prop;
};

class TAPROPS {
 public:
  TAPROPS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions);
  TAPROPS(const TAPROPS&) = delete;
  TAPROPS& operator=(const TAPROPS&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  ListPort* ListView = nullptr;    // not owned
  TAMacros* Macros;                // not owned
  std::vector<TPropEntry> Items;   // PROP("<material>.<property>") in order
  TAVLogical IsUseDB;
  TAVReal P0;
  TAVReal T0;
  TAVReal DelTMIN;                 // 1, 0 .. 1000
  std::vector<std::string> Extra;  // the statements no reader took, as read

  // [Properties], tracked; the header is the caller's.
  void Read(TAFile& file);
  void WriteTo(std::vector<std::string>& list);
  int Count() const { return static_cast<int>(Items.size()); }
  int IndexOf(const std::string& material, const std::string& property) const;
  TAPROP& GetItem(int index) { return *Items.at(index).Prop; }
  // A new statement at the end; with a bound view its row, selected. Its index.
  int Add(const std::string& material, const std::string& property);
  void Rename(int index, const std::string& material, const std::string& property);
  // Every statement of the old material gets the new name (none for an empty one); the case
  // is changed.
  void RenameMaterial(const std::string& oldName, const std::string& newName);
  // The statement of the one selected row with its row.
  void DeleteSelected();
  // Binds the view (null unbinds) with the rows of the material filter ("*": every statement):
  // property; material, value.
  void SetListView(ListPort* view, const std::string& filter);
  // Rewrites the row from the statement.
  void UpdateItem(int row, int index);

 private:
  ListRow RowOf(int index) const;
  ModelState* State;
  std::vector<int> RowItems;  // the statement of each row of the bound view
};

class TAUVECTOR {
 public:
  std::string VX = "none", VY = "none", VZ = "none";

  // The components of a statement Vect...(name, x, y, z) as written; a missing one is none.
  bool ReadValue(TAFile& file);
  // VECTOR("<name>",<vx>,<vy>,<vz>).
  void WriteTo(const std::string& name, std::vector<std::string>& list) const;
};

struct TVectorEntry {
  std::string Name;
  TAUVECTOR Vector;
};

class TAUVECTORS : public TANamedList<TVectorEntry, TAUVECTORS> {
 public:
  explicit TAUVECTORS(ModelState& state) : TANamedList(state) {}
  TAUVECTORS(const TAUVECTORS&) = delete;
  TAUVECTORS& operator=(const TAUVECTORS&) = delete;

  std::vector<std::string> Extra;  // the statements no reader took, as read

  // [Vector Variables], tracked: every statement whose qualifier begins with Vect.
  void Read(TAFile& file);
  void WriteTo(std::vector<std::string>& list) const;
  TAUVECTOR& GetItem(int index) { return Items.at(index).Vector; }
  // A vector of components none at the end, its row selected; changed: the case is changed.
  int Add(const std::string& name, bool changed) { return AppendEntry({name, {}}, changed); }
  // Name; VX, VY, VZ.
  ListRow RowOf(int index) const;
};

}  // namespace cw
