// regrid: the restart of a finished unstructured run of one case (the old case) turned into a
// restart of another case with another grid (the new case). Every new cell takes the values of
// the old cell that contains its centre, corrected to first order by the old run's gradients;
// points above the old grid are wrapped periodically in z (or, with -outz:last, put in the old
// grid's second-highest layer); with -addsw the new x and y are shifted by OffCentre and the new
// solid cells are filled from per-layer statistics of the old run.
//
// It reads <old>.kgr, .kphi, .kcp, .kcpgrad and <new>.kgr, .kphi, .cord, and writes
// <new>_inter.kcp (the new restart, in the form of the new grid file) and <new>_inter.sord (the
// second map of <new>.cord under the kind "$B$ORD$2.22$"); the caller puts them in place of
// the new case's .kcp and .sord, or names the first as NameStart of a run with StartMode 3.
//
// With -stru3D both grids are structured: the old run is 2-D (one of NX, NY, NZ is 1), the new
// grid 3-D with the old run's counts in its plane, and every new cell takes the old values of
// its in-plane indices (rgStructuredRun); no gradients, no .sord.
//
// The old grid must not be refined along z, so its cells stand in z layers. The search takes
// the layer by z, then the cells of the layer from a 2-D bin grid over their boxes, built once
// per layer; it returns the cell that the scan of the layer's list in increasing cell number
// returns (rgScanOldCell, kept as that reference).
//
// Every stop goes through rgError: "*Ошибка: " and the message, "Для окончания нажмите
// ENTER..." (no wait), the arrays released, the _inter files this run opened deleted, and
// ft::StopError(1). RegridMain returns 0 after a finished run and the stop's code after a stop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/krs.h"
#include "os/atOS.h"
#include "utility/autools.h"

namespace regrid {

// The new cells' retry reach: this part of their extent in x and y (more than a half).
inline constexpr float kRetryReach = 0.6f;
// The turbulence variables' floor.
inline constexpr float kTurbFloor = 1e-10f;
// The .sord form of the new restart.
inline constexpr std::string_view kSordKind = "$B$ORD$2.22$";
inline constexpr std::size_t kSordPiece = 10000;

// One old cell (cells_i): its z layer, its extents in x and y, its centre (the mean of its
// nodes) and its box in x and y (centre -+ half the extent), as the search compares them.
struct RgOldCell {
  std::int32_t layer = 0;
  float dx = 0, dy = 0;
  float xc = 0, yc = 0, zc = 0;
};

// One new cell (cells_o): 0.6 of its extents in x and y, its materials, its centre.
struct RgNewCell {
  float sx = 0, sy = 0;
  std::int16_t MatF = 0, MatS = 0;
  float xc = 0, yc = 0, zc = 0;
};

// A cell's box in x and y.
struct RgBox {
  float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
};

// The bin grid of one old layer over the boxes of its cells: bin (i, j) lists the positions in
// the layer's list (increasing) of every cell whose box reaches into it.
struct RgLayerBins {
  double x0 = 0, y0 = 0, xscale = 0, yscale = 0;  // bin index = (v - origin) * scale
  std::int32_t nbx = 1, nby = 1;
  std::vector<std::int32_t> first;  // nbx * nby + 1 offsets into items
  std::vector<std::int32_t> items;
};

// The old grid as the search needs it: the layers and, per layer, the list of its cells in
// increasing number (CellsZ_ID) with their boxes in list order and the bins.
struct RgOldGrid {
  std::int32_t NX = 0, NY = 0, NZ = 0, H = 0, MaxLevel = 0, NoCells = 0, NoNodes = 0;
  std::vector<float> zf, zl;                         // layer k spans zf(k) <= z <= zl(k)
  std::vector<RgOldCell> cells_i;                    // cell n at n - 1
  std::vector<std::vector<std::int32_t>> CellsZ_ID;  // per layer, the cells in increasing number
  std::vector<std::vector<RgBox>> boxes;             // per layer, in list order
  std::vector<RgLayerBins> bins;                     // per layer
  std::int32_t MinCellZ = 0, MaxCellZ = 0;
  bool LayersInOrder = false;  // zf and zl increase: the layer is found by bisection
};

struct RgNewGrid {
  std::int32_t NX = 0, NY = 0, NZ = 0, NoCells = 0, NoNodes = 0;
  std::vector<RgNewCell> cells_o;  // cell n at n - 1
};

// A search counter with the last point and new cell it counted.
struct RgCounter {
  std::int64_t NoCells = 0;
  std::array<float, 3> point{};
  std::int32_t iCELL = 0;
  void count(std::int32_t n, float x, float y, float z) {
    ++NoCells;
    point = {x, y, z};
    iCELL = n;
  }
};

// The three counters: outside the old grid in z, outside in x-y, placed by a shifted retry.
struct RgCounters {
  RgCounter OutZ, OutXY, Corrected;
};

// The state of one run.
struct RgRun {
  ut::Autools au;
  std::string OldCase = "?", NewCase = "?";  // case paths (file names without extension)
  bool IsPeriodicZ = true;                   // -outz:last makes it false
  bool IsAddSW = false;
  float OffCentre = 0;
  bool IsStru3D = false;
  bool IsDebug = false;
  bool OldIsBin = true, NewIsBin = true;      // the forms of the grid files
  std::vector<std::string> NewVars, OldVars;  // the PHI variables of the .kphi files
  std::vector<std::int32_t> VarMap;           // per new variable: its old variable from 1, or 0
  RgOldGrid og;
  RgNewGrid ng;
  // f_i(c, v) at (v - 1) NoCells + c - 1 of the old grid; grad_i per axis the same way; f_o(n, v)
  // at (v - 1) NoCells + n - 1 of the new grid.
  std::vector<float> f_i;
  std::array<std::vector<float>, 3> grad_i;
  std::vector<float> f_o;
  // -stru3D: the old plane (1 y-z, 2 x-z, 3 x-y); stf_i(i, j, k, v) of the old grid at
  // (v - 1) NX NY NZ + (k - 1) NX NY + (j - 1) NX + i - 1, stf_o the same of the new grid
  std::int32_t PlaneKind = 0;
  std::vector<float> stf_i, stf_o;
  // -addsw: per old layer and old variable, at (v - 1) H + L - 1
  std::vector<double> f_oz_max, f_oz_mid;
  RgCounters counters;
  // the new restart, open from rgReadOldKcp to rgWriteKcp
  os::Unit kcpOut;
  cf::KrsHead newHead;   // its grid kind and counts
  bool kcpMade = false;  // this run made it (a stop deletes it)
};

// ---- the run (rgMain.cpp) ------------------------------------------------------------------

// The run sequence on the command line's arguments (without the program name).
int RegridMain(const std::vector<std::string>& args);
// The same on a state of the caller; stops throw ft::StopError.
void rgRun(RgRun& st, const std::vector<std::string>& args);

// The arguments' keys into the state; -addsw echoes its value.
void rgArguments(RgRun& st, const std::vector<std::string>& args);
// The variable table of the new (isnew) or the old case from its .kphi.
void rgReadKphi(RgRun& st, bool isnew);
// Index from 1 of the name in the table, 0 when absent (letter case and trailing blanks aside).
std::int32_t rgFindVar(std::string_view name, const std::vector<std::string>& table, ut::OsRule os);
// The variable map (new variable -> old variable), with its warnings.
void rgMapVariables(RgRun& st);
// The header after the kind record of an open grid file; false on a read failure. A structured
// grid without -stru3D stops.
bool rgReadKgrHeader(RgRun& st, os::Unit& u, bool isbin, cf::KgrHeader& h);
// The old restart and gradients; opens the new restart and writes its header.
void rgReadOldKcp(RgRun& st);
// Opens the old restart (in) and the new one, reads the old header (h), which fits(head) checks
// against the old case, and writes the new header from it: the kind in the new form, the new
// grid's NX, NY, |NZ|, cells and nodes (0 and 0 on a structured grid, as the solver writes
// them), the new case's variables each with the flag 1. Returns the old form (binary: true).
bool rgStartNewKcp(RgRun& st, os::Unit& in, cf::KrsHeader& h,
                   const std::function<bool(const cf::KrsHead&)>& fits);
// The new restart's body, then its close.
void rgWriteKcp(RgRun& st);
// <new>_inter.sord from <new>.cord.
void rgWriteSord(RgRun& st);
void rgFreeArrays(RgRun& st);
[[noreturn]] void rgError(RgRun& st, std::string_view message);
// The file of a case path: its trailing blanks dropped, the extension appended.
std::string rgFile(std::string_view casePath, std::string_view ext);
// One console line through the utility module (its leading blank added).
void rgSay(const RgRun& st, std::string_view text);
// Runs allocate(); memory that cannot be had stops with the message.
template <class F>
void rgAllocate(RgRun& st, std::string_view message, F allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    rgError(st, message);
  }
}

