/*
 * Checks that stopcode leaves by throwing StopError, and that runguarded turns each way out of a
 * program body tried here into an exit status and, for other exceptions, a console line.
 */
#include "ftools/atStop.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

TEST(Stop, StopCodeThrowsWithTheCode) {
  for (int code : {0, 8, 777}) {
    try {
      ft::stopcode(code);
      ADD_FAILURE() << "stopcode returned";
    } catch (const ft::StopError& e) {
      EXPECT_EQ(e.code, code);
    }
  }
}

TEST(Stop, RunGuardedGivesTheStatusOfEveryWayOut) {
  // StopError(777) comes back as 9 while 8 passes unchanged; the other exceptions give 8, and the
  // text of a std::exception is printed too.
  const struct {
    const char* what;
    std::function<void()> body;
    int status;
    std::string console;
  } cases[] = {
      {"returns", [] {}, 0, ""},
      {"stops with 8", [] { ft::stopcode(8); }, 8, ""},
      {"stops with 777", [] { throw ft::StopError(777); }, 9, ""},
      {"throws", [] { throw std::runtime_error("no room"); }, 8, "prog: internal error: no room\n"},
      {"throws anything", [] { throw 5; }, 8, "prog: internal error\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ft::runguarded("prog", c.body), c.status) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.what;
  }
}

}  // namespace
