// postbatch's context: the state of each module, gathered once for the program.
#pragma once

#include "ftools/lsScript.h"
#include "post/bpCase.h"
#include "post/bpMain.h"

namespace bp {

struct BpContext {
  BpMain main;
  ft::LsScript script;  // the script, open from step 6 on
  BpCase cs;            // the loaded case, read-only for the statements
};

}  // namespace bp
