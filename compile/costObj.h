// Grid objects of the structured grid: the volume and face objects that the patches become,
// and their clean-up once every patch is marked, so that each face belongs to one object of
// its kind and every object knows its volume or area on the grid and the cells it covers.
//
// A volume object sets the cell bit of the cells that pass its cell test (and paints the
// given materials into them); a face object sets, in the cells that pass its cell test, the
// bit of each face whose neighbour passes its neighbour test. The tests are callables
// (ix, iy, iz) -> bool, called once per cell or face.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/gridobj.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/costGEO.h"
#include "compile/costGEO_3D.h"
#include "ftools/fformat.h"

namespace co {

// True when axis d (0 X, 1 Y, 2 Z) is cyclic (IsCycleBCX, IsCycleBCY, IsCycleBCZ).
inline bool costCyclic(const CoMainSet& m, int d) {
  return d == 0 ? m.iscyclebcx : d == 1 ? m.iscyclebcy : m.iscyclebcz;
}

// What the cell marking and the grid objects work with.
struct CostMarking {
  CoDiag& d;
  const CoMainSet& m;    // grid kind, cyclic axes, debug VTK keys and the result-file prefix
  const CoPatches& p;    // the patch table and the domain kind
  const CoNames& names;  // the case's materials and porous models
  CostGrid& g;
  CoObjects& o;
  std::vector<int> objpatch{};  // for each object, the number of the patch that made it
  int patch = 0;                // the patch being handled (its objects take its number)

