// The CSR store: the structured fill against the seven-point stencil it stands for, the slots
// and order of its entries, the fixed-value rows, the row numbering, the unstructured fill over
// a hand-made cell graph with halo couplings, and the failure report of the factorisation.
#include "les/acCSR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "ftools/atStop.h"
#include "les/tests/csrTest.h"

namespace {

using csrtest::A3;
using csrtest::CsrRun;
using csrtest::i32;

std::vector<double> randomVector(std::size_t n, std::uint64_t seed) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = 2 * lestest::hash01(seed * 7777 + i) - 1;
  return x;
}

struct StkCase {
  const char* name;
  A3 N;
  std::array<bool, 3> cyclic;
  i32 Ppoint;
};

// 3-D, 2-D, a single X layer, periodic X, and periodic X on a range two CVs wide (where the
// neighbour and the periodic partner are one column), and a velocity component's range.
constexpr StkCase kStkCases[] = {
    {"3-D", {8, 7, 6}, {false, false, false}, 0},
    {"2-D", {7, 6, 1}, {false, false, false}, 0},
    {"NX 1", {1, 6, 5}, {false, false, false}, 0},
    {"periodic X", {7, 6, 5}, {true, false, false}, 0},
    {"periodic X, nx 2", {4, 5, 3}, {true, false, false}, 0},
    {"periodic Y and Z", {6, 5, 7}, {false, true, true}, 0},
    {"U faces", {8, 5, 4}, {false, false, false}, 1},
};

void fillProblem(CsrRun& r, const StkCase& c) {
  lestest::Problem P = lestest::problem(c.N);
  P.cyclic = c.cyclic;
  P.Ppoint = c.Ppoint;
  csrtest::setup(r, P);
  csrtest::fillStore(r);
}

TEST(AcCSRFill, StructuredMatrixIsTheStencil) {
  for (const StkCase& c : kStkCases) {
    SCOPED_TRACE(c.name);
    CsrRun r;
    fillProblem(r, c);
    const hc::AcCSR& s = r.csr;
    const std::size_t n = static_cast<std::size_t>(s.mNRow);
    const std::vector<double> x = randomVector(n, 5);
    const std::vector<double> want = csrtest::stencilProduct(r.S.L, x);
    const std::vector<double> got = csrtest::storeProduct(s, x);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-13) << "row " << i + 1;
    // Columns never decrease within a row, and the right-hand side is Rp in row order.
    for (i32 i = 1; i <= s.mNRow; ++i) {
      for (i32 k = s.mIA(i) + 1; k < s.mIA(i + 1); ++k) EXPECT_LE(s.mJA(k - 1), s.mJA(k));
      const auto [ix, iy, iz] = hc::acCSRRowToIJK(r.S.L, i);
      EXPECT_EQ(s.mRP(i), r.S.L.Rp(ix, iy, iz));
    }
    EXPECT_EQ(s.mNCoup, 0);
  }
}

// Whole-direction ranges with every coefficient above 1e-40 fill the capacity exactly.
TEST(AcCSRFill, StructuredCapacityIsExact) {
  for (const StkCase& c : kStkCases) {
    if (c.Ppoint != 0) continue;
    SCOPED_TRACE(c.name);
    CsrRun r;
    fillProblem(r, c);
    EXPECT_EQ(r.csr.mIA(r.csr.mNRow + 1) - 1, r.csr.size.entries);
    EXPECT_EQ(r.csr.size.rows, r.csr.mNRow);
  }
}

TEST(AcCSRFill, PeriodicPartnerAndNeighbourGiveTwoEntries) {
  CsrRun r;
  fillProblem(r, kStkCases[4]);  // nx = 2, periodic X
  const hc::AcCSR& s = r.csr;
  // Row 1 (i = i0): the east neighbour and the periodic partner are both row 2.
  std::vector<i32> cols;
  for (i32 k = s.mIA(1); k < s.mIA(2); ++k) cols.push_back(s.mJA(k));
  EXPECT_EQ(std::count(cols.begin(), cols.end(), 2), 2);
}

