// End-to-end runs of casebuild through the periodic inlet generator zone (test catalogue:
// message N reads "C<N>"): a channel of 1 x 1 x 5 in cells of 0.25 whose inlet at z = 0 is
// moved to the top of the zone; the listing, the objects, the rewired faces and the .kpig file;
// the pressure reference moved into the zone; a solid downstream; the cases it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/kpig.h"
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::CasebuildGridFindings;
using cbtest::Finding;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

const std::string kZone = "C(\"PIG.INLET\") = \"Inlet\"\nR(\"PIG.Size\") = 0.9\n";

// The channel with the Special Data, grid settings, axis of Z, patches after the inlet and
// outlet, and properties after water's; the pressure reference at (0.3, 0.3, 3).
std::string channel(const std::string& spedata = kZone, const std::string& settings = "",
                    const std::string& zz = "Zone(1) = 5, 20, 1, 1\n",
                    const std::string& patches = "", const std::string& properties = "") {
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\n",
       .spedata = spedata,
       .solver = "XpfZERO = 0.3\nYpfZERO = 0.3\nZpfZERO = 3\n",
       .control = "MonX = 0.5\nMonY = 0.5\nMonZ = 2.5\n",
       .tail = "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n[ZZ Grid]\n" +
               zz + "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" + settings,
       .patches = "Box = Domain(10, Water)\nInlet = DPATCH(Inlet, 4, -3)\n"
                  "Outlet = DPATCH(Outlet, 4, 3)\n" +
                  patches,
       .properties = "PROP(\"Water.Dens\") = 1000\n" + properties});
}

const cf::GridObject* object(const cf::KgrUnstructured& g, const std::string& name) {
  for (const cf::GridObject& o : g.objects)
    if (o.Name == name) return &o;
  return nullptr;
}

std::string value(const Lines& kid, const std::string& section, const std::string& key) {
  for (const std::string& l : cbtest::section(kid, section))
    if (l.rfind(key + ",", 0) == 0) return l.substr(l.rfind(',') + 1);
  return "";
}

// The low and high corners of a face or cell record's nodes (from the given int on).
void box(const cf::KgrUnstructured& g, const std::vector<std::int32_t>& nodes,
         std::array<float, 3>& lo, std::array<float, 3>& hi) {
  lo = {1e30f, 1e30f, 1e30f};
  hi = {-1e30f, -1e30f, -1e30f};
  for (const std::int32_t n : nodes) {
    if (n == 0) break;
    for (std::size_t a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], g.nodes[static_cast<std::size_t>(n - 1)][a]);
      hi[a] = std::max(hi[a], g.nodes[static_cast<std::size_t>(n - 1)][a]);
    }
  }
}
void cellbox(const cf::KgrUnstructured& g, std::int32_t c, std::array<float, 3>& lo,
             std::array<float, 3>& hi) {
  const std::vector<std::int32_t>& ints = g.cells[static_cast<std::size_t>(c - 1)].ints;
  box(g, std::vector<std::int32_t>(ints.begin() + 2, ints.end()), lo, hi);
}
void facebox(const cf::KgrUnstructured& g, const cf::KgrUsFace& f, std::array<float, 3>& lo,
             std::array<float, 3>& hi) {
  box(g, std::vector<std::int32_t>(f.ints.begin() + 2, f.ints.end()), lo, hi);
}

// The four items of the block "PIG parameters" of the listing t.kclst.
Lines pigparameters(const Sandbox& sb) {
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto at =
      std::find(lst.begin(), lst.end(), "   --------------(PIG parameters)--------------");
  return lst.end() - at < 5 ? Lines{} : Lines(at + 1, at + 5);
}

