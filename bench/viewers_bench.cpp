// Speed of the viewers' table reader: ReadDatTable of a table of 10^6 rows x 5 columns against
// reading the same bytes into memory and converting every number with std::from_chars.
// Goal: at most 1.5 times the reference.
//
//   viewers_bench [-rows N] [-runs R]
// Prints the best time of R runs (5) of each and the ratio.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "casefile/aDatTable.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "viewers_bench: %s failed\n", what);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 1000000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  const auto dir = std::filesystem::temp_directory_path() / "viewers_bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "t.dat").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "t ux uy uz p\n";
    char line[128];
    for (int k = 0; k < rows; ++k) {
      const double t = k * 1e-3;
      std::snprintf(line, sizeof line, "%.6E %.6E %.6E %.6E %.6E\n", t, t * 0.5, -t, t * t,
                    1.0 / (1.0 + t));
      out << line;
    }
    check(bool(out), "writing the table");
  }
  std::vector<float> sink(static_cast<std::size_t>(rows) * 5);
  const double reference = benchtime::best(runs, [&] {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0).read(text.data(), static_cast<std::streamsize>(text.size()));
    const char* p = text.data() + text.find('\n') + 1;
    const char* end = text.data() + text.size();
    std::size_t k = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      if (p == end) break;
      float v = 0;
      p = std::from_chars(p, end, v).ptr;
      sink[k++ % sink.size()] = v;
    }
  });
  std::size_t cells = 0;
  const double reader = benchtime::best(runs, [&] {
    const casefile::DatTableRead r = casefile::ReadDatTable(path);
    check(r.error.empty(), "ReadDatTable");
    cells = static_cast<std::size_t>(r.table.rows) * static_cast<std::size_t>(r.table.n);
  });
  check(cells == sink.size(), "the table's size");
  std::printf("ReadDatTable %d x 5: %.3f s, bytes + from_chars %.3f s, ratio %.2f (goal 1.5)\n",
              rows, reader, reference, reader / reference);
  std::filesystem::remove_all(dir);
  return 0;
}
