// A K-file compiled by casebuild in a sandbox and started in this process up to the end of the
// run's prologue, for the tests that look at the state the start-up leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace runtest {

// Writes <name>.k into the sandbox's work folder and compiles it (casebuild's status 2 expected),
// the test stage's catalogue in KVOR7QT.
inline void compileCase(const Sandbox& box, const std::string& name, const std::string& k) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  box.file(name + ".k", k);
  EXPECT_EQ(
      box.run(std::string(KV_BIN) + "/casebuild", {name + ".k", "-nologo", "-nogenf90"}).status, 2)
      << name;
}

// Starts <name>.kid in c from the current folder: the solver's start, its settings taken and
// the prologue run; how the prologue ended (INT_MIN: it returned).
inline hctest::Ended startPrologue(hc::HcContext& c, const std::string& name) {
  c.args = {name + ".kid"};
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  return hctest::run([&] { hc::acRunPrologue(c); });
}

}  // namespace runtest
