#include "vididev/lsTimeBlock.h"

#include "vididev/lsContext.h"

namespace ls {

void lsRunTimeBlock(LsContext& c) {
  lsRunSettingsOnly(c.script, c.set, c.graph);
}

}  // namespace ls
