#include "compile/costMark.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "casefile/kgr.h"
#include "compile/coKid.h"
#include "compile/costMarkVTK.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace co {

namespace {

using T = CoPatchType;

const CoPatch& patchof(const CostMarking& w, int n) {
  return w.p.table[static_cast<std::size_t>(n - 1)];
}

CoObject& objectof(CostMarking& w, int k) {
  return w.o.list[static_cast<std::size_t>(k - 1)];
}

// Calls f(ix, iy, iz) for every cell of the box, ix fastest.
template <class F>
void forbox(const CostBox& b, F f) {
  for (std::int32_t iz = b.lo[2]; iz <= b.hi[2]; ++iz)
    for (std::int32_t iy = b.lo[1]; iy <= b.hi[1]; ++iy)
      for (std::int32_t ix = b.lo[0]; ix <= b.hi[0]; ++ix) f(ix, iy, iz);
}

// cbody2d at the cell's two in-plane indices: (iy, iz) for a body along X, (iz, ix) along Y,
// (ix, iy) along Z.
bool body2d(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  if (g.cbody2d.empty()) return false;
  switch (g.cbody2daxis) {
    case 1:
      return g.cbody2d(iy, iz, 1) == 1;
    case 2:
      return g.cbody2d(iz, ix, 1) == 1;
    default:
      return g.cbody2d(ix, iy, 1) == 1;
  }
}

// cbody3d at the cell; a cell beyond the body's box is outside.
bool body3d(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return g.cbody3d.holds(ix, iy, iz) && g.cbody3d(ix, iy, iz) == 1;
}

bool empty(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return cf::stkIsEmptyCV(g, ix, iy, iz);
}

// The cell lies in the volume object k (in its box, with a non-zero word).
struct InObject {
  const CoObjects& o;
  int k;
  bool operator()(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    const CoObject& v = o.list[static_cast<std::size_t>(k - 1)];
    return v.holds(ix, iy, iz) && v.flag(ix, iy, iz) != 0;
  }
};

// The patch fields every object of the patch takes: its type code (or the one given) and its
// area.
void patchfields(CoObject& ob, const CoPatch& pt, std::int32_t code = 0) {
  ob.TypeCode = code != 0 ? code : pt.TypeCode;
  ob.AreaTrue = pt.Area;
}

// Type code of a "BS_" object: 133 when the patch has IsWallBS, else 132.
std::int32_t bscode(const CoPatch& pt) {
  return coPatchTypeCode(2, pt.IsWallBS ? 2 : 1);
}

// The volume object of a Flow, Struct or Porous patch with the materials it paints: the cells
// inside its body, and in a Flow or Struct domain only those not blocked.
int paintvolume(CostMarking& w, int n, CostBodyMode mode, const CostBox& box, int matf, int mats,
                int model) {
  const CostGrid& g = w.g;
  const bool block = w.p.domain == CoDomainKind::Block;
  const int k = costMakeVolumeObject(
      w, n, box, matf, mats, model,
      [&g, mode, block](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
        return costInsideBody(g, mode, ix, iy, iz) && (block || !empty(g, ix, iy, iz));
      });
  const CoPatch& pt = patchof(w, n);
  CoObject& v = objectof(w, k);
  v.TypeCode = pt.TypeCode;
  v.VolTrue = pt.Volume;
  return k;
}

// The "BS_" object of a Flow, Struct or Porous patch in a Block domain: the faces of its cells
// toward empty cells.
void bsobject(CostMarking& w, const CoPatch& pt, const CostBox& box, int v, bool wall) {
  const CostGrid& g = w.g;
  const int k = costMakeFaceObject(
      w, costObjectName("BS_", pt.Name), cf::kObjBS, box, wall, false, InObject{w.o, v},
      [&g](std::int32_t ix, std::int32_t iy, std::int32_t iz) { return empty(g, ix, iy, iz); }, 0);
  patchfields(objectof(w, k), pt, bscode(pt));
}

// The layer along axis a (0-2) of a flat patch's box that holds the boundary faces: hi when
// the cell at lo (at the middle of the other two ranges) is empty, else lo when the cell at
// hi is; -1 when both are occupied.
std::int32_t bslayer(const CostGrid& g, const CostBox& box, int a) {
  if (box.lo[a] == box.hi[a]) return box.lo[a];
  std::array<std::int32_t, 3> lo{}, hi{};
  for (int d = 0; d < 3; ++d) lo[d] = hi[d] = (box.lo[d] + box.hi[d]) / 2;
  lo[a] = box.lo[a];
  hi[a] = box.hi[a];
  if (empty(g, lo[0], lo[1], lo[2])) return box.hi[a];
  if (empty(g, hi[0], hi[1], hi[2])) return box.lo[a];
  return -1;
}

// The axis (0-2) of a flat patch: |Axis| - 1, reported with message 101 and the text when it
// is not one of 1, 2, 3 or the grid has one cell along it.
int flataxis(CostMarking& w, const CoPatch& pt, std::string_view text) {
  const int a = std::abs(pt.Axis) - 1;
  if (a < 0 || a > 2 || costRanges(w.g).N[static_cast<std::size_t>(a)] == 1)
    coReportError(w.d, coMsg(w.d, 101) + std::string(text));
  return a;
}

// Whether the patch's box lies wholly beyond the domain along an axis of more than one cell:
// beyond 1 % of the end cell, the nearness by which a coordinate snaps onto a face. The cell
// range of such a patch is clamped onto the cells at the domain's edge.
bool outsidedomain(const CostGrid& g, const CoPatch& pt) {
  const CostRanges r = costRanges(g);
  const std::array<const cf::Array1<float>*, 3> face = {&g.xface, &g.yface, &g.zface};
  const std::array<float, 3> first = {pt.XF, pt.YF, pt.ZF}, last = {pt.XL, pt.YL, pt.ZL};
  for (std::size_t d = 0; d < 3; ++d) {
    if (r.N[d] == 1) continue;
    const cf::Array1<float>& f = *face[d];
    const float lo = f(r.F[d]), hi = f(r.L[d] + 1);
    if (last[d] < lo - 0.01f * (f(r.F[d] + 1) - lo) || first[d] > hi + 0.01f * (hi - f(r.L[d])))
      return true;
  }
  return false;
}

// Handles patch n with the body mode of its type and shape (the body masks built first).
void handle(CostMarking& w, int n) {
  const CoPatch& pt = patchof(w, n);
  w.patch = n;
  w.d.where = pt.where;
  if (outsidedomain(w.g, pt))
    coReportError(w.d, coMsg(w.d, 191) + coQuoted(pt.Name), CoSeverity::Warning);
  const T t = pt.Type;
  const bool body =
      t == T::BlockWall || t == T::Block || t == T::Struct || t == T::Porous || t == T::Flow;
  const bool plate = t == T::BSWall || t == T::BS;
  CostBodyMode mode = CostBodyMode::Box;
  if ((body || plate) && pt.Shape == CoPatchShape::Body2D) {
    cost2DBodyMask(w.d, w.g, pt);
    mode = CostBodyMode::Body2D;
  } else if (body && pt.Shape == CoPatchShape::Body3D) {
    cost3DBodyMask(w.d, w.g, pt);
    mode = CostBodyMode::Body3D;
  }
  switch (t) {
    case T::BlockWall:
    case T::Block:
      costBlockPatch(w, n, mode);
      break;
    case T::BSWall:
    case T::BS:
      costBSPatch(w, n, mode);
      break;
    case T::Volume:
      costVolumePatch(w, n, mode);
      break;
    case T::Surface:
      costSurfacePatch(w, n, mode);
      break;
    case T::Point:
      costPointPatch(w, n, mode);
      break;
    case T::Struct:
      costStructPatch(w, n, mode);
      break;
    case T::Porous:
      costPorousPatch(w, n, mode);
      break;
    case T::Flow:
      costFlowPatch(w, n, mode);
      break;
  }
  if (mode == CostBodyMode::Body3D) costFree3DBody(w.g);
}

// One pass over the patch table: the patches of the given types, in table order.
void pass(CostMarking& w, std::initializer_list<T> types) {
  for (int n = 1; n <= static_cast<int>(w.p.table.size()); ++n)
    if (std::find(types.begin(), types.end(), patchof(w, n).Type) != types.end()) handle(w, n);
}

}  // namespace

