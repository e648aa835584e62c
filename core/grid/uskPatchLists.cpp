/*
 * Turns each patch of the case into index lists of the cells and faces this process holds.
 * uskBuildPatchLists picks a selection from the patch's Type and USType, and the Set functions
 * express it as a scan over the local cells or faces, by object id or by a box of finest-grid
 * indices. The scans go through collect, which sizes the lists and fills them; a point patch
 * writes its single entry directly. The grid's ranges, cell and face records must be complete
 * beforehand, since they are only read here, while the patch's lists, counts and active flag are
 * overwritten.
 */
#include "core/grid/uskPatchLists.h"

#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using i32 = std::int32_t;

// The masks of a cell's level: its extent on the finest grid along X, Y, Z is i..i + mask.
UskFineIndex levelMasks(const UskGrid& g, const UskCell& r) {
  const std::size_t L = static_cast<std::size_t>(r.level);
  return {g.usLevelMaskX[L], g.usLevelMaskY[L], g.usLevelMaskZ[L]};
}

UskFineIndex fineIndex(const UskCell& r) {
  return {r.ix, r.iy, r.iz};
}

// Two passes of scan(emit) over the same range: the first counts the entries it emits, then
// the lists asked for (cells, faces) are made with exactly that many entries, the second fills
// them in order. Returns the count (0 when a list could not be made: message 20 with the
// label).
template <class Scan>
i32 collect(HcContext& c, std::string_view label, std::vector<i32>* cells, std::vector<i32>* faces,
            Scan scan) {
  // The scan must emit the same entries on both passes, so its test may depend on the grid but not
  // on the lists being filled. Clearing before the zero return leaves no old entries behind when
  // nothing matches.
  i32 n = 0;
  scan([&n](i32, i32) { ++n; });
  if (cells) cells->clear();
  if (faces) faces->clear();
  if (n == 0) return 0;
  if ((cells && !uskMakeList(*cells, n)) || (faces && !uskMakeList(*faces, n))) {
    acCheckAlloc(c, 1, label);
    return 0;
  }
  i32 t = 0;
  scan([&](i32 cell, i32 face) {
    if (t == n) return;
    if (cells) (*cells)[static_cast<std::size_t>(t)] = cell;
    if (faces) (*faces)[static_cast<std::size_t>(t)] = face;
    ++t;
  });
  return n;
}

// The own cells that `in` admits into the patch's cell list. A process holding the whole grid
// must find the grid file's count.
template <class In>
void cellList(HcContext& c, TPatch& p, std::string_view label, In in) {
  const UskGrid& g = c.ugrid.grid;
  p.NoCells = collect(c, label, &p.clLIst, nullptr, [&](auto emit) {
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      if (in(k)) emit(k, 0);
  });
  // With several processes the own cells are only a part of the patch, so the comparison would
  // fail there without any error in the grid. NoCellsFile keeps the file's value because NoCells
  // has just been overwritten.
  if (g.IsCVF == 1 && g.IsCVL == g.NoCells && p.NoCells != p.NoCellsFile)
    acError(c, acMsg(c.msg, 5), ft::trimr(p.Name),
            "NoCells=" + std::to_string(p.NoCellsFile) + " / " + std::to_string(p.NoCells));
}

}  // namespace

bool uskCellInFineBox(const UskGrid& g, std::int32_t cell, const UskFineIndex& lo,
                      const UskFineIndex& hi) {
  const UskCell& r = g.cells(cell);
  const UskFineIndex i = fineIndex(r), m = levelMasks(g, r);
  // Both ranges include their ends. A cell at index 5 with mask 3 covers 5..8, so a box starting
  // at 8 still overlaps it and one starting at 9 does not.
  for (std::size_t d = 0; d < 3; ++d)
    if (lo[d] > i[d] + m[d] || i[d] > hi[d]) return false;
  return true;
}

std::int32_t uskFaceInFineBox(const UskGrid& g, std::int32_t f, const UskFineIndex& lo,
                              const UskFineIndex& hi, std::int32_t direction) {
  static constexpr std::array<std::uint16_t, 3> kAxisBit{kUskFaceX, kUskFaceY, kUskFaceZ};
  const i32 axis = direction < 0 ? -direction : direction;
  if (axis < 1 || axis > 3) return 0;
  const std::size_t a = static_cast<std::size_t>(axis - 1);
  const UskFaceXYZ& r = g.facexyz(f);
  if (!(r.flags & kAxisBit[a])) return 0;
  const i32 cell = direction > 0 ? r.POS : r.NEG;
  // A halo side is stored as a negative cell number, so a face between two processes is taken only
  // by the process owning the chosen side and is not listed twice.
  if (cell <= 0) return 0;
  const UskCell& rc = g.cells(cell);
  const UskFineIndex i = fineIndex(rc), m = levelMasks(g, rc);
  // Along the face's own axis only lo counts, as the box is a plane there; hi of that axis is
  // never read.
  if (lo[a] < i[a] || lo[a] > i[a] + m[a]) return 0;
  for (std::size_t d = 0; d < 3; ++d)
    if (d != a && (hi[d] < i[d] || i[d] + m[d] < lo[d])) return 0;
  return cell;
}

void SetCellListByObjID(HcContext& c, std::int32_t ObjID, TPatch& p) {
  const UskGrid& g = c.ugrid.grid;
  cellList(c, p, "SetCellListByObjID::Patch%clLIst",
           [&](i32 k) { return g.cells(k).ObjID == ObjID; });
}

