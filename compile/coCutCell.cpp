/*
 * Settles the medium of octree leaves that are still open and cuts a leaf only when no single
 * medium fits it; it also gives hexahedra their vertex keys and turns flow/non-flow faces. For
 * each leaf, coClassifyCell has coEdgeIntersections read the rays along the cell's edges,
 * direction by direction, into the one CoCutPass. A touch-only answer, coWholeCellMedium or
 * coCutOneCell then decides. The edge data in CoCutPass belong to one leaf at a time, so they must
 * be reset before its first direction is read. The print functions append text to a log and leave
 * the cells alone.
 */
#include <array>
#include <string>
#include <string_view>

#include "compile/coCutGrid.h"
#include "compile/coCutPass.h"
#include "compile/coPOLYHED.h"
#include "ftools/atCutHex.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

// The key is a position on a lattice twice as fine as the grid indices: offsets 0, 1 and 2 along
// an axis stand for the low vertex, the place between and the next vertex. Cells that share a
// point therefore compute the same key without any search. With indices from 1 and offsets from 0
// the smallest key is 1, which leaves 0 free for unused entries.
std::int64_t coKeyOfVertex(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                           int ox, int oy, int oz) {
  // Cell ix = 3 with ox = 2 gives 6 + 2 - 2 = 6, and its neighbour ix = 4 with ox = 0 gives 8 + 0
  // - 2 = 6 too. The index is widened before it is doubled, so the whole key is computed in 64
  // bits.
  const std::int64_t px = 2 * std::int64_t{ix} + ox - 2;
  const std::int64_t py = 2 * std::int64_t{iy} + oy - 2;
  const std::int64_t pz = 2 * std::int64_t{iz} + oz - 2;
  // Two points keep different keys only while px stays below KeyStrideY and px + py * KeyStrideY
  // stays below KeyStrideZ.
  return 1 + px + py * g.KeyStrideY + pz * g.KeyStrideZ;
}

// Makes cell n an uncut hexahedron. Its Nodes receive the 64-bit keys of coKeyOfVertex at offset
// 0, not grid node numbers, so code that reads them has to know which of the two it holds.
void coHexCellNodes(CousGrid& grid, const CousBaseGrid& g, std::int32_t n) {
  UNCell& u = grid.cell(n);
  u.CellKind = CoCellKind::Hexa;
  // Cleared first because only eight entries are written below; anything left from an earlier
  // shape would otherwise remain behind them.
  u.Nodes = {};
  u.CutCode = {};
  std::array<std::int32_t, 8> x{}, y{}, z{};
  cousCellCorners(g, u.IX, u.IY, u.IZ, u.LEV, x, y, z);
  for (std::size_t k = 0; k < 8; ++k) {
    u.Nodes[k] = coKeyOfVertex(g, x[k], y[k], z[k], 0, 0, 0);
    // Corner k carries code k, counted from 1, which is the pattern of a cell with all of its
    // corners in place.
    ft::cutcodeset(u.CutCode, static_cast<int>(k + 1), static_cast<int>(k + 1));
  }
  // These are running totals over the grid, so a second call for the same cell would count it
  // twice.
  grid.CellListSize += 9;
  grid.NoCellNodeEntries += 8;
}

// Turns the corner order of a flow/non-flow face when its Cell2 has no F part in its medium, or
// when it has no Cell2 at all. Nothing on the face records the turn, so a second call would turn
// the same faces back.
void coOrientFSFaces(CousGrid& grid) {
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    UNFace& u = grid.face(f);
    // Faces that also carry kFaceFree are passed over and keep their corner order.
    if ((u.FaceFlags & kFaceFlowSolid) == 0 || (u.FaceFlags & kFaceFree) != 0) continue;
    // F stays 0 when Cell2 is below 1, so a face without a second cell takes the same path as one
    // whose second cell has no F part.
    int F = 0, S = 0, P = 0;
    if (u.Cell2 >= 1) cousDecodeMedium(grid.cell(u.Cell2).PRPS, F, S, P);
    if (F != 0) continue;
    // Only the used part of the list is reversed; turning the full array would move the unused
    // entries of a face with fewer corners to the front.
    coReverseList(u.FaceNodes.data(), cousListLength(u.FaceNodes.data(), kFaceNodes));
  }
}

}  // namespace co

