// The state of the module of core/case/acCase.h, as the solver context holds it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "casefile/kid.h"
#include "casefile/props.h"
#include "casefile/spedat.h"
#include "casefile/userdata.h"
#include "casefile/variant.h"
#include "core/base/acErrorState.h"
#include "core/case/acCoreState.h"
#include "core/case/acSourceData.h"
#include "ftools/atByteCode.h"

namespace hc {

// ---- records of the case tables -------------------------------------------------------------

// A case quantity that may be a constant, a formula, a point table or a routine. A fresh record
// is not defined (NotDef).
struct TVariant {
  cf::VariantKind kind = cf::VariantKind::NotDef;
  float value = 0.0f;            // the constant of a Const
  VariantFn fn = nullptr;        // Virt, Ext, Int: bound by each process, never sent
  const void* state = nullptr;   // the state of the model whose routine fn is (null: none)
  UserSub sub = nullptr;         // Virt, Ext: the user code's routine sub(value) fn calls
  std::string name = "#NotDef";  // 32: the kind's name, or the routine's for Virt, Ext, Int
  std::optional<std::vector<std::string>> CharCode;  // MyForm: 32-character formula records
  ft::TByteCode code;                                // MyForm: the program built from CharCode
  std::int16_t TableArg = -666;                      // MyTable: argument code
  std::int16_t TablePoints = -1;                     // MyTable: number of points
  std::optional<std::vector<float>> Table;  // MyTable: x1, y1, x2, y2, ... (2 x TablePoints)
};

// One user variable (thirteen 32-bit words).
struct TUserInfo {
  std::string Name;  // 16
  bool Saved = true;
  std::int32_t EntryCalc = 0;  // event mask
  std::int32_t IPHI = 0;
  bool IsInternal = true;
  std::int32_t Phase = 6;
  std::string SpeName;  // 16
};

// One user scalar (eight 32-bit words).
struct TUserScalar {
  std::string Name;  // 16
  bool Restored = true;
  std::int32_t EntryCalc = 0;
  float Value = 0;
  bool IsInternal = true;
};

// One patch, filled by the grid reader of its kind. A fresh record has every integer at 0 and
// its lists empty.
struct TPatch {
  std::string Name;         // 16
  std::int32_t active = 0;  // 1 once the grid reader has filled it
  std::int32_t Type = 0;
  // The box: structured, the CV box (clipped to the process in a parallel run); unstructured,
  // the box on the finest background grid that the list builders read.
  std::int32_t ixF = 0, ixL = 0, iyF = 0, iyL = 0, izF = 0, izL = 0;
  std::array<std::int32_t, 6> FileBox{};  // the whole box as the grid file gives it
  std::int32_t USType = 0;  // patch method: 4 cells, 5 faces by the box, else by ObjID
  std::int32_t ObjID = 0;   // object id; the cell of a point patch
  std::int32_t NoCells = 0, NoFaces = 0;          // lengths of the lists
  std::int32_t NoCellsFile = 0, NoFacesFile = 0;  // the counts of the grid file
  bool IsWall = false;                            // the patch flag of the grid file
  bool IsMapCV = false;                           // the patch carries PatchMapCV
  float VolTrue = 0, VolMesh = 0, AreaTrue = 0, AreaMesh = 0;
  std::int16_t SideFlags = 0;
  // The number of a patch whose velocity sources go to the body-force model (0: none).
  std::int32_t BodyForceNo = 0;
  std::vector<std::int32_t> clLIst;      // cells
  std::vector<std::int32_t> fcLIst;      // faces, signed by side for inner faces
  std::vector<std::int32_t> ExtraList;   // a further list of the patch
  std::vector<std::int16_t> PatchMapCV;  // side flags per CV of the box, when IsMapCV
  // The periodic inlet generator's pair of each face of the list (0: none), on its inlet patch
  // and its cycle section only.
  std::vector<std::int32_t> LinkPIG;
};

// One source or boundary-condition entry: the patch (0 the whole domain), the PHI variable,
// and the coefficient and value variants.
struct TSourceEntry {
  std::int32_t IPATCH = 0;
  std::int32_t IPHI = 0;
  TVariant Coef, Value;
};

// A case table of elements 1..size. It exists once allocated and until released.
template <class T>
struct CaseTable {
  std::vector<T> e;
  bool allocated = false;
  std::int32_t size() const { return static_cast<std::int32_t>(e.size()); }
  T& operator()(std::int32_t i) { return e.at(static_cast<std::size_t>(i - 1)); }
  const T& operator()(std::int32_t i) const { return e.at(static_cast<std::size_t>(i - 1)); }
};

// The user data: three arrays that user code and formulas address by position (1..64).
struct AcUserData {
  std::array<std::int32_t, cf::kUserDataLen> IUDat{};
  std::array<float, cf::kUserDataLen> RUDat{};
  std::array<std::string, cf::kUserDataLen> CUDat;  // 32
};

// The property rows of one species of the material last checked (acCheckMaterialProps): its
// dynamic viscosity, its conductivity (with TG) and its density (with the byCONC mixture);
// 0 when not looked up.
struct ConcPropRef {
  std::int32_t DinVisc = 0, Cond = 0, Dens = 0;
};

// ---- the case's modes ---------------------------------------------------------------------
//
// The mode fields of [Main] and [Solver] as the solver reads them, decoded once where the case
// is read; the records keep the numbers the files and listings show.

// TypeMesh: the structured grid, Cartesian or cylindrical, or the unstructured grid.
enum class MeshKind : std::int32_t {
  StructCartesian = 1,
  StructCylindrical = 2,
  UnstructCartesian = 3,
  UnstructCylindrical = 4,
};

// WayOfSolve: the balance equations alone ("BalanceEQU"), SIMPLE, or SIMPLE with PISO.
enum class SolveWay : std::int32_t { BalanceEQU = 1, SIMPLE = 2, PISO = 3 };

// StartMode: a new run, a start from a results file, a restart from a checkpoint.
enum class StartKind : std::int32_t { NewRun = 1, FromResults = 2, FromRestart = 3 };

// TemporalSheme of [Solver]: implicit Euler, or the three-level scheme.
enum class TimeScheme : std::int32_t { TTS_IMPLICIT = 1, TTS_3LEVEL = 2 };

// TypeSplit of [Parall]: the process grid chosen from the grid, or given.
enum class SplitKind : std::int32_t { Chosen = 1, Given = 2 };

// TypeFlowPhase: one phase, two phases, a mixture.
enum class FlowPhase : std::int32_t { ONEPHASE = 1, TWOPHASE = 2, MIXTURE = 3 };

// ---- the debug keys ------------------------------------------------------------------------

// The debug keys of the solver: special data read once (acReadDebugKeys) so that a debug call
// costs a test of a value here, never a lookup by name. An absent key is empty; a text holds
// the first 16 characters of the datum, trimmed.
struct AcDebugKeys {
  // The traced cell of the unstructured grid and the time step at which an unsteady run
  // traces; the traced CV of the structured grid.
  std::optional<std::int32_t> CELLID, TimeStep, IX, IY, IZ;
  // The traced variable ("*": every variable) and the variable whose gradient is traced.
  std::optional<std::string> PHI, PHIGRAD;
  std::optional<bool> OutQuickCell;
  // INFO.PrintMAXRES: the maximum-residual history (and its variable); PrintMAXRES: the
  // per-sweep table of each variable's maximum-residual cell (and its variable).
  std::optional<bool> InfoPrintMAXRES, PrintMAXRES;
  std::optional<std::string> InfoPrintMAXRES_PHI, PrintMAXRES_PHI;
  // The coefficient listing, its variable and sweep; the field and mass-flux listings.
  std::optional<bool> PrintCFVE;
  std::optional<std::string> PrintCFVE_PHI;
  std::optional<std::int32_t> PrintCFVE_Sweep;
  std::optional<bool> PrintPHI, PrintUSER, PrintMassFlux;
  // The structured solver's per-sweep linear-solver report and map print; the structure
  // temperature extremes of the step report; the text listing of the L2 results.
  std::optional<bool> LESIter, PrintMAP, IsPrintMinMaxTS, PrintL2;

