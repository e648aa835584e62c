// The structured split of a parallel run: the process grid, the place of each process in it,
// the CV index ranges of its sub-domain, and the links over which the halo exchange
// (parall/stkExchange.h) moves values between neighbouring sub-domains.
//
// The single block of CVs is cut into NoSD(X) x NoSD(Y) x NoSD(Z) boxes, one per process. The
// process at position (ix, iy, iz) of the process grid has number ix + NoSD(X)*(iy + NoSD(Y)*iz)
// (X fastest), the world rank. Along each direction the block has CVs 1..N, where CVs 1 and N
// are boundary CVs when N > 1; the CVs 2..N-1 (CV 1 when N = 1) are calculated, and split so
// that the first (Nc mod P) sub-domains get one CV more than the others.
//
// The driver owns one StkSplit per process. It sets NoSD (the given counts, or those of
// mpChooseProcGrid) and calls stkSplitDomain once, before the grid arrays are allocated; the
// ranges, links and buffers then stay fixed until stkReleaseBuffers at the end of the run.
//
// Reports go to the parallel information file of the process, passed as `info`; nothing is
// written when it is null or not open. Free-form lines are list-directed writes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fmpich/ntMpich.h"

namespace os {
class Unit;
}

namespace hc {

// ---- process grid ------------------------------------------------------------------------------

// Number of calculated CVs along a direction of N CVs: N - 2, or 1 when N = 1.
std::int32_t stkCalcCount(std::int32_t N);

// Chooses the process grid of NoProc processes over Nx x Ny x Nz calculated CVs with the least
// interface between the sub-domains. A direction is cut into at most min(Nd / 2, NoProc)
// parts, so one with fewer than 4 calculated CVs is never cut. On success writes the counts in
// X, Y, Z order into NoSD and sets failed to false; when no split exists failed is true and
// NoSD is left as it was. Ties keep the first split found.
void mpChooseProcGrid(std::int32_t Nx, std::int32_t Ny, std::int32_t Nz, std::int32_t NoProc,
                      std::array<std::int32_t, 3>& NoSD, bool& failed);

// A direction cut into more sub-domains than it has calculated CVs, which would leave
// sub-domains without CVs: dir is 'X', 'Y' or 'Z' (0 when every direction is fine), with the
// direction's count of sub-domains and of calculated CVs.
struct StkExcessSplit {
  char dir = 0;
  std::int32_t NoSD = 0;
  std::int32_t Nc = 0;
};
// The first such direction of the counts NoSD over a block of N CVs per direction.
StkExcessSplit stkCheckSubDomains(const std::array<std::int32_t, 3>& NoSD,
                                  const std::array<std::int32_t, 3>& N);

// ---- links and sub-domain state ----------------------------------------------------------------

// Link to one neighbouring sub-domain. Rectangles are (ix1, ix2, iy1, iy2, iz1, iz2) in the
// block's CV numbering. An empty link has IsLINK false, LinkID -1 and everything else 0.
struct TSplitLink {
  bool IsLINK = false;
  std::int32_t LinkID = -1;                // the neighbour's process number
  std::array<std::int32_t, 6> SendRect{};  // own calculated CVs sent to the neighbour
  std::int32_t NoSend = 0;
  std::array<std::int32_t, 6> RecvRect{};  // halo CVs filled from the neighbour
  std::int32_t NoRecv = 0;
};

// Offsets (X, Y, Z) of the diagonal link slots 1..20: slots 1-4 are the edges along Z (EN, WS,
// ES, WN), 5-8 the edges along Y (EH, WL, EL, WH), 9-12 the edges along X (HN, LS, HS, LN),
// 13-20 the corners.
extern const std::array<std::array<int, 3>, 20> kStkDiagOffsets;

// CV index ranges of the sub-domain along one direction, inclusive, in the block's numbering.
// In the names of the whole suite the direction letter follows the first letter: X.IDF is
// IDXF, Y.ISL is ISYL, Z.IUF is IUZF, and so on.
struct StkRange {
  std::int32_t IDF = 1, IDL = 1;  // IDXF, IDXL: "All CV", the CVs held in memory
  std::int32_t ISF = 1, ISL = 1;  // ISXF, ISXL: "Calc. CV", the CVs this process calculates
  std::int32_t IUF = 1, IUL = 1;  // IUXF, IUXL: the velocity faces this process solves
  std::int32_t IPF = 1, IPL = 1;  // IPXF, IPXL: "Property CV", calculated CVs + linked halos
  std::int32_t IAF = 1, IAL = 1;  // IAXF, IAXL: "Internal CV", calculated + own boundary CVs
  std::int32_t IVF = 1, IVL = 2;  // IVXF, IVXL: grid vertices of the property CVs
};

// Ranges of one direction of N CVs cut into P sub-domains, for the sub-domain at position k
// with or without a low and a high link. P = 1 gives the ranges of a serial run, where a
// cyclic direction solves its first face too (IUF = ISF).
StkRange stkSplitRange(std::int32_t N, std::int32_t P, std::int32_t k, bool cyclic, bool lowLink,
                       bool highLink);

// The sub-domain and link state of one process.
struct StkSplit {
  std::array<std::int32_t, 3> NoSD{1, 1, 1};  // process grid (X, Y, Z), product NoProc
  std::int32_t IxSD = 0, IySD = 0, IzSD = 0;  // 0-based position in the process grid

