// The source terms of the structured momentum equations on minigrid blocks: the cylindrical
// terms (curvature, centrifugal, Coriolis by the sign of the radial velocity, none on a
// Cartesian grid), buoyancy by density and by temperature, the pressure-gradient faces against
// a linear pressure field and on the wrap face of a cyclic axis, the periodic drive, the porous
// resistance of a stub model, the interface-wall friction by side and component, and the
// dispatch of the model terms by variable.
#include "core/equation/stkMomSrc.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/case/acModels.h"
#include "core/equation/stkSrc.h"
#include "core/equation/stkSystem.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/stkmomsrcbox.h"

namespace {

using namespace hc;
using momsrctest::MomBox;
using i32 = std::int32_t;
using Lines = std::vector<std::string>;

MgStructSpec cylinder(std::array<i32, 3> calc) {
  MgStructSpec sp;
  sp.calc = calc;
  sp.TypeMesh = 2;
  sp.origin = {1.0f, 0.0f, 0.0f};
  sp.width = {0.5f, 0.25f, 1.0f};
  return sp;
}

// Along a radial line of three CVs without UGY: the curvature term μ/r²·V is implicit (Rp
// −Sp·u); the first and last CV give all of theirs to the one face they carry, the middle CV
// half to each of its faces.
TEST(StkMomSources, CurvatureTermOnUGXWithoutUGY) {
  MomBox b(cylinder({3, 1, 1}), {"UGX"});
  b.current(1);
  b.fill(b.c.stkWork.GamG, 0.2f);
  b.set(1, 2.0);
  stkMomSourcesUGX(b.c);
  const StkGridState& s = b.c.stk;
  const double mu = 0.2f;
  const auto sp = [&](i32 i) { return mu / (double{s.g.x(i)} * s.g.x(i)) * b.vol(i, 1, 1); };
  const double want3 = sp(2) + sp(3) / 2, want4 = sp(3) / 2 + sp(4);
  EXPECT_NEAR(b.ap(3, 1, 1), want3, 1e-15);
  EXPECT_NEAR(b.ap(4, 1, 1), want4, 1e-15);
  EXPECT_NEAR(b.rp(3, 1, 1), -2.0 * want3, 1e-15);
  EXPECT_NEAR(b.rp(4, 1, 1), -2.0 * want4, 1e-15);
  for (i32 i : {1, 2, 5}) EXPECT_EQ(b.ap(i, 1, 1), 0.0) << i;
  EXPECT_NEAR(b.c.res.CurRefTotRes, 2.0 * (want3 + want4), 1e-14);
}

// The Coriolis term −ρuv/r of UGY: implicit (ρu/r on the diagonal) for u > 0, explicit for
// u < 0; the right-hand side is the same force either way. Along Y the first and last CV give
// all of theirs to their one face, the middle CV half to each, so each face carries 1.5 CVs.
TEST(StkMomSources, CoriolisOfUGYBySignOfTheRadialVelocity) {
  for (const double u : {0.4, -0.4}) {
    MomBox b(cylinder({2, 3, 1}), {"UGX", "UGY"});
    b.current(2);
    b.fill(b.c.marr.s.RhoG, 1.5f);
    b.set(1, u);
    b.set(2, 0.7);
    stkMomSourcesUGY(b.c);
    const StkGridState& s = b.c.stk;
    for (i32 ix = 2; ix <= 3; ++ix)
      for (i32 iy = 3; iy <= 4; ++iy) {
        const double r = s.g.x(ix), V = 1.5 * b.vol(ix, 2, 1);
        EXPECT_NEAR(b.ap(ix, iy, 1), u > 0 ? 1.5 * u / r * V : 0.0, 1e-14) << u << " " << ix;
        EXPECT_NEAR(b.rp(ix, iy, 1), -1.5 * u * 0.7 / r * V, 1e-14) << u << " " << ix;
      }
  }
}

// The centrifugal term ρv²/r of UGX with the mean of UGY over the CV's two Y faces.
TEST(StkMomSources, CentrifugalTermFromTheMeanAngularVelocity) {
  MomBox b(cylinder({2, 1, 1}), {"UGX", "UGY"});
  b.current(1);
  b.fill(b.c.marr.s.RhoG, 2.0f);
  b.set(2, 3.0);
  stkMomSourcesUGX(b.c);
  const StkGridState& s = b.c.stk;
  double want = 0;
  for (i32 i = 2; i <= 3; ++i) want += 2.0 * 9.0 / s.g.x(i) * b.vol(i, 1, 1);
  EXPECT_NEAR(b.rp(3, 1, 1), want, 1e-13);
  EXPECT_EQ(b.ap(3, 1, 1), 0.0);
}

// A Cartesian block gets no centrifugal, Coriolis or curvature terms.
TEST(StkMomSources, NoCylindricalTermsOnACartesianGrid) {
  MgStructSpec sp;
  sp.calc = {3, 3, 1};
  MomBox b(sp, {"UGX", "UGY"});
  b.fill(b.c.stkWork.GamG, 0.5f);
  b.set(1, 1.5);
  b.set(2, -2.0);
  for (i32 k : {1, 2}) {
    b.current(k);
    k == 1 ? stkMomSourcesUGX(b.c) : stkMomSourcesUGY(b.c);
    for (double v : b.c.stkWork.G.Ap.span()) ASSERT_EQ(v, 0.0) << k;
    for (double v : b.c.stkWork.G.Rp.span()) ASSERT_EQ(v, 0.0) << k;
  }
}

// Buoyancy along X on a line of two CVs, both carried by face 3: by density (ArxForce 3), by
// temperature with βT of the flow material (ArxForce 2 and TG); none by temperature without
// TG, none without a model, and none with VOF (the free-surface model's force, a term model,
// stands instead of either).
TEST(StkMomSources, BuoyancyByDensityAndByTemperature) {
  struct Row {
    const char* name;
    i32 ArxForce;
    std::vector<std::string> vars;
    double perVolume;  // Rp of face 3 over the volume of its two CVs
  };
  const double g = -10.0, rho = 1.2, beta = 0.003, dT = 10.0;
  const Row rows[] = {
      {"by density", 3, {"UGX"}, (rho - 1.0) * g},
      {"by density with TG", 3, {"UGX", "TG"}, (rho - 1.0) * g},
      {"by temperature", 2, {"UGX", "TG"}, -rho * dT * g * beta},
      {"by temperature without TG", 2, {"UGX"}, 0.0},
      {"none", 1, {"UGX", "TG"}, 0.0},
      {"by density with VOF", 3, {"UGX", "VOF"}, 0.0},
      {"by temperature with VOF", 2, {"UGX", "TG", "VOF"}, 0.0},
  };
  for (const Row& w : rows) {
    MgStructSpec sp;
    sp.calc = {2, 1, 1};
    sp.width = {0.5f, 2.0f, 1.0f};
    MomBox b(sp, w.vars);
    b.current(1);
    AcIntSources& src = b.c.cas.Src;
    src.ArxForce = w.ArxForce;
    src.AGravX = static_cast<float>(g);
    src.DensArx = 1.0f;
    src.TArx = 300.0f;
    b.fill(b.c.marr.s.RhoG, static_cast<float>(rho));
    b.fill(b.c.marr.s.Porous, 0.5f);
    b.property("BetaT", static_cast<float>(beta));
    if (b.c.cas.PhiIdx.ITG != 0) b.set(b.c.cas.PhiIdx.ITG, 300.0 + dT);
    stkMomSourcesUGX(b.c);
    const double V = 0.5 * (b.vol(2, 1, 1) + b.vol(3, 1, 1));
    EXPECT_NEAR(b.rp(3, 1, 1), w.perVolume * V, 1e-6 * std::abs(w.perVolume * V)) << w.name;
    EXPECT_EQ(b.ap(3, 1, 1), 0.0) << w.name;
  }
}

// On a cylindrical block of one CV every component is a cell value at the CV itself; the radial
// and angular gravity turn with the angle θ of the CV, the axial one does not.
TEST(StkMomSources, BuoyancyTurnsWithTheAngleOfACylindricalCV) {
  MgStructSpec sp = cylinder({1, 1, 1});
  sp.origin = {1.0f, 0.5f, 0.0f};
  MomBox b(sp, {"UGX", "UGY", "UGZ"});
  AcIntSources& src = b.c.cas.Src;
  src.ArxForce = 3;
  src.AGravX = 3.0f;
  src.AGravY = -4.0f;
  src.AGravZ = 2.0f;
  src.DensArx = 1.0f;
  b.fill(b.c.marr.s.RhoG, 1.5f);
  const double th = b.c.stk.g.y(1), V = b.vol(1, 1, 1) * 0.5;
  const double want[3] = {V * (3 * std::cos(th) - 4 * std::sin(th)),
                          V * (-4 * std::cos(th) - 3 * std::sin(th)), V * 2};
  void (*const sources[3])(HcContext&) = {stkMomSourcesUGX, stkMomSourcesUGY, stkMomSourcesUGZ};
  for (i32 k = 1; k <= 3; ++k) {
    b.current(k);
    sources[k - 1](b.c);
    EXPECT_NEAR(b.rp(1, 1, 1), want[k - 1], 1e-6) << k;
  }
}

// A linear pressure PF = 7 + G·coordinate: every face gets −G times the momentum volume it
// carries (−G/r·volume along the angle), so over a line the faces sum to −G times the volume of
// all its CVs, on a stretched Cartesian line and along the angle of a cylindrical block.
TEST(StkPressureFaces, LinearPressureGivesMinusGTimesTheVolume) {
  struct Row {
    const char* name;
    MgStructSpec sp;
    int axis;  // 0 X, 1 Y
  };
  MgStructSpec cart;
  cart.calc = {5, 2, 1};
  cart.width = {1.0f, 0.5f, 1.0f};
  const Row rows[] = {{"Cartesian X", cart, 0}, {"cylindrical Y", cylinder({2, 5, 1}), 1}};
  const double G = -3.0;
  for (const Row& w : rows) {
    MomBox b(w.sp, {w.axis == 0 ? "UGX" : "UGY", "PF"});
    StkGridState& s = b.c.stk;
    if (w.axis == 0) {
      // Stretched widths, the geometry built again.
      const float widths[5] = {0.25f, 1.0f, 0.5f, 2.0f, 0.75f};
      float f = 0.0f;
      for (i32 i = 1; i <= s.g.NX; ++i) {
        const float d = i > 1 && i < s.g.NX ? widths[i - 2] : 0.0f;
        s.g.xface(i) = f;
        s.g.dx(i) = d;
        s.g.x(i) = f + 0.5f * d;
        f += d;
      }
      stkCalcGeometry(s, b.c.cas.Patches);
    }
    b.fill(b.c.marr.s.Porous, 0.8f);
    const double pore = 0.8f;
    const StkArray3<double> pf = b.c.views.F8.column(2);
    stkitertest::fillHeld(pf, s, [&](i32 ix, i32 iy, i32) {
      return 7.0 + G * (w.axis == 0 ? double{s.g.x(ix)} : double{s.g.y(iy)});
    });
    b.current(1);
    w.axis == 0 ? stkMomSourcesUGX(b.c) : stkMomSourcesUGY(b.c);
    const cf::Array3<double>& apug = b.c.stkWork.dir[static_cast<std::size_t>(w.axis)].ApUG;
    const i32 other = w.axis == 0 ? 1 : 0;
    for (i32 j = 2; j <= s.N(other) - 1; ++j) {
      double sum = 0, volume = 0;
      const double r = w.axis == 0 ? 1.0 : double{s.g.x(j)};
      for (i32 i = 2; i <= s.N(w.axis) - 1; ++i) {
        const i32 ix = w.axis == 0 ? i : j, iy = w.axis == 0 ? j : i;
        volume += pore * b.vol(ix, iy, 1);
        if (i == 2) {
          EXPECT_EQ(b.rp(ix, iy, 1), 0.0) << w.name;  // the boundary face
          continue;
        }
        sum += b.rp(ix, iy, 1);
        // The coefficient is the momentum volume over the distance of the two centres.
        const double dist = w.axis == 0 ? s.g.x(i) - s.g.x(i - 1) : r * (s.g.y(i) - s.g.y(i - 1));
        EXPECT_NEAR(b.rp(ix, iy, 1), -G / r * apug(ix, iy, 1) * dist, 1e-12) << w.name << i;
      }
      EXPECT_NEAR(sum, -G / r * volume, 1e-12) << w.name << " row " << j;
    }
    EXPECT_EQ(b.ap(3, 3, 1), 0.0) << w.name;
  }
}

// The wrap face of a cyclic axis (mode 2, between the last CV and CV 2) takes the whole volumes
// of both CVs over the sum of their widths whatever their half-volume bits say; an ordinary
// face halves a CV's volume only where its bit is set.
TEST(StkPressureFaces, WrapFaceNeverHalvesTheVolumes) {
  MgStructSpec sp;
  sp.calc = {4, 1, 1};
  sp.width = {0.5f, 1.0f, 1.0f};
  sp.cyclic = {true, false, false};
  MomBox b(sp, {"UGX", "PF"});
  StkGridState& s = b.c.stk;
  const StkArray3<double> pf = b.c.views.F8.column(2);
  stkitertest::fillHeld(pf, s, [](i32 ix, i32, i32) { return ix * ix; });
  const double V = b.vol(2, 1, 1), w = 0.5;
  const cf::Array3<double>& apug = b.c.stkWork.dir[0].ApUG;
  for (const bool bits : {true, false}) {
    if (!bits) {
      // CV 5 loses its low half-volume bit, CV 2 and CV 3 their high ones.
      s.mapcv(5, 1, 1) &= ~kMapFlowNb[0];
      s.mapcv(2, 1, 1) &= ~kMapFlowNb[1];
      s.mapcv(3, 1, 1) &= ~kMapFlowNb[1];
    }
    b.current(1);
    stkMomSourcesUGX(b.c);
    EXPECT_NEAR(apug(2, 1, 1), (V + V) / (w + w), 1e-15) << bits;
    EXPECT_NEAR(b.rp(2, 1, 1), (25.0 - 4.0) * (V + V) / (w + w), 1e-13) << bits;
    // Face 3, between CV 2 and CV 3: CV 3 is halved only while its bit is set.
    const double h = bits ? 0.5 : 1.0;
    EXPECT_NEAR(apug(3, 1, 1), (0.5 * V + h * V) / w, 1e-15) << bits;
  }
  // The single-face routine does the same for a face given by hand.
  b.clear();
  const CvPos at{2, 1, 1, s.held(2, 1, 1)};
  stkPressureFaceX(b.c, at, FaceKind::Wrap, 5, 2, 0, 0);
  EXPECT_NEAR(apug(2, 1, 1), (V + V) / (w + w), 1e-15);
  stkPressureFaceX(b.c, at, FaceKind::Cut, 3, 4, 0, 0);
  EXPECT_EQ(b.rp(4, 1, 1), 0.0);
}

// With one CV along Z, DEV_MODE 2 drives every flow CV of the layer IZ = 1 with
// volume·Pore·DEV_DPDZ, explicitly and whole at the CV itself (UGZ is a cell value there).
TEST(StkMomSources, PeriodicDriveOnALayerOfOneCV) {
  MgStructSpec sp;
  sp.calc = {3, 2, 1};
  sp.width = {0.5f, 0.25f, 2.0f};
  sp.solid = {{3, 2, 1}, {3, 2, 1}};
  for (const i32 mode : {2, 1, 0}) {
    MomBox b(sp, {"UGZ"});
    b.current(1);
    b.set(1, 4.0);
    b.fill(b.c.marr.s.Porous, 0.5f);
    b.c.cas.Src.DEV_MODE = mode;
    b.c.cas.Src.DEV_DPDZ = 6.0f;
    stkMomSourcesUGZ(b.c);
    for (i32 iy = 2; iy <= 3; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix) {
        const bool solid = ix == 3 && iy == 2;
        const double want = mode == 2 && !solid ? 0.5 * 6.0 * b.vol(ix, iy, 1) : 0.0;
        EXPECT_NEAR(b.rp(ix, iy, 1), want, 1e-15) << mode << " " << ix << "," << iy;
        EXPECT_EQ(b.ap(ix, iy, 1), 0.0);
      }
  }
}

// ---- porous resistance --------------------------------------------------------------------

struct StubModel {
  float C = 0;
  std::array<float, 3> K{};
  std::vector<i32> stages;
  std::array<i32, 3> at{};
};
StubModel stub;

// Stage 10: the coefficient C; stage 7: the axis values K; every answer zeroed first.
void stubModel(HcContext& c, std::int32_t) {
  AcFSCall& f = c.fscall;
  f.Value = 0;
  f.Vec = {0, 0, 0};
  stub.stages.push_back(f.Stage);
  stub.at = {f.at.ix, f.at.iy, f.at.iz};
  if (f.Stage == 10) f.Value = stub.C;
  if (f.Stage == 7) f.Vec = stub.K;
}

// The stub model in the middle CV of a 3 x 3 x 3 block gives (Pore·ρ·ν/(K(axis) + 1e-20) +
// C)·V, half on each face of the component; a negative or NaN C counts as 0, K 0 blocks the CV.
TEST(StkPorousResistance, StubModelGivesTheResistance) {
  struct Row {
    const char* name;
    float C;
    std::array<float, 3> K;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {"both parts", 3.0f, {2.0f, 5.0f, 8.0f}},
      {"negative C", -1.0f, {2.0f, 5.0f, 8.0f}},
      {"NaN C", nan, {2.0f, 5.0f, 8.0f}},
      {"K zero", 0.5f, {0.0f, 0.0f, 0.0f}},
  };
  MgStructSpec sp;
  sp.calc = {3, 3, 3};
  sp.width = {0.5f, 0.25f, 2.0f};
  for (const Row& w : rows)
    for (i32 k = 1; k <= 3; ++k) {
      MomBox b(sp, {"UGX", "UGY", "UGZ"});
      hctest::userKindModels(b.c, 1);
      acSetFSModelProc(b.c, 1, stubModel);
      b.c.stk.g.ModelFS(3, 3, 3) = 1;
      b.fill(b.c.marr.s.Porous, 0.8f);
      b.fill(b.c.marr.s.RhoG, 1.2f);
      b.fill(b.c.marr.s.NuG, 0.01f);
      stub = StubModel{w.C, w.K, {}, {}};
      b.current(k);
      stkPorousResistance(b.c);
      const double C = w.C >= 0 ? w.C : 0.0;
      const double K = w.K[static_cast<std::size_t>(k - 1)];
      const double want = (0.8 * 1.2 * 0.01 / (K + 1e-20) + C) * b.vol(3, 3, 3);
      const std::array<i32, 3> hi{k == 1 ? 4 : 3, k == 2 ? 4 : 3, k == 3 ? 4 : 3};
      EXPECT_NEAR(b.ap(3, 3, 3), want / 2, 1e-6 * want) << w.name << " " << k;
      EXPECT_NEAR(b.ap(hi[0], hi[1], hi[2]), want / 2, 1e-6 * want) << w.name << " " << k;
      EXPECT_EQ(b.rp(3, 3, 3), 0.0) << w.name;
      EXPECT_EQ(stub.stages, (std::vector<i32>{10, 7})) << w.name;
      EXPECT_EQ(stub.at, (std::array<i32, 3>{3, 3, 3})) << w.name;
      EXPECT_EQ(b.c.fscall.Model, 1);
    }
}

// acCallFSModel: the model's answers come back through both forms, the model asked at the CV
// given; a model without a routine or a number outside the table leaves the outputs alone.
TEST(AcCallFSModel, AnswersOfTheBoundModel) {
  MgStructSpec sp;
  MomBox b(sp, {"UGX"});
  hctest::userKindModels(b.c, 2);
  acSetFSModelProc(b.c, 2, stubModel);
  stub = StubModel{4.5f, {1.0f, 2.0f, 3.0f}, {}, {}};
  float value = -1.0f;
  std::array<float, 3> vec{-1.0f, -1.0f, -1.0f};
  const CvPos at{2, 3, 4, 0};
  for (const i32 model : {0, 1, 3}) {
    acCallFSModel(b.c, model, 7, at, value, vec);
    EXPECT_EQ(value, -1.0f) << model;
    EXPECT_EQ(vec, (std::array<float, 3>{-1.0f, -1.0f, -1.0f})) << model;
  }
  EXPECT_TRUE(stub.stages.empty());
  acCallFSModel(b.c, 2, 7, at, value, vec);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(vec, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(stub.at, (std::array<i32, 3>{2, 3, 4}));
  float out1 = -1.0f, out2 = -1.0f;
  acCallFSModel(b.c, 2, 10, CvPos{3, 1, 2, 0}, out1, out2);
  EXPECT_EQ(out1, 4.5f);
  EXPECT_EQ(out2, 0.0f);
  EXPECT_EQ(stub.stages, (std::vector<i32>{7, 10}));
  EXPECT_EQ(stub.at, (std::array<i32, 3>{3, 1, 2}));
  EXPECT_EQ(b.c.fscall.Model, 2);
  EXPECT_EQ(b.c.fscall.Stage, 10);
}

// ---- interface-wall friction --------------------------------------------------------------

// A flow-structure patch (kind 5) on the middle CV of a 3 x 3 x 3 block, one side at a time:
// |area|·Pore·GamG / distance, the distance the full width across a wall normal to the
// component's own direction and half of it across the others, half on each face. The kernel
// runs on a kit over the block's grid and arrays, without a solver context.
TEST(StkWallFriction, DistanceBySideAndComponent) {
  MgStructSpec sp;
  sp.calc = {3, 3, 3};
  sp.width = {0.5f, 0.25f, 2.0f};
  const StkGridState s = mgStructGrid(sp);
  // Areas of the X, Y, Z faces, and the distances of the table (rows: flags 0x1 ... 0x20;
  // columns: UGX, UGY, UGZ).
  const double area[3] = {0.25 * 2.0, 0.5 * 2.0, 0.5 * 0.25};
  const double dist[6][3] = {{0.5, 0.25, 0.25},    {0.5, 0.25, 0.25}, {0.125, 0.25, 0.125},
                             {0.125, 0.25, 0.125}, {1.0, 1.0, 2.0},   {1.0, 1.0, 2.0}};
  for (int bit = 0; bit < 6; ++bit)
    for (int d = 0; d < 3; ++d) {
      TPatch p;
      p.Name = "WALL";
      p.active = 1;
      p.Type = cf::kObjFSFace;
      p.ixF = p.ixL = p.iyF = p.iyL = p.izF = p.izL = 3;
      p.SideFlags = static_cast<std::int16_t>(1 << bit);
      CaseTable<TPatch> patches;
      patches.e = {p};
      StkLES L;
      StkCoefSet sys;
      mgHeldSystem(s, L, sys);
      AcStkModelArrays m;
      m.RhoG = mgHeldArray<float>(s, 1.0f);
      m.Porous = mgHeldArray<float>(s, 0.5f);
      StkWorkArrays w;
      w.GamG = mgHeldArray<float>(s, 0.3f);
      cf::Array3<double> u = mgHeldArray<double>(s, 2.0);
      double norm = 0.0;
      stkMomWallFriction(axisOf(d), s, patches, stkMomSrcKit(axisOf(d), raw(u), norm, s, L),
                         stkMomCVFields(s, m, w));
      const double want = area[bit / 2] * (double{0.3f} * 0.5) / dist[bit][d];
      const std::array<i32, 3> hi{d == 0 ? 4 : 3, d == 1 ? 4 : 3, d == 2 ? 4 : 3};
      const std::string at = std::to_string(1 << bit) + " " + std::to_string(d);
      EXPECT_NEAR(L.Ap(3, 3, 3), want / 2, 1e-12) << at;
      EXPECT_NEAR(L.Ap(hi[0], hi[1], hi[2]), want / 2, 1e-12) << at;
      EXPECT_NEAR(L.Rp(3, 3, 3), -want, 1e-12) << at;
      EXPECT_NEAR(norm, 2 * want, 1e-12) << at;
    }
}

// The side flags come from the patch's map where it has one; patches of other kinds, inactive
// patches and CVs without flags add nothing; on a cylindrical grid the distances across the
// Y walls are arcs (times the radius).
TEST(StkWallFriction, PatchMapKindsAndArcs) {
  MgStructSpec sp = cylinder({3, 3, 1});
  MomBox b(sp, {"UGX"});
  TPatch p;
  p.active = 1;
  p.Type = cf::kObjFSFace;
  p.ixF = 2;
  p.ixL = 4;
  p.iyF = p.iyL = 3;
  p.izF = p.izL = 1;
  p.IsMapCV = true;
  p.PatchMapCV = {0, 8, 0};
  TPatch other = p, idle = p;
  other.Type = cf::kObjBS;
  idle.active = 0;
  b.c.cas.Patches.e = {p, other, idle};
  b.fill(b.c.stkWork.GamG, 0.3f);
  b.current(1);
  stkWallFrictionUGX(b.c);
  const StkGridState& s = b.c.stk;
  const double sp3 = std::abs(double{s.areas(3, 4, 1)}) * double{0.3f} / (0.25 / 2 * s.g.x(3));
  EXPECT_NEAR(b.ap(3, 3, 1), sp3 / 2, 1e-12);
  EXPECT_NEAR(b.ap(4, 3, 1), sp3 / 2, 1e-12);
  double total = 0;
  for (double v : b.c.stkWork.G.Ap.span()) total += v;
  EXPECT_NEAR(total, sp3, 1e-12);
}

// ---- the model terms ----------------------------------------------------------------------

Lines trail;

// Every built term records its name (with the species number).
struct RecordTerms final : StkModelTerms {
  void stkEnergySources(HcContext&) override { trail.emplace_back("energy"); }
  void stkPressPorousSource(HcContext&) override { trail.emplace_back("porous PF"); }
  void stkPorousTGTS(HcContext&) override { trail.emplace_back("porous TG"); }
  void stkPorousConcSource(HcContext&, std::int32_t n) override {
    trail.push_back("porous C" + std::to_string(n));
  }
  void stkAddPorousModelSources(HcContext&) override { trail.emplace_back("porous other"); }
  void stkInterfaceTGTS(HcContext&) override { trail.emplace_back("interface TG-TS"); }
  void stkCoupledInterfaceTGTS(HcContext&) override { trail.emplace_back("coupled TG-TS"); }
  void stkThermoBaroDiff(HcContext&, std::int32_t) override { trail.emplace_back("thermo-baro"); }
};

// A term model that adds to every variable, recording that it was asked.
struct RecordModel final : AcNamedModel, AcTermModel {
  RecordModel() : AcNamedModel("record") {}
  bool addsTo(i32) const override { return true; }
  void addTerms(const StkTermInputs&, const StkSystem&) override { trail.emplace_back("models"); }
};

// Every term of the context records: the built ones and those of the models.
void recordAll(HcContext& c) {
  static RecordTerms terms;
  c.stkSrc.terms = &terms;
  acRegisterModel(c.models, std::make_shared<RecordModel>());
}

// The terms of each variable in their order, the term models last, with and without porous
// models; UGX gets its own sources (the porous stub answers once per CV).
TEST(StkApplyModelTerms, TermsByVariableInOrder) {
  struct Row {
    const char* var;
    bool porous;
    Lines want;
  };
  const Row rows[] = {
      {"PF", false, {"models"}},
      {"PF", true, {"porous PF", "models"}},
      {"WDIS", false, {"models"}},
      {"TG", true, {"energy", "porous TG", "interface TG-TS", "models"}},
      {"HG", true, {"energy", "models"}},
      {"C3", true, {"porous C3", "models"}},
      {"C3", false, {"models"}},
      {"K", true, {"porous other", "models"}},
      {"K", false, {"models"}},
      {"TS", true, {"porous other", "models"}},
      {"UGX", true, {"stub 10", "stub 7", "models"}},
      {"UGX", false, {"models"}},
  };
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  for (const Row& w : rows) {
    MomBox b(sp, {"UGX", "PF", "WDIS", "TG", "TS", "HG", "C3", "K"});
    AcModel& m = b.c.model;
    m.IsConc = true;
    m.ConcCount = 1;
    m.ConcPhi[0] = 7;
    m.ConcNo[0] = 3;
    b.c.cas.PhiINFO(8).Phase = 4;
    recordAll(b.c);
    if (w.porous) {
      b.c.cas.Main.NoFSModel = 1;
      b.c.cas.FSmodel.e.resize(1);
      b.c.cas.FSmodel(1).ModelProc = [](HcContext& c, std::int32_t) {
        trail.push_back("stub " + std::to_string(c.fscall.Stage));
      };
      b.c.stk.g.ModelFS(3, 1, 1) = 1;
    }
    i32 iphi = 0;
    for (i32 i = 1; i <= b.c.cas.PhiINFO.size(); ++i)
      if (b.c.cas.PhiINFO(i).Name == w.var) iphi = i;
    b.current(iphi);
    trail.clear();
    stkApplySources(b.c);
    EXPECT_EQ(trail, w.want) << w.var << " " << w.porous;
  }
}

// The coupled exchange replaces the source form; with VOF and its phase change the solver adds
// no term of its own for PF, TG, VOF or a velocity component: the free-surface model's terms
// (term models) stand there.
TEST(StkApplyModelTerms, CoupledExchangeAndPhaseChange) {
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  MomBox b(sp, {"UGX", "PF", "TG", "TS", "VOF"});
  recordAll(b.c);
  b.c.model.IsVOFMassTransf = true;
  b.c.fields.IsCoupledSolveTGS = true;
  const std::pair<i32, Lines> rows[] = {
      {1, {"models"}},
      {2, {"models"}},
      {3, {"energy", "coupled TG-TS", "models"}},
      {5, {"models"}},
  };
  for (const auto& [iphi, want] : rows) {
    b.current(iphi);
    trail.clear();
    stkApplyModelTerms(b.c);
    EXPECT_EQ(trail, want) << iphi;
  }
}

// The built terms doing nothing.
struct NoTerms final : StkModelTerms {
  void stkEnergySources(HcContext&) override {}
  void stkPressPorousSource(HcContext&) override {}
  void stkPorousTGTS(HcContext&) override {}
  void stkPorousConcSource(HcContext&, std::int32_t) override {}
  void stkAddPorousModelSources(HcContext&) override {}
  void stkInterfaceTGTS(HcContext&) override {}
  void stkCoupledInterfaceTGTS(HcContext&) override {}
  void stkThermoBaroDiff(HcContext&, std::int32_t) override {}
};

// The terms of a model that is not registered are no step of the solver's: a case that needs
// the model stops at set-up (acRequireModel), so the free-surface terms are passed over here
// (the built terms stand aside).
TEST(StkApplyModelTerms, ModelTermsWithoutTheModelAreNoStop) {
  struct Row {
    const char* name;
    const char* var;
    void (*set)(HcContext&);
    Lines console;  // empty: no stop
  };
  const Row rows[] = {
      {"plain TG", "TG", [](HcContext&) {}, {}},
      {"TG with VOF but no phase change", "TG", [](HcContext& c) { c.cas.PhiIdx.IVOF = 7; }, {}},
      {"phase change of PF",
       "PF",
       [](HcContext& c) {
         c.cas.PhiIdx.IVOF = 7;
         c.model.IsVOFMassTransf = true;
       },
       {}},
      {"phase change of TG",
       "TG",
       [](HcContext& c) {
         c.cas.PhiIdx.IVOF = 7;
         c.model.IsVOFMassTransf = true;
       },
       {}},
      {"phase change of VOF",
       "VOF",
       [](HcContext& c) {
         c.cas.PhiIdx.IVOF = 7;
         c.model.IsVOFMassTransf = true;
       },
       {}},
      {"porous PF", "PF", [](HcContext& c) { c.cas.Main.NoFSModel = 1; }, {}},
      {"VOF force", "UGX", [](HcContext& c) { c.cas.PhiIdx.IVOF = 7; }, {}},
  };
  MgStructSpec sp;
  sp.calc = {2, 1, 1};
  for (const Row& w : rows) {
    MomBox b(sp, {"UGX", "PF", "TG", "HG", "WDIS", "TS", "VOF"});
    b.c.cas.PhiIdx.IVOF = 0;
    static NoTerms none;
    b.c.stkSrc.terms = &none;
    w.set(b.c);
    i32 iphi = 0;
    for (i32 i = 1; i <= b.c.cas.PhiINFO.size(); ++i)
      if (b.c.cas.PhiINFO(i).Name == w.var) iphi = i;
    b.current(iphi);
    const hctest::Ended e = hctest::run([&] { stkApplySources(b.c); });
    EXPECT_EQ(e.code, w.console.empty() ? INT_MIN : 777) << w.name;
    EXPECT_EQ(e.console, w.console) << w.name;
  }
}

}  // namespace

namespace {

// The assembly of UGX (the momentum faces themselves stand aside) takes the sources of the
// dispatch: a linear pressure gives every solved face −G times the momentum volume it carries.
TEST(StkApplySources, AssemblyOfUGXTakesThePressureGradient) {
  MgStructSpec sp;
  sp.calc = {4, 2, 1};
  sp.width = {0.5f, 1.0f, 1.0f};
  MomBox b(sp, {"UGX", "PF"});
  // The momentum faces, end step and viscosity stand aside.
  struct Sources final : StkAsmSteps {
    void stkAssembleMom(HcContext& c, Axis axis) override {
      if (axis != Axis::X) StkAsmSteps::stkAssembleMom(c, axis);
    }
    void stkMomCoefRes(HcContext& c, Axis axis) override {
      if (axis != Axis::X) StkAsmSteps::stkMomCoefRes(c, axis);
    }
    void stkCalcGamVel(HcContext&) override {}
  } sources;
  b.c.stkAsm.steps = &sources;
  const StkGridState& s = b.c.stk;
  const StkArray3<double> pf = b.c.views.F8.column(2);
  stkitertest::fillHeld(pf, s, [&](i32 ix, i32, i32) { return 1.0 - 4.0 * s.g.x(ix); });
  b.current(1);
  stkPrepareFVE(b.c);
  const double V = b.vol(3, 2, 1);
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 3; ix <= 5; ++ix)
      EXPECT_NEAR(b.rp(ix, iy, 1), 4.0 * (ix == 4 ? V : 1.5 * V), 1e-12) << ix << "," << iy;
}

}  // namespace
