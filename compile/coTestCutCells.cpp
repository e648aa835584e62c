/*
 * Grades the geometry of the finished grid with five tests in four passes over its cells or faces.
 * The geometric tests turn each measured ratio or angle into a class number through
 * coFractionClass, coWallAngleClass or coFaceAngleClass, collect it in a CoTestClasses and print
 * the result through report. Wall distance and wall angle share a pass because both come from the
 * same vector between face centre and cell centre. The isolated-cell test works differently: it
 * counts faces per cell in memory of its own and sets no bit. The passes pass nothing to each
 * other, and FlagCells gathers the marks of the different tests.
 */
#include "compile/coTestCutCells.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>

#include "ftools/atVector.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68, kMsgStage = 166;
constexpr std::int16_t kStructLow = 32, kStructHigh = 1024;  // media that are not flow

using Labels = std::array<const char*, 4>;
// The index is the class number. The texts of all three tables are padded to ten characters so
// that the counts line up in the listing.
constexpr Labels kFractionLabels = {"> 0.5     ", "0.5 - 0.1 ", "0.1 - 0.01", "< 0.01    "};
constexpr Labels kWallAngleLabels = {"< 10 град ", "10-30 град", "30-50 град", "> 50 град "};
constexpr Labels kFaceAngleLabels = {"27-40 град", "40-50 град", "50-60 град", "> 60 град "};

// The class lines of a test (listing only), then its warning for class 4 (listing and
// console).
void report(CoDiag& d, std::string_view title, std::string_view item, const Labels& labels,
            const CoTestClasses& k, std::string_view warning) {
  coPrintLine(d, title);
  // A class without cells gets no line, since its cell number is still 0 and its extreme still the
  // start value.
  for (std::size_t i = 0; i < 4; ++i)
    if (k.count[i] != 0)
      coPrintLine(d, coJoin({item, labels[i], ", No. Cells=", std::to_string(k.count[i]),
                             ", Cell ID=", std::to_string(k.cell[i])}));
  if (k.count[3] != 0)
    coPrintLine(d, coJoin({warning, ", No. Cells=", std::to_string(k.count[3])}), true);
}

// Cells are numbered from 1, the flags from 0. A number outside the flags makes at() throw instead
// of writing elsewhere.
std::uint16_t& flag(CousGrid& g, std::int32_t c) {
  return g.FlagCells.at(static_cast<std::size_t>(c - 1));
}

// Test 1: the volume of each cell outside the boundary layers against a whole cell.
void testvolume(CoDiag& d, bool cyl, const CousBaseGrid& b, CousGrid& g) {
  CoTestClasses k;
  // The start lies above any real fraction, so the first cell of a class always replaces it.
  k.reset(1e20f);
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const UNCell& u = g.cell(c);
    if (u.CBLLayer != 0) continue;
    // The widths are those of the cell's own level, so a refined cell is not small merely for
    // being refined. Widths 0.2, 0.1 and 0.1 give V0 = 0.002; a cut cell of volume 0.0001 then has
    // the fraction 0.05, which is class 2.
    float V0 = b.adx(u.IX, u.LEV) * b.ady(u.IY, u.LEV) * b.adz(u.IZ, u.LEV);
    // On a cylindrical grid the Y width becomes a length only when multiplied by the radius.
    if (cyl) V0 = V0 * b.axp(u.IX, u.LEV);
    const float v = cousCellVolume(g, c, cyl) / V0;
    const int i = coFractionClass(v);
    k.take(i, v, c, true);
    // Classes 2 and 3 both mark the cell, while the warning printed below counts class 3 alone.
    if (i >= 2) flag(g, c) |= kFlagSmallVolume;
  }
  report(d, "=========== Test Volume of CELLS ===============", " >Frac of Volume Cell = ",
         kFractionLabels, k, " !WARNING: Frac of Volume Cell < 0.01 ");
}

// The cell of wall face u whose centre is measured: the larger cell of a boundary face,
// otherwise Cell2 unless Cell1 is the flow side.
std::int32_t wallcell(const CousGrid& g, const UNFace& u) {
  // Where one of the two numbers is 0, the larger one is the existing cell.
  if ((u.FaceFlags & kFaceBoundary) || u.Cell1 == 0) return std::max(u.Cell1, u.Cell2);
  const std::int16_t m = g.cell(u.Cell1).PRPS;
  // Medium 100 in Cell1 selects Cell2, medium 5 selects Cell1; the medium of Cell2 is not
  // consulted.
  return m >= kStructLow && m <= kStructHigh ? u.Cell2 : u.Cell1;
}

