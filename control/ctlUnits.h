// The logical units of the run-control files in the solver's unit table; error reports about
// these files name them.
#pragma once

namespace hc {

inline constexpr int kLuStop = 7;   // stop-command file stop.ccom
inline constexpr int kLuInfo = 8;   // run info and end files .cinf, .cend
inline constexpr int kLuSweep = 9;  // sweep file .cswp

}  // namespace hc
