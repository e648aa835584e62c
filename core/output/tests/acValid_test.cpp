// Validation outputs of a steady run and the dump of its structured field.
#include "core/output/acValid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/testing/stkcase.h"

namespace {

using hctest::slurp;
using hctest::StkCase;
using i32 = std::int32_t;

// A 2 x 2 x 1 case of unit CVs whose CV (2, 2) is of structure material: the solved UGX
// (flow, -2 everywhere), TS (structure: -3 there, 100 elsewhere) and the unsolved P.
struct Case : StkCase {
  hctest::InFolder here;
  Case()
      : StkCase({4, 4, 1}, {1, 1, 1}, {0, 0, 0},
                {{"UGX", 1, true, 4}, {"TS", 0, true, 5}, {"P", 0, false, 4}}),
        here(dir.path()) {
    c.stk.g.MatF(2, 2, 1) = 0;
    c.stk.g.MatS(2, 2, 1) = 1;
    geometry();
    fill(1, [](i32, i32, i32) { return -2.0; });
    fill(2, [](i32 ix, i32 iy, i32) { return ix == 2 && iy == 2 ? -3.0 : 100.0; });
    fill(3, [](i32, i32, i32) { return 5.0; });
  }
  void report(const std::string& option, i32 NoSweep = 12) {
    c.args = {"-rep:" + option};
    hc::acValidReport(c, "1.5 min      ", NoSweep);
  }
  std::vector<std::string> validate() const { return hctest::readlines(path("validate.txt")); }
  std::string first() const {
    return "   >ResFiles=\"" + c.main.CaseBase + "\" NoSweep=   12, Time=1.5 min";
  }
};

// Each line a real special datum of the case language: the volume-weighted mean of |value|
// over the CVs of the variable's phase, for each solved variable.
TEST(AcValidReport, GetValidWritesReferenceValues) {
  Case t;
  t.report("getvalid");
  EXPECT_EQ(hctest::readlines(t.path("validinfo.txt")),
            (std::vector<std::string>{R"(R("valid.UGX")= 2.00000E+00)",
                                      R"(R("valid.TS")= 3.00000E+00)"}));
  EXPECT_FALSE(std::filesystem::exists(t.path("validate.txt")));
}

// A reference file that cannot be created is a fatal error naming it.
TEST(AcValidReport, GetValidFileThatCannotBeCreated) {
  Case t;
  std::filesystem::create_directory(t.path("validinfo.txt"));
  const hctest::Ended e = hctest::run([&] { t.report("getvalid"); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_NE(std::find(e.console.begin(), e.console.end(), "C21"), e.console.end());
  EXPECT_NE(std::find(e.console.begin(), e.console.end(), "validinfo.txt"), e.console.end());
}

TEST(AcValidMean, VolumeWeightedOverThePhase) {
  StkCase t({4, 3, 1}, {1, 1, 1}, {0, 0, 0}, {{"T", 0, true, 4}, {"ALL", 0, true, 6}});
  t.c.stk.g.dx(3) = 3;  // the second flow CV is three times the first
  t.c.stk.g.MatF(3, 2, 1) = 0;
  t.c.stk.g.MatS(3, 2, 1) = 1;
  t.geometry();
  t.fill(1, [](i32 ix, i32, i32) { return ix == 2 ? -1.0 : 5.0; });
  t.fill(2, [](i32 ix, i32, i32) { return ix == 2 ? -1.0 : 5.0; });
  hc::acValidMean(t.c, 1);
  hc::acValidMean(t.c, 2);
  EXPECT_DOUBLE_EQ(t.c.cas.PhiINFO(1).ValidValue, 1.0);               // flow CV only
  EXPECT_DOUBLE_EQ(t.c.cas.PhiINFO(2).ValidValue, (1.0 + 15.0) / 4);  // both, by volume
}

struct ValidCase {
  std::string label;
  std::string option;
  std::vector<std::pair<std::string, float>> refs;  // reference values of the case
  double ugx;                                       // value of UGX (2 without a reference)
  std::vector<std::string> lines;                   // after the first line
};

// UGX is 2 (or NaN), TS 3.
TEST(AcValidReport, ValidCompares) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ValidCase> cases{
      {"agree", "valid", {{"valid.UGX", 2.001f}, {"valid.TS", 3.0f}}, -2, {"   >Validation = OK!"}},
      {"capitals", "VALID", {{"valid.UGX", 2.001f}}, -2, {"   >Validation = OK!"}},
      {"differs",
       "valid",
       {{"valid.UGX", 2.1f}, {"valid.TS", 3.0f}},
       -2,
       {R"(   #PHI="UGX             " CurVal=  2.0000    , Valid=  2.1000    , Differ=     2.439 %)"}},
      {"tolerance",
       "Valid",
       {{"valid.UGX", 2.1f}, {"valideps", 0.05f}},
       -2,
       {"   >Validation = OK!"}},
      {"none", "valid", {{"valid.P", 5.0f}}, -2, {"   >ERROR: Validation Values not FOUND !!!"}},
      {"nan value",
       "valid",
       {{"valid.UGX", 2.0f}, {"valid.TS", 3.0f}},
       nan,
       {R"(   #PHI="UGX             " CurVal=         NaN, Valid=  2.0000    , Differ=       NaN %)"}},
      {"nan reference",
       "valid",
       {{"valid.TS", std::numeric_limits<float>::quiet_NaN()}},
       -2,
       {R"(   #PHI="TS              " CurVal=  3.0000    , Valid=         NaN, Differ=       NaN %)"}},
  };
  for (const ValidCase& v : cases) {
    Case t;
    for (const auto& [name, value] : v.refs) t.special(name, value);
    t.fill(1, [&](i32, i32, i32) { return v.ugx; });
    t.report(v.option);
    std::vector<std::string> want{t.first()};
    want.insert(want.end(), v.lines.begin(), v.lines.end());
    EXPECT_EQ(t.validate(), want) << v.label;
  }
}

TEST(AcValidReport, ZeroAgreesWithZero) {
  Case t;
  t.fill(1, [](i32, i32, i32) { return 0.0; });
  t.special("valid.UGX", 0.0f);
  t.report("valid");
  EXPECT_EQ(t.validate(), (std::vector<std::string>{t.first(), "   >Validation = OK!"}));
}

// The performance line names the solved variable with the largest error, appended each run.
TEST(AcValidReport, LesLine) {
  Case t;
  t.c.cas.PhiINFO(1).Err = 1e-3f;
  t.c.cas.PhiINFO(2).Err = 2e-3f;
  t.c.cas.PhiINFO(2).MonValue = 2.5;
  t.c.cas.PhiINFO(3).Err = 9e-3f;  // not solved
  t.report("les");
  t.c.cas.PhiINFO(2).IsSolvedApart = true;  // solved outside the sweep: not reported
  t.report("les", 7);
  const std::string label = "Solver=" + std::string(33, ' ');
  EXPECT_EQ(t.validate(),
            (std::vector<std::string>{
                label + ", NoSweep=   12 Time=1.5 min Err(TS              )= 2.00E-03 "
                        "MonVal(TS              )= 2.50E+00",
                label + ", NoSweep=    7 Time=1.5 min Err(UGX             )= 1.00E-03 "
                        "MonVal(UGX             )= 0.00E+00"}));
}

TEST(AcValidReport, NothingWithoutOrWithAnotherOption) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-rep:other"}, {"-lst"}}) {
    Case t;
    t.c.args = args;
    hc::acValidReport(t.c, "1.5 min", 12);
    EXPECT_TRUE(std::filesystem::is_empty(t.dir.path())) << (args.empty() ? "" : args[0]);
  }
}

