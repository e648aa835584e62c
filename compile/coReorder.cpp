/*
 * Renumbers the grid's cells so that neighbours lie close together or sub-domain by sub-domain,
 * and writes the order and the cell graph to files. coReorderCells fills NewCellID (old number to
 * new) with the identity, a curve order or a METIS result, has the domains split, moves the cells,
 * renumbers the faces and last builds the inverse OldCellID. The METIS path works on a graph of
 * cells joined by faces, built by coBuildCellGraph. Cell numbers, row starts and links count from
 * 1, with 0 for no cell.
 */
#include "compile/coReorder.h"

#include <metis.h>

#include <algorithm>
#include <new>
#include <type_traits>

#include "casefile/cord.h"
#include "compile/coParall.h"
#include "compile/cosource.h"
#include "ftools/fformat.h"

namespace co {

static_assert(std::is_same_v<idx_t, std::int32_t> && std::is_same_v<real_t, float>,
              "the reordering passes 32-bit METIS integers and reals");

namespace {

constexpr int kMsgNoMemory = 68, kMsgCannotWrite = 76, kMsgSort = 108, kMsgSorted = 109;
constexpr int kMsgPermute = 110, kMsgMetis = 163, kMsgCannotReorder = 190;
constexpr int kMaxRecursiveParts = 8;  // more parts go to the k-way partitioner

// Turns a number counted from 1 into a vector index. A 0 would wrap to a huge index, so callers
// must sort out missing cells first.
std::size_t at(std::int64_t i) {
  return static_cast<std::size_t>(i - 1);
}

// A METIS return other than METIS_OK stops the compile with the call and its code.
void checked(CoDiag& d, const char* call, int rc) {
  if (rc != METIS_OK)
    coReportError(d, coMsg(d, kMsgCannotReorder) + " " + call + " " + std::to_string(rc));
}

// The graph handed to METIS: the rows without repeated neighbours and self-loops.
struct MetisGraph {
  std::vector<idx_t> xadj, adjncy;
};

// METIS wants simple graphs, while cells sharing several faces repeat in a row. The rows must be
// sorted, since a repeat is recognised only next to its twin: the row 1 1 2 3 3 of cell 2 becomes
// 1 3. Several shared faces thus weigh no more than one.
MetisGraph metisGraph(const CoCellGraph& g) {
  MetisGraph m;
  const std::size_t n = g.GNode.size() - 1;
  m.xadj.resize(n + 1);
  m.adjncy.reserve(g.GLink.size());
  m.xadj[0] = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const auto cell = static_cast<std::int32_t>(i + 1);
    std::int32_t last = 0;
    for (std::int32_t p = g.GNode[i]; p < g.GNode[i + 1]; ++p) {
      const std::int32_t v = g.GLink[at(p)];
      if (v != cell && v != last) m.adjncy.push_back(v);
      last = v;
    }
    m.xadj[i + 1] = static_cast<idx_t>(m.adjncy.size()) + 1;
  }
  return m;
}

std::vector<idx_t> metisOptions() {
  std::vector<idx_t> o(METIS_NOPTIONS);
  METIS_SetDefaultOptions(o.data());
  // With this option METIS reads xadj and adjncy counted from 1 and returns its parts and orders
  // counted from 1, as the at() calls on the results expect.
  o[METIS_OPTION_NUMBERING] = 1;
  return o;
}

// The part of each cell; the part sizes into the table; cells numbered part by part, keeping
// their order within a part.
void coMetisPartition(CoReorderWork& w, CoCellGraph& g) {
  std::vector<idx_t> ipart;
  MetisGraph m;
  try {
    ipart.resize(g.GNode.size() - 1);
    m = metisGraph(g);
  } catch (const std::bad_alloc&) {
    coReportError(w.d, coMsg(w.d, kMsgNoMemory) + " Metis/iPART");
  }
  idx_t nvtxs = static_cast<idx_t>(ipart.size()), ncon = 1, nparts = w.par.nosubdomus;
  idx_t edgecut = 0;
  std::vector<idx_t> options = metisOptions();
  const bool kway = nparts > kMaxRecursiveParts;
  const CoMetis::Part call = kway ? w.metis.PartGraphKway : w.metis.PartGraphRecursive;
  checked(w.d, kway ? "METIS_PartGraphKway" : "METIS_PartGraphRecursive",
          call(&nvtxs, &ncon, m.xadj.data(), m.adjncy.data(), nullptr, nullptr, nullptr, &nparts,
               nullptr, nullptr, options.data(), &edgecut, ipart.data()));
  std::vector<cf::SubDomRec>& t = w.par.SubDomInfo;
  // SubDomInfo needs a record for each part, because the part numbers index it directly.
  for (cf::SubDomRec& s : t) s.NoCell = 0;
  for (idx_t p : ipart) ++t[at(p)].NoCell;
  // the first number of each part, then the cells in their order
  std::vector<std::int64_t> next(t.size() + 1, 1);
  // Running sums give the first number of each part. Sizes 3 and 2 give the starts 1 and 4, so
  // cells in parts 2 1 1 2 1 are numbered 4 1 2 5 3. The extra last entry only takes the final
  // sum.
  for (std::size_t p = 0; p < t.size(); ++p) next[p + 1] = next[p] + t[p].NoCell;
  for (std::size_t v = 0; v < ipart.size(); ++v) w.NewCellID[v] = next[at(ipart[v])]++;
}

// The nested-dissection order: the new number of cell i is its position in the order.
void coMetisOrder(CoReorderWork& w, CoCellGraph& g) {
  std::vector<idx_t> inew, iold;
  MetisGraph m;
  try {
    inew.resize(g.GNode.size() - 1);
    iold.resize(inew.size());
    m = metisGraph(g);
  } catch (const std::bad_alloc&) {
    coReportError(w.d, coMsg(w.d, kMsgNoMemory) + " Metis/iNEW & iOLD");
  }
  idx_t nvtxs = static_cast<idx_t>(inew.size());
  std::vector<idx_t> options = metisOptions();
  // the first separators from a node-based bisection, as METIS's ndmetis program orders: the
  // library's own default (from an edge cut) gives another order of the same graph
  options[METIS_OPTION_IPTYPE] = METIS_IPTYPE_NODE;
  // METIS returns both directions of the permutation; the second, from old number to new, is the
  // one kept. iold is there because the call requires it.
  checked(w.d, "METIS_NodeND",
          w.metis.NodeND(&nvtxs, m.xadj.data(), m.adjncy.data(), nullptr, options.data(),
                         iold.data(), inew.data()));
  std::copy(inew.begin(), inew.end(), w.NewCellID.begin());
}

// The METIS numbering of the graph, composed with the pre-order map when there is one.
void coMetisReorder(CoReorderWork& w, std::vector<std::int64_t>* map) {
  // With a map the graph is built in pre-order numbers, so METIS sees the cells in that order and
  // its result refers to them. The map must be a separate vector from NewCellID, which the METIS
  // step overwrites.
  const std::string what = coMsg(w.d, kMsgMetis) + " UNCells";
  coReportStage(w.d, what, CoStageLine::Start);
  CoCellGraph g;
  coBuildCellGraph(w.d, w.grid,
                   map ? std::span<const std::int64_t>(*map) : std::span<const std::int64_t>(), g,
                   CoSeverity::Error);
  if (w.par.nosubdomus > 1)
    coMetisPartition(w, g);
  else
    coMetisOrder(w, g);
  // The graph is no longer needed, and its memory is given back before the remaining steps.
  coFreeCellGraph(g);
  if (map) {
    std::vector<std::int64_t>& m = *map;
    // Goes from old number to pre-order number to final number. With the map 2 3 1 and the METIS
    // result 3 1 2, cell 1 goes through 2 to 1, cell 2 through 3 to 2, and cell 3 through 1 to 3.
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = w.NewCellID[at(m[i])];
    std::copy(m.begin(), m.end(), w.NewCellID.begin());
  }
  coReportStage(w.d, what, CoStageLine::End);
}

}  // namespace

