/*
 * Builds and refreshes the table of near-wall cell records used by the turbulence model, prints
 * the y+ ranges of the wall patches and adds turbulence sources at fluid-structure walls. A build
 * walks the wall faces twice, first to count and then to fill, and afterwards completes distances
 * and direction weights from the cell widths. A map of 1-based record numbers, with 0 for no
 * record, leads from a cell to its record. A build also empties the views the core reads, so
 * acTurbWallViews has to run after it. The unstructured and structured paths differ in how they
 * locate a cell and read its velocity, but share the record arithmetic.
 */
#include "turbulence/acTurbWall.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acSources.h"
#include "core/case/acVariant.h"
#include "core/equation/stkBC.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskGeom.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// Large enough that 1/h² vanishes beside that of a real width, yet small enough that its square,
// 1e20, still fits a float.
constexpr float kNoWall = 1e10f;  // the width of an axis without a wall in the corner formula

// The first visit to a cell gives it the next free number, later visits find the same record. The
// returned reference holds because WALLTUR was sized by the counting pass and is not resized while
// the filling pass runs.
TWallTur& recordOf(AcTurbWallMap& m, std::ptrdiff_t at) {
  std::int32_t& r = m.map[static_cast<std::size_t>(at)];
  if (r == 0) {
    ++m.NoWALLTURFill;
    r = m.NoWALLTURFill;
  }
  return m.WALLTUR[static_cast<std::size_t>(r - 1)];
}

// A record just made (ICV still 0) takes the cell, the patch's roughness and its maximum.
bool fresh(AcTurbWallMap& m, TWallTur& r, std::int32_t icv, const AcPatchRoughness& w) {
  // ICV doubles as the mark of a made record, so it relies on cell numbers being nonzero. Later
  // faces of the cell leave here, which keeps the roughness of the first patch that reached it.
  if (r.ICV != 0) return false;
  r.ICV = icv;
  r.IsRough = w.IsHRPatch ? 1 : 0;
  r.HR = w.HRPatch;
  acTurbWallRough(m, w);
  return true;
}

// Condition numbers are held in 16 bits and must fit them; 0 stands for no condition on that axis.
void conditions(TWallTur& r, std::int32_t bx, std::int32_t by, std::int32_t bz, std::int32_t ip) {
  r.IBCX = static_cast<std::int16_t>(bx);
  r.IBCY = static_cast<std::int16_t>(by);
  r.IBCZ = static_cast<std::int16_t>(bz);
  r.IPatch = ip;
}

// Records of the counting pass's number, the filling pass through fill(m), and what is left in
// use; the maximum roughness into s.
template <class Fill>
void buildRecords(AcTurbState& s, AcTurbWallMap& m, Fill&& fill) {
  if (m.NoWALLTUR == 0) return;
  // The records must start zeroed, since fresh() recognises a new one by ICV being 0.
  s.WALLTUR.assign(static_cast<std::size_t>(m.NoWALLTUR), TWallTur{});
  m.IsRoughWall = false;
  m.NoWALLTURFill = 0;
  m.HRMax = 0;
  fill(m);
  // The count is an upper bound, because a cell is counted again for each further wall face or
  // patch. An unstructured cell with three wall faces adds 3 to the count but makes one record,
  // and the two spare records are cut off here.
  s.nWALLTUR = std::min(m.NoWALLTUR, m.NoWALLTURFill);
  s.WALLTUR.resize(static_cast<std::size_t>(s.nWALLTUR));
  s.HRMax = m.HRMax;
  s.IsRoughWall = m.IsRoughWall;
}

void dropRecords(HcContext& c, AcTurbState& s) {
  s.WALLTUR.clear();
  s.WallDist.clear();
  s.nWALLTUR = 0;
  s.IWallRec = 0;
  c.turb.WALLTUR.clear();
  c.turb.MapWALLTUR.clear();
  c.turb.clMapWALLTUR.clear();
  // This view points into the map and the distances emptied above, so it has to be reset together
  // with them.
  c.stkBC.wall = StkBCWallMap{};
}

