/*
 * Turns the finished grid into its output files: VTK drawings of cells and faces, the .kvtk cell
 * geometry and a text table of the faces of one boundary object. The whole-cell writers draw
 * hexahedra and quadrilaterals, while the cut-grid writers draw mixed cells and polygons from the
 * stored node lists. The cut-cell drawing and the .kvtk file both take their cells from vtkcells,
 * so their cells come in the same order. Each VTK writer settles its counts before it opens the
 * file, then sends points, cells and cell values in that order. The .kvtk writer empties lists in
 * w.ph that the cut-cell drawing reads, so it has to come after that drawing.
 */
#include "compile/cousVTK.h"

#include <array>
#include <new>
#include <utility>
#include <vector>

#include "casefile/gridobj.h"
#include "casefile/kvtk.h"
#include "compile/coParall.h"
#include "compile/costMarkVTK.h"
#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68, kMsgCannotWrite = 76, kMsgVtk = 100;
constexpr float kAngleZero = 1e-10f;

// Cells, nodes, faces and objects are numbered from 1, the vectors from 0. The number 0 stands for
// none and must be sorted out before the call, because it would wrap to the largest size_t.
std::size_t at(std::int64_t i) {
  return static_cast<std::size_t>(i - 1);
}

// A point as the VTK files draw it: on a cylindrical grid (r, angle, z) with an angle above
// 1e-10 taken as 9 degrees, turned into Cartesian coordinates.
ft::Vec3 vtkpoint(ft::Vec3 p, bool cylindrical) {
  if (cylindrical) {
    // Angles at or below the limit stay as stored, so nodes on the zero plane are drawn there and
    // those with a larger angle land together on the plane of the sector angle.
    if (p[1] > kAngleZero) p[1] = kVtkSectorAngle;
    ft::cyltocart(p.data());
  }
  return p;
}

// The stage line of a VTK file: message 100 and its name.
std::string stagetext(CoDiag& d, const std::string& name, bool quoted) {
  return coMsg(d, kMsgVtk) + (quoted ? coQuoted(name) : " " + name);
}

// One value per written cell or face; message 68 with the label when it cannot be had.
std::vector<float> allocfield(CoDiag& d, std::size_t n, const char* label) {
  try {
    return std::vector<float>(n);
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + label);
  }
  return {};
}

// The nodes of a cell or face list before its first empty slot, as 32-bit node numbers.
template <std::size_t N>
std::vector<std::int32_t> listnodes(const std::array<std::int64_t, N>& list) {
  std::vector<std::int32_t> out;
  for (std::int64_t e : list) {
    // The lists have a fixed length and are filled from the front, so the first 0 ends them; a
    // list with no empty slot is taken in full.
    if (e == 0) break;
    out.push_back(cousNodeOf(e));
  }
  return out;
}

// The mean of the cell's nodes (before its first empty slot), as stored.
ft::Vec3 cellmean(const CousGrid& g, const UNCell& c) {
  // Sums in double and rounds to float once at the end. The mean is taken over the stored
  // coordinates, (r, angle, z) on a cylindrical grid, so a caller that draws it still has to pass
  // it through vtkpoint. A cell without nodes gives the origin instead of a division by zero.
  ft::Vec3d s{};
  const std::vector<std::int32_t> nodes = listnodes(c.Nodes);
  for (std::int32_t n : nodes)
    for (int k = 0; k < 3; ++k)
      s[static_cast<std::size_t>(k)] += g.node(n)[static_cast<std::size_t>(k)];
  ft::Vec3 m{};
  for (std::size_t k = 0; k < 3; ++k)
    m[k] = nodes.empty() ? 0.0f : static_cast<float>(s[k] / static_cast<double>(nodes.size()));
  return m;
}