std::string costInitDomain(CostGrid& g, const CoMainSet& m, CoDomainKind domain) {
  std::fill(g.MatF.span().begin(), g.MatF.span().end(), std::int8_t{0});
  std::fill(g.MatS.span().begin(), g.MatS.span().end(), std::int8_t{0});
  if (domain == CoDomainKind::Block) return "Block";
  cf::Array3<std::int8_t>& A = domain == CoDomainKind::Flow ? g.MatF : g.MatS;
  const CostRanges r = costRanges(g);
  CostBox inner;
  inner.lo = r.F;
  inner.hi = r.L;
  forbox(inner, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) { A(ix, iy, iz) = 1; });
  for (int d = 0; d < 3; ++d) {
    if (!costCyclic(m, d) || r.N[static_cast<std::size_t>(d)] <= 1) continue;
    CostBox layers;
    layers.lo = {1, 1, 1};
    layers.hi = r.N;
    for (std::int32_t end : {1, r.N[static_cast<std::size_t>(d)]}) {
      layers.lo[static_cast<std::size_t>(d)] = layers.hi[static_cast<std::size_t>(d)] = end;
      forbox(layers, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) { A(ix, iy, iz) = 1; });
    }
  }
  return domain == CoDomainKind::Flow ? "Flow.1" : "Struct.1";
}

