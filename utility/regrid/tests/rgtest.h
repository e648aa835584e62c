// What the regrid tests share: octree channels compiled by casebuild, the old run's restart and
// gradients written through casefile, grids of placed cells, the programs run in a folder and
// the new restart read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kcpfiles.h"
#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "casefile/testing/kgrfile.h"
#include "casefile/testing/krsfield.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace rgtest {

namespace fs = std::filesystem;

// A work folder of its own, with the folder casebuild writes the user-code sources to.
inline std::unique_ptr<kvtest::TempDir> workFolder() {
  auto d = std::make_unique<kvtest::TempDir>();
  fs::create_directories(d->path() / "exezz");
  return d;
}

inline std::string readfile(const fs::path& p) {
  return kvtest::bytesOf(p.string());
}

// A channel between walls at y = 0 and y = ly along x, lz deep in four layers, on the octree
// grid not refined along z: nx x ny base cells refined one level along the walls (and around the
// block from x 1.5 to 2, y 0.25 to 0.75, when there is one); the inlet at a fixed pressure, the
// outlet at a static pressure.
struct Channel {
  std::string prefix;
  int nx = 8, ny = 8;
  double lx = 4, ly = 1, lz = 2;
  bool block = false;
  std::string main;  // more lines of [Main]
  int maxSweep = 3000;
  int typeMesh = 3;    // 1: the structured grid of the same axes
  bool norefz = true;  // IsNoRefZ
};

inline Channel channel(const std::string& prefix, int nx = 8, int ny = 8, double lx = 4,
                       double ly = 1, double lz = 2) {
  Channel c;
  c.prefix = prefix;
  c.nx = nx;
  c.ny = ny;
  c.lx = lx;
  c.ly = ly;
  c.lz = lz;
  return c;
}

inline std::string num(double v) {
  return std::to_string(v);
}