// Structured neighbour coefficients of 1e-40 or less are left out; the diagonal and periodic
// entries are written whatever their value.
TEST(AcCSRFill, TinyCoefficientsLeftOutPeriodicAndDiagonalKept) {
  CsrRun r;
  lestest::Problem P = lestest::problem({5, 4, 1});
  P.cyclic = {true, false, false};
  csrtest::setup(r, P);
  hc::StkCoefSet& set = r.S.set;
  // CV (3, 2): west 1e-40 (out), east 1.0000001e-40 (in), north 0 (out).
  set.Aw(3, 2, 1) = 1e-40;
  set.Ae(3, 2, 1) = 1.0000001e-40;
  set.An(3, 2, 1) = 0;
  // CV (2, 3): the periodic partner across X has coefficient 0, the diagonal too.
  set.Aw(2, 3, 1) = 0;
  set.Ap(2, 3, 1) = 0;
  csrtest::fillStore(r);
  const hc::AcCSR& s = r.csr;
  const auto rowOf = [&](i32 row) {
    std::vector<std::pair<i32, double>> e;
    for (i32 k = s.mIA(row); k < s.mIA(row + 1); ++k) e.push_back({s.mJA(k), s.mA(k)});
    return e;
  };
  // nx = 3, ny = 2: CV (3, 2) is row 2, CV (2, 3) row 4.
  EXPECT_EQ(rowOf(2),
            (std::vector<std::pair<i32, double>>{{2, set.Ap(3, 2, 1)}, {3, -1.0000001e-40}}));
  const auto row4 = rowOf(4);
  ASSERT_EQ(row4.size(), 4u);  // south, diagonal 0, east, periodic partner 0
  EXPECT_EQ(row4[0].first, 1);
  EXPECT_EQ(row4[1], (std::pair<i32, double>{4, 0.0}));
  EXPECT_EQ(row4[2].first, 5);
  EXPECT_EQ(row4[3].first, 6);
  EXPECT_EQ(row4[3].second, 0.0);
}

TEST(AcCSRFill, FixedValueRowsScaleToUnitDiagonal) {
  CsrRun r;
  lestest::Problem P = lestest::problem({5, 5, 1});
  csrtest::setup(r, P);
  hc::StkCoefSet& set = r.S.set;
  set.Ap(3, 3, 1) = 1e40;
  set.Rp(3, 3, 1) = 2.5e40;
  set.Aw(3, 3, 1) = 3;
  set.Ap(2, 2, 1) = 8e39;
  set.Rp(2, 2, 1) = 4;
  csrtest::fillStore(r);
  const hc::AcCSR& s = r.csr;
  // CV (3, 3) is row 5: west -3/1e40, diagonal 1, right-hand side 2.5.
  for (i32 k = s.mIA(5); k < s.mIA(6); ++k) {
    if (s.mJA(k) == 5) {
      EXPECT_EQ(s.mA(k), 1.0);
    } else if (s.mJA(k) == 4) {
      EXPECT_EQ(s.mA(k), -3 / 1e40);
    }
  }
  EXPECT_EQ(s.mRP(5), 2.5e40 / 1e40);
  // CV (2, 2) is row 1: 8e39 stays.
  EXPECT_EQ(s.mA(s.mIA(1)), 8e39);
  EXPECT_EQ(s.mRP(1), 4.0);
}

TEST(AcCSRRowToIJK, InvertsEveryRow) {
  for (const StkCase& c : kStkCases) {
    SCOPED_TRACE(c.name);
    CsrRun r;
    fillProblem(r, c);
    const hc::StkLES& L = r.S.L;
    i32 row = 0;
    lestest::forRange(L, [&](i32 ix, i32 iy, i32 iz) {
      ++row;
      EXPECT_EQ(hc::acCSRRowToIJK(L, row), (A3{ix, iy, iz}));
    });
    EXPECT_EQ(row, r.csr.mNRow);
  }
}

