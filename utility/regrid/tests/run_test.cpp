// From one run to the next: a coarse octree channel run by hydrocore to convergence, its restart
// mapped by regrid onto a finer grid of the same channel, and hydrocore started from the mapped
// restart (StartMode 3), serially and on 2 processes.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "utility/regrid/tests/rgtest.h"

namespace {

namespace fs = std::filesystem;

// The sweeps of a converged run ("Solver :-) ... <n>") and its first residual of PF.
struct Converged {
  int sweeps = -1;
  double first = -1;
};

Converged converged(const std::string& out) {
  Converged c;
  std::smatch m;
  if (std::regex_search(out, m, std::regex(R"(Solver :-\) \S+ \S+\s+(\d+))")))
    c.sweeps = std::stoi(m[1]);
  if (std::regex_search(out, m, std::regex(R"(ISweep=\s+1 Err\(PF\)=\s*(\S+))")))
    c.first = std::stod(m[1]);
  return c;
}

TEST(RegridRun, HydrocoreStartsFromTheMappedRestart) {
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    const std::unique_ptr<kvtest::TempDir> work = rgtest::workFolder();
    const fs::path& dir = work->path();
    rgtest::casebuild(dir, rgtest::channel("old"));
    const rgtest::Run old = rgtest::program(dir, "hydrocore", {"old.kid"});
    ASSERT_EQ(old.status, 0) << old.out;
    ASSERT_GT(converged(old.out).sweeps, 0) << old.out;
    ASSERT_TRUE(fs::exists(dir / "old.kcpgrad"));

    rgtest::Channel fine = rgtest::channel("new", 12, 12);
    const std::vector<std::string> split =
        ranks > 0 ? std::vector<std::string>{"-p:" + std::to_string(ranks)}
                  : std::vector<std::string>{};
    const std::vector<std::string> run = ranks > 0 ? std::vector<std::string>{"new.kid", "-p:"}
                                                   : std::vector<std::string>{"new.kid"};
    rgtest::casebuild(dir, fine, split);
    const rgtest::Run fresh = rgtest::program(dir, "hydrocore", run, ranks);
    ASSERT_EQ(fresh.status, 0) << fresh.out;
    const Converged anew = converged(fresh.out);
    ASSERT_GT(anew.sweeps, 0) << fresh.out;

    const rgtest::Run r = rgtest::regrid(dir, {"-i:old", "-o:new"});
    ASSERT_EQ(r.status, 0) << r.out;
    const rgtest::Restart mapped = rgtest::readRestart((dir / "new_inter.kcp").string());
    const std::int32_t N = cftest::readKgrUsFile((dir / "new.kgr").string()).grid.sizes.NoCells;
    EXPECT_EQ(mapped.h.Head.NoCELLS, N);
    EXPECT_EQ(fs::file_size(dir / "new_inter.kcp"),
              120 + 4 * 4 + 4 * 4 * static_cast<std::size_t>(N) + 4);
    EXPECT_EQ(fs::file_size(dir / "new_inter.sord"), 16 + 4 * static_cast<std::size_t>(N));

    fine.main = "StartMode = 3\nNameStart = \"new_inter.kcp\"\n";
    rgtest::casebuild(dir, fine, split);
    const rgtest::Run again = rgtest::program(dir, "hydrocore", run, ranks);
    ASSERT_EQ(again.status, 0) << again.out;
    const Converged restarted = converged(again.out);
    ASSERT_GT(restarted.sweeps, 0) << again.out;
    EXPECT_LT(restarted.sweeps, anew.sweeps);
    EXPECT_LT(restarted.first, anew.first);
  }
}

}  // namespace
