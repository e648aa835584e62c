// The porous-structure model terms of the structured equations, called by the model loop of the
// assembly (stkApplyModelTerms, core/equation/stkSrc.h) for the variable being assembled.
//
// Porous models answer per CV through acCallFSModel (core/case/acCore.h) by stage: 10 the
// phase-change mass rate per volume (positive from the structure into the gas), in the
// model's second output; 12 the gas-structure heat-transfer coefficient per volume; 29 the heat
// per unit of that mass rate; for species n: 20 + n (a rate coefficient and the equilibrium
// mass fraction), 12 + n (the mass fraction of the exchanged mass) and 28 + n (the heat per unit
// mass of the species); any other variable iphi: iphi + 37 (a coefficient and a value). A
// single answer is the model's first output. The kind (acFSModelMassMode) decides the species
// form: 1 by rate and equilibrium, 2 by the exchanged mass.
//
// The CV loops run over the calculated CVs of the sub-domain, iz outermost; each process treats
// its own CVs, so none of these routines is collective.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// PF: Rp += f·volume (divided by the gas density with the free-surface model) and MassCV +=
// f·volume for every CV with a model, f the stage-10 mass rate.
void stkPressPorousSource(HcContext& c);
// TG (assembled together with TS): the exchange between the gas and the structure in every CV
// with a model, explicit in RpG and RpS with the implicit parts in Coef12G and Coef12S; with
// species the exchanged mass of each species carries its specific heat and its heat. A flow CV
// without a model ties TS to TG, a structure CV without one ties TG to TS (diagonal 1e40).
void stkPorousTGTS(HcContext& c);
// Species n (the digit of its name) in every CV with a model, by the model's kind.
void stkPorousConcSource(HcContext& c, std::int32_t n);
// Any other variable: the model's coefficient c (and, except for a structure variable, the
// stage-10 coefficient d, NaN or negative counting as 0) pulls it towards the model's value v
// with (c + d)·volume.
void stkAddPorousModelSources(HcContext& c);

}  // namespace hc
