/*
 * Holds one case in memory, loads it from its text and writes it anew on save. The constructor
 * ties the plain keys to tables, which both ReadKeySection and SavedLines walk. LoadFromFile fixes
 * the order of reading: macros before the values that use them, mesh type and grids before
 * UpdateDomain, patches before porous zones. Statements nobody took go to the Extra lists and
 * unknown sections to OtherSections, so a save carries them over; BuildLoadReport counts what it
 * will drop. The geometry methods rely on AxisCentre as the last UpdateDomain left it.
 */
#include "gui/preproc/model/TAProject.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "casefile/kfilecodes.h"

namespace cw {

namespace {

using Captions = std::vector<std::string>;

// Paired by position with cf::kTurbModelCases: index 5 is the k-omega model. The same index goes
// to PhiVariables.SetTurbulenceModel, so an entry put in the middle shifts the models after it.
const Captions kTurbModelCaptions = {
    "Ламинарное течение", "Формула",        "Пристенная KE", "Двухслойная KE", "Гибридная KE",
    "k-omega модель",     "SST модель",     "SGS LES",       "Low ReT KE",     "SST-IDDES",
    "LES USER",           "Гибридная KDES", "Low ReT KE AKN"};
// In the order of the identifiers of casefile/kfilecodes.h.
const Captions kStartModeCaptions = {"Новый расчет", "Старт с варианта", "Старт с КТ"};
// IsCylindrical tests positions 1 and 3 of this order, the two cylindrical kinds.
const Captions kTypeMeshCaptions = {"Декартовая", "Цилиндрическая", "Неструктурная декартовая",
                                    "Неструктурная цилиндрическая"};
const Captions kWayOfSolveCaptions = {"Диффузия", "Гидродинамика-SIMPLE", "Гидродинамика-PIMPLE"};
const Captions kFlowPhaseCaptions = {"Одна фаза", "Двухфазная", "Модель смеси"};
const Captions kCellToNodesCaptions = {"на основе градиента", "объемное осреднение"};
const Captions kAlgoSFCCaptions = {
    "Нет",         "MeTis", "Мортен", "Структурная по IZ", "Структурная по IY", "Структурная по IX",
    "iXYZ + MeTis"};
const Captions kTypeSplitCaptions = {"Автоматическая", "Ручная"};
const Captions kEndSweepCaptions = {"Максимальная Невязка", "Средняя Невязка",
                                    "Максимальная коррекция"};
const Captions kFVESchemeCaptions = {"Против Потока",           "Степенная",
                                     "QUICK- II порядка",       "TVD SuperBee - II порядка",
                                     "TVD MUSCL - II порядка",  "TVD GAMMA - II порядка",
                                     "Эксперимент. SuperMAK",   "Bounding CD",
                                     "Центрально-разностная CD"};
const Captions kTemporalSchemeCaptions = {"Полностью неявная", "Трехслойная II порядка"};
const Captions kRhoFaceCaptions = {"Против Потока", "Линейная интерполяция"};
// Serves as identifiers and captions of LESSolver at once, so changing an entry also changes what
// is read from and written to a case.
const Captions kLinearSolvers = {"KIVA",       "KIVA_ILU",    "HYPRE",   "ATDMA",        "SIP_PHO",
                                 "P.SIPSOL",   "P.CGS",       "SPKT.CG", "SPKT.BCGSTAB", "SPKT.FOM",
                                 "SPKT.GMRES", "SPKT.FGMRES", "USER"};
const Captions kResWinCaptions = {"Макс. Невязка", "Средняя Невязка", "Макс. Коррекция"};
const Captions kMonWinCaptions = {"Ф в точке мониторинга", "Максимальная Ф", "Минимальная Ф"};
// In the order of the identifiers: lkeDEFAULT, LkeEQU, LkeLENM.
const Captions kLinearKEPSCaptions = {"lkeDEFAULT", "LkeEQU", "LkeLENM"};
const Captions kArxForceCaptions = {"Нет", "Модель Буссинеска", "Через плотность"};
const Captions kDevModeCaptions = {"Нет", "через Массовый Расход", "Градиент Давления"};
const Captions kDevTGModeCaptions = {"Нет", "Постоянная температура стенки",
                                     "Заданы тепловые потоки"};

// The sections the project reads (each by its first header), raw or by statements.
const char* const kRawSections[] = {"Description",
                                    "User Data",
                                    "USER Fortran Variables",
                                    "USER Fortran Fields",
                                    "USER Fortran Subroutines",
                                    "Macro SUB"};
// ReadOtherSections and BuildLoadReport both walk this list. A section that LoadFromFile reads but
// that is missing here would be saved twice, once by its own writer and once as an other section,
// and its lost comments would not be counted.
const char* const kStatementSections[] = {"Macro Variables",
                                          "Main",
                                          "XR Grid",
                                          "YFI Grid",
                                          "ZZ Grid",
                                          "Time Grid",
                                          "Unstructed Cartesian Grid",
                                          "Patches",
                                          "Properties",
                                          "Parall",
                                          "PHI Variables",
                                          "USER Variables",
                                          "USER Scalars",
                                          "Vector Variables",
                                          "Solver",
                                          "Control",
                                          "Special Data",
                                          "User Event",
                                          "Turbulence",
                                          "Internal Sources",
                                          "Sources",
                                          "Boundary Conditions",
                                          "Porous Models"};

// The separator of the header comment: "!" and 47 "=".
const std::string kHeaderRule = "!" + std::string(47, '=');
// The frame line of a framed section header.
const std::string kFrameRule = "!!" + std::string(76, '=') + "!!";
// The edition name and the time follow this text and change between saves, so IsRegenerated
// compares just the prefix.
constexpr char kCreatedPrefix[] = "! Создан ";

// Names a value and hands it back, so the key tables can set the name and take the address in one
// expression.
template <class V>
V& Named(V& v, const char* key) {
  v.Name = key;
  return v;
}

void ReadKey(const TAKeyValue& value, TAFile& file, const char* section) {
  std::visit(
      [&](auto* v) {
        // Read sets Name from the key, so the key is a copy, never a view of Name.
        if constexpr (std::is_same_v<decltype(v), TAVSelect*>)
          v->Read(file, section, std::string(v->Name), 1);
        else
          v->Read(file, section, std::string(v->Name));
      },
      value);
}

// Keys are written in table order, whatever order they had when read.
void WriteKeys(const TAKeySection& keys, std::vector<std::string>& list) {
  for (const TAKeyValue& value : keys.Values) std::visit([&](auto* v) { v->WriteTo(list); }, value);
}

// Whether the line holds a "!" outside double quotes.
bool HasComment(const std::string& line) {
  // Each double quote flips the state: "a!b" in quotes holds no comment, while MaxSweep = 5 ! test
  // does.
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == '!' && !quoted) return true;
  }
  return false;
}