// ---- the cut pass ---------------------------------------------------------------------------

namespace co {

namespace {

int top(const CousBaseGrid& g) {
  return g.axf.top();
}

// Crossings count from 1. A ray with n crossings has n + 1 stretches: stretch k lies before
// crossing k and stretch k + 1 after it, and the functions below rely on this numbering
// throughout.
std::int16_t object(const RayCrossings& rec, int k) {
  return rec.CrossObjID[static_cast<std::size_t>(k - 1)];
}
CoCrossType kind(const RayCrossings& rec, int k) {
  return rec.TypeCross[static_cast<std::size_t>(k - 1)];
}

// The edge lies in one medium: both of its sides take it.
void bothsides(CutInfo& e, int dir, int edge, std::int16_t m, std::int16_t v) {
  coEdgeValue(e.PRPS_Before, dir, edge) = m;
  coEdgeValue(e.PRPS_After, dir, edge) = m;
  coEdgeValue(e.ObjVOL_Before, dir, edge) = v;
  coEdgeValue(e.ObjVOL_After, dir, edge) = v;
}

// A crossing between media D and E separates two kinds of medium: one side without a cell, a
// flow/non-flow or a porous/flow interface.
bool isinterface(std::int16_t D, std::int16_t E) {
  // The zero cases are settled here, so cousCompareMedia is asked only about two real media. Its
  // solidpair result is not used: a pair reported as that alone is no interface and does not cause
  // a cut.
  if (D == 0 && E == 0) return false;
  if (D == 0 || E == 0) return true;
  int interface = 0, solidpair = 0, porous = 0;
  cousCompareMedia(D, E, interface, solidpair, porous);
  return interface != 0 || porous != 0;
}

// Writes one line for each listed crossing, with its place as a fraction of the edge from a to b
// and the media on both sides. The list holds crossing numbers of rec, counted from 1.
void printmore(CoDiag& d, std::int32_t ix, std::int32_t iy, std::int32_t iz, int dir, int edge,
               const RayCrossings& rec, const std::array<int, kMaxEdgeInterfaces>& list, int n,
               float a, float b) {
  const auto put = [&d](std::string_view line) { coWriteSlot(d, kSlotDebugLog, line); };
  put("");
  put(" ========== More Intersections ==================");
  put(ft::fwrite("(a,3i5)",
                 {" Cell ix,iy,iz =", std::int64_t{ix}, std::int64_t{iy}, std::int64_t{iz}}));
  put(ft::fwrite("(a,2i3)", {" scaDIR, iEDGE =", std::int64_t{dir + 1}, std::int64_t{edge}}));
  put("#..Frac...Prps_before...Prps_after");
  for (int m = 1; m <= n; ++m) {
    const int k = list[static_cast<std::size_t>(m - 1)];
    put(ft::fwrite(
        "(1x,i2,2x,f6.3,1x,2i7)",
        {std::int64_t{m}, (cousCrossPoint(rec, k) - a) / (b - a),
         std::int64_t{cousStretchMedium(rec, k)}, std::int64_t{cousStretchMedium(rec, k + 1)}}));
  }
}

// Distinct values in the order first met, at most one per edge of a cell: the count of each
// and the companion value given with its first occurrence.
struct Tally {
  // Twelve places suffice because a cell has three directions of four edges and each edge is added
  // at most once; add does not check for more.
  std::array<std::int16_t, 12> key{}, first{};
  std::array<int, 12> count{};
  int n = 0;

