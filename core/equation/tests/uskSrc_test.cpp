// The unstructured volume sources on the minigrid box: the weights of a zone by its kind and the
// phase factor, the kinds of the source, the velocity's implicit part, the force-split and the
// residual-only modes, and the kind errors.
#include "core/equation/uskSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/base/acError.h"
#include "core/case/acCore.h"
#include "core/case/acVariant.h"
#include "core/equation/stkBC.h"
#include "core/testing/uskeqbox.h"
#include "core/testing/uskheatkit.h"

namespace {

using hc::i32;
using uskeq::Box;

hc::MgUnstructSpec octree() {
  hc::MgUnstructSpec sp;  // the box with one refined octant: cells of two volumes
  return sp;
}

// Variable 1 of the box with one source of zone `zone`, Coef and Value, made current with the
// flow set and its field at phi; the flow arrays of density 1.
struct SrcBox {
  Box b;
  hc::HcContext& c;
  SrcBox(std::string_view name, i32 zone, float coef, float value, double phi = 0.5)
      : b(octree(), {name}), c(b.c) {
    b.flow(1.0f, 1e-3f);
    hc::TSourceEntry e;
    e.IPATCH = zone;
    e.IPHI = 1;
    hc::acInitVariant(e.Coef, coef);
    hc::acInitVariant(e.Value, value);
    c.cas.VSource.e = {e};
    c.cas.Main.NoSource = 1;
    c.cas.DH_SRC.e.assign(1, {});
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) c.fields.usF8(k, 1) = phi;
    b.make(1);
  }
  const hc::UskGrid& g() const { return b.grid(); }
  double V(i32 k) const { return g().cells(k).Volume; }
  void add() { hc::uskAddSources(c); }
  // A patch of kind `type` with the cells `cells`, as zone 1.
  void patch(i32 type, const std::vector<i32>& cells) {
    hc::TPatch p;
    p.active = 1;
    p.Type = type;
    p.clLIst = cells;
    p.NoCells = static_cast<i32>(cells.size());
    c.cas.Patches.e = {p};
  }
};

// Zone 0 weighs every own cell by its own volume (the octree has two sizes); the explicit kind
// touches no diagonal; a flow variable (Phase 4) in a cell of porosity 0.25 gets a quarter.
TEST(UskAddSources, ZoneZeroWeighsEachCellByItsVolumeAndPorosity) {
  SrcBox s("T", 0, -2e30f, 3.0f);
  s.c.marr.u.Porous(5, 1) = 0.25f;
  s.b.phi(1).Phase = 4;
  s.add();
  std::vector<double> vols;
  for (i32 k = s.g().IsCVF; k <= s.g().IsCVL; ++k) {
    const double f = k == 5 ? 0.25 : 1.0;
    EXPECT_DOUBLE_EQ(s.b.RpG(k, 1), 3.0 * s.V(k) * f) << k;
    EXPECT_EQ(s.b.ApG(k, 1), 0.0) << k;
    vols.push_back(s.V(k));
  }
  EXPECT_NE(*std::min_element(vols.begin(), vols.end()),
            *std::max_element(vols.begin(), vols.end()));
  // Phase 1 (Other): every cell, no phase factor.
  SrcBox o("T", 0, -2e30f, 3.0f);
  o.c.marr.u.Porous(5, 1) = 0.25f;
  o.b.phi(1).Phase = 1;
  o.add();
  EXPECT_DOUBLE_EQ(o.b.RpG(5, 1), 3.0 * o.V(5));
}

