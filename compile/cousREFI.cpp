#include "compile/cousREFI.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "compile/coCutPass.h"
#include "ftools/atString.h"
#include "ftools/atTimer.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgStage = 140;
constexpr int kMsgTitle = 141;
constexpr int kMsgBaseCells = 142;
constexpr int kMsgFineCells = 143;
constexpr int kMsgCells = 144;
constexpr int kMsgVoidLeaves = 145;
constexpr int kTimerSlot = 2;  // the steps of the trace
constexpr std::size_t kCountField = 16;

void mark(ARCell& c, CousRefineState& w) {
  c.NeedSplit = 1;
  c.MarkPass = 1;
  ++w.NoNeedSplit;
}

// Calls visit(record) for the rays of axis A whose transverse lines lie in the cell's ranges
// (fine indices i, level Lev), each widened by e lines: the first transverse axis outer, the
// second inner. Stops when visit returns true. False when the axis has no table.
template <class Visit>
bool eachcellray(const CousRays& r, const CousBaseGrid& g, int A, const std::int32_t (&i)[3],
                 int Lev, int e, Visit visit) {
  const CousRayTable& table = cousRayFamily(r, A);
  if (!table.present()) return false;
  const int B = cousTransAxis1(A), C = cousTransAxis2(A);
  const std::int32_t b0 = i[B], b1 = b0 + cousLevelSpan(g, B, Lev) + e;
  const std::int32_t c0 = i[C], c1 = c0 + cousLevelSpan(g, C, Lev) + e;
  for (std::int32_t b = b0; b <= b1; ++b)
    for (std::int32_t c = c0; c <= c1; ++c)
      if (visit(table(b, c))) return true;
  return true;
}

// Notes the kind and object of crossing k in the answer.
void notekind(const RayCrossings& rec, int k, CousRayAnswer& a) {
  const std::size_t s = cousKindSlot(rec.TypeCross[static_cast<std::size_t>(k - 1)]);
  a.Kind[s] = true;
  a.KindObj[s] = rec.CrossObjID[static_cast<std::size_t>(k - 1)];
}

// The extent of a cell (fine indices i, level Lev) along axis A: its low and high faces.
struct Extent {
  float lo, hi;
};
Extent extentof(const CousBaseGrid& g, int A, const std::int32_t (&i)[3], int Lev) {
  return {cousLowFaces(g, A)(i[A], Lev), cousHighFaces(g, A)(i[A], Lev)};
}

// Where a ray with crossings meets the extent x: the stretch that holds it (after the last
// crossing, before the first, or between two), -1 when crossings lie inside it (with the
// tolerance of the extent; they note their kinds and objects in the answer), 0 when no stretch
// holds it whole.
int stretchat(const RayCrossings& rec, Extent x, CousRayAnswer& a) {
  const int n = rec.NoCross;
  if (x.lo > cousCrossPoint(rec, n)) return n + 1;
  if (cousCrossPoint(rec, 1) > x.hi) return 1;
  bool crossed = false;
  for (int k = 1; k <= n; ++k)
    if (cousInRangeTol(x.lo, x.hi, cousCrossPoint(rec, k))) {
      notekind(rec, k, a);
      crossed = true;
    }
  if (crossed) return -1;
  for (int l = 2; l <= n; ++l)
    if (x.lo > cousCrossPoint(rec, l - 1) && x.hi < cousCrossPoint(rec, l)) return l;
  return 0;
}

// The answer of a vote: open (-999, no volume object) when a ray crossed the cell, else the
// medium of the largest count (the first of equal counts) with its volume object.
void voteof(const CousMediaTally& tally, bool crossed, CousRayAnswer& a) {
  if (crossed) {
    a.PRPS = kPRPSOpen;
    a.ObjVOL = 0;
    return;
  }
  std::int32_t best = -1;
  for (std::size_t k = 0; k < static_cast<std::size_t>(tally.n); ++k)
    if (tally.count[k] > best) {
      best = tally.count[k];
      a.PRPS = static_cast<std::int16_t>(tally.code[k]);
      a.ObjVOL = static_cast<std::int16_t>(tally.object[k]);
    }
}

