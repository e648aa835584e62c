// The porous-structure model terms of the unstructured equations of PF, TG (with the structure
// set of TS) and the species, called by the model-source hook (core/equation/uskSrc.h) when the
// case has porous models. Each cell with a model asks it through acCallFSModel (core/case/
// acCore.h) by request code, reading its second output: 8 the L2 factor A, 10 the rate m
// (signed: its positive part acts on the gas side, its negative part on the solid side), 11 the
// L2 exchange coefficient B, 12 the interphase heat-exchange coefficient α, 29 the heat q of
// the rate; for species n (the digit of its name) 12 + n its share c_n of the rate (model kind
// 2), 20 + n its coefficient a_n and value b_n (both outputs; kind 1) and 28 + n its heat v_n.
// The kind is acFSModelMassMode. The loops run over the own cells of the current phase list.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// PF: S = m·V into Rp (divided by the gas density with IsGALA) and into clMassCV.
void uskAddPorousMassSource(HcContext& c);

// TG, writing the flow set and the structure set. With species: p_n = (a_n + max(m, 0))·(b_n −
// Y_n) + m·Y_n (kind 1), c_n·m (kind 2), else 0; e = Σ max(p, 0)·cp_n, d = Σ max(−p, 0)·cp_n,
// l = Σ max(p, 0)·v_n, n = −Σ max(−p, 0)·v_n. With L2 models and no species: the exchange
// A/(1/AlfaL2 + 1/B) toward TL2. Otherwise (two temperatures) with m⁺ = max(m, 0), m⁻ =
// max(−m, 0) (NaN 0) and c CpG, or the secant (HHG − h(TS))/(TG − TS) of the material's
// enthalpy where the HG step has not given CpG, the material has an enthalpy and |TG − TS| ≥
// DELTMIN: e = m⁺·c, d = m⁻·c, l = m⁺·q, n = −m⁻·q. Then G = (e + α)·(TS − TG) + l and
// H = (d + α)·(TG − TS) + n: RpG += V·G, Coef12G += (e + α)·V, RpS += V·H, Coef12S += (d + α)·V;
// G and H into the user variables "iSRC_POROUS_TG" and "iSRC_POROUS_TS" where they exist.
void uskAddPorousHeatSources(HcContext& c);

// Species k (the digit of its name): kind 1 the linear source (max(m, 0) + a_k)·V toward b_k;
// kind 2 with m > 0 the linear source m·V toward c_k, else the explicit m·V·(c_k − Y_k); other
// kinds nothing.
void uskAddPorousSpeciesSource(HcContext& c, std::int32_t& k);

// Any other variable i of a flow or structure phase: the stage 37 + i answers (coefficient a,
// value v) and, in the flow, the rate m of stage 10 (negative or NaN 0) give the linear source
// (a + m)·V toward v; a negative coefficient only adds its size to the diagonal.
void uskAddPorousModelSources(HcContext& c);

}  // namespace hc
