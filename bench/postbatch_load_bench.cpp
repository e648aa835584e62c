// Speed of postbatch's case loading: the octree box of bench/octreecase.h (about 10^6 cells),
// four variables stored per cell, loaded as postbatch loads it (variables, grid with the cell,
// face and patch data, result with the node values, listing), against reading the same files'
// bytes raw into memory. Goal for the binary form: at most 2 times the raw read. The text
// form's figure is reported.
//
//   postbatch_load_bench [-base B] [-runs R] [-text 0|1]
// Prints the best time of R runs (5) of each and the ratios.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "bench/octreecase.h"
#include "post/bpContext.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "postbatch_load_bench: %s failed\n", what);
  std::exit(2);
}

using octreecase::writeCase;

// The files' bytes read whole into memory newly allocated, as the load allocates its tables.
std::size_t readraw(const std::string& prefix) {
  std::size_t total = 0;
  std::vector<std::unique_ptr<char[]>> held;
  for (const char* ext : {".kphi", ".kgr", "0.krs"}) {
    const std::string name = prefix + ext;
    const std::size_t size = static_cast<std::size_t>(fs::file_size(name));
    std::FILE* f = std::fopen(name.c_str(), "rb");
    check(f != nullptr, "raw read");
    held.emplace_back(new char[size]);
    total += std::fread(held.back().get(), 1, size, f);
    std::fclose(f);
  }
  return total;
}

double loadtime(const std::string& prefix, int runs) {
  return benchtime::best(runs, [&] {
    bp::BpContext c;
    c.main.PrefRes = prefix;
    c.main.OutPrefix = prefix;
    c.main.CaseName = "bench";
    c.main.msgs.assign(bp::kBpMessages + 1, "?????");
    bp::bpLoadCase(c.main, c.script, c.cs);
  });
}

}  // namespace

int main(int argc, char** argv) {
  int base = 62, runs = 5, text = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-base")) base = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-text")) text = std::atoi(argv[i + 1]);
  }
  base += base % 2;
  const fs::path dir =
      fs::temp_directory_path() / ("postbatch_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bin = (dir / "bin").string(), txt = (dir / "txt").string();
  writeCase(bin, base, true);
  if (text) writeCase(txt, base, false);

  std::size_t bytes = 0;
  const double raw = benchtime::best(runs, [&] { bytes = readraw(bin); });
  const double load = loadtime(bin, runs);
  std::printf("best of %d runs; binary files %.1f MB\n", runs, static_cast<double>(bytes) / 1e6);
  std::printf("raw read:    %.3f s\n", raw);
  std::printf("binary load: %.3f s, ratio %.2f (goal at most 2)\n", load, load / raw);
  if (text) {
    const double rawtext = benchtime::best(runs, [&] { bytes = readraw(txt); });
    const double loadtext = loadtime(txt, std::min(runs, 2));
    std::printf(
        "text files %.1f MB: raw read %.3f s, load %.3f s, ratio %.2f, %.2f of the binary load\n",
        static_cast<double>(bytes) / 1e6, rawtext, loadtext, loadtext / rawtext, loadtext / load);
  }
  fs::remove_all(dir);
  return 0;
}
