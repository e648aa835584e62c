/*
 * Casts grid lines along the axes through the patches and keeps for each line a sorted list of
 * where it enters, leaves or touches them. A crossing routine fills the shared CurRay with the
 * hits of one patch on one line; cousAddCrossings merges them into the record of that line, where
 * a later patch overrides an earlier one. A record of n crossings has n + 1 stretches, each with a
 * medium and an object, and an insertion or deletion must keep both lists in step. Volumes are
 * cast before surfaces, and the records are cleaned only when the patches are all in.
 */
#include "compile/cousRAY.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "compile/cousdata.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68;
constexpr int kMsgRaysZ = 135;  // 136 along Y, 137 along X
constexpr int kMsgCasting = 138;
constexpr int kMsgCleaning = 139;

// The most crossings a record can count.
constexpr std::int32_t kMaxRecordCross = std::numeric_limits<std::int16_t>::max();

std::size_t at(int k) {
  return static_cast<std::size_t>(k - 1);
}

// The medium and volume object of a stretch.
struct Stretch {
  std::int16_t prps = 0, obj = 0;
  bool operator==(const Stretch&) const = default;
};

// Stretch k lies before crossing k; k = NoCross + 1 gives the one behind the last crossing.
Stretch stretch(const RayCrossings& rec, int k) {
  return {rec.PRPS_Before[at(k)], rec.ObjID_Before[at(k)]};
}

void setstretch(RayCrossings& rec, int k, Stretch s) {
  rec.PRPS_Before[at(k)] = s.prps;
  rec.ObjID_Before[at(k)] = s.obj;
}

float point(const RayCrossings& rec, int k) {
  return rec.CrossPoints[at(k)];
}

bool isvolume(const RayCrossings& rec, int k) {
  return rec.TypeCross[at(k)] == CoCrossType::Volume;
}

// Crossing k of CurRay into place p of the record, with the stretch before it.
void putcrossing(RayCrossings& rec, int p, const CousCurRay& c, int k, Stretch before) {
  // Overwrites the place: the caller has made room, saved what it still needs there and keeps
  // NoCross.
  rec.CrossPoints[at(p)] = c.CrossPoints[at(k)];
  rec.TypeCross[at(p)] = c.TypeCross[at(k)];
  rec.CrossObjID[at(p)] = c.CrossObjID[at(k)];
  setstretch(rec, p, before);
}

Stretch before(const CousCurRay& c, int k) {
  return {c.PRPS_before[at(k)], c.ObjID_before[at(k)]};
}

Stretch after(const CousCurRay& c, int k) {
  return {c.PRPS_after[at(k)], c.ObjID_after[at(k)]};
}

// Capacity of the record's crossing lists.
std::int32_t capacity(const RayCrossings& rec) {
  return static_cast<std::int32_t>(rec.CrossPoints.size());
}

void resizerecord(RayCrossings& rec, std::int32_t cap) {
  const std::size_t n = static_cast<std::size_t>(cap);
  rec.CrossPoints.resize(n);
  rec.TypeCross.resize(n);
  rec.CrossObjID.resize(n);
  rec.PRPS_Before.resize(n + 1);
  rec.ObjID_Before.resize(n + 1);
}

[[noreturn]] void nomemory(CoDiag& d, std::string_view label) {
  coReportError(d, coMsg(d, kMsgNoMemory) + std::string(label));
  throw std::logic_error("coReportError returned");
}

// Surface merge: the crossings of CurRay one by one, each at an equal surface crossing, else
// inserted where it falls, splitting a stretch without changing it.
void mergesurface(RayCrossings& rec, const CousCurRay& c) {
  for (int k = 1; k <= c.NoCross; ++k) {
    const float x = c.CrossPoints[at(k)];
    const int N = rec.NoCross;
    if (x <= point(rec, 1)) {
      if (cousMergeSurfaceHit(rec, 1, c, k)) continue;
      cousOpenCrossings(1, 1, rec);
      putcrossing(rec, 1, c, k, before(c, k));
    } else if (x >= point(rec, N)) {
      if (cousMergeSurfaceHit(rec, N, c, k)) continue;
      // Saved first, because the new crossing writes its own stretch into place N + 1.
      const Stretch last = stretch(rec, N + 1);
      putcrossing(rec, N + 1, c, k, before(c, k));
      setstretch(rec, N + 2, last);
      rec.NoCross = static_cast<std::int16_t>(N + 1);
    } else {
      // J ends at the first crossing beyond x, between 2 and N here. Equality has a tolerance, so
      // the crossing on either side may be the same point: with crossings 1, 3, 5 and x = 3, J is
      // 3 and crossing 2 is tried first.
      int J = 1;
      while (J <= N && point(rec, J) <= x) ++J;
      if (cousMergeSurfaceHit(rec, J - 1, c, k) || cousMergeSurfaceHit(rec, J, c, k)) continue;
      cousOpenCrossings(J, 1, rec);
      // After the shift the old stretch stands at J + 1; copying it to J gives both halves the
      // same medium and object.
      putcrossing(rec, J, c, k, stretch(rec, J + 1));
    }
  }
}

