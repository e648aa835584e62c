// eddystat's TimeValues block: the statistics of the columns of a time-signal table.
#pragma once

namespace ls {

struct LsContext;

// Runs the block's statements up to its end (the next oper line or the end of the script).
void lsRunTimeBlock(LsContext& c);

}  // namespace ls
