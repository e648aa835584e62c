// The heat terms of the unstructured equations of the gas temperature TG (or the enthalpy HG)
// and the structure temperature TS: the energy sources of the model-source hook and the time
// terms of the assembly. They add into the current equation (the coefficient set of the
// variable's phase) over the own cells of the current phase cell list, and add what each
// right-hand side receives, in magnitude, to the term sum.
#pragma once

namespace hc {

struct HcContext;

// TG or HG:
// 1. pressure work with IsSrcTG_PF and PF: in an unsteady run V·porosity·(PF − PFold)/Δt per
//    cell; per face of the phase face list, w = mass flux / face density, the inflow into each
//    side times the pressure difference toward the other: Rp(P) += (PF(P) − PF(N))·max(w, 0),
//    Rp(N) += (PF(N) − PF(P))·max(−w, 0), a NaN w counting as 0;
// 2. viscous heating with IsSrcTG_NU: porosity·ρ·(ν + νt)·GFUN·V (νt with a turbulence model);
// without HG:
// 3. the constant streamwise gradient of the periodic temperature (DEV_TG_MODE 2):
//    −DEV_DTDZ·UGZ·cp·porosity·ρ·V; then on process 0 of a steady run the first cell of the
//    phase list is pinned (Rp = 0, Ap = 1e40);
// 4. the same pin on process 0 of a steady run with the periodic drive on, DEV_TG_MODE 0 and a
//    temperature reference (WhatTZERO not TNONE).
void uskAddTGHeatSources(HcContext& c);

// The time term of TG (V the volume, o = V/Δt). The heat capacity against a time level is
// CpG, or where the HG step has not set it (IsCpFromHG clear), the cell's flow material has an
// enthalpy and the temperatures differ by DELTMIN or more, the secant of the enthalpy. Three
// levels: X = ρold·Cold·porosity_old·c1, Y = ρold2·Cold2·porosity_old2·c2, Ap += (X − Y)·o,
// Rp += ((TGold − TG)·X − (TGold2 − TG)·Y)·o. Euler: u = c·o·ρold·porosity_old with c the heat
// capacity or, with species, Σ c_k·Y_k(old) in single precision; Ap += u, Rp += (TGold − TG)·u.
// A case without velocities has no density arrays: the density and heat capacity of the flow
// materials stand for every level.
void uskAddTimeTermTG(HcContext& c);

// The time term of TS: the structure properties "DensS" and "CP" into clAUX columns 1 and 2,
// s = max(1 − porosity, 0)·V/Δt·DensS·CP; Euler Rp += (TSold − TS)·s, Ap += s; three levels
// Rp += (Cold·(TSold − TS) − Cold2·(TSold2 − TS))·s, Ap += (Cold − Cold2)·s.
void uskAddTimeTermTS(HcContext& c);

// The gradient of PF at the start of a sweep, timed as "usCalcPHIGrad::PF".
void uskCalcGradPF(HcContext& c);

}  // namespace hc
