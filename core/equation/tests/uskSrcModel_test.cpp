// The unstructured model sources on the minigrid box: the porous resistance of a stub model,
// the viscosity gradient, the temperature with species sums, the temperature on faces between
// flow and structure, the heat exchange through the contact faces, the call table by variable
// and the model-call exchange block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/uskMomSrc.h"
#include "core/equation/uskSrc.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

// The answers of the stub porous model: stage 10 the coefficient a, stage 7 the permeabilities
// K; the cell it was asked for.
struct Stub {
  float a = 0;
  std::array<float, 3> K{};
  std::vector<i32> cells;
};
Stub stub;

void stubModel(hc::HcContext& c, i32) {
  hc::AcFSCall& f = c.fscall;
  f.Value = 0;
  f.Vec = {0, 0, 0};
  stub.cells.push_back(f.cell);
  if (f.Stage == 10) f.Value = stub.a;
  if (f.Stage == 7) f.Vec = stub.K;
}

hc::TSourceEntry entry(i32 zone, i32 iphi, float coef, float value) {
  hc::TSourceEntry e;
  e.IPATCH = zone;
  e.IPHI = iphi;
  hc::acInitVariant(e.Coef, coef);
  hc::acInitVariant(e.Value, value);
  return e;
}

// The stub model in cell 2 of a line: isotropic (Por·ρ·ν/K_i + a)·V, a negative a counting as
// 0; rotated in the X–Z plane m_k = ρ·Por·ν·V/K_k with the sink and the cross source of each
// component; another rotation m_i. The model is asked at the unstructured cell.
TEST(UskPorousResistance, StubModelByRotation) {
  struct Row {
    const char* name;
    float a;
    i32 RotDir;
    float angle;  // degrees
  };
  const Row rows[] = {
      {"isotropic", 3.0f, 0, 0.0f},
      {"negative a", -1.0f, 0, 0.0f},
      {"X-Z rotation", 3.0f, 2, 30.0f},
      {"other rotation", 3.0f, 1, 30.0f},
  };
  const double rho = 2.0, nu = double{1e-3f}, por = 0.5, ux = 0.3, uz = 0.7;
  const std::array<float, 3> K{2.0f, 5.0f, 8.0f};
  for (const Row& r : rows) {
    for (i32 d = 1; d <= 3; ++d) {
      Box b(uskeq::line(4, 1), {"UGX", "UGY", "UGZ"});
      hc::HcContext& c = b.c;
      b.flow(static_cast<float>(rho), static_cast<float>(nu));
      c.cas.PhiIdx.IUGX = 1;
      c.cas.PhiIdx.IUGY = 2;
      c.cas.PhiIdx.IUGZ = 3;
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
        c.marr.u.Porous(k, 1) = static_cast<float>(por);
        c.fields.usF8(k, 1) = ux;
        c.fields.usF8(k, 3) = uz;
      }
      c.cas.Main.NoFSModel = 1;
      hctest::userKindModels(c, 1);
      hc::TFSModel& m = c.cas.FSmodel(1);
      m.RotDir = r.RotDir;
      const float t = r.angle * 0.017453333f;
      m.Cos2Rot = std::cos(t) * std::cos(t);
      m.Sin2Rot = std::sin(t) * std::sin(t);
      m.SinCosRot = std::cos(t) * std::sin(t);
      hc::acSetFSModelProc(c, 1, stubModel);
      c.ugrid.grid.usmodelfs(2) = 1;
      stub = Stub{r.a, K, {}};
      b.make(d);
      hc::uskAddSources(c);
      const double V = b.grid().cells(2).Volume;
      const double W = rho * por * nu * V;
      const auto mk = [&](int k) { return W / (K[static_cast<std::size_t>(k)] + 1e-20); };
      double Sp = mk(d - 1), Su = 0;
      if (r.RotDir == 0) {
        Sp = (por * rho * nu / (K[static_cast<std::size_t>(d - 1)] + 1e-20) + std::max(r.a, 0.0f)) *
             V;
      } else if (r.RotDir == 2 && d == 1) {
        Sp = m.Cos2Rot * mk(0) + m.Sin2Rot * mk(2);
        Su = -m.SinCosRot * (mk(2) - mk(0)) * uz;
      } else if (r.RotDir == 2 && d == 3) {
        Sp = m.Cos2Rot * mk(2) + m.Sin2Rot * mk(0);
        Su = -m.SinCosRot * (mk(2) - mk(0)) * ux;
      }
      const double u = c.fields.usF8(2, d);
      const std::string at = std::string(r.name) + " " + std::to_string(d);
      EXPECT_NEAR(b.SrcMinus[static_cast<std::size_t>(d - 1)](2, 1), Sp, 1e-12 * Sp) << at;
      EXPECT_NEAR(b.RpG(2, 1), Su - Sp * u, 1e-12 * std::abs(Sp)) << at;
      EXPECT_EQ(b.SrcMinus[static_cast<std::size_t>(d - 1)](1, 1), 0.0) << at;
      EXPECT_EQ(stub.cells, (std::vector<i32>{2, 2})) << at;
    }
  }
}

