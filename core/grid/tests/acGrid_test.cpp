// The grid file's head in a serial run, and the patch kind labels (test catalogue: text N
// reads "C<N>"). testdata/hydro/grid.kgr is the head in text form and grid_bin.kgr the same
// head in binary form (README there).
#include "core/grid/acGrid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A case of the mesh kind and the binary flag, read with [Main], beside a grid file.
struct GridCase : hctest::OpenCase {
  GridCase(int TypeMesh, bool IsBinFormat)
      : OpenCase("[MAIN]\nTYPEMESH,0," + std::to_string(TypeMesh) + "\nISBINFORMAT,0," +
                 (IsBinFormat ? "T" : "F") + "\n") {
    acReadMain(c);
  }
  void grid(const std::string& fixture) const {
    fs::copy_file(fs::path(KV_TESTDATA) / "hydro" / fixture, dir.path() / "case.kgr");
  }
  void gridText(const std::string& text) const { dir.write("case.kgr", text); }
};

// Both forms are read by the kind record's letter, whatever IsBinFormat says; the unit stands
// after the mesh kind and closes.
TEST(AcOpenGridFile, BothFormsWhateverIsBinFormat) {
  for (const char* fixture : {"grid.kgr", "grid_bin.kgr"}) {
    for (const bool bin : {true, false}) {
      GridCase t(1, bin);
      t.grid(fixture);
      acOpenGridFile(t.c);
      const AcGridHead& g = t.c.grid;
      EXPECT_EQ(g.GridVersion, 211) << fixture << bin;
      EXPECT_EQ(ft::trimr(g.GridTitle), "Grid of the solver's run tests") << fixture << bin;
      EXPECT_EQ(g.Xbeg, -0.5f);
      EXPECT_EQ(g.SizeX, 2.0f);
      EXPECT_EQ(g.Ybeg, 0.0f);
      EXPECT_EQ(g.SizeY, 1.0f);
      EXPECT_EQ(g.Zbeg, 0.25f);
      EXPECT_EQ(g.SizeZ, 0.125f);
      EXPECT_EQ(t.c.units[kLuGrid].mode, fixture[4] == '.' ? kUnitText : kUnitBinary);
      EXPECT_TRUE(t.c.units.isOpen(kLuGrid));
      std::int32_t after = 0;
      // Nothing follows the head in the fixture: the next read fails.
      EXPECT_EQ(hctest::run([&] { acReadUnitInt(t.c, kLuGrid, after); }).code, 777);
      acCloseGridFile(t.c);
      EXPECT_FALSE(t.c.units.isOpen(kLuGrid));
    }
  }
}

// Refusals: no file (21), another kind of file or no kind record (4 + " .KGR"), a grid of
// another mesh kind (5), a head that ends early (a read error of the unit).
TEST(AcOpenGridFile, Refusals) {
  struct Case {
    const char* name;
    int TypeMesh;
    std::string text;  // the file, "" none
    Lines console;
  };
  const std::string head =
      "$T$KGR$3.01$\n       211\ntitle\n         0\n         0\n         0\n"
      " 0.000000E+00 1.000000E+00 0.000000E+00 1.000000E+00 0.000000E+00"
      " 1.000000E+00\n";
  const Case cases[] = {
      {"no file", 1, "", {"C1", "C21", "@case.kgr"}},
      {"results file", 1, "$B$KRS$3.01$" + std::string(40, '\0'), {"C1", "C4 .KGR"}},
      {"text results file", 1, "$T$KRS$3.01$\n", {"C1", "C4 .KGR"}},
      {"no kind letter", 1, "$X$KGR$3.01$\n", {"C1", "C4 .KGR"}},
      {"short", 1, "$T$KG", {"C1", "C4 .KGR"}},
      {"cylindrical case", 2, head + "         1\n", {"C1", "C5"}},
      {"unstructured grid", 1, head + "         3\n", {"C1", "C5"}},
      {"no mesh kind", 1, head, {"C1", "C27 .KGR", "LUREF=6"}},
  };
  for (const Case& k : cases) {
    GridCase t(k.TypeMesh, true);
    if (!k.text.empty()) t.gridText(k.text);
    Lines want = k.console;
    if (want.back().starts_with("@")) want.back() = t.dir.root() + want.back().substr(1);
    const hctest::Ended e = hctest::run([&] { acOpenGridFile(t.c); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, want) << k.name;
    acCloseAllUnits(t.c.units);
  }
  GridCase cyl(2, false);
  cyl.gridText(head + "         2\n");
  acOpenGridFile(cyl.c);
  EXPECT_EQ(cyl.c.grid.SizeZ, 1.0f);
  acCloseAllUnits(cyl.c.units);
}

// A grid file that is a FIFO or a link to a device is never opened (a FIFO would hold every
// process of the run, a device never end): message 21 with the name, at once.
TEST(AcOpenGridFile, FifoOrDeviceIsNoGridFile) {
  for (const bool fifo : {true, false}) {
    GridCase t(1, true);
    const std::string name = t.dir.root() + "case.kgr";
    if (fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", name);
    }
    const hctest::Ended e = hctest::run([&] { acOpenGridFile(t.c); });
    EXPECT_EQ(e.code, 777) << fifo;
    EXPECT_EQ(e.console, (Lines{"C1", "C21", name})) << fifo;
    acCloseAllUnits(t.c.units);
  }
}

// Bytes after the last record of the grid file are refused once the grid is read: message 5
// with " .KGR", the name and their count, in both forms; a file read to its end passes.
TEST(AcCheckGridFileEnd, BytesAfterTheLastRecord) {
  for (const char* fixture : {"grid.kgr", "grid_bin.kgr"}) {
    for (const int extra : {0, 8}) {
      GridCase t(1, true);
      t.grid(fixture);
      const fs::path file = t.dir.path() / "case.kgr";
      if (extra > 0) std::ofstream(file, std::ios::binary | std::ios::app) << std::string(8, '\0');
      acOpenGridFile(t.c);
      const hctest::Ended e = hctest::run([&] { acCheckGridFileEnd(t.c); });
      const Lines want =
          extra == 0 ? Lines{}
                     : Lines{"C1", "C5 .KGR", file.string(), "8 bytes after the last record"};
      EXPECT_EQ(e.console, want) << fixture << extra;
      acCloseAllUnits(t.c.units);
    }
  }
}

}  // namespace