// Volume merge of the pair (t, t + 1) of CurRay.
void mergepair(RayCrossings& rec, const CousCurRay& c, int t, std::int16_t PRPSDomain) {
  const float V = c.CrossPoints[at(t)], W = c.CrossPoints[at(t + 1)];
  // The stretch between the two crossings is what the patch puts on the line; it replaces whatever
  // the record has there.
  const Stretch in = before(c, t + 1);
  const int N = rec.NoCross;
  if (W <= point(rec, 1)) {
    cousOpenCrossings(1, 2, rec);
    putcrossing(rec, 1, c, t, before(c, t));
    putcrossing(rec, 2, c, t + 1, in);
    return;
  }
  if (point(rec, N) <= V) {
    putcrossing(rec, N + 1, c, t, before(c, t));
    putcrossing(rec, N + 2, c, t + 1, in);
    setstretch(rec, N + 3, after(c, t + 1));
    rec.NoCross = static_cast<std::int16_t>(N + 2);
    return;
  }
  // the volume crossings at or before V and at or after W
  int u0 = N;
  for (int k = 1; k <= N; ++k) {
    if (!isvolume(rec, k)) continue;
    if (cousRealsEqual(point(rec, k), V)) {
      u0 = k;
      break;
    }
    if (point(rec, k) > V) {
      u0 = k - 1;
      break;
    }
  }
  int u1 = 1;
  for (int k = N; k >= 1; --k) {
    if (!isvolume(rec, k)) continue;
    if (cousRealsEqual(point(rec, k), W)) {
      u1 = k;
      break;
    }
    if (point(rec, k) < W) {
      u1 = k + 1;
      break;
    }
  }
  // Nothing lies inside the pair, so it falls within one stretch. With crossings 1 and 9 and a
  // pair 3..7 of another medium the line becomes 1, 3, 7, 9 and the old stretch stands on both
  // sides; a pair equal to the stretch around it adds nothing.
  if (u1 == u0 + 1) {
    if (u0 >= 1 && cousRealsEqual(point(rec, u0), V) && cousRealsEqual(point(rec, u1), W)) {
      // the pair lies on an existing pair: it takes it over
      rec.CrossObjID[at(u0)] = c.CrossObjID[at(t)];
      rec.CrossObjID[at(u1)] = c.CrossObjID[at(t + 1)];
      setstretch(rec, u1, in);
    } else if (stretch(rec, u1) != in) {
      cousOpenCrossings(u1, 2, rec);
      const Stretch split = stretch(rec, u1 + 2);
      putcrossing(rec, u1, c, t, split);
      putcrossing(rec, u1 + 1, c, t + 1, in);
    }
    return;
  }
  // existing crossings inside the pair give way to it
  const Stretch free{PRPSDomain, 0};
  const Stretch sbefore = u0 == 0 ? free : stretch(rec, u0 + 1);
  const Stretch safter = u1 == N + 1 ? free : stretch(rec, u1);
  // An end needs a crossing only where the stretch outside differs from the one inside. For the
  // pair 3..7 on 1, 4, 6, 9, crossings 4 and 6 go and 3 and 7 come if both sides differ; if the
  // stretch 1..4 already equals the pair's, only 7 is added and that stretch runs on to it.
  const bool entry = sbefore != in, exit = safter != in;
  for (int k = u0 + 1; k <= u1 - 1; ++k) cousDeleteCrossing(u0 + 1, rec);
  const int n = (entry ? 1 : 0) + (exit ? 1 : 0);
  if (n == 0) return;
  cousOpenCrossings(u0 + 1, n, rec);
  if (entry) putcrossing(rec, u0 + 1, c, t, sbefore);
  if (exit) putcrossing(rec, u0 + n, c, t + 1, in);
}