// Whether the line declares macros: macro(...), macroint(...), macrochar(...).
bool IsDeclaration(const std::string& line) {
  std::string_view t(line);
  // On a blank line find_first_not_of gives npos, the largest size_t; min turns that into the
  // line's length, so the whole view is removed and no prefix matches.
  t.remove_prefix(std::min(t.size(), t.find_first_not_of(" \t")));
  return SameAsciiPrefix(t, "macro(") || SameAsciiPrefix(t, "macroint(") ||
         SameAsciiPrefix(t, "macrochar(");
}

bool IsBlank(const std::string& line) {
  // A lone carriage return counts as blank. An empty line gives npos as well.
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

// The lines that a save writes anew whatever was read: the mark, the header comment, the
// frames and the marker of extra statements.
bool IsRegenerated(const std::string& line) {
  // Apart from the creation line these are whole-line comparisons, so a rule of another length
  // counts as a comment of the user.
  return line == "!$CODE_UTF8" || line == kHeaderRule || line == kFrameRule ||
         line == kExtraStatementsMarker || line.rfind(kCreatedPrefix, 0) == 0;
}

// The raw lines of the section without the frame line that a save writes before the next
// header (a framed section follows [Macro SUB]).
void ReadRawSection(TAFile& file, const char* title, std::vector<std::string>& list) {
  file.ReadSection(title, list);
  // SavedLines writes the next header with its frame again. If the line stayed here, each load and
  // save would add one more.
  if (!list.empty() && list.back() == kFrameRule) list.pop_back();
}

}  // namespace

// The heading is returned even when nothing is lost, so a caller checks the counts before showing
// it. Bad statements are listed in full after their number.
std::string TLoadReport::Text() const {
  std::string t = "При сохранении будут потеряны:";
  if (LostComments > 0) t += "\nкомментарии и пустые строки: " + std::to_string(LostComments);
  if (!BadStatements.empty()) {
    t += "\nоператоры с ошибкой: " + std::to_string(BadStatements.size());
    for (const std::string& s : BadStatements) t += "\n" + s;
  }
  return t;
}

// Returns null when the template casewright.k cannot be loaded, with the reason in error unless
// that pointer is null. By then the constructor has already cleared the change flag and project
// directory of the shared state.
std::unique_ptr<TAProject> TAProject::Create(CaseContext& context, std::string* error) {
  std::unique_ptr<TAProject> p(new TAProject(context));
  if (p->TemplateFile.LoadFromFile(context.InstallFile("etc", "casewright.k"))) return p;
  if (error != nullptr) *error = p->TemplateFile.ErrorText;
  return nullptr;
}

