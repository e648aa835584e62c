// Reading the unstructured grid of the case: casebuild's grid file (<case>.kgr, its records
// those of casefile/kgr.h) into the arrays of parall/uskGrid.h, with the cell and face geometry
// computed on the way.
//
// Serially one process reads the whole grid. In a parallel run process 0 reads the records and
// sends them to every process in blocks (one broadcast of integers and one of reals per block
// of cells, faces or nodes); each process keeps its own cells and the faces that touch them,
// numbers its halo faces and halo cells in file order, finds its neighbour processes and then
// fetches the records of its halo cells from their owners. Process 0 keeps the node lists of
// the whole grid and, in a parallel run, the centre and volume of every cell.
//
// Records, after the head that acOpenGridFile checks: the ten sizes (the nine of them the case
// gives must match [Main], NFZ by its magnitude; a negative NFZ sets IsNoRefZ), the background
// grid, the nodes, the cells (Centre the mean of the nodes, size the extent of their box, the
// volume by the kind; on the sector grid of TypeMesh 4 the sector volume and the ZR area),
// the faces (centre the mean of the nodes, area and normal of their polygon; the second cell
// of an inner face is POS, the first NEG; a boundary face belongs to the larger of its two cell
// numbers), one integer, and the NoPatch patch records.
//
// Process 0 checks the values as it reads them (serially and in a parallel run, as the
// structured grid's reader does): the counts of the case against the file's size before any
// array is made, every node finite and inside the domain's box, every cell's level, fine-grid
// place, media, object and node count, its volume positive and finite, every face's cells
// (two distinct ones for an inner face), object, node count and area, the contact faces with
// the structure as many as the case's NoFaceFS, and that the centre of an inner face that is
// not periodic lies in the box of each of its cells. The first value
// that does not hold is Solver 5 with " .KGR", the file's name and the value ("level(12) = -17,
// not 0..2"), status 9.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cf {
struct KgrUsCell;
struct KgrUsFace;
}  // namespace cf

namespace hc {

struct HcContext;
struct TPatch;

// What the values of a cell and a face record may be: from the case's [Main] and the grid.
struct UskRecordLimits {
  std::int32_t MaxLevel = 0;
  std::array<std::int32_t, 3> NF{};  // NFX, NFY, |NFZ|
  std::int32_t NoCells = 0;
  std::int32_t NoFMat = 0, NoSMat = 0, NoFSModel = 0;
  std::int32_t NoPatch = 0;  // objects 0..NoPatch
  // a cylindrical grid: a face on its axis has no area
  bool cylindrical = false;
};

// What is wrong with cell `cell` of the grid file (its record, the number of its leading node
// numbers that are not 0, its volume), empty when nothing is: "level(12) = -17, not 0..2".
std::string uskCellFault(const UskRecordLimits& k, std::int32_t cell, const cf::KgrUsCell& rec,
                         int nodes, float volume);
// What is wrong with face `face` of the grid file (its record, its leading node numbers, its
// area), empty when nothing is: "face(40) cells 7, 7".
std::string uskFaceFault(const UskRecordLimits& k, std::int32_t face, const cf::KgrUsFace& rec,
                         int nodes, float area);

// The grid of the case: serially the ranges of the whole grid, in a parallel run the sub-domain
// file's; the arrays (uskAllocGrid); the read (uskReadGrid or uskPReadGrid) between
// acOpenGridFile and acCloseGridFile; the counts of the grid listing (c.usk); the level masks
// and the lists (uskBuildCellFaceLists); then the periodic inlet generator (uskPIGInit). Collective
// in a parallel run.
//
// Errors, each stopping every process (at once serially, at the next collective check in a
// parallel run): a case without cells (NoCELLS 0 or less) is Solver 650; a grid record unlike the
// case's is Solver 5; a cell kind without a volume (anything but 10, 12, 13 and 25) is 506 with the
// kind and the cell; a process whose faces do not give the counts of its sub-domain record (own
// inner, halo, boundary faces, halo cells) is 108 with the count's name and both values (serially a
// grid file unlike its own sizes is 5), and one whose neighbours are not the record's NoSubDomNB is
// 107; nothing is stored past the counts the arrays were made for. A record that cannot be read is
// the unit's read error.
void uskLoadGrid(HcContext& c);

// The counts of the grid listing (c.usk) from the case's [Main].
void uskTakeListingCounts(HcContext& c);

// The serial read of the records after the head, the unit of the grid file open.
void uskReadGrid(HcContext& c);
// The parallel read of the same records; collective. Its end, when the parallel information
// file is open: the block " --- Exchange parameters ---" with a line per neighbour (its
// process and the halo faces shared with it).
void uskPReadGrid(HcContext& c);

// One patch record of the grid file into p: the name, the kind, the box (kept as the file's box
// too), USType, ObjID, the cell and face counts (kept as the file's counts too), the wall flag,
// IsMapCV and the four volumes and areas; p active, its flag word 0, its lists empty. The
// parallel form reads on process 0 and gives the record to every process; it returns false
// (on every process) when process 0 could not read it.
void uskReadPatchRecordSerial(HcContext& c, TPatch& p);
bool uskReadPatchRecord(HcContext& c, TPatch& p);

}  // namespace hc
