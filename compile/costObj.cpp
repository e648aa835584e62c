/*
 * Keeps the table of grid objects that patches are turned into, and brings it to its final state
 * once the marking is over. Each object has a box of cells and a word of bits per cell; adding an
 * object also records the current patch under the object's number. The finishing pass clears words
 * and face bits that do not fit the cell materials, lets later objects take cells and faces from
 * earlier ones, sums areas and volumes, shrinks the boxes and prints the listing. Its steps depend
 * on their order, since each works on the words the previous ones left.
 */
#include "compile/costObj.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// Calls f(ix, iy, iz) for every cell of the object's box, ix fastest.
template <class F>
void forcells(const CoObject& ob, F f) {
  for (std::int32_t iz = ob.izF; iz <= ob.izL; ++iz)
    for (std::int32_t iy = ob.iyF; iy <= ob.iyL; ++iy)
      for (std::int32_t ix = ob.ixF; ix <= ob.ixL; ++ix) f(ix, iy, iz);
}

void setbox(CoObject& ob, const CostBox& b) {
  ob.ixF = b.lo[0];
  ob.ixL = b.hi[0];
  ob.iyF = b.lo[1];
  ob.iyL = b.hi[1];
  ob.izF = b.lo[2];
  ob.izL = b.hi[2];
}

// This and the next two tests take a cell as an index triple, the form in which the conditions
// given to costCleanFaces receive a cell and its neighbour.
bool empty(const CostGrid& g, const std::array<std::int32_t, 3>& c) {
  return cf::stkIsEmptyCV(g, c[0], c[1], c[2]);
}
bool flowcell(const CostGrid& g, const std::array<std::int32_t, 3>& c) {
  return coIsFlowCell(g, c[0], c[1], c[2]);
}
bool structcell(const CostGrid& g, const std::array<std::int32_t, 3>& c) {
  return coIsStructCell(g, c[0], c[1], c[2]);
}

// Objects a from the last down to the second, each with the earlier objects b whose box
// holds a cell of a: clear(b, word of a) for every cell with a non-zero word in a.
template <class Takes, class Clear>
void removeoverlaps(CoObjects& o, Takes takes, Clear clear) {
  // a is a 1-based number, so the unsigned count stops at 2 and a table of no or one object is
  // left alone. Going from the last object down means that the word of a has already lost what
  // still later objects took from it.
  for (std::size_t a = o.list.size(); a >= 2; --a) {
    const CoObject& later = o.list[a - 1];
    if (!takes(later)) continue;
    forcells(later, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      const std::int16_t h = later.flag(ix, iy, iz);
      if (h == 0) return;
      for (std::size_t b = 0; b + 1 < a; ++b) {
        CoObject& earlier = o.list[b];
        if (takes(earlier) && earlier.holds(ix, iy, iz)) clear(earlier.flag(ix, iy, iz), h);
      }
    });
  }
}

}  // namespace

CostRanges costRanges(const CostGrid& g) {
  return {{g.NX, g.NY, g.NZ}, {g.ixF, g.iyF, g.izF}, {g.ixL, g.iyL, g.izL}};
}

// Grows the box by one cell on each side but never beyond the inner range: with inner cells 1 to
// 10, a box of 1 to 4 becomes 1 to 5.
void costWidenBox(const CostGrid& g, CostBox& b) {
  const CostRanges r = costRanges(g);
  for (int d = 0; d < 3; ++d) {
    if (b.lo[d] > r.F[d]) --b.lo[d];
    if (b.hi[d] < r.L[d]) ++b.hi[d];
  }
}

