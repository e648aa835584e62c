// Speed of the viewers' table reader: ReadDatTable of a table of 10^6 rows x 5 columns against
// reading the same bytes into memory and converting every number with std::from_chars.
// Goal: at most 1.5 times the reference. And DrawSparsity of a graph of 10^6 rows with 7
// entries a row on a 1000 x 1000 picture, squares of 1 pixel, against a raw loop that sets
// the same pixels. Goal: at most 1.3 times the reference.
//
//   viewers_bench [-rows N] [-runs R]
// Prints the best time of R runs (5) of each and the ratio.
#include <QImage>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "casefile/aDatTable.h"
#include "casefile/aGraphFile.h"
#include "gui/viewers/sparsityForm.h"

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

  // The pattern: row i joins the rows i +- 1, 2, 3 and (i * 7919) mod n, 1-based.
  casefile::TMatrixGraph g;
  g.n = rows;
  g.m = static_cast<std::int32_t>(3.5 * rows);
  g.cols.reserve(static_cast<std::size_t>(rows) * 7);
  g.rowStart.reserve(static_cast<std::size_t>(rows) + 1);
  for (int i = 0; i < rows; ++i) {
    for (const int d : {-3, -2, -1, 1, 2, 3}) g.cols.push_back((i + d + rows) % rows + 1);
    g.cols.push_back(static_cast<std::int32_t>((static_cast<long long>(i) * 7919) % rows) + 1);
    g.rowStart.push_back(static_cast<std::int32_t>(g.cols.size()));
  }
  QImage image(1000, 1000, QImage::Format_RGB32);
  const double draw = benchtime::best(runs, [&] { sparsity::DrawSparsity(image, g, 1); });
  QImage raw(1000, 1000, QImage::Format_RGB32);
  const double pixels = benchtime::best(runs, [&] {
    raw.fill(Qt::white);
    const long long w = raw.width(), h = raw.height(), n = g.n;
    auto* bits = reinterpret_cast<QRgb*>(raw.bits());
    const std::size_t stride = static_cast<std::size_t>(raw.bytesPerLine() / 4);
    // Nearest pixels: the last columns and rows of a graph larger than the picture fall
    // just outside it.
    const auto put = [&](long long column, long long row, QRgb colour) {
      const long long x = (2 * column * w + n) / (2 * n), y = (2 * row * h + n) / (2 * n);
      if (x < w && y < h)
        bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = colour;
    };
    for (long long i = 0; i < n; ++i) {
      put(i, i, qRgb(0, 0, 0));
      for (std::int32_t p = g.rowStart[static_cast<std::size_t>(i)];
           p < g.rowStart[static_cast<std::size_t>(i) + 1]; ++p)
        put(g.cols[static_cast<std::size_t>(p)] - 1, i, qRgb(255, 0, 0));
    }
  });
  check(image == raw, "the same picture");
  std::printf("DrawSparsity n %d, 7 a row: %.3f s, raw pixel loop %.3f s, ratio %.2f (goal 1.3)\n",
              rows, draw, pixels, draw / pixels);
  std::filesystem::remove_all(dir);
  return 0;
}
