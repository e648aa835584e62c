// A composite slab on the unstructured grid, compiled by casebuild and run by the run loop
// (uskheat_solve, serially and on 2 processes): a bar of 10 x 2 x 1 base cells of 0.1, gas at
// rest (conductivity 1) from 0 to 1/2 beside a solid (conductivity 4 along the slab, 1 across it)
// up to 1, the outer ends held at fixed temperatures, each part with a band of cells refined one
// level. The steady temperature is piecewise linear, one heat flux (T_hot − T_cold)/(L₁/k₁ + L₂/k₂)
// through the two resistances in series, and the finite-volume solution holds it at every cell
// centre; the contact faces keep the series interface temperature. Both ways of joining the gas and
// the structure reach it: the exchange between two solves and the one coupled system (KIVA, or
// hypre for TG alone with TS's solver another). Along Y the solid's conductivity across the
// contact face is its Y one on both ways.
//
// Couette flow between a wall at rest and a moving one, both at T_w, heated by its viscous
// dissipation (IsSrcTG_NU): the parabola of a uniform source on a uniform octree, within 1 %
// of its rise with a band of refined cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/uskGrad.h"
#include "core/run/acMain.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

constexpr int kCells = 10;  // base cells along the slab, of width 1/10
constexpr double kGasCond = 1.0, kSolidCond = 4.0, kHot = 100.0, kCold = 20.0;
constexpr double kInterface = 0.5;

enum class Join { Exchange, Kiva, HypreTG };

struct Slab {
  int axis;  // 0 X, 1 Y
  Join join;
  int ranks;
  std::string name() const {
    const char* j = join == Join::Exchange ? "exchange" : join == Join::Kiva ? "KIVA" : "HYPRE";
    return std::string("axis ") + std::to_string(axis) + ", " + j + ", ranks " +
           std::to_string(ranks);
  }
};