  void add(std::int16_t k, std::int16_t companion) {
    // A linear search that ends at n for a new value. The companion is stored only then, so a
    // later one given with the same value is dropped.
    int i = 0;
    while (i < n && key[static_cast<std::size_t>(i)] != k) ++i;
    if (i == n) {
      key[static_cast<std::size_t>(n)] = k;
      first[static_cast<std::size_t>(n)] = companion;
      ++n;
    }
    ++count[static_cast<std::size_t>(i)];
  }
  // The most frequent value, the first of equal counts (n > 0).
  std::size_t most() const {
    // The strict comparison keeps the earlier value on a tie: counts 4, 5, 5 give index 1. With n
    // = 0 the result is 0 and points at an empty entry, so callers test n first.
    std::size_t best = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i)
      if (count[i] > count[best]) best = i;
    return best;
  }
};

// The rays along the four edges of direction dir of cell i.
std::array<const RayCrossings*, 4> edgerays(const CousRayTable& table, const std::int32_t (&i)[3],
                                            int dir) {
  // The ray table is indexed by the two axes across dir. The steps go round the cell, so edges 1
  // to 4 are neighbours in a ring and not row by row; edge numbers in CutInfo follow this order.
  const int B = cousTransAxis1(dir), C = cousTransAxis2(dir);
  constexpr int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::array<const RayCrossings*, 4> rays{};
  for (std::size_t e = 0; e < 4; ++e) rays[e] = &table(i[B] + steps[e][0], i[C] + steps[e][1]);
  return rays;
}

// The first pass over the edges: their sides and their one interface crossing.
void fillEdges(CoCutPass& s, CoDiag& d, const CousGridKeys& keys,
               const std::array<const RayCrossings*, 4>& rays, const std::int32_t (&i)[3], int dir,
               float a, float b, CousRayAnswer& ans) {
  // Works edge by edge and touches only edges with crossings. An edge whose ray has none keeps the
  // medium that coClassifyCell filled in beforehand.
  CutInfo& E = s.Edges;
  for (int e = 1; e <= 4; ++e) {
    const RayCrossings& rec = *rays[static_cast<std::size_t>(e - 1)];
    const int n = rec.NoCross;
    if (n <= 0) continue;
    // Crossings are taken in rising order along the ray. If even the last lies at or below the
    // start a, the edge is wholly in stretch n + 1; the next test does the same at the other end
    // with stretch 1.
    if (cousAtOrBelowTol(a, b, cousCrossPoint(rec, n))) {
      bothsides(E, dir, e, cousStretchMedium(rec, n + 1), cousStretchObject(rec, n + 1));
      continue;
    }
    if (cousAtOrAboveTol(a, b, cousCrossPoint(rec, 1))) {
      bothsides(E, dir, e, cousStretchMedium(rec, 1), cousStretchObject(rec, 1));
      continue;
    }
    std::array<int, kMaxEdgeInterfaces> list{};
    int listed = 0;
    for (int k = 1; k <= n; ++k) {
      const bool on = cousInRangeTol(a, b, cousCrossPoint(rec, k));
      if (on && kind(rec, k) == CoCrossType::Volume) {
        const float f = (cousCrossPoint(rec, k) - a) / (b - a);
        if (f > 0.5f)
          bothsides(E, dir, e, cousStretchMedium(rec, k + 1), cousStretchObject(rec, k + 1));
        else
          bothsides(E, dir, e, cousStretchMedium(rec, k), cousStretchObject(rec, k));
        // Only a crossing that separates kinds of medium may cut the edge. Others, such as a
        // change between media that isinterface does not tell apart, merely set the edge's medium
        // above. Crossings beyond kMaxEdgeInterfaces are not listed, which also bounds the array.
        if (isinterface(cousStretchMedium(rec, k), cousStretchMedium(rec, k + 1)) &&
            listed < kMaxEdgeInterfaces)
          list[static_cast<std::size_t>(listed++)] = k;
        continue;
      }
      if (on) {
        // A surface that is not a volume boundary never cuts. It is noted in the answer by its
        // kind, and with several of one kind on the edges the last one met gives the object.
        const std::size_t slot = cousKindSlot(kind(rec, k));
        ans.Kind[slot] = true;
        ans.KindObj[slot] = object(rec, k);
        bothsides(E, dir, e, cousStretchMedium(rec, k), cousStretchObject(rec, k));
      }
      // the edge inside the stretch after this crossing
      if (n > 1 && k < n && cousCrossPoint(rec, k) < a && cousCrossPoint(rec, k + 1) > b)
        bothsides(E, dir, e, cousStretchMedium(rec, k + 1), cousStretchObject(rec, k + 1));
    }
    if (listed == 0) continue;
    // Set before the number of crossings is looked at, so an edge crossed twice also stops the
    // touch-only path, although its Frac is left as it was.
    s.IsCutFound = 1;
    const int k = list[0];
    if (listed > 1) {  // the edge is crossed twice or more: not cut
      // The whole edge takes the medium before its first interface. With crossings at fractions
      // 0.2 and 0.7 the thin piece between them is ignored and the stretch ending at 0.2 decides.
      bothsides(E, dir, e, cousStretchMedium(rec, k), cousStretchObject(rec, k));
      if (keys.DbgCutCell) printmore(d, i[0], i[1], i[2], dir, e, rec, list, listed, a, b);
      continue;
    }
    // Frac runs from the low end: an edge from 2.0 to 4.0 crossed at 2.5 gets 0.25. Before and
    // After are the media on the low and high side of that point, replacing the equal pair set in
    // the loop.
    coEdgeValue(E.Frac, dir, e) = (cousCrossPoint(rec, k) - a) / (b - a);
    coEdgeValue(E.PRPS_Before, dir, e) = cousStretchMedium(rec, k);
    coEdgeValue(E.PRPS_After, dir, e) = cousStretchMedium(rec, k + 1);
    coEdgeValue(E.ObjVOL_Before, dir, e) = cousStretchObject(rec, k);
    coEdgeValue(E.ObjVOL_After, dir, e) = cousStretchObject(rec, k + 1);
    coEdgeValue(E.ObjCross, dir, e) = object(rec, k);
    ans.Kind[2] = true;
    ans.KindObj[2] = object(rec, k);
  }
}

}  // namespace

