// The structured block of the benchmarks: 100^3 calculated CVs of width 0.01 between boundary
// CVs, all flow except CV (50, 50, 50), with its geometry and flag words, in a serial context.
#pragma once

#include "core/base/acContext.h"
#include "core/grid/stkGrid.h"

namespace stkbench {

constexpr std::int32_t kN = 102;  // 100 calculated CVs and two boundary CVs per direction

struct Block {
  hc::HcContext c;
  hc::StkGridState s;
  Block() {
    cf::KidMain& m = c.cas.Main;
    m.NX = m.NY = m.NZ = kN;
    m.NoFMat = 1;
    hc::stkSetSerialRanges(c);
    hc::stkAllocGrid(c, s);
    for (cf::Array1<float>* a : {&s.g.dx, &s.g.dy, &s.g.dz})
      for (float& v : a->span()) v = 0.01f;
    for (cf::Array1<float>* a : {&s.g.x, &s.g.y, &s.g.z})
      for (std::int32_t i = 1; i <= kN; ++i) (*a)(i) = 0.01f * static_cast<float>(i);
    for (auto& v : s.g.MatF.span()) v = 1;
    s.g.MatF(50, 50, 50) = 0;
    hc::stkCalcGeometry(s, c.cas.Patches);
  }
  // An array over the held CVs.
  template <class T>
  static cf::Array3<T> array() {
    return cf::Array3<T>({1, 1, 1}, {kN, kN, kN});
  }
};

}  // namespace stkbench
