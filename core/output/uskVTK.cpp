#include "core/output/uskVTK.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <string>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/output/acVTK.h"
#include "core/output/stkVTK.h"
#include "core/output/uskResults.h"
#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "ftools/atVector.h"

namespace hc {

namespace {

// Nodes of a cylindrical grid above this angle are put on the wedge angle.
constexpr float kWedgeMinAngle = 0.001f;

bool isCut(const UskGrid& g, i32 cell) {
  return !g.cell_bites.empty() && (g.cell_bites(cell) & kUskCellCut) != 0;
}

// Calls f(cell) for each VTK cell in order, with the grid cell whose value it takes: with split
// counts a cut cell as many times as its count says, every other cell once. False when the cut
// cells outnumber the split counts.
template <class F>
bool forEachVTKCell(const UskGrid& g, const UskVTKWork& w, F f) {
  const std::vector<std::int8_t>& split = w.geo.SplitCounts;
  std::size_t next = 0;
  for (i32 cell = 1; cell <= g.NoCells; ++cell) {
    if (split.empty() || !isCut(g, cell)) {
      f(cell);
      continue;
    }
    if (next == split.size()) return false;
    for (int k = 0; k < split[next]; ++k) f(cell);
    ++next;
  }
  return true;
}

// Whether the geometry read from the .kvtk file belongs to this grid: extra points of existing
// cells, point numbers among the points, and one value for every VTK cell.
bool fitsGrid(const UskGrid& g, const UskVTKWork& w) {
  const cf::KvtkGeometry& geo = w.geo;
  for (i32 cell : geo.ExtraPointCells)
    if (cell < 1 || cell > g.NoCells) return false;
  for (std::size_t k = 0; k < geo.CellList.size();
       k += static_cast<std::size_t>(geo.CellList[k]) + 1)
    for (i32 i = 1; i <= geo.CellList[k]; ++i) {
      const i32 p = geo.CellList[k + static_cast<std::size_t>(i)];
      if (p < 1 || p > w.NoPointsVTK) return false;
    }
  std::int64_t cells = 0;
  return forEachVTKCell(g, w, [&](i32) { ++cells; }) && cells == geo.NoCellsVTK;
}

// Process 0: the counts of the geometry, and with cut cells the geometry file read whole; 0, or
// 1 when that file is missing, damaged or made for another grid.
i32 buildGeometry(const HcContext& c, UskVTKWork& w) {
  const UskGrid& g = c.ugrid.grid;
  if (!c.cas.Main.IsCUTCELL) {
    w.NoPointsVTK = g.NoNodes;
    w.NoCellsVTK = g.NoCells;
    return 0;
  }
  w.cut = true;
  if (cf::kvtkRead(ft::trimr(c.main.CaseBase) + ".kvtk", w.geo) != cf::KvtkStatus::Ok) return 1;
  const std::int64_t points = std::int64_t{g.NoNodes} + w.geo.NoExtraPoints;
  if (points > std::numeric_limits<i32>::max()) return 1;
  w.NoPointsVTK = static_cast<i32>(points);
  w.NoCellsVTK = w.geo.NoCellsVTK;
  return fitsGrid(g, w) ? 0 : 1;
}

// Process 0: the points, cells and cell types.
void writeGeometry(const HcContext& c, const UskVTKWork& w, ft::VtkWriter& vtk) {
  const UskGrid& g = c.ugrid.grid;
  const bool cylindrical = g.cylindrical();
  for (i32 n = 1; n <= g.NoNodes; ++n) {
    UskVec3 p = g.nodes(n);
    if (cylindrical && p[1] > kWedgeMinAngle) {
      p[1] = kVTKWedgeAngle;
      ft::cyltocart(p.data());
    }
    ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
  }
  if (!w.cut) {
    ft::atbegincellsvtk(vtk);
    for (i32 cell = 1; cell <= g.NoCells; ++cell) ft::ataddcellvtk(vtk, g.cell_nodes(cell));
    ft::atcelltypesvtk(vtk);
    return;
  }
  for (i32 cell : w.geo.ExtraPointCells) {
    const UskVec3& p = c.run.IsParallel ? g.cell_centre(cell) : g.cells(cell).Centre;
    ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
  }
  ft::atbegincellsvtk(vtk, w.geo.CellListSize);
  const std::vector<i32>& list = w.geo.CellList;
  for (std::size_t k = 0; k < list.size(); k += static_cast<std::size_t>(list[k]) + 1) {
    std::array<i32, cf::kKvtkMaxCellPoints> nodes{};
    std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(k) + 1, list[k], nodes.begin());
    ft::ataddcellvtk(vtk, nodes);
  }
  ft::atcelltypesvtk(vtk, w.geo.CellTypes);
}

// Process 0: the value array; false when it cannot be had.
bool allocWork(UskVTKWork& w) {
  try {
    w.sglphi.assign(static_cast<std::size_t>(std::max(w.NoCellsVTK, w.NoPointsVTK)), 0.0f);
  } catch (const std::bad_alloc&) {
    w.sglphi = {};
    return false;
  }
  return true;
}

}  // namespace

