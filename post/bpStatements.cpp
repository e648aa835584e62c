#include "post/bpStatements.h"

#include "post/bpContext.h"

namespace bp {

namespace {

// The statement's parameter lines, read and not yet used.
void readparameters(BpContext& c) {
  while (ft::lsParseStatement(c.script)) {
  }
}

}  // namespace

void bpGraph(BpContext& c) {
  readparameters(c);
}

void bpSectVTK(BpContext& c) {
  readparameters(c);
}

void bpPatchVTK(BpContext& c) {
  readparameters(c);
}

void bpRotRectVTK(BpContext& c) {
  readparameters(c);
}

void bpUser(BpContext& c) {
  readparameters(c);
}

}  // namespace bp