// The METIS entry points as a table of function pointers; the steps above call METIS through
// w.metis rather than by name.
const CoMetis& coMetisLibrary() {
  static const CoMetis m{METIS_PartGraphRecursive, METIS_PartGraphKway, METIS_NodeND};
  return m;
}

// The smallest b with 2 to the power b above the largest count: 7 gives 3 and 8 gives 4. Counts of
// zero or less give 0. The 64-bit shift keeps the comparison valid up to the largest 32-bit count.
int coMortonBits(std::int32_t NFX, std::int32_t NFY, std::int32_t NFZ) {
  const std::int64_t top = std::max({NFX, NFY, NFZ});
  int b = 0;
  while (top > 0 && (std::int64_t{1} << b) <= top) ++b;
  return b;
}

// Maps a cell's position, counted from 1, to a sort key that also starts at 1. Modes 3, 4 and 5
// run line by line, with IX, IZ and IY varying fastest; nbits matters only to the Morton key. In
// mode 3 with NFX 4 and NFY 3, the position 2, 3, 2 gives 2 + 8 + 12 = 22.
std::int64_t coCurveKey(int mode, std::int64_t IX, std::int64_t IY, std::int64_t IZ, int nbits,
                        std::int64_t NFX, std::int64_t NFY, std::int64_t NFZ) {
  switch (mode) {
    case 3:
      return IX + NFX * (IY - 1) + NFX * NFY * (IZ - 1);
    case 4:
      return IZ + NFZ * (IX - 1) + NFX * NFZ * (IY - 1);
    case 5:
      return IY + NFY * (IZ - 1) + NFY * NFZ * (IX - 1);
    default: {  // Morton, also the pre-order of the METIS partition
      const auto x = static_cast<std::uint64_t>(IX - 1), y = static_cast<std::uint64_t>(IY - 1);
      const auto z = static_cast<std::uint64_t>(IZ - 1);
      std::uint64_t key = 0;
      // Interleaves the bits with y lowest, then x, then z. The position 2, 1, 2 has x = 1, y = 0,
      // z = 1, which sets bits 1 and 2 for 6, and the key is 7. Three bits are used per step, so
      // nbits may be at most 21 for the key to fit.
      for (int j = 0; j < nbits; ++j) {
        key |= ((y >> j) & 1u) << (3 * j);
        key |= ((x >> j) & 1u) << (3 * j + 1);
        key |= ((z >> j) & 1u) << (3 * j + 2);
      }
      return static_cast<std::int64_t>(key) + 1;
    }
  }
}