// The fine indices of a cell.
struct Fine {
  std::int32_t i[3];
};
Fine fineof(const ARCell& c) {
  return {{c.IX, c.IY, c.IZ}};
}

// The answers of the three axes for a cell: -777 for an axis without rays. With the ray ends
// (ends not null) the records are read only for the rays whose crossings reach the cell.
// With untilopen the axes after the first that answers -999 are left at -777.
std::array<CousRayAnswer, 3> rayanswers(const ARCell& c, CousRays& r, const CousBaseGrid& g,
                                        const std::array<CousRayEndsTable, 3>* ends,
                                        bool untilopen = false) {
  std::array<CousRayAnswer, 3> a{};
  for (int A = 0; A < 3; ++A) {
    if (!cousRayFamily(r, A).present()) continue;
    const std::size_t s = static_cast<std::size_t>(A);
    a[s] = ends != nullptr ? cousRayMediumByEnds(r, (*ends)[s], g, A, c.IX, c.IY, c.IZ, c.Lev)
                           : cousRayMedium(r, g, A, c.IX, c.IY, c.IZ, c.Lev);
    if (untilopen && a[s].PRPS == kPRPSOpen) break;
  }
  return a;
}

// The ray ends the votes read; null for the plain vote.
const std::array<CousRayEndsTable, 3>* votends(const CousRefineState& w) {
  return w.PlainVote ? nullptr : &w.RayEnds;
}

bool anyopen(const std::array<CousRayAnswer, 3>& a) {
  for (const CousRayAnswer& x : a)
    if (x.PRPS == kPRPSOpen) return true;
  return false;
}

// The first answer (X, Y, Z) other than `skip`; null when all are.
const CousRayAnswer* firstknown(const std::array<CousRayAnswer, 3>& a, std::int16_t skip) {
  for (const CousRayAnswer& x : a)
    if (x.PRPS != skip) return &x;
  return nullptr;
}

// Notes the surface objects the axes saw at the cell in the slots: kind 3 of the axes X, Y, Z,
// then kind 2.
void notesurfaces(ARCell& c, const std::array<CousRayAnswer, 3>& a) {
  for (const std::size_t s : {std::size_t{0}, std::size_t{1}})
    for (const CousRayAnswer& x : a)
      if (x.Kind[s]) cousAddCellObjectR(c, x.KindObj[s], 1);
}

// ---- the trace ----------------------------------------------------------------------------

struct Trace {
  CoDiag& d;
  bool on;

  void line(std::string_view text) const {
    if (on) coWriteSlot(d, kSlotDebugLog, text);
  }
  void count(std::string_view label, std::int64_t n) const {
    if (on) line(ft::fwrite("(a,i6)", {label, n}));
  }
  void time() const {
    if (!on) return;
    double secs = 0;
    line("   Time=" + ft::timertext(d.timers, kTimerSlot, secs));
  }
  void restart() const {
    if (on) ft::timerstart(d.timers, kTimerSlot);
  }
};

// A count line of the settling: the label and the count left-adjusted in 16 columns.
std::string countline(std::string_view label, std::int32_t n) {
  return std::string(label) + coPad(std::to_string(n), kCountField);
}

}  // namespace

// ---- rays inside a cell ---------------------------------------------------------------------

CousRayAnswer cousRayMedium(const CousRays& r, const CousBaseGrid& g, int A, std::int32_t IX,
                            std::int32_t IY, std::int32_t IZ, int Lev) {
  const std::int32_t i[3] = {IX, IY, IZ};
  const Extent x = extentof(g, A, i, Lev);
  CousRayAnswer a;
  CousMediaTally tally;
  bool crossed = false;
  const bool present =
      eachcellray(r, g, A, i, Lev, r.IsCUTCELL ? 1 : 0, [&](const RayCrossings& rec) {
        const int n = rec.NoCross;
        if (n == -1) {
          cousTallyMedium(kPRPSUndetermined, 0, tally);
        } else if (n == 0) {
          cousTallyMedium(r.PRPSDomain, 0, tally);
        } else {
          const int l = stretchat(rec, x, a);
          crossed = l < 0;
          if (l > 0) cousTallyMedium(cousStretchMedium(rec, l), cousStretchObject(rec, l), tally);
        }
        return crossed;
      });
  if (present) voteof(tally, crossed, a);
  return a;
}

