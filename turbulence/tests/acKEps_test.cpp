// The LVEL and k-epsilon rows: LVEL's viscosity against the law it solves, its read and
// listing; the k-epsilon constants, the TKEFun binding, the sources of one cell by hand, the
// viscosity's length cap and the wall records.
#include "turbulence/acKEps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbLvel.h"
#include "turbulence/acWallFun.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;

// ---- LVEL ------------------------------------------------------------------------------------

// The law with the terms up to the fourth order: y+(u+) = u+ + (e^x - 1 - x - x²/2 - x³/6 -
// x⁴/24)/E, x = kappa·u+; u+ the bisection root of u+·y+(u+) = Re.
double lawYplus(double up) {
  const double x = 0.41 * up;
  return up + (std::exp(x) - 1 - x - x * x / 2 - x * x * x / 6 - x * x * x * x / 24) / 8.6;
}
double lawRoot(double Re) {
  double lo = 0, hi = 100;
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (lo + hi);
    (m * lawYplus(m) < Re ? lo : hi) = m;
  }
  return 0.5 * (lo + hi);
}

// nu_t/nu is dy+/du+ - 1 of that law at its root, (kappa/E)·(e^x - 1 - x - x²/2 - x³/6), within
// 1e-4; Re 1 and below give 0.
TEST(AcTurbLvelRatio, IsTheSlopeOfTheLawAtItsRoot) {
  hc::AcTurbSettings t;
  t.TurbModel = 1;
  hc::acTurbDerive(t);
  for (const double Re : {100.0, 400.0, 1000.0, 1e4}) {
    const double x = 0.41 * lawRoot(Re);
    const double want = 0.41 / 8.6 * (std::exp(x) - 1 - x - x * x / 2 - x * x * x / 6);
    EXPECT_NEAR(hc::acTurbLvelRatio(t, static_cast<float>(Re)), want, 1e-4 * want) << Re;
  }
  for (const float Re : {1.0f, 0.5f, 0.0f}) EXPECT_EQ(hc::acTurbLvelRatio(t, Re), 0.0f) << Re;
}

// A box with the framework's state for the trLVEL routine (and the wall distance when asked).
struct LvelBox {
  uskeq::Box b{spec(), {"UGX", "UGY", "UGZ"}};
  hc::HcContext& c = b.c;
  hc::AcTurbState s;
  hc::TVariant v;

  static hc::MgUnstructSpec spec() {
    hc::MgUnstructSpec sp;
    sp.coarse = {2, 2, 2};
    sp.refine = false;
    return sp;
  }
  explicit LvelBox(bool ldis) {
    b.flow(1.0f, 1e-4f);
    if (ldis) b.cell(c.marr.u.LDIS, "LDIS", 1);
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
    s.set.TurbModel = 1;
    hc::acTurbDerive(s.set);
    s.ctx = &c;
    hc::acTurbBindTrLVEL(c, s, v);
  }
  float at(i32 cell) { return hc::acGetVariantValue(c, v, cell); }
};

// The routine at a cell: nu·ratio(|U|·d/nu); a cell at rest 0; without LDIS the two-part error.
TEST(AcTurbLvelNuT, ViscosityOfTheCellAndTheMissingWallDistance) {
  LvelBox t(true);
  const i32 cell = t.c.uskr.IpCVF;
  t.c.marr.u.LDIS(cell, 1) = 0.05f;
  t.c.fields.usF8(cell, 1) = 0.3;
  t.c.fields.usF8(cell, 3) = 0.4;
  EXPECT_FLOAT_EQ(t.at(cell), 1e-4f * hc::acTurbLvelRatio(t.s.set, 0.5f * 0.05f / 1e-4f));
  t.c.fields.usF8(cell, 1) = t.c.fields.usF8(cell, 3) = 0;
  EXPECT_EQ(t.at(cell), 0.0f);
  LvelBox none(false);
  const hctest::Ended e = hctest::run([&] { none.at(none.c.uskr.IpCVF); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "LVEL turbulence model:", "LDIS-variable not found!"}));
}

