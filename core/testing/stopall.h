// The stop of a split run in the tests: a finishing run (the stop ends at once, without leaving
// MPI) whose stop code every rank sees, and the error that process 0 reports.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "core/base/acContext.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atStop.h"

namespace stoptest {

// The code every stop of c's run ends with.
constexpr int kCode = 777;

// Marks c's run as finishing, runs f with the standard output captured and returns the code of
// the stop f raises (INT_MIN when it returns).
template <class F>
int stopCode(hc::HcContext& c, F f) {
  c.fin = hc::FinishState{true, kCode};
  int code = INT_MIN;
  try {
    testing::internal::CaptureStdout();
    f();
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  testing::internal::GetCapturedStdout();
  return code;
}

// On process 0: the error lines 1, 2, ... of the stop equal text.
inline void expectErrorText(const hc::HcContext& c, std::initializer_list<std::string> text) {
  if (mpitest::run().MyID != 0) return;
  std::size_t i = 1;
  for (const std::string& t : text) {
    EXPECT_EQ(c.err.ErrorText[i], t) << "line " << i;
    ++i;
  }
}

// The stop of every rank: the finishing code, and on process 0 an error stop (low byte 9) with
// the error lines text.
inline void expectErrorStop(int code, const hc::HcContext& c,
                            std::initializer_list<std::string> text) {
  EXPECT_EQ(code, kCode);
  if (mpitest::run().MyID == 0) {
    EXPECT_EQ(c.err.StopCode % 256, 9);
  }
  expectErrorText(c, text);
}

}  // namespace stoptest
