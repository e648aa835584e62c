// The CV diffusion coefficients of the variable being solved on the structured grid, filled
// before the face conductances are formed: the isotropic GamG of flow-side and mixed variables,
// and GamSX, GamSY, GamSZ, the conductivities along each axis of structure variables (each only
// where its axis has more than one CV). stkCalcDiffCoef picks the routine by variable and
// phase; the velocity viscosity and the temperatures' coefficients belong to their modules
// (StkAsmCalls, core/stkAsm.h).
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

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
