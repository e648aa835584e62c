// The parallel read of casebuild's unstructured grids on every rank (CTest runs it on 1, 2, 3
// and 4 ranks), each grid compiled with as many sub-domains as processes: every process's own
// and halo cells and faces hold what the serial read of the same file gives, the halo
// exchanges fill every halo cell from its owner, process 0 keeps the whole grid's centres and
// volumes, the Exchange parameters blocks are golden, and the files that do not fit stop every
// rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskRead.h"
#include "core/minigrid/mpitests/stopall.h"
#include "core/testing/hctest.h"
#include "core/testing/uskcavity.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
namespace fs = std::filesystem;

i32 P() {
  return mpitest::run().NoProc;
}
i32 me() {
  return mpitest::run().MyID;
}

// The compiled case read serially by this process, and in parallel by every process in
// messages of `block` records; usIsVOF asks every process to keep its node lists.
struct Loads {
  std::unique_ptr<HcContext> serial = std::make_unique<HcContext>();
  std::unique_ptr<HcContext> split = std::make_unique<HcContext>();
  Loads(const std::string& base, bool usIsVOF, i32 block) {
    usktest::openSerial(*serial, base);
    serial->cas.PhiIdx.IVOF = usIsVOF ? 1 : 0;
    uskLoadGrid(*serial);
    if (P() == 1) return;
    split->main.CaseBase = base;
    hctest::readMainOn(*split, mpitest::run(), base + ".kid");
    split->cas.PhiIdx.IVOF = serial->cas.PhiIdx.IVOF;
    split->ugrid.ReadBlock = block;
    uskLoadGrid(*split);
  }
};

// The global number of local cell c (a halo cell: the foreign cell of its halo face; stored
// negative in a face record).
i32 global(const UskGrid& g, i32 c) {
  if (c < 0) c = -c;
  return c <= g.IsCVL ? c : g.HaloFaces(g.IFXYZ_L + (c - g.IsCVL)).Cell;
}

void expectSameCell(const UskGrid& g, i32 c, const UskGrid& s, i32 sc) {
  EXPECT_EQ(usktest::values(g.cells(c)), usktest::values(s.cells(sc))) << "cell " << sc;
  EXPECT_EQ(g.usmatf(c), s.usmatf(sc)) << sc;
  EXPECT_EQ(g.usmats(c), s.usmats(sc)) << sc;
  EXPECT_EQ(g.usmodelfs(c), s.usmodelfs(sc)) << sc;
  EXPECT_EQ(g.clflags(c), s.clflags(sc)) << sc;
  if (g.usIsVOF) {
    EXPECT_EQ(g.cell_nodes_sd(c), s.cell_nodes(sc)) << sc;
  }
}

