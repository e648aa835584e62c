// The solver's structured grid: one block of CVs, Cartesian or cylindrical (X the radius), held
// over the CV ranges of this process (the whole block in a serial run, the sub-domain of the
// split in a parallel one; the ranges live in the split, parall/stkSplit.h).
//
// Set-up, once per run: the ranges (stkSetSerialRanges, or the split), stkAllocGrid, the read
// of the grid file (stkReadGrid in a serial run, which ends with stkCalcGeometry), then
// stkCalcGridTotals. stkFreeGrid releases everything at the end.
//
// The CV flag word mapcv packs per CV:
//   1 empty CV or block-boundary CV, 2 flow material, 4 structure material,
//   16/32/64/128/256/512 flow CV whose W/E/S/N/L/H neighbour is flow,
//   1024 ... 32768 the same for structure,
//   65536/131072/262144/524288/1048576/2097152 the CV lies beside the W/E/S/N/L/H boundary of a
//   non-cyclic direction (cleared again by the side flags of boundary patches, type 4).
//
// The structured equations' work arrays (stkInitWorkArrays) and their phase aliases
// (stkSetPhaseArrays) are at the end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/stkgrid.h"
#include "core/case/acCase.h"
#include "core/grid/stkGridState.h"
#include "core/grid/stkResults.h"
#include "les/stkLES.h"
#include "parall/stkSplit.h"

namespace hc {

struct HcContext;

// Ranges of a serial run: every direction whole, no shifts, a process grid of 1 x 1 x 1.
void stkSetSerialRanges(HcContext& c);

// Allocates the grid arrays over the ranges of c.split; an allocation that fails records
// message 20 with its group's name and the later groups stay unallocated.
void stkAllocGrid(HcContext& c, StkGridState& s);

// Factors of the high faces of the CVs 1..N of one direction: the value on the high face of CV
// i is P(i)·φ(i) + E(i)·φ(i+1).
void stkCalcInterpFactors1D(std::int32_t N, cf::Array1<float>& P, cf::Array1<float>& E, bool cyclic,
                            const cf::Array1<float>& c, const cf::Array1<float>& w);

void stkCalcInterpFactors(StkGridState& s);

// The flag words from the materials and the boundary patches (type 4) that are active.
void stkBuildMapCV(StkGridState& s, const CaseTable<TPatch>& patches);

// The areas of the faces normal to axis a (areaw, areas, areal) over the held CVs.
void stkCalcFaceAreas(StkGridState& s, Axis a);

// The volumes of the property CVs (0 for an empty CV) and the three face areas.
void stkCalcVolumesAreas(StkGridState& s);

// Interpolation factors, flag words, volumes and the three face areas.
void stkCalcGeometry(StkGridState& s, const CaseTable<TPatch>& patches);

// Volumes and counts of flow, structure and all CVs, and the flow-face counts (each from
// 1e-20), summed over the processes in a parallel run.
void stkCalcGridTotals(const NtRun& run, StkGridState& s);

// Releases the grid; nothing when it was never allocated.
void stkFreeGrid(StkGridState& s);

// The serial read of the open grid file (unit 6) in the form it was opened in: sizes (message
// 5 when they are not the case's), axes, material and model bytes, the patch records, then
// stkCalcGeometry.
void stkReadGrid(HcContext& c, StkGridState& s);

// Clears the fields of a patch record that the run fills (lists, counts, method).
void stkClearPatchRunFields(TPatch& p);

// One patch record into the case's patch p.
void stkReadPatchGeometry(HcContext& c, StkGridState& s, TPatch& p);

// The needs of the case as read.
StkWorkNeeds stkWorkNeedsOf(const AcCase& cas, std::int32_t ConcCount, bool IsConc, bool IsContRes);

// Allocates the work arrays the case needs (each zero-filled) and points the phase aliases of L
// at the flow arrays; sets the block of L from the split.
void stkInitWorkArrays(HcContext& c, const StkGridState& s, StkWorkArrays& w, StkLES& L);

// Releases every allocated work array.
void stkFreeWorkArrays(StkWorkArrays& w, StkLES& L);

// Points the aliases Ap, Rp and the neighbour coefficients of L: kind 1 structure, 3 flow,
// 4 pair with flow neighbours, 5 pair with structure neighbours. Neighbour aliases of a
// direction with N = 1 stay empty.
void stkSetPhaseArrays(const StkGridState& s, StkWorkArrays& w, StkLES& L, int kind);

// The driver's steps on the context's grid, work arrays and system (c.stk, c.stkWork, c.les);
// the grid read also gives the table variants the centre coordinates.
void stkAllocGrid(HcContext& c);

void stkReadGrid(HcContext& c);

void stkInitWorkArrays(HcContext& c);

void stkFreeGrid(HcContext& c);

void stkFreeWorkArrays(HcContext& c);

// The axis tables of the context's grid (stkAxisInit): mode 1 builds them when the grid is a
// full circle around its axis, any other mode drops them. The work-array steps call it.
void stkAxisBuffers(HcContext& c, int mode);

}  // namespace hc
