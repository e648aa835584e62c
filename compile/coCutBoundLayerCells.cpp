// The nodes, cells and faces of the cut boundary layers of one patch, and the .kcbl file.
//
// Along every vertical edge of the patch the layer nodes stand at the cumulative heights of
// the layers from the edge's two grid nodes, in the growth direction of the edge: the
// bisector of its two patch faces (for a pipe the radius), or at an open end along the
// neighbouring boundary. On a patch face of level iz, layer k, with EP and EN its POS and NEG
// edges, the hexahedron's corners are: 1 LP, 2 LN, 3 EN.VB(k), 4 EP.VB(k), 5 HP, 6 HN,
// 7 EN.VB_new(k), 8 EP.VB_new(k), where LP, LN, HP, HN are the low and high grid nodes of the
// edges for k = 1 and the outer corners of layer k - 1 above it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "casefile/kcbl.h"
#include "compile/coCutBoundLayer.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"

namespace co {

namespace {

constexpr int kMsgCannotWrite = 76;
constexpr int kMsgNoDirection = 199;
constexpr int kSlotCBL = 9;  // the file slot of the .kcbl file

// The layer entry of a list (layer 1 first).
std::int32_t& layer(std::vector<std::int32_t>& v, std::int32_t m) {
  return v.at(static_cast<std::size_t>(m - 1));
}
std::int32_t layer(const std::vector<std::int32_t>& v, std::int32_t m) {
  return v.at(static_cast<std::size_t>(m - 1));
}

// A new node at p; its grid number.
std::int32_t makenode(CoCBLWork& w, const ft::Vec3& p) {
  CoCBL& c = w.cbl;
  c.CBLnodes.push_back(p);
  return w.grid.NoNodes + ++c.NodesMade;
}

// The count of the grid that a made face adds to: inner, boundary, flow/non-flow; none for
// the outer wall face, which takes the place of the old patch face among the boundary faces.
enum class Counted { Inner, Boundary, FlowSolid, None };

// A new face of the cells, object and flags with its four corners.
void makeface(CoCBLWork& w, std::int32_t Cell1, std::int32_t Cell2, std::int16_t ObjFace,
              std::uint16_t FaceFlags, std::array<std::int32_t, 4> corners, Counted counted) {
  CoCBL& c = w.cbl;
  UNFace& u = c.CBLfaces.emplace_back();
  u.Cell1 = Cell1;
  u.Cell2 = Cell2;
  u.ObjFace = ObjFace;
  u.FaceFlags = FaceFlags;
  for (std::size_t k = 0; k < 4; ++k) u.FaceNodes[k] = corners[k];
  ++c.FacesMade;
  if (counted == Counted::Inner) ++c.InnerFacesMade;
  if (counted == Counted::Boundary) ++c.BoundFacesMade;
  if (counted == Counted::FlowSolid) ++c.FSFacesMade;
}

ft::Vec3 along(const ft::Vec3& p, float s, const ft::Vec3& d) {
  return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]};
}

