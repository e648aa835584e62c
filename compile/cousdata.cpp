/*
 * Grows the octree of the grid stage, walks it for neighbours, and measures and searches the flat
 * grid made from its leaves. cousCreateCoarseCells has to run first, because it places base cell n
 * at pool number n; cousAddChildren then appends children, and arGetOneNeighb finds its way by the
 * Parent and cell links these two leave. Octree cells and flat cells carry the same packed medium
 * codes and fine indices, so one set of decoding and index routines serves both. The centre,
 * volume and area routines read points through node numbers, so the nodes must be numbered before
 * they are called.
 */
#include "compile/cousdata.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "casefile/uskgeom.h"
#include "compile/coPOLYHED.h"
#include "compile/cousRAY.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68;
constexpr int kMsgGridMemory = 127;
constexpr std::string_view kNoChildMemory = "USC: мало пямяти при создании дочерних ячеек";

// The child-position bit of axis a (0-2): 0 when a cell does not split along it.
int childbit(const CousBaseGrid& g, int a) {
  // Entry 2a belongs to the low face of axis a, where the step to the mirror child is positive, so
  // it also serves as the mask that cousAddChildren tests on k - 1.
  return g.ChildStep[static_cast<std::size_t>(2 * a)];
}

}  // namespace

// ---- medium codes ---------------------------------------------------------------------------

std::int16_t cousEncodeMedium(int F, int S, int P) {
  // F and S must stay within 0..31, or they carry into the next field, and P within 0..31, or the
  // sum leaves 16 bits: 31, 31, 31 gives 32767, the largest code. F = 3, S = 2, P = 1 gives 1024 +
  // 64 + 3 = 1091.
  return static_cast<std::int16_t>(P * 1024 + S * 32 + F);
}

void cousDecodeMedium(std::int16_t code, int& F, int& S, int& P) {
  // The reserved codes have to be caught before the division: -777 would otherwise split into S =
  // -24 and F = -9. An ordinary code divides back cleanly: 1091 gives P = 1, a rest of 67, then S
  // = 2 and F = 3.
  if (code == kPRPSNone || code == kPRPSBlockStart || code == kPRPSUndetermined ||
      code == kPRPSNothingFound || code == kPRPSOpen) {
    F = S = P = 0;
    return;
  }
  P = code / 1024;
  const int r = code % 1024;
  S = r / 32;
  F = r % 32;
}

void cousCompareMedia(std::int16_t a, std::int16_t b, int& interface, int& solidpair, int& porous) {
  int Fa = 0, Sa = 0, Pa = 0, Fb = 0, Sb = 0, Pb = 0;
  cousDecodeMedium(a, Fa, Sa, Pa);
  cousDecodeMedium(b, Fb, Sb, Pb);
  // This is a first answer from the flow materials alone; the porous case below may take it back.
  interface = (Fa == 0) != (Fb == 0) ? 1 : 0;
  porous = 0;
  if (Sa != 0 && Sb != 0 && Pa == 0 && Pb == 0) {
    solidpair = 1;
    return;
  }
  solidpair = 0;
  // One side has a porous model and the other is plain flow. A porous medium may have F = 0, so S
  // = 2, P = 1 against F = 1 first counts as a flow/non-flow interface; clearing that mark keeps
  // the two kinds exclusive.
  if ((Pa > 0 && Pb == 0 && Fb > 0) || (Pa == 0 && Pb > 0 && Fa > 0)) {
    porous = 1;
    interface = 0;
  }
}

std::string cousMediumText(std::int16_t code) {
  int F = 0, S = 0, P = 0;
  cousDecodeMedium(code, F, S, P);
  std::string t;
  if (F == 0 && S == 0)
    t = "[Block]";
  else if (F > 0 && S == 0 && P == 0)
    t = "[F=" + std::to_string(F) + "]";
  else if (F == 0 && S > 0 && P == 0)
    t = "[S=" + std::to_string(S) + "]";
  else
    t = "[F=" + std::to_string(F) + ",S=" + std::to_string(S) + ",P=" + std::to_string(P) + "]";
  // Pads short texts and cuts none, since the target is the larger of the two lengths. With
  // two-digit numbers the longest form, "[F=31,S=31,P=31]", fills the 16 characters exactly.
  t.resize(std::max<std::size_t>(t.size(), 16), ' ');
  return t;
}

