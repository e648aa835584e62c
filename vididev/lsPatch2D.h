// eddystat's PATCH2D block: the wall quantities of the two-dimensional patch files.
#pragma once

namespace ls {

struct LsContext;

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunPatch2DBlock(LsContext& c);

}  // namespace ls
