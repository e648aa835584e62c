#include "ftools/atCutHex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <ostream>
#include <vector>

#include "ftools/atVector.h"

// Counting replacement of the global allocation functions for this test binary: the per-cell
// routines are checked to allocate nothing. Counting is on only inside a NoAllocScope.
namespace {
thread_local bool g_counting = false;
thread_local long g_allocs = 0;
}  // namespace

// Every plain and nothrow form is replaced, so that no allocation of one kind is released by
// a function of another (AddressSanitizer checks the pairing). Kept out of line so the
// compiler does not pair the inlined malloc() and free() with new and delete expressions.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (g_counting) ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocs;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  operator delete(p);
}

namespace {

struct NoAllocScope {
  NoAllocScope() {
    g_allocs = 0;
    g_counting = true;
  }
  ~NoAllocScope() { g_counting = false; }
  long count() const { return g_allocs; }
};

using ft::CutCode;
using ft::CutFaces;

CutCode makecode(std::initializer_list<int> pts) {
  CutCode c{0, 0};
  int k = 1;
  for (int p : pts) ft::cutcodeset(c, k++, p);
  return c;
}

// Coordinates of the 20 points of the box [0,sx] x [0,sy] x [0,sz], edge points at the
// parameter t along their edge (from the first corner named in the edge list).
std::array<float, 3> boxpoint(int k, float sx, float sy, float sz, float t = 0.5f) {
  static constexpr int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static constexpr int edge[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                      {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  const float s[3] = {sx, sy, sz};
  std::array<float, 3> r{};
  if (k <= 8) {
    for (int d = 0; d < 3; ++d) r[d] = corner[k - 1][d] * s[d];
  } else {
    const int a = edge[k - 9][0] - 1, b = edge[k - 9][1] - 1;
    for (int d = 0; d < 3; ++d) r[d] = ((1 - t) * corner[a][d] + t * corner[b][d]) * s[d];
  }
  return r;
}

std::vector<float> vertices(std::initializer_list<int> pts, float sx = 1, float sy = 1,
                            float sz = 1, float t = 0.5f) {
  std::vector<float> v;
  for (int p : pts) {
    auto q = boxpoint(p, sx, sy, sz, t);
    v.insert(v.end(), q.begin(), q.end());
  }
  return v;
}

// ------------------------------------------------------------------ code fields

TEST(AtCutHex, EveryFieldTakesEveryValueAndLeavesTheOthers) {
  auto background = [](int j) { return (7 * j + 3) % 32; };
  for (int k = 1; k <= 12; ++k)
    for (int v = 0; v <= 31; ++v) {
      CutCode c{0, 0};
      for (int j = 1; j <= 12; ++j) ft::cutcodeset(c, j, background(j));
      ft::cutcodeset(c, k, v);
      for (int j = 1; j <= 12; ++j)
        ASSERT_EQ(ft::cutcodeget(c, j), j == k ? v : background(j)) << k << " " << v;
      ASSERT_EQ(c[0] >> 30, 0);
      ASSERT_EQ(c[1] >> 30, 0);
    }
}

TEST(AtCutHex, FieldLayout) {
  CutCode c{0, 0};
  ft::cutcodeset(c, 7, 1);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 1);  // field 7 begins at bit 0 of the second word
  ft::cutcodeset(c, 2, 3);
  EXPECT_EQ(c[0], 3 << 5);
  ft::cutcodeset(c, 12, 20);
  EXPECT_EQ(c[1], 1 | (20 << 25));
  for (int k = 1; k <= 12; ++k) ft::cutcodeset(c, k, 31);
  EXPECT_EQ(c[0], 0x3FFFFFFF);
  EXPECT_EQ(c[1], 0x3FFFFFFF);
  // Only the low five bits of the value are stored.
  ft::cutcodeset(c, 4, 32 + 5);
  EXPECT_EQ(ft::cutcodeget(c, 4), 5);
  EXPECT_EQ(ft::cutcodeget(c, 3), 31);
  EXPECT_EQ(ft::cutcodeget(c, 5), 31);
  // A field number outside 1-12 reads 0 and stores nothing.
  const CutCode before = c;
  ft::cutcodeset(c, 0, 1);
  ft::cutcodeset(c, 13, 1);
  ft::cutcodeset(c, -4, 1);
  EXPECT_EQ(c, before);
  EXPECT_EQ(ft::cutcodeget(c, 0), 0);
  EXPECT_EQ(ft::cutcodeget(c, 13), 0);
}

// ------------------------------------------------------------------ faces

using Row = std::array<int, 7>;

TEST(AtCutHex, FacesOfThePlainHexahedron) {
  CutFaces f;
  ft::cuthexfaces(8, makecode({1, 2, 3, 4, 5, 6, 7, 8}), f);
  const CutFaces want = {Row{4, 1, 4, 8, 5, 0, 0}, Row{4, 2, 3, 7, 6, 0, 0},
                         Row{4, 1, 2, 6, 5, 0, 0}, Row{4, 4, 3, 7, 8, 0, 0},
                         Row{4, 1, 2, 3, 4, 0, 0}, Row{4, 5, 6, 7, 8, 0, 0},
                         Row{0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(f, want);
}

TEST(AtCutHex, FacesOfTheLowerHalf) {
  CutFaces f;
  ft::cuthexfaces(8, makecode({1, 2, 3, 4, 17, 18, 19, 20}), f);
  const CutFaces want = {Row{4, 1, 4, 8, 5, 0, 0}, Row{4, 2, 3, 7, 6, 0, 0},
                         Row{4, 1, 2, 6, 5, 0, 0}, Row{4, 4, 3, 7, 8, 0, 0},
                         Row{4, 1, 2, 3, 4, 0, 0}, Row{0, 0, 0, 0, 0, 0, 0},
                         // the four edge points 20, 17, 18, 19 in chain order
                         Row{4, 8, 5, 6, 7, 0, 0}};
  EXPECT_EQ(f, want);
}

TEST(AtCutHex, FacesOfACornerCut) {
  // Corner 1 cut off: the other seven corners and the edge points 9, 12, 17.
  CutFaces f;
  ft::cuthexfaces(10, makecode({2, 3, 4, 5, 6, 7, 8, 9, 12, 17}), f);
  const CutFaces want = {Row{5, 9, 3, 7, 4, 10, 0}, Row{4, 1, 2, 6, 5, 0, 0},
                         Row{5, 8, 1, 5, 4, 10, 0}, Row{4, 3, 2, 6, 7, 0, 0},
                         Row{5, 8, 1, 2, 3, 9, 0},  Row{4, 4, 5, 6, 7, 0, 0},
                         Row{3, 10, 9, 8, 0, 0, 0}};
  EXPECT_EQ(f, want);
}

TEST(AtCutHex, VertexCountLimitsTheCodeRead) {
  // Only the first n fields count: with n = 4 the lower face alone is left, and the other
  // faces, with at most two listed points, are absent.
  CutFaces f;
  ft::cuthexfaces(4, makecode({1, 2, 3, 4, 5, 6, 7, 8}), f);
  EXPECT_EQ(f[4], (Row{4, 1, 2, 3, 4, 0, 0}));
  for (int r : {0, 1, 2, 3, 5}) EXPECT_EQ(f[r][0], 0) << r;
  // A field 0 ends the list early whatever n says.
  ft::cuthexfaces(12, makecode({1, 2, 3, 4, 5, 6, 7, 8}), f);
  EXPECT_EQ(f[6][0], 0);
  EXPECT_EQ(f[5], (Row{4, 5, 6, 7, 8, 0, 0}));
}

TEST(AtCutHex, InvalidCodesStayInBounds) {
  CutFaces f;
  // A face with all 8 of its points listed, and point numbers beyond 20.
  ft::cuthexfaces(12, makecode({1, 9, 2, 10, 3, 11, 4, 12, 5, 25, 31, 6}), f);
  for (const auto& r : f) {
    EXPECT_GE(r[0], 0);
    EXPECT_LE(r[0], 6);
    for (int i = 1; i <= r[0]; ++i) {
      EXPECT_GE(r[i], 1);
      EXPECT_LE(r[i], 12);
    }
  }
  ft::cuthexfaces(0, makecode({1, 2, 3}), f);
  for (const auto& r : f) EXPECT_EQ(r[0], 0);
  EXPECT_EQ(ft::volcutcell(0, nullptr, makecode({1, 2, 3})), 0.0f);  // no vertices, no faces
}

// ------------------------------------------------------------------ volumes and areas

struct CellCase {
  const char* name;
  std::vector<int> code;
  float sx, sy, sz, t;
  float volume;
  std::array<float, 7> areas;
};

void PrintTo(const CellCase& c, std::ostream* os) {
  *os << c.name;
}

class CutCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(CutCell, VolumeAndFaceAreas) {
  const auto& c = GetParam();
  CutCode code{0, 0};
  std::vector<float> v;
  for (std::size_t i = 0; i < c.code.size(); ++i) {
    ft::cutcodeset(code, static_cast<int>(i) + 1, c.code[i]);
    auto q = boxpoint(c.code[i], c.sx, c.sy, c.sz, c.t);
    v.insert(v.end(), q.begin(), q.end());
  }
  const int n = static_cast<int>(c.code.size());
  EXPECT_NEAR(ft::volcutcell(n, v.data(), code), c.volume, 2e-6f * (1 + c.volume));
  for (int f = 1; f <= 7; ++f)
    EXPECT_NEAR(ft::areacutface(f, n, v.data(), code), c.areas[f - 1], 2e-6f * (1 + c.areas[f - 1]))
        << "face " << f;
}

const float kTri = std::sqrt(3.0f) / 8.0f;  // the cut triangle of a midpoint corner cut

INSTANTIATE_TEST_SUITE_P(
    AtCutHex, CutCell,
    ::testing::Values(
        CellCase{"cube", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 1, 1, 0.5f, 1.0f, {1, 1, 1, 1, 1, 1, 0}},
        CellCase{"box", {1, 2, 3, 4, 5, 6, 7, 8}, 2, 3, 4, 0.5f, 24.0f, {12, 12, 8, 8, 6, 6, 0}},
        CellCase{"lower_half",
                 {1, 2, 3, 4, 17, 18, 19, 20},
                 1,
                 1,
                 1,
                 0.5f,
                 0.5f,
                 {0.5f, 0.5f, 0.5f, 0.5f, 1, 0, 1}},
        CellCase{"lower_quarter_of_box",
                 {1, 2, 3, 4, 17, 18, 19, 20},
                 2,
                 3,
                 4,
                 0.25f,
                 6.0f,
                 {3, 3, 2, 2, 6, 0, 6}},
        CellCase{"upper_half",
                 {17, 18, 19, 20, 5, 6, 7, 8},
                 1,
                 1,
                 1,
                 0.5f,
                 0.5f,
                 {0.5f, 0.5f, 0.5f, 0.5f, 0, 1, 1}},
        CellCase{"corner_cut",
                 {2, 3, 4, 5, 6, 7, 8, 9, 12, 17},
                 1,
                 1,
                 1,
                 0.5f,
                 47.0f / 48.0f,
                 {0.875f, 1, 0.875f, 1, 0.875f, 1, kTri}},
        CellCase{"corner_tetra",
                 {1, 9, 12, 17},
                 1,
                 1,
                 1,
                 0.5f,
                 1.0f / 48.0f,
                 {0.125f, 0, 0.125f, 0, 0.125f, 0, kTri}},
        // Wedge: the half of the cube below the plane through edges 4-8 and 2-6 (x + y <= 1).
        CellCase{"prism",
                 {1, 2, 4, 5, 6, 8},
                 1,
                 1,
                 1,
                 0.5f,
                 0.5f,
                 {1, 0, 1, 0, 0.5f, 0.5f, std::sqrt(2.0f)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtCutHex, GeneralCornerCut) {
  // Corner 1 of a 2 x 3 x 4 box cut at distances a, b, c along its three edges.
  struct C {
    float a, b, c;
  };
  const C cases[] = {{1, 1.5f, 2}, {0.2f, 2.5f, 0.4f}, {1.9f, 0.1f, 3.9f}};
  for (const auto& k : cases) {
    auto v = vertices({2, 3, 4, 5, 6, 7, 8}, 2, 3, 4);
    const float e[9] = {k.a, 0, 0, 0, k.b, 0, 0, 0, k.c};  // points 9, 12, 17
    v.insert(v.end(), e, e + 9);
    const CutCode code = makecode({2, 3, 4, 5, 6, 7, 8, 9, 12, 17});
    const float tet = k.a * k.b * k.c / 6.0f;
    EXPECT_NEAR(ft::volcutcell(10, v.data(), code), 24.0f - tet, 1e-5f);
    const float ab = k.a * k.b, bc = k.b * k.c, ca = k.c * k.a;
    EXPECT_NEAR(ft::areacutface(7, 10, v.data(), code),
                0.5f * std::sqrt(ab * ab + bc * bc + ca * ca), 1e-5f);
    EXPECT_NEAR(ft::areacutface(5, 10, v.data(), code), 6.0f - 0.5f * ab, 1e-5f);
    EXPECT_NEAR(ft::areacutface(1, 10, v.data(), code), 12.0f - 0.5f * bc, 1e-5f);
    EXPECT_NEAR(ft::areacutface(3, 10, v.data(), code), 8.0f - 0.5f * ca, 1e-5f);
  }
}

TEST(AtCutHex, AreaOfAFaceOutsideTheRange) {
  const auto v = vertices({1, 2, 3, 4, 5, 6, 7, 8});
  const CutCode code = makecode({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ft::areacutface(0, 8, v.data(), code), 0.0f);
  EXPECT_EQ(ft::areacutface(8, 8, v.data(), code), 0.0f);
  EXPECT_EQ(ft::areacutface(7, 8, v.data(), code), 0.0f);  // no cut face
}

// ------------------------------------------------------------------ nodes

using Nodes = std::array<std::int32_t, 20>;

TEST(AtCutHex, NodesOfThePlainHexahedron) {
  const std::int64_t values[10] = {11, 12, 13, 14, 15, 16, 17, 18, 0, 0};
  const Nodes want = {11, 12, 13, 14, 15, 16, 17, 18, 11, 12,
                      13, 11, 15, 16, 17, 15, 11, 16, 13, 18};
  EXPECT_EQ(ft::cuthexnodes(values, makecode({1, 2, 3, 4, 5, 6, 7, 8})), want);
}

TEST(AtCutHex, NodesOfTheLowerHalf) {
  // Missing upper corners take their vertical edge points; points filled earlier in a pass
  // serve the later ones (13 takes corner 5, which took edge point 17).
  const std::int64_t values[8] = {101, 102, 103, 104, 105, 106, 107, 108};
  const Nodes want = {101, 102, 103, 104, 105, 106, 107, 108, 101, 102,
                      103, 101, 105, 106, 107, 105, 105, 106, 107, 108};
  EXPECT_EQ(ft::cuthexnodes(values, makecode({1, 2, 3, 4, 17, 18, 19, 20})), want);
}

TEST(AtCutHex, NodesTakeTheLow32Bits) {
  const std::int64_t big = (std::int64_t{5} << 32) | 0x7FFFFFF0;
  const std::int64_t neg = -3;
  const std::int64_t values[2] = {big, neg};
  const Nodes r = ft::cuthexnodes(values, makecode({1, 2}));
  EXPECT_EQ(r[0], 0x7FFFFFF0);
  EXPECT_EQ(r[1], -3);
}

TEST(AtCutHex, NodesFromOneVertexNeedSeveralPasses) {
  const std::int64_t values[1] = {42};
  Nodes all;
  all.fill(42);
  EXPECT_EQ(ft::cuthexnodes(values, makecode({7})), all);
  EXPECT_EQ(ft::cuthexnodes(values, makecode({19})), all);
}

TEST(AtCutHex, NodesOfACodeWithoutVertices) {
  const std::int64_t values[1] = {42};
  const Nodes zero{};
  EXPECT_EQ(ft::cuthexnodes(values, CutCode{0, 0}), zero);
  EXPECT_EQ(ft::cuthexnodes(values, makecode({25})), zero);  // names no point
}

TEST(AtCutHex, NodesReadAtMostTenFields) {
  // Fields 11 and 12 are not read: corners 7 and 8 are filled from their neighbours.
  const std::int64_t values[10] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12};
  const Nodes r = ft::cuthexnodes(values, makecode({1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 7, 8}));
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[8], 9);
  // Corner 7: neighbours 15, 14, 19 are empty when it is visited in the first pass, and so on;
  // every point ends with one of the ten values read.
  for (int v : r) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 12);
  }
}

// ------------------------------------------------------------------ no allocation

TEST(AtCutHex, PerCellRoutinesAllocateNothing) {
  const auto v = vertices({2, 3, 4, 5, 6, 7, 8, 9, 12, 17});
  const CutCode code = makecode({2, 3, 4, 5, 6, 7, 8, 9, 12, 17});
  const std::int64_t values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const double sq[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, p[3] = {0.2, 0.3, 1},
               u[3] = {0, 0, -1};
  float sink = 0;
  {
    NoAllocScope scope;
    CutFaces f;
    ft::cuthexfaces(10, code, f);
    sink += static_cast<float>(f[6][0]);
    sink += ft::volcutcell(10, v.data(), code);
    for (int k = 1; k <= 7; ++k) sink += ft::areacutface(k, 10, v.data(), code);
    sink += static_cast<float>(ft::cuthexnodes(values, code)[0]);
    sink += static_cast<float>(ft::cutcodeget(code, 3));
    EXPECT_EQ(scope.count(), 0);
  }
  {
    NoAllocScope scope;  // the counter does see allocations
    std::vector<int> w(5);
    sink += static_cast<float>(w.size());
    EXPECT_EQ(scope.count(), 1);
  }
  {
    NoAllocScope scope;
    float nrm[3];
    sink += ft::areapolygon(v.data(), 5, nrm);
    sink += ft::volprism(v.data());
    sink += ft::volhexa(v.data());
    double x[3], n[3];
    sink += ft::IsCrossPoligon(4, sq, p, u, x, n) ? 1.0f : 0.0f;
    const double a[9] = {4, 3, 2, -2, 6, 1, 1, -4, 8}, b[3] = {1, 2, 3};
    ft::solve3x3(a, b, x);
    EXPECT_EQ(scope.count(), 0);
  }
  EXPECT_GT(sink, 0.0f);
}

}  // namespace