  // Side links: E and W high and low X, N and S high and low Y, H and L high and low Z.
  TSplitLink E_Side, W_Side, N_Side, S_Side, H_Side, L_Side;
  std::array<TSplitLink, 20> BI_DIAG;  // diagonal links, slot k at BI_DIAG[k - 1]
  std::int32_t NoDiag = 0;             // diagonal links that exist
  std::int32_t MaxNoDiag = 0;          // largest NoSend among them

  StkRange X, Y, Z;
  // Index shifts IDXF - 1, IDYF - 1, IDZF - 1, to address arrays handed over with lower
  // bounds 1; 0 in a serial run.
  std::array<std::int32_t, 3> Shift{};

  // Exchange buffers. Side buffers hold 1..Smax (send) and 1..Rmax (receive) values, the
  // largest side NoSend and NoRecv; the diagonal ones (only when NoDiag > 0) hold NoDiag
  // columns of MaxNoDiag + 1 values, column b for the b-th existing diagonal link.
  std::vector<float> sendbuf, recvbuf;
  std::vector<std::int32_t> isendbuf, irecvbuf;
  std::vector<double> sendbuf8, recvbuf8;
  std::vector<double> sendbuf8_diag, recvbuf8_diag;
  std::vector<std::int32_t> isendbuf_diag, irecvbuf_diag;

  // Direction d = 0 (X), 1 (Y), 2 (Z).
  StkRange& range(int d) { return d == 0 ? X : d == 1 ? Y : Z; }
  const StkRange& range(int d) const { return d == 0 ? X : d == 1 ? Y : Z; }
  TSplitLink& lowLink(int d) { return d == 0 ? W_Side : d == 1 ? S_Side : L_Side; }
  TSplitLink& highLink(int d) { return d == 0 ? E_Side : d == 1 ? N_Side : H_Side; }
};

// ---- topology ----------------------------------------------------------------------------------

// Position of a process in a process grid and its neighbours' numbers, -1 beyond an edge
// (neighbours never wrap around).
struct StkNeighbours1D {
  std::int32_t pos = 0;
  std::int32_t low = -1, high = -1;
};
struct StkNeighbours2D {
  std::int32_t first = 0, second = 0;  // MyID mod n1, MyID div n1
  std::array<std::int32_t, 4> face{};  // low first, high first, low second, high second
  std::array<std::int32_t, 4> diag{};  // (-1,-1), (+1,-1), (+1,+1), (-1,+1) of (first, second)
};
struct StkNeighbours3D {
  std::int32_t ix = 0, iy = 0, iz = 0;
  std::array<std::int32_t, 6> face{};   // W, E, S, N, L, H
  std::array<std::int32_t, 20> diag{};  // the diagonal slots 1..20 in order
};

// Where the topology takes the neighbours from: a pipe of n processes (collective when it
// builds a communicator), and the driver's rank arithmetic of two- and three-dimensional
// process grids.
struct StkNeighbourService {
  StkNeighbours1D (*pipe)(const NtRun& run, std::int32_t n);
  StkNeighbours2D (*grid2D)(std::int32_t MyID, std::int32_t n1, std::int32_t n2);
  StkNeighbours3D (*grid3D)(std::int32_t MyID, std::int32_t nx, std::int32_t ny, std::int32_t nz);
};

// The pipe from the one-dimensional Cartesian topology of the world communicator (ntCart1D),
// which keeps the world numbering: pos = MyID. Collective: every process calls it.
StkNeighbours1D stkCartPipe(const NtRun& run, std::int32_t n);

// Places the process in the process grid NoSD and sets the IsLINK/LinkID pairs of its side and
// diagonal links by the topology kind (X-, Y-, Z-PIPE through nb.pipe; XY-, XZ-, YZ-PIPE
// through nb.grid2D; XYZ-PIPE, also for 1 x 1 x 1, through nb.grid3D), then writes the
// topology report. Positions of directions the kind does not use are 0; links it does not
// define are left as they were. Throws ft::StopError (777) when a count is below 1 or their
// product is not NoProc.
void stkSetupTopology(StkSplit& s, const NtRun& run, const StkNeighbourService& nb, os::Unit* info);

// Writes one link record; name is "E-Side", "W-Side", "N-Side", "S-Side", "H-Side" or "L-Side".
void stkPrintLink(os::Unit* info, std::string_view name, const TSplitLink& link);

// The split of a block of N = (NX, NY, NZ) CVs with the cyclic flags (IsCycleBCX, Y, Z):
// clears every link, builds the topology, sets and lists the ranges of X, Y and Z, stores the
// index shifts and sets up the links. Returns what stkSetupLinks returns; the caller records
// a failure as an allocation error and then runs its collective error check on every process.
std::string_view stkSplitDomain(StkSplit& s, const NtRun& run, const std::array<std::int32_t, 3>& N,
                                const std::array<bool, 3>& IsCycleBC, const StkNeighbourService& nb,
                                os::Unit* info);

// Sets the rectangles and counts of the existing links from the ranges, prints the side links
// and allocates the exchange buffers. Returns the name of the buffer set that could not be
// allocated ("SendBuf", "RecvBuf", "SendBuf8_DIAG", "recvbuf8_diag"), leaving the sets after
// it unallocated, or an empty view when all were allocated.
std::string_view stkSetupLinks(StkSplit& s, os::Unit* info);

// Releases the exchange buffers (at the end of the run).
void stkReleaseBuffers(StkSplit& s);

}  // namespace hc