void cousFirstFlowCell(const CousGrid& g, std::int32_t& c) {
  const auto flow = [&g](std::int32_t k) {
    int F = 0, S = 0, P = 0;
    cousDecodeMedium(g.cell(k).PRPS, F, S, P);
    return F > 0;
  };
  // A number outside 1..NoCells counts as no cell, so it is never used to index the grid. A valid
  // cell without flow is kept until the search has failed, because it remains the answer when the
  // grid has no flow at all.
  const bool located = c >= 1 && c <= g.NoCells;
  if (located && flow(c)) return;
  for (std::int32_t k = 1; k <= g.NoCells; ++k)
    if (flow(k)) {
      c = k;
      return;
    }
  // no flow cell: the reference stays a cell of the grid
  if (!located) c = 1;
}

// ---- tolerance tests ------------------------------------------------------------------------

bool cousInRangeTol(float a, float b, float x) {
  // For [0, 10] the margin is 0.001, so -0.0005 passes and -0.002 does not. With a = b the margin
  // is 0 and nothing passes, not even x = a.
  const float t = 1e-4f * std::fabs(b - a);
  return x > a - t && x < b + t;
}

bool cousAtOrAboveTol(float a, float b, float x) {
  // Uses the same margin as cousInRangeTol but includes the limit itself, so for a < b a
  // coordinate falls under one of the three tests: on [0, 10], 10.0005 is still in range and
  // 10.002 is above. With a = b, x = a satisfies both this test and cousAtOrBelowTol.
  return x >= b + 1e-4f * std::fabs(b - a);
}

bool cousAtOrBelowTol(float a, float b, float x) {
  return x <= a - 1e-4f * std::fabs(b - a);
}

int cousFractionKind(float f) {
  // The no-crossing test must come first, because such fractions would also pass the f >= 0.999
  // test and be taken for the second node.
  if (f > 2.0f) return 0;
  if (f <= 0.001f) return 1;
  if (f >= 0.999f) return 2;
  return 3;
}

bool cousRealsEqual(float a, float b) {
  // The relative test below fails for tiny values of opposite sign, such as 1e-17 and -1e-17, so
  // these are settled here. For larger values the tolerance scales: 100 and 100.001 are equal
  // (0.001 against about 0.002), 100 and 100.003 are not.
  if (std::fabs(a) < 1e-16f && std::fabs(b) < 1e-16f) return true;
  return std::fabs(a - b) <= 1e-5f * (std::fabs(a) + std::fabs(b));
}

bool cousIsZero(float x) {
  // An absolute limit, much wider than the one in cousRealsEqual: 1e-12 is zero here, yet
  // cousRealsEqual does not find it equal to 0.
  return std::fabs(x) <= 1e-10f;
}

bool cousNearLineTol(float x, const CousAxisLines& lines, std::int32_t h) {
  // An axis of N fine cells has N + 1 lines, which is the count passed on.
  return cousNearGridLine(x, lines, lines.N + 1, h);
}

// ---- the octree -----------------------------------------------------------------------------

int cousChildCount(const CousBaseGrid& g) {
  // Each split axis doubles the count. The result is 1 when no axis splits, and cousAddChildren
  // then returns 0 before using it.
  int n = 1;
  for (int a = 1; a <= 3; ++a)
    if (childbit(g, a) != 0) n *= 2;
  return n;
}