CousRayAnswer cousRayMediumByEnds(const CousRays& r, const CousRayEndsTable& e,
                                  const CousBaseGrid& g, int A, std::int32_t IX, std::int32_t IY,
                                  std::int32_t IZ, int Lev) {
  const std::int32_t i[3] = {IX, IY, IZ};
  const int B = cousTransAxis1(A), C = cousTransAxis2(A), ecut = r.IsCUTCELL ? 1 : 0;
  const std::int32_t b0 = i[B], b1 = b0 + cousLevelSpan(g, B, Lev) + ecut;
  const std::int32_t c0 = i[C], c1 = c0 + cousLevelSpan(g, C, Lev) + ecut;
  // lines outside the table: the records' own lookup reports them
  if (e.ends.empty() || b0 < 1 || b1 > e.n1 || c0 < 1 || c1 > e.n2)
    return cousRayMedium(r, g, A, IX, IY, IZ, Lev);
  const Extent x = extentof(g, A, i, Lev);
  const float tol = 1e-4f * std::fabs(x.hi - x.lo);
  const Extent wide{x.lo - tol, x.hi + tol};
  const CousRayTable& table = cousRayFamily(r, A);
  CousRayAnswer a;
  CousMediaTally tally;
  // rays in a row that give the same medium are tallied at once: the count of the run and the
  // volume object of its first ray, as one tally per ray gives them
  std::int16_t code = 0, object = 0;
  std::int32_t run = 0;
  const auto flush = [&] {
    if (run > 0) cousTallyMedium(code, object, tally, run);
    run = 0;
  };
  const auto add = [&](std::int16_t m, std::int16_t o) {
    if (run > 0 && m == code) {
      ++run;
      return;
    }
    flush();
    code = m;
    object = o;
    run = 1;
  };
  for (std::int32_t b = b0; b <= b1; ++b) {
    const CousRayEnds* row =
        &e.ends[static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(e.n2)];
    for (std::int32_t c = c0; c <= c1; ++c) {
      const CousRayEnds& y = row[c - 1];
      if (x.lo > y.last) {
        add(y.PRPSLast, y.ObjLast);
      } else if (y.first > x.hi) {
        add(y.PRPSFirst, y.ObjFirst);
      } else {                 // crossings reach the extent: the ray's record decides
        if (y.NoCross <= 0) {  // only an extent that is not a number comes here
          add(y.PRPSLast, y.ObjLast);
          continue;
        }
        // (as cousInRangeTol: strictly inside the extent widened by its tolerance)
        const auto inside = [&](float p) { return p > wide.lo && p < wide.hi; };
        if (y.NoCross == 2 && !inside(y.first) && !inside(y.last)) {
          if (x.lo > y.first && x.hi < y.last) add(y.PRPSMid, y.ObjMid);
          continue;
        }
        const RayCrossings& rec = table(b, c);
        const int l = stretchat(rec, x, a);
        if (l < 0) {
          voteof(tally, true, a);
          return a;
        }
        if (l > 0) add(cousStretchMedium(rec, l), cousStretchObject(rec, l));
      }
    }
  }
  flush();
  voteof(tally, false, a);
  return a;
}

