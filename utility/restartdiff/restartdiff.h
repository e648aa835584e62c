// restartdiff: two results files (or, with -kcp, two restart files) of runs on the same grid
// compared variable by variable. For each variable it prints the mean absolute value FMIDLE of
// the first run and the largest deviation Ferr of the second run from the first in percent of
// that mean; for results files it writes a third results file with the first file's header (its
// time text and time those of -3:) and, in place of the values, the deviations in percent (with
// -phi the second run's values), then the second file's saved user variables unchanged, so that
// the deviations are viewed like any field.
//
//   restartdiff -1:<case> -2:<case> -3:<tag> [-kcp] [-phi] [-d:<folder>] [-t:<tag>]
//
// compares <folder>/<case1><tag>.krs with <folder>/<case2><tag>.krs (-t:, default 0; -d:,
// default data) and writes <folder>/<case1><tag3>.krs; with -kcp compares <folder>/<case>.kcp
// and writes nothing. Both forms of the files are read (the output takes the first file's).
//
// Every stop goes through writeerr: "*Ошибка: " and the message, "Для окончания нажмите
// ENTER..." (no wait), the output of the run deleted, and ft::StopError(1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/krs.h"
#include "os/atMap.h"
#include "os/atOS.h"
#include "utility/autools.h"

namespace restartdiff {

// The state of one run.
struct RdRun {
  ut::Autools au;
  std::string Case1, Case2;  // -1:, -2: (empty: not given)
  std::string Tag3;          // -3:
  bool Has3 = false;
  bool IsKcp = false, IsPhi = false;
  std::string Folder = "data";  // -d:
  std::string Tag = "0";        // -t:
  // the first file: its header and values, n per variable (variable v from 0 at v n)
  cf::KrsHeader head1;
  std::int64_t n = 0;
  std::vector<double> FMIDLE, Ferr;
  const float* phi1 = nullptr;  // in the mapped binary file (map1) or read (own1)
  os::MappedFile map1;
  std::unique_ptr<float[]> own1;
  std::int64_t compared = 0;  // values compared
  // the output, open from the first readkrs to the end of the second
  os::Unit out;
  bool outIsBin = true;
  bool outMade = false;  // this run made it (a stop deletes it)
};

// The run on the command line's arguments (without the program name): 0 after a finished run,
// the stop's code after a stop.
int RestartdiffMain(const std::vector<std::string>& args);
// The same on a state of the caller; stops throw ft::StopError.
void rdRun(RdRun& st, const std::vector<std::string>& args);

// The arguments' keys into the state.
void rdArguments(RdRun& st, const std::vector<std::string>& args);
// The compared file of the first (first) or the second case, and the output's name.
std::string rdInputName(const RdRun& st, bool first);
std::string rdOutputName(const RdRun& st);
// Reads the first file (and starts the output) or the second (and compares and finishes it).
void readkrs(RdRun& st, bool first);
[[noreturn]] void writeerr(RdRun& st, std::string_view message);
// One console line through the utility module (its leading blank added).
void rdSay(const RdRun& st, std::string_view text);

// The deviation in percent of b from a for the mean m: (b - a) / (m + 1e-20) * 100 in extended
// precision, as a 4-byte real.
inline float rdDeviation(float a, float b, double m) {
  return static_cast<float>((static_cast<long double>(b) - a) /
                            (static_cast<long double>(m) + 1e-20L) * 100.0L);
}

}  // namespace restartdiff
