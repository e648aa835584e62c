// Faces between the octree leaves (count and build walks) and the consistency tests that read
// the quarter marks they leave.
#include <string>

#include "compile/cousCELL.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// Boundary bits of the cell side of a boundary face, inner-face bits by axis.
constexpr std::array<std::uint16_t, 6> kSideBit{kFaceSideW, kFaceSideE, kFaceSideS,
                                                kFaceSideN, kFaceSideL, kFaceSideH};
constexpr std::array<std::uint16_t, 3> kAxisBit{kFaceInnerX, kFaceInnerY, kFaceInnerZ};
// These lie outside the 1-based patch table, so patchof finds no patch for them and a cyclic face
// is never taken for a wall through its object.
constexpr std::array<std::int16_t, 3> kCyclicObject{-997, -998, -999};

// Object numbers count from 1. The empty slot value 0, negative numbers and numbers past the table
// all give a null pointer, which the callers treat as "no match".
const CoPatch* patchof(const CoPatches& p, std::int32_t object) {
  if (object < 1 || static_cast<std::size_t>(object) > p.table.size()) return nullptr;
  return &p.table[static_cast<std::size_t>(object - 1)];
}

// The faces of leaf `leaf` that it builds: face(boundary, hasN, N, Lev, f) for each side f
// toward the outside, or toward a leaf of its level or coarser while quarter 1 of f is unmarked.
template <class Face>
void eachleafface(const CousOctree& t, const CousBaseGrid& g, std::int32_t leaf, Face face) {
  const ARCell& c = t.at(leaf);
  if (c.PRPS == kPRPSNone) return;
  for (const int f : g.FaceList) {
    // On grids that use fewer than six faces, the list is filled up with zeros, so the first 0
    // ends it.
    if (f == 0) break;
    const std::int32_t N = arGetOneNeighb(t, g, leaf, f);
    if (N == 0) {
      face(true, false, 0, c.Lev, f);
      continue;
    }
    const ARCell& n = t.at(N);
    // Faces toward a finer neighbour are left to that side. Between two leaves of one level, the
    // one visited first marks quarter 1 on both sides, which stops the other from making the face
    // again. The build walk thus needs the marks of the count walk cleared, or it would skip these
    // faces.
    if (n.Lev > c.Lev || cousTestSubFaceBit(c.FaceID, f, 1)) continue;
    // A neighbour without a medium turns the face into a boundary face. That neighbour makes none
    // of its own, because the PRPS test above ends its visit.
    face(n.PRPS == kPRPSNone, true, N, c.Lev, f);
  }
}

// The four quarter marks of side f.
std::array<int, 4> marks(std::int32_t FaceID, int f) {
  std::array<int, 4> m{};
  for (int k = 1; k <= 4; ++k)
    m[static_cast<std::size_t>(k - 1)] = cousTestSubFaceBit(FaceID, f, k);
  return m;
}

}  // namespace

bool cousIsWallPatch(const CoPatches& p, std::int32_t object) {
  const CoPatch* r = patchof(p, object);
  return r != nullptr && (r->Type == CoPatchType::BlockWall || r->IsBSWallPatch || r->IsWallBS);
}

// Matches when the patch's axis is that of side f and its sign agrees: a positive Axis stands for
// the high side of a cell, a negative one for the low side.
bool coPlateOnSide(const CoPatches& p, std::int32_t object, int f) {
  const CoPatch* r = patchof(p, object);
  return r != nullptr && cousPatchAxis(r->Axis) == cousFaceAxis(f) &&
         (r->Axis > 0) == cousIsHighFace(f);
}

// The slots are searched in order, so the first plate that lies on side f gives the face its
// object; 0 means that no slot holds one.
std::int16_t cousFaceSurfaceObject(const CoPatches& p, int f,
                                   const std::array<std::int16_t, 3>& ObjSlot) {
  for (const std::int16_t o : ObjSlot)
    if (coPlateOnSide(p, o, f)) return o;
  return 0;
}

void cousMarkFace(CousOctree& t, std::int32_t leaf, bool boundary, std::int32_t N, int f) {
  ARCell& c = t.at(leaf);
  cousSetSubFaceBit(c.FaceID, f, 1);
  if (boundary) return;
  ARCell& n = t.at(N);
  // The neighbour's side is marked too. At equal level the whole side is one face and takes
  // quarter 1; a coarser neighbour gets the quarter that this leaf covers, so four finer leaves on
  // one side fill its four marks.
  cousSetSubFaceBit(n.FaceID, cousOppositeFace(f), n.Lev == c.Lev ? 1 : cousFaceQuarter(c, n, f));
}