// μ = (ν + νt)·ρ linear in x: its gradient in the inner cells, into clGamGradMuG and "iDMuDX";
// νt only with a turbulence model; nothing without IsIntStressSource.
TEST(UskCalcViscosityGradient, LinearViscosity) {
  for (const i32 turb : {0, 1}) {
    Box b(uskeq::line(6, 1), {"UGX"});
    hc::HcContext& c = b.c;
    b.flow(2.0f, 1e-3f);
    c.turb.TurbModel = turb;
    c.fields.IsIntStressSource = true;
    EXPECT_TRUE(hc::uskAllocArray(c, c.fields.reg, "clGradMuG", c.fields.clGradMuG, c.uskr.IpCVF,
                                  c.uskr.IpCVL, 3, 1, 5014));
    b.cell(c.fields.usF4, "usF4", 1);
    c.cas.UserInfo.e.resize(1);
    c.cas.UserInfo(1).Name = "iDMuDX";
    const hc::UskGrid& g = b.grid();
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      const double x = g.cells(k).Centre[0];
      c.marr.u.NuG(k, 1) = static_cast<float>(0.1 * x + 1.0);
      c.marr.u.NuTur(k, 1) = static_cast<float>(0.05 * x);
    }
    hc::uskCalcViscosityGradient(c);
    const double want = 2.0 * (turb != 0 ? 0.15 : 0.1);
    for (i32 k = 2; k <= 5; ++k) {
      EXPECT_NEAR(c.fields.clGradMuG(1, k, 1), want, 1e-5) << turb << " " << k;
      EXPECT_NEAR(c.fields.clGradMuG(2, k, 1), 0.0, 1e-5) << k;
      EXPECT_NEAR(c.fields.usF4(k, 1), want, 1e-5) << k;
    }
  }
  Box b(uskeq::line(3, 1), {"UGX"});
  b.flow(2.0f, 1e-3f);
  hc::uskCalcViscosityGradient(b.c);  // no gradient array: nothing is formed
  EXPECT_EQ(b.c.marr.u.clWork3D(2, 1), 0.0f);
}