// A tetrahedron or wedge of the cut grid with its nodes in VTK's orientation, as drawn: the
// tetrahedron's first triangle faces its apex, the wedge's first triangle faces away from its
// second. The node lists of these parts follow the cut polygon and the sides of the cell,
// which run either way round; a list that runs the other way has its triangles turned.
void vtkorientation(const CousGrid& g, bool cylindrical, CoCellKind kind,
                    std::vector<std::int32_t>& nodes) {
  // Other kinds, and lists whose length does not fit their kind, are left as they are.
  const bool tetra = kind == CoCellKind::Tetra && nodes.size() == 4;
  const bool wedge = kind == CoCellKind::Wedge && nodes.size() == 6;
  if (!tetra && !wedge) return;
  std::array<ft::Vec3d, 6> p{};
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    // The direction is judged on the points as drawn, since moving the angles to the sector plane
    // changes the shape that the viewer sees.
    const ft::Vec3 q = vtkpoint(g.node(nodes[k]), cylindrical);
    p[k] = {q[0], q[1], q[2]};
  }
  ft::Vec3d a{}, b{}, n{}, d{};
  for (std::size_t x = 0; x < 3; ++x) {
    a[x] = p[1][x] - p[0][x];
    b[x] = p[2][x] - p[0][x];
    // from the first triangle toward the apex, or toward the second triangle
    d[x] = tetra ? p[3][x] - p[0][x] : (p[3][x] + p[4][x] + p[5][x] - p[0][x] - p[1][x] - p[2][x]);
  }
  // n is the normal of the first triangle and d points to the apex or the second triangle; for a
  // wedge d is three times the distance of the centres, which leaves the sign unchanged. For the
  // tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) both are (0,0,1), so s is 1 and the order
  // stays. With the second and third nodes exchanged s is -1 and they are swapped back.
  ft::crossproduct8(a.data(), b.data(), n.data());
  const double s = ft::dotproduct8(n.data(), d.data());
  // A flat part gives s = 0 and is kept for both kinds, as neither order would be better.
  if (tetra ? s >= 0 : s <= 0) return;
  std::swap(nodes[1], nodes[2]);
  // Both triangles are turned together so that node k of the first still lies opposite node k + 3
  // of the second.
  if (wedge) std::swap(nodes[4], nodes[5]);
}

// The VTK cells of the grid: each cell, a cut cell as its parts (coCellPolyhedron), with the
// cell each VTK cell stands for.
struct VtkCells {
  std::vector<std::int32_t> list;  // per VTK cell: its point count, then its points
  std::vector<std::int8_t> types;
  std::vector<std::int32_t> owner;  // the cell of each VTK cell
};

// Walks the cells in number order and appends to three lists that grow together: types and owner
// have one entry per VTK cell, list has a count followed by that many points. A tetrahedron over
// nodes 5, 6, 9, 12 appends 4, 5, 6, 9, 12. A polyhedron can add several VTK cells, which is why
// owner is needed to get back to the grid cell. The counter centres starts at 0 once per call and
// is carried from one polyhedron to the next, so it must not be reset inside the loop.
VtkCells vtkcells(const CousGrid& g, bool IsSplitPH, bool cylindrical) {
  VtkCells v;
  std::int32_t centres = 0;
  CoSubCells sub;
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const UNCell& u = g.cell(c);
    if (u.CellKind == CoCellKind::Polyhedron) {
      coCellPolyhedron(g, IsSplitPH, c, sub, centres);
      for (int p = 0; p < sub.count; ++p) {
        const auto& nodes = sub.nodes[static_cast<std::size_t>(p)];
        // A part with fewer nodes than the slots ends at its first 0; the bound on k stops the
        // scan for a part that fills them all.
        std::int32_t k = 0;
        while (k < kSubCellNodes && nodes[static_cast<std::size_t>(k)] != 0) ++k;
        v.list.push_back(k);
        v.list.insert(v.list.end(), nodes.begin(), nodes.begin() + k);
        v.types.push_back(static_cast<std::int8_t>(sub.types[static_cast<std::size_t>(p)]));
        v.owner.push_back(c);
      }
    } else {
      std::vector<std::int32_t> nodes = listnodes(u.Nodes);
      vtkorientation(g, cylindrical, u.CellKind, nodes);
      v.list.push_back(static_cast<std::int32_t>(nodes.size()));
      v.list.insert(v.list.end(), nodes.begin(), nodes.end());
      // The number of the cell kind goes out unchanged as the VTK cell type, so the values of
      // CoCellKind must remain VTK's type codes for the kinds that reach this branch.
      v.types.push_back(static_cast<std::int8_t>(u.CellKind));
      v.owner.push_back(c);
    }
  }
  return v;
}

