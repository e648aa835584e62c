// The free surface's force: the cell sources with their switches, porosity, reference point and
// user variable; the face force and the face-flux correction of hand-made faces; the CICSAM face
// force on a frozen interface.
#include "core/vof/uskVOFForce.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/testing/uskvofbox.h"

namespace {

using hc::i32;
using uskvof::VofBox;

// The force's kit of the box (α and ∇α from VOF and clgrad, or clVOF_SMO and clVOF_GRAD):
// water and air, gravity −9.81 along Y from the reference point 0, surface tension 0.07.
hc::UskVOFForceKit kitOf(VofBox& t, bool smoothed = false) {
  hc::UskVOFForceKit k;
  hc::HcContext& c = t.c;
  k.g = &c.ugrid.grid;
  k.geom = hc::uskFaceKit(c);
  k.gravity = k.tension = true;
  k.DensFLU = 1000;
  k.DensGAS = 1;
  k.SigmaFG = 0.07f;
  k.grav = {0, -9.81f, 0};
  k.smoothed = smoothed;
  k.SMO = hc::uskView(std::as_const(t.v.a.clVOF_SMO));
  k.lo = c.uskr.IpCVF;
  k.GRAD = &t.v.a.clVOF_GRAD(1, k.lo, 1);
  k.VOF = hc::uskView(std::as_const(c.fields.usF8), 1);
  k.vofGrad = hc::uskGradView(c.fields.clgrad, 1);
  k.CURV = hc::uskView(std::as_const(t.v.a.clVOF_CURV));
  k.por = hc::uskView(std::as_const(c.marr.u.Porous));
  return k;
}

// The term inputs of the velocity X over the box's own cells.
hc::UskTermInputs inputsOf(VofBox& t) {
  hc::UskTermInputs in;
  in.iphi = 1;
  in.grid = &t.grid();
  in.cells = hc::uskCellList(t.c.ugrid, hc::kUskPhaseFlow);
  in.IsCVL = t.grid().IsCVL;
  return in;
}

// Two cells of 1 x 1 x 1 along X (NEG 1 at x 0.5, POS 2 at x 1.5, the face at x 1): cell 1 liquid
// with curvature 2, cell 2 gas, both with ∇VOF (−0.5, 0, 0); the porosity of cell 1 0.5.
struct Pair : VofBox {
  Pair() : VofBox(uskeq::line(2)) {
    vof(1) = 1;
    vof(2) = 0;
    for (i32 k : {1, 2}) c.fields.clgrad(1, k, 1) = -0.5;
    v.a.clVOF_CURV(1, 1) = 2;
    c.marr.u.Porous(1, 1) = 0.5f;
  }
};

TEST(UskVOFForce, CellSourcesTable) {
  struct Case {
    const char* what;
    bool gravity, tension;
    float xr;         // the reference point's Y
    bool split;       // into the body forces' sums
    double phi1, S1;  // φ and the source of cell 1
  };
  // φ(1) = −999·(−9.81)·(0.5 − xr) + 0.07·2; S = V·e·φ·∂α/∂x = 1·0.5·φ·(−0.5).
  const std::vector<Case> cases = {
      {"off", false, false, 0, false, 0, 0},
      {"gravity and tension", true, true, 0, false, 4900.235, -1225.05875},
      {"into the body forces", true, true, 0, true, 4900.235, -1225.05875},
      {"tension alone", false, true, 0, false, 0.14, -0.035},
      // The reference point 0.3 higher: φ lower by 999·9.81·0.3.
      {"reference point moved", true, false, 0.3f, false, 1960.038, -490.0095},
  };
  for (const Case& k : cases) {
    Pair t;
    hc::UskVOFForceKit kit = kitOf(t);
    kit.gravity = k.gravity;
    kit.tension = k.tension;
    kit.xr = {0, k.xr, 0};
    // Cell 2 has no jump of α: no source whatever the potential.
    t.c.fields.clgrad(1, 2, 1) = 0;
    std::vector<float> user(3, -1.0f);
    std::vector<double> plus(3, 0.0);
    hc::UskTermInputs in = inputsOf(t);
    in.ForcePLUS = {plus.data(), 0};
    const hc::UskSystem sys = t.b.sys();
    if (k.split)
      hc::uskVOFForceSources(kit, 1, in, {user.data(), 0});
    else
      hc::uskVOFForceSourceComp(kit, 1, in, sys, {user.data(), 0});
    EXPECT_NEAR(hc::uskVOFForcePotential(kit, 1), k.phi1, 2e-3) << k.what;
    const double rp1 = sys.Rp(1), rp2 = sys.Rp(2);
    EXPECT_NEAR(k.split ? plus[1] : rp1, k.S1, 1e-3) << k.what;
    EXPECT_EQ(k.split ? rp1 : plus[1], 0.0) << k.what;
    EXPECT_EQ(rp2, 0.0) << k.what;
    EXPECT_EQ(plus[2], 0.0) << k.what;
    // force_plus_x: φ·∂α/∂x per unit volume, without the porosity (untouched when off).
    EXPECT_NEAR(user[1], k.gravity || k.tension ? -0.5 * k.phi1 : -1.0, 2e-3) << k.what;
    EXPECT_EQ(user[2], k.gravity || k.tension ? 0.0f : -1.0f) << k.what;
  }
}

TEST(UskVOFForce, FaceForceAndCorrectionOfAHandMadeFace) {
  Pair t;
  const hc::UskVOFForceKit kit = kitOf(t);
  const std::array<double, 3> d{1, 0, 0};
  // φf = 999·9.81·0.5 + 0.07·(0.5·0 + 0.5·2) = 4900.165, α(P) − α(N) = −1: along d, −φf.
  const std::array<double, 3> F = hc::uskVOFFaceForce(kit, 1, d);
  EXPECT_NEAR(F[0], -4900.165, 2e-3);
  EXPECT_EQ(F[1], 0.0);
  EXPECT_EQ(F[2], 0.0);
  // wP 0.2, wN 0.3, r 0.8: E = 0.2·4900.095·0.5·(−0.5) + 0.3·4900.235·0.5·(−0.5) = −612.522375,
  // F = 0.25·(4900.095 + 0.07) = 1225.04125, out = 0.8·F·(−1) − 0.8·E = −490.01510.
  EXPECT_NEAR(hc::uskVOFFaceForceCorr(kit, 1, 0.2, 0.3, 0.8, d), -490.0151, 2e-3);
  hc::UskVOFForceKit off = kit;
  off.gravity = off.tension = false;
  EXPECT_EQ(hc::uskVOFFaceForceCorr(off, 1, 0.2, 0.3, 0.8, d), 0.0);
  EXPECT_EQ(hc::uskVOFFaceForce(off, 1, d)[0], 0.0);
}

TEST(UskVOFForce, FlatHydrostaticInterfaceCorrectsOnlyTheFacesAtIt) {
  // A column of six cells along Y, water below y = 3: away from the interface's two cells α is
  // equal on both sides and its gradient 0, so their faces get no correction.
  VofBox t(uskeq::line(1, 6));
  const hc::UskGrid& g = t.grid();
  t.fill([](const hc::UskVec3& x) { return x[1] < 3 ? 1.0 : 0.0; });
  // The boundary values those of the cells, the normals into the cells (as the grid reader
  // gives them).
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    t.c.fields.usFBV(b, 1) = t.vof(g.facebs(b).Cell);
    for (float& n : t.c.ugrid.grid.facebs(b).Normal) n = -n;
  }
  hc::uskGradVOFGauss(t.c, 1);
  hc::UskVOFForceKit kit = kitOf(t);
  kit.tension = false;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const float y = g.facexyz(f).Centre[1];
    const double out = hc::uskVOFFaceForceCorr(kit, f, 0.1, 0.1, 1.0, {0, 1, 0});
    if (std::abs(y - 3) < 1.5f)
      EXPECT_NE(out, 0.0) << "face at y " << y;
    else
      EXPECT_EQ(out, 0.0) << "face at y " << y;
  }
}