void cousCreateCoarseCells(CousOctree& t, CoDiag& d, const CousBaseGrid& g,
                           std::array<bool, 3> IsCycleBC, std::int16_t PRPS) {
  // Releasing first drops all old children and cut records, whose pool numbers would mean nothing
  // in the new pool. The cell limits in t are left as they are.
  cousFreeOctree(t);
  t.IsCycle = IsCycleBC;
  const auto fail = [&d] { coReportError(d, coMsg(d, kMsgNoMemory) + " Coarse Cells"); };
  if (g.NoBaseCells > t.MaxARCells) fail();
  try {
    t.ARCells.assign(static_cast<std::size_t>(g.NoBaseCells), ARCell{});
  } catch (const std::bad_alloc&) {
    fail();
  }
  t.NoBaseCells = static_cast<std::int32_t>(g.NoBaseCells);
  // Every base cell starts as a leaf; cousAddChildren keeps the count up to date from here on.
  t.NARCells = t.NoBaseCells;
  const std::int32_t N[3] = {g.NXb, g.NYb, g.NZb};
  // a boundary face only along an axis of more than one base cell that is not cyclic
  bool bnd[3];
  // An axis of one base cell gets no boundary bits, but a step across it still ends properly in
  // basestep: it returns 0, or the same base cell when the axis is cyclic.
  for (int a = 0; a < 3; ++a) bnd[a] = N[a] > 1 && !IsCycleBC[static_cast<std::size_t>(a)];
  for (std::int32_t iz = 1; iz <= g.NZb; ++iz)
    for (std::int32_t ix = 1; ix <= g.NXb; ++ix)
      for (std::int32_t iy = 1; iy <= g.NYb; ++iy) {
        // Y runs fastest, then X, then Z, and basestep undoes exactly this order. With NYb = 4,
        // the cell ix = 2, iy = 3, iz = 1 has number 3 + 4 = 7.
        const std::int32_t id =
            static_cast<std::int32_t>(iy + (ix - 1) * std::int64_t{g.NYb} + (iz - 1) * g.NXYb);
        ARCell& c = t.at(id);
        c.ID = id;
        const std::int32_t i[3] = {ix, iy, iz};
        std::int32_t first[3];
        for (int a = 0; a < 3; ++a) {
          // The span counts the steps beyond the first, so the base cells are span + 1 apart: with
          // a span of 3 they start at 1, 5, 9.
          first[a] = 1 + (i[a] - 1) * (cousLevelSpan(g, a, 0) + 1);
          if (!bnd[a]) continue;
          if (i[a] == 1) cousSetByteBit(c.BndFaces, 2 * a + 1);
          if (i[a] == N[a]) cousSetByteBit(c.BndFaces, 2 * a + 2);
        }
        // The fine indices are stored in 16 bits, so an axis can have no start index above 32767.
        c.IX = static_cast<std::int16_t>(first[0]);
        c.IY = static_cast<std::int16_t>(first[1]);
        c.IZ = static_cast<std::int16_t>(first[2]);
        c.PRPS = PRPS;
      }
}

void cousCheckMemory(CoDiag& d, double bytes, std::string_view what, const os::MemoryLimit& limit) {
  // A need equal to the limit passes. In the message both figures are rounded up to whole MB, so a
  // need slightly over the limit can show the same number as the limit.
  if (bytes <= limit.bytes) return;
  const auto mb = [](double b) {
    return std::to_string(static_cast<std::int64_t>(std::ceil(b / 1048576)));
  };
  const char* bound = limit.bound == os::MemoryBound::Cgroup         ? "cgroup"
                      : limit.bound == os::MemoryBound::AddressSpace ? "RLIMIT_AS"
                                                                     : "RAM";
  coReportError(d, coMsg(d, kMsgGridMemory) + " " + std::string(what) + ": " + mb(bytes) +
                       " MB > " + mb(limit.bytes) + " MB (" + bound + ")");
}

void cousCheckMemory(CoDiag& d, double bytes, std::string_view what) {
  // The limit is asked for anew at every call, so each check works with the current one.
  cousCheckMemory(d, bytes, what, os::memorylimit());
}