TEST(CasebuildPIG, ChannelClosedOnItself) {
  Sandbox sb("pig_channel");
  sb.file("case.k", channel());
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
  // 0.9 lies in the fourth layer of 0.25: the zone ends at its top
  EXPECT_EQ(pigparameters(sb), (Lines{"  1.SizePIG(true).......................= 1.00000",
                                      "  2.IZlastPIG...........................= 4",
                                      "  3.IZfirst(PIG_VOLUME).................= 1",
                                      "  4.IZlast(PIG_VOLUME)..................= 4"}));
  for (const char* s :
       {"C92 Periodic Inlet Generator model ...", "C93 Periodic Inlet Generator model, time="})
    EXPECT_NE(std::find(r.stages.begin(), r.stages.end(), s), r.stages.end()) << s;
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  for (const char* row : {"  3 CYCLE_BS_Z       Surface  Faces          0         16    3",
                          "  4 PIG_VOLUME       Volume   Cells         64          0    0"})
    EXPECT_NE(std::find(lst.begin(), lst.end(), row), lst.end()) << row;

  // 20 + 8 x 16 bytes
  EXPECT_EQ(fs::file_size(sb.work() / "t.kpig"), 148u);
  EXPECT_EQ(cbtest::readbytes(sb.work() / "t.kpig").substr(0, 12), "$B$PIZ$3.01$");
  cf::Kpig k;
  ASSERT_TRUE(cf::readKpig((sb.work() / "t.kpig").string(), k));
  EXPECT_EQ(k.SizePIG, 1.0f);
  EXPECT_EQ(k.cellnegid_in.size(), 16u);

  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
  EXPECT_EQ(value(kid, "[MAIN]", "NOPATCH"), "4");
  const cf::GridObject* cyc = object(g, "CYCLE_BS_Z");
  const cf::GridObject* zone = object(g, "PIG_VOLUME");
  const cf::GridObject* inlet = object(g, "Inlet");
  ASSERT_TRUE(cyc != nullptr && zone != nullptr && inlet != nullptr);
  EXPECT_EQ(value(kid, "[MAIN]", "CycleBC_ID_Z"), std::to_string(cyc->ObjID));
  EXPECT_EQ(cyc->TypeCode, 120);
  EXPECT_FLOAT_EQ(cyc->AreaGrid, 1);
  EXPECT_EQ(zone->Kind, cf::kObjVolume);
  EXPECT_EQ(zone->TypeCode, 119);
  EXPECT_EQ(zone->USType, 4);
  EXPECT_EQ((std::array{zone->izF, zone->izL}), (std::array{1, 4}));
  EXPECT_FLOAT_EQ(zone->VolGrid, 1);
  // the faces at z = 0 are inner faces from the zone's top cell to its bottom one; those at
  // z = 1 the inlet's, their flow cell above; entry k of the file belongs to the k-th
  // cyclic face
  std::size_t kth = 0;
  int inletfaces = 0;
  for (const cf::KgrUsFace& f : g.faces) {
    std::array<float, 3> lo, hi, clo, chi;
    facebox(g, f, lo, hi);
    if (f.words[1] == inlet->ObjID) {
      ++inletfaces;
      EXPECT_TRUE(lo[2] == 1 && hi[2] == 1 && f.ints[0] == 0 && (f.words[0] & 1) != 0);
    }
    if (f.words[1] != cyc->ObjID) continue;
    EXPECT_TRUE(lo[2] == 0 && hi[2] == 0 && (f.words[0] & 1) == 0);
    cellbox(g, f.ints[0], clo, chi);
    EXPECT_EQ(chi[2], 1);
    EXPECT_EQ(clo[0], lo[0]);
    EXPECT_EQ(clo[1], lo[1]);
    cellbox(g, f.ints[1], clo, chi);
    EXPECT_EQ(clo[2], 0);
    ASSERT_LT(kth, k.cellnegid_in.size());
    EXPECT_EQ(k.cellnegid_in[kth], f.ints[0]);
    cellbox(g, k.cellposid_in[kth], clo, chi);
    EXPECT_EQ(clo[2], 1);
    EXPECT_EQ(clo[0], lo[0]);
    EXPECT_EQ(clo[1], lo[1]);
    ++kth;
  }
  EXPECT_EQ(kth, 16u);
  EXPECT_EQ(inletfaces, 16);
  // the pressure reference at z = 3 lies above the zone: moved to its bottom, its cell there
  EXPECT_EQ(value(kid, "[SOLVER]", "XPFZERO"), "0.500000");
  EXPECT_EQ(value(kid, "[SOLVER]", "YPFZERO"), "0.500000");
  EXPECT_EQ(value(kid, "[SOLVER]", "ZPFZERO"), "2.500000E-02");
  const int ref = std::atoi(value(kid, "[SOLVER]", "IDCVPFZERO").c_str());
  ASSERT_GT(ref, 0);
  std::array<float, 3> lo, hi;
  cellbox(g, ref, lo, hi);
  for (std::size_t a = 0; a < 3; ++a) {
    const float p = a < 2 ? 0.5f : 0.025f;
    EXPECT_TRUE(lo[a] <= p && p <= hi[a]) << a;
  }

  // compiled again without the zone: no .kpig of the zone stays
  sb.file("case.k", channel(""));
  EXPECT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  EXPECT_FALSE(fs::exists(sb.work() / "t.kpig"));
  EXPECT_EQ(value(cbtest::readlines(sb.work() / "t.kid"), "[MAIN]", "CycleBC_ID_Z"), "-1");
}

