// The variable records of a structured grid: one field, distributed over the sub-domains of
// the structured split, brought together on process 0 line by line or plane by plane to be
// written into the open results or restart file (stkWriteVariable) or placed into a whole-grid
// array (stkGatherField), and read back from the open restart file into every sub-domain
// (stkReadVariable).
//
// Ownership: process p owns Z layer iz when ISZF <= iz <= ISZL, where the lower bound does not
// apply without a low-Z link and the upper one not without a high-Z link (so the end
// sub-domains own the boundary layers); an X line (iy, iz) by that rule for iz and the same
// rule for iy with the Y links; a Y line (the one X position of a grid with NX = 1) by the Z
// rule alone. An owner contributes IAXF..IAXL of an X line, IAYF..IAYL of a Y line. So every CV
// of the grid, boundary CVs included, is sent once, and halo CVs never.
//
// Records, in file order: planes of NX x NY values for iz = 1..NZ when the split cuts only Z
// and the file is binary; else, with NX = 1, one line of NY values per iz; else one line of
// NX values per (iy, iz), iz outer. Binary bytes are the same in every geometry; a text file
// always has line records.
//
// Messages go from each process to process 0 in rank order, each process waiting for a token
// from the one before it; all sends are synchronous. Tags: 3001 the (first, last) pair or the
// layer count, 3002 the token, 3003 the values. A serial run sends nothing.
//
// Fields are arrays over a process's All-CV ranges addressed by global CV indices. Every
// routine is collective: all processes call it for the same fields in the same order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/grid/stkResultsState.h"
#include "parall/stkExchange.h"

namespace hc {

struct HcContext;

inline constexpr int kStkTagRange = 3001;

inline constexpr int kStkTagToken = 3002;

inline constexpr int kStkTagValues = 3003;

void stkAllocResultBuffers(StkResultBuffers& b, std::int32_t NX, std::int32_t NY);

// Writes the field as the body of its variable record on logical unit 4: a PHI variable
// (real64, converted to real32) or a user variable (real32, unchanged).
void stkWriteVariable(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi);

void stkWriteVariable(HcContext& c, StkResultBuffers& b, const StkArray3<float>& user);

// Reads the next variable record of logical unit 5. With keep every process stores the values
// of its All-CV ranges, halo included, into phi; without, process 0 only consumes the record.
// A value that is not a finite number, kept or not, is refused: Solver message 512 with the
// file, "PHI=" and the variable's name, and the CV ("ix,iy,iz= 3 1 2") of the first one.
void stkReadVariable(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi, bool keep,
                     std::string_view name);

// Brings the whole field into b.whole on process 0.
void stkGatherField(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi);

void stkGatherField(HcContext& c, StkResultBuffers& b, const StkArray3<float>& user);

}  // namespace hc