// The line coordinate j of an axis: its low face on the cut grid, else its centre.
float linecoord(const CousBaseGrid& g, int axis, int j, bool cut) {
  if (cut) return cousFineLines(g, axis).line(j);
  const CousLevelArray& p = axis == 0 ? g.axp : axis == 1 ? g.ayp : g.azp;
  return p(j, p.top());
}

// The crossing routine of the current patch for its side (volume or surface); false when its
// shape has none.
bool crossroutine(CoDiag& d, CousRays& r, bool volume, const CousRayLine& l) {
  const CoPatchShape shape = r.CurPatchRec->Shape;
  if (volume) {
    switch (shape) {
      case CoPatchShape::Cube:
        cousCrossBox(d, r, l);
        return true;
      case CoPatchShape::Body2D:
        cousCrossContourVolume(d, r, l);
        return true;
      case CoPatchShape::Body3D:
        cousCrossSurface3D(d, r, l);
        return true;
      case CoPatchShape::RotCub:
        cousCrossRotBox(d, r, l);
        return true;
      default:
        return false;
    }
  }
  switch (shape) {
    case CoPatchShape::Plate:
      cousCrossFlatPatch(d, r, l);
      return true;
    case CoPatchShape::Body2D:
      cousCrossContourSurface(d, r, l);
      return true;
    default:
      return false;
  }
}

// The triangles of the current patch sorted into the bins of the lines first..last of the two
// transverse axes of direction dir. Without room for the bins every triangle is tested, which
// gives the same hits.
void bintriangles(const CousBaseGrid& g, CousRays& r, int dir, std::array<std::int32_t, 2> first,
                  std::array<std::int32_t, 2> last, bool cut) {
  const int axes[2] = {cousTransAxis1(dir), cousTransAxis2(dir)};
  try {
    std::vector<float> lines[2];
    for (int k = 0; k < 2; ++k)
      for (std::int32_t a = first[k]; a <= last[k]; ++a)
        lines[k].push_back(linecoord(g, axes[k], a, cut));
    r.Bins.emplace(r.CurPatchRec->Triangles, axes[0], axes[1], lines[0], lines[0], lines[1],
                   lines[1]);
    r.BinFirst = first;
  } catch (const std::bad_alloc&) {
    r.Bins.reset();
  }
}

// One direction of one patch: the listing line, then every line of the patch's box.
void castdirection(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, CousRays& r, int dir,
                   bool volume) {
  const CoPatch& p = *r.CurPatchRec;
  coPrintLine(d, coJoin({coTrim(coMsg(d, kMsgRaysZ + 2 - dir)), " ", coTrim(p.Name)}), true);
  r.NoErrorCross = 0;
  const bool cut = keys.IsCUTCELL;
  const int up = cut ? 1 : 0;
  CousRayTable& table = cousRayFamily(r, dir);
  // the two transverse axes in the table's order, outer loop over the second
  const int t1 = cousTransAxis1(dir), t2 = cousTransAxis2(dir);
  const std::int32_t lo[3] = {p.I1, p.J1, p.K1};
  const std::int32_t hi[3] = {p.I2 + up, p.J2 + up, p.K2 + up};
  if (volume && p.Shape == CoPatchShape::Body3D && r.BinTriangles)
    bintriangles(g, r, dir, {lo[t1], lo[t2]}, {hi[t1], hi[t2]}, cut);
  for (std::int32_t b = lo[t2]; b <= hi[t2]; ++b) {
    const float p2 = linecoord(g, t2, b, cut);
    for (std::int32_t a = lo[t1]; a <= hi[t1]; ++a) {
      // The result depends on the shape alone, so a false comes at the first line, before anything
      // is cast; bins are made only for a shape that has a routine.
      if (!crossroutine(d, r, volume, cousRayLine(dir, a, b, linecoord(g, t1, a, cut), p2))) return;
      if (r.CurRay.NoCross > 0) cousAddCrossings(d, r, table, a, b, volume);
    }
  }
  r.Bins.reset();
  if (r.NoErrorCross != 0)
    coPrintLine(d, " !!! NoErrorCross=" + std::to_string(r.NoErrorCross), true);
}

}  // namespace

