// eddystat's context: the state of each module, gathered once for the program.
#pragma once

#include "ftools/lsScript.h"
#include "os/atOS.h"
#include "vididev/lsFieldBlock.h"
#include "vididev/lsGraph.h"
#include "vididev/lsMain.h"
#include "vididev/lsPatch2D.h"
#include "vididev/lsSettings.h"
#include "vididev/lsTimeBlock.h"

namespace ls {

// The program's files by role, besides the script (in the reader) and the graph script (in
// GraphScript); the short-lived header probe is a unit of lsReadFileHeader's own.
struct LsUnits {
  os::Unit binary;   // a binary input file (results, grid, variables, patch data) being read
  os::Unit listing;  // the listing, open from start to end
  os::Unit text;     // a text input file being read (a time-signal table, the python template)
  os::Unit output;   // the output table or script being written
};

struct LsContext {
  LsMain main;
  ft::LsScript script;
  LsUnits units;
  LsSettings set;
  LsSignal signal;
  LsVariable var;
  LsStatParams stat;
  GraphScript graph;
  LsTimeData time;     // the TimeValues block's table
  LsFieldData field;   // the KRS block's step
  LsFieldParams fpar;  // and its statements' parameters
  LsPatch2D patch;     // the PATCH2D block's patch
};

}  // namespace ls
