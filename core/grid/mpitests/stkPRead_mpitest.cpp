// The parallel read of a structured grid file on the splits the rank count allows: every
// process's axes, material bytes (process 0 the whole block), flag words, volumes, areas and
// patch records over its held CVs equal a serial read of the same file at the same indices.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acParall.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkPRead.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atFile.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

constexpr A3 kN{8, 6, 5};

// The number of CVs in the box ixF, ixL, iyF, iyL, izF, izL of a grid object.
i32 boxCount(const cf::GridObject& o) {
  return (o.ixL - o.ixF + 1) * (o.iyL - o.iyF + 1) * (o.izL - o.izF + 1);
}

// A grid of N CVs (widths growing along each axis; a single CV when the count is 1), flow
// everywhere but a solid column, and three patches: a wall with a flag word per CV over a box
// that misses some sub-domains, a boundary face without flag words, and a box in one corner
// (along a single-CV X the boxes keep CV 1).
void writeFixture(const std::string& path, bool isbin, const A3& N) {
  cf::KgrHeader h;
  h.title = "pread";
  h.flow = {"AIR"};
  h.structs = {"STEEL"};
  cf::StkGrid g;
  g.NX = N[0];
  g.NY = N[1];
  g.NZ = N[2];
  cf::Array1<float>* ax[3][3] = {
      {&g.xface, &g.x, &g.dx}, {&g.yface, &g.y, &g.dy}, {&g.zface, &g.z, &g.dz}};
  for (int d = 0; d < 3; ++d) {
    for (int k = 0; k < 3; ++k) *ax[d][k] = cf::Array1<float>(N[d]);
    float f = 0;
    for (i32 i = 1; i <= N[d]; ++i) {
      const float w = N[d] == 1               ? 1.0f
                      : (i == 1 || i == N[d]) ? 0.0f
                                              : 1.0f + 0.25f * static_cast<float>(i + d);
      (*ax[d][0])(i) = f;
      (*ax[d][2])(i) = w;
      (*ax[d][1])(i) = f + 0.5f * w;
      f += w;
    }
  }
  g.MatF = cf::Array3<std::int8_t>({1, 1, 1}, N, 1);
  g.MatS = cf::Array3<std::int8_t>({1, 1, 1}, N, 0);
  const i32 column = std::min(4, N[0]);
  for (i32 iz = 1; iz <= N[2]; ++iz) {
    g.MatF(column, 3, iz) = 0;
    g.MatS(column, 3, iz) = 1;
  }
  std::vector<cf::GridObject> objs(3);
  objs[0].Name = "WALL";
  objs[0].Kind = cf::kObjBS;
  std::tie(objs[0].ixF, objs[0].ixL, objs[0].iyF, objs[0].iyL, objs[0].izF, objs[0].izL) =
      std::tuple{2, 7, 2, 3, 2, 2};
  objs[0].IsWall = true;
  objs[0].VolTrue = 1.5f;
  objs[0].AreaGrid = 2.5f;
  if (N[0] == 1) objs[0].ixF = objs[0].ixL = 1;
  for (i32 k = 0; k < boxCount(objs[0]); ++k)
    objs[0].Flags.push_back(static_cast<std::int16_t>(4 + k));
  objs[1].Name = "OUTLET";
  objs[1].Kind = cf::kObjBS;
  objs[1].IsMapCV = false;
  objs[1].Uniform = 2;
  std::tie(objs[1].ixF, objs[1].ixL, objs[1].iyF, objs[1].iyL, objs[1].izF, objs[1].izL) =
      std::tuple{7, 7, 2, 5, 2, 4};
  if (N[0] == 1) objs[1].ixF = objs[1].ixL = 1;
  objs[2].Name = "CORNER";
  objs[2].Kind = 1;
  std::tie(objs[2].ixF, objs[2].ixL, objs[2].iyF, objs[2].iyL, objs[2].izF, objs[2].izL) =
      std::tuple{6, 7, 4, 5, 4, 4};
  if (N[0] == 1) objs[2].ixF = objs[2].ixL = 1;
  for (i32 k = 1; k <= boxCount(objs[2]); ++k)
    objs[2].Flags.push_back(static_cast<std::int16_t>(k));
  os::Unit u;
  ASSERT_TRUE(isbin ? u.open_binary(path, os::OpenStatus::Replace)
                    : u.open_text(path, os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKgrHeader(u, h, isbin));
  ASSERT_TRUE(cf::writeKgrAxes(u, g, isbin));
  ASSERT_TRUE(cf::writeKgrByteField(u, g.MatF, g.NX, g.NY, g.NZ, isbin));
  ASSERT_TRUE(cf::writeKgrByteField(u, g.MatS, g.NX, g.NY, g.NZ, isbin));
  ASSERT_TRUE(ft::atwriteint(u, static_cast<i32>(objs.size()), isbin));
  for (const cf::GridObject& o : objs) ASSERT_TRUE(cf::writeKgrObject(u, o, g.NX, isbin));
}

// A context of the case the fixture belongs to.
void setupCase(HcContext& c, const A3& N) {
  hctest::setup(c);
  cf::KidMain& m = c.cas.Main;
  m.TypeMesh = 1;
  m.NX = N[0];
  m.NY = N[1];
  m.NZ = N[2];
  m.NoFMat = 1;
  m.NoSMat = 1;
  c.cas.Patches.e.resize(3);
}

// Opens the grid file on unit 6 past its header, as the start-up does on process 0.
void openGrid(HcContext& c, const std::string& path, bool isbin) {
  acSetUnitMode(c.units, kLuGrid, isbin ? kUnitBinary : kUnitText, 0);
  ASSERT_EQ(acOpenUnit(c.units, kLuGrid, path), 1);
  os::Unit& u = c.units[kLuGrid].file;
  std::string kind;
  cf::KgrHeader h;
  ASSERT_TRUE(ft::atreadchar(u, kind, 12, isbin) && cf::readKgrHeader(u, h, isbin));
}

// Compares over the CVs first..last of each direction (the held or the property CVs).
template <class T>
void expectOver(const StkGridState& p, bool held, const cf::Array3<T>& got,
                const cf::Array3<T>& want, const std::string& what) {
  for (i32 iz = held ? p.R[2].IDF : p.R[2].IPF; iz <= (held ? p.R[2].IDL : p.R[2].IPL); ++iz)
    for (i32 iy = held ? p.R[1].IDF : p.R[1].IPF; iy <= (held ? p.R[1].IDL : p.R[1].IPL); ++iy)
      for (i32 ix = held ? p.R[0].IDF : p.R[0].IPF; ix <= (held ? p.R[0].IDL : p.R[0].IPL); ++ix)
        ASSERT_EQ(got(ix, iy, iz), want(ix, iy, iz))
            << what << " at " << ix << "," << iy << "," << iz;
}

// The splits of the fixture's grid on P processes.
std::vector<A3> splits(int P) {
  switch (P) {
    case 1:
      return {{1, 1, 1}};
    case 2:
      return {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}};
    case 3:
      return {{3, 1, 1}, {1, 1, 3}};
    default:
      return {{2, 2, 1}, {1, 2, 2}, {4, 1, 1}};
  }
}

