// Derived flow quantities of the unstructured grid that many modules share: the velocity of a
// cell at the current and the two previous time levels, the body-force and momentum-source parts
// of a cell, volume- and mass-weighted means over the flow cells, and the mean velocity and bulk
// enthalpy and temperature through a patch of inner faces (the cyclic section "CYCLE_BS_Z" of a
// periodic flow). The mixture helpers are uskCalcMixtureMolarMass and uskCalcMixtureProps
// (core/equation/acFlowProp.h).
//
// The means and patch values are collective in a parallel run: the two sums of each are added
// over the processes before the division, and the quotient is sum / (weight + 1e-20), so an
// empty region gives 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/acKernel.h"
#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

// ---- velocities (a component whose variable is absent is 0) ---------------------------------

void uskGetCellVelocity(const HcContext& c, UskVec3& v, std::int32_t cell);
// 0 in a steady run.
void uskGetCellVelocityOld(const HcContext& c, UskVec3& v, std::int32_t cell);
// 0 in a steady run and unless TemporalSheme is 2.
void uskGetCellVelocityOld2(const HcContext& c, UskVec3& v, std::int32_t cell);
// The velocity of the cell of position `at`, in single precision.
void uskCurCellVelocity4(const HcContext& c, const UskPos& at, float& u, float& v, float& w);

// ---- force and source parts of a cell (components of absent velocities 0) --------------------

// F⁻_d·u_d in double, without a check of the body-force model (its own routines only).
void uskGetForceMinusU8(const HcContext& c, std::array<double, 3>& f, std::int32_t cell);
void uskGetForceMinusU8b(const HcContext& c, std::array<double, 3>& f, std::int32_t cell);
// With the body-force model, else 0: F⁻_d in double; F⁻_d·u_d, F⁻_d and F⁺_d in single.
void uskGetForceMinus8(const HcContext& c, std::array<double, 3>& f, std::int32_t cell);
void uskGetForceMinusU4(const HcContext& c, UskVec3& f, std::int32_t cell);
void uskGetForceMinus4(const HcContext& c, UskVec3& f, std::int32_t cell);
void uskGetForcePlus4(const HcContext& c, UskVec3& f, std::int32_t cell);
// The momentum sinks clSourceMINUS_d in single precision.
void uskGetSourceMinus4(const HcContext& c, UskVec3& f, std::int32_t cell);

// ---- means over the own flow cells ----------------------------------------------------------

// Σ ½|u|²V / Σ V.
double uskCalcMeanKE(HcContext& c);
// Σ V·TG / Σ V (0 without TG); Σ ρV·HG / Σ ρV (0 without HG).
double uskCalcTVolume(HcContext& c);
double uskCalcHVolume(HcContext& c);

// ---- values on a patch of inner faces --------------------------------------------------------

// Over the faces of the patch whose POS cell is an own flow cell: the mean velocity Σ (m/ρ_P) /
// Σ A, the bulk enthalpy and temperature Σ m·φ(upwind) / Σ m (the upwind cell NEG for m > 0,
// else POS; 0 without HG, TG). A name that is no patch stops with Solver 49, the name and the
// routine; a patch of other faces than inner ones with Solver 528. Both give 0.
double uskCalcUM(HcContext& c, std::string_view name);
double uskCalcDevHBULK(HcContext& c, std::string_view name);
double uskCalcDevTBULK(HcContext& c, std::string_view name);

}  // namespace hc