CousRayEndsTable cousRayEndsOf(const CousRays& r, int A) {
  const CousRayTable& table = cousRayFamily(r, A);
  CousRayEndsTable e;
  if (!table.present()) return e;
  e.n1 = table.n1();
  e.n2 = table.n2();
  e.ends.resize(static_cast<std::size_t>(e.n1) * static_cast<std::size_t>(e.n2));
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (int c = 1; c <= e.n2; ++c)
    for (int b = 1; b <= e.n1; ++b) {
      const RayCrossings& rec = table(b, c);
      CousRayEnds& y = e.ends[static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(e.n2) +
                              static_cast<std::size_t>(c - 1)];
      const int n = rec.NoCross;
      y.NoCross = rec.NoCross;
      if (n <= 0) {
        y.first = inf;
        y.last = -inf;
        y.PRPSLast = n == 0 ? r.PRPSDomain : kPRPSUndetermined;
        continue;
      }
      y.first = cousCrossPoint(rec, 1);
      y.last = cousCrossPoint(rec, n);
      y.PRPSFirst = cousStretchMedium(rec, 1);
      y.ObjFirst = cousStretchObject(rec, 1);
      y.PRPSLast = cousStretchMedium(rec, n + 1);
      y.ObjLast = cousStretchObject(rec, n + 1);
      if (n != 2) continue;
      y.PRPSMid = cousStretchMedium(rec, 2);
      y.ObjMid = cousStretchObject(rec, 2);
    }
  return e;
}

CousRayAnswer cousRayCellSegment(const CousRays& r, const CousBaseGrid& g, int A, std::int32_t IX,
                                 std::int32_t IY, std::int32_t IZ) {
  const int B = cousTransAxis1(A), C = cousTransAxis2(A);
  const std::int32_t i[3] = {IX, IY, IZ};
  CousRayAnswer a;
  a.PRPS = kPRPSNothingFound;
  const CousRayTable& table = cousRayFamily(r, A);
  if (!table.present()) return a;
  const RayCrossings& rec = table(i[B], i[C]);
  const int n = rec.NoCross;
  if (n <= 0) return a;
  const int top = cousLowFaces(g, A).top();
  const std::int32_t ia = i[A];
  const float lo = cousLowFaces(g, A)(ia, top), hi = cousHighFaces(g, A)(ia, top);
  const float centre = cousCentres(g, A)(ia, top);
  int last[3] = {0, 0, 0};  // last crossing inside the cell of kinds 3, 2, 1
  for (int k = 1; k <= n; ++k)
    if (cousInRangeTol(lo, hi, cousCrossPoint(rec, k))) {
      notekind(rec, k, a);
      last[cousKindSlot(rec.TypeCross[static_cast<std::size_t>(k - 1)])] = k;
    }
  const int D = last[0] != 0 ? last[0] : last[1] != 0 ? last[1] : last[2];
  if (D == 0) return a;
  const int s = centre >= cousCrossPoint(rec, D) ? D + 1 : D;
  a.PRPS = cousStretchMedium(rec, s);
  a.ObjVOL = cousStretchObject(rec, s);
  return a;
}

void cousPlateMedium(const ARCell& c, const CousRays& r, const CousBaseGrid& g, const CoPatches& p,
                     std::int16_t object, std::int16_t& PRPS, std::int16_t& ObjVOL) {
  PRPS = r.PRPSDomain;
  ObjVOL = 0;
  if (object < 1 || static_cast<std::size_t>(object) > p.table.size()) return;
  const int A = cousPatchAxis(p.table[static_cast<std::size_t>(object - 1)].Axis);
  if (A < 0) return;
  eachcellray(r, g, A, fineof(c).i, c.Lev, 0, [&](const RayCrossings& rec) {
    for (int k = 1; k <= rec.NoCross; ++k)
      if (rec.CrossObjID[static_cast<std::size_t>(k - 1)] == object) {
        PRPS = cousStretchMedium(rec, k + 1);
        ObjVOL = cousStretchObject(rec, k + 1);
        return true;
      }
    return false;
  });
}

// ---- per-leaf passes ------------------------------------------------------------------------

