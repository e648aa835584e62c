/*
 * The check, allocation and release entry points return without touching the context, so they can
 * be called in any case; the other four throw ft::StopError with 777 and their own name, never
 * returning a value.
 */
#include "core/acHG.h"

#include <string>

#include "ftools/atStop.h"

namespace hc {

namespace {
[[noreturn]] void notBuilt(const char* name) {
  throw ft::StopError(777, std::string(name) + ": not built");
}
}  // namespace

void acCheckHGModel(HcContext&) {}
void acAllocHG(HcContext&) {}
void acFreeHG(HcContext&) {}
float uskTempFromEnthalpy(HcContext&, float) {
  notBuilt("uskTempFromEnthalpy");
}
float stkTempFromEnthalpy(HcContext&, float) {
  notBuilt("stkTempFromEnthalpy");
}
void acUpdateHG(HcContext&, bool&, const std::function<void(HcContext&)>&) {
  notBuilt("acUpdateHG");
}
void acBoundaryTempFromHG(HcContext&) {
  notBuilt("acBoundaryTempFromHG");
}

}  // namespace hc
