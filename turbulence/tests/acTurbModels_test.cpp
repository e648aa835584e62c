// A term model registered the way a model folder registers its models, adding a known source
// to UGX through the model interface into an assembled system of each grid kind, without a
// solver context: the registry, the inputs and the system are all the model sees.
#include "turbulence/acTurbModels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/case/acCaseState.h"
#include "core/case/acModels.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"

namespace {

using hc::i32;

constexpr i32 kUGX = 2;     // the PHI number of UGX in these cases
constexpr double kS = 3.5;  // the source per unit volume

// S per unit volume into the UGX equation: Rp += S·V at every flow row, its magnitude into
// the equation's source sum; the other variables it leaves alone.
class StubSource final : public hc::AcNamedModel, public hc::AcTermModel {
 public:
  StubSource() : hc::AcNamedModel("stub source") {}
  bool addsTo(i32 iphi) const override { return iphi == kUGX; }
  void addTerms(const hc::StkTermInputs& in, const hc::StkSystem& sys) override {
    for (i32 iz = sys.SolveF[2]; iz <= sys.SolveL[2]; ++iz)
      for (i32 iy = sys.SolveF[1]; iy <= sys.SolveL[1]; ++iy)
        for (i32 ix = sys.SolveF[0]; ix <= sys.SolveL[0]; ++ix) {
          if ((in.mapcv(ix, iy, iz) & 2) == 0) continue;
          add(sys.Rp(ix, iy, iz), *sys.res, in.volume(ix, iy, iz));
        }
  }
  void addTerms(const hc::UskTermInputs& in, const hc::UskSystem& sys) override {
    for (i32 k = 1; k <= in.cells.own(); ++k) {
      const i32 cell = in.cells.at(k);
      add(sys.Rp(cell), *sys.res, in.grid->cells(cell).Volume);
    }
  }

 private:
  static void add(double& rp, hc::TResidual& res, double volume) {
    rp += kS * volume;
    res.CurRefTotRes += kS * volume;
  }
};

// What a test folder's register function does for its stub: registers it under its interfaces.
void registerStub(hc::AcModelRegistry& r, const hc::AcCase&) {
  hc::acRegisterModel(r, std::make_shared<StubSource>());
}

// The folder's register function, then the stub's, as the program runs the folders in order.
hc::AcModelRegistry registry() {
  hc::AcModelRegistry r;
  const hc::AcCase cas;
  for (const hc::AcRegisterFn f : {hc::registerTurbulenceModels, registerStub}) f(r, cas);
  return r;
}

// The term models of the registry that add to variable iphi, as the sources step asks them.
template <class In, class Sys>
int addTerms(const hc::AcModelRegistry& r, i32 iphi, const In& in, const Sys& sys) {
  int asked = 0;
  for (hc::AcTermModel* m : r.terms)
    if (m->addsTo(iphi)) {
      m->addTerms(in, sys);
      ++asked;
    }
  return asked;
}

// The stub joins the term models only, after the folder's turbulence framework and wall
// distance (which, without a model read and before the grid, add to no variable below).
TEST(TermModel, RegisteredOnceUnderItsInterfaceOnly) {
  const hc::AcModelRegistry r = registry();
  ASSERT_EQ(r.models.size(), 3u);
  EXPECT_EQ(r.terms.size(), 3u);
  EXPECT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.walls.size(), 1u);
  EXPECT_EQ(r.values.size(), 1u);
  EXPECT_TRUE(r.solvers.empty());
  EXPECT_TRUE(r.routines.empty());
  EXPECT_TRUE(hc::acHasModel(r, "stub source"));
  EXPECT_TRUE(hc::acHasModel(r, "TurbModel"));
}

