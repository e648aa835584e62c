// The patch sources of the structured equations on the test block: the kinds on one CV with
// and without the zone's mass source, the measure of each kind of zone, the temperature and
// pressure-correction sources, the interface exchange and the errors.
#include "core/equation/stkSrc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testing/stkbcbox.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using i32 = std::int32_t;

constexpr std::int16_t E = 0x02, V = 0x80;
constexpr float kFixVal = -1e30f, kFixSource = -2e30f, kMassOnly = -3e30f, kFixPress = -4e30f,
                kFixMass = -5e30f, kByMass = -6e30f, kSame = -1.66e22f;

// 5 x 4 x 3 calculated CVs of widths 1, 2 and 1: CV volume 2, east face area 2.
MgStructSpec box() {
  MgStructSpec sp;
  sp.calc = {5, 4, 3};
  sp.width = {1.0f, 2.0f, 1.0f};
  return sp;
}

const PatchSpec kVol{"VOL", 1, {4, 4, 3, 3, 3, 3}, V, {}};

struct Src {
  i32 patch, iphi;
  float coef, value;
  float dh = 0;
};

// The source table (NoSource rows) with the first DH coefficient of each.
void sources(BCBox& b, const std::vector<Src>& list) {
  AcCase& s = b.c.cas;
  s.Main.NoSource = static_cast<i32>(list.size());
  s.VSource.e.assign(list.size(), {});
  s.VSource.allocated = true;
  s.DH_SRC.e.assign(list.size(), {});
  s.DH_SRC.allocated = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    TSourceEntry& e = s.VSource.e[i];
    e.IPATCH = list[i].patch;
    e.IPHI = list[i].iphi;
    acInitVariant(e.Coef, list[i].coef);
    acInitVariant(e.Value, list[i].value);
    s.DH_SRC.e[i][0] = list[i].dh;
  }
}

double sum(std::span<const double> v) {
  double t = 0;
  for (double x : v) t += x;
  return t;
}

// ---- kinds ------------------------------------------------------------------------------------

// phi 4, density 2, CV volume 2; the zone's PF source FIXMASS gives m.
struct KindRow {
  const char* what;
  float coef, value;
  bool mass;
  float m;
  bool lconv;
  double ap, rp;
};

TEST(StkApplySources, KindTableOnOneCV) {
  const KindRow rows[] = {
      {"FIXVAL", kFixVal, 10, false, 0, true, 1e20, 6e20},
      {"FIXVAL inflow", kFixVal, 10, true, 1, true, 1e20, 6e20},
      {"FIXVAL same", kFixVal, kSame, false, 0, true, 1e20, 0},
      {"FIXSOURCE", kFixSource, 5, false, 0, true, 0, 10},
      {"FIXSOURCE inflow", kFixSource, 5, true, 1, true, 0, 2},
      {"MASSONLY", kMassOnly, 10, false, 0, true, 0, 0},
      {"MASSONLY inflow", kMassOnly, 10, true, 1, true, 2, 12},
      {"MASSONLY outflow", kMassOnly, 10, true, -1, true, 0, 0},
      {"MASSONLY without LConv", kMassOnly, 10, true, 1, false, 0, 0},
      {"linear 3", 3, 10, false, 0, true, 6, 36},
      {"linear 3 inflow", 3, 10, true, 1, true, 8, 48},
      {"linear 3 without LConv", 3, 10, true, 1, false, 6, 36},
      {"linear -3", -3, 10, false, 0, true, 6, 0},
      {"BYMASS inflow", kByMass, 10, true, 1, true, 2, 2},
      {"linear same", 3, kSame, false, 0, true, 6, 0},
  };
  for (const KindRow& r : rows) {
    BCBox b(box(), {"PF", "T"}, {kVol});
    b.var(1).Phase = 4;
    b.var(2).Phase = 4;
    b.var(2).LConv = r.lconv;
    std::vector<Src> list = {{1, 2, r.coef, r.value}};
    if (r.mass) list.push_back({1, 1, kFixMass, r.m});
    sources(b, list);
    b.current(2);
    b.c.marr.s.RhoG(4, 3, 3) = 2.0f;
    b.phi(2, 4, 3, 3) = 4.0;
    stkApplySources(b.c);
    EXPECT_EQ(b.c.les.Ap(4, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(4, 3, 3), r.rp) << r.what;
    // Nothing anywhere else.
    EXPECT_EQ(sum(b.c.stkWork.G.Ap.span()), r.ap) << r.what;
  }
}

// The flux-evaluation form puts the whole source into Rp and leaves Ap alone.
TEST(StkSrcGeneralCB, FluxEvaluation) {
  struct Row {
    const char* what;
    float coef, value;
    double rp;
  };
  // phi 4, M 2, no mass source
  const Row rows[] = {
      {"FIXVAL", kFixVal, 10, 6e20},
      {"FIXSOURCE", kFixSource, 5, 10},
      {"linear", 3, 10, 36},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"T"}, {kVol});
    b.var(1).Phase = 4;
    sources(b, {{1, 1, r.coef, r.value}});
    b.current(1);
    b.phi(1, 4, 3, 3) = 4.0;
    b.bc().iCurPatch = 1;
    b.bc().iCurBC = 1;
    stkSourceEvalVariants(b.c, 1);
    b.bc().BCFluxEvalMode = true;
    const StkBCKit k = stkBCKit(b.c);
    stkForEachPatchCVValue(b.c, 1,
                           [&](const BcPos& at, i32, double M) { stkSrcGeneralCB(k, at, M); });
    EXPECT_EQ(b.c.les.Rp(4, 3, 3), r.rp) << r.what;
    EXPECT_EQ(sum(b.c.stkWork.G.Ap.span()), 0.0) << r.what;
  }
}