TEST(AcCSRStoreSolution, RowOrderIntoFCORAndNothingWithoutRows) {
  CsrRun r;
  fillProblem(r, kStkCases[0]);
  for (i32 i = 1; i <= r.csr.mNRow; ++i) r.csr.mSOL(i) = i;
  hc::acCSRStoreSolution(r.csr, r.sys());
  lestest::forRange(r.S.L, [&](i32 ix, i32 iy, i32 iz) {
    const A3 ijk = hc::acCSRRowToIJK(r.S.L, static_cast<i32>(r.S.L.FCOR(ix, iy, iz)));
    EXPECT_EQ(ijk, (A3{ix, iy, iz}));
  });
  EXPECT_EQ(r.S.L.FCOR(1, 1, 1), 0.0);  // outside the range: untouched

  // An empty solve range: nothing filled, nothing stored.
  CsrRun e;
  fillProblem(e, kStkCases[0]);
  e.S.L.SolveL[0] = e.S.L.SolveF[0] - 1;
  std::ranges::fill(e.S.L.FCOR.span(), 7.0);
  hc::acCSRClear(e.csr);
  hc::acCSRFill(e.csr, e.sys());
  EXPECT_EQ(e.csr.mNRow, 0);
  EXPECT_TRUE(std::ranges::all_of(e.csr.mJA.v, [](i32 v) { return v == 0; }));
  hc::acCSRStoreSolution(e.csr, e.sys());
  EXPECT_TRUE(std::ranges::all_of(e.S.L.FCOR.span(), [](double v) { return v == 7.0; }));
}

TEST(AcCSRAlloc, SizesArraysAndRelease) {
  CsrRun r;
  lestest::Problem P = lestest::problem({6, 5, 4});
  P.cyclic = {false, true, false};
  csrtest::setup(r, P);
  const hc::AcCSRSizes z = hc::acCSRStkSizes(r.S.L);
  // nx 4, ny 3, nz 2: 24 + 2(24-6) + 2(24-8) + 2(24-12) + 2·4·2 (periodic Y).
  EXPECT_EQ(z.rows, 24);
  EXPECT_EQ(z.entries, 24 + 36 + 32 + 24 + 16);
  EXPECT_EQ(z.halo, 0);
  hc::acCSRAlloc(r.csr, r.d(), z);
  EXPECT_EQ(r.csr.mA.v.size(), 132u);
  EXPECT_EQ(r.csr.mIA.v.size(), 25u);
  EXPECT_EQ(r.csr.mSOL.v.size(), 24u);
  EXPECT_FALSE(r.csr.mHA.allocated);
  // A serial unstructured grid has no halo arrays; a parallel one sizes them by its halo faces.
  EXPECT_EQ(hc::acCSRUskSizes(false, 10, 12, 5).halo, 0);
  const hc::AcCSRSizes u = hc::acCSRUskSizes(true, 10, 12, 5);
  EXPECT_EQ(u.entries, 34);
  EXPECT_EQ(u.halo, 5);
  // A length of 0 or less gives an empty allocated array; releasing twice does nothing.
  hc::CsrArray<double> a;
  EXPECT_TRUE(hc::acCSRAllocReal(r.d(), "x", a, -3));
  EXPECT_TRUE(a.allocated);
  EXPECT_TRUE(a.v.empty());
  hc::acCSRPrecondFree(r.csr);
  hc::acCSRPrecondFree(r.csr);
  EXPECT_FALSE(r.csr.mA.allocated);
  EXPECT_TRUE(r.drv.errors.empty());
}

// ---- unstructured fill over a hand-made graph ------------------------------------------