inline std::string channelK(const Channel& c) {
  const std::string lx = num(c.lx), ly = num(c.ly), lz = num(c.lz);
  return "!$CODE_UTF8\n[Description]\nA channel on the octree grid in layers along Z.\n"
         "[Macro Variables]\n[Main]\nVariantTitle = \"Channel in layers\"\nPrefixResFiles = " +
         c.prefix + "\nWayOfSolve = 2\nTypeMesh = " + std::to_string(c.typeMesh) +
         "\nIsSteady = T\n" + c.main +
         "[Special Data]\nL(\"SaveGrad\") = T\n"
         "[PHI Variables]\nUsed(PF, UGX, UGY, UGZ)\nRelax(\"PF\") = 0.1\nRelax(\"UGX\") = 0.9\n"
         "Relax(\"UGY\") = 0.9\nRelax(\"UGZ\") = 0.9\nMaxIter(\"PF\") = 20\nMaxIter(\"UGX\") = 5\n"
         "MaxIter(\"UGY\") = 5\nMaxIter(\"UGZ\") = 5\n"
         "[Solver]\nMaxSweep = " +
         std::to_string(c.maxSweep) +
         "\nFVESheme = 3\nEps = 1.0E-5\n"
         "[XR Grid]\nZone(1) = " +
         lx + ", " + std::to_string(c.nx) + ", 1, 1\n[YFI Grid]\nZone(1) = " + ly + ", " +
         std::to_string(c.ny) + ", 1, 1\n[ZZ Grid]\nZone(1) = " + lz +
         ", 4, 1, 1\n"
         "[Unstructed Cartesian Grid]\nMaxLevel = 1\nNoLayers = 1\nIsNoRefZ = " +
         (c.norefz ? "T" : "F") +
         "\nBSLevel = 0\n"
         "[Control]\n[Properties]\nPROP(\"Oil.Dens\") = 1\nPROP(\"Oil.Visc\") = 0.1\n"
         "[Patches]\nBox = Domain(10, Oil)\n"
         "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, " +
         ly + ", " + lz + ")\nOutlet = PATCH(Outlet, 4, " + lx + ", 0, 0, 0, " + ly + ", " + lz +
         ")\nBottom = PATCH(Bottom, 3, 0, 0, 0, " + lx + ", 0, " + lz +
         ")\nTop = PATCH(Top, 3, 0, " + ly + ", 0, " + lx + ", 0, " + lz + ")\n" +
         (c.block ? "Blk = PATCH(Blk, 2, 1.5, 0.25, 0, 0.5, 0.5, " + lz + ")\n" : "") +
         "[Boundary Conditions]\nCOEF(\"Inlet.PF\") = BC_FIXPRESS\nVAL(\"Inlet.PF\") = " +
         num(1.2 * c.lx) +
         "\nCOEF(\"Outlet.PF\") = BC_OUTPRESS\nVAL(\"Outlet.PF\") = 0\n"
         "[Sources]\n[Parall]\nTypeSplit = 1\n[User Data]\n[Internal Sources]\n[Porous Models]\n"
         "[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n[User Event]\n"
         "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

// mpi: the processes run under mpirun, whose library keeps allocations until exit that the
// leak check of a sanitizer build would report as the program's.
inline std::vector<std::string> environment(bool mpi = false) {
  std::vector<std::string> env =
      mpi ? kvtest::environWithout({"KVOROS", "KFILEDIR", "KVOR7QT", "LSAN_OPTIONS"})
          : kvtest::environWithout({"KVOROS", "KFILEDIR", "KVOR7QT"});
  if (mpi) env.push_back("LSAN_OPTIONS=detect_leaks=0");
  env.push_back("KVOR7QT=" + std::string(KV_STAGE) + "/");
  env.push_back("OMPI_ALLOW_RUN_AS_ROOT=1");
  env.push_back("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1");
  env.push_back("HWLOC_COMPONENTS=-gl");  // mpirun opens no X display (see sandbox.h)
  return env;
}

struct Run {
  int status = -1;
  std::string out;  // standard output and standard error
};

// The program of the install tree with the arguments in the folder dir; ranks > 0 under mpirun.
inline Run program(const fs::path& dir, const std::string& name, std::vector<std::string> args,
                   int ranks = 0) {
  args.insert(args.begin(), std::string(KV_BIN) + "/" + name);
  if (ranks > 0) {
    std::vector<std::string> mpi;
    std::istringstream in(KV_MPIRUN);
    for (std::string w; std::getline(in, w, '|');) mpi.push_back(w);
    mpi.push_back(std::to_string(ranks));
    args.insert(args.begin(), mpi.begin(), mpi.end());
  }
  Run r;
  const fs::path out = dir / (name + ".txt");
  r.status = kvtest::spawnWait(args, environment(ranks > 0), dir, out, out);
  r.out = readfile(out);
  return r;
}

// casebuild on <prefix>.k of the channel in dir, with more arguments.
inline void casebuild(const fs::path& dir, const Channel& c, std::vector<std::string> more = {}) {
  std::ofstream(dir / (c.prefix + ".k"), std::ios::binary) << channelK(c);
  std::vector<std::string> args = {c.prefix + ".k", "-nologo", "-nogenf90"};
  args.insert(args.end(), more.begin(), more.end());
  const Run r = program(dir, "casebuild", args);
  ASSERT_EQ(r.status, 2) << r.out;
}

inline Run regrid(const fs::path& dir, const std::vector<std::string>& args) {
  return program(dir, "regrid", args);
}

// A cell of a grid file: its number, layer, materials, the extents of its nodes and their mean.
struct GridCell {
  std::int32_t n = 0, layer = 0, MatS = 0;
  std::array<float, 3> lo{}, hi{}, centre{};
};

inline std::vector<GridCell> gridCells(const cftest::KgrUsFile& f) {
  std::vector<GridCell> cells;
  for (std::size_t k = 0; k < f.grid.cells.size(); ++k) {
    const cf::KgrUsCell& c = f.grid.cells[k];
    GridCell g;
    g.n = static_cast<std::int32_t>(k + 1);
    g.layer = c.words[2];
    g.MatS = c.bytes[2];
    g.lo = {1e30f, 1e30f, 1e30f};
    g.hi = {-1e30f, -1e30f, -1e30f};
    float sum[3] = {0, 0, 0};
    int nn = 0;
    for (std::size_t i = 2; i < c.ints.size() && c.ints[i] != 0; ++i, ++nn) {
      const auto& p = f.grid.nodes[static_cast<std::size_t>(c.ints[i] - 1)];
      for (std::size_t a = 0; a < 3; ++a) {
        g.lo[a] = std::min(g.lo[a], p[a]);
        g.hi[a] = std::max(g.hi[a], p[a]);
        sum[a] += p[a];
      }
    }
    for (std::size_t a = 0; a < 3; ++a) g.centre[a] = sum[a] / static_cast<float>(nn);
    cells.push_back(g);
  }
  return cells;
}

// The layer of the grid file's layer faces that z falls in first (0: none).
inline std::int32_t layerOf(const cftest::KgrUsFile& f, float z) {
  const std::vector<float>&zf = f.grid.axes[4], &zl = f.grid.axes[5];
  for (std::size_t k = 0; k < zf.size(); ++k)
    if (zf[k] <= z && z <= zl[k]) return static_cast<std::int32_t>(k + 1);
  return 0;
}

// The numbers of the cells of a layer whose node extents hold (x, y) in x and y.
inline std::vector<std::int32_t> holding(const std::vector<GridCell>& cells, std::int32_t layer,
                                         float x, float y) {
  std::vector<std::int32_t> n;
  for (const GridCell& c : cells)
    if (c.layer == layer && c.lo[0] <= x && x <= c.hi[0] && c.lo[1] <= y && y <= c.hi[1])
      n.push_back(c.n);
  return n;
}

using Field = std::function<float(int v, const std::array<float, 3>& centre, std::int32_t cell)>;
using Gradient = std::function<std::array<float, 3>(int v, const std::array<float, 3>& centre,
                                                    std::int32_t cell)>;

// The old run's <prefix>.kcp (binary) and <prefix>.kcpgrad of the values and gradients given
// at the cells of the compiled case in dir.
inline void writeOldRun(const fs::path& dir, const std::string& prefix, const Field& value,
                        const Gradient& gradient) {
  const std::string stem = (dir / prefix).string();
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(stem);
  const std::size_t N = g.cells.size(), nv = g.names.size();
  std::vector<std::vector<float>> values(nv, std::vector<float>(N));
  std::array<std::vector<std::vector<float>>, 3> grads;
  for (auto& a : grads) a.assign(nv, std::vector<float>(N));
  for (std::size_t v = 0; v < nv; ++v)
    for (std::size_t c = 0; c < N; ++c) {
      const cftest::KrsFieldPoint& p = g.cells[c];
      const std::array<float, 3> at = {p.x, p.y, p.z};
      values[v][c] = value(static_cast<int>(v), at, p.n);
      const std::array<float, 3> d = gradient(static_cast<int>(v), at, p.n);
      for (std::size_t a = 0; a < 3; ++a) grads[a][v][c] = d[a];
    }
  cftest::KrsFieldOptions o;
  const std::string krs = cftest::writeKrsField(g, stem, "_old", o, values);
  fs::rename(krs, stem + ".kcp");
  os::Unit u;
  ASSERT_TRUE(u.open_binary(cf::kcpGradName(stem), os::OpenStatus::Replace));
  ASSERT_TRUE(
      cf::kcpGradWriteHead(u, {static_cast<std::int32_t>(N), static_cast<std::int32_t>(nv)}));
  const std::array<bool, 3> axes = cf::kcpGradAxes(g.head.NX, g.head.NY, std::abs(g.head.NZ));
  for (std::size_t v = 0; v < nv; ++v)
    for (std::size_t a = 0; a < 3; ++a)
      if (axes[a]) {
        ASSERT_TRUE(cf::kcpWriteCells(u, grads[a][v]));
      }
}

// A restart read back: its header and the values of each variable.
struct Restart {
  cf::KrsHeader h;
  std::vector<std::vector<float>> values;
  std::int32_t fluxes = -1;  // the count after the variables (-1: none)
  bool ended = false;        // nothing after it
};

inline Restart readRestart(const std::string& name) {
  Restart r;
  os::Unit u;
  const int form = cf::krsOpen(u, name);
  EXPECT_NE(form, 0) << name;
  if (form == 0) return r;
  cf::KrsUnitIn in(u, form == 1);
  EXPECT_TRUE(cf::krsReadHeader(in, r.h)) << name;
  for (std::int32_t v = 0; v < r.h.Head.NoPHI; ++v) {
    r.values.emplace_back(static_cast<std::size_t>(r.h.Head.NoCELLS));
    EXPECT_TRUE(cf::krsReadVariable(in, r.h.Head, r.values.back())) << name << " " << v;
  }
  std::array<std::int32_t, 1> n{-1};
  if (in.ints(n)) r.fluxes = n[0];
  float more = 0;
  r.ended = !in.real(more);
  return r;
}

// A placed cell of a grid: its centre and extents, its structure material.
struct Placed {
  std::array<float, 3> centre{};
  std::array<float, 3> size{0.0078125f, 0.0078125f, 0.0078125f};  // exact halves
  std::int8_t MatS = 0;
};

// <prefix>.kgr of one hexahedron per placed cell (the sizes and header of the grid file
// `like`), the identity <prefix>.cord and the .kphi of `phi`.
inline void placedCase(const fs::path& dir, const std::string& prefix, const std::string& like,
                       const std::string& phi, const std::vector<Placed>& cells,
                       bool isbin = true) {
  cftest::KgrUsFile f = cftest::readKgrUsFile(like);
  f.grid.nodes.clear();
  f.grid.cells.clear();
  f.grid.faces.clear();
  f.grid.objects.clear();
  for (const Placed& p : cells) {
    cf::KgrUsCell c;
    c.words = {1, 1, 1, 0, 0};
    c.bytes = {0, 1, p.MatS, 0, 12};
    c.ints = {0, 0};
    for (int k = 0; k < 8; ++k) {
      const std::array<float, 3> at = {p.centre[0] + ((k & 1) ? 0.5f : -0.5f) * p.size[0],
                                       p.centre[1] + ((k & 2) ? 0.5f : -0.5f) * p.size[1],
                                       p.centre[2] + ((k & 4) ? 0.5f : -0.5f) * p.size[2]};
      f.grid.nodes.push_back(at);
      c.ints.push_back(static_cast<std::int32_t>(f.grid.nodes.size()));
    }
    f.grid.cells.push_back(c);
  }
  cf::KgrUsSizes& z = f.grid.sizes;
  z.NoCells = static_cast<std::int32_t>(cells.size());
  z.NoNodes = static_cast<std::int32_t>(f.grid.nodes.size());
  z.NoFaces = z.NoFaceXYZ = z.NoFaceBS = z.NoFaceFS = 0;
  cftest::writeKgrUsFile((dir / (prefix + ".kgr")).string(), f, isbin);
  std::vector<std::int64_t> same(cells.size());
  for (std::size_t k = 0; k < same.size(); ++k) same[k] = static_cast<std::int64_t>(k + 1);
  os::Unit u;
  ASSERT_TRUE(u.open_binary((dir / (prefix + ".cord")).string(), os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeCord(u, same, same));
  fs::copy_file(phi, dir / (prefix + ".kphi"), fs::copy_options::overwrite_existing);
}

// A .kphi of the PHI variables named.
inline void writeKphiOf(const fs::path& name, const std::vector<std::string>& vars) {
  cf::KphiFile f;
  std::int32_t n = 0;
  for (const std::string& v : vars) f.phi.push_back({v, ++n, cf::KphiLocation::Flow});
  os::Unit u;
  ASSERT_TRUE(u.open_binary(name.string(), os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKphi(u, f));
}

}  // namespace rgtest
