// Fully developed laminar flow on the unstructured grid, compiled by casebuild and run by the
// steady loop in this process (without the results' save): a section
// two cells long along Z, periodic in Z, whose UGZ is driven to the mass rate DEV_MASSRATEZ
// through "CYCLE_BS_Z" by each mass-rate model.
// - Plates: walls at x = 0 and H, 20 cells across, one cell along Y (its sides slip): the rate
//   is held and f·Re = 2·|dp/dz|·D_h²/(μ·U_b) with D_h = 2H is 96.
// - The plates split over 4 processes (the solve sequence of UGZ by uskslab_solve) hold the
//   serial run's velocities.
// - Pipe: the cylindrical octree (TypeMesh 4), one angular cell of the section from the axis to
//   the wall at R, 24 cells along the radius: f·Re with D_h = 2R is 64, also as KSI·Re of the
//   Default model.
// - Heated plates: the plates with TG under the same flux q into the flow through both walls,
//   periodic in Z by the streamwise gradient of the heat balance (DEV_TG_MODE 2):
//   Nu = q·2H/(k·(T_wall − T_bulk)) is 8.235.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "core/case/acCore.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskFlowAccess.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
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
constexpr double kPipeFRe = 64, kPlatesFRe = 96, kPlatesNuH = 8.235;

constexpr double kRho = 1.0, kNu = 1.0, kRate = 0.01, kH = 0.5;

struct Section {
  bool pipe = false;
  std::string model = "Default";
  int cells = 20;
  std::string relax = "1";  // Relax.DPDZ
  // 1 the rate held; 2 the gradient kG given; 0 no drive, with bodyForce the source kG of UGZ
  // in the whole domain taken by the body-force model.
  int devMode = 1;
  bool bodyForce = false;
  bool heated = false;  // TG under the wall flux kQ, DEV_TG_MODE 2
};

constexpr double kQ = 2.0, kCond = 1.0;

constexpr double kG = 8.0;

std::string caseText(const Section& s) {
  const std::string cells = std::to_string(s.cells);
  // The pipe's sector: 0.2 rad of the turn, from the axis to R; the plates 0.1 deep along Y.
  const std::string across = s.pipe ? "0.2" : "0.1";
  std::string k =
      "!$CODE_UTF8\n"
      "[Description]\n"
      "Fully developed laminar flow on the octree grid.\n"
      "[Macro Variables]\n"
      "macro(H)\n"
      "H = 0.5\n"
      "[Main]\n"
      "VariantTitle = \"Duct\"\n"
      "PrefixResFiles = duct\n"
      "WayOfSolve = 2\n"
      "TypeMesh = " +
      std::string(s.pipe ? "4" : "3") +
      "\n"
      "IsCycleBCZ = T\n"
      "IsSteady = T\n"
      "[Special Data]\n"
      "C(\"ModelMassRate\") = \"" +
      s.model +
      "\"\n"
      "I(\"StepDPDZ\") = 1\n"
      "R(\"Relax.DPDZ\") = " +
      s.relax +
      "\n"
      "R(\"CorrEpsStopLES\") = 1.0E-4\n" +
      (s.bodyForce ? "L(\"BodyForce.*\") = T\n" : "") +
      (s.heated ? "C(\"WhatTZERO\") = \"TBULK\"\n" : "") + "[PHI Variables]\n" +
      (s.heated ? "Used(UGX, UGY, UGZ, TG)\n"
                  "TypeDiff(\"TG\") = 3\n"
                  "NamDiff(\"TG\") = \"Cond\"\n"
                  "Init(\"TG\") = 0\n"
                  "MaxIter(\"TG\") = 2000\n"
                  "Eps(\"TG\") = 1.0E-12\n"
                : "Used(UGX, UGY, UGZ)\n") +
      "Solved(\"UGX\") = F\n"
      "Solved(\"UGY\") = F\n"
      "Init(\"UGZ\") = 0\n"
      "Relax(\"UGZ\") = 1\n"
      "MaxIter(\"UGZ\") = 2000\n"
      "Eps(\"UGZ\") = 1.0E-7\n"
      "[Solver]\n"
      "MaxSweep = 60\n"
      "Eps = 1.0E-9\n"
      "[XR Grid]\n"
      "Zone(1) = H, " +
      cells +
      ", 1, 1\n"
      "[YFI Grid]\n"
      "Zone(1) = " +
      across +
      ", 1, 1, 1\n"
      "[ZZ Grid]\n"
      "Zone(1) = 0.1, 2, 1, 1\n"
      "[Unstructed Cartesian Grid]\n"
      "MaxLevel = 0\n"
      "[Control]\n"
      "[Properties]\n"
      "PROP(\"Water.Dens\") = 1\n"
      "PROP(\"Water.Visc\") = 1\n" +
      (s.heated ? "PROP(\"Water.Cond\") = " + std::to_string(kCond) +
                      "\n"
                      "PROP(\"Water.CP\") = 1\n"
                : "") +
      "[Patches]\n"
      "Box = Domain(10, Water)\n"
      "Wall = PATCH(Wall, 3, H, 0, 0, 0, " +
      across + ", 0.1)\n" +
      (s.pipe ? "" : "Low = PATCH(Low, 3, 0, 0, 0, 0, " + across + ", 0.1)\n") +
      "[Boundary Conditions]\n" +
      (s.heated
           ? "COEF(\"Wall.TG\") = BC_FIXFLUX\nVAL(\"Wall.TG\") = " + std::to_string(kQ) +
                 "\nCOEF(\"Low.TG\") = BC_FIXFLUX\nVAL(\"Low.TG\") = " + std::to_string(kQ) + "\n"
           : "") +
      "[Sources]\n" +
      (s.bodyForce ? "COEF(\"UGZ\") = SR_FIXSOURCE\nVAL(\"UGZ\") = " + std::to_string(kG) + "\n"
                   : "") +
      "[Parall]\n"
      "TypeSplit = 1\n"
      "[User Data]\n"
      "[Internal Sources]\n"
      "int(DEV_MODE, DEV_TG_MODE)\n"
      "var(DEV_MASSRATEZ)\n"
      "real(DEV_DPDZ)\n"
      "DEV_MODE = " +
      std::to_string(s.devMode) +
      "\n"
      "DEV_MASSRATEZ = " +
      std::to_string(kRate) +
      "\n"
      "DEV_DPDZ = " +
      std::to_string(kG) +
      "\n"
      "DEV_TG_MODE = " +
      std::string(s.heated ? "2" : "0") + "\n";
  return k + kEmptyModelSections;
}

