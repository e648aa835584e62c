// The case's own fields and values beside the PHI variables: [User Variables] and
// [User Scalars] (written as [USER VARIABLES] and [USER SCALARS]), [Vector Variables] (for the
// variables file) and [User Event] (the user routines the solver calls at fixed points of its
// run). The passes (coUserVarsPass, coReadUserEvents of coStages.h) are in couser.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/uservar.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxVectors = 64;

struct CoVectorVar {
  std::string name;  // 16
  std::int32_t comp[3] = {0, 0, 0};
};

// The user variables and scalars (their names also in CoNames::user and CoNames::userscal,
// same order) and the vector variables.
struct CoUserVars {
  std::vector<cf::UserVar> vars;
  std::vector<cf::UserScalar> scalars;
  std::vector<CoVectorVar> vectors;
};

// The solver's user events, numbered 1..10 in this order.
inline constexpr std::array<std::string_view, 10> kUserEvents = {
    "OnInput",   "OnInit",   "BeforeSweep", "AfterSweep", "BeforeTime",
    "AfterTime", "OnReport", "OnLESolver",  "OnStop",     "OnResume"};

// What the statements of the user sections read and change.
struct CoUserWork {
  ft::CalcState& calc;
  CoDiag& d;
  const CoSectionDir& dir;
  CoNames& names;
  CoUserCode& u;
  CoUserVars& uv;
};

// The user variables' names (the Used lists of [User Variables]); the table is emptied first.
void coReadUserVariables(CoReader& rd, CoUserWork& w);
// Their attributes (after the PHI variables, which their tables and FVE variables name), the
// completion of their event masks and [USER VARIABLES].
void coFinishUserVariables(CoReader& rd, CoUserWork& w, const CoMainSet& m);
// [User Scalars] and, when the case has user scalars, [USER SCALARS].
void coReadUserScalars(CoReader& rd, CoUserWork& w, const CoMainSet& m);
// [Vector Variables], then the automatic vector "G-Velocity" of the gas velocity components.
void coReadVectorVariables(CoReader& rd, CoUserWork& w);
// One statement of [User Event]: the call line that binds the event to its routine.
void coWriteUserEvents(const CoStmt& s, CoUserWork& w);

}  // namespace co