void CousRayTable::allocate(int n1, int n2) {
  n1_ = n1;
  n2_ = n2;
  rec_.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), RayCrossings{});
}

void CousRayTable::release() {
  n1_ = 0;
  n2_ = 0;
  std::vector<RayCrossings>().swap(rec_);
}

// Numbers count from 1 and a runs fastest, like the inner casting loop: with n1 = 10, line (3, 2)
// is entry 12. A released table refuses every index.
std::size_t CousRayTable::index(int a, int b) const {
  if (a < 1 || a > n1_ || b < 1 || b > n2_) throw std::out_of_range("ray index");
  return static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(n1_) +
         static_cast<std::size_t>(a - 1);
}

CousRayTable& cousRayFamily(CousRays& r, int dir) {
  return dir == 0 ? r.rayx : dir == 1 ? r.rayy : r.rayz;
}

const CousRayTable& cousRayFamily(const CousRays& r, int dir) {
  return dir == 0 ? r.rayx : dir == 1 ? r.rayy : r.rayz;
}

// ---- casting --------------------------------------------------------------------------------

CousRayLine cousRayLine(int A, std::int32_t i1, std::int32_t i2, float p1, float p2) {
  return {A, cousTransAxis1(A), cousTransAxis2(A), i1, i2, p1, p2};
}

void cousCurRayRoom(CoDiag& d, CousCurRay& c, std::int32_t n) {
  const std::size_t need = static_cast<std::size_t>(n);
  if (c.CrossPoints.size() >= need) return;
  try {
    c.CrossPoints.resize(need);
    c.TypeCross.resize(need);
    for (auto* l : {&c.CrossObjID, &c.PRPS_before, &c.PRPS_after, &c.ObjID_before, &c.ObjID_after})
      l->resize(need);
  } catch (const std::bad_alloc&) {
    nomemory(d, " Ray Properties");
  }
}

void cousCurRayAdd(CousCurRay& c, float x, CoCrossType type, std::int16_t obj,
                   std::int16_t prps_before, std::int16_t prps_after, std::int16_t obj_before,
                   std::int16_t obj_after) {
  const std::size_t k = static_cast<std::size_t>(c.NoCross);
  // The checked access comes first, so without room it throws before anything is written;
  // cousCurRayRoom must have been called for enough hits.
  c.CrossPoints.at(k) = x;
  c.TypeCross[k] = type;
  c.CrossObjID[k] = obj;
  c.PRPS_before[k] = prps_before;
  c.PRPS_after[k] = prps_after;
  c.ObjID_before[k] = obj_before;
  c.ObjID_after[k] = obj_after;
  ++c.NoCross;
}

// Moves from the end downward so that no entry is overwritten before it is copied. Opening 2
// places at 2 in a record of 3 takes crossings 2 and 3 to 4 and 5 and stretch 4 to 6; the opened
// places keep stale values until the caller fills them, and the capacity must already suffice.
void cousOpenCrossings(int position, int count, RayCrossings& rec) {
  const int n = rec.NoCross;
  setstretch(rec, n + 1 + count, stretch(rec, n + 1));
  for (int k = n; k >= position; --k) {
    rec.CrossPoints[at(k + count)] = rec.CrossPoints[at(k)];
    rec.TypeCross[at(k + count)] = rec.TypeCross[at(k)];
    rec.CrossObjID[at(k + count)] = rec.CrossObjID[at(k)];
    setstretch(rec, k + count, stretch(rec, k));
  }
  rec.NoCross = static_cast<std::int16_t>(n + count);
}

// Drops the crossing with the stretch before it, so the stretch behind reaches back to the
// previous crossing: without crossing 2 of 1, 4, 6 the stretch 4..6 covers 1..6.
void cousDeleteCrossing(int position, RayCrossings& rec) {
  const int n = rec.NoCross;
  for (int k = position; k < n; ++k) {
    rec.CrossPoints[at(k)] = rec.CrossPoints[at(k + 1)];
    rec.TypeCross[at(k)] = rec.TypeCross[at(k + 1)];
    rec.CrossObjID[at(k)] = rec.CrossObjID[at(k + 1)];
  }
  for (int k = position; k <= n; ++k) setstretch(rec, k, stretch(rec, k + 1));
  rec.NoCross = static_cast<std::int16_t>(n - 1);
}