// NewCellID first serves as the array of keys and receives the numbering only at the end. Both
// vectors must already hold NoCells entries.
void coCurveOrder(CoDiag& d, int mode, const CousBaseGrid& b, const CousGrid& g,
                  std::vector<std::int64_t>& NewCellID, std::vector<std::int64_t>& OldCellID) {
  const std::string what = coMsg(d, kMsgSort) + " UNCells";
  coReportStage(d, what, CoStageLine::Start);
  const int nbits = coMortonBits(b.NFX, b.NFY, b.NFZ);
  const std::int64_t n = g.NoCells;
  for (std::int64_t i = 1; i <= n; ++i) {
    const UNCell& c = g.UNCells[at(i)];
    OldCellID[at(i)] = i;
    NewCellID[at(i)] = coCurveKey(mode, c.IX, c.IY, c.IZ, nbits, b.NFX, b.NFY, b.NFZ);
  }
  int error = 0;
  cousSortKeys1(NewCellID.data(), OldCellID.data(), n, error);
  if (error != 0)
    coPrintLine(d, " !!! Error of sorting UNCells", true);
  else
    coPrintLine(d, coMsg(d, kMsgSorted) + " UNCells - \u041e\u041a", true);
  // After the sort OldCellID lists the old cells in curve order, and this inverts it: 3 1 2 gives
  // cell 3 the number 1, cell 1 the number 2 and cell 2 the number 3. The keys are overwritten,
  // which is harmless because only OldCellID is read.
  for (std::int64_t k = 1; k <= n; ++k) NewCellID[at(OldCellID[at(k)])] = k;
  coReportStage(d, what, CoStageLine::End);
}