// Fills the edges of one direction and, if no cut is known yet, proposes a medium for the whole
// cell. u grades the proposal: 0 is firm, 1 is weak, 2 means there is none. The grade lets
// coClassifyCell prefer a firm answer from a later axis to a weak one from an earlier axis.
CousRayAnswer coEdgeIntersections(CoCutPass& s, CoDiag& d, const CousGridKeys& keys,
                                  const CousRays& r, const CousBaseGrid& g, std::int32_t ix,
                                  std::int32_t iy, std::int32_t iz, int dir, int& u) {
  CousRayAnswer ans;
  ans.PRPS = kPRPSNothingFound;
  u = 2;
  const CousRayTable& table = cousRayFamily(r, dir);
  if (!table.present()) return ans;
  const std::int32_t i[3] = {ix, iy, iz};
  const std::int32_t at = i[dir];
  const float a = cousLowFaces(g, dir)(at, top(g)), b = cousHighFaces(g, dir)(at, top(g));
  const float c = cousCentres(g, dir)(at, top(g));
  const std::array<const RayCrossings*, 4> rays = edgerays(table, i, dir);
  fillEdges(s, d, keys, rays, i, dir, a, b, ans);
  // IsCutFound is shared by the three directions. Once one has found a cut, the later ones still
  // fill their edges but propose no medium, and PRPS stays kPRPSNothingFound.
  if (s.IsCutFound != 0) return ans;

  // Surfaces that only touch the cell: the last crossing of each kind on the edges.
  std::array<int, 3> last{};
  std::array<const RayCrossings*, 3> lastray{};
  for (const RayCrossings* rec : rays)
    for (int k = 1; k <= rec->NoCross; ++k) {
      if (!cousInRangeTol(a, b, cousCrossPoint(*rec, k))) continue;
      const std::size_t slot = cousKindSlot(kind(*rec, k));
      last[slot] = k;
      lastray[slot] = rec;
      ans.Kind[slot] = true;
      ans.KindObj[slot] = object(*rec, k);
    }
  float X = 0;
  std::int16_t low = 0, lowv = 0, high = 0, highv = 0;
  // Slot 0 goes before slot 1, and both before the volume slot 2. One such crossing is enough for
  // a firm answer.
  if (last[0] != 0 || last[1] != 0) {
    const std::size_t slot = last[0] != 0 ? 0 : 1;
    const RayCrossings& R = *lastray[slot];
    const int j = last[slot];
    X = cousCrossPoint(R, j);
    low = cousStretchMedium(R, j);
    lowv = cousStretchObject(R, j + 1);
    high = cousStretchMedium(R, j + 1);
    highv = cousStretchObject(R, j);
    u = 0;
  } else if (last[2] != 0) {
    const RayCrossings& R = *lastray[2];
    const int j = last[2];
    // The position of a volume surface is averaged over the rays that meet the same surface,
    // recognised by equal media on both sides and an equal object. Each other ray gives at most
    // its first match. Positions 1.0, 1.1 and 1.2 give X = 1.1 with n = 3, which is firm; one or
    // two rays give only a weak answer.
    float sum = cousCrossPoint(R, j);
    int n = 1;
    for (const RayCrossings* rec : rays) {
      if (rec == &R) continue;
      for (int l = 1; l <= rec->NoCross; ++l)
        if (kind(*rec, l) == CoCrossType::Volume &&
            cousStretchMedium(*rec, l) == cousStretchMedium(R, j) &&
            cousStretchMedium(*rec, l + 1) == cousStretchMedium(R, j + 1) &&
            object(*rec, l) == object(R, j)) {
          sum += cousCrossPoint(*rec, l);
          ++n;
          break;
        }
    }
    X = sum / static_cast<float>(n);
    u = n < 3 ? 1 : 0;
    low = cousStretchMedium(R, j);
    lowv = cousStretchObject(R, j);
    high = cousStretchMedium(R, j + 1);
    highv = cousStretchObject(R, j + 1);
  } else {
    ans = CousRayAnswer{};
    ans.PRPS = kPRPSNothingFound;
    return ans;
  }
  // The cell centre decides: below X the cell takes the medium of the low side, at X or above that
  // of the high side.
  ans.PRPS = c < X ? low : high;
  ans.ObjVOL = c < X ? lowv : highv;
  return ans;
}

