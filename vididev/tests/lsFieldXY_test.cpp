// FIELDXY: on a box of two layers centred at the origin in X and Y carrying u = 1 + 2x + 3y +
// 4z (bands, the tag, rows at x <= 0, flow and structure passes), and on the laminar pipe with
// cut boundary layers run by hydrocore, checked against its VTK cell values.
#include "vididev/lsFieldXY.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "vididev/tests/lsfield.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// 4 x 2 x 2 cells over -0.5..0.5 x -0.5..0.5 x 0..1, not refined in Z, the variables U and V;
// with solid, the cells of the layer (1 or 2) at ix = 4 are of structure material only.
class Layers {
 public:
  explicit Layers(int solid = 0) {
    cftest::KgrUsFile g = cftest::kgrUsBox(4, 2, 2, {1, 1, 1});
    g.grid.sizes.NFZ = -2;
    for (std::size_t a = 0; a < 4; ++a)
      for (float& v : g.grid.axes[a]) v -= 0.5f;
    for (std::array<float, 3>& n : g.grid.nodes) {
      n[0] -= 0.5f;
      n[1] -= 0.5f;
    }
    for (cf::KgrUsCell& c : g.grid.cells)
      if (solid != 0 && c.words[0] == 4 && c.words[2] == solid) {
        c.bytes[1] = 0;
        c.bytes[2] = 1;
      }
    if (solid != 0) g.header.structs = {"Steel"};
    lsfield::writestep(d_.root() + "s", g, {"U", "V"});
  }
  std::string load() const { return "LoadKRS(" + d_.root() + "s, 1)\n"; }

 private:
  kvtest::TempDir d_;
};

const std::string kPrefix = "PrefixOutFiles = run_\n";

// The rows of a table after its header, as numbers.
std::vector<std::array<double, 3>> rows(const Lines& t) {
  std::vector<std::array<double, 3>> r;
  for (std::size_t i = 1; i < t.size(); ++i) {
    std::array<double, 3> v{};
    std::istringstream in(t[i]);
    char comma = 0;
    in >> v[0] >> comma >> v[1] >> comma >> v[2];
    r.push_back(v);
  }
  return r;
}

// The positions X fastest, each the band's column sum over its layers (z of the layers in the
// band, divided by the band's layer count).
std::vector<std::array<double, 3>> want(const std::vector<double>& zs, double layers) {
  std::vector<std::array<double, 3>> w;
  for (const double y : {-0.25, 0.25})
    for (const double x : {-0.375, -0.125, 0.125, 0.375}) {
      double s = 0;
      for (const double z : zs) s += lsfield::linearat(0, x, y, z);
      w.push_back({x, y, s / layers});
    }
  return w;
}

void expectrows(const std::vector<std::array<double, 3>>& got,
                const std::vector<std::array<double, 3>>& w) {
  ASSERT_EQ(got.size(), w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], w[i][k], 1e-4) << i << " " << k;
}

// The band: every layer by default, the layers it touches (a face on its edge included), none;
// the tag of a band given, negative bounds included; rows at x <= 0 written.
TEST(FieldXY, BandsTagsAndRows) {
  static const Layers box;
  struct Case {
    std::string words, file;
    std::vector<double> zs;  // the layers' centres in the band
  };
  const Case cases[] = {
      {"U", "run__fieldxy_U.csv", {0.25, 0.75}},
      {"U, 0.6", "run__fieldxy_U.csv", {0.25, 0.75}},  // two words: the defaults
      {"U, 0.6, 1.0", "run__fieldxy_z0.8_U.csv", {0.75}},
      {"U, 0.5, 0.5", "run__fieldxy_z0.5_U.csv", {0.25, 0.75}},  // both faces at 0.5
      {"U, -2, 0.4", "run__fieldxy_z-0.8_U.csv", {0.25}},
      {"U, 2, 3", "run__fieldxy_z2.5_U.csv", {}},
      {"U, -2, -1", "run__fieldxy_z-1.5_U.csv", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    lsfield::Context x;
    ASSERT_EQ(x.block(kPrefix + box.load() + "FIELDXY(" + c.words + ")\n"), "");
    EXPECT_EQ(x.console().back(), "FieldXY: PHI= \"U\"");
    const Lines t = kvtest::readlines(x.out().root() + c.file);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "X,Y,U");
    if (c.zs.empty())
      EXPECT_EQ(t.size(), 1u);
    else
      expectrows(rows(t), want(c.zs, static_cast<double>(c.zs.size())));
    if (c.words == "U") {
      EXPECT_EQ(t[1], "-0.37500    ,-0.25000    ,  1.5000    ");
    }
  }
  lsfield::Context x;
  EXPECT_EQ(x.block(box.load() + "FIELDXY(U)\n"), "Error (3): C15 PrefixOutFiles!");
  // a name past 128 characters with its folder is not cut
  const std::string prefix(120, 'p');
  lsfield::Context y;
  ASSERT_EQ(y.block("PrefixOutFiles = " + prefix + "\n" + box.load() + "FIELDXY(U)\n"), "");
  EXPECT_TRUE(fs::exists(y.out().path() / (prefix + "_fieldxy_U.csv")));
}

