// The free-surface step on the minigrid box: the assembly box of core/testing/uskeqbox.h with
// the variable VOF, the two phases' constants, the model's arrays and the seam's later parts
// replaced (the correction loop and curvature do nothing, the smoothing copies VOF), an
// unsteady run at the time step dt, and prescribed face volume fluxes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/equation/acModel.h"
#include "core/testing/uskeqbox.h"
#include "core/testing/vofphases.h"
#include "core/vof/uskVOF.h"

namespace uskvof {

using hc::i32;

// The later parts of the step replaced: what a test of the step proper needs.
struct NoLaterParts : hc::UskVOFSteps {
  int smoothed = 0;
  void uskCalcVOFFlux(hc::HcContext&, hc::UskVOFState&) override {}
  void uskSmoothVOF(hc::HcContext& c, hc::UskVOFState& v) override {
    ++smoothed;
    const i32 ivof = c.cas.PhiIdx.IVOF;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k)
      v.a.clVOF_SMO(k, 1) = static_cast<float>(c.fields.usF8(k, ivof));
  }
  void uskCalcGradVOF_SMO(hc::HcContext&, hc::UskVOFState&) override {}
  void uskCalcCurvVOF(hc::HcContext&, hc::UskVOFState&) override {}
  void uskCalcThermPropVOF(hc::HcContext&, hc::UskVOFState&) override {}
};

inline hc::MgUnstructSpec withNodes(hc::MgUnstructSpec sp) {
  sp.usIsVOF = true;
  return sp;
}

struct VofBox {
  uskeq::Box b;
  hc::HcContext& c = b.c;
  hc::UskVOFState v;
  NoLaterParts later;

  explicit VofBox(const hc::MgUnstructSpec& sp, const hc::NtRun* run = nullptr, double dt = 0.1)
      : b(withNodes(sp), {"VOF"}, run) {
    c.cas.PhiIdx.IVOF = 1;
    c.cas.PhiIdx.IsVOF = true;
    c.cas.Main.isSteady = false;
    b.phi(1).LConv = b.phi(1).LDifX = b.phi(1).LDifY = b.phi(1).LDifZ = false;
    b.flow(1.0f, 1e-6f);
    vofphases::waterAndAir(c.model);
    // The correction's settings as the case reader gives them by default.
    c.model.MAX_VOFCOR_ITER = 60;
    c.model.IsCorrOutFlux = true;
    hc::AcUskModelArrays& a = c.marr.u;
    EXPECT_TRUE(hc::uskAllocFaceArrayR4(c, c.marr.reg, c.uskr, "fcFracVOF", a.fcFracVOF, true));
    EXPECT_TRUE(hc::uskAllocArray(c, c.marr.reg, "clMapVOFCV", a.clMapVOFCV, c.uskr.IpCVF,
                                  c.uskr.IpCVL, 1, 1, 5014));
    hc::acAllocVOFArrays(c, v.a);
    // The work arrays of a VOF case that a flow of one phase does not have.
    hc::UskWorkArrays& w = c.uskWork;
    EXPECT_TRUE(hc::uskAllocFaceArrayR8(c, w.reg, c.uskr, "fcVolflow", w.fcVolflow, true));
    EXPECT_TRUE(hc::uskAllocArray(c, w.reg, "fcVolFlowBV", w.fcVolFlowBV, 1, c.uskr.IFBS_L + 1, 1,
                                  1, 5014));
    v.steps = &later;
    c.tgrid.dTime = dt;
    c.loop.iSweep = 1;
    c.loop.NoStep = 1;
    c.loop.iTime = 1;
  }
  VofBox(const VofBox&) = delete;
  VofBox& operator=(const VofBox&) = delete;

  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  double& vof(i32 cell) { return c.fields.usF8(cell, 1); }
  double& old(i32 cell) { return c.fields.usF8OLD(cell, 1); }