TEST(UskVOFForce, CICSAMFaceForceOnAFrozenInterface) {
  // Two cells of 1 x 1 x 0.5 along X: D = d·A = 0.5; the centres on the face's normal line, so
  // the reconstructed jump is that of the cells: out1 = (0 − 1)·φf/0.5, out2 = (0 − 1)·φf.
  {
    hc::MgUnstructSpec sp = uskeq::line(2);
    sp.extent = {2, 1, 0.5f};
    VofBox u(sp);
    u.vof(1) = 1;
    u.vof(2) = 0;
    u.v.a.clVOF_CURV(1, 1) = 2;
    hc::UskVOFForceKit kit = kitOf(u);
    float out1 = 0, out2 = 0;
    hc::uskVOFFaceForceCICSAM(kit, 1, {1, 0, 0}, out1, out2);
    EXPECT_NEAR(out1, -2 * 4900.165f, 5e-3f);
    EXPECT_NEAR(out2, -4900.165f, 3e-3f);
    kit.gravity = kit.tension = false;
    hc::uskVOFFaceForceCICSAM(kit, 1, {1, 0, 0}, out1, out2);
    EXPECT_EQ(out1, 0.0f);
    EXPECT_EQ(out2, 0.0f);
  }
  // Skewed centres, α equal on both sides with gradients of its own: out1 0, out2 =
  // φf·(∇α(P)·r1 − ∇α(N)·r2); the face's sides exchanged flip both.
  hc::MgUnstructSpec sp = uskeq::line(2, 2);
  sp.jitter = true;
  VofBox t(sp);
  const hc::UskGrid& g = t.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    t.v.a.clVOF_SMO(k, 1) = 0.4f;
    t.v.a.clVOF_CURV(k, 1) = 1.5f;
    for (i32 d = 1; d <= 3; ++d) t.v.a.clVOF_GRAD(d, k, 1) = 0.1f * static_cast<float>(k + d);
  }
  hc::UskVOFForceKit kit = kitOf(t, true);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = g.facexyz(f);
    const i32 P = r.POS, N = r.NEG;
    hc::UskVec3 r1{}, r2{};
    hc::uskFaceNormalDistances(kit.geom, f, r1, r2);
    const float phi = -999 * (-9.81f * r.Centre[1]) + 0.07f * 1.5f;
    double jump = 0;
    for (i32 d = 1; d <= 3; ++d)
      jump += double{t.v.a.clVOF_GRAD(d, P, 1)} * r1[static_cast<std::size_t>(d - 1)] -
              double{t.v.a.clVOF_GRAD(d, N, 1)} * r2[static_cast<std::size_t>(d - 1)];
    const hc::UskVec3 cP = g.cells(P).Centre, cN = g.cells(N).Centre;
    const std::array<double, 3> d{cP[0] - cN[0], cP[1] - cN[1], cP[2] - cN[2]};
    float out1 = 1, out2 = 0;
    hc::uskVOFFaceForceCICSAM(kit, f, d, out1, out2);
    EXPECT_EQ(out1, 0.0f) << f;
    EXPECT_NEAR(out2, phi * jump, 1e-3 * std::abs(phi * jump) + 1e-6) << f;
    EXPECT_NE(out2, 0.0f) << f;
    // The same face with its sides exchanged.
    hc::UskFaceXYZ& w = t.c.ugrid.grid.facexyz(f);
    const hc::UskFaceXYZ keep = w;
    std::swap(w.POS, w.NEG);
    w.Weight = 1 - w.Weight;
    for (float& n : w.Normal) n = -n;
    float back1 = 1, back2 = 0;
    hc::uskVOFFaceForceCICSAM(kit, f, {-d[0], -d[1], -d[2]}, back1, back2);
    w = keep;
    EXPECT_EQ(back1, 0.0f) << f;
    EXPECT_NEAR(back2, -out2, 1e-5f * std::abs(out2)) << f;
  }
}

}  // namespace
