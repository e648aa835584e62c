// The stages of the main sequence, each called by coMain at its place, and the counts of the
// section processors that [MAIN] reports. [Main], [Solver] and [Control] are read and written
// in coCommon.cpp, [PHI Variables] and the variables file in coPHI.cpp, the geometry stage (so
// far [Patches]) in coGEO.cpp, the boundary conditions and sources in cosource.cpp, the
// materials and properties in coProp.cpp, the model sections in coModels.cpp, the user
// variables, scalars, vectors and events in couser.cpp and the user code in couserf90.cpp.
#pragma once

#include <cstdint>

namespace co {

struct CoContext;
struct CoMainSet;
struct CoObjects;
struct CoParall;
struct CoPatches;
struct CostGrid;
struct CousState;

// Counts of the section processors that [MAIN] reports (zero until their stage exists).
struct CoStageCounts {
  std::int32_t nopatch = 0;     // patches
  std::int32_t nosource = 0;    // sources
  std::int32_t nobound = 0;     // boundary conditions
  std::int32_t noproperty = 0;  // property entries
  std::int32_t nopropname = 0;  // property names
  std::int32_t nofsparam = 0;   // porous-model parameters
  std::int32_t nol2model = 0;   // L2 models of the porous models
};

void coBuildGeometry(CoContext& c);           // patches, objects, grids, time grid
void coUserVarsPass(CoContext& c, int pass);  // user variables (1 names, 2 and 3 sections)
void coWriteBounds(CoContext& c);             // [BOUNDARY CONDITIONS]
void coWriteSources(CoContext& c);            // [SOURCES]
void coReadProperties(CoContext& c);          // materials and properties
void coWritePorous(CoContext& c);             // [POROUS MODELS]
void coWriteTurbulence(CoContext& c);         // [TURBULENCE]
void coReadUserEvents(CoContext& c);          // [User Event]
void coUserFields(CoContext& c);              // user fields
void coGenerateF90(CoContext& c);             // user-code sources
// Releases the geometry objects and the grids: the patch tables, the unstructured grid (with the
// sub-domains of a parallel compile) or the structured grid arrays with the objects' cells.
void coFreeGeometry(CoPatches& p, const CoMainSet& m, CousState& us, CoParall& par,
                    CostGrid& stgrid, CoObjects& o);

}  // namespace co