// The numeric values take default, minimum and maximum: MaxSweep starts at 100 and ranges from 1
// to 1000000. Several members receive the address of Macros, VirtFunctions or Patches of this same
// object, so the project must stay at one address.
TAProject::TAProject(CaseContext& context)
    : Context(&context),
      Macros(context.State, context.InstallDir()),
      modeltur(context.State, {std::begin(cf::kTurbModelCases), std::end(cf::kTurbModelCases)},
               kTurbModelCaptions, 0),
      VariantTitle(context.State, "Kvor7qt Calculation"),
      PrefixResFiles(context.State, "data\\Test"),
      NameStart(context.State, ""),
      StartMode(context.State, Macros, cf::kStartModeCodes, kStartModeCaptions, 0),
      TypeMesh(context.State, Macros, cf::kTypeMeshCodes, kTypeMeshCaptions, 2),
      IsSteady(context.State, true),
      IsCycleBCX(context.State, false),
      IsCycleBCY(context.State, false),
      IsCycleBCZ(context.State, false),
      WayOfSolve(context.State, Macros, cf::kWayOfSolveCodes, kWayOfSolveCaptions, 1),
      TypeFlowPhase(context.State, Macros, cf::kFlowPhaseCodes, kFlowPhaseCaptions, 0),
      TimeSolution(context.State, Macros, -1.0f, -1.0f, 360000.0f),
      StepOutCP(context.State, Macros, -1, -1, 32000),
      IsDBgMain(context.State, false),
      IsParInfo(context.State, false),
      IsBinFormat(context.State, true),
      IsSaveVTKbin(context.State, true),
      IsSaveStlObj(context.State, false),
      IsSaveVTKgrid(context.State, false),
      IsSaveVTKRES(context.State, false),
      IsSaveKVORRES(context.State, true),
      IsPrintMyTable(context.State, false),
      ModelCellToNodes(context.State, Macros, cf::kCellToNodesCodes, kCellToNodesCaptions, 0),
      GridXR(context.State, "XR Grid", Macros),
      GridYFI(context.State, "YFI Grid", Macros),
      GridZZ(context.State, "ZZ Grid", Macros),
      TimeGrid(context.State, Macros),
      MaxLevel(context.State, Macros, 3, 0, 16),
      NoLayers(context.State, Macros, 2, 1, 16),
      BSLevel(context.State, Macros, 3, 0, 16),
      BSWallLevel(context.State, Macros, 3, 0, 16),
      IsCUTCELL(context.State, false),
      IsNoRefZ(context.State, false),
      AlgoSFC(context.State, Macros, cf::kAlgoSFCCodes, kAlgoSFCCaptions, 0),
      CriFracEdge(context.State, Macros, 0.1f, 1e-5f, 1.0f),
      EQUTOL(context.State, Macros, 1e-5f, 1e-8f, 1.0f),
      Patches(context.State, Macros, context.InstallDir(),
              [this](const std::string& oldName, const std::string& newName) {
                // Runs when the patches rename a material, so that its property statements keep
                // pointing to it.
                Properties.RenameMaterial(oldName, newName);
              }),
      Properties(context.State, Macros, &VirtFunctions),
      PhiVariables(context.State, Macros, &VirtFunctions),
      UserVariables(context.State, &VirtFunctions, 0),
      UserScalars(context.State, &VirtFunctions, 1),
      VectorVariables(context.State),
      SpecialDataR(context.State, Macros, 'R'),
      SpecialDataI(context.State, Macros, 'I'),
      SpecialDataC(context.State, Macros, 'C'),
      SpecialDataL(context.State, Macros, 'L'),
      SpecialDataV(context.State, Macros, 'V'),
      SpecialData{&SpecialDataR, &SpecialDataI, &SpecialDataC, &SpecialDataL, &SpecialDataV},
      NoSubDomX(context.State, Macros, 1, 1, 512),
      NoSubDomY(context.State, Macros, 1, 1, 512),
      NoSubDomZ(context.State, Macros, 1, 1, 512),
      TypeSplit(context.State, Macros, cf::kTypeSplitCodes, kTypeSplitCaptions, 0),
      NuTVAR(context.State, &VirtFunctions),
      SWeepBeforeKE(context.State, Macros, 100, 0, 10000),
      LinearKEPS(context.State, Macros, cf::kLinearKEPSCodes, kLinearKEPSCaptions, 0),
      DensArx(context.State, Macros),
      TArx(context.State, Macros),
      ArxForce(context.State, Macros, cf::kArxForceCodes, kArxForceCaptions, 0),
      AgravX(context.State, Macros),
      AgravY(context.State, Macros),
      AgravZ(context.State, Macros),
      IsSrcTG_PF(context.State, false),
      IsSrcTG_NU(context.State, false),
      DEV_MassRateZ(context.State, &VirtFunctions),
      DEV_MODE(context.State, Macros, cf::kDevModeCodes, kDevModeCaptions, 0),
      DEV_DPDZ(context.State, Macros),
      BCX(context.State, &VirtFunctions),
      BCY(context.State, &VirtFunctions),
      BCZ(context.State, &VirtFunctions),
      DEV_TG_MODE(context.State, Macros, cf::kDevTGModeCodes, kDevTGModeCaptions, 0),
      Sources(context.State, Macros, &VirtFunctions, kSourcesKind),
      BoundaryConditions(context.State, Macros, &VirtFunctions, kBoundaryKind),
      PorousModels(context.State, Macros, Patches, &VirtFunctions),
      TypeEndSweep(context.State, Macros, cf::kEndSweepCodes, kEndSweepCaptions, 1),
      Eps(context.State, Macros, 1e-5f, 0.0f, 1.0f),
      FVESheme(context.State, Macros, cf::kFVESchemeCodes, kFVESchemeCaptions, 1),
      TemporalSheme(context.State, Macros, cf::kTemporalSchemeCodes, kTemporalSchemeCaptions, 0),
      RhoFaceModel(context.State, Macros, cf::kRhoFaceCodes, kRhoFaceCaptions, 1),
      MaxSweep(context.State, Macros, 100, 1, 1000000),
      MaxBeforeSweep(context.State, Macros, 1000, 1, 1000000),
      LESSolver(context.State, kLinearSolvers, kLinearSolvers, 0),
      SpeedRES(context.State, Macros, 0.5f, 0.01f, 1.0f),
      XpfZERO(context.State, Macros),
      YpfZERO(context.State, Macros),
      ZpfZERO(context.State, Macros),
      MonX(context.State, Macros),
      MonY(context.State, Macros),
      MonZ(context.State, Macros),
      TypeResWin(context.State, Macros, cf::kResWinCodes, kResWinCaptions, 1),
      TypeMonWin(context.State, Macros, cf::kMonWinCodes, kMonWinCaptions, 0),
      TimeOutSweep(context.State, Macros, 2.0f, 0.0f, 3600.0f),
      NoDialogSweep(context.State, Macros, 1, 1, 3600) {
  // The state belongs to the context, not to the project: creating a project resets the flag and
  // directory for whoever else uses that context.
  context.State.ProjectChanged = false;
  context.State.ProjectDir.clear();
  Named(modeltur, "modeltur").Mode = 2;
  PrefixResFiles.IsFileName = NameStart.IsFileName = true;
  // These keys go into a saved case whatever their value; the other keys follow the rules of their
  // own flags.
  for (TAValue* v : std::initializer_list<TAValue*>{
           &modeltur, &VariantTitle, &PrefixResFiles, &TypeMesh, &WayOfSolve, &IsSaveVTKRES,
           &MaxLevel, &NoLayers, &IsCUTCELL, &AlgoSFC, &MaxSweep})
    v->AlwaysWrite = true;
  // casebuild takes MaxLevel's value for an absent BSLevel and BSWallLevel
  for (TAValue* v : std::initializer_list<TAValue*>{&BSLevel, &BSWallLevel})
    v->WriteWhenStated = true;

  // The table holds pointers to the members and serves reading and writing alike; its order is the
  // order of the saved section. A key missing here would not be read: its statement would go to
  // MainExtra while the member kept its default.
  MainKeys = {"Main",
              {&Named(VariantTitle, "VariantTitle"),
               &Named(PrefixResFiles, "PrefixResFiles"),
               &Named(NameStart, "NameStart"),
               &Named(StartMode, "StartMode"),
               &Named(TypeMesh, "TypeMesh"),
               &Named(IsSteady, "IsSteady"),
               &Named(IsCycleBCX, "IsCycleBCX"),
               &Named(IsCycleBCY, "IsCycleBCY"),
               &Named(IsCycleBCZ, "IsCycleBCZ"),
               &Named(WayOfSolve, "WayOfSolve"),
               &Named(TypeFlowPhase, "TypeFlowPhase"),
               &Named(TimeSolution, "TimeSolution"),
               &Named(StepOutCP, "StepOutCP"),
               &Named(IsDBgMain, "IsDBgMain"),
               &Named(IsParInfo, "IsParInfo"),
               &Named(IsBinFormat, "IsBinFormat"),
               &Named(IsSaveVTKbin, "IsSaveVTKbin"),
               &Named(IsSaveStlObj, "IsSaveStlObj"),
               &Named(IsSaveVTKgrid, "IsSaveVTKgrid"),
               &Named(IsSaveVTKRES, "IsSaveVTKRES"),
               &Named(IsSaveKVORRES, "IsSaveKVORRES"),
               &Named(IsPrintMyTable, "IsPrintMyTable"),
               &Named(ModelCellToNodes, "ModelCellToNodes")}};
  // BSLevel and BSWallLevel may depend on MaxLevel; that is settled in LoadFromFile after the
  // whole section is read, not by the order here.
  GridKeys = {
      "Unstructed Cartesian Grid",
      {&Named(MaxLevel, "MaxLevel"), &Named(NoLayers, "NoLayers"), &Named(BSLevel, "BSLevel"),
       &Named(BSWallLevel, "BSWallLevel"), &Named(IsCUTCELL, "IsCUTCELL"),
       &Named(IsNoRefZ, "IsNoRefZ"), &Named(AlgoSFC, "AlgoSFC"), &Named(CriFracEdge, "CriFracEdge"),
       &Named(EQUTOL, "EQUTOL")}};
  ParallKeys = {"Parall",
                {&Named(NoSubDomX, "NoSubDomX"), &Named(NoSubDomY, "NoSubDomY"),
                 &Named(NoSubDomZ, "NoSubDomZ"), &Named(TypeSplit, "TypeSplit")}};
  // Not the whole section: PhiVariables reads and writes further statements of [Turbulence], see
  // ReadKeySection and SavedLines.
  TurbulenceKeys = {"Turbulence",
                    {&Named(NuTVAR, "NuTVAR"), &Named(SWeepBeforeKE, "SWeepBeforeKE"),
                     &Named(LinearKEPS, "LinearKEPS")}};
  // DEV_MassRateZ, BCX, BCY and BCZ are built with VirtFunctions instead of Macros, unlike the
  // numbers around them, yet are read and written through the same table.
  InternalSourcesKeys = {
      "Internal Sources",
      {&Named(DensArx, "DensArx"), &Named(TArx, "TArx"), &Named(ArxForce, "ArxForce"),
       &Named(AgravX, "AgravX"), &Named(AgravY, "AgravY"), &Named(AgravZ, "AgravZ"),
       &Named(IsSrcTG_PF, "IsSrcTG_PF"), &Named(IsSrcTG_NU, "IsSrcTG_NU"),
       &Named(DEV_MassRateZ, "DEV_MassRateZ"), &Named(DEV_MODE, "DEV_MODE"),
       &Named(DEV_DPDZ, "DEV_DPDZ"), &Named(BCX, "BCX"), &Named(BCY, "BCY"), &Named(BCZ, "BCZ"),
       &Named(DEV_TG_MODE, "DEV_TG_MODE")}};
  SolverKeys = {
      "Solver",
      {&Named(TypeEndSweep, "TypeEndSweep"), &Named(Eps, "Eps"), &Named(FVESheme, "FVESheme"),
       &Named(TemporalSheme, "TemporalSheme"), &Named(RhoFaceModel, "RhoFaceModel"),
       &Named(MaxSweep, "MaxSweep"), &Named(MaxBeforeSweep, "MaxBeforeSweep"),
       &Named(LESSolver, "LESSolver"), &Named(SpeedRES, "SpeedRES"), &Named(XpfZERO, "XpfZERO"),
       &Named(YpfZERO, "YpfZERO"), &Named(ZpfZERO, "ZpfZERO")}};
  ControlKeys = {"Control",
                 {&Named(MonX, "MonX"), &Named(MonY, "MonY"), &Named(MonZ, "MonZ"),
                  &Named(TypeResWin, "TypeResWin"), &Named(TypeMonWin, "TypeMonWin"),
                  &Named(TimeOutSweep, "TimeOutSweep"), &Named(NoDialogSweep, "NoDialogSweep")}};
  // casebuild copies the given keys of these two sections into the compiled case
  for (const TAKeySection* keys : {&TurbulenceKeys, &InternalSourcesKeys})
    for (const TAKeyValue& value : keys->Values)
      std::visit([](auto* v) { v->WriteWhenStated = true; }, value);
}