// Own cells by their global number and halo cells by their foreign cell hold the serial
// records; own and halo faces by MyFaceXYZ_ID, their cells taken globally, and boundary faces
// by SelfID too; process 0 holds the centre and volume of every cell and the node lists of the
// whole grid; with usIsVOF every process holds the nodes and the node lists of its cells and
// faces.
void expectSerialValues(const UskGrid& g, const UskGrid& s) {
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) expectSameCell(g, c, s, c);
  for (i32 k = 1; k <= g.NoFaceHALO; ++k) expectSameCell(g, g.IsCVL + k, s, global(g, g.IsCVL + k));
  for (i32 t = 1; t <= g.IFXYZ_P; ++t) {
    UskFaceXYZ r = g.facexyz(t);
    r.POS = global(g, r.POS);
    r.NEG = global(g, r.NEG);
    const i32 f = g.MyFaceXYZ_ID(t);
    EXPECT_EQ(usktest::values(r), usktest::values(s.facexyz(f))) << "face " << f;
    if (g.usIsVOF) {
      EXPECT_EQ(g.face_xyz_nodes_sd(t), s.face_xyz_nodes(f)) << f;
    }
  }
  for (i32 t = 1; t <= g.IFBS_L; ++t) {
    const i32 b = g.facebs(t).SelfID;
    EXPECT_EQ(usktest::values(g.facebs(t)), usktest::values(s.facebs(b))) << "boundary face " << b;
    if (g.usIsVOF) {
      EXPECT_EQ(g.face_bs_nodes_sd(t), s.face_bs_nodes(b)) << b;
    }
  }
  if (me() == 0) {
    for (i32 c = 1; c <= s.NoCells; ++c) {
      EXPECT_EQ(g.cell_centre(c), s.cells(c).Centre) << c;
      EXPECT_EQ(g.cell_volume(c), s.cells(c).Volume) << c;
    }
    EXPECT_EQ(usktest::hashOf(g.cell_nodes), usktest::hashOf(s.cell_nodes));
    EXPECT_EQ(usktest::hashOf(g.face_bs_nodes), usktest::hashOf(s.face_bs_nodes));
    EXPECT_EQ(usktest::hashOf(g.cell_bites), usktest::hashOf(s.cell_bites));
    EXPECT_EQ(usktest::hashOf(g.den_nodes), usktest::hashOf(s.den_nodes));
  } else {
    EXPECT_FALSE(g.cell_centre.allocated());
  }
  EXPECT_EQ(g.nodes.allocated(), me() == 0 || g.usIsVOF);
  if (g.nodes.allocated()) {
    EXPECT_EQ(usktest::hashOf(g.nodes), usktest::hashOf(s.nodes));
  }
}

// After the 64-bit, 32-bit and integer exchanges of the own cells' global numbers (halo cells
// -1), every halo cell holds the global number of its foreign cell.
void expectExchangesFillTheHalo(UskGrid& g) {
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::vector<double> r8(n, -1);
  std::vector<float> r4(n, -1);
  std::vector<i32> i4(n, -1);
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    const std::size_t at = static_cast<std::size_t>(c - g.IpCVF);
    r8[at] = r4[at] = static_cast<float>(c);
    i4[at] = c;
  }
  uskReal8Exchange(g, r8);
  uskReal4Exchange(g, r4);
  uskIntExchange(g, i4);
  for (i32 h = g.IhCVF; h <= g.IhCVL; ++h) {
    const std::size_t at = static_cast<std::size_t>(h - g.IpCVF);
    const i32 want = global(g, h);
    EXPECT_EQ(r8[at], want) << h;
    EXPECT_EQ(r4[at], static_cast<float>(want)) << h;
    EXPECT_EQ(i4[at], want) << h;
  }
}

// The number of inner faces of a cell with any of clflags bits 0-2, each with CycFlags 256.
i32 poorFaces(const UskGrid& s) {
  i32 n = 0;
  for (i32 f = 1; f <= s.IFXYZ_P; ++f) {
    const bool poor = ((s.clflags(s.posCell(f)) | s.clflags(s.negCell(f))) & 7) != 0;
    EXPECT_EQ((s.facexyz(f).CycFlags & kUskCycPoor) != 0, poor) << f;
    n += poor;
  }
  return n;
}