// Writes the fields in the order given, each over the VTK cells (the value of the cell each
// stands for) when some cell has it.
void writefields(CousVtkWork& w, ft::VtkWriter& vtk, std::span<const CousCellField> fields,
                 std::span<const std::int32_t> owner) {
  // One buffer serves the fields in turn; each pass overwrites it completely, so nothing of the
  // field before is left in it.
  std::vector<float> phi = allocfield(w.d, owner.size(), " VTK.CElls");
  for (CousCellField k : fields) {
    // The sub-domain number counts as present for any cell, so without this test a grid with a
    // single sub-domain would get a constant field.
    if (k == CousCellField::SubDomID && w.par.nosubdomus == 1) continue;
    bool any = false;
    for (std::size_t i = 0; i < owner.size(); ++i) {
      bool present = false;
      phi[i] = cousCellFieldValue(w.grid, w.par, owner[i], k, present);
      // The loop does not stop at the first cell that has the field, because phi must be filled to
      // its end before it is written. Cells without a material keep 0 in a field that other cells
      // need.
      any = any || present;
    }
    if (any) ft::atscalarvtk(vtk, cousCellFieldName(k), phi, ft::kVtkCellData);
  }
}

// The selected faces of a face file: all (mode 0) or those of objects (mode 1).
bool selected(const UNFace& f, int mode) {
  return mode == 0 || f.ObjFace != 0;
}

std::string facefile(const std::string& prefix, int mode) {
  return prefix + (mode == 1 ? "_obj_faces.vtk" : "_faces.vtk");
}
const char* facetitle(int mode) {
  return mode == 1 ? "Objects Faces" : "All Faces";
}

}  // namespace

std::string_view cousCellFieldName(CousCellField k) {
  // Indexed by the field number less one, so the order must follow the numbers of CousCellField.
  static constexpr std::string_view kNames[kCousCellFields] = {
      "MatF", "MatS", "ModelFS", "ObjID", "CellID", "SubDomID", "POOR_CELL"};
  return kNames[static_cast<int>(k) - 1];
}

float cousCellFieldValue(const CousGrid& g, const CoParall& p, std::int32_t c, CousCellField k,
                         bool& present) {
  const UNCell& u = g.cell(c);
  int F = 0, S = 0, P = 0;
  // The cell keeps one packed medium number; it is split here into flow material, structure
  // material and model, of which the three material fields show one each.
  cousDecodeMedium(u.PRPS, F, S, P);
  int v = 0;
  switch (k) {
    case CousCellField::MatF:
      v = F;
      break;
    case CousCellField::MatS:
      v = S;
      break;
    case CousCellField::ModelFS:
      v = P;
      break;
    case CousCellField::ObjID:
      v = u.ObjVOL;
      break;
    case CousCellField::CellID:
      v = c;
      break;
    case CousCellField::SubDomID:
      v = coFindSubDomain(p, c);
      break;
    case CousCellField::POOR_CELL:
      // The cell flags may be absent, and then the value is 0. The field still counts as present,
      // so it is written as zeros.
      v = g.FlagCells.empty() ? 0 : g.FlagCells[at(c)];
      break;
  }
  const bool material =
      k == CousCellField::MatF || k == CousCellField::MatS || k == CousCellField::ModelFS;
  // present is only ever set, never cleared: the caller has to start it at false for each question
  // it asks.
  if (!material || v != 0) present = true;
  return static_cast<float>(v);
}

CousFineBox cousCellFineBox(const CousBaseGrid& b, const UNCell& c) {
  const std::size_t L = c.LEV;
  return {c.IX, c.IY, c.IZ, b.DXLev[L] + 1, b.DYLev[L] + 1, b.DZLev[L] + 1};
}