// The wall velocity components of a record at the current position from its conditions' value
// variants (value(v) evaluates one); the marker of "the cell's own value" takes U's component.
template <class Value>
std::array<double, 3> wallVelocity(HcContext& c, const TWallTur& r, const std::array<double, 3>& U,
                                   Value&& value) {
  const std::int32_t bc[3] = {r.IBCX, r.IBCY, r.IBCZ};
  std::array<double, 3> w{};
  for (std::size_t a = 0; a < 3; ++a) {
    // Without a condition the wall is at rest along this axis and the component stays 0.
    if (bc[a] == 0) continue;
    const double v = value(c.cas.VBound(bc[a]).Value);
    // With the marker the wall moves with the cell: for U = 3 the wall gets 3, the difference is 0
    // and the axis adds nothing to the speed along the wall.
    w[a] = stkBCIsSame(v) ? U[a] : v;
  }
  return w;
}

// The running extremes of one wall patch of the y+ table.
struct YplusRange {
  // The inverted limits let the first value replace both ends. They are also neutral in the
  // reductions over the processes, so a process with no faces of the patch does not disturb the
  // others.
  float RetNMin = 1e20f, RetNMax = -1.0f, YplusMin = 1e20f, YplusMax = -1.0f;
  void retn(float v) {
    // The running limit stands first on purpose: a comparison with a NaN v is false, so std::min
    // and std::max then keep the limit.
    RetNMin = std::min(RetNMin, v);
    RetNMax = std::max(RetNMax, v);
  }
  void yplus(float v) {
    YplusMin = std::min(YplusMin, v);
    YplusMax = std::max(YplusMax, v);
  }
};

// True on one process at most, so no collective call may be placed behind this test.
bool listing(const HcContext& c) {
  return c.run.MyID == 0 && c.units.isOpen(kLuListing);
}

void yplusHead(HcContext& c) {
  if (!listing(c)) return;
  os::Unit& u = c.units[kLuListing].file;
  u.write_line("");
  u.write_line("=========== Turbulence Parameters ==========");
  u.write_line(" # Patch Name      RetN(min)     RetN(max)  YPLUS(min)  YPLUS(max)");
}

// The patch's global extremes (every process) and its line (process 0).
void yplusRow(HcContext& c, std::int32_t n, const TPatch& p, YplusRange r) {
  // All processes have to enter the four reductions in the same order, so these come before the
  // test that lets only the writing process go on.
  if (c.run.IsParallel) {
    mpMIN_4(r.RetNMin);
    mpMAX_4(r.RetNMax);
    mpMIN_4(r.YplusMin);
    mpMAX_4(r.YplusMax);
  }
  if (!listing(c)) return;
  c.units[kLuListing].file.write_line(
      ft::fwrite("(i4,1x,a,4(1x,g12.5))",
                 {n, acFixChars(p.Name, 16), r.RetNMin, r.RetNMax, r.YplusMin, r.YplusMax}));
}

// sqrt(k)·Dist/nu of a record's cell.
float wallRetN(const TWallTur& r, double k, float nu) {
  // For k = 0.04, Dist = 0.01 and nu = 1e-5 this gives 0.2 · 0.01 / 1e-5 = 200.
  return static_cast<float>(std::sqrt(k)) * r.Dist / nu;
}

const TWallTur* recordAt(const AcTurbState& s, const std::vector<std::int32_t>& map,
                         std::ptrdiff_t at) {
  // The offset is signed so that a cell before the map's first one is caught here, before the cast
  // to an unsigned index.
  if (at < 0 || static_cast<std::size_t>(at) >= map.size()) return nullptr;
  const std::int32_t r = map[static_cast<std::size_t>(at)];
  return r >= 1 && r <= s.nWALLTUR ? &s.WALLTUR[static_cast<std::size_t>(r - 1)] : nullptr;
}

