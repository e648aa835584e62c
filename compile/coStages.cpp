// The stages of the main sequence whose processors are not written yet: each is a named step
// of coMain that does nothing so far.
#include "compile/coStages.h"

namespace co {

void coBuildGeometry(CoContext&) {}
void coUserVarsPass(CoContext&, int) {}
void coWriteBounds(CoContext&) {}
void coWriteSources(CoContext&) {}
void coReadProperties(CoContext&) {}
void coWritePorous(CoContext&) {}
void coWriteTurbulence(CoContext&) {}
void coReadUserEvents(CoContext&) {}
void coUserFields(CoContext&) {}
void coGenerateF90(CoContext&) {}
void coFreeGeometry(CoContext&) {}
void coSplitDomains(CoContext&, int) {}

int coCellIndex(CoContext& c, char axis, float, bool) {
  const std::int32_t n = axis == 'X' ? c.grid.NX : axis == 'Y' ? c.grid.NY : c.grid.NZ;
  return n == 1 ? 1 : 0;
}
void coFlowCellOrFirst(CoContext&, std::int32_t&, std::int32_t&, std::int32_t&) {}
int cousFindPointCell(CoContext&, float, float, float) { return 0; }
void cousFirstFlowCell(CoContext&, std::int32_t&) {}

}  // namespace co
