// Faces of the cut grid: the count and build passes over the leaves, the face makers, and the
// conversion of the faces' node keys into references to the node lists of their cells.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "compile/co_TEST.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// Boundary-side bit and inner-face bit (bit numbers) of each side W..H.
constexpr std::array<int, 6> kBoundaryBit{4, 5, 1, 2, 7, 8};
// The two sides of an axis share a bit here, so an inner face records its axis alone, while
// kBoundaryBit differs for the six sides. Side 3 gets bit 3 as an inner face and bit 1 as a
// boundary face.
constexpr std::array<int, 6> kInnerBit{6, 6, 3, 3, 9, 9};
// Limits the stored records only; NoBadFaceVertex goes on counting past it.
constexpr std::size_t kBadFacesKept = 5;

std::uint16_t bit(int b) {
  return static_cast<std::uint16_t>(1u << b);
}
// Sides are 1-based: side 1 reads entry 0, bit 4, and gives 0x0010 joined with kFaceBoundary.
std::uint16_t boundarybits(int s) {
  return static_cast<std::uint16_t>(bit(kBoundaryBit[static_cast<std::size_t>(s - 1)]) |
                                    kFaceBoundary);
}

const ARCell& cur(const CoCutFaceWork& w, std::int32_t leaf) {
  return w.t.at(leaf);
}
// CutInfo is a 1-based index with 0 for a whole cell. The caller must rule out 0 first, or the
// cast of -1 gives a huge index and at() throws.
const CutInfo& cutof(const CousOctree& t, std::int32_t c) {
  return t.CutInfos.at(static_cast<std::size_t>(t.at(c).CutInfo - 1));
}

std::uint16_t wallbit(const CoCutFaceWork& w, std::int16_t object) {
  return object != 0 && cousIsWallPatch(w.p, object) ? kFaceWall : 0;
}

// Cell c on side s of the face, the other cell across.
void setcells(UNFace& u, int s, std::int32_t c, std::int32_t other) {
  (cousIsHighFace(s) ? u.Cell1 : u.Cell2) = c;
  (cousIsHighFace(s) ? u.Cell2 : u.Cell1) = other;
}

// The record is reset, so a field that a maker leaves alone, such as Cell1 of a cut face without a
// dark part, reads 0. The count pass raises the same NoFaces, so it must be back at 0 before the
// build pass for the faces to be numbered from 1.
std::int32_t newface(CoCutFaceWork& w) {
  const std::int32_t f = ++w.grid.NoFaces;
  w.grid.face(f) = UNFace{};
  return f;
}

// The whole side: four vertices, all corners.
bool wholeside(const CoSidePolygon& p) {
  if (p.size() != 4) return false;
  // Four vertices are not enough: a cut through two opposite edges of the side also leaves four,
  // two corners and two edge points, and must not pass as the whole side.
  for (int k = 1; k <= 4; ++k)
    if (p.at(k) > kCutCorners) return false;
  return true;
}

// Position (1-8) of vertex v on the ring of side s; 0 when it is not there.
int ringpos(int s, int v) {
  const CoFaceRing& r = coFaceRing(s);
  const auto it = std::find(r.begin(), r.end(), v);
  return it == r.end() ? 0 : static_cast<int>(it - r.begin()) + 1;
}

// Position (1-based) of v in the cell's node list, up to its first 0; 0 when absent.
int listpos(const UNCell& u, std::int64_t v) {
  // Entries after the first 0 are not searched. Looking for v = 0 gives 0 too, since the loop ends
  // before it could match.
  for (std::size_t j = 0; j < kCellNodes && u.Nodes[j] != 0; ++j)
    if (u.Nodes[j] == v) return static_cast<int>(j) + 1;
  return 0;
}

// The sign of a cell number is a mark on the face, not part of the number. The caller must exclude
// 0, which stands for no cell.
const UNCell& cellof(const CousGrid& grid, std::int32_t c) {
  return grid.cell(c < 0 ? -c : c);
}

