// The sources and model terms of the structured equation being assembled. stkApplySources
// (declared in core/case/acCore.h; the assembly calls it just before the boundary conditions) adds
// the source records (VSource) of the current variable in table order, then runs
// stkApplyModelTerms and the collective error check.
//
// A source acts on its zone (a patch, or the whole sub-domain for zone 0) through the measure
// loop of the boundary loops (core/equation/stkBC.h): a volume patch or the whole sub-domain gives
// each CV weight x volume, a surface patch weight x the area of its flagged faces, a point patch
// the weight. Zones on boundary-surface (type 4) and structure-surface (type 7) patches are
// skipped. The kinds are those of the conditions (stkBCKindOf): FIXVAL imposes the value with the
// coefficient 1e20 whatever the measure; FIXSOURCE is the source density itself; MASSONLY
// couples the value to the zone's mass source; BYMASS takes the value from the mass source over
// the density; any other Coef is linear, S = Coef x (Val - phi). The mass source of the zone
// (its PF source, stAUX BCMassFlux) couples only variables with LConv.
//
// stkApplyModelTerms adds the terms of the solver's models by the current variable: PF (porous
// pressure term with porous models), WDIS (wall-distance source), UGX/UGY/UGZ (main momentum
// sources, porous resistance with porous models, interface-wall friction:
// core/equation/stkMomSrc.h), TG (energy sources, porous heat terms, with TS the TG-TS exchange
// in its coupled or its source form), HG (energy sources), a species (porous species term,
// thermo- and barodiffusion); for any other variable of the flow or structure phase in a case
// with porous models, the generic porous term; last the term models of the model interface
// (stkAddTermModels: turbulence, free-surface, the other models' and user sources).
//
// The terms of the other modules go through one narrow interface, StkModelTerms, whose own
// methods are the solver's routines.
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkSrcState.h"

namespace hc {

struct HcContext;

void stkApplyModelTerms(HcContext& c);

// The row of stkApplyModelTerms' table a variable takes, chosen once per variable: PF, WDIS, a
// velocity component, TG, HG, VOF, a species (species tracking), any other variable.
enum class StkModelRow { PF, WDIS, UGX, UGY, UGZ, TG, HG, VOF, Species, Other };
StkModelRow stkModelRowOf(const AcPhiIndex& x, const AcModel& md, std::int32_t iphi);

// Value and Coef of source src into the constants, or per CV of the current zone into stAUX
// BCValue and BCCoef.
void stkSourceEvalVariants(HcContext& c, std::int32_t src);

// What the temperature sources of a record read besides its kit, once per record: the species
// sums with species tracking (null for a single fluid); for a single fluid whether its zone has
// a mass source (flowHeat: the heat it carries, from CpG and HHG, else none) and whether a
// mass-only source of a free-surface run goes to the free-surface model; the first DH
// coefficient of the source; the structure temperature TS (no data without TS), which the
// sources of an interface zone exchange with.
struct StkSrcTempKit {
  StkBCKit eq;
  const StkSpeciesKit* species = nullptr;
  bool flowHeat = false, vofMassOnly = false;
  const float *CpG = nullptr, *HHG = nullptr;
  double DH = 0;
  StkArray3<double> TS;
};

// The kernels of the sources at patch CV at of measure M (the zone loop's cb(at, arg, M)), on
// the kit of the current variable and source record (stkBCKit), built once per record after its
// variants are evaluated.
// Any variable but PF, VOF and TG: the general source term (acSourceTerm) at the CV, or in the
// residual-only mode the whole source into Rp.
void stkSrcGeneralCB(const StkBCKit& k, const BcPos& at, double M);

// TG with species tracking off: BYMASS stops (Solver 118); the general source term with the
// heat a mass source carries (CpG, HHG) and the DH coefficient of DH_SRC.
void stkSrcTempCB(HcContext& c, const StkSrcTempKit& k, const BcPos& at, double M);

// TG with species tracking: the species sums of the kit (stAUX SpeciesCQ, SpeciesHQ, SpeciesDQ)
// in place of the heat of one fluid.
void stkSrcTempSpeciesCB(HcContext& c, const StkSrcTempKit& k, const BcPos& at, double M);

// PF: the pressure correction's term (acPressTerm): FIXMASS a mass source, FIXPRESS K = 1000 M,
// other K = Coef M; every kind but FIXMASS clears the pressure-pin flag.
void stkSrcPressCorrCB(HcContext& c, const StkPressKit& k, const BcPos& at, double M);

// VOF: MASSONLY only (else Solver 150).
void stkSrcVOFCB(HcContext& c, const StkBCKit& k, const BcPos& at, double M);

// TG on a flow-structure interface patch (type 5), per flagged face of area A: the exchange
// with the structure temperature TS beyond the face. A halo flow CV adds nothing to the gas
// side; an own structure CV beyond the face gets its explicit exchange whatever side the flow
// CV lies on.
void stkSrcTempInterfaceCB(HcContext& c, const StkSrcTempKit& k, const BcPos& at, double A,
                           std::int32_t dix, std::int32_t diy, std::int32_t diz);

// The source density q of species s at patch CV at (its source's kit k, its evaluated row; RhoG
// null for density 1) added to the species sums of sk with the DH coefficient DHs, the species'
// DH_SRC column of the TG source.
void stkSrcSpeciesSums(const StkBCKit& k, const StkSpeciesKit& sk, const float* RhoG,
                       std::int32_t s, double DHs, const BcPos& at);

// Every TG source on a flow-structure interface patch in a case with species tracking stops
// with Solver 462 naming the patch, on every process. The start-up calls it once the fields
// and the models are known, so such a case stops before its first sweep.
void stkSrcCheckInterfaceSpecies(HcContext& c);

}  // namespace hc
