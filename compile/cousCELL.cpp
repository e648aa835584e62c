/*
 * Builds the unstructured grid from the octree leaves in three stages: cells, faces and nodes. A
 * leaf with a medium becomes one cell, or up to two when a surface cuts it; faces are counted,
 * allocated and then made in a second walk over the same leaves; nodes come from the integer
 * corners of the cells. The stages share the counters in CousGrid, which serve as array sizes and
 * as running totals. cousSetFaceNodes copies node numbers from cells into faces, so both must be
 * complete before it runs.
 */
#include "compile/cousCELL.h"

#include <algorithm>
#include <new>
#include <string>

#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgStage = 183;  // the grid stage; the step's array follows it
constexpr int kMsgNoMemory = 68;
constexpr int kMsgTitle = 186;
constexpr int kMsgNoCells = 120;
constexpr int kMsgCutFacesOpen = 148;
constexpr int kMsgCutAcrossPeriodic = 150;
constexpr std::size_t kCountField = 16;
constexpr std::size_t kBadFacesKept = 5;

std::string stagetext(const CoDiag& d, std::string_view what) {
  return coMsg(d, kMsgStage) + std::string(what);
}

// v gets n zero entries; false when they cannot be had.
template <class T>
bool allocate(std::vector<T>& v, std::int64_t n) {
  try {
    // The size is checked first because assign would throw length_error for a count beyond
    // max_size, and the handler below catches only bad_alloc. A negative count ends here too,
    // before the cast could make it huge.
    if (n < 0 || static_cast<std::uint64_t>(n) > v.max_size()) return false;
    v.assign(static_cast<std::size_t>(n), T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The fields a cell takes from its leaf, with its medium and volume object.
void fillcell(UNCell& u, const ARCell& l, std::int16_t PRPS) {
  u.IX = l.IX;
  u.IY = l.IY;
  u.IZ = l.IZ;
  u.LEV = static_cast<std::uint8_t>(l.Lev & 0xFF);
  u.PRPS = PRPS;
}

}  // namespace

// ---- cells --------------------------------------------------------------------------------------

void cousAddLeafCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, CousOctree& t,
                      CousGrid& grid, const CousCutFaces& cut, std::int32_t leaf) {
  const ARCell& l = t.at(leaf);
  if (l.PRPS == kPRPSNone) return;
  // one cell: its number is expected to be the leaf's plus `part` (0 sunny or whole, 1 dark)
  const auto make = [&](std::int16_t PRPS, std::int16_t ObjVOL, int part, const char* what) {
    // The counter is raised before the bound is checked, so it also counts cells that find no room
    // and cousCreateUNCells can print the full total. A cut leaf with iUN 7 and both parts usable
    // is expected to give cells 7 and 8; any other number only adds to NoErrCreateUNCell.
    const std::int32_t n = ++grid.NoMadeCells;
    if (n != l.iUN + part) ++grid.NoErrCreateUNCell;
    if (n > grid.NoCells) return;  // more leaves than numbers: the warning tells
    fillcell(grid.cell(n), l, PRPS);
    if (l.CutInfo == 0)
      coHexCellNodes(grid, g, n);
    else
      cut.coCutCellNodes(leaf, n, part == 0 ? 1 : 0);
    grid.cell(n).ObjVOL = ObjVOL;
    if (keys.DbgUnCreate && PRPS < 0)
      coWriteSlot(d, kSlotDebugLog, ft::fwrite("(a,5i8)", {what, l.IX, l.IY, l.IZ, l.Lev, PRPS}));
  };
  if (l.CutInfo == 0) {
    make(l.PRPS, l.ObjVOL, 0, " Error UN PRPS: IX,IY,IZ,LEV, PRPS =");
    return;
  }
  const CutInfo& ci = t.CutInfos.at(static_cast<std::size_t>(l.CutInfo - 1));
  const auto usable = [](CoCellKind kind) {
    return kind != CoCellKind::NotUsed && kind != CoCellKind::Degenerate;
  };
  // The sunny part must come first, since part 0 is expected to take the leaf's own number and the
  // dark part the next one.
  if (usable(ci.TypeSunny))
    make(ci.PRPS_SUNNY, ci.OBJVOL_SUNNY, 0, " Error Sunny UN PRPS: IX,IY,IZ,LEV, PRPS =");
  if (usable(ci.TypeDark))
    make(ci.PRPS_DARK, ci.OBJVOL_DARK, 1, " Error Dark UN PRPS: IX,IY,IZ,LEV, PRPS =");
}

int cousCreateUNCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, CousOctree& t,
                      CousGrid& grid, const CousCutFaces& cut) {
  const std::string stage = stagetext(d, " UNCells");
  coReportStage(d, stage, CoStageLine::Start);
  cousCheckMemory(d, static_cast<double>(grid.NoCells) * (sizeof(UNCell) + sizeof(std::uint16_t)),
                  "UnCells");
  if (!allocate(grid.UNCells, grid.NoCells) || !allocate(grid.FlagCells, grid.NoCells)) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " UnCells");
    return kAllocFailed;
  }
  // These counters add up over the walk, and NoMadeCells hands out the cell numbers, so a repeated
  // build has to start from zero as well.
  grid.CellListSize = 0;
  grid.NoCellNodeEntries = 0;
  grid.NoErrCreateUNCell = 0;
  grid.NoMadeCells = 0;
  cousForEachLeaf(t, [&](std::int32_t c) { cousAddLeafCells(d, keys, g, t, grid, cut, c); });
  if (grid.NoCells != grid.NoMadeCells)
    coPrintLine(
        d, "!!! WARNING: NoUnCells <> IDC =" + coPad(std::to_string(grid.NoCells), kCountField) +
               " - " + coPad(std::to_string(grid.NoMadeCells), kCountField));
  if (grid.NoErrCreateUNCell != 0)
    coPrintLine(d, "!!! WARNING: NoErrCreateUNCell =" +
                       coPad(std::to_string(grid.NoErrCreateUNCell), kCountField));
  cousCheckCells(d, grid);
  coReportStage(d, stage, CoStageLine::End);
  return 0;
}

