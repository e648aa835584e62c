// Thermodiffusion and barodiffusion of a gas of two species on the structured grid: explicit
// face fluxes added to the equation of the species being assembled. The flux of a species
// through a face, from the low CV L into the high CV H, is
//
//   F = G·(psi(L) - psi(H))·|A|·f,  G = gL·gH / (gL + gH + 1e-20),  g = 2·k / D
//
// with psi the driving field (TG for thermodiffusion, PF for barodiffusion), D the CV widths
// along the axis (times the radius along Y of a cylindrical grid), A the face area and f the
// phase's face fraction. The transport coefficient k of a CV (stAUX DiffCoef) is, with Y_c and
// Y_o the mass fractions of the current species and its partner, M_c and M_o their molar masses
// ("MolW." + the species' name of flow material 1) and M_mix = 1 / (Y_c / M_c + Y_o / M_o):
//   thermodiffusion k = (ConstTD·Y_c·Y_o·(M_c - M_o) / M_mix)·Gam / (T0 + TG), the bracket in
//   single precision, ConstTD a special datum (0.25 when absent);
//   barodiffusion   k = -(Y_c·Y_o·(M_c - M_o) / M_mix)·Gam / (P0 + PF).
// k is formed in the calculated CVs with a flow material (0 elsewhere) and exchanged over the
// halo before the faces are visited, so the faces at a sub-domain seam read the neighbour's
// current k. Each face adds F to Rp(H), takes it from Rp(L) and accumulates it in the species'
// extra flux CoFlux of the axis at H.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/acKernel.h"
#include "core/equation/stkThermoDiffState.h"

namespace hc {

struct HcContext;
struct StkGridState;
struct StkWorkArrays;
struct AcStkModelArrays;
struct StkLES;

// The molar mass of a species of the pair ("MolW." + its name, of flow material 1): true with
// its value, false after recording the error (Solver 105 and 106 naming the property and the
// material). Both grids.
bool acMolarMass(HcContext& c, const std::string& species, float& M);

// The transport coefficients of a cell of either grid, the current species c and its partner
// o, Γ the cell's diffusion coefficient: thermodiffusion (the bracket in single precision) and
// barodiffusion.
inline float acThermoDiffCoef(float ConstTD, double Yc, double Yo, float Mc, float Mo, float gam,
                              double T0, double T) {
  const float yc = static_cast<float>(Yc), yo = static_cast<float>(Yo);
  const float mix = 1.0f / (yc / Mc + yo / Mo);
  const float bracket = ConstTD * yc * yo * (Mc - Mo) / mix;
  return static_cast<float>(double{bracket} * gam / (T0 + T));
}
inline float acBaroDiffCoef(double Yc, double Yo, float Mc, float Mo, float gam, double P0,
                            double P) {
  const float dM = Mc - Mo;
  const double mix = 1.0 / (Yc / Mc + Yo / Mo);
  return static_cast<float>(-(Yc * Yo * dM / mix) * gam / (P0 + P));
}

// The face flux of one axis pass: the views it reads and writes.
struct StkDiffFluxKit {
  i32 N = 1;                      // CVs of the axis, boundary CVs included
  Idx stride = 1;                 // step of the held position along the axis
  const float* width = nullptr;   // dx/dy/dz, element 0 is index 1
  const float* radius = nullptr;  // X centres along Y of a cylindrical grid, else null
  const float* k = nullptr;       // the transport coefficient (stAUX DiffCoef)
  const double* psi = nullptr;    // the driving field
  const float* area = nullptr;    // areaw/areas/areal
  const float* porous = nullptr;  // null: not allocated, the whole face open
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  float* coflux = nullptr;  // the species' column of CoFlux of the axis, null when none
  double* RP = nullptr;
};

// a the axis; psi the driving field; species the place of the species in the
// species list (1-based, 0 none).
StkDiffFluxKit stkDiffFluxKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                              StkLES& L, const double* psi, i32 species, AcPhaseMode PhaseMode,
                              Axis a);

// The flux F of the face of axis A at CV q (the high CV H) with the kind stkForEachFace hands:
// Interior, the face to its low neighbour; Wrap, the cyclic face between CV 2 and CV N-1; Cut,
// nothing. The residual sum tot takes |F|.
template <int A>
void stkDiffFluxFace(const StkDiffFluxKit& k, const CvPos& q, FaceKind mode, double& tot);

// Both fluxes of the current species when their switches are on, thermodiffusion first. A
// missing molar mass stops the run (Solver 105 and 106 naming the property and flow material
// 1). The argument is not used: the routine works on the current variable.
void stkThermoBaroDiff(HcContext& c, std::int32_t species);

// The face kernel at face q of an axis, its kit built from the context (the current species
// and the driving force of StkThermoDiffState); the X, Y, Z entries are this on their axis.
void stkDiffFlux(HcContext& c, Axis a, const CvPos& q, FaceKind mode);

void stkDiffFluxX(HcContext& c, const CvPos& q, FaceKind mode);

void stkDiffFluxY(HcContext& c, const CvPos& q, FaceKind mode);

void stkDiffFluxZ(HcContext& c, const CvPos& q, FaceKind mode);

}  // namespace hc