void cousMarkCut(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CousGridKeys& keys,
                 const CousLevelZones& z, CousRefineState& w, std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  if (c.PRPS == kPRPSNone) return;
  if (keys.MaxLevel != 0 && c.Lev >= keys.MaxLevel) return;
  // A leaf its rays settled in an earlier step keeps its medium, and the zones do not mark it
  // again: they look only at its level and place, and a leaf they marked was split.
  std::uint8_t* voted = nullptr;
  if (!w.PlainVote) {
    if (w.Voted.size() < t.ARCells.size()) w.Voted.resize(t.ARCells.size());
    voted = &w.Voted[static_cast<std::size_t>(leaf - 1)];
    if (*voted != 0) return;
  }
  const std::array<CousRayAnswer, 3> a = rayanswers(c, r, g, votends(w));
  if (!anyopen(a)) {
    const CousRayAnswer* x = firstknown(a, kPRPSUndetermined);
    if (voted != nullptr) *voted = 1;
    if (x == nullptr) {
      c.PRPS = r.PRPSDomain;
      c.ObjVOL = 0;
      return;
    }
    c.PRPS = x->PRPS;
    c.ObjVOL = x->ObjVOL;
    cousMarkZones(t, g, z, w, leaf);
    return;
  }
  bool seen[3] = {false, false, false};
  for (const CousRayAnswer& x : a)
    for (std::size_t s = 0; s < 3; ++s) seen[s] = seen[s] || x.Kind[s];
  notesurfaces(c, a);
  if (seen[2]) {
    for (const CousRayAnswer& x : a)
      if (x.Kind[2]) {
        cousAddCellObjectR(c, x.KindObj[2], 0);
        mark(c, w);
        c.PRPS = x.PRPS;
        c.ObjVOL = x.ObjVOL;
        break;
      }
  }
  if (seen[0] || seen[1]) {
    const std::int32_t limit = seen[0] ? keys.BSWallLevel : keys.BSLevel;
    if (c.Lev < limit) mark(c, w);
  }
  c.PRPS = kPRPSOpen;
  c.ObjVOL = 0;
}

void cousMarkZones(CousOctree& t, const CousBaseGrid& g, const CousLevelZones& z,
                   CousRefineState& w, std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  const std::int32_t NF[3] = {g.NFX, g.NFY, g.NFZ};
  for (auto it = z.FixLevelZone.rbegin(); it != z.FixLevelZone.rend(); ++it) {
    if (it->MinLevel <= c.Lev) continue;
    const std::int32_t lo[3] = {it->I1, it->J1, it->K1}, hi[3] = {it->I2, it->J2, it->K2};
    bool meets = true;
    for (int a = 0; a < 3 && meets; ++a) {
      if (NF[a] < 2) continue;
      const std::int32_t first = cousFineIndex(c, a);
      meets = lo[a] <= first + cousLevelSpan(g, a, c.Lev) && first <= hi[a];
    }
    if (meets) {
      mark(c, w);
      return;
    }
  }
}

void cousMarkLayers(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c) {
  if (t.at(c).MarkPass != w.LayerPass) return;
  for (const std::int32_t f : g.FaceList) {
    if (f == 0) break;
    const std::int32_t n = arGetOneNeighb(t, g, c, f);
    if (n == 0) continue;
    ARCell& N = t.at(n);
    if (N.PRPS == kPRPSNone || N.MarkPass != 0) continue;
    N.NeedSplit = 1;
    N.MarkPass = static_cast<std::uint8_t>(w.LayerPass + 1);
    ++w.NoNeedSplit;
  }
}

void cousMarkSmooth(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c) {
  if (t.at(c).PRPS == kPRPSNone) return;
  for (const std::int32_t f : g.FaceList) {
    if (f == 0) break;
    const std::int32_t n = arGetOneNeighb(t, g, c, f);
    if (n == 0) continue;
    ARCell& N = t.at(n);
    ARCell& C = t.at(c);
    if (N.PRPS == kPRPSNone) continue;
    for (ARCell* coarse : {C.Lev < N.Lev - 1 ? &C : nullptr, N.Lev + 1 < C.Lev ? &N : nullptr})
      if (coarse != nullptr) {
        coarse->NeedSplit = 1;
        ++w.NoNeedSplit;
      }
  }
}