// Tracking starts before the first read and is collected after the last one, so extra receives
// exactly the statements that nobody asked for in between.
void TAProject::ReadKeySection(const TAKeySection& keys, std::vector<std::string>& extra) {
  KFile.BeginTracking(keys.Title);
  for (const TAKeyValue& value : keys.Values) ReadKey(value, KFile, keys.Title);
  // Recognised by address, so the member itself must be passed, not a copy. PhiVariables has to
  // read before CollectUnused, or its statements would also land in extra and be saved twice.
  if (&keys == &TurbulenceKeys) PhiVariables.ReadTurbulence(KFile);
  KFile.CollectUnused(extra);
}

// False means that the file itself could not be loaded. Failed macros and bad statements do not
// stop the load: they are shown in a box or gathered in LoadReport.
bool TAProject::LoadFromFile(const std::string& fileName) {
  ModelState& state = Context->State;
  FileName = fileName;
  if (!KFile.LoadFromFile(fileName)) return false;
  state.ProjectChanged = false;
  state.ProjectDir = ProjectDirOf(fileName, state.IsLinux);
  ReadRawSection(KFile, "Description", Description);

  // Numbers may be given through macros, so the macros are loaded and calculated before the first
  // value is read.
  Macros.LoadFromFile(KFile);
  const int failed = Macros.Calculate(false, false);
  if (failed > 0)
    state.Notifier->ErrorBox("Были ошибки при расчете макропеременных=" + std::to_string(failed) +
                             "\nПроверьте Макропеременные!");

  // The model is read as a statement first; afterwards the same section is read again as plain
  // lines for everything else.
  modeltur.Read(KFile, "Macro SUB", "modeltur", 2);
  // the other lines of [Macro SUB] are kept as read: casebuild reads that section line by line
  ReadRawSection(KFile, "Macro SUB", MacroSubLines);
  const auto call = std::find_if(MacroSubLines.begin(), MacroSubLines.end(), [](const auto& l) {
    // For a blank line min gives the line's length, so substr yields an empty view instead of
    // throwing.
    const std::size_t start = std::min(l.size(), l.find_first_not_of(" \t"));
    return SameAsciiPrefix(std::string_view(l).substr(start), "modeltur");
  });
  // SavedLines writes modeltur from its value, so the line it came from must go or the statement
  // would appear twice. If no model was recognised, the line stays as text.
  if (modeltur.Stated && call != MacroSubLines.end()) MacroSubLines.erase(call);

  ReadKeySection(MainKeys, MainExtra);
  for (TAVGridZones* axis : {&GridXR, &GridYFI, &GridZZ}) axis->Read(KFile);
  TimeGrid.Read(KFile);
  // UpdateDomain needs TypeMesh from [Main] and the lengths of the three grids, which have been
  // read by now.
  UpdateDomain();

  ReadKeySection(GridKeys, GridExtra);
  for (TAVInt* level : {&BSLevel, &BSWallLevel})
    if (!level->Stated && !level->Kept) {
      // With MaxLevel 5 and no BSLevel statement, Default and Value become 5 and Text shows it.
      // Stated stays false, so the level does not count as given in the case.
      level->Default = level->Value = MaxLevel.Value;
      level->Text = TAVInt::Format(MaxLevel.Value);
    }

  Patches.Read(KFile);
  Properties.Read(KFile);
  VirtFunctions.Read(KFile);
  ReadKeySection(ParallKeys, ParallExtra);
  // The model comes from [Macro SUB] and is handed over before the variables are read.
  PhiVariables.SetTurbulenceModel(modeltur.GetIndex(), false);
  PhiVariables.Read(KFile);
  UserVariables.Read(KFile);
  UserScalars.Read(KFile);
  VectorVariables.Read(KFile);
  ReadKeySection(SolverKeys, SolverExtra);
  ReadKeySection(ControlKeys, ControlExtra);
  ReadSpecialData(KFile, SpecialData, SpecialDataExtra);
  ReadRawSection(KFile, "User Data", UserData);
  UserEvent.Read(KFile);
  ReadRawSection(KFile, "USER Fortran Variables", UserFortranVariables);
  ReadRawSection(KFile, "USER Fortran Fields", UserFortranFields);
  ReadRawSection(KFile, "USER Fortran Subroutines", UserFortranSubroutines);
  ReadKeySection(TurbulenceKeys, TurbulenceExtra);
  ReadKeySection(InternalSourcesKeys, InternalSourcesExtra);
  Sources.Read(KFile);
  BoundaryConditions.Read(KFile);
  // Must follow Patches.Read: the porous zones are created from the patches, and without them the
  // statements of this section would be refused.
  PorousModels.Read(KFile);
  ReadOtherSections();
  // This step and the one before it move KFile's section and statement position, so they run after
  // the readers.
  BuildLoadReport();
  // Cleared a second time because readers may have raised the flag; a case just loaded counts as
  // unchanged.
  state.ProjectChanged = false;
  return true;
}

