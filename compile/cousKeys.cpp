// Node keys of the unstructured grid: corner keys of the finest lattice, the key table with its
// numbering, the sort of keys with their companions and the lookup of cut nodes.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "compile/cousdata.h"

namespace co {

std::int64_t cousCornerKey(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy,
                           std::int32_t iz) {
  return (iz - 1) * g.NodesXY + (iy - 1) * g.NodesX + ix;
}

void cousKeyCorner(const CousBaseGrid& g, std::int64_t key, std::int32_t& ix, std::int32_t& iy,
                   std::int32_t& iz) {
  const std::int64_t k = key - 1;
  iz = static_cast<std::int32_t>(k / g.NodesXY + 1);
  iy = static_cast<std::int32_t>(k % g.NodesXY / g.NodesX + 1);
  ix = static_cast<std::int32_t>(k % g.NodesX + 1);
}

void cousCellCorners(const CousBaseGrid& g, std::int32_t IX, std::int32_t IY, std::int32_t IZ,
                     int Lev, std::array<std::int32_t, 8>& x, std::array<std::int32_t, 8>& y,
                     std::array<std::int32_t, 8>& z) {
  const std::int32_t x1 = IX + cousLevelSpan(g, 0, Lev) + 1;
  const std::int32_t y1 = IY + cousLevelSpan(g, 1, Lev) + 1;
  const std::int32_t z1 = IZ + cousLevelSpan(g, 2, Lev) + 1;
  x = {IX, x1, x1, IX, IX, x1, x1, IX};
  y = {IY, IY, y1, y1, IY, IY, y1, y1};
  z = {IZ, IZ, IZ, IZ, z1, z1, z1, z1};
}

void cousAllocNodeKeys(CousNodeKeys& k, CoDiag& d, std::int64_t n) {
  const std::int64_t room = std::max<std::int64_t>(n, 1);
  coAllocate(d, k.FNodXYZ, room, " UNNodes%FNodXYZ");
  coAllocate(d, k.FNodOldID, room, " UNNodes%FNodXYZ");
  k.NoFNod = 0;
}

std::int32_t cousAddNode(CousNodeKeys& k, const CousBaseGrid& g, std::int32_t ix, std::int32_t iy,
                         std::int32_t iz) {
  const std::size_t p = static_cast<std::size_t>(k.NoFNod);
  k.FNodXYZ.at(p) = cousCornerKey(g, ix, iy, iz);
  k.FNodOldID.at(p) = k.NoFNod + 1;
  return ++k.NoFNod;
}

std::int32_t cousNumberNodes(CousNodeKeys& k, CoDiag& d, const CousBaseGrid& g,
                             std::vector<ft::Vec3>& nodes) {
  const std::int32_t n = k.NoFNod;
  int error = 0;
  cousSortKeys1(k.FNodXYZ.data(), k.FNodOldID.data(), n, error);
  coAllocate(d, k.FNodNewID, n, " FNodNewID");
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (i == 0 ||
        k.FNodXYZ[static_cast<std::size_t>(i)] != k.FNodXYZ[static_cast<std::size_t>(i - 1)])
      ++count;
  coAllocate(d, nodes, count, " UNNodes");
  std::int32_t j = 0;
  std::int64_t previous = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int64_t key = k.FNodXYZ[static_cast<std::size_t>(i)];
    if (key != previous) {
      previous = key;
      ++j;
      std::int32_t ix = 0, iy = 0, iz = 0;
      cousKeyCorner(g, key, ix, iy, iz);
      ft::Vec3& p = nodes[static_cast<std::size_t>(j - 1)];
      cousGridLineXYZ(g, ix, iy, iz, p[0], p[1], p[2]);
    }
    k.FNodNewID[static_cast<std::size_t>(k.FNodOldID[static_cast<std::size_t>(i)] - 1)] = j;
  }
  return count;
}

void cousFreeNodeKeys(CousNodeKeys& k) {
  std::vector<std::int64_t>().swap(k.FNodXYZ);
  std::vector<std::int64_t>().swap(k.FNodNewID);
  std::vector<std::int64_t>().swap(k.FNodOldID);
  k.NoFNod = 0;
}

void cousGridLineXYZ(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                     float& x, float& y, float& z) {
  x = cousFineLines(g, 0).line(ix);
  y = cousFineLines(g, 1).line(iy);
  z = cousFineLines(g, 2).line(iz);
}

std::int64_t cousFindCutNode(std::span<const CutNode> CutNodes, std::int64_t v) {
  if (v < 0) return -v;
  const auto it =
      std::lower_bound(CutNodes.begin(), CutNodes.end(), v,
                       [](const CutNode& n, std::int64_t key) { return n.NodeKey < key; });
  if (it == CutNodes.end() || it->NodeKey != v) return 0;
  return it - CutNodes.begin() + 1;
}

namespace {

// Quicksort of keys[0..n) with the companions (null: none) moved alongside: ranges of up to 15
// keys by straight insertion, longer ones split around the median of three. The longer part
// of every split waits on the stack while the shorter one is sorted, so the stack holds at most
// log2(n) ranges and 64 always do.
template <int M>
void sortkeys(std::int64_t* keys, const std::array<std::int64_t*, M>& comp, std::int64_t n) {
  const auto swap = [&](std::int64_t i, std::int64_t j) {
    std::swap(keys[i], keys[j]);
    for (std::int64_t* c : comp)
      if (c != nullptr) std::swap(c[i], c[j]);
  };
  constexpr std::int64_t kInsertion = 15;
  std::array<std::pair<std::int64_t, std::int64_t>, 64> stack;
  int top = 0;
  std::int64_t l = 0, r = n - 1;
  for (;;) {
    if (r - l + 1 <= kInsertion) {
      for (std::int64_t j = l + 1; j <= r; ++j)
        for (std::int64_t i = j; i > l && keys[i - 1] > keys[i]; --i) swap(i - 1, i);
      if (top == 0) return;
      std::tie(l, r) = stack[static_cast<std::size_t>(--top)];
      continue;
    }
    // the median of keys l, middle and r at l + 1 is the pivot; l and r bound the scans
    swap((l + r) / 2, l + 1);
    if (keys[l] > keys[r]) swap(l, r);
    if (keys[l + 1] > keys[r]) swap(l + 1, r);
    if (keys[l] > keys[l + 1]) swap(l, l + 1);
    const std::int64_t pivot = keys[l + 1];
    std::int64_t i = l + 1, j = r;
    for (;;) {
      do ++i;
      while (keys[i] < pivot);
      do --j;
      while (keys[j] > pivot);
      if (j < i) break;
      swap(i, j);
    }
    swap(l + 1, j);
    // l..j-1 and i..r remain (the pivot at j is in place)
    if (r - i + 1 >= j - l) {
      stack[static_cast<std::size_t>(top++)] = {i, r};
      r = j - 1;
    } else {
      stack[static_cast<std::size_t>(top++)] = {l, j - 1};
      l = i;
    }
  }
}

}  // namespace

void cousSortKeys1(std::int64_t* keys, std::int64_t* companion, std::int64_t n, int& error) {
  error = 0;
  if (n > 1) sortkeys<1>(keys, {companion}, n);
}

void cousSortKeys2(std::int64_t* keys, std::int64_t* a, std::int64_t* b, std::int64_t n,
                   int& error) {
  error = 0;
  if (n > 1) sortkeys<2>(keys, {a, b}, n);
}

}  // namespace co
