/*
 * Evaluates the squared strain rate 2·Sij·Sij of the listed cells from the velocity columns of
 * clgrad, so those gradients must be current before the call. IsGFUNDone makes a repeated call
 * return at once until the flag is cleared.
 */
#include "core/equation/uskGFUN.h"

#include "core/base/acContext.h"

namespace hc {

void uskCalcGFUN(HcContext& c) {
  AcSweepFlags& sw = c.loop.sweep;
  if (sw.IsGFUNDone) return;
  cf::Array<float, 2>& GFUN = c.marr.u.GFUN;
  if (!GFUN.allocated()) {
    sw.IsGFUNDone = true;
    return;
  }
  const UskGrid& g = c.ugrid.grid;
  const UskListView& cells = c.ugrid.PhaseCells;
  const AcTurb& turb = c.turb;
  const cf::Array<double, 3>& grad = c.fields.clgrad;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const std::int32_t vel[3] = {x.IUGX, x.IUGY, x.IUGZ};
  const bool cyl = g.cylindrical();
  const bool walls = !turb.WALLTUR.empty() && !turb.clMapWALLTUR.empty();
  for (std::int32_t k = 1; k <= cells.size(); ++k) {
    const std::int32_t cell = cells.at(k);
    // A cell whose 1-based map entry leads to a nonzero WALLTUR keeps the GFUN value already
    // stored; a cell beyond the end of the map counts as entry 0 and is computed.
    if (walls) {
      const std::size_t at = static_cast<std::size_t>(cell - g.IpCVF);
      const std::int32_t r = at < turb.clMapWALLTUR.size() ? turb.clMapWALLTUR[at] : 0;
      if (r >= 1 && static_cast<std::size_t>(r) <= turb.WALLTUR.size() &&
          turb.WALLTUR[static_cast<std::size_t>(r - 1)] != 0)
        continue;
    }
    // d[i][j]: derivative of component i along coordinate j.
    double d[3][3] = {};
    // An absent component has index 0 and leaves its row at zero.
    for (int i = 0; i < 3; ++i)
      if (vel[i] != 0)
        for (int j = 0; j < 3; ++j) d[i][j] = grad(j + 1, cell, vel[i]);
    const double Ux = d[0][0], Uy = d[0][1], Uz = d[0][2];
    const double Vx = d[1][0], Vy = d[1][1], Vz = d[1][2];
    const double Wx = d[2][0], Wy = d[2][1], Wz = d[2][2];
    double G;
    if (!cyl) {
      G = 2.0 * (Ux * Ux + Vy * Vy + Wz * Wz) + (Uy + Vx) * (Uy + Vx) + (Uz + Wx) * (Uz + Wx) +
          (Vz + Wy) * (Vz + Wy);
    } else {
      // Centre[0] is the radius here: U/r stands in for Vy, and solid rotation V = ωr gives Vx =
      // V/r, hence no generation.
      const float r = g.cells(cell).Centre[0];
      const float U = vel[0] != 0 ? static_cast<float>(c.fields.usF8(cell, vel[0])) : 0.0f;
      const float V = vel[1] != 0 ? static_cast<float>(c.fields.usF8(cell, vel[1])) : 0.0f;
      const float Ur = U / r, Vr = V / r;
      G = 2.0 * (Ux * Ux + double{Ur} * Ur + Wz * Wz) + (Vx - Vr) * (Vx - Vr) +
          (Wx + Uz) * (Wx + Uz) + Vz * Vz;
    }
    GFUN(cell, 1) = static_cast<float>(G);
  }
  sw.IsGFUNDone = true;
}

}  // namespace hc
