// The compiled case (.kid): line forms, value texts, section names and the key tables of the
// sections with fixed keys. casebuild writes the file through these tables and every reader
// reads it through them, so each key is spelled once. The format is described in KID_FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ftools/atString.h"

namespace cf {

// ---- values and lines -------------------------------------------------------------------

// The value of a key line: a text, an integer, a real or a logical.
using KidValue = std::variant<std::string, std::int32_t, float, bool>;

enum class KidType { Text, Int, Real, Log };

// The value texts: integers as "(i13)", reals as "(1Pg13.6)", logicals as "(l7)" writes them,
// trimmed; a text without its trailing blanks between double quotes.
std::string kidIntText(std::int32_t v);
std::string kidRealText(float v);
std::string kidLogText(bool v);
std::string kidQuoted(std::string_view text);
std::string kidValueText(const KidValue& v);

// The longest line a reader takes, in characters: the longest casebuild writes is a NAMESTART
// of 256 characters ("NAMESTART,0," and the text in double quotes); and the most
// comma-separated fields of a line.
inline constexpr std::size_t kKidMaxLineChars = 270;
inline constexpr int kKidMaxFields = 32;
// The most bytes such a line takes (four per UTF-8 character): a reader holds no more of a line,
// so a file of one endless line is refused as a line too long instead of filling the memory.
inline constexpr std::size_t kKidMaxLineBytes = 4 * kKidMaxLineChars;

// "[NAME]"
std::string kidHeader(std::string_view name);
// KEY,index,value: the trimmed key, the index and the value text, no blanks around the commas.
std::string kidKeyLine(std::string_view key, std::int32_t index, std::string_view valuetext);

// A key line taken apart: the key, the index and the value text (everything after the second
// comma, so a quoted text may hold commas).
struct KidLine {
  std::string key;
  std::int32_t index = 0;
  std::string value;
};
// Splits a key line; false when it is not KEY,index,value with an integer index.
bool parseKidLine(std::string_view line, KidLine& out);
// Reads a value text as the type: a text between its first and its last double quote, an
// integer, a real, T or F. False when the text is not of that type.
bool readKidValue(std::string_view text, KidType type, KidValue& out);

// One section of a compiled case: its name (between "[" and the first "]") and its lines.
struct KidSection {
  std::string name;
  std::vector<std::string> lines;
};
// The sections of the file's lines, in file order; lines before the first header belong to
// none and are dropped.
std::vector<KidSection> splitKidSections(std::span<const std::string> lines);
// The first section of that name (letter case ignored); nullptr when there is none.
const KidSection* findKidSection(std::span<const KidSection> sections, std::string_view name);

// ---- keys and records ---------------------------------------------------------------------

// Keys and section names of the compiled case are ASCII: they compare alike under both
// operating-system rules, and the tables compare them under the Linux rules.
inline constexpr ft::OsRule kKidNameRule = ft::OsRule::Linux;

// A key: its name as written, its type and, for a text, the characters a reader keeps (whole
// characters, so a Russian text keeps its length; the writer writes the whole text).
struct KidKey {
  std::string_view name;
  KidType type = KidType::Int;
  std::size_t width = 0;
};

template <class R>
using KidMember = std::variant<std::string R::*, std::int32_t R::*, float R::*, bool R::*>;

// A key of a section whose keys fill a record: the key and the record's field. A reader that
// misses the key keeps the field of a fresh record (R{}), which is the key's default; an
// optional key is written only when its value differs from that default.
template <class R>
struct KidField {
  KidKey key;
  KidMember<R> member;
  bool optional = false;