std::string num(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// The cross-section: 2 base cells of 0.1 along X or Y, 1 along Z.
double crossWidth(int d) {
  return d == 2 ? 0.1 : 0.2;
}

// The K-file of the slab along its axis.
std::string slabCase(const Slab& s) {
  // A patch from `from` of length `len` along the axis, over the whole cross-section.
  const auto box = [&](const std::string& name, int type, double from, double len,
                       const std::string& mat = "") {
    std::string lo[3], size[3];
    for (int d = 0; d < 3; ++d) {
      lo[d] = d == s.axis ? num(from) : "0";
      size[d] = d == s.axis ? num(len) : num(crossWidth(d));
    }
    return name + " = PATCH(" + name + ", " + std::to_string(type) + ", " + lo[0] + ", " + lo[1] +
           ", " + lo[2] + ", " + size[0] + ", " + size[1] + ", " + size[2] +
           (mat.empty() ? "" : ", " + mat) + ")\n";
  };
  const auto zone = [&](int d) {
    return d == s.axis
               ? "Zone(1) = 1, " + std::to_string(kCells) + ", 1, 1\n"
               : "Zone(1) = " + num(crossWidth(d)) + ", " + (d == 2 ? "1" : "2") + ", 1, 1\n";
  };
  const auto cond = [&](int d) { return num(d == s.axis ? kSolidCond : 1.0); };
  const bool coupled = s.join != Join::Exchange;
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Gas at rest beside a solid slab on the unstructured grid.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Slab\"\n"
         "PrefixResFiles = slab\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n" +
         std::string(coupled ? "" : "L(\"IsCoupledSolveTGS\") = F\n") +
         "I(\"MINLEVEL.FineG\") = 1\n"
         "I(\"MINLEVEL.FineS\") = 1\n"
         "[PHI Variables]\n"
         "Used(TG, TS)\n"
         "LConv(\"TG\") = F\n"
         "TypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n"
         "NamDiffX(\"TS\") = \"CondX\"\n"
         "NamDiffY(\"TS\") = \"CondY\"\n"
         "NamDiffZ(\"TS\") = \"CondZ\"\n" +
         std::string(s.join == Join::HypreTG ? "LESSolver(\"TG\") = \"HYPRE\"\n" : "") +
         "Init(\"TG\") = 50\n"
         "Init(\"TS\") = 50\n"
         "MaxIter(\"TG\") = 2000\n"
         "Eps(\"TG\") = 1.0E-13\n"
         "MaxIter(\"TS\") = 2000\n"
         "Eps(\"TS\") = 1.0E-13\n"
         "[Solver]\n"
         "MaxSweep = " +
         std::string(coupled ? "5" : "400") +
         "\n"
         "Eps = 1.0E-12\n"
         "[XR Grid]\n" +
         zone(0) + "[YFI Grid]\n" + zone(1) + "[ZZ Grid]\n" + zone(2) +
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 1\n"
         "NoLayers = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Gas.Dens\") = 1\n"
         "PROP(\"Gas.Visc\") = 1\n"
         "PROP(\"Gas.Cond\") = " +
         num(kGasCond) +
         "\n"
         "PROP(\"Gas.CP\") = 1\n"
         "PROP(\"Slab.Dens\") = 1\n"
         "PROP(\"Slab.CondX\") = " +
         cond(0) + "\nPROP(\"Slab.CondY\") = " + cond(1) + "\nPROP(\"Slab.CondZ\") = " + cond(2) +
         "\n"
         "PROP(\"Slab.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Gas)\n"
         "IsCreateSF = T\n" +
         box("Slab", 8, kInterface, 1 - kInterface, "Slab") + box("FineG", 5, 0.1, 0.2) +
         box("FineS", 5, 0.6, 0.2) + box("Hot", 3, 0, 0) + box("Cold", 3, 1, 0) +
         "[Boundary Conditions]\n"
         "COEF(\"Hot.TG\") = -1.0E30\n"
         "VAL(\"Hot.TG\") = " +
         num(kHot) +
         "\n"
         "COEF(\"Cold.TS\") = -1.0E30\n"
         "VAL(\"Cold.TS\") = " +
         num(kCold) +
         "\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

double flux() {
  return (kHot - kCold) / (kInterface / kGasCond + (1 - kInterface) / kSolidCond);
}
double exact(double x) {
  if (x <= kInterface) return kHot - flux() * x / kGasCond;
  return kHot - flux() * kInterface / kGasCond - flux() * (x - kInterface) / kSolidCond;
}

// The lines of the files <stem>.<rank> of every rank, as numbers.
std::vector<std::vector<double>> rows(const Sandbox& box, const std::string& stem, int ranks) {
  std::vector<std::vector<double>> out;
  for (int r = 0; r < std::max(ranks, 1); ++r)
    for (const std::string& l : readlines(box.work() / (stem + "." + std::to_string(r)))) {
      std::istringstream in(l);
      std::vector<double> v;
      for (double d; in >> d;) v.push_back(d);
      out.push_back(v);
    }
  return out;
}

void checkSlab(const Slab& s) {
  SCOPED_TRACE(s.name());
  Sandbox box("uskheat_" + std::to_string(s.axis) + "_" + std::to_string(static_cast<int>(s.join)) +
              "_" + std::to_string(s.ranks));
  box.file("slab.k", slabCase(s));
  Lines build = {"slab.k", "-nologo", "-nogenf90"};
  if (s.ranks > 0) build.push_back("-p:" + std::to_string(s.ranks));
  ASSERT_EQ(box.run(kCasebuild, build).status, 2);
  const Ran r = box.run(KV_USKHEAT_SOLVE,
                        s.ranks > 0 ? Lines{"slab.kid", "-p:"} : Lines{"slab.kid"}, s.ranks);
  ASSERT_EQ(r.status, 0);
  const auto cells = rows(box, "cells", s.ranks);
  EXPECT_GT(cells.size(), 2u * kCells);  // the refined bands
  // The flux between the gas cells nearest to either end.
  std::array<double, 2> lo{2, 0}, hi{-1, 0};
  for (const auto& v : cells) {
    ASSERT_EQ(v.size(), 6u);
    const double x = v[static_cast<std::size_t>(s.axis)], T = v[3] != 0 ? v[4] : v[5];
    EXPECT_EQ(v[3] != 0, x < kInterface) << x;
    EXPECT_NEAR(T, exact(x), 1e-5 * exact(x)) << "x " << x;
    if (v[3] != 0 && x < lo[0]) lo = {x, T};
    if (v[3] != 0 && x > hi[0]) hi = {x, T};
  }
  EXPECT_NEAR(kGasCond * (lo[1] - hi[1]) / (hi[0] - lo[0]), flux(), 1e-5 * flux());
  const auto contact = rows(box, "contact", s.ranks);
  EXPECT_GE(contact.size(), 2u);  // the cross-section, refined at the contact or not
  for (const auto& v : contact) EXPECT_NEAR(v[3], exact(kInterface), 1e-5 * exact(kInterface));
  // The walkers of the interface patch: the one heat flux through the cross-section, out of the
  // gas (on the hot side) into the solid, and the interface temperature, the same on every rank.
  const auto fs = rows(box, "fs", s.ranks);
  ASSERT_EQ(fs.size(), static_cast<std::size_t>(std::max(s.ranks, 1)));
  const double A = crossWidth(1 - s.axis) * crossWidth(2), ti = exact(kInterface);
  for (const auto& v : fs) {
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], -flux() * A, 1e-5 * flux() * A);
    EXPECT_NEAR(v[1], flux() * A, 1e-5 * flux() * A);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_NEAR(v[i], ti, 1e-5 * ti) << i;
  }
  // The one system reaches the answer in the first sweeps.
  if (s.join != Join::Exchange) {
    for (const auto& v : rows(box, "sweeps", s.ranks)) EXPECT_LE(v[0], 5);
  }
}