void TAProject::ReadOtherSections() {
  // the header line of every section the project reads: the first of its title
  std::vector<int> read;
  for (const auto& titles : {std::span<const char* const>(kRawSections),
                             std::span<const char* const>(kStatementSections)})
    for (const char* title : titles)
      if (KFile.FindSection(title)) read.push_back(KFile.SectionFirst - 1);
  // Sections left from an earlier load are dropped.
  OtherSections.clear();
  const int n = static_cast<int>(KFile.Lines.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = KFile.Lines[i];
    // Headers of user blocks also begin with '[' but are no sections of this list; VirtFunctions
    // deals with them.
    if (line.empty() || line[0] != '[' || IsBlockHeader(line)) continue;
    // Comparing line numbers instead of titles keeps a second section of a known title: the
    // readers take the first, and the repeat is carried over here.
    if (std::find(read.begin(), read.end(), i) != read.end()) continue;
    std::vector<std::string>& section = OtherSections.emplace_back();
    section.push_back(line);
    // Stops at the next line beginning with '[', a block header included, so blocks are not copied
    // into the section before them.
    for (int k = i + 1; k < n && (KFile.Lines[k].empty() || KFile.Lines[k][0] != '['); ++k)
      section.push_back(KFile.Lines[k]);
  }
}

void TAProject::BuildLoadReport() {
  LoadReport = {};
  // what a save loses of each line: the sections read by statements and the lines before the
  // first section lose their comments and blank lines; [Macro Variables] keeps its lines as
  // read (comments included) but its declarations and blank lines
  enum class Loses : char { Nothing, Comments, MacroComments };
  // One entry per line of the file. Lines in raw and unknown sections stay Nothing, because a save
  // repeats them as they are.
  std::vector<Loses> loses(KFile.Lines.size(), Loses::Nothing);
  const auto first = std::find_if(KFile.Lines.begin(), KFile.Lines.end(),
                                  [](const std::string& l) { return !l.empty() && l[0] == '['; });
  // With no section at all, first is the end and the whole text counts as lines before a section.
  std::fill(loses.begin(), loses.begin() + (first - KFile.Lines.begin()), Loses::Comments);
  for (const char* title : kStatementSections) {
    if (!KFile.FindSection(title)) continue;
    const bool macros = std::string_view(title) == "Macro Variables";
    for (int i = KFile.SectionFirst; i <= KFile.SectionLast; ++i)
      loses[i] = macros ? Loses::MacroComments : Loses::Comments;
    // Macro lines are kept as read, so their statements are not checked for errors here.
    if (macros) continue;
    // FindSection above has set the range that NextStatement walks. A statement with an error text
    // is listed as it was written.
    while (KFile.NextStatement())
      if (!KFile.ErrorText.empty()) LoadReport.BadStatements.push_back(KFile.StmtRaw);
  }
  const int n = static_cast<int>(KFile.Lines.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = KFile.Lines[i];
    if (loses[i] == Loses::Nothing || IsRegenerated(line)) continue;
    // the empty line a save writes before each user block
    const bool beforeBlock = i + 1 < n && IsBlockHeader(KFile.Lines[i + 1]);
    // In [Macro Variables] a comment is lost when it stands on a declaration, as declarations are
    // written anew; a comment line of its own stays.
    const bool comment = HasComment(line) && (loses[i] == Loses::Comments || IsDeclaration(line));
    // A line counts once. MaxSweep = 200 ! test adds one, and so does an empty line, unless a
    // block header follows it.
    if ((IsBlank(line) && !beforeBlock) || comment) ++LoadReport.LostComments;
  }
}

