#include "core/acSteps.h"

#include <string>

#include "core/acContext.h"
#include "core/acCore.h"
#include "core/stkGrid.h"

namespace hc {

void acClearPressStageStat(HcContext&) {}

void uskLoadGrid(HcContext& c) {
  acStopNotAvailable(c, "TypeMesh", std::to_string(c.cas.Main.TypeMesh));
}

void uskInitWorkArrays(HcContext&) {}
void uskExchangePhi(HcContext&, int) {}
void stkExchangePhi(HcContext&, int) {}
void uskFreeGrid(HcContext&) {}
void uskFreeWorkArrays(HcContext&) {}

}  // namespace hc
