// The periodic inlet generator zone in-process: the base layer its length snaps to, and the
// inlet faces the set-up takes or refuses on a grid of 4 x 4 x 4 unit cells of water whose
// faces at z = 0 are made the inlet by hand.
#include "compile/cousPIZ.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/cousCycBC.h"
#include "compile/cousOBJ.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/usbuilt.h"

namespace {

// The level-0 entries of the base layers: every entry without refinement along Z, every
// 2^MaxLevel-th on a grid refined along Z (4 base layers of 1 here).
TEST(CousPIGLayer, TopOfTheBaseLayerHoldingTheLength) {
  const struct {
    int MaxLevel;
    bool IsNoRefZ;
    float z;
    std::int32_t layer;
    float top;
  } cases[] = {
      {0, false, 2.5f, 3, 3},      {0, false, 3, 3, 3},      {0, false, 3.009f, 3, 3},
      {0, false, 3.02f, 4, 4},     {0, false, 0.005f, 1, 1}, {2, false, 2.5f, 3, 3},
      {2, false, 3.9f, 4, 4},      {2, true, 1.2f, 2, 2},    {0, false, 4.5f, 0, 4.5f},
      {2, false, -0.5f, 0, -0.5f},
  };
  for (const auto& c : cases) {
    const co::CousBaseGrid b = cbtest::unitgrid(2, 2, 4, c.MaxLevel, c.IsNoRefZ);
    float top = 0;
    EXPECT_EQ(co::cousPIGLayer(b, c.z, top), c.layer) << c.MaxLevel << " " << c.z;
    EXPECT_FLOAT_EQ(top, c.top) << c.MaxLevel << " " << c.z;
  }
}

// The grid with its faces at z = 0 given to the object "INLET" (mark 1), moved up by lift;
// the Special Data of the zone: PIG.Size 2.
struct Zone {
  cbtest::Built b;
  co::CoObjects o;
  co::CoGridCounts counts;
  co::CousPIG pig;
  cf::SpeDatTables spe;
  co::CoDomainBox dom{0, 4, 0, 4, 0, 4};

  explicit Zone(float lift) {
    cbtest::refined(b, 0, {}, 1);
    std::int32_t n = 0;
    for (co::UNFace& u : b.grid.UNFaces)
      if ((u.FaceFlags & co::kFaceSideL) != 0) {
        u.ObjFace = 1;
        ++n;
      }
    for (ft::Vec3& p : b.grid.UNNodes)
      if (p[2] == 0) p[2] = lift;
    co::CoObject& in =
        o.list[static_cast<std::size_t>(co::cousAddObject(o, b.d, "INLET", 4, 1, false) - 1)];
    in.USType = co::kUSFacesByMark;
    in.ObjID = 1;
    in.NoFaces = n;
    spe.c.names = {"PIG.INLET"};
    spe.c.values = {"INLET"};
    spe.r.names = {"PIG.Size"};
    spe.r.values = {2};
  }
  co::UNFace& inletface(int k) {
    int seen = 0;
    for (co::UNFace& u : b.grid.UNFaces)
      if (u.ObjFace == 1 && ++seen == k) return u;
    return b.grid.UNFaces.front();
  }
  // The finding of the set-up ("" when it ends well).
  std::string setup() {
    co::CousPIGWork w{b.d, spe, dom, b.keys, b.g, false, b.grid, o, counts, pig};
    const std::string out = cbtest::finding([&] { co::cousReadPIG(w); });
    const std::size_t at = out.rfind("\nError:  : ");
    return at == std::string::npos ? "" : out.substr(at + 11);
  }
};

TEST(CousReadPIG, InletFacesAtTheBottomOfTheZone) {
  const std::string refused = "C174: PIG.Inlet= \"INLET\"";
  const struct {
    const char* what;
    float lift;  // of the plane z = 0, in first Z steps (1 here)
    void (*change)(Zone&);
    std::string want;
  } cases[] = {
      {"in the plane", 0, nullptr, ""},
      {"0.005 of a step above it", 0.005f, nullptr, ""},
      {"0.02 of a step above it", 0.02f, nullptr, refused},
      {"a cell on its low side", 0, [](Zone& z) { z.inletface(3).Cell1 = 1; }, refused},
      {"its normal down", 0,
       [](Zone& z) { std::swap(z.inletface(2).FaceNodes[1], z.inletface(2).FaceNodes[3]); },
       refused},
      {"more faces than the object's", 0, [](Zone& z) { z.o.list[0].NoFaces = 15; }, refused},
      {"fewer faces than the object's", 0, [](Zone& z) { z.o.list[0].NoFaces = 17; }, refused},
  };
  for (const auto& c : cases) {
    Zone z(c.lift);
    if (c.change != nullptr) c.change(z);
    EXPECT_EQ(z.setup(), c.want) << c.what;
    EXPECT_EQ(z.pig.IsPIG, c.want.empty()) << c.what;
    if (!c.want.empty()) {
      EXPECT_TRUE(z.pig.cellposid_in.empty() && z.pig.cellnegid_in.empty()) << c.what;
      continue;
    }
    // the zone: the faces at z = 2 are the inlet's now, those at the bottom the cyclic ones
    EXPECT_EQ(z.pig.SizePIG, 2) << c.what;
    EXPECT_EQ(z.pig.NoPIGFaces, 16) << c.what;
    ASSERT_EQ(z.o.list.size(), 3u) << c.what;
    EXPECT_EQ(z.o.list[1].Name, "CYCLE_BS_Z");
    EXPECT_EQ(z.o.list[1].ObjID, 2);
    EXPECT_EQ(z.counts.CycleBC_ID_Z, 2);
    EXPECT_EQ(z.o.list[2].Name, "PIG_VOLUME");
    EXPECT_EQ(z.o.list[2].NoCells, 32);
    EXPECT_EQ(z.o.list[2].TypeCode, 119);
    int inlet = 0, cyclic = 0;
    for (std::int32_t f = 1; f <= z.b.grid.NoFaces; ++f) {
      const co::UNFace& u = z.b.grid.face(f);
      ft::Vec3 centre, normal;
      co::cousFaceCentre(z.b.grid, f, false, centre, normal);
      if (u.ObjFace == 1) {
        ++inlet;
        EXPECT_FLOAT_EQ(centre[2], 2);
        EXPECT_EQ(u.Cell1, 0);
        EXPECT_EQ(u.FaceFlags, co::kFaceBoundary | co::kFaceSideL);
      }
      if (u.ObjFace == 2) {
        ++cyclic;
        EXPECT_EQ(u.FaceFlags, co::kFaceInnerZ);
        ft::Vec3 low, high;
        co::cousCellCentre(z.b.grid, u.Cell1, low);
        co::cousCellCentre(z.b.grid, u.Cell2, high);
        EXPECT_FLOAT_EQ(low[2], 1.5f);  // the zone's top cell over the bottom one
        EXPECT_FLOAT_EQ(low[0], high[0]);
        EXPECT_FLOAT_EQ(low[1], high[1]);
      }
    }
    EXPECT_EQ(inlet, 16);
    EXPECT_EQ(cyclic, 16);
  }
}

}  // namespace
