// The STL reader of the GUIs: the triangles of a binary or text STL file, one facet at a time,
// read as the case compiler reads them (text keywords in any letter case, blanks, TABs and
// blank lines passed over), so a viewer shows what a case would get. The reader's state is the
// caller's: any number of files may be open at once.
#pragma once

#include <QString>

#include "ftools/AtSTL.h"
#include "gui/scene/aTypes.h"

namespace gui {

struct TStlReader {
  ft::AtSTLRead File;
  bool IsBinaryStl = false;
  int StlFacetsLeft = 0;
};

// The number of facets; 0 when the file is not a usable STL file (not one, a binary count that
// disagrees with the size, text whose lines are not seven a facet). Above 0 the file stays open.
int OpenStlFile(TStlReader& reader, const QString& fileName);
// The next facet's three vertices (x, y, z; w untouched); false when no facet is left or the
// facet cannot be read.
bool ReadStlFacet(TStlReader& reader, scene::TATriangle& facet);
void CloseStlFile(TStlReader& reader);

}  // namespace gui
