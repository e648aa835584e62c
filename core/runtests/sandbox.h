// The harness of the tests that run the solver's programs: a work folder per test, and the
// programs started in it directly or under mpirun, with their standard output and status.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/hctest.h"
#include "ftools/tests/kvspawn.h"

namespace runtest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using hctest::readlines;

// The mpirun command line without the rank count, as CMake builds it for the MPI tests.
inline Lines mpirun(int ranks) {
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
  // KV_KEEP_RUNS=<folder> keeps each sandbox there, under the test's name, so the files of two
  // builds' runs can be compared.
  ~Sandbox() {
    std::error_code ec;
    if (const char* keep = std::getenv("KV_KEEP_RUNS"); keep != nullptr && *keep != '\0') {
      const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string test = t != nullptr ? std::string(t->test_suite_name()) + "." + t->name() : "";
      std::replace(test.begin(), test.end(), '/', '_');
      const fs::path to = fs::path(keep) / test / root_.filename();
      fs::remove_all(to, ec);
      fs::create_directories(to.parent_path(), ec);
      fs::copy(root_, to, fs::copy_options::recursive, ec);
    }
    fs::remove_all(root_, ec);
    fs::remove(root_.parent_path(), ec);  // the process's folder, once its last sandbox is gone
  }
  fs::path work() const { return root_ / "work"; }
  // Under mpirun every process runs to its own end, whatever the status of the others.
  void waitForEach() { eachStatus_ = true; }
  void file(const std::string& name, const std::string& text) const {
    std::ofstream(work() / name, std::ios::binary) << text;
  }
  // The fixture testdata/hydro/<fixture> as the work folder's file <name>.
  void fixture(const std::string& fixture, const std::string& name) const {
    fs::copy_file(fs::path(KV_TESTDATA) / "hydro" / fixture, work() / name,
                  fs::copy_options::overwrite_existing);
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
  // A start under mpirun that ends with an error before any process wrote a line (on a loaded
  // machine mpirun's own start-up fails now and then) is shown with mpirun's standard error and
  // made again, at most twice; a program that fails by itself fails the same way each time.
  Ran run(const std::string& program, const Lines& args, int ranks = 0,
          const std::string& install = KV_TESTSTAGE) const {
    Ran r = finish(start(program, args, ranks, install));
    for (int again = 0; again < 2 && ranks > 0 && r.status != 0 && r.out.empty(); ++again) {
      std::cerr << "mpirun ended with status " << r.status
                << " before any process wrote a line; its standard error:\n";
      for (const std::string& l : readlines(root_ / "stderr.txt")) std::cerr << l << "\n";
      r = finish(start(program, args, ranks, install));
    }
    return r;
  }
  // The same in two steps: start gives the process id (of mpirun under it) while the program
  // runs; finish waits for its end, at most `limit`.
  pid_t start(const std::string& program, const Lines& args, int ranks = 0,
              const std::string& install = KV_TESTSTAGE) const {
    Lines argv = ranks > 0 ? mpirun(ranks) : Lines{};
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    // HWLOC_COMPONENTS=-gl: without it mpirun opens the X displays :0 to :9 looking for GPUs,
    // and a GUI test's private Xvfb going away meanwhile ends mpirun before any rank starts.
    Lines env = {"KVOR7QT=" + install + "/", "OMPI_ALLOW_RUN_AS_ROOT=1",
                 "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1", "HWLOC_COMPONENTS=-gl"};
    // mpirun lets every process end by itself even after one has ended with a non-zero
    // status, so each process's own status can be seen (mpirun's own is then 0).
    if (eachStatus_) env.push_back("OMPI_MCA_orte_abort_on_non_zero_status=0");
    for (const std::string& e : kvtest::environWithout({"KVOR7QT", "KVOROS"})) env.push_back(e);
    return kvtest::spawnStart(argv, env, work(), stdoutFile(), root_ / "stderr.txt");
  }
  Ran finish(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(240)) const {
    Ran r;
    r.status = kvtest::spawnFinish(pid, limit);
    r.out = hctest::maskRunTime(readlines(stdoutFile()));
    return r;
  }

 private:
  fs::path stdoutFile() const { return root_ / "stdout.txt"; }
  fs::path root_;
  bool eachStatus_ = false;
};

inline const std::string kHydrocore = std::string(KV_BIN) + "/hydrocore";
inline const std::regex kElapsed(R"( C30 = \d{3}\.\d{2}\.\d{2}:\d{3})");

// The example `name`'s K-file (examples/<name>/<name>.k) with `cells` CVs a side (its macro
// N, where it has one) and at most `sweeps` sweeps: the run tests that need a flow case but not
// its converged answer keep it small and short.
inline Lines shortCase(const std::string& name, int cells = 12, int sweeps = 3) {
  Lines k = readlines(fs::path(KV_TESTDATA) / ".." / "examples" / name / (name + ".k"));
  for (std::string& l : k) {
    if (l.rfind("N = ", 0) == 0) l = "N = " + std::to_string(cells);
    if (l.rfind("MaxSweep = ", 0) == 0) l = "MaxSweep = " + std::to_string(sweeps);
  }
  return k;
}
inline Lines exampleCavity(int cells = 12, int sweeps = 3) {
  return shortCase("cavity", cells, sweeps);
}

// The K-file text of the lines.
inline std::string joined(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// The console of a run that ended normally: the start banner, the sweep lines of the loop
// ("ISweep=" or, in a time-dependent run, "***iTIME="), the verdict of a run that converged or
// reached a limit ("Solver :-) "), then the run time.
inline ::testing::AssertionResult ranToEnd(const Lines& out) {
  const Lines head = hctest::startBanner();
  if (out.size() < head.size() + 1 || !std::equal(head.begin(), head.end(), out.begin()))
    return ::testing::AssertionFailure() << "no start banner";
  if (out.back() != "C63 @TIME@") return ::testing::AssertionFailure() << "ends " << out.back();
  for (std::size_t i = head.size(); i + 1 < out.size(); ++i)
    if (out[i].rfind("ISweep=", 0) != 0 && out[i].rfind("***iTIME=", 0) != 0 &&
        out[i].rfind("Solver :-) ", 0) != 0)
      return ::testing::AssertionFailure() << "line " << i << ": " << out[i];
  return ::testing::AssertionSuccess();
}

// The file replaced by a FIFO, or else by a link to /dev/zero (an input that is no regular file).
inline void placeNonRegular(const fs::path& file, bool fifo) {
  fs::remove(file);
  if (fifo) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
  } else {
    fs::create_symlink("/dev/zero", file);
  }
}

// Every line of the output is the text (each process may write it once).
inline void expectOnly(const Lines& out, const std::string& text, int ranks) {
  EXPECT_GE(out.size(), 1u);
  EXPECT_LE(out.size(), static_cast<std::size_t>(std::max(ranks, 1)));
  for (const std::string& l : out) EXPECT_EQ(l, text);
}

}  // namespace runtest
