// The buoyancy production of the k-epsilon model over compiled cases: a box of 4 x 4 x 4 cells
// of either grid kind between walls at z = 0 and 1 under gravity (0, 0, -9.81), compiled by
// casebuild and started in this process with the turbulence models registered; after the prologue
// the test lays a temperature linear in z and runs the loops of ModelKE_BUOY. Every flow cell holds
// the value of the formula, with the grid's own gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/equation/uskGrad.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskService.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/prologue.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "turbulence/acKEBuoy.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbModels.h"

namespace {

using namespace runtest;

constexpr double kBetaT = 3e-3, kCp = 2.0, kGz = -9.81, kNuTur = 0.01, kK = 0.5, kEps = 0.2;

struct BoxCase {
  bool octree = false;
  bool enthalpy = false;  // HG in place of TG
  std::string form = "SimpleGrad";
};

std::string boxK(const BoxCase& b) {
  const char* T = b.enthalpy ? "HG" : "TG";
  std::ostringstream k;
  k << "!$CODE_UTF8\n[Description]\nBuoyancy box.\n[Macro Variables]\n[Main]\n"
       "VariantTitle = \"Buoy\"\nPrefixResFiles = buoy\n"
    << (b.octree ? "WayOfSolve = 2\nTypeMesh = 3\n" : "WayOfSolve = 1\nTypeMesh = 1\n")
    << "IsSteady = T\n[Special Data]\nC(\"ModelKE_BUOY\") = \"" << b.form
    << "\"\n[PHI Variables]\nUsed(PF, UGX, UGY, UGZ, " << T
    << ", KTUR, EPSTUR)\nInit(\"KTUR\") = 0.05\nInit(\"EPSTUR\") = 0.5\n"
       "TypeDiff(\""
    << T << "\") = 3\nNamDiff(\"" << T
    << "\") = \"Cond\"\n[Solver]\nMaxSweep = 1\n"
       "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
       "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n"
    << (b.octree ? "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" : "")
    << "[Control]\n[Properties]\nPROP(\"Fluid.Dens\") = 1\nPROP(\"Fluid.Visc\") = 1.0E-5\n"
       "PROP(\"Fluid.Cond\") = 1\nPROP(\"Fluid.CP\") = "
    << kCp << "\nPROP(\"Fluid.BetaT\") = " << kBetaT << "\n"
    << (b.enthalpy ? "PROP(\"Fluid.T\") = 20\n" : "")
    << "[Patches]\nBox = Domain(10, Fluid)\nBottom = PATCH(Bottom, 3, 0, 0, 0, 1, 1, 0)\n"
       "Top = PATCH(Top, 3, 0, 0, 1, 1, 1, 0)\n[Boundary Conditions]\n[Sources]\n[Parall]\n"
       "TypeSplit = 1\n[User Data]\n[Internal Sources]\nint(ArxForce)\nreal(AGravZ, TArx)\n"
       "ArxForce = 2\nAGravZ = "
    << kGz << "\nTArx = 0\n";
  std::string tail = kEmptyModelSections;
  const std::string turb = "[Turbulence]\n", user = "[User Variables]\n";
  tail.insert(tail.find(user) + user.size(), "Used(iSGK)\n");
  tail.insert(tail.find(turb) + turb.size(), "int(TurbModel)\nTurbModel = 2\n");
  return k.str() + tail;
}

// What the loop left: the largest error against the formula over the flow cells, their count
// and the largest difference between "iSGK" and G_b.
struct Outcome {
  bool made = false;
  double err = 0, iSGK = 0;
  int cells = 0;
};

// Compiles and starts the box, lays T = 1 + b z (b dT/dz, times CpG for HG), NuTur, k and
// epsilon, with the drive's gradient drive (DEV_TG_MODE 2 when not 0), runs the loop of the
// form and compares with want(dT/dz).
template <class Want>
Outcome runBox(const BoxCase& b, double dTdz, double drive, Want want) {
  Sandbox box(std::string("buoy_") + (b.octree ? "usk_" : "stk_") + (b.enthalpy ? "hg_" : "tg_") +
              b.form);
  compileCase(box, "buoy", boxK(b));
  hctest::InFolder here(box.work());
  hc::HcContext c;
  c.models.folders = {hc::registerTurbulenceModels};
  const hctest::Ended e = startPrologue(c, "buoy");
  EXPECT_EQ(e.code, INT_MIN) << (e.console.empty() ? "" : e.console.back());
  hc::AcTurbState* s = nullptr;
  for (const auto& m : c.models.models)
    if (auto* t = dynamic_cast<hc::AcTurbFramework*>(m.get())) s = &t->state;
  Outcome o;
  if (s == nullptr) {
    ADD_FAILURE() << "no turbulence framework";
    return o;
  }
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  const hc::i32 iT = b.enthalpy ? x.IHG : x.ITG;
  const double slope = b.enthalpy ? dTdz * kCp : dTdz;
  if (drive != 0) {
    c.cas.Src.DEV_TG_MODE = 2;
    c.cas.Src.DEV_DTDZ = static_cast<float>(drive);
  }
  const double sigma = c.cas.SigmaTur(iT).value;
  const auto formula = [&] { return want(dTdz + drive, sigma); };
  if (b.octree) {
    const hc::UskGrid& g = c.ugrid.grid;
    for (hc::i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      c.fields.usF8(k, iT) = 1 + slope * g.cells(k).Centre[2];
      c.fields.usF8(k, x.IKTUR) = kK;
      c.fields.usF8(k, x.IEPSTUR) = kEps;
      c.marr.u.NuTur(k, 1) = static_cast<float>(kNuTur);
      if (c.marr.u.CpG.allocated()) c.marr.u.CpG(k, 1) = static_cast<float>(kCp);
    }
    hc::usCalcPHIGrad(c, iT, false);
    o.made = hc::acKEBuoyMake(c, *s, 0.3f);
    const hc::i32 iu = hc::acFindUserVar(c.cas, c.tools.os, "iSGK");
    const hc::UskListView cells = hc::uskCellList(c.ugrid, hc::kUskPhaseFlow);
    for (hc::i32 i = 1; i <= cells.size(); ++i, ++o.cells) {
      const hc::i32 k = cells.at(i);
      const double Gb = s->arr.usKE_GBUOY(k, 1);
      o.err = std::max(o.err, std::abs(Gb - formula()));
      o.iSGK = std::max(o.iSGK, std::abs(double{c.fields.usF4(k, iu)} - Gb));
    }
  } else {
    const hc::StkGridState& g = c.stk;
    const hc::StkArray4<double> F8 = c.fields.F8.view();
    const std::array<hc::i32, 3> lo{g.R[0].IDF, g.R[1].IDF, g.R[2].IDF};
    const std::array<hc::i32, 3> hi{g.R[0].IDL, g.R[1].IDL, g.R[2].IDL};
    float* NuTur = c.marr.s.NuTur.span().data();
    float* CpG = c.marr.s.CpG.empty() ? nullptr : c.marr.s.CpG.span().data();
    hc::stkiter::box(g, lo, hi, [&](const hc::CvPos& q) {
      F8.column(iT).data[q.p] = 1 + slope * g.g.z(q.iz);
      F8.column(x.IKTUR).data[q.p] = kK;
      F8.column(x.IEPSTUR).data[q.p] = kEps;
      NuTur[q.p] = static_cast<float>(kNuTur);
      if (CpG != nullptr) CpG[q.p] = static_cast<float>(kCp);
    });
    o.made = hc::acKEBuoyMake(c, *s, 0.3f);
    const float* iSGK = hc::acStkUserVar(c, "iSGK");
    const hc::i32* map = g.mapcv.span().data();
    hc::stkiter::box(g, hc::stkiter::calcLo(g), hc::stkiter::calcHi(g), [&](const hc::CvPos& q) {
      if ((map[q.p] & hc::kMapFlow) == 0) return;
      ++o.cells;
      const double Gb = s->arr.stKE_GBUOY.span()[static_cast<std::size_t>(q.p)];
      o.err = std::max(o.err, std::abs(Gb - formula()));
      o.iSGK = std::max(o.iSGK, std::abs(double{iSGK[q.p]} - Gb));
    });
  }
  const hctest::Ended end = hctest::run([&] { hc::acSolverStop(c, 0); });
  EXPECT_EQ(end.code, 0);
  return o;
}

// The simple form: G_b = BetaT (NuTur / sigma_T) g_z dT/dz; stable (dT/dz > 0) damps, unstable
// produces; HG without TG takes grad HG / CpG; DEV_TG_MODE 2 adds the drive's gradient to Z.
TEST(KEBuoyRun, SimpleFormOnBothGridsInEveryFlowCell) {
  const auto simple = [](double dTdz, double sigma) {
    return kBetaT * (kNuTur / sigma) * kGz * dTdz;
  };
  struct Row {
    bool octree, enthalpy;
    double dTdz, drive;
  };
  const Row rows[] = {{false, false, 2.0, 0},   {true, false, 2.0, 0},  {false, false, -2.0, 0},
                      {true, false, -2.0, 0},   {false, true, 2.0, 0},  {true, true, 2.0, 0},
                      {false, false, 2.0, 0.5}, {true, false, 2.0, 0.5}};
  for (const Row& r : rows) {
    const std::string what = std::string(r.octree ? "octree" : "structured") +
                             (r.enthalpy ? " HG" : " TG") + " dT/dz " + std::to_string(r.dTdz) +
                             " drive " + std::to_string(r.drive);
    const Outcome o = runBox({r.octree, r.enthalpy, "SimpleGrad"}, r.dTdz, r.drive, simple);
    EXPECT_TRUE(o.made) << what;
    EXPECT_EQ(o.cells, 64) << what;
    const double want = simple(r.dTdz + r.drive, 1.0);
    EXPECT_LE(o.err, 1e-5 * std::abs(want)) << what;
    EXPECT_EQ(o.iSGK, 0.0) << what;
  }
}

// The general form at rest: tau = (2/3) k delta, m = CtTETA k / eps, so G_b = BetaT g_z m
// (2/3) k dT/dz on either grid.
TEST(KEBuoyRun, GeneralFormAtRestOnBothGrids) {
  const auto general = [](double dTdz, double) {
    return kBetaT * kGz * (0.3 * kK / kEps) * (0.6666667f * kK) * dTdz;
  };
  for (const bool octree : {false, true}) {
    const Outcome o = runBox({octree, false, "GeneralGrad"}, 2.0, 0, general);
    EXPECT_TRUE(o.made) << octree;
    EXPECT_EQ(o.cells, 64) << octree;
    EXPECT_LE(o.err, 1e-5 * std::abs(general(2.0, 1))) << octree;
  }
}

}  // namespace
