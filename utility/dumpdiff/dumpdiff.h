// dumpdiff: the validation dumps of one case computed by two editions of the solver compared:
// "kvor_zx.result" (the first, edition ZX) and "kvor_7qt.result" (the second, edition 7QT),
// both in the current folder (casefile/validdump.h). A report is appended to "compare.txt"
// (UTF-8): the iterations and solution times of both, and for each variable of the second dump
// its extremes, mean absolute values and differences against the variable of the same name in
// the first, over the cells the first dump does not leave out. Nothing goes to the console but
// a failure: ' *Error dumpdiff: ...' and the stop with status 1, the report untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/validdump.h"
#include "os/atOS.h"
#include "utility/autools.h"

namespace dumpdiff {

inline constexpr std::string_view kReportFile = "compare.txt";

// The comparison of one variable: for the first dump's value a and the second's b their
// extremes, the sums of |a|, |b| and |a - b|, the largest |a - b| with its cell and values. The
// reals are 4-byte, each update computed in extended precision; the count of cells is exact.
struct DdAccum {
  std::int64_t count = 0;
  float maxA = -1e20f, minA = 1e20f, maxB = -1e20f, minB = 1e20f;
  float sumA = 0, sumB = 0, sumD = 0;
  float maxD = 0;
  std::int32_t ix = 0, iy = 0, iz = 0;
  float atA = 0, atB = 0;
  void add(float a, float b, std::int32_t i, std::int32_t j, std::int32_t k);
  // sum / (count + 1e-20)
  float mean(float sum) const;
};

// The state of one run.
struct DdRun {
  ut::Autools au;
  cf::ValidDump zx, q7;  // the first and the second dump
  os::Unit report;
};

// The run: 0 after a finished run, the stop's code after a stop.
int DumpdiffMain();
// The same on a state of the caller; stops throw ft::StopError.
void ddRun(DdRun& st);

// Reads the dump of the file into d, names folded to lower case; stops on failure.
void loadres(DdRun& st, std::string_view name, cf::ValidDump& d);
void freeres(cf::ValidDump& d);
// Appends the lines of variable v (from 1) of the second dump to the report.
void componephi(DdRun& st, std::int32_t v);

}  // namespace dumpdiff
