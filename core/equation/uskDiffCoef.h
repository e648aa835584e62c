// The cell diffusion coefficients of the variable being solved on the unstructured grid, filled
// before the face conductances are formed: the isotropic clGamG of flow-side and mixed
// variables, and clGamSX, clGamSY, clGamSZ, the conductivities along each axis of structure
// variables. uskCalcDiffCoef picks the routine by variable and phase. The per-cell rules are
// the ones the structured grid uses (core/equation/stkHeat.h), over the local cells.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/acFieldsState.h"

namespace hc {

struct AcUskModelArrays;
struct HcContext;

// The coefficient arrays the routines fill (work arrays over IpCVF..IpCVL), and the isotropy
// switch of the pass.
struct UskDiffCoef {
  cf::Array<float, 2>* clGamG = nullptr;
  // clGamSX, clGamSY, clGamSZ; an axis of one finest column views another axis's array.
  std::array<cf::Array<float, 2>*, 3> clGamS{};
  // The contact resistance of each inner face (null when the case has none).
  cf::Array<float, 2>* fcContRes = nullptr;
  // Set at the start of every pass; cleared when a structure variable has a distinct Y or Z
  // conductivity name: the isotropic conductances are then not formed.
  bool IsIsoDiff = true;
};

// The dispatcher of the current variable (c.solve).
void uskCalcDiffCoef(HcContext& c, UskDiffCoef& g);

// Velocity components: Γ = ρν, with ρνt/σ under a turbulence model and LTurb.
void uskCalcGamVel(HcContext& c, UskDiffCoef& g);
// TG: Γ = LamdaG, with the turbulent part ρνt/σ·cp (clWork3D = cp) and the wall treatment.
void uskCalcGamTG(HcContext& c, UskDiffCoef& g);
// TS: the structure conductivities, then the contact resistance of every face.
void uskCalcGamTS(HcContext& c, UskDiffCoef& g);
// Flow scalars: from the flow material's property NamDiffX (a diffusivity, or with TypeDiff 2
// a Schmidt or Prandtl number; "#turb" with TypeDiff 2 a unit Schmidt number).
void uskCalcGamScalar(HcContext& c, UskDiffCoef& g);
// Structure variables: clGamSX, clGamSY, clGamSZ from NamDiffX, NamDiffY, NamDiffZ.
void uskCalcGamAniso(HcContext& c, UskDiffCoef& g, std::int32_t& iphi);
// Variables of both phases: clGamG from NamDiffX of the flow, then of the structure materials.
void uskCalcGamGS(HcContext& c, UskDiffCoef& g, std::int32_t& iphi);

// The per-cell routine of the TG conductivity: LamdaG of cell `cell`.
float uskCellGamTG(const AcUskModelArrays& m, std::int32_t cell);

}  // namespace hc
