/*
 * Thin wrappers that start and end MPI and flush an open unit of kind kAccessFlushed.
 */
#include "core/acParall.h"

namespace hc {

int acParallInit(NtRun& r) {
  return ntMpiInit(r);
}

void acParall(const NtRun& r) {
  if (r.IsParallel) ntMpiFinalize();
}

void acFlushUnit(UnitTable& t, int L) {
  if (t.isOpen(L) && t[L].kind == kAccessFlushed) t[L].file.flush();
}

}  // namespace hc
