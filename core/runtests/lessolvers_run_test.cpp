// The Re 100 lid-driven cavity (16 x 16 CVs) with its pressure correction PF solved by each
// linear solver in turn, compiled by casebuild and run by hydrocore serially or on several
// processes: each run converges (the loop's verdict before the sweep limit) to the centreline
// velocities of the run with KIVA on as many processes, within 1e-5 of the lid speed. The
// velocities are read from the results files cavity0.krs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "casefile/krs.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

constexpr int kCells = 16;
constexpr int kLimit = 2000;
constexpr double kLidSpeed = 0.001;  // Ulid of the example

// The Krylov solvers stop at SPKT.TOL as an absolute residual (1e-8 by default). The cavity's
// pressure-correction residuals fall below that long before the loop meets its tolerance, and
// then a solve makes no correction at all: the loop stalls. A tighter SPKT.TOL lets every
// solve work.
const char* const kSpktTol = "R(\"SPKT.TOL\") = 1.0E-14";
const char* const kPFMG = "C(\"HYPRE.Solver\") = \"PFMG\"";

struct Row {
  const char* solver;  // LESSolver of PF
  int ranks;           // 0: a serial run
  const char* special = "";
};

const Row kRows[] = {
    {"KIVA_ILU", 0},
    {"KIVA_ILU", 2},
    {"SPKT.GMRES", 0, kSpktTol},
    {"SPKT.BCGSTAB", 0, kSpktTol},
    {"SPKT.FGMRES", 0, kSpktTol},
    {"SPKT.CG", 0, kSpktTol},
    {"HYPRE", 4, kPFMG},
    {"HYPRE", 1},  // SMG, the structured default
    {"HYPRE", 2},
    {"ATDMA", 0},
    {"SIP_PHO", 0},
    {"P.SIPSOL", 0},
    {"P.CGS", 0},
};

// The row as test output shows it.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.solver;
  if (row.ranks > 0) *os << " on " << row.ranks << " processes";
}

// The velocities of a results file: UGX and UGY (variables 2 and 3), NX x NY values each,
// boundary CVs included, X fastest.
struct Velocities {
  int nx = 0, ny = 0;
  std::vector<float> u, v;
};

Velocities readVelocities(const fs::path& file) {
  Velocities r;
  const Krs k = readKrs(file);
  EXPECT_EQ(k.h.Head.NoPHI, 3) << file;
  if (k.vars.size() != 3) return r;
  r.nx = k.h.Head.NX;
  r.ny = k.h.Head.NY;
  r.u = k.vars[1];
  r.v = k.vars[2];
  return r;
}

// The example cavity with PF on `solver` and the special data lines `special`, compiled in the
// sandbox, run on `ranks` processes; true when the loop converged before the sweep limit.
::testing::AssertionResult runCavity(Sandbox& s, const std::string& solver, int ranks,
                                     const std::string& special) {
  std::string text;
  for (std::string l : exampleCavity(kCells, kLimit)) {
    if (l.rfind("Eps = ", 0) == 0) l = "Eps = 1.0E-7";
    text += l + "\n";
    if (l == "[Special Data]" && !special.empty()) text += special + "\n";
    if (l == "Used(PF, UGX, UGY)") text += "LESSolver(\"PF\") = \"" + solver + "\"\n";
  }
  s.file("cavity.k", text);
  if (const int st = s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status; st != 2)
    return ::testing::AssertionFailure() << "casebuild status " << st;
  const Ran r =
      s.run(kHydrocore, ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"}, ranks);
  if (r.status != 0) return ::testing::AssertionFailure() << "hydrocore status " << r.status;
  if (!ranToEnd(r.out)) return ranToEnd(r.out);
  // The verdict of a converged loop with its sweep count.
  const std::regex verdict(R"( Solver :-\) C71 +(\d+))");
  for (const std::string& l : readlines(s.work() / "cavity.lst")) {
    std::smatch m;
    if (std::regex_match(l, m, verdict)) {
      if (std::stoi(m[1]) < kLimit) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "not converged: " << l;
    }
  }
  return ::testing::AssertionFailure() << "no verdict of a converged loop";
}

class LesCavity : public ::testing::TestWithParam<Row> {};

TEST_P(LesCavity, ConvergesToTheCentrelinesOfKiva) {
  const Row& row = GetParam();
  // The reference: KIVA on as many processes (a parallel run's answer differs from the serial
  // one by more than the tolerance here).
  Sandbox ref("les_cavity_kiva");
  ASSERT_TRUE(runCavity(ref, "KIVA", row.ranks, ""));
  const Velocities want = readVelocities(ref.work() / "cavity0.krs");
  ASSERT_EQ(want.nx, kCells + 2);
  ASSERT_EQ(want.ny, kCells + 2);

  Sandbox s(std::string("les_cavity_") + row.solver + "_" + std::to_string(row.ranks));
  ASSERT_TRUE(runCavity(s, row.solver, row.ranks, row.special));
  const Velocities got = readVelocities(s.work() / "cavity0.krs");
  ASSERT_EQ(got.u.size(), want.u.size());
  ASSERT_EQ(got.v.size(), want.v.size());
  // The columns of CVs either side of x = L/2 and the rows either side of y = L/2.
  const int nx = want.nx, ny = want.ny;
  const auto at = [nx](int i, int j) { return static_cast<std::size_t>(i + nx * j); };
  double worst = 0;
  for (const int c : {nx / 2 - 1, nx / 2})
    for (int k = 0; k < ny; ++k)
      for (const std::size_t p : {at(c, k), at(k, c)}) {
        worst = std::max(worst, std::abs(static_cast<double>(got.u[p]) - want.u[p]));
        worst = std::max(worst, std::abs(static_cast<double>(got.v[p]) - want.v[p]));
      }
  EXPECT_LE(worst, 1e-5 * kLidSpeed);
  // The flow is there: the centreline u reaches back against the lid.
  float umin = 0;
  for (int j = 0; j < ny; ++j) umin = std::min(umin, got.u[at(nx / 2, j)]);
  EXPECT_LT(umin, -0.1 * kLidSpeed);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::string n;
  for (const char c : std::string(info.param.solver)) n += std::isalnum(c) ? c : '_';
  return info.param.ranks > 0 ? n + "_" + std::to_string(info.param.ranks) + "ranks" : n;
}

INSTANTIATE_TEST_SUITE_P(Rows, LesCavity, ::testing::ValuesIn(kRows), rowName);

}  // namespace
