// The whole pressure step of the unstructured grid on a 4 x 4 sheet with hand-set face fluxes:
// the balance it restores, the pressure level of a closed domain and of one with a fixed
// pressure, the strong zero, the mass change of the time schemes, the mass fix of a closed
// compressible domain, the second-step loop and the NaN stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/uskPress.h"
#include "core/equation/uskSrc.h"
#include "core/testing/proprows.h"
#include "core/testing/uskbcbox.h"
#include "core/testing/uskpressbox.h"

namespace {

using hc::HcContext;
using hc::i32;
using uskpress::Flow;

// A closed domain: the level stays free, PF at the reference cell keeps its value, P0 takes
// the reference cell's correction, the corrected fluxes balance every cell, and each velocity
// moves by V/D times the correction gradient.
TEST(UskSolvePressCorr, ClosedDomainKeepsTheLevelAtTheReferenceCell) {
  Flow t(4, 4, nullptr, 6);
  HcContext& c = t.c;
  c.fields.usF8(6, 1) = 7.0;
  const double u7 = c.fields.usF8(7, 2);
  hc::uskSolvePressCorr(c);
  EXPECT_TRUE(c.loop.sweep.IsPLevelFree);
  EXPECT_EQ(c.fields.usF8(6, 1), 7.0);
  EXPECT_EQ(c.cas.P0, static_cast<float>(t.w.clFCOR(6, 1)));
  EXPECT_NE(t.w.clFCOR(6, 1), 0.0);
  const hc::UskGrid& g = t.b.grid();
  for (i32 k = 1; k <= 16; ++k) EXPECT_NEAR(t.netInflow(k), 0.0, 1e-9) << k;
  for (i32 k = 1; k <= 16; ++k)
    EXPECT_NEAR(c.fields.usF8(k, 1),
                (k == 6 ? 7.0 : 0.0) + 0.5 * (t.w.clFCOR(k, 1) - t.w.clFCOR(6, 1)), 1e-12)
        << k;
  const double V = g.cells(7).Volume;
  EXPECT_DOUBLE_EQ(c.fields.usF8(7, 2), u7 - V / 2.0 * c.fields.clgradcor(1, 7, 1));
  EXPECT_EQ(t.stages, std::vector<i32>{1});
  EXPECT_GT(c.cas.PhiINFO(1).RefTot, 0.0);
}

// One fixed-pressure face clears the level flag; P0 stays, the reference cell's PF moves.
TEST(UskSolvePressCorr, FixedPressureFixesTheLevel) {
  Flow t(4, 4);
  HcContext& c = t.c;
  t.fixedPressure(1, -1, 0.0f);
  hc::uskSolvePressCorr(c);
  EXPECT_FALSE(c.loop.sweep.IsPLevelFree);
  EXPECT_EQ(c.cas.P0, 0.0f);
  EXPECT_NE(c.fields.usF8(1, 1), 0.0);
  // The face's mass joins the balance of cell 1.
  for (i32 k = 2; k <= 16; ++k) EXPECT_NEAR(t.netInflow(k), 0.0, 1e-9) << k;
}

// The strong zero pins the reference cell in an unsteady run with a free level only.
TEST(UskPreparePressFVE, StrongZeroOnlyUnsteady) {
  for (const bool unsteady : {false, true}) {
    Flow t(4, 4, nullptr, 3);
    HcContext& c = t.c;
    t.speDat("IsStrongZeroPF", true);
    if (unsteady) t.unsteady(0.1);
    hc::uskPreparePressFVE(c);
    const hc::UskSystem s = t.b.sys();
    EXPECT_EQ(s.Ap(3) == static_cast<double>(1e20f), unsteady) << unsteady;
    if (unsteady) {
      EXPECT_EQ(s.Rp(3), 0.0);
    }
    EXPECT_LT(s.Ap(4), 1e3) << unsteady;
  }
}

// The two-level scheme: the first sweep of a step takes the stored mass change, a later sweep
// computes (PorousOld·RhoGold − Porous·RhoG)·V/Δt in single precision and stores it. A steady
// run adds none.
TEST(UskPreparePressFVE, MassChangeOfTheTwoLevelScheme) {
  Flow t(4, 4);
  HcContext& c = t.c;
  std::fill(t.w.fcMflow.span().begin(), t.w.fcMflow.span().end(), 0.0);
  hc::AcUskModelArrays& m = c.marr.u;
  for (i32 k = 1; k <= 16; ++k) {
    t.w.clDrho_dtau(k, 1) = 0.25 * k;
    m.RhoGold(k, 1) = 1.5f;
  }
  hc::uskPreparePressFVE(c);
  EXPECT_EQ(t.b.sys().Rp(5), 0.0);  // steady
  t.unsteady(0.5);
  hc::uskPreparePressFVE(c);
  EXPECT_EQ(t.b.sys().Rp(5), 1.25);
  EXPECT_EQ(t.w.clMassCV(5, 1), 1.25);
  c.loop.iSweep = 2;
  hc::uskPreparePressFVE(c);
  const double V = t.b.grid().cells(5).Volume;
  const double F = static_cast<float>((1.5f - 1.0f) * static_cast<float>(V) / 0.5f);
  EXPECT_EQ(t.b.sys().Rp(5), F);
  EXPECT_EQ(t.w.clDrho_dtau(5, 1), F);
  EXPECT_DOUBLE_EQ(c.res.RefMassBal, 16 * F);
}

// The conditions write the term of the trace cell into the debug file: cell 1 with its fixed
// pressure 0.5 (coefficient 1000 per unit area, PF 0) while PF is traced, nothing while
// INFO.PHI names another variable.
TEST(UskPreparePressFVE, TraceOfTheTraceCellsCondition) {
  for (const char* phi : {"*", "PF", "UGX"}) {
    SCOPED_TRACE(phi);
    Flow t(4, 4);
    HcContext& c = t.c;
    t.fixedPressure(1, -1, 0.5f);
    t.speDat("INFO.CELLID", i32{1});
    c.cas.SpeDat.c.names.push_back("INFO.PHI");
    c.cas.SpeDat.c.values.push_back(phi);
    kvtest::TempDir d;
    hc::acOpenUnitChecked(c, hc::kLuDebug, d.root() + "p.deb");
    hc::uskPreparePressFVE(c);
    hc::acCloseAllUnits(c.units);
    const std::vector<std::string> want = {
        "",
        "*********** Call usBC_PF *****************************",
        " iCELL...................=           1",
        " DCOEF...................=   1000.    ",
        " DMASS...................=   500.0    ",
    };
    EXPECT_EQ(hctest::readlines(d.root() + "p.deb"),
              std::string(phi) == "UGX" ? std::vector<std::string>{} : want);
  }
}

// A closed compressible box in an unsteady run: the summed Rp is taken up by the level, under
// both time schemes (C0 the three-level scheme's factor of the new level).
TEST(UskPressMassBalance, ClosedCompressibleBoxBalances) {
  for (const bool three : {false, true}) {
    Flow t(4, 4);
    HcContext& c = t.c;
    t.unsteady(0.2);
    c.cas.IsCompressible = true;
    if (three) {
      c.model.TemporalSheme = hc::TimeScheme::TTS_3LEVEL;
      c.solver.AmB = 1.5f;
    }
    hc::AcUskModelArrays& m = c.marr.u;
    const hc::UskSystem s = t.b.sys();
    double S1 = 0, S2 = 0;
    for (i32 k = 1; k <= 16; ++k) {
      m.RhoG(k, 1) = 1.0f + 0.1f * k;
      m.clAUX(k, 1) = 0.01f * k / m.RhoG(k, 1);
      s.Rp(k) = std::cos(k);
      S1 += s.Rp(k);
      S2 += 0.01f * k / m.RhoG(k, 1) * m.RhoG(k, 1) * t.b.grid().cells(k).Volume / 0.2 *
            (three ? 1.5 : 1.0);
    }
    hc::uskPressMassBalance(c);
    double sum = 0;
    for (i32 k = 1; k <= 16; ++k) sum += s.Rp(k);
    EXPECT_NEAR(sum, 0.0, 1e-12) << three;
    EXPECT_FLOAT_EQ(c.cas.P0, static_cast<float>(S1 / S2)) << three;
    EXPECT_NEAR(c.res.CurSumRes, S1, 1e-12) << three;  // the measures are taken before the fix
  }
}

// No second step without NoSecondPStep, even with InclFacePF; with it, the passes go on while
// the second correction exceeds 0.001 of the first and end at the first one that does not.
TEST(UskSolvePressCorr, SecondStepPasses) {
  struct Row {
    i32 passes;
    double share;  // the second correction's size against the first
    std::vector<i32> stages;
  };
  for (const Row& r : {Row{0, 0.5, {1}}, Row{3, 0.5, {1, 3, 3, 3}}, Row{3, 0.0005, {1, 3}},
                       Row{3, 0.002, {1, 3, 3, 3}}}) {
    Flow t(4, 4);
    HcContext& c = t.c;
    c.fields.InclFacePF = true;
    if (r.passes > 0) t.speDat("NoSecondPStep", r.passes);
    t.stage3 = [&] {
      const double first = c.res.CurMaxCor;
      std::fill(t.w.clFCOR.span().begin(), t.w.clFCOR.span().end(), 0.0);
      t.w.clFCOR(2, 1) = r.share * first;
    };
    hc::uskSolvePressCorr(c);
    EXPECT_EQ(t.stages, r.stages) << r.passes << " " << r.share;
  }
}

// A NaN correction stops the run, in the first and in a second step.
TEST(UskSolvePressCorr, NaNCorrectionsStop) {
  {
    Flow t(4, 4);
    HcContext& c = t.c;
    c.loop.iSweep = 4;
    t.w.clFCOR(3, 1) = std::nan("");
    const hctest::Ended e = hctest::run([&] { hc::uskAddPressCOR(c); });
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(c.err.ErrorText[1], " Correction NAN detected!");
    EXPECT_EQ(c.err.ErrorText[2], " PHI=PF");
    EXPECT_EQ(c.err.ErrorText[3], "iSWEEP= 4");
  }
  {
    Flow t(4, 4);
    HcContext& c = t.c;
    c.loop.iSweep = 2;
    t.w.clFCOR(3, 1) = std::nan("");
    bool done = false;
    const hctest::Ended e = hctest::run([&] { hc::uskSecondPressCorr(c, done); });
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(c.err.ErrorText[1], " Second P-Correction NAN detected!");
    EXPECT_EQ(c.err.ErrorText[3], "iSWEEP= 2");
  }
}

}  // namespace