// ---- the mapping (rgMap.cpp) ---------------------------------------------------------------

// The old (isold) or the new grid from its .kgr.
void rgReadKgr(RgRun& st, bool isold);
// The bins of every layer of the old grid from its lists and boxes.
void rgBuildBins(RgOldGrid& g);
// The layer from 1 of the first old layer holding z, 0 when none does.
std::int32_t rgLayerOf(const RgOldGrid& g, float z);
// The old cell of the new cell n at the point (x, y, z) with its retry reach sx, sy: the first
// cell of the layer's list whose box holds (x, y), else the retry candidate (+x, -x, +y, -y;
// each the last of the list); 0 when none; counts what it did.
std::int32_t rgFindOldCell(const RgOldGrid& g, RgCounters& cnt, std::int32_t n, float x, float y,
                           float z, float sx, float sy);
// The same by the scan of the whole layer's list (the reference of the bins).
std::int32_t rgScanOldCell(const RgOldGrid& g, RgCounters& cnt, std::int32_t n, float x, float y,
                           float z, float sx, float sy);
// The z of the search of a point above the old grid's top ztop: wrapped periodically over the
// layers (from zf(1)), or the centre of the second-highest layer (of the only one, when one).
float rgWrapZ(const RgOldGrid& g, bool IsPeriodicZ, float z);
// f_o from the old fields.
void rgInterpolate(RgRun& st);
// The three warnings of the search.
void rgPrintWarnings(const RgRun& st);

// ---- structured runs (rgStru.cpp) ----------------------------------------------------------

// The sequence of -stru3D after the variable map, to the final lines.
void rgStructuredRun(RgRun& st);

namespace stru {
// The old (isold) or the new structured grid from its .kgr: the sizes, the old plane kind and
// the checks of the new grid against it.
void rgReadKgr(RgRun& st, bool isold);
// The old restart into stf_i; opens the new restart and writes its header.
void rgReadOldKcp(RgRun& st);
// stf_o from stf_i by the variable map: the old plane repeated along the axis it lacks.
void rgRepeatPlane(RgRun& st);
// The new restart's body (its variable records and nothing after them), then its close.
void rgWriteKcp(RgRun& st);
}  // namespace stru

}  // namespace regrid
