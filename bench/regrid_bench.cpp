// regrid on a synthetic old grid of 100 x 100 x 50 hexahedra (10^4 cells per layer) with four
// variables and a new grid of 100 x 100 x 100 (10^6 cells), shifted and reaching above the
// old top: the whole run (RegridMain) against reading the two grid files and the old restart
// through casefile alone, the grid files whole (readKgrUnstructured) and only the records regrid
// takes of them (header, sizes, axes, nodes, cells). Goal: the run at most 1.5 times the
// reading. Before the times, the bins' cell is checked against the scan of the layer's list for
// a sample of 10^4 new cells. Each time is the processor time at its best over several runs,
// the two taken in turn.
//
//     regrid_bench [runs] [folder]
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/besttime.h"
#include "casefile/cord.h"
#include "casefile/kcpfiles.h"
#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "casefile/testing/kgrfile.h"
#include "casefile/testing/krsfield.h"
#include "utility/regrid/regrid.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVars = 4;

void fail(const std::string& what) {
  std::fprintf(stderr, "regrid_bench: %s\n", what.c_str());
  std::exit(1);
}

void writeKphi(const std::string& name) {
  cf::KphiFile f;
  for (const char* v : {"PF", "UGX", "UGY", "UGZ"}) {
    const auto n = static_cast<std::int32_t>(f.phi.size() + 1);
    f.phi.push_back({v, n, cf::KphiLocation::Flow});
  }
  os::Unit u;
  if (!u.open_binary(name, os::OpenStatus::Replace) || !cf::writeKphi(u, f)) fail(name);
}

// The two cases in the folder: old.kgr, .kphi, .kcp, .kcpgrad; new.kgr, .kphi, .cord.
void makeCases(const fs::path& dir) {
  cftest::KgrUsFile old = cftest::kgrUsBox(100, 100, 50, {1.0f, 1.0f, 0.5f});
  old.grid.sizes.NFZ = -old.grid.sizes.NFZ;  // not refined along z
  cftest::writeKgrUsFile((dir / "old.kgr").string(), old, true);
  writeKphi((dir / "old.kphi").string());
  cftest::KgrUsFile fresh = cftest::kgrUsBox(100, 100, 100, {0.99f, 0.99f, 0.6f});
  for (auto& p : fresh.grid.nodes) {
    p[0] += 0.003f;
    p[1] += 0.002f;
  }
  cftest::writeKgrUsFile((dir / "new.kgr").string(), fresh, true);
  writeKphi((dir / "new.kphi").string());
  std::vector<std::int64_t> same(static_cast<std::size_t>(fresh.grid.sizes.NoCells));
  for (std::size_t k = 0; k < same.size(); ++k) same[k] = static_cast<std::int64_t>(k + 1);
  {
    os::Unit u;
    if (!u.open_binary((dir / "new.cord").string(), os::OpenStatus::Replace) ||
        !cf::writeCord(u, same, same))
      fail("new.cord");
  }
  const std::string stem = (dir / "old").string();
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(stem);
  const std::string krs =
      cftest::writeKrsField(g, stem, "_0", {}, [](int v, const cftest::KrsFieldPoint& p) {
        return static_cast<float>(v) + 2 * p.x + 3 * p.y + 4 * p.z;
      });
  fs::rename(krs, stem + ".kcp");
  os::Unit u;
  const auto N = static_cast<std::int32_t>(g.cells.size());
  if (!u.open_binary(cf::kcpGradName(stem), os::OpenStatus::Replace) ||
      !cf::kcpGradWriteHead(u, {N, kVars}))
    fail("old.kcpgrad");
  for (int v = 0; v < kVars; ++v)
    for (const float d : {2.0f, 3.0f, 4.0f})
      if (!cf::kcpWriteCells(u, std::vector<float>(static_cast<std::size_t>(N), d)))
        fail("old.kcpgrad");
}

// A grid file whole, through casefile alone.
void readWholeGrid(const std::string& name) {
  os::Unit u;
  cf::KgrHeader h;
  cf::KgrUnstructured g;
  if (cf::kgrOpen(u, name) != 1 || !cf::readKgrHeader(u, h, true) ||
      !cf::readKgrUnstructured(u, h, g, true))
    fail(name);
}

