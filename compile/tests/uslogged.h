// A diagnostics state for the in-process tests of the grid stage, its listing and debug log open
// in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/coIO.h"
#include "compile/tests/casebuild_finding.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace cbtest {

struct Logged {
  kvtest::TempDir dir;
  co::CoDiag d;

  Logged() {
    co::coInitIO(d);
    testdiag(d);
    EXPECT_TRUE(co::coOpenTextUnit(d, co::kSlotListing, dir.root() + "t.kclst", true));
    EXPECT_TRUE(co::coOpenTextUnit(d, co::kSlotDebugLog, dir.root() + "t.log", true));
  }
  // The listing and the debug log, each closed first.
  std::vector<std::string> listing() {
    co::coCloseUnit(d, co::kSlotListing);
    return kvtest::readlines(dir.root() + "t.kclst");
  }
  std::vector<std::string> debuglog() {
    co::coCloseUnit(d, co::kSlotDebugLog);
    return kvtest::readlines(dir.root() + "t.log");
  }
};

}  // namespace cbtest
