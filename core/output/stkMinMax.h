// The structure temperature report of the structured solver's step report (the logical special
// datum IsPrintMinMaxTS): the table of core/output/uskMinMax.h over the CVs of the volume
// patches.
#pragma once

namespace hc {

struct HcContext;

// Steady runs of a case with TS only; collective. Per volume patch (Type 1) that meets this
// process's sub-domain, over its clipped CV box: the CVs with a structure material whose side
// word (the patch's map word of the CV, else its SideFlags) is not 0 give the smallest and the
// largest TS. The listing gets the table of acMinMaxTSTable.
void stkMinMaxTSReport(HcContext& c);

}  // namespace hc