// A compiled case of TurbModel n with the [Turbulence] lines given.
std::string kid(const std::string& turb) {
  return "[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"KTUR\"\nNAME,3,\"EPSTUR\"\nNAME,4,\"TG\"\n"
         "[TURBULENCE]\n" +
         turb + "[MAIN]\nNOPHI,0,4\n";
}

struct RowCase : hctest::TablesCase {
  std::shared_ptr<hc::AcTurbFramework> fw;
  explicit RowCase(const std::string& text) : TablesCase(text) {
    hc::acReadPHIVariables(c);
    fw = std::make_shared<hc::AcTurbFramework>(hc::acTurbBuiltRows());
    hc::acRegisterModel(c.models, fw);
  }
  hc::AcKEWFRow& ke() { return *dynamic_cast<hc::AcKEWFRow*>(fw->row()); }
};

// LVEL's read: an Int NuTVar must be trLVEL (any case), else message 104 and the name; a
// constant stays; the listing is the header of message 100 and NuTur's variant text.
TEST(AcTurbLvelRow, ReadAndListing) {
  {
    RowCase t(kid("TURBMODEL,0,1\nNUTVAR,0,5\nNAME,0,\"foo\"\n"));
    const hctest::Ended e = hctest::run([&] { hc::acTurbRead(t.c); });
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, (Lines{"C1", "C104", "foo"}));
  }
  RowCase t(kid("TURBMODEL,0,1\nNUTVAR,0,5\nNAME,0,\"TRLVEL\"\n"));
  hc::acTurbRead(t.c);
  EXPECT_EQ(t.c.cas.NuTVar.fn, &hc::acTurbLvelNuT);
  EXPECT_TRUE(t.c.turb.RequestLDIS);
  const Lines lst =
      hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->row()->print(c, t.fw->state); });
  EXPECT_EQ(lst, (Lines{"", "  -------------------(C100)-------------------",
                        "  1.NuTur...................................= Int(trLVEL)"}));
  RowCase k(kid("TURBMODEL,0,1\nNUTVAR,0,0\nCONST,0,0.5\n"));
  hc::acTurbRead(k.c);
  EXPECT_EQ(k.c.cas.NuTVar.kind, cf::VariantKind::Const);
  EXPECT_FALSE(k.c.turb.RequestLDIS);
}

// ---- k-epsilon: the settings -------------------------------------------------------------------

// Without keys the defaults; CtEPS3 down to -100 stays, below it 1; the negative others take
// their defaults; LinearKEPS as read.
TEST(AcKEWFRead, DefaultsAndTheRangeOfCtEPS3) {
  const struct {
    const char* keys;
    float eps1, eps3, sigk;
    i32 lin;
  } rows[] = {
      {"", 1.44f, 1.0f, 1.0f, 0},
      {"CTEPS3,0,-0.5\nLINEARKEPS,0,2\n", 1.44f, -0.5f, 1.0f, 2},
      {"CTEPS3,0,-200.\nCTEPS1,0,-1.\nCTSIGMAK,0,0.8\n", 1.44f, 1.0f, 0.8f, 0},
      {"CTEPS1,0,1.5\nCTEPS3,0,-100.\n", 1.5f, -100.0f, 1.0f, 0},
  };
  for (const auto& r : rows) {
    RowCase t(kid(std::string("TURBMODEL,0,2\n") + r.keys));
    hc::acTurbRead(t.c);
    const hc::AcKEpsSettings& k = t.ke().ke;
    EXPECT_FLOAT_EQ(k.CtEPS1, r.eps1) << r.keys;
    EXPECT_FLOAT_EQ(k.CtEPS2, 1.92f) << r.keys;
    EXPECT_FLOAT_EQ(k.CtEPS3, r.eps3) << r.keys;
    EXPECT_FLOAT_EQ(k.CtTETA, 0.3f) << r.keys;
    EXPECT_FLOAT_EQ(k.CtSigmaK, r.sigk) << r.keys;
    EXPECT_FLOAT_EQ(k.CtSigmaEps, 1.3f) << r.keys;
    EXPECT_EQ(k.LinearKEPS, r.lin) << r.keys;
    EXPECT_FALSE(k.IsCtmuVAR);
    // The default NuTVar becomes trLVEL: the wall distance is asked for.
    EXPECT_TRUE(t.c.turb.RequestLDIS) << r.keys;
  }
  EXPECT_EQ(hc::acKEWFLinearName(0), "none");
  EXPECT_EQ(hc::acKEWFLinearName(1), "keEQU");
  EXPECT_EQ(hc::acKEWFLinearName(2), "keLENM");
  EXPECT_EQ(hc::acKEWFLinearName(5), "none");
}

