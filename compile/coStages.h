// The stages of the main sequence, each called by coMain at its place. [Main], [Solver] and
// [Control] are read and written in coCommon.cpp, [PHI Variables] and the variables file in
// coPHI.cpp; the others (coStages.cpp) do nothing until their processors exist.
#pragma once

#include <cstdint>

#include "compile/coContext.h"

namespace co {

void coReadMainSections(CoContext& c);   // [Main], [Solver], [Control]
void coPrintMainSummary(CoContext& c);   // case summary in the listing
void coBuildGeometry(CoContext& c);      // patches, objects, grids, time grid
void coWriteSolver(CoContext& c);        // [SOLVER], [CONTROL]
void coUserVarsPass(CoContext& c, int pass);  // user variables (1 names, 2 and 3 sections)
void coReadPHI(CoContext& c);            // [PHI VARIABLES]
void coWritePHIFile(CoContext& c);       // variables file .kphi
void coWriteBounds(CoContext& c);        // [BOUNDARY CONDITIONS]
void coWriteSources(CoContext& c);       // [SOURCES]
void coReadProperties(CoContext& c);     // materials and properties
void coWritePorous(CoContext& c);        // [POROUS MODELS]
void coWriteTurbulence(CoContext& c);    // [TURBULENCE]
void coReadUserEvents(CoContext& c);     // [User Event]
void coUserFields(CoContext& c);         // user fields
void coWriteMain(CoContext& c);          // [MAIN]
void coGenerateF90(CoContext& c);        // user-code sources
void coFreeGeometry(CoContext& c);       // releases geometry objects and grids
// The domain split of an unstructured grid (code 1 allocates its table).
void coSplitDomains(CoContext& c, int code);

// Grid lookups of the solver-section writer. Until the grid stages fill the grid tables these
// are stand-ins over the empty tables: a structured axis of one cell gives cell 1, any other
// lookup 0 (no cell), and no cell is moved.
int coCellIndex(CoContext& c, char axis, float coord, bool first);
void coFlowCellOrFirst(CoContext& c, std::int32_t& i, std::int32_t& j, std::int32_t& k);
int cousFindPointCell(CoContext& c, float x, float y, float z);
void cousFirstFlowCell(CoContext& c, std::int32_t& cell);

}  // namespace co