// A block of 3 x 2 x 1 held CVs with one halo CV each side along X (the solve range 2..4 by
// 1..2): the volumes 0.5·ix, the middle row of the second line a structure CV. UGX gains S·V at
// its flow rows and nowhere else; the source sum grows by the same; PF is not added to.
TEST(TermModel, AddsAKnownSourceToTheStructuredSystem) {
  const std::array<i32, 3> lo{1, 1, 1}, hi{5, 2, 1};
  const std::size_t n = 5 * 2;
  std::vector<double> ap(n, 1.0), rp(n, 0.0), phi(n, 0.0);
  std::vector<float> vol(n);
  std::vector<i32> map(n, 2);
  const auto at = [&](i32 ix, i32 iy) { return static_cast<std::size_t>((ix - 1) + 5 * (iy - 1)); };
  for (i32 iy = 1; iy <= 2; ++iy)
    for (i32 ix = 1; ix <= 5; ++ix) vol[at(ix, iy)] = 0.5f * static_cast<float>(ix);
  map[at(3, 2)] = 4;
  hc::TResidual res;
  hc::StkSystem sys;
  sys.Ap = {ap.data(), lo, hi, 1};
  sys.Rp = {rp.data(), lo, hi, 1};
  sys.SolveF = {2, 1, 1};
  sys.SolveL = {4, 2, 1};
  sys.res = &res;
  const hc::StkTermInputs in{
      kUGX, {phi.data(), lo, hi, 1}, {vol.data(), lo, hi, 1}, {map.data(), lo, hi, 1}};
  const hc::AcModelRegistry r = registry();
  EXPECT_EQ(addTerms(r, 1, in, sys), 0);
  EXPECT_EQ(rp, std::vector<double>(n, 0.0));
  EXPECT_EQ(addTerms(r, kUGX, in, sys), 1);
  double sum = 0;
  for (i32 iy = 1; iy <= 2; ++iy)
    for (i32 ix = 1; ix <= 5; ++ix) {
      const bool row = ix >= 2 && ix <= 4 && !(ix == 3 && iy == 2);
      const double want = row ? kS * 0.5 * ix : 0.0;
      EXPECT_DOUBLE_EQ(rp[at(ix, iy)], want) << ix << " " << iy;
      sum += want;
    }
  EXPECT_DOUBLE_EQ(res.CurRefTotRes, sum);
  EXPECT_EQ(ap, std::vector<double>(n, 1.0));
}

// Four cells, the phase list holding cells 1, 3 and 4 with 3 the last own one: UGX gains S·V at
// cells 1 and 3 only.
TEST(TermModel, AddsAKnownSourceToTheUnstructuredSystem) {
  hc::UskGrid g;
  g.IpCVF = g.IsCVF = 1;
  g.IpCVL = 4;
  g.IsCVL = 3;
  g.cells = cf::ArrayLo1<hc::UskCell>(cf::Range{1, 4});
  for (i32 k = 1; k <= 4; ++k) g.cells(k).Volume = 0.25f * static_cast<float>(k);
  const std::vector<i32> list{1, 3, 4};
  hc::UskListView cells;
  cells.count = 3;
  cells.countOwn = 2;
  cells.list = list.data();
  std::vector<double> ap(4, 1.0), rp(4, 0.0), phi(4, 0.0);
  hc::TResidual res;
  hc::UskSystem sys;
  sys.Ap = {ap.data(), 1};
  sys.Rp = {rp.data(), 1};
  sys.res = &res;
  hc::UskTermInputs in;
  in.iphi = kUGX;
  in.grid = &g;
  in.cells = cells;
  in.IsCVL = g.IsCVL;
  in.phi = {phi.data(), 1};
  const hc::AcModelRegistry r = registry();
  EXPECT_EQ(addTerms(r, kUGX, in, sys), 1);
  EXPECT_EQ(rp, (std::vector<double>{kS * 0.25, 0.0, kS * 0.75, 0.0}));
  EXPECT_DOUBLE_EQ(res.CurRefTotRes, kS * (0.25 + 0.75));
  EXPECT_EQ(ap, std::vector<double>(4, 1.0));
}

}  // namespace
