// Fixtures of the structured-grid tests: a serial context with a grid allocated over its
// ranges (whole block, or a sub-domain's ranges set by hand), and a field table over its held CVs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/base/acContext.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"
#include "parall/stkSplit.h"

namespace stktest {

using hc::StkGridState;

// A serial context of a block of NX x NY x NZ CVs with the test catalogue.
struct Grid {
  hc::HcContext c;
  StkGridState s;
  Grid(std::int32_t NX, std::int32_t NY, std::int32_t NZ, std::int32_t TypeMesh = 1,
       std::array<bool, 3> cyc = {}, std::int32_t NoFMat = 1, std::int32_t NoSMat = 0) {
    hctest::setup(c);
    cf::KidMain& m = c.cas.Main;
    m.NX = NX;
    m.NY = NY;
    m.NZ = NZ;
    m.TypeMesh = TypeMesh;
    m.IsCycleBCX = cyc[0];
    m.IsCycleBCY = cyc[1];
    m.IsCycleBCZ = cyc[2];
    m.NoFMat = NoFMat;
    m.NoSMat = NoSMat;
    hc::stkSetSerialRanges(c);
    hc::stkAllocGrid(c, s);
  }
  // Uniform axes from 0 with inner CVs of the given sizes and boundary CVs of size 0.
  void uniform(std::array<float, 3> d, std::array<float, 3> start = {0, 0, 0}) {
    cf::Array1<float>* ax[3][3] = {{&s.g.xface, &s.g.x, &s.g.dx},
                                   {&s.g.yface, &s.g.y, &s.g.dy},
                                   {&s.g.zface, &s.g.z, &s.g.dz}};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t n = s.N(k);
      for (std::int32_t i = 1; i <= n; ++i) {
        const bool inner = n == 1 || (i > 1 && i < n);
        const float lo =
            n == 1 ? start[k] : start[k] + d[k] * static_cast<float>(std::max(i - 2, 0));
        (*ax[k][0])(i) =
            n == 1 ? start[k] : std::min(lo, start[k] + d[k] * static_cast<float>(n - 2));
        (*ax[k][2])(i) = inner ? d[k] : 0.0f;
        (*ax[k][1])(i) = (*ax[k][0])(i) + 0.5f * (*ax[k][2])(i);
      }
    }
  }
  // Axis d with inner CVs of the given sizes (N - 2 of them) from start, boundary CVs of size 0.
  void widths(int d, const std::vector<float>& w, float start = 0) {
    cf::Array1<float>* ax[3][3] = {{&s.g.xface, &s.g.x, &s.g.dx},
                                   {&s.g.yface, &s.g.y, &s.g.dy},
                                   {&s.g.zface, &s.g.z, &s.g.dz}};
    const std::int32_t n = s.N(d);
    float face = start;
    for (std::int32_t i = 1; i <= n; ++i) {
      const float size = i > 1 && i < n ? w[static_cast<std::size_t>(i - 2)] : 0.0f;
      (*ax[d][0])(i) = face;
      (*ax[d][2])(i) = size;
      (*ax[d][1])(i) = face + 0.5f * size;
      face += size;
    }
  }
  // Gives direction d the ranges r (a sub-domain's) and allocates the grid again over them.
  void ranges(int d, const hc::StkRange& r) {
    hc::stkFreeGrid(s);
    c.split.range(d) = r;
    hc::stkAllocGrid(c, s);
  }
  void fillFlow(std::int8_t m = 1) {
    for (auto& v : s.g.MatF.span()) v = m;
  }
  void geometry() { hc::stkCalcGeometry(s, c.cas.Patches); }
};

// A field table over the held CVs of the grid with n variables, all 0.
struct Fields {
  std::vector<double> v;
  hc::StkArray4<double> F8;
  Fields(const StkGridState& s, std::int32_t n) {
    std::size_t cells = 1;
    for (int d = 0; d < 3; ++d) cells *= static_cast<std::size_t>(s.R[d].IDL - s.R[d].IDF + 1);
    v.assign(cells * static_cast<std::size_t>(n), 0.0);
    F8 = {v.data(), {s.R[0].IDF, s.R[1].IDF, s.R[2].IDF}, {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, n};
  }
  double& at(std::int32_t ix, std::int32_t iy, std::int32_t iz, std::int32_t iphi) {
    return F8.column(iphi)(ix, iy, iz);
  }
};

}  // namespace stktest
