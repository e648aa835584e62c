// The unstructured volume sources on the minigrid box: the weights of a zone by its kind and the
// phase factor, the kinds of the source, the velocity's implicit part, the force-split and the
// residual-only modes, and the kind errors.
#include "core/equation/uskSrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/acError.h"
#include "core/case/acVariant.h"
#include "core/testing/uskeqbox.h"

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
  s.c.marr.u.Porous(5) = 0.25f;
  s.b.phi(1).Phase = 4;
  s.add();
  std::vector<double> vols;
  for (i32 k = s.g().IsCVF; k <= s.g().IsCVL; ++k) {
    const double f = k == 5 ? 0.25 : 1.0;
    EXPECT_DOUBLE_EQ(s.b.RpG(k), 3.0 * s.V(k) * f) << k;
    EXPECT_EQ(s.b.ApG(k), 0.0) << k;
    vols.push_back(s.V(k));
  }
  EXPECT_NE(*std::min_element(vols.begin(), vols.end()),
            *std::max_element(vols.begin(), vols.end()));
  // Phase 1 (Other): every cell, no phase factor.
  SrcBox o("T", 0, -2e30f, 3.0f);
  o.c.marr.u.Porous(5) = 0.25f;
  o.b.phi(1).Phase = 1;
  o.add();
  EXPECT_DOUBLE_EQ(o.b.RpG(5), 3.0 * o.V(5));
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
    EXPECT_DOUBLE_EQ(s.b.ApG(3), k.Ap * w) << k.type << " " << k.coef;
    EXPECT_DOUBLE_EQ(s.b.RpG(3), k.Rp * w) << k.type << " " << k.coef;
    EXPECT_DOUBLE_EQ(s.c.res.CurRefTotRes, std::abs(k.Rp * w)) << k.coef;
    for (i32 c = s.g().IsCVF; c <= s.g().IsCVL; ++c) {
      if (c == 3) continue;
      EXPECT_EQ(s.b.RpG(c), 0.0) << c;
    }
  }
}

// A velocity's implicit part goes to its sink, not to Ap; the force-split mode sends it to the
// body-force arrays and leaves Ap, Rp and the sink; the residual-only mode changes Rp alone.
TEST(UskAddSources, VelocitySinkForceSplitAndResidualOnly) {
  SrcBox s("UGY", 0, 3.0f, 2.0f);
  s.c.cas.PhiIdx.IUGY = 1;
  const std::array<hc::UskTable<double>*, 2> force{&s.b.w.clForceMINUS[1], &s.b.w.clForcePLUS[1]};
  s.add();
  const i32 k = 2;
  EXPECT_EQ(s.b.ApG(k), 0.0);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k), 3.0 * s.V(k));
  EXPECT_EQ(s.b.SrcMinus[0](k), 0.0);
  EXPECT_DOUBLE_EQ(s.b.RpG(k), 3.0 * s.V(k) * 1.5);

  // Force split, as the body-force collection drives it.
  hc::UskSrcState& st = s.c.usrc;
  const std::vector<double> rp(s.b.RpG.v.span().begin(), s.b.RpG.v.span().end());
  st.ForceSplit = true;
  st.zone = 0;
  hc::uskPrepSourceVariants(s.c, s.c.cas.VSource(1));
  hc::uskForEachSourceCell(s.c, [&](double w) { hc::uskSrcGeneral(s.c, w); });
  EXPECT_DOUBLE_EQ((*force[0])(k), 3.0 * s.V(k));
  EXPECT_DOUBLE_EQ((*force[1])(k), 3.0 * s.V(k) * 2.0);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k), 3.0 * s.V(k));
  EXPECT_EQ(s.b.ApG(k), 0.0);
  EXPECT_EQ(std::vector<double>(s.b.RpG.v.span().begin(), s.b.RpG.v.span().end()), rp);

  // Residual only: Rp += (Value − φ)·Sp, nothing else.
  st.ForceSplit = false;
  st.ResidualOnly = true;
  const double term = s.c.res.CurRefTotRes;
  hc::uskForEachSourceCell(s.c, [&](double w) { hc::uskSrcGeneral(s.c, w); });
  EXPECT_DOUBLE_EQ(s.b.RpG(k), 2 * 3.0 * s.V(k) * 1.5);
  EXPECT_DOUBLE_EQ(s.b.SrcMinus[1](k), 3.0 * s.V(k));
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
