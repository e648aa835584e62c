// Speed of fieldscope's result document: a box of N^3 cells (10^6 by default) compiled by the
// install folder's casebuild on the structured grid and on the octree, run by hydrocore for one
// sweep (results per cell, with the VTK file of the save). OpenCase against one raw read of the
// same files (grid, variables, the headers of the steps), LoadField of one variable against one
// raw read of its block; goal at most 1.5 times each. The peer figure is python3-vtk9's load of
// the save's VTK file (ParaView's pvpython when it is on the PATH), given whether or not the
// goal is met.
//
//   fieldscope_load_bench [-n N] [-runs R] [-keep 1] [-dir D]
// Prints the best time of R runs (3) of each (10 R of the quick block reads) and the ratios. With
// -dir the cases are made in D (kept), and cases found there from an earlier run are measured again
// as they are.
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "bench/fieldscope_box.h"
#include "ftools/tests/kvspawn.h"
#include "gui/common/kvServices.h"
#include "gui/postview/aDoc.h"

namespace {

namespace fs = std::filesystem;

using benchtime::best;

// The bytes of the files (of each at most `limit` bytes) read raw into one buffer.
std::size_t rawread(const std::vector<std::pair<std::string, std::size_t>>& files,
                    std::vector<char>& buf) {
  std::size_t total = 0;
  for (const auto& [name, limit] : files) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) continue;
    const std::size_t size = std::min<std::size_t>(fs::file_size(name), limit);
    if (buf.size() < size) buf.resize(size);
    total += std::fread(buf.data(), 1, size, f);
    std::fclose(f);
  }
  return total;
}

// Seconds python3-vtk9 (or pvpython) takes to read the VTK file, its start-up left out.
double peerload(const fs::path& dir, const std::string& vtk, std::string& who) {
  const char* script =
      "import sys, time\n"
      "try:\n"
      "    from paraview.simple import LegacyVTKReader\n"
      "    t0 = time.perf_counter(); r = LegacyVTKReader(FileNames=[sys.argv[1]]); "
      "r.UpdatePipeline()\n"
      "except ImportError:\n"
      "    import vtk\n"
      "    t0 = time.perf_counter(); r = vtk.vtkUnstructuredGridReader(); "
      "r.SetFileName(sys.argv[1]); r.ReadAllScalarsOn(); r.Update()\n"
      "print(time.perf_counter() - t0)\n";
  std::ofstream(dir / "peer.py") << script;
  const bool pv = std::system("command -v pvpython > /dev/null 2>&1") == 0;
  who = pv ? "pvpython" : "python3-vtk9";
  const std::vector<std::string> argv = {pv ? "pvpython" : "/usr/bin/python3",
                                         (dir / "peer.py").string(), vtk};
  double t = 1e30;
  for (int r = 0; r < 2; ++r) {
    if (kvtest::spawnWait(argv, kvtest::environWithout({}), dir, dir / "peer.out") != 0) return -1;
    const std::vector<std::string> lines = kvtest::readlines(dir / "peer.out");
    if (!lines.empty()) t = std::min(t, std::atof(lines.back().c_str()));
  }
  return t;
}

int measure(const fs::path& dir, int mesh, int runs);

int runcase(const fs::path& dir, int n, int mesh, int runs) {
  if (fs::exists(dir / "box.kid")) return measure(dir, mesh, runs);
  if (!fsbench::makebox(dir, KV_STAGE, n, mesh, true)) return 1;
  return measure(dir, mesh, runs);
}

int measure(const fs::path& dir, int mesh, int runs) {
  const std::string prefix = (dir / "box").string();
  std::vector<std::pair<std::string, std::size_t>> files = {{prefix + ".kgr", SIZE_MAX},
                                                            {prefix + ".kphi", SIZE_MAX}};
  std::string vtk;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".krs")
      files.push_back({e.path().string(), 120});
    if (name.size() > 4 && name.substr(name.size() - 4) == ".vtk" && vtk.empty())
      vtk = e.path().string();
  }
  std::vector<char> buf;
  std::size_t bytes = 0;
  const double raw = best(runs, [&] { bytes = rawread(files, buf); });
  fieldscope::TADoc* doc = nullptr;
  const double open = best(runs, [&] {
    delete doc;
    doc = new fieldscope::TADoc;
    if (!doc->OpenCase(QString::fromStdString(prefix + ".kgr"))) std::exit(3);
  });
  if (doc->StepCount < 1) {
    std::printf("no step\n");
    return 1;
  }
  // the block of the last variable, raw, against LoadField
  const std::string step = (dir / doc->Steps[0].Info.ResultFile).string();
  const std::size_t count =
      doc->IsStructured ? std::size_t(doc->NX) * doc->NY * doc->NZ : std::size_t(doc->DataCount);
  std::vector<float> block(count);
  const double rawblock = best(10 * runs, [&] {
    std::FILE* f = std::fopen(step.c_str(), "rb");
    std::fseek(f, long(fs::file_size(step) - 4 * count), SEEK_SET);
    if (std::fread(block.data(), 4, count, f) != count) std::exit(4);
    std::fclose(f);
  });
  const double load = best(10 * runs, [&] {
    if (!doc->LoadField(1, doc->VarCount)) std::exit(5);
  });
  std::string who;
  const double peer = vtk.empty() ? -1 : peerload(dir, vtk, who);
  std::printf(
      "%s, %d cells%s: OpenCase %.3f s against a raw read of %zu bytes %.3f s, ratio %.2f; "
      "LoadField %.4f s against %.4f s, ratio %.2f (goal <= 1.5 each); %s loads the VTK file in "
      "%.3f s, %.1f times OpenCase + LoadField\n",
      mesh == 1 ? "structured" : "octree",
      doc->IsStructured ? doc->NX * doc->NY * doc->NZ : doc->CellCount,
      doc->IsStructured ? " (boundary cells included)" : "", open, bytes, raw, open / raw, load,
      rawblock, load / rawblock, who.c_str(), peer, peer / (open + load));
  delete doc;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fsbench::BenchArgs args(argc, argv, "fieldscope_load_bench");
  const int n = args.n, runs = args.runs, keep = args.keep;
  const fs::path dir = args.dir;
  fsbench::QuietMessages boxes;
  gui::setMessages(&boxes);
  int rc = 0;
  for (const int mesh : {1, 3}) rc = rc ? rc : runcase(dir / std::to_string(mesh), n, mesh, runs);
  gui::setMessages(nullptr);
  if (!keep) fs::remove_all(dir);
  return rc;
}
