// The face-balanced body forces on the minigrid box: a flow with the three velocity components
// and the body-force arrays, the box's boundary normals turned into their cells as casebuild
// writes them (the box's own point out of the box), and the forces of a cell set by functions
// of its centre.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/equation/uskBodyForce.h"
#include "core/testing/uskeqbox.h"

namespace uskbody {

using hc::i32;
using V3 = std::array<double, 3>;
using Field = std::function<V3(const hc::UskVec3&)>;

// A flat box of cx × cy coarse cells of size 2h, the lowest quarter refined to cells h × h.
inline hc::MgUnstructSpec flat(i32 cx, i32 cy, float h = 1.0f, bool refine = true) {
  hc::MgUnstructSpec sp;
  sp.coarse = {cx, cy, 1};
  sp.flat = true;
  sp.refine = refine;
  const float f = refine ? 2.0f : 1.0f;
  sp.extent = {f * h * static_cast<float>(cx), f * h * static_cast<float>(cy), h};
  return sp;
}

struct Box : uskeq::Box {
  explicit Box(const hc::MgUnstructSpec& sp, const hc::NtRun* run = nullptr)
      : uskeq::Box(sp, {"UGX", "UGY", "UGZ"}, run) {
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    c.cas.PhiIdx.IUGZ = 3;
    for (i32 i = 1; i <= 3; ++i) phi(i).Phase = 4;
    flow(1.0f, 1.0f);
    hc::uskFreeWorkArrays(w, c.ules);
    w.need.ModelRHIE_CHOW = true;
    hc::uskInitWorkArrays(c, c.uskr, w, c.ules);
    c.ubody.ModelRHIE_CHOW = true;
    hc::UskGrid& g = c.ugrid.grid;
    for (i32 b = 1; b <= g.IFBS_L; ++b)
      for (float& n : g.facebs(b).Normal) n = -n;
  }

  // F⁺, F⁻ and u of every local cell (own and halo) from their centres.
  void set(const Field& plus, const Field& minus, const Field& u) {
    const hc::UskGrid& g = grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x = g.cells(k).Centre;
      const V3 p = plus(x), m = minus(x), v = u(x);
      for (std::size_t d = 0; d < 3; ++d) {
        w.clForcePLUS[d](k, 1) = p[d];
        w.clForceMINUS[d](k, 1) = m[d];
        c.fields.usF8(k, static_cast<i32>(d + 1)) = v[d];
      }
    }
  }
  V3 plus(i32 k) const {
    return {w.clForcePLUS[0](k, 1), w.clForcePLUS[1](k, 1), w.clForcePLUS[2](k, 1)};
  }
  V3 minus(i32 k) const {
    return {w.clForceMINUS[0](k, 1), w.clForceMINUS[1](k, 1), w.clForceMINUS[2](k, 1)};
  }
};

inline Field constant(V3 v) {
  return [v](const hc::UskVec3&) { return v; };
}

}  // namespace uskbody
