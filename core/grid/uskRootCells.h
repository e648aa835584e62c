// The own cells of a 32-bit cell array between the processes and process 0, for the models
// that work on the whole grid on process 0 (the micro-level models): process 0 holds the array
// over every cell of the grid, 1..NoCells, and every process's own cells IsCVF..IsCVL keep
// their global numbers, so each block has its place there, the range of its process in the
// split table (ussubdominfo). A run of one process holds the whole grid already and makes no MPI
// call.
// Both routines are collective: every process calls them in the same order of arrays.
#pragma once

#include <span>

namespace hc {

struct UskGrid;
struct NtRun;

// a holds the local cells from IpCVF (on process 0 of a parallel run: cells 1..NoCells).
// Process 0 receives every other process's own cells into their global places; its own stay.
void uskSendCellsToRootR4(const UskGrid& g, const NtRun& run, std::span<float> a);

// The reverse: every process receives its own cells from process 0's whole-grid array, then
// the halo cells take their values from their owners (uskReal4Exchange).
void uskScatterCellsFromRootR4(UskGrid& g, const NtRun& run, std::span<float> a);

}  // namespace hc