  // VOF (now and before) of every local cell by its centre.
  template <class F>
  void fill(F&& at) {
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) vof(k) = old(k) = at(grid().cells(k).Centre);
  }
  // A uniform velocity u: the volume flux of every inner face, the boundary faces closed.
  void velocity(const hc::UskVec3& u) {
    const hc::UskGrid& g = grid();
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskFaceXYZ& r = g.facexyz(f);
      c.uskWork.fcVolflow(f, 1) =
          r.Area * (u[0] * r.Normal[0] + u[1] * r.Normal[1] + u[2] * r.Normal[2]);
    }
  }
  // One time step: the old level shifted, then the step.
  void step() {
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) old(k) = vof(k);
    c.loop.iSweep = 1;
    hc::uskSolveVOF(c, v);
  }
  // Σ V·Porous·VOF over the own cells, over all processes.
  double liquid() {
    double s = 0;
    for (i32 k = grid().IsCVF; k <= grid().IsCVL; ++k)
      s += grid().cells(k).Volume * c.marr.u.Porous(k, 1) * vof(k);
    if (c.run.IsParallel) hc::mpSUM_8(s);
    return s;
  }
};

// The CICSAM step in the box (plain or Ubbink), its arrays allocated, at most 20 update
// iterations to 1e-6.
inline void cicsam(VofBox& t, bool ubbink) {
  hc::HcContext& c = t.c;
  c.model.ModelVOF = "VOF_CICSAM";
  c.model.IsUseBetaF_UBbink = ubbink;
  c.model.KgammaCICSAM = 1;
  c.model.CoefCompressVOF = 1;
  hc::uskAllocVOF_CICSAM(c);
  t.b.phi(1).MaxIter = 20;
  t.b.phi(1).Eps = 1e-6f;
}

// A vortex in the closed flat box: the volume flux of every inner face from the stream function
// psi = A·sin(pi·x/Lx)·sin(pi·y/Ly) at its edges (u = dpsi/dy, v = -dpsi/dx), so every cell's
// fluxes sum to zero and none crosses the walls.
inline void vortex(VofBox& t, double A) {
  const hc::UskGrid& g = t.grid();
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (i32 n = 1; n <= g.NoNodes; ++n)
    for (int d = 0; d < 3; ++d) {
      lo[d] = std::min(lo[d], static_cast<double>(g.nodes(n)[d]));
      hi[d] = std::max(hi[d], static_cast<double>(g.nodes(n)[d]));
    }
  const double pi = 3.14159265358979323846, h = hi[2] - lo[2];
  const auto psi = [&](double x, double y) {
    return A * std::sin(pi * (x - lo[0]) / (hi[0] - lo[0])) *
           std::sin(pi * (y - lo[1]) / (hi[1] - lo[1]));
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = g.facexyz(f);
    const double x = r.Centre[0], y = r.Centre[1], half = r.Area / h / 2;
    double q = 0;
    if (std::abs(r.Normal[0]) > 0.5f)
      q = h * (psi(x, y + half) - psi(x, y - half)) * r.Normal[0];
    else if (std::abs(r.Normal[1]) > 0.5f)
      q = -h * (psi(x + half, y) - psi(x - half, y)) * r.Normal[1];
    t.c.uskWork.fcVolflow(f, 1) = q;
  }
}

// The strength of the vortex of Courant 0.5 on the finest cells of frontBox at kFrontDt.
inline constexpr double kVortexA = 0.5 * 0.5 / 3.14159265358979323846;

// The fields of a run on the ranks against those of the serial run: VOF of every local cell
// within tolVOF, the face fractions of every local face within tolFrac.
inline void expectSerialFields(VofBox& part, VofBox& one, double tolVOF, float tolFrac) {
  const hc::UskGrid& g = part.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
    EXPECT_NEAR(part.vof(k), one.vof(hc::mgGlobalCell(g, k)), tolVOF)
        << "cell " << hc::mgGlobalCell(g, k);
  if (g.MyFaceXYZ_ID.empty()) return;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f)
    EXPECT_NEAR(part.c.marr.u.fcFracVOF(f, 1), one.c.marr.u.fcFracVOF(g.MyFaceXYZ_ID(f), 1),
                tolFrac)
        << "face " << g.MyFaceXYZ_ID(f);
}

// A planar front at x = 0.3 on a flat box refined in its low quarter, moving along +X.
inline hc::MgUnstructSpec frontBox() {
  hc::MgUnstructSpec sp;
  sp.coarse = {8, 4, 1};
  sp.extent = {1.0f, 0.5f, 0.125f};
  sp.flat = true;
  return sp;
}

// Courant 0.5 on the finest cells (1/16) at u = 0.5.
constexpr double kFrontDt = 0.0625;

inline void front(VofBox& t) {
  t.fill([](const hc::UskVec3& x) { return x[0] < 0.3f ? 1.0 : 0.0; });
  t.velocity({0.5f, 0, 0});
}

}  // namespace uskvof
