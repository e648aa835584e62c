// The stages of the main sequence whose processors are not written yet: each is a named step
// of coMain that does nothing so far.
#include "compile/coStages.h"

namespace co {

void coWriteBounds(CoContext&) {}
void coWriteSources(CoContext&) {}
}  // namespace co
