// Fully developed laminar flow through a section one CV thick along Z, compiled by casebuild and
// solved in this process: a half channel from a symmetry plane to a wall, and a full-circle pipe
// with its first radial node on the axis. UGZ is driven to a target mass flow rate (DEV_MODE 1)
// by the rescaling model, by Newton and by DBS; the friction factor times the Reynolds number
// and the peak-to-mean velocity ratio (from the profile file) are compared with the published
// values. With DEV_TG_MODE 2 and a heat flux on the wall the periodic temperature gives the
// Nusselt number of the constant-heat-flux duct.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/stkDev.h"
#include "core/equation/stkFinish.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkGrid.h"
#include "core/run/acMain.h"
#include "core/runtests/ductcase.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// Rows of the reference table used here, as given (source line first):
// # Fully developed laminar flow (Shah & London 1978): Darcy friction factor times Re
// (hydraulic diameter), Nusselt numbers for constant wall temperature (T) and constant wall heat
// flux (H).
// geometry,fRe,Nu_T,Nu_H,umax_over_umean
// circular_pipe,64,3.657,4.364,2.0
// parallel_plates,96,7.541,8.235,1.5
struct Reference {
  double fRe, NuH, peak;
};
constexpr Reference kPipe{64, 4.364, 2.0};
constexpr Reference kPlates{96, 8.235, 1.5};

using duct::kCond;
using duct::kFlux;
using duct::kNu;
using duct::kRate;
using duct::kRho;

// The plates or the pipe under the mass-rate model `model`, with the wall heat flux when heat
// is on.
std::string ductCase(bool pipe, const std::string& model, bool heat) {
  duct::Section s;
  s.shape = pipe ? duct::Shape::Pipe : duct::Shape::Plates;
  s.model = model;
  s.tgMode = heat ? 2 : 0;
  return duct::caseText(s);
}

// The square duct of side H (Cartesian, 20 x 20 CVs, walls on all four sides) driven by the
// given gradient DEV_DPDZ = 8 (DEV_MODE 2).
std::string squareCase() {
  duct::Section s;
  s.shape = duct::Shape::Square;
  s.devMode = 2;
  return duct::caseText(s);
}

// The solved section: the case compiled and started in this process, UGZ (then TG) solved
// sweep after sweep as the steady loop would.
struct Duct {
  Sandbox box;
  hc::HcContext c;
  bool pipe;
  Duct(const std::string& name, bool pipe_, const std::string& model, bool heat)
      : Duct(name, pipe_, ductCase(pipe_, model, heat)) {}
  Duct(const std::string& name, bool pipe_, const std::string& kfile) : box(name), pipe(pipe_) {
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    box.file("duct.k", kfile);
    EXPECT_EQ(box.run(kCasebuild, {"duct.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    c.args = {"duct.kid"};
    hc::acSolverInit(c);
    hc::acCalcFlowProp(c);
    for (float& v : c.marr.s.Porous.span()) v = 1.0f;
  }
  void solve(std::int32_t iphi, int sweeps) {
    for (int k = 1; k <= sweeps; ++k) {
      c.loop.iSweep = k;
      hc::acSolvePHI(c, iphi);
    }
  }
  // Σ over the flow CVs of the plane of w·areal, and of areal.
  void plane(double& rate, double& area) {
    const hc::StkGridState& s = c.stk;
    const hc::StkArray3<double> w = c.views.F8.column(c.cas.PhiIdx.IUGZ);
    rate = area = 0;
    for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        if ((s.mapcv(ix, iy, 1) & hc::kMapFlow) == 0) continue;
        rate += kRho * w(ix, iy, 1) * std::abs(s.areal(ix, iy, 1));
        area += std::abs(s.areal(ix, iy, 1));
      }
  }
  // The hydraulic diameter: 2R of the pipe, 4H of the half channel.
  double diameter() const { return (pipe ? 2.0 : 4.0) * c.stk.g.x(c.stk.g.NX); }
  // f·Re of the gradient in force and the mean velocity of the field.
  double fRe() {
    double rate = 0, area = 0;
    plane(rate, area);
    const double U = rate / area / kRho, D = diameter();
    const double f = std::abs(c.cas.Src.DevDPDZCur) * D / (0.5 * kRho * U * U);
    return f * kRho * U * D / (kRho * kNu);
  }
};

// The rescaling model: the friction factor of the drive times Re, and the peak-to-mean ratio
// of the profile file.
TEST(DuctRun, RescalingGivesFrictionFactorAndPeak) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "plates");
    const Reference& ref = pipe ? kPipe : kPlates;
    Duct d(pipe ? "pipe_default" : "plates_default", pipe, "Default", false);
    d.solve(d.c.cas.PhiIdx.IUGZ, 3);
    double rate = 0, area = 0;
    d.plane(rate, area);
    EXPECT_NEAR(rate, kRate, 1e-5 * kRate);
    const double U = rate / area / kRho;
    const double Re = kRho * U * d.diameter() / (kRho * kNu);
    EXPECT_NEAR(d.c.stkDev.DevKsi * Re, ref.fRe, 0.01 * ref.fRe);
    EXPECT_NEAR(d.fRe(), ref.fRe, 0.01 * ref.fRe);
    // The run loops report the drive's rate and friction factor.
    hc::stkPeriodicDrive(d.c, 0);
    EXPECT_NEAR(d.c.loop.DEV_FLOWRATE, kRate, 1e-5 * kRate);
    EXPECT_EQ(d.c.loop.KSI, d.c.stkDev.DevKsi);
    // The profile file: the largest axial velocity against the mean.
    hctest::InFolder here(d.box.work());
    d.c.main.CaseBase = "duct";
    hc::stkFinishResults(d.c);
    const Lines ugz = readlines(d.box.work() / "duct_ugz.dat");
    ASSERT_GT(ugz.size(), 3u);
    double peak = 0;
    if (pipe) {  // two-dimensional: the values follow the two coordinate lists
      const int NX = d.c.stk.g.NX, NY = d.c.stk.g.NY;
      std::vector<double> v;
      for (const std::string& l : ugz) {
        std::istringstream in(l);
        for (double x = 0; in >> x;) v.push_back(x);
      }
      ASSERT_EQ(v.size(), 2u + NX + NY + std::size_t(NX) * NY);
      peak = *std::max_element(v.end() - NX * NY, v.end());
    } else {
      for (std::size_t k = 1; k < ugz.size(); ++k) {
        std::istringstream in(ugz[k]);
        double x = 0, u = 0;
        in >> x >> u;
        peak = std::max(peak, u);
      }
    }
    EXPECT_NEAR(peak / U, ref.peak, 0.01 * ref.peak);
  }
}