std::int32_t cousAddChildren(CousOctree& t, CoDiag& d, const CousBaseGrid& g, std::int32_t c) {
  // c has to be a leaf: its child link is overwritten below, which would cut off children it
  // already had. The level is copied here because the resize may move the pool.
  const int n = cousChildCount(g);
  const int Lev = t.at(c).Lev;
  // the step of the high children along each split axis: half the cell
  std::int32_t half[3] = {0, 0, 0};
  bool finest = true;
  for (int a = 0; a < 3; ++a) {
    if (childbit(g, a) == 0) continue;
    // A cell spanning 7 further steps covers 8, so its high children start 4 further on. At the
    // finest level the span is 0 and (0 + 1) / 2 gives 0, which leaves `finest` true when it holds
    // for all split axes.
    half[a] = (cousLevelSpan(g, a, Lev) + 1) / 2;
    if (half[a] > 0) finest = false;
  }
  if (finest) return 0;
  const std::size_t size = t.ARCells.size();
  if (static_cast<std::int64_t>(size) + n > t.MaxARCells) coReportError(d, kNoChildMemory);
  // the pool grows by doubling: the new one must fit beside what the process has
  if (size + static_cast<std::size_t>(n) > t.ARCells.capacity())
    cousCheckMemory(
        d, static_cast<double>(std::max(2 * t.ARCells.capacity(), size + 8)) * sizeof(ARCell),
        "Octree");
  try {
    t.ARCells.resize(size + static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    coReportError(d, kNoChildMemory);
  }
  const std::int32_t first = static_cast<std::int32_t>(size) + 1;
  // Taken only after the resize, which can move the records; a reference from before it would
  // dangle. No cell is added in the loop, so p and ch stay valid.
  ARCell& p = t.at(c);
  for (int k = 1; k <= n; ++k) {
    ARCell& ch = t.at(first + k - 1);
    // Position k minus 1 holds one bit per split axis. With bits 1, 2 and 4, child 6 has k - 1 = 5
    // and so lies high in X, low in Y and high in Z. Fields not set here, such as the cut record
    // and the sub-face marks, start at 0 and are not inherited.
    ch.ID = k;
    ch.Lev = static_cast<std::int16_t>(Lev + 1);
    ch.PRPS = p.PRPS;
    ch.ObjVOL = p.ObjVOL;
    ch.Parent = c;
    std::int32_t at[3];
    for (int a = 0; a < 3; ++a) {
      const int bit = childbit(g, a);
      const bool high = bit != 0 && ((k - 1) & bit) != 0;
      at[a] = cousFineIndex(p, a) + (high ? half[a] : 0);
      // the parent's boundary faces along this axis that the child lies on
      for (const int f : {2 * a + 1, 2 * a + 2})
        if ((p.BndFaces & 1u << f) != 0 && (bit == 0 || high == cousIsHighFace(f)))
          cousSetByteBit(ch.BndFaces, f);
    }
    ch.IX = static_cast<std::int16_t>(at[0]);
    ch.IY = static_cast<std::int16_t>(at[1]);
    ch.IZ = static_cast<std::int16_t>(at[2]);
  }
  // The children lie contiguously, so this first number and the count are enough for cousChild to
  // reach each of them.
  p.cell = first;
  p.NoChild = static_cast<std::uint8_t>(n);
  // The split leaf stops being one and n new leaves take its place, so eight children add seven.
  t.NARCells += n - 1;
  return first;
}

namespace {

// The base cell across face f of base cell `id`: its row wraps on a cyclic axis; 0 when the
// step leaves the base grid.
std::int32_t basestep(const CousOctree& t, const CousBaseGrid& g, std::int32_t id, int f) {
  // Inverts the numbering of cousCreateCoarseCells. With 3 cells in X and 4 in Y, cell 7 has k =
  // 6, so ix = 1, iy = 2; a step through E gives 1 + 2 + 2 * 4 = 11. One more step leaves the row
  // and, on a cyclic axis, wraps to cell 3.
  const std::int64_t k = id - 1;
  std::int64_t i[3] = {(k % g.NXYb) / g.NYb, k % g.NYb, k / g.NXYb};  // 0-based ix, iy, iz
  const std::int64_t N[3] = {g.NXb, g.NYb, g.NZb};
  const int a = cousFaceAxis(f);
  i[a] += cousIsHighFace(f) ? 1 : -1;
  if (i[a] < 0 || i[a] >= N[a]) {
    if (!t.IsCycle[static_cast<std::size_t>(a)]) return 0;
    i[a] = i[a] < 0 ? N[a] - 1 : 0;
  }
  return static_cast<std::int32_t>(1 + i[1] + i[0] * g.NYb + i[2] * g.NXYb);
}

// Descends from n while it is split, always to child `pos`.
std::int32_t descend(const CousOctree& t, std::int32_t n, int pos) {
  while (t.at(n).NoChild != 0) n = cousChild(t.at(n), pos);
  return n;
}

}  // namespace

std::int32_t arGetOneNeighb(const CousOctree& t, const CousBaseGrid& g, std::int32_t c, int f) {
  const ARCell& C = t.at(c);
  // Children inherit these bits for the faces they share with the parent, so an outer face is
  // answered at any level without climbing to the base grid.
  if ((C.BndFaces & 1u << f) != 0) return 0;
  const std::size_t fi = static_cast<std::size_t>(f - 1);
  const bool leaf = C.NoChild == 0;
  if (C.Parent == 0) {
    const std::int32_t n = basestep(t, g, C.ID, f);
    if (n == 0 || !leaf) return n;
    // The step turns the first child on this cell's face f into its mirror, the one that touches
    // the shared face from the other side. Through E of a cell split along all axes that is child
    // 1.
    return descend(t, n, g.FaceFirstChild[fi] + g.ChildStep[fi]);
  }
  const int s = g.ChildNeighbour[fi][static_cast<std::size_t>(C.ID - 1)];
  if (s != kNoNeighbour) {
    const std::int32_t n = cousChild(t.at(C.Parent), s);
    // Inside the sibling, the child at this cell's own position touches the shared face: child 1
    // looking through E gets sibling 2 and, if that is split, its child 1 on the W side.
    return leaf ? descend(t, n, C.ID) : n;
  }
  // The face lies on the parent's own face, so the search climbs. The parent is split, so the
  // answer is not descended: it is a cell of the parent's level or a coarser leaf.
  std::int32_t p = arGetOneNeighb(t, g, C.Parent, f);
  if (p == 0) return 0;
  const int mirror = C.ID + g.ChildStep[fi];
  // Only a cell of the parent's level can be split here, so the mirror child has the level of c.
  // Through E, child 2 gets position 1. A coarser leaf is kept as the neighbour.
  if (t.at(p).NoChild != 0) p = cousChild(t.at(p), mirror);
  return leaf ? descend(t, p, mirror) : p;
}

int cousFaceQuarter(const ARCell& finer, const ARCell& coarser, int f) {
  const int axis = cousFaceAxis(f);
  const int a = cousTransAxis1(axis), b = cousTransAxis2(axis);
  // Comparing start indices tells the halves apart only for cells one level apart. On an X face, a
  // coarser cell at Y = 1, Z = 1 and a finer one at Y = 5, Z = 1 give ka = 2, kb = 1 and thus
  // quarter 2.
  const int ka = cousFineIndex(finer, a) == cousFineIndex(coarser, a) ? 1 : 2;
  const int kb = cousFineIndex(finer, b) == cousFineIndex(coarser, b) ? 1 : 2;
  return ka + 2 * (kb - 1);
}

void cousFreeOctree(CousOctree& t) {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity, on
  // which the growth check of cousAddChildren depends.
  std::vector<CutInfo>().swap(t.CutInfos);
  std::vector<ARCell>().swap(t.ARCells);
  t.NoBaseCells = 0;
  t.NARCells = 0;
}

// ---- the flat grid --------------------------------------------------------------------------

int cousListLength(const std::int64_t* list, int n) {
  // Anything after the first 0 is ignored, so {5, 9, 0, 4} has length 2; negative entries count
  // like positive ones.
  int k = 0;
  while (k < n && list[k] != 0) ++k;
  return k;
}

// ---- locating coordinates and points --------------------------------------------------------

std::int32_t cousAxisCellIndex(const CousAxisLines& lines, float x, bool start) {
  if (lines.N == 1) return 1;
  return coFaceCellIndex(x, start, lines, lines.N + 1, 1, lines.N);
}

void cousCoordToIndex(const CousBaseGrid& g, int a, float x_lo, float x_hi, std::int32_t& i_lo,
                      std::int32_t& i_hi) {
  // Taking the low end as a start and the high end as an end keeps cells that are merely touched
  // out of the range: from the high face of cell 3 to that of cell 5 gives 4..5. An interval of
  // zero length on an inner face h gives i_lo = h + 1 above i_hi = h, an empty range.
  const CousAxisLines lines = cousFineLines(g, a);
  i_lo = cousAxisCellIndex(lines, x_lo, true);
  i_hi = cousAxisCellIndex(lines, x_hi, false);
}

std::int32_t cousCellAtPoint(const CousGrid& g, const CousBaseGrid& b, float x, float y, float z) {
  const CousAxisLines lines[3] = {cousFineLines(b, 0), cousFineLines(b, 1), cousFineLines(b, 2)};
  float p[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    const CousAxisLines& l = lines[a];
    if (p[a] <= l.F(1))
      p[a] = l.F(1) + 0.2f * l.D(1);
    else if (p[a] >= l.L(l.N))
      p[a] = l.L(l.N) - 0.2f * l.D(l.N);
  }
  // A linear search over all cells, so its cost grows with the grid. A point on a shared face fits
  // several boxes and goes to the lowest-numbered cell. The box is that of the whole Cartesian
  // cell, even for a cut cell.
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const UNCell& u = g.cell(c);
    bool inside = true;
    for (int a = 0; a < 3 && inside; ++a) {
      const std::int32_t i = cousFineIndex(u, a);
      inside = lines[a].F(i) <= p[a] && p[a] <= lines[a].L(i + cousLevelSpan(b, a, u.LEV));
    }
    if (inside) return c;
  }
  return 0;
}

