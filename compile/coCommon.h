// [Main], [Solver] and [Control]: the case-wide settings, their checks, the case summary of
// the listing and the compiled-case sections [SOLVER] and [CONTROL].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compile/coGrid.h"
#include "compile/coMacro.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/cousdata.h"
#include "ftools/atCalc.h"

namespace co {

// Statement handlers of the three sections: the first key that matches stores the value;
// a statement of no key is passed over.
void coMainStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s, CoMainSet& m);
void coSolverStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                  CoSolverSet& sv);
void coControlStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                   CoControlSet& ct);

// Reads [Main], [Solver] and [Control] (settings reset to their defaults first) and checks
// the required keys of [Main].
void coReadMainSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMainSet& m, CoSolverSet& sv,
                        CoControlSet& ct);
// The case summary in the listing: the main settings and the K-file's macro variables.
void coPrintMainSummary(CoDiag& d, const CoMainSet& m, const ft::CalcState& calc,
                        const CoMacros& macros);
// Locates the pressure reference cell and the monitor cell (on the structured grid g, or on
// the unstructured grid ug over its base grid ub), then writes [SOLVER] and [CONTROL]. With the
// periodic inlet generator (IsPIG) the grid stage has placed the reference point and its cell.
void coWriteSolver(CoDiag& d, const CoMainSet& m, const CostGrid& g, const CousGrid& ug,
                   const CousBaseGrid& ub, bool IsPIG, CoSolverSet& sv, CoControlSet& ct);

// The path with its last component lower-cased (the folders keep their letter case).
std::string coLowerLastComponent(std::string_view path, ft::OsRule os);

}  // namespace co
