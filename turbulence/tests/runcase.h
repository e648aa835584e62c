// A K-file compiled by casebuild in a folder below the working folder and run to its end in this
// process, the model folders registered as the program registers its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgrids.h"

namespace turbtest {

// How the run of the case <folder>/<prefix>.kid ended (casebuild's status checked first).
inline hctest::Ended runCompiled(const std::string& folder, const std::string& prefix,
                                 const std::string& k, hc::AcRegisterFn folders) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const usktest::Compiled compiled = usktest::compile(folder, prefix, k);
  EXPECT_EQ(compiled.rc, 2) << folder;
  hc::HcContext c;
  c.models.folders = {folders};
  c.args = {prefix + ".kid"};
  hctest::InFolder here(std::filesystem::path(compiled.base).parent_path());
  return hctest::run([&] {
    hc::acSolverInit(c);
    hc::acRunTakeSettings(c);
    hc::acRunCase(c);
  });
}

}  // namespace turbtest
