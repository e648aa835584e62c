// Totals over patches and regions for user formulas: the total flux of a variable through a
// patch, its mean, minimum and maximum there, the area and the volume of a patch or of the whole
// domain, and the volume-weighted mean over a slab between two coordinates.
//
// Every result is global: each process walks its part of the grid and the sums are combined
// over the processes, so every process makes the same calls in the same order (the entries that
// reach a walker are collective). A name that is not found, or a kind a function does not
// handle, is no error of the run: process 0 writes one line to the open listing, the result is
// 0, and no reduction is made (every process takes the same path).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/equation/stkDevPatch.h"

namespace hc {

struct HcContext;

// The kinds of patch by number (0 no valid kind), 10 characters each, blank-padded.
inline constexpr std::array<std::string_view, 8> kAcPatchKindNames{
    "???       ", "IN_VOLUME ", "IN_SURFACE", "IN_POINT  ",
    "IN_BS     ", "IN_FS     ", "IN_SF     ", "IN_SS     "};

// The total flux of variable `var` through patch `patch` (0 on any failure): the interface heat
// flux of a fluid-structure patch for TG (into the flow) and TS (its negative), 0 for another
// variable. The source and boundary tallies (volume, surface, point and boundary-surface
// patches, and sources on a fluid-structure patch) are not available yet: they stop the run
// with Solver 420 naming the tally walker.
float acTotFluxPHI(HcContext& c, std::string_view var, std::string_view patch);

// The mean, minimum and maximum of `var` over `patch` (all three 0 on any failure): volume,
// surface and boundary-surface patches, and the interface temperature of a fluid-structure
// patch for TG.
void acAverageMinMaxPHI(HcContext& c, std::string_view var, std::string_view patch, float& mean,
                        float& min, float& max);

// The area and the volume stored with a patch (0 when not found); acVolPatch("#") the volume of
// the whole domain, flow and structure, the same on every process.
float acAreaPatch(HcContext& c, std::string_view patch);
float acVolPatch(HcContext& c, std::string_view patch);

// The volume-weighted mean of `var` over the cells of its phase whose centre lies between lo
// and hi (inclusive) along axis 1 (X), 2 (Y) or 3 (Z); 0 when the variable is not found (with a
// line) or for another axis (without one).
float acAverageSect(HcContext& c, std::string_view var, std::int32_t axis, float lo, float hi);

// The walkers of both grid kinds (variable and patch by number; the patch of its kind).
StkPatchStats stkAverageInVolume(HcContext& c, std::int32_t iphi, std::int32_t ipatch);
StkPatchStats uskAverageInVolume(HcContext& c, std::int32_t iphi, std::int32_t ipatch);
StkPatchStats stkAverageOnSurface(HcContext& c, std::int32_t iphi, std::int32_t ipatch);
StkPatchStats uskAverageOnSurface(HcContext& c, std::int32_t iphi, std::int32_t ipatch);
float stkAverageSect(HcContext& c, std::int32_t iphi, std::int32_t axis, float lo, float hi);
float uskAverageSect(HcContext& c, std::int32_t iphi, std::int32_t axis, float lo, float hi);

}  // namespace hc