// The wall condition of variable iphi (TurbWallCond), null when the table has none.
const TSourceEntry* wallCond(const HcContext& c, const AcTurbState& s, i32 iphi) {
  const i32 slot = iphi == s.vars.KTUR || iphi == s.vars.KSGS ? 1 : 2;
  // The turbulence wall conditions lie directly behind the NoBound boundary rows. With NoBound =
  // 5, slot 1 is row 6 and slot 2 is row 7; rows count from 1, hence the row - 1 into e.
  const i32 row = c.cas.Main.NoBound + slot;
  return row <= c.cas.VBound.size() ? &c.cas.VBound.e[static_cast<std::size_t>(row - 1)] : nullptr;
}

bool fixedValue(float coef) {
  return stkBCKindOf(coef) == StkBCKind::BC_FIXVAL;
}

}  // namespace

// ---- the callbacks ---------------------------------------------------------------------------

void acTurbWallRough(AcTurbWallMap& m, const AcPatchRoughness& w) {
  if (!w.IsHRPatch) return;
  m.IsRoughWall = true;
  // Any comparison with NaN is false, so without the first test a NaN maximum would never be
  // replaced.
  if (std::isnan(m.HRMax) || w.HRPatch > m.HRMax) m.HRMax = w.HRPatch;
}

void acTurbWallFillUs(AcTurbWallMap& m, const UskIterCur& w, const UskWallPos& at, bool isBoundary,
                      std::int32_t axis, std::int32_t bx, std::int32_t by, std::int32_t bz,
                      std::int32_t ip) {
  TWallTur& r = recordOf(m, at.cell - m.base);
  fresh(m, r, at.cell, w);
  if (axis != 0) {
    // An inclined face takes precedence over axis faces. Axis bits set before it stay in WFlags
    // but have no effect, since the completion and the speed both test bit 0 first.
    if (r.WFlags & 1) return;
    // Axis 1 sets 2, axis 2 sets 4 and axis 3 sets 8, so a corner of X and Z walls ends with 10.
    r.WFlags = static_cast<std::int16_t>(r.WFlags | (1 << axis));
  } else {
    r.WFlags = static_cast<std::int16_t>(r.WFlags | 1);
  }
  conditions(r, bx, by, bz, ip);
  r.Dist = w.HRWallDist;
  r.coVEL = {w.HRWallNormX, w.HRWallNormY, w.HRWallNormZ};
  // The sign tells the two kinds of wall apart later: uskTurbUpdateWallMap reads the velocity at
  // the face only for a positive IFace. The absolute value makes the result negative whichever
  // sign the inner face came with.
  r.IFace = isBoundary ? at.face : -std::abs(at.face);
}

void acTurbWallFillSt(AcTurbWallMap& m, const AcPatchRoughness& w, const StkGridState& g,
                      const CvPos& q, std::int16_t flags, std::int32_t bx, std::int32_t by,
                      std::int32_t bz, std::int32_t ip) {
  // The map is indexed by the held position, while the record keeps the linear number, from which
  // the indices are recovered later.
  TWallTur& r = recordOf(m, q.p - m.base);
  fresh(m, r, static_cast<std::int32_t>(stkLinearIndex(g, q.ix, q.iy, q.iz)), w);
  std::int16_t bits = r.WFlags;
  // Low and high sides of an axis fold into one bit, so a wall on either side or on both counts
  // the same. Flags 9, low X and high Y, become 2 + 4 = 6.
  if (flags & 3) bits |= 2;
  if (flags & 12) bits |= 4;
  if (flags & 48) bits |= 8;
  r.WFlags = bits;
  conditions(r, bx, by, bz, ip);
}

