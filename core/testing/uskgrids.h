// Unstructured grids that casebuild compiles for the tests of the grid read: a K-file (the
// octree cavity of examples/cavityoct, or testdata/kgr/obstacle.k, with lines replaced)
// compiled in a folder below the working folder; a context that has read the compiled case's
// [Main] as the start-up does; and the values of the grid records as the tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/grid/uskRead.h"
#include "core/testing/hctest.h"
#include "ftools/atFile.h"
#include "ftools/tests/kvspawn.h"

namespace usktest {

struct Compiled {
  std::string base;  // the folder and the case's name (PrefixResFiles), without an extension
  int rc = -1;       // casebuild's status (2: compiled)
};

inline std::filesystem::path obstacleK() {
  return std::filesystem::path(KV_TESTDATA) / "kgr" / "obstacle.k";
}
inline std::filesystem::path cavityK() {
  return std::filesystem::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k";
}

// The text of the K-file with each (old, new) pair replaced; a pair that does not match fails
// the test.
inline std::string edited(
    const std::filesystem::path& k,
    std::initializer_list<std::pair<std::string_view, std::string_view>> repl) {
  std::ifstream in(k);
  std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const auto& [from, to] : repl) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
  }
  return s;
}

// Variants of obstacle.k (a unit cube of 4 x 4 x 4 cells of Water around a Block(Wall) cube
// 0.25..0.75), PrefixResFiles t.
inline constexpr std::string_view kObstacleCube =
    "Cube = PATCH(Cube, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)";
// The cube a Copper structure: 64 cells, 24 contact faces.
inline std::string structCube() {
  return edited(obstacleK(), {{kObstacleCube,
                               "Cube = PATCH(Cube, 8, 0.25, 0.25, 0.25, 0.5, 0.5, "
                               "0.5, Copper)"},
                              {"PROP(\"Water.Dens\") = 1000",
                               "PROP(\"Water.Dens\") = 1000\nPROP(\"Copper.Dens\") = 8900"}});
}
// The unit cube with a patch of each kind: the Copper cube 0.25..0.75 (with its
// structure-side contact faces and the faces between structures) and a Steel box beside it at
// x 0.75..1, a porous box in the low corner, a volume (the lowest layer of cells), a surface at
// y = 0.5 seen from below, a point in cell (3, 1, 1).
inline std::string patchKinds() {
  return edited(
      obstacleK(),
      {{kObstacleCube,
        "IsCreateSF = T\nIsCreateSS = T\n"
        "Cube = PATCH(Cube, 8, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, Copper)\n"
        "T = PATCH(T, 8, 0.75, 0.25, 0.25, 0.25, 0.5, 0.5, Steel)\n"
        "P = PATCH(P, 9, 0, 0, 0, 0.25, 0.25, 0.25, *, Mesh)\n"
        "V = PATCH(V, 5, 0, 0, 0, 1, 1, 0.25)\n"
        "Su = PATCH(Su, 6, 0, 0.5, 0, 1, 0, 1, -1)\n"
        "Pt = PATCH(Pt, 7, 0.6, 0.1, 0.1, 0, 0, 0)"},
       {"PROP(\"Water.Dens\") = 1000",
        "PROP(\"Water.Dens\") = 1000\nPROP(\"Copper.Dens\") = 8900\n"
        "PROP(\"Steel.Dens\") = 7800"},
       {"[Porous Models]\n",
        "[Porous Models]\nL2Model(\"Mesh\") = Tubes\nInterFace(\"Mesh\") = Internal(Grid)\n"}});
}
// X periodic: the faces at x = 0 and x = 1 join the first and the last cells of each row.
inline std::string cyclicX() {
  return edited(obstacleK(), {{"TypeMesh = 3", "TypeMesh = 3\nIsCycleBCX = T"}});
}
// The Block(Wall) from x = 0.2625: cut cells, the 16 cells of the second X column cut down to
// 5 % and flagged (clflags 3).
inline std::string thinColumn(std::string_view spedata = "") {
  return edited(obstacleK(), {{"MaxLevel = 0", "MaxLevel = 0\nIsCUTCELL = T\nCriFracEdge = 1e-4"},
                              {kObstacleCube, "Wall = PATCH(Cube, 1, 0.2625, 0, 0, 0.7375, 1, 1)"},
                              {"[Special Data]\n", "[Special Data]\n" + std::string(spedata)}});
}

