// casewright's whole case in memory: one value object per K-file key, one object per section,
// each made with its default, its range and, for enumerations, its identifiers and captions.
// The project loads a K-file (LoadFromFile) and saves the model back as a K-file in
// casewright's own form (SaveToFile); a file loaded and saved comes back unchanged on the next
// save but for the date line, and casebuild compiles both to the same case.
//
// The defaults are those casebuild takes for an absent key, so a key left out of the saved file
// means what the case had. What the model does not read is not dropped: the statements no value
// took are kept per section and written after the marker of extra statements, the lines of
// [Macro SUB] other than modeltur(...) are kept as read, and the sections casewright does not
// read (an unknown title, a known one given again) are kept whole. Only comments and blank
// lines outside the kept sections and statements with unbalanced parentheses are lost; the
// LoadReport lists them before the first save.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAGridZones.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAPHI.h"
#include "gui/preproc/model/TAPorous.h"
#include "gui/preproc/model/TASources.h"
#include "gui/preproc/model/TAUserData.h"
#include "gui/preproc/model/TAVPatches.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TAVariant.h"
#include "gui/scene/aTypes.h"

namespace cw {

using scene::TAPoint4;

// One value of a key table.
using TAKeyValue = std::variant<TAVReal*, TAVInt*, TAVChar*, TAVLogical*, TAVSelect*, TAVariant*>;

// The keys of one section read by key, in the order they are written.
struct TAKeySection {
  const char* Title;
  std::vector<TAKeyValue> Values;
};

// What a save of the loaded case would lose: comments and blank lines of the sections read by
// statements, and the statements with unbalanced parentheses, which every reader skips.
struct TLoadReport {
  int LostComments = 0;                    // comment lines, trailing comments, blank lines
  std::vector<std::string> BadStatements;  // as read, continuation lines joined
  bool Empty() const { return LostComments == 0 && BadStatements.empty(); }
  // "При сохранении будут потеряны:", then a line per kind of loss; the bad statements follow
  // their line, one per line.
  std::string Text() const;
};

class TAProject {
 public:
  // Create: a new empty case; null when the template etc/casewright.k of the install folder is
  // missing or empty (error then holds the file layer's text).
  static std::unique_ptr<TAProject> Create(CaseContext& context, std::string* error = nullptr);
  TAProject(const TAProject&) = delete;
  TAProject& operator=(const TAProject&) = delete;

  CaseContext* Context;  // not owned
  TAFile KFile;
  TAFile TemplateFile;
  std::array<float, 3> DomainSize{};
  std::array<float, 2> AxisCentre{};
  std::vector<std::string> Description;
  TAMacros Macros;
  TAVirtFunctions VirtFunctions;

