// The sub-domains of the unstructured grid and the local ranges of a process (parall/uskGrid.h).
//
// A serial run holds the whole grid (uskSetSerialRanges). In a parallel run casebuild's
// sub-domain file "<case>.upar" (casefile/cord.h) gives each process a contiguous range of the
// cell numbering with its face, halo and neighbour counts; uskReadSubDomInfo reads it on
// process 0, checks it, gives it to every process and sets the ranges of each. The parallel read
// of the grid numbers the halo faces and finds the neighbour processes (uskAddNeighbour).
#pragma once

#include <cstdint>

#include "core/equation/acFieldsState.h"
#include "core/grid/uskService.h"

namespace hc {

struct HcContext;
struct AcCase;

// The whole-grid counts of [Main] (TypeMesh, NoCELLS, NoFaceXYZ, NoFaceBS, NoNodes, NFX, NFY,
// NFZ, MaxLevel) and usIsVOF (the case has the variable VOF).
void uskTakeGridCounts(UskGrid& g, const AcCase& cas);

// The ranges of the whole grid from its counts: own cells 1..NoCells, no halo, inner faces
// 1..NoFaceXYZ, first halo face 0, boundary faces NoFaceBS, no neighbour, offsets 0.
void uskSetSerialRanges(UskGrid& g);
// The ranges of a process of a parallel run from its sub-domain record: own cells IDCF..IDCL,
// halo cells IDCL + 1..IDCL + NoCellHALO, inner faces 1..NoFaceXYZ + NoFaceHALO with the halo
// faces from NoFaceXYZ + 1, NoFaceBS boundary faces, NoSubDomNB neighbours, offsets IDCF - 1.
void uskSetSubDomRanges(UskGrid& g, const UskSubDomInfo& r);
// The ranges the field tables are allocated over (root: the process holding the whole grid).
UskRanges uskRangesOf(const UskGrid& g, bool root);

// The serial ranges of the context's grid, from [Main]; c.uskr takes them.
void uskSetSerialRanges(HcContext& c);

// Creates the sub-domain records of NoProc processes and the neighbour tables (processes -1,
// counts 0), entered in s.reg as "usSubDomInfo"; false when they cannot be made.
bool uskAllocSubDomInfo(UskGridService& s, std::int32_t NoProc);

// Collective, parallel run. Process 0 opens "<case>.upar" on unit 12 and reads its first record
// (its first six characters must be "$T$PAR", else Solver 108 " usSubDomInfo") and one record
// per process, each checked before any range is set: the ranges contiguous from 1 to NoCELLS
// of [Main], no negative count, NoCellHALO >= NoFaceHALO, NoSubDomNB <= NoProc - 1 (a failure
// is Solver 108 with the file, the line and the value). Every process then holds every record
// (MaxFaceXYZ the largest own plus halo face count) and the ranges of its own (c.uskr too);
// the parallel information file, when open, gets the block " --- SubDomain parameters ---".
// Each failure stops every process at the collective check.
void uskReadSubDomInfo(HcContext& c);

// The parallel read meets a halo face towards the process: the process becomes neighbour
// count + 1 with one face when it is not among neighbours 1..count, else its face count grows.
// Returns the neighbour's number. More neighbours than the tables hold stop.
std::int32_t uskAddNeighbour(UskGrid& g, std::int32_t process, std::int32_t& count);

}  // namespace hc
