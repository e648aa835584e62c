// "SectVTK": the section of the grid by the plane normal to Dir through Point, as a VTK polygon
// file whose vertices shared by neighbouring cells are merged into one point.
#include <algorithm>
#include <cmath>

#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "os/atOS.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

namespace {

// The section's vertices (in-plane coordinates, Level, values) and polygons.
struct SectStore {
  // snpoint, Level and snphi grow together, one vertex at a time, and isfaces and cellof together,
  // one polygon at a time. The later steps index them in parallel, so an entry must never be added
  // to one of a group alone.
  std::vector<std::array<float, 2>> snpoint;  // first and second in-plane coordinate
  std::vector<std::int8_t> Level;
  std::vector<float> snphi;                          // vertex k's at k * nf + f
  std::vector<std::array<std::int32_t, 6>> isfaces;  // vertex numbers from 1, empty slots 0
  std::vector<std::int32_t> cellof;                  // the cell of each polygon
  std::vector<std::int32_t> snewnodeid;              // the point of each vertex (from 1)
  std::vector<std::int32_t> firstvertex;             // the first vertex of each point
};

// The in-plane axes (1 x .. 3 z) for Dir: 1 (y, z), 2 (z, x), 3 (x, y).
constexpr int kFirst[3] = {2, 3, 1}, kSecond[3] = {3, 1, 2};

}  // namespace

