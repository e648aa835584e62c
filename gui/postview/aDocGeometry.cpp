// The geometry-objects file <case>.kgeo into the document's objects (the scene's GeoObjects):
// points, quadrilaterals, triangles and extruded contours of the case's patches. The table
// grows with the file; a record whose counts the rest of the file cannot hold is refused
// before anything is sized by them.
#include <algorithm>
#include <new>

#include "casefile/kgeo.h"
#include "casefile/typedopen.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

// The memory box's place of a record kind.
const char* memoryTag(std::int32_t kind) {
  return kind == cf::kKgeoTriangles ? "{CompilePatch-2}"
         : kind == cf::kKgeoContour ? "{CompilePatch-3}"
                                    : "{CompilePatch-1}";
}

scene::TAPoint4 pointAt(const std::vector<float>& v, std::size_t at) {
  return {v[at], v[at + 1], v[at + 2], 0};
}

// Record r as an object of the scene.
scene::TSceneGeoObject objectOf(const cf::KgeoRecord& r) {
  scene::TSceneGeoObject g;
  g.Name = CaseText(r.name).toStdString();
  g.Kind = r.kind;
  g.TypeCode = r.TypeCode;
  const std::vector<float>& v = r.reals;
  switch (r.kind) {
    case cf::kKgeoPoint:
      g.Point = pointAt(v, 0);
      break;
    case cf::kKgeoQuads:
      g.Quads.resize(std::size_t(r.N2));
      for (std::size_t q = 0; q < g.Quads.size(); ++q)
        for (std::size_t c = 0; c < 4; ++c) g.Quads[q].P[c] = pointAt(v, 12 * q + 3 * c);
      break;
    case cf::kKgeoTriangles:
      g.Tris.resize(std::size_t(r.N2));
      for (std::size_t t = 0; t < g.Tris.size(); ++t)
        for (std::size_t c = 0; c < 3; ++c) g.Tris[t].P[c] = pointAt(v, 9 * t + 3 * c);
      break;
    default:  // a contour
      g.ContourAxis = r.axis;
      g.ContourFrom = v[0];
      g.ContourTo = v[1];
      g.ContourA.resize(std::size_t(r.N1));
      g.ContourB.resize(std::size_t(r.N1));
      for (std::size_t p = 0; p < g.ContourA.size(); ++p) {
        g.ContourA[p] = v[2 + 2 * p];
        g.ContourB[p] = v[3 + 2 * p];
      }
  }
  return g;
}

}  // namespace

bool TADoc::ReadGeometry(os::Unit& u) {
  ObjectCount = 0;
  GeoObjects.clear();
  MaxContourPoints = 0;
  if (!cf::readKgeoHead(u)) return false;
  cf::KgeoRecord r;
  try {
    while (cf::bytesLeft(u) != 0) {
      if (!cf::readKgeoRecord(u, r)) {
        GeoObjects.clear();
        return false;
      }
      GeoObjects.push_back(objectOf(r));
      if (r.kind == cf::kKgeoContour) MaxContourPoints = std::max(MaxContourPoints, r.N1);
    }
  } catch (const std::bad_alloc&) {
    GeoObjects.clear();
    GeoObjects.shrink_to_fit();
    DocError(QStringLiteral("Мало памяти\n") + QString::fromLatin1(memoryTag(r.kind)));
    return false;
  }
  ObjectCount = std::int32_t(GeoObjects.size());
  return true;
}

}  // namespace fieldscope