  constexpr KidField(std::string_view name, std::string R::*m, std::size_t width, bool opt = false)
      : key{name, KidType::Text, width}, member(m), optional(opt) {}
  constexpr KidField(std::string_view name, std::int32_t R::*m, bool opt = false)
      : key{name, KidType::Int, 0}, member(m), optional(opt) {}
  constexpr KidField(std::string_view name, float R::*m, bool opt = false)
      : key{name, KidType::Real, 0}, member(m), optional(opt) {}
  constexpr KidField(std::string_view name, bool R::*m, bool opt = false)
      : key{name, KidType::Log, 0}, member(m), optional(opt) {}
};

template <class R>
KidValue fieldValue(const KidField<R>& f, const R& r) {
  return std::visit([&r](auto m) { return KidValue(r.*m); }, f.member);
}

// What a writer puts on a line: a key line, or (empty key) a line written as it is, whose text
// is the value (formula records, table points).
struct KidItem {
  std::string key;
  std::int32_t index = 0;
  KidValue value;
};

// One section to write: its name and the lines after its header.
struct KidBlock {
  std::string_view section;
  std::vector<KidItem> items;
};

inline KidItem kidRawItem(std::string line) {
  return KidItem{{}, 0, KidValue(std::move(line))};
}

inline void appendItems(std::vector<KidItem>& to, std::vector<KidItem> more) {
  for (auto& it : more) to.push_back(std::move(it));
}

// The key lines of a record with the given index, in table order.
template <class R>
std::vector<KidItem> recordItems(std::span<const KidField<R>> fields, const R& r,
                                 std::int32_t index = 0) {
  static const R fresh{};
  std::vector<KidItem> out;
  for (const auto& f : fields) {
    KidValue v = fieldValue(f, r);
    if (f.optional && v == fieldValue(f, fresh)) continue;
    out.push_back(KidItem{std::string(f.key.name), index, std::move(v)});
  }
  return out;
}

enum class KidRead { NoKey, Read, BadValue };

// True when the line is the key's (letter case and trailing blanks ignored).
bool kidKeyIs(const KidKey& key, const KidLine& line);
// The line's value as the key's type; a text is cut to the key's width in characters.
bool readKidKeyValue(const KidKey& key, const KidLine& line, KidValue& out);

// Sets the field of the first key that the line is; NoKey when it is none of them, BadValue
// when its value is not of the key's type (the record is then unchanged).
template <class R>
KidRead readField(std::span<const KidField<R>> fields, const KidLine& line, R& r) {
  for (const auto& f : fields) {
    if (!kidKeyIs(f.key, line)) continue;
    KidValue v;
    if (!readKidKeyValue(f.key, line, v)) return KidRead::BadValue;
    std::visit([&r, &v](auto m) { r.*m = std::get<std::remove_reference_t<decltype(r.*m)>>(v); },
               f.member);
    return KidRead::Read;
  }
  return KidRead::NoKey;
}

// ---- sections with fixed keys ---------------------------------------------------------------

// The widths of the texts of the sections below, in characters.
inline constexpr std::size_t kVarTitleLen = 160;   // VARTITLE
inline constexpr std::size_t kNameStartLen = 256;  // NAMESTART
inline constexpr std::size_t kLESSolverLen = 32;   // LESSOLVER of [SOLVER] and of a PHI variable

inline constexpr std::string_view kSectionParall = "PARALL";
inline constexpr std::string_view kSectionSolver = "SOLVER";
inline constexpr std::string_view kSectionControl = "CONTROL";
inline constexpr std::string_view kSectionMain = "MAIN";

// [PARALL]: the process grid of a structured split and the sub-domains of an unstructured one.
struct KidParall {
  std::int32_t TypeSplit = 1;
  std::int32_t NoSubDomX = 1, NoSubDomY = 1, NoSubDomZ = 1;
  std::int32_t NoSubDomUS = 1;
};
inline constexpr KidField<KidParall> kParallFields[] = {
    {"TYPESPLIT", &KidParall::TypeSplit},   {"NOSUBDOMX", &KidParall::NoSubDomX},
    {"NOSUBDOMY", &KidParall::NoSubDomY},   {"NOSUBDOMZ", &KidParall::NoSubDomZ},
    {"NOSUBDOMUS", &KidParall::NoSubDomUS},
};

// [SOLVER]. A reader without the reference-cell keys takes its own first cell.
struct KidSolver {
  std::int32_t MaxSweep = 100;
  std::int32_t MaxBeforeSweep = 1000;
  float TimeSolution = -1.0f;
  std::int32_t FVESheme = 2;
  std::int32_t TemporalSheme = 1;
  std::string LESSolver;
  float SpeedRES = 0.5f;
  std::int32_t RhoFaceModel = 2;
  float xpfZERO = 0, ypfZERO = 0, zpfZERO = 0;
  std::int32_t IxpfZERO = 0, IypfZERO = 0, IzpfZERO = 0, IDCVpfZERO = 0;
};
inline constexpr KidField<KidSolver> kSolverFields[] = {
    {"MAXSWEEP", &KidSolver::MaxSweep},
    {"MAXBEFORESWEEP", &KidSolver::MaxBeforeSweep},
    {"TIMESOLUTION", &KidSolver::TimeSolution},
    {"FVESHEME", &KidSolver::FVESheme},
    {"TEMPORALSHEME", &KidSolver::TemporalSheme},
    {"LESSOLVER", &KidSolver::LESSolver, kLESSolverLen},
    {"SPEEDRES", &KidSolver::SpeedRES},
    {"RHOFACEMODEL", &KidSolver::RhoFaceModel},
    {"XPFZERO", &KidSolver::xpfZERO},
    {"YPFZERO", &KidSolver::ypfZERO},
    {"ZPFZERO", &KidSolver::zpfZERO},
    {"IXPFZERO", &KidSolver::IxpfZERO},
    {"IYPFZERO", &KidSolver::IypfZERO},
    {"IZPFZERO", &KidSolver::IzpfZERO},
    {"IDCVPFZERO", &KidSolver::IDCVpfZERO},
};

// [CONTROL]: the monitor point and cell, the report kinds and cadences.
struct KidControl {
  std::int32_t TypeResWin = 2;
  std::int32_t TypeMonWin = 1;
  float TimeOutSweep = 2.0f;
  float MonX = 0, MonY = 0, MonZ = 0;
  std::int32_t IMonX = 1, IMonY = 1, IMonZ = 1;
  std::int32_t IDMon = 1;
  std::int32_t NoDialogSweep = 1;
};
inline constexpr KidField<KidControl> kControlFields[] = {
    {"TYPERESWIN", &KidControl::TypeResWin},
    {"TYPEMONWIN", &KidControl::TypeMonWin},
    {"TIMEOUTSWEEP", &KidControl::TimeOutSweep},
    {"MONX", &KidControl::MonX},
    {"MONY", &KidControl::MonY},
    {"MONZ", &KidControl::MonZ},
    {"IMONX", &KidControl::IMonX},
    {"IMONY", &KidControl::IMonY},
    {"IMONZ", &KidControl::IMonZ},
    {"IDMON", &KidControl::IDMon},
    {"NoDialogSweep", &KidControl::NoDialogSweep},
};

// [MAIN], written last with the final counts of every stage. Several keys are mixed case
// ("NoCELLS", "IsSAveVTKbin", ...); they are written exactly so.
struct KidMain {
  std::string VarTitle = "Kvor7QT problem";
  std::string NameStart;
  std::int32_t StartMode = 1;
  bool IsBinFormat = true;
  bool IsCycleBCX = false, IsCycleBCY = false, IsCycleBCZ = false;
  bool IsDbgMain = false;
  bool IsParInfo = false;
  std::int32_t WayOfSolve = 1;
  bool isSteady = true;
  std::int32_t TypeMesh = 1;
  std::int32_t NoPHI = 0, NoUSER = 0, NoUSERSCAL = 0;
  std::int32_t NoPatch = 0, NoSource = 0, NoBound = 0;
  std::int32_t NoFMat = 0, NoSMat = 0, NoProperty = 0, NoPropName = 0;
  std::int32_t NoFSModel = 0, NoFSParam = 0, NoL2Model = 0;
  std::int32_t NoRSPEDAT = 0, NoISPEDAT = 0, NoRVSPEDAT = 0, NoLSPEDAT = 0, NoCSPEDAT = 0;
  std::int32_t TypeFlowPhase = 1;
  std::int32_t TypeEndSweep = 2;
  std::int32_t NX = 1, NY = 1, NZ = 1;
  std::int32_t NoCELLS = 0, NoFaceALL = 0, NoFaceXYZ = 0, NoFaceBS = 0, NoFaceFS = 0;
  std::int32_t NoNodes = 0;
  std::int32_t NFX = 1, NFY = 1, NFZ = 1;
  std::int32_t MaxLevel = 0;
  bool IsCUTCELL = false;
  bool IsSAveVTKbin = false;
  bool IsSaveVTKRES = false;
  bool IsSaveKVORRES = false;
  std::int32_t StepOutCP = 0;
  std::int32_t CycleBC_ID_X = -1, CycleBC_ID_Y = -1, CycleBC_ID_Z = -1;
  std::int32_t ModelCellToNodes = 1;
  bool ISCYCLEBC_INCL = false;
  std::int32_t CycleBC_ID_AXY = -1, CycleBC_ID_BXY = -1;
  float VEC_AC_X = 0, VEC_AC_Y = 0, VEC_AC_Z = 0;
  float VEC_BD_X = 0, VEC_BD_Y = 0, VEC_BD_Z = 0;
};
inline constexpr KidField<KidMain> kMainFields[] = {
    {"VARTITLE", &KidMain::VarTitle, kVarTitleLen},
    {"NAMESTART", &KidMain::NameStart, kNameStartLen},
    {"STARTMODE", &KidMain::StartMode},
    {"ISBINFORMAT", &KidMain::IsBinFormat},
    {"ISCYCLEBCX", &KidMain::IsCycleBCX},
    {"ISCYCLEBCY", &KidMain::IsCycleBCY},
    {"ISCYCLEBCZ", &KidMain::IsCycleBCZ},
    {"ISDBGMAIN", &KidMain::IsDbgMain},
    {"ISPARINFO", &KidMain::IsParInfo},
    {"WAYOFSOLVE", &KidMain::WayOfSolve},
    {"ISSTEADY", &KidMain::isSteady},
    {"TYPEMESH", &KidMain::TypeMesh},
    {"NOPHI", &KidMain::NoPHI},
    {"NOUSER", &KidMain::NoUSER},
    {"NOUSERSCAL", &KidMain::NoUSERSCAL},
    {"NOPATCH", &KidMain::NoPatch},
    {"NOSOURCE", &KidMain::NoSource},
    {"NOBOUND", &KidMain::NoBound},
    {"NOFMAT", &KidMain::NoFMat},
    {"NOSMAT", &KidMain::NoSMat},
    {"NOPROPERTY", &KidMain::NoProperty},
    {"NOPROPNAME", &KidMain::NoPropName},
    {"NOFSMODEL", &KidMain::NoFSModel},
    {"NOFSPARAM", &KidMain::NoFSParam},
    {"NOL2MODEL", &KidMain::NoL2Model},
    {"NORSPEDAT", &KidMain::NoRSPEDAT},
    {"NOISPEDAT", &KidMain::NoISPEDAT},
    {"NORVSPEDAT", &KidMain::NoRVSPEDAT},
    {"NOLSPEDAT", &KidMain::NoLSPEDAT},
    {"NOCSPEDAT", &KidMain::NoCSPEDAT},
    {"TYPEFLOWPHASE", &KidMain::TypeFlowPhase},
    {"TYPEENDSWEEP", &KidMain::TypeEndSweep},
    {"NX", &KidMain::NX},
    {"NY", &KidMain::NY},
    {"NZ", &KidMain::NZ},
    {"NoCELLS", &KidMain::NoCELLS},
    {"NoFaceALL", &KidMain::NoFaceALL},
    {"NoFaceXYZ", &KidMain::NoFaceXYZ},
    {"NoFaceBS", &KidMain::NoFaceBS},
    {"NoFaceFS", &KidMain::NoFaceFS},
    {"NoNodes", &KidMain::NoNodes},
    {"NFX", &KidMain::NFX},
    {"NFY", &KidMain::NFY},
    {"NFZ", &KidMain::NFZ},
    {"MAXLEVEL", &KidMain::MaxLevel},
    {"ISCUTCELL", &KidMain::IsCUTCELL},
    {"IsSAveVTKbin", &KidMain::IsSAveVTKbin},
    {"IsSaveVTKRES", &KidMain::IsSaveVTKRES},
    {"IsSaveKVORRES", &KidMain::IsSaveKVORRES},
    {"STEPOUTCP", &KidMain::StepOutCP},
    {"CycleBC_ID_X", &KidMain::CycleBC_ID_X},
    {"CycleBC_ID_Y", &KidMain::CycleBC_ID_Y},
    {"CycleBC_ID_Z", &KidMain::CycleBC_ID_Z},
    {"MODELCELLTONODES", &KidMain::ModelCellToNodes},
    {"ISCYCLEBC_INCL", &KidMain::ISCYCLEBC_INCL},
    {"CYCLEBC_ID_AXY", &KidMain::CycleBC_ID_AXY},
    {"CYCLEBC_ID_BXY", &KidMain::CycleBC_ID_BXY},
    {"VEC_AC_X", &KidMain::VEC_AC_X},
    {"VEC_AC_Y", &KidMain::VEC_AC_Y},
    {"VEC_AC_Z", &KidMain::VEC_AC_Z},
    {"VEC_BD_X", &KidMain::VEC_BD_X},
    {"VEC_BD_Y", &KidMain::VEC_BD_Y},
    {"VEC_BD_Z", &KidMain::VEC_BD_Z},
};

}  // namespace cf
