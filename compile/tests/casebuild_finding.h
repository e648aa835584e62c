// In-process checks of casebuild routines that report findings: a diagnostics state with the
// test catalogue (message N reads "C<N>") and the text of the finding a call stops with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compile/coCalc.h"
#include "compile/coConfig.h"
#include "compile/coIO.h"
#include "ftools/atStop.h"

namespace cbtest {

// Diagnostics without files, with the test catalogue.
inline void testdiag(co::CoDiag& d) {
  d.tools.pathkvor = std::string(KV_TESTSTAGE) + "/";
  d.tools.lang = "tt";
  d.msgs = co::coLoadMessages(d.tools, co::coCalcDefaultMessages());
}

// Runs the call; the text of the finding it stops with ("" when it returns), without the
// place in front of it (no file is being read).
inline std::string finding(const std::function<void()>& call) {
  testing::internal::CaptureStdout();
  try {
    call();
  } catch (const ft::StopError&) {
    std::string out = testing::internal::GetCapturedStdout();
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (out.rfind(" : ", 0) == 0) out.erase(0, 3);
    return out;
  }
  testing::internal::GetCapturedStdout();
  return {};
}

}  // namespace cbtest