// What regrid reads of a grid file, through casefile alone.
void readGrid(const std::string& name) {
  os::Unit u;
  const int form = cf::kgrOpen(u, name);
  cf::KgrHeader h;
  cf::KgrUsSizes z;
  if (form != 1 || !cf::readKgrHeader(u, h, true) || !cf::readKgrUsSizes(u, z, true)) fail(name);
  const std::int32_t H = std::abs(z.NFZ);
  for (const std::int32_t n : {z.NFX, z.NFY, H}) {
    std::vector<float> lo(static_cast<std::size_t>(n)), hi(lo.size());
    if (!cf::readKgrUsAxis(u, lo, hi, n, true)) fail(name);
  }
  std::vector<std::array<float, 3>> nodes(static_cast<std::size_t>(z.NoNodes));
  cf::KgrUsRecords r(u, true);
  for (auto& p : nodes)
    if (!r.node(p)) fail(name);
  cf::KgrUsCell c;
  for (std::int32_t k = 0; k < z.NoCells; ++k)
    if (!r.cellHead(h.version, c) || !r.cellInts(z.NoNodes, c)) fail(name);
}

void readRestart(const std::string& name) {
  os::Unit u;
  if (cf::krsOpen(u, name) != 1) fail(name);
  cf::KrsUnitIn in(u, true);
  cf::KrsHeader h;
  if (!cf::krsReadHeader(in, h)) fail(name);
  std::vector<float> v(static_cast<std::size_t>(cf::krsVariableSize(h.Head)));
  for (int k = 0; k < h.Head.NoPHI; ++k)
    if (!cf::krsReadVariable(in, h.Head, v)) fail(name);
}

// The bins against the scan for every 100th new cell.
void checkSearch(const fs::path& dir) {
  regrid::RgRun st;
  st.OldCase = (dir / "old").string();
  st.NewCase = (dir / "new").string();
  regrid::rgReadKgr(st, true);
  regrid::rgReadKgr(st, false);
  regrid::RgCounters a, b;
  int checked = 0;
  for (std::size_t n = 1; n <= st.ng.cells_o.size(); n += 100) {
    const regrid::RgNewCell& c = st.ng.cells_o[n - 1];
    float z = c.zc;
    if (z > st.og.zl.back()) z = regrid::rgWrapZ(st.og, true, z);
    const auto in = static_cast<std::int32_t>(n);
    if (regrid::rgFindOldCell(st.og, a, in, c.xc, c.yc, z, c.sx, c.sy) !=
        regrid::rgScanOldCell(st.og, b, in, c.xc, c.yc, z, c.sx, c.sy))
      fail("the bins and the scan differ at new cell " + std::to_string(n));
    ++checked;
  }
  std::printf("search: the bins give the scan's cell for %d new cells (%lld corrected, %lld out)\n",
              checked, static_cast<long long>(a.Corrected.NoCells),
              static_cast<long long>(a.OutXY.NoCells + a.OutZ.NoCells));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2])
               : fs::temp_directory_path() / ("regrid_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  makeCases(dir);
  checkSearch(dir);
  const std::vector<std::string> args = {"-i:" + (dir / "old").string(),
                                         "-o:" + (dir / "new").string()};
  // the run's console lines go to a file
  std::fflush(stdout);
  const int keep = ::dup(1);
  if (std::freopen((dir / "console.txt").c_str(), "w", stdout) == nullptr) fail("console");
  int status = 0;
  const auto [run, records] = benchtime::bestcpu(
      runs, [&] { status |= regrid::RegridMain(args); },
      [&] {
        readGrid((dir / "old.kgr").string());
        readGrid((dir / "new.kgr").string());
        readRestart((dir / "old.kcp").string());
      });
  const auto [again, whole] = benchtime::bestcpu(
      runs, [&] { status |= regrid::RegridMain(args); },
      [&] {
        readWholeGrid((dir / "old.kgr").string());
        readWholeGrid((dir / "new.kgr").string());
        readRestart((dir / "old.kcp").string());
      });
  std::fflush(stdout);
  ::dup2(keep, 1);
  ::close(keep);
  if (status != 0) fail("regrid stopped: see " + (dir / "console.txt").string());
  const double best = std::min(run, again);
  std::printf("regrid run %.3f s\n", best);
  std::printf("reading the grid files whole and the restart %.3f s: ratio %.2f (goal 1.5)\n", whole,
              best / whole);
  std::printf("reading the records regrid takes and the restart %.3f s: ratio %.2f\n", records,
              best / records);
  if (argc <= 2) fs::remove_all(dir);
  return 0;
}
