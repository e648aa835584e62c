/*
 * Reads the [Parall] statements into the caller's CoParall, writes the result as [PARALL] and asks
 * for the domain table when an unstructured grid has more than one sub-domain. Defaults go in
 * first, because the statement handler fills only the fields a statement names.
 */
#include "compile/copar.h"

#include "casefile/kid.h"
#include "compile/coKid.h"
#include "compile/coParall.h"
#include "compile/codata.h"

namespace co {

void coParallStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s, CoParall& p) {
  coReadKeys(k, calc, d, s,
             {{"TypeSplit", &p.typesplit},
              {"NoSubDomX", &p.nosubdomx},
              {"NoSubDomY", &p.nosubdomy},
              {"NoSubDomZ", &p.nosubdomz}});
}

void coReadParall(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoParall& p, int nproc,
                  bool unstructured) {
  p.nosubdomus = nproc;
  p.typesplit = 1;
  p.nosubdomx = p.nosubdomy = p.nosubdomz = 1;
  coForEachStmt(rd, d, calc, "Parall",
                [&](const CoStmt& s) { coParallStmt(rd.keys, calc, d, s, p); });
  // Any other split kind, such as 3, silently becomes 1 before the record is built.
  if (p.typesplit != 1 && p.typesplit != 2) p.typesplit = 1;
  const cf::KidParall r{p.typesplit, p.nosubdomx, p.nosubdomy, p.nosubdomz, p.nosubdomus};
  coPutBlock(d, {cf::kSectionParall, cf::recordItems<cf::KidParall>(cf::kParallFields, r)});
  if (unstructured && p.nosubdomus > 1) coSplitDomains(d, 1, p, {}, {});
}

}  // namespace co
