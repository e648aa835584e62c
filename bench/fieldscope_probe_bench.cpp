// Speed of fieldscope's read-outs on an unstructured grid: the octree box of N^3 cells (10^6 by
// default) compiled by the install folder's casebuild and run by hydrocore for one sweep with
// node values. 100 ValueAtPoint probes at random points and 10 SampleLine lines (along x, y and
// z in turn) against one plain pass of the InCellBox test over all cells; goal: each call at most
// 1.5 times the pass. The peer figure is python3-vtk9's probe filter (testdata/vtk/probe_vtk.py)
// on the save's VTK file at the same points and at the points of the same lines (two a cell).
//
//   fieldscope_probe_bench [-n N] [-runs R] [-keep 1] [-dir D]
// Prints the best time of R runs (3) of each and the ratios. With -dir the case is made in D
// (kept), and a case found there from an earlier run is measured again as it is.
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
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

struct Probe {
  float p[3];
  int I, J, K;
};

// Seconds of python3-vtk9's probe of the points (the file's reading left out), or -1.
double peerprobe(const fs::path& dir, const std::string& vtk,
                 const std::vector<std::array<float, 3>>& points, int runs) {
  {
    std::ofstream out(dir / "peer.points");
    out.precision(9);
    for (const auto& p : points) out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  }
  const std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(KV_TESTDATA) + "/vtk/probe_vtk.py",
                                         vtk,
                                         "PF",
                                         (dir / "peer.points").string(),
                                         "--repeat",
                                         std::to_string(runs)};
  if (kvtest::spawnWait(argv, kvtest::environWithout({}), dir, dir / "peer.out") != 0) return -1;
  const std::vector<std::string> lines = kvtest::readlines(dir / "peer.out");
  return lines.empty() ? -1 : std::atof(lines.back().c_str());
}

int measure(const fs::path& dir, int runs) {
  const std::string prefix = (dir / "box").string();
  std::string vtk;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".vtk" && vtk.empty())
      vtk = e.path().string();
  }
  fieldscope::TADoc d;
  if (!d.OpenCase(QString::fromStdString(prefix + ".kgr")) || d.StepCount < 1 ||
      !d.LoadField(1, 1) || d.DataMode != 2) {
    std::printf("no field of node values\n");
    return 1;
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.001f, 0.999f);
  std::vector<Probe> probes(100);
  std::vector<std::array<float, 3>> points;
  for (Probe& q : probes) {
    for (float& x : q.p) x = unit(random);
    q.I = d.FindCellX(q.p[0]);
    q.J = d.FindCellY(q.p[1]);
    q.K = d.FindCellZ(q.p[2]);
    points.push_back({q.p[0], q.p[1], q.p[2]});
  }
  struct Line {
    int axis, I, J, K;
  };
  std::vector<Line> lines;
  std::vector<std::array<float, 3>> linePoints;
  std::uniform_int_distribution<int> index(1, d.NX);
  for (int l = 0; l < 10; ++l) {
    const Line line{1 + l % 3, index(random), index(random), index(random)};
    lines.push_back(line);
    const int n = d.N(line.axis);
    for (int s = 1; s <= 2 * n; ++s) {
      std::array<float, 3> p = {float(d.XC[std::size_t(line.I)]), float(d.YC[std::size_t(line.J)]),
                                float(d.ZC[std::size_t(line.K)])};
      p[std::size_t(line.axis) - 1] = (float(s) - 0.5f) / float(2 * n);
      linePoints.push_back(p);
    }
  }

  int hits = 0;
  const double pass = best(runs, [&] {
    for (const Probe& q : probes)
      for (int m = 1; m <= d.CellCount; ++m) hits += d.InCellBox(m, q.I, q.J, q.K);
  });
  const double perPass = pass / double(probes.size());
  float sum = 0;
  const double probe = best(runs, [&] {
    for (const Probe& q : probes) {
      scene::TAPoint4 r;
      d.ValueAtPoint(r, q.p[0], q.p[1], q.p[2], q.I, q.J, q.K, true);
      sum += r.x;
    }
  });
  int samples = 0;
  const double line = best(runs, [&] {
    for (const Line& l : lines) samples += d.SampleLine(l.axis, l.I, l.J, l.K);
  });
  const double perProbe = probe / double(probes.size()), perLine = line / double(lines.size());
  const double peerPoints = vtk.empty() ? -1 : peerprobe(dir, vtk, points, runs);
  const double peerLines = vtk.empty() ? -1 : peerprobe(dir, vtk, linePoints, runs);
  std::printf(
      "octree, %d cells, %d hits, sum %g, %d samples: InCellBox pass %.5f s; ValueAtPoint %.5f s "
      "a call, ratio %.2f; SampleLine %.5f s a line, ratio %.2f (goal <= 1.5 each); "
      "python3-vtk9's probe filter: 100 points %.5f s (%.2f times ours), 10 lines of %zu points "
      "%.5f s (%.2f times ours)\n",
      d.CellCount, hits, double(sum), samples, perPass, perProbe, perProbe / perPass, perLine,
      perLine / perPass, peerPoints, peerPoints / probe, linePoints.size(), peerLines,
      peerLines / line);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fsbench::BenchArgs args(argc, argv, "fieldscope_probe_bench");
  const int n = args.n, runs = args.runs, keep = args.keep;
  const fs::path dir = args.dir;
  fsbench::QuietMessages boxes;
  gui::setMessages(&boxes);
  int rc = 0;
  if (!fs::exists(dir / "box.kid") && !fsbench::makebox(dir, KV_STAGE, n, 3, false)) rc = 1;
  if (rc == 0) rc = measure(dir, runs);
  gui::setMessages(nullptr);
  if (!keep) fs::remove_all(dir);
  return rc;
}
