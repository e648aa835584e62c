#include "vididev/lsFieldBlock.h"

#include "vididev/lsContext.h"

namespace ls {

void lsRunFieldBlock(LsContext& c) {
  lsRunSettingsOnly(c.script, c.set, c.graph);
}

}  // namespace ls
