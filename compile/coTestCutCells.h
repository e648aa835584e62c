// The quality tests of the finished cut grid, run once after the cells are reordered and
// before the grid file is written: the volume of each cell against a whole cell of its level,
// the distance and angle of each wall cell's centre from its wall face, the angle between the
// centre line of two neighbours and their common face, and cells with at most one inner face.
// Each test prints a table of four classes into the listing and a warning for its worst class;
// the cells of the poorest classes get bits of FlagCells (no bit is cleared). Nothing else of
// the grid changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

// Bits the tests set in FlagCells.
inline constexpr std::uint16_t kFlagSmallVolume = 0x0001;    // volume fraction below 0.1
inline constexpr std::uint16_t kFlagWallDistance = 0x0002;   // wall-distance fraction below 0.1
inline constexpr std::uint16_t kFlagWallAngle = 0x0004;      // wall angle of 50 degrees or more
inline constexpr std::uint16_t kFlagFaceAngleHigh = 0x0008;  // Cell2 of a face at 50 or more
inline constexpr std::uint16_t kFlagFaceAngleLow = 0x0010;   // Cell1 of such a face

// The four classes of one test: count, extreme value and the cell where it occurred.
struct CoTestClasses {
  std::array<std::int32_t, 4> count{};
  std::array<float, 4> extreme{};
  std::array<std::int32_t, 4> cell{};
  // all counts 0, every extreme `start` (1e20 for the smallest, -1e20 for the largest)
  void reset(float start);
  // counts cell c in class k (0-3); a value below (smallest) or above (largest) the class's
  // extreme replaces it
  void take(int k, float value, std::int32_t c, bool smallest);
};

// Class (0-3) of a fraction: >= 0.5, 0.1..0.5, 0.01..0.1, below 0.01.
int coFractionClass(float v);
// Class of a wall angle in degrees: <= 10, 10..30, 30..50, >= 50.
int coWallAngleClass(float a);
// Class of the angle of an inner face: 27..40, 40..50, 50..60, >= 60; -1 below 27 (or NaN).
int coFaceAngleClass(float a);
// Degrees of the angle whose cosine is c (arccos times 180 / 3.1416).
float coAngleDeg(float c);

// Obtains the isolated-cell counters, one per cell, all 0 (throws std::bad_alloc when there is
// no memory).
using CoCounterAlloc = std::function<void(std::vector<std::uint8_t>&, std::size_t)>;
void coAllocCounters(std::vector<std::uint8_t>& v, std::size_t n);

// The five tests (stage 166). On a cylindrical grid (cyl) the whole-cell volume and the half
// widths take the cell-centre radius axp. When the counters of the isolated-cell test cannot
// be obtained, a warning is reported and that test is skipped.
void coTestCutCells(CoDiag& d, bool cyl, const CousBaseGrid& b, CousGrid& g,
                    const CoCounterAlloc& alloc = coAllocCounters);

}  // namespace co
