// The user-formula model: the formulas of a case (MyForm variants) joined to the solver through
// the calculator (ftools/atByteCode.h) whose state the context holds (c.form).
//
// - acCompileMyForm sets the calculator up for the grid kind, right after [Main] is read: the
//   built-in functions and the solver functions of the grid kind (IsCalcStructGrid).
// - acBindMyFormNames, once the grid, the fields, the property and coefficient arrays and the
//   linear solvers exist (before the initial state), binds the names a formula may read to
//   that storage by reference (nothing is copied: a formula sees what the storage holds when it
//   runs; none of the arrays is reallocated afterwards) and loads every formula of the case.
// - The evaluation at a CV or cell is acRunMyForm (core/case/acCore.h), which the variants'
//   evaluation calls.
//
// The model joins the run as AcMyFormModel, registered by registerUserModels under the name
// kMyFormModel; a program without it refuses a case with a formula (message 420).
#pragma once

#include "core/case/acModelsState.h"

namespace hc {

struct HcContext;

// Sets the calculator up for the grid kind (IsCalcStructGrid, bcinit); a status other than 0 is
// message 47 + " MyForm" with the calculator's text. The collective check follows in any case.
void acCompileMyForm(HcContext& c);

// Binds the names, in groups, after bcclearvars:
//   1 the fixed scalars P0, T0, Time, dTime, DEV_DPDZ, DEV_FLOWRATE, DEV_DTDZ, DEV_TBULK,
//     DEV_TWALL, DEV_QWALL, DEV_TVOL, RETAU_MID;
//   2 the PHI variables (usF8 or F8, with their PHI numbers);
//   3 the user variables (usF4 or F4);
//   4 the user scalars (their values);
//   5 the property fields RhoG, NuG, Pore, LamdaG; NuTur, GFUN, RETN, LDIS when allocated; on
//     the unstructured grid with NoL2Model > 0 AlfaL2, TL2 and AlfaL2_X/Y/Z of the directions
//     of more than one column; CPG, HG, TG when allocated;
//   6 on the structured grid XP, YP, ZP, XFACE, YFACE, ZFACE, Volume, AreaW, AreaS, AreaL;
//   7 the coefficients APG, APS, RpG, RpS, FCOR, Coef12G, Coef12S, GamG and, per direction of
//     more than one CV (column), its neighbour coefficients (structured), GamS (with structure
//     materials) and MFlow (with flow materials, structured).
// A PHI variable, a user variable or a user scalar whose name is bound already stops the
// binding, and so does the last name of groups 5-7 (an earlier one keeps its first binding), or
// a 513th name: message 47 + " MyForm" with the calculator's text, naming the name. Then the
// sub-domain origins (bcsetorigin) and the formulas, in the order NuTVar, MassRateZ, PhiInit and
// SigmaTur per variable, UserValue, UserScalarForm (scalar context), Boundary.Coef/Value,
// Source.Coef/Value, Property: the first that does not load stops the run (acLoadFormulaVariant).
void acBindMyFormNames(HcContext& c);

// The model: acCompileMyForm at the start, acBindMyFormNames before the initial state.
class AcMyFormModel final : public AcNamedModel, public AcRunEvents {
 public:
  AcMyFormModel();
  void start(HcContext& c) override;
  void beforeInit(HcContext& c) override;
};

}  // namespace hc
