// AVERAGESPACE R or L of the KRS block: the radial profile of the current variable. Every XY
// position of the layer at the bottom of the Z band is a point whose abscissa is its distance
// from the axis (X0, Y0) parallel to Z (R) or the value of the wall-distance variable iLDIS
// there (L), and whose value is the mean over the layers of the band; an angle sector can
// limit the points. The points are sorted by abscissa, smoothed by lsLowess and merged where
// abscissas agree within TolCompare.
//
// Points are gathered in one of three modes: with boundary-layer columns, the regular cells and
// then the columns (by column number); with structure cells, the flow cells and then the
// structure cells; else every cell. The lists are sized by the census of layer
// max(1, NFZ / 2); a gathering that would place a point beyond them, or whose values do not
// match the abscissas point for point, stops the run with message 36 and the two counts.
#pragma once

#include <cstdint>
#include <span>

namespace ls {

struct LsContext;

void AveragePolarSPACE(LsContext& c);

// The polar angle of (x, y) in degrees, 0 to 360 (not a number at the origin).
float lsPolarAngleDeg(float x, float y);

// Sorts keys ascending (1..n of the text, 0-based here) and moves the carried integers with
// them; flag 1 when the sort's stack of bounds overflowed (the keys then partly sorted).
void lsSortKeyIndex8(std::span<double> keys, std::span<std::int32_t> carried, int& flag);

// Merges consecutive points of the sorted profile (r, s) whose abscissa differs from the first
// abscissa of the open group by less than tol times its magnitude: each group becomes its mean
// point. Point 1 is never merged; point 2 opens the first group. The number of points left,
// held at the front (n below 2: nothing to merge).
std::size_t lsPolarMerge(std::span<double> r, std::span<double> s, double tol);

}  // namespace ls
