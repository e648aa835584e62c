// The run loop of a compiled unstructured case in this process, for the run tests and programs
// of the unstructured flows: the start-up, the loop's settings and the sweeps to the loop's end,
// without the saves of the results and restart files, which this grid does not write yet.
#pragma once

#include "core/run/acMain.h"
#include "core/run/acRun.h"

namespace runtest {

// The solver's loop steps with the saves left out.
inline hc::AcLoopSteps& stepsWithoutSaves() {
  struct NoSaves final : hc::AcLoopSteps {
    void acSaveResults(hc::HcContext&) override {}
    void acWriteKCP(hc::HcContext&) override {}
  };
  static NoSaves steps;
  return steps;
}

inline void runUnstructuredHere(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  c.loop.steps = &stepsWithoutSaves();
  hc::acRunCase(c);
}

}  // namespace runtest