// listpos in the list of cell c (by its magnitude); 0 for no cell.
int cellpos(const CousGrid& grid, std::int32_t c, std::int64_t v) {
  return c == 0 ? 0 : listpos(cellof(grid, c), v);
}

// A boundary face of cell c on side s with the given object.
void boundaryface(CoCutFaceWork& w, std::int32_t f, std::int32_t c, int s, std::int16_t object) {
  // Flags are assigned, not added, and NoBFaces grows with each call, so a face should pass here
  // once. The node list is left alone and may be filled before or after. On a high side cell 17
  // becomes Cell1 with Cell2 = 0; on a low side it becomes Cell2 with Cell1 = 0.
  UNFace& u = w.grid.face(f);
  u.FaceFlags = static_cast<std::uint16_t>(boundarybits(s) | wallbit(w, object));
  u.ObjFace = object;
  ++w.grid.NoBFaces;
  setcells(u, s, c, 0);
}

// The object of a face of the leaf on the outer boundary: a plate on side s, else its crossing
// object when that is the volume object of the cell that owns the face.
std::int16_t outerobject(const CoCutFaceWork& w, std::int32_t leaf, int s, std::int16_t vol) {
  // Without fallback a crossing object cannot come back from this lookup, which leaves it to the
  // comparison with vol below.
  const std::int16_t o = coFaceObject(w, leaf, s, 0, false);
  if (o != 0) return o;
  const std::int16_t cross = cur(w, leaf).ObjCross;
  return cross == vol ? cross : 0;
}

// An inner face; the wall bit of its object between equal media when asked.
void innerface(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c, std::int32_t d,
               std::int16_t m, std::int16_t n, int s, std::int32_t N, bool wall) {
  UNFace& u = w.grid.face(f);
  ++w.grid.NoIFaces;
  std::uint16_t flags = 0;
  std::int16_t object = 0;
  const ARCell& cell = cur(w, leaf);
  if (m == n) {
    object = coFaceObject(w, leaf, s, N, false);
    // The wall bit is read from the plate before a cyclic object can replace it, so a cyclic
    // object changes ObjFace but not the flags.
    if (wall) flags = wallbit(w, object);
    const std::int16_t cyclic = cousCyclicObject(w.t, w.g, cell, cell.Lev, s);
    if (cyclic != 0) object = cyclic;
  } else {
    // Between unlike media the plates are not asked: the face takes the crossing object of the
    // leaf, or that of N when the leaf has none.
    object = cell.ObjCross != 0 ? cell.ObjCross : w.t.at(N).ObjCross;
    flags = cousMediaFaceFlags(w.grid, m, n);
  }
  setcells(u, s, c, d);
  u.FaceFlags = static_cast<std::uint16_t>(flags | bit(kInnerBit[static_cast<std::size_t>(s - 1)]));
  u.ObjFace = object;
}