// Tries to avoid a cut. It returns true with medium m and volume object v if one medium can stand
// for the cell, and false if the cell has to be cut. obj, the object most often met on the cut
// edges, is set in both cases and is 0 without cut edges.
bool coWholeCellMedium(const CoCutPass& s, const std::array<bool, 3>& present, std::int16_t& m,
                       std::int16_t& v, std::int16_t& obj) {
  Tally media, objs;  // the media of the uncut edges, the objects of the cut ones
  int ncut = 0;
  const CutInfo& E = s.Edges;
  // the last direction whose four edges are cut at one end, counted from 1: + at their start,
  // - at their end
  int face = 0;
  for (int dir = 0; dir < 3; ++dir) {
    if (!present[static_cast<std::size_t>(dir)]) continue;
    int starts = 0, ends = 0;
    for (int e = 1; e <= 4; ++e) {
      const int k = cousFractionKind(E.frac(dir, e));
      if (k == 0) {
        media.add(coEdgeValue(E.PRPS_Before, dir, e), coEdgeValue(E.ObjVOL_Before, dir, e));
        continue;
      }
      ++ncut;
      // Kinds 1 and 2 are cuts at the start and at the end of an edge. Other nonzero kinds count
      // in ncut alone, so a single one keeps its direction from becoming a face.
      starts += k == 1 ? 1 : 0;
      ends += k == 2 ? 1 : 0;
      objs.add(coEdgeValue(E.ObjCross, dir, e), 0);
    }
    if (starts == 4) face = dir + 1;
    if (ends == 4) face = -(dir + 1);
  }
  obj = objs.n == 0 ? std::int16_t{0} : objs.key[objs.most()];
  // More than two cut edges are accepted only if a surface lies on a whole face of the cell. With
  // all four X edges cut at their start, face is 1 and the cell takes the After medium of X edge
  // 1; cut at their end, face is -1 and Before is used.
  if (ncut > 2) {
    if (face == 0) return false;
    const int dir = (face > 0 ? face : -face) - 1;
    m = coEdgeValue(face > 0 ? E.PRPS_After : E.PRPS_Before, dir, 1);
    v = coEdgeValue(face > 0 ? E.ObjVOL_After : E.ObjVOL_Before, dir, 1);
    return true;
  }
  // With at most two cut edges the uncut ones vote. Two cut edges, seven in one medium and three
  // in another give the first. The zeros apply only when no direction has rays, since a present
  // direction always leaves at least two edges uncut here.
  m = media.n == 0 ? std::int16_t{0} : media.key[media.most()];
  v = media.n == 0 ? std::int16_t{0} : media.first[media.most()];
  return true;
}

