/*
 * Dumps a single cell for inspection: coTestOneCell draws it whole and logs its description with a
 * Fortran text block, coTestOneFace draws its faces as separate polygons. Both VTK files number
 * the points 1..n by their place in the cell's node list, and addpoints writes the coordinates in
 * that same order, so no grid node number appears in the connectivity. The log instead uses
 * hexahedron point numbers taken from CutCode. The two reports share no state and can run in
 * either order.
 */
#include "compile/coTestOneCell.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "compile/costMarkVTK.h"
#include "ftools/atCutHex.h"
#include "ftools/atTOOLS.h"
#include "ftools/atVTK.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr std::string_view kSeparator = "! ================================";

// The fixed name of a report file in the folder of PrefixResFiles.
std::string reportfile(const std::string& prefix, std::string_view name) {
  // Keeps the part of the prefix before its last component: out/run1 with ONE_CELLS.vtk gives
  // out/ONE_CELLS.vtk.
  return prefix.substr(0, ft::lastcomponent(prefix)) + std::string(name);
}

// Number of the cell's nodes (the slots before the first empty one).
int nodecount(const UNCell& u) {
  return cousListLength(u.Nodes.data(), kCellNodes);
}

// The points of a report file: the cell's nodes in list order, as stored.
void addpoints(ft::VtkWriter& vtk, const CousGrid& g, const UNCell& u, int n) {
  // The caller passes the same n to coOpenVtk, so the number of points announced and the number
  // written agree.
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    const ft::Vec3& p = g.node(cousNodeOf(u.Nodes[j]));
    ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
  }
}

// The hexahedron point (1-20) of each node and the faces of the cell: the description and the
// text block of the debug log.
void writelog(CoDiag& d, const CousGrid& g, std::int32_t c, const UNCell& u, int n) {
  const auto put = [&d](std::string_view line) { coWriteSlot(d, kSlotDebugLog, line); };
  // Maps a position in the node list (from 1) to its hexahedron point, as packed in CutCode.
  const auto vertex = [&u](int j) { return std::int64_t{ft::cutcodeget(u.CutCode, j)}; };
  put("");
  put(ft::fwrite("(a,i10,a)", {" ===== One Cell, ID = ", std::int64_t{c}, " ================"}));
  put(ft::fwrite("(a,i5,a,i5,a,i5)", {"ix=", std::int64_t{u.IX}, "  iy= ", std::int64_t{u.IY},
                                      "  iz=", std::int64_t{u.IZ}}));
  put("");
  put(" ======= Описание ячейки ===========");
  put(ft::fwrite("(a,i3)", {"  Тип=", std::int64_t{static_cast<int>(u.CellKind)}}));
  put("     PH-вершины:");
  for (int j = 1; j <= n; ++j)
    put(ft::fwrite("(a,i2,a,i2)", {"     iVert=", std::int64_t{j}, " iPH=", vertex(j)}));
  put("");
  put(" =================================");

  put("");
  put(kSeparator);
  put(" subroutine Shape01");
  ft::CutFaces faces{};
  ft::cuthexfaces(n, u.CutCode, faces);
  for (const auto& f : faces) {
    // The first entry of a face is its number of points, followed by that many node positions; 0
    // marks an unused entry.
    const int m = f[0];
    if (m == 0) continue;
    std::string list;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m); ++k)
      list += ft::fwrite("(i2)", {vertex(f[k])}) + ",";
    // Drops the comma after the last point; m is at least 1 here, so the text is not empty.
    // Positions 1, 4, 2 that stand for points 5, 12, 6 give "call Face(3, (/ 5,12, 6/))".
    list.pop_back();
    put(ft::fwrite("(a,i1,a,a,a)", {"   call Face(", std::int64_t{m}, ", (/", list, "/))"}));
  }
  put(" end subroutine");
  put("");
  put("");
  put("");
  put(kSeparator);
  put(" subroutine Init01");
  put(" use myDATA");
  put("   siX = 1.0");
  put("   siY = 1.0");
  put("   siZ = 1.0");
  // Coordinates are stored under the hexahedron point, not the list position, so they match the
  // numbers in the Face calls above.
  for (int j = 1; j <= n; ++j) {
    const ft::Vec3& p = g.node(cousNodeOf(u.Nodes[static_cast<std::size_t>(j - 1)]));
    put(ft::fwrite("(a,i2,a,g12.4,a,g12.4,a,g12.4,a)", {"   PPH(1:3,", vertex(j), ")  = (/", p[0],
                                                        "*siX,", p[1], "*siY,", p[2], "*siZ /)"}));
  }
  put(" end subroutine");
  put("");
}

}  // namespace

