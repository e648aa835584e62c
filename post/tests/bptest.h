// What postbatch's tests share: small unstructured cases written through the casefile writers,
// a context on the test catalogue ("C<N>"), runs of the real program.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "post/bpContext.h"

namespace bptest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// An unstructured grid as its file holds it.
struct Grid {
  cf::KgrHeader head;
  cf::KgrUsSizes sizes;
  std::array<std::vector<float>, 6> axes;  // low and high ends of the intervals of x, y, z
  std::vector<std::array<float, 3>> nodes;
  std::vector<cf::KgrUsCell> cells;
  std::vector<cf::KgrUsFace> faces;
  std::vector<cf::GridObject> objects;
  // the sizes' counts from the lists
  void count() {
    sizes.NoNodes = static_cast<std::int32_t>(nodes.size());
    sizes.NoCells = static_cast<std::int32_t>(cells.size());
    sizes.NoFaces = static_cast<std::int32_t>(faces.size());
  }
};

// Bits of the face flag word (as numbers, shifted).
constexpr std::int16_t bit(int b) {
  return static_cast<std::int16_t>(1 << b);
}

// A box of nx x ny x nz hexahedra of sizes dx, dy, dz from the origin, one level (MaxLevel 0),
// all of flow material 1. Node (i, j, k) (from 0) is number 1 + i + (nx+1)(j + (ny+1) k); cell
// (i, j, k) is 1 + i + nx (j + ny k), with the finest index (i+1, j+1, k+1). Faces: the inner
// ones normal to x, then y, then z (Cell1 on the low side), then the boundary faces of the six
// sides W, E, S, N, L, H (bit 0 and the axis bit; the cell on its side, Cell1 for a high side,
// Cell2 for a low one), each side the patch number 1..6 of its object (type 4, BS).
inline Grid box(int nx, int ny, int nz, float dx = 1, float dy = 1, float dz = 1) {
  Grid g;
  g.head.version = 211;
  g.head.title = "test box";
  g.head.flow = {"Water"};
  g.head.domain = {0, nx * dx, 0, ny * dy, 0, nz * dz};
  g.head.TypeMesh = 3;
  const int n[3] = {nx, ny, nz};
  const float d[3] = {dx, dy, dz};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < n[a]; ++i) {
      g.axes[2 * a].push_back(i * d[a]);
      g.axes[2 * a + 1].push_back((i + 1) * d[a]);
    }
  g.sizes.NFX = nx;
  g.sizes.NFY = ny;
  g.sizes.NFZ = nz;
  const auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  const auto cell = [&](int i, int j, int k) { return 1 + i + nx * (j + ny * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) g.nodes.push_back({i * dx, j * dy, k * dz});
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        cf::KgrUsCell c;
        c.words = {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(j + 1),
                   static_cast<std::int16_t>(k + 1), 0, 0};
        c.bytes = {0, 1, 0, 0, 12};
        c.ints = {0,
                  0,
                  node(i, j, k),
                  node(i + 1, j, k),
                  node(i + 1, j + 1, k),
                  node(i, j + 1, k),
                  node(i, j, k + 1),
                  node(i + 1, j, k + 1),
                  node(i + 1, j + 1, k + 1),
                  node(i, j + 1, k + 1)};
        g.cells.push_back(c);
      }
  // the face of axis a at plane index p (0..n[a]) of the cell column (u, v) of the other axes
  const auto face = [&](int a, int p, int u, int v, std::int16_t flags, std::int16_t patch, int c1,
                        int c2) {
    const auto at = [&](int du, int dv) {
      int ijk[3];
      ijk[a] = p;
      ijk[(a + 1) % 3] = u + du;
      ijk[(a + 2) % 3] = v + dv;
      return node(ijk[0], ijk[1], ijk[2]);
    };
    cf::KgrUsFace f;
    f.words = {flags, patch};
    f.ints = {c1, c2, at(0, 0), at(1, 0), at(1, 1), at(0, 1), 0, 0};
    g.faces.push_back(f);
  };
  const auto cellat = [&](int a, int p, int u, int v) {
    int ijk[3];
    ijk[a] = p;
    ijk[(a + 1) % 3] = u;
    ijk[(a + 2) % 3] = v;
    return cell(ijk[0], ijk[1], ijk[2]);
  };
  const std::array<int, 3> axisbit = {6, 3, 9};
  for (int a = 0; a < 3; ++a)
    for (int v = 0; v < n[(a + 2) % 3]; ++v)
      for (int u = 0; u < n[(a + 1) % 3]; ++u)
        for (int p = 1; p < n[a]; ++p)
          face(a, p, u, v, bit(axisbit[a]), 0, cellat(a, p - 1, u, v), cellat(a, p, u, v));
  const char* sides[6] = {"W", "E", "S", "N", "L", "H"};
  for (int s = 0; s < 6; ++s) {
    const int a = s / 2;
    const bool high = s % 2 == 1;
    cf::GridObject o;
    o.Name = sides[s];
    o.Kind = 4;
    o.USType = 2;
    o.ObjID = s + 1;
    o.TypeCode = 121;
    const std::size_t before = g.faces.size();
    for (int v = 0; v < n[(a + 2) % 3]; ++v)
      for (int u = 0; u < n[(a + 1) % 3]; ++u) {
        const int c = cellat(a, high ? n[a] - 1 : 0, u, v);
        face(a, high ? n[a] : 0, u, v, static_cast<std::int16_t>(bit(0) | bit(axisbit[a])),
             static_cast<std::int16_t>(s + 1), high ? c : 0, high ? 0 : c);
      }
    o.NoFaces = static_cast<std::int32_t>(g.faces.size() - before);
    g.objects.push_back(o);
  }
  g.sizes.NoFaceBS = 2 * (nx * ny + ny * nz + nz * nx);
  g.count();
  return g;
}

