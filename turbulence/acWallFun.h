// The near-wall catalogue: the wall-function and two-layer routines a TKEFun name binds, each of
// the model-procedure form (uskCallModelProc: a request kind, an integer and two reals in the
// exchange block c.usrc.call, two single-precision results out), and the accessors of the
// current cell they read on either grid kind.
//
// Request kinds: 1 start-up, 2 listing, 3 wall friction of the current record (out1 REU, out2
// CF), 4 its Stanton number (i the variable, r1 Pr, r2 Prt; out2 St), 5 and 6 k and epsilon of
// the wall cell (out1 a coefficient, above 5e19 a fixed value, out2 the value), 7 the two-layer
// length and viscosity, 8 the two-layer dissipation (out2, out1 untouched), 9 the hybrid switch
// of the current record.
//
// The current cell is c.usrc.call.cell (unstructured) or c.usrc.call.cv (structured); the
// current record is IWallRec of the framework's state, which acTurbCallTKEFun hands over in
// c.usrc.call.model.
#pragma once

#include <cstdint>

#include "turbulence/acTurbState.h"

namespace hc {

struct HcContext;

// The model procedure with the framework's state current: sets c.usrc.call.model to s and calls
// routine (none: both results 0).
void acTurbCallTKEFun(HcContext& c, AcTurbState& s, TKEFunProc routine, std::int32_t code,
                      std::int32_t i, double r1, double r2, double& out1, double& out2);

// The routine of a TKEFun name among the built ones ("trwDBS", "trwLAUND", "tr2LREY", "tr2LQEL",
// "tr2LWOLF", "tr2LEXP", "trHYBRID"; trimmed, any letter case); null for another name.
TKEFunProc acWallFunByName(std::string_view name);

// ---- the entries -------------------------------------------------------------------------------

void acWallFunSpalding(HcContext& c);         // "trwDBS": the equilibrium wall function
void acWallFunLaunder(HcContext& c);          // "trwLAUND": Launder and Spalding's
void acTwoLayerNorrisReynolds(HcContext& c);  // "tr2LREY"
void acTwoLayerQelHassid(HcContext& c);       // "tr2LQEL"
void acTwoLayerWolfStain(HcContext& c);       // "tr2LWOLF"
void acTwoLayerDiaz(HcContext& c);            // "tr2LEXP"
void acHybridReynoldsLaunder(HcContext& c);   // "trHYBRID"

// ---- the current cell --------------------------------------------------------------------------

float acCurCellLDIS(HcContext& c);
// RETN of the current cell (the array a model registers under that name; 0 without it).
float acCurCellRETN(HcContext& c);
void acCurCellVelocity(HcContext& c, float& u, float& v, float& w);
// CpG; with the species model the sum of the species' heat capacities times their mass
// fractions, rounded to single precision after each addition (0 without species).
float acCurCellHeatCapacity(HcContext& c);
float acCurCellConductivity(HcContext& c);
float acCurCellDensity(HcContext& c);
float acCurCellVisc(HcContext& c);
double acCurCellPhi(HcContext& c, std::int32_t n);

// Makes a cell or a CV current (the other one cleared).
void acSetCurCell(HcContext& c, std::int32_t cell);
void acSetCurCV(HcContext& c, const CvPos& cv);
// Makes wall record r (1-based, IWallRec) and its cell or CV current; acClearCurRecord clears
// the current cell after a pass over the records.
void acSetCurRecord(HcContext& c, AcTurbState& s, std::int32_t r);
void acClearCurRecord(HcContext& c);

}  // namespace hc
