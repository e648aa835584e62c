// Nodes of the cut grid: the cut nodes on the edges of the cut leaves, then the node table of
// all cells, both by 64-bit keys alone.
#include <algorithm>
#include <string>

#include "compile/coCutGrid.h"

namespace co {

namespace {

constexpr int kMsgStage = 183;

// The leaves that hold a cut record, in pool order.
template <class Visit>
void eachcutleaf(CousOctree& t, Visit visit) {
  // Both walks of coCollectCutNodes go through this one test, so the second meets the same leaves
  // whose keys the first gathered.
  for (ARCell& a : t.ARCells)
    if (a.NoChild == 0 && a.PRPS == kPRPSOpen && a.CutInfo != 0)
      visit(a, t.CutInfos.at(static_cast<std::size_t>(a.CutInfo - 1)));
}

// Entry j (1-based) of the node list of cell c; 0 for no cell or a position past the list.
std::int64_t listentry(const CousGrid& grid, std::int32_t c, std::int64_t j) {
  // A marked cell number is used by its magnitude, so references of faces made inside a cut cell
  // resolve as well.
  if (c == 0 || j < 1 || j > kCellNodes) return 0;
  return grid.cell(c < 0 ? -c : c).Nodes[static_cast<std::size_t>(j - 1)];
}

}  // namespace

void coNodeOfKey(const CousBaseGrid& g, std::int64_t key, std::int32_t& ix, std::int32_t& iy,
                 std::int32_t& iz) {
  // Inverts the key formula and halves the steps, so a midpoint falls to its lower line. With
  // KeyStrideY = 9 and KeyStrideZ = 81, key 23 gives k = 22, hence iz = 1, iy = 22 / 9 / 2 + 1 = 2
  // and ix = 4 / 2 + 1 = 3.
  const std::int64_t k = key - 1;
  iz = static_cast<std::int32_t>(k / g.KeyStrideZ / 2 + 1);
  iy = static_cast<std::int32_t>(k % g.KeyStrideZ / g.KeyStrideY / 2 + 1);
  ix = static_cast<std::int32_t>(k % g.KeyStrideY / 2 + 1);
}

void coCollectCutNodes(CoDiag& d, const CousBaseGrid& g, CousOctree& t,
                       std::int64_t No_CUT_SUMPOINT, CousNodeKeys& k) {
  k.CutNodes.clear();
  if (!coAllocate(d, k.FNodXYZ, No_CUT_SUMPOINT, " CutNodes(1)")) return;
  std::size_t n = 0;
  eachcutleaf(t, [&](ARCell&, const CutInfo& r) {
    for (int v = kCutCorners + 1; v <= kCutVertices; ++v) {
      const std::int64_t key = r.Point[static_cast<std::size_t>(v - 1)];
      // The size check keeps the keys within the room allotted; keys beyond it are not stored.
      if (key != 0 && n < k.FNodXYZ.size()) k.FNodXYZ[n++] = key;
    }
  });
  int error = 0;
  cousSortKeys1(k.FNodXYZ.data(), nullptr, static_cast<std::int64_t>(n), error);
  // Leaves that share an edge deliver the same key. Merging removes neighbouring duplicates only,
  // so the sort must come first.
  const std::int64_t distinct =
      std::unique(k.FNodXYZ.begin(), k.FNodXYZ.begin() + static_cast<std::ptrdiff_t>(n)) -
      k.FNodXYZ.begin();
  if (coAllocate(d, k.CutNodes, distinct, " CutNodes")) {
    for (std::int64_t i = 0; i < distinct; ++i)
      k.CutNodes[static_cast<std::size_t>(i)].NodeKey = k.FNodXYZ[static_cast<std::size_t>(i)];
    eachcutleaf(t, [&](ARCell& a, CutInfo& r) {
      for (int v = kCutCorners + 1; v <= kCutVertices; ++v) {
        std::int64_t& p = r.Point[static_cast<std::size_t>(v - 1)];
        if (p == 0) continue;
        const std::int64_t b = cousFindCutNode(k.CutNodes, p);
        // The minus sign tells a cut node from a lattice key, which is at least 1. This makes the
        // step a one-time one: another run would take these negative numbers for keys.
        p = -b;
        if (b == 0) continue;
        CutNode& c = k.CutNodes[static_cast<std::size_t>(b - 1)];
        const CoVertexOffset& o = coVertexOffset(v);
        float lo[3], hi[3];
        cousGridLineXYZ(g, a.IX, a.IY, a.IZ, lo[0], lo[1], lo[2]);
        // The high corner is one grid line further on, which holds for a cut leaf of the finest
        // level. An edge point with offsets 1, 0, 2 takes x from EdgeXYZ, y from the low lines and
        // z from the high lines.
        cousGridLineXYZ(g, a.IX + 1, a.IY + 1, a.IZ + 1, hi[0], hi[1], hi[2]);
        float xyz[3];
        for (std::size_t e = 0; e < 3; ++e)
          xyz[e] = o[e] == 0   ? lo[e]
                   : o[e] == 2 ? hi[e]
                               : r.EdgeXYZ[static_cast<std::size_t>(v - kCutCorners - 1)];
        c.x = xyz[0];
        c.y = xyz[1];
        c.z = xyz[2];
      }
    });
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<std::int64_t>().swap(k.FNodXYZ);
}

void coCutNodes(CoDiag& d, const CousBaseGrid& g, CousGrid& grid, CousNodeKeys& k) {
  const std::string stage = coMsg(d, kMsgStage) + " UNNodes";
  coReportStage(d, stage, CoStageLine::Start);
  const auto release = [&k] {
    cousFreeNodeKeys(k);
    std::vector<CutNode>().swap(k.CutNodes);
  };
  std::int64_t entries = 0;  // the entries of all cell lists
  for (const UNCell& u : grid.UNCells) entries += cousListLength(u.Nodes.data(), kCellNodes);
  std::vector<std::int64_t> FNodCutID;
  if (!coAllocate(d, k.FNodXYZ, entries, " Parsol FNodXYZ...") ||
      !coAllocate(d, FNodCutID, entries, " Parsol FNodXYZ...") ||
      !coAllocate(d, k.FNodOldID, entries, " Parsol FNodXYZ..."))
    return release();
  std::int64_t w = 0;
  for (UNCell& u : grid.UNCells)
    for (std::size_t j = 0; j < kCellNodes && u.Nodes[j] != 0; ++j) {
      const std::int64_t e = u.Nodes[j];
      const std::int64_t cut = e > 0 ? 0 : -e;
      const std::size_t i = static_cast<std::size_t>(w);
      // A cut node is replaced by its key for sorting, so both kinds of entry order together;
      // FNodCutID keeps its number for the coordinates.
      k.FNodXYZ[i] = cut == 0 ? e : k.CutNodes.at(static_cast<std::size_t>(cut - 1)).NodeKey;
      FNodCutID[i] = cut;
      k.FNodOldID[i] = ++w;
      // The list now holds running positions, which link a cell entry to its sorted row through
      // FNodOldID.
      u.Nodes[j] = w;
    }
  int error = 0;  // the sort needs no room of its own: it cannot fail
  cousSortKeys2(k.FNodXYZ.data(), FNodCutID.data(), k.FNodOldID.data(), entries, error);
  if (!coAllocate(d, k.FNodNewID, entries, " FNodNewID")) return release();
  std::int64_t distinct = 0;
  for (std::int64_t i = 0; i < entries; ++i)
    if (i == 0 ||
        k.FNodXYZ[static_cast<std::size_t>(i)] != k.FNodXYZ[static_cast<std::size_t>(i - 1)])
      ++distinct;
  if (!coAllocate(d, grid.UNNodes, distinct, " UNNodes")) return release();
  grid.NoNodes = static_cast<std::int32_t>(distinct);
  std::int64_t o = 0;
  for (std::int64_t i = 0; i < entries; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    // A change of key starts a new node, and o then is its 1-based number. Keys 23, 50, 23 at
    // positions 1 to 3 sort to positions 1, 3, 2, so positions 1 and 3 get node 1 and position 2
    // gets node 2.
    if (i == 0 || k.FNodXYZ[s] != k.FNodXYZ[s - 1]) {
      ft::Vec3& p = grid.UNNodes[static_cast<std::size_t>(o++)];
      if (FNodCutID[s] != 0) {
        const CutNode& c = k.CutNodes.at(static_cast<std::size_t>(FNodCutID[s] - 1));
        p = {c.x, c.y, c.z};
      } else {
        std::int32_t ix = 0, iy = 0, iz = 0;
        coNodeOfKey(g, k.FNodXYZ[s], ix, iy, iz);
        cousGridLineXYZ(g, ix, iy, iz, p[0], p[1], p[2]);
      }
    }
    k.FNodNewID[static_cast<std::size_t>(k.FNodOldID[s] - 1)] = o;
  }
  for (UNCell& u : grid.UNCells)
    for (std::size_t j = 0; j < kCellNodes && u.Nodes[j] != 0; ++j)
      u.Nodes[j] = k.FNodNewID[static_cast<std::size_t>(u.Nodes[j] - 1)];
  // Faces come after the cells because their references are read from the cell lists, which must
  // already hold final node numbers.
  for (UNFace& f : grid.UNFaces) {
    if (f.Cell1 == 0 && f.Cell2 == 0) continue;  // reported by the face builder
    for (std::int64_t& e : f.FaceNodes)
      if (e != 0) e = e > 0 ? listentry(grid, f.Cell2, e) : listentry(grid, f.Cell1, -e);
    // The marks are cleared after the entries are resolved, since a negative Cell1 or Cell2 still
    // names the list to read. From here on the face has one cell.
    if (f.Cell1 < 0) f.Cell1 = 0;
    if (f.Cell2 < 0) f.Cell2 = 0;
  }
  release();
  coReportStage(d, stage, CoStageLine::End);
}

}  // namespace co