// Without the porosity array each phase's cells weigh 1, as with the flow fraction the initial
// state sets (1 in flow cells, 0 in structure cells), on both grid kinds: a structure variable
// gets its whole source in the structure column and a flow variable in the others.
TEST(UskAddSources, WithoutPorosityEveryCellOfThePhaseWeighsOne) {
  for (const bool porous : {false, true}) {
    for (const i32 phase : {4, 5}) {
      hc::MgUnstructSpec sp = uskeq::line(4, 1);
      sp.solidX = 1;
      Box b(sp, {"T"});
      hc::HcContext& c = b.c;
      if (porous) {
        b.cell(c.marr.u.Porous, "Porous", 1);
        hc::acFSModelsInit(c);
      }
      hc::TSourceEntry e;
      e.IPHI = 1;
      hc::acInitVariant(e.Coef, -2e30f);
      hc::acInitVariant(e.Value, 3.0f);
      c.cas.VSource.e = {e};
      c.cas.Main.NoSource = 1;
      b.phi(1).Phase = phase;
      b.make(1);
      hc::uskAddSources(c);
      const hc::UskGrid& g = b.grid();
      for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
        const bool solid = g.usmats(k) != 0;
        const double Rp = phase == 5 ? b.RpS(k, 1) : b.RpG(k, 1);
        EXPECT_DOUBLE_EQ(Rp, solid == (phase == 5) ? 3.0 * g.cells(k).Volume : 0.0)
            << porous << " " << phase << " " << k;
      }
    }
  }
  EXPECT_EQ(hc::stkPhaseWeight(2, nullptr, 0), 1.0);
  EXPECT_EQ(hc::stkPhaseWeight(1, nullptr, 0), 1.0);
}

// A point patch gives its total to its one cell; a cell list weighs by volume; a linear Coef
// gives Sp = Coef·V and Rp = Sp·(Value − φ); a negative Coef adds |Coef|·V to Ap and nothing to
// Rp; kind -1 holds the cell with 1e20 of single precision whatever its weight.
TEST(UskAddSources, KindsAndZoneKinds) {
  struct Case {
    i32 type;
    float coef;
    double Ap, Rp;  // per unit weight, at cell 3
    bool perVolume;
  };
  const double hold = 1.0000000200408773e20;
  const Case cases[] = {
      {3, -2e30f, 0, 7.0, false},            // point, explicit total
      {1, -2e30f, 0, 7.0, true},             // cell list, explicit density
      {1, 2.0f, 2.0, 2.0 * 6.5, true},       // linear: Value 7, φ 0.5
      {1, -4.0f, 4.0, 0.0, true},            // a negative exchange coefficient
      {3, -1e30f, hold, hold * 6.5, false},  // held at Value
      {1, -3e30f, 0, 0, true},               // coupled to a mass source there is none of
  };
  for (const Case& k : cases) {
    SrcBox s("T", 1, k.coef, 7.0f);
    s.patch(k.type, {3});
    s.add();
    const double w = k.perVolume && k.coef != -1e30f ? s.V(3) : 1.0;
    EXPECT_DOUBLE_EQ(s.b.ApG(3, 1), k.Ap * w) << k.type << " " << k.coef;
    EXPECT_DOUBLE_EQ(s.b.RpG(3, 1), k.Rp * w) << k.type << " " << k.coef;
    EXPECT_DOUBLE_EQ(s.c.res.CurRefTotRes, std::abs(k.Rp * w)) << k.coef;
    for (i32 c = s.g().IsCVF; c <= s.g().IsCVL; ++c) {
      if (c == 3) continue;
      EXPECT_EQ(s.b.RpG(c, 1), 0.0) << c;
    }
  }
}

// A source kernel's kit over cell 1 of views that start at 0: φ 0.5, constant Value and Coef.
struct CellKit {
  std::array<double, 2> phi{0, 0.5}, Ap{}, Rp{};
  hc::UskSrcKit kit;
  CellKit(float coef, float value) {
    kit.add.diag = {Ap.data(), 0};
    kit.add.Rp = {Rp.data(), 0};
    kit.add.phi = {phi.data(), 0};
    kit.ConstValue = value;
    kit.ConstCoef = coef;
    kit.ConstKind = hc::stkBCKindOf(coef);
  }
  CellKit(const CellKit&) = delete;
};