// Four own cells (numbers 11..14) and one halo cell (15). Inner faces 1 (cells 1-2), 2 and 3
// (both 2-3: two faces of one pair), 4 (3-4, zero coefficients), 5 (positive side 4, negative
// side 1); halo faces 6 (own 2 - halo) and 7 (halo - own 3). Slots: one per inner face of a
// cell plus the diagonal: 3, 4, 4, 3 (index 1, 4, 8, 12, 15).
struct Graph {
  std::vector<i32> posCell{11, 12, 13, 14, 15};
  std::vector<i32> slotBeg{1, 4, 8, 12, 15};
  std::vector<i32> innerFace{1, 2, 3, 4, 5}, innerP{1, 2, 2, 3, 4}, innerN{2, 3, 3, 4, 1};
  std::vector<i32> haloFace{6, 7}, haloP{2, 5}, haloN{5, 3};
  std::vector<double> clAp, clRp, fcApos{0, 1.5, 0.25, 0, 0, 2.0, 0.75},
      fcAneg{0, 1.25, 0.125, 0, 0, 1.75, 0.625}, clFCOR;
  hc::UskCSRInput u;
  explicit Graph(bool halo) {
    clAp.assign(15, 0.0);
    clRp.assign(15, 0.0);
    clFCOR.assign(15, 0.0);
    fcApos[0] = 1.0;
    fcAneg[0] = 0.5;
    fcApos[4] = 0.8;
    fcAneg[4] = 0.9;
    for (i32 c = 11; c <= 14; ++c) {
      clAp[static_cast<std::size_t>(c - 1)] = 10 + c;
      clRp[static_cast<std::size_t>(c - 1)] = c - 12.5;
    }
    u.n = 4;
    u.nExt = halo ? 5 : 4;
    u.posCell = posCell;
    u.slotBeg = slotBeg;
    u.innerFace = innerFace;
    u.innerP = innerP;
    u.innerN = innerN;
    if (halo) {
      u.haloFace = haloFace;
      u.haloP = haloP;
      u.haloN = haloN;
    }
    u.clAp = clAp;
    u.clRp = clRp;
    u.fcApos = fcApos;
    u.fcAneg = fcAneg;
    u.clFCOR = clFCOR;
  }
  // Row i of A x (positions) by the faces: Ap x_i - sum over the faces of the neighbour terms.
  std::vector<double> product(const std::vector<double>& x) const {
    std::vector<double> y(4, 0.0);
    for (std::size_t i = 0; i < 4; ++i)
      y[i] = clAp[static_cast<std::size_t>(posCell[i] - 1)] * x[i];
    for (std::size_t f = 0; f < innerFace.size(); ++f) {
      const std::size_t face = static_cast<std::size_t>(innerFace[f] - 1);
      const std::size_t P = static_cast<std::size_t>(innerP[f] - 1);
      const std::size_t N = static_cast<std::size_t>(innerN[f] - 1);
      y[P] -= fcApos[face] * x[N];
      y[N] -= fcAneg[face] * x[P];
    }
    return y;
  }
};

TEST(AcCSRFillUnstructured, SlotsOrderAndProduct) {
  Graph g(false);
  CsrRun r;
  hc::acCSRAlloc(r.csr, r.d(), hc::acCSRUskSizes(false, 4, 5, 0));
  hc::acCSRClear(r.csr);
  const hc::AcCSRSystem sys{nullptr, &g.u, false};
  hc::acCSRFill(r.csr, sys);
  const hc::AcCSR& s = r.csr;
  EXPECT_EQ(s.mNRow, 4);
  EXPECT_EQ(s.mNNZ, 14);
  EXPECT_EQ(s.mNCoup, 0);
  EXPECT_EQ(std::vector<i32>(s.mIA.v.begin(), s.mIA.v.begin() + 5),
            (std::vector<i32>{1, 4, 8, 12, 15}));
  // Row 2 holds column 3 twice, face 2's entry before face 3's; row 4's zero face keeps its
  // slot.
  EXPECT_EQ(std::vector<i32>(s.mJA.v.begin(), s.mJA.v.begin() + 14),
            (std::vector<i32>{1, 2, 4, 1, 2, 3, 3, 2, 2, 3, 4, 1, 3, 4}));
  EXPECT_EQ(s.mA(6), -1.5);
  EXPECT_EQ(s.mA(7), -0.25);
  EXPECT_EQ(s.mJA(13), 3);
  EXPECT_EQ(s.mA(13), 0.0);
  EXPECT_TRUE(std::signbit(s.mA(13)));
  const std::vector<double> x = randomVector(4, 9);
  const std::vector<double> want = g.product(x);
  const std::vector<double> got = csrtest::storeProduct(s, x);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-13);
  for (i32 i = 1; i <= 4; ++i) EXPECT_EQ(s.mRP(i), i - 2.5);
}

