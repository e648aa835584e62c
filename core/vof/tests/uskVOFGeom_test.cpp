// The interface geometry on the minigrid box: the smoothing and its limits, the gradient cases,
// the contact angle table, and the curvature of a sphere, a circle and planes.
#include "core/vof/uskVOFGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/testing/uskvofbox.h"
#include "core/testing/uskvofgeom.h"

namespace {

using hc::i32;
using hc::UskVec3;
using uskvof::VofBox;
using uskvofgeom::GeomBox;

TEST(UskVOFGeom, SmoothingAndGradientTable) {
  // A front with a cell just above 0 and one just below 1 in its liquid and gas parts.
  for (const char* model : {"VOF_TSUI", "VOF_CICSAM"}) {
    for (const int passes : {0, 2}) {
      GeomBox t(uskvof::frontBox());
      t.c.model.ModelVOF = model;
      t.c.model.NoSMO_VOF = passes;
      const hc::UskGrid& g = t.grid();
      t.fill([](const UskVec3& x) { return x[0] < 0.4f ? 0.99995 : 4e-6; });
      hc::uskGradVOFGauss(t.c, 1);
      hc::uskSmoothVOF(t.kit());
      bool snappedUp = false, snappedDown = false;
      for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
        const float s = t.v.a.clVOF_SMO(k, 1);
        if (passes == 0) {
          EXPECT_EQ(s, static_cast<float>(t.vof(k))) << model << " " << k;
        } else {
          EXPECT_TRUE(s == 0.0f || s == 1.0f || (s >= 1e-5f && s <= 0.9999f)) << s;
          snappedUp = snappedUp || (s == 1.0f && t.vof(k) < 1);
          snappedDown = snappedDown || (s == 0.0f && t.vof(k) > 0);
        }
      }
      if (passes != 0) {
        EXPECT_TRUE(snappedUp) << model;
        EXPECT_TRUE(snappedDown) << model;
      }
      // NoSMO_VOF 0: the gradient is that of VOF on both paths.
      if (passes == 0) {
        if (std::string(model) == "VOF_TSUI")
          hc::uskCalcGradVOF_SMO(t.kit());
        else
          hc::uskGradVOF_SMOCorr(t.kit());
        for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
          for (i32 d = 1; d <= 3; ++d)
            EXPECT_EQ(t.v.a.clVOF_GRAD(d, k, 1), static_cast<float>(t.c.fields.clgrad(d, k, 1)));
      }
    }
  }
}

TEST(UskVOFGeom, CorrectedGradientPassesAndTheirLimit) {
  // A linear clVOF_SMO on a box of skewed centres: each corrected pass brings the interior
  // cells' gradient nearer its slope (one pass is the plain Gauss-Green gradient);
  // MAX_GRAVOF_ITER 0 leaves the gradient, the normals and the curvature 0.
  hc::MgUnstructSpec sp;
  sp.coarse = {6, 6, 6};
  sp.refine = false;
  sp.jitter = true;
  std::vector<double> errors;
  for (const i32 limit : {1, 4, 0}) {
    GeomBox t(sp);
    t.c.model.ModelVOF = "VOF_CICSAM";
    t.c.model.NoSMO_VOF = 2;
    t.c.model.D_ZERO_GRAD = 1e-6;
    if (limit != 4) t.b.integer("MAX_GRAVOF_ITER", limit);
    const hc::UskGrid& g = t.grid();
    const std::array<float, 3> slope{0.5f, 0.25f, -0.125f};
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const UskVec3& x = g.cells(k).Centre;
      t.v.a.clVOF_SMO(k, 1) = 0.2f + slope[0] * x[0] + slope[1] * x[1] + slope[2] * x[2];
    }
    hc::uskGradVOF_SMOCorr(t.kit());
    if (limit == 0) {
      hc::uskCalcCurvVOF(t.kit());
      for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
        for (i32 d = 1; d <= 3; ++d) EXPECT_EQ(t.v.a.clVOF_GRAD(d, k, 1), 0.0f);
        EXPECT_EQ(t.c.ugrid.grid.usgradbuf(k), (UskVec3{0, 0, 0}));
        EXPECT_EQ(t.v.a.clVOF_CURV(k, 1), 0.0f);
      }
      continue;
    }
    double worst = 0;
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      if (t.interior(k))
        for (i32 d = 1; d <= 3; ++d)
          worst = std::max(worst, std::abs(double{t.v.a.clVOF_GRAD(d, k, 1)} -
                                           slope[static_cast<std::size_t>(d - 1)]));
    errors.push_back(worst);
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_GT(errors[0], 1e-3);
  EXPECT_LT(errors[1], 0.5 * errors[0]);
}

