// The structured iterators on the test block split over the ranks: the gradient and the
// auxiliary column hold in every property CV, halos included, what the serial block holds
// there, and the halo iterator walks the receive rectangles of the linked sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/equation/stkDeriv.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "core/testing/stkiterbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using stkitertest::Block;
using stkitertest::splitSpec;
using i32 = std::int32_t;

// A field whose one-sided differences differ from the central ones.
double curved(double x, double y, double z) {
  // The curvature makes a wrong halo visible. For -3y^2 at y = 1 with spacing 1, the central
  // difference is -6 and the forward one -9, so a gradient formed one-sidedly at a sub-domain's
  // edge can't pass for the serial value.
  return x * x * y + std::sin(z) - 3.0 * y * y;
}

// Each rank computes the gradient on the whole block and on its own part of it, then compares the
// two at the same indices, which are those of the whole block. The comparison is exact, with no
// tolerance.
TEST(StkIterMpi, GradientHalosHoldTheNeighboursValues) {
  Block one(splitSpec(), nullptr, 1), par(splitSpec(), &mpitest::run(), 1);
  for (Block* b : {&one, &par}) {
    b->field(1, curved);
    stkCalcGradField(b->c, 1);
  }
  const StkGridState& s = par.s();
  const std::array<const cf::Array3<double>*, 3> a{&par.c.marr.s.Grad_X, &par.c.marr.s.Grad_Y,
                                                   &par.c.marr.s.Grad_Z};
  const std::array<const cf::Array3<double>*, 3> b{&one.c.marr.s.Grad_X, &one.c.marr.s.Grad_Y,
                                                   &one.c.marr.s.Grad_Z};
  int halo = 0;
  // The property range takes in the halo CVs, which a walk over the calculated CVs alone would
  // miss.
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        halo += stkIsAtSubdomainLink(s, ix, iy, iz);
        for (int d = 0; d < 3; ++d)
          ASSERT_EQ((*a[d])(ix, iy, iz), (*b[d])(ix, iy, iz))
              << "direction " << d << " at " << ix << "," << iy << "," << iz;
      }
  // Keeps the test from passing without having compared a CV at a link; a single rank has no such
  // demand.
  if (mpitest::run().NoProc > 1) {
    EXPECT_GT(halo, 0);
  }
}

TEST(StkIterMpi, AuxiliaryColumnHalosAreExchanged) {
  Block one(splitSpec()), par(splitSpec(), &mpitest::run());
  for (Block* b : {&one, &par}) {
    StkTable4R4& aux = b->c.marr.s.stAUX;
    const StkGridState& s = b->s();
    // A CV that is never filled stays at -1, a value the formula below doesn't give for indices
    // from 0 up.
    aux = stkTable4<float>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF},
                           {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, 2, -1.0f);
    // The value spells out the indices, 423 for ix = 3, iy = 2, iz = 4, so a halo filled from the
    // wrong CV shows. Only the parallel block passes its split; the serial one passes null.
    stkForEachPhaseCellI4(
        s, aux, b->c.run.IsParallel ? &b->c.split : nullptr, 'G', 2,
        [&](const CvPos& q, float& v) { v = static_cast<float>(100 * q.iz + 10 * q.iy + q.ix); });
  }
  const StkArray3<float> a = par.c.marr.s.stAUX.view().column(2);
  const StkArray3<float> b = one.c.marr.s.stAUX.view().column(2);
  const StkGridState& s = par.s();
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
        ASSERT_EQ(a(ix, iy, iz), b(ix, iy, iz)) << ix << "," << iy << "," << iz;
}

// With the sub-box switch the transverse indices also run over the halo CVs of linked sides.
TEST(StkIterMpi, SubBoxFacesReachTheTransverseHalos) {
  Block par(splitSpec(), &mpitest::run());
  const StkGridState& s = par.s();
  const auto extent = [&](int d, bool prop) {
    return prop ? s.R[d].IPL - s.R[d].IPF + 1 : s.R[d].ISL - s.R[d].ISF + 1;
  };
  for (int d = 0; d < 3; ++d)
    for (bool sub : {false, true}) {
      // Along d the faces run from ISF to IPL, one more than the calculated CVs if IPL is ISL + 1.
      // With ISF 2, ISL 7, IPF 1 and IPL 8 that is 7 faces, times 6 per like transverse direction,
      // or 8 with the sub-box switch.
      std::size_t want = static_cast<std::size_t>(s.R[d].IPL - s.R[d].ISF + 1);
      for (int t = 0; t < 3; ++t)
        if (t != d) want *= static_cast<std::size_t>(extent(t, sub));
      // Has to be the same direction as t in the callback: Y for faces across X, otherwise X.
      const StkRange& across = s.R[d == 0 ? 1 : 0];
      std::size_t n = 0;
      // Starting at the opposite extremes lets the first face set both; if no face is visited, the
      // bounds checks fail as well.
      i32 lo = INT32_MAX, hi = INT32_MIN;
      stkForEachFace(
          s, axisOf(d), kMapFlow,
          [&](const CvPos& q, FaceKind) {
            ++n;
            const i32 t = d == 0 ? q.iy : q.ix;  // a transverse index
            lo = std::min(lo, t);
            hi = std::max(hi, t);
          },
          sub);
      EXPECT_EQ(n, want) << "direction " << d << (sub ? " sub-box" : "");
      // The count alone would also accept a range of the right length that is shifted, so both
      // ends are checked.
      EXPECT_EQ(lo, sub ? across.IPF : across.ISF);
      EXPECT_EQ(hi, sub ? across.IPL : across.ISL);
    }
}

TEST(StkIterMpi, HaloCVsOfTheLinkedSidesInOrder) {
  Block par(splitSpec(), &mpitest::run());
  const StkSplit& sp = par.c.split;
  std::string order;
  std::vector<stkitertest::Visit> seen;
  stkForEachHaloCV(par.s(), sp, par.c.run.IsParallel,
                   [&](const CvPos& q, char side, std::string_view text) {
                     EXPECT_EQ(std::string_view(&side, 1), text);
                     // A letter is added only when the side changes, so three CVs of H and then
                     // two of W give "HW". A side taken up again later would appear twice and
                     // break the comparison.
                     if (order.empty() || order.back() != side) order += side;
                     seen.push_back({q.ix, q.iy, q.iz});
                   });
  std::string want;
  std::size_t count = 0;
  // The order of this list is the order the iterator has to keep.
  const std::pair<char, const TSplitLink*> sides[] = {{'H', &sp.H_Side}, {'L', &sp.L_Side},
                                                      {'N', &sp.N_Side}, {'S', &sp.S_Side},
                                                      {'W', &sp.W_Side}, {'E', &sp.E_Side}};
  // Sides without a link add nothing, and in a serial run want stays empty and count 0, so the
  // iterator must then visit no CV.
  for (const auto& [letter, link] : sides)
    if (link->IsLINK && par.c.run.IsParallel) {
      want += letter;
      count += static_cast<std::size_t>(link->NoRecv);
    }
  EXPECT_EQ(order, want);
  EXPECT_EQ(seen.size(), count);
  // With several ranks each one must have received at least one halo CV, or the loop below would
  // check nothing.
  if (mpitest::run().NoProc > 1) {
    EXPECT_FALSE(seen.empty());
  }
  // Every visited CV is a halo CV: held, outside the calculated CVs.
  const StkGridState& s = par.s();
  for (const auto& [ix, iy, iz] : seen) {
    EXPECT_FALSE(stkitertest::calculates(s, ix, iy, iz)) << ix << "," << iy << "," << iz;
  }
}

}  // namespace
