// The validation dump of a structured run: the solver run with -rep:compare writes
// "kvor_7qt.result" into its current folder; the other edition of the solver writes
// "kvor_zx.result" in the same form; dumpdiff compares the two. A little-endian byte stream
// without record markers:
//
//   signature   8 bytes    "KV7QTRES"
//   NX NY NZ    int32 x 3  the cells of the dump along each axis
//   nv          int32      the variables
//   NoIter      int32      the iterations (sweeps) of the run
//   RunTime     13 bytes   the run-time text
//   names       nv x 8 bytes, blank-padded
//   flags       NX NY NZ bytes, X fastest, then Y, then Z; bit 0 set: the cell is left out of
//               comparisons
//   values      nv x NX NY NZ real32: variable 1 over the cells (X fastest), then variable 2 ...
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kValidDumpName = "kvor_7qt.result";
inline constexpr std::string_view kValidDumpOtherName = "kvor_zx.result";
inline constexpr std::string_view kValidDumpSignature = "KV7QTRES";
inline constexpr std::size_t kValidDumpTimeLen = 13;
inline constexpr std::size_t kValidDumpNameLen = 8;

// Everything before the flags.
struct ValidDumpHead {
  std::int32_t NX = 1, NY = 1, NZ = 1;
  std::int32_t NoIter = 0;
  std::string RunTime;             // 13 bytes in the file
  std::vector<std::string> names;  // 8 bytes each in the file
  // NX NY NZ, 0 when a count is below 0.
  std::int64_t cells() const;
};

// The writer, in file order: the head (texts cut at their last whole character to their width
// and blank-padded), the flags of every cell, then each variable's values; false when a write
// fails.
bool writeValidDumpHead(os::Unit& u, const ValidDumpHead& h);
bool writeValidDumpFlags(os::Unit& u, std::span<const std::uint8_t> flags);
bool writeValidDumpValues(os::Unit& u, std::span<const float> values);

// A dump as read: the names as their 8 bytes, the values at (v - 1) cells + cell - 1.
struct ValidDump {
  ValidDumpHead head;
  std::vector<std::uint8_t> flags;
  std::vector<float> values;
};

// Reads a whole dump from a unit opened on it; false for another signature, a count below 0,
// counts that the file's bytes do not hold (checked before anything is allocated by them), a
// short file or memory that cannot be had.
bool readValidDump(os::Unit& u, ValidDump& d);

}  // namespace cf
