// The structured correction loop with its pass, deferred sum and vertex values replaced by a
// spy: the order of the calls with and without the deferred corrections, the end test, the
// cleared marks and accumulator, the trace settings file and its blocks, and the stops of the
// parts still to come.
#include "core/vof/stkVOF.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/vof/uskVOFTsui.h"

namespace {

using Lines = std::vector<std::string>;

// The calls of the loop: "V" the vertex values, "P<n>" pass n, "D" the deferred sum.
struct Spy : hc::StkTsuiSteps {
  Lines calls;
  std::function<std::int32_t(int pass, int iteration)> count = [](int, int) { return 0; };
  void stkCalcVertexVOF(hc::HcContext&, hc::StkVOFState&, int mode) override {
    EXPECT_EQ(mode, 2);
    calls.push_back("V");
  }
  void stkCorrVOF_TSUI(hc::HcContext&, hc::StkVOFState&, int pass, std::int32_t& n,
                       int iteration) override {
    calls.push_back("P" + std::to_string(pass));
    n = count(pass, iteration);
  }
  void stkTsuiApplyDeferred(hc::HcContext&, hc::StkVOFState&) override { calls.push_back("D"); }
};

// A context with the variable VOF on 3 × 2 × 1 CVs, the accumulator and the user variable
// VOF_iGO.
struct Loop {
  hc::HcContext c;
  hc::AcVOFArrays a;
  hc::StkVOFState s;
  Spy spy;
  Loop() {
    hctest::setup(c);
    c.cas.PhiINFO.e.resize(1);
    c.cas.PhiINFO(1).Name = "VOF";
    c.cas.PhiIdx.IVOF = 1;
    c.model.MAX_VOFCOR_ITER = 60;
    c.fields.F8 = hc::StkTable4<double>({1, 1, 1, 1}, {3, 2, 1, 1}, 0.5);
    c.fields.F4 = hc::StkTable4<float>({1, 1, 1, 1}, {3, 2, 1, 1}, 7.0f);
    c.cas.Main.NoUSER = 1;
    c.cas.UserInfo.e.resize(1);
    c.cas.UserInfo.allocated = true;
    c.cas.UserInfo.e[0].Name = "VOF_iGO";
    a.stVOF_A2V = cf::Array3<float>({1, 1, 1}, {3, 2, 1}, 5.0f);
    a.VertexF8 = hc::StkTable4R4({1, 1, 1, 1}, {4, 3, 2, 2}, 0.25f);
    s.a = &a;
    s.steps = &spy;
    s.trace.read = true;  // no settings file unless a test asks
  }
};

TEST(StkVOF, OrderOfThePassesWithAndWithoutDeferredCorrections) {
  // Passes 1, 3 and 4 change something in the first iteration only.
  const auto first = [](int pass, int it) { return it == 1 && pass != 2 && pass < 5 ? 1 : 0; };
  const Lines tail{"P5", "P6", "P1", "D", "P2", "D", "P3", "P4", "D"};
  {
    Loop t;
    t.spy.count = first;
    hc::stkCalcVOFFlux(t.c, t.s);
    Lines want{"V", "P5", "P6", "P1", "D", "P2", "D", "V", "P3", "V", "P4", "V", "D"};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(t.spy.calls, want);
    EXPECT_EQ(t.c.loop.set.VofCorIter, 1);
    EXPECT_EQ(t.a.stVOF_A2V(1, 1, 1), 5.0f);  // untouched without deferred corrections
  }
  {
    // Deferred: passes 3 and 4 decide on the same field, the sum after pass 4 and the vertex
    // values after it in every iteration.
    Loop t;
    t.c.model.IsDefferedCorrTSUI = true;
    t.spy.count = first;
    hc::stkCalcVOFFlux(t.c, t.s);
    Lines want{"V", "P5", "P6", "P1", "D", "P2", "D", "V", "P3", "P4", "D", "V"};
    want.insert(want.end(), tail.begin(), tail.end());
    want.push_back("V");
    EXPECT_EQ(t.spy.calls, want);
    for (const float x : t.a.stVOF_A2V.span()) EXPECT_EQ(x, 0.0f);
  }
}

TEST(StkVOF, LoopClearsTheMarksAndEndsAtItsLimit) {
  Loop t;
  t.spy.count = [](int pass, int) { return pass == 2 ? 1 : 0; };
  testing::internal::CaptureStdout();
  hc::stkCalcVOFFlux(t.c, t.s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "AfterSolve_VOF: Exceeded the number of inner iterations =    60 !\n");
  EXPECT_EQ(t.c.loop.set.VofCorIter, 60);
  for (const float x : t.c.fields.F4.span()) EXPECT_EQ(x, 0.0f);
  // No iteration: the vertex values once.
  Loop none;
  none.c.model.MAX_VOFCOR_ITER = 0;
  testing::internal::CaptureStdout();
  hc::stkCalcVOFFlux(none.c, none.s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "AfterSolve_VOF: Exceeded the number of inner iterations =     0 !\n");
  EXPECT_EQ(none.spy.calls, Lines{"V"});
}

// Runs f in the folder and comes back.
template <class F>
void inFolder(const std::string& dir, F&& f) {
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  f();
  std::filesystem::current_path(back);
}

TEST(StkVOF, TraceSettingsAreReadOnceInSerialRunsOnly) {
  kvtest::TempDir d;
  // No file: off for the run, and not looked for again.
  {
    Loop t;
    t.s.trace.read = false;
    inFolder(d.root(), [&] { hc::stkCalcVOFFlux(t.c, t.s); });
    EXPECT_TRUE(t.s.trace.read);
    EXPECT_FALSE(t.s.trace.on);
    std::ofstream(d.root() + "VOF_TSUI.ideb") << "1 1 1 T 1 2 3 4 5 6 7 8 9 10 2 3 1 2\n";
    inFolder(d.root(), [&] { hc::stkCalcVOFFlux(t.c, t.s); });
    EXPECT_FALSE(t.s.trace.on);
  }
  // A parallel run never reads it.
  {
    Loop t;
    t.s.trace.read = false;
    t.c.run.IsParallel = true;
    inFolder(d.root(), [&] { hc::stkCalcVOFFlux(t.c, t.s); });
    EXPECT_FALSE(t.s.trace.on);
    EXPECT_FALSE(t.s.trace.read);
  }
  // A serial run reads it and prints the window of the traced step.
  {
    Loop t;
    t.s.trace.read = false;
    t.c.loop.iTime = t.c.loop.iSweep = 1;
    t.spy.count = [](int pass, int it) { return it == 1 && pass == 1 ? 1 : 0; };
    hc::acOpenUnitChecked(t.c, hc::kLuDebug, d.root() + "case.deb");
    inFolder(d.root(), [&] { hc::stkCalcVOFFlux(t.c, t.s); });
    hc::acCloseAllUnits(t.c.units);
    EXPECT_TRUE(t.s.trace.on);
    EXPECT_EQ(t.s.trace.window, (std::array<std::int32_t, 4>{2, 3, 1, 2}));
    const Lines deb = hctest::readlines(d.root() + "case.deb");
    EXPECT_EQ(hctest::countStarting(deb, " VOF_TSUI: BEGIN"), 1u);
    EXPECT_EQ(hctest::countStarting(deb, " VOF_TSUI: STEP I (F > 1)"), 1u);
    EXPECT_EQ(hctest::countStarting(deb, " VOF_TSUI: stVertex"), 1u);
    EXPECT_EQ(hctest::countStarting(deb, " VOF_TSUI: STEP II"), 0u);
    // The two IY rows of the window for each IZ: one of the field, two of the vertices.
    EXPECT_EQ(hctest::countStarting(deb, "  IY, IZ="), 2u + 2u + 2u * 2u);
  }
  // Unreadable settings leave it off.
  hc::StkTsuiTrace t;
  std::ofstream(d.root() + "bad.ideb") << "1 1 X T 1 2 3\n";
  EXPECT_FALSE(hc::stkTsuiReadTrace(d.root() + "bad.ideb", t));
  std::ofstream(d.root() + "short.ideb") << "1 1 1 .FALSE. 1 2 3\n";
  EXPECT_FALSE(hc::stkTsuiReadTrace(d.root() + "short.ideb", t));
  EXPECT_FALSE(hc::stkTsuiReadTrace(d.root() + "none.ideb", t));
}

// The seam with its first `have` parts given: the vertex values, then the pass.
struct Partial : hc::StkTsuiSteps {
  int have = 0;
  void stkCalcVertexVOF(hc::HcContext& c, hc::StkVOFState& s, int mode) override {
    if (have < 1) StkTsuiSteps::stkCalcVertexVOF(c, s, mode);
  }
  void stkCorrVOF_TSUI(hc::HcContext& c, hc::StkVOFState& s, int pass, std::int32_t& n,
                       int iteration) override {
    if (have < 2) StkTsuiSteps::stkCorrVOF_TSUI(c, s, pass, n, iteration);
    n = 0;
  }
};

TEST(StkVOF, PartsStillToComeStopNamingThemselves) {
  struct Row {
    int have;
    bool deferred;
    const char* stop;  // null: the loop ends
  };
  for (const Row& r : {Row{0, false, "stkCalcVertexVOF"}, Row{1, false, "stkCorrVOF_TSUI"},
                       Row{2, true, "stkTsuiApplyDeferred"}, Row{2, false, nullptr}}) {
    Loop t;
    Partial p;
    p.have = r.have;
    t.c.model.IsDefferedCorrTSUI = r.deferred;
    t.s.steps = &p;
    const hctest::Ended e = hctest::run([&] { hc::stkCalcVOFFlux(t.c, t.s); });
    if (r.stop == nullptr) {
      EXPECT_EQ(e.code, INT_MIN);
      continue;
    }
    EXPECT_EQ(e.code % 256, 9) << r.stop;
    EXPECT_EQ(t.c.err.ErrorText[1], "C420");
    EXPECT_EQ(t.c.err.ErrorText[2], r.stop);
  }
}

}  // namespace