TEST(UskPReadGrid, EveryProcessHoldsTheSerialValues) {
  const struct {
    const char* name;
    usktest::Compiled k;
    bool usIsVOF;
    i32 block = 65536;
  } cases[] = {
      {"cavity", usktest::cavity(), false},
      // messages of 7 records: blocks of cells, faces and nodes end anywhere
      {"cavity with node lists", usktest::cavity(), true, 7},
      {"X periodic", usktest::compileSplit("uskpread_cyclic", "t", usktest::cyclicX()), false},
      {"structure cube", usktest::compileSplit("uskpread_struct", "t", usktest::structCube()),
       false},
      {"poor cells",
       usktest::compileSplit("uskpread_thin", "t", usktest::thinColumn("L(\"IsPOOR_MESH\") = T\n")),
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(k.k.rc, 2);
    Loads l(k.k.base, k.usIsVOF, k.block);
    const UskGrid& s = l.serial->ugrid.grid;
    if (std::string(k.name) == "poor cells") {
      EXPECT_TRUE(l.serial->usk.IsPOOR_MESH);
      EXPECT_GT(l.serial->usk.NoPOOR_FACES, 0);
      EXPECT_EQ(l.serial->usk.NoPOOR_FACES, poorFaces(s));
    }
    if (P() == 1) continue;
    UskGrid& g = l.split->ugrid.grid;
    expectSerialValues(g, s);
    EXPECT_EQ(l.split->usk.NoPOOR_FACES, l.serial->usk.NoPOOR_FACES);
    EXPECT_EQ(l.split->cas.Patches.size(), l.serial->cas.Patches.size());
    for (i32 p = 1; p <= l.split->cas.Patches.size(); ++p) {
      const TPatch &a = l.split->cas.Patches(p), &b = l.serial->cas.Patches(p);
      EXPECT_EQ(a.Name, b.Name);
      EXPECT_EQ(a.FileBox, b.FileBox);
      EXPECT_EQ(a.NoFacesFile, b.NoFacesFile);
      EXPECT_EQ(a.AreaMesh, b.AreaMesh);
    }
    expectExchangesFillTheHalo(g);
  }
}

// The block " --- Exchange parameters ---" of the parallel information file on 2 and 3
// processes: one line per neighbour with its process and the number of halo faces shared with
// it, against files checked by hand with the sub-domain file's halo counts and the cavity's
// faces.
TEST(UskPReadGrid, ExchangeParametersBlock) {
  if (P() != 2 && P() != 3) return;
  const usktest::Compiled& k = usktest::cavity();
  ASSERT_EQ(k.rc, 2);
  const fs::path dir = fs::current_path() / ("uskpread_infopar_np" + std::to_string(P()));
  if (me() == 0) fs::create_directories(dir);
  acBarrier(mpitest::run());
  const std::string name = "INFOPAR.P00" + std::to_string(me());
  HcContext c;
  c.main.CaseBase = k.base;
  hctest::readMainOn(c, mpitest::run(), k.base + ".kid");
  ASSERT_EQ(acOpenUnit(c.units, kLuParInfo, (dir / name).string()), 1);
  uskLoadGrid(c);
  acCloseAllUnits(c.units);
  std::vector<std::string> lines = hctest::readlines(dir / name);
  const auto block = std::find(lines.begin(), lines.end(), " --- Exchange parameters ---");
  ASSERT_NE(block, lines.end());
  lines.erase(lines.begin(), block);
  EXPECT_EQ(lines, hctest::readlines(std::string(KV_TESTDATA) + "/hydro/exchange_np" +
                                     std::to_string(P()) + "." + name + ".golden"));
  // the halo faces of the neighbours add up to the sub-domain file's
  const UskGrid& g = c.ugrid.grid;
  i32 halo = 0;
  for (i32 i = 1; i <= g.NoSubNB; ++i) halo += g.usnumsubnb(i);
  EXPECT_EQ(halo, usktest::cavityRecords()[static_cast<std::size_t>(me())].NoFaceHALO);
}

// Files that do not fit the case stop every rank with code 777, process 0 reporting: the
// compiled case of a compile with MaxLevel + 1 (the grid record differs: 5); the sub-domain
// file with one process's neighbour count changed (107), and that of another split of the
// same cells over as many processes (108, the count found against the file's); a cell of the
// grid file rewritten as a pyramid (506 with its kind and number).
TEST(UskLoadGrid, StopsEveryRank) {
  const usktest::Compiled& a = usktest::cavity();
  const usktest::Compiled deeper = usktest::compileSplit(
      "uskload_deeper", "cavityoct",
      usktest::edited(usktest::cavityK(), {{"MaxLevel = 2", "MaxLevel = 3"}}));
  const usktest::Compiled other = usktest::compileSplit(
      "uskload_other", "cavityoct",
      usktest::edited(usktest::cavityK(), {{"MaxLevel = 2", "MaxLevel = 2\nAlgoSFC = 2"}}));
  ASSERT_EQ(a.rc, 2);
  ASSERT_EQ(deeper.rc, 2);
  ASSERT_EQ(other.rc, 2);
  if (P() > 1 && me() == 0) {
    std::vector<cf::SubDomRec> t;
    EXPECT_TRUE(cf::readUpar(other.base + ".upar", t));
    EXPECT_NE(t, usktest::cavityRecords()) << "the Morton order splits the cavity alike";
  }
  const fs::path dir = fs::current_path() / ("uskload_stops_np" + std::to_string(P()));
  const std::string base = (dir / "cavityoct").string();
  const auto copy = [](const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  };
  i32 pyramid = 0;
  struct Case {
    const char* name;
    bool parallelOnly;
    std::function<void()> files;  // process 0 lays out the files of `base`
    std::vector<std::string> text;
  };
  const Case cases[] = {
      {"MaxLevel + 1",
       false,
       [&] {
         copy(deeper.base + ".kid", base + ".kid");
         if (P() > 1) copy(deeper.base + ".upar", base + ".upar");
         copy(a.base + ".kgr", base + ".kgr");
       },
       {"C5 .KGR"}},
      {"neighbours",
       true,
       [&] {
         copy(a.base + ".kid", base + ".kid");
         copy(a.base + ".kgr", base + ".kgr");
         std::vector<cf::SubDomRec> t = usktest::cavityRecords();
         --t[0].NoSubDomNB;
         std::string s = "$T$PAR$3.01$\n";
         for (const cf::SubDomRec& r : t) s += cf::uparLine(r) + "\n";
         std::ofstream(base + ".upar") << s;
       },
       {"C107", base + ".upar",
        "NoSubDomNB=" + std::to_string(P() > 1 ? usktest::cavityRecords()[0].NoSubDomNB - 1 : 0) +
            " /= " + std::to_string(P() > 1 ? usktest::cavityRecords()[0].NoSubDomNB : 0)}},
      {"another split",
       true,
       [&] {
         copy(a.base + ".kid", base + ".kid");
         copy(a.base + ".kgr", base + ".kgr");
         copy(other.base + ".upar", base + ".upar");
       },
       {"C108", base + ".upar"}},
      {"pyramid",
       false,
       [&] {
         copy(a.base + ".kid", base + ".kid");
         if (P() > 1) copy(a.base + ".upar", base + ".upar");
         usktest::rewriteKgr(a.base + ".kgr", base + ".kgr",
                             [&](cf::KgrHeader&, cf::KgrUnstructured& g) {
                               pyramid = static_cast<i32>(g.cells.size()) / 2;
                               cf::KgrUsCell& c = g.cells[static_cast<std::size_t>(pyramid - 1)];
                               c.bytes[4] = 14;
                               c.ints.resize(7);
                             });
       },
       {"C506", "CellKind=14"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.parallelOnly && P() == 1) continue;
    if (me() == 0) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      k.files();
    }
    acBcastInt(mpitest::run(), pyramid);
    HcContext c;
    c.main.CaseBase = base;
    hctest::readMainOn(c, P() == 1 ? NtRun{} : mpitest::run(), base + ".kid");
    const int code = stoptest::stopCode(c, [&] { uskLoadGrid(c); });
    std::vector<std::string> text = k.text;
    if (std::string(k.name) == "pyramid") text.push_back("Cell=" + std::to_string(pyramid));
    stoptest::expectErrorStop(code, c, {});
    if (me() != 0) continue;
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(c.err.ErrorText[i + 1], text[i]) << i;
    if (std::string(k.name) == "another split") {
      EXPECT_TRUE(std::regex_match(c.err.ErrorText[3],
                                   std::regex("(NoFaceXYZ|NoFaceHALO|NoCellHALO|NoFaceBS)=[0-9]+ "
                                              "/= [0-9]+")))
          << c.err.ErrorText[3];
    }
  }
}

}  // namespace