// Areas are computed for the low faces W, S and L only. A high face is the low face of the next
// cell, so E of cell ix is W of ix + 1, and for the last cell the index goes one past the range.
// The default branch serves H.
float costFaceArea(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz, int dir) {
  switch (dir) {
    case cf::kFaceW:
      return cf::stkCalcAreaW(g, ix, iy, iz);
    case cf::kFaceE:
      return cf::stkCalcAreaW(g, ix + 1, iy, iz);
    case cf::kFaceS:
      return cf::stkCalcAreaS(g, ix, iy, iz);
    case cf::kFaceN:
      return cf::stkCalcAreaS(g, ix, iy + 1, iz);
    case cf::kFaceL:
      return cf::stkCalcAreaL(g, ix, iy, iz);
    default:
      return cf::stkCalcAreaL(g, ix, iy, iz + 1);
  }
}

// Returns the 1-based object number. The resize fills entries of objects that were added without
// this function with 0, which costShrinkObject reads as no known patch.
int costAddObject(CostMarking& w, std::string_view name, std::int32_t kind, const CostBox& box,
                  bool wall) {
  const int n = coAddObject(w.o, w.d, name, kind, box.lo[0], box.hi[0], box.lo[1], box.hi[1],
                            box.lo[2], box.hi[2], wall);
  w.objpatch.resize(static_cast<std::size_t>(n), 0);
  w.objpatch[static_cast<std::size_t>(n - 1)] = w.patch;
  return n;
}

// The cut applies to prefix and name together, so a longer prefix leaves less room for the name.
std::string costObjectName(std::string_view prefix, std::string_view name) {
  return coCut(std::string(prefix) + ft::trimr(name), kPatchNameLen);
}

// Only bit d changes: clearing d = 2 in the word 5 leaves 1. The casts are needed because the bit
// operations are done in int.
void coSetObjCellBit(CoObject& ob, std::int32_t ix, std::int32_t iy, std::int32_t iz, int d,
                     bool on) {
  std::int16_t& word = ob.flag(ix, iy, iz);
  const auto bit = static_cast<std::int16_t>(1 << d);
  word = static_cast<std::int16_t>(on ? word | bit : word & ~bit);
}

void costClearEmptyCells(const CostGrid& g, CoObjects& o) {
  for (CoObject& ob : o.list)
    forcells(ob, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      if (cf::stkIsEmptyCV(g, ix, iy, iz)) ob.flag(ix, iy, iz) = 0;
    });
}

void costCleanBSFaces(const CostGrid& g, CoObjects& o) {
  for (CoObject& ob : o.list)
    if (ob.Kind == cf::kObjBS)
      costCleanFaces(g, ob, [&](const auto&, const auto& nb) { return empty(g, nb); });
}

// The material conditions are one-sided: an FS face belongs to the flow cell and an SF face to the
// structure cell. For an SS face the cell must hold the object's own structure material, while its
// neighbour may hold any.
void costCleanInterfaceFaces(const CostGrid& g, CoObjects& o) {
  for (CoObject& ob : o.list) {
    switch (ob.Kind) {
      case cf::kObjFSFace:
        costCleanFaces(g, ob, [&](const auto& c, const auto& nb) {
          return flowcell(g, c) && structcell(g, nb);
        });
        break;
      case cf::kObjSFFace:
        costCleanFaces(g, ob, [&](const auto& c, const auto& nb) {
          return structcell(g, c) && flowcell(g, nb);
        });
        break;
      case cf::kObjSSFace:
        costCleanFaces(g, ob, [&](const auto& c, const auto& nb) {
          return structcell(g, c) && g.MatS(c[0], c[1], c[2]) == ob.MatS && structcell(g, nb);
        });
        break;
      default:
        break;
    }
  }
}

// A structure volume loses the whole cell to a later one, so no cell is counted in two of them.
// Flow volumes are not touched.
void costRemoveVolumeOverlaps(CoObjects& o) {
  removeoverlaps(
      o, [](const CoObject& ob) { return ob.Kind == cf::kObjVolume && ob.IsStruct != 0; },
      [](std::int16_t& word, std::int16_t) { word = 0; });
}

