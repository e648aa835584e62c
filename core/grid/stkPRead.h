// The parallel read of the structured grid: process 0 reads the grid file, every record is
// broadcast, and each process keeps the part within its held ranges (process 0 keeps the
// material and model bytes of the whole block). Every process takes part in every broadcast,
// whether or not it keeps the data.
#pragma once

#include "core/case/acCase.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// Reads the body of the open grid file (unit 6, open on process 0 only): sizes (message 5
// when they are not the case's, stopping every process), axes, material and model bytes, the
// patch records, then stkExchangeGridData.
void stkPReadGrid(HcContext& c, StkGridState& s);
// The same into the context's grid.
void stkPReadGrid(HcContext& c);
// One per-CV byte field (rows of NX values per (iy, iz), or of NY values per iz when NX = 1):
// process 0 reads each row and broadcasts it; process 0 keeps the whole block, the others
// their held CVs. A serial run is process 0 without the broadcasts.
void stkReadGridBytes(HcContext& c, StkGridState& s, cf::Array3<std::int8_t>& a);
// One patch record: the box clipped to this process's property CVs, active only when the
// clipped box is non-empty, the map (when the record has one) over the clipped box. False
// when process 0 could not read the record (the error is recorded there).
bool stkReadSubdomainMapCV(HcContext& c, StkGridState& s, TPatch& p);
// Interpolation factors, flag words (with their halo exchange), volumes of the property CVs
// and face areas of the sub-domain.
void stkExchangeGridData(HcContext& c, StkGridState& s);

}  // namespace hc