CostBox costPatchBox(const CostGrid& g, const CoPatch& p) {
  const CostRanges r = costRanges(g);
  CostBox b;
  for (int d = 0; d < 3; ++d) {
    coPatchIndexRange(g, static_cast<char>('X' + d), p, b.lo[d], b.hi[d]);
    b.lo[d] = std::clamp(b.lo[d], r.F[d], r.L[d]);
    b.hi[d] = std::clamp(b.hi[d], r.F[d], r.L[d]);
  }
  return b;
}

bool costInsideBody(const CostGrid& g, CostBodyMode mode, std::int32_t ix, std::int32_t iy,
                    std::int32_t iz) {
  switch (mode) {
    case CostBodyMode::Body2D:
      return body2d(g, ix, iy, iz);
    case CostBodyMode::Body3D:
      return body3d(g, ix, iy, iz);
    default:
      return true;
  }
}

void costBlockPatch(CostMarking& w, int n, CostBodyMode mode) {
  CostGrid& g = w.g;
  const CoPatch& pt = patchof(w, n);
  const CostBox box = costPatchBox(g, pt);
  forbox(box, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    if (!costInsideBody(g, mode, ix, iy, iz)) return;
    g.MatF(ix, iy, iz) = 0;
    g.MatS(ix, iy, iz) = 0;
    g.ModelFS(ix, iy, iz) = 0;
  });
  // a 2-D body: the mask holds across the whole axis, the body only over the box's range
  const int ax = g.cbody2daxis - 1;
  const auto outside = [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    if (mode == CostBodyMode::Box) return !empty(g, ix, iy, iz);
    if (mode == CostBodyMode::Body3D) return !body3d(g, ix, iy, iz);
    const std::int32_t c[3] = {ix, iy, iz};
    const bool axial = box.lo[ax] <= c[ax] && c[ax] <= box.hi[ax];
    return !(axial && body2d(g, ix, iy, iz));
  };
  const auto inside = [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    if (mode == CostBodyMode::Box) return empty(g, ix, iy, iz);
    return costInsideBody(g, mode, ix, iy, iz);
  };
  const int k = costMakeFaceObject(w, pt.Name, cf::kObjBS, box, pt.Type == T::BlockWall, true,
                                   outside, inside, 0);
  patchfields(objectof(w, k), pt);
}

void costBSPatch(CostMarking& w, int n, CostBodyMode mode) {
  const CostGrid& g = w.g;
  const CoPatch& pt = patchof(w, n);
  const int a = flataxis(w, pt, " BS patch");
  CostBox box = costPatchBox(g, pt);
  const std::int32_t layer = bslayer(g, box, a);
  if (layer < 0) coReportError(w.d, coMsg(w.d, 102) + ": " + ft::trimr(pt.Name));
  box.lo[a] = box.hi[a] = layer;
  const bool mask = mode == CostBodyMode::Body2D;
  const auto cell = [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    return !empty(g, ix, iy, iz) && (!mask || body2d(g, ix, iy, iz));
  };
  const auto neighbour = [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    return empty(g, ix, iy, iz) && (!mask || body2d(g, ix, iy, iz));
  };
  const int k = costMakeFaceObject(w, pt.Name, cf::kObjBS, box, pt.Type == T::BSWall, false, cell,
                                   neighbour, a + 1);
  patchfields(objectof(w, k), pt);
}

void costFlowPatch(CostMarking& w, int n, CostBodyMode mode) {
  const CostGrid& g = w.g;
  const CoPatch& pt = patchof(w, n);
  const CostBox box = costPatchBox(g, pt);
  const int v = paintvolume(w, n, mode, box, pt.MatF, 0, 0);
  const InObject inV{w.o, v};
  if (w.p.domain == CoDomainKind::Block) bsobject(w, pt, box, v, pt.IsWallBS);
  int k = costMakeFaceObject(
      w, costObjectName("FS_", pt.Name), cf::kObjFSFace, box, true, false, inV,
      [&g](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
        return coIsStructCell(g, ix, iy, iz);
      },
      0);
  patchfields(objectof(w, k), pt, 116);
  if (!pt.IsCreateSF) return;
  k = costMakeFaceObject(
      w, costObjectName("SF_", pt.Name), cf::kObjSFFace, box, false, true,
      [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
        return coHasStructMat(g, ix, iy, iz) && !inV(ix, iy, iz);
      },
      inV, 0);
  patchfields(objectof(w, k), pt, 117);
}