// The face of the part of side s that the sunny polygon of the leaf leaves free, beside the
// whole leaf N: a boundary face of N that takes nodes of both cells.
void complementface(CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N) {
  const ARCell& c = cur(w, leaf);
  const CutInfo& r = cutof(w.t, leaf);
  const CoSidePolygon& P = r.sunny(s);
  const int m = P.size();
  int a = 0, b = 0;
  // Finds the edge p to q of the sunny polygon that runs across the side instead of along its rim.
  // This chord separates the sunny part from the free part; i % m + 1 also tests the closing edge
  // from the last vertex to the first.
  for (int i = 1; i <= m && a == 0; ++i) {
    const int p = P.at(i), q = P.at(i % m + 1);
    if (!coOnSameFaceSide(ringpos(s, p), ringpos(s, q))) {
      a = p;
      b = q;
    }
  }
  // Without a chord, as for an empty polygon, there is no free part to outline and no face is
  // made.
  if (a == 0) return;
  std::vector<int> v{b, a};
  const CoFaceRing& ring = coFaceRing(s);
  // The free part is the chord taken backwards, b then a, followed by the ring corners met on the
  // way from a round to b. With a at position 7 and b at position 3, k runs 8, 1, 2 and stops at
  // 3. Edge points passed on the way are skipped, and the list stops growing at kFaceNodes.
  for (int k = ringpos(s, a) % 8 + 1; k != ringpos(s, b); k = k % 8 + 1) {
    const int x = ring[static_cast<std::size_t>(k - 1)];
    if (x <= kCutCorners && v.size() < static_cast<std::size_t>(kFaceNodes)) v.push_back(x);
  }
  const std::int32_t f = newface(w);
  UNFace& u = w.grid.face(f);
  for (std::size_t k = 0; k < v.size(); ++k) {
    // A vertex without a Point gets its lattice key from the leaf's indices instead. The offsets
    // are half steps of the finest grid, so this key fits a leaf of the finest level.
    const std::int64_t p = r.Point[static_cast<std::size_t>(v[k] - 1)];
    const CoVertexOffset& o = coVertexOffset(v[k]);
    u.FaceNodes[k] = p != 0 ? p : coKeyOfVertex(w.g, c.IX, c.IY, c.IZ, o[0], o[1], o[2]);
  }
  coMakeBoundaryFace(w, leaf, f, w.t.at(N).iUN, s);
  // The maker placed N as if side s were its own, but N lies across it, so the cells trade places.
  // The empty slot then takes the leaf with a minus sign, so that both node lists are searched
  // later. For a high side, N = 40 and leaf 17: Cell1 = 40, Cell2 = 0 becomes Cell1 = -17, Cell2 =
  // 40.
  std::swap(u.Cell1, u.Cell2);
  (u.Cell1 == 0 ? u.Cell1 : u.Cell2) = -c.iUN;
  cousReverseFaceNodes(w.grid, f);
}

// The record of a bad face and, with DbgCutCell, its block in the debug log.
void badface(CoCutFaceWork& w, std::int32_t f, int missing,
             const std::array<std::int64_t, kFaceNodes>& before) {
  ++w.cc.NoBadFaceVertex;
  const UNFace& u = w.grid.face(f);
  const auto place = [&w](std::int32_t c) {
    // An absent cell is recorded at place 0, 0, 0, which keeps 0 away from cellof.
    if (c == 0) return std::array<std::int16_t, 3>{};
    const UNCell& x = cellof(w.grid, c);
    return std::array<std::int16_t, 3>{x.IX, x.IY, x.IZ};
  };
  if (w.cc.BadFaceVertex.size() < kBadFacesKept)
    w.cc.BadFaceVertex.push_back({f, u.Cell2, u.Cell1, place(u.Cell2), place(u.Cell1)});
  if (!w.keys.DbgCutCell) return;
  const auto numbers = [](std::string text, const std::int64_t* v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) text += ft::fwrite("(1x,i10)", {v[k]});
    return text;
  };
  std::string bits;
  // Bit 0 is printed first, so flags 0x0010 appear as four dots, one # and eleven dots.
  for (int b = 0; b < 16; ++b) bits += (u.FaceFlags >> b & 1u) != 0 ? '#' : '.';
  const std::array<std::int64_t, 2> cells{u.Cell2, u.Cell1};
  std::vector<std::string> log{
      ft::fwrite("(a,i10)", {" Error::ConvertFaceVertex, NoPoint = ", missing}),
      ft::fwrite("(a,a,a,i10)", {"  *Facetype: ", bits, " ID= ", f}),
      numbers("  *Face_before: Nodes= ", before.data(), kFaceNodes),
      numbers("  *Face_after : Nodes= ", u.FaceNodes.data(), kFaceNodes),
      numbers("  *Cell: iPOS/iNEG   = ", cells.data(), 2)};
  if (u.Cell2 != 0)
    log.push_back(
        numbers(" *Cell_POS: Nodes   = ", cellof(w.grid, u.Cell2).Nodes.data(), kCellNodes));
  if (u.Cell1 != 0)
    log.push_back(
        numbers(" *Cell_NEG: Nodes   = ", cellof(w.grid, u.Cell1).Nodes.data(), kCellNodes));
  for (const std::string& l : log) coWriteSlot(w.d, kSlotDebugLog, l);
}

}  // namespace

