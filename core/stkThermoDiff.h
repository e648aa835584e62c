// Thermodiffusion and barodiffusion of a gas of two species on the structured grid: explicit
// face fluxes added to the equation of the species being assembled. The flux of a species
// through a face, from the low CV L into the high CV H, is
//
//   F = G·(psi(L) - psi(H))·|A|·f,  G = gL·gH / (gL + gH + 1e-20),  g = 2·k / D
//
// with psi the driving field (TG for thermodiffusion, PF for barodiffusion), D the CV widths
// along the axis (times the radius along Y of a cylindrical grid), A the face area and f the
// phase's face fraction. The transport coefficient k of a CV (stAUX column 1) is, with Y_c and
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

namespace hc {

struct HcContext;

// Which driving force the face routines apply: 1 thermodiffusion (TG), 2 barodiffusion (PF).
struct StkThermoDiffState {
  int Selector = 0;
};

// Both fluxes of the current species when their switches are on, thermodiffusion first. A
// missing molar mass stops the run (Solver 105 and 106 naming the property and flow material
// 1). The argument is not used: the routine works on the current variable.
void stkThermoBaroDiff(HcContext& c, std::int32_t species);
// The face routines of the X, Y and Z faces of stkForEachFace: mode 1 the face between the
// current CV and its low neighbour, 2 the cyclic face between CV 2 and CV N-1, 0 nothing.
void stkDiffFluxX(HcContext& c, int mode);
void stkDiffFluxY(HcContext& c, int mode);
void stkDiffFluxZ(HcContext& c, int mode);

}  // namespace hc