  bool cyclic(int d) const { return costCyclic(m, d); }
};

// Cell counts, inner ranges of a grid as arrays over the axes (0 X, 1 Y, 2 Z).
struct CostRanges {
  std::array<std::int32_t, 3> N, F, L;
};
CostRanges costRanges(const CostGrid& g);

// Extends every range of the box by one cell where the grid's inner range allows.
void costWidenBox(const CostGrid& g, CostBox& b);

// Area of the face of cell (ix, iy, iz) in direction dir (cf::kFaceW ... cf::kFaceH).
float costFaceArea(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz, int dir);

// Adds an object for the current patch (coAddObject) and returns its number.
int costAddObject(CostMarking& w, std::string_view name, std::int32_t kind, const CostBox& box,
                  bool wall);

// The object's name: the prefix followed by the trimmed patch name, cut to 16 bytes.
std::string costObjectName(std::string_view prefix, std::string_view name);

// Sets (on) or clears bit d of the cell's flag word in the object.
void coSetObjCellBit(CoObject& ob, std::int32_t ix, std::int32_t iy, std::int32_t iz, int d,
                     bool on);

// The volume object of patch n (1-based) over the box: the cells that pass the test get the
// cell bit, add their volume to VolGrid and take each given material (flow, structure, model;
// -1 leaves the cell's value). A given structure material also becomes the object's MatS and
// IsStruct (when above 0); a given flow material its MatF, a given model its Model.
template <class CellTest>
int costMakeVolumeObject(CostMarking& w, int n, const CostBox& box, int matf, int mats, int model,
                         CellTest test) {
  const CoPatch& pt = w.p.table[static_cast<std::size_t>(n - 1)];
  const int k = costAddObject(w, pt.Name, cf::kObjVolume, box, false);
  CostGrid& g = w.g;
  CoObject& ob = w.o.list[static_cast<std::size_t>(k - 1)];
  ob.IsVolume = true;
  if (mats != -1) {
    ob.IsStruct = mats > 0 ? 1 : 0;
    ob.MatS = mats;
  }
  if (matf != -1) ob.MatF = matf;
  if (model != -1) ob.Model = model;
  float sum = 0;
  for (std::int32_t iz = box.lo[2]; iz <= box.hi[2]; ++iz)
    for (std::int32_t iy = box.lo[1]; iy <= box.hi[1]; ++iy)
      for (std::int32_t ix = box.lo[0]; ix <= box.hi[0]; ++ix) {
        std::int16_t& word = ob.flag(ix, iy, iz);
        word = 0;
        if (!test(ix, iy, iz)) continue;
        word = cf::kObjCellBit;
        sum += cf::stkCalcVolume(g, ix, iy, iz);
        if (matf != -1) g.MatF(ix, iy, iz) = static_cast<std::int8_t>(matf);
        if (mats != -1) g.MatS(ix, iy, iz) = static_cast<std::int8_t>(mats);
        if (model != -1) g.ModelFS(ix, iy, iz) = static_cast<std::int8_t>(model);
      }
  ob.VolGrid = sum;
  return k;
}

// A face object over the box (widened first when widen is set). In each cell that passes the
// cell test, along each axis of more than one cell that the restriction allows (0 all; 1, 2,
// 3 only X, Y, Z), the high face and then the low face is made: inside the box when its
// neighbour passes the neighbour test; on the box's own end always, unless the box was
// widened and every axis is allowed; but at the grid's last (first) inner cell of a cyclic
// axis the neighbour test decides, applied to the first (last) inner cell. AreaGrid is the
// area of the faces made.
template <class CellTest, class NeighbourTest>
int costMakeFaceObject(CostMarking& w, std::string_view name, std::int32_t kind, CostBox box,
                       bool wall, bool widen, CellTest cell, NeighbourTest neighbour, int axes) {
  const CostGrid& g = w.g;
  if (widen) costWidenBox(g, box);
  const int k = costAddObject(w, name, kind, box, wall);
  CoObject& ob = w.o.list[static_cast<std::size_t>(k - 1)];
  const CostRanges r = costRanges(g);
  const bool cyc[3] = {w.cyclic(0), w.cyclic(1), w.cyclic(2)};
  float sum = 0;
  std::array<std::int32_t, 3> c{};
  for (c[2] = box.lo[2]; c[2] <= box.hi[2]; ++c[2])
    for (c[1] = box.lo[1]; c[1] <= box.hi[1]; ++c[1])
      for (c[0] = box.lo[0]; c[0] <= box.hi[0]; ++c[0]) {
        std::int16_t word = 0;
        if (cell(c[0], c[1], c[2])) {
          for (int d = 0; d < 3; ++d) {
            if (r.N[d] == 1 || (axes != 0 && axes != d + 1)) continue;
            for (int high = 1; high >= 0; --high) {
              std::array<std::int32_t, 3> nb = c;
              nb[d] += high ? 1 : -1;
              bool made;
              if (high ? c[d] < box.hi[d] : c[d] > box.lo[d]) {
                made = neighbour(nb[0], nb[1], nb[2]);
              } else if (cyc[d] && c[d] == (high ? r.L[d] : r.F[d])) {
                nb[d] = high ? r.F[d] : r.L[d];
                made = neighbour(nb[0], nb[1], nb[2]);
              } else {
                made = axes != 0 || !widen;
              }
              if (!made) continue;
              const int dir = 2 * d + high;
              word = static_cast<std::int16_t>(word | cf::objFaceBit(dir));
              sum += costFaceArea(g, c[0], c[1], c[2], dir);
            }
          }
        }
        ob.flag(c[0], c[1], c[2]) = word;
      }
  ob.AreaGrid = sum;
  return k;
}

// Clears each set face bit of the object whose cell and neighbour do not pass keep(cell,
// neighbour) (each an array ix, iy, iz), and subtracts the face's area from AreaGrid.
template <class Keep>
void costCleanFaces(const CostGrid& g, CoObject& ob, Keep keep) {
  std::array<std::int32_t, 3> c{};
  for (c[2] = ob.izF; c[2] <= ob.izL; ++c[2])
    for (c[1] = ob.iyF; c[1] <= ob.iyL; ++c[1])
      for (c[0] = ob.ixF; c[0] <= ob.ixL; ++c[0]) {
        std::int16_t& word = ob.flag(c[0], c[1], c[2]);
        if ((word & cf::kObjFaceBits) == 0) continue;
        for (int dir = 0; dir < 6; ++dir) {
          if ((word & cf::objFaceBit(dir)) == 0) continue;
          std::array<std::int32_t, 3> nb = c;
          nb[dir / 2] += dir % 2 == 1 ? 1 : -1;
          if (keep(c, nb)) continue;
          word = static_cast<std::int16_t>(word & ~cf::objFaceBit(dir));
          ob.AreaGrid -= costFaceArea(g, c[0], c[1], c[2], dir);
        }
      }
}

// ---- after the last patch ----------------------------------------------------------------

// The flag word of every empty cell of every object's box becomes 0.
void costClearEmptyCells(const CostGrid& g, CoObjects& o);
// Boundary-face objects keep only the faces toward empty cells.
void costCleanBSFaces(const CostGrid& g, CoObjects& o);
// FS-faces keep only flow cells' faces toward structure cells, SF-faces structure cells'
// faces toward flow cells, SS-faces the faces of cells of the object's structure material
// toward structure cells.
void costCleanInterfaceFaces(const CostGrid& g, CoObjects& o);
// A structure cell belongs to the last structure volume object that covers it.
void costRemoveVolumeOverlaps(CoObjects& o);
// A face belongs to the last object of kind K that has it.
void costRemoveFaceOverlaps(CoObjects& o, std::int32_t K);
// AreaGrid of each object of kind K: the areas of its faces.
void costSumFaceAreas(const CostGrid& g, CoObjects& o, std::int32_t K);
// VolGrid of each volume object: the volumes of its cells.
void costSumVolumes(const CostGrid& g, CoObjects& o);
// The box of object n becomes the bounding box of its cells with a non-zero word; an object
// with none is made inactive with warning 103, and one whose words are all the same keeps
// that word alone (Uniform, IsMapCV false).
void costShrinkObject(CostMarking& w, int n);
// The post-processing in its order, then the listing.
void costFinishObjects(CostMarking& w);

// Kind text of the object (8 characters): "Volume", "Surface", "POINT", "BS" or "BS(Wall)",
// "FS-face", "SF-face", "SS-face", "???".
std::string costObjKindText(const CoObject& ob);
// The two lists of the objects in the listing: index ranges, volumes and areas.
void costListObjects(CoDiag& d, const CoObjects& o);
// A blank line, " ------- " + message msg + " -------" and the column header.
void coObjectListHeading(CoDiag& d, int msg, std::string_view header);
// One listing line per object in the format f: its number, name and type name, then the
// values more(object, args) appends.
template <class More>
void coListObjectRows(CoDiag& d, const CoObjects& o, const ft::FFormat& f, More more) {
  std::int64_t k = 0;
  std::vector<ft::FArg> args;
  for (const CoObject& ob : o.list) {
    const std::string name = coPad(ob.Name, kPatchNameLen), kind = costObjKindText(ob);
    args.assign({++k, std::string_view(name), std::string_view(kind)});
    more(ob, args);
    coPrintLine(d, ft::fwrite(f, args));
  }
}
// The list of the volumes and areas of the objects (both grid kinds), under message 99.
void coListObjectSizes(CoDiag& d, const CoObjects& o);

}  // namespace co