CoSideCount coSideInfo(const CousOctree& t, std::int32_t cell, int side) {
  // A whole cell has no cut record to read, so its answer is fixed: four sunny vertices, no dark
  // ones, one polygon.
  if (t.at(cell).CutInfo == 0) return {4, 0, true, false, 1};
  const CutInfo& r = cutof(t, cell);
  CoSideCount n;
  n.nS = r.sunny(side).size();
  n.wS = wholeside(r.sunny(side));
  // The dark polygons are read only when the dark part exists; otherwise nD and wD keep their
  // defaults 0 and false.
  if (r.TypeDark != CoCellKind::NotUsed) {
    n.nD = r.dark(side).size();
    n.wD = wholeside(r.dark(side));
  }
  n.k = (n.nS > 0 ? 1 : 0) + (n.nD > 0 ? 1 : 0);
  return n;
}

std::int16_t coFaceObject(const CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N,
                          bool fallback) {
  const ARCell& c = cur(w, leaf);
  std::int16_t o = cousFaceSurfaceObject(w.p, s, c.ObjSlot);
  // Seen from N the shared side is the opposite one, so N's slots are searched there. The leaf's
  // own plate wins when both cells have one.
  if (o == 0 && N != 0) o = cousFaceSurfaceObject(w.p, cousOppositeFace(s), w.t.at(N).ObjSlot);
  if (o != 0 || !fallback) return o;
  // The test of N == 0 must come before the last line, which would otherwise look up a cell that
  // does not exist.
  if (c.ObjCross != 0 || N == 0) return c.ObjCross;
  return w.t.at(N).ObjCross;
}

void coSideFaceNodes(const CoCutFaceWork& w, std::int32_t leaf, int s, int sunny, std::int32_t f) {
  const CutInfo& r = cutof(w.t, leaf);
  const CoSidePolygon& p = sunny == 1 ? r.sunny(s) : r.dark(s);
  UNFace& u = w.grid.face(f);
  u.FaceNodes = {};
  // Polygon vertices are 1-based numbers into Point. Vertices beyond kFaceNodes are dropped, and
  // the clearing above leaves zeros after a shorter list, which is how later loops find its end.
  for (int k = 1; k <= std::min(p.size(), kFaceNodes); ++k)
    u.FaceNodes[static_cast<std::size_t>(k - 1)] = r.Point[static_cast<std::size_t>(p.at(k) - 1)];
}

void coUsualFaceNodes(const CoCutFaceWork& w, int s, std::int32_t c, std::int32_t f) {
  // Reads FaceFlags to choose the direction, so the flags must be set before this call. The turn
  // keeps the first corner and reverses the other three: a, b, c, d becomes a, d, c, b.
  const ARCell& a = w.t.at(c);
  UNFace& u = w.grid.face(f);
  std::array<std::int32_t, 8> x{}, y{}, z{};
  cousCellCorners(w.g, a.IX, a.IY, a.IZ, a.Lev, x, y, z);
  CoFaceQuad q = coFaceCorners(s);
  // a boundary face on a high side is turned into its cell
  if ((u.FaceFlags & kFaceBoundary) != 0 && cousIsHighFace(s)) coReverseList(q.data() + 1, 3);
  u.FaceNodes = {};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t v = q[k] - 1u;
    // The corners come as lattice lines, so the offsets are 0. Cells of different levels that
    // share a corner therefore get the same key for it.
    u.FaceNodes[k] = coKeyOfVertex(w.g, x[v], y[v], z[v], 0, 0, 0);
  }
}

// ---- makers ---------------------------------------------------------------------------------

void coMakeInnerFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c,
                     std::int32_t dcell, std::int16_t m, std::int16_t n, int s, std::int32_t N) {
  // Passing false leaves out the wall bit of a plate between equal media, unlike coMakeUsualFace;
  // the plate still becomes ObjFace.
  innerface(w, leaf, f, c, dcell, m, n, s, N, false);
}

void coMakeBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c,
                        int s) {
  boundaryface(w, f, c, s, coFaceObject(w, leaf, s, 0, true));
}

void coSetBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c, int s) {
  const CutInfo& r = cutof(w.t, leaf);
  const std::int32_t iUN = cur(w, leaf).iUN;
  // The sunny part carries the number iUN and the dark part iUN + 1, so comparing c with iUN tells
  // whose volume object the crossing object must equal.
  boundaryface(w, f, c, s, outerobject(w, leaf, s, c == iUN ? r.OBJVOL_SUNNY : r.OBJVOL_DARK));
}

void coMakeUsualFace(CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N) {
  const ARCell& c = cur(w, leaf);
  const ARCell& n = w.t.at(N);
  const std::int32_t f = newface(w);
  // A neighbour without a medium yields no cell to join, so the side becomes a boundary face of
  // the leaf.
  const bool boundary = n.PRPS == kPRPSNone;
  if (boundary)
    boundaryface(w, f, c.iUN, s, coFaceObject(w, leaf, s, N, true));
  else
    innerface(w, leaf, f, c.iUN, n.iUN, c.PRPS, n.PRPS, s, N, true);
  cousMarkFace(w.t, leaf, boundary, N, s);
  coUsualFaceNodes(w, s, leaf, f);
}

void coMakeUsualBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, int s) {
  const ARCell& c = cur(w, leaf);
  const std::int32_t f = newface(w);
  boundaryface(w, f, c.iUN, s, outerobject(w, leaf, s, c.ObjVOL));
  cousMarkFace(w.t, leaf, true, 0, s);
  coUsualFaceNodes(w, s, leaf, f);
}

void coMakeNeighbourSideFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t N, int s) {
  // The leaf has no polygon on this side, so the face belongs to N alone: its side is the opposite
  // one and its corners are N's.
  const int a = cousOppositeFace(s);
  const std::int32_t f = newface(w);
  boundaryface(w, f, w.t.at(N).iUN, a, coFaceObject(w, leaf, a, N, false));
  cousMarkFace(w.t, leaf, false, N, s);
  coUsualFaceNodes(w, a, N, f);
}

void coMakeCutBoundaryFaces(CoCutFaceWork& w, std::int32_t leaf, int s, const CoSideCount& n) {
  const std::int32_t iUN = cur(w, leaf).iUN;
  for (const int sunny : {1, 0}) {
    if ((sunny == 1 ? n.nS : n.nD) == 0) continue;
    const std::int32_t f = newface(w);
    // The nodes are loaded before the reversal at the end because loading clears and refills the
    // list; the other way round the turn would be lost.
    coSideFaceNodes(w, leaf, s, sunny, f);
    coSetBoundaryFace(w, leaf, f, sunny == 1 ? iUN : iUN + 1, s);
    cousReverseFaceNodes(w.grid, f);
    ++w.cc.NoCutSideFaces;
  }
  cousMarkFace(w.t, leaf, true, 0, s);
}

