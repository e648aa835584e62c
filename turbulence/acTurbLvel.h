// The LVEL model (TurbModel 1): the turbulent viscosity of every flow cell from its wall
// distance LDIS, its speed and the molecular viscosity through Spalding's law, with no
// transport equation. The same function, the built-in "trLVEL", is the default NuTVar of every
// other model, so a transport model starts from the LVEL field.
#pragma once

#include "core/case/acModelsState.h"
#include "turbulence/acTurbState.h"

namespace hc {

// nu_t/nu of Spalding's law at Re = |U|·d/nu: 0 for Re <= 1, else (kappa/E)·(e^x - 1 - x -
// x^2/2 - x^3/6) with x = kappa·u+, u+ the root of u+·y+(u+) = Re of the law with the terms up
// to the fourth order (acSpaldingUplus's below Re 400): the result is dy+/du+ - 1 of that law.
float acTurbLvelRatio(const AcTurbSettings& t, float Re);

// The routine of "trLVEL" (state: the framework's AcTurbState): nu·acTurbLvelRatio at the
// cell or CV. Its first evaluation of a run stops the run when the grid has no LDIS.
void acTurbLvelNuT(const VariantAt& at, float& value);

// The row of TurbModel 1: acTurbLvelSetup (its Read: an Int NuTVar must be "trLVEL", which it
// binds; message 104 with the name otherwise) and acTurbLvelPrint (the header of message 100 and
// NuTur with its variant text).
class AcTurbLvelRow final : public AcTurbRow {
 public:
  void read(HcContext& c, AcTurbState& s) override;   // acTurbLvelSetup
  void print(HcContext& c, AcTurbState& s) override;  // acTurbLvelPrint
};

}  // namespace hc