void acTurbWallComplete(TWallTur& r, const std::array<float, 3>& h, bool structured) {
  if (!structured && (r.WFlags & 1)) return;
  const int axes = ((r.WFlags >> 1) & 1) + ((r.WFlags >> 2) & 1) + ((r.WFlags >> 3) & 1);
  // A single flat wall needs no corner formula: the distance and normal of its face are already in
  // the record. Replacing the axis bit by bit 0 makes acTurbWallSpeed use that normal.
  if (!structured && axes == 1) {
    r.WFlags = 1;
    return;
  }
  std::array<float, 3> inv{};
  float S = 0;
  for (std::size_t a = 0; a < 3; ++a) {
    // The shift gives 2, 4 and 8 for X, Y and Z. For walls across X and Y with both widths 0.02,
    // each inverse square is 2500 and S = 5000, so Dist = 0.5/70.7 = 0.00707 and the weights are
    // 0.5, 0.5 and 1. With one structured wall, Dist is half the width and the weight across the
    // wall is 0.
    const float ha = (r.WFlags & (2 << a)) ? h[a] : kNoWall;
    inv[a] = 1.0f / (ha * ha);
    S += inv[a];
  }
  r.Dist = 0.5f / std::sqrt(S);
  for (std::size_t a = 0; a < 3; ++a) r.coVEL[a] = 1.0f - inv[a] / S;
}

// ---- the map ---------------------------------------------------------------------------------

void uskTurbBuildWallMap(HcContext& c, AcTurbState& s) {
  dropRecords(c, s);
  const std::int32_t model = s.set.TurbModel;
  if (model == 0) return;
  UskGrid& g = c.ugrid.grid;
  std::vector<std::int32_t>& map = c.turb.clMapWALLTUR;
  AcTurbWallMap m{s.WALLTUR, map, g.IpCVF};
  UskIterCur w;
  // This model needs no records, only the largest roughness, so the map stays empty.
  if (model == 1) {
    uskForEachWallPatchHR(c, w, [&](auto&&...) { acTurbWallRoughUs(m, w); });
    s.HRMax = w.HRMax;
    s.IsRoughWall = w.IsRough;
    return;
  }
  // Zero entries mean no record yet, so the map must be reset before the filling pass. The max
  // keeps the size valid for an empty cell range.
  map.assign(static_cast<std::size_t>(std::max(0, g.IpCVL - g.IpCVF + 1)), 0);
  uskForEachWallPatchHR(c, w, [&](auto&&...) { acTurbWallCountUs(m); });
  buildRecords(s, m, [&](AcTurbWallMap& mm) {
    // The counting pass has already run through w, so the filling pass starts from a new one and
    // gathers its own maximum.
    w = UskIterCur{};
    uskForEachWallPatchHR(
        c, w, [&](const UskWallPos& at, bool b, i32 axis, i32 bx, i32 by, i32 bz, i32 ip) {
          acTurbWallFillUs(mm, w, at, b, axis, bx, by, bz, ip);
        });
    // The loop raises the maximum at every rough wall patch with faces.
    acTurbWallRough(mm, AcPatchRoughness{w.HRMax, w.IsRough});
  });
  if (s.nWALLTUR == 0) return;
  // Completion has to wait until all faces are in, because only then is it known along how many
  // axes a cell has walls.
  for (TWallTur& r : s.WALLTUR) {
    const UskVec3 h = uskCellSize(g, r.ICV);
    acTurbWallComplete(r, {h[0], h[1], h[2]}, false);
  }
  // Marks the faces by the cells on their two sides. A face between two cells with records gets
  // both bits, 64 + 128 = 192.
  for (std::int32_t f = 1; f <= g.IFXYZ_P; ++f) {
    UskFaceXYZ& r = g.facexyz(f);
    const auto has = [&](std::int32_t cell) {
      return map[static_cast<std::size_t>(cell - g.IpCVF)] != 0;
    };
    if (has(g.posCell(f))) r.CycFlags |= kUskCycWallPOS;
    if (has(g.negCell(f))) r.CycFlags |= kUskCycWallNEG;
  }
}