void cousCheckCells(CoDiag& d, const CousGrid& grid) {
  // NoMadeCells may lie above NoCells, where no entry exists, or below it, where the last entries
  // are still zero; the smaller bound covers both.
  const std::int32_t made = std::min(grid.NoCells, grid.NoMadeCells);
  for (std::int32_t n = 1; n <= made; ++n) {
    int F = 0, S = 0, P = 0;
    cousDecodeMedium(grid.cell(n).PRPS, F, S, P);
    // One cell with F or S above 0 is enough. A grid without cells, or with neither in any of
    // them, reaches the error.
    if (F > 0 || S > 0) return;
  }
  coReportError(d, coMsg(d, kMsgNoCells) + " NoCells = " + std::to_string(grid.NoCells));
}

// ---- faces --------------------------------------------------------------------------------------

int cousCreateUNFaces(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                      const CoPatches& p, CousOctree& t, CousGrid& grid, CousCutFaceCounts& cc,
                      const CousCutFaces& cut) {
  const std::string stage = stagetext(d, " UNFaces");
  coReportStage(d, stage, CoStageLine::Start);
  const auto zero = [&grid] { grid.NoFaces = grid.NoIFaces = grid.NoBFaces = grid.NoFSFaces = 0; };
  const auto walk = [&](auto visit) { cousForEachLeaf(t, visit); };
  const bool cutgrid = keys.IsCUTCELL;
  zero();
  if (cutgrid)
    walk([&](std::int32_t c) { cut.coCountCutCellFaces(c); });
  else
    walk([&](std::int32_t c) { cousCountCellFaces(t, g, grid, c); });
  cousCheckMemory(d, static_cast<double>(grid.NoFaces) * sizeof(UNFace), "UNFaces");
  if (!allocate(grid.UNFaces, grid.NoFaces)) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " UNFaces");
    return kAllocFailed;
  }
  walk([&](std::int32_t c) {
    if (t.at(c).PRPS != kPRPSNone) t.at(c).FaceID = 0;
  });
  // The making walk counts the faces again from zero, since the counting walk left its totals in
  // the same counters.
  zero();
  cc.NoCutSideFaces = 0;
  if (cutgrid) {
    cc.NoSideMismatch = 0;
    walk([&](std::int32_t c) { cut.coMakeCutCellFaces(c); });
    grid.UNFaces.resize(static_cast<std::size_t>(grid.NoFaces));  // the count was a bound
    cc.NoBadFaceVertex = 0;
    cc.BadFaceVertex.clear();
    cut.ConvertFaceVertex();
  } else {
    walk([&](std::int32_t c) { cousMakeCellFaces(t, g, p, grid, c); });
  }
  cousClearPorousFaceObjects(p, grid);
  coReportStage(d, stage, CoStageLine::End);

  coPrintTitle(d, coMsg(d, kMsgTitle));
  coPrintItem(d, "NoFaceALL", std::to_string(grid.NoFaces));
  coPrintItem(d, "NoFaceXYZ", std::to_string(grid.NoIFaces + grid.NoFSFaces));
  coPrintItem(d, "NoFaceFS", std::to_string(grid.NoFSFaces));
  coPrintItem(d, "NoFaceBS", std::to_string(grid.NoBFaces));
  if (!cutgrid) return 0;
  coPrintItem(d, " No. Cut Faces", std::to_string(cc.NoCutSideFaces));
  if (cc.NoSideMismatch != 0)
    coPrintLine(
        d, "!!! WARNING: NoErrorCutFaces(CReateUsualCutFace)=" + std::to_string(cc.NoSideMismatch),
        true);
  if (cc.NoBadFaceVertex == 0) return 0;
  // The details need an open listing; the summary error at the end is reported either way.
  if (coIsOpen(d, kSlotListing)) {
    coPrintLine(d, "");
    coPrintLine(d,
                ft::fwrite("(a,i10)", {":-( Internal ERROR of ConvertFaceVertex. NoErrorCutFaces=",
                                       cc.NoBadFaceVertex}));
    const std::size_t n = std::min(cc.BadFaceVertex.size(), kBadFacesKept);
    for (std::size_t k = 0; k < n; ++k) {
      const CousBadFace& b = cc.BadFaceVertex[k];
      coPrintLine(d, ft::fwrite("(a,i10,a)", {" ====== iFACE= ", b.face, " ======"}));
      coPrintLine(d, ft::fwrite("(a,i10,a,3(1x,i5),a)",
                                {"   iPOS= ", b.Cell2, " (", b.pos[0], b.pos[1], b.pos[2], ")"}));
      coPrintLine(d, ft::fwrite("(a,i10,a,3(1x,i5),a)",
                                {"   iNEG= ", b.Cell1, " (", b.neg[0], b.neg[1], b.neg[2], ")"}));
    }
  }
  // the patches whose surfaces cut the cells, and the cause where the grid is periodic: a body
  // across the periodic boundary
  std::string names;
  // One extra entry lets the 1-based patch number be the index, with entry 0 unused. A patch is
  // thus named once, however many cells it cuts.
  std::vector<bool> named(p.table.size() + 1, false);
  for (const CutInfo& ci : t.CutInfos) {
    const std::int32_t obj = ci.OBJ_CUT;
    if (obj < 1 || obj > static_cast<std::int32_t>(p.table.size()) ||
        named[static_cast<std::size_t>(obj)])
      continue;
    named[static_cast<std::size_t>(obj)] = true;
    names += coQuoted(p.table[static_cast<std::size_t>(obj - 1)].Name);
  }
  const bool periodic = t.IsCycle[0] || t.IsCycle[1] || t.IsCycle[2];
  // The names come from all cut cells, not only from those next to a bad face.
  coReportError(d, coMsg(d, periodic ? kMsgCutAcrossPeriodic : kMsgCutFacesOpen) + names +
                       " NoErrorCutFaces=" + std::to_string(cc.NoBadFaceVertex));
  // A non-zero return is kept for a failed allocation; bad faces are told by the report alone.
  return 0;
}