namespace {

// The assembly of a closed compressible sheet in an unsteady run: each cell's diagonal gains
// Porous·BetaP·V/Δt besides its faces, clAUX column 1 ends as BetaP/RhoG, and after the mass
// fix the mass change and the fluxes sum to 0 while P0 took the level change.
TEST(UskPreparePressFVE, CompressibleClosedSheet) {
  Flow t(4, 4);
  HcContext& c = t.c;
  t.b.materials({{1, "BetaP", proprows::constant(0.5f)}});
  t.unsteady(0.25);
  c.cas.IsCompressible = true;
  c.loop.iSweep = 2;
  hc::AcUskModelArrays& m = c.marr.u;
  for (i32 k = 1; k <= 16; ++k) {
    m.RhoG(k, 1) = 2.0f;
    m.RhoGold(k, 1) = 2.0f + 0.01f * static_cast<float>(k);
  }
  hc::uskPreparePressFVE(c);
  const hc::UskSystem s = t.b.sys();
  const hc::UskGrid& g = t.b.grid();
  double faces = 0, sum = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f)
    if (g.posCell(f) == 6 || g.negCell(f) == 6) faces += g.posCell(f) == 6 ? s.Aneg(f) : s.Apos(f);
  const double V = g.cells(6).Volume;
  EXPECT_NEAR(s.Ap(6), faces + 0.5 * V / 0.25, 1e-12);
  EXPECT_EQ(m.clAUX(6, 1), 0.5f / 2.0f);
  for (i32 k = 1; k <= 16; ++k) sum += s.Rp(k);
  EXPECT_NEAR(sum, 0.0, 1e-12);
  EXPECT_NE(c.cas.P0, 0.0f);
}

}  // namespace
