// hydrocore run as a program, serially and under mpirun: its console, listing, files and exit
// status at start-up and finish. The console texts are exact through the test catalogue,
// whose text N reads "C<N>".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/hctest.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using hctest::readlines;

// The mpirun command line without the rank count, as CMake builds it for the MPI tests.
Lines mpirun(int ranks) {
  Lines cmd;
  std::istringstream in(KV_MPIRUN);
  for (std::string w; std::getline(in, w, '|');) cmd.push_back(w);
  cmd.push_back(std::to_string(ranks));
  return cmd;
}

struct Ran {
  int status = -1;
  Lines out;  // standard output
};

// A work folder for the case and, beside it, the files that catch the program's output.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name)
      : root_(fs::temp_directory_path() / ("hydrocore_run_" + std::to_string(::getpid())) / name) {
    fs::remove_all(root_);
    fs::create_directories(work());
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path work() const { return root_ / "work"; }
  // Under mpirun every process runs to its own end, whatever the status of the others.
  void waitForEach() { eachStatus_ = true; }
  void file(const std::string& name, const std::string& text) const {
    std::ofstream(work() / name, std::ios::binary) << text;
  }
  // The names in the work folder, sorted.
  Lines files() const {
    Lines n;
    for (const auto& e : fs::directory_iterator(work())) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  // Runs the program with the arguments in the work folder, on `ranks` processes under mpirun
  // (0: started directly), with the install folder `install`.
  Ran run(const std::string& program, const Lines& args, int ranks = 0,
          const std::string& install = KV_TESTSTAGE) const {
    Lines argv = ranks > 0 ? mpirun(ranks) : Lines{};
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    Lines env = {"KVOR7QT=" + install + "/", "OMPI_ALLOW_RUN_AS_ROOT=1",
                 "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"};
    // mpirun lets every process end by itself even after one has ended with a non-zero
    // status, so each process's own status can be seen (mpirun's own is then 0).
    if (eachStatus_) env.push_back("OMPI_MCA_orte_abort_on_non_zero_status=0");
    for (char** e = environ; *e; ++e) {
      const std::string s(*e);
      if (s.rfind("KVOR7QT=", 0) != 0 && s.rfind("KVOROS=", 0) != 0) env.push_back(s);
    }
    const fs::path out = root_ / "stdout.txt";
    const fs::path err = root_ / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, work().c_str());
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Ran r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, pointers(argv).data(),
                    pointers(env).data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readlines(out);
    return r;
  }

 private:
  static std::vector<char*> pointers(Lines& s) {
    std::vector<char*> p;
    for (std::string& x : s) p.push_back(x.data());
    p.push_back(nullptr);
    return p;
  }
  fs::path root_;
  bool eachStatus_ = false;
};

const std::string kHydrocore = std::string(KV_BIN) + "/hydrocore";
const std::regex kElapsed(R"( C30 = \d{3}\.\d{2}\.\d{2}:\d{3})");

// Every line of the output is the text (each process may write it once).
void expectOnly(const Lines& out, const std::string& text, int ranks) {
  EXPECT_GE(out.size(), 1u);
  EXPECT_LE(out.size(), static_cast<std::size_t>(std::max(ranks, 1)));
  for (const std::string& l : out) EXPECT_EQ(l, text);
}

TEST(HydrocoreRun, NoArgument) {
  for (const int ranks : {0, 2}) {
    Sandbox s("noarg" + std::to_string(ranks));
    const Ran r = s.run(kHydrocore, {}, ranks);
    EXPECT_EQ(r.status, 8) << ranks;
    if (ranks == 0) {
      EXPECT_EQ(r.out, (Lines{"Invalid arguments of the KVOR solver!"}));
    }
    expectOnly(r.out, "Invalid arguments of the KVOR solver!", ranks);
    EXPECT_TRUE(s.files().empty()) << ranks;
  }
}

