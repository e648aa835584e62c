// The two companion files that hydrocore writes beside the restart file <case>.kcp of an
// unstructured grid: the gradient restart <case>.kcpgrad (read by the regridding tool; the
// solver does not read it back) and the old-level restart <case>.kcp00 (read back by a
// restart of a three-level time-dependent run). Both are plain little-endian byte streams
// without record markers, whatever the form of the restart file; every cell array is NoCELLS
// real32 values in global cell order.
//
// .kcpgrad:
//   kind record   12 characters "$KCP-GRAD$$$"
//   NoCELLS       int32
//   NoPHI         int32
//   gradients     for each PHI variable in table order: its X, Y and Z component, each only
//                 when the background grid has more than one column along the axis (NFX, NFY,
//                 NFZ > 1); one cell array per component
//
// .kcp00:
//   kind record   12 characters "$KCP-OLD2$$$"
//   NoCELLS       int32
//   NoPHI         int32
//   dTime         real32, the time step when the file was written
//   RhoGold       cell array, the previous-level density
//   PorousOld     cell array, the previous-level porosity
//   HHGold        cell array, the previous-level enthalpy, only when the run has that array
//   usF8OLD       for each PHI variable in table order its previous-level values, one cell
//                 array each
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKcpGradKind = "$KCP-GRAD$$$";
inline constexpr std::string_view kKcpOldKind = "$KCP-OLD2$$$";
inline constexpr std::string_view kKcpGradSuffix = ".kcpgrad";
inline constexpr std::string_view kKcpOldSuffix = ".kcp00";

// The head of either file: the counts, and the time step of a .kcp00.
struct KcpHead {
  std::int32_t NoCELLS = 0;
  std::int32_t NoPHI = 0;
  float dTime = 0;
};

// <case>.kcpgrad and <case>.kcp00 from the case name (its trailing blanks dropped).
std::string kcpGradName(std::string_view caseName);
std::string kcpOldName(std::string_view caseName);

// The axes whose gradient components a .kcpgrad holds: those with more than one background
// column.
std::array<bool, 3> kcpGradAxes(std::int32_t NFX, std::int32_t NFY, std::int32_t NFZ);

// Writes the kind record and the two counts of a .kcpgrad; false when a write fails.
bool kcpGradWriteHead(os::Unit& u, const KcpHead& h);
// Reads the head of a .kcpgrad (dTime untouched); false when the kind record is not exactly
// "$KCP-GRAD$$$" or the file ends before the head does.
bool kcpGradReadHead(os::Unit& u, KcpHead& h);
// Writes the kind record, the two counts and dTime of a .kcp00; false when a write fails.
bool kcpOldWriteHead(os::Unit& u, const KcpHead& h);
// Reads the head of a .kcp00; false when the kind record is not exactly "$KCP-OLD2$$$" or the
// file ends before the head does.
bool kcpOldReadHead(os::Unit& u, KcpHead& h);

// One cell array written or read whole; false when the transfer fails (a read past the end of
// the file too).
bool kcpWriteCells(os::Unit& u, std::span<const float> v);
bool kcpReadCells(os::Unit& u, std::span<float> v);

}  // namespace cf
