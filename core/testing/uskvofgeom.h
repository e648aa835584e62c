// The interface geometry on the minigrid box: the free surface's box of core/testing/uskvofbox.h
// with the boundary normals turned into the cells (as the grid reader gives them; the minigrid
// points them out of the box), wall patches, real special data, shapes filled with their volume
// fractions, and the vertex-interpolation step's geometry run through the solver's steps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "casefile/gridobj.h"
#include "core/testing/uskvofbox.h"
#include "core/vof/uskVOFGeom.h"

namespace uskvofgeom {

using hc::i32;

// Whether a point lies in the liquid.
using Shape = std::function<bool(double x, double y, double z)>;

inline Shape sphere(std::array<double, 3> o, double R) {
  return [=](double x, double y, double z) {
    return (x - o[0]) * (x - o[0]) + (y - o[1]) * (y - o[1]) + (z - o[2]) * (z - o[2]) < R * R;
  };
}
inline Shape circle(std::array<double, 2> o, double R) {
  return [=](double x, double y, double) {
    return (x - o[0]) * (x - o[0]) + (y - o[1]) * (y - o[1]) < R * R;
  };
}
// Liquid below the line through (0.5, y0) at `deg` degrees to X.
inline Shape plane(double y0, double deg) {
  const double t = std::tan(deg * 3.14159265358979323846 / 180.0);
  return [=](double x, double y, double) { return y < y0 + (x - 0.5) * t; };
}

struct GeomBox : uskvof::VofBox {
  std::array<double, 3> lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};

  explicit GeomBox(const hc::MgUnstructSpec& sp, const hc::NtRun* run = nullptr)
      : uskvof::VofBox(sp, run) {
    hc::UskGrid& g = c.ugrid.grid;
    for (i32 b = 1; b <= g.IFBS_L; ++b)
      for (float& n : g.facebs(b).Normal) n = -n;
    for (i32 n = 1; n <= g.NoNodes; ++n)
      for (std::size_t d = 0; d < 3; ++d) {
        lo[d] = std::min(lo[d], double{g.nodes(n)[d]});
        hi[d] = std::max(hi[d], double{g.nodes(n)[d]});
      }
    c.cas.PhiIdx.IUGX = 0;
  }

  hc::UskVOFKit kit() { return hc::uskVOFKit(c, v); }

  void real(const std::string& name, float value) {
    c.cas.SpeDat.r.names.push_back(name);
    c.cas.SpeDat.r.values.push_back(value);
  }

  // The size of a cell: its edge (flat grids: along X and Y).
  double size(i32 cell) const {
    const double V = grid().cells(cell).Volume;
    return grid().NFZ == 1 ? std::sqrt(V / (hi[2] - lo[2])) : std::cbrt(V);
  }
  // Whether the cell lies `layers` of its sizes or more from every side of the box (a flat box:
  // from X and Y).
  bool interior(i32 cell, int layers = 1) const {
    const hc::UskVec3& x = grid().cells(cell).Centre;
    const double h = size(cell) * (layers + 0.5) - 1e-6;
    for (std::size_t d = 0; d < (grid().NFZ == 1 ? 2u : 3u); ++d)
      if (x[d] - lo[d] < h || hi[d] - x[d] < h) return false;
    return true;
  }
  // The local cell whose centre is nearest to x.
  i32 cellAt(const hc::UskVec3& x) const {
    i32 best = 0;
    double top = 1e30;
    for (i32 k = grid().IpCVF; k <= grid().IpCVL; ++k) {
      const hc::UskVec3& y = grid().cells(k).Centre;
      const double d = std::hypot(y[0] - x[0], y[1] - x[1], y[2] - x[2]);
      if (d < top) {
        top = d;
        best = k;
      }
    }
    return best;
  }

  // Two wall patches of the boundary faces: "Bottom" (the low Y side) and "West" (the low X
  // side), in that order or with West first.
  void walls(bool westFirst) {
    hc::AcCase& s = c.cas;
    s.Patches.e.assign(2, {});
    s.Patches.allocated = true;
    const std::array<std::pair<const char*, std::int32_t>, 2> sides{
        std::pair{westFirst ? "West" : "Bottom", westFirst ? 0x10 : 0x02},
        {westFirst ? "Bottom" : "West", westFirst ? 0x02 : 0x10}};
    for (std::size_t i = 0; i < 2; ++i) {
      hc::TPatch& p = s.Patches(static_cast<i32>(i) + 1);
      p.Name = sides[i].first;
      p.Name.resize(16, ' ');
      p.Type = cf::kObjBS;
      p.IsWall = true;
      p.active = 1;
      for (i32 b = 1; b <= grid().IFBS_L; ++b)
        if (grid().facebs(b).flags & sides[i].second) p.fcLIst.push_back(b);
      p.NoFaces = static_cast<i32>(p.fcLIst.size());
    }
  }

  // VOF of every local cell the liquid share of its 64 x 64 points (flat) or 6 x 6 x 6.
  void shape(const Shape& inside) {
    const int m = grid().NFZ == 1 ? 64 : 6, mz = grid().NFZ == 1 ? 1 : m;
    for (i32 k = grid().IpCVF; k <= grid().IpCVL; ++k) {
      const hc::UskVec3& x = grid().cells(k).Centre;
      const double h = size(k);
      int in = 0;
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
          for (int l = 0; l < mz; ++l)
            in += inside(x[0] + h * ((i + 0.5) / m - 0.5), x[1] + h * ((j + 0.5) / m - 0.5),
                         mz == 1 ? double{x[2]} : x[2] + h * ((l + 0.5) / mz - 0.5));
      vof(k) = old(k) = static_cast<double>(in) / (m * m * mz);
    }
  }

  // The smoothing, the gradient of the smoothed field and the curvature of the solver's steps.
  void geometry() {
    hc::UskVOFSteps& s = hc::uskVOFSolverSteps();
    s.uskSmoothVOF(c, v);
    s.uskCalcGradVOF_SMO(c, v);
    s.uskCalcCurvVOF(c, v);
  }
};

}  // namespace uskvofgeom
