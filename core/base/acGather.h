// Sums and gathers over the processes of a run, for partial results each process forms over
// its own cells: sums element by element, and lists of values found in its cells.
//
// All three are collective: every process calls them at the same point, in the same order and,
// for the sums, with the same n. A serial run makes no MPI call (the sums change nothing, the
// gather only sets its total).
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;
struct NtRun;

// values[0..n-1] becomes, on every process, the sum over the processes of their values; the
// reduction works in place. n <= 0 changes nothing.
void acSumAcrossProcs(const NtRun& run, double* values, std::int32_t n);
void acSumAcrossProcsR4(const NtRun& run, float* values, std::int32_t n);

// Appends the lists of the other processes to the list of process 0, in rank order: on process
// 0 list[0..total-1] then holds its own n items followed by those of process 1, 2, ..., and
// total is the sum of the counts; any other process gets total = n and keeps its list. Items
// are 4-byte values travelling as single-precision reals, so any 4-byte content arrives
// unchanged. capacity is the room of process 0's list (read there only): when the counts add
// up to more, nothing is stored beyond it, process 0 still receives every other process's items
// (so no process is left waiting), and every process stops with Solver message 460 giving the
// capacity and the count. Each sender waits for the token of the process before it, so process
// 0 meets the senders in rank order.
void acGatherIntList(HcContext& c, float* list, std::int32_t capacity, std::int32_t n,
                     std::int32_t& total);

}  // namespace hc
