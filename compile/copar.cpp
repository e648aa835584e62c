#include "compile/copar.h"

#include "compile/codata.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coStages.h"

namespace co {

void coParallStmt(CoContext& c) {
  CoParall& p = c.parall;
  if (coReadInt(c, "TypeSplit", p.typesplit)) return;
  if (coReadInt(c, "NoSubDomX", p.nosubdomx)) return;
  if (coReadInt(c, "NoSubDomY", p.nosubdomy)) return;
  coReadInt(c, "NoSubDomZ", p.nosubdomz);
}

void coReadParall(CoContext& c) {
  CoParall& p = c.parall;
  p.nosubdomus = c.set.nproc;
  p.typesplit = 1;
  p.nosubdomx = p.nosubdomy = p.nosubdomz = 1;
  coForEachStmt(c, "Parall", coParallStmt);
  if (p.typesplit != 1 && p.typesplit != 2) p.typesplit = 1;
  coPutSection(c, "PARALL");
  coPutInt(c, "TYPESPLIT", 0, p.typesplit);
  coPutInt(c, "NOSUBDOMX", 0, p.nosubdomx);
  coPutInt(c, "NOSUBDOMY", 0, p.nosubdomy);
  coPutInt(c, "NOSUBDOMZ", 0, p.nosubdomz);
  coPutInt(c, "NOSUBDOMUS", 0, p.nosubdomus);
  const bool unstructured = c.mainset.typemesh == 3 || c.mainset.typemesh == 4;
  if (unstructured && p.nosubdomus > 1) coSplitDomains(c, 1);
}

}  // namespace co
