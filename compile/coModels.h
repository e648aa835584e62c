// The model sections: [Porous Models], which completes the porous models that the porous
// patches named and becomes [POROUS MODELS], and [Turbulence], which becomes [TURBULENCE].
// Both may name user routines, which go to the lists of the user-code generator. The stages
// (coWritePorous, coWriteTurbulence of coStages.h) are in coModels.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "casefile/models.h"
#include "compile/coGEO.h"
#include "compile/coKeys.h"
#include "compile/coMainSet.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "ftools/atCalc.h"

namespace co {

// At most this many generated call lines when a porous interface or TKEFun adds one.
inline constexpr int kMaxModelCallLines = 254;

// The porous models in the order of the porous model table (CoNames::fsmodel), with whether
// each got its InterFace statement.
struct CoPorous {
  std::vector<cf::PorousModel> models;
  std::vector<bool> interface;
};

// What a statement of [Porous Models] reads and changes.
struct CoPorousWork {
  CoDiag& d;
  ft::CalcState& calc;
  const CoSectionDir& dir;
  const CoNames& names;
  CoUserCode& u;
  CoPorous& p;
  std::int32_t& nofsparam;  // parameters written so far
};

// The porous stage: "[POROUS MODELS]"; with porous models their statements (the parameter
// lines), the checks of InterFace and L2Model, then the model lines. The defining patches'
// boxes give the rotation fields; nol2model counts the defined models.
void coPorousStage(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoNames& names,
                   std::span<const CoPorousBox> boxes, CoUserCode& u, CoPorous& p,
                   std::int32_t& nofsparam, std::int32_t& nol2model);
// One statement of [Porous Models]: MassMode, L2Model, Param or InterFace by the leading
// characters of its name; any other is passed over.
void coPorousStmt(const CoStmt& s, CoPorousWork& w);

// What a statement of [Turbulence] reads and changes.
struct CoTurbulenceWork {
  const CoKeys& keys;
  ft::CalcState& calc;
  CoDiag& d;
  const CoSectionDir& dir;
  const CoNames& names;
  CoUserCode& u;
  const CoMainSet& m;
};

// One statement of [Turbulence]: TKEFun, SigmaTur or a key declared with its type.
void coTurbulenceStmt(const CoStmt& s, CoTurbulenceWork& w);

}  // namespace co
