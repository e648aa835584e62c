// Three small routines of the case model: the version record printed at start-up, the stop
// for a forbidden combination of settings, and the search of a cell in a sorted cell list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hc {

struct HcContext;

// The version record of the program.
inline constexpr std::string_view kSolverVersion = "3.01 (000001)";  // 13 characters
inline constexpr std::string_view kSolverNotice = "Kvor7QT solver team, 2003-2023";  // 40 at most
inline constexpr std::string_view kSolverBuildDate = "December 2023 ";               // 14
// Characters of the build identification.
inline constexpr std::size_t kBuildInfoChars = 90;

// Process 0, once the listing is open: the console banner with the version and the notice
// line; in the listing (when open) the same banner, a header of width 40 titled with Solver
// text 13 and the items Solver 18 (the build identification) and Solver 122 (the build date).
void acVersionRecord(HcContext& c);

// Stops the run for a forbidden combination of settings: the error Solver 19, ":" and the
// text, "!!!" (code 777). A serial run stops at once; a parallel run at the collective check
// that follows, which every process reaches since the settings are the same on all. Never
// returns.
void acStopNamed(HcContext& c, std::string_view text);

// The position (1..count) of the cell in the ascending cell list, by binary search; 0 when the
// cell lies outside IpCVF..IpCVL or is not in the list. Entries beyond the list are not read.
std::int32_t uskCellListPos(std::int32_t cell, std::span<const std::int32_t> list,
                            std::int32_t count, std::int32_t IpCVF, std::int32_t IpCVL);

}  // namespace hc
