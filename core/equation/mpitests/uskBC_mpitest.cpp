// The unstructured boundary conditions on the minigrid line cut over the ranks: a condition of a
// kind the variable does not allow, on a patch whose one face lies on the last rank only, stops
// every rank with the message of the kind (118 naming TG, 150), the ranks without a face of the
// patch too.
#include <gtest/gtest.h>

#include <string>

#include "core/equation/uskBC.h"
#include "core/testing/stopall.h"
#include "core/testing/uskbcbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;

TEST(UskBCMpi, KindErrorsStopEveryRank) {
  struct Case {
    const char* name;
    float coef;
  };
  for (const Case& k : {Case{"TG", -6e30f}, Case{"VOF", -1e30f}}) {
    uskbc::BCBox x(uskeq::line(10), {k.name}, &mpitest::run());
    hc::HcContext& c = x.c;
    if (k.name == std::string("TG")) {
      c.cas.PhiIdx.ITG = 1;
    } else {
      c.cas.PhiIdx.IVOF = 1;
    }
    const i32 last = x.face(10, 1);
    x.patch([&](i32 f) { return f == last; });
    x.conditions({{1, 1, k.coef, 1}});
    EXPECT_EQ(c.cas.Patches(1).NoFaces, x.grid().IsCVL == 10 ? 1 : 0);
    const int code = stoptest::stopCode(c, [&] { x.apply(1); });
    if (k.name == std::string("TG")) {
      stoptest::expectErrorStop(code, c, {"C118", "TG"});
    } else {
      stoptest::expectErrorStop(code, c, {"C150"});
    }
  }
}

}  // namespace
