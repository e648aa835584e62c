// The property database of the install folder, property/pdb.k: named materials of two kinds,
// FLOW and STRUCT, each with a Russian display name and its property statements kept as text
// lines (casebuild reads them). casewright reads it at start, edits it in a dialog and writes
// it back when asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"

namespace cw {

// One material: its name, its Russian name and its property lines.
struct TDBMaterial {
  std::string Name;
  std::string RusName;
  std::vector<std::string> Props;
};

class TADBProp {
 public:
  explicit TADBProp(CaseContext& context);
  TADBProp(const TADBProp&) = delete;
  TADBProp& operator=(const TADBProp&) = delete;

  ListPort* FlowListView = nullptr;  // bound to the FLOW materials (not owned)
  ListPort* StructListView = nullptr;
  bool DBChanged = false;
  std::vector<TDBMaterial> StructList;
  std::vector<TDBMaterial> FlowList;
  bool IsUTF8 = false;  // the file read began with "!$CODE_UTF8"

  // Appends the materials of <install folder>property/pdb.k; true when at least one was read.
  // DBChanged := false. A missing file gives false and no message.
  bool LoadFromFile();
  // Appends the materials of the file (the reading of LoadFromFile).
  bool LoadFrom(const std::string& fileName);
  // When DBChanged, asks "База данных свойств изменена. Сохранить изменения?"; unless No,
  // writes the whole file (through a temporary file: a failed write leaves the old one and
  // shows a box). False when nothing was written.
  bool SaveToFile();
  // The lines of the file as written now (UTF-8, without line ends).
  std::vector<std::string> FileLines() const;

  int FlowCount() const { return static_cast<int>(FlowList.size()); }
  int StructCount() const { return static_cast<int>(StructList.size()); }
  // kind 'F' for FLOW; any other character means STRUCT.
  const std::string& GetName(char kind, int i) const { return List(kind)[i].Name; }
  const std::string& GetRusName(char kind, int i) const { return List(kind)[i].RusName; }
  std::vector<std::string>& GetProps(char kind, int i) { return List(kind)[i].Props; }
  // The first material whose name equals the given one (ASCII letter case aside); -1.
  int IndexOf(char kind, std::string_view name) const;
  void SetNames(char kind, int i, const std::string& name, const std::string& rusName);
  void SetProps(char kind, int i, const std::vector<std::string>& lines);
  // Binds the list view (none: unbinds) and fills it, one row per material (caption the name,
  // a sub-item the Russian name), the first row selected.
  void SetListView(char kind, ListPort* view);
  // With a list view bound: appends "FMAT_<n>" ("SMAT_<n>") named "Материал #<n>", n the
  // materials before it, adds and selects its row.
  void AddMaterial(char kind);
  // With a list view bound and exactly one row selected: deletes that material and row.
  void DeleteMaterial(char kind);

 private:
  std::vector<TDBMaterial>& List(char kind) { return kind == 'F' ? FlowList : StructList; }
  const std::vector<TDBMaterial>& List(char kind) const {
    return kind == 'F' ? FlowList : StructList;
  }
  ListPort*& View(char kind) { return kind == 'F' ? FlowListView : StructListView; }
  CaseContext* Context;
};

}  // namespace cw