// The kinds on the general applier alone: a kit over one cell (φ 0.5, Value 7) of weight 1.5,
// no solver; the residual-only mode puts the whole source into Rp and leaves the norm.
TEST(UskSrcGeneral, KindsOnAKit) {
  struct Case {
    float coef;
    double Ap, Rp;    // per unit weight (held: as they are)
    double residual;  // what the residual-only mode adds to Rp, per unit weight
    bool held;
  };
  const double hold = 1.0000000200408773e20;
  const Case cases[] = {
      {-2e30f, 0, 7.0, 7.0, false},                  // explicit
      {2.0f, 2.0, 2.0 * 6.5, 2.0 * 6.5, false},      // linear
      {-4.0f, 4.0, 0.0, -4.0 * 6.5, false},          // a negative exchange coefficient
      {-1e30f, hold, hold * 6.5, hold * 6.5, true},  // held at Value
      {-3e30f, 0, 0, 0, false},                      // coupled to a mass source there is none of
  };
  const double w = 1.5;
  for (const Case& k : cases) {
    CellKit s(k.coef, 7);
    hc::UskSrcKit& kit = s.kit;
    std::array<double, 2>&Ap = s.Ap, &Rp = s.Rp;
    double term = 0;
    hc::uskSrcGeneral(kit, {1, 0, 0}, w, term);
    const double f = k.held ? 1.0 : w;
    EXPECT_DOUBLE_EQ(Ap[1], k.Ap * f) << k.coef;
    EXPECT_DOUBLE_EQ(Rp[1], k.Rp * f) << k.coef;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp * f)) << k.coef;
    kit.ResidualOnly = true;
    Ap = Rp = {};
    hc::uskSrcGeneral(kit, {1, 0, 0}, w, term);
    EXPECT_EQ(Ap[1], 0.0) << k.coef;
    EXPECT_DOUBLE_EQ(Rp[1], k.residual * f) << k.coef;
    EXPECT_DOUBLE_EQ(term, std::abs(k.Rp * f)) << k.coef;
  }
}

// The temperature sources on their kits alone (cell φ 0.5, Value 3, weight 2, the pairing's
// mass 2 per unit weight, DH 0.25): one fluid's inflow carries the heat capacity, CpG 1 or while
// the specific heats vary the secant of the material's enthalpy between the cell (stored 1) and
// Value (6), 2; a fixed source takes out the cell's enthalpy from the reference 0.5 (CpG·TG or
// the stored one); with species their sums Σ c·q+ 0.5 (a negative one counts as 0), Σ h·q 0.25
// and Σ DH·q+ 0.125 stand in for the fluid. Kind -6 is refused.
TEST(UskSrcTemp, HeatOfTheInflowOnAKit) {
  struct Case {
    const char* what;
    float coef;
    bool varying, species;
    float cm;
    double Ap, Rp;
    bool refused;
  };
  const Case cases[] = {
      {"carried", -3e30f, false, false, 0, 4, 4 * 2.5 + 1, false},
      {"carried, the secant", -3e30f, true, false, 0, 8, 8 * 2.5 + 1, false},
      {"fixed source", -2e30f, false, false, 0, 0, (3 - 1.0 * 2) * 2 + 1, false},
      {"fixed source, the stored enthalpy", -2e30f, true, false, 0, 0, (3 - 1.5 * 2) * 2 + 1,
       false},
      {"per unit of mass", -6e30f, true, false, 0, 0, 0, true},
      {"species carried", -3e30f, false, true, 0.5f, 1, 2.5 + 0.25, false},
      {"species flowing out", -3e30f, false, true, -0.5f, 0, 0.25, false},
      {"species, fixed source", -2e30f, false, true, 0.5f, 0, (3 - 0.25) * 2 + 0.25, false},
      {"species per unit of mass", -6e30f, false, true, 0.5f, 0, 0, true},
  };
  const std::array<float, 2> mass{0, 2};
  for (const Case& k : cases) {
    CellKit s(k.coef, 3);
    s.kit.mass = {mass.data(), 0};
    double term = 0;
    bool applied = false;
    if (k.species) {
      const std::array<float, 2> cm{0, k.cm}, Hm{0, 0.25f}, Q{0, 0.125f};
      const hc::UskSrcTempConcKit t{s.kit, {{cm.data(), 0}, {Hm.data(), 0}, {Q.data(), 0}}};
      applied = hc::uskSrcTempConc(t, {1, 0, 0}, 2, term);
    } else {
      const uskheat::HeatKit heat(k.varying);
      applied = hc::uskSrcTemp({s.kit, heat.kit, 0.25}, {1, 0, 0}, 2, 6, term);
    }
    EXPECT_EQ(applied, !k.refused) << k.what;
    EXPECT_DOUBLE_EQ(s.Ap[1], k.Ap) << k.what;
    EXPECT_DOUBLE_EQ(s.Rp[1], k.Rp) << k.what;
    EXPECT_DOUBLE_EQ(term, k.Rp) << k.what;
  }
}

