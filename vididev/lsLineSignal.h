// The signal along a background-grid line of the loaded step, the spacing checks of every
// signal, and the two quicksorts of eddystat.
//
// lsLineSignal takes the cells whose column ranges hold the point's columns across the line
// (every cell along it, whatever its level), orders them by their centres along the line and
// makes the current signal: x the distance from the first centre, f and f2 the values of the
// current variable's factors (mode 1: the product of a product A*B in f; mode 2: the factors
// apart), minus their means under IsFluct.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "casefile/field.h"

namespace ls {

struct LsContext;
struct LsMain;
struct LsSignal;

// The first i in 1..n with first(i) <= v < last(i); 0 when there is none.
std::int32_t lsFindInterval(std::int32_t n, const cf::Array1<float>& first,
                            const cf::Array1<float>& last, float v);

// The current signal along the line through (x0, y0, z0) in the direction dir (1 X, 2 Y, 3 Z);
// a point outside the grid ends the run with message 33. Sets the line's direction, columns and
// centres for the point report.
void lsLineSignal(LsContext& c, int mode, int dir, float x0, float y0, float z0);

// The smallest and largest spacing of x, compared in single precision; 0 and 0 for fewer than
// two points.
void lsStepRange(LsSignal& sig);
// Message 26 and the line "   dTime(Max/Min)= <largest> , <smallest>" twice on the console
// when the largest spacing is 1.1 times the smallest or more (or their ratio is no number).
// A signal of fewer than two points has no spacing and is not checked.
void lsCheckStepRatio(const LsMain& m, const LsSignal& sig);

// Sorts keys(1..n) ascending, moving comp(1..n) with them (spans from element 1); failed is 1
// when the bounds stack overflowed and the keys are only partly sorted, else 0.
void lsSortKeyIndex(std::span<float> keys, std::span<std::int32_t> comp, int n, int& failed);
// Orders rows(1..n) by their first column.
void lsSortPairs(std::span<std::array<float, 2>> rows, int n, int& failed);

}  // namespace ls
