// The Z-plane block correction of the unstructured grid: a better start for the linear solver
// of a variable on a grid whose cells are stacked in Z layers (the grid not refined along Z,
// IsNoRefZ). Before the linear solve the equations of all cells of one Z plane are added into
// one plane equation,
//
//   cap(iz)·x(iz) = capos(iz)·x(iz + 1) + caneg(iz)·x(iz − 1) + crp(iz),
//
// process 0 solves that tridiagonal system and every cell of the variable's phase, halo cells
// included, starts its correction clFCOR from its plane's value. A variable asks for it with
// the logical special datum "IsBlockCorr.<name>"; structured grids and grids refined along Z
// never use it.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;
struct UskBlockCorState;

// Modes of uskBlockCorr.
inline constexpr int kBlockCorrSetup = 1;
inline constexpr int kBlockCorrRelease = 2;
inline constexpr int kBlockCorrListing = 3;
inline constexpr int kBlockCorrSolve = 4;  // any other value solves as well

// 1: the switches from the special data (a name that is no variable: "IsBlockCorr operator",
// Solver 529 and the name), then the plane arrays when some variable has the correction;
// 2: their release; 3: the listing item "Block Corr Model"; any other mode: the correction of
// the current variable into clFCOR (nothing when it has no switch). Collective in modes 1 and
// solve: every process calls it at the same point.
void uskBlockCorr(HcContext& c, int mode);

// Solves the plane system on planes first..last of s (cyclic: the last plane couples back to
// the first through capos(last), the first to the last through caneg(first)) into cfcor. A
// plane whose pivot is at most 1e-20 in magnitude gets no correction; first > last solves
// nothing.
void uskBlockCorrTDMA(UskBlockCorState& s, std::int32_t first, std::int32_t last, bool cyclic);

// The plane system of the current variable as a table <case>_blockcorr_<name>.dat, when the
// integer special datum "BlockCorr.ISWEEP" is the current sweep (and, in an unsteady run,
// "BlockCorr.ITIME" the current time step). A name holding "/", "\" or ".." writes nothing.
void uskBlockCorrDump(HcContext& c);

}  // namespace hc