bool cousMergeSurfaceHit(RayCrossings& rec, int p, const CousCurRay& c, int k) {
  // A place outside the record is no match, so callers may offer a neighbour unchecked. A match
  // renames the crossing to the later surface and leaves its point and stretches alone.
  if (p < 1 || p > rec.NoCross || isvolume(rec, p)) return false;
  if (!cousRealsEqual(point(rec, p), c.CrossPoints[at(k)])) return false;
  rec.TypeCross[at(p)] = c.TypeCross[at(k)];
  rec.CrossObjID[at(p)] = c.CrossObjID[at(k)];
  return true;
}

void cousAddCrossings(CoDiag& d, CousRays& r, CousRayTable& table, int a, int b, bool volume) {
  RayCrossings& rec = table(a, b);
  const CousCurRay& c = r.CurRay;
  const std::int32_t n = c.NoCross;
  try {
    // -1 marks a line that no patch has hit yet; its lists are made only now, which spares memory
    // for lines that stay empty.
    if (rec.NoCross == -1) {
      resizerecord(rec, r.NoBaseCross);
      rec.NoCross = 0;
    }
    const std::int32_t N = rec.NoCross;
    // NoCross is stored in 16 bits. The sum is the worst case, as no merge adds more crossings
    // than CurRay holds, and so the merges need no capacity check of their own.
    if (N + n > kMaxRecordCross) nomemory(d, " Ray Properties");
    if (N + n >= capacity(rec))
      resizerecord(rec, std::max(capacity(rec) + r.NoBaseCross, N + n + 1));
  } catch (const std::bad_alloc&) {
    nomemory(d, " Ray Properties");
  }
  if (rec.NoCross == 0) {
    // An empty record takes the hits as they are, so a merge starts from at least one crossing.
    for (int k = 1; k <= n; ++k) putcrossing(rec, k, c, k, before(c, k));
    setstretch(rec, n + 1, after(c, n));
    rec.NoCross = static_cast<std::int16_t>(n);
    return;
  }
  if (!volume) {
    mergesurface(rec, c);
    return;
  }
  for (int t = 1; t + 1 <= n; t += 2) mergepair(rec, c, t, r.PRPSDomain);
}

void cousCleanRay(RayCrossings& rec, std::int16_t PRPSDomain) {
  // one of two volume crossings at one point, next to free space
  while (rec.NoCross >= 3) {
    // One deletion a round and a fresh scan after it, because the numbers behind the deleted
    // crossing shift. At least 2 crossings remain.
    int drop = 0;
    for (int k = 1; k < rec.NoCross && drop == 0; ++k) {
      if (!isvolume(rec, k) || !isvolume(rec, k + 1)) continue;
      if (!cousRealsEqual(point(rec, k), point(rec, k + 1))) continue;
      if (rec.PRPS_Before[at(k)] == PRPSDomain)
        drop = k;
      else if (rec.PRPS_Before[at(k + 1)] == PRPSDomain)
        drop = k + 1;
    }
    if (drop == 0) break;
    cousDeleteCrossing(drop, rec);
  }
  // volume crossings with the same medium on both sides
  while (rec.NoCross >= 3) {
    int drop = 0;
    // The last crossing is compared with the stretch behind it. Only the medium counts, not the
    // object: media 1, 2, 2, 1 lose crossing 2.
    for (int k = 1; k <= rec.NoCross && drop == 0; ++k)
      if (isvolume(rec, k) && rec.PRPS_Before[at(k)] == rec.PRPS_Before[at(k + 1)]) drop = k;
    if (drop == 0) break;
    cousDeleteCrossing(drop, rec);
  }
}

