/*
 * Moves 32-bit cell values between the processes' own blocks and process 0's whole-grid array, one
 * gather and one scatter. Both go through blocks(), which checks the array and turns the split
 * table into counts and offsets. Only the scatter ends with a halo exchange.
 */
#include "core/grid/uskRootCells.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/grid/uskExchange.h"
#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"
#include "parall/uskGrid.h"

namespace hc {

namespace {

// The place of each process's own cells in process 0's whole-grid array, from the split table;
// the array must hold the cells the routine reads or writes.
struct Blocks {
  std::vector<int> counts, displs;
};

// Stops if the array is too short for this process's part. The tables stay empty except on process
// 0, as MPI uses them only on the root.
Blocks blocks(const UskGrid& g, const NtRun& run, std::span<float> a, const char* what) {
  const bool root = run.MyID == 0;
  const std::int32_t need = root ? g.NoCells : g.IsCVL - g.IpCVF + 1;
  if (a.size() < static_cast<std::size_t>(need) || (root && g.IpCVF != 1) ||
      g.ussubdominfo.size() != run.NoProc)
    throw ft::StopError(777, std::string(what) + ": the array does not hold the cells to move");
  Blocks b;
  if (!root) return b;
  for (std::int32_t p = 0; p < run.NoProc; ++p) {
    const UskSubDomInfo& d = g.ussubdominfo(p);
    // A record of cells 41..70 gives count 30 at offset 40: cell numbers start at 1, offsets at 0.
    b.counts.push_back(d.IDCL - d.IDCF + 1);
    b.displs.push_back(d.IDCF - 1);
  }
  return b;
}

}  // namespace

void uskSendCellsToRootR4(const UskGrid& g, const NtRun& run, std::span<float> a) {
  if (!run.IsParallel || run.NoProc == 1) return;
  const Blocks b = blocks(g, run, a, "uskSendCellsToRootR4");
  ntGatherVR4(a.data() + (g.IsCVF - g.IpCVF), g.IsCVL - g.IsCVF + 1, a.data(), b.counts.data(),
              b.displs.data());
}

void uskScatterCellsFromRootR4(UskGrid& g, const NtRun& run, std::span<float> a) {
  if (!run.IsParallel || run.NoProc == 1) return;
  const Blocks b = blocks(g, run, a, "uskScatterCellsFromRootR4");
  ntScatterVR4(a.data(), b.counts.data(), b.displs.data(), a.data() + (g.IsCVF - g.IpCVF),
               g.IsCVL - g.IsCVF + 1);
  uskReal4Exchange(g, a);
}

}  // namespace hc
