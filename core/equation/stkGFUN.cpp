/*
 * Builds the nine velocity derivatives of a flow CV with the stkCurD routines and adds up their
 * squares, in a Cartesian or a cylindrical form. A box loop fills the calculated CVs first, then
 * the row next to the axis may be overwritten from its neighbour, and the halo exchange comes last
 * so that other blocks receive the corrected row. IsGFUNDone is tested on entry and set at the
 * end, so the velocities must be final for the sweep before the first call.
 */
#include "core/equation/stkGFUN.h"

#include <cmath>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/stkDeriv.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"

namespace hc {

namespace {

// Whether the wall treatment owns the position pos of a wall map.
bool wallOwned(const AcTurb& t, const std::vector<std::int32_t>& map, std::size_t pos) {
  // Map entries are 1-based record numbers: 3 reads WALLTUR[2], while 0 or a number beyond the
  // table means not owned.
  if (t.WALLTUR.empty() || pos >= map.size()) return false;
  const i32 r = map[pos];
  return r >= 1 && static_cast<std::size_t>(r) <= t.WALLTUR.size() &&
         t.WALLTUR[static_cast<std::size_t>(r - 1)] != 0;
}

// The first X face of the block lies on the axis (radius 0).
bool reachesAxis(const StkGridState& s) {
  // The low face of CV 2 lies half a width below its centre: centre 0.005 and width 0.01 give 0.
  // The tolerance scales with the width, so it holds for grids of any size.
  const float h = s.g.dx(2);
  return std::abs(s.g.x(2) - 0.5f * h) <= 1e-5f * h;
}

}  // namespace

void stkCalcGFUN(HcContext& c) {
  AcSweepFlags& sw = c.loop.sweep;
  if (sw.IsGFUNDone) return;
  StkGridState& s = c.stk;
  cf::Array3<float>& GFUN = c.marr.s.GFUN;
  if (GFUN.empty()) {
    sw.IsGFUNDone = true;
    return;
  }
  const AcTurb& turb = c.turb;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkArray4<double> F8 = c.fields.F8.view();
  const double* U = x.IUGX != 0 ? F8.column(x.IUGX).data : nullptr;
  const double* V = x.IUGY != 0 ? F8.column(x.IUGY).data : nullptr;
  const bool cyl = !s.cartesian();
  const bool singleX = s.g.NX == 1, singleY = s.g.NY == 1;
  const i32* map = s.mapcv.span().data();
  float* g = GFUN.span().data();
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    const Idx p = q.p;
    // Tested before the wall map, so a CV that is not flow gets 0 even if a wall record names it.
    if ((map[p] & kMapFlow) == 0) {
      g[p] = 0.0f;
      return;
    }
    if (wallOwned(turb, turb.MapWALLTUR, static_cast<std::size_t>(p))) return;
    const float Ux = static_cast<float>(stkCurDUxDx(s, F8, x, q));
    const float Vy = static_cast<float>(stkCurDUyDy(s, F8, x, q));
    const float Wz = static_cast<float>(stkCurDUzDz(s, F8, x, q));
    const float Uy = static_cast<float>(stkCurDUxDy(s, F8, x, q));
    const float Uz = static_cast<float>(stkCurDUxDz(s, F8, x, q));
    const float Vx = static_cast<float>(stkCurDUyDx(s, F8, x, q));
    const float Vz = static_cast<float>(stkCurDUyDz(s, F8, x, q));
    const float Wx = static_cast<float>(stkCurDUzDx(s, F8, x, q));
    const float Wy = static_cast<float>(stkCurDUzDy(s, F8, x, q));
    if (!cyl) {
      // In pure shear with Uy = 3 and all else 0 this gives 9; a lone Ux = 3 gives 18.
      g[p] = 2.0f * (Ux * Ux + Vy * Vy + Wz * Wz) + (Uy + Vx) * (Uy + Vx) + (Uz + Wx) * (Uz + Wx) +
             (Wy + Vz) * (Wy + Vz);
      return;
    }
    const float r = s.g.x(q.ix);
    float Uc = 0.0f, Vc = 0.0f;
    // Mean of the two staggered faces, which brings the velocity to the CV centre; a single-CV
    // axis has no second face to average.
    if (U != nullptr) Uc = static_cast<float>(singleX ? U[p] : 0.5 * (U[p] + U[p + 1]));
    if (V != nullptr) Vc = static_cast<float>(singleY ? V[p] : 0.5 * (V[p] + V[p + s.HeldSY]));
    // Dividing by r turns derivatives per angle into derivatives per length. Solid rotation V =
    // w·r has Vx = w and Vc / r = w, so b is 0 as it must be.
    const float a = Vy / r + Uc / r;
    const float b = Uy / r + Vx - Vc / r;
    const float d = Vz + Wy / r;
    g[p] = 2.0f * (Ux * Ux + a * a + Wz * Wz) + b * b + (Uz + Wx) * (Uz + Wx) + d * d;
  });
  // The row next to the axis of a full circle copies the next row: its angular derivatives
  // over the small radius are not resolved.
  if (cyl && s.R[0].IDF == 1 && s.IsCycleBC[1] && s.g.NX > 1 && reachesAxis(s)) {
    for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        if ((s.mapcv(2, iy, iz) & kMapFlow) != 0) GFUN(2, iy, iz) = GFUN(3, iy, iz);
  }
  sw.IsGFUNDone = true;
  if (c.run.IsParallel) stkReal4Exchange(c.split, stkiter::view(GFUN), false);
}

}  // namespace hc
