// Speed of eddystat's LoadKRS: a binary octree step of N^3 cells (10^6 by default; a box that
// casebuild compiles in a temporary folder) with four variables, at the nodes (as hydrocore
// writes them) and at the cells, against reading the bytes of the same three files raw (fread
// into one buffer). Goal: at most 1.5 times the raw read. Also prints the share of the load
// that goes into the face centres and areas, which the block computes and no statement uses.
//
//   eddystat_load_bench [-n N] [-runs R]
// Prints the best time of R runs (3) of each and the ratios.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "casefile/testing/krsfield.h"
#include "ftools/atVector.h"
#include "ftools/tests/kvspawn.h"
#include "vididev/lsContext.h"
#include "vididev/lsFieldData.h"

namespace {

namespace fs = std::filesystem;

using benchtime::best;

// The bytes of the files read into one buffer.
std::size_t rawread(const std::vector<std::string>& files, std::vector<char>& buf) {
  std::size_t total = 0;
  for (const std::string& name : files) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) continue;
    const std::size_t size = fs::file_size(name);
    if (buf.size() < size) buf.resize(size);
    total += std::fread(buf.data(), 1, size, f);
    std::fclose(f);
  }
  return total;
}

// The K-file of a box of n^3 octree cells with four variables.
std::string boxcase(int n) {
  const std::string zone = "Zone(1) = 1, " + std::to_string(n) + ", 1, 1\n";
  return "!$CODE_UTF8\n[Description]\nBox.\n[Macro Variables]\n[Main]\nVariantTitle = \"Box\"\n"
         "PrefixResFiles = box\nWayOfSolve = 2\nTypeMesh = 3\nIsSteady = T\n[Special Data]\n"
         "[PHI Variables]\nUsed(PF, UGX, UGY, UGZ)\n[Solver]\n[XR Grid]\n" +
         zone + "[YFI Grid]\n" + zone + "[ZZ Grid]\n" + zone +
         "[Unstructed Cartesian Grid]\nMaxLevel = 0\n[Control]\n[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n[Patches]\nBox = Domain(10, Water)\n"
         "Wall = PATCH(Wall, 3, 0, 0, 0, 0, 1, 1)\n[Boundary Conditions]\n[Sources]\n[Parall]\n"
         "[User Data]\n[Internal Sources]\n[Porous Models]\n[Turbulence]\n[User Variables]\n"
         "[User Scalars]\n[Vector Variables]\n[User Event]\n[User Fortran Fields]\n"
         "[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

// The face centres and areas as the loader computes them, over the loaded faces.
double facearea(const ls::LsFieldData& f) {
  double sum = 0;
  float pts[3 * ls::kLsFaceNodes];
  for (const ls::LsFace& face : f.faces) {
    int n = 0;
    float c[3] = {0, 0, 0};
    for (; n < ls::kLsFaceNodes && face.Nodes[static_cast<std::size_t>(n)] != 0; ++n) {
      const std::array<float, 3>& p = f.nodes(face.Nodes[static_cast<std::size_t>(n)]);
      for (int d = 0; d < 3; ++d) {
        pts[3 * n + d] = p[static_cast<std::size_t>(d)];
        c[d] += p[static_cast<std::size_t>(d)];
      }
    }
    float normal[3];
    sum += ft::areapolygon(pts, n, normal) + c[0] / static_cast<float>(n);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 100, runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-n") == 0) n = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "-runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  const fs::path dir =
      fs::temp_directory_path() / ("eddystat_load_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "box.k") << boxcase(n);
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS"});
  env.push_back(std::string("KVOR7QT=") + KV_STAGE + "/");
  const int status =
      kvtest::spawnWait({std::string(KV_STAGE) + "/bin/casebuild", "box.k", "-nologo", "-nogenf90"},
                        env, dir, dir / "casebuild.out", dir / "casebuild.out");
  if (status != 2) {
    std::printf("casebuild ended with status %d (see %s)\n", status,
                (dir / "casebuild.out").c_str());
    return 1;
  }
  const std::string prefix = (dir / "box").string();
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(prefix);
  const auto value = [](int v, const cftest::KrsFieldPoint& p) { return p.x + v * p.y + p.z; };
  cftest::KrsFieldOptions nodes, cells;
  nodes.DataMode = 2;
  cftest::writeKrsField(g, prefix, "1", nodes, value);
  cftest::writeKrsField(g, prefix, "2", cells, value);

  auto c = std::make_unique<ls::LsContext>();
  c->main.tools = ft::initutil();
  c->main.tools.pathkvor = std::string(KV_STAGE) + "/";
  ls::lsLoadMessages(c->main);
  ft::lsOpenText(c->units.listing, (dir / "bench.lst").string(), true);
  std::vector<char> buf;
  for (const char* step : {"1", "2"}) {
    const std::vector<std::string> files{prefix + ".kphi", prefix + ".kgr", prefix + step + ".krs"};
    std::size_t bytes = 0;
    const double raw = best(runs, [&] { bytes = rawread(files, buf); });
    c->field.PrefixRES = prefix;
    c->field.NoResStep = step;
    const double load = best(runs, [&] { ls::lsLoadFieldData(*c); });
    volatile double sink = 0;
    const double faces = best(runs, [&] { sink = sink + facearea(c->field); });
    std::printf(
        "%d cells, %d faces, %d nodes, 4 variables at the %s: raw read of %zu bytes "
        "%.3f s, LoadKRS %.3f s, ratio %.2f (goal <= 1.5); face centres and areas "
        "%.3f s, %.0f %% of the load\n",
        c->field.NoCells, c->field.NoGridFaces, c->field.NoNodes,
        std::string(step) == "1" ? "nodes" : "cells", bytes, raw, load, load / raw, faces,
        100 * faces / load);
  }
  ls::lsFreeFieldData(*c);
  c->units.listing.close();
  fs::remove_all(dir);
  return 0;
}