// A solid downstream: the faces under it are turned toward their flow cell (their normal
// points down) and do not stop the set-up; a reference point inside the zone stays.
TEST(CasebuildPIG, SolidDownstream) {
  Sandbox sb("pig_solid");
  std::string k = channel(kZone, "", "Zone(1) = 5, 20, 1, 1\n",
                          "Hull = PATCH(Hull, 8, 0.25, 0.25, 2, 0.5, 0.5, 0.5, Steel)\n",
                          "PROP(\"Steel.Dens\") = 7800\n");
  k.replace(k.find("ZpfZERO = 3"), 11, "ZpfZERO = 0.6");
  sb.file("case.k", k);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(fs::exists(sb.work() / "t.kpig"));
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(value(kid, "[SOLVER]", "ZPFZERO"), "0.600000");
  const cf::KgrUnstructured g = cbtest::readGrid(sb.work() / "t.kgr");
  const cf::GridObject* fs = object(g, "FS_Hull");
  ASSERT_NE(fs, nullptr);
  int down = 0;
  for (const cf::KgrUsFace& f : g.faces) {
    if (f.words[1] != fs->ObjID) continue;
    std::array<float, 3> lo, hi;
    facebox(g, f, lo, hi);
    if (lo[2] != 2 || hi[2] != 2) continue;
    // the Z component of the area vector (Newell) of its first three nodes
    const auto& a = g.nodes[static_cast<std::size_t>(f.ints[2] - 1)];
    const auto& b = g.nodes[static_cast<std::size_t>(f.ints[3] - 1)];
    const auto& c = g.nodes[static_cast<std::size_t>(f.ints[4] - 1)];
    const float nz = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
    down += nz < 0;
  }
  EXPECT_EQ(down, 4);
}

TEST(CasebuildPIG, LengthOfTheZoneAtItsLimit) {
  // 0.99 of the domain's length on a grid line is taken
  Sandbox sb("pig_limit");
  std::string k = channel(kZone, "", "Zone(1) = 4.95, 20, 1, 1\nZone(2) = 0.05, 1, 1, 1\n");
  k.replace(k.find("0.9\n"), 4, "4.95\n");
  sb.file("case.k", k);
  EXPECT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2);
  const Lines items = pigparameters(sb);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], "  1.SizePIG(true).......................= 4.95000");
}

std::string named(const std::string& spedata, const std::string& patches = "",
                  const std::string& settings = "") {
  return channel(spedata, settings, "Zone(1) = 5, 20, 1, 1\n", patches);
}