void stkTurbBuildWallMap(HcContext& c, AcTurbState& s) {
  dropRecords(c, s);
  const std::int32_t model = s.set.TurbModel;
  if (model == 0) return;
  const StkGridState& g = c.stk;
  std::vector<std::int32_t>& map = c.turb.MapWALLTUR;
  // The base is 0 because this map is indexed directly by held position.
  AcTurbWallMap m{s.WALLTUR, map, 0};
  AcPatchRoughness w;
  if (model == 1) {
    stkForEachWallPatchHR(c, w, [&](auto&&...) { acTurbWallRoughSt(m, w); });
    s.HRMax = m.HRMax;
    s.IsRoughWall = m.IsRoughWall;
    return;
  }
  map.assign(static_cast<std::size_t>(g.mapcv.size()), 0);
  stkForEachWallPatchHR(c, w, [&](auto&&...) { acTurbWallCountSt(m); });
  buildRecords(s, m, [&](AcTurbWallMap& mm) {
    stkForEachWallPatchHR(c, w,
                          [&](const CvPos& q, std::int16_t flags, i32 bx, i32 by, i32 bz, i32 ip) {
                            acTurbWallFillSt(mm, w, g, q, flags, bx, by, bz, ip);
                          });
  });
  const bool cyl = !g.cartesian();
  for (TWallTur& r : s.WALLTUR) {
    CvPos q;
    stkIndexToIJK(g, r.ICV, q.ix, q.iy, q.iz);
    // On a cylindrical grid the Y width is an angle and X is the radius: 0.1 rad at radius 0.5 is
    // a width of 0.05. The corner formula needs lengths on all three axes.
    const float hy = g.g.dy(q.iy) * (cyl ? g.g.x(q.ix) : 1.0f);
    acTurbWallComplete(r, {g.g.dx(q.ix), hy, g.g.dz(q.iz)}, true);
  }
}

void acTurbWallViews(HcContext& c, AcTurbState& s) {
  AcTurb& t = c.turb;
  t.WALLTUR.resize(s.WALLTUR.size());
  s.WallDist.resize(s.WALLTUR.size());
  for (std::size_t i = 0; i < s.WALLTUR.size(); ++i) {
    // IsWallFun is copied, so a later change in a record reaches the core only when this function
    // runs again.
    t.WALLTUR[i] = s.WALLTUR[i].IsWallFun;
    s.WallDist[i] = s.WALLTUR[i].Dist;
  }
  // The unstructured build fills clMapWALLTUR and leaves MapWALLTUR empty, so it ends here with an
  // empty boundary view.
  if (s.WALLTUR.empty() || t.MapWALLTUR.empty()) {
    c.stkBC.wall = StkBCWallMap{};
    return;
  }
  // The view keeps a raw pointer to the map, so the views have to be made again whenever the map
  // is rebuilt.
  c.stkBC.wall = StkBCWallMap{t.MapWALLTUR.data(), s.WallDist};
}

void acTurbWallFree(HcContext& c, AcTurbState& s) {
  // Dropping the records leaves the roughness results as they are, which is why they are cleared
  // separately below.
  dropRecords(c, s);
  s.HRMax = 0;
  s.IsRoughWall = false;
}

// ---- every sweep -----------------------------------------------------------------------------

float acTurbWallSpeed(const TWallTur& r, const std::array<double, 3>& U,
                      const std::array<double, 3>& Uwall) {
  // The difference is formed in double and narrowed afterwards, which keeps small slip speeds
  // between two large velocities.
  const float D[3] = {static_cast<float>(U[0] - Uwall[0]), static_cast<float>(U[1] - Uwall[1]),
                      static_cast<float>(U[2] - Uwall[2])};
  const std::array<float, 3>& n = r.coVEL;
  if (r.WFlags & 1) {
    // Removes the part of D along the normal and returns the length of the rest. For D = (3, 4, 0)
    // and n = (0, 1, 0), dn is 4, the rest is (3, 0, 0) and the speed is 3.
    const float dn = D[0] * n[0] + D[1] * n[1] + D[2] * n[2];
    const float t[3] = {D[0] - dn * n[0], D[1] - dn * n[1], D[2] - dn * n[2]};
    return std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  }
  // Here n holds weights, not a normal. With weights (0.5, 0.5, 1) and D = (2, 2, 1) the speed is
  // sqrt(2 + 2 + 1) = 2.24.
  return std::sqrt(n[0] * D[0] * D[0] + n[1] * D[1] * D[1] + n[2] * D[2] * D[2]);
}