// Builds the whole text from the members, not from KFile.Lines. Readers look sections up by title,
// so this order need not follow that of LoadFromFile.
std::vector<std::string> TAProject::SavedLines() {
  std::vector<std::string> l;
  if (KFile.IsUTF8 == 1) l.push_back("!$CODE_UTF8");
  l.push_back(kHeaderRule);
  l.push_back(kCreatedPrefix + Context->EditionTexts.HeaderName + " : " +
              HeaderStamp(Context->Clock()));
  l.push_back(kHeaderRule);
  // For sections kept as plain lines: a header without frame, then the lines unchanged.
  const auto raw = [&l](const char* title, const std::vector<std::string>& lines) {
    WriteSectionHeader(l, title, false);
    l.insert(l.end(), lines.begin(), lines.end());
  };
  // For sections made of plain keys: a framed header, the values in table order, then the
  // statements nobody took.
  const auto keyed = [&l](const TAKeySection& keys, const std::vector<std::string>& extra) {
    WriteSectionHeader(l, keys.Title, true);
    WriteKeys(keys, l);
    WriteExtraStatements(l, extra);
  };
  raw("Description", Description);
  WriteSectionHeader(l, "Macro Variables", false);
  Macros.WriteTo(l);
  WriteSectionHeader(l, "Macro SUB", false);
  // The model call goes first; MacroSubLines no longer holds it when it was recognised on loading.
  modeltur.WriteTo(l);
  l.insert(l.end(), MacroSubLines.begin(), MacroSubLines.end());
  keyed(MainKeys, MainExtra);
  WriteSectionHeader(l, "Patches", true);
  Patches.WriteTo(l);
  // No header is written here: the grid objects were given their section titles in the
  // constructor.
  for (const TAVGridZones* axis : {&GridXR, &GridYFI, &GridZZ}) axis->WriteTo(l);
  keyed(GridKeys, GridExtra);
  WriteSectionHeader(l, "Time Grid", true);
  TimeGrid.WriteTo(l);
  keyed(ParallKeys, ParallExtra);
  WriteSectionHeader(l, "PHI Variables", true);
  PhiVariables.WriteTo(l);
  WriteSectionHeader(l, "Properties", true);
  Properties.WriteTo(l);
  // Written out instead of through keyed, because the statements of PhiVariables belong between
  // the keys and the extra statements.
  WriteSectionHeader(l, "Turbulence", true);
  WriteKeys(TurbulenceKeys, l);
  PhiVariables.WriteTurbulence(l);
  WriteExtraStatements(l, TurbulenceExtra);
  keyed(InternalSourcesKeys, InternalSourcesExtra);
  WriteSectionHeader(l, "Sources", true);
  Sources.WriteTo(l);
  WriteSectionHeader(l, "Boundary Conditions", true);
  BoundaryConditions.WriteTo(l);
  WriteSectionHeader(l, "USER Variables", true);
  UserVariables.WriteTo(l);
  WriteSectionHeader(l, "USER Scalars", true);
  UserScalars.WriteTo(l);
  WriteSectionHeader(l, "Vector Variables", true);
  VectorVariables.WriteTo(l);
  keyed(SolverKeys, SolverExtra);
  keyed(ControlKeys, ControlExtra);
  WriteSectionHeader(l, "Special Data", true);
  WriteSpecialData(SpecialData, SpecialDataExtra, l);
  WriteSectionHeader(l, "User Event", true);
  UserEvent.WriteTo(l);
  raw("User Data", UserData);
  raw("USER Fortran Variables", UserFortranVariables);
  raw("USER Fortran Fields", UserFortranFields);
  raw("USER Fortran Subroutines", UserFortranSubroutines);
  WriteSectionHeader(l, "Porous Models", false);
  PorousModels.WriteTo(l);
  // Each of these begins with its own header line, so none is added.
  for (const std::vector<std::string>& section : OtherSections)
    l.insert(l.end(), section.begin(), section.end());
  VirtFunctions.WriteTo(l);
  return l;
}