  // [Macro SUB]
  TAVSelect modeltur;
  std::vector<std::string> MacroSubLines;  // the section's other lines, as read
  // [Main]
  TAVChar VariantTitle, PrefixResFiles, NameStart;
  TAVSelect StartMode, TypeMesh;
  TAVLogical IsSteady, IsCycleBCX, IsCycleBCY, IsCycleBCZ;
  TAVSelect WayOfSolve, TypeFlowPhase;
  TAVReal TimeSolution;
  TAVInt StepOutCP;
  TAVLogical IsDBgMain, IsParInfo, IsBinFormat, IsSaveVTKbin, IsSaveStlObj, IsSaveVTKgrid,
      IsSaveVTKRES, IsSaveKVORRES, IsPrintMyTable;
  TAVSelect ModelCellToNodes;
  std::vector<std::string> MainExtra;
  // the grid axes and the time grid
  TAVGridZones GridXR, GridYFI, GridZZ;
  TAVTimeZones TimeGrid;
  // [Unstructed Cartesian Grid]
  TAVInt MaxLevel, NoLayers, BSLevel, BSWallLevel;
  TAVLogical IsCUTCELL, IsNoRefZ;
  TAVSelect AlgoSFC;
  TAVReal CriFracEdge, EQUTOL;
  std::vector<std::string> GridExtra;
  // the section lists
  TAVPatches Patches;
  TAPROPS Properties;
  TAPHIS PhiVariables;
  TAUSERS UserVariables, UserScalars;
  TAUVECTORS VectorVariables;
  TASPEDATS SpecialDataR, SpecialDataI, SpecialDataC, SpecialDataL, SpecialDataV;
  std::array<TASPEDATS*, 5> SpecialData;  // in the order 'R', 'I', 'C', 'L', 'V'
  std::vector<std::string> SpecialDataExtra;
  std::vector<std::string> UserData;
  TAEvent UserEvent;
  std::vector<std::string> UserFortranVariables, UserFortranFields, UserFortranSubroutines;
  // [Parall]
  TAVInt NoSubDomX, NoSubDomY, NoSubDomZ;
  TAVSelect TypeSplit;
  std::vector<std::string> ParallExtra;
  // [Turbulence]
  TAVariant NuTVAR;
  TAVInt SWeepBeforeKE;
  TAVSelect LinearKEPS;
  std::vector<std::string> TurbulenceExtra;
  // [Internal Sources]
  TAVReal DensArx, TArx;
  TAVSelect ArxForce;
  TAVReal AgravX, AgravY, AgravZ;
  TAVLogical IsSrcTG_PF, IsSrcTG_NU;
  TAVariant DEV_MassRateZ;
  TAVSelect DEV_MODE;
  TAVReal DEV_DPDZ;
  TAVariant BCX, BCY, BCZ;
  TAVSelect DEV_TG_MODE;
  std::vector<std::string> InternalSourcesExtra;
  // [Sources], [Boundary Conditions], [Porous Models]
  TASOURCES Sources, BoundaryConditions;
  TAPOROUSES PorousModels;
  // [Solver]
  TAVSelect TypeEndSweep;
  TAVReal Eps;
  TAVSelect FVESheme, TemporalSheme, RhoFaceModel;
  TAVInt MaxSweep, MaxBeforeSweep;
  TAVSelect LESSolver;
  TAVReal SpeedRES, XpfZERO, YpfZERO, ZpfZERO;
  std::vector<std::string> SolverExtra;
  // [Control]
  TAVReal MonX, MonY, MonZ;
  TAVSelect TypeResWin, TypeMonWin;
  TAVReal TimeOutSweep;
  TAVInt NoDialogSweep;
  std::vector<std::string> ControlExtra;
  // The sections casewright does not read, each with its header line, as read.
  std::vector<std::vector<std::string>> OtherSections;

  std::string FileName;
  TLoadReport LoadReport;

  // The key tables of the sections read by key: [Main], [Unstructed Cartesian Grid],
  // [Parall], [Turbulence], [Internal Sources], [Solver], [Control].
  TAKeySection MainKeys, GridKeys, ParallKeys, TurbulenceKeys, InternalSourcesKeys, SolverKeys,
      ControlKeys;

  // Fills the model from the K-file; false (nothing read) when the file is missing, unreadable
  // or empty. ProjectChanged is false afterwards.
  bool LoadFromFile(const std::string& fileName);
  // Writes the model to the file, or to FileName when the name is empty (FileName stays as it
  // is): under a temporary name, then renamed over the old file. False, the old file intact
  // and ProjectChanged as it was, when the file cannot be written.
  bool SaveToFile(const std::string& fileName = "");
  // The lines SaveToFile writes.
  std::vector<std::string> SavedLines();

  TAPoint4 ToCartesian(float a, float b, float c) const;
  TAPoint4 PointToCartesian(const TAPoint4& p) const;
  void UpdateDomain();
  // The point of grid coordinates where the ray meets the middle of grid plane 1 (across XR),
  // 2 (across YFI) or 3 (across ZZ), limited to the domain.
  TAPoint4 PickGridNode(const TAPoint4& rayDir, const TAPoint4& rayPoint, int plane) const;
  bool IsCylindrical() const;

 private:
  explicit TAProject(CaseContext& context);
  void ReadKeySection(const TAKeySection& keys, std::vector<std::string>& extra);
  void ReadOtherSections();
  void BuildLoadReport();
};

}  // namespace cw