  // Whether the keys hold what the special data held at the last read: the sizes of the
  // integer, logical and text tables then, and per kind the row of each key found (its place in
  // the kind's key list, its row). A table of another size, a found key's row of another value
  // (tables written by hand, as tests do) or a datum set through acSet*SpeDat (which clears
  // isRead) reads them again; with every key absent the test is that of the sizes.
  bool isRead = false;
  std::array<std::size_t, 3> readSizes{};
  std::array<std::vector<std::array<std::int32_t, 2>>, 3> found;
};

// ---- the case -----------------------------------------------------------------------------

struct AcCase {
  cf::KidMain Main;      // [Main]: switches, counts and grid sizes
  cf::KidParall Parall;  // [Parall]: the split over the processes

  // Derived from [Main] and [Parall] on every process.
  MeshKind Mesh = MeshKind::StructCartesian;  // TypeMesh
  SolveWay Way = SolveWay::BalanceEQU;        // WayOfSolve
  StartKind Start = StartKind::NewRun;        // StartMode
  SplitKind Split = SplitKind::Chosen;        // TypeSplit
  FlowPhase Phases = FlowPhase::ONEPHASE;     // TypeFlowPhase
  bool IsStructCart = true;                   // TypeMesh 1
  bool IsUnstructured = false;                // TypeMesh 3 or 4
  bool IsStructured = true;
  bool IsCylindrical = false;  // TypeMesh 2 or 4
  bool IsFlowMat = false, IsStructMat = false;
  bool IsFSModel = false, IsL2Model = false;
  bool IsSIMPLE = false;  // WayOfSolve 2 or 3
  bool IsPISO = false;    // WayOfSolve 3
  // Structured grid, per direction X, Y, Z: the number of calculated CVs of the whole block
  // and the first and last of them.
  std::array<std::int32_t, 3> NoCalcCV{1, 1, 1};
  std::array<std::int32_t, 3> CalcCVF{1, 1, 1};
  std::array<std::int32_t, 3> CalcCVL{1, 1, 1};