void uskVTKMapValues(const UskGrid& g, const UskVTKWork& w, std::span<float> target,
                     bool cellMode) {
  std::size_t k = 0;
  auto put = [&](float v) {
    if (k < target.size()) target[k++] = v;
  };
  if (cellMode) {
    forEachVTKCell(g, w, [&](i32 cell) { put(g.usr4buf(cell)); });
    return;
  }
  for (i32 n = 1; n <= g.NoNodes; ++n) put(g.phi_nodes(n));
  for (i32 cell : w.geo.ExtraPointCells) put(g.usr4buf(cell));
}

bool uskWriteVTK(HcContext& c, std::string_view name, bool binary) {
  const bool root = c.run.MyID == 0;
  const bool outcell = acVTKOutCell(c);
  const UskGrid& g = c.ugrid.grid;
  UskVTKWork w;
  ft::VtkWriter vtk;
  i32 status = 0;
  if (root) {
    status = buildGeometry(c, w);
    if (status == 0) {
      if (acVTKOpen(c, vtk, name, binary, w.NoPointsVTK, w.NoCellsVTK,
                    w.cut ? ft::kVtkMixed : ft::kVtkHexahedra)) {
        writeGeometry(c, w, vtk);
        if (!outcell) ft::atrestartdatavtk(vtk);
      } else {
        status = 1;
      }
    }
  }
  acBcastInt(c.run, status);
  if (status == 0) {
    if (root && !allocWork(w)) status = kVTKNoMemory;
    acBcastInt(c.run, status);
  }
  if (status == 0) {
    acVTKForEachField(c.cas, [&](i32 iVar, int kind) {
      if (outcell)
        uskGatherCells(c, iVar, kind);
      else
        uskVariableToNodes(c, iVar, kind);
      if (!root) return;
      uskVTKMapValues(g, w, w.sglphi, outcell);
      const std::string field =
          ft::trimr(kind == 1 ? c.cas.PhiINFO(iVar).Name : c.cas.UserInfo(iVar).Name);
      ft::atscalarvtk(vtk, field, w.sglphi, outcell ? ft::kVtkCellData : 2);
    });
    status = acVTKWriteVelocity(c, vtk, w.NoPointsVTK, outcell, true,
                                [&](i32 iphi, std::span<float> out) {
                                  uskVariableToNodes(c, iphi, kUskFieldPhi);
                                  if (root) uskVTKMapValues(g, w, out, false);
                                },
                                {});
  }
  bool written = !root;
  if (root && vtk.isopen()) {
    if (status != 0) vtk.failed = true;
    written = acVTKClose(c, vtk, status == 0);
  }
  acBarrier(c.run);
  return written;
}

}  // namespace hc