TEST(HydrocoreRun, MissingCatalogue) {
  for (const int ranks : {0, 2}) {
    Sandbox s("nocat" + std::to_string(ranks));
    s.file("case.kid", "[Main]\n");
    const fs::path empty = s.work() / ".." / "empty";
    fs::create_directories(empty);
    const Ran r = s.run(kHydrocore, {"case.kid", "-p:"}, ranks, empty.string());
    EXPECT_EQ(r.status, 8) << ranks;
    if (ranks == 0) {
      EXPECT_EQ(r.out, (Lines{"Error: Not found (or corrupt) MESSAGE.K"}));
    }
    expectOnly(r.out, "Error: Not found (or corrupt) MESSAGE.K", ranks);
    EXPECT_EQ(s.files(), (Lines{"case.kid"})) << ranks;
  }
}

// Serially the error stops at once with 777 (status 9); on 2 ranks process 0 reports it at the
// collective check and the job ends with 8. No listing either way.
TEST(HydrocoreRun, MissingCase) {
  {
    Sandbox s("nocase");
    const Ran r = s.run(kHydrocore, {"nosuch.kid"});
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, (Lines{"C1", "C29", "nosuch.kid"}));
    EXPECT_TRUE(s.files().empty());
  }
  {
    Sandbox s("nocase2");
    const Ran r = s.run(kHydrocore, {"nosuch.kid", "-p:"}, 2);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, (Lines{"C1", "MaxError =     1 ErrorProcID =     0", "C29", "nosuch.kid"}));
    EXPECT_TRUE(s.files().empty());
  }
}

// A normal end on 1, 2 and 4 processes: status 0, and process 0 alone writes the listing,
// which ends with the elapsed time.
TEST(HydrocoreRun, ExistingCase) {
  for (const int ranks : {0, 2, 4}) {
    Sandbox s("case" + std::to_string(ranks));
    s.file("Case.kid", "[Main]\n");
    const Lines args = ranks > 0 ? Lines{"Case.kid", "-p:"} : Lines{"Case.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_TRUE(r.out.empty()) << ranks;
    EXPECT_EQ(s.files(), (Lines{"Case.kid", "Case.lst"})) << ranks;
    const Lines lst = readlines(s.work() / "Case.lst");
    ASSERT_EQ(lst.size(), 1u) << ranks;
    EXPECT_TRUE(std::regex_match(lst[0], kElapsed)) << lst[0];
  }
}

// Processes record an error before a collective check: process 0 prints the lowest failing
// process's message with the count line, the failing processes and process 0 end with 777
// (status 9), the others with 0.
TEST(ErrorRanks, LowestFailingProcessIsReported) {
  struct Case {
    const char* fail;
    Lines console;
    Lines listing;
    Lines status;  // of processes 0, 1, 2
  };
  const Case cases[] = {
      {"2",
       {"C1", "MaxError =     1 ErrorProcID =     2", "Failure", "on process", "2"},
       {" C1", "  MaxError =     1 ErrorProcID =     2", "      Failure", "      on process",
        "      2"},
       {"9", "0", "9"}},
      {"2,1",
       {"C1", "MaxError =     2 ErrorProcID =     1", "Failure", "on process", "1"},
       {" C1", "  MaxError =     2 ErrorProcID =     1", "      Failure", "      on process",
        "      1"},
       {"9", "9", "9"}},
  };
  for (const Case& k : cases) {
    Sandbox s(std::string("fail") + k.fail);
    s.file("case.kid", "[Main]\n");
    s.waitForEach();
    const Ran r = s.run(KV_ERROR_RANKS, {"case.kid", "-p:", std::string("-fail:") + k.fail}, 3);
    EXPECT_EQ(r.out, k.console) << k.fail;
    Lines lst = readlines(s.work() / "case.lst");
    ASSERT_FALSE(lst.empty()) << k.fail;
    EXPECT_TRUE(std::regex_match(lst.back(), kElapsed)) << lst.back();
    lst.pop_back();
    EXPECT_EQ(lst, k.listing) << k.fail;
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(readlines(s.work() / ("status." + std::to_string(p))), Lines{k.status[p]})
          << k.fail << " process " << p;
  }
}

}  // namespace