ft::Vec3 minus(const ft::Vec3& a, const ft::Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The unit normal of grid face f by its corner order (into its cell for a boundary face).
ft::Vec3 facenormal(const CousGrid& g, std::int32_t f) {
  ft::Vec3 centre, normal;
  cousFaceCentre(g, f, false, centre, normal);
  return normal;
}

// The growth direction d and the distance l of the layers of edge E.
void growth(CoCBLWork& w, const CoCBLEdgeZ& E, const ft::Vec3& PL, ft::Vec3& d, float& l) {
  const CoCBLPatch& r = w.cbl.cur();
  const CousGrid& g = w.grid;
  if (E.iFaceNEG < 0 || E.iFacePOS < 0) {
    // an open end: along the neighbouring boundary face B, away from the patch face
    const bool neg = E.iFaceNEG < 0;
    const ft::Vec3 n = facenormal(g, neg ? E.iFacePOS : E.iFaceNEG);
    const std::uint16_t B = g.face(neg ? -E.iFaceNEG : -E.iFacePOS).FaceFlags;
    d = {-n[0], -n[1], -n[2]};
    if ((B & (kFaceSideW | kFaceSideE)) != 0) d[0] = 0;
    if ((B & (kFaceSideS | kFaceSideN)) != 0) d[1] = 0;
    if ((B & (kFaceSideL | kFaceSideH)) != 0) d[2] = 0;
    // a boundary parallel to the patch face leaves no way to grow
    if (ft::vecmod(d.data()) == 0)
      coReportError(w.d, coMsg(w.d, kMsgNoDirection) + coQuoted(r.Name));
    ft::vecnorm(d.data());
    l = r.hLayers / std::fabs(ft::dotproduct(d.data(), n.data()));
    return;
  }
  const ft::Vec3 nNEG = facenormal(g, E.iFaceNEG), nPOS = facenormal(g, E.iFacePOS);
  d = {-(nNEG[0] + nPOS[0]) / 2, -(nNEG[1] + nPOS[1]) / 2, -(nNEG[2] + nPOS[2]) / 2};
  ft::vecnorm(d.data());
  if (r.IsPipe == 1)
    l = PipeDirection(r, d, PL);
  else
    l = r.hLayers / std::fabs(ft::dotproduct(d.data(), nNEG.data()));
}

// The corners of the layer cell k on patch face F (EP, EN its edges), as the cell table gives
// them; inner and outer by the lists of the layer below.
std::array<std::int64_t, kCellNodes> cellcorners(const CoCBLEdgeZ& EP, const CoCBLEdgeZ& EN,
                                                 std::int32_t k) {
  const auto inner = [k](const CoCBLEdgeZ& e, bool high) {
    return k == 1 ? (high ? e.iNodeHigh : e.iNodeLow) : layer(high ? e.VB_new : e.VB, k - 1);
  };
  return {inner(EP, false),
          inner(EN, false),
          layer(EN.VB, k),
          layer(EP.VB, k),
          inner(EP, true),
          inner(EN, true),
          layer(EN.VB_new, k),
          layer(EP.VB_new, k),
          0,
          0};
}

}  // namespace

const ft::Vec3& coCBLNode(const CoCBLWork& w, std::int32_t n) {
  const std::int32_t grid = w.grid.NoNodes;
  return n <= grid ? w.grid.node(n) : w.cbl.CBLnodes.at(static_cast<std::size_t>(n - grid - 1));
}

float PipeDirection(const CoCBLPatch& r, ft::Vec3& d, const ft::Vec3& P) {
  ft::Vec3 u = {P[0] - r.CenterPIPE[0], P[1] - r.CenterPIPE[1], 0};
  const float radius = ft::vecmod(u.data());
  for (float& v : u) v /= radius;
  const ft::Vec3 plane = {d[0], d[1], 0};
  if (ft::dotproduct(plane.data(), u.data()) < 0)
    for (float& v : u) v = -v;
  d = u;
  return std::fabs(radius - r.RadiusPIPE);
}