std::int16_t cousCyclicObject(const CousOctree& t, const CousBaseGrid& g, const ARCell& c, int Lev,
                              int f) {
  const int axis = cousFaceAxis(f);
  const std::size_t a = static_cast<std::size_t>(axis);
  if (!t.IsCycle[a]) return 0;
  const std::int32_t NF = axis == 0 ? g.NFX : axis == 1 ? g.NFY : g.NFZ;
  const std::int32_t i = cousFineIndex(c, axis);
  const bool low = !cousIsHighFace(f);
  // Only the two ends of a cyclic axis qualify. The span is added to the leaf's first fine index
  // to reach its last: with NF 16, a leaf at 13 with span 3 ends at 16, so its high face is
  // cyclic.
  return (low && i == 1) || (!low && i + cousLevelSpan(g, axis, Lev) == NF) ? kCyclicObject[a] : 0;
}

// The caller must already have counted the face in NoIFaces. A face between a fluid and a solid is
// moved from there to NoFSFaces, so the sum of the counters still agrees with NoFaces.
std::uint16_t cousMediaFaceFlags(CousGrid& grid, std::int16_t a, std::int16_t b) {
  int interface = 0, solidpair = 0, porous = 0;
  cousCompareMedia(a, b, interface, solidpair, porous);
  std::uint16_t flags = 0;
  if (interface != 0) {
    flags = kFaceFlowSolid | kFaceWall;
    --grid.NoIFaces;
    ++grid.NoFSFaces;
  }
  if (porous != 0) flags |= kFacePorous;
  if (solidpair != 0) flags |= kFaceSolidPair;
  return flags;
}

void cousCountCellFaces(CousOctree& t, const CousBaseGrid& g, CousGrid& grid, std::int32_t c) {
  eachleafface(t, g, c, [&](bool boundary, bool hasN, std::int32_t N, int Lev, int f) {
    cousCountFace(t, grid, c, boundary, hasN, N, Lev, f);
  });
}

void cousMakeCellFaces(CousOctree& t, const CousBaseGrid& g, const CoPatches& p, CousGrid& grid,
                       std::int32_t c) {
  eachleafface(t, g, c, [&](bool boundary, bool hasN, std::int32_t N, int Lev, int f) {
    cousCreateFace(t, g, p, grid, c, boundary, hasN, N, Lev, f);
  });
}

// Faces between different media stay in NoIFaces here; only the build walk splits them off.
// Marking is part of the count, since eachleafface relies on it to visit a shared face once.
void cousCountFace(CousOctree& t, CousGrid& grid, std::int32_t c, bool boundary, bool hasN,
                   std::int32_t N, int, int f) {
  ++grid.NoFaces;
  boundary = boundary || !hasN;
  ++(boundary ? grid.NoBFaces : grid.NoIFaces);
  cousMarkFace(t, c, boundary, N, f);
}

void cousCreateFace(CousOctree& t, const CousBaseGrid& g, const CoPatches& p, CousGrid& grid,
                    std::int32_t leaf, bool boundary, bool hasN, std::int32_t N, int Lev, int f) {
  ++grid.NoFaces;
  // Faces are numbered from 1 by the running counter, so the counter must start at 0 for the build
  // walk and the record must exist. The reset below clears what an earlier build left in it.
  UNFace& u = grid.face(grid.NoFaces);
  u = UNFace{};
  const ARCell& c = t.at(leaf);
  const bool low = !cousIsHighFace(f);
  const int axis = cousFaceAxis(f);
  std::int16_t object = cousFaceSurfaceObject(p, f, c.ObjSlot);
  std::uint16_t flags = 0;
  boundary = boundary || !hasN;
  if (boundary) {
    if (object == 0) {
      if (!hasN) {
        // On the outer boundary the leaf's crossing object is the face's only when the leaf
        // lies inside that object: a leaf beside an object does not lend it the domain's end.
        if (c.ObjCross == c.ObjVOL) object = c.ObjCross;
      } else {
        // Next to a cell without a medium, the leaf's own crossing object goes first, and the
        // neighbour's is used only when the leaf has none.
        object = c.ObjCross != 0 ? c.ObjCross : t.at(N).ObjCross;
      }
    }
    flags = object != 0 && cousIsWallPatch(p, object) ? kFaceWall | kFaceBoundary : kFaceBoundary;
    ++grid.NoBFaces;
    (low ? u.Cell2 : u.Cell1) = c.iUN;
    flags |= kSideBit[static_cast<std::size_t>(f - 1)];
  } else {
    const ARCell& n = t.at(N);
    ++grid.NoIFaces;
    if (c.PRPS == n.PRPS) {
      if (object != 0 && cousIsWallPatch(p, object)) flags = kFaceWall;
      const std::int16_t cyclic = cousCyclicObject(t, g, c, Lev, f);
      // The cyclic number replaces a plate's number, but a wall flag already set by that plate
      // stays.
      if (cyclic != 0) object = cyclic;
    } else {
      // Where the media differ, the crossing object takes the place of a plate found earlier, and
      // the flags come from the pair of media.
      object = c.ObjCross != 0 ? c.ObjCross : n.ObjCross;
      flags = cousMediaFaceFlags(grid, c.PRPS, n.PRPS);
    }
    // Cell1 is the cell below the face along its axis and Cell2 the one above, whichever leaf
    // builds it. The iUN numbers are copied, so the cells must be numbered before this walk.
    u.Cell1 = low ? n.iUN : c.iUN;
    u.Cell2 = low ? c.iUN : n.iUN;
    flags |= kAxisBit[static_cast<std::size_t>(axis)];
  }
  cousMarkFace(t, leaf, boundary, N, f);
  u.FaceFlags = flags;
  u.ObjFace = object;
}