// Works bit by bit, within one kind: an earlier word with bits 0, 1 and 2 (7) against a later word
// with bit 1 (2) keeps 5, so the cell stays in both objects with different faces.
void costRemoveFaceOverlaps(CoObjects& o, std::int32_t K) {
  removeoverlaps(
      o, [K](const CoObject& ob) { return ob.Kind == K; },
      [](std::int16_t& word, std::int16_t h) { word = static_cast<std::int16_t>(word & ~h); });
}

// A cell adds one area for each of its face bits, so a corner cell with two bits counts twice,
// once per face.
void costSumFaceAreas(const CostGrid& g, CoObjects& o, std::int32_t K) {
  for (CoObject& ob : o.list) {
    if (ob.Kind != K) continue;
    float sum = 0;
    forcells(ob, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      const std::int16_t word = ob.flag(ix, iy, iz);
      for (int dir = 0; dir < 6; ++dir)
        if ((word & cf::objFaceBit(dir)) != 0) sum += costFaceArea(g, ix, iy, iz, dir);
    });
    ob.AreaGrid = sum;
  }
}

void costSumVolumes(const CostGrid& g, CoObjects& o) {
  for (CoObject& ob : o.list) {
    // Volumes without a word per cell are skipped and keep the VolGrid they have.
    if (ob.Kind != cf::kObjVolume || !ob.IsMapCV) continue;
    float sum = 0;
    forcells(ob, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      if (ob.flag(ix, iy, iz) != 0) sum += cf::stkCalcVolume(g, ix, iy, iz);
    });
    ob.VolGrid = sum;
  }
}

// Reduces the box to the cells with a non-zero word, and drops the per-cell words if one value
// serves them all.
void costShrinkObject(CostMarking& w, int n) {
  CoObject& ob = w.o.list[static_cast<std::size_t>(n - 1)];
  if (!ob.IsMapCV) return;
  CostBox nb;
  // The box starts inside out so that the first marked cell sets both ends: for ix 3 to 8 it
  // starts as 9 to 2, and marked cells at 5 and 6 make it 5 to 6.
  nb.lo = {ob.ixL + 1, ob.iyL + 1, ob.izL + 1};
  nb.hi = {ob.ixF - 1, ob.iyF - 1, ob.izF - 1};
  bool any = false;
  forcells(ob, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    if (ob.flag(ix, iy, iz) == 0) return;
    any = true;
    const std::int32_t c[3] = {ix, iy, iz};
    for (int d = 0; d < 3; ++d) {
      nb.lo[d] = std::min(nb.lo[d], c[d]);
      nb.hi[d] = std::max(nb.hi[d], c[d]);
    }
  });
  if (!any) {
    const int patch = w.objpatch.size() >= static_cast<std::size_t>(n)
                          ? w.objpatch[static_cast<std::size_t>(n - 1)]
                          : 0;
    if (patch > 0) w.d.where = w.p.table[static_cast<std::size_t>(patch - 1)].where;
    coReportError(w.d, coMsg(w.d, 103) + coQuoted(ob.Name) + " !", CoSeverity::Warning);
    // An object without cells is switched off but stays in the table, because removing it would
    // shift the numbers of the later objects and their entries in objpatch.
    ob.IsActive = 0;
    ob.ixF = ob.ixL = ob.iyF = ob.iyL = ob.izF = ob.izL = 0;
    std::vector<std::int16_t>().swap(ob.Flags);
    return;
  }
  // the words of the new box: one word for all when they are the same, else a copy
  CoObject shrunk;
  setbox(shrunk, nb);
  // The corner cell may itself have the word 0, but then the words are not uniform, since the box
  // holds at least one marked cell. A uniform word is therefore never 0.
  const std::int16_t first = ob.flag(nb.lo[0], nb.lo[1], nb.lo[2]);
  bool uniform = true;
  forcells(shrunk, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    if (ob.flag(ix, iy, iz) != first) uniform = false;
  });
  if (!uniform) {
    try {
      shrunk.Flags.resize(shrunk.boxcells());
    } catch (const std::bad_alloc&) {
      coReportError(w.d, coMsg(w.d, 37));
    }
    forcells(shrunk, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      shrunk.flag(ix, iy, iz) = ob.flag(ix, iy, iz);
    });
  }
  // The object takes the new box only after the copy, as its words are read through the old box
  // until then.
  setbox(ob, nb);
  ob.Flags = std::move(shrunk.Flags);
  if (uniform) {
    ob.Uniform = first;
    ob.IsMapCV = false;
  }
}

