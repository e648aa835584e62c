// The solver's logical units: the one table through which hydrocore opens every file of its
// own records, and the typed reads and writes on its entries; and the lookups by name in the
// case tables and the special data.
//
// A caller names a logical unit L (1..30); the table supplies the unit number, the text or
// binary mode and the access kind. The typed reads and writes use the typed record family of
// the tools library (ftools/atFile.h) in the entry's mode, and turn every failure, including a
// transfer on an entry that is not open, into a fatal error naming L ("LUREF=").
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "casefile/spedat.h"
#include "control/ctlUnits.h"
#include "core/base/acIOState.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

struct HcContext;
struct AcCase;
struct TVariant;

// Modes and access kinds of an entry.
inline constexpr std::int32_t kUnitBinary = 1;  // unformatted stream

inline constexpr std::int32_t kAccessReplace = 2;  // create a new file, replacing an existing one

inline constexpr std::int32_t kAccessFlushed =
    3;  // create a new file for writing, flushed on request

// Roles of the entries (acInitUnits gives each its unit number, mode and kind).
inline constexpr int kLuListing = 1;  // listing <case>.lst

inline constexpr int kLuKid = 2;  // compiled case .kid

inline constexpr int kLuDebug = 3;  // debug information file .deb

inline constexpr int kLuResultsOut = 4;  // restart and result files written

inline constexpr int kLuRestartIn = 5;  // restart file read at start

inline constexpr int kLuGrid = 6;  // grid file .kgr

inline constexpr int kLuProbe = 10;  // reserved for the header probe

inline constexpr int kLuParInfo = 11;  // per-process parallel information file INFOPAR.P<n>

inline constexpr int kLuPartition = 12;  // partition file .upar

inline constexpr int kLuTextOut = 13;  // text outputs of the result, validation and model writers

inline constexpr int kLuBinOut =
    14;  // binary outputs of the particle, LES-average and user modules

inline constexpr int kLuCellInfo = 15;  // cell information prints

inline constexpr int kLuSweepDebug = 16;  // sweep debug file

// Fills the table with its initial contents (all entries closed) and returns the start-up
// state of the tools library (rules, install folder, language) from the environment.
ft::Tools acInitUnits(UnitTable& t);

// Sets the mode when mode != 0 and the access kind when kind != 0.
void acSetUnitMode(UnitTable& t, int L, std::int32_t mode, std::int32_t kind);

// Opens entry L on the file: -1 when the entry is open already or has no unit, 0 when the open
// failed (the entry stays closed), 1 when it opened. Kind 1 opens an existing regular file (or
// a link to one; never a FIFO or a device, which would wait or never end); kinds 2
// and 3 delete an existing file first and create it anew (binary kind 3 never opens). The name
// "con" is the console: it is never deleted, and writing kinds open it as standard output.
int acOpenUnit(UnitTable& t, int L, std::string_view name);

// acOpenUnit; a failed open (0) is a fatal error naming the file, -1 is ignored.
void acOpenUnitChecked(HcContext& c, int L, std::string_view name);

// A user output file on entry L, a text file replacing an older one of the name: the name cut at
// 256 characters, its folder delimiters those of the running system and its last component
// lower-cased; "con" is the console. A failed open is the fatal error 21 naming the file.
void acOpenUserFile(HcContext& c, int L, std::string_view name);

// Closes the entry's file when it is open; false when the file is not whole (a write to it or
// the close failed).
bool acCloseUnit(UnitTable& t, int L);

// The write error of a file: text 28 with the file name.
void acWriteFailed(HcContext& c, std::string_view name);

// acCloseUnit; a file that is not whole is the write error naming it.
void acCloseUnitChecked(HcContext& c, int L);

// Writes out the buffered lines of the entry when it is open; a failure, or an earlier failed
// write, is the write error naming the file.
void acFlushUnitChecked(HcContext& c, int L);

// The bytes of the entry's file after the position reached; 0 for an entry that is not open.
std::uintmax_t acBytesLeft(UnitTable& t, int L);

// Closes every open entry.
void acCloseAllUnits(UnitTable& t);

// The typed header record of a file ("$T$KRS$3.01$"): kind 0 none (missing file, not a regular
// file, short or unreadable header, second character neither "T" nor "B"), 1 binary ("B"), 2
// text ("T");
// tag = characters 4-6, version = characters 8-11 (left as they were for kind 0).
struct FileHeader {
  int kind = 0;
  std::string tag;
  std::string version;
};

