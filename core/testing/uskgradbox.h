// The field tables of the cell gradients over an unstructured grid that a test has loaded (the
// minigrid box or a grid compiled by casebuild): variables by name and phase, the standard
// indices taken from the names, linear fields with their boundary values, and the gradient
// comparison over the own cells of a list.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/uskGrad.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace usktest {

struct GradVar {
  std::string name;
  std::int32_t phase = 4;
};

// The field tables of n PHI and users user variables over c's grid and the tables of their
// gradients.
inline void gradArrays(hc::HcContext& c, std::int32_t n, std::int32_t users) {
  const hc::UskGrid& g = c.ugrid.grid;
  hc::AcFields& f = c.fields;
  const std::int32_t lo = g.IpCVF, hi = g.IpCVL;
  const std::int32_t fc =
      std::max<std::int32_t>(1, static_cast<std::int32_t>(c.ugrid.lists.fcFCList.size()));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usF8", f.usF8, lo, hi, 1, n, 5014));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usF4", f.usF4, lo, hi, 1, users, 5014));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, g.IFBS_L + 1, 1, n, 5014));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usTG_FS", f.usTG_FS, 1, fc, 1, 1, 5014));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, lo, hi, 3, n, 5014));
  EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clgradcor", f.clgradcor, lo, hi, 3, 1, 5014));
  for (cf::Array<double, 3>& v : f.clVEC)
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clVEC?", v, lo, hi, 3, 1, 5014));
}

// The variables, their standard indices and the tables of the gradients over c's grid.
inline void gradTables(hc::HcContext& c, const std::vector<GradVar>& vars) {
  c.cas.IsUnstructured = true;
  c.cas.IsStructured = false;
  c.cas.PhiINFO.e.clear();
  c.cas.PhiINFO.allocated = true;
  hc::AcPhiIndex& x = c.cas.PhiIdx;
  x = hc::AcPhiIndex{};
  std::int32_t i = 0;
  for (const GradVar& v : vars) {
    hc::TPhiInfo p;
    p.Name = v.name;
    p.Phase = v.phase;
    c.cas.PhiINFO.e.push_back(p);
    ++i;
    for (auto [n, at] : {std::pair{"PF", &x.IPF},
                         {"UGX", &x.IUGX},
                         {"UGY", &x.IUGY},
                         {"UGZ", &x.IUGZ},
                         {"TG", &x.ITG},
                         {"TS", &x.ITS},
                         {"HG", &x.IHG},
                         {"KTUR", &x.IKTUR},
                         {"WDIS", &x.IWDIS},
                         {"VOF", &x.IVOF}})
      if (v.name == n) *at = i;
  }
  gradArrays(c, i, i);
}

// The minigrid box described by sp as process c.run holds it, with the gradient tables of the
// variables. The box's boundary normals point out of it; the grid's point into their cells, so
// they are turned here.
inline void gradBox(hc::HcContext& c, const hc::MgUnstructSpec& sp,
                    const std::vector<GradVar>& vars) {
  hctest::setup(c);
  hc::mgUnstructBox(c, sp);
  for (hc::UskFaceBS& r : c.ugrid.grid.facebs.span())
    for (float& n : r.Normal) n = -n;
  gradTables(c, vars);
}

using Vec = std::array<double, 3>;

inline double linear(const Vec& b, const hc::UskVec3& x, double a = 1.5) {
  return a + b[0] * x[0] + b[1] * x[1] + b[2] * x[2];
}

// phi = a + b . x in every local cell (usF8 and usF4) and at every boundary face centre
// (usFBV), and at the contact faces (usTG_FS).
inline void linearField(hc::HcContext& c, std::int32_t iphi, const Vec& b, double a = 1.5) {
  const hc::UskGrid& g = c.ugrid.grid;
  hc::AcFields& f = c.fields;
  for (std::int32_t k = g.IpCVF; k <= g.IpCVL; ++k) {
    f.usF8(k, iphi) = linear(b, g.cells(k).Centre, a);
    f.usF4(k, iphi) = static_cast<float>(f.usF8(k, iphi));
  }
  for (std::int32_t k = 1; k <= g.IFBS_L; ++k) f.usFBV(k, iphi) = linear(b, g.facebs(k).Centre, a);
  const std::vector<std::int32_t>& fc = c.ugrid.lists.fcFCList;
  for (std::size_t k = 0; k < fc.size(); ++k)
    f.usTG_FS(static_cast<std::int32_t>(k + 1), 1) = linear(b, g.facexyz(fc[k]).Centre, a);
}

inline Vec gradAt(const hc::HcContext& c, std::int32_t cell, std::int32_t iphi) {
  const cf::Array<double, 3>& G = c.fields.clgrad;
  return {G(1, cell, iphi), G(2, cell, iphi), G(3, cell, iphi)};
}

// The largest |clgrad - b| over the own cells of the list, relative to |b|.
inline double worstOf(const hc::HcContext& c, const hc::UskListView& l, std::int32_t iphi,
                      const Vec& b) {
  const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  double worst = 0;
  hc::uskForOwnCells(l, c.ugrid.grid.IsCVL, [&](std::int32_t cell) {
    const Vec g = gradAt(c, cell, iphi);
    for (std::size_t j = 0; j < 3; ++j) worst = std::max(worst, std::abs(g[j] - b[j]) / nb);
  });
  return worst;
}

}  // namespace usktest