void CreateNodesCBL(CoCBLWork& w) {
  CoCBLPatch& r = w.cbl.cur();
  const std::int32_t NFZ = w.g.NFZ, L = r.NoLayerCells;
  for (std::int32_t lev = 1; lev <= NFZ; ++lev)
    for (std::int32_t k = 1; k <= r.NoCBLedgeZ[static_cast<std::size_t>(lev - 1)]; ++k) {
      CoCBLEdgeZ& E = r.CBLedgeZ(k, lev);
      const ft::Vec3 PL = coCBLNode(w, E.iNodeLow), PH = coCBLNode(w, E.iNodeHigh);
      ft::Vec3 d{};
      float l = 0;
      growth(w, E, PL, d, l);
      for (std::int32_t i = 1; i <= L; ++i) {
        const float s =
            i <= r.NoSubCell
                ? r.HFSubCell[static_cast<std::size_t>(i - 1)] * l
                : l + r.HwallCell[static_cast<std::size_t>(i - r.NoSubCell - 1)] * r.hWallSize;
        layer(E.VB, i) = makenode(w, along(PL, s, d));
        if (lev == NFZ) layer(E.VB_new, i) = makenode(w, along(PH, s, d));
      }
    }
  // the upper layer nodes of a level are the lower ones of the level above
  for (std::int32_t v = 2; v <= NFZ; ++v)
    for (std::int32_t q = 1; q <= r.NoCBLedgeXY[static_cast<std::size_t>(v - 1)]; ++q) {
      const CoCBLEdgeXY& R = r.CBLedgeXY(q, v);
      const CoCBLPFace& Q = r.pface(R.iPFaceLow);
      const CoCBLPFace& P = r.pface(R.iPFaceHigh);
      r.CBLedgeZ(Q.iEdgeNEG, v - 1).VB_new = r.CBLedgeZ(P.iEdgeNEG, v).VB;
      r.CBLedgeZ(Q.iEdgePOS, v - 1).VB_new = r.CBLedgeZ(P.iEdgePOS, v).VB;
    }
  // a layer whose outer side runs the other way than its inner side is turned inside out
  for (const CoCBLPFace& F : r.PFaces) {
    const CoCBLEdgeZ& EP = r.CBLedgeZ(F.iEdgePOS, F.iz);
    const CoCBLEdgeZ& EN = r.CBLedgeZ(F.iEdgeNEG, F.iz);
    const ft::Vec3 a = minus(coCBLNode(w, EP.iNodeLow), coCBLNode(w, EN.iNodeLow));
    const ft::Vec3 b =
        minus(coCBLNode(w, layer(EP.VB, r.NoSubCell)), coCBLNode(w, layer(EN.VB, r.NoSubCell)));
    if (ft::dotproduct(a.data(), b.data()) < 0)
      coReportError(w.d, "*ОШИБКА: Нельзя построить HEXA-ячейку: iBNCell=" +
                             std::to_string(F.iCell) + ", Патч=" + ft::trimr(r.Name));
  }
}

void CreateCellsCBL(CoCBLWork& w) {
  CoCBL& c = w.cbl;
  CoCBLPatch& r = c.cur();
  const std::int32_t L = r.NoLayerCells;
  for (std::int32_t iz = 1; iz <= w.g.NFZ; ++iz) {
    std::int32_t a = c.NoCBLLayers;
    for (std::int32_t j = 1; j <= r.NoFacesOneZ; ++j) {
      CoCBLPFace& F = r.pface(r.PFaceByZID(j, iz));
      const CoCBLEdgeZ& EP = r.CBLedgeZ(F.iEdgePOS, iz);
      const CoCBLEdgeZ& EN = r.CBLedgeZ(F.iEdgeNEG, iz);
      const UNCell& below = w.grid.cell(F.iCell);
      for (std::int32_t k = 1; k <= L; ++k) {
        UNCell& u = c.CBLCells.emplace_back();
        layer(F.iNewCell, k) = w.grid.NoCells + ++c.CellsMade;
        u.IX = below.IX;
        u.IY = below.IY;
        u.IZ = below.IZ;
        u.LEV = below.LEV;
        u.CellKind = CoCellKind::Hexa;
        const bool wall = k > r.NoSubCell;
        u.ObjVOL = wall ? static_cast<std::int16_t>(r.iStructPatch) : below.ObjVOL;
        u.PRPS = wall ? r.StructMedium : below.PRPS;
        u.CBLLayer = a + k;
        for (int v = 1; v <= 8; ++v) ft::cutcodeset(u.CutCode, v, v);
        u.Nodes = cellcorners(EP, EN, k);
      }
      a += L;
    }
  }
}