// Tests 2 and 3 in one pass over the wall faces.
void testwalls(CoDiag& d, bool cyl, const CousBaseGrid& b, CousGrid& g) {
  CoTestClasses dist, angle;
  // The distance test looks for the smallest value and the angle test for the largest, so they
  // start from opposite ends.
  dist.reset(1e20f);
  angle.reset(-1e20f);
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if (!(u.FaceFlags & kFaceWall)) continue;
    const std::int32_t c = wallcell(g, u);
    if (c < 1 || c > g.NoCells) continue;
    ft::Vec3 C{}, F{}, n{};
    cousCellCentre(g, c, C);
    cousFaceCentre(g, f, cyl, F, n);
    const ft::Vec3 dv = {C[0] - F[0], C[1] - F[1], C[2] - F[2]};
    const float dn = std::fabs(ft::dotproduct(dv.data(), n.data()));
    // This is a cosine only for a normal of length 1. When the cell centre coincides with the face
    // centre it is 0/0, and the NaN runs through coAngleDeg to class -1; the distance part has by
    // then counted the cell with w = 0.
    const float cosa = dn / ft::vecmod(dv.data());
    // Rounding can lift the cosine slightly above 1, where acos has no value. The cut at 0.9999
    // corresponds to about 0.8 degrees, which is class 0 in any case.
    const float a = cosa > 0.9999f ? 0.0f : coAngleDeg(cosa);
    const UNCell& cell = g.cell(c);
    ft::Vec3 h = {b.adx(cell.IX, cell.LEV) / 2, b.ady(cell.IY, cell.LEV) / 2,
                  b.adz(cell.IZ, cell.LEV) / 2};
    if (cyl) h[1] = h[1] * b.axp(cell.IX, cell.LEV);
    const float w = dn / std::fabs(ft::dotproduct(h.data(), n.data()));
    const int i = coFractionClass(w);
    dist.take(i, w, c, true);
    if (i >= 2) flag(g, c) |= kFlagWallDistance;
    const int j = coWallAngleClass(a);
    if (j < 0) continue;  // no angle (a centre on its wall face)
    angle.take(j, a, c, false);
    // Unlike the distance bit, this one is set for the worst class only.
    if (j == 3) flag(g, c) |= kFlagWallAngle;
  }
  report(d, "=========== Test Wall Distance ===============", " >Frac of Wall Distance = ",
         kFractionLabels, dist, " !WARNING: Wall Distance < 0.01 ");
  report(d, "=========== Test Angle Distance ===============", " >Wall Angle Distance = ",
         kWallAngleLabels, angle, " !WARNING: Angle Distance > 50 град ");
}

// Test 4: the centre line of the two cells of each inner face against the face's normal.
void testfaces(CoDiag& d, bool cyl, CousGrid& g) {
  CoTestClasses k;
  k.reset(-1e20f);
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if ((u.FaceFlags & kFaceBoundary) || u.Cell1 == 0 || u.Cell2 == 0) continue;
    ft::Vec3 C1{}, C2{}, F{}, n{};
    cousCellCentre(g, u.Cell1, C1);
    cousCellCentre(g, u.Cell2, C2);
    cousFaceCentre(g, f, cyl, F, n);
    const ft::Vec3 dv = {C2[0] - C1[0], C2[1] - C1[1], C2[2] - C1[2]};
    // The absolute value makes the result independent of which way the normal points. Centres
    // offset by (1, 1, 0) across a face with normal (1, 0, 0) give 1/1.4142 = 0.7071, hence 45
    // degrees: class 1, counted but not marked.
    const float cosa = std::fabs(ft::dotproduct(dv.data(), n.data())) / ft::vecmod(dv.data());
    // Nothing is lost by skipping: a cosine rounded above 1 means an angle near 0, which has no
    // class here, and coinciding centres have no direction.
    if (!(cosa <= 1.0f)) continue;  // above 1 or not a number
    const float a = coAngleDeg(cosa);
    const int i = coFaceAngleClass(a);
    if (i < 0) continue;
    k.take(i, a, u.Cell1, false);
    if (i >= 2) {
      // The two sides get different bits, so a cell that is Cell2 of one bad face and Cell1 of
      // another carries both.
      flag(g, u.Cell2) |= kFlagFaceAngleHigh;
      flag(g, u.Cell1) |= kFlagFaceAngleLow;
    }
  }
  report(d, "=========== Test Angle XYZ faces ===============", " >Angle XYZ faces = ",
         kFaceAngleLabels, k, " !WARNING: Angle XYZ faces > 60 град ");
}