// Writes the grid file; a file of a version below 211 gets four words a cell.
inline void writeGrid(const Grid& g, const std::string& name, bool isbin) {
  os::Unit u;
  ASSERT_TRUE(isbin ? os::open_binary_file(u, name, true) : os::opennewtext(u, name)) << name;
  ASSERT_TRUE(cf::writeKgrHeader(u, g.head, isbin));
  ASSERT_TRUE(cf::writeKgrUsSizes(u, g.sizes, isbin));
  const std::int32_t n[3] = {g.sizes.NFX, g.sizes.NFY,
                             g.sizes.NFZ < 0 ? -g.sizes.NFZ : g.sizes.NFZ};
  for (int a = 0; a < 3; ++a)
    ASSERT_TRUE(cf::writeKgrUsAxis(u, g.axes[2 * a], g.axes[2 * a + 1], n[a], isbin));
  for (const auto& p : g.nodes) ASSERT_TRUE(cf::writeKgrUsNode(u, p[0], p[1], p[2], isbin));
  for (const cf::KgrUsCell& c : g.cells) {
    if (g.head.version >= cf::kKgrVersion) {
      ASSERT_TRUE(cf::writeKgrUsCell(u, c.words, c.bytes, c.ints, isbin));
      continue;
    }
    ASSERT_TRUE(ft::atwriteint2arr(u, c.words, 4, isbin) &&
                ft::atwriteint1arr(u, c.bytes, 5, isbin) &&
                ft::atwriteintarr(u, c.ints, static_cast<int>(c.ints.size()), isbin));
  }
  for (const cf::KgrUsFace& f : g.faces) ASSERT_TRUE(cf::writeKgrUsFace(u, f, isbin));
  ASSERT_TRUE(ft::atwriteint(u, static_cast<std::int32_t>(g.objects.size()), isbin));
  for (const cf::GridObject& o : g.objects) ASSERT_TRUE(cf::writeKgrUsObject(u, o, isbin));
  ASSERT_TRUE(u.close());
}

// A result step: the variables with their values (per cell or per node) in table order.
struct Step {
  std::vector<std::string> names;
  std::vector<std::vector<float>> values;
  bool percell = true;
  float time = 0.5f;
  std::int32_t iTIME = 7;
  std::vector<std::string> scalars;  // user scalars, with the values below
  std::vector<float> scalarvalues;
};

// The variables file of the step's names (all PHI variables).
inline void writeKphi(const Step& st, const std::string& name) {
  cf::KphiFile f;
  for (std::size_t k = 0; k < st.names.size(); ++k)
    f.phi.push_back({st.names[k], static_cast<std::int32_t>(k + 1), cf::KphiLocation::Flow});
  f.scalars = st.scalars;
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, true));
  ASSERT_TRUE(cf::writeKphi(u, f));
  ASSERT_TRUE(u.close());
}

// The result file of the step on the grid.
inline void writeKrs(const Grid& g, const Step& st, const std::string& name, bool isbin) {
  cf::KrsHeader h;
  h.Time = st.time;
  h.Head.TypeMesh = g.head.TypeMesh;
  h.Head.DataMode = st.percell ? 1 : 2;
  h.Head.NX = g.sizes.NFX;
  h.Head.NY = g.sizes.NFY;
  h.Head.NZ = g.sizes.NFZ;
  h.Head.NoCELLS = g.sizes.NoCells;
  h.Head.NoNodes = g.sizes.NoNodes;
  h.Head.iTIME = st.iTIME;
  h.Relax.assign(st.names.size(), 0.7f);
  h.UserScal = st.scalarvalues;
  os::Unit u;
  ASSERT_TRUE(isbin ? os::open_binary_file(u, name, true) : os::opennewtext(u, name)) << name;
  cf::KrsUnitOut w(u, isbin);
  ASSERT_TRUE(cf::krsWriteHeader(w, h, isbin));
  for (const std::vector<float>& v : st.values) ASSERT_TRUE(w.reals(v));
  ASSERT_TRUE(u.close());
}