// Finds the cell whose side the face is, then reads the corners off that cell's fine-index box,
// without using the face's own node list. Cell1 lies on the low side of a face and Cell2 on the
// high side, so the flags N, E and H, a cell's high sides, go with Cell1, and S, W and L with
// Cell2. The first flag that matches decides. When the result is false, corners is left untouched.
bool cousFaceLatticeCorners(const CousBaseGrid& b, const CousGrid& g, std::int32_t f,
                            std::array<std::array<std::int32_t, 3>, 4>& corners) {
  const UNFace& u = g.face(f);
  const std::uint16_t fl = u.FaceFlags;
  // the finer cell of an inner face (Cell2 when both are of one level)
  const auto finer = [&] {
    // The number 0 means no cell on that side; it is tested first because g.cell must not be asked
    // for it. Where two levels meet, the face has the size of the finer cell, the one with the
    // larger LEV, and the coarser cell's box would draw it too large.
    if (u.Cell1 == 0) return u.Cell2;
    if (u.Cell2 == 0) return u.Cell1;
    return g.cell(u.Cell1).LEV > g.cell(u.Cell2).LEV ? u.Cell1 : u.Cell2;
  };
  enum Side { N, S, E, W, H, L, None };
  std::int32_t cell = 0;
  Side side = None;
  if (fl & kFaceSideN) {
    cell = u.Cell1, side = N;
  } else if (fl & kFaceSideS) {
    cell = u.Cell2, side = S;
  } else if (fl & kFaceSideE) {
    cell = u.Cell1, side = E;
  } else if (fl & kFaceSideW) {
    cell = u.Cell2, side = W;
  } else if (fl & kFaceSideH) {
    cell = u.Cell1, side = H;
  } else if (fl & kFaceSideL) {
    cell = u.Cell2, side = L;
  } else if (fl & (kFaceInnerY | kFaceInnerX | kFaceInnerZ)) {
    cell = finer();
    // For an inner Y face between cells of one level, finer gives Cell2, so low is false and the
    // face is drawn as the S side of Cell2.
    const bool low = cell == u.Cell1;  // the face is the cell's high side
    side = (fl & kFaceInnerY) ? (low ? N : S) : (fl & kFaceInnerX) ? (low ? E : W) : (low ? H : L);
  }
  if (side == None || cell <= 0) return false;
  const CousFineBox x = cousCellFineBox(b, g.cell(cell));
  const std::int32_t x0 = x.IX, x1 = x.IX + x.nX, y0 = x.IY, y1 = x.IY + x.nY, z0 = x.IZ,
                     z1 = x.IZ + x.nZ;
  using C = std::array<std::array<std::int32_t, 3>, 4>;
  // The order of the corners sets the normal. On side N the first edge runs along +x and the next
  // along +z, and their cross product is -y, from the high y side into the cell. Changing the
  // order of one case would turn that side's faces around.
  switch (side) {
    case N:
      corners = C{{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}};
      break;
    case S:
      corners = C{{{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}}};
      break;
    case E:
      corners = C{{{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}};
      break;
    case W:
      corners = C{{{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}};
      break;
    case H:
      corners = C{{{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}};
      break;
    case L:
      corners = C{{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}};
      break;
    case None:
      break;
  }
  return true;
}

// Needs a grid of whole cells: the eight node slots are read without a stop at an empty one, and
// the header announces a single cell type for the file. If the file cannot be opened the body is
// skipped, but the closing stage line still comes.
void cousWriteCellsVTK(CousVtkWork& w, bool binary) {
  const CousGrid& g = w.grid;
  const std::string name = w.prefix + "_cells.vtk";
  const std::string stage = stagetext(w.d, name, true);
  coReportStage(w.d, stage, CoStageLine::Start);
  ft::VtkWriter vtk;
  if (coOpenVtk(w.d, vtk, name, "Cells of " + w.prefix, g.NoNodes, g.NoCells, ft::kVtkHexahedra,
                binary)) {
    // The header has announced NoNodes points, so UNNodes must hold exactly that many. Their order
    // gives the point numbers that the cells refer to.
    for (const ft::Vec3& n : g.UNNodes) {
      const ft::Vec3 p = vtkpoint(n, w.cylindrical);
      ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
    }
    ft::atbegincellsvtk(vtk);
    std::vector<std::int32_t> owner(static_cast<std::size_t>(g.NoCells));
    for (std::int32_t c = 1; c <= g.NoCells; ++c) {
      std::array<std::int32_t, 8> nodes{};
      for (std::size_t j = 0; j < 8; ++j) nodes[j] = cousNodeOf(g.cell(c).Nodes[j]);
      ft::ataddcellvtk(vtk, nodes);
      // Each cell is drawn as one VTK cell, so the owner list is simply 1, 2, 3 and so on; it lets
      // this writer share writefields with the cut grid.
      owner[at(c)] = c;
    }
    ft::atcelltypesvtk(vtk);
    using F = CousCellField;
    constexpr F fields[] = {F::MatF, F::MatS, F::ObjID, F::ModelFS, F::CellID, F::SubDomID};
    writefields(w, vtk, fields, owner);
    coCloseVtk(w.d, vtk, name);
  }
  coReportStage(w.d, stage, CoStageLine::End);
}

// Works in two passes over its own corner points. First the corners of each drawn face go into a
// key table and quads keeps the table entries; once the table is complete it is numbered and the
// entries are replaced by point numbers. The table and the points are local, so the grid's nodes
// and faces are not changed.
void cousWriteFacesVTK(CousVtkWork& w, bool binary, int mode) {
  const CousGrid& g = w.grid;
  const std::string name = facefile(w.prefix, mode);
  const std::string stage = stagetext(w.d, name, true);
  coReportStage(w.d, stage, CoStageLine::Start);
  // the corners of the selected faces as entries of a key table of this writer's own, then as
  // its point numbers
  std::vector<float> robjid;
  std::vector<std::array<std::int32_t, 4>> quads;
  try {
    robjid.reserve(static_cast<std::size_t>(g.NoFaces));
    quads.reserve(static_cast<std::size_t>(g.NoFaces));
  } catch (const std::bad_alloc&) {
    coReportError(w.d, coMsg(w.d, kMsgNoMemory) + " ROBJID");
  }
  CousNodeKeys keys;
  // Four corners per face is the most that can be added. The product is formed in 64 bits because
  // it can pass the 32-bit range while the face count still fits.
  cousAllocNodeKeys(keys, w.d, 4 * std::int64_t{g.NoFaces});
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    std::array<std::array<std::int32_t, 3>, 4> c{};
    // Faces without a usable side are left out as well, so the header takes its count from quads
    // and not from NoFaces. robjid grows only along with quads, which keeps value i with face i.
    if (!selected(g.face(f), mode) || !cousFaceLatticeCorners(w.base, g, f, c)) continue;
    std::array<std::int32_t, 4>& q = quads.emplace_back();
    for (std::size_t j = 0; j < 4; ++j) q[j] = cousAddNode(keys, w.base, c[j][0], c[j][1], c[j][2]);
    robjid.push_back(g.face(f).ObjFace);
  }
  std::vector<ft::Vec3> points;
  const std::int32_t npoints = cousNumberNodes(keys, w.d, w.base, points);
  // Must stand between the numbering and the release of the table: before it there are no numbers,
  // and after it the entries lead nowhere.
  for (auto& q : quads)
    for (std::int32_t& p : q) p = static_cast<std::int32_t>(cousNodeNumber(keys, p));
  cousFreeNodeKeys(keys);
  ft::VtkWriter vtk;
  if (coOpenVtk(w.d, vtk, name, facetitle(mode), npoints, static_cast<std::int32_t>(quads.size()),
                ft::kVtkQuads, binary)) {
    for (const ft::Vec3& n : points) {
      const ft::Vec3 p = vtkpoint(n, w.cylindrical);
      ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
    }
    ft::atbegincellsvtk(vtk);
    for (const auto& q : quads) ft::ataddcellvtk(vtk, q);
    ft::atscalarvtk(vtk, "OBJID", robjid, ft::kVtkCellData);
    coCloseVtk(w.d, vtk, name);
  }
  coReportStage(w.d, stage, CoStageLine::End);
}

void cousWriteCutCellsVTK(CousVtkWork& w, bool binary) {
  const CousGrid& g = w.grid;
  const bool split = w.keys.IsSplitPH;
  const std::string name = w.prefix + "_cells.vtk";
  const std::string stage = stagetext(w.d, name, false);
  coReportStage(w.d, stage, CoStageLine::Start);
  const VtkCells v = vtkcells(g, split, w.cylindrical);
  // cousWriteVTKGeometry releases this list. After that call it is empty, and the centre points
  // would be missing from the file.
  const std::vector<std::int32_t>& centres = w.ph.PHCentreCells;
  // Centre points exist only when polyhedra are split. They follow the grid nodes, so with 100
  // nodes the first centre is point 101, and their order must be that of the list.
  const auto extra = static_cast<std::int32_t>(split ? centres.size() : 0);
  ft::VtkWriter vtk;
  if (coOpenVtk(w.d, vtk, name, "Cells of " + w.prefix, g.NoNodes + extra,
                static_cast<std::int32_t>(v.types.size()), ft::kVtkMixed, binary)) {
    for (const ft::Vec3& n : g.UNNodes) {
      const ft::Vec3 p = vtkpoint(n, w.cylindrical);
      ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
    }
    for (std::int32_t k = 0; k < extra; ++k) {
      const ft::Vec3 p =
          vtkpoint(cellmean(g, g.cell(centres[static_cast<std::size_t>(k)])), w.cylindrical);
      ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
    }
    // The size counts the leading number of each cell too: a tetrahedron takes 5 entries and a
    // hexahedron 9.
    ft::atbegincellsvtk(vtk, static_cast<std::int64_t>(v.list.size()));
    // i stands on a count and jumps over the points behind it. With 4 at index 0 the points are at
    // 1 to 4 and the next count is at 5.
    for (std::size_t i = 0; i < v.list.size(); i += static_cast<std::size_t>(v.list[i]) + 1)
      ft::ataddcellvtk(vtk, std::span<const std::int32_t>(v.list).subspan(
                                i + 1, static_cast<std::size_t>(v.list[i])));
    ft::atcelltypesvtk(vtk, v.types);
    using F = CousCellField;
    constexpr F fields[] = {F::MatF,   F::MatS,     F::ModelFS,  F::ObjID,
                            F::CellID, F::SubDomID, F::POOR_CELL};
    writefields(w, vtk, fields, v.owner);
    coCloseVtk(w.d, vtk, name);
  }
  coReportStage(w.d, stage, CoStageLine::End);
}

void cousWriteCutFacesVTK(CousVtkWork& w, bool binary, int mode) {
  const CousGrid& g = w.grid;
  const std::string name = facefile(w.prefix, mode);
  const std::string stage = stagetext(w.d, name, false);
  coReportStage(w.d, stage, CoStageLine::Start);
  // the point of each node: every node (mode 0), or the nodes of the selected faces numbered
  // in node order (mode 1)
  std::vector<std::int64_t> point;
  try {
    // In mode 0 each node starts as used, so the numbering below gives node n the point n; in mode
    // 1 a node has to be marked by a selected face first.
    point.assign(static_cast<std::size_t>(g.NoNodes), mode == 0 ? 1 : 0);
  } catch (const std::bad_alloc&) {
    coReportError(w.d, coMsg(w.d, kMsgNoMemory) + " FNodNewID");
  }
  std::int64_t listsize = 0;
  std::vector<float> robjid;
  for (const UNFace& f : g.UNFaces) {
    if (!selected(f, mode)) continue;
    const std::vector<std::int32_t> nodes = listnodes(f.FaceNodes);
    for (std::int32_t n : nodes) point[at(n)] = 1;
    // This pass must choose faces and nodes exactly as the writing pass below does, since the
    // header's list size and face count are taken from here.
    listsize += static_cast<std::int64_t>(nodes.size()) + 1;
    robjid.push_back(f.ObjFace);
  }
  std::int32_t npoints = 0;
  // Replaces the marks by running numbers and leaves unused nodes at 0: the marks 0, 1, 1, 0, 1
  // become 0, 1, 2, 0, 3.
  for (std::int64_t& p : point)
    if (p != 0) p = ++npoints;
  ft::VtkWriter vtk;
  if (coOpenVtk(w.d, vtk, name, facetitle(mode), npoints, static_cast<std::int32_t>(robjid.size()),
                ft::kVtkPolygons, binary)) {
    for (std::int32_t n = 1; n <= g.NoNodes; ++n) {
      // Runs in the same node order as the numbering, so the position of a point in the file
      // equals its number.
      if (point[at(n)] == 0) continue;
      const ft::Vec3 p = vtkpoint(g.node(n), w.cylindrical);
      ft::ataddpointvtk(vtk, p[0], p[1], p[2]);
    }
    ft::atbegincellsvtk(vtk, listsize);
    for (const UNFace& f : g.UNFaces) {
      if (!selected(f, mode)) continue;
      std::vector<std::int32_t> nodes = listnodes(f.FaceNodes);
      // Cannot meet a 0 here, because the first pass marked the nodes of each selected face.
      for (std::int32_t& n : nodes) n = static_cast<std::int32_t>(point[at(n)]);
      ft::ataddcellvtk(vtk, nodes);
    }
    ft::atscalarvtk(vtk, "OBJID", robjid, ft::kVtkCellData);
    coCloseVtk(w.d, vtk, name);
  }
  coReportStage(w.d, stage, CoStageLine::End);
}

void cousWriteVTKGeometry(CousVtkWork& w) {
  const std::string name = w.prefix + ".kvtk";
  const std::string stage = stagetext(w.d, name, false);
  coReportStage(w.d, stage, CoStageLine::Start);
  const bool split = w.keys.IsSplitPH;
  VtkCells v = vtkcells(w.grid, split, w.cylindrical);
  cf::KvtkGeometry k;
  // The counts are taken before the lists are moved out of v further down; after the move their
  // sizes would no longer tell anything.
  k.NoCellsVTK = static_cast<std::int32_t>(v.types.size());
  k.CellListSize = static_cast<std::int32_t>(v.list.size());
  // Without splitting the list stays empty, and the count of extra points taken from it is 0.
  if (split) k.ExtraPointCells = w.ph.PHCentreCells;
  k.NoExtraPoints = static_cast<std::int32_t>(k.ExtraPointCells.size());
  k.SplitCounts.assign(w.ph.NoPHlinCells.begin(), w.ph.NoPHlinCells.end());
  k.NoSplitBytes = static_cast<std::int32_t>(k.SplitCounts.size());
  k.CellList = std::move(v.list);
  k.CellTypes = std::move(v.types);
  const bool ok =
      coOpenBinUnit(w.d, kSlotOutput, name, true) && cf::kvtkWrite(coUnit(w.d, kSlotOutput), k);
  coCloseUnit(w.d, kSlotOutput);
  if (!ok) coReportError(w.d, coMsg(w.d, kMsgCannotWrite) + " " + name);
  // The swap with an empty vector gives the memory back, which clear() would not promise. It
  // happens even when writing has failed.
  std::vector<std::int32_t>().swap(w.ph.PHCentreCells);
  std::vector<std::uint8_t>().swap(w.ph.NoPHlinCells);
  coReportStage(w.d, stage, CoStageLine::End);
}

void usWriteInPatchXYZ(CoDiag& d, const std::string& prefix, const CoObjects& objects,
                       const CousGrid& g, int NoSubDomUS, std::string_view patch) {
  const std::string name = ft::trimr(patch);
  // The name becomes part of the file name, so it is checked before anything is looked up or
  // opened.
  if (!coStlNameAllowed(d, name)) return;  // the name would lead out of the case's folder
  const std::string quoted = "usWriteInPatchXYZ: Patch \"" + name + "\"";
  // The result is a position counted from 1, with 0 for not found; the search must therefore be
  // tested before at(n).
  const int n = coFindObject(objects, name, d.tools.os);
  if (n == 0) {
    coReportError(d, quoted + " not found!", CoSeverity::Warning);
    return;
  }
  const CoObject& o = objects.list[at(n)];
  if (o.Kind != cf::kObjBS) {
    coReportError(d, quoted + " is not BS!", CoSeverity::Warning);
    return;
  }
  const std::string file = prefix + "-" + name + "-xy-p" + std::to_string(NoSubDomUS) + ".dat";
  if (!coOpenTextUnit(d, kSlotOutput, file, true)) {
    coReportError(d, "usWriteInPatchXYZ: Error write file \"" + file + "\" !", CoSeverity::Warning);
    return;
  }
  coWriteSlot(d, kSlotOutput, "\"iCELL\" \"X\"  \"Y\"  \"Z\"");
  std::int32_t lines = 0;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if (u.ObjFace != o.ObjID) continue;
    const std::vector<std::int32_t> nodes = listnodes(u.FaceNodes);
    // The centre is the plain mean of the face's nodes, not weighted by area: (0,0,0), (2,0,0),
    // (2,2,0), (0,2,0) give (1,1,0). It stays in stored coordinates, so a cylindrical grid lists
    // r, angle and z.
    ft::Vec3d c{};
    for (std::int32_t k : nodes)
      for (std::size_t j = 0; j < 3; ++j) c[j] += g.node(k)[j];
    if (!nodes.empty())
      for (double& x : c) x /= static_cast<double>(nodes.size());
    // A boundary face has 0 in place of the cell it lacks, so the larger number is the cell that
    // exists: 0 and 57 give 57.
    const std::int32_t cell = std::max(u.Cell1, u.Cell2);
    const UNCell& uc = g.cell(cell);
    coWriteSlot(d, kSlotOutput,
                ft::fwrite("(I14,3(1X,1PG14.6),3I8)", {cell, c[0], c[1], c[2], std::int32_t{uc.IX},
                                                       std::int32_t{uc.IY}, std::int32_t{uc.IZ}}));
    ++lines;
  }
  coCloseUnit(d, kSlotOutput);
  // lines counts the faces that carry the object's number. The comparison comes after the unit is
  // closed, so the table remains complete when the warning is given.
  if (lines != o.NoFaces) coReportError(d, quoted + " illegal NoFaces!", CoSeverity::Warning);
}

}  // namespace co