// ---- zones ------------------------------------------------------------------------------------

// FIXSOURCE 1 gives each CV its measure; FIXVAL gives 1e20 whatever the measure.
TEST(StkApplySources, MeasureOfEachZone) {
  struct Row {
    const char* what;
    PatchSpec patch;
    i32 zone;
    double rpAt;  // Rp of CV (4, 3, 3)
    double total;
    i32 fixed;  // CVs with Ap 1e20 under FIXVAL
  };
  const i32 all = 5 * 4 * 3;
  const Row rows[] = {
      {"volume", kVol, 1, 2 * 0.25, 2 * 0.25, 1},
      {"surface", {"EAST", 2, {4, 4, 3, 3, 3, 3}, E, {}}, 1, 2 * 0.25, 2 * 0.25, 1},
      {"point", {"PT", 3, {4, 4, 3, 3, 3, 3}, 0, {}}, 1, 0.25, 0.25, 1},
      {"whole domain", kVol, 0, 2 * 0.25, 2.0 * (all - 1) + 2 * 0.25, all},
      {"boundary surface", {"BS", 4, {4, 4, 3, 3, 3, 3}, E, {}}, 1, 0, 0, 0},
      {"structure surface", {"SS", 7, {4, 4, 3, 3, 3, 3}, E, {}}, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    for (const float coef : {kFixSource, kFixVal}) {
      BCBox b(box(), {"T"}, {r.patch});
      b.var(1).Phase = 4;
      b.c.marr.s.Porous(4, 3, 3) = 0.25f;
      sources(b, {{r.zone, 1, coef, 1}});
      b.current(1);
      stkApplySources(b.c);
      if (coef == kFixSource) {
        EXPECT_DOUBLE_EQ(b.c.les.Rp(4, 3, 3), r.rpAt) << r.what;
        EXPECT_DOUBLE_EQ(sum(b.c.stkWork.G.Rp.span()), r.total) << r.what;
      } else {
        i32 n = 0;
        for (double a : b.c.stkWork.G.Ap.span()) n += a == 1e20;
        EXPECT_EQ(n, r.fixed) << r.what;
        EXPECT_EQ(sum(b.c.stkWork.G.Ap.span()), 1e20 * r.fixed) << r.what;
      }
    }
  }
}

// ---- temperature ------------------------------------------------------------------------------

// CpG 2, phi 4 (H = cp phi = 8), m 1, DH 0.5 (Q = DH m+ M = 1), M 2.
TEST(StkSrcTempCB, HeatOfTheMassSource) {
  struct Row {
    const char* what;
    float coef, value;
    bool mass;
    double ap, rp;
  };
  const Row rows[] = {
      {"FIXVAL", kFixVal, 10, true, 1e20, 6e20},
      {"FIXSOURCE", kFixSource, 5, true, 0, (5 - 8) * 2.0 + 1},
      {"FIXSOURCE alone", kFixSource, 5, false, 0, 10},
      {"MASSONLY", kMassOnly, 10, true, 4, 4 * 6.0 + 1},
      {"linear", 3, 10, true, 10, 10 * 6.0 + 1},
      {"linear alone", 3, 10, false, 6, 36},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"PF", "TG"}, {kVol});
    b.var(1).Phase = 4;
    b.var(2).Phase = 4;
    b.var(2).LConv = true;
    std::vector<Src> list = {{1, 2, r.coef, r.value, 0.5f}};
    if (r.mass) list.push_back({1, 1, kFixMass, 1});
    sources(b, list);
    b.current(2);
    b.c.marr.s.CpG(4, 3, 3) = 2.0f;
    b.phi(2, 4, 3, 3) = 4.0;
    stkApplySources(b.c);
    EXPECT_EQ(b.c.les.Ap(4, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(4, 3, 3), r.rp) << r.what;
  }
}