// A velocity's implicit part goes to its sink, not to Ap; the force-split mode sends it to the
// body-force arrays and leaves Ap, Rp and the sink; the residual-only mode changes Rp alone.
TEST(UskAddSources, VelocitySinkForceSplitAndResidualOnly) {
  SrcBox s("UGY", 0, 3.0f, 2.0f);
  s.c.cas.PhiIdx.IUGY = 1;
  // The body-force arrays, which only the body-force model creates.
  const std::array<cf::Array<double, 2>*, 2> force{&s.b.w.clForceMINUS[1], &s.b.w.clForcePLUS[1]};
  for (cf::Array<double, 2>* t : force) s.b.cell(*t, "force", 1);
  s.add();
  const i32 k = 2;
  EXPECT_EQ(s.b.ApG(k, 1), 0.0);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k, 1), 3.0 * s.V(k));
  EXPECT_EQ(s.b.SrcMinus[0](k, 1), 0.0);
  EXPECT_DOUBLE_EQ(s.b.RpG(k, 1), 3.0 * s.V(k) * 1.5);

  // Force split, as the body-force collection drives it.
  hc::UskSrcState& st = s.c.usrc;
  const std::vector<double> rp(s.b.RpG.span().begin(), s.b.RpG.span().end());
  st.ForceSplit = true;
  st.zone = 0;
  hc::uskPrepSourceVariants(s.c, s.c.cas.VSource(1));
  hc::uskSrcGeneralZone(s.c);
  EXPECT_DOUBLE_EQ((*force[0])(k, 1), 3.0 * s.V(k));
  EXPECT_DOUBLE_EQ((*force[1])(k, 1), 3.0 * s.V(k) * 2.0);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k, 1), 3.0 * s.V(k));
  EXPECT_EQ(s.b.ApG(k, 1), 0.0);
  EXPECT_EQ(std::vector<double>(s.b.RpG.span().begin(), s.b.RpG.span().end()), rp);

  // Residual only: Rp += (Value − φ)·Sp, nothing else.
  st.ForceSplit = false;
  st.ResidualOnly = true;
  const double term = s.c.res.CurRefTotRes;
  hc::uskSrcGeneralZone(s.c);
  EXPECT_DOUBLE_EQ(s.b.RpG(k, 1), 2 * 3.0 * s.V(k) * 1.5);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k, 1), 3.0 * s.V(k));
  EXPECT_EQ(s.c.res.CurRefTotRes, term);
}

// Kind -6 on TG stops with Solver 118 naming the variable; any kind but -3 on VOF with 150.
TEST(UskAddSources, KindErrorsStop) {
  {
    SrcBox s("TG", 0, -6e30f, 1.0f);
    s.c.cas.PhiIdx.ITG = 1;
    const hctest::Ended e = hctest::run([&] { s.add(); });
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(s.c.err.ErrorText[1], "C118");
    EXPECT_EQ(s.c.err.ErrorText[2], "TG");
  }
  {
    SrcBox s("VOF", 0, -1e30f, 1.0f);
    s.c.cas.PhiIdx.IVOF = 1;
    const hctest::Ended e = hctest::run([&] { s.add(); });
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(s.c.err.ErrorText[1], "C150");
  }
}

}  // namespace

