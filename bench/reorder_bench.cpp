// The renumbering of the unstructured cells on a box of n^3 whole cells (default n = 100, 10^6
// cells):
// - AlgoSFC 1 with 8 sub-domains (the cell graph, its copy without repeats, the METIS partition,
//   the numbering part by part, the move of the records and the renumbering of the faces)
//   against METIS's gpmetis program (-ptype=rb) on the same graph, its partitioning time as it
//   reports it (file input and output excluded); goal at most 1.1x (also printed: against the
//   same METIS call alone in this process, and the part of the reordering that is not the
//   METIS call, which a loaded machine slows less than METIS's own work);
// - the face counts of the sub-domains (with the .upar file) for 64 sub-domains against 2;
//   goal at most 1.5x.
// Times are processor seconds (gpmetis reports those), each the least of three runs (of ten
// for the face counts, which take milliseconds).
//
//   reorder_bench [n]
#include <metis.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/usbody.h"
#include "compile/coParall.h"
#include "compile/coReorder.h"
#include "ftools/tests/kvspawn.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 3, kSplitRuns = 10;

// The processor seconds of f.
template <class F>
double cpu(F&& f) {
  const std::clock_t t0 = std::clock();
  f();
  return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
}

// The METIS partition of the reordering, timed.
double partSecs = 0;
int timedRecursive(idx_t* nvtxs, idx_t* ncon, idx_t* xadj, idx_t* adjncy, idx_t* vwgt, idx_t* vsize,
                   idx_t* adjwgt, idx_t* nparts, real_t* tpwgts, real_t* ubvec, idx_t* options,
                   idx_t* edgecut, idx_t* part) {
  int rc = 0;
  partSecs = cpu([&] {
    rc = METIS_PartGraphRecursive(nvtxs, ncon, xadj, adjncy, vwgt, vsize, adjwgt, nparts, tpwgts,
                                  ubvec, options, edgecut, part);
  });
  return rc;
}

// The cell graph in METIS's file form: the graph file's rows under a line with the number of
// edges (a box of whole cells has no repeated neighbours).
void writeMetisGraph(co::CoDiag& d, const co::CousGrid& grid, const fs::path& file) {
  co::CoCellGraph graph;
  co::coBuildCellGraph(d, grid, {}, graph, co::CoSeverity::Error);
  std::vector<std::string> lines = co::coGraphLines(graph);
  lines[0] = std::to_string(grid.NoCells) + " " + std::to_string(graph.NoEdges);
  co::coFreeCellGraph(graph);
  std::ofstream out(file);
  for (const std::string& l : lines) out << l << '\n';
}

// METIS_PartGraphRecursive alone on the graph without repeats, in this process, as gpmetis
// calls it.
double metisAlone(co::CoDiag& d, const co::CousGrid& grid, int parts) {
  co::CoCellGraph graph;
  co::coBuildCellGraph(d, grid, {}, graph, co::CoSeverity::Error);
  double best = 1e30;
  for (int k = 0; k < kRuns; ++k) {
    std::vector<idx_t> xadj(graph.GNode.begin(), graph.GNode.end());
    std::vector<idx_t> adjncy(graph.GLink.begin(), graph.GLink.end());
    std::vector<idx_t> part(static_cast<std::size_t>(grid.NoCells)), options(METIS_NOPTIONS);
    METIS_SetDefaultOptions(options.data());
    options[METIS_OPTION_NUMBERING] = 1;
    idx_t nv = grid.NoCells, ncon = 1, np = parts, cut = 0;
    best = std::min(best, cpu([&] {
                      METIS_PartGraphRecursive(&nv, &ncon, xadj.data(), adjncy.data(), nullptr,
                                               nullptr, nullptr, &np, nullptr, nullptr,
                                               options.data(), &cut, part.data());
                    }));
  }
  co::coFreeCellGraph(graph);
  return best;
}

// The partitioning time that gpmetis reports on the graph file.
double gpmetis(const fs::path& graph, int parts) {
  const fs::path log = graph.string() + ".log";
  double best = 1e30;
  for (int k = 0; k < kRuns; ++k) {
    if (kvtest::spawnWait({KV_GPMETIS, "-ptype=rb", graph.string(), std::to_string(parts)},
                          kvtest::environWithout({}), graph.parent_path(), log) != 0) {
      std::fprintf(stderr, "reorder_bench: gpmetis failed, see %s\n", log.c_str());
      std::exit(2);
    }
    for (const std::string& l : kvtest::readlines(log)) {
      const std::size_t at = l.find("Partitioning:");
      if (at != std::string::npos) best = std::min(best, std::atof(l.c_str() + at + 13));
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t n = argc > 1 ? std::atoi(argv[1]) : 100;
  co::CoDiag d;
  co::coInitIO(d);
  co::CousBaseGrid g;
  co::CousGrid grid;
  bench::wholecellgrid(d, n, g, grid);
  std::printf("base %d^3: %d cells, %d faces\n", n, grid.NoCells, grid.NoFaces);

  const fs::path dir = fs::temp_directory_path() / "reorder_bench";
  fs::create_directories(dir);
  writeMetisGraph(d, grid, dir / "cells.graph");
  const double theirs = gpmetis(dir / "cells.graph", 8);
  const double alone = metisAlone(d, grid, 8);
  co::CoParall par;
  par.nosubdomus = 8;
  co::coSplitDomains(d, 1, par, grid, {});
  std::vector<std::int64_t> New, Old;
  const co::CoMetis timed{timedRecursive, METIS_PartGraphKway, METIS_NodeND};
  double ours = 1e30, rest = 1e30;
  for (int k = 0; k < kRuns; ++k) {  // each run on the grid as built
    co::CousGrid copy = grid;
    co::CoReorderWork w{d, 1, g, copy, par, New, Old, timed};
    const double run = cpu([&] { co::coReorderCells(w); });
    ours = std::min(ours, run);
    rest = std::min(rest, run - partSecs);
  }
  std::printf(
      "AlgoSFC 1, 8 parts: %.3f s, gpmetis -ptype=rb %.3f s: ratio %.2f (goal: at most 1.1)\n",
      ours, theirs, ours / theirs);
  std::printf("  METIS_PartGraphRecursive alone in this process %.3f s: ratio %.2f\n", alone,
              ours / alone);
  std::printf("  the reordering without its METIS call %.3f s: %.2f of the call alone\n", rest,
              rest / alone);

  const std::string prefix = (dir / "cells").string();
  double split[2] = {1e30, 1e30};
  for (int k = 0; k < 2; ++k) {
    co::CoParall p;
    p.nosubdomus = k == 0 ? 2 : 64;
    co::coSplitDomains(d, 1, p, grid, {});
    co::coSplitDomains(d, 2, p, grid, {});
    for (int r = 0; r < kSplitRuns; ++r)
      split[k] = std::min(split[k], cpu([&] { co::coSplitDomains(d, 4, p, grid, prefix); }));
  }
  std::printf("face counts: 2 parts %.4f s, 64 parts %.4f s: ratio %.2f (goal: at most 1.5)\n",
              split[0], split[1], split[1] / split[0]);
  fs::remove_all(dir);
  return 0;
}