// BYMASS on TG, a VOF source other than MASSONLY, and a TG source on an interface patch with
// species tracking stop the run with their catalogue texts.
TEST(StkApplySources, ForbiddenSourcesStop) {
  struct Row {
    const char* var;
    PatchSpec patch;
    float coef;
    bool species;
    std::vector<std::string> console;
  };
  const PatchSpec fs{"SEAM", 5, {4, 4, 3, 3, 3, 3}, E, {}};
  const Row rows[] = {
      {"TG", kVol, kByMass, false, {"C1", "C118", "TG"}},
      {"VOF", kVol, kFixVal, false, {"C1", "C150"}},
      {"TG", fs, 3, true, {"C1", "C462", "SEAM"}},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {r.var, "C1"}, {r.patch});
    b.var(1).Phase = 4;
    b.var(2).Phase = 4;
    if (r.species) {
      b.c.model.IsConc = true;
      b.c.model.ConcCount = 1;
      b.c.model.ConcPhi[0] = 2;
    }
    sources(b, {{1, 1, r.coef, 1.0f}});
    b.current(1);
    const hctest::Ended e = hctest::run([&] { stkApplySources(b.c); });
    EXPECT_EQ(e.code, 777) << r.var;
    EXPECT_EQ(e.console, r.console) << r.var;
  }
}

// ---- pressure correction ----------------------------------------------------------------------

TEST(StkSrcPressCorrCB, PressureSources) {
  struct Row {
    const char* what;
    float coef, value;
    double ap, rp;
    bool levelFree;
  };
  // PF 1, M 2
  const Row rows[] = {
      {"FIXMASS", kFixMass, 3, 0, 6, true},
      {"FIXPRESS", kFixPress, 3, 2000, 4000, false},
      {"linear", 4, 3, 8, 16, false},
  };
  for (const Row& r : rows) {
    BCBox b(box(), {"PF"}, {kVol});
    b.var(1).Phase = 4;
    sources(b, {{1, 1, r.coef, r.value}});
    b.current(1);
    b.phi(1, 4, 3, 3) = 1.0;
    b.c.loop.sweep.IsPLevelFree = true;
    b.c.res.RefMassBal = 0;
    stkApplySources(b.c);
    EXPECT_EQ(b.c.les.Ap(4, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(4, 3, 3), r.rp) << r.what;
    EXPECT_EQ(b.c.stkWork.MassCV(4, 3, 3), r.rp) << r.what;
    EXPECT_EQ(b.c.res.RefMassBal, r.rp) << r.what;
    EXPECT_EQ(b.c.loop.sweep.IsPLevelFree, r.levelFree) << r.what;
  }
}

// ---- interface ----------------------------------------------------------------------------------

// A flow CV (4, 3, 3) whose east face meets the structure CV (5, 3, 3): TG 4 there, TS 10
// beyond, face area 2. The gas side is tied to TS; the structure side receives the exchange
// explicitly.
TEST(StkSrcTempInterfaceCB, ExchangeWithTheStructure) {
  struct Row {
    const char* what;
    float coef, value;
    double ap, rp, rpS;
  };
  const Row rows[] = {
      {"linear", 3, 0, 6, 36, (4 - 10) * 3 * 2.0},
      {"FIXVAL", kFixVal, 7, 1e20, 3e20, 0},
      {"FIXSOURCE", kFixSource, 5, 0, 10, 0},
      {"MASSONLY", kMassOnly, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    MgStructSpec sp = box();
    sp.solid.lo = {5, 2, 2};
    sp.solid.hi = {6, 5, 4};
    BCBox b(sp, {"TG", "TS"}, {{"SEAM", 5, {4, 4, 3, 3, 3, 3}, E, {}}});
    b.var(1).Phase = 4;
    b.var(2).Phase = 5;
    b.c.cas.PhiIdx.ITS = 2;
    // The solver's terms without the interface exchange, which is not tested here.
    struct NoInterface final : StkModelTerms {
      void stkInterfaceTGTS(HcContext&) override {}
    };
    static NoInterface terms;
    b.c.stkSrc.terms = &terms;
    sources(b, {{1, 1, r.coef, r.value}});
    b.current(1);
    b.phi(1, 4, 3, 3) = 4.0;
    b.phi(2, 5, 3, 3) = 10.0;
    stkApplySources(b.c);
    EXPECT_EQ(b.c.les.Ap(4, 3, 3), r.ap) << r.what;
    EXPECT_EQ(b.c.les.Rp(4, 3, 3), r.rp) << r.what;
    EXPECT_EQ(b.c.stkWork.S.Rp(5, 3, 3), r.rpS) << r.what;
    EXPECT_EQ(sum(b.c.stkWork.S.Rp.span()), r.rpS) << r.what;
  }
}

}  // namespace