// Works only on a leaf whose medium is still open, and tries the cheaper answers first: plates,
// then the rays, then touching surfaces, then one medium for the whole cell, and last the cut
// itself. Each step returns once it has settled the leaf.
void coClassifyCell(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CoPatches& p,
                    CousRays& r, CousOctree& t, CousRefineState& w, std::int32_t leaf,
                    bool DbgCellTrace) {
  if (t.at(leaf).PRPS != kPRPSOpen) return;
  // Leaves coarser than MaxLevel are never cut; they go to the plate test and nothing more.
  if (t.at(leaf).Lev < keys.MaxLevel) {
    cousSettlePlateCell(t, r, g, p, w, leaf);
    return;
  }
  if (cousSettleByRays(t, r, g, w, leaf)) return;

  // the edge intersections, X, Y, Z
  CoCutPass& s = w.cut;
  // Everything from the previous leaf has to go. Both media of every edge start as the domain's
  // medium, which is what edges without crossings and directions without rays keep.
  s.Edges = CutInfo{};
  for (auto* side : {&s.Edges.PRPS_Before, &s.Edges.PRPS_After})
    for (auto& row : *side) row.fill(r.PRPSDomain);
  s.IsCutFound = 0;
  std::array<bool, 3> present{};
  std::array<CousRayAnswer, 3> a{};
  std::array<int, 3> u{2, 2, 2};
  for (int dir = 0; dir < 3; ++dir) {
    const std::size_t k = static_cast<std::size_t>(dir);
    present[k] = cousRayFamily(r, dir).present();
    a[k].PRPS = kPRPSNothingFound;
    const ARCell& c = t.at(leaf);
    if (present[k]) a[k] = coEdgeIntersections(s, d, keys, r, g, c.IX, c.IY, c.IZ, dir, u[k]);
  }
  // the surfaces of kinds 3 and 2 into the slots
  const auto notesurfaces = [&] {
    for (const CousRayAnswer& x : a)
      for (const std::size_t k : {std::size_t{0}, std::size_t{1}})
        if (x.Kind[k]) coAddCellObject(t.at(leaf), x.KindObj[k], 1);
  };

  if (s.IsCutFound == 0) {  // the cell only touches surfaces
    // The first firm answer in the order X, Y, Z wins. If there is none, or it is itself open, the
    // first direction with any answer is taken, weak or not.
    const CousRayAnswer* found = nullptr;
    for (std::size_t k = 0; k < 3; ++k)
      if (found == nullptr && a[k].PRPS != kPRPSNothingFound && u[k] == 0) found = &a[k];
    if (found == nullptr || found->PRPS == kPRPSOpen) {
      found = nullptr;
      for (const CousRayAnswer& x : a)
        if (found == nullptr && x.PRPS != kPRPSNothingFound) found = &x;
    }
    if (found == nullptr) {  // no crossing at all
      // The leaf stays open here and is only counted.
      ++w.NoUnknowCell;
      return;
    }
    cousNoteAxisObjects(t.at(leaf), a);
    t.at(leaf).PRPS = found->PRPS;
    t.at(leaf).ObjVOL = found->ObjVOL;
    return;
  }

  std::int16_t m = 0, v = 0, obj = 0;
  if (coWholeCellMedium(s, present, m, v, obj)) {
    t.at(leaf).PRPS = m;
    t.at(leaf).ObjVOL = v;
    notesurfaces();
    coAddCellObject(t.at(leaf), obj, 0);
    return;
  }

  // Counted before the attempt, so the copy taken below for a second run already includes this
  // cell; a failed cut takes it off again and enters it under NoCutToWhole.
  ++s.NoCutCells;
  t.at(leaf).PRPS = kPRPSOpen;
  notesurfaces();
  bool cut = false;
  if (!keys.DbgCutCell || keys.DbgAllCutCell) {
    s.print = keys.DbgAllCutCell || (DbgCellTrace && cousIsDebugLeaf(t.at(leaf), keys));
    cut = coCutOneCell(s, d, keys, g, present, t, leaf);
  } else {
    // silent first; a failed cell is cut again with its traces, from where it started
    const ARCell before = t.at(leaf);
    // The copy covers the counters as well as the edges. Without restoring it, the traced run
    // would start from changed edges and count its work twice.
    const CoCutPass counts = s;
    s.print = false;
    cut = coCutOneCell(s, d, keys, g, present, t, leaf);
    if (!cut) {
      t.at(leaf) = before;
      s = counts;
      s.print = true;
      cut = coCutOneCell(s, d, keys, g, present, t, leaf);
    }
  }
  if (!cut) {
    ++s.NoCutToWhole;
    --s.NoCutCells;
    // The cell is kept whole, but the volume surfaces that crossed its edges are still noted on
    // the leaf, so their objects are not lost with the cut.
    for (const CousRayAnswer& x : a)
      if (x.Kind[2]) coAddCellObject(t.at(leaf), x.KindObj[2], 0);
    return;
  }
  ARCell& c = t.at(leaf);
  // CutInfo counts from 1, hence the - 1. The object of the cut is only a fallback: one already
  // noted on the leaf stays.
  if (c.ObjCross == 0) c.ObjCross = t.CutInfos[static_cast<std::size_t>(c.CutInfo - 1)].OBJ_CUT;
}