void uskTurbUpdateWallMap(HcContext& c, AcTurbState& s) {
  if (s.nWALLTUR == 0) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const std::int32_t iu[3] = {x.IUGX, x.IUGY, x.IUGZ};
  const cf::Array<double, 2>& F8 = c.fields.usF8;
  const UskBSValueKit bs = uskBSValueKit(c);
  for (TWallTur& r : s.WALLTUR) {
    const std::int32_t cell = r.ICV;
    std::array<double, 3> U{};
    const bool atFace = (r.WFlags & 1) && r.IFace > 0;
    for (std::size_t a = 0; a < 3; ++a) {
      // A velocity component without a variable in the case stays 0.
      if (iu[a] == 0) continue;
      U[a] = atFace ? uskValueOnBSFace(bs, r.IFace, cell, iu[a]) : F8(cell, iu[a]);
    }
    const std::array<double, 3> W =
        wallVelocity(c, r, U, [&](const TVariant& v) { return acGetVariantValue(c, v, cell); });
    r.VelCell = acTurbWallSpeed(r, U, W);
  }
}

void stkTurbUpdateWallMap(HcContext& c, AcTurbState& s) {
  if (s.nWALLTUR == 0) return;
  const StkGridState& g = c.stk;
  const StkArray4<double> F8 = c.fields.F8.view();
  for (TWallTur& r : s.WALLTUR) {
    CvPos q;
    stkIndexToIJK(g, r.ICV, q.ix, q.iy, q.iz);
    // The linear number gives back only the indices; the held position has to be added to complete
    // q.
    q.p = g.held(q.ix, q.iy, q.iz);
    std::array<double, 3> U{};
    stkCurVelocity8(g, F8, c.cas.PhiIdx, q, U[0], U[1], U[2]);
    const std::array<double, 3> W =
        wallVelocity(c, r, U, [&](const TVariant& v) { return acGetVariantValue(c, v, q); });
    r.VelCell = acTurbWallSpeed(r, U, W);
  }
}

void acTurbLimitREU(AcTurbState& s, std::int32_t IWallRec, float NuG) {
  TWallTur& r = s.WALLTUR[static_cast<std::size_t>(IWallRec - 1)];
  // The small addend keeps the divisor above zero when the viscosity is 0. For nu = 1e-5 and Dist
  // = 0.01 a cell at rest is raised to 0.001 · 1e-5 / 0.01 = 1e-6. IWallRec must be a valid
  // 1-based number.
  const float nu = NuG + 1e-20f;
  if (r.VelCell * r.Dist / nu < 0.001f) r.VelCell = 0.001f * nu / r.Dist;
}

// ---- the step report -------------------------------------------------------------------------

namespace {

// The table: its head, then per wall patch in table order its range from fill(patch, range)
// and its row.
template <class F>
void yplusTable(HcContext& c, F&& fill) {
  const AcCase& cas = c.cas;
  if (cas.Patches.size() == 0) return;
  yplusHead(c);
  std::int32_t n = 0;
  for (std::int32_t ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    // A patch with no faces on a process is inactive there: the row is every process's once
    // the patch is a wall patch on any of them.
    const bool here = acIsWallPatch(p);
    float wall = here ? 1.0f : 0.0f;
    // The flag is a float so that the same maximum reduction can tell whether any process sees a
    // wall patch.
    if (c.run.IsParallel) mpMAX_4(wall);
    if (wall == 0) continue;
    YplusRange r;
    // A process without the patch skips the filling but still calls yplusRow with the neutral
    // range, because the reductions there wait for it. n counts printed rows, not patches.
    if (here) fill(p, r);
    yplusRow(c, ++n, p, r);
  }
}

}  // namespace

