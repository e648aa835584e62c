// The cell-order maps of an unstructured run. casebuild may number the cells of one case
// differently from one compilation to the next; its map "<case>.cord" (casefile/cord.h) says
// how. The solver copies the map's second half (the compiler's first number of each current
// cell) beside its results as "<case>.sord" (uskWriteCellOrder), and a run that starts from
// results composes the .sord of the run that wrote them with its own .cord, so that every stored
// value lands on its physical cell (uskReadCellOrder, uskApplyCellOrder).
//
// Process 0 alone reads and writes the maps; each is tried at most once per run (the state in
// AcResults::CellOrder).
#pragma once

#include <string>

namespace hc {

struct HcContext;

// Catalogue texts: the .sord not written (the run goes on), the maps not allocated.
inline constexpr int kMsgSordNotWritten = 27;

inline constexpr int kMsgNoMemory = 20;

// Process 0, at the first variable record of the run (later calls return at once): deletes
// "<case>.sord" and writes it anew from "<case>.cord". A .cord that is missing, damaged or
// of another cell count is message 27 with ": File=" and the .sord name, on the console and in
// the listing; the run goes on without a .sord.
void uskWriteCellOrder(HcContext& c);

// The .sord beside the start file: NameStart (or <case>.kcp) cut before the last "." of its last
// component, a results file without the digits of its header's SaveCount, then ".sord".
std::string uskStartSordName(const HcContext& c);

// Process 0, once per run: the .sord of the start file and the current .cord, composed into
// OldCellID (the current number of the cell at each position of the results' numbering). A
// map that is missing, damaged, of another cell count or not a permutation of the cells is the
// fatal error 60 with " File=" and its name; maps that cannot be allocated the fatal error 20.
void uskReadCellOrder(HcContext& c);

// Process 0: loads the maps at the first use, then moves the values of usr4buf(1..NoCells) from
// the results' numbering to the current one in place: the value at position p goes to cell
// OldCellID(p).
void uskApplyCellOrder(HcContext& c);

// After the restart: the .cord's map, when it was loaded, is released.
void uskFreeCellOrder(HcContext& c);

}  // namespace hc
