// The grid file of the case (<case>.kgr): opening it and checking its head before a grid reader
// takes the open unit over, closing it after; and the labels of the patch kinds that the grid
// listing prints.
//
// Head of the grid file, each item one typed record in the file's form: the kind record
// ("$B$KGR$3.01$" or "$T$KGR$3.01$"; its second character decides whether the file is read as
// binary or as text), the version, the title (160 characters), three name lists (a count and
// that many texts of 16, not used by the solver), the box (Xbeg, SizeX, Ybeg, SizeY, Zbeg,
// SizeZ in one record) and the mesh kind, which must be the case's TypeMesh.
#pragma once

#include <cstdint>
#include <string>

#include "casefile/gridobj.h"
#include "core/grid/acGridState.h"

namespace hc {

struct HcContext;
struct AcCase;
struct TPatch;

// Collective. Process 0 opens logical unit 6 on the case's base name + ".kgr" in the form its
// kind record names (a failed open is message 21), refuses a file that is no grid file (message
// 4 + " .KGR") and one whose mesh kind is not the case's (message 5), each at a collective
// check; every process then holds the version and the box. The unit stands after the mesh kind.
void acOpenGridFile(HcContext& c);

// The text of a file with bytes after its last record: "8 bytes after the last record".
std::string acSurplusText(std::uintmax_t bytes);

// Process 0, once the grid is read: bytes after the last record of the grid file (a file cut
// together from two, or with bytes put in that shift every later value) are message 5 with
// " .KGR", the file's name and their count. Nothing after an error.
void acCheckGridFileEnd(HcContext& c);

// Process 0 closes the grid file; the others do nothing.
void acCloseGridFile(HcContext& c);

// The fields a patch takes from its patch record in either grid's file: the name, the kind, the
// box (kept as the file's box too), the wall flag, IsMapCV and the four volumes and areas.
void acTakePatchRecord(TPatch& p, const cf::GridObject& o);

}  // namespace hc