// ---- reports ------------------------------------------------------------------------------

void coPrintCutInfo(CoLines& log, const CutInfo& r, std::int32_t ix, std::int32_t iy,
                    std::int32_t iz, bool DbgCutCell) {
  log.emplace_back();
  log.emplace_back(" ========= ARCell%CutInfo =====================");
  log.push_back(ft::fwrite("(a,3i6)",
                           {" ix,iy,iz = ", std::int64_t{ix}, std::int64_t{iy}, std::int64_t{iz}}));
  // With DbgCutCell only the heading and the cell indices are written.
  if (DbgCutCell) return;
  static const ft::FFormat kCut("(a,i2,a,f7.4,a,2(1x,i3),a,2(1x,i3),a,1x,i3)");
  static const ft::FFormat kUncut("(a,i2,a,1x,i3,a,1x,i3)");
  for (int dir = 0; dir < 3; ++dir) {
    log.push_back(ft::fwrite("(a,i6)", {" ----- Dir = ", std::int64_t{dir + 1}}));
    for (int e = 1; e <= 4; ++e) {
      const std::int64_t pb = coEdgeValue(r.PRPS_Before, dir, e);
      const std::int64_t ob = coEdgeValue(r.ObjVOL_Before, dir, e);
      // A Frac of 2 or more marks an uncut edge. Such an edge has one medium and one object, so
      // the Before values are enough.
      if (r.frac(dir, e) < 2.0f) {
        const std::array<ft::FArg, 12> args{std::string_view("  *iEDGE= "),
                                            std::int64_t{e},
                                            std::string_view(" Frac="),
                                            r.frac(dir, e),
                                            std::string_view(" PRPS(B/A)= "),
                                            pb,
                                            std::int64_t{coEdgeValue(r.PRPS_After, dir, e)},
                                            std::string_view(" ObjVOL(B/A)= "),
                                            ob,
                                            std::int64_t{coEdgeValue(r.ObjVOL_After, dir, e)},
                                            std::string_view(" ObjCross= "),
                                            std::int64_t{coEdgeValue(r.ObjCross, dir, e)}};
        log.push_back(ft::fwrite(kCut, args));
      } else {
        const std::array<ft::FArg, 6> args{std::string_view("  .iEDGE= "), std::int64_t{e},
                                           std::string_view(" PRPS= "),    pb,
                                           std::string_view(" ObjVOL= "),  ob};
        log.push_back(ft::fwrite(kUncut, args));
      }
    }
  }
}

