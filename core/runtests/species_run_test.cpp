// The heated cavity with the species C1 and C3, compiled by casebuild: the start-up moves the
// reference enthalpies and the DH coefficients of the species from their digits to the
// concentration positions exactly once, and hydrocore runs the case, whose water gives the
// species heat capacities "CP.C1" and "CP.C3", to its end serially and on two processes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "core/run/acMain.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

TEST(SpeciesCase, StartUpMovesSpeciesDataOnce) {
  Sandbox s("species");
  s.fixture("species.k", "species.k");
  ASSERT_EQ(s.run(std::string(KV_BIN) + "/casebuild", {"species.k", "-nologo", "-nogenf90"}).status,
            2);

  {
    // The start-up in this process, with the test install tree's catalogue.
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"species.kid"};
    hc::acSolverInit(c);
    const hc::AcCase& cas = c.cas;
    // Given for digits 1 and 3; a second move would leave position 2 at digit 2's 0.
    EXPECT_EQ(cas.H0G, (std::array<float, 8>{100, 300, 0, 0, 0, 0, 0, 0}));
    // The TG condition on Bot (entry 2) gave DH 0.5 for digit 1 and -2.5 for digit 3.
    ASSERT_EQ(cas.VBound(2).IPHI, cas.PhiIdx.ITG);
    EXPECT_EQ(cas.DH_BC(2), (std::array<float, 8>{0.5f, -2.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.model.ConcCount, 2);
    // The species' heat capacities are constants: a heat-capacity table, no enthalpy table.
    EXPECT_TRUE(c.marr.reg.has("CoCP"));
    EXPECT_FALSE(c.marr.reg.has("CoHH"));
    EXPECT_EQ(c.fields.F8.hi(3), 6);
  }

  EXPECT_EQ(s.run(kHydrocore, {"species.kid"}).status, 0);
  EXPECT_EQ(s.run(kHydrocore, {"species.kid", "-p:"}, 2).status, 0);
}

}  // namespace
