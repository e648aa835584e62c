/*
 * Brackets a run with MPI and hypre and gives the structured split its neighbour routines. hypre
 * is started after MPI and finalised before it, since it communicates through MPI.
 */
#include "core/base/acParall.h"

#include <HYPRE_utilities.h>

#include "core/base/acBcast.h"

namespace hc {

int acParallInit(NtRun& r) {
  const int rc = ntMpiInit(r);
  // With a non-zero code hypre stays uninitialised, so the caller must test the result.
  if (rc == 0) HYPRE_Init();
  return rc;
}

void acParall(const NtRun& r, StkSplit& split) {
  // Done in a serial run too.
  stkReleaseBuffers(split);
  if (r.IsParallel) {
    HYPRE_Finalize();
    ntMpiFinalize();
  }
}

StkNeighbourService acSplitNeighbours() {
  const auto grid2D = [](std::int32_t MyID, std::int32_t n1, std::int32_t n2) {
    const ProcNeighbours2D p = acProcNeighbours2D(MyID, n1, n2);
    return StkNeighbours2D{p.ix, p.iy, p.face, p.diag};
  };
  const auto grid3D = [](std::int32_t MyID, std::int32_t nx, std::int32_t ny, std::int32_t nz) {
    const ProcNeighbours3D p = acProcNeighbours3D(MyID, nx, ny, nz);
    return StkNeighbours3D{p.ix, p.iy, p.iz, p.face, p.diag};
  };
  return {stkCartPipe, grid2D, grid3D};
}

void acFlushUnit(UnitTable& t, int L) {
  if (t.isOpen(L) && t[L].kind == kAccessFlushed) t[L].file.flush();
}

}  // namespace hc
