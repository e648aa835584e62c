// The interface geometry on the minigrid box cut over the ranks: the smoothed field, its
// gradient, the normals and the curvature of a circle on the ranks are those of the serial run,
// on the vertex-interpolation path and on the CICSAM members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/testing/uskvofgeom.h"
#include "core/vof/uskVOFGeom.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskvofgeom::GeomBox;

// The bound on the difference of a value of the ranks from the serial one v: 1e-6 of v (at
// least 1e-6) on the vertex-interpolation path; the CICSAM members accumulate their corrected
// passes in single precision over the faces in another order, so 1e-5 there.
float bound(const std::string& model, float v) {
  return (model == "VOF_TSUI" ? 1e-6f : 1e-5f) * std::max(1.0f, std::abs(v));
}

// The CICSAM members in the order of their step: smoothing by faces, corrected gradients, the
// normals with the shift and both curvatures.
void cicsam(GeomBox& t) {
  hc::uskSmoothVOF_Faces(t.kit());
  hc::uskGradVOF_SMOCorr(t.kit());
  hc::uskGradVOFCorr(t.kit());
  hc::uskCalcCurvVOF(t.kit());
}

TEST(UskVOFGeomMpi, CircleOnTheRanksGivesTheSerialGeometry) {
  hc::MgUnstructSpec sp;
  sp.coarse = {16, 16, 1};
  sp.extent = {1, 1, 0.0625f};
  sp.flat = true;
  for (const std::string model : {"VOF_TSUI", "VOF_CICSAM"}) {
    SCOPED_TRACE(model);
    GeomBox one(sp), part(sp, &mpitest::run());
    for (GeomBox* t : {&one, &part}) {
      t->c.model.ModelVOF = model;
      t->c.model.NoSMO_VOF = 2;
      t->c.model.D_ZERO_GRAD = 1e-7;
      t->shape(uskvofgeom::circle({0.3, 0.3}, 0.15));
      hc::uskGradVOFGauss(t->c, 1);
      if (model == "VOF_TSUI") {
        t->geometry();
      } else {
        cicsam(*t);
      }
    }
    const hc::UskGrid& g = part.grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const i32 at = hc::mgGlobalCell(g, k);
      EXPECT_NEAR(part.v.a.clVOF_SMO(k, 1), one.v.a.clVOF_SMO(at, 1), 1e-6f) << at;
      for (i32 d = 1; d <= 3; ++d)
        EXPECT_NEAR(part.v.a.clVOF_GRAD(d, k, 1), one.v.a.clVOF_GRAD(d, at, 1), 1e-5f) << at;
      for (std::size_t d = 0; d < 3; ++d)
        EXPECT_NEAR(part.c.ugrid.grid.usgradbuf(k)[d], one.c.ugrid.grid.usgradbuf(at)[d],
                    bound(model, 1))
            << at;
      EXPECT_NEAR(part.v.a.clVOF_CURV(k, 1), one.v.a.clVOF_CURV(at, 1),
                  bound(model, one.v.a.clVOF_CURV(at, 1)))
          << at;
    }
    if (model == "VOF_TSUI") continue;
    hc::uskCurvVOF_ByFace(one.kit());
    hc::uskCurvVOF_ByFace(part.kit());
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      EXPECT_NEAR(part.v.a.clVOF_CURV(k, 1), one.v.a.clVOF_CURV(hc::mgGlobalCell(g, k), 1),
                  bound(model, one.v.a.clVOF_CURV(hc::mgGlobalCell(g, k), 1)));
  }
}

}  // namespace
