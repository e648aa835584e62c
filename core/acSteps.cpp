#include "core/acSteps.h"

#include <string>

#include "core/acContext.h"
#include "core/acCore.h"
#include "core/stkGrid.h"

namespace hc {

void acRegisterSolvers(HcContext&) {}
void acClearPressStageStat(HcContext&) {}
void acReadControl(HcContext&) {}

void uskLoadGrid(HcContext& c) {
  acStopNotAvailable(c, "TypeMesh", std::to_string(c.cas.Main.TypeMesh));
}

void uskCalcUser(HcContext&, std::int32_t) {}
void uskInitPhiFields(HcContext&) {}

void acCheckMonitorPoint(HcContext&) {}
void acCheckSolvers(HcContext& c) {
  // The grid totals; the checks of the solver settings follow with their module.
  if (c.cas.IsStructured) stkCalcGridTotals(c.run, c.stk);
}

void uskInitWorkArrays(HcContext&) {}
void acSetupSolvers(HcContext&, int) {}
void uskExchangePhi(HcContext&, int) {}
void stkExchangePhi(HcContext&, int) {}
void uskFreeGrid(HcContext&) {}
void uskFreeWorkArrays(HcContext&) {}

}  // namespace hc