// Faces are cleaned before overlaps are removed, or a face that does not fit the materials could
// still clear a valid one in an earlier object. Areas and volumes follow, so that shared faces and
// structure cells count once. Shrinking comes after the sums because it can clear IsMapCV, and
// costSumVolumes would then pass the object over.
void costFinishObjects(CostMarking& w) {
  const CostGrid& g = w.g;
  CoObjects& o = w.o;
  costClearEmptyCells(g, o);
  costCleanBSFaces(g, o);
  costCleanInterfaceFaces(g, o);
  costRemoveVolumeOverlaps(o);
  for (std::int32_t K : {cf::kObjBS, cf::kObjFSFace, cf::kObjSFFace}) costRemoveFaceOverlaps(o, K);
  for (std::int32_t K : {cf::kObjBS, cf::kObjFSFace, cf::kObjSFFace}) costSumFaceAreas(g, o, K);
  costSumVolumes(g, o);
  for (int n = 1; n <= static_cast<int>(o.list.size()); ++n) costShrinkObject(w, n);
  costListObjects(w.d, o);
}

// Every text is eight characters wide, which keeps the listing columns aligned under a plain a
// format.
std::string costObjKindText(const CoObject& ob) {
  switch (ob.Kind) {
    case cf::kObjVolume:
      return "Volume  ";
    case cf::kObjSurface:
      return "Surface ";
    case cf::kObjPoint:
      return "POINT   ";
    case cf::kObjBS:
      return ob.IsWall ? "BS(Wall)" : "BS      ";
    case cf::kObjFSFace:
      return "FS-face ";
    case cf::kObjSFFace:
      return "SF-face ";
    case cf::kObjSSFace:
      return "SS-face ";
    default:
      return "???     ";
  }
}

void coObjectListHeading(CoDiag& d, int msg, std::string_view header) {
  coPrintLine(d, "");
  coPrintLine(d, " ------- " + coMsg(d, msg) + " -------");
  coPrintLine(d, header);
}

void coListObjectSizes(CoDiag& d, const CoObjects& o) {
  static const ft::FFormat kSizes("(i3,1x,a,1x,a,4(1X,g12.4))");
  coObjectListHeading(
      d, 99, "#   Name             Type     Vol(True) Vol(Solver) Area(True) Area(Solver)");
  // The callback appends the four sizes that fill the repeated g12.4 group, in the order of the
  // heading.
  coListObjectRows(d, o, kSizes, [](const CoObject& ob, std::vector<ft::FArg>& args) {
    args.insert(args.end(), {ob.VolTrue, ob.VolGrid, ob.AreaTrue, ob.AreaGrid});
  });
}

void costListObjects(CoDiag& d, const CoObjects& o) {
  // Without an open listing neither table is printed, as the sizes table is called from here too.
  if (!coIsOpen(d, kSlotListing)) return;
  static const ft::FFormat kRanges("(i3,1x,a,1x,a,6(1X,i3),1X,l7)");
  coPrintTitle(d, coMsg(d, 97));
  coObjectListHeading(d, 98, "#   Name             Type     ixF ixL iyF iyL izF izL IsMapCV");
  coListObjectRows(d, o, kRanges, [](const CoObject& ob, std::vector<ft::FArg>& args) {
    args.insert(args.end(),
                {std::int64_t{ob.ixF}, std::int64_t{ob.ixL}, std::int64_t{ob.iyF},
                 std::int64_t{ob.iyL}, std::int64_t{ob.izF}, std::int64_t{ob.izL}, ob.IsMapCV});
  });
  coListObjectSizes(d, o);
}

}  // namespace co