bool cousCellInBox(const CousGrid& g, const CousBaseGrid& b, std::int32_t c,
                   const std::array<std::int32_t, 3>& lo, const std::array<std::int32_t, 3>& hi) {
  const UNCell& u = g.cell(c);
  for (int a = 0; a < 3; ++a) {
    const std::size_t k = static_cast<std::size_t>(a);
    const std::int32_t first = cousFineIndex(u, a), last = first + cousLevelSpan(b, a, u.LEV);
    // Two closed ranges miss each other only if one ends before the other starts: a cell covering
    // 5..8 meets a box 8..10 but not 9..10.
    if (last < lo[k] || first > hi[k]) return false;
  }
  return true;
}

// ---- cells and faces ------------------------------------------------------------------------

namespace {

// The points of the leading nodes of the list (at most n), three reals each; their count.
int nodepoints(const CousGrid& g, const std::int64_t* list, int n, float* points) {
  // The list must already hold node numbers, not the lattice keys used while the grid is built,
  // and `points` needs room for 3 n values.
  const int m = cousListLength(list, n);
  for (int k = 0; k < m; ++k) {
    const ft::Vec3& p = g.node(cousNodeOf(list[k]));
    std::copy(p.begin(), p.end(), points + 3 * k);
  }
  return m;
}

void mean(const float* points, int n, ft::Vec3& c) {
  c = {0, 0, 0};
  // An empty list leaves the centre at the origin.
  if (n == 0) return;
  ft::centroid(points, n, c.data());
}

}  // namespace

