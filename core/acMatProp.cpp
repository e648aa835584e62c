/*
 * Entry points for material properties on both grid kinds, which at present stop the run. Each
 * passes its own name to one helper, which throws a StopError with code 777 and that name in the
 * text. No argument is read or changed, so a caller's output table and counter stay as they were.
 */
#include "core/acMatProp.h"

#include <string>

#include "ftools/atStop.h"

namespace hc {

namespace {
// Being noreturn lets the two float functions end without a return value.
[[noreturn]] void notBuilt(const char* name) {
  throw ft::StopError(777, std::string(name) + ": not built");
}
}  // namespace

void uskCalcMatProp(HcContext&, std::string_view, std::string_view, UskTable<float>&,
                    std::int32_t&) {
  notBuilt("uskCalcMatProp");
}
void stkCalcMatProp(HcContext&, std::string_view, std::string_view, cf::Array3<float>&,
                    std::int32_t&) {
  notBuilt("stkCalcMatProp");
}
void uskCalcMatPropCol(HcContext&, std::string_view, std::string_view, UskTable<float>&,
                       std::int32_t, std::int32_t&) {
  notBuilt("uskCalcMatPropCol");
}
void stkCalcMatPropCol(HcContext&, std::string_view, std::string_view, StkTable4R4&, std::int32_t,
                       std::int32_t&) {
  notBuilt("stkCalcMatPropCol");
}
float uskGetCellMatProp(HcContext&, std::int32_t, float, std::int32_t) {
  notBuilt("uskGetCellMatProp");
}
float stkGetCellMatProp(HcContext&, std::int32_t, float, std::int32_t) {
  notBuilt("stkGetCellMatProp");
}

}  // namespace hc