TEST(AcCSRFillUnstructured, HaloCouplingsResidualAndExchange) {
  Graph g(true);
  CsrRun r;
  hc::acCSRAlloc(r.csr, r.d(), hc::acCSRUskSizes(true, 4, 5, 2));
  hc::acCSRClear(r.csr);
  // The fake exchange gives the halo cell 15 the value 0.5 and records what the own cells sent.
  std::vector<double> sent;
  g.u.uskReal8Exchange = [&](std::span<double> v) {
    sent.assign(v.begin() + 10, v.begin() + 14);
    v[14] = 0.5;
  };
  const hc::AcCSRSystem sys{nullptr, &g.u, true};
  hc::acCSRFill(r.csr, sys);
  hc::AcCSR& s = r.csr;
  ASSERT_EQ(s.mNCoup, 2);
  EXPECT_EQ(s.mNExt, 5);
  // Face 6: own positive side (row 2), value -fcApos; face 7: own negative side (row 3),
  // value -fcAneg; both to position 5.
  EXPECT_EQ((std::array<i32, 2>{s.mISOL(1), s.mISOL(2)}), (std::array<i32, 2>{2, 3}));
  EXPECT_EQ((std::array<double, 2>{s.mHA(1), s.mHA(2)}), (std::array<double, 2>{-2.0, -0.625}));
  EXPECT_EQ((std::array<i32, 2>{s.mIHALO(1), s.mIHALO(2)}), (std::array<i32, 2>{5, 5}));

  const std::vector<double> x = randomVector(4, 3);
  for (i32 i = 1; i <= 4; ++i) s.mSOL(i) = x[static_cast<std::size_t>(i - 1)];
  hc::acCSRExchangeSol(s, sys);
  EXPECT_EQ(s.mSOL(5), 0.5);
  EXPECT_EQ(sent[1], x[1]);  // row 2 and row 3 own the couplings and are sent
  EXPECT_EQ(sent[2], x[2]);

  std::vector<double> res(4);
  const double sum = hc::acCSRResidual(s, res);
  const std::vector<double> ax = g.product(x);
  double want = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    double h = (static_cast<double>(i) - 1.5) - ax[i];
    const double t = i == 1 ? -2.0 * 0.5 : i == 2 ? -0.625 * 0.5 : 0.0;
    EXPECT_NEAR(res[i], h - t, 1e-13);
    want += std::abs(h) + std::abs(t);
  }
  EXPECT_NEAR(sum, want, 1e-13);

  // The store-back writes every position, the halo one too.
  hc::acCSRStoreSolution(s, sys);
  EXPECT_EQ(g.clFCOR[14], 0.5);
  EXPECT_EQ(g.clFCOR[10], x[0]);
}

// ---- failure report of the factorisation ------------------------------------------------