// Compiles the K-file text as <working folder>/<folder>/case.k with the options; prefix is its
// PrefixResFiles.
inline Compiled compile(const std::string& folder, const std::string& prefix, const std::string& k,
                        std::vector<std::string> options = {}) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / folder;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "case.k") << k;
  std::vector<std::string> argv = {std::string(KV_BIN) + "/casebuild", "case.k", "-nologo",
                                   "-nogenf90"};
  argv.insert(argv.end(), options.begin(), options.end());
  return {(dir / prefix).string(),
          kvtest::spawnWait(argv, kvtest::environWithout({}), dir, dir / "casebuild.txt")};
}

// Reads the grid file `from` whole (casefile's reader), lets edit change it and writes it as
// `to` in the same form; a header version below 211 writes the cells without their flag word.
template <class Edit>
void rewriteKgr(const std::string& from, const std::string& to, Edit edit) {
  os::Unit in;
  const int form = cf::kgrOpen(in, from);
  const bool isbin = form == 1;
  cf::KgrHeader h;
  cf::KgrUnstructured g;
  ASSERT_TRUE(form != 0 && cf::readKgrHeader(in, h, isbin) &&
              cf::readKgrUnstructured(in, h, g, isbin))
      << from;
  in.close();
  edit(h, g);
  os::Unit u;
  ASSERT_TRUE(isbin ? u.open_binary(to, os::OpenStatus::Replace)
                    : u.open_text(to, os::OpenStatus::Replace));
  bool ok = cf::writeKgrHeader(u, h, isbin) && cf::writeKgrUsSizes(u, g.sizes, isbin);
  for (std::size_t a = 0; a < 3; ++a)
    ok = ok && cf::writeKgrUsAxis(u, g.axes[2 * a], g.axes[2 * a + 1],
                                  static_cast<std::int32_t>(g.axes[2 * a].size()), isbin);
  for (const auto& p : g.nodes) ok = ok && cf::writeKgrUsNode(u, p[0], p[1], p[2], isbin);
  for (const cf::KgrUsCell& c : g.cells) {
    const int words = h.version < cf::kKgrVersion ? 4 : 5;
    ok = ok && ft::atwriteint2arr(u, c.words, words, isbin) &&
         ft::atwriteint1arr(u, c.bytes, 5, isbin) &&
         ft::atwriteintarr(u, c.ints, static_cast<int>(c.ints.size()), isbin);
  }
  for (const cf::KgrUsFace& f : g.faces) ok = ok && cf::writeKgrUsFace(u, f, isbin);
  ok = ok && ft::atwriteint(u, static_cast<std::int32_t>(g.objects.size()), isbin);
  for (const cf::GridObject& o : g.objects) ok = ok && cf::writeKgrUsObject(u, o, isbin);
  ASSERT_TRUE(ok) << to;
}

// A serial context with the test catalogue that has read [Main] of the compiled case and made
// its case tables.
inline void openSerial(hc::HcContext& c, const std::string& base) {
  c.main.CaseBase = base;
  hctest::readMainOn(c, hc::NtRun{}, base + ".kid");
}

// A compiled case read serially (uskLoadGrid).
struct Loaded {
  hc::HcContext c;
  const hc::UskGrid& g = c.ugrid.grid;
  explicit Loaded(const std::string& base) {
    openSerial(c, base);
    hc::uskLoadGrid(c);
  }
};