// TKEFun at the Init: "TRWDBS" the equilibrium entry, "trwLAUND" Launder's, "$$NIL" and "$$VF"
// none, another name message 99 with the name. The Init also gives KTUR and EPSTUR their
// turbulent diffusion and Schmidt numbers and the solve list.
TEST(AcKEWFInit, BindsTKEFun) {
  const std::pair<const char*, hc::TKEFunProc> rows[] = {{"TRWDBS", hc::acWallFunSpalding},
                                                         {" trwLAUND", hc::acWallFunLaunder},
                                                         {"$$NIL", nullptr},
                                                         {"$$VF", nullptr}};
  for (const auto& [name, f] : rows) {
    RowCase t(kid(std::string("TURBMODEL,0,2\nTKEFUN,0,\"") + name + "\"\n"));
    hc::acTurbRead(t.c);
    t.c.cas.Main.NoBound = 0;
    t.c.cas.VBound.e.resize(2);
    t.c.cas.VBound.allocated = true;
    t.fw->row()->init(t.c, t.fw->state);
    EXPECT_EQ(t.fw->state.set.TKEFunRoutine, f) << name;
    EXPECT_EQ(t.c.cas.PhiINFO(2).TypeDiff, 2);
    EXPECT_EQ(t.c.cas.PhiINFO(3).NamDiffX, "#turb           ");
    EXPECT_FLOAT_EQ(t.c.cas.SigmaTur(3).value, 1.3f);
    EXPECT_EQ(t.fw->state.set.TurbSolveList[0], 2);
    EXPECT_EQ(t.fw->state.set.TurbSolveList[1], 3);
    EXPECT_FLOAT_EQ(hc::acTurbWallCond(t.c, 2).Coef.value, -2e30f);
  }
  RowCase t(kid("TURBMODEL,0,2\nTKEFUN,0,\"foo\"\n"));
  hc::acTurbRead(t.c);
  const hctest::Ended e = hctest::run([&] { t.fw->row()->init(t.c, t.fw->state); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C99", "foo"}));
}

// ---- k-epsilon: one cell -----------------------------------------------------------------------

// The k and epsilon rows of an ordinary cell by LinearKEPS (w = V·phi 0.5, rho 2, k 0.2, eps 0.1,
// G 0.3, no buoyancy), and CtEPS3 -0.5 making the buoyancy term max(0, 0.5·Gb).
TEST(AcKEWFSources, OrdinaryCellByHand) {
  hc::AcKEpsSettings s;
  const hc::AcKEWFCell x{0.5, 2.0, 0.2, 0.1, 0.3, 0.0};
  const double rw = 1.0, a = 0.1 / 0.2, P = 0.3;
  const struct {
    i32 lin;
    double F, C;
  } rows[] = {{0, 0.1 / 0.2, 1.92},
              {1, 0.5 * P / 0.2 + 1.92 * 0.1 / 0.2, 2 * 1.92 - 1},
              {2, 1.5 * 0.1 / 0.2, 1.3333 * 1.92}};
  for (const auto& r : rows) {
    s.LinearKEPS = r.lin;
    const hc::AcKEWFTerm k = hc::acKEWFSourceK(s, x);
    EXPECT_NEAR(k.Rp, rw * (P - 0.1), 1e-12) << r.lin;
    EXPECT_NEAR(k.Ap, rw * r.F, 1e-6) << r.lin;
    const hc::AcKEWFTerm e = hc::acKEWFSourceEps(s, x);
    EXPECT_NEAR(e.Rp, rw * a * (1.44 * P - 1.92 * 0.1), 1e-7) << r.lin;
    EXPECT_NEAR(e.Ap, rw * a * r.C, 1e-6) << r.lin;
  }
  s.LinearKEPS = 0;
  s.CtEPS3 = -0.5f;
  hc::AcKEWFCell b = x;
  b.Gb = 0.4;
  EXPECT_NEAR(hc::acKEWFSourceEps(s, b).Rp, rw * a * (1.44 * (P + 0.2) - 1.92 * 0.1), 1e-7);
  b.Gb = -0.4;
  EXPECT_NEAR(hc::acKEWFSourceEps(s, b).Rp, rw * a * (1.44 * P - 1.92 * 0.1), 1e-7);
}

// A wall cell: c 1e20 fixes the row (Rp (w - phi)·1e40, Ap 1e40, nothing to the residual), c 3
// adds 3·V·phi to the diagonal; every other increment goes to the residual in absolute value.
TEST(AcKEWFSources, WallCellFixedOrLinearised) {
  hc::AcKEpsSettings s;
  const hc::AcKEWFCell x{0.5, 2.0, 0.2, 0.1, 0.3, 0.0};
  double Rp = 4, Ap = 5, res = 0;
  hc::acKEWFAddSource(true, s, {true, 1e20, 0.7}, x, 0.2, Rp, Ap, &res);
  EXPECT_DOUBLE_EQ(Rp, 0.5 * 1e40);
  EXPECT_DOUBLE_EQ(Ap, 1e40);
  EXPECT_EQ(res, 0.0);
  Rp = 4, Ap = 5;
  hc::acKEWFAddSource(true, s, {true, 3, 0.7}, x, 0.2, Rp, Ap, &res);
  EXPECT_DOUBLE_EQ(Rp, 4 + 3 * 0.5 * 0.5);
  EXPECT_DOUBLE_EQ(Ap, 5 + 3 * 0.5);
  EXPECT_DOUBLE_EQ(res, 0.75);
  hc::acKEWFAddSource(false, s, {}, x, 0.2, Rp, Ap, &res);
  EXPECT_NEAR(res, 0.75 + std::abs(hc::acKEWFSourceEps(s, x).Rp), 1e-12);
}

// nu_t: the length C_mu^0.75·k^1.5/eps capped at CtMAXLENTUR (k 1, eps 1e-9), the variable C_mu
// C·k²/eps, and a negative k as 0.
TEST(AcKEWFNuTurValue, LengthCapAndVariableCmu) {
  hc::AcTurbSettings t;
  t.TurbModel = 2;
  hc::acTurbDerive(t);
  t.CtMAXLENTUR = 0.2f;
  hc::AcKEWFNuT v = hc::acKEWFNuTurValue(t, 1.0, 1e-9, 0);
  EXPECT_EQ(v.L, 0.2f);
  EXPECT_FLOAT_EQ(v.nut, t.CtMU025 * 0.2f);
  v = hc::acKEWFNuTurValue(t, 0.04, 0.01, 0);
  EXPECT_FLOAT_EQ(v.L, t.CtMU075 * 0.008f / 0.01f);
  EXPECT_FLOAT_EQ(v.nut, 0.09f * 0.04f * 0.04f / 0.01f);
  EXPECT_FLOAT_EQ(hc::acKEWFNuTurValue(t, 0.04, 0.01, 0.05f).nut, 0.05f * 0.0016f / 0.01f);
  EXPECT_EQ(hc::acKEWFNuTurValue(t, -0.1, 0.01, 0).nut, 0.0f);
}

// The wall records: DViscWall nu·rho·max(1, CF·REU) (no routine: REU = CF = 0, the molecular
// value); from an external point the shear moved to the cell, CF = REU = YPLUS = 1 when the
// point is viscous; DCondWall max(1, REU·St·Pr)·lambda.
TEST(AcKEWFWallRecord, WallValues) {
  hc::TWallTur r;
  hc::acKEWFWallRecord(r, 1000.0f, 0.004f, 1e-3f, 2.0f);
  EXPECT_FLOAT_EQ(r.YPLUS, std::sqrt(0.004f) * 1000.0f);
  EXPECT_FLOAT_EQ(r.DViscWall, 2e-3f * 4.0f);
  hc::acKEWFWallRecord(r, 200.0f, 0.004f, 1e-3f, 2.0f);
  EXPECT_FLOAT_EQ(r.DViscWall, 2e-3f);
  hc::acKEWFWallRecord(r, 0, 0, 1e-3f, 2.0f);
  EXPECT_EQ(r.REU, 0.0f);
  EXPECT_EQ(r.YPLUS, 0.0f);
  EXPECT_FLOAT_EQ(r.DViscWall, 2e-3f);
  hc::TWallTurExt e;
  r.VelCell = 1;
  r.Dist = 0.01f;
  e.ExtVel = 2;
  e.ExtDist = 0.03f;
  hc::acKEWFWallRecordExt(r, e, 600.0f, 0.003f, 1e-3f, 2.0f);
  EXPECT_FLOAT_EQ(r.REU, 0.01f * 600.0f / 0.06f);
  EXPECT_FLOAT_EQ(r.CF, 4 * 0.003f);
  EXPECT_FLOAT_EQ(r.DViscWall, 2e-3f * r.REU * r.CF);
  hc::acKEWFWallRecordExt(r, e, 1.0f, 0.003f, 1e-3f, 2.0f);
  EXPECT_EQ(r.REU, 1.0f);
  EXPECT_EQ(r.CF, 1.0f);
  EXPECT_FLOAT_EQ(hc::acKEWFWallCond(100, 0.002f, 0.7f, 0.026f), 0.026f);
  EXPECT_FLOAT_EQ(hc::acKEWFWallCond(1000, 0.002f, 0.7f, 0.026f), 1.4f * 0.026f);
}

// The k-epsilon block of the listing: NuTur's variant text, the constants, LinearKEPS by name
// and, with a variable C_mu, its text.
TEST(AcKEWFPrint, TheListingBlock) {
  RowCase t(kid("TURBMODEL,0,2\nLINEARKEPS,0,1\nCTMUVAR,0,0\nCONST,0,0.08\n"));
  hc::acTurbRead(t.c);
  EXPECT_TRUE(t.ke().ke.IsCtmuVAR);
  const Lines lst =
      hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->row()->print(c, t.fw->state); });
  EXPECT_EQ(lst, (Lines{"", "  -------------(K-EPS (Wall Fun))-------------",
                        "  1.NuTur...................................= 0.00000",
                        "  2.CtEPS1..................................= 1.44000  ",
                        "  3.CtEPS2..................................= 1.92000  ",
                        "  4.CtEPS3..................................= 1.00000  ",
                        "  5.CtTETA..................................= 0.300000  ",
                        "  6.CtSigmaK................................= 1.00000  ",
                        "  7.CtSigmaEps..............................= 1.30000  ",
                        "  8.LinearKEPS..............................= keEQU",
                        "  9.CtMuVAR.................................= 8.000000E-02"}));
}

}  // namespace
