// Speed of eddystat's outputs of a result: a graph script of one line graph and a DAT table of
// two columns, 10^6 points each, against the same lines formatted with ft::fwrite into one
// buffer that is written at once. Goal: each at most 1.3 times its reference.
//
//   eddystat_output_bench [-points N] [-runs R]
// Prints the best time of R runs (5) of each and the two ratios.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "ftools/fformat.h"
#include "vididev/lsContext.h"

namespace {

namespace fs = std::filesystem;

using benchtime::best;

void writeall(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The graph script's lines in one buffer.
void referencegraph(const std::vector<double>& x, const std::vector<double>& y) {
  static const ft::FFormat point("(2(1x,1pe12.5))");
  std::string out =
      "Title =\"T\"\nSetColor(\"GRAPH_BACK\",InfoBk)\nSetColor(\"GRAPH_AXIS\",Black)\n"
      "SetFont(\"MSG\",\"Tahoma\",10,\"Black\")\nSetFont(\"GRAPH\",\"Arial\",11,\"Black\")\n"
      "GraphTitle(\"t\",\"U\")\nLineWidth = 3\nIsLogAxisX = F\nIsLogAxisY = F\n"
      "AddGraph(\"U\",\"Black\",.TRUE.)\n GraphTable(Begin)\n";
  out.reserve(x.size() * 27 + 512);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const ft::FArg a[2] = {x[i], y[i]};
    ft::fwrite_append(out, point, a);
    out += '\n';
  }
  out += " GraphTable(End)\n";
  writeall("reference.dat", out);
}

// The DAT table's lines in one buffer.
void referencetable(const std::vector<double>& x, const std::vector<double>& y) {
  static const ft::FFormat value("(1pg13.5)");
  std::string out = "\"t\"\t\"U\"\n", field;
  out.reserve(x.size() * 24 + 64);
  const auto append = [&](double v) {
    field.clear();
    const ft::FArg a = v;
    ft::fwrite_append(field, value, std::span<const ft::FArg>(&a, 1));
    for (const char c : field)
      if (c != ' ') out += c;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    append(x[i]);
    out += '\t';
    append(y[i]);
    out += '\n';
  }
  writeall("reference.tab", out);
}

}  // namespace

int main(int argc, char** argv) {
  int points = 1000000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-points")) points = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  const fs::path dir = fs::temp_directory_path() / ("eddystat_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  fs::current_path(dir);

  std::vector<double> x(static_cast<std::size_t>(points)), y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = 1e-3 * static_cast<double>(i);
    y[i] = std::sin(x[i]) * std::exp(1e-3 * x[i]) + 1e-7 * static_cast<double>(i % 97);
  }

  ls::LsContext c;
  ls::lsGraphInit(c.graph);
  c.main.outdir = dir.string() + "/";
  c.set.IsOUT = true;
  c.set.PrefixOutFiles = "bench_";
  c.var.fname = "U";

  const double graph = best(runs, [&] {
    ls::lsWriteGraphScript(c.graph, "T", "t", "U");
    ls::lsAddLineGraph8(c.graph, c.set.colours, "U", x, y);
    c.graph.unit.close();
    fs::remove(c.graph.name);
  });
  const double graphref = best(runs, [&] { referencegraph(x, y); });
  const double table =
      best(runs, [&] { ls::lsWritePythonPlot(c, "T", "-signal-", "t", "U", "", x, y); });
  const double tableref = best(runs, [&] { referencetable(x, y); });

  std::printf("points %d, best of %d runs\n", points, runs);
  std::printf("graph script: %.3f s, reference %.3f s, ratio %.3f\n", graph, graphref,
              graph / graphref);
  std::printf("DAT table:    %.3f s, reference %.3f s, ratio %.3f\n", table, tableref,
              table / tableref);
  fs::current_path(back);
  fs::remove_all(dir);
  return 0;
}