TEST(AcCSRFillILU, ZeroRowOfTheUnstructuredGridIsReported) {
  Graph g(false);
  g.clAp[13] = 0;  // cell 14, whose face 4 is zero: face 5 made zero too
  g.fcApos[4] = g.fcAneg[4] = 0;
  CsrRun r;
  r.variable("PF", 10, 0, 1, 12);
  hc::acCSRAlloc(r.csr, r.d(), hc::acCSRUskSizes(false, 4, 5, 0));
  r.csr.ilu = hc::spktSettings(std::nullopt, std::nullopt, 4);
  hc::acCSRAllocReal(r.d(), "a", r.csr.mALU, r.csr.ilu.mIWK);
  hc::acCSRAllocInt(r.d(), "j", r.csr.mJLU, r.csr.ilu.mIWK);
  hc::acCSRAllocInt(r.d(), "u", r.csr.mJU, 5);
  hc::acCSRAllocInt(r.d(), "w", r.csr.mJWORK, 10);
  hc::acCSRAllocReal(r.d(), "w", r.csr.mWORK, 5);
  const hc::AcCSRSystem sys{nullptr, &g.u, false};
  EXPECT_THROW(hc::acCSRFillILU(r.csr, r.d(), sys, r.cur), ft::StopError);
  // list-directed: a leading blank, the two texts joined, a blank and the integer in 11
  // columns (gfortran writes integer(4) items so).
  EXPECT_EQ(r.console,
            (std::vector<std::string>{" KIVA_ILU: Coefficient of AP is ZERO ! iCELL = 14, iSWEEP=" +
                                      std::string(" ") + std::string(9, ' ') + "12"}));
  ASSERT_EQ(r.drv.errors.size(), 1u);
  EXPECT_EQ(r.drv.errors[0],
            (hypretest::Parts{"ERROR of KIVA_ILU:iLUT, RetCode = -5", "PHI=PF              ",
                              " isweep=12              "}));
  EXPECT_EQ(r.drv.prof,
            (std::vector<std::string>{"start PFKIVA_ILU::FillCSR. 3", "stop PFKIVA_ILU::FillCSR.",
                                      "start PFKIVA_ILU::ilut. 3", "stop PFKIVA_ILU::ilut."}));
}

TEST(AcCSRFillILU, StructuredZeroRowHasNoConsoleLine) {
  CsrRun r;
  lestest::Problem P = lestest::problem({5, 5, 1});
  csrtest::setup(r, P);
  r.variable("T", 10, 0, 1);
  csrtest::isolate(r.S.set, 3, 3, 1);
  const hc::AcCSRSizes z = hc::acCSRStkSizes(r.S.L);
  hc::acCSRAlloc(r.csr, r.d(), z);
  r.csr.ilu = hc::spktSettings(std::nullopt, std::nullopt, z.rows);
  hc::acCSRAllocReal(r.d(), "a", r.csr.mALU, r.csr.ilu.mIWK);
  hc::acCSRAllocInt(r.d(), "j", r.csr.mJLU, r.csr.ilu.mIWK);
  hc::acCSRAllocInt(r.d(), "u", r.csr.mJU, z.rows + 1);
  hc::acCSRAllocInt(r.d(), "w", r.csr.mJWORK, 2 * z.rows + 2);
  hc::acCSRAllocReal(r.d(), "w", r.csr.mWORK, z.rows + 1);
  EXPECT_THROW(hc::acCSRFillILU(r.csr, r.d(), r.sys(), r.cur), ft::StopError);
  EXPECT_TRUE(r.console.empty());
  ASSERT_EQ(r.drv.errors.size(), 1u);
  EXPECT_EQ(r.drv.errors[0][0], "ERROR of KIVA_ILU:iLUT, RetCode = -5");
}

// A system larger than the store was allocated for stops instead of writing past the arrays.
TEST(AcCSRFill, SystemBeyondTheAllocationStops) {
  CsrRun r;
  csrtest::setup(r, lestest::problem({6, 5, 4}));
  hc::AcCSRSizes z = hc::acCSRStkSizes(r.S.L);
  for (int cut : {0, 1}) {
    hc::AcCSRSizes small = z;
    (cut == 0 ? small.rows : small.entries) -= 1;
    hc::acCSRAlloc(r.csr, r.d(), small);
    hc::acCSRClear(r.csr);
    EXPECT_THROW(hc::acCSRFill(r.csr, r.sys()), ft::StopError) << cut;
  }
  Graph g(true);
  hc::acCSRAlloc(r.csr, r.d(), hc::acCSRUskSizes(true, 4, 5, 1));  // one halo face short
  hc::acCSRClear(r.csr);
  EXPECT_THROW(hc::acCSRFill(r.csr, {nullptr, &g.u, true}), ft::StopError);
}

}  // namespace
