// restartdiff on two binary results files of 10^6 cells (a structured block of 100 x 100 x 100)
// and 5 variables, written through casefile: the whole run (RestartdiffMain: both files read,
// compared and the deviations written) against reading both files' bytes raw. Goal: the run at
// most 1.5 times the reading. Each time is the processor time at its best over several runs,
// the two taken in turn.
//
//     restartdiff_bench [runs] [folder]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "casefile/krs.h"
#include "utility/restartdiff/restartdiff.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVars = 5;
constexpr std::int32_t kSide = 100;

void fail(const std::string& what) {
  std::fprintf(stderr, "restartdiff_bench: %s\n", what.c_str());
  std::exit(1);
}

// <dir>/<name> of smooth values, the second file's shifted by a little.
void writeResults(const fs::path& name, float shift) {
  cf::KrsHeader h;
  h.Head.NX = h.Head.NY = h.Head.NZ = kSide;
  h.Relax.assign(kVars, 1.0f);
  const std::size_t N = static_cast<std::size_t>(cf::krsVariableSize(h.Head));
  os::Unit u;
  if (!u.open_binary(name.string(), os::OpenStatus::Replace)) fail(name.string());
  cf::KrsUnitOut w(u, true);
  bool ok = cf::krsWriteHeader(w, h, true);
  std::vector<float> v(N);
  for (int k = 0; k < kVars; ++k) {
    for (std::size_t c = 0; c < N; ++c)
      v[c] = static_cast<float>(k + 1) + std::sin(1e-3f * static_cast<float>(c)) + shift;
    ok = ok && cf::krsWriteVariable(w, h.Head, v);
  }
  if (!u.close() || !ok) fail(name.string());
}

// The file's bytes in one read into memory of their own, as a program that reads a file takes
// them.
std::unique_ptr<char[]> readRaw(const fs::path& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) fail(name.string());
  const auto n = static_cast<std::size_t>(fs::file_size(name));
  auto buf = std::make_unique_for_overwrite<char[]>(n);
  if (std::fread(buf.get(), 1, n, f) != n) fail(name.string());
  std::fclose(f);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2])
               : fs::temp_directory_path() / ("restartdiff_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  writeResults(dir / "data" / "a0.krs", 0.0f);
  writeResults(dir / "data" / "b0.krs", 1e-3f);
  // the folder key takes 20 characters: the run works in the folder
  fs::current_path(dir);
  const std::vector<std::string> args = {"-1:a", "-2:b", "-3:9"};
  std::fflush(stdout);
  const int keep = ::dup(1);
  if (std::freopen((dir / "console.txt").c_str(), "w", stdout) == nullptr) fail("console");
  int status = 0;
  const auto [run, raw] = benchtime::bestcpu(
      runs, [&] { status |= restartdiff::RestartdiffMain(args); },
      [&] {
        const std::unique_ptr<char[]> a = readRaw(dir / "data" / "a0.krs");
        const std::unique_ptr<char[]> b = readRaw(dir / "data" / "b0.krs");
      });
  std::fflush(stdout);
  ::dup2(keep, 1);
  ::close(keep);
  if (status != 0) fail("restartdiff stopped: see " + (dir / "console.txt").string());
  std::printf("restartdiff run %.3f s\n", run);
  std::printf("reading both files raw %.3f s: ratio %.2f (goal 1.5)\n", raw, run / raw);
  if (argc <= 2) {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
  }
  return 0;
}