// ---- the values of the records ---------------------------------------------------------------

// The values of a record as one list of numbers (reals by their bits), for comparisons.
using Values = std::vector<std::int64_t>;

inline void put(Values& v, float x) {
  v.push_back(std::bit_cast<std::int32_t>(x));
}
template <class T>
requires std::is_integral_v<T>
inline void put(Values& v, T x) {
  v.push_back(static_cast<std::int64_t>(x));
}
template <class T, std::size_t N>
inline void put(Values& v, const std::array<T, N>& a) {
  for (const T& x : a) put(v, x);
}

inline Values values(const hc::UskCell& r) {
  Values v;
  for (const std::int64_t x : {std::int64_t{r.ix}, std::int64_t{r.iy}, std::int64_t{r.iz},
                               std::int64_t{r.level}, std::int64_t{r.ObjID}})
    v.push_back(x);
  put(v, r.Volume);
  put(v, r.Centre);
  put(v, r.size);
  return v;
}
// A face with its cells as given (the caller maps halo cells to global numbers first).
inline Values values(const hc::UskFaceXYZ& r) {
  Values v{r.POS, r.NEG, r.flags, r.ObjID, r.CycFlags};
  put(v, r.Area);
  put(v, r.Centre);
  put(v, r.Weight);
  put(v, r.Normal);
  return v;
}
inline Values values(const hc::UskFaceBS& r) {
  Values v{r.Cell, r.flags, r.ObjID, r.BCFlags, r.SelfID};
  put(v, r.Area);
  put(v, r.Centre);
  put(v, r.Normal);
  put(v, r.Dist);
  return v;
}
inline Values values(float x) {
  Values v;
  put(v, x);
  return v;
}
template <class T>
requires std::is_integral_v<T>
inline Values values(T x) {
  return {static_cast<std::int64_t>(x)};
}
template <class T, std::size_t N>
inline Values values(const std::array<T, N>& a) {
  Values v;
  put(v, a);
  return v;
}

// A hash of every element of an array (0 for one not allocated).
template <class T>
std::uint64_t hashOf(const hc::UskArray<T>& a) {
  if (!a.allocated()) return 0;
  std::uint64_t h = 1469598103934665603ull;
  for (std::int32_t i = a.lo(); i <= a.hi(); ++i)
    for (const std::int64_t x : values(a(i)))
      h = (h ^ static_cast<std::uint64_t>(x)) * 1099511628211ull;
  return h;
}

// The hash of every array of the grid that the read fills, by name.
inline std::map<std::string, std::uint64_t> hashes(const hc::UskGrid& g) {
  return {{"usxf", hashOf(g.usxf)},
          {"usxl", hashOf(g.usxl)},
          {"usx", hashOf(g.usx)},
          {"usyf", hashOf(g.usyf)},
          {"usyl", hashOf(g.usyl)},
          {"usy", hashOf(g.usy)},
          {"uszf", hashOf(g.uszf)},
          {"uszl", hashOf(g.uszl)},
          {"usz", hashOf(g.usz)},
          {"cells", hashOf(g.cells)},
          {"usmatf", hashOf(g.usmatf)},
          {"usmats", hashOf(g.usmats)},
          {"usmodelfs", hashOf(g.usmodelfs)},
          {"clflags", hashOf(g.clflags)},
          {"facexyz", hashOf(g.facexyz)},
          {"facebs", hashOf(g.facebs)},
          {"usAREA_ZR_2D", hashOf(g.usAREA_ZR_2D)},
          {"nodes", hashOf(g.nodes)},
          {"cell_nodes", hashOf(g.cell_nodes)},
          {"cell_bites", hashOf(g.cell_bites)},
          {"den_nodes", hashOf(g.den_nodes)},
          {"face_xyz_nodes", hashOf(g.face_xyz_nodes)},
          {"face_bs_nodes", hashOf(g.face_bs_nodes)}};
}

}  // namespace usktest