void cousClearPorousFaceObjects(const CoPatches& p, CousGrid& grid) {
  for (UNFace& u : grid.UNFaces) {
    if ((u.FaceFlags & kFaceBoundary) == 0 || u.ObjFace < 1) continue;
    if (static_cast<std::size_t>(u.ObjFace) > p.table.size()) continue;
    if (p.table[static_cast<std::size_t>(u.ObjFace - 1)].Type == CoPatchType::Porous) u.ObjFace = 0;
  }
}

// ---- nodes --------------------------------------------------------------------------------------

void cousCreateUNNodes(CoDiag& d, const CousBaseGrid& g, CousNodeKeys& k, CousGrid& grid) {
  const std::string stage = stagetext(d, " UNNodes");
  coReportStage(d, stage, CoStageLine::Start);
  // Eight corners a cell is an upper bound, as neighbours share corners. The product is taken in
  // 64 bits because 300 million cells give 2.4 billion, more than a 32-bit integer holds.
  cousAllocNodeKeys(k, d, 8 * std::int64_t{grid.NoCells});
  for (std::int32_t c = 1; c <= grid.NoCells; ++c) {
    UNCell& u = grid.cell(c);
    std::array<std::int32_t, 8> x{}, y{}, z{};
    cousCellCorners(g, u.IX, u.IY, u.IZ, u.LEV, x, y, z);
    u.Nodes = {};
    u.CutCode = {};
    u.CellKind = CoCellKind::Hexa;
    for (std::size_t j = 0; j < 8; ++j) {
      ft::cutcodeset(u.CutCode, static_cast<int>(j + 1), static_cast<int>(j + 1));
      // For now Nodes holds the value cousAddNode returns, not yet a node number; the final
      // numbers exist only once the corners of all cells are in.
      u.Nodes[j] = cousAddNode(k, g, x[j], y[j], z[j]);
    }
  }
  grid.NoNodes = cousNumberNodes(k, d, g, grid.UNNodes);
  // Here the stored keys are exchanged for node numbers, which must happen before
  // cousFreeNodeKeys; an entry of 0 stays 0.
  for (UNCell& u : grid.UNCells)
    for (std::size_t j = 0; j < 8; ++j)
      if (u.Nodes[j] != 0) u.Nodes[j] = cousNodeNumber(k, static_cast<std::int32_t>(u.Nodes[j]));
  grid.NoVTKCells = grid.NoCells;
  // A hexahedron takes nine entries in a VTK cell list, the count 8 and its eight node numbers, so
  // 10 cells need 90.
  grid.CellListSize = 9 * grid.NoCells;
  cousFreeNodeKeys(k);
  coPrintTitle(d, coMsg(d, kMsgTitle));
  coPrintItem(d, "NoNodes", std::to_string(grid.NoNodes));
  coPrintLine(d, "");
  coReportStage(d, stage, CoStageLine::End);
}

