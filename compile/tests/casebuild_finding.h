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

// The text of an error's console line without its mark and the place in front of it (no file is
// being read): "Error:  : C50" gives "C50".
inline std::string findingtext(std::string out) {
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (out.rfind("Error: ", 0) == 0) out.erase(0, 7);
  if (out.rfind(" : ", 0) == 0) out.erase(0, 3);
  return out;
}

// Runs the call; the text of the finding it stops with ("" when it returns), as findingtext
// gives it.
inline std::string finding(const std::function<void()>& call) {
  testing::internal::CaptureStdout();
  try {
    call();
  } catch (const ft::StopError&) {
    return findingtext(testing::internal::GetCapturedStdout());
  }
  testing::internal::GetCapturedStdout();
  return {};
}

}  // namespace cbtest
