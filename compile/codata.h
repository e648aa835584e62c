// The statement iteration over a section (macro-sub blocks, then the K-file) and the name
// tables several stages share.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

// A statement handler: reads the statement it is given through the typed readers.
using CoStmtHandler = std::function<void(const CoStmt&)>;

// Runs the handler over every statement of the section: the blocks of the selected macro-sub
// files first, then the K-file's own statements. Declaration lines are taken by
// coDeclareKeys and never reach the handler. The key checking of the section holds while the
// handler runs.
void coForEachStmt(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view section,
                   const CoStmtHandler& handler);

// ---- shared name tables ---------------------------------------------------------------------

inline constexpr int kMaxMaterials = 64;
inline constexpr int kMaxFSModels = 64;

struct CoFSModel {
  std::string name;  // 16
  int defined = 0;
};

struct CoNames {
  std::vector<std::string> phi;       // PHI variables (16)
  std::vector<std::string> user;      // user variables (16)
  std::vector<std::string> userscal;  // user scalars (16)
  std::vector<CoFSModel> fsmodel;     // porous models
  std::vector<std::string> smat;      // structure materials (16)
  std::vector<std::string> fmat;      // flow materials (16)
};

// The 1-based number of the name in the table (compared by the name rules of os), or 0.
int coFindName(std::span<const std::string> table, std::string_view name, ft::OsRule os);
// Lookups of the shared name tables: 1-based number or 0.
int coFindPHI(const CoNames& n, std::string_view name, ft::OsRule os);
int coFindUserVar(const CoNames& n, std::string_view name, ft::OsRule os);
int coFindUserScalar(const CoNames& n, std::string_view name, ft::OsRule os);
int coFindFSModel(const CoNames& n, std::string_view name, ft::OsRule os);
// Find-or-append operations: the 1-based number.
int coAddFSModel(CoNames& n, CoDiag& d, std::string_view name, int defined);
int coAddStructMat(CoNames& n, ft::CalcState& calc, CoDiag& d, std::string_view name);
int coAddFlowMat(CoNames& n, ft::CalcState& calc, CoDiag& d, std::string_view name);

}  // namespace co