void coTestOneCell(CoDiag& d, const std::string& prefix, const CousGrid& g, std::int32_t c) {
  const UNCell& u = g.cell(c);
  const int n = nodecount(u);
  const bool cut = u.CellKind == CoCellKind::Polyhedron;
  // the cell's points as positions 1..n of the file; a cut cell as the quadratic hexahedron
  std::vector<std::int32_t> points;
  if (cut) {
    // Feeding positions instead of node numbers to cuthexnodes makes the 20 entries it returns
    // refer directly to the points of this file.
    std::array<std::int64_t, kCellNodes> positions{};
    for (int j = 1; j <= n; ++j) positions[static_cast<std::size_t>(j - 1)] = j;
    const std::array<std::int32_t, 20> hex = ft::cuthexnodes(positions.data(), u.CutCode);
    points.assign(hex.begin(), hex.end());
  } else {
    for (int j = 1; j <= n; ++j) points.push_back(j);
  }
  const std::string name = reportfile(prefix, "ONE_CELLS.vtk");
  ft::VtkWriter vtk;
  if (coOpenVtk(d, vtk, name, "Test One Cells", n, 1, ft::kVtkMixed, true)) {
    addpoints(vtk, g, u, n);
    // The size counts the leading point count of the cell as well: 1 + 20 for a cut cell, 1 + 8
    // for a plain hexahedron.
    ft::atbegincellsvtk(vtk, cut ? 21 : n + 1);
    ft::ataddcellvtk(vtk, points);
    // The number behind CellKind is written unchanged as the VTK cell type.
    const std::array<std::int8_t, 1> type = {static_cast<std::int8_t>(u.CellKind)};
    ft::atcelltypesvtk(vtk, type);
    coCloseVtk(d, vtk, name);
  }
  // Stands outside the block above, so the log section appears even when the VTK file cannot be
  // made.
  writelog(d, g, c, u, n);
}

void coTestOneFace(CoDiag& d, const std::string& prefix, const CousGrid& g, std::int32_t c) {
  const UNCell& u = g.cell(c);
  const int n = nodecount(u);
  ft::CutFaces faces{};
  ft::cuthexfaces(n, u.CutCode, faces);
  // the faces of three points or more, and the size of their list
  std::vector<std::span<const int>> written;
  std::int64_t S = 0;
  for (const auto& f : faces) {
    // One or two points do not span a polygon.
    if (f[0] <= 2) continue;
    // The spans point into faces, which must stay unchanged until the polygons are written.
    written.push_back(std::span<const int>(f).subspan(1, static_cast<std::size_t>(f[0])));
    // Each polygon takes its points plus the count before them: six quadrilaterals give S = 30.
    S += f[0] + 1;
  }
  // The field takes as many of these as there are polygons, so no more than seven may be written.
  static constexpr std::array<float, 7> robjid = {1, 2, 3, 4, 5, 6, 7};
  const auto F = static_cast<std::int32_t>(written.size());
  const std::string name = reportfile(prefix, "ONE_FACE_CELLS.vtk");
  ft::VtkWriter vtk;
  if (!coOpenVtk(d, vtk, name, "Test One Faces of Cell", n, F, ft::kVtkPolygons, true)) return;
  addpoints(vtk, g, u, n);
  ft::atbegincellsvtk(vtk, S);
  for (std::span<const int> f : written) {
    const std::vector<std::int32_t> polygon(f.begin(), f.end());
    ft::ataddcellvtk(vtk, polygon);
  }
  ft::atscalarvtk(vtk, "FACEID", std::span<const float>(robjid).first(written.size()),
                  ft::kVtkCellData);
  coCloseVtk(d, vtk, name);
}

}  // namespace co
