/*
 * Adapts the ftools STL reader to scene triangles: opening stores the facet count, each read
 * counts it down, and a failed read or a close sets it to zero, so later reads return false
 * without touching the file.
 */
#include "gui/common/kvStl.h"

#include <QFile>

namespace gui {

int OpenStlFile(TStlReader& reader, const QString& fileName) {
  const int n = ft::atOpenReadSTL(reader.File, QFile::encodeName(fileName).toStdString());
  reader.IsBinaryStl = reader.File.mode == ft::StlMode::Binary;
  reader.StlFacetsLeft = n;
  return n;
}

bool ReadStlFacet(TStlReader& reader, scene::TATriangle& facet) {
  if (reader.StlFacetsLeft <= 0) return false;
  --reader.StlFacetsLeft;
  ft::Vec3 p[3], normal;
  if (!ft::atReadSTLFacet(reader.File, p[0], p[1], p[2], normal)) {
    reader.StlFacetsLeft = 0;
    return false;
  }
  // Only the vertices are passed on; the normal read with them is dropped.
  for (int i = 0; i < 3; ++i) {
    facet.P[i].x = p[i][0];
    facet.P[i].y = p[i][1];
    facet.P[i].z = p[i][2];
  }
  return true;
}

void CloseStlFile(TStlReader& reader) {
  ft::atCloseReadSTL(reader.File);
  reader.StlFacetsLeft = 0;
}

}  // namespace gui
