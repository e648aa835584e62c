#include "casefile/kgeo.h"

#include "ftools/atFile.h"

namespace cf {

bool writeKgeoHead(os::Unit& u) {
  return ft::atwritechar(u, ft::atheader("KGO", true), true);
}

}  // namespace cf