namespace {

// An unknown state prints as a question mark and does not stop the report.
char statemark(std::uint8_t s) {
  switch (s) {
    case kStateNone:
      return '.';
    case kStateCut:
      return 'X';
    case kStateSunny:
      return 'S';
    case kStateDark:
      return 'D';
    default:
      return '?';
  }
}

// The wire-frame cell: X to the right, Y up, Z toward the viewer (the face z = 0 behind, up
// and to the right), with the axes drawn at the top left. The vertex at offsets (ox, oy, oz)
// sits at column 3 + 18 ox + 8 (2 - oz) and line 20 - 6 oy - 4 (2 - oz).
constexpr std::array<std::string_view, 21> kCellDrawing{
    " Y                 +-----------------------------------+",
    " |               / |                                 / |",
    " +-- X         /   |                               /   |",
    "/            /     |                             /     |",
    "Z          /       |                           /       |",
    "         /         |                         /         |",
    "       /           |                       /           |",
    "     /             |                     /             |",
    "   +-----------------------------------+               |",
    "   |               |                   |               |",
    "   |               |                   |               |",
    "   |               |                   |               |",
    "   |               +-------------------|---------------+",
    "   |             /                     |             /",
    "   |           /                       |           /",
    "   |         /                         |         /",
    "   |       /                           |       /",
    "   |     /                             |     /",
    "   |   /                               |   /",
    "   | /                                 | /",
    "   +-----------------------------------+",
};

}  // namespace

// Draws the vertex states into a copy of the cell picture, or lists them in short form with
// DbgCutCell.
void coPrintNodesState(CoLines& log, const CutInfo& r, bool DbgCutCell) {
  if (DbgCutCell) {
    log.emplace_back(" ----- NodesState ------ ");
    // Each line reads four vertices without a further check, so kCutVertices has to be a multiple
    // of 4.
    for (int first = 1; first <= kCutVertices; first += 4) {
      std::string line = ft::fwrite("(a,i2)", {" in= ", std::int64_t{first}});
      for (int v = first; v < first + 4; ++v) {
        const char m = statemark(r.state(v));
        line += std::string{' ', m == 'X' ? '*' : m, ' '};
      }
      log.push_back(line);
    }
    return;
  }
  log.emplace_back(" ------------------- NodesState ----------------------------- ");
  std::array<std::string, 21> lines;
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = kCellDrawing[k];
  for (int v = 1; v <= kCutVertices; ++v) {
    // Vertices without a state leave the drawing as it is, so only those in use show a letter.
    if (r.state(v) == kStateNone) continue;
    const CoVertexOffset& o = coVertexOffset(v);
    // Offsets (0, 0, 0) give column 3 + 16 = 19 and row 20 - 8 = 12, the hidden corner behind; (2,
    // 2, 0) gives column 55 and row 0. The arithmetic is unsigned, so offsets above 2 would wrap
    // round instead of turning negative.
    const std::size_t col = 3u + 18u * o[0] + 8u * (2u - o[2]);
    const std::size_t row = 20u - 6u * o[1] - 4u * (2u - o[2]);
    std::string& line = lines[row];
    // The drawing's lines end at their last mark and differ in length, so a line is widened with
    // blanks before a column past its end is written.
    if (line.size() <= col) line.resize(col + 1, ' ');
    line[col] = statemark(r.state(v));
  }
  for (const std::string& l : lines) log.push_back("      " + l);
  log.emplace_back(" ------------------------------------------------------------- ");
}

// v needs n readable entries, and with n = 0 it is not read at all. The numbers are converted to
// 64 bits so that they print as integers and not as characters.
void coPrintFaceVertices(CoLines& log, std::string_view name, const std::uint8_t* v, int n) {
  std::string text = " Vertex of Face \"" + std::string(name) + "\" :";
  text = ft::trimr(coPad(text, 60));
  if (n == 0) {
    log.push_back(text + " none!");
    return;
  }
  text += ' ';
  for (int k = 0; k < n; ++k) text += ft::fwrite("(1x,i2)", {std::int64_t{v[k]}});
  log.push_back(text);
}

}  // namespace co