// Test 5: cells with at most one inner face.
void testisolated(CoDiag& d, const CousGrid& g, const CoCounterAlloc& alloc) {
  coPrintLine(d, "=========== Test Isolated cells ===============");
  std::vector<std::uint8_t> NoFXYZofCells;
  try {
    // The allocator must leave one zeroed counter per cell, as the loop that looks for isolated
    // cells indexes them without a check.
    alloc(NoFXYZofCells, static_cast<std::size_t>(g.NoCells));
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " NoFXYZofCells", CoSeverity::Warning);
    return;
  }
  // counts up to 255: a cell with more faces than that is not isolated either
  const auto add = [&NoFXYZofCells](std::int32_t c) {
    // Number 0 means there is no cell on that side.
    if (c == 0) return;
    std::uint8_t& n = NoFXYZofCells.at(static_cast<std::size_t>(c - 1));
    if (n < 255) ++n;
  };
  for (const UNFace& u : g.UNFaces) {
    if (u.FaceFlags & kFaceBoundary) continue;
    add(u.Cell1);
    add(u.Cell2);
  }
  std::int32_t count = 0, last = 0;
  for (std::int32_t c = 1; c <= g.NoCells; ++c)
    if (NoFXYZofCells[static_cast<std::size_t>(c - 1)] <= 1) {
      ++count;
      last = c;
    }
  if (count == 0) return;
  coPrintLine(d, coJoin({" >Isolated cells are found ! No. Cells=", std::to_string(count),
                         ", Cell ID=", std::to_string(last)}));
  coPrintLine(
      d, coJoin({" !WARNING: Isolated cells are found ! No. Cells=", std::to_string(count)}), true);
}

}  // namespace

void CoTestClasses::reset(float start) {
  count.fill(0);
  extreme.fill(start);
  cell.fill(0);
}

void CoTestClasses::take(int k, float value, std::int32_t c, bool smallest) {
  const auto i = static_cast<std::size_t>(k);
  ++count[i];
  // The comparison is strict, so among equal values the first cell met is kept.
  if (smallest ? value < extreme[i] : value > extreme[i]) {
    extreme[i] = value;
    cell[i] = c;
  }
}

// A bound belongs to the better class: 0.1 is class 1. A NaN fails each comparison and ends in
// class 3.
int coFractionClass(float v) {
  if (v >= 0.5f) return 0;
  if (v >= 0.1f) return 1;
  if (v >= 0.01f) return 2;
  return 3;
}

// Only the bound 10 belongs to the lower class; 30 gives class 2 and 50 gives class 3.
int coWallAngleClass(float a) {
  if (a <= 10) return 0;
  if (a < 30) return 1;
  if (a < 50) return 2;
  if (a >= 50) return 3;
  return -1;  // not a number
}

int coFaceAngleClass(float a) {
  // The negated form also catches NaN, for which a plain a < 27 would be false.
  if (!(a >= 27)) return -1;
  if (a < 40) return 0;
  if (a < 50) return 1;
  if (a < 60) return 2;
  return 3;
}

float coAngleDeg(float c) {
  // The divisor is slightly above pi, so results come out a trace low: the cosine 0.5 gives about
  // 59.9999, which coFaceAngleClass puts in class 2, not 3.
  return std::acos(c) * 180.0f / 3.1416f;
}

void coAllocCounters(std::vector<std::uint8_t>& v, std::size_t n) {
  v.assign(n, 0);
}

void coTestCutCells(CoDiag& d, bool cyl, const CousBaseGrid& b, CousGrid& g,
                    const CoCounterAlloc& alloc) {
  const std::string stage = coMsg(d, kMsgStage);
  coReportStage(d, stage, CoStageLine::Start);
  testvolume(d, cyl, b, g);
  testwalls(d, cyl, b, g);
  testfaces(d, cyl, g);
  testisolated(d, g, alloc);
  coReportStage(d, stage, CoStageLine::End);
}

}  // namespace co
