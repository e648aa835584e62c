#include "core/grid/uskLists.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskPatchLists.h"

namespace hc {

namespace {

using i32 = std::int32_t;

// One phase list over the local items first..last (own items up to lastOwn) that `in` selects:
// count 0 and no list for none, the implicit form for all of them, else the items in order.
template <class In>
bool phaseList(i32 first, i32 lastOwn, i32 last, In in, std::vector<i32>& list, i32& count,
               i32& countOwn) {
  i32 n = 0, own = 0;
  for (i32 k = first; k <= last; ++k)
    if (in(k)) {
      ++n;
      if (k <= lastOwn) ++own;
    }
  list.clear();
  if (n == 0) {
    count = countOwn = 0;
    return true;
  }
  if (n == last - first + 1) {
    count = first - last - 1;
    countOwn = first - lastOwn - 1;
    return true;
  }
  count = countOwn = 0;
  if (!uskMakeList(list, n)) return false;
  i32 t = 0;
  for (i32 k = first; k <= last; ++k)
    if (in(k)) list[static_cast<std::size_t>(t++)] = k;
  count = n;
  countOwn = own;
  return true;
}

}  // namespace

bool uskMakeList(std::vector<std::int32_t>& list, std::int32_t n) {
  try {
    list.assign(static_cast<std::size_t>(n), 0);
  } catch (const std::exception&) {
    std::vector<std::int32_t>().swap(list);
    return false;
  }
  return true;
}

std::string_view uskBuildLists(const UskGrid& g, UskLists& l) {
  if (!phaseList(
          g.IpCVF, g.IsCVL, g.IpCVL, [&](i32 c) { return g.usmatf(c) != 0; }, l.clFlowList,
          l.NoFlowCells, l.NoFlowCellsOwn))
    return "clFlowList";
  if (!phaseList(
          g.IpCVF, g.IsCVL, g.IpCVL, [&](i32 c) { return g.usmats(c) != 0; }, l.clStructList,
          l.NoStructCells, l.NoStructCellsOwn))
    return "clStructList";
  const auto flow = [&](i32 f) { return g.usmatf(g.posCell(f)) > 0 && g.usmatf(g.negCell(f)) > 0; };
  const auto solid = [&](i32 f) {
    return g.usmats(g.posCell(f)) > 0 && g.usmats(g.negCell(f)) > 0;
  };
  if (!phaseList(1, g.IFXYZ_L, g.IFXYZ_P, flow, l.fcFlowList, l.NoFlowFaces, l.NoFlowFacesOwn))
    return "fcFlowList";
  if (!phaseList(1, g.IFXYZ_L, g.IFXYZ_P, solid, l.fcStructList, l.NoStructFaces,
                 l.NoStructFacesOwn))
    return "fcStructList";
  // The contact faces: explicit whenever there are any.
  i32 n = 0, own = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f)
    if (g.facexyz(f).flags & kUskFaceContact) {
      ++n;
      if (f <= g.IFXYZ_L) ++own;
    }
  l.fcFCList.clear();
  l.NoFCFaces = l.NoFCFacesOwn = 0;
  if (n > 0) {
    if (!uskMakeList(l.fcFCList, n)) return "fcFCList";
    i32 t = 0;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f)
      if (g.facexyz(f).flags & kUskFaceContact) l.fcFCList[static_cast<std::size_t>(t++)] = f;
    l.NoFCFaces = n;
    l.NoFCFacesOwn = own;
  }
  l.NoFaceBS0 = 0;
  for (i32 k = 1; k <= g.IFBS_L; ++k)
    if (g.facebs(k).ObjID == 0) ++l.NoFaceBS0;
  return {};
}

namespace {

// Row starts of the cells rowCell(1..rows): AINDEX(1) = 1, then each row one entry more than
// the counted faces of its cell (lesfaces by own cell).
template <class RowCell>
void fillRows(UskRowIndex& r, i32 rows, RowCell rowCell, const std::vector<i32>& lesfaces,
              i32 IsCVF) {
  r.AINDEX(1) = 1;
  for (i32 k = 1; k <= rows; ++k)
    r.AINDEX(k + 1) = r.AINDEX(k) + lesfaces[static_cast<std::size_t>(rowCell(k) - IsCVF)] + 1;
}

// The own faces of each own cell whose two cells `in` admits.
template <class In>
void countFaces(const UskGrid& g, In in, std::vector<i32>& lesfaces) {
  std::fill(lesfaces.begin(), lesfaces.end(), 0);
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
    const i32 p = g.posCell(f), n = g.negCell(f);
    if (!in(p) || !in(n)) continue;
    ++lesfaces[static_cast<std::size_t>(p - g.IsCVF)];
    ++lesfaces[static_cast<std::size_t>(n - g.IsCVF)];
  }
}