// Works in two passes over the faces: the first counts the links of each cell to lay out the rows,
// the second inserts them. Returns false with the graph emptied when memory runs out and the
// severity lets the compile go on. An empty map means the grid's own numbers.
bool coBuildCellGraph(CoDiag& d, const CousGrid& g, std::span<const std::int64_t> map,
                      CoCellGraph& graph, CoSeverity severity) {
  const auto vertex = [&map](std::int32_t c) {
    return map.empty() ? c : static_cast<std::int32_t>(map[at(c)]);
  };
  const std::size_t n = static_cast<std::size_t>(g.NoCells);
  // Names the allocation under way, so that the message tells which one failed.
  const char* label = " NoFacesofCells/GNode";
  try {
    std::vector<std::int32_t> NoFacesofCells(n + 1, 0);
    graph.GNode.assign(n + 1, 0);
    graph.NoEdges = 0;
    for (const UNFace& f : g.UNFaces) {
      // A face with a cell on one side only links nothing. The second pass must skip the same
      // faces, or the rows would not match their counts.
      if (f.Cell1 == 0 || f.Cell2 == 0) continue;
      ++graph.NoEdges;
      ++NoFacesofCells[at(vertex(f.Cell1))];
      ++NoFacesofCells[at(vertex(f.Cell2))];
    }
    std::int32_t start = 1;
    // Each start is the previous one plus that row's count: counts 1 2 1 give 1 2 4 5. The closing
    // entry lets the end of every row be read as the next start.
    for (std::size_t i = 0; i < n; ++i) {
      graph.GNode[i] = start;
      start += NoFacesofCells[i];
    }
    graph.GNode[n] = start;
    graph.NoLinks = 2 * graph.NoEdges;
    label = " GLink";
    graph.GLink.assign(static_cast<std::size_t>(graph.NoLinks), 0);
  } catch (const std::bad_alloc&) {
    // Freed first, so that composing the message has memory to work with.
    coFreeCellGraph(graph);
    coReportError(d, coMsg(d, kMsgNoMemory) + label, severity);
    return false;
  }
  for (const UNFace& f : g.UNFaces) {
    if (f.Cell1 == 0 || f.Cell2 == 0) continue;
    const std::int32_t a = vertex(f.Cell1), b = vertex(f.Cell2);
    coGraphInsert(graph, b, a);
    coGraphInsert(graph, a, b);
  }
  return true;
}

void coGraphInsert(CoCellGraph& graph, std::int32_t c, std::int32_t n) {
  coInsertSortedRow(graph.GNode, graph.GLink, c, n);
}

// Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
// NoEdges and NoLinks keep their values.
void coFreeCellGraph(CoCellGraph& graph) {
  std::vector<std::int32_t>().swap(graph.GNode);
  std::vector<std::int32_t>().swap(graph.GLink);
}

// Moves the cells in place along the cycles of the permutation, with one cell carried instead of a
// second array. NewCellID must hold each number from 1 to n once, or a cycle would not close. The
// sign marks the places already dealt with.
void coPermuteCells(CoDiag& d, CousGrid& g, std::vector<std::int64_t>& NewCellID) {
  std::string what = coMsg(d, kMsgPermute) + " UNCells";
  coReportStage(d, what, CoStageLine::Start);
  const auto n = static_cast<std::int64_t>(NewCellID.size());
  for (std::int64_t i = 1; i <= n; ++i) {
    if (NewCellID[at(i)] < 0) continue;  // moved with an earlier cycle
    UNCell carried = g.UNCells[at(i)];
    std::int64_t j = NewCellID[at(i)];
    NewCellID[at(i)] = -j;
    // For 2 3 1, cell 1 goes to place 2, the cell from there to place 3, and the one from place 3
    // is left in hand when j is back at 1; it is stored after the loop.
    while (j != i) {
      std::swap(carried, g.UNCells[at(j)]);
      const std::int64_t next = NewCellID[at(j)];
      NewCellID[at(j)] = -next;
      j = next;
    }
    g.UNCells[at(i)] = carried;
  }
  // The marks must go before the faces are renumbered, since the numbers are used as they stand
  // there.
  for (std::int64_t& v : NewCellID) v = -v;
  coReportStage(d, what, CoStageLine::End);
  what = coMsg(d, kMsgPermute) + " UNFaces";
  coReportStage(d, what, CoStageLine::Start);
  // The faces keep their own order; only the cell numbers in them change, and 0 stays 0.
  for (UNFace& f : g.UNFaces) {
    if (f.Cell1 != 0) f.Cell1 = static_cast<std::int32_t>(NewCellID[at(f.Cell1)]);
    if (f.Cell2 != 0) f.Cell2 = static_cast<std::int32_t>(NewCellID[at(f.Cell2)]);
  }
  coReportStage(d, what, CoStageLine::End);
}

