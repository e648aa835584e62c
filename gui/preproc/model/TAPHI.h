// The PHI variables of a case, the fields the solver solves: the section [PHI Variables]
// declares them in used(...) statements and sets each one's solver settings with statements
// Key("name") = value; SigmaTur("name") stands in [Turbulence]. TAPHI holds one variable's
// settings, TAPHIS the list: it reads and writes the section (what no reader takes is kept and
// written after the marker of extra statements), edits the list through the dialog's list
// view, and adds or removes the turbulence variables with the turbulence model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TAVariant.h"

namespace cw {

// The turbulence models of a case by their index (the model list of [Macro SUB]).
enum TurbulenceModel : int {
  trLAMINAR = 0,
  trVARIANT = 1,
  trKEWall = 2,
  trKE2Layer = 3,
  trKEHybrid = 4,
  trKOM = 5,
  trSST = 6,
  trSgsLES = 7,
  trKELOW = 8,
  trSST_IDDES = 9,
  trLesUSER = 10,
  trSgsKDES = 11,
  trKEAKN = 12,
};

class TAPHI {
 public:
  TAPHI(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions);
  TAPHI(const TAPHI&) = delete;
  TAPHI& operator=(const TAPHI&) = delete;

  TAMacros* Macros;     // not owned
  TAVReal MinValue;     // -1e30
  TAVReal MaxValue;     // 1e30
  TAVReal Relax;        // 1, -100000..1, always written
  TAVReal Eps;          // 1e-5, 0..1; written when stated (absent: [Solver]'s Eps)
  TAVInt MaxIter;       // 20, -30000..30000
  TAVariant Init;       // "0.0"
  TAVariant SigmaTur;   // "1"; written when stated (absent: the model's own number)
  TAVSelect LESSolver;  // "*" (the [Solver] solver), KIVA, ...
  TAVSelect FVESheme;   // "*" (0: the [Solver] scheme), FVES_UPWIND, ...

  // The setting of the reader's current statement by its key (letter case aside); false for
  // a key that is none of the nine. A text that fails is kept, without a box.
  bool ReadKey(const std::string& key, TAFile& file);
  // The settings that are written, each Key("name") = value: MinValue, MaxValue, Relax, Eps,
  // MaxIter, Init, LESSolver, FVESheme.
  void WriteTo(const std::string& name, std::vector<std::string>& list);
  // SigmaTur("name") = value, when written.
  void WriteSigmaTur(const std::string& name, std::vector<std::string>& list);
};

// One variable of the list: its name and settings.
struct TPHIEntry {
  std::string Name;
  std::unique_ptr<TAPHI> PHI;
};

class TAPHIS {
 public:
  TAPHIS(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions);
  TAPHIS(const TAPHIS&) = delete;
  TAPHIS& operator=(const TAPHIS&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  ListPort* ListView = nullptr;    // the PHI dialog's list (not owned); null when none
  TAMacros* Macros;                // not owned
  // The variables in order; names are looked up without regard to letter case, and two
  // entries may carry one name.
  std::vector<TPHIEntry> VarNames;
  std::vector<std::string> ExtraStatements;  // the statements no reader took, as read
  // The model last given to SetTurbulenceModel: the variables it ensures are declared by its
  // block of etc/modeltur.km and left out of the used lines.
  int TurbModel = trLAMINAR;

  int Count() const { return static_cast<int>(VarNames.size()); }
  const std::string& GetName(int index) const { return VarNames.at(index).Name; }
  TAPHI& GetPHI(int index) { return *VarNames.at(index).PHI; }
  // The first entry of the name (letter case aside), -1 when none.
  int IndexOf(const std::string& name) const;

  // Appends a variable (kTUR, omTUR and epsTUR relaxed by 0.8); changed: the case is changed
  // (the dialogs; the loader passes false). A bound view gets its row, selected. The index.
  int AddPHI(const std::string& name, bool changed);
  // Deletes the first entry of the name; the view is not touched.
  void Remove(const std::string& name);
  // Renames the entry unless the name differs in letter case alone.
  void Rename(int index, const std::string& name);
  // Deletes the variable of the one selected row.
  void DeleteSelected();
  void SetGrid(ListPort* view);
  void UpdateRow(int index);
  // Ensures the turbulence variables the model needs (appended at the end) and drops those it
  // does not; KSGS is never dropped.
  void SetTurbulenceModel(int model, bool changed);

  // [PHI Variables]: the used(...) statements, then the settings of the variables in use;
  // tracked.
  void Read(TAFile& file);
  // The settings of the variables in use that stand in [Turbulence] (SigmaTur).
  void ReadTurbulence(TAFile& file);
  // The used lines, the settings of each variable and the extra statements; the header is the
  // caller's.
  void WriteTo(std::vector<std::string>& list);
  // SigmaTur of each variable.
  void WriteTurbulence(std::vector<std::string>& list);

 private:
  ListRow RowOf(int index) const;
  ModelState* State;
};

}  // namespace cw