// Without layer columns: the flow cells' positions, then the structure cells' ones, the
// structure pass run only when the first layer holds structure cells.
TEST(FieldXY, FlowThenStructure) {
  {
    static const Layers box(1);
    lsfield::Context x;
    ASSERT_EQ(x.block(kPrefix + box.load() + "FIELDXY(U)\n"), "");
    const std::vector<std::array<double, 3>> r =
        rows(kvtest::readlines(x.out().root() + "run__fieldxy_U.csv"));
    ASSERT_EQ(r.size(), 10u);
    // flow: the positions at ix = 4 hold layer 2 only; structure: layer 1 only
    for (std::size_t i = 0; i < 8; ++i) {
      const bool last = i % 4 == 3;
      const double s = last ? lsfield::linearat(0, r[i][0], r[i][1], 0.75)
                            : lsfield::linearat(0, r[i][0], r[i][1], 0.25) +
                                  lsfield::linearat(0, r[i][0], r[i][1], 0.75);
      EXPECT_NEAR(r[i][2], s / 2, 1e-4) << i;
    }
    for (std::size_t i = 8; i < 10; ++i) {
      EXPECT_NEAR(r[i][0], 0.375, 1e-6);
      EXPECT_NEAR(r[i][2], lsfield::linearat(0, r[i][0], r[i][1], 0.25) / 2, 1e-4) << i;
    }
  }
  // structure cells in layer 2 only: no structure pass
  static const Layers upper(2);
  lsfield::Context x;
  ASSERT_EQ(x.block(kPrefix + upper.load() + "FIELDXY(U)\n"), "");
  EXPECT_EQ(kvtest::readlines(x.out().root() + "run__fieldxy_U.csv").size(), 9u);
}

// The VTK file's cell values of a scalar (big-endian floats after its lookup-table line).
std::vector<float> vtkcells(const std::string& path, const std::string& name) {
  const std::string b = kvtest::bytesOf(path);
  const std::size_t at = b.find("CELL_DATA ");
  EXPECT_NE(at, std::string::npos);
  const std::size_t n = std::stoul(b.substr(at + 10));
  const std::size_t named = b.find("SCALARS " + name + " float 1\n", at);
  EXPECT_NE(named, std::string::npos);
  const std::string table = "LOOKUP_TABLE default\n";
  const std::size_t data = b.find(table, named) + table.size();
  EXPECT_LE(data + 4 * n, b.size());
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t w = 0;
    std::memcpy(&w, b.data() + data + 4 * i, 4);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
    std::memcpy(&v[i], &w, 4);
  }
  return v;
}

// The laminar pipe with cut boundary layers: the regular positions, then one row per layer
// column, each the value hydrocore wrote for that column's cells (UGZ does not vary along z).
TEST(FieldXY, PipeWithBoundaryLayersAgainstVtk) {
  lsfield::Context x;
  ASSERT_EQ(
      x.block(kPrefix + "LoadKRS(" + lsfield::realrun("pipe", "pipe") + ", 0)\nFIELDXY(UGZ)\n"),
      "");
  const std::vector<std::array<double, 3>> r =
      rows(kvtest::readlines(x.out().root() + "run__fieldxy_UGZ.csv"));
  // the field again (the block released it), and hydrocore's cell values
  ASSERT_EQ(x.load(lsfield::realrun("pipe", "pipe"), "0"), "");
  const ls::LsFieldData& f = x->field;
  const std::vector<float> vtk = vtkcells(lsfield::realrun("pipe", "pipe0.vtk"), "UGZ");
  ASSERT_EQ(vtk.size(), static_cast<std::size_t>(f.NoCells));
  ASSERT_GT(f.NoCBL, 0);
  // the row of each cell: its position's among the regular rows, or its column's after them
  std::vector<int> first(static_cast<std::size_t>(f.NFX * f.NFY), -1);
  for (const ls::LsCell& c : f.cells)
    if (c.icbl == 0) first[static_cast<std::size_t>((c.iy - 1) * f.NFX + c.ix - 1)] = 0;
  int regular = 0;
  for (int& e : first)
    if (e == 0) e = regular++;
  ASSERT_EQ(r.size(), static_cast<std::size_t>(regular + f.NoCBL));
  for (std::int32_t i = 1; i <= f.NoCells; ++i) {
    const ls::LsCell& c = f.cells(i);
    const std::size_t row =
        c.icbl == 0 ? static_cast<std::size_t>(
                          first[static_cast<std::size_t>((c.iy - 1) * f.NFX + c.ix - 1)])
                    : static_cast<std::size_t>(regular + c.icbl - 1);
    EXPECT_NEAR(r[row][2], vtk[static_cast<std::size_t>(i - 1)],
                1e-5 * std::max(1.0, std::abs(r[row][2])))
        << i;
  }
}

}  // namespace