namespace {

using hc::i32;

// The momentum table of a velocity component, cell by cell: Boussinesq buoyancy with β from the
// property "BetaT" (uskCalcBeta), by density, the pressure gradient, the developed-flow gradient of
// Z alone, the cylindrical swirl term in Su for a negative radial velocity, and the internal
// stress.
TEST(UskMomentumSources, TermsCellByCell) {
  struct Case {
    const char* what;
    i32 d;
    std::function<void(uskeq::Box&)> set;
    std::function<double(uskeq::Box&, i32)> Su;  // per cell, explicit
    std::function<double(uskeq::Box&, i32)> Sp;  // per cell, into the sink
  };
  const double V = 1.0, por = 0.5;
  const Case cases[] = {
      {"density", 3,
       [](uskeq::Box& b) {
         b.c.cas.Src.ArxForce = 3;
         b.c.cas.Src.DensArx = 0.25f;
         b.c.cas.Src.AGravZ = -9.5f;
       },
       [&](uskeq::Box&, i32) { return V * por * (2.0 - 0.25) * -9.5; }, nullptr},
      {"Boussinesq", 3,
       [](uskeq::Box& b) {
         b.c.cas.Src.ArxForce = 2;
         b.c.cas.Src.TArx = 300.0f;
         b.c.cas.Src.AGravZ = -9.5f;
         b.c.cas.PhiIdx.ITG = 5;
         b.materials({{1, "BetaT", proprows::constant(2e-3f)}});
         for (i32 k = b.c.uskr.IpCVF; k <= b.c.uskr.IpCVL; ++k) b.c.fields.usF8(k, 5) = 310.0 + k;
       },
       [&](uskeq::Box& b, i32 k) {
         const double beta = 2e-3f;
         return -V * por * 2.0 * -9.5 * (b.c.fields.usF8(k, 5) - 300.0) * beta;
       },
       nullptr},
      {"no TG", 3,
       [](uskeq::Box& b) {
         b.c.cas.Src.ArxForce = 2;
         b.c.cas.Src.AGravZ = -9.5f;
       },
       [](uskeq::Box&, i32) { return 0.0; }, nullptr},
      {"pressure", 2,
       [](uskeq::Box& b) {
         b.c.cas.PhiIdx.IPF = 2;
         for (i32 k = b.c.uskr.IpCVF; k <= b.c.uskr.IpCVL; ++k)
           b.c.fields.clgrad(2, k, 2) = 0.1 * k;
       },
       [&](uskeq::Box&, i32 k) { return -V * por * 0.1 * k; }, nullptr},
      {"developed X", 1,
       [](uskeq::Box& b) {
         b.c.cas.Src.DEV_MODE = 2;
         b.c.cas.Src.DEV_DPDZ = 3.0f;
       },
       [](uskeq::Box&, i32) { return 0.0; }, nullptr},
      {"developed Z", 3,
       [](uskeq::Box& b) {
         b.c.cas.Src.DEV_MODE = 2;
         b.c.cas.Src.DEV_DPDZ = 3.0f;
       },
       [&](uskeq::Box&, i32) { return 3.0 * V * por; }, nullptr},
      {"swirl", 2,
       [](uskeq::Box& b) {
         b.c.cas.IsCylindrical = true;
         for (i32 k = b.c.uskr.IpCVF; k <= b.c.uskr.IpCVL; ++k) {
           b.c.fields.usF8(k, 1) = -0.5;  // u_x
           b.c.fields.usF8(k, 3) = 0.75;  // u_y
           b.w.clGamG(k, 1) = 0.125f;
         }
       },
       [&](uskeq::Box& b, i32 k) {
         const double r = b.grid().cells(k).Centre[0];
         return V * por * 0.75 * (2.0 * 0.5 / r);
       },
       [&](uskeq::Box& b, i32 k) {
         const double r = b.grid().cells(k).Centre[0];
         return V * por * 0.125 / (r * r);
       }},
  };
  for (const Case& t : cases) {
    uskeq::Box b(uskeq::line(4, 1), {"UGX", "PF", "UGY", "UGZ", "TG"});
    hc::HcContext& c = b.c;
    b.flow(2.0f, 1e-3f);
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 3;
    x.IUGZ = 4;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) c.marr.u.Porous(k, 1) = 0.5f;
    t.set(b);
    const i32 iphi = t.d == 1 ? 1 : t.d == 2 ? 3 : 4;
    b.make(iphi);
    hc::uskAddSources(c);
    for (i32 k = b.grid().IsCVF; k <= b.grid().IsCVL; ++k) {
      const double sp = t.Sp ? t.Sp(b, k) : 0.0;
      EXPECT_NEAR(b.SrcMinus[static_cast<std::size_t>(t.d - 1)](k, 1), sp, 1e-12) << t.what << k;
      EXPECT_NEAR(b.RpG(k, 1), t.Su(b, k) - sp * c.fields.usF8(k, iphi), 1e-12) << t.what << k;
      EXPECT_EQ(b.ApG(k, 1), 0.0) << t.what;
    }
  }
}

