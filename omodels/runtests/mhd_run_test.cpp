// Hartmann flow through the programs: a conducting fluid between two insulating walls 2a apart,
// developed along the flow (one CV along Z, driven by a given pressure gradient G), under a
// uniform induction B normal to the walls. With Ha = B·a·√(σ/μ) the profile is
//   u(y)/u_c = (cosh Ha − cosh(Ha·y/a)) / (cosh Ha − 1),  u_c = G/(σB²)·(1 − 1/cosh Ha),
// y from the mid-plane, and the mean velocity G/(σB²)·(1 − tanh(Ha)/Ha). The cell-wise force
// runs with one CV across the span, the balanced one with a periodic span; 4 processes give the
// serial flow rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acIO.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "omodels/omMHD.h"
#include "omodels/omModels.h"

namespace {

using namespace runtest;

// Half-width a, σ = μ = ρ = 1, Ha = 10: B = Ha/a; the span and the flow step 0.1 deep.
constexpr double ka = 0.5, kHa = 10, kB = kHa / ka, kG = 400, kDepth = 0.1;

struct Hartmann {
  bool octree = false;
  bool balanced = true;
  int span = 1;  // CVs across the span (periodic when above 1)
  std::string parall = "TypeSplit = 1\n";
  std::string special;  // further [Special Data] lines
  double phie0 = 0;     // the initial potential
};

std::string hartmannK(const Hartmann& h) {
  std::ostringstream k;
  k.precision(9);
  const bool cyclicSpan = h.span > 1;
  k << "!$CODE_UTF8\n[Description]\nHartmann flow.\n[Macro Variables]\nmacro(H)\nH = " << 2 * ka
    << "\n[Main]\nVariantTitle = \"Hartmann\"\nPrefixResFiles = hart\n"
    << (h.octree ? "WayOfSolve = 2\nTypeMesh = 3\nIsCycleBCZ = T\n"
                 : "WayOfSolve = 1\nTypeMesh = 1\n")
    << (cyclicSpan ? "IsCycleBCY = T\n" : "") << "IsSteady = T\n"
    << "[Special Data]\nI(\"StepDPDZ\") = 1\nL(\"CreateDevVel\") = T\n"
    << "L(\"MHD.IsBalanceSRC\") = " << (h.balanced ? "T" : "F") << "\n"
    << (h.octree ? "R(\"CorrEpsStopLES\") = 1.0E-4\n" : "") << h.special
    << "[PHI Variables]\nUsed(PF, UGX, UGY, UGZ, PHIE)\nSolved(\"PF\") = F\n"
       "Solved(\"UGX\") = F\nSolved(\"UGY\") = F\n"
       "LConv(\"PHIE\") = F\nTypeDiff(\"PHIE\") = 3\nNamDiff(\"PHIE\") = \"ESigma\"\n"
       "Init(\"UGZ\") = 0\nInit(\"PHIE\") = "
    << h.phie0
    << "\n"
       "Relax(\"UGZ\") = 0.9\nMaxIter(\"UGZ\") = 200\nMaxIter(\"PHIE\") = 200\n"
       "[Solver]\nMaxSweep = 2000\nEps = 1.0E-7\n"
    << "[XR Grid]\nZone(1) = H, 160, 1, 1\n"
    << "[YFI Grid]\nZone(1) = " << kDepth << ", " << h.span << ", 1, 1\n"
    << "[ZZ Grid]\nZone(1) = " << kDepth << ", " << (h.octree ? 2 : 1) << ", 1, 1\n"
    << (h.octree ? "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" : "")
    << "[Control]\n[Properties]\n"
       "PROP(\"Water.Dens\") = 1\nPROP(\"Water.Visc\") = 1\nPROP(\"Water.ESigma\") = 1\n"
       "[Patches]\nBox = Domain(10, Water)\nWall = PATCH(Wall, 3, H, 0, 0, 0, "
    << kDepth << ", " << kDepth << ")\nLow = PATCH(Low, 3, 0, 0, 0, 0, " << kDepth << ", " << kDepth
    << ")\n[Boundary Conditions]\n[Sources]\n[Parall]\n"
    << h.parall
    << "[User Data]\n[Internal Sources]\nint(DEV_MODE, DEV_TG_MODE)\nreal(DEV_DPDZ)\n"
       "variant(BCX)\nDEV_MODE = 2\nDEV_DPDZ = "
    << kG << "\nDEV_TG_MODE = 0\nBCX = " << kB
    << "\n[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n"
       "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[User Fortran Variables]\n"
       "[User Fortran Subroutines]\n";
  return k.str();
}

Ran runHartmann(Sandbox& box, const Hartmann& h, int ranks = 0) {
  box.file("hart.k", hartmannK(h));
  Lines build{"hart.k", "-nologo", "-nogenf90"};
  if (h.octree && ranks > 0) build.push_back("-p:" + std::to_string(ranks));
  EXPECT_EQ(box.run(kCasebuild, build).status, 2);
  return box.run(kHydrocore, ranks > 0 ? Lines{"hart.kid", "-p:"} : Lines{"hart.kid"}, ranks);
}

// The profile file of UGZ across the channel (serial runs): after the counts n (and m), n lines
// of coordinate and value, or, with a span of m > 1, the n coordinates, the m span coordinates and
// the n·m values, the first index fastest; the span's first inner row is taken.
std::vector<std::pair<double, double>> profile(const fs::path& file) {
  const Lines l = readlines(file);
  std::vector<std::pair<double, double>> p;
  if (l.empty()) return p;
  std::istringstream head(l[0]);
  std::size_t n = 0, m = 1;
  head >> n >> m;
  std::vector<double> all;
  for (std::size_t i = 1; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    for (double v = 0; in >> v;) all.push_back(v);
  }
  if (m <= 1) {
    for (std::size_t i = 0; i + 1 < all.size(); i += 2) p.emplace_back(all[i], all[i + 1]);
    return p;
  }
  if (all.size() < n + m + n * m) return p;
  for (std::size_t i = 0; i < n; ++i) p.emplace_back(all[i], all[n + m + n + i]);
  return p;
}

double hartmannShape(double y) {
  return (std::cosh(kHa) - std::cosh(kHa * (y - ka) / ka)) / (std::cosh(kHa) - 1);
}

// The profile (of a serial run) within 1 % of the centre velocity at every CV and the flow rate
// within 1 % of the mean velocity's; returns the rate.
double expectHartmann(const Sandbox& box, const Ran& r, const std::string& what,
                      bool serial = true) {
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_GT(convergedAt(box, "hart.lst"), 0) << what;
  const double U0 = kG / (kB * kB);
  const double uc = U0 * (1 - 1 / std::cosh(kHa));
  const auto u =
      serial ? profile(box.work() / "hart_ugz.dat") : std::vector<std::pair<double, double>>{};
  EXPECT_TRUE(!serial || u.size() >= 160u) << what;
  for (const auto& [y, v] : u) {
    if (y <= 0 || y >= 2 * ka) continue;
    EXPECT_NEAR(v / uc, hartmannShape(y), 0.01) << what << " y " << y;
  }
  const Lines lst = readlines(box.work() / "hart.lst");
  const double rate = listed(lst, " FlowRate=");
  const double mean = U0 * (1 - std::tanh(kHa) / kHa);
  EXPECT_NEAR(rate / (2 * ka * kDepth), mean, 0.01 * mean) << what;
  return rate;
}

TEST(MHDHartmann, StructuredCellWiseForceWithOneSpanCV) {
  Sandbox box("mhd_hartmann_cellwise");
  Hartmann h;
  h.balanced = false;
  expectHartmann(box, runHartmann(box, h), "cell-wise");
}

TEST(MHDHartmann, StructuredBalancedForceWithAPeriodicSpanOnOneAndFourProcesses) {
  Sandbox serial("mhd_hartmann_balanced"), split("mhd_hartmann_balanced_np4");
  Hartmann h;
  h.span = 2;
  const double q = expectHartmann(serial, runHartmann(serial, h), "balanced");
  h.parall = "TypeSplit = 2\nNoSubDomX = 4\n";
  const double q4 = expectHartmann(split, runHartmann(split, h, 4), "balanced, 4 processes", false);
  EXPECT_NEAR(q4, q, 1e-6 * q);
}

}  // namespace