void uskTurbYplusReport(HcContext& c, const AcTurbState& s) {
  const UskGrid& g = c.ugrid.grid;
  const std::int32_t k = s.vars.KTUR;
  const std::vector<std::int32_t>& map = c.turb.clMapWALLTUR;
  yplusTable(c, [&](const TPatch& p, YplusRange& r) {
    for (std::int32_t i = 0; i < p.NoFaces; ++i) {
      const std::int32_t h = p.fcLIst[static_cast<std::size_t>(i)];
      const std::int32_t f = std::abs(h);
      // A boundary face has one cell. For an inner face the sign of the listed number selects the
      // side: positive the POS cell, otherwise the NEG cell.
      const std::int32_t cell = p.Type == cf::kObjBS ? g.facebs(f).Cell
                                : h > 0              ? g.posCell(f)
                                                     : g.negCell(f);
      const TWallTur* w = recordAt(s, map, cell - g.IpCVF);
      // A face whose cell has no record counts with RetN and y+ 0: the range does not depend
      // on the order of the faces nor on how the patch is cut over the processes.
      if (w == nullptr) {
        r.retn(0.0f);
        r.yplus(0.0f);
        continue;
      }
      // Without a k variable RetN counts as 0, while y+ still comes from the record.
      r.retn(wallRetN(*w, k != 0 ? c.fields.usF8(cell, k) : 0.0, c.marr.u.NuG(cell, 1)));
      r.yplus(w->YPLUS);
    }
  });
}

void stkTurbYplusReport(HcContext& c, const AcTurbState& s) {
  const StkGridState& g = c.stk;
  const std::int32_t k = s.vars.KTUR;
  const std::vector<std::int32_t>& map = c.turb.MapWALLTUR;
  yplusTable(c, [&](const TPatch& p, YplusRange& r) {
    stkForEachPatchCV(g, p, [&](const CvPos& q, std::int16_t) {
      const TWallTur* w = g.mapcv.holds(q.ix, q.iy, q.iz) ? recordAt(s, map, q.p) : nullptr;
      // A CV that is not held or has no record is left out of the range, unlike an unstructured
      // face, which counts with 0.
      if (w == nullptr) return;
      const double kv = k != 0 ? c.fields.F8(q.ix, q.iy, q.iz, k) : 0.0;
      r.retn(wallRetN(*w, kv, c.marr.s.NuG(q.ix, q.iy, q.iz)));
      r.yplus(w->YPLUS);
    });
  });
}

// ---- the wall conditions of the fluid-structure walls ----------------------------------------

void acTurbStructWallUs(const AcTurbStructWallUsKit& k, const UskIterCur& w, std::int32_t cell,
                        bool isBoundary) {
  if (isBoundary) return;
  const float coef = acGetVariantValue(*k.c, k.cond->Coef, cell);
  const float value = acGetVariantValue(*k.c, k.cond->Value, cell);
  if (!fixedValue(coef)) return;
  // With gam = 2e-5, area 0.01 and distance 0.001 the coefficient is 2e-4.
  const float Sp = k.gam(cell) * w.WallArea / w.WallDist;
  uskAddCellSource(k.src, cell, false, double{Sp}, double{value}, 0.0, *k.term);
}