void cousMarkHole(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c) {
  if (t.at(c).PRPS == kPRPSNone) return;
  int finer = 0;
  for (const std::int32_t f : g.FaceList) {
    if (f == 0) break;
    const std::int32_t n = arGetOneNeighb(t, g, c, f);
    if (n != 0 && t.at(n).PRPS != kPRPSNone && t.at(n).Lev > t.at(c).Lev) ++finer;
  }
  if (finer >= (cousChildCount(g) == 8 ? 4 : 3)) {
    t.at(c).NeedSplit = 1;
    ++w.NoNeedSplit;
  }
}

void cousSettlePlateCell(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CoPatches& p,
                         CousRefineState& w, std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  for (const std::int16_t o : c.ObjSlot) {
    if (o < 1 || static_cast<std::size_t>(o) > p.table.size()) continue;
    const CoPatch& rec = p.table[static_cast<std::size_t>(o - 1)];
    if (!rec.IsBSPatch && !rec.IsBSWallPatch) continue;
    std::int16_t PRPS = 0, ObjVOL = 0;
    cousPlateMedium(c, r, g, p, o, PRPS, ObjVOL);
    c.PRPS = PRPS;
    c.ObjVOL = ObjVOL;
    return;
  }
  ++w.NoUnknowPlate;
}

bool cousSettleByRays(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CousRefineState& w,
                      std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  const std::array<CousRayAnswer, 3> a = rayanswers(c, r, g, votends(w), true);
  if (anyopen(a)) return false;
  const CousRayAnswer* x = firstknown(a, kPRPSUndetermined);
  c.PRPS = x != nullptr ? x->PRPS : r.PRPSDomain;
  if (x != nullptr) c.ObjVOL = x->ObjVOL;
  return true;
}

void cousNoteAxisObjects(ARCell& c, const std::array<CousRayAnswer, 3>& a) {
  for (const CousRayAnswer& y : a) {
    for (const std::size_t k : {std::size_t{0}, std::size_t{1}})
      if (y.Kind[k]) cousAddCellObjectR(c, y.KindObj[k], 1);
    if (y.Kind[2]) cousAddCellObjectR(c, y.KindObj[2], 0);
  }
}

void cousSettleOpenCells(CousOctree& t, CousRays& r, const CousBaseGrid& g,
                         const CousGridKeys& keys, const CoPatches& p, CousRefineState& w,
                         std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  if (c.PRPS != kPRPSOpen) return;
  if (c.Lev < keys.MaxLevel) {
    cousSettlePlateCell(t, r, g, p, w, leaf);
    return;
  }
  if (cousSettleByRays(t, r, g, w, leaf)) return;
  std::array<CousRayAnswer, 3> s{};
  for (CousRayAnswer& x : s) x.PRPS = kPRPSNothingFound;
  for (int A = 0; A < 3; ++A) {
    if (!cousRayFamily(r, A).present()) continue;
    s[static_cast<std::size_t>(A)] = cousRayCellSegment(r, g, A, c.IX, c.IY, c.IZ);
  }
  const CousRayAnswer* x = firstknown(s, kPRPSNothingFound);
  if (x == nullptr) {
    ++w.NoUnknowCell;
    return;
  }
  cousNoteAxisObjects(c, s);
  c.PRPS = x->PRPS;
  c.ObjVOL = x->ObjVOL;
}

void cousNumberLeaves(CousOctree& t, CousGrid& grid, const CousCutPass& cut, std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  if (c.CutInfo != 0) {
    cut.coNumberCutCell(leaf);
  } else if (c.PRPS != kPRPSNone) {
    c.iUN = ++grid.NoCells;
  } else {
    ++grid.NoVoidLeaves;
  }
}

// ---- splitting ------------------------------------------------------------------------------