TEST(UskHeatRun, CompositeSlabByTheExchange) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const Slab& s :
       {Slab{0, Join::Exchange, 0}, Slab{1, Join::Exchange, 0}, Slab{0, Join::Exchange, 2}})
    checkSlab(s);
}

TEST(UskHeatRun, CompositeSlabAsOneSystem) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const Slab& s : {Slab{0, Join::Kiva, 0}, Slab{1, Join::Kiva, 0}, Slab{0, Join::HypreTG, 2}})
    checkSlab(s);
}

// ---- Couette flow with viscous heating -------------------------------------------------------

constexpr int kLayers = 20;  // base cells across the gap, of width h = 0.05
constexpr double kTw = 10.0, kCond = 0.5, kMu = 0.75, kU = 2.0;

// The gap from y = 0 (at rest) to y = 1 (moving along X at kU), 4 base cells along X and one
// along Z; with a refined band, the cells of 0.3 < y < 0.5 split one level.
std::string couetteCase(bool band) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Couette flow heated by its dissipation.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Couette\"\n"
         "PrefixResFiles = couette\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n" +
         std::string(band ? "I(\"MINLEVEL.Band\") = 1\n" : "") +
         "[PHI Variables]\n"
         "Used(UGX, UGY, TG)\n"
         "Solved(\"UGX\") = F\n"
         "Solved(\"UGY\") = F\n"
         "LConv(\"TG\") = F\n"
         "TypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n"
         "Init(\"TG\") = 0\n"
         "MaxIter(\"TG\") = 2000\n"
         "Eps(\"TG\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n"
         "Zone(1) = 0.2, 4, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(kLayers) +
         ", 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.05, 1, 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = " +
         std::string(band ? "1" : "0") +
         "\n"
         "NoLayers = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Fluid.Dens\") = 1\n"
         "PROP(\"Fluid.Visc\") = " +
         num(kMu) + "\nPROP(\"Fluid.Cond\") = " + num(kCond) +
         "\nPROP(\"Fluid.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Fluid)\n"
         "Low = PATCH(Low, 3, 0, 0, 0, 0.2, 0, 0.05)\n"
         "High = PATCH(High, 3, 0, 1, 0, 0.2, 0, 0.05)\n" +
         std::string(band ? "Band = PATCH(Band, 5, 0, 0.3, 0, 0.2, 0.2, 0.05)\n" : "") +
         "[Boundary Conditions]\n"
         "COEF(\"Low.TG\") = -1.0E30\n"
         "VAL(\"Low.TG\") = " +
         num(kTw) + "\nCOEF(\"High.TG\") = -1.0E30\nVAL(\"High.TG\") = " + num(kTw) +
         "\n[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n"
         "logical(IsSrcTG_NU)\n"
         "IsSrcTG_NU = T\n" +
         kEmptyModelSections;
}

// u = U·y given in every cell and on every boundary face, its gradient formed, then three
// solves of TG: q = μU² heats T = T_w + q/(2k)·(y(1 − y) + h²/4) at every cell of the uniform
// octree; with the refined band every cell within 1 % of the rise q/(8k).
TEST(UskHeatRun, CouetteViscousHeatingHasTheParabola) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const bool band : {false, true}) {
    SCOPED_TRACE(band ? "refined band" : "uniform");
    Sandbox box(std::string("uskheat_couette") + (band ? "_band" : ""));
    box.file("couette.k", couetteCase(band));
    ASSERT_EQ(box.run(kCasebuild, {"couette.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"couette.kid"};
    hc::acSolverInit(c);
    hc::acCalcFlowProp(c);
    hc::acFSModelsInit(c);
    const hc::AcPhiIndex& x = c.cas.PhiIdx;
    const hc::UskGrid& g = c.ugrid.grid;
    EXPECT_EQ(g.IsCVL > 80, band) << g.IsCVL;
    for (hc::i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      c.fields.usF8(k, x.IUGX) = kU * g.cells(k).Centre[1];
    for (hc::i32 f = 1; f <= g.IFBS_L; ++f) c.fields.usFBV(f, x.IUGX) = kU * g.facebs(f).Centre[1];
    hc::usCalcPHIGrad(c, x.IUGX, true);
    for (int sweep = 0; sweep < 3; ++sweep) {
      c.loop.sweep.IsGFUNDone = false;
      hc::acSolvePHI(c, x.ITG);
    }
    ASSERT_FALSE(c.err.ErrorFlag);
    const double q = kMu * kU * kU, h = 1.0 / kLayers, rise = q / (8 * kCond);
    for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const double y = g.cells(k).Centre[1];
      const double want = kTw + q / (2 * kCond) * (y * (1 - y) + h * h / 4);
      EXPECT_NEAR(c.fields.usF8(k, x.ITG), want, band ? 0.01 * rise : 1e-5 * want) << "y " << y;
    }
    const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
    EXPECT_EQ(e.code, 0);
  }
}

}  // namespace