// An empty name saves to the file the case was loaded from. Saving under another name does not
// change FileName, so a later save without a name still goes to the old place.
bool TAProject::SaveToFile(const std::string& fileName) {
  const std::string target = fileName.empty() ? FileName : fileName;
  const std::vector<std::string> lines = SavedLines();
  const QByteArray end = Context->Install.LineEnd.toUtf8();
  QByteArray bytes;
  for (const std::string& line : lines) {
    bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    // The last line gets a line end too.
    bytes.append(end);
  }
  // written under a temporary name and renamed: a failed write leaves the old file
  QSaveFile file(QString::fromStdString(target));
  // Leaving before commit makes QSaveFile discard the temporary file. The case then still counts
  // as changed, since the flag is cleared only after success.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return false;
  Context->State.ProjectChanged = false;
  return true;
}

bool TAProject::IsCylindrical() const {
  // Positions in kTypeMeshCaptions: 1 is the cylindrical mesh and 3 the unstructured cylindrical
  // one.
  const int kind = TypeMesh.GetIndex();
  return kind == 1 || kind == 3;
}

// For a cylindrical mesh a is the radius, b the angle in radians and c the height. With the axis
// at (0.5, 0.5), the point (0.5, π/2, 2) becomes about (0.5, 1, 2). AxisCentre must be current, so
// UpdateDomain runs first after a change of mesh type or grids.
TAPoint4 TAProject::ToCartesian(float a, float b, float c) const {
  if (!IsCylindrical()) return {a, b, c, 0};
  return {a * std::cos(b) + AxisCentre[0], a * std::sin(b) + AxisCentre[1], c, 0};
}

TAPoint4 TAProject::PointToCartesian(const TAPoint4& p) const {
  return ToCartesian(p.x, p.y, p.z);
}