void acTurbStructWallSt(const AcTurbStructWallStKit& k, const CvPos& q, std::int16_t flags,
                        bool isBoundary) {
  if (isBoundary) return;
  const StkGridState& s = *k.bc->s;
  const cf::StkGrid& g = s.g;
  const float coef = acGetVariantValue(*k.c, k.cond->Coef, q);
  const float value = acGetVariantValue(*k.c, k.cond->Value, q);
  const bool fixed = fixedValue(coef);
  double* phi = k.bc->phi;
  // The CV's own value is read once, before the loop writes to neighbours.
  const double P = phi[q.p];
  const float gam = k.gam[q.p];
  const bool cyl = !s.cartesian();
  struct Side {
    std::int16_t bit;
    int axis, dir;  // dir +1 the high side
  };
  static constexpr Side kSides[6] = {{2, 0, 1},  {1, 0, -1}, {8, 1, 1},
                                     {4, 1, -1}, {32, 2, 1}, {16, 2, -1}};
  for (const Side& d : kSides) {
    if ((flags & d.bit) == 0) continue;
    const int a = d.axis;
    const bool high = d.dir > 0;
    const CvPos n{q.ix + (a == 0 ? d.dir : 0), q.iy + (a == 1 ? d.dir : 0),
                  q.iz + (a == 2 ? d.dir : 0), 0};
    // A neighbour this process does not hold has no place in phi, so the side is passed over.
    if (!s.mapcv.holds(n.ix, n.iy, n.iz)) continue;
    const Idx np = s.held(n.ix, n.iy, n.iz);
    if (!fixed) {
      // Equal values on both sides leave no difference across the wall, so no diffusion flux
      // arises there.
      phi[np] = P;
      continue;
    }
    const std::int32_t i = a == 0 ? q.ix : a == 1 ? q.iy : q.iz;
    const cf::Axis ax = axisOf(a);
    const float centre = stkCentres(s, ax)(i);
    // Face i is the low face of CV i and face i + 1 its high face; the subtraction below is turned
    // round by side so that the distance is positive.
    const float face = stkFaces(s, ax)(high ? i + 1 : i);
    const float dist = high ? face - centre : centre - face;
    const CvPos fa{high && a == 0 ? q.ix + 1 : q.ix, high && a == 1 ? q.iy + 1 : q.iy,
                   high && a == 2 ? q.iz + 1 : q.iz, 0};
    const float area = std::fabs(stkAreas(s, ax)(fa.ix, fa.iy, fa.iz));
    double Sp = double{area * gam / dist};
    // Along Y the distance above is an angle, and dividing by the radius turns it into a length.
    if (a == 1 && cyl) Sp /= double{g.x(q.ix)};
    stkBCApplyToSide(*k.bc, q, false, Sp, double{value}, 0.0);
    phi[np] = 0.0;
  }
}

void uskTurbStructWalls(HcContext& c, const AcTurbState& s, i32 iphi, const UskCellSourceKit& src,
                        double& term) {
  AcTurbStructWallUsKit k;
  k.c = &c;
  k.cond = wallCond(c, s, iphi);
  // Without a condition for the variable or an allocated diffusion coefficient there is nothing to
  // add, and the equation stays as it was.
  if (k.cond == nullptr || !c.uskWork.clGamG.allocated()) return;
  k.src = src;
  k.gam = uskView(std::as_const(c.uskWork.clGamG));
  k.term = &term;
  UskIterCur w;
  // The loop updates w for the face it is at, so the callback must read the area and distance from
  // this same w.
  uskForEachWallFace(c, w, [&](const UskWallPos& at, bool isBoundary) {
    acTurbStructWallUs(k, w, at.cell, isBoundary);
  });
}

void stkTurbStructWalls(HcContext& c, const AcTurbState& s, i32 iphi, const StkBCKit& bc) {
  AcTurbStructWallStKit k;
  k.c = &c;
  k.cond = wallCond(c, s, iphi);
  // The kit stores raw pointers to bc and the coefficient array, which is enough because it lives
  // only for this loop.
  if (k.cond == nullptr || bc.phi == nullptr || c.stkWork.GamG.empty()) return;
  k.bc = &bc;
  k.gam = c.stkWork.GamG.span().data();
  stkForEachWallFace(c, [&](const CvPos& q, std::int16_t flags, bool isBoundary) {
    acTurbStructWallSt(k, q, flags, isBoundary);
  });
}

}  // namespace hc