// Collects a separate set of vertices for each cut cell, sorts them so that coinciding ones become
// neighbours, gives each group one point number, then writes points, polygons and values. The file
// needs the point and polygon counts in its opening call, so nothing is written until the merge is
// done.
void bpSectVTK(BpContext& c) {
  BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  const BpCase& cs = c.cs;
  const BpParams& p = c.params;
  os::writeconsole(bpMsg(m, 12));  // 1
  bpReadParams(c);
  // Must come before Dir is used, because d - 1 indexes the axis tables, the letters and Point
  // below.
  if (p.Dir < 1 || p.Dir > 3) bpError(m, s, bpMsg(m, 21) + ": DIR");
  const int d = p.Dir, a1 = kFirst[d - 1], a2 = kSecond[d - 1];
  static constexpr const char* kLetter[] = {"X", "Y", "Z"};
  os::writeconsole(bpMsg(m, 27) + " " + kLetter[d - 1] + " = " +
                   ft::realtostr(p.Point[static_cast<std::size_t>(d - 1)]));
  const std::size_t nf = p.Fields.size();
  SectStore st;
  const std::string label23 = bpMsg(m, 23);  // 2-4: the cut cells and their polygons
  bpProgressBegin(m, label23);
  bpAllocate(m, s, "SectVTK", [&] {
    BpPolygon poly;
    // One polygon buffer serves every cell. Its value array is sized once for the largest polygon,
    // with nf values per vertex.
    poly.value.assign(kBpPolyVerts * nf, 0.0f);
    for (std::int32_t ic = 1; ic <= cs.NoCells; ++ic) {
      const BpCell& cell = cs.cells(ic);
      if (!bpPhaseCell(cell, p.Phase) || !bpCellSpansPlane(cell, p.Point, d)) continue;
      bpCellSection(cs, p, ic, d, poly);
      // A cell can pass the span test and still yield no polygon; it must leave no entry in the
      // store.
      if (poly.n == 0) continue;
      std::array<std::int32_t, 6> slots{};
      for (int k = 0; k < poly.n; ++k) {
        const auto& x = poly.x[static_cast<std::size_t>(k)];
        st.snpoint.push_back(
            {x[static_cast<std::size_t>(a1 - 1)], x[static_cast<std::size_t>(a2 - 1)]});
        st.Level.push_back(cell.Level);
        // The size after the push is the vertex number counted from 1, which keeps 0 free to mark
        // an empty slot.
        slots[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(st.snpoint.size());
        // With nf = 2, vertex k = 1 copies poly.value[2] and [3], the layout the point values are
        // read back from.
        st.snphi.insert(st.snphi.end(), poly.value.begin() + static_cast<std::ptrdiff_t>(k * nf),
                        poly.value.begin() + static_cast<std::ptrdiff_t>((k + 1) * nf));
      }
      st.isfaces.push_back(slots);
      st.cellof.push_back(ic);
    }
  });
  bpProgressEnd(m, label23);
  // 5: the tolerance of each in-plane axis
  const float tol1 = 0.05f * bpSmallestInterval(cs, a1), tol2 = 0.05f * bpSmallestInterval(cs, a2);
  const std::string label24 = bpMsg(m, 24);  // 6
  bpProgressBegin(m, label24);
  const int nv = static_cast<int>(st.snpoint.size());
  std::vector<int> soldnodeid;  // vertex numbers from 0 at 1 .. nv; slot 0 the temporary
  bpAllocate(m, s, "SectVTK", [&] {
    // Orders by the second in-plane coordinate, then the first, then Level. Differences within the
    // tolerance count as equal, so rounding does not separate vertices that neighbouring cells
    // share, and among such equals the lower Level comes first.
    const auto cmp = [&](int u, int v) {
      const auto& pu = st.snpoint[static_cast<std::size_t>(u)];
      const auto& pv = st.snpoint[static_cast<std::size_t>(v)];
      if (std::fabs(pu[1] - pv[1]) > tol2) return pu[1] < pv[1] ? -1 : 1;
      if (std::fabs(pu[0] - pv[0]) > tol1) return pu[0] < pv[0] ? -1 : 1;
      const int lu = st.Level[static_cast<std::size_t>(u)],
                lv = st.Level[static_cast<std::size_t>(v)];
      return lu < lv ? -1 : lu > lv ? 1 : 0;
    };
    if (!bpSortOrder(nv, cmp, soldnodeid)) bpError(m, s, bpMsg(m, 25));
  });
  bpProgressEnd(m, label24);
  const std::string label26 = bpMsg(m, 26);  // 7
  bpProgressBegin(m, label26);
  bpAllocate(m, s, "SectVTK", [&] {
    st.snewnodeid.assign(static_cast<std::size_t>(nv), 0);
    // Starting far outside any ordinary grid makes the first vertex open point 1.
    std::array<float, 2> kept{1e20f, 1e20f};
    for (int k = 1; k <= nv; ++k) {
      const int v = soldnodeid[static_cast<std::size_t>(k)];
      const auto& pv = st.snpoint[static_cast<std::size_t>(v)];
      // Each vertex is compared with the one that opened the current point, not with its
      // predecessor, so a chain of small gaps can't stretch a point. With a smallest interval of 1
      // the limit is 0.1: vertices at 0, 0.08 and 0.16 give two points, as 0.08 joins 0 and 0.16
      // starts anew.
      if (std::fabs(pv[1] - kept[1]) > 2 * tol2 || std::fabs(pv[0] - kept[0]) > 2 * tol1) {
        kept = pv;
        st.firstvertex.push_back(v);
      }
      st.snewnodeid[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(st.firstvertex.size());
    }
  });
  // 8: the file
  const std::string name = bpOutputName(m, s, p.PostFix, ".vtk");
  const auto npoints = static_cast<std::int32_t>(st.firstvertex.size());
  const auto npolys = static_cast<std::int32_t>(st.isfaces.size());
  ft::VtkWriter w;
  bool ok = ft::atopenvtk(w, name, "Sect Faces", npoints, npolys, ft::kVtkPolygons,
                          m.binary ? ft::kVtkBinary : 1);
  const float t = p.Point[static_cast<std::size_t>(d - 1)];
  for (const int v : st.firstvertex) {
    std::array<float, 3> x{};
    x[static_cast<std::size_t>(d - 1)] = t;
    x[static_cast<std::size_t>(a1 - 1)] = st.snpoint[static_cast<std::size_t>(v)][0];
    x[static_cast<std::size_t>(a2 - 1)] = st.snpoint[static_cast<std::size_t>(v)][1];
    // Scale and offset are applied only now, after merging, because the tolerances are in the
    // grid's own units.
    for (std::size_t k = 0; k < 3; ++k) x[k] = p.coordscale[k] * x[k] + p.coordoffset[k];
    ok = ok && ft::ataddpointvtk(w, x[0], x[1], x[2]);
  }
  // The list size counts each polygon's leading vertex count as well as its vertices: a five-sided
  // polygon takes 6 entries.
  std::int64_t listsize = 0;
  for (const auto& f : st.isfaces)
    listsize += 1 + std::count_if(f.begin(), f.end(), [](std::int32_t v) { return v != 0; });
  ok = ok && ft::atbegincellsvtk(w, listsize);
  for (const auto& f : st.isfaces) {
    std::array<std::int32_t, 6> ids{};
    for (std::size_t k = 0; k < 6 && f[k] != 0; ++k)
      ids[k] = st.snewnodeid[static_cast<std::size_t>(f[k] - 1)];
    ok = ok && ft::ataddcellvtk(w, ids);
  }
  ok = ok && ft::atcelltypesvtk(w);
  std::vector<float> onef(static_cast<std::size_t>(npoints));
  for (std::size_t f = 0; f < nf; ++f) {
    // A merged point takes the values of the vertex that opened it; the others in its group are
    // not averaged in.
    for (std::size_t q = 0; q < onef.size(); ++q)
      onef[q] = st.snphi[static_cast<std::size_t>(st.firstvertex[q]) * nf + f];
    ok = ok &&
         ft::atscalarvtk(w, cs.FieldInfo[static_cast<std::size_t>(p.Fields[f] - 1)].name, onef, 0);
  }
  // Results per cell are also written as one value per polygon, taken straight from the cell it
  // was cut from. This relies on cellof having the order in which the polygons were written.
  if (cs.percell) {
    ft::atrestartdatavtk(w);
    std::vector<float> sphi_cv(static_cast<std::size_t>(npolys));
    for (const int v : p.Fields) {
      for (std::size_t q = 0; q < sphi_cv.size(); ++q) sphi_cv[q] = cs.PHI_CELLS(st.cellof[q], v);
      ok = ok && ft::atscalarvtk(w, cs.FieldInfo[static_cast<std::size_t>(v - 1)].name, sphi_cv,
                                 ft::kVtkCellData);
    }
  }
  // The close stands first in the expression so that it runs even when an earlier write has
  // failed.
  ok = ft::atclosevtk(w) && ok;
  if (!ok) bpError(m, s, bpMsg(m, 29) + ": " + name);
  bpProgressEnd(m, label26);
}

}  // namespace bp
