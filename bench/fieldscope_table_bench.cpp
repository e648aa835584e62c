// Speed of fieldscope's slab services on a slab of 1000 x 1000 cells: TADoc::FillSlabTable with
// one paint of the table on Qt's offscreen platform against a plain loop formatting the 10^6
// values with kvFormat, and TADoc::CalcSlabNodeValues against a plain loop of the four-cell
// area-weighted means over the same arrays. Goals: at most 1.5 times each reference.
//
//   fieldscope_table_bench [-n N] [-runs R]
// Prints the best time of R runs (5) of each and the ratios.
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/besttime.h"
#include "gui/common/kvFormat.h"
#include "gui/postview/aPostSettings.h"
#include "gui/postview/tests/docGrid.h"

int main(int argc, char** argv) {
  int n = 1000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-n")) n = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  // n x n inner cells of growing sizes with their boundary cells, one layer
  std::vector<float> sizes(std::size_t(n) + 2, 0.0f);
  for (int i = 1; i <= n; ++i) sizes[std::size_t(i)] = 1.0f + 0.001f * float(i % 7);
  fieldscope::TADoc d;
  fieldscope::MakeStructured(d, sizes, sizes, {1});
  for (std::size_t c = 1; c < d.Field.size(); ++c) d.Field[c] = float(c % 1013) * 0.37f - 50;
  const fieldscope::TPostSettings settings;

  // the table
  std::size_t sink = 0;
  const double format = benchtime::best(runs, [&] {
    for (int j = d.FieldJFirst; j <= d.FieldJLast; ++j)
      for (int i = d.FieldIFirst; i <= d.FieldILast; ++i)
        sink += std::size_t(gui::kvFormat(settings.TableFormat,
                                          {double(d.Field[std::size_t(d.CellIndex(i, j, 1))])})
                                .size());
  });
  QTableView grid;
  grid.resize(1600, 1200);
  const double table = benchtime::best(runs, [&] {
    d.FillSlabTable(grid, 3, 1, settings);
    sink += std::size_t(grid.grab().width());
  });

  // the node values
  const int N1 = d.NX, N2 = d.NY;
  std::vector<float> plain(d.SlabValues.size());
  const double means = benchtime::best(runs, [&] {
    for (int r = 2; r <= N2 - 1; ++r)
      for (int q = 2; q <= N1 - 1; ++q) {
        const int qi[4] = {q - 1, q, q, q - 1}, ri[4] = {r - 1, r - 1, r, r};
        double sv = 0, sw = 0;
        for (int t = 0; t < 4; ++t) {
          const double w = double(d.DX[std::size_t(qi[t])]) * d.DY[std::size_t(ri[t])];
          sv += d.Field[std::size_t(d.CellIndex(qi[t], ri[t], 1))] / w;
          sw += 1 / w;
        }
        plain[std::size_t(q + (r - 1) * N1)] = float(sv / sw);
      }
  });
  const double nodes = benchtime::best(runs, [&] { d.CalcSlabNodeValues(3, 1); });
  sink += std::size_t(plain[std::size_t(N1 + 5)] + d.SlabValues[std::size_t(N1 + 5)]);

  std::printf("slab %d x %d (check %zu)\n", n, n, sink % 10);
  std::printf("kvFormat of every value  %.4f s\n", format);
  std::printf("FillSlabTable and paint  %.4f s  ratio %.2f (goal 1.5)\n", table, table / format);
  std::printf("four-cell means          %.4f s\n", means);
  std::printf("CalcSlabNodeValues       %.4f s  ratio %.2f (goal 1.5)\n", nodes, nodes / means);
  return 0;
}
