// The CV diffusion coefficients of the variable being solved on the structured grid, filled
// before the face conductances are formed: the isotropic GamG of flow-side and mixed variables,
// and GamSX, GamSY, GamSZ, the conductivities along each axis of structure variables (each only
// where its axis has more than one CV). stkCalcDiffCoef picks the routine by variable and
// phase; the velocity viscosity and the temperatures' coefficients belong to their modules
// (core/equation/stkMom.h, core/equation/stkHeat.h).
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;
struct AcStkModelArrays;

// The views the diffusion coefficient of a flow scalar is formed from, built once per pass by
// stkGamKit. Arrays are over the held CVs (one position serves all of them).
struct StkGamKit {
  float* gam = nullptr;        // GamG
  const float* rho = nullptr;  // RhoG
  const float* nu = nullptr;   // NuG
  const float* nut = nullptr;  // NuTur (null when not allocated)
  // DDifG: the flow material's property NamDiffX (a diffusivity, or a Schmidt or Prandtl
  // number with TypeDiff 2).
  const float* ddif = nullptr;
};
// The kit of GamG of w over the density, viscosities and property of m.
StkGamKit stkGamKit(StkWorkArrays& w, AcStkModelArrays& m);
// The laminar coefficient at held position p: ρ·ν/Pr with TypeDiff 2, else ρ·D.
float stkGamLaminar(const StkGamKit& k, Idx p, std::int32_t TypeDiff);
// The coefficient at p with the turbulent part ρ·νt/σ added, σ the turbulent Schmidt number.
float stkGamTurbulent(const StkGamKit& k, Idx p, float sigma);

void stkCalcDiffCoef(HcContext& c);
// Flow scalars: GamG from the flow material's property NamDiffX (a diffusivity, or with
// TypeDiff 2 a Schmidt or Prandtl number), with the turbulent part when a turbulence model is
// on and the variable has LTurb.
void stkCalcGamScalar(HcContext& c);
// Structure variables: GamSX, GamSY, GamSZ from NamDiffX, NamDiffY, NamDiffZ of the structure
// material; a blank NamDiffY or NamDiffZ repeats the X conductivity.
void stkCalcGamAniso(HcContext& c, std::int32_t& iphi);
// Variables of both phases: GamG from NamDiffX of the flow material in flow CVs and of the
// structure material in structure CVs.
void stkCalcGamGS(HcContext& c, std::int32_t& iphi);

}  // namespace hc