FileHeader acReadFileHeader(std::string_view name);

// ---- typed reads and writes on entry L --------------------------------------------------------
// The "Arr" forms transfer the first n elements of the array, the "Alloc" forms the elements
// lo..hi of an array whose first element has the index `first`. A failed write names the file
// in the error's third part.

// The fatal error of a failed read on entry L of a record read outside these routines: text
// 27 with the type tag, "LUREF=" L.
void acReadUnitFailed(HcContext& c, int L, std::string_view tag);

void acReadUnitChar(HcContext& c, int L, std::string& s, std::size_t len);

void acReadUnitInt(HcContext& c, int L, std::int32_t& v);

void acReadUnitInt2(HcContext& c, int L, std::int16_t& v);

void acReadUnitIntArr(HcContext& c, int L, std::span<std::int32_t> a, int n);

void acReadUnitInt2Arr(HcContext& c, int L, std::span<std::int16_t> a, int n);

void acReadUnitInt1Arr(HcContext& c, int L, std::span<std::int8_t> a, int n);

void acReadUnitInt1Alloc(HcContext& c, int L, std::span<std::int8_t> a, int first, int lo, int hi);

void acReadUnitInt2Alloc(HcContext& c, int L, std::span<std::int16_t> a, int first, int lo, int hi);

void acReadUnitIntAlloc(HcContext& c, int L, std::span<std::int32_t> a, int first, int lo, int hi);

void acReadUnitReal(HcContext& c, int L, float& v);

void acReadUnitRealArr(HcContext& c, int L, std::span<float> a, int n);

void acReadUnitRealAlloc(HcContext& c, int L, std::span<float> a, int first, int lo, int hi);

void acReadUnitLogical(HcContext& c, int L, bool& v);

void acReadUnitLogicalArr(HcContext& c, int L, std::span<bool> a, int n);

void acWriteUnitChar(HcContext& c, int L, std::string_view s);

// A line of the debug file (unit kLuDebug), as it stands or formatted by ft::fwrite.
void acWriteDebug(HcContext& c, std::string_view line);
void acWriteDebug(HcContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args);

void acWriteUnitInt(HcContext& c, int L, std::int32_t v);

void acWriteUnitIntArr(HcContext& c, int L, std::span<const std::int32_t> a, int n);

void acWriteUnitReal(HcContext& c, int L, float v);

void acWriteUnitRealArr(HcContext& c, int L, std::span<const float> a, int n);

void acWriteUnitRealAlloc(HcContext& c, int L, std::span<const float> a, int first, int lo, int hi);

void acWriteUnitLogical(HcContext& c, int L, bool v);

void acWriteUnitLogicalArr(HcContext& c, int L, std::span<const bool> a, int n);

// ---- lookups by name ----------------------------------------------------------------------------
// Names compare without regard to letter case (the rules' letters) and trailing blanks; an
// empty name never matches; the first matching row wins.

// The PHI number of the variable of the name, 0 when there is none.
std::int32_t acFindPhi(const AcCase& s, ft::OsRule os, std::string_view name);

// The patch number of the patch of the name, 0 when there is none.
std::int32_t acFindPatch(const AcCase& s, ft::OsRule os, std::string_view name);

// The row of the flow material, structure material or property name of the name, 0 when none.
std::int32_t acFindFlowMat(const AcCase& s, ft::OsRule os, std::string_view name);

std::int32_t acFindStructMat(const AcCase& s, ft::OsRule os, std::string_view name);

std::int32_t acFindPropName(const AcCase& s, ft::OsRule os, std::string_view name);

// The property value named propName of flow material matNo (isFlow) or of structure material
// matNo: the first row with that name whose material index is +matNo or -matNo. The row number
// (0 when none), and the value (nullptr when none).
std::int32_t acFindMatPropRow(const AcCase& s, ft::OsRule os, bool isFlow, std::int32_t matNo,
                              std::string_view propName);

const TVariant* acFindMatProp(const AcCase& s, ft::OsRule os, bool isFlow, std::int32_t matNo,
                              std::string_view propName);

// The property of material 1 of the kind: true with its value when it exists and is a
// constant; false with 0 otherwise.
bool acGetConstMatProp(const AcCase& s, ft::OsRule os, bool isFlow, std::string_view propName,
                       float& v);

// How many materials of the kind (letter "G" or "L" the flow materials, "S" the structure
// materials; any other letter none) give the property by a value that is not a constant; -1
// when propName is no property name. A material without the property is message 105 with the
// name and 106 with the material's name, followed at once by the collective check; the count
// reached so far is returned.
std::int32_t acCountMatProp(HcContext& c, std::string_view letter, std::string_view propName);