// ---- consistency tests -------------------------------------------------------------------------

void cousTestFaceSides(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                       const CousOctree& t, std::int32_t leaf, std::int32_t& NoErrExtFaces,
                       std::int32_t& NoErrIntFaces) {
  const ARCell& c = t.at(leaf);
  if (c.PRPS == kPRPSNone) return;
  for (const int f : g.FaceList) {
    if (f == 0) break;
    const std::array<int, 4> m = marks(c.FaceID, f);
    const int dq = m[0] + m[1] + m[2] + m[3];
    const std::int32_t N = arGetOneNeighb(t, g, leaf, f);
    if (N == 0) {
      // An outer side is one face at most. No mark at all is accepted.
      if (dq > 1) ++NoErrExtFaces;
      continue;
    }
    if (keys.IsCUTCELL && dq == 0) continue;
    const ARCell& n = t.at(N);
    bool ok = false;
    // A neighbour of the same or a coarser level shares one face with this side. Finer neighbours
    // leave two marks on a flat grid and four on a full one; without splitting along Z, both
    // numbers are accepted.
    if (n.Lev <= c.Lev)
      ok = dq == 1;
    else if (g.GridDim != CousGridDim::Full)
      ok = dq == 2;
    else if (keys.IsNoRefZ)
      ok = dq == 2 || dq == 4;
    else
      ok = dq == 4;
    if (ok) continue;
    ++NoErrIntFaces;
    // All errors are counted, but only the first two are written out in detail.
    if (!keys.DbgTestCell || NoErrIntFaces > 2) continue;
    const int o = cousOppositeFace(f);
    const std::array<int, 4> mo = marks(n.FaceID, o);
    const auto cellline = [](const ARCell& a) {
      return ft::fwrite("(a,4(1x,i4))", {" IX,IY,IZ,LEV =", a.IX, a.IY, a.IZ, a.Lev});
    };
    const auto markline = [](const char* label, const std::array<int, 4>& q) {
      return ft::fwrite("(a,4(1x,i10))", {label, q[0], q[1], q[2], q[3]});
    };
    for (const std::string& line :
         {std::string(), std::string(" ======= Error of Test Cell #1  =============="),
          std::string("  ---- Cur CELL ----"), ft::fwrite("(a,i3)", {" Face of cur cell =", f}),
          ft::fwrite("(a,i6)", {" PRPS cur cell =", c.PRPS}), cellline(c),
          markline(" FACEID(1:4) =", m), std::string(), std::string("  ---- NB CELL ----"),
          ft::fwrite("(a,i3)", {" OPP Face of NB cell =", o}),
          ft::fwrite("(a,i6)", {" PRPS of NB cell =", n.PRPS}), cellline(n),
          markline(" OPP FACEID(1:4) =", mo)})
      coWriteSlot(d, kSlotDebugLog, line);
  }
}

// Runs after the build walk, since it reads the marks and the face records which that walk leaves.
// The first test goes over the leaves, the second over the faces; both report totals and change
// nothing in the grid.
void cousTestCellsFaces(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                        const CousOctree& t, const CousGrid& grid) {
  static constexpr std::string_view kTest1 = "Test Cells #1", kTest2 = "Test Faces #1";
  coReportStage(d, kTest1, CoStageLine::Start);
  std::int32_t NoErrExtFaces = 0, NoErrIntFaces = 0;
  cousForEachLeaf(t, [&](std::int32_t c) {
    cousTestFaceSides(d, keys, g, t, c, NoErrExtFaces, NoErrIntFaces);
  });
  if (NoErrExtFaces != 0)
    coPrintLine(d, "! No. Error Test External Faces of Cells=" + std::to_string(NoErrExtFaces),
                true);
  if (NoErrIntFaces != 0)
    coPrintLine(d, "! No. Error Test Internal Faces of Cells=" + std::to_string(NoErrIntFaces),
                true);
  coReportStage(d, kTest1, CoStageLine::End);

  coReportStage(d, kTest2, CoStageLine::Start);
  std::int32_t wrong = 0;
  for (std::int32_t f = 1; f <= grid.NoFaces; ++f) {
    const UNFace& u = grid.face(f);
    // A boundary face must not have cells on both sides, and an inner face must have one on each.
    if ((u.FaceFlags & kFaceBoundary) != 0 ? u.Cell1 > 0 && u.Cell2 > 0
                                           : u.Cell1 == 0 || u.Cell2 == 0)
      ++wrong;
  }
  if (wrong != 0)
    coPrintLine(d, "! No. Error Pos/Neg Cells of Faces=" + std::to_string(wrong), true);
  coReportStage(d, kTest2, CoStageLine::End);
}

}  // namespace co
