#include "vididev/lsPatch2D.h"

#include "vididev/lsContext.h"

namespace ls {

void lsRunPatch2DBlock(LsContext& c) {
  lsRunSettingsOnly(c.script, c.set, c.graph);
}

}  // namespace ls