// Cell values of f at the centres of the grid's cells (hexahedra: the mean of the nodes).
inline std::vector<float> atCells(const Grid& g,
                                  const std::function<double(double, double, double)>& f) {
  std::vector<float> v;
  for (const cf::KgrUsCell& c : g.cells) {
    double x[3] = {0, 0, 0};
    int n = 0;
    for (std::size_t k = 2; k < c.ints.size() && c.ints[k] != 0; ++k, ++n)
      for (int a = 0; a < 3; ++a) x[a] += g.nodes[static_cast<std::size_t>(c.ints[k] - 1)][a];
    v.push_back(static_cast<float>(f(x[0] / n, x[1] / n, x[2] / n)));
  }
  return v;
}

// The files <prefix>.kphi, <prefix>.kgr and <prefix><step>.krs.
inline void writeCase(const std::string& prefix, const Grid& g, const Step& st, bool isbin = true,
                      const std::string& step = "0") {
  writeKphi(st, prefix + ".kphi");
  writeGrid(g, prefix + ".kgr", isbin);
  writeKrs(g, st, prefix + step + ".krs", isbin);
}

// A context as bpMain leaves it before loading: the test catalogue, the names of a case of
// this prefix with the output beside it.
inline void setup(bp::BpContext& c, const std::string& prefix, const std::string& step = "0") {
  bp::BpMain& m = c.main;
  m.tools.pathkvor = std::string(KV_TESTSTAGE) + "/";
  m.tools.lang = "tt";
  bp::bpLoadMessages(m);
  m.PrefRes = prefix;
  m.step = step;
  const std::size_t last = ft::lastcomponent(prefix);
  m.CaseName = prefix.substr(last);
  m.OutFolder = prefix.substr(0, last);
  m.OutPrefix = prefix;
}

// Runs f with the console caught; the lines it printed and whether it stopped (with status 8).
struct Caught {
  Lines console;
  bool stopped = false;
  int code = 0;
};
inline Caught catchConsole(const std::function<void()>& f) {
  Caught r;
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const ft::StopError& e) {
    r.stopped = true;
    r.code = e.code;
  }
  std::string out = testing::internal::GetCapturedStdout();
  std::size_t at = 0;
  for (std::size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    r.console.push_back(out.substr(at, nl - at));
  return r;
}

// One run of the real program, with the test catalogue unless env names another KVOR7QT, and
// the text as its standard input.
struct Run {
  int status = -1;
  Lines console;  // standard output and error, line by line
};
inline Run run(const std::vector<std::string>& args, const fs::path& cwd,
               const std::vector<std::string>& env = {}, const std::string& input = "\n") {
  std::vector<std::string> argv{std::string(KV_BIN) + "/postbatch"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> e = kvtest::environWithout({"KVOR7QT", "KVOROS"});
  bool own = false;
  for (const std::string& v : env) own = own || v.starts_with("KVOR7QT=");
  if (!own) e.push_back(std::string("KVOR7QT=") + KV_TESTSTAGE + "/");
  e.insert(e.end(), env.begin(), env.end());
  const fs::path out = cwd / ".console", in = cwd / ".input";
  std::ofstream(in, std::ios::binary) << input;
  // the program's standard input is this process's while it starts
  const int saved = ::dup(0);
  const int fd = ::open(in.c_str(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
  Run r;
  const pid_t pid = kvtest::spawnStart(argv, e, cwd, out, out);
  ::dup2(saved, 0);
  ::close(saved);
  r.status = kvtest::spawnFinish(pid);
  r.console = kvtest::readlines(out);
  fs::remove(out);
  fs::remove(in);
  return r;
}

// A legacy VTK file as VTK's own reader finds it (testdata/vtk/check_vtk.py).
struct Vtk {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;                             // point numbers from 0
  std::map<std::string, std::vector<double>> pointdata, celldata;  // scalar arrays
};
inline Vtk readVtk(const std::string& file) {
  kvtest::TempDir d;
  const std::string out = d.root() + "vtk.txt";
  const int status =
      kvtest::spawnWait({"/usr/bin/python3", std::string(KV_TESTDATA) + "/vtk/check_vtk.py", file},
                        kvtest::environWithout({}), {}, out);
  EXPECT_EQ(status, 0) << file;
  Vtk v;
  std::map<std::string, std::vector<double>>* data = nullptr;
  std::vector<double>* array = nullptr;
  for (const std::string& line : kvtest::readlines(out)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "p") {
      std::array<double, 3> p{};
      s >> p[0] >> p[1] >> p[2];
      v.points.push_back(p);
    } else if (tag == "c") {
      int type = 0, n = 0;
      s >> type >> n;
      std::vector<int> ids(static_cast<std::size_t>(n));
      for (int& i : ids) s >> i;
      v.cells.push_back(ids);
    } else if (tag == "celldata" || tag == "pointdata") {
      data = tag == "celldata" ? &v.celldata : &v.pointdata;
    } else if (tag == "array") {
      std::string name;
      int components = 0;
      s >> name >> components;
      array = components == 1 ? &(*data)[name] : nullptr;
    } else if (tag == "v" && array) {
      double x = 0;
      s >> x;
      array->push_back(x);
    }
  }
  return v;
}

inline Lines banner() {
  return bp::bpBannerLines();
}

}  // namespace bptest