namespace {

// The octree run: the flow rate of the programs on 1 and 4 processes; the profile from the
// cells of the same case solved in this process, where the potential, started at 5 and solved
// last, is held at 0 in the pressure reference cell (IsStrongZeroPHIE).
TEST(MHDHartmann, OctreeBalancedForceOnOneAndFourProcesses) {
  Sandbox serial("mhd_hartmann_octree"), split("mhd_hartmann_octree_np4");
  Hartmann h;
  h.octree = true;
  h.span = 2;
  h.special = "L(\"IsStrongZeroPHIE\") = T\n";
  h.phie0 = 5;
  const double q = expectHartmann(serial, runHartmann(serial, h), "octree", false);
  const double q4 = expectHartmann(split, runHartmann(split, h, 4), "octree, 4 processes", false);
  EXPECT_NEAR(q4, q, 1e-6 * q);

  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  hc::HcContext c;
  c.models.folders = {hc::registerOtherModels};
  {
    hctest::InFolder here(serial.work());
    c.args = {"hart.kid"};
    testing::internal::CaptureStdout();
    hc::acSolverInit(c);
    hc::acRunTakeSettings(c);
    hc::acRunCase(c);
    testing::internal::GetCapturedStdout();
  }
  const hc::UskGrid& g = c.ugrid.grid;
  const double uc = kG / (kB * kB) * (1 - 1 / std::cosh(kHa));
  ASSERT_GE(g.IsCVL, 640);
  const hc::i32 ref = c.solver.Set.IDCVpfZERO, iphie = hc::acFindPhi(c.cas, c.tools.os, "PHIE");
  ASSERT_GT(ref, 0);
  EXPECT_NEAR(c.fields.usF8(ref, iphie), 0.0, 1e-12);
  for (hc::i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const double y = g.cells(cell).Centre[0];
    EXPECT_NEAR(c.fields.usF8(cell, c.cas.PhiIdx.IUGZ) / uc, hartmannShape(y), 0.01)
        << "cell " << cell << " x " << y;
  }
}

}  // namespace