void coMakeCutSideFaces(CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N,
                        const CoSideCount& n) {
  const ARCell& c = cur(w, leaf);
  const CutInfo& r = cutof(w.t, leaf);
  const ARCell& nb = w.t.at(N);
  const std::int32_t iUN = c.iUN, nUN = nb.iUN;
  std::int32_t A = 0, B = 0;
  const auto sideface = [&](int sunny) {
    const std::int32_t f = newface(w);
    coSideFaceNodes(w, leaf, s, sunny, f);
    ++w.cc.NoCutSideFaces;
    return f;
  };
  // A and B stay 0 when the part has no polygon here, and the branches below use that as the sign
  // for no face.
  if (n.nS > 0) A = sideface(1);
  if (n.nD > 0) B = sideface(0);
  const auto inner = [&](std::int32_t f, std::int32_t a, std::int32_t b, std::int16_t m,
                         std::int16_t o) { coMakeInnerFace(w, leaf, f, a, b, m, o, s, N); };
  if (nb.CutInfo != 0) {
    const CoSideCount o = coSideInfo(w.t, N, cousOppositeFace(s));
    const CutInfo& q = cutof(w.t, N);
    // Unequal vertex counts across a side are only counted; the face is kept as this leaf made it.
    const auto mismatch = [&w](int a, int b) {
      if (a != b) ++w.cc.NoSideMismatch;
    };
    // Two whole sides are joined whatever their parts are called. With iUN = 17 and nUN = 40, a
    // whole sunny side against a whole dark side joins cells 17 and 41. Whole dark against whole
    // dark needs no case of its own, since the last branch pairs dark with dark.
    if (n.wS && o.wS) {
      inner(A, iUN, nUN, r.PRPS_SUNNY, q.PRPS_SUNNY);
      mismatch(n.nS, o.nS);
    } else if (n.wS && o.wD) {
      inner(A, iUN, nUN + 1, r.PRPS_SUNNY, q.PRPS_DARK);
      mismatch(n.nS, o.nD);
    } else if (n.wD && o.wS) {
      inner(B, iUN + 1, nUN, r.PRPS_DARK, q.PRPS_SUNNY);
      mismatch(n.nD, o.nS);
    } else {
      if (A != 0) {
        inner(A, iUN, nUN, r.PRPS_SUNNY, q.PRPS_SUNNY);
        mismatch(n.nS, o.nS);
      }
      if (B != 0) {
        inner(B, iUN + 1, nUN + 1, r.PRPS_DARK, q.PRPS_DARK);
        mismatch(n.nD, o.nD);
      }
    }
  } else if (nb.PRPS == kPRPSNone) {
    // With no medium across, the sunny and dark polygons become separate boundary faces of cells
    // iUN and iUN + 1.
    for (const auto& [f, cell] : {std::pair{A, iUN}, std::pair{B, iUN + 1}}) {
      if (f == 0) continue;
      coMakeBoundaryFace(w, leaf, f, cell, s);
      cousReverseFaceNodes(w.grid, f);
    }
    cousMarkFace(w.t, leaf, true, 0, s);
    // Returning here keeps the mark just set as a boundary mark; falling through would mark the
    // side again as an inner one.
    return;
  } else if (n.wS) {
    inner(A, iUN, nUN, r.PRPS_SUNNY, nb.PRPS);
  } else if (n.wD) {
    inner(B, iUN + 1, nUN, r.PRPS_DARK, nb.PRPS);
  } else {
    if (A != 0) inner(A, iUN, nUN, r.PRPS_SUNNY, nb.PRPS);
    // Neither polygon covers the side here. Without a dark polygon the rest of N's side would stay
    // open, so the complement closes it; with one, the dark face covers it.
    if (n.nD == 0)
      complementface(w, leaf, s, N);
    else if (B != 0)
      inner(B, iUN + 1, nUN, r.PRPS_DARK, nb.PRPS);
  }
  cousMarkFace(w.t, leaf, false, N, s);
}

void coMakeCutFace(CoCutFaceWork& w, std::int32_t leaf) {
  const ARCell& c = cur(w, leaf);
  const CutInfo& r = cutof(w.t, leaf);
  const std::int32_t f = newface(w);
  UNFace& u = w.grid.face(f);
  for (int k = 1; k <= std::min(r.CutFace.size(), kFaceNodes); ++k)
    u.FaceNodes[static_cast<std::size_t>(k - 1)] =
        r.Point[static_cast<std::size_t>(r.CutFace.at(k) - 1)];
  u.ObjFace = r.OBJ_CUT;
  // Without a dark part the cut face bounds the sunny cell alone: Cell2 is that cell, Cell1 stays
  // 0, and no side bit is set because the face lies on no side of the leaf.
  if (r.TypeDark == CoCellKind::NotUsed) {
    u.Cell2 = c.iUN;
    u.FaceFlags = static_cast<std::uint16_t>(kFaceBoundary | wallbit(w, r.OBJ_CUT));
    ++w.grid.NoBFaces;
    return;
  }
  int interface = 0, solidpair = 0, porous = 0;
  cousCompareMedia(r.PRPS_SUNNY, r.PRPS_DARK, interface, solidpair, porous);
  if (interface != 0) {
    u.FaceFlags = kFaceFree | kFaceWall | kFaceFlowSolid;
    ++w.grid.NoFSFaces;
  }
  if (porous != 0) {
    u.FaceFlags |= kFaceFree | kFacePorous;
    ++w.grid.NoIFaces;
  }
  // A pair of media that is neither an interface nor porous leaves both cells at 0.
  // ConvertFaceVertex then records the face as bad, and the node numbering passes over it.
  if (interface != 0 || porous != 0) {
    u.Cell2 = c.iUN;
    u.Cell1 = c.iUN + 1;
  }
}