struct NoSaves final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

// The section compiled in the sandbox and run by the steady loop in this process.
struct Duct {
  Sandbox box;
  hc::HcContext c;
  NoSaves steps;
  Duct(const std::string& name, const Section& s) : box(name) {
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    box.file("duct.k", caseText(s));
    EXPECT_EQ(box.run(kCasebuild, {"duct.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    c.args = {"duct.kid"};
    hc::acSolverInit(c);
    hc::acRunTakeSettings(c);
    c.loop.steps = &steps;
    hc::acRunCase(c);
  }
  // The rate through the section and its area.
  double rate() {
    float M = 0;
    hc::uskCalcCycleMassRate(c, M);
    return M;
  }
  double area() const {
    return c.cas.Patches(acFindPatch(c.cas, c.tools.os, "CYCLE_BS_Z")).AreaMesh;
  }
  // f·Re = 2·|dp/dz|·D²/(μ·U_b).
  double fRe(double D) {
    const double U = rate() / area() / kRho;
    return 2 * std::abs(c.cas.Src.DevDPDZCur) * D * D / (kRho * kNu * U);
  }
};

TEST(UskDuctRun, PlatesHoldTheRateAndGiveTheirFrictionFactor) {
  for (const char* model : {"Default", "Newton", "DBS", "Simple"}) {
    SCOPED_TRACE(model);
    Section s{false, model};
    // The momentum diagonals see only a cell's own width: Simple's rate per unit gradient is
    // about (cells across)²/6 too small, and its step is relaxed by as much.
    if (std::string(model) == "Simple") s.relax = "0.012";
    Duct d(std::string("uskduct_plates_") + model, s);
    EXPECT_FALSE(d.c.err.ErrorFlag);
    EXPECT_LT(d.c.loop.iSweep, 60);
    EXPECT_NEAR(d.rate(), kRate, 1e-4 * kRate);
    EXPECT_NEAR(d.fRe(2 * kH), kPlatesFRe, 0.005 * kPlatesFRe);
  }
}

// The source G of UGZ in the whole domain under "BodyForce.*" drives the plates as the given
// gradient G does.
TEST(UskDuctRun, DomainBodyForceEqualsTheGivenGradient) {
  Section given;
  given.devMode = 2;
  Section body;
  body.devMode = 0;
  body.bodyForce = true;
  Duct a("uskduct_given", given), b("uskduct_body", body);
  EXPECT_FALSE(a.c.ubody.ModelRHIE_CHOW);
  EXPECT_TRUE(b.c.ubody.ModelRHIE_CHOW);
  const hc::UskGrid& g = a.c.ugrid.grid;
  ASSERT_EQ(g.NoCells, b.c.ugrid.grid.NoCells);
  const hc::i32 iu = a.c.cas.PhiIdx.IUGZ;
  double peak = 0;
  for (hc::i32 k = 1; k <= g.NoCells; ++k) peak = std::max(peak, a.c.fields.usF8(k, iu));
  EXPECT_GT(peak, 0.0);
  for (hc::i32 k = 1; k <= g.NoCells; ++k)
    EXPECT_NEAR(b.c.fields.usF8(k, iu), a.c.fields.usF8(k, iu), 1e-6 * peak) << k;
}

// The velocities of the Default model's plates after three solves of UGZ, each process's cells
// by their centres.
std::map<std::pair<float, float>, double> splitValues(const std::string& name, int ranks) {
  Sandbox box(name);
  box.file("duct.k", caseText(Section{}));
  const Lines args = ranks > 1
                         ? Lines{"duct.k", "-nologo", "-nogenf90", "-p:" + std::to_string(ranks)}
                         : Lines{"duct.k", "-nologo", "-nogenf90"};
  EXPECT_EQ(box.run(kCasebuild, args).status, 2);
  EXPECT_EQ(box.run(KV_USKSLAB_SOLVE, ranks > 1 ? Lines{"duct.kid", "-p:"} : Lines{"duct.kid"},
                    ranks > 1 ? ranks : 0)
                .status,
            0);
  std::map<std::pair<float, float>, double> v;
  for (int rank = 0; rank < ranks; ++rank)
    for (const std::string& l : readlines(box.work() / ("values." + std::to_string(rank)))) {
      std::istringstream in(l);
      float x = 0, y = 0, z = 0;
      double u = 0;
      in >> x >> y >> z >> u;
      v[{x, z}] = u;
    }
  return v;
}

TEST(UskDuctRun, PlatesOnFourProcessesEqualTheSerialRun) {
  const auto one = splitValues("uskduct_np1", 1), four = splitValues("uskduct_np4", 4);
  ASSERT_EQ(one.size(), 40u);
  ASSERT_EQ(four.size(), one.size());
  double peak = 0;
  for (const auto& [at, u] : one) peak = std::max(peak, u);
  EXPECT_GT(peak, 0.0);
  for (const auto& [at, u] : one) {
    const auto f = four.find(at);
    ASSERT_NE(f, four.end()) << at.first << " " << at.second;
    EXPECT_NEAR(f->second, u, 1e-6 * peak) << at.first << " " << at.second;
  }
}

TEST(UskDuctRun, HeatedPlatesGiveTheirNusseltNumber) {
  Section s;
  s.heated = true;
  Duct d("uskduct_heated", s);
  EXPECT_FALSE(d.c.err.ErrorFlag);
  EXPECT_LT(d.c.loop.iSweep, 60);
  EXPECT_NEAR(d.rate(), kRate, 1e-4 * kRate);
  const hc::AcCase& cas = d.c.cas;
  double sum = 0, area = 0;
  for (const char* wall : {"Wall", "Low"}) {
    const hc::StkPatchStats st =
        hc::uskAverageOnBS(d.c.ugrid.grid, d.c.fields.usFBV, cas.PhiIdx.ITG,
                           cas.Patches(acFindPatch(cas, d.c.tools.os, wall)), d.c.run.IsParallel);
    sum += st.sum;
    area += st.weight;
  }
  ASSERT_GT(area, 0.0);
  const double Tw = sum / area, Tb = hc::uskCalcDevTBULK(d.c, "CYCLE_BS_Z");
  EXPECT_NEAR(kQ * 2 * kH / (kCond * std::abs(Tw - Tb)), kPlatesNuH, 0.01 * kPlatesNuH)
      << "T_wall " << Tw << ", T_bulk " << Tb;
}

TEST(UskDuctRun, PipeOnTheCylindricalOctree) {
  Duct d("uskduct_pipe", Section{true, "Default", 24});
  EXPECT_FALSE(d.c.err.ErrorFlag);
  EXPECT_NEAR(d.rate(), kRate, 1e-4 * kRate);
  EXPECT_NEAR(d.fRe(2 * kH), kPipeFRe, 0.01 * kPipeFRe);
  // KSI·Re of the drive, Re = U_b·2R/ν.
  const double U = d.rate() / d.area() / kRho;
  EXPECT_NEAR(d.c.loop.KSI * U * 2 * kH / kNu, kPipeFRe, 0.01 * kPipeFRe);
}

}  // namespace