namespace {

// Starts the compiled case of the sandbox in this process (the models registered) and returns
// the MHD model.
hc::OmMHDModel* startHere(hc::HcContext& c, const Sandbox& s, const std::string& kid) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  c.models.folders = {hc::registerOtherModels};
  hctest::InFolder here(s.work());
  c.args = {kid};
  testing::internal::CaptureStdout();
  hc::acSolverInit(c);
  testing::internal::GetCapturedStdout();
  for (const auto& m : c.models.models)
    if (auto* p = dynamic_cast<hc::OmMHDModel*>(m.get())) return p;
  return nullptr;
}

// The box of the field tests compiled in the sandbox: 4 × 3 CVs across X and Y and along Z 3
// (structured, walls at both ends of X) or 2 (octree, periodic; the ends of X plain boundary
// surfaces, as the faces of a wall, flag 0x1000, carry no u × B); σ 3, B (0.5, −1, 2); the
// user variables iJX ... and iBX ...
void compileBox(const Sandbox& s, bool octree) {
  Hartmann h;
  h.octree = octree;
  std::string k = hartmannK(h);
  const auto swap = [&](const std::string& from, const std::string& to) {
    const std::size_t at = k.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    k.replace(at, from.size(), to);
  };
  swap("Zone(1) = H, 160, 1, 1", "Zone(1) = H, 4, 1, 1");
  swap("[YFI Grid]\nZone(1) = 0.1, 1, 1, 1", "[YFI Grid]\nZone(1) = 0.6, 3, 1, 1");
  if (!octree) swap("[ZZ Grid]\nZone(1) = 0.1, 1, 1, 1", "[ZZ Grid]\nZone(1) = 0.3, 3, 1, 1");
  swap("BCX = 20", "variant(BCY, BCZ)\nBCX = 0.5\nBCY = -1\nBCZ = 2");
  swap("PROP(\"Water.ESigma\") = 1", "PROP(\"Water.ESigma\") = 3");
  swap("[User Variables]\n", "[User Variables]\nUsed(iJX, iJY, iJZ, iBX, iBY, iBZ)\n");
  if (octree) {
    swap("PATCH(Wall, 3,", "PATCH(Wall, 4,");
    swap("PATCH(Low, 3,", "PATCH(Low, 4,");
  }
  s.file("box.k", k);
  ASSERT_EQ(s.run(kCasebuild, {"box.k", "-nologo", "-nogenf90"}).status, 2);
}