// Derives the size of the Cartesian box around the domain, the position of the cylinder axis in it
// and the shared DomainBox. The axis is placed so that the box begins at zero: x and y stay
// non-negative for angles within the domain.
void TAProject::UpdateDomain() {
  const float l1 = GridXR.TotalLength(), l2 = GridYFI.TotalLength(), l3 = GridZZ.TotalLength();
  const float rin = GridXR.RIN.Value;
  std::array<float, 6>& box = Context->State.DomainBox;
  if (IsCylindrical()) {
    const float r = rin + l1;
    // the lengths are singles: π/2 and π as singles, so that a length of π/2 is a quarter
    if (l2 <= static_cast<float>(1.5707963267948966)) {
      // A quarter fits a square of side r with the axis in its corner. With RIN 0.1 and a radial
      // length of 0.4, r is 0.5 and the size 0.5 by 0.5.
      DomainSize = {r, r, l3};
      AxisCentre = {0, 0};
    } else if (l2 <= static_cast<float>(3.141592653589793)) {
      // A half reaches r to both sides in x but only upwards in y: for r = 0.5 the size is 1 by
      // 0.5 with the axis at (0.5, 0).
      DomainSize = {2 * r, r, l3};
      AxisCentre = {r, 0};
    } else {
      // Beyond half a turn the full circle is taken, even for three quarters: 1 by 1 with the axis
      // at (0.5, 0.5) for r = 0.5.
      DomainSize = {2 * r, 2 * r, l3};
      AxisCentre = {r, r};
    }
    // The box stays in grid coordinates: first the start, here the inner radius, then the three
    // lengths, the second being an angle.
    box = {rin, 0, 0, l1, l2, l3};
    return;
  }
  DomainSize = {l1, l2, l3};
  box = {0, 0, 0, l1, l2, l3};
}

// Intersects the ray with the middle plane of grid direction 1, 2 or 3 and returns the hit in grid
// coordinates. The point is not snapped to a node.
TAPoint4 TAProject::PickGridNode(const TAPoint4& rayDir, const TAPoint4& rayPoint,
                                 int plane) const {
  const float l1 = GridXR.TotalLength(), l2 = GridYFI.TotalLength(), l3 = GridZZ.TotalLength();
  const float rin = GridXR.RIN.Value;
  // The answer when there is no usable hit: the beginning of the grid.
  const TAPoint4 start{rin, 0, 0, 1};
  // The middle of the chosen direction; for the radius it is counted from RIN. In a cylindrical
  // mesh the value for plane 2 is an angle.
  const float s = plane == 1 ? l1 * 0.5f + rin : plane == 2 ? l2 * 0.5f : l3 * 0.5f;
  const bool cylindrical = IsCylindrical();
  TAPoint4 n{};
  float d = s;
  if (cylindrical) {
    // A constant radius is a curved surface, not a plane, so no intersection is tried.
    if (plane == 1) return start;
    if (plane == 2) {
      // The plane of constant angle s holds the axis, and this normal stands across it. For a half
      // turn s is π/2 and the normal about (1, 0, 0), the plane x = AxisCentre[0].
      n = {std::sin(s), -std::cos(s), 0, 0};
      scene::NormalizePoint3D(n);
      // The axis need not pass through the origin, so the distance is taken from a point known to
      // lie on the plane.
      d = scene::VectorDot(n, ToCartesian(rin, s, 0));
    } else {
      n = {0, 0, 1, 0};
      d = scene::VectorDot(n, ToCartesian(rin, 0, s));
    }
  } else {
    // Unit normal along the chosen axis, so the distance d is s itself.
    n = {plane == 1 ? 1.0f : 0.0f, plane == 2 ? 1.0f : 0.0f, plane == 3 ? 1.0f : 0.0f, 0};
  }
  const float q = scene::VectorDot(n, rayDir);
  // The ray runs parallel to the plane; dividing by q would give a huge or infinite t.
  if (std::fabs(q) < 1e-20f) return start;
  // Solves n·(rayPoint + t·rayDir) = d. For plane 3 with length 4, d is 2; from z = 10 looking
  // along (0, 0, -1), q is -1 and t is 8, so the hit has z = 2. A negative t is accepted, so a
  // plane behind the starting point is hit as well.
  const float t = (d - scene::VectorDot(n, rayPoint)) / q;
  const TAPoint4 h{rayPoint.x + t * rayDir.x, rayPoint.y + t * rayDir.y, rayPoint.z + t * rayDir.z,
                   0};
  const auto limit = [](float v, float top) { return v < 0 ? 0 : v > top ? top : v; };
  // A hit outside the domain is moved to its border: x = 7 with a length of 4 becomes 4.
  if (!cylindrical) return {limit(h.x, l1), limit(h.y, l2), limit(h.z, l3), 1};
  // The radius is measured from the axis, so the shift that ToCartesian adds is taken off first.
  const float dx = h.x - AxisCentre[0], dy = h.y - AxisCentre[1];
  const float r = std::sqrt(dx * dx + dy * dy);
  const float phi0 = std::atan2(std::fabs(dy), std::fabs(dx));
  constexpr float pi = 3.14159265358979f;
  float phi = phi0;
  if (dx < 0 && dy > 0)
    phi = pi - phi0;
  else if (dx < 0 && dy < 0)
    phi = phi0 + pi;
  else if (dx > 0 && dy < 0)
    phi = 2 * pi - phi0;
  return {limit(r, l1), limit(phi, l2), limit(h.z, l3), 1};
}

}  // namespace cw
