// eddystat's KRS block: statistics over the fields of a saved result step.
#pragma once

namespace ls {

struct LsContext;

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunFieldBlock(LsContext& c);

}  // namespace ls