// TG with two species: the sums of their own sources (a fixed source 0.5 and a linear one,
// (0.25 − 0.1)·2, or taking the species out, (0.05 − 0.1)·2) carry their heat capacities,
// enthalpies and the TG source's DH columns into the mass-only and the fixed-source kinds of
// TG; what flows out goes to the outflow sums of DH (column 7) and heat capacity (column 8).
TEST(UskSrcTempConc, SpeciesSumsCarryTheHeat) {
  for (const float v2 : {0.25f, 0.05f}) {
    const double F1 = 0.5, F2 = (v2 - 0.1) * 2.0, in2 = std::max(F2, 0.0),
                 out2 = std::max(-F2, 0.0);
    const double cp1 = 1000, cp2 = 1500, h1 = 20, h2 = 30, H01 = 5, H02 = 7, DH1 = 0.3, DH2 = 0.4;
    const double cm = cp1 * F1 + cp2 * in2, Hm = (h1 + H01) * F1 + (h2 + H02) * F2;
    const double Q = DH1 * F1 + DH2 * in2, Qout = DH2 * out2, cmOut = cp2 * out2;
    const double TG = 350, Value = 400;
    for (const float coef : {-3e30f, -2e30f}) {
      Box b(uskeq::line(4, 1), {"TG", "C1", "C2"});
      hc::HcContext& c = b.c;
      b.flow(1.0f, 1e-3f);
      c.cas.PhiIdx.ITG = 1;
      c.model.IsConc = true;
      c.model.ConcCount = 2;
      c.model.ConcPhi = {2, 3, 0, 0, 0, 0, 0, 0};
      hc::AcUskModelArrays& m = c.marr.u;
      b.cell(m.CoCP, "CoCP", 2);
      b.cell(m.CoHH, "CoHH", 2);
      c.cas.H0G[0] = static_cast<float>(H01);
      c.cas.H0G[1] = static_cast<float>(H02);
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
        m.CoCP(k, 1) = static_cast<float>(cp1);
        m.CoCP(k, 2) = static_cast<float>(cp2);
        m.CoHH(k, 1) = static_cast<float>(h1);
        m.CoHH(k, 2) = static_cast<float>(h2);
        c.fields.usF8(k, 1) = TG;
        c.fields.usF8(k, 3) = 0.1;
        for (i32 col = 4; col <= 8; ++col) m.clAUX(k, col) = 99;
      }
      hc::TPatch p;
      p.active = 1;
      p.Type = 1;
      p.clLIst = {3};
      p.NoCells = 1;
      c.cas.Patches.e = {p};
      c.cas.VSource.e = {entry(1, 1, coef, static_cast<float>(Value)), entry(1, 2, -2e30f, 0.5f),
                         entry(1, 3, 2.0f, v2)};
      c.cas.Main.NoSource = 3;
      c.cas.DH_SRC.e.assign(3, {});
      c.cas.DH_SRC(1)[0] = static_cast<float>(DH1);
      c.cas.DH_SRC(1)[1] = static_cast<float>(DH2);
      b.make(1);
      hc::uskAddSources(c);
      const double V = b.grid().cells(3).Volume;
      const double f = 1e-6;
      EXPECT_NEAR(m.clAUX(3, 4), cm, f * cm);
      EXPECT_NEAR(m.clAUX(3, 5), Hm, f * Hm);
      EXPECT_NEAR(m.clAUX(3, 6), Q, f * Q);
      EXPECT_NEAR(m.clAUX(3, 7), Qout, f * 0.1);
      EXPECT_NEAR(m.clAUX(3, 8), cmOut, f * 1000);
      if (coef == -3e30f) {
        EXPECT_NEAR(b.ApG(3, 1), cm * V, f * cm * V);
        EXPECT_NEAR(b.RpG(3, 1), cm * V * (Value - TG) + Q * V, f * cm * V * 50);
      } else {
        EXPECT_EQ(b.ApG(3, 1), 0.0);
        EXPECT_NEAR(b.RpG(3, 1), (Value - Hm) * V + Q * V, f * Value * V);
      }
      EXPECT_EQ(b.RpG(2, 1), 0.0);
    }
  }
}

// The line of 4 cells whose last column is structure: TG and TS with the contact face between
// cells 3 and 4, TS's conductivity "Cond" 2, TG's clGamG gam.
struct FSBox {
  hc::MgUnstructSpec sp = [] {
    hc::MgUnstructSpec s = uskeq::line(4, 1);
    s.solidX = 1;
    return s;
  }();
  Box b{sp, {"TG", "TS"}};
  hc::HcContext& c = b.c;
  i32 face = 0;
  explicit FSBox(float gam) {
    b.flow(1.0f, 1e-3f);
    b.materials({{-1, "Cond", proprows::constant(2.0f)}});
    c.cas.PhiIdx.ITG = 1;
    c.cas.PhiIdx.ITS = 2;
    b.phi(1).Phase = 4;
    b.phi(2).Phase = 5;
    b.phi(2).NamDiffX = "Cond";
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      c.fields.usF8(k, 1) = 350;
      c.fields.usF8(k, 2) = 300;
      c.marr.u.Porous(k, 1) = c.ugrid.grid.usmats(k) != 0 ? 0.0f : 0.5f;
      b.GamG(k, 1) = gam;
    }
    const hc::UskListView l = hc::uskContactFaceList(c.ugrid);
    EXPECT_EQ(l.size(), 1);
    face = l.at(1);
    EXPECT_EQ(std::abs(hc::uskContactSides(b.grid().facexyz(face)).flow), 3);
    c.cas.DH_SRC.e.assign(1, {});
  }
  double A() const { return b.grid().facexyz(face).Area; }
};

