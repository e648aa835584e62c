#include "ftools/atStop.h"

#include <gtest/gtest.h>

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

}  // namespace