float cousCellCentre(const CousGrid& g, std::int32_t c, ft::Vec3& centre) {
  float p[3 * kCellNodes];
  // nodepoints runs as an argument, so p is filled before mean reads it.
  mean(p, nodepoints(g, g.cell(c).Nodes.data(), kCellNodes, p), centre);
  return centre[2];
}

float cousCellVolume(const CousGrid& g, std::int32_t c, bool cyl) {
  const UNCell& u = g.cell(c);
  float p[3 * kCellNodes];
  const int n = nodepoints(g, u.Nodes.data(), kCellNodes, p);
  // The enum value is passed on as a plain number, so the order of CoCellKind has to match the
  // kinds the volume routines expect.
  const int kind = static_cast<int>(u.CellKind);
  return cyl ? cf::uskCylCellVolume(kind, n, u.CutCode, p)
             : cf::uskCellVolumeByType(kind, n, u.CutCode, p);
}

void cousBoxVolume(const CousGrid& g, const CousBaseGrid& b, const std::array<std::int32_t, 3>& lo,
                   const std::array<std::int32_t, 3>& hi, bool cyl, float& volume,
                   std::int32_t& count) {
  volume = 0;
  count = 0;
  for (std::int32_t c = 1; c <= g.NoCells; ++c)
    if (cousCellInBox(g, b, c, lo, hi)) {
      // A cell that only partly overlaps the box adds its whole volume; nothing is clipped.
      volume += cousCellVolume(g, c, cyl);
      ++count;
    }
}

void cousObjectVolume(const CousGrid& g, std::int32_t object, bool cyl, float& volume,
                      std::int32_t& count) {
  volume = 0;
  count = 0;
  for (std::int32_t c = 1; c <= g.NoCells; ++c)
    if (g.cell(c).ObjVOL == object) {
      volume += cousCellVolume(g, c, cyl);
      ++count;
    }
}

float cousFaceCentre(const CousGrid& g, std::int32_t f, bool cyl, ft::Vec3& centre,
                     ft::Vec3& normal) {
  float p[3 * kFaceNodes];
  const int n = nodepoints(g, g.face(f).FaceNodes.data(), kFaceNodes, p);
  mean(p, n, centre);
  // The normal follows the order of the vertices, so cousReverseFaceNodes turns it round.
  return cyl ? cf::uskCylFaceNormalArea(p, n, normal.data()) : ft::areapolygon(p, n, normal.data());
}

