/*
 * Turns volume-fraction values at the grid nodes into the liquid share of each face's area.
 * uskVOFVertToFace walks the face lists, and for each face the nodes are gathered into a closed
 * polygon and classed by side. Wholly wet or dry faces are settled at once; a cut face has its wet
 * polygon built and measured, then divided by the stored face area and clipped.
 */
#include "core/vof/uskVOFFrac.h"

#include <cmath>

#include "casefile/uskgeom.h"
#include "core/case/acScheme.h"
#include "core/grid/uskGeom.h"
#include "ftools/atVector.h"

namespace hc {

namespace {

// The most points a wet polygon collects: each of the (at most 6) edges gives a crossing and
// its end node.
constexpr int kWetPoints = 2 * kUskFaceNodeSlots;

}  // namespace

UskVOFFracKit uskVOFFracKit(const UskGrid& g, UskView<const float> nodeVOF) {
  return {&g, uskVOFSubDomLists(g), nodeVOF};
}

UskVOFFaceClass uskVOFFaceNodes(const UskVOFFracKit& k, const UskFaceNodes& nodes,
                                UskVOFFacePoly& poly) {
  int n = 0, dry = 0, wet = 0;
  for (const i32 node : nodes) {
    if (node == 0) break;
    poly.x[static_cast<std::size_t>(n)] = k.g->nodes(node);
    const float v = k.nodeVOF(node);
    poly.v[static_cast<std::size_t>(n)] = v;
    if (acVofSide(v) == -1) {
      ++dry;
    } else {
      ++wet;
    }
    ++n;
  }
  poly.n = n;
  // Repeating the first node at index n lets the edge loop in uskVOFWetArea read node e + 1
  // without wrapping; the arrays have one slot more than a face has nodes for this.
  poly.x[static_cast<std::size_t>(n)] = poly.x[0];
  poly.v[static_cast<std::size_t>(n)] = poly.v[0];
  // A face is whole on one side when all of its own nodes are (three to six of them).
  if (n > 0 && dry == n) return UskVOFFaceClass::Dry;
  if (n > 0 && wet == n) return UskVOFFaceClass::Wet;
  return UskVOFFaceClass::Cut;
}

float uskVOFWetArea(const UskVOFFacePoly& poly, bool cylindrical) {
  float pts[3 * kWetPoints];
  int m = 0;
  const auto put = [&](const UskVec3& p) {
    float* q = pts + 3 * m++;
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
  };
  for (int e = 0; e < poly.n; ++e) {
    const std::size_t a = static_cast<std::size_t>(e), b = a + 1;
    const std::int32_t sa = acVofSide(poly.v[a]), sb = acVofSide(poly.v[b]);
    // The product is -1 just for strictly opposite sides, so dv is never zero here. With values
    // 0.2 and 0.8, up is 0.3 and dv 0.6, which puts the crossing halfway. A node of side 0 makes
    // no crossing; it enters as a wet point itself.
    if (sa * sb == -1) {
      const float up = 0.5f - poly.v[a], dv = poly.v[b] - poly.v[a];
      const UskVec3& xa = poly.x[a];
      const UskVec3& xb = poly.x[b];
      UskVec3 p;
      for (std::size_t d = 0; d < 3; ++d) p[d] = xa[d] + (xb[d] - xa[d]) * up / dv;
      put(p);
    }
    // Adding the end node alone puts each wet node in once over the closed loop, after any
    // crossing on its edge, which keeps the points in order.
    if (sb >= 0) put(poly.x[b]);
  }
  if (cylindrical) return cf::uskCylPolygonArea(pts, m);
  float normal[3];
  return ft::areapolygon(pts, m, normal);
}

float uskVOFFaceFraction(const UskVOFFracKit& k, i32 face, bool boundary) {
  const UskGrid& g = *k.g;
  UskFaceNodes nodes;
  float area;
  if (boundary) {
    uskGetFaceBSNodes(g, k.parallel, face, nodes);
    area = g.facebs(face).Area;
  } else {
    uskGetFaceXYZNodes(g, k.parallel, face, nodes);
    area = g.facexyz(face).Area;
  }
  UskVOFFacePoly poly;
  switch (uskVOFFaceNodes(k, nodes, poly)) {
    case UskVOFFaceClass::Wet:
      return 1.0f;
    case UskVOFFaceClass::Dry:
      return 0.0f;
    case UskVOFFaceClass::Cut:
      break;
  }
  const float f = uskVOFWetArea(poly, g.cylindrical()) / area;
  // NaN needs its own test because it fails both comparisons and would otherwise be returned as it
  // is.
  if (std::isnan(f) || f > 1.0f) return 1.0f;
  return f < 0.0f ? 0.0f : f;
}

void uskVOFVertToFace(const UskVOFFracKit& k, const UskVOFFaceLists& lists,
                      UskView<float> fcFracVOF, i32 fracCount, UskView<double> FBV) {
  // Faces in neither list keep this zero.
  for (i32 f = 1; f <= fracCount; ++f) fcFracVOF(f) = 0.0f;
  for (const UskListView* l : {&lists.inner, &lists.contact})
    for (i32 i = 1; i <= l->size(); ++i) {
      const i32 f = l->at(i);
      fcFracVOF(f) = uskVOFFaceFraction(k, f, false);
    }
  const UskGrid& g = *k.g;
  for (i32 f = 1; f <= lists.IFBS_L; ++f)
    if (g.usmatf(g.facebs(f).Cell) != 0) FBV(f) = uskVOFFaceFraction(k, f, true);
}

}  // namespace hc