void costStructPatch(CostMarking& w, int n, CostBodyMode mode) {
  const CostGrid& g = w.g;
  const CoPatch& pt = patchof(w, n);
  const CostBox box = costPatchBox(g, pt);
  const int v = paintvolume(w, n, mode, box, 0, pt.MatS, 0);
  const InObject inV{w.o, v};
  const auto other = [&g, &pt](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    const std::int8_t s = g.MatS(ix, iy, iz);
    return s > 0 && s != pt.MatS;
  };
  const auto flow = [&g](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    return coIsFlowCell(g, ix, iy, iz);
  };
  if (w.p.domain == CoDomainKind::Block) bsobject(w, pt, box, v, false);
  int k = 0;
  if (pt.IsCreateSIO) {
    k = costMakeFaceObject(w, costObjectName("SI_", pt.Name), cf::kObjSurface, box, false, false,
                           inV, other, 0);
    // the faces on the box's ends are made without their neighbour test, and no later pass
    // cleans this kind: keep only those toward another structure material
    costCleanFaces(g, objectof(w, k),
                   [&](const auto&, const auto& nb) { return other(nb[0], nb[1], nb[2]); });
    patchfields(objectof(w, k), pt, 120);
    k = costMakeFaceObject(
        w, costObjectName("SO_", pt.Name), cf::kObjSurface, box, false, true,
        [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
          return other(ix, iy, iz) && !inV(ix, iy, iz);
        },
        [&g, &pt](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
          return g.MatS(ix, iy, iz) == pt.MatS;
        },
        0);
    patchfields(objectof(w, k), pt, 120);
  }
  if (pt.IsCreateSS) {
    k = costMakeFaceObject(w, costObjectName("SS_", pt.Name), cf::kObjSSFace, box, false, false,
                           inV, other, 0);
    patchfields(objectof(w, k), pt, 118);
    objectof(w, k).MatS = pt.MatS;
  }
  if (w.names.fmat.empty()) return;
  k = costMakeFaceObject(
      w, costObjectName("FS_", pt.Name), cf::kObjFSFace, box, true, true,
      [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
        return flow(ix, iy, iz) && !inV(ix, iy, iz);
      },
      inV, 0);
  patchfields(objectof(w, k), pt, 116);
  if (!pt.IsCreateSF) return;
  k = costMakeFaceObject(w, costObjectName("SF_", pt.Name), cf::kObjSFFace, box, false, false, inV,
                         flow, 0);
  patchfields(objectof(w, k), pt, 117);
}

void costPorousPatch(CostMarking& w, int n, CostBodyMode mode) {
  const CoPatch& pt = patchof(w, n);
  const CostBox box = costPatchBox(w.g, pt);
  const bool block = w.p.domain == CoDomainKind::Block;
  const int v = paintvolume(w, n, mode, box, block ? 1 : -1, pt.MatS, pt.Model);
  if (block) bsobject(w, pt, box, v, pt.IsWallBS);
}

void costVolumePatch(CostMarking& w, int n, CostBodyMode) {
  const CoPatch& pt = patchof(w, n);
  const int k = costMakeVolumeObject(w, n, costPatchBox(w.g, pt), -1, -1, -1,
                                     [](std::int32_t, std::int32_t, std::int32_t) { return true; });
  CoObject& v = objectof(w, k);
  v.TypeCode = pt.TypeCode;
  v.VolTrue = pt.Volume;
}

void costSurfacePatch(CostMarking& w, int n, CostBodyMode) {
  const CostGrid& g = w.g;
  const CoPatch& pt = patchof(w, n);
  const int a = flataxis(w, pt, " Surface patch");
  const bool negative = pt.Axis < 0;
  CostBox box = costPatchBox(g, pt);
  if (negative)
    box.lo[a] = box.hi[a];
  else
    box.hi[a] = box.lo[a];
  const int k = costAddObject(w, pt.Name, cf::kObjSurface, box, false);
  CoObject& ob = objectof(w, k);
  ob.TypeCode = pt.TypeCode;
  const int dir = 2 * a + (negative ? 1 : 0);
  float sum = 0;
  forbox(box, [&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
    coSetObjCellBit(ob, ix, iy, iz, dir, true);
    if (!empty(g, ix, iy, iz)) sum += costFaceArea(g, ix, iy, iz, dir);
  });
  ob.AreaGrid = sum;
}