float cousFaceArea(const CousGrid& g, std::int32_t f, bool cyl) {
  ft::Vec3 centre, normal;
  return cousFaceCentre(g, f, cyl, centre, normal);
}

void cousBoxFaceArea(const CousGrid& g, const CousBaseGrid& b,
                     const std::array<std::int32_t, 3>& lo, const std::array<std::int32_t, 3>& hi,
                     int s, bool cyl, float& area, std::int32_t& count) {
  area = 0;
  count = 0;
  const int axis = std::abs(s);
  // Side 0 or an axis beyond 3 gives area 0 and count 0, and must not reach the table below.
  if (axis < 1 || axis > 3) return;
  // The inner-face bits do not rise in axis order (Y has the lowest), so they are looked up
  // instead of shifted.
  static constexpr std::uint16_t kInner[3] = {kFaceInnerX, kFaceInnerY, kFaceInnerZ};
  const std::uint16_t inner = kInner[axis - 1];
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    if ((u.FaceFlags & inner) == 0) continue;
    const std::int32_t c = s < 0 ? u.Cell1 : u.Cell2;
    if (c <= 0) continue;
    // along the axis the cell spans the box's first index; across it, it meets the box
    std::array<std::int32_t, 3> l = lo, h = hi;
    // With lo = 4 and hi = 9 along the axis, a cell covering 3..4 counts and one covering 5..6
    // does not, so the sum covers one layer of faces and not every layer in the box.
    h[static_cast<std::size_t>(axis - 1)] = l[static_cast<std::size_t>(axis - 1)];
    if (!cousCellInBox(g, b, c, l, h)) continue;
    area += cousFaceArea(g, f, cyl);
    ++count;
  }
}

void cousObjectFaceArea(const CousGrid& g, std::int32_t object, int bit, bool cyl, float& area,
                        std::int32_t& count) {
  area = 0;
  count = 0;
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    // Cyclic faces carry negative marks here, so passing such a mark, -997 for example, sums those
    // faces.
    if (u.ObjFace != object) continue;
    // -1 has to be tested before the shift, since shifting by a negative count is undefined. Bit
    // 12 selects the wall faces (0x1000).
    if (bit != -1 && (u.FaceFlags & 1u << bit) == 0) continue;
    area += cousFaceArea(g, f, cyl);
    ++count;
  }
}

void cousReverseFaceNodes(CousGrid& g, std::int32_t f) {
  UNFace& u = g.face(f);
  if (u.Cell1 <= 0) return;
  // Only the used entries are reversed. Turning all the slots would bring the closing zeros to the
  // front, and the list would then read as empty.
  coReverseList(u.FaceNodes.data(), cousListLength(u.FaceNodes.data(), kFaceNodes));
}

std::string_view cousCellKindText(CoCellKind kind) {
  // Each text is padded to the same width for column output and is a literal, so the returned view
  // stays valid.
  switch (kind) {
    case CoCellKind::NotUsed:
      return "notUsed   ";
    case CoCellKind::Tetra:
      return "Tetra     ";
    case CoCellKind::Hexa:
      return "HexaHedron";
    case CoCellKind::Wedge:
      return "Wedge     ";
    case CoCellKind::Pyramid:
      return "Pyramid   ";
    case CoCellKind::Polyhedron:
      return "PolyHedron";
    default:
      return "?UNKNOW?  ";
  }
}

// ---- objects --------------------------------------------------------------------------------

int cousAddObject(CoObjects& o, CoDiag& d, std::string_view name, int kind, int patch, bool wall) {
  CoObject ob;
  // The name is settled before the object joins the table, so it is worked out against the earlier
  // objects only.
  ob.Name = coNewObjectName(o, d, name);
  ob.IsStruct = 0;
  ob.IsActive = 1;
  ob.Kind = kind;
  ob.ixF = patch;
  ob.IsWall = wall;
  ob.IsMapCV = false;
  ob.IsVolume = false;
  // The object is moved into the table, so ob must not be read afterwards; the returned number is
  // the way to reach it.
  return coPushObject(o, std::move(ob), d.tools.os);
}

}  // namespace co
