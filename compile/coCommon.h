// [Main], [Solver] and [Control]: the case-wide settings, their checks, the case summary of
// the listing and the compiled-case sections [SOLVER] and [CONTROL].
#pragma once

#include "compile/coContext.h"

namespace co {

// Statement handlers of the three sections: the first key that matches stores the value;
// a statement of no key is passed over.
void coMainStmt(CoContext& c);
void coSolverStmt(CoContext& c);
void coControlStmt(CoContext& c);

// The path with its last component lower-cased (the folders keep their letter case).
std::string coLowerLastComponent(std::string_view path, ft::OsRule os);

}  // namespace co
