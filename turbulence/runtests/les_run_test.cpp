// The LES family run by the programs: the Couette box compiled by casebuild and run by hydrocore
// serially and on 2 processes, with the sub-grid viscosity saved as a user variable (a formula of
// NuTur) in cell values: the two runs give the same fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "turbulence/tests/lesCouette.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";
const std::string kKvuserlib = std::string(KV_BIN) + "/kvuserlib";

// The user variable NT: NuTur after each sweep.
const std::string kNT = "Used(NT)\nCalc(\"NT\") = MyForm(NuTur)\nEntryCalc(\"NT\") = setof(2)\n";

// Whether gfortran is on the search path (the user code needs it).
bool haveGfortran() {
  const char* path = std::getenv("PATH");
  std::istringstream in(path != nullptr ? path : "");
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty() && fs::exists(fs::path(dir) / "gfortran")) return true;
  return false;
}

// The line of the sensor table after its heading.
std::string sensorLine(const fs::path& listing) {
  const Lines l = readlines(listing);
  const auto at = std::find(l.begin(), l.end(), " Name               iCELL          (XP,YP,ZP)");
  return at != l.end() && at + 1 != l.end() ? at[1] : "";
}

// Five steps of Smagorinsky and of WALE with a sensor: its cell's centre, the sensor file's
// header, and PF, the velocities and NuTur of 2 processes equal the
// serial run's within 1e-6 of NuTur's largest value, of U and of rho·U².
TEST(LesRun, TwoProcessesEqualSerial) {
  for (const int model : {1, 2}) {
    SCOPED_TRACE(model);
    Sandbox s("les_couette_" + std::to_string(model));
    s.file("couette.k",
           lestest::couetteK(
               lestest::les(model), "PF, UGX, UGY, UGZ", "",
               "L(\"KRS.OUTCELL\") = T\nV(\"SENSOR.Probe1\") = 0.03, 0.11, 0.07\n",
               "Used(NT)\nCalc(\"NT\") = MyForm(NuTur)\nEntryCalc(\"NT\") = setof(2)\n"));
    std::vector<std::vector<float>> runs[2];
    std::string probe[2];
    for (const int ranks : {0, 2}) {
      Lines cb{"couette.k", "-nologo", "-nogenf90"};
      if (ranks > 0) cb.push_back("-p:" + std::to_string(ranks));
      ASSERT_EQ(s.run(kCasebuild, cb).status, 2);
      const Ran r =
          s.run(kHydrocore, ranks > 0 ? Lines{"couette.kid", "-p:"} : Lines{"couette.kid"}, ranks);
      ASSERT_EQ(r.status, 0) << joined(r.out);
      runs[ranks / 2] = readKrs(s.work() / "couette1.krs", true).vars;
      probe[ranks / 2] = sensorLine(s.work() / "couette.lst");
      EXPECT_EQ(readlines(s.work() / "couette-probe1.timeles"), (Lines{"Time PF UGX UGY UGZ"}));
      fs::remove(s.work() / "couette1.krs");
    }
    // The sensor at the centre of the cell holding it (cells of 0.0125).
    EXPECT_NE(probe[0].find("{ 3.12500E-02, 0.10625    , 6.87500E-02}"), std::string::npos)
        << probe[0];
    EXPECT_EQ(probe[1], probe[0]);
    ASSERT_EQ(runs[0].size(), 5u);  // PF, UGX, UGY, UGZ, NT
    ASSERT_EQ(runs[1].size(), 5u);
    const std::vector<float>& nut = runs[0][4];
    EXPECT_GT(*std::max_element(nut.begin(), nut.end()), 0.0f);
    for (std::size_t v = 0; v < runs[0].size(); ++v) {
      const std::vector<float>& a = runs[0][v];
      const std::vector<float>& b = runs[1][v];
      ASSERT_EQ(a.size(), b.size());
      // UGY, UGZ and the pressure of this flow are round-off alone: the velocities are measured
      // against U, the pressure against rho·U².
      const float U = static_cast<float>(lestest::kU);
      float big = v == 0 ? 1000.0f * U * U : v <= 3 ? U : 0.0f;
      for (const float x : a) big = std::max(big, std::abs(x));
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-6 * big) << "record " << v << " cell " << i;
    }
  }
}

// The user LES model with its routine in Fortran in the K-file (TKEFun = Virt(nut)): casebuild,
// kvuserlib and hydrocore; the routine's 3e-5 for code 5 is NuTur in every cell, serially and
// on 2 processes.
TEST(LesRun, UserLesRoutineInFortran) {
  if (!haveGfortran()) GTEST_SKIP() << "gfortran not found";
  Sandbox s("les_couette_user");
  const std::string code =
      "[VF nut]\n"
      "  subroutine nut(code, i, r1, r2, out1, out2)\n"
      "    integer :: code, i\n"
      "    real(4) :: r1, r2, out1, out2\n"
      "    out1 = 0\n"
      "    out2 = 0\n"
      "    if (code == 5) out2 = 3.0e-5\n"
      "  end subroutine nut\n";
  s.file("couette.k",
         lestest::couetteK("int(TurbModel)\nTurbModel = 10\nTKEFun = Virt(nut)\n",
                           "PF, UGX, UGY, UGZ", "", "L(\"KRS.OUTCELL\") = T\n", kNT, code));
  fs::create_directories(s.work() / "exezz");
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    Lines cb{"couette.k", "-nologo"};
    if (ranks > 0) cb.push_back("-p:" + std::to_string(ranks));
    ASSERT_EQ(s.run(kCasebuild, cb).status, 2);
    const Ran lib = s.run(kKvuserlib, {"couette.kid"});
    ASSERT_EQ(lib.status, 0) << joined(lib.out);
    const Ran r =
        s.run(kHydrocore, ranks > 0 ? Lines{"couette.kid", "-p:"} : Lines{"couette.kid"}, ranks);
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const std::vector<std::vector<float>> v = readKrs(s.work() / "couette1.krs", true).vars;
    fs::remove(s.work() / "couette1.krs");
    ASSERT_EQ(v.size(), 5u);
    for (const float nut : v[4]) ASSERT_EQ(nut, 3e-5f);
  }
}

}  // namespace