// A TG source on a zone of the contact face (kind 5): a linear kind gives the flow cell the
// sink 2·Por·A toward TS of the structure cell and the structure side the opposite; a fixed
// value holds the flow cell alone. (The contact exchange adds nothing: clGamG is 0.)
TEST(UskSrcTemp, FaceBetweenFlowAndStructureSplitsTheSource) {
  const double hold = 1.0000000200408773e20;
  for (const float coef : {2.0f, -1e30f}) {
    FSBox s(0.0f);
    hc::HcContext& c = s.c;
    hc::TPatch p;
    p.active = 1;
    p.Type = 5;
    p.fcLIst = {s.face};
    p.NoFaces = 1;
    c.cas.Patches.e = {p};
    c.cas.VSource.e = {entry(1, 1, coef, 320.0f)};
    c.cas.Main.NoSource = 1;
    s.b.make(1);
    hc::uskAddSources(c);
    if (coef == 2.0f) {
      const double Sp = 2.0 * 0.5 * s.A();
      EXPECT_NEAR(s.b.ApG(3, 1), Sp, 1e-12);
      EXPECT_NEAR(s.b.RpG(3, 1), Sp * (300.0 - 350.0), 1e-9);
      EXPECT_NEAR(s.b.RpS(4, 1), -Sp * (300.0 - 350.0), 1e-9);
    } else {
      EXPECT_EQ(s.b.ApG(3, 1), hold);
      EXPECT_EQ(s.b.RpG(3, 1), hold * (320.0 - 350.0));
      EXPECT_EQ(s.b.RpS(4, 1), 0.0);
    }
  }
}

// The exchange through the contact face in the TG pass: K_F = clGamG/dn = 1 and K_S = Cond/dn
// = 4 in series, times A·Por(F); as sources or, with IsCoupledSolveTGS, as a link of the one
// system; the interface temperature (K_F·TG + K_S·TS)/(K_F + K_S).
TEST(UskAddFSHeatSource, ContactConductanceBothWays) {
  for (const bool coupled : {false, true}) {
    FSBox s(0.5f);
    hc::HcContext& c = s.c;
    c.fields.IsCoupledSolveTGS = coupled;
    EXPECT_TRUE(hc::uskAllocArray(c, c.fields.reg, "usTG_FS", c.fields.usTG_FS, 1, 1, 1, 1, 5014));
    s.b.make(1);
    hc::uskAddSources(c);
    const double C = 1.0 * 4.0 / 5.0 * s.A() * 0.5;
    EXPECT_NEAR(s.b.ApG(3, 1), C, 1e-6 * C) << coupled;
    EXPECT_NEAR(s.b.RpG(3, 1), C * (300.0 - 350.0), 1e-6 * C * 50) << coupled;
    EXPECT_NEAR(s.b.ApS(4, 1), C, 1e-6 * C) << coupled;
    EXPECT_NEAR(s.b.RpS(4, 1), C * (350.0 - 300.0), 1e-6 * C * 50) << coupled;
    EXPECT_NEAR(s.b.AposG(s.face, 1), coupled ? C : 0.0, 1e-6 * C) << coupled;
    EXPECT_NEAR(s.b.AnegG(s.face, 1), coupled ? C : 0.0, 1e-6 * C) << coupled;
    EXPECT_NEAR(c.fields.usTG_FS(1, 1), (350.0 + 4.0 * 300.0) / 5.0, 1e-4) << coupled;
  }
}

