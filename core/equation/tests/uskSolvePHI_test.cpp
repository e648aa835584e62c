// The solve sequence of one variable on a 10-cell unstructured line (7 flow and 3 structure
// cells) with a faked assembly and correction: the shared velocity reference, the zero field,
// the reference count by Phase and Ppoint, the residual window, the boundary values' widening
// of the extremes, and the refusal of ATDMA (test catalogue: text N reads "C<N>").
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/testing/hctest.h"
#include "core/testing/uskline.h"

namespace {

using hc::HcContext;
using usktest::Line;

// UGY solved with UGX present stores the mean of its fresh reference and UGX's stored one; a
// UGZ record that the case does not index as UGZ is left out even though it holds a
// reference; indexed, the mean is of three. The reference count of a flow-cell variable is
// the 7 flow cells of the line.
TEST(UskSolvePHI, VelocityReferenceIsTheMeanOfThePresentComponents) {
  for (const bool withZ : {false, true}) {
    Line l;
    HcContext& c = l.c;
    l.prepare({"UGX", "UGY", "UGZ"}, 2.0);
    c.cas.PhiINFO(1).RefTot = 4.0;
    c.cas.PhiINFO(3).RefTot = 9.0;
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    c.cas.PhiIdx.IUGZ = withZ ? 3 : 0;
    hc::TPhiInfo& p = c.cas.PhiINFO(2);
    p.Phase = 4;
    hc::acSolvePHI(c, 2);
    const double mean = withZ ? (4.0 + 2.0 + 9.0) / 3.0 : (4.0 + 2.0) / 2.0;
    EXPECT_TRUE(c.solve.IsCurVel);
    EXPECT_DOUBLE_EQ(p.RefTot, mean) << withZ;
    EXPECT_EQ(p.RefMax, p.RefTot / static_cast<double>(7.0f + 1e-20f)) << withZ;
    EXPECT_EQ(c.cas.PhiINFO(1).RefTot, 4.0);  // the other components keep theirs
    EXPECT_EQ(c.cas.PhiINFO(3).RefTot, 9.0);
  }
}

// A field that is 0 everywhere gives RefCor 1; a field with a value gives its magnitude.
TEST(UskSolvePHI, ZeroFieldGivesCorrectionReferenceOne) {
  Line l;
  HcContext& c = l.c;
  l.prepare({"T"}, 3.0);
  hc::acSolvePHI(c, 1);
  EXPECT_EQ(c.cas.PhiINFO(1).RefCor, 1.0);
  EXPECT_EQ(c.cas.PhiINFO(1).CurMaxValue, 0.0);
  c.fields.usF8(6, 1) = -2.5;
  hc::acSolvePHI(c, 1);
  EXPECT_EQ(c.cas.PhiINFO(1).RefCor, 2.5);
  EXPECT_EQ(c.cas.PhiINFO(1).CurMinValue, -2.5);
}

// The counts the start-up check takes from the line: 10 cells, 7 flow, 3 structure, and every
// node kind the flow cells; the reference divides by the one the Phase/Ppoint table picks.
TEST(UskSolvePHI, ReferenceCountFollowsPhaseAndPpoint) {
  Line l;
  HcContext& c = l.c;
  l.prepare({"T"}, 12.0);
  const hc::AcRefCounts& k = c.lsolv.counts;
  EXPECT_EQ(k.NoCellsAll, 10.0f);
  EXPECT_EQ(k.NoCellsFlow, 7.0f);
  EXPECT_EQ(k.NoCellsStruct, 3.0f);
  EXPECT_EQ(k.NoNodesX, 7.0f);
  EXPECT_EQ(k.NoNodesY, 7.0f);
  EXPECT_EQ(k.NoNodesZ, 7.0f);
  struct Case {
    std::int32_t Phase, Ppoint;
    float N;
  };
  hc::TPhiInfo& p = c.cas.PhiINFO(1);
  for (const Case& t : std::vector<Case>{{0, 1, 10},
                                         {1, 0, 10},
                                         {2, 1, 7},
                                         {3, 2, 7},
                                         {4, 3, 7},
                                         {4, 0, 7},
                                         {5, 1, 3},
                                         {5, 0, 3},
                                         {6, 2, 10},
                                         {9, 0, 10}}) {
    p.Phase = t.Phase;
    p.Ppoint = t.Ppoint;
    hc::acSolvePHI(c, 1);
    EXPECT_EQ(p.RefMax, 12.0 / static_cast<double>(t.N + 1e-20f)) << t.Phase << " " << t.Ppoint;
    EXPECT_EQ(c.res.CurRefMaxRes, p.RefMax);
  }
}

// The residual window by TypeResWin: 1 the largest residual, 2 the total, 3 (and any other
// value) the correction, each over its reference, in single precision.
TEST(UskSolvePHI, ResidualWindowFollowsTypeResWin) {
  Line l;
  HcContext& c = l.c;
  l.prepare({"T"}, 8.0);
  c.fields.usF8(2, 1) = 0.4;
  hc::TPhiInfo& p = c.cas.PhiINFO(1);
  p.Phase = 1;  // 10 cells: RefMax 0.8
  const double refMax = 8.0 / static_cast<double>(10.0f + 1e-20f);
  for (const auto& [kind, want] : std::vector<std::pair<int, double>>{{1, 2.0 / (1e-40 + refMax)},
                                                                      {2, 4.0 / (1e-40 + 8.0)},
                                                                      {3, 0.1 / (1e-40 + 0.4)},
                                                                      {7, 0.1 / (1e-40 + 0.4)}}) {
    c.solve.TypeResWin = kind;
    p.Err = -1.0f;
    hc::acSolvePHI(c, 1);
    EXPECT_EQ(p.Err, static_cast<float>(want)) << kind;
    EXPECT_EQ(p.MaxRes, 2.0);
    EXPECT_EQ(p.TotRes, 4.0);
    EXPECT_EQ(p.MaxCor, 0.1);
  }
}

// The boundary-face values of the variable widen the extremes of the corrected field; those of
// another variable do not; boundary values inside the field's range leave its extremes.
TEST(UskSolvePHI, BoundaryValuesWidenTheExtremes) {
  Line l;
  HcContext& c = l.c;
  l.prepare({"T", "S"}, 1.0);
  for (std::int32_t id = 1; id <= 10; ++id) c.fields.usF8(id, 2) = id;
  const std::int32_t last = c.uskr.IFBS_L;
  ASSERT_GT(last, 2);
  c.fields.usFBV(1, 2) = -3.0;
  c.fields.usFBV(last, 2) = 12.5;
  c.fields.usFBV(last + 1, 2) = 99.0;  // the spare record is no face
  c.fields.usFBV(2, 1) = 50.0;
  hc::acSolvePHI(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).CurMinValue, -3.0);
  EXPECT_EQ(c.cas.PhiINFO(2).CurMaxValue, 12.5);
  for (std::int32_t f = 1; f <= last + 1; ++f) c.fields.usFBV(f, 2) = 5.0;
  hc::acSolvePHI(c, 2);
  EXPECT_EQ(c.cas.PhiINFO(2).CurMinValue, 1.0);
  EXPECT_EQ(c.cas.PhiINFO(2).CurMaxValue, 10.0);
}

// ATDMA is a structured solver: the start-up check on the line stops with 111 and 113.
TEST(UskCheckSolvers, AtdmaIsRefusedOnTheUnstructuredGrid) {
  Line l;
  HcContext& c = l.c;
  c.solver.LESNames = {"ATDMA"};
  const hctest::Ended e = hctest::run([&] { hc::acCheckSolvers(c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(c.err.ErrorText[1], "C111 ATDMA");
  EXPECT_EQ(c.err.ErrorText[2], " /C113");
  EXPECT_EQ(c.err.ErrorText[3], "");
}

}  // namespace
