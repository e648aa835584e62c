// A small structured flow case for the time-step tests: NX x NY x 1 CVs of flow material, inner
// CVs of size h (boundary CVs of size 0), the velocity variables UGX (1) and UGY (2) held in a
// field table of this fixture, every face at the same velocity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/acContext.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"

namespace hctest {

struct FlowGrid {
  hc::HcContext c;
  std::vector<double> v;

  // The case runs on `run` (serial by default), each process holding the whole grid.
  FlowGrid(std::int32_t NX, std::int32_t NY, float h, const hc::NtRun& run = hc::NtRun{}) {
    setup(c);
    c.run = run;
    cf::KidMain& m = c.cas.Main;
    m.NX = NX;
    m.NY = NY;
    m.NZ = 1;
    m.NoFMat = 1;
    m.NoPHI = 2;
    m.isSteady = false;
    c.cas.IsStructured = true;
    hc::stkSetSerialRanges(c);
    hc::stkAllocGrid(c, c.stk);
    hc::StkGridState& s = c.stk;
    axis(s.N(0), h, s.g.xface, s.g.x, s.g.dx);
    axis(s.N(1), h, s.g.yface, s.g.y, s.g.dy);
    axis(s.N(2), h, s.g.zface, s.g.z, s.g.dz);
    for (auto& mat : s.g.MatF.span()) mat = 1;
    hc::stkCalcGeometry(s, c.cas.Patches);
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    std::size_t cells = 1;
    for (int d = 0; d < 3; ++d) cells *= static_cast<std::size_t>(s.R[d].IDL - s.R[d].IDF + 1);
    v.assign(cells * 2, 0.0);
    c.views.F8 = {
        v.data(), {s.R[0].IDF, s.R[1].IDF, s.R[2].IDF}, {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, 2};
  }

  // Every value of variable iphi.
  void velocity(std::int32_t iphi, double value) {
    const hc::StkArray3<double> a = c.views.F8.column(iphi);
    const std::size_t n = static_cast<std::size_t>(a.size());
    for (std::size_t i = 0; i < n; ++i) a.data[i] = value;
  }

 private:
  // Faces from 0, boundary CVs of size 0 and inner CVs of size h; one CV of size h when n is 1.
  static void axis(std::int32_t n, float h, cf::Array1<float>& face, cf::Array1<float>& centre,
                   cf::Array1<float>& size) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const bool inner = n == 1 || (i > 1 && i < n);
      size(i) = inner ? h : 0.0f;
      face(i) = n == 1 ? 0.0f : h * static_cast<float>(i == 1 ? 0 : std::min(i - 2, n - 2));
      centre(i) = face(i) + 0.5f * size(i);
    }
  }
};

}  // namespace hctest