void CreateFacesSide(CoCBLWork& w) {
  const CoCBLPatch& r = w.cbl.cur();
  const CousGrid& g = w.grid;
  for (std::int32_t lev = 1; lev <= w.g.NFZ; ++lev)
    for (std::int32_t k = 1; k <= r.NoCBLedgeZ[static_cast<std::size_t>(lev - 1)]; ++k) {
      const CoCBLEdgeZ& E = r.CBLedgeZ(k, lev);
      // the boundary face beside an open end lends the side faces its object and wall bit
      const std::int32_t B = E.iPFaceNEG < 1 ? -E.iFaceNEG : E.iPFacePOS < 1 ? -E.iFacePOS : 0;
      const std::int16_t object = B == 0 ? 0 : g.face(B).ObjFace;
      const std::uint16_t flags = B == 0 ? kFaceFree
                                  : (g.face(B).FaceFlags & kFaceWall) != 0
                                      ? kFaceWall | kFaceBoundary
                                      : kFaceBoundary;
      std::int32_t lo = E.iNodeLow, hi = E.iNodeHigh;
      for (std::int32_t m = 1; m <= r.NoLayerCells; ++m) {
        const std::int32_t vb = layer(E.VB, m), vbnew = layer(E.VB_new, m);
        const auto cell = [&](std::int32_t pf) { return layer(r.pface(pf).iNewCell, m); };
        // an edge that already lies on the pipe's circle does not grow: its layer nodes stand
        // on its grid nodes, and the side face between the columns beside it has no area
        const auto same = [&w](std::int32_t a, std::int32_t b) {
          return coCBLNode(w, a) == coCBLNode(w, b);
        };
        const bool flat = same(lo, vb) && same(hi, vbnew);
        if (!flat && E.iPFaceNEG < 1)
          makeface(w, 0, cell(E.iPFacePOS), object, flags, {lo, hi, vbnew, vb}, Counted::Boundary);
        else if (!flat && E.iPFacePOS < 1)
          makeface(w, cell(E.iPFaceNEG), 0, object, flags, {hi, lo, vb, vbnew}, Counted::Boundary);
        else if (!flat)
          makeface(w, cell(E.iPFaceNEG), cell(E.iPFacePOS), 0, flags, {lo, hi, vbnew, vb},
                   Counted::Inner);
        lo = vb;
        hi = vbnew;
      }
    }
}

void CreateFacesWall(CoCBLWork& w) {
  CoCBL& c = w.cbl;
  const CoCBLPatch& r = c.cur();
  const std::int32_t L = r.NoLayerCells;
  // the side bit of the old patch face: the axis bit of its inner face, and whether its
  // corners turn round (the high sides), in the order the bits are looked at
  static constexpr struct {
    std::uint16_t side, inner;
    bool reverse;
  } kTurn[] = {{kFaceSideW, kFaceInnerX, false}, {kFaceSideE, kFaceInnerX, true},
               {kFaceSideS, kFaceInnerY, false}, {kFaceSideN, kFaceInnerY, true},
               {kFaceSideL, kFaceInnerZ, false}, {kFaceSideH, kFaceInnerZ, true}};
  for (const CoCBLPFace& F : r.PFaces) {
    const CoCBLEdgeZ& EP = r.CBLedgeZ(F.iEdgePOS, F.iz);
    const CoCBLEdgeZ& EN = r.CBLedgeZ(F.iEdgeNEG, F.iz);
    UNFace& G = w.grid.face(F.iFaceID);
    const bool waswall = (G.FaceFlags & kFaceWall) != 0;
    // the old patch face: between its cell and the first layer
    (G.Cell2 == 0 ? G.Cell2 : G.Cell1) = layer(F.iNewCell, 1);
    G.ObjFace = 0;
    std::uint16_t clear = kFaceWall | kFaceBoundary, set = kFaceFree;
    bool reverse = false;
    for (const auto& t : kTurn)
      if ((G.FaceFlags & t.side) != 0) {
        clear |= t.side;
        set = t.inner;
        reverse = t.reverse;
        break;
      }
    G.FaceFlags = static_cast<std::uint16_t>((G.FaceFlags & ~clear) | set);
    if (reverse) std::reverse(G.FaceNodes.begin(), G.FaceNodes.begin() + 4);
    ++c.InnerFacesMade;
    // the wall: the patch leaves with G and comes with this face
    const std::uint16_t wall =
        r.IsStructWall == 0 && waswall ? kFaceWall | kFaceBoundary : kFaceBoundary;
    makeface(w, 0, layer(F.iNewCell, L), static_cast<std::int16_t>(r.iPatch), wall,
             {layer(EN.VB, L), layer(EN.VB_new, L), layer(EP.VB_new, L), layer(EP.VB, L)},
             Counted::None);
    for (std::int32_t m = 1; m < L; ++m) {
      const std::int32_t A = layer(F.iNewCell, m), B = layer(F.iNewCell, m + 1);
      const std::int32_t nvb = layer(EN.VB, m), nnew = layer(EN.VB_new, m);
      const std::int32_t pvb = layer(EP.VB, m), pnew = layer(EP.VB_new, m);
      if (m == r.NoSubCell && r.IsStructWall == 1) {
        // the fluid meets the wall: a flow/non-flow face, its normal into the fluid, counted
        // with the grid's other faces of that kind
        makeface(w, A, B, static_cast<std::int16_t>(r.iStructPatch), kFaceFree | kFaceFlowSolid,
                 {nvb, nnew, pnew, pvb}, Counted::FlowSolid);
      } else {
        makeface(w, A, B, 0, kFaceFree, {nvb, pvb, pnew, nnew}, Counted::Inner);
      }
    }
  }
}