void costPointPatch(CostMarking& w, int n, CostBodyMode) {
  const CoPatch& pt = patchof(w, n);
  CostBox box = costPatchBox(w.g, pt);
  box.hi = box.lo;
  const int k = costAddObject(w, pt.Name, cf::kObjPoint, box, false);
  CoObject& ob = objectof(w, k);
  ob.IsVolume = true;
  ob.TypeCode = pt.TypeCode;
  ob.flag(box.lo[0], box.lo[1], box.lo[2]) = cf::kObjCellBit;
}

void costMarkPatches(CostMarking& w) {
  const std::initializer_list<T> passA = {T::Struct, T::Flow, T::Porous};
  const std::initializer_list<T> passB = {T::BlockWall, T::Block, T::BSWall, T::BS};
  const CoWhere where = w.d.where;
  if (w.p.domain == CoDomainKind::Block) {
    pass(w, passA);
    pass(w, passB);
  } else {
    pass(w, passB);
    pass(w, passA);
  }
  pass(w, {T::Volume, T::Surface, T::Point});
  w.d.where = where;
  costFinishObjects(w);
  w.d.where = where;
}

namespace {

void gridwritten(CoDiag& d, bool ok) {
  if (!ok) coReportError(d, coMsg(d, 29));
}

}  // namespace

void costWriteByteField(CoDiag& d, bool isbin, const CostGrid& g,
                        const cf::Array3<std::int8_t>& a) {
  gridwritten(d, cf::writeKgrByteField(coUnit(d, kSlotOutput), a, g.NX, g.NY, g.NZ, isbin));
}

void costWriteGridObject(CoDiag& d, bool isbin, const CostGrid& g, const CoObject& o) {
  gridwritten(d, cf::writeKgrObject(coUnit(d, kSlotOutput), o, g.NX, isbin));
}

void costWriteGridStructured(CostMarking& w) {
  CoDiag& d = w.d;
  const CostGrid& g = w.g;
  const bool isbin = w.m.isbinformat;
  coWriteGridFile(d, w.m, w.names, {g.Xbeg, g.SizeX, g.Ybeg, g.SizeY, g.Zbeg, g.SizeZ});
  os::Unit& u = coUnit(d, kSlotOutput);
  gridwritten(d, cf::writeKgrAxes(u, g, isbin));
  if (!w.names.fmat.empty()) costWriteByteField(d, isbin, g, g.MatF);
  if (!w.names.smat.empty()) costWriteByteField(d, isbin, g, g.MatS);
  if (!w.names.fsmodel.empty()) costWriteByteField(d, isbin, g, g.ModelFS);
  const std::vector<CoObject>& list = w.o.list;
  const int nobj = coObjBoundaryIndex(w.o, static_cast<int>(list.size()));
  gridwritten(d, ft::atwriteint(u, nobj, isbin));
  for (const CoObject& o : list)
    if (o.IsActive != 0) costWriteGridObject(d, isbin, g, o);
  coCloseUnit(d, kSlotOutput);
}

void costBuildCells(CostMarking& w) {
  CoDiag& d = w.d;
  CostGrid& g = w.g;
  coPrintTitle(d, coMsg(d, 94));
  coPrintItem(d, "IniDomain", costInitDomain(g, w.m, w.p.domain));
  coPrintItem(d, "NX", coIntToStr(g.NX));
  coPrintItem(d, "NY", coIntToStr(g.NY));
  coPrintItem(d, "NZ", coIntToStr(g.NZ));
  const std::string stage = coMsg(d, 95);
  coReportStage(d, stage, CoStageLine::Start);
  const auto is2d = [](const CoPatch& pt) { return pt.Shape == CoPatchShape::Body2D; };
  const auto first2d = std::find_if(w.p.table.begin(), w.p.table.end(), is2d);
  if (first2d != w.p.table.end()) costAlloc2DMask(d, g, std::abs(first2d->Axis));
  costMarkPatches(w);
  coReportStage(d, stage, CoStageLine::End);
  costWriteGridStructured(w);
  if (!w.m.issavevtkgrid) return;
  costWriteCellsVTK(d, w.m, g, w.m.issavevtkbin);
  costWriteObjFacesVTK(d, w.m, g, w.o, w.m.issavevtkbin);
}

}  // namespace co