// A structure conducting 4 along X but 8 along Z: the contact face between the flow cell and
// the structure cell above it, whose normal is Z, takes the Z conductivity as sources and as
// links alike; a flow cell of porosity 0 gives the face no conductance at all.
TEST(UskAddFSHeatSource, ContactFaceByItsNormalAndPorosity) {
  for (const float por : {0.5f, 0.0f}) {
    for (const bool coupled : {false, true}) {
      hc::MgUnstructSpec sp = uskeq::line(1, 1);
      sp.coarse[2] = 2;
      sp.extent[2] = 2;
      sp.solid = true;
      Box b(sp, {"TG", "TS"});
      hc::HcContext& c = b.c;
      b.flow(1.0f, 1e-3f);
      c.cas.PhiIdx.ITG = 1;
      c.cas.PhiIdx.ITS = 2;
      b.phi(2).Phase = 5;
      c.fields.IsCoupledSolveTGS = coupled;
      const hc::UskListView l = hc::uskContactFaceList(c.ugrid);
      ASSERT_EQ(l.size(), 1);
      const hc::UskGrid& g = b.grid();
      const hc::UskFaceXYZ& f = g.facexyz(l.at(1));
      ASSERT_GT(std::abs(f.Normal[2]), 0.99f);
      const i32 F = std::abs(hc::uskContactSides(f).flow),
                S = std::abs(hc::uskContactSides(f).solid);
      c.marr.u.Porous(F, 1) = por;
      c.marr.u.Porous(S, 1) = 0.0f;
      b.GamG(F, 1) = 1.0f;
      for (int d = 0; d < 3; ++d) b.GamS(d)(S, 1) = d == 2 ? 8.0f : 4.0f;
      c.fields.usF8(F, 1) = 350;
      c.fields.usF8(S, 2) = 300;
      b.make(1);
      hc::uskSetSourcePHI(c, 0, 1);
      if (coupled) {
        hc::uskAddFSHeatLinks(c);
      } else {
        hc::uskAddFSHeatSource(c);
      }
      const double Kf = 1.0 / 0.5, Ks = 8.0 / 0.5;
      const double C = Kf * Ks / (Kf + Ks) * f.Area * por;
      EXPECT_NEAR(b.ApG(F, 1), C, 1e-12) << por << coupled;
      EXPECT_NEAR(b.RpG(F, 1), C * (300.0 - 350.0), 1e-9) << por << coupled;
      EXPECT_NEAR(b.ApS(S, 1), C, 1e-12) << por << coupled;
      EXPECT_NEAR(b.RpS(S, 1), C * (350.0 - 300.0), 1e-9) << por << coupled;
    }
  }
}

// The call table by variable: the term models last for every variable, asked with the
// variable; the wall distance's sources and the free surface's phase change are term models'
// (no stop of the solver's), and WDIS without a term model stops with Solver 420 naming them.
TEST(UskAddModelSources, CallTableByVariable) {
  struct Terms final : hc::AcNamedModel, hc::AcTermModel {
    std::vector<std::string> trail;
    Terms() : hc::AcNamedModel("terms") {}
    bool addsTo(i32) const override { return true; }
    void addTerms(const hc::UskTermInputs& in, const hc::UskSystem&) override {
      trail.push_back("term " + std::to_string(in.iphi));
    }
  };
  struct Row {
    const char* name;
    const char* var;
    std::function<void(hc::HcContext&)> set;
    std::vector<std::string> console;
    bool terms = true;  // the term model registered
  };
  const Row rows[] = {
      {"plain TG", "TG", [](hc::HcContext&) {}, {}},
      {"phase change of VOF", "VOF", [](hc::HcContext& c) { c.model.IsVOFMassTransf = true; }, {}},
      {"WDIS", "WDIS", [](hc::HcContext&) {}, {}},
      {"WDIS without a model",
       "WDIS",
       [](hc::HcContext&) {},
       {"C1", "C420", "uskWdisSources"},
       false},
  };
  for (const Row& w : rows) {
    Box b(uskeq::line(2, 1), {"TG", "HG", "PF", "VOF", "WDIS", "C1"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.ITG = 1;
    x.IHG = 2;
    x.IPF = 3;
    x.IVOF = 4;
    x.IWDIS = 5;
    auto terms = std::make_shared<Terms>();
    if (w.terms) hc::acRegisterModel(c.models, terms);
    w.set(c);
    i32 iphi = 0;
    for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
      if (c.cas.PhiINFO(i).Name == w.var) iphi = i;
    b.make(iphi);
    const hctest::Ended e = hctest::run([&] { hc::uskAddSources(c); });
    EXPECT_EQ(e.code, w.console.empty() ? INT_MIN : 777) << w.name;
    EXPECT_EQ(e.console, w.console) << w.name;
    const std::vector<std::string> want = {"term " + std::to_string(iphi)};
    EXPECT_EQ(terms->trail, w.console.empty() ? want : std::vector<std::string>{}) << w.name;
  }
}

// uskCallModelProc hands code, i, r1, r2 to the procedure through the exchange block and
// returns its two results.
TEST(UskCallModelProc, ExchangeBlockBothWays) {
  hc::HcContext c;
  const auto proc = [](hc::HcContext& cc) {
    hc::UskModelCall& b = cc.usrc.call;
    b.out1 = b.code * 10.0 + b.i;
    b.out2 = b.r1 - b.r2;
  };
  double out1 = 0, out2 = 0;
  hc::uskCallModelProc(c, proc, 7, 3, 2.5, 0.5, out1, out2);
  EXPECT_EQ(out1, 73.0);
  EXPECT_EQ(out2, 2.0);
}

}  // namespace