// The row of the user variable (rows 1..NoUSER) or user scalar (1..NoUSERSCAL) of the name, 0
// when none. The saved form passes over a row of the name that is not saved and goes on; every
// user scalar is calculated, so the calculated form finds what acFindUserScalar finds.
std::int32_t acFindUserVar(const AcCase& s, ft::OsRule os, std::string_view name);

std::int32_t acFindSavedUserVar(const AcCase& s, ft::OsRule os, std::string_view name);

std::int32_t acFindUserScalar(const AcCase& s, ft::OsRule os, std::string_view name);

std::int32_t acFindCalcUserScalar(const AcCase& s, ft::OsRule os, std::string_view name);

// The row of the volume source of patch iPatch and variable iPhi; 0 when iPhi is 0 or no row
// has both.
std::int32_t acFindSource(const AcCase& s, std::int32_t iPatch, std::int32_t iPhi);

// The row of the boundary condition of patch iPatch and variable iPhi. Without such a row, a
// wall patch (the grid file's wall flag) has implicit wall conditions of the turbulence
// variables in the two rows after the table: KSGS and KTUR NoBound + 1, OMTUR and EPSTUR
// NoBound + 2. Anything else, iPhi 0, or a case without boundary conditions gives 0.
std::int32_t acFindBound(const AcCase& s, std::int32_t iPatch, std::int32_t iPhi);

// The constant property of material 1 of the kind; 0 when absent or not a constant.
float acGetConstMatPropValue(const AcCase& s, ft::OsRule os, bool isFlow,
                             std::string_view propName);

// The value of the special datum of the name and kind: true with the value of its first row;
// false with the value cleared (0, false, an empty text, three zeros) when the case has none.
bool acGetRSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, float& v);

bool acGetRSpeDat8(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, double& v);

bool acGetISpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, std::int32_t& v);

bool acGetLSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, bool& v);

bool acGetCSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, std::string& v);

bool acGetRVSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, cf::SpeVec& v);

// Sets the special datum of the name: its first row takes the value; a name the table does
// not hold takes the next spare row (the name cut to 64 bytes, a text value to 128). With no
// spare row left nothing is stored and Solver message 440 is recorded with the name. A blank
// name, which no lookup finds, stores nothing. The real(8) form stores the value as real(4).
void acSetRSpeDat(HcContext& c, std::string_view name, float v);

void acSetRSpeDat8(HcContext& c, std::string_view name, double v);

void acSetISpeDat(HcContext& c, std::string_view name, std::int32_t v);

void acSetLSpeDat(HcContext& c, std::string_view name, bool v);

void acSetCSpeDat(HcContext& c, std::string_view name, std::string_view v);

void acSetRVSpeDat(HcContext& c, std::string_view name, const cf::SpeVec& v);

// ---- grid helpers ---------------------------------------------------------------------------

// What the nearest-cell search of the unstructured grid gives acFaceCellToward: the point
// searched for, the faces' cells, centres, unit normals and flag bytes, and the work values
// the routine leaves for the search (the centre and normal of the last inner face asked).
struct UskCellSearch {
  std::array<double, 3> point{};
  std::span<const std::int32_t> bsCell;                  // boundary face f: its cell (f - 1)
  std::span<const std::array<std::int32_t, 2>> fcCells;  // inner face f: first, second cell
  std::span<const std::array<double, 3>> fcCentre, fcNormal;
  std::span<const std::array<std::uint8_t, 2>> fcFlags;  // first and second flag byte
  std::array<double, 3> workCentre{}, workNormal{};
};

// The cell of the face on the side of the search point: boundary face f (given as -f) its
// cell; an inner face its first cell when the point lies on the normal's side, else its second,
// the two swapped for a face whose flags mark it (bit 3 of the first byte set, bit 0 of the
// second clear).
std::int32_t acFaceCellToward(UskCellSearch& q, std::int32_t face);

// The cells of the patch of the name and their flagged faces: 0 and 0 when the name is no
// patch or the patch is not active. The unstructured grid gives the stored counts; on the
// structured grid each CV of the box whose side flags are not 0 counts, with one face per side
// bit (1, 2, 4, 8, 16, 32) set.
void acCountPatchCells(const AcCase& s, ft::OsRule os, std::string_view name, std::int32_t& nFaces,
                       std::int32_t& nCells);

}  // namespace hc
