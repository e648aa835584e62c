// The renumbering of the unstructured cells before the grid file is written: along a Morton
// curve or an axis order of the fine lattice, or by METIS (a partition into the sub-domains,
// numbered part by part, or a nested-dissection order). The cell records move in place, the
// faces follow, and the two maps stay for the cell order file. The cell graph also goes to
// the ".graph" file of the matrix-pattern viewer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compile/copar.h"
#include "compile/cousdata.h"

namespace co {

// The cell adjacency graph in compressed rows, 1-based: the neighbours of cell i are
// GLink(GNode(i)) .. GLink(GNode(i+1) - 1), ascending, a neighbour joined by two faces twice.
struct CoCellGraph {
  std::vector<std::int32_t> GNode;  // NoCells + 1 row starts
  std::vector<std::int32_t> GLink;  // NoLinks neighbours
  std::int32_t NoEdges = 0;         // faces joining two cells
  std::int32_t NoLinks = 0;         // 2 NoEdges
};

// The METIS calls the reordering makes (a test replaces one to force a failure). The
// integers are METIS's 32-bit idx_t, the reals its 32-bit real_t.
struct CoMetis {
  using Part = int (*)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                       std::int32_t*, std::int32_t*, std::int32_t*, float*, float*, std::int32_t*,
                       std::int32_t*, std::int32_t*);
  using Order = int (*)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                        std::int32_t*, std::int32_t*);
  Part PartGraphRecursive;
  Part PartGraphKway;
  Order NodeND;
};
// The METIS library itself.
const CoMetis& coMetisLibrary();

// What the reordering reads and changes.
struct CoReorderWork {
  CoDiag& d;
  int AlgoSFC;  // 0 none, 1 METIS, 2 Morton, 3 by IZ, 4 by IY, 5 by IX, 6 Morton + METIS
  const CousBaseGrid& base;
  CousGrid& grid;
  CoParall& par;
  std::vector<std::int64_t>& NewCellID;  // new number of old cell i at i - 1
  std::vector<std::int64_t>& OldCellID;  // old number of new cell k at k - 1
  const CoMetis& metis;
};

// The whole reordering: the maps, the new numbering, the ranges of the sub-domains, the moved
// cells and renumbered faces. A failure is a compiler error (it stops the compile); 0 back.
int coReorderCells(CoReorderWork& w);

// The key of a cell at fine position (IX, IY, IZ) in mode 2 (Morton over nbits bits per
// axis), 3 (by IZ), 4 (by IY) or 5 (by IX); 64-bit, so that the axis keys of a lattice of
// more than 2^31 fine cells do not overflow.
std::int64_t coCurveKey(int mode, std::int64_t IX, std::int64_t IY, std::int64_t IZ, int nbits,
                        std::int64_t NFX, std::int64_t NFY, std::int64_t NFZ);
// The bits of the Morton key per axis for the fine counts: the smallest b with 2^b above the
// largest count; 0 when it is not positive.
int coMortonBits(std::int32_t NFX, std::int32_t NFY, std::int32_t NFZ);
// Keys of one order, sorted; NewCellID(i) becomes the position of cell i in that order.
void coCurveOrder(CoDiag& d, int mode, const CousBaseGrid& b, const CousGrid& g,
                  std::vector<std::int64_t>& NewCellID, std::vector<std::int64_t>& OldCellID);
// The graph of the cells in the numbering before the reordering, or through map (old number
// to graph vertex) when it is not empty. False when an array cannot be allocated: reported as
// message 68 with the array's label, of the given severity.
bool coBuildCellGraph(CoDiag& d, const CousGrid& g, std::span<const std::int64_t> map,
                      CoCellGraph& graph, CoSeverity severity);
// Puts neighbour n into the row of cell c, keeping the row ascending (repeats kept).
void coGraphInsert(CoCellGraph& graph, std::int32_t c, std::int32_t n);
void coFreeCellGraph(CoCellGraph& graph);
// Moves every cell record from position i to NewCellID(i) in place, cycle by cycle, and
// renumbers the cells of the faces.
void coPermuteCells(CoDiag& d, CousGrid& g, std::vector<std::int64_t>& NewCellID);

// The cell order file <prefix>.cord (message 76 " .cord" when it cannot be written).
void coWriteCellOrder(CoDiag& d, const std::string& prefix, std::span<const std::int64_t> NewCellID,
                      std::span<const std::int64_t> OldCellID);
// The lines of the graph file: NoCells and NoLinks, then the neighbours of each cell.
std::vector<std::string> coGraphLines(const CoCellGraph& graph);
// Writes the graph file <prefix>.graph (message 76 " .GRAPH" when it cannot be opened).
void coWriteGraph(CoDiag& d, const std::string& prefix, const CoCellGraph& graph);
// The graph in the final numbering to <prefix>.graph; a graph that cannot be built is a
// warning and no file.
void coWriteCellGraph(CoDiag& d, const std::string& prefix, const CousGrid& g);

}  // namespace co