// Position (1-based) of cell c in an ascending list, 0 when absent.
i32 position(const std::vector<i32>& list, i32 c) {
  const auto it = std::lower_bound(list.begin(), list.end(), c);
  return it != list.end() && *it == c ? static_cast<i32>(it - list.begin()) + 1 : 0;
}

// One phase of an explicit cell list: its rows over its own cells and the positions of the
// cells of its faces; false when a face's cell is not in the list.
bool phaseRows(const UskGrid& g, const std::vector<i32>& cells, i32 noCellsOwn,
               const std::vector<i32>& faces, i32 noFaces, const UskArray<std::int8_t>& mat,
               std::vector<i32>& lesfaces, UskRowIndex& r, std::vector<i32>& pos,
               std::vector<i32>& neg) {
  r.AINDEX = UskArray<i32>(cf::Range{1, noCellsOwn + 1}, 0);
  pos.assign(static_cast<std::size_t>(std::max(noFaces, 0)), 0);
  neg.assign(pos.size(), 0);
  bool found = true;
  for (i32 i = 1; i <= noFaces; ++i) {
    const i32 w = faces[static_cast<std::size_t>(i - 1)];
    const std::size_t at = static_cast<std::size_t>(i - 1);
    pos[at] = position(cells, g.posCell(w));
    neg[at] = position(cells, g.negCell(w));
    if (pos[at] == 0 || neg[at] == 0) found = false;
  }
  if (noCellsOwn > 0) {
    countFaces(
        g, [&](i32 c) { return mat(c) > 0; }, lesfaces);
    fillRows(
        r, noCellsOwn, [&](i32 k) { return cells[static_cast<std::size_t>(k - 1)]; }, lesfaces,
        g.IsCVF);
  }
  return found;
}

}  // namespace

int uskAddLESARRAYS(const UskGrid& g, const UskLists& l, UskCSRIndex& csr, int mode) {
  csr = UskCSRIndex{};
  if (mode != 1) return 0;
  // The faces counted per own cell, in 32 bits: a cell may have more than 127 faces.
  const i32 n = std::max(g.IsCVL - g.IsCVF + 1, 0);
  std::vector<i32> lesfaces(static_cast<std::size_t>(n), 0);
  csr.csrSpaceBeg.AINDEX = UskArray<i32>(cf::Range{1, n + 1}, 0);
  countFaces(
      g, [](i32) { return true; }, lesfaces);
  fillRows(
      csr.csrSpaceBeg, n, [&](i32 k) { return g.IsCVF - 1 + k; }, lesfaces, g.IsCVF);
  int error = 0;
  if (l.NoFlowCells > 0 &&
      !phaseRows(g, l.clFlowList, l.NoFlowCellsOwn, l.fcFlowList, l.NoFlowFaces, g.usmatf, lesfaces,
                 csr.csrFlowBeg, csr.flowles_pos, csr.flowles_neg))
    error = 1;
  if (l.NoStructCells > 0 &&
      !phaseRows(g, l.clStructList, l.NoStructCellsOwn, l.fcStructList, l.NoStructFaces, g.usmats,
                 lesfaces, csr.csrStructBeg, csr.structles_pos, csr.structles_neg) &&
      error == 0)
    error = 2;
  return error;
}

void uskAddLESARRAYS(HcContext& c, int mode) {
  UskGridService& s = c.ugrid;
  const int error = uskAddLESARRAYS(s.grid, s.lists, s.csr, mode);
  if (error != 0)
    acError(c, "uskAddLESARRAYS: Internal Error = " + std::to_string(error), " ", " ");
}

void uskBuildCellFaceLists(HcContext& c) {
  UskGridService& s = c.ugrid;
  uskSetLevelMasks(s.grid);
  for (TPatch& p : c.cas.Patches.e) {
    uskBuildPatchLists(c, p);
    acCheckErrors(c);
  }
  const std::string_view failed = uskBuildLists(s.grid, s.lists);
  if (!failed.empty()) acCheckAlloc(c, 1, failed);
  acCheckErrors(c);
}

}  // namespace hc
