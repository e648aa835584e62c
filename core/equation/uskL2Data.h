// The exchange of the micro-level (L2) models' data between the cells and process 0, where the
// L2 models work on the whole grid: before their step the cell side goes in (the outer heat
// exchange coefficient AlfaL2 of every porous cell and the flow temperature TL2, each with its
// gradient components AlfaL2_X ... TL2_Z along the directions with more than one layer, all
// gathered into process 0's whole-grid arrays), after it the cell side comes out (AlfaL2 and
// TL2 scattered back to their processes, halos refreshed). Nothing happens in a case without
// L2 models (AlfaL2 not allocated). Collective: every process calls them at the same point.
#pragma once

namespace hc {

struct HcContext;

// AlfaL2 from the stage 11 answer of the porous model of every flow cell with one, own and
// halo; its gradient; TL2 = TG with the gradient of TG in the own cells; then each of those
// arrays gathered on process 0 (uskSendCellsToRootR4).
void uskGatherL2Data(HcContext& c);
// AlfaL2 and TL2 from process 0 back to the processes (uskScatterCellsFromRootR4).
void uskScatterL2Data(HcContext& c);

// The entries the L2 models call around their step (the L2 models run on the unstructured grid
// only): uskGatherL2Data and uskScatterL2Data.
void acL2CellSideIn(HcContext& c);
void acL2CellSideOut(HcContext& c);

}  // namespace hc
