// [PHI Variables]: the table of the solved and stored fields, the presets of the standard
// names, the compiled-case section [PHI VARIABLES] and the variables file <prefix>.kphi.
//
// The record and the layout of the variables file are casefile/phivar.h's and casefile/kphi.h's.
#pragma once

#include <string>
#include <vector>

#include "casefile/phivar.h"
#include "compile/coCommon.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "compile/couser.h"
#include "ftools/atCalc.h"

namespace co {

// The PHI variable table, in the order of declaration (names also in CoNames::phi).
struct CoPHITable {
  std::vector<cf::PHIVar> vars;
};

// Reads [PHI Variables] in two passes, applies the presets of the standard names, completes
// the table and writes [PHI VARIABLES]. The grid kind and cell counts must be known.
void coReadPHI(CoReader& rd, ft::CalcState& calc, CoDiag& d, CoPHITable& phi, CoNames& n,
               CoUserCode& u, const CoMainSet& m, const CoSolverSet& sv, const CoGridCounts& g);
// The statement handlers of the two passes.
void coPHIUsedStmt(CoDiag& d, const CoStmt& s, const CoSolverSet& sv, CoPHITable& phi, CoNames& n);
void coPHIStmt(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoStmt& s,
               CoPHITable& phi, const CoNames& n, CoUserCode& u);
// Writes the variables file <prefix>.kphi.
void coWritePHIFile(CoDiag& d, const std::string& prefix, const CoPHITable& phi, const CoNames& n,
                    const CoUserVars& uv);

}  // namespace co
