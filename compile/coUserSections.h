// User sections ([User Data], [Internal Sources] and the K-file's own statement sections):
// each statement copied into the compiled case by its declared type.
#pragma once

#include "compile/coCommon.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "ftools/atCalc.h"

namespace co {

// Writes every user section (statement sections whose keys must be declared), in directory
// order: the header, then one key line per statement by its declared type.
void coWriteUserSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoNames& n,
                         CoUserCode& u, const CoMainSet& m);
// Copies a statement of a user section into the compiled case by its declared type.
void coTypedStmtHandler(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir,
                        const CoNames& n, CoUserCode& u, const CoMainSet& m, const CoStmt& s);
void coPutUserReal(ft::CalcState& calc, CoDiag& d, const CoStmt& s);
void coPutUserInt(ft::CalcState& calc, CoDiag& d, const CoStmt& s);
void coPutUserLog(CoDiag& d, const CoStmt& s);
void coPutUserChar(ft::CalcState& calc, CoDiag& d, const CoStmt& s);

}  // namespace co