void SetCellListByFine(HcContext& c, const UskFineIndex& lo, const UskFineIndex& hi, TPatch& p) {
  const UskGrid& g = c.ugrid.grid;
  cellList(c, p, "SetCellListByFine::Patch%clLIst",
           [&](i32 k) { return uskCellInFineBox(g, k, lo, hi); });
}

void SetFaceListByObjID(HcContext& c, std::int32_t ObjID, int mode, TPatch& p) {
  const UskGrid& g = c.ugrid.grid;
  // Emptied before the mode is tested, so an unknown mode leaves an empty patch rather than the
  // counts read from the file.
  p.NoCells = p.NoFaces = 0;
  p.clLIst.clear();
  p.fcLIst.clear();
  if (mode != 0 && mode != -2 && mode != -6 && mode != 11 && mode != 10 && mode != 13) return;
  const bool withCells = mode != 10 && mode != 13;
  const i32 n = collect(c, "SetFaceListByObjID::Patch%clLIst", withCells ? &p.clLIst : nullptr,
                        &p.fcLIst, [&](auto emit) {
                          if (mode == 0) {
                            // These entries index facebs, whereas the other modes give indices
                            // into facexyz, so a reader of fcLIst must know which kind of patch it
                            // has.
                            for (i32 k = 1; k <= g.IFBS_L; ++k)
                              if (g.facebs(k).ObjID == ObjID) emit(g.facebs(k).Cell, k);
                            return;
                          }
                          for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
                            const UskFaceXYZ& r = g.facexyz(f);
                            if (r.ObjID != ObjID) continue;
                            if (mode == -2) {
                              emit(g.posCell(f), f);
                            } else if ((mode == 11 || mode == -6) && (r.flags & kUskFaceContact)) {
                              // mode 11 the flow side, -6 the structure side; +f when that side is
                              // POS
                              const UskContactSides s = uskContactSides(r);
                              const bool flow = mode == 11;
                              const i32 side = flow ? s.flow : s.solid;
                              // A halo cell's negative number is turned into its plain index, so
                              // contact faces on a process border are kept here. The sign of the
                              // face tells the side: with the flow in POS, face 7 is listed as +7
                              // in mode 11 and as -7 in mode -6.
                              emit(side < 0 ? -side : side, flow == s.flowIsPOS ? f : -f);
                            } else if ((mode == 10 && (r.flags & kUskFacePorous)) ||
                                       (mode == 13 && (r.flags & kUskFaceSolidPair))) {
                              emit(0, f);
                            }
                          }
                        });
  p.NoFaces = n;
  if (withCells) p.NoCells = n;
}

void SetFaceListByFine(HcContext& c, const UskFineIndex& lo, const UskFineIndex& hi,
                       std::int32_t direction, TPatch& p) {
  const UskGrid& g = c.ugrid.grid;
  const i32 n = collect(c, "SetFaceListByFine::Patch%clLIst", &p.clLIst, &p.fcLIst, [&](auto emit) {
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const i32 cell = uskFaceInFineBox(g, f, lo, hi, direction);
      if (cell != 0) emit(cell, direction > 0 ? f : -f);
    }
  });
  p.NoCells = p.NoFaces = n;
}

void uskBuildPatchLists(HcContext& c, TPatch& p) {
  const UskGrid& g = c.ugrid.grid;
  const UskFineIndex lo{p.ixF, p.iyF, p.izF}, hi{p.ixL, p.iyL, p.izL};
  bool byFaces = true;
  switch (p.Type) {
    case cf::kObjVolume:
      if (p.USType == kUskPatchByFineCells) {
        SetCellListByFine(c, lo, hi, p);
      } else {
        SetCellListByObjID(c, p.ObjID, p);
      }
      byFaces = false;
      break;
    case cf::kObjSurface:
      if (p.USType == kUskPatchByFineFaces) {
        // For this method ObjID holds the signed axis, not an object id: -2 takes Y faces, lists
        // their NEG cells and stores each face as -f.
        SetFaceListByFine(c, lo, hi, p.ObjID, p);
      } else {
        SetFaceListByObjID(c, p.ObjID, p.Name.starts_with("PF_") ? 10 : -2, p);
      }
      break;
    case cf::kObjPoint:
      p.clLIst.clear();
      p.NoCells = 0;
      // ObjID is the cell number itself here, so at most the process whose own range contains it
      // gets an entry.
      if (p.ObjID >= g.IsCVF && p.ObjID <= g.IsCVL) {
        if (uskMakeList(p.clLIst, 1)) {
          p.clLIst[0] = p.ObjID;
          p.NoCells = 1;
        } else {
          acCheckAlloc(c, 1, "Point::Patch%clLIst");
        }
      }
      byFaces = false;
      break;
    case cf::kObjBS:
      SetFaceListByObjID(c, p.ObjID, 0, p);
      break;
    case cf::kObjFSFace:
      SetFaceListByObjID(c, p.ObjID, 11, p);
      break;
    case cf::kObjSFFace:
      SetFaceListByObjID(c, p.ObjID, -6, p);
      break;
    case cf::kObjSSFace:
      SetFaceListByObjID(c, p.ObjID, 13, p);
      break;
    default:
      return;
  }
  // The count tested must be one rebuilt above: a volume or point patch still carries the file's
  // NoFaces, and a "PF_" patch has faces but no cells. The flag is set for this process alone, so
  // a patch can be inactive here and active on another.
  if ((byFaces ? p.NoFaces : p.NoCells) == 0) p.active = 0;
}

}  // namespace hc
