// Speed of postbatch's extracting statements on the octree box of bench/octreecase.h (about
// 10^6 cells, four variables per cell, node values derived on loading):
//   SectVTK (a plane normal to z) and Graph (a line along x), each against one pass over the
//   cells reading every cell's box and the node values of its nodes;
//   PatchVTK of a patch of about 10^5 faces (every boundary face of a box of base 86), against
//   one pass over the patch's faces reading their nodes' points and values.
// Goal: each statement at most 2 times its pass, the VTK files binary (-bin); the text form of
// PatchVTK, whose numbers are formatted one by one, is reported beside it.
//
//   postbatch_extract_bench [-base B] [-patchbase B] [-runs R]
// Prints the best time of R runs (5) of each and the ratios.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/besttime.h"
#include "bench/octreecase.h"
#include "post/bpContext.h"
#include "post/bpMain.h"

namespace {

namespace fs = std::filesystem;

// The case loaded as postbatch loads it, outputs beside its files.
std::unique_ptr<bp::BpContext> load(const std::string& prefix) {
  auto c = std::make_unique<bp::BpContext>();
  c->main.PrefRes = prefix;
  c->main.OutPrefix = prefix;
  c->main.CaseName = "bench";
  c->main.msgs.assign(bp::kBpMessages + 1, "?????");
  c->main.tools = ft::initutil();
  c->main.timers.os = c->main.tools.os;
  c->script.os = c->main.tools.os;
  bp::bpLoadCase(c->main, c->script, c->cs);
  return c;
}

// The script `text` run on the loaded case, as the program runs its script.
void run(bp::BpContext& c, const std::string& script) {
  if (!ft::lsOpenText(c.script.unit, script)) {
    std::fprintf(stderr, "postbatch_extract_bench: cannot open %s\n", script.c_str());
    std::exit(2);
  }
  bp::bpRunStatements(c);
  ft::lsCloseUnit(c.script.unit);
}

std::string writeScript(const fs::path& dir, const char* name, const char* text) {
  const std::string path = (dir / name).string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

// One pass over the cells: each cell's box and the values of every variable at its nodes.
double cellsPass(const bp::BpCase& cs) {
  double s = 0;
  for (const bp::BpCell& c : cs.cells) {
    s += c.lo[0] + c.lo[1] + c.lo[2] - c.hi[0] - c.hi[1] - c.hi[2];
    for (int k = 0; k < c.nnodes; ++k)
      for (std::int32_t v = 1; v <= cs.NoVar; ++v)
        s += cs.PHI(c.nodes[static_cast<std::size_t>(k)], v);
  }
  return s;
}

// One pass over the faces of patch 1: their nodes' points and values.
double facesPass(const bp::BpCase& cs) {
  double s = 0;
  for (const std::int32_t f : cs.Patches(1).fcList)
    for (const std::int32_t n : cs.faces(f).nodes) {
      if (n == 0) break;
      const std::array<float, 3>& x = cs.nodes(n);
      s += x[0] + x[1] + x[2];
      for (std::int32_t v = 1; v <= cs.NoVar; ++v) s += cs.PHI(n, v);
    }
  return s;
}

volatile double sink = 0;

}  // namespace

int main(int argc, char** argv) {
  int base = 62, patchbase = 86, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-base")) base = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-patchbase")) patchbase = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  base += base % 2;
  patchbase += patchbase % 2;
  const fs::path dir =
      fs::temp_directory_path() / ("postbatch_extract_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  const std::string box = (dir / "box").string();
  octreecase::writeCase(box, base, true);
  {
    auto c = load(box);
    const std::string sect = writeScript(
        dir, "sect.kpsc", "oper = SectVTK\nPostFix = s\nDir = z\nPoint = 0.5, 0.5, 0.503\n");
    const std::string graph = writeScript(
        dir, "graph.kpsc", "oper = Graph\nPostFix = g\nDir = x\nPoint = 0, 0.503, 0.503\n");
    const auto [tsect, tpass] = benchtime::bestcpu(
        runs, [&] { run(*c, sect); }, [&] { sink = cellsPass(c->cs); });
    const auto [tgraph, tpass2] = benchtime::bestcpu(
        runs, [&] { run(*c, graph); }, [&] { sink = cellsPass(c->cs); });
    const double pass = std::min(tpass, tpass2);
    std::printf("best of %d runs, processor time; %d cells, %d variables\n", runs, c->cs.NoCells,
                c->cs.NoVar);
    std::printf("one pass over the cells: %.4f s\n", pass);
    std::printf("SectVTK: %.4f s, ratio %.2f (goal at most 2)\n", tsect, tsect / pass);
    std::printf("Graph:   %.4f s, ratio %.2f (goal at most 2)\n", tgraph, tgraph / pass);
  }

  const std::string wall = (dir / "wall").string();
  octreecase::writeCase(wall, patchbase, true, octreecase::Patches::OneWall);
  {
    auto c = load(wall);
    const std::string patch =
        writeScript(dir, "patch.kpsc", "oper = PatchVTK\nPostFix = p\nPatch = WALL\n");
    const auto [ttext, tpass] = benchtime::bestcpu(
        runs, [&] { run(*c, patch); }, [&] { sink = facesPass(c->cs); });
    c->main.binary = true;
    const auto [tbin, tpass2] = benchtime::bestcpu(
        runs, [&] { run(*c, patch); }, [&] { sink = facesPass(c->cs); });
    const double pass = std::min(tpass, tpass2);
    std::printf("patch WALL: %zu faces; one pass over them: %.4f s\n",
                c->cs.Patches(1).fcList.size(), pass);
    std::printf("PatchVTK -bin: %.4f s, ratio %.2f (goal at most 2)\n", tbin, tbin / pass);
    std::printf("PatchVTK text: %.4f s, ratio %.2f\n", ttext, ttext / pass);
  }
  fs::remove_all(dir);
  return 0;
}