void CreateFacesZ(CoCBLWork& w) {
  const CoCBLPatch& r = w.cbl.cur();
  const std::int32_t NFZ = w.g.NFZ;
  for (std::int32_t v = 1; v <= (w.IsCycleBCZ ? NFZ : NFZ + 1); ++v)
    for (std::int32_t q = 1; q <= r.NoCBLedgeXY[static_cast<std::size_t>(v - 1)]; ++q) {
      const CoCBLEdgeXY& R = r.CBLedgeXY(q, v);
      const bool top = v == NFZ + 1;
      // the face whose edges give the corners: the lower one at the top, else the upper one
      const CoCBLPFace& F = r.pface(top ? R.iPFaceLow : R.iPFaceHigh);
      const CoCBLEdgeZ& EN = r.CBLedgeZ(F.iEdgeNEG, top ? NFZ : v);
      const CoCBLEdgeZ& EP = r.CBLedgeZ(F.iEdgePOS, top ? NFZ : v);
      std::int32_t nN = top ? EN.iNodeHigh : EN.iNodeLow, nP = top ? EP.iNodeHigh : EP.iNodeLow;
      const std::vector<std::int32_t>& N = top ? EN.VB_new : EN.VB;
      const std::vector<std::int32_t>& P = top ? EP.VB_new : EP.VB;
      const bool boundary = top || R.iPFaceLow == 0;
      for (std::int32_t m = 1; m <= r.NoLayerCells; ++m) {
        const std::int32_t A = R.iPFaceLow == 0 ? 0 : layer(r.pface(R.iPFaceLow).iNewCell, m);
        const std::int32_t B = top ? 0 : layer(r.pface(R.iPFaceHigh).iNewCell, m);
        const std::array<std::int32_t, 4> corners =
            top ? std::array{nP, layer(P, m), layer(N, m), nN}
                : std::array{nN, layer(N, m), layer(P, m), nP};
        makeface(w, A, B, static_cast<std::int16_t>(R.iPatchFace),
                 static_cast<std::uint16_t>(R.FaceFlags), corners,
                 boundary ? Counted::Boundary : Counted::Inner);
        nN = layer(N, m);
        nP = layer(P, m);
      }
    }
}

void coWriteCBL(CoCBLWork& w) {
  CoDiag& d = w.d;
  CousGrid& g = w.grid;
  std::vector<cf::KcblPair> pairs;
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const std::int32_t column = g.cell(c).CBLLayer;
    if (column == 0) continue;
    g.FlagCells.at(static_cast<std::size_t>(c - 1)) |= kFlagBoundLayer;
    pairs.push_back({c, column});
  }
  const bool ok = coOpenBinUnit(d, kSlotCBL, w.prefix + ".kcbl", true) &&
                  cf::writeKcbl(coUnit(d, kSlotCBL), w.cbl.NoCBLLayers, pairs);
  coCloseUnit(d, kSlotCBL);
  if (!ok) coReportError(d, coMsg(d, kMsgCannotWrite) + " .kcbl");
}

}  // namespace co