// ---- the two passes -------------------------------------------------------------------------

void coCountCutCellFaces(CoCutFaceWork& w, std::int32_t leaf) {
  CousOctree& t = w.t;
  const ARCell& c = t.at(leaf);
  if (c.PRPS == kPRPSNone) return;
  const bool cut = c.CutInfo != 0;
  CousGrid& grid = w.grid;
  for (const int s : w.g.FaceList) {
    if (s == 0) break;
    const std::int32_t N = arGetOneNeighb(t, w.g, leaf, s);
    if (N == 0) {
      // On the outer boundary the number is exact: one face for each non-empty polygon, or one for
      // a whole leaf.
      const int count = cut ? coSideInfo(t, leaf, s).k : 1;
      grid.NoFaces += count;
      grid.NoBFaces += count;
      cousMarkFace(t, leaf, true, 0, s);
      continue;
    }
    const ARCell& n = t.at(N);
    // A finer neighbour handles the face from its own side, and the bit test drops a face that is
    // already marked.
    if (n.Lev > c.Lev || cousTestSubFaceBit(c.FaceID, s, 1)) continue;
    // Two is the most that coMakeCutSideFaces can make, for instance the sunny face and its
    // complement. A whole side against a whole neighbour builds just one, so the count may exceed
    // the faces built.
    const int count = cut ? 2 : n.CutInfo == 0 ? 1 : 0;
    if (count == 0) continue;  // the cut neighbour counts the faces
    const bool boundary = n.PRPS == kPRPSNone;
    grid.NoFaces += count;
    (boundary ? grid.NoBFaces : grid.NoIFaces) += count;
    cousMarkFace(t, leaf, boundary, N, s);
  }
  if (!cut) return;
  ++grid.NoFaces;
  // A cut face between two parts is counted as inner whatever its media; the build pass may enter
  // it under NoFSFaces instead.
  ++(cutof(t, leaf).TypeDark == CoCellKind::NotUsed ? grid.NoBFaces : grid.NoIFaces);
}

void coMakeCutCellFaces(CoCutFaceWork& w, std::int32_t leaf) {
  CousOctree& t = w.t;
  const ARCell& c = t.at(leaf);
  if (c.PRPS == kPRPSNone) return;
  const bool cut = c.CutInfo != 0;
  for (const int s : w.g.FaceList) {
    if (s == 0) break;
    const CoSideCount n = coSideInfo(t, leaf, s);
    const std::int32_t N = arGetOneNeighb(t, w.g, leaf, s);
    if (N == 0) {
      if (!cut)
        coMakeUsualBoundaryFace(w, leaf, s);
      else if (n.k > 0)
        coMakeCutBoundaryFaces(w, leaf, s, n);
      continue;
    }
    const ARCell& nb = t.at(N);
    if (c.Lev < nb.Lev || cousTestSubFaceBit(c.FaceID, s, 1)) continue;
    // A cut leaf without a polygon here still closes the side of a whole neighbour that has a
    // medium. A whole leaf beside a cut one matches no branch and sets no mark, so the cut leaf
    // finds the face free when its turn comes.
    if (cut && n.k > 0)
      coMakeCutSideFaces(w, leaf, s, N, n);
    else if (cut && nb.CutInfo == 0 && nb.PRPS > 0)
      coMakeNeighbourSideFace(w, leaf, N, s);
    else if (!cut && nb.CutInfo == 0)
      coMakeUsualFace(w, leaf, s, N);
  }
  if (cut) coMakeCutFace(w, leaf);
}

