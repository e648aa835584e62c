// [Parall]: the domain split of a parallel run, read from the K-file and written as [PARALL].
#pragma once

#include <vector>

#include "casefile/cord.h"
#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

struct CoParall {
  int typesplit = 1;
  int nosubdomx = 1, nosubdomy = 1, nosubdomz = 1;
  int nosubdomus = 1;
  // the sub-domains of an unstructured grid (more than one)
  std::vector<cf::SubDomRec> SubDomInfo;
};

// Reads [Parall] (macro-sub blocks, then the K-file) and writes [PARALL] to the compiled case;
// the number of unstructured sub-domains is the -p: count of the command line, and their table
// is made for an unstructured grid.
void coReadParall(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoParall& p, int nproc,
                  bool unstructured);
// The statement handler of [Parall].
void coParallStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s, CoParall& p);

}  // namespace co