// A box of 4 × 3 × 3 CVs with walls all round: a linear PHIE (the boundary nodes continuing it)
// and a uniform velocity give the uniform current σ(E + u × B) in every CV, the CVs at the
// boundary included; "iJX" ... and "iBX" ... receive J and B.
TEST(MHDStructuredFields, AUniformCurrentIsReproducedInEveryCV) {
  Sandbox s("mhd_uniform_current");
  compileBox(s, false);
  hc::HcContext c;
  hc::OmMHDModel* m = startHere(c, s, "hart.kid");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->state.IsMHD);
  const hc::StkGridState& g = c.stk;
  const std::array<double, 3> grad{0.7, -0.4, 1.3}, u{0.2, -0.6, 0.9};
  const std::array<float, 3> B{0.5f, -1.0f, 2.0f};
  double* phi = c.views.F8.column(m->state.iPHIE).data;
  for (hc::i32 iz = g.R[2].IDF; iz <= g.R[2].IDL; ++iz)
    for (hc::i32 iy = g.R[1].IDF; iy <= g.R[1].IDL; ++iy)
      for (hc::i32 ix = g.R[0].IDF; ix <= g.R[0].IDL; ++ix) {
        const hc::Idx p = g.held(ix, iy, iz);
        phi[p] = grad[0] * g.g.x(ix) + grad[1] * g.g.y(iy) + grad[2] * g.g.z(iz);
        for (std::size_t d = 0; d < 3; ++d) c.views.F8.column(m->state.UG[d]).data[p] = u[d];
      }
  hc::mdCalcE(c, m->state);
  hc::mdCalcJ(c, m->state);
  const std::array<double, 3> uxb = hc::mdCross(u, B);
  const std::array<hc::i32, 3> iJ{hc::acFindUserVar(c.cas, c.tools.os, "iJX"),
                                  hc::acFindUserVar(c.cas, c.tools.os, "iJY"),
                                  hc::acFindUserVar(c.cas, c.tools.os, "iJZ")};
  const std::array<hc::i32, 3> iB{hc::acFindUserVar(c.cas, c.tools.os, "iBX"),
                                  hc::acFindUserVar(c.cas, c.tools.os, "iBY"),
                                  hc::acFindUserVar(c.cas, c.tools.os, "iBZ")};
  int cvs = 0;
  for (hc::i32 iz = g.R[2].ISF; iz <= g.R[2].ISL; ++iz)
    for (hc::i32 iy = g.R[1].ISF; iy <= g.R[1].ISL; ++iy)
      for (hc::i32 ix = g.R[0].ISF; ix <= g.R[0].ISL; ++ix, ++cvs) {
        const std::size_t p = static_cast<std::size_t>(g.held(ix, iy, iz));
        for (std::size_t d = 0; d < 3; ++d) {
          const double want = 3 * (-grad[d] + uxb[d]);
          EXPECT_NEAR(m->state.E[d][p], -grad[d], 1e-5) << ix << iy << iz << " " << d;
          EXPECT_NEAR(m->state.J[d][p], want, 1e-5 * 10) << ix << iy << iz << " " << d;
          EXPECT_NEAR(c.views.F4.column(iJ[d]).data[p], want, 1e-4) << d;
          EXPECT_EQ(c.views.F4.column(iB[d]).data[p], B[d]) << d;
        }
      }
  EXPECT_EQ(cvs, 36);
}

}  // namespace

namespace {

// The same on the octree (4 × 3 × 2 cells, periodic along Z, the potential constant along Z): the
// cell gradients exact and the boundary values of PHIE continuing it, J = σ(E + u × B) in every
// cell, the cells at the boundary included.
TEST(MHDOctreeFields, AUniformCurrentIsReproducedInEveryCell) {
  Sandbox s("mhd_uniform_current_octree");
  compileBox(s, true);
  hc::HcContext c;
  hc::OmMHDModel* m = startHere(c, s, "hart.kid");
  ASSERT_NE(m, nullptr);
  hc::OmMHDState& st = m->state;
  const hc::UskGrid& g = c.ugrid.grid;
  const std::array<double, 3> grad{0.7, -0.4, 0}, u{0.2, -0.6, 0.9};
  const std::array<float, 3> B{0.5f, -1.0f, 2.0f};
  const auto linear = [&](const hc::UskVec3& x) { return grad[0] * x[0] + grad[1] * x[1]; };
  for (hc::i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    c.fields.usF8(cell, st.iPHIE) = linear(g.cells(cell).Centre);
    for (std::size_t d = 0; d < 3; ++d) {
      c.fields.usF8(cell, st.UG[d]) = u[d];
      for (int j = 1; j <= 3; ++j) {
        c.fields.clgrad(j, cell, st.UG[d]) = 0;
        c.fields.clgrad(j, cell, st.iPHIE) = grad[static_cast<std::size_t>(j - 1)];
      }
    }
  }
  for (hc::i32 b = 1; b <= g.IFBS_L; ++b) c.fields.usFBV(b, st.iPHIE) = linear(g.facebs(b).Centre);
  hc::usmdCalcE(c, st);
  hc::usmdCalcJ(c, st);
  const std::array<double, 3> uxb = hc::mdCross(u, B);
  ASSERT_EQ(g.IsCVL - g.IsCVF + 1, 24);
  for (hc::i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const std::size_t p = static_cast<std::size_t>(cell - g.IpCVF);
    for (std::size_t d = 0; d < 3; ++d) {
      const double want = 3 * (-grad[d] + uxb[d]);
      EXPECT_NEAR(st.E[d][p], -grad[d], 1e-12) << cell << " " << d;
      EXPECT_NEAR(st.J[d][p], want, 1e-5 * 10) << cell << " " << d;
    }
  }
}

}  // namespace