// Newton and DBS adjust the gradient every sweep until the rate is the target; the gradient
// then gives f·Re.
TEST(DuctRun, NewtonAndDBSHoldTheRate) {
  for (const bool pipe : {true, false})
    for (const char* model : {"Newton", "DBS"}) {
      SCOPED_TRACE(std::string(pipe ? "pipe " : "plates ") + model);
      const Reference& ref = pipe ? kPipe : kPlates;
      Duct d(std::string(pipe ? "pipe_" : "plates_") + model, pipe, model, false);
      d.solve(d.c.cas.PhiIdx.IUGZ, 12);
      double rate = 0, area = 0;
      d.plane(rate, area);
      EXPECT_NEAR(rate, kRate, 0.005 * kRate);
      EXPECT_NEAR(d.fRe(), ref.fRe, 0.01 * ref.fRe);
      EXPECT_EQ(d.c.stkDev.DevKsi, 0.0f);
    }
}

// The square duct under a given gradient: the mean velocity gives f·Re of the published
// value (the hydraulic diameter is the side), and the section's profile file is the table of
// the whole square.
TEST(DuctRun, SquareDuctUnderAGivenGradient) {
  // square_duct,56.91,2.976,3.608,2.096
  constexpr double kSquare = 56.91;
  Duct d("square", false, squareCase());
  d.solve(d.c.cas.PhiIdx.IUGZ, 3);
  double rate = 0, area = 0;
  d.plane(rate, area);
  const double U = rate / area / kRho, D = d.c.stk.g.x(d.c.stk.g.NX);
  const double fRe = 2.0 * 8.0 * D * D / (kRho * kNu * U);
  EXPECT_NEAR(fRe, kSquare, 0.02 * kSquare);
  hctest::InFolder here(d.box.work());
  d.c.main.CaseBase = "duct";
  hc::stkFinishResults(d.c);
  const Lines ugz = readlines(d.box.work() / "duct_ugz.dat");
  ASSERT_FALSE(ugz.empty());
  EXPECT_EQ(ugz[0], "        22        22");
  EXPECT_EQ(ugz.size(), 1u + 4 + 4 + (22 * 22 + 5) / 6);
}

// The constant-heat-flux duct: Nu = q·D/(k·(T(Wall) − T(Bulk))) of the periodic temperature.
TEST(DuctRun, PeriodicTemperatureGivesTheNusseltNumber) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "plates");
    const Reference& ref = pipe ? kPipe : kPlates;
    Duct d(pipe ? "pipe_heat" : "plates_heat", pipe, "Default", true);
    d.solve(d.c.cas.PhiIdx.IUGZ, 3);
    d.solve(d.c.cas.PhiIdx.ITG, 3);
    const hc::AcIntSources& s = d.c.cas.Src;
    EXPECT_NEAR(s.DEV_QWALL, kFlux, 1e-5 * kFlux);
    EXPECT_NEAR(s.DEV_TBULK, 0.0, 1e-6);
    const double Nu = s.DEV_QWALL * d.diameter() / (kCond * (s.DEV_TWALL - s.DEV_TBULK));
    EXPECT_NEAR(Nu, ref.NuH, 0.01 * ref.NuH);
  }
}

}  // namespace