TEST(UskVOFGeom, ContactAngleTable) {
  // A 4 x 4 flat box; the normal (0.6, 0.8, 0) in every cell, clVOF_SMO 0.5 but in the corner
  // cell's neighbour along X, 0.99. The bottom wall's normal into the cells is (0, 1, 0), the
  // west wall's (1, 0, 0): the wall directions m are (0, −1, 0) and (−1, 0, 0).
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, float>> angles;  // by patch, in table order
    bool westFirst;
    UskVec3 corner, bottom;  // the normals of the corner cell and of the next bottom cell
  };
  const float s1 = std::sin(0.017453279f), c1 = std::cos(0.017453279f);
  const float s179 = std::sin(3.1241367f), c179 = std::cos(3.1241367f);
  const float r3 = std::sqrt(3.0f) / 2;
  const UskVec3 n0{0.6f, 0.8f, 0};
  const std::vector<Case> cases = {
      {"no datum", {}, false, n0, n0},
      {"90 leaves the normals", {{"Bottom", 90}, {"West", 90}}, false, n0, n0},
      {"89.5 too", {{"Bottom", 89.5f}}, false, n0, n0},
      // Bottom only at 60: n = m·cos + t̂·sin with t̂ = (1, 0, 0).
      {"60 at the bottom", {{"Bottom", 60}}, false, {r3, -0.5f, 0}, n0},
      {"0.5 acts as 1", {{"Bottom", 0.5f}}, false, {s1, -c1, 0}, n0},
      {"180 acts as 179", {{"Bottom", 180}}, false, {s179, -c179, 0}, n0},
      // The corner at both walls: turned at the bottom, then at the west wall, the last wins.
      {"corner, west last", {{"Bottom", 60}, {"West", 60}}, false, {-0.5f, -r3, 0}, n0},
      {"corner, bottom last", {{"West", 60}, {"Bottom", 60}}, true, {-r3, -0.5f, 0}, n0},
  };
  for (const Case& k : cases) {
    GeomBox t(uskeq::line(4, 4));
    const hc::UskGrid& g = t.grid();
    t.walls(k.westFirst);
    for (const auto& [patch, a] : k.angles) t.real(std::string(patch) + ".ContactAngle", a);
    const i32 corner = t.cellAt({0.5f, 0.5f, 0.5f}), next = t.cellAt({1.5f, 0.5f, 0.5f});
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
      t.v.a.clVOF_SMO(c, 1) = c == next ? 0.99f : 0.5f;
      t.c.ugrid.grid.usgradbuf(c) = n0;
    }
    hc::uskContactAngleVOF(t.kit());
    for (const auto& [cell, want] : {std::pair{corner, k.corner}, {next, k.bottom}})
      for (std::size_t d = 0; d < 3; ++d)
        EXPECT_NEAR(t.c.ugrid.grid.usgradbuf(cell)[d], want[d], 1e-6f) << k.what << " " << d;
  }
}

TEST(UskVOFGeom, CurvatureOfASphereACircleAndPlanes) {
  struct Case {
    const char* what;
    hc::MgUnstructSpec sp;
    uskvofgeom::Shape shape;
    // The mean over the band; for planes the bound on the mean |κ|·h of the band's interior
    // cells (twice it on the largest).
    double want, tol;
  };
  // A sphere of radius 10 finest cells in the refined octant of a 24³ box (h = 1/48); a circle
  // of radius 10 cells on a 40 x 40 flat box; a plane along Y and one at 30 degrees on it.
  hc::MgUnstructSpec sphere;
  sphere.coarse = {24, 24, 24};
  hc::MgUnstructSpec flat;
  flat.coarse = {40, 40, 1};
  flat.extent = {1, 1, 0.025f};
  flat.flat = true;
  flat.refine = false;
  const std::vector<Case> cases = {
      {"sphere", sphere, uskvofgeom::sphere({0.25, 0.25, 0.25}, 10.0 / 48), 2 / (10.0 / 48), 0.05},
      {"circle", flat, uskvofgeom::circle({0.5, 0.5}, 10.0 / 40), 1 / (10.0 / 40), 0.05},
      {"plane", flat, uskvofgeom::plane(0.5, 0), 0, 1e-6},
      {"plane at 30 degrees", flat, uskvofgeom::plane(0.5, 30), 0, 0.01},
  };
  for (const Case& k : cases) {
    GeomBox t(k.sp);
    t.c.model.ModelVOF = "VOF_TSUI";
    t.c.model.NoSMO_VOF = 2;
    t.shape(k.shape);
    t.geometry();
    const hc::UskGrid& g = t.grid();
    double sum = 0, worst = 0, meanAbs = 0;
    int n = 0, inner = 0;
    for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
      const float s = t.v.a.clVOF_SMO(c, 1), kappa = t.v.a.clVOF_CURV(c, 1);
      if (s < 0.02f || s > 0.98f) {
        EXPECT_EQ(kappa, 0.0f) << k.what;
        continue;
      }
      ++n;
      sum += kappa;
      if (!t.interior(c, 3)) continue;
      worst = std::max(worst, std::abs(double{kappa}) * t.size(c));
      meanAbs += std::abs(double{kappa}) * t.size(c);
      ++inner;
    }
    ASSERT_GT(n, 0) << k.what;
    if (k.want != 0) {
      EXPECT_NEAR(sum / n, k.want, k.tol * k.want) << k.what;
    } else {
      ASSERT_GT(inner, 0) << k.what;
      EXPECT_LT(meanAbs / inner, k.tol) << k.what;
      EXPECT_LT(worst, 2 * k.tol) << k.what;
    }
  }
}

}  // namespace