void cousSetFaceNodes(CousGrid& grid) {
  for (UNFace& u : grid.UNFaces) {
    // A missing cell has level -1, below that of any real cell, so a boundary face takes its nodes
    // from the one cell it has.
    const auto level = [&grid](std::int32_t c) { return c > 0 ? int{grid.cell(c).LEV} : -1; };
    const std::uint16_t fl = u.FaceFlags;
    const auto has = [fl](std::uint16_t a, std::uint16_t b) { return (fl & (a | b)) != 0; };
    std::int32_t cell = 0;
    int side = 0;
    // The finer cell is used because the face is a whole side of it but only part of the coarser
    // neighbour's side. With Cell1 at level 3 and Cell2 at level 2, the nodes come from the high
    // side of Cell1.
    if (level(u.Cell1) > level(u.Cell2)) {  // the finer cell's high side
      cell = u.Cell1;
      side = has(kFaceInnerX, kFaceSideE)   ? kFaceE
             : has(kFaceInnerY, kFaceSideN) ? kFaceN
             : has(kFaceInnerZ, kFaceSideH) ? kFaceH
                                            : 0;
    } else {  // the low side of Cell2, finer or of the same level
      cell = u.Cell2;
      side = has(kFaceInnerX, kFaceSideW)   ? kFaceW
             : has(kFaceInnerY, kFaceSideS) ? kFaceS
             : has(kFaceInnerZ, kFaceSideL) ? kFaceL
                                            : 0;
    }
    u.FaceNodes = {};
    if (cell <= 0 || side == 0) continue;
    const UNCell& c = grid.cell(cell);
    const CoFaceQuad& corners = coFaceCorners(side);
    for (std::size_t j = 0; j < 4; ++j) u.FaceNodes[j] = c.Nodes[corners[j] - 1u];
    // Only faces flagged as lying on a high side are reversed, which flips the direction given by
    // the right-hand rule; the others keep the order of coFaceCorners.
    if ((fl & (kFaceSideN | kFaceSideE | kFaceSideH)) != 0) coReverseList(u.FaceNodes.data(), 4);
  }
}

}  // namespace co
