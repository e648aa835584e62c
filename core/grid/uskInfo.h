// Debug reports of the unstructured grid into the process's debug file (logical unit 3);
// nothing is written while it is not open.
#pragma once

#include <span>
#include <string_view>

namespace hc {

struct HcContext;

// The minimum and maximum of the cell array A (A[0] the value of cell IpCVF) over the own cells
// and where they lie, the first cell winning ties: "=========== Min/Max <name> for myID=<id>
// ====================" after an empty line, then iCELL(MAX), iCELL(MIN), A(MIN) and A(MAX).
// A process without own cells reports cells 0, minimum 1e40 and maximum -1e40.
void uskInfoPrintMinMax(HcContext& c, std::string_view name, std::span<const double> A);

}  // namespace hc