  // The two global variants of the case model.
  TVariant NuTVar, MassRateZ;
  // The PHI numbers of the standard variables (set when [PHI Variables] is read).
  AcPhiIndex PhiIdx;
  // The special data: named values of five kinds (read with [Main]). Each kind holds the
  // items of the case (its count of [Main]) followed by 64 spare rows, blank until a datum is
  // set by a name the case does not have.
  cf::SpeDatTables SpeDat;
  AcDebugKeys DebugKeys;  // the debug keys among them (acDebugKeys)
  AcUserData UserData;
  // The case-wide values of the materials: reference temperature and pressure, the reference
  // enthalpies of the species (by species digit as read, by concentration position once the
  // materials are prepared), the smallest temperature difference of the enthalpy form of the
  // heat capacity; and whether the flow is compressible.
  float T0 = 0, P0 = 0;
  std::array<float, cf::kNoH0G> H0G{};
  double DELTMIN = 0;
  bool IsCompressible = false;
  std::array<ConcPropRef, cf::kNoH0G> ConcProp;

  // The case tables.
  CaseTable<TPhiInfo> PhiINFO;
  CaseTable<TVariant> PhiINIT, SigmaTur;
  CaseTable<TUserInfo> UserInfo;
  CaseTable<TVariant> UserValue;
  CaseTable<TUserScalar> UserScalar;
  CaseTable<TVariant> UserScalarForm;
  CaseTable<TPatch> Patches;
  CaseTable<TSourceEntry> VSource;
  CaseTable<std::array<float, 8>> DH_SRC;  // DH.C1-DH.C8 of each source
  CaseTable<TSourceEntry> VBound;          // NoBound + 2 entries
  CaseTable<std::array<float, 8>> DH_BC;
  AcIntSources Src;                             // [Internal Sources] and the periodic-flow drive
  CaseTable<std::string> FlowMat;               // 16
  CaseTable<std::array<std::int32_t, 8>> HgId;  // 8 per flow material
  CaseTable<std::string> StructMat;             // 16
  CaseTable<std::string> MatPropName;           // 16
  CaseTable<TVariant> MatPropValue;
  CaseTable<std::int16_t> MatIndex;   // > 0 flow material, < 0 structure material
  CaseTable<std::int16_t> PropIndex;  // property name of each property value
  // The porous models and their named parameters (allocated by their reader).
  CaseTable<TFSModel> FSmodel;
  CaseTable<std::string> FSParamName;  // 34
  CaseTable<float> FSParamVal;
};

}  // namespace hc