void cousCleanAllRays(CoDiag& d, CousRays& r, bool IsCUTCELL) {
  const std::string stage = coMsg(d, kMsgCleaning);
  coReportStage(d, stage, CoStageLine::Start);
  // The tables have one line more than cells along each axis; without cut cells the lines run
  // through cell centres, so the last row and column have none.
  const int less = IsCUTCELL ? 0 : 1;
  for (int dir = 0; dir < 3; ++dir) {
    CousRayTable& table = cousRayFamily(r, dir);
    if (!table.present()) continue;
    for (int b = 1; b <= table.n2() - less; ++b)
      for (int a = 1; a <= table.n1() - less; ++a) {
        RayCrossings& rec = table(a, b);
        if (rec.NoCross >= 0) cousCleanRay(rec, r.PRPSDomain);
      }
  }
  coReportStage(d, stage, CoStageLine::End);
}

int cousCastRays(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CoPatches& p,
                 std::int16_t PRPSDomain, std::string_view PrefixResFiles, CousRays& r) {
  const std::string stage = coMsg(d, kMsgCasting);
  coReportStage(d, stage, CoStageLine::Start);
  cousFreeRays(r);
  // every direction of the grid's plane, or all three
  const CousGridDim k = g.GridDim;
  const bool x = k != CousGridDim::YZ, y = k != CousGridDim::XZ, z = k != CousGridDim::XY;
  const auto lines = [](std::int32_t n1, std::int32_t n2) {
    return static_cast<double>(n1 + 1) * static_cast<double>(n2 + 1);
  };
  cousCheckMemory(
      d,
      sizeof(RayCrossings) * ((x ? lines(g.NFY, g.NFZ) : 0.0) + (y ? lines(g.NFZ, g.NFX) : 0.0) +
                              (z ? lines(g.NFX, g.NFY) : 0.0)),
      "Ray Objects");
  try {
    if (x) r.rayx.allocate(g.NFY + 1, g.NFZ + 1);
    if (y) r.rayy.allocate(g.NFZ + 1, g.NFX + 1);
    if (z) r.rayz.allocate(g.NFX + 1, g.NFY + 1);
  } catch (const std::bad_alloc&) {
    // Tables allocated before the failure are given back before the report, which does not return.
    cousFreeRays(r);
    nomemory(d, " Ray Objects");
  }
  r.PRPSDomain = PRPSDomain;
  r.NoBaseCross = keys.NoBaseCross;
  r.IsCUTCELL = keys.IsCUTCELL;
  r.EQUTOL = keys.EQUTOL;
  r.DbgTestScan = keys.DbgTestScan;
  r.ResFolder = std::string(PrefixResFiles.substr(0, ft::lastcomponent(PrefixResFiles)));
  r.CurRay.NoCross = 0;
  cousCurRayRoom(d, r.CurRay, keys.NoBaseCross);
  // a direction is cast along an axis of more than one base cell whose table exists
  const auto along = [&](int dir) {
    const std::int32_t nb = dir == 0 ? g.NXb : dir == 1 ? g.NYb : g.NZb;
    return nb != 1 && cousRayFamily(r, dir).present();
  };
  // A volume pair deletes the crossings inside it, surfaces included, and surfaces split stretches
  // that volumes have set, so the passes cannot change places. Within a pass the table order
  // decides which patch wins.
  for (const bool volume : {true, false}) {
    for (std::size_t n = 0; n < p.table.size(); ++n) {
      const CoPatch& rec = p.table[n];
      if (volume ? !rec.IsMediumPatch : !(rec.IsBSPatch || rec.IsBSWallPatch)) continue;
      r.CurPatch = static_cast<std::int16_t>(n + 1);
      r.CurPatchRec = &rec;
      if (volume) {
        const bool scan[3] = {keys.IsScanX, keys.IsScanY, keys.IsScanZ};
        for (int dir = 2; dir >= 0; --dir)
          if (scan[dir] && along(dir)) castdirection(d, keys, g, r, dir, true);
      } else {
        const int dir = cousPatchAxis(rec.Axis);
        if (dir >= 0 && along(dir)) castdirection(d, keys, g, r, dir, false);
      }
    }
  }
  // The pointer is into the caller's table and must not outlive this call.
  r.CurPatchRec = nullptr;
  coReportStage(d, stage, CoStageLine::End);
  cousCleanAllRays(d, r, keys.IsCUTCELL);
  if (keys.DbgScan2D && g.IsFlatGrid) cousPrintRays2D(d, keys, g, r);
  return 0;
}

void cousFreeRays(CousRays& r) {
  r.rayx.release();
  r.rayy.release();
  r.rayz.release();
}

}  // namespace co