// Reads the fixture of N CVs serially and on every split, binary and text, and compares.
void expectSerialReadOnEverySplit(const A3& N, const std::vector<A3>& sp) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  for (bool isbin : {true, false}) {
    // Each process writes and reads its own copy, so no process waits for another's file.
    const std::string path = d.root() + "pread" + std::to_string(run.MyID) + ".kgr";
    writeFixture(path, isbin, N);

    HcContext sc;
    setupCase(sc, N);
    StkGridState ss;
    stkSetSerialRanges(sc);
    stkAllocGrid(sc, ss);
    openGrid(sc, path, isbin);
    stkReadGrid(sc, ss);
    acCloseUnit(sc.units, kLuGrid);

    for (const A3& NoSD : sp) {
      const std::string what = std::string(isbin ? "binary " : "text ") + std::to_string(NoSD[0]) +
                               "x" + std::to_string(NoSD[1]) + "x" + std::to_string(NoSD[2]);
      HcContext c;
      c.run = run;
      setupCase(c, N);
      c.split.NoSD = NoSD;
      ASSERT_EQ(
          stkSplitDomain(c.split, c.run, N, {false, false, false}, acSplitNeighbours(), nullptr),
          "");
      StkGridState s;
      stkAllocGrid(c, s);
      if (run.MyID == 0) openGrid(c, path, isbin);
      stkPReadGrid(c, s);
      if (run.MyID == 0) acCloseUnit(c.units, kLuGrid);

      for (const auto& [got, want] : {std::pair{&s.g.x, &ss.g.x},
                                      {&s.g.xface, &ss.g.xface},
                                      {&s.g.dy, &ss.g.dy},
                                      {&s.g.z, &ss.g.z},
                                      {&s.g.dz, &ss.g.dz}})
        EXPECT_TRUE(std::equal(got->span().begin(), got->span().end(), want->span().begin(),
                               want->span().end()))
            << what;
      if (run.MyID == 0) {
        EXPECT_TRUE(std::equal(s.g.MatF.span().begin(), s.g.MatF.span().end(),
                               ss.g.MatF.span().begin(), ss.g.MatF.span().end()))
            << what;
        EXPECT_TRUE(std::equal(s.g.MatS.span().begin(), s.g.MatS.span().end(),
                               ss.g.MatS.span().begin(), ss.g.MatS.span().end()))
            << what;
      }
      expectOver(s, true, s.g.MatF, ss.g.MatF, what + " matf");
      expectOver(s, true, s.g.MatS, ss.g.MatS, what + " mats");
      expectOver(s, true, s.mapcv, ss.mapcv, what + " mapcv");
      expectOver(s, false, s.volume, ss.volume, what + " volume");
      expectOver(s, false, s.areaw, ss.areaw, what + " areaw");
      expectOver(s, false, s.areas, ss.areas, what + " areas");
      expectOver(s, false, s.areal, ss.areal, what + " areal");

      for (std::size_t k = 0; k < 3; ++k) {
        const TPatch& got = c.cas.Patches.e[k];
        const TPatch& full = sc.cas.Patches.e[k];
        const std::string pw = what + " " + full.Name;
        EXPECT_EQ(got.Name, full.Name) << pw;
        EXPECT_EQ(got.Type, full.Type) << pw;
        EXPECT_EQ(got.FileBox, full.FileBox) << pw;
        EXPECT_EQ(got.IsWall, full.IsWall) << pw;
        EXPECT_EQ(got.IsMapCV, full.IsMapCV) << pw;
        EXPECT_EQ(got.SideFlags, full.SideFlags) << pw;
        EXPECT_EQ((std::array{got.VolTrue, got.VolMesh, got.AreaTrue, got.AreaMesh}),
                  (std::array{full.VolTrue, full.VolMesh, full.AreaTrue, full.AreaMesh}))
            << pw;
        // The box clipped to the property CVs, the map over it.
        const std::array<i32, 6>& f = full.FileBox;
        std::array<i32, 6> b{};
        bool active = true;
        for (int dd = 0; dd < 3; ++dd) {
          b[2 * dd] = std::max(f[2 * dd], s.R[dd].IPF);
          b[2 * dd + 1] = std::min(f[2 * dd + 1], s.R[dd].IPL);
          if (b[2 * dd] > b[2 * dd + 1]) {
            active = false;
            b[2 * dd] = b[2 * dd + 1] = 0;
          }
        }
        EXPECT_EQ((std::array{got.ixF, got.ixL, got.iyF, got.iyL, got.izF, got.izL}), b) << pw;
        EXPECT_EQ(got.active, active ? 1 : 0) << pw;
        std::vector<std::int16_t> map;
        if (active && full.IsMapCV)
          for (i32 iz = b[4]; iz <= b[5]; ++iz)
            for (i32 iy = b[2]; iy <= b[3]; ++iy)
              for (i32 ix = b[0]; ix <= b[1]; ++ix)
                map.push_back(full.PatchMapCV[static_cast<std::size_t>(
                    (ix - f[0]) +
                    (f[1] - f[0] + 1) * ((iy - f[2]) + (f[3] - f[2] + 1) * (iz - f[4])))]);
        EXPECT_EQ(got.PatchMapCV, map) << pw;
      }
      stkFreeGrid(s);
    }
    stkFreeGrid(ss);
  }
}

TEST(StkPReadGrid, EveryProcessHoldsTheSerialReadOfItsCVs) {
  expectSerialReadOnEverySplit(kN, splits(mpitest::run().NoProc));
}

// A grid with a single CV along X, split along Y (a Y pipe) and Z.
TEST(StkPReadGrid, SingleCVAlongXOnYAndZSplits) {
  std::vector<A3> sp;
  switch (mpitest::run().NoProc) {
    case 1:
      sp = {{1, 1, 1}};
      break;
    case 2:
      sp = {{1, 2, 1}, {1, 1, 2}};
      break;
    case 3:
      sp = {{1, 3, 1}, {1, 1, 3}};
      break;
    default:
      sp = {{1, 2, 2}, {1, 4, 1}};
  }
  expectSerialReadOnEverySplit({1, kN[1], kN[2]}, sp);
}

}  // namespace