void cousSplitCell(CoDiag& d, CousOctree& t, const CousBaseGrid& g, std::int32_t c) {
  ARCell& a = t.at(c);
  if (a.NeedSplit == 0) return;
  a.NeedSplit = 0;
  a.MarkPass = 0;
  cousAddChildren(t, d, g, c);  // none at the finest level
}

void cousSplitMarked(CoDiag& d, CousOctree& t, const CousBaseGrid& g, CousRefineState& w) {
  w.NoNeedSplit = 0;
  cousForEachLeaf(t, [&](std::int32_t c) { cousSplitCell(d, t, g, c); });
}

void cousReportOpenCells(CoDiag& d, const CousRefineState& w) {
  // Open leaves left become cells without a material: besides its line, each of their counts is
  // a warning, so that such a grid never passes as clean.
  const struct {
    std::string_view label;
    std::int32_t n;
    bool warn;
  } counts[] = {{"!WARNING: No. Unknow Plate/In/Out PRPS =", w.NoUnknowPlate, true},
                {"!WARNING: No. Unknow Cell PRPS=", w.NoUnknowCell, true},
                {"!WARNING: No. converted CUT to WHOLE cells=", w.cut.NoCutToWhole, false}};
  for (const auto& c : counts) {
    if (c.n == 0) continue;
    const std::string line = countline(c.label, c.n);
    coPrintLine(d, line, true);
    if (c.warn) coReportError(d, ft::trimr(line), CoSeverity::Warning);
  }
}

// ---- the driver -----------------------------------------------------------------------------

int cousRefineCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                    std::array<bool, 3> IsCycleBC, bool DbgCellTrace, const CousLevelZones& z,
                    const CoPatches& p, CousRays& r, CousOctree& t, CousGrid& grid,
                    CousRefineState& w, const CousCutPass& cut) {
  const std::string stage = coMsg(d, kMsgStage);
  coReportStage(d, stage, CoStageLine::Start);  // 1
  const Trace tr{d, keys.DbgRef};
  const auto walk = [&](auto visit) { cousForEachLeaf(t, visit); };
  const auto split = [&] { cousSplitMarked(d, t, g, w); };
  // marks with the pass and splits, until the pass marks nothing
  const auto marksplit = [&](std::string_view label, auto pass) {
    for (;;) {
      w.NoNeedSplit = 0;
      walk(pass);
      tr.count(label, w.NoNeedSplit);
      if (w.NoNeedSplit == 0) return;
      split();
    }
  };

  // the votes of MARK_CUT: the ray ends while the steps run, nothing settled yet
  w.Voted.clear();
  for (int A = 0; A < 3; ++A)
    w.RayEnds[static_cast<std::size_t>(A)] = w.PlainVote ? CousRayEndsTable{} : cousRayEndsOf(r, A);

  // 2: the base cells; a Block domain starts them open to the rays
  cousCreateCoarseCells(t, d, g, IsCycleBC,
                        r.PRPSDomain == kPRPSNone ? kPRPSBlockStart : r.PRPSDomain);
  tr.count("***RefineCells/CreateCoarseCells: NARCells=", t.NARCells);

  if (keys.MaxLevel > 0) {  // 3
    for (std::int64_t step = 1;; ++step) {
      if (tr.on)
        tr.line(ft::fwrite("(a,i6,a)",
                           {"============STep#", step, " ================================"}));
      tr.restart();
      w.NoNeedSplit = 0;
      walk([&](std::int32_t c) { cousMarkCut(t, r, g, keys, z, w, c); });
      tr.count("***RefineCells/MARK_CUT: arNeedSplit=", w.NoNeedSplit);
      tr.time();
      tr.line("***RefineCells/MARK_LAYERS:");
      tr.restart();
      for (w.LayerPass = 1; w.LayerPass <= keys.NoLayers; ++w.LayerPass) {
        walk([&](std::int32_t c) { cousMarkLayers(t, g, w, c); });
        tr.count("   MARK_LAYERS: arNeedSplit=", w.NoNeedSplit);
      }
      tr.time();
      if (w.NoNeedSplit == 0) break;
      tr.line("***RefineCells/DoSplit:");
      tr.count("   Before Split: NARCells=", t.NARCells);
      tr.restart();
      split();
      tr.count("   After Split: NARCells=", t.NARCells);
      tr.time();
      tr.line("***RefineCells/SMOOTH:");
      marksplit("   MARK_SNOOTH: arNeedSplit=",
                [&](std::int32_t c) { cousMarkSmooth(t, g, w, c); });
    }
    tr.line("***RefineCells/HOLE:");
    marksplit("   MARK_HOLE: arNeedSplit=", [&](std::int32_t c) { cousMarkHole(t, g, w, c); });
  }

  walk([&](std::int32_t c) { cousMarkCut(t, r, g, keys, z, w, c); });  // 4: the last leaves

  w.NoUnknowPlate = w.NoUnknowCell = w.cut.NoCutToWhole = 0;  // 5
  if (keys.IsCUTCELL) {
    CoCutPass& k = w.cut;
    k.NoCutCells = 0;
    k.No_UNKNOW_CUT_CELL = k.No_TETRA_CUT_CELL = k.No_PYRAMID = k.No_WEDGE = k.No_HEXAHEDRON =
        k.No_POLYHEDRON = 0;
    k.No_CUT_SUMPOINT = 0;
    walk([&](std::int32_t c) { coClassifyCell(d, keys, g, p, r, t, w, c, DbgCellTrace); });
    coPrintLine(d, countline(" No. Cut-Cells...................= ", k.NoCutCells));
    if (keys.DbgCutCell) {
      const std::pair<std::string_view, std::int32_t> counts[] = {
          {"##No_UNKNOW_CUT_CELL.............= ", k.No_UNKNOW_CUT_CELL},
          {"##No_TETRA_CUT_CELL..............= ", k.No_TETRA_CUT_CELL},
          {"##No_PYRAMID.....................= ", k.No_PYRAMID},
          {"##No_WEDGE.......................= ", k.No_WEDGE},
          {"##No_HEXAHEDRON..................= ", k.No_HEXAHEDRON},
          {"##No_POLYHEDRON..................= ", k.No_POLYHEDRON},
          {"##No_CUT_SUMPOINT................= ", k.No_CUT_SUMPOINT}};
      for (const auto& [label, n] : counts) coPrintLine(d, countline(label, n));
    }
  } else {
    walk([&](std::int32_t c) { cousSettleOpenCells(t, r, g, keys, p, w, c); });
  }

  w.RayEnds = {};
  w.Voted = {};

  cousReportOpenCells(d, w);  // 6

  grid.NoCells = grid.NoVoidLeaves = 0;  // 7
  w.NoCutUnCells = 0;
  w.MinVertexes = 100;
  w.MaxVertexes = 0;
  walk([&](std::int32_t c) { cousNumberLeaves(t, grid, cut, c); });

  coReportStage(d, stage, CoStageLine::End);  // 8
  coPrintTitle(d, coMsg(d, kMsgTitle));
  coPrintItem(d, coMsg(d, kMsgBaseCells), std::to_string(t.NoBaseCells));
  coPrintItem(d, coMsg(d, kMsgFineCells), std::to_string(g.NFXYZ));
  coPrintItem(d, coMsg(d, kMsgCells), std::to_string(grid.NoCells));
  coPrintItem(d, coMsg(d, kMsgVoidLeaves), std::to_string(grid.NoVoidLeaves));

  if (keys.IsCUTCELL) {  // 9
    if (keys.DbgCutCell) {
      coPrintItem(d, "Max Vertexes of Cut-Cells", std::to_string(w.MaxVertexes));
      coPrintItem(d, "Min Vertexes of Cut-Cells", std::to_string(w.MinVertexes));
    }
    cut.coCollectCutNodes();
  }
  return 0;  // 10
}

}  // namespace co
