// A TG source on an interface patch whose face is a seam between the ranks: the flow CV on one
// rank, the structure CV beyond it on the next. Each side's terms are added once, by the rank
// that calculates the CV, as in the serial block; the halo copies on the other rank take none.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/stkSrc.h"
#include "core/testing/stkbcbox.h"
#include "core/testing/stkiterbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using stkitertest::calculates;
using i32 = std::int32_t;

// 8 CVs along X: on 2 ranks 2..5 | 6..9, on 4 ranks pairs; the face between CVs 5 and 6 is a
// seam on both. The gas fills one side of it, the structure the other.
struct Seam {
  bool gasLeft;
  i32 gas() const { return gasLeft ? 5 : 6; }
  i32 solid() const { return gasLeft ? 6 : 5; }
};

MgStructSpec line(const Seam& k, const NtRun* run) {
  MgStructSpec sp;
  sp.calc = {8, 1, 1};
  sp.width = {0.5f, 1.0f, 1.0f};
  sp.solid.lo = {k.gasLeft ? 6 : 2, 1, 1};
  sp.solid.hi = {k.gasLeft ? 9 : 5, 1, 1};
  if (run) sp.NoSD = {run->NoProc, 1, 1};
  return sp;
}

// The block with TG 4 in the gas CV, TS 10 in the structure CV, and a linear TG source
// (coefficient 3) on the interface patch of the gas CV, applied.
struct SeamBox : BCBox {
  // The solver's terms without the interface exchange.
  struct NoInterface final : StkModelTerms {
    void stkInterfaceTGTS(HcContext&) override {}
  } terms;
  SeamBox(const Seam& k, const NtRun* run)
      : BCBox(line(k, run), {"TG", "TS"},
              {{"SEAM",
                5,
                {k.gas(), k.gas(), 1, 1, 1, 1},
                static_cast<std::int16_t>(k.gasLeft ? 0x02 : 0x01),
                {}}},
              run) {
    var(1).Phase = 4;
    var(2).Phase = 5;
    c.cas.PhiIdx.ITS = 2;
    c.stkSrc.terms = &terms;  // the interface exchange is not tested here
    AcCase& s = c.cas;
    s.Main.NoSource = 1;
    s.VSource.e.assign(1, {});
    s.VSource.allocated = true;
    s.DH_SRC.e.assign(1, {});
    s.DH_SRC.allocated = true;
    s.VSource.e[0].IPATCH = 1;
    s.VSource.e[0].IPHI = 1;
    acInitVariant(s.VSource.e[0].Coef, 3.0f);
    acInitVariant(s.VSource.e[0].Value, 0.0f);
    for (i32 ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) {
      phi(1, ix, 1, 1) = 4.0;
      phi(2, ix, 1, 1) = 10.0;
    }
    current(1);
    c.res.CurRefTotRes = 0;
    stkApplySources(c);
  }
};

// Sum over every held CV of the array.
double total(const cf::Array3<double>& a) {
  double t = 0;
  for (const double v : a.span()) t += v;
  return t;
}
double total(const StkArray3<double>& a) {
  double t = 0;
  for (std::int64_t i = 0; i < a.size(); ++i) t += a.data[i];
  return t;
}

TEST(StkSrcMpi, InterfaceSourceOnASeamIsAddedOnce) {
  for (const bool gasLeft : {true, false}) {
    const Seam k{gasLeft};
    SeamBox one(k, nullptr), par(k, &mpitest::run());
    const StkGridState& s = par.s();
    for (i32 ix = 2; ix <= 9; ++ix) {
      if (!calculates(s, ix, 1, 1)) continue;
      EXPECT_EQ(par.c.les.Ap(ix, 1, 1), one.c.les.Ap(ix, 1, 1)) << gasLeft << " CV " << ix;
      EXPECT_EQ(par.c.les.Rp(ix, 1, 1), one.c.les.Rp(ix, 1, 1)) << gasLeft << " CV " << ix;
      EXPECT_EQ(par.c.stkWork.S.Rp(ix, 1, 1), one.c.stkWork.S.Rp(ix, 1, 1))
          << gasLeft << " CV " << ix;
    }
    // Nothing lands in a halo CV: the sums over every rank's held CVs and the reference
    // residual are the serial block's.
    double sums[3] = {total(par.c.les.Rp), total(par.c.stkWork.S.Rp), par.c.res.CurRefTotRes};
    mpSUMN_8(sums, 3);
    EXPECT_EQ(sums[0], total(one.c.les.Rp)) << gasLeft;
    EXPECT_EQ(sums[1], total(one.c.stkWork.S.Rp)) << gasLeft;
    EXPECT_EQ(sums[2], one.c.res.CurRefTotRes) << gasLeft;
    EXPECT_NE(one.c.res.CurRefTotRes, 0.0);
  }
}

}  // namespace