CousCutFaces coCutFaceCalls(CoCutFaceWork& w) {
  // The calls hold w by reference, so w must outlive the returned object.
  return {.coCountCutCellFaces = [&w](std::int32_t leaf) { coCountCutCellFaces(w, leaf); },
          .coMakeCutCellFaces = [&w](std::int32_t leaf) { coMakeCutCellFaces(w, leaf); },
          .ConvertFaceVertex = [&w] { ConvertFaceVertex(w); },
          .coCutCellNodes =
              [&w](std::int32_t leaf, std::int32_t n, int sunny) {
                coCutCellNodes(w.d, w.grid, cutof(w.t, leaf), n, sunny);
              }};
}

// ---- node references --------------------------------------------------------------------------

bool coFaceNodeRefs(CousGrid& grid, std::int32_t c, int sign, std::int32_t f) {
  const UNCell& u = cellof(grid, c);
  bool all = true;
  // Keys are overwritten in place, and a missing key becomes 0 while the loop goes on. A key found
  // third becomes 3 with sign 1 and -3 with sign -1. After a failure the list mixes references and
  // zeros, so a second try needs the keys restored.
  for (std::int64_t& e : grid.face(f).FaceNodes) {
    if (e == 0) break;
    e = sign * listpos(u, e);
    all = all && e != 0;
  }
  return all;
}

void ConvertFaceVertex(CoCutFaceWork& w) {
  CousGrid& grid = w.grid;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    UNFace& u = grid.face(f);
    const std::array<std::int64_t, kFaceNodes> before = u.FaceNodes;
    // The length is taken before the conversion, because a missing key leaves a 0 inside the list
    // and would make it look shorter.
    const int n = cousListLength(before.data(), kFaceNodes);
    if (u.Cell1 == 0 && u.Cell2 == 0) {
      // No list can be searched without a cell, so the face is reported with one missing point
      // whatever its length.
      badface(w, f, 1, before);
      continue;
    }
    if (u.Cell1 < 0 || u.Cell2 < 0) {
      // Nodes may come from either cell, so each is looked up on its own: Cell2 first, then Cell1
      // with a minus sign. One face can thus hold references of both signs.
      for (int k = 0; k < n; ++k) {
        std::int64_t& e = u.FaceNodes[static_cast<std::size_t>(k)];
        const int j = cellpos(grid, u.Cell2, e);
        e = j != 0 ? j : -cellpos(grid, u.Cell1, e);
      }
    } else if (u.Cell2 == 0) {
      coFaceNodeRefs(grid, u.Cell1, -1, f);
    } else if (u.Cell1 != 0 && grid.cell(u.Cell1).LEV == grid.cell(u.Cell2).LEV) {
      if (!coFaceNodeRefs(grid, u.Cell2, 1, f)) {
        // The failed try has already replaced keys by positions, which would not be found in
        // Cell1's list.
        u.FaceNodes = before;
        coFaceNodeRefs(grid, u.Cell1, -1, f);
      }
    } else if (u.Cell1 != 0 && grid.cell(u.Cell1).LEV > grid.cell(u.Cell2).LEV) {
      // The finer cell is searched because a corner of its side may lie inside the coarser cell's
      // side and be absent from that list.
      coFaceNodeRefs(grid, u.Cell1, -1, f);
    } else {
      coFaceNodeRefs(grid, u.Cell2, 1, f);
    }
    const int missing =
        static_cast<int>(std::count(u.FaceNodes.begin(), u.FaceNodes.begin() + n, std::int64_t{0}));
    if (missing != 0) badface(w, f, missing, before);
  }
}

}  // namespace co
