// Patches of the unstructured grid's tests, made by hand as the patch reader stores them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "compile/coGEO.h"
#include "compile/coGEOInput.h"
#include "compile/tests/stlbox.h"
#include "ftools/tests/kvtest.h"

namespace cbtest {

// A patch with its box from (x0, y0, z0) with the sizes and its direction; a Flow patch of flow
// material 1.
inline co::CoPatch uspatch(const std::string& name, co::CoPatchType type, co::CoPatchShape shape,
                           float x0, float y0, float z0, float dx, float dy, float dz,
                           int axis = 0) {
  co::CoPatch r;
  r.Name = name;
  r.Type = type;
  r.Shape = shape;
  r.Axis = axis;
  r.MatF = type == co::CoPatchType::Flow ? 1 : 0;
  co::coSetPatchBox(r, x0, dx, y0, dy, z0, dz);
  return r;
}

// A 3DBody patch (Flow unless given) of the triangles, written as an STL file in the folder and
// read back, fitted into their own bounding box.
inline co::CoPatch surfacepatch(const kvtest::TempDir& dir, const std::vector<Facet>& tri,
                                co::CoPatchType type = co::CoPatchType::Flow) {
  writestl(dir.root() + "body.stl", tri);
  ft::Vec3 lo = tri[0][0], hi = lo;
  for (const Facet& f : tri)
    for (const ft::Vec3& p : f)
      for (std::size_t k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
  co::CoPatch p = uspatch("body", type, co::CoPatchShape::Body3D, lo[0], lo[1], lo[2],
                          hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  EXPECT_EQ(co::coReadSTL(dir.root() + "body.stl", p.Triangles).msg, 0);
  co::coFitSurface(p.Triangles, {lo, {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}, false},
                   p.Volume, p.Area);
  p.NoElement = static_cast<std::int32_t>(p.Triangles.size());
  return p;
}

}  // namespace cbtest
