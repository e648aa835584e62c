// finmesh's STL output over the suite's one STL writer.
#include "utility/finmesh/finmesh.h"

namespace finmesh {

// The number form and the count setting go into stl.save before the open, so atOpenSaveSTL already
// receives them; isbin chooses binary or text.
bool fmOpenStl(FmStl& stl, const std::string& name, std::string_view title, bool isbin) {
  stl.save.numbers = ft::StlNumbers::G13_6;
  stl.save.countatclose = true;
  return ft::atOpenSaveSTL(stl.save, name, title, 0, isbin);
}

void fmAddFacet(FmStl& stl, const Point& p1, const Point& p2, const Point& p3) {
  ft::atAddTriSTL(stl.save, p1.data(), p2.data(), p3.data());
}

void fmAddQuad(FmStl& stl, const Point& p1, const Point& p2, const Point& p3, const Point& p4) {
  ft::atAddQuadSTL(stl.save, p1.data(), p2.data(), p3.data(), p4.data());
}

// Returns false for a file that is not open, and the short circuit then skips atCloseSaveSTL.
bool fmCloseStl(FmStl& stl) {
  return stl.save.unit.is_open() && ft::atCloseSaveSTL(stl.save);
}

}  // namespace finmesh
