// The GoogleTest main of every MPI test binary (see mpitest.h). The result listener uses MPI
// directly, so a fault of the binding layer shows in the tests rather than in the harness.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fmpich/testing/mpitest.h"

namespace {

hc::NtRun theRun;

// After each test, every rank learns whether the test failed on any rank: a rank that passed
// records a failure naming the ranks that did not, and rank 0 prints their messages.
class AllRanksResult : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { failures_.clear(); }

  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (!r.failed() || reporting_) return;
    failures_ += (r.file_name() ? r.file_name() : "?") + std::string(":") +
                 std::to_string(r.line_number()) + ": " + r.message() + "\n";
  }

  // Runs before the result printer's OnTestEnd (end events go to listeners in reverse order)
  // while the test still collects results, so a failure added here is the test's own.
  void OnTestEnd(const testing::TestInfo& info) override {
    const int failed = info.result()->Failed() ? 1 : 0;
    int nfailed = 0;
    MPI_Allreduce(&failed, &nfailed, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
    if (nfailed == 0) return;
    const std::vector<std::string> texts = gatherFailures();
    reporting_ = true;
    // Rank 0 printed its own failures already; it adds those of the other ranks. Another rank
    // that passed records that the test failed elsewhere.
    for (std::size_t p = 1; p < texts.size(); ++p)
      if (!texts[p].empty()) ADD_FAILURE() << "failed on rank " << p << ":\n" << texts[p];
    if (!failed && theRun.MyID != 0) ADD_FAILURE() << "failed on another rank";
    reporting_ = false;
  }

 private:
  // The failure texts of every rank, on rank 0 (empty elsewhere).
  std::vector<std::string> gatherFailures() const {
    const int P = theRun.NoProc;
    const int len = static_cast<int>(failures_.size());
    std::vector<int> lens(P), displs(P);
    MPI_Gather(&len, 1, MPI_INT, lens.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    int total = 0;
    for (int p = 0; p < P; ++p) {
      displs[p] = total;
      total += lens[p];
    }
    std::string all(theRun.MyID == 0 ? total : 0, ' ');
    MPI_Gatherv(failures_.data(), len, MPI_CHAR, all.data(), lens.data(), displs.data(), MPI_CHAR,
                0, MPI_COMM_WORLD);
    std::vector<std::string> texts;
    if (theRun.MyID == 0)
      for (int p = 0; p < P; ++p) texts.push_back(all.substr(displs[p], lens[p]));
    return texts;
  }

  std::string failures_;
  bool reporting_ = false;
};

}  // namespace

namespace mpitest {
const hc::NtRun& run() {
  return theRun;
}
}  // namespace mpitest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int rc = hc::ntMpiInit(theRun);
  if (rc != 0) {
    std::fprintf(stderr, "MPI start failed with code %d\n", rc);
    return 1;
  }
  theRun.IsParallel = true;
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  if (theRun.MyID != 0) delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new AllRanksResult);
  const int result = RUN_ALL_TESTS();
  int worst = 0;
  MPI_Allreduce(&result, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (hc::ntMpiFinalize() != 0) worst = 1;
  return worst;
}
