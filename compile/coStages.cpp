// The stages of the main sequence whose processors are not written yet: each is a named step
// of coMain that does nothing so far.
#include "compile/coStages.h"

namespace co {

void coUserVarsPass(CoContext&, int) {}
void coWriteBounds(CoContext&) {}
void coWriteSources(CoContext&) {}
void coWritePorous(CoContext&) {}
void coWriteTurbulence(CoContext&) {}
void coReadUserEvents(CoContext&) {}
void coUserFields(CoContext&) {}
void coGenerateF90(CoContext&) {}
}  // namespace co
