// The validation outputs of a whole steady run: the example cavity (64 x 64 CVs, UGX started at
// 0.002, 5 sweeps) compiled by casebuild and run by hydrocore with the option -rep:<kind>,
// which the end of the steady loop calls.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include "core/output/acValid.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The example cavity with the special data `extra` added to [Special Data].
std::string cavity(const std::string& extra = "") {
  std::string text;
  for (const std::string& l : readlines(fs::path(KV_TESTDATA) / "../examples/cavity/cavity.k")) {
    if (l == "N = 40") {
      text += "N = 64\n";
    } else if (l.starts_with("MaxSweep = ")) {
      text += "MaxSweep = 5\n";
    } else if (l == "Init(\"UGX\") = 0") {
      text += "Init(\"UGX\") = 0.002\n";
    } else {
      text += l + "\n";
      if (l == "[Special Data]") text += extra;
    }
  }
  return text;
}

struct CavityRun {
  Sandbox s;
  explicit CavityRun(const std::string& name) : s("valid_" + name) {}
  // Compiles the case and runs it with the option on `ranks` processes; the run's status.
  int run(const std::string& text, const std::string& option, int ranks = 0) {
    s.file("cavity.k", text);
    EXPECT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
    Lines args{"cavity.kid", option};
    if (ranks > 0) args.push_back("-p:");
    return s.run(kHydrocore, args, ranks).status;
  }
  Lines lines(const std::string& file) const { return readlines(s.work() / file); }
};

// getvalid writes the reference values; pasted into the case they agree with the next run; one
// 5 % off is reported and takes away the OK; without any there is the error line.
TEST(ValidationRun, ReferenceValuesThenComparison) {
  CavityRun r("refs");
  ASSERT_EQ(r.run(cavity(), "-rep:getvalid"), 0);
  const Lines refs = r.lines("validinfo.txt");
  // One line per solved variable, the mean of |value| over the flow CVs.
  const std::regex ref(R"re(R\("valid\.(PF|UGX|UGY)"\)= (-?\d\.\d{5}E[-+]\d\d))re");
  ASSERT_EQ(refs.size(), 3u);
  std::smatch m;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    ASSERT_TRUE(std::regex_match(refs[i], m, ref)) << refs[i];
    EXPECT_EQ(m[1], (std::array<const char*, 3>{"PF", "UGX", "UGY"}[i]));
  }
  ASSERT_TRUE(std::regex_match(refs[1], m, ref));
  const double ugx = std::stod(m[2]);
  EXPECT_GT(ugx, 0.0);
  EXPECT_FALSE(fs::exists(r.s.work() / "validate.txt"));

  std::string pasted;
  for (const std::string& l : refs) pasted += l + "\n";
  ASSERT_EQ(r.run(cavity(pasted), "-rep:VALID"), 0);
  const std::regex first(
      R"(   >ResFiles=".*cavity" NoSweep= *\d+, Time=\d{3}\.\d{2}\.\d{2}:\d{3})");
  Lines v = r.lines("validate.txt");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(std::regex_match(v[0], first)) << v[0];
  EXPECT_EQ(v[1], "   >Validation = OK!");

  // UGX's reference 5 % above the run's mean: the difference |a - b| / (|a| + |b|) is 2.439 %.
  char shifted[32];
  std::snprintf(shifted, sizeof shifted, "%.5E", ugx * 1.05);
  const std::string off = refs[0] + "\n" + R"(R("valid.UGX")= )" + shifted + "\n";
  ASSERT_EQ(r.run(cavity(off), "-rep:valid"), 0);
  v = r.lines("validate.txt");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(std::regex_match(v[2], first)) << v[2];
  const std::regex differ(
      R"re(   #PHI="UGX             " CurVal= 0\.\d{5}E[-+]\d\d, Valid= 0\.\d{5}E[-+]\d\d, )re"
      R"re(Differ=     2\.43[89] %)re");
  EXPECT_TRUE(std::regex_match(v[3], differ)) << v[3];

  ASSERT_EQ(r.run(cavity(), "-rep:valid"), 0);
  v = r.lines("validate.txt");
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[5], "   >ERROR: Validation Values not FOUND !!!");
}

// The performance line names the solver serially and the process count on 4 processes.
TEST(ValidationRun, PerformanceLine) {
  CavityRun r("les");
  ASSERT_EQ(r.run(cavity(), "-rep:les"), 0);
  ASSERT_EQ(r.run(cavity(), "-rep:les", 4), 0);
  const Lines v = r.lines("validate.txt");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].starts_with("Solver=")) << v[0];
  EXPECT_TRUE(v[1].starts_with("ParalSolver(4)=")) << v[1];
  for (const std::string& l : v) EXPECT_NE(l.find(", NoSweep="), std::string::npos) << l;
}

// The dump of the structured field: its size from the inner CVs and the solved variables; a
// stale dump is replaced; a parallel run writes none.
TEST(ValidationRun, ResultDump) {
  CavityRun r("dump");
  r.s.file(std::string(hc::kResultFileName), "stale");
  ASSERT_EQ(r.run(cavity(), "-rep:compare"), 0);
  const std::uintmax_t N = 64 * 64, nS = 3;
  EXPECT_EQ(fs::file_size(r.s.work() / hc::kResultFileName),
            8 + 12 + 4 + 4 + 13 + 8 * nS + N + 4 * nS * N);
  CavityRun p("dump2");
  ASSERT_EQ(p.run(cavity(), "-rep:compare", 2), 0);
  EXPECT_FALSE(fs::exists(p.s.work() / hc::kResultFileName));
}

}  // namespace