// The findings after the K-file's line: the rays' lines of the two BS patches, then the
// refusal.
Finding refusal(const char* name, const std::string& text, const std::string& rest) {
  return {name, text, {}, 8, {"C135 Inlet", "C135 Outlet", cbtest::at(text, "[Properties]", rest)}};
}

const std::string kSize = "R(\"PIG.Size\") = 0.9\n";
// A zone whose cells above the plane are finer than the inlet's (the inlet kept coarse)
const std::string kFiner = "MaxLevel = 1\nBSLevel = 0\n";

const Finding kRefusals[] = {
    refusal("pig_inlet_missing", named("C(\"PIG.INLET\") = \"Nope\"\n" + kSize),
            "C172: PIG.Inlet= \"Nope\""),
    refusal(
        "pig_inlet_not_bs",
        named("C(\"PIG.INLET\") = \"Zone\"\n" + kSize, "Zone = PATCH(Zone, 5, 0, 0, 0, 1, 1, 1)\n"),
        "C173: PIG.Inlet= \"Zone\""),
    refusal("pig_no_size", named("C(\"PIG.INLET\") = \"Inlet\"\n"), "C1 PIZ.Size"),
    refusal("pig_too_long", named("C(\"PIG.INLET\") = \"Inlet\"\nR(\"PIG.Size\") = 4.96\n"),
            "C72 PIG.Size > DomZ"),
    // the outlet at z = 5 has its cell on its low side
    refusal("pig_inlet_at_the_top", named("C(\"PIG.INLET\") = \"Outlet\"\n" + kSize),
            "C174: PIG.Inlet= \"Outlet\""),
    refusal("pig_finer_above",
            named(kZone + "I(\"MINLEVEL.Fine\") = 1\n",
                  "Fine = PATCH(Fine, 5, 0, 0, 1, 1, 1, 0.5)\n", kFiner),
            "C175 {NoTempFace /= NoPigFace}"),
};

INSTANTIATE_TEST_SUITE_P(PIG, CasebuildGridFindings, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// The texts 174 and 175 of the shipped catalogue.
TEST(CasebuildPIG, ShippedCatalogueTexts) {
  const struct {
    std::string text, line;
  } cases[] = {
      {named("C(\"PIG.INLET\") = \"Outlet\"\n" + kSize),
       "Генератор периодического входа: грани входа не годятся (не в плоскости z = 0, с ячейкой "
       "снизу, с нормалью вниз, не все грани) или нет памяти для списков: PIG.Inlet= \"Outlet\""},
      {named(kZone + "I(\"MINLEVEL.Fine\") = 1\n", "Fine = PATCH(Fine, 5, 0, 0, 1, 1, 1, 0.5)\n",
             kFiner),
       "Генератор периодического входа: грани плоскости z = SizePIG не соответствуют граням входа "
       "{NoTempFace /= NoPigFace}"},
  };
  for (const auto& c : cases) {
    Sandbox sb("pig_catalogue");
    cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=ru\n");
    sb.file("case.k", c.text);
    const Result r = sb.run({"case.k", "-nologo"});
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    EXPECT_EQ(r.findings.back(), cbtest::error(cbtest::at(c.text, "[Properties]", c.line)));
  }
}

// The same grid without the finer zone above the plane compiles: its plane is as coarse as
// the inlet; the zone's base layer found on the grid refined along Z.
TEST(CasebuildPIG, RefinedAlongZWithoutTheFinerZone) {
  Sandbox sb("pig_refined");
  sb.file("case.k", named(kZone, "", kFiner));
  EXPECT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2);
  EXPECT_EQ(pigparameters(sb), (Lines{"  1.SizePIG(true).......................= 1.00000",
                                      "  2.IZlastPIG...........................= 4",
                                      "  3.IZfirst(PIG_VOLUME).................= 1",
                                      "  4.IZlast(PIG_VOLUME)..................= 8"}));
}

}  // namespace