// μ = μ₀ + a·y with UGY = b·x: the stress of X is a·b; the gradient in "iIntStressX"; nothing
// without IsIntStressSource.
TEST(UskMomentumSources, InternalStress) {
  for (const bool on : {false, true}) {
    uskeq::Box b(uskeq::line(3, 3), {"UGX", "UGY"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    c.fields.IsIntStressSource = on;
    b.cell(c.fields.usF4, "usF4", 1);
    c.cas.UserInfo.e.resize(1);
    c.cas.UserInfo(1).Name = "iIntStressX";
    if (on) {
      EXPECT_TRUE(hc::uskAllocArray(c, c.fields.reg, "clGradMuG", c.fields.clGradMuG, c.uskr.IpCVF,
                                    c.uskr.IpCVL, 3, 1, 5014));
    }
    const double a = 0.3, bb = 0.7;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      c.fields.usF4(k, 1) = -1.0f;
      if (on) c.fields.clGradMuG(2, k, 1) = static_cast<float>(a);
      c.fields.clgrad(1, k, 2) = bb;  // ∂UGY/∂x
    }
    b.make(1);
    hc::uskAddSources(c);
    for (i32 k = b.grid().IsCVF; k <= b.grid().IsCVL; ++k) {
      EXPECT_NEAR(c.fields.usF4(k, 1), on ? a * bb : -1.0, 1e-6) << k;
      EXPECT_NEAR(b.RpG(k, 1), on ? a * bb * b.grid().cells(k).Volume : 0.0, 1e-6) << k;
    }
  }
}

}  // namespace

namespace {

using hc::i32;

// Contact friction: the flow side of a contact face, POS or NEG by the face's flag, gets the
// sink A·Por·Γ/h, h its centre's distance from the face.
TEST(UskContactFaceFriction, SinkOnTheFlowSideOfEitherOrientation) {
  for (const bool flowIsPOS : {false, true}) {
    uskeq::Box b(uskeq::line(4, 1), {"UGX"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    c.cas.PhiIdx.IUGX = 1;
    hc::UskGrid& g = c.ugrid.grid;
    const i32 f = 1;
    hc::UskFaceXYZ& face = g.facexyz(f);
    if (flowIsPOS) face.CycFlags |= hc::kUskCycContactFlowPOS;
    hc::UskLists& l = c.ugrid.lists;
    l.fcFCList = {f};
    l.NoFCFaces = l.NoFCFacesOwn = 1;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      b.w.clGamG(k, 1) = 0.25f;
      c.marr.u.Porous(k, 1) = 0.5f;
    }
    const i32 C = flowIsPOS ? g.posCell(f) : g.negCell(f);
    double h = 0;
    for (int a = 0; a < 3; ++a) h += face.Normal[a] * (face.Centre[a] - g.cells(C).Centre[a]);
    b.make(1);
    hc::uskAddSources(c);
    EXPECT_DOUBLE_EQ(b.SrcMinus[0](C, 1), face.Area * 0.5 * 0.25 / std::abs(h));
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      if (k == C) continue;
      EXPECT_EQ(b.SrcMinus[0](k, 1), 0.0) << k;
    }
  }
}

}  // namespace
