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
// 5 when they are not the case's), axes (checked by stkCheckGridAxes), material and model
// bytes (stkCheckGridBytes), the object count (stkCheckObjectCount), the patch records, then
// stkCalcGeometry.
void stkReadGrid(HcContext& c, StkGridState& s);

// What is wrong with the axes of a grid, empty when nothing is: a face, centre or width that
// is not a finite number ("y(3) is not a finite number"), a face below the one before it
// ("xface(4) < xface(3)"), an inner CV (2..N-1) whose width is not above 0, or a width of CVs
// 1..N-1 that is not the difference of its faces (within the seven digits of the text form).
std::string stkAxesFault(const cf::StkGrid& g);

// Process 0, once the axes are read: a fault of stkAxesFault is message 5 with " .KGR", the
// grid file's name and the fault. Nothing after an error.
void stkCheckGridAxes(HcContext& c, const StkGridState& s);

// Process 0, once the material and model bytes are read (over the whole block): a flow
// material, structure material or porous model number outside 0..its count in the grid file's
// head is message 5 with " .KGR", the grid file's name and the CV ("MatF(2,5,4) = 127, not
// 0..1"). Nothing after an error.
void stkCheckGridBytes(HcContext& c, const StkGridState& s);

// Process 0, once the object count is read: a count other than the case's NoPatch is message 5
// with " .KGR", the grid file's name and both counts.
void stkCheckObjectCount(HcContext& c, std::int32_t count);

// Clears the fields of a patch record that the run fills (lists, counts, method).
void stkClearPatchRunFields(TPatch& p);

// One patch record into the case's patch p. A box whose last CV lies before its first along a
// direction is message 5 with " .KGR", the file's name and the patch's name and box; p stays
// inactive.
void stkReadPatchGeometry(HcContext& c, StkGridState& s, TPatch& p);

// The needs of the case as read.
StkWorkNeeds stkWorkNeedsOf(const AcCase& cas, std::int32_t ConcCount, bool IsConc, bool IsContRes);

// Allocates the work arrays the case needs (each zero-filled) and points the phase aliases of L
// at the flow arrays; sets the block of L from the split.
void stkInitWorkArrays(HcContext& c, const StkGridState& s, StkWorkArrays& w, StkLES& L);

// Releases every allocated work array.
void stkFreeWorkArrays(StkWorkArrays& w, StkLES& L);

// Points the aliases Ap, Rp and the neighbour coefficients of L at the coefficient set kind:
// the structure set, the flow set, the pair set with the flow's (PairFlow, NoArrays) or the
// structure's neighbours (PairStruct). Neighbour aliases of a direction with N = 1 stay empty.
void stkSetPhaseArrays(const StkGridState& s, StkWorkArrays& w, StkLES& L, AcCoefSet kind);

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