template <class T>
T at(const std::string& b, std::size_t pos) {
  T v;
  std::memcpy(&v, b.data() + pos, sizeof v);
  return v;
}

// 8 + 12 + 4 + 4 + 13 + 8 nS + N + 4 nS N bytes, N = 2 x 2 x 1 inner CVs, nS = 2; a stale dump
// is replaced.
TEST(AcValidReport, CompareWritesTheDump) {
  Case t;
  t.fill(1, [](i32 ix, i32 iy, i32) { return ix * ix + 10.0 * iy; });
  std::ofstream(t.path("kvor_7qt.result")) << "stale";
  t.report("compare");
  const std::string b = slurp(t.path("kvor_7qt.result"));
  const std::size_t N = 4, nS = 2;
  ASSERT_EQ(b.size(), 8 + 12 + 4 + 4 + 13 + 8 * nS + N + 4 * nS * N);
  EXPECT_EQ(b.substr(0, 8), hc::kResultFileSignature);
  EXPECT_EQ(
      (std::array{at<i32>(b, 8), at<i32>(b, 12), at<i32>(b, 16), at<i32>(b, 20), at<i32>(b, 24)}),
      (std::array<i32, 5>{2, 2, 1, 2, 12}));
  EXPECT_EQ(b.substr(28, 13), "1.5 min      ");
  EXPECT_EQ(b.substr(41, 16), "UGX     TS      ");
  // The structure CV (2, 2) 4, the flow CVs 2.
  EXPECT_EQ(b.substr(57, 4), std::string("\x04\x02\x02\x02", 4));
  // UGX: the mean of its values at ix and ix + 1; TS as stored.
  std::size_t k = 0;
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 2; ix <= 3; ++ix, ++k) {
      EXPECT_EQ(
          at<float>(b, 61 + 4 * k),
          static_cast<float>(0.5 * ((ix * ix + 10.0 * iy) + ((ix + 1) * (ix + 1) + 10.0 * iy))));
      EXPECT_EQ(at<float>(b, 61 + 16 + 4 * k), ix == 2 && iy == 2 ? -3.0f : 100.0f);
    }
}

// A velocity component along a direction of one CV is copied, not averaged.
TEST(AcValidReport, CompareCopiesAlongASingleCV) {
  StkCase t({3, 3, 1}, {1, 1, 1}, {0, 0, 0}, {{"UGZ", 3, true, 4}});
  hctest::InFolder here(t.dir.path());
  t.fill(1, [](i32, i32, i32 iz) { return 4.0 * iz; });
  t.c.args = {"-rep:compare"};
  hc::acValidReport(t.c, "", 3);
  const std::string b = slurp(t.path("kvor_7qt.result"));
  ASSERT_EQ(b.size(), 8u + 12 + 4 + 4 + 13 + 8 + 1 + 4);
  EXPECT_EQ((std::array{at<i32>(b, 8), at<i32>(b, 12), at<i32>(b, 16)}),
            (std::array<i32, 3>{1, 1, 1}));
  EXPECT_EQ(at<float>(b, 8 + 12 + 4 + 4 + 13 + 8 + 1), 4.0f);
}

}  // namespace
