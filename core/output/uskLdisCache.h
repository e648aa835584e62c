// The geometric wall distance of the unstructured grid with its cache, the binary stream file
// "<case>.kldis" (little-endian, written and read by process 0 alone):
//
//   offset      size  field
//   0           12    "$B$LDIS-$$$$"
//   12          4     int32: the number of cells of the whole grid, NoCells
//   16          4 N   real32: LDIS of cells 1..NoCells in the global numbering
//   16 + 4 N    8     "$GRIDSIG"
//   24 + 4 N    8     int64: the number of wall faces of the grid
//   32 + 4 N    8     real64: the sum of x + y + z over the wall faces' centres
//   40 + 4 N    8     real64: the sum of the cell volumes
//
// The signature tells a cache of this grid from one of another grid of the same cell count (a
// wall patch moved): its count must be equal, its sums equal to 1e-9 relative.
#pragma once

#include <cstdint>
#include <string>

namespace hc {

struct HcContext;

inline constexpr int kTagLdisReadToken = 3030;
inline constexpr int kTagLdisReadValues = 3031;
inline constexpr int kTagLdisWriteToken = 3032;
inline constexpr int kTagLdisWriteValues = 3033;

inline constexpr char kLdisHeader[] = "$B$LDIS-$$$$";
inline constexpr char kLdisSigTag[] = "$GRIDSIG";

// The signature of the grid: wall-face count, sum of their centres' coordinates, sum of the
// cell volumes (collective in a parallel run; each face counted by the process of its cell).
struct UskLdisSignature {
  std::int64_t faces = 0;
  double centres = 0, volumes = 0;
};
UskLdisSignature uskLdisSignature(HcContext& c);
bool uskSameSignature(const UskLdisSignature& a, const UskLdisSignature& b);

// The cache a restart reads: NameStart (without trailing blanks; <case> when blank) with the
// extension of its last component replaced by ".kldis" (added when it has none).
std::string uskLdisReadName(const HcContext& c);
// The cache a run writes: <case>.kldis.
std::string uskLdisWriteName(const HcContext& c);

// LDIS of every local cell: from the cache on a restart when it is valid, else by the parallel
// or the serial search; then the cache of the run is written.
void uskCalcLDIS(HcContext& c);

// True when LDIS was filled from a valid cache (collective). A new run reads nothing. A file
// that cannot be opened or read, a wrong header, count or signature, or a short file is Solver
// message 4, " :" and the name (process 0) and false. The values follow the current numbering
// of the cells when the restart's cell-order map is loaded; the halo cells are exchanged.
bool uskReadLDIS(HcContext& c);

// Writes <case>.kldis (collective). A file that cannot be created is Solver message 28, " :" and
// the name, and nothing is written; a write that fails after that stops the run.
void uskWriteLDIS(HcContext& c);

}  // namespace hc
