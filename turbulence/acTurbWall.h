// The wall-function map: one record of WALLTUR for each flow cell (CV) that touches a wall,
// found once after the grid through the wall loops (core/grid/uskIter.h, stkIter.h), its
// speed along the wall refreshed every sweep, the y+ table of the wall patches, and the
// turbulence wall conditions of the fluid-structure walls.
//
// A wall face is a face of a boundary patch with the wall flag whose cell is a flow cell, or a
// face of a fluid-structure patch. The records live on each process over its own and halo
// cells and are never exchanged; the record of a cell is one lookup in the map (clMapWALLTUR by
// local cell from IpCVF, MapWALLTUR by the held position of a CV), both held by c.turb.
//
// A record's WFlags: bit 0 an own-distance record (Dist and coVEL, the wall's unit normal, of
// one face); bits 1, 2, 3 a wall across X, Y, Z. A record of several axes (a corner) has
// Dist = 0.5/sqrt(S) and the weights coVEL_a = 1 - (1/h_a^2)/S of the velocity components,
// S = sum of 1/h_a^2, h_a the cell's width along an axis with its bit and 1e10 along the others.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/acKernel.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskIter.h"
#include "turbulence/acTurbState.h"

namespace hc {

struct HcContext;
struct StkBCKit;
struct StkGridState;

// Flag bits of an inner face (CycFlags) set by the map: the face's POS cell has a record (64),
// its NEG cell has one (128).
inline constexpr std::uint16_t kUskCycWallPOS = 64;
inline constexpr std::uint16_t kUskCycWallNEG = 128;

// What the counting and filling passes write: the records, the map (element `base` is the first
// cell, or held position 0), the count of the counting pass and the records made, and the
// largest roughness height with whether any wall has one.
struct AcTurbWallMap {
  std::vector<TWallTur>& WALLTUR;
  std::vector<std::int32_t>& map;
  std::int32_t base = 0;
  std::int32_t NoWALLTUR = 0;
  std::int32_t NoWALLTURFill = 0;
  float HRMax = 0;
  bool IsRoughWall = false;
};

// ---- the callbacks of the wall loops -----------------------------------------------------------

// One per call: the counting passes count wall faces (unstructured) or (CV, patch) pairs.
inline void acTurbWallCountUs(AcTurbWallMap& m) {
  ++m.NoWALLTUR;
}
inline void acTurbWallCountSt(AcTurbWallMap& m) {
  ++m.NoWALLTUR;
}

// A rough current patch raises HRMax (a NaN HRMax takes its height) and sets IsRoughWall.
void acTurbWallRough(AcTurbWallMap& m, const AcPatchRoughness& w);
inline void acTurbWallRoughUs(AcTurbWallMap& m, const AcPatchRoughness& w) {
  acTurbWallRough(m, w);
}
inline void acTurbWallRoughSt(AcTurbWallMap& m, const AcPatchRoughness& w) {
  acTurbWallRough(m, w);
}

// The face `at` of patch ip (a wall boundary patch when isBoundary, else fluid-structure) with
// its axis (1..3, 0 inclined), the velocity conditions bx, by, bz and the face's distance and
// normal in w. The first face of a cell makes its record (ICV, IsRough, HR); an axis face sets
// its bit unless bit 0 is set (then nothing changes), an inclined face sets bit 0; the
// conditions, patch, distance, normal and IFace (the boundary face, or minus the absolute inner
// face of a fluid-structure face) are those of the last face written.
void acTurbWallFillUs(AcTurbWallMap& m, const UskIterCur& w, const UskWallPos& at, bool isBoundary,
                      std::int32_t axis, std::int32_t bx, std::int32_t by, std::int32_t bz,
                      std::int32_t ip);

// CV q of patch ip with its side flags (1 low X, 2 high X, 4 low Y, 8 high Y, 16 low Z, 32 high
// Z): the first call of a CV makes its record (ICV the linear CV number); the axis bits of the
// flagged sides are set and the conditions and patch overwritten on every call.
void acTurbWallFillSt(AcTurbWallMap& m, const AcPatchRoughness& w, const StkGridState& g,
                      const CvPos& q, std::int16_t flags, std::int32_t bx, std::int32_t by,
                      std::int32_t bz, std::int32_t ip);

// Dist and coVEL of a record from the cell's widths h (the corner formula; an unstructured
// record of one axis keeps its face's and becomes an own-distance record).
void acTurbWallComplete(TWallTur& r, const std::array<float, 3>& h, bool structured);

// ---- the map -----------------------------------------------------------------------------------

// Builds the map of the grid kind: TurbModel 0 nothing; 1 (LVEL) the roughness pass alone;
// else the map, the counting pass, the records, the filling pass, the completion and (the
// unstructured grid) the face bits. Every earlier record is dropped.
void uskTurbBuildWallMap(HcContext& c, AcTurbState& s);
void stkTurbBuildWallMap(HcContext& c, AcTurbState& s);

// The core's views of the records: IsWallFun per record (c.turb.WALLTUR) and, structured, the
// map and the records' Dist (c.stkBC.wall); all empty without records.
void acTurbWallViews(HcContext& c, AcTurbState& s);
// Drops the records, the map and the views.
void acTurbWallFree(HcContext& c, AcTurbState& s);

// ---- every sweep -------------------------------------------------------------------------------

// The wall velocity of a record from the values of its conditions (0 for none; the marker
// about -1.66e22 of a component: the cell's own U) and the cell's velocity U: VelCell, the speed
// along the wall relative to it (by the normal of an own-distance record, else by the weights).
float acTurbWallSpeed(const TWallTur& r, const std::array<double, 3>& U,
                      const std::array<double, 3>& Uwall);

// VelCell of every record (U at the boundary face of an own-distance record of a boundary face).
void uskTurbUpdateWallMap(HcContext& c, AcTurbState& s);
void stkTurbUpdateWallMap(HcContext& c, AcTurbState& s);

// VelCell of record IWallRec raised so that VelCell·Dist/nu >= 0.001, nu = NuG + 1e-20.
void acTurbLimitREU(AcTurbState& s, std::int32_t IWallRec, float NuG);

// ---- the step report ---------------------------------------------------------------------------

// The y+ table of the wall patches (collective: four reductions per wall patch on every
// process, in patch order): RetN and YPLUS ranges per patch, written by process 0; a patch
// without faces keeps 1e20 and -1. An unstructured face whose cell has no record counts with
// RetN and y+ 0.
void uskTurbYplusReport(HcContext& c, const AcTurbState& s);
void stkTurbYplusReport(HcContext& c, const AcTurbState& s);

// ---- the wall conditions of the fluid-structure walls ------------------------------------------

// What a structure-wall source needs besides the loop's position: the context (the variants),
// the wall condition of the variable (TurbWallCond) and its diffusion coefficient.
struct AcTurbStructWallUsKit {
  HcContext* c = nullptr;
  const TSourceEntry* cond = nullptr;
  UskCellSourceKit src;
  UskView<const float> gam;  // clGamG
  double* term = nullptr;    // the source norm
};
struct AcTurbStructWallStKit {
  HcContext* c = nullptr;
  const TSourceEntry* cond = nullptr;
  const StkBCKit* bc = nullptr;  // the equation, the variable's F8 column
  const float* gam = nullptr;    // GamG over the held CVs
};

// A fluid-structure face of the current cell: with a fixed-value wall condition the source
// Gamma·area/distance towards its value; nothing on a wall boundary patch or another kind.
void acTurbStructWallUs(const AcTurbStructWallUsKit& k, const UskIterCur& w, std::int32_t cell,
                        bool isBoundary);
// A CV of a fluid-structure patch with its side flags: per flagged side, a fixed-value condition
// gives the source |A|·Gamma/d (the Y sides divided by the radius on a cylindrical grid) and
// sets the wall-side neighbour to 0; any other condition gives the neighbour the CV's value.
void acTurbStructWallSt(const AcTurbStructWallStKit& k, const CvPos& q, std::int16_t flags,
                        bool isBoundary);

// The loops of the two above for the variable iphi of the equation being assembled: slot 1 of
// TurbWallCond for KTUR and KSGS, slot 2 for EPSTUR and OMTUR.
void uskTurbStructWalls(HcContext& c, const AcTurbState& s, i32 iphi, const UskCellSourceKit& src,
                        double& term);
void stkTurbStructWalls(HcContext& c, const AcTurbState& s, i32 iphi, const StkBCKit& bc);

}  // namespace hc
