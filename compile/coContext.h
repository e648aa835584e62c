// casebuild's state: one context owned by the program's main and passed to every routine.
//
// Texts are kept without trailing blanks and cut to the widths the case language gives them
// (coCut); comparisons of names go through ft::comparestr.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/phivar.h"
#include "casefile/spedat.h"
#include "casefile/variant.h"
#include "compile/coConfig.h"
#include "ftools/atCalc.h"
#include "ftools/atMessages.h"
#include "ftools/atTOOLS.h"
#include "ftools/atTimer.h"
#include "os/atOS.h"

namespace co {

// ---- file slots ------------------------------------------------------------------------------

inline constexpr int kNoSlots = 30;

// One numbered file slot: entry > 0 open (the unit number), < 0 closed (minus the unit number),
// 0 no unit or disabled.
struct CoSlot {
  int entry = 0;
  os::Unit unit;
};

// Diagnostics, listing and file slots.
struct CoIO {
  std::array<CoSlot, kNoSlots + 1> slot;  // slot k at slot[k]; slot[0] unused
  int retcode = 0;                         // 0, 2 after a warning, 8 after an error
  int item = 0;                            // counter of the numbered report lines
  ft::Timers timers;                       // timer slot 1 measures the compile stages
};

// ---- command line and derived names ---------------------------------------------------------

struct CoSettings {
  std::vector<std::string> args;          // the command-line arguments after the program name
  std::string kfile;                      // K-file name (256)
  std::string errfile = "?";              // error file of -err: (128)
  std::string f90prefix = "exezz/atempzz";  // prefix of the generated user-code sources (256)
  bool list = false;                      // -list
  bool offline = false;                   // -offline
  bool genf90 = true;                     // not -nogenf90
  bool logo = true;                       // not -nologo
  int nproc = 1;                          // -p:
  std::string casepath;                   // K-file name without its extension
  std::string casefolder;                 // folder of the K-file, with its delimiter, or ""
  std::string kfiledir;                   // KFILEDIR as a folder prefix, or ""
};

// ---- section directory ----------------------------------------------------------------------

inline constexpr int kMaxSections = 1024;

struct CoSection {
  std::string name;        // 35
  int mode = 1;            // 1 statements, 2 free text (VF...), 3 not read
  int keycheck = 1;        // 1 standard section, 0 user section (keys must be declared)
  int presence = -1;       // -1 registered, 0 found in the K-file
  std::uint32_t mask = 0;  // bit i-1: macro-sub file i has a block of this section
};

// ---- statement reader -----------------------------------------------------------------------

inline constexpr int kMaxValues = 201;
inline constexpr std::size_t kStmtLen = 5000;

// The current statement.
struct CoStmt {
  std::string name;                  // 32, upper case; blank without "="
  int argindex = 0;                  // 0 no brackets, -1 quoted argument, else the formula's value
  std::string argtext = "?";         // 32
  std::string func;                  // qualifier, 32, upper case
  std::string valuetext;             // whole value part, left-adjusted
  std::vector<std::string> values;   // at most 201
};

struct CoReader {
  int mode = 0;               // 0 none, 1 the K-file (or a file read on its own), 2 nested macro-sub file
  int unit = 0;               // slot being read: 2 or 5
  bool insection = false;
  std::string filename;       // 128
  int line = 0;               // last line read
  int headerline = 0;         // line of the current section's header
  std::string section;        // 35
  // the K-file's context while a macro-sub file is read
  std::string savedfile, savedsection;
  int savedline = 0, savedheaderline = 0;
  std::string buf;            // statement buffer (5000)
  CoStmt stmt;
};

// ---- declared keys --------------------------------------------------------------------------

inline constexpr int kMaxKeys = 1023;

struct CoKey {
  std::string name;  // 32, as written
  int type = 0;      // 0 real, 1 integer, 2 logical, 3 character, 4 variant
};

// ---- macro-sub files ------------------------------------------------------------------------

inline constexpr int kMaxMacroSub = 32;

struct CoMacroSub {
  std::string file;      // 16, lower case
  std::string casename;  // 16, as written
};

// ---- Special Data ---------------------------------------------------------------------------

inline constexpr int kMaxSpeDat = 90000;

// ---- shared name tables ---------------------------------------------------------------------

inline constexpr int kMaxMaterials = 64;
inline constexpr int kMaxFSModels = 64;

struct CoFSModel {
  std::string name;  // 16
  int defined = 0;
};

struct CoNames {
  std::vector<std::string> phi;        // PHI variables (16)
  std::vector<std::string> user;       // user variables (16)
  std::vector<std::string> userscal;   // user scalars (16)
  std::vector<CoFSModel> fsmodel;      // porous models
  std::vector<std::string> smat;       // structure materials (16)
  std::vector<std::string> fmat;       // flow materials (16)
};

// ---- [Main], [Solver], [Control] ----------------------------------------------------------

// The case-wide settings with their defaults. A required integer not given stays -2.
struct CoMainSet {
  // [Main]
  std::string title = "Kvor7qt Calculation";  // VariantTitle (160)
  std::string prefix;                          // PrefixResFiles (256), lower case
  std::string namestart;                       // NameStart (256), lower case
  std::int32_t startmode = 1;                  // StartMode
  std::int32_t wayofsolve = -2;                // WayOfSolve (required)
  std::int32_t typeflowphase = 1;              // TypeFlowPhase
  std::int32_t typemesh = -2;                  // TypeMesh (required)
  float timesolution = -1.0f;                  // TimeSolution
  bool issteady = true;                        // IsSteady
  bool iscyclebcx = false, iscyclebcy = false, iscyclebcz = false;  // IsCycleBCX/Y/Z
  bool isdbgmain = false;                      // IsDbgMain
  bool isparinfo = false;                      // IsParInfo
  bool isbinformat = true;                     // IsBinFormat
  bool issavestlobj = false;                   // IsSaveStlObj
  bool issavevtkgrid = false;                  // IsSaveVTKgrid
  bool issavevtkbin = true;                    // IsSaveVTKbin
  bool issavevtkres = false;                   // IsSaveVTKRES
  bool issavekvorres = true;                   // IsSaveKVORRES
  std::int32_t stepoutcp = -1;                 // StepOutCP
  bool isprintmytable = false;                 // IsPrintMyTable
  std::int32_t modelcelltonodes = 1;           // ModelCellToNodes
  // the grid kind of TypeMesh
  bool cartesian() const { return typemesh == 1; }
  bool unstructured() const { return typemesh == 3 || typemesh == 4; }
  bool cylindrical() const { return typemesh == 2 || typemesh == 4; }
};

struct CoSolverSet {
  std::int32_t typeendsweep = 2;     // TypeEndSweep
  std::int32_t fvesheme = 2;         // FVESheme
  std::int32_t temporalsheme = 1;    // TemporalSheme
  std::string lessolver = "KIVA";    // LESSolver (32)
  float speedres = 0.5f;             // SpeedRES
  std::int32_t rhofacemodel = 2;     // RhoFaceModel
  std::int32_t maxsweep = 100;       // MaxSweep
  std::int32_t maxbeforesweep = 1000;  // MaxBeforeSweep
  float xpfzero = 0, ypfzero = 0, zpfzero = 0;  // XpfZERO, YpfZERO, ZpfZERO
  float eps = 1.0e-5f;               // Eps
  // located reference cell (coWriteSolver)
  std::int32_t ixpfzero = 0, iypfzero = 0, izpfzero = 0, idcvpfzero = 0;
};

struct CoControlSet {
  std::int32_t typereswin = 2;       // TypeResWin
  std::int32_t typemonwin = 1;       // TypeMonWin
  float timeoutsweep = 2.0f;         // TimeOutSweep
  float monx = 0, mony = 0, monz = 0;  // MonX, MonY, MonZ
  std::int32_t nodialogsweep = 1;    // NoDialogSweep
  // located monitor cell (coWriteSolver)
  std::int32_t imonx = 0, imony = 0, imonz = 0, idmon = 0;
};

// ---- grid tables: the counts the grid stages leave behind (zero until a grid is built) ---

struct CoGridCounts {
  // structured grid: cells per axis including the two boundary cells (1 on a degenerate axis)
  std::int32_t NX = 0, NY = 0, NZ = 0;
  // unstructured grid
  std::int32_t NoCELLS = 0, NoFaceALL = 0, NoFaceXYZ = 0, NoFaceBS = 0, NoFaceFS = 0;
  std::int32_t NoNodes = 0;
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;
  std::int32_t MaxLevel = 0;   // [Unstructed Cartesian Grid] MaxLevel
  bool IsCUTCELL = false;      // [Unstructed Cartesian Grid] IsCUTCELL
  // cyclic boundaries (-1: not set)
  std::int32_t CycleBC_ID_X = -1, CycleBC_ID_Y = -1, CycleBC_ID_Z = -1;
  bool IsCycleBC_Incl = false;
  std::int32_t CycleBC_ID_AXY = -1, CycleBC_ID_BXY = -1;
  float VecAC[3] = {0, 0, 0};
  float VecBD[3] = {0, 0, 0};
  // the periodic-inlet generator fixed the pressure reference cell itself
  bool inletgenerator = false;
};

// Counts of the section processors that [MAIN] reports (zero until their stage exists).
struct CoStageCounts {
  std::int32_t nopatch = 0;     // patches
  std::int32_t nosource = 0;    // sources
  std::int32_t nobound = 0;     // boundary conditions
  std::int32_t noproperty = 0;  // property entries
  std::int32_t nopropname = 0;  // property names
  std::int32_t nofsparam = 0;   // porous-model parameters
  std::int32_t nol2model = 0;   // L2 models of the porous models
};

// ---- variant values -------------------------------------------------------------------------

inline constexpr int kMaxTablePoints = 1000;   // a table read from a file
inline constexpr int kMaxCallLines = 64000;    // generated call lines and VF entries

// The point table of the MyTable statement last read.
struct CoTableBuf {
  std::int32_t arg = 0;
  std::int32_t n = 0;
  std::vector<float> xy;  // x1, y1, x2, y2, ...
};

// Lists the user-code generator reads.
struct CoUserCode {
  std::vector<std::string> calllines;  // generated call lines (80)
  std::vector<int> vfsections;         // section-directory numbers of the VF sections
  std::vector<std::string> decllines;  // generated declaration lines (80), no duplicates
};

// ---- PHI variables --------------------------------------------------------------------------

inline constexpr int kMaxPHI = cf::kMaxPHI;

// What the user-variable stage leaves for the variables file.
struct CoUserVarInfo {
  bool saved = false;  // Saved flag
  int phase = 0;
};
struct CoVectorVar {
  std::string name;           // 16
  std::int32_t comp[3] = {0, 0, 0};
};

// ---- [Parall] -------------------------------------------------------------------------------

struct CoParall {
  int typesplit = 1;
  int nosubdomx = 1, nosubdomy = 1, nosubdomz = 1;
  int nosubdomus = 1;
};

// ---- the whole context ----------------------------------------------------------------------

struct CoContext {
  ft::Tools tools;   // start-up state: the rules, install folder, catalogue language
  CoIO io;
  CoSettings set;
  CoMessages msgs;   // compiler messages 1-200 and calculator messages 1-18
  CoConfig config;   // the configuration file's named values
  std::vector<CoSection> sections;
  int curkeycheck = 0;  // key checking of the section last looked up
  CoReader rd;
  std::vector<CoKey> keys;
  std::vector<CoMacroSub> macrosub;
  int nosysmacro = 0;   // macro variables after the system macro file
  int nokmacro = 0;     // macro variables after the K-file's [Macro Variables]
  cf::SpeDatTables spe;
  CoNames names;
  CoMainSet mainset;
  CoSolverSet solver;
  CoControlSet control;
  CoGridCounts grid;
  CoStageCounts counts;
  CoParall parall;
  std::vector<cf::PHIVar> phi;           // the PHI variable table (names also in names.phi)
  std::vector<CoUserVarInfo> userinfo;   // per user variable (same order as names.user)
  std::vector<CoVectorVar> vectors;      // vector variables
  CoTableBuf table;
  CoUserCode usercode;
  ft::CalcState calc;  // macro variables and the working data of the calculator
};

// The text cut to n bytes at a whole character, without trailing blanks.
std::string coCut(std::string_view s, std::size_t n);
// The text without its leading and trailing blanks.
std::string coTrim(std::string_view s);
// The parts joined into one text.
inline std::string coJoin(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (auto p : parts) r.append(p);
  return r;
}
// Compiler message n (1-200) without trailing blanks.
std::string coMsg(const CoContext& c, int n);
// The name a message is about, as appended to the message: a blank, then the name without
// its trailing blanks in double quotes.
std::string coQuoted(std::string_view name);

}  // namespace co
