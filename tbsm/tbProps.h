// The library of the tube-bundle, condensation and particle models: friction factors and Nusselt
// numbers of tube flow, the saturation line of water, fits of saturated water and steam, and the
// properties of superheated steam, air and hydrogen as ideal gases.
//
// Every function is pure and single precision but the two saturation equations, which compute
// in double. Nothing fails: an argument outside a fit's ranges gives its fixed values. A fit's
// range holds its lower bound and not its upper one, but the top range holds the top; above the
// top a fit gives its high value, below its lowest bound (or for NaN) its low value.
#pragma once

#include <span>
#include <string_view>

#include "core/case/acModelsState.h"

namespace hc {

// ---- tube flow ---------------------------------------------------------------------------------

// Darcy's friction factor: 64 up to Re 1, 64/Re up to 2000, the turbulent one from 4000, a
// straight line between.
float tbFrictionTube(float Re);
// 1/(1.82 log10(Re) - 1.64)^2.
float tbFrictionTurb(float Re);
// 4 up to Re 2000, C Re^0.8 Pr^0.4 from 3800, a straight line between.
float tbNuTube(float Re, float Pr, float C);
// From the friction factor of the actual Re: 4 up to 2000, turbulent from 3800 (4000).
float tbNuFriction(float Re, float Pr);
float tbNuFriction4000(float Re, float Pr);

// ---- saturated water and steam (t in degrees Celsius, pressures in Pa) ------------------------

float wsTsat(float P);  // the saturation temperature of IAPWS-IF97, °C
float wsPsat(float t);  // the saturation pressure of IAPWS-IF97, Pa
float wsLiqEnthalpy(float t);
float wsLatentHeat(float t);
float wsLiqDensity(float t);
float wsLiqViscosity(float t);  // dynamic, Pa s
float wsLiqConductivity(float t);
float wsLiqCp(float t);
float wsVapDensity(float t);
float wsVapViscosity(float t);  // dynamic, Pa s
float wsVapConductivity(float t);
float wsVapCp(float t);
float wsSurfTension(float t);
// 1 below 120 °C, 144 above 373 °C, between them Cp·mu/lambda of the steam fits.
float wsVapPrandtl(float t);
float wsLiqEnthalpyAtP(float P);
float wsTempFromLiqEnthalpy(float h);
// 0 below 610.8 Pa, 370 above 2.1053e7 Pa, a cubic in bar from 1 to 3.61 bar, wsTsat elsewhere.
float wsTsatFit(float P);
// Piecewise-linear in ascending xs; the end values beyond the ends.
float wsTableInterp(std::span<const float> xs, std::span<const float> ys, float x);
float wsLiqKinViscTable(float t);    // m²/s, 10 to 90 °C
float wsLiqExpansionTable(float t);  // 1/K, 10 to 90 °C
float wsLiqPrandtlTable(float t);    // 10 to 70 °C

// ---- ideal gases -------------------------------------------------------------------------------

// The state the gas functions read: the absolute temperature is gasT0 + gasT, the pressure gasP.
struct TbGasState {
  float gasT0 = 0, gasP = 0, gasT = 0;
};

// Superheated steam and air: density, kinematic viscosity, conductivity, specific heat,
// expansion coefficient and enthalpy.
void steamGasDensity(const TbGasState& g, float& out);
void steamGasViscosity(const TbGasState& g, float& out);
void steamGasConductivity(const TbGasState& g, float& out);
void steamGasCp(const TbGasState& g, float& out);
void steamGasExpansion(const TbGasState& g, float& out);
void steamGasEnthalpy(const TbGasState& g, float& out);
void airDensity(const TbGasState& g, float& out);
void airViscosity(const TbGasState& g, float& out);
void airConductivity(const TbGasState& g, float& out);
void airCp(const TbGasState& g, float& out);
void airExpansion(const TbGasState& g, float& out);
void airEnthalpy(const TbGasState& g, float& out);
// Hydrogen: density, kinematic viscosity, conductivity, expansion coefficient.
void prp_H2_DENS(const TbGasState& g, float& out);
void prp_H2_VISC(const TbGasState& g, float& out);
void prp_H2_COND(const TbGasState& g, float& out);
void prp_H2_BETAT(const TbGasState& g, float& out);

// The property routine of a hydrogen function's name (trimmed, any letter case): its state from
// the property fill's arguments (T0, P0 and the point's T) of the context the caller hands over;
// false, fn untouched, for another name.
bool prpBindH2(std::string_view name, VariantFn& fn);

}  // namespace hc