// Returns 0 on every normal return; failures are reported through coReportError. The domains are
// split before the cells move, so coSplitDomains gets the finished numbering together with a grid
// still in its old order.
int coReorderCells(CoReorderWork& w) {
  const std::int32_t cells = w.grid.NoCells;
  const int parts = w.par.nosubdomus;
  if (parts > 1 && parts > cells)  // empty sub-domains would reach the solver
    coReportError(w.d, coMsg(w.d, kMsgCannotReorder) + " NoSubDomUS " + std::to_string(parts) +
                           " > NoCells " + std::to_string(cells));
  try {
    w.NewCellID.assign(static_cast<std::size_t>(cells), 0);
    w.OldCellID.assign(static_cast<std::size_t>(cells), 0);
  } catch (const std::bad_alloc&) {
    coReportError(w.d, coMsg(w.d, kMsgNoMemory) + " NewCellID/OLdCEllID");
  }
  int algo = w.AlgoSFC;
  if ((algo == 1 || algo == 6) && parts == 1) algo = 2;  // a serial case along the Morton curve
  switch (algo) {
    case 0:
      for (std::int64_t i = 1; i <= cells; ++i) w.NewCellID[at(i)] = i;
      coSplitDomains(w.d, 2, w.par, w.grid, {});
      break;
    case 1:
      coMetisReorder(w, nullptr);
      coSplitDomains(w.d, 3, w.par, w.grid, {});
      break;
    case 6:
      coCurveOrder(w.d, 6, w.base, w.grid, w.NewCellID, w.OldCellID);
      // OldCellID is borrowed as the pre-order map, since coMetisReorder overwrites NewCellID. Its
      // proper contents are set at the end of the function.
      w.OldCellID = w.NewCellID;
      coMetisReorder(w, &w.OldCellID);
      coSplitDomains(w.d, 3, w.par, w.grid, {});
      break;
    // Takes the remaining values, including the 2 set above; those other than 3, 4 and 5 give the
    // Morton curve.
    default:
      coCurveOrder(w.d, algo, w.base, w.grid, w.NewCellID, w.OldCellID);
      coSplitDomains(w.d, 2, w.par, w.grid, {});
      break;
  }
  coPermuteCells(w.d, w.grid, w.NewCellID);
  // Built from the final numbering, whatever the chosen case left in OldCellID.
  for (std::int64_t i = 1; i <= cells; ++i) w.OldCellID[at(w.NewCellID[at(i)])] = i;
  return 0;
}

void coWriteCellOrder(CoDiag& d, const std::string& prefix, std::span<const std::int64_t> NewCellID,
                      std::span<const std::int64_t> OldCellID) {
  // Nothing is written unless the file opened, and the unit is closed before a failure is
  // reported.
  const bool ok = coOpenBinUnit(d, kSlotOutput, prefix + ".cord", true) &&
                  cf::writeCord(coUnit(d, kSlotOutput), NewCellID, OldCellID);
  coCloseUnit(d, kSlotOutput);
  if (!ok) coReportError(d, coMsg(d, kMsgCannotWrite) + " .cord");
}

// The first line has the number of cells and NoLinks, which counts every edge twice; then comes
// one line of neighbours per cell, empty for a cell without any. Three cells in a row give 3 4,
// then 2, then 1 3, then 2. Repeated neighbours are kept, unlike in the graph given to METIS.
std::vector<std::string> coGraphLines(const CoCellGraph& graph) {
  static const ft::FFormat value("(1X,I11)");  // every value as a blank and 11 columns
  const auto put = [](std::string& line, std::int64_t v) {
    const ft::FArg arg = v;
    ft::fwrite_append(line, value, {&arg, 1});
  };
  const std::size_t n = graph.GNode.empty() ? 0 : graph.GNode.size() - 1;
  std::vector<std::string> lines(n + 1);
  put(lines[0], static_cast<std::int64_t>(n));
  put(lines[0], graph.NoLinks);
  for (std::size_t i = 0; i < n; ++i)
    for (std::int32_t p = graph.GNode[i]; p < graph.GNode[i + 1]; ++p)
      put(lines[i + 1], graph.GLink[at(p)]);
  return lines;
}

void coWriteGraph(CoDiag& d, const std::string& prefix, const CoCellGraph& graph) {
  if (!coOpenTextUnit(d, kSlotOutput, prefix + ".graph", true))
    coReportError(d, coMsg(d, kMsgCannotWrite) + " .GRAPH");
  for (const std::string& l : coGraphLines(graph)) coWriteSlot(d, kSlotOutput, l);
  coCloseUnit(d, kSlotOutput);
}

// The graph is built afresh in the grid's present cell numbers. Lack of memory is only a warning
// here, and the file is then left out.
void coWriteCellGraph(CoDiag& d, const std::string& prefix, const CousGrid& g) {
  CoCellGraph graph;
  if (!coBuildCellGraph(d, g, {}, graph, CoSeverity::Warning)) return;
  coWriteGraph(d, prefix, graph);
  coFreeCellGraph(graph);
}

}  // namespace co
