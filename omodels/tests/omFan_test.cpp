// The fan model in-process (test catalogue: text N reads "C<N>"): discovery and settings, the
// axis, the table files, the pressure jump with its balance, forces and structured sources on
// both grid kinds, the actuator disk's refusals, links and blade element, and the listing.
#include "omodels/omFan.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acIO.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"
#include "core/grid/uskPatchLists.h"
#include "core/testing/hctest.h"
#include "core/testing/stkmomsrcbox.h"
#include "core/testing/uskbodybox.h"
#include "ftools/tests/kvtest.h"
#include "omodels/tests/spedata.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

constexpr const char* kCurve = "VOL  DP\n0 100\n1 60\n2 20\n";

// Special data and user scalars of a case, for either box.
using omtest::setItem;

struct Data {
  HcContext& c;
  void text(const std::string& n, const std::string& v) { setItem(c.cas.SpeDat.c, n, v); }
  void real(const std::string& n, float v) { setItem(c.cas.SpeDat.r, n, v); }
  void integer(const std::string& n, std::int32_t v) { setItem(c.cas.SpeDat.i, n, v); }
  void logical(const std::string& n, bool v) { setItem(c.cas.SpeDat.l, n, v); }
  std::int32_t scalar(const std::string& n) {
    TUserScalar s;
    s.Name = n;
    c.cas.UserScalar.e.push_back(s);
    c.cas.UserScalar.allocated = true;
    return c.cas.UserScalar.size();
  }
  float value(std::int32_t i) const { return c.cas.UserScalar(i).Value; }
};

// The octree box of 4 × 2 × 2 unit cells with the three velocities and the body-force arrays;
// surface patches across X at x = 1, 2, 3 (faces by the fine box, direction +1, the cells on
// the high side), the fan's among them.
struct UskFan {
  uskbody::Box b;
  kvtest::TempDir dir;
  Data data{b.c};
  OmFanState s;
  explicit UskFan(hc::MgUnstructSpec sp = spec()) : b(sp) {
    b.c.cas.Patches.allocated = true;
    b.flow(1.2f, 1.0f);
  }
  static hc::MgUnstructSpec spec() {
    hc::MgUnstructSpec sp = uskeq::line(4, 2);
    sp.coarse = {4, 2, 2};
    sp.extent = {4, 2, 2};
    return sp;
  }
  HcContext& c() { return b.c; }
  const UskGrid& g() { return b.c.ugrid.grid; }
  // A patch of the name and kind; a surface across X at x carries the faces there.
  std::int32_t patch(const std::string& name, std::int32_t type, float x = -1,
                     std::int32_t direction = 1) {
    TPatch p;
    p.Name = name;
    p.Type = type;
    p.active = 1;
    p.USType = kUskPatchByFineFaces;
    p.ObjID = direction;
    for (std::int32_t f = 1; f <= g().IFXYZ_L; ++f) {
      const UskFaceXYZ& r = g().facexyz(f);
      if (std::abs(r.Normal[0]) < 0.5f || std::abs(r.Centre[0] - x) > 1e-6f) continue;
      p.fcLIst.push_back(f);
      p.clLIst.push_back(g().posCell(f));
    }
    p.NoFaces = p.NoCells = static_cast<std::int32_t>(p.fcLIst.size());
    b.c.cas.Patches.e.push_back(p);
    return b.c.cas.Patches.size();
  }
  // The pressure-jump fan "#F_<name>" at x = 2 with the curve (0, 100), (1, 60), (2, 20).
  void pjm(const std::string& name = "Main") {
    patch("#F_" + name, cf::kObjSurface, 2);
    data.text(name + ".FanModel", "pjm");
    data.text(name + ".dpfile", dir.write("curve.txt", kCurve));
  }
  void afterGrid() { omFanAfterGrid(b.c, s); }
  void init() {
    omFanAfterGrid(b.c, s);
    omFanInit(b.c, s);
  }
  FanInfo& fan() { return s.Fans.at(0); }
  // The body-force step's collection of the fans' forces on the three velocities (UGX, UGY,
  // UGZ are variables 1-3) into clForcePLUS.
  const UskWorkArrays& collect() {
    OmFanModel m;
    m.state = s;
    UskWorkArrays& w = b.c.uskWork;
    for (std::size_t d = 0; d < 3; ++d) {
      UskTermInputs in;
      in.iphi = static_cast<i32>(d + 1);
      in.forceSplit = true;
      in.ForcePLUS = {&w.clForcePLUS[d](g().IpCVF, 1), g().IpCVF};
      EXPECT_TRUE(m.addsTo(in.iphi));
      m.addTerms(in, UskSystem{});
      // Outside the body-force step the fan adds nothing to an equation.
      in.forceSplit = false;
      m.addTerms(in, UskSystem{});
    }
    return w;
  }
};

hctest::Ended ended(const std::function<void()>& f) {
  return hctest::run(f);
}

// What omFanPrint writes into a listing of its own.
Lines listing(HcContext& c, const kvtest::TempDir& dir, const OmFanState& s) {
  const std::string file = dir.root() + "case.lst";
  acOpenUnitChecked(c, kLuListing, file);
  omFanPrint(c, s);
  acCloseAllUnits(c.units);
  return hctest::readlines(file);
}

// ---- discovery and settings ------------------------------------------------------------------

TEST(OmFanSetup, DiscoveryByKindAndNameAndNothingWithoutFans) {
  UskFan t;
  t.patch("#f_Inlet", cf::kObjSurface, 2);
  t.patch("#F_X", cf::kObjVolume);
  t.patch("Wall", cf::kObjSurface, 1);
  t.data.text("Inlet.FanModel", "pjm");
  t.data.text("Inlet.dpfile", t.dir.write("c.txt", kCurve));
  t.init();
  ASSERT_EQ(t.s.NoFan, 1);
  EXPECT_EQ(t.fan().Name, "Inlet           ");
  EXPECT_EQ(t.fan().IPatch, 1);
  EXPECT_TRUE(t.c().ubody.ModelRHIE_CHOW);
  EXPECT_EQ(t.c().cas.Patches(1).BodyForceNo, kFanBodyForceNo);
  EXPECT_EQ(t.c().cas.Patches(2).BodyForceNo, 0);
  EXPECT_EQ(t.fan().NoDP, 3);
  omFanFree(t.s);
  EXPECT_TRUE(t.s.Fans.empty());
  EXPECT_EQ(t.s.NoFan, 0);

  UskFan none;
  none.patch("#F_X", cf::kObjVolume);
  none.c().ubody.ModelRHIE_CHOW = false;
  none.init();
  EXPECT_EQ(none.s.NoFan, 0);
  EXPECT_FALSE(none.s.allocated);
  EXPECT_FALSE(none.c().ubody.ModelRHIE_CHOW);
  const Lines lst = listing(none.c(), none.dir, none.s);
  EXPECT_TRUE(lst.empty());
  omFanFree(none.s);
}

TEST(OmFanSetup, ModelAndDirectionKeys) {
  struct Row {
    const char* model;  // nullptr: missing
    const char* dir;
    std::int32_t FanModel;
    float Dir;
  };
  const Row rows[] = {{"PJM ", "BACK", kFanPJM, -1}, {"pjm", "backward", kFanPJM, 1},
                      {"Pjm", nullptr, kFanPJM, 1},  {"pjm1", nullptr, 0, 0},
                      {nullptr, nullptr, 0, 0},      {"adm", nullptr, kFanADM, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.model ? r.model : "(none)");
    UskFan t;
    t.patch("#F_Main", cf::kObjSurface, 2);
    t.data.text("Main.dpfile", t.dir.write("c.txt", kCurve));
    if (r.model) t.data.text("Main.FanModel", r.model);
    if (r.dir) t.data.text("Main.dir", r.dir);
    const hctest::Ended e = ended([&] { t.init(); });
    if (r.FanModel == kFanPJM) {
      EXPECT_EQ(e.code, INT_MIN);
      EXPECT_EQ(t.fan().FanModel, r.FanModel);
      EXPECT_EQ(t.fan().Dir, r.Dir);
      EXPECT_TRUE(t.fan().IsSet);
    } else if (r.FanModel == kFanADM) {
      // The disk's settings come next: the first of them is missing.
      EXPECT_EQ(e.console, (Lines{"C1", "FAN: Main", "не задан параметр RHUB"}));
      EXPECT_EQ(t.fan().FanModel, kFanADM);
      EXPECT_FALSE(t.fan().IsSet);
    } else {
      EXPECT_EQ(e.code, 777);
      EXPECT_EQ(e.console, (Lines{"C1", "FAN: Не задана мат.модель для:", "Main"}));
    }
  }
}

TEST(OmFanSetup, DefaultsMarkerAndUserScalars) {
  UskFan t;
  t.pjm();
  const std::int32_t vol = t.data.scalar("Main.VOL_FAN");
  const std::int32_t air = t.data.scalar("main.power_air");
  t.init();
  const FanInfo& f = t.fan();
  EXPECT_EQ(f.CorrVol, 1.0f);
  EXPECT_EQ(f.CorrRPM, 1.0f);
  EXPECT_EQ(f.DensTEST, 0.0f);
  EXPECT_FALSE(f.IsAddPDIN);
  EXPECT_EQ(f.Axis, 1);
  EXPECT_EQ(f.iVOL_FAN, vol);
  EXPECT_EQ(f.iPower_AIR, air);
  EXPECT_EQ(f.iDP_FAN, 0);
  EXPECT_EQ(f.iPower_FAN, 0);
  EXPECT_EQ(t.c().cas.Patches(1).BodyForceNo, 666);

  UskFan u;
  u.pjm();
  u.data.real("Main.CorrVol", 0.5f);
  u.data.real("Main.CorrRPM", 2);
  u.data.real("Main.DensTEST", 1.1f);
  u.data.logical("Main.IsAddPDIN", true);
  u.init();
  EXPECT_EQ(u.fan().CorrVol, 0.5f);
  EXPECT_EQ(u.fan().CorrRPM, 2.0f);
  EXPECT_EQ(u.fan().DensTEST, 1.1f);
  EXPECT_TRUE(u.fan().IsAddPDIN);
}

// ---- the axis ----------------------------------------------------------------------------------

TEST(OmFanAxis, UnstructuredByTheDirectionOfThePatch) {
  for (const std::int32_t direction : {-2, 3, 0}) {
    SCOPED_TRACE(direction);
    UskFan t;
    t.patch("#F_Main", cf::kObjSurface, 2, direction);
    t.afterGrid();
    t.fan().Name = "Main";
    const hctest::Ended e =
        ended([&] { EXPECT_EQ(omFanAxis(t.c(), t.fan()), std::abs(direction)); });
    if (direction == 0) {
      EXPECT_EQ(e.console, (Lines{"C1", "FAN: Неверное направление вентилятора", "Main"}));
    }
  }
}

// The structured block of 4 × 4 × 4 calculated CVs (CVs 1..6 with the boundary ones) with the
// three velocities on their faces.
struct StkFan {
  momsrctest::MomBox b;
  kvtest::TempDir dir;
  Data data{b.c};
  OmFanState s;
  explicit StkFan(std::array<std::int32_t, 3> calc = {4, 4, 4})
      : b(spec(calc), {"UGX", "UGY", "UGZ"}) {
    b.c.cas.Patches.allocated = true;
    b.c.cas.IsStructured = true;
    b.c.cas.IsUnstructured = false;
  }
  static hc::MgStructSpec spec(std::array<std::int32_t, 3> calc) {
    hc::MgStructSpec sp;
    sp.calc = calc;
    return sp;
  }
  HcContext& c() { return b.c; }
  // A surface patch of the box with one face-side word (or a per-CV map when map).
  std::int32_t patch(const std::string& name, std::array<std::int32_t, 6> box, std::int16_t w,
                     bool map = false) {
    TPatch p;
    p.Name = name;
    p.Type = cf::kObjSurface;
    p.active = 1;
    p.FileBox = box;
    p.ixF = box[0], p.ixL = box[1], p.iyF = box[2], p.iyL = box[3], p.izF = box[4], p.izL = box[5];
    p.SideFlags = w;
    p.IsMapCV = map;
    if (map)
      p.PatchMapCV.assign(static_cast<std::size_t>((box[1] - box[0] + 1) * (box[3] - box[2] + 1) *
                                                   (box[5] - box[4] + 1)),
                          w);
    b.c.cas.Patches.e.push_back(p);
    return b.c.cas.Patches.size();
  }
  void pjm(std::array<std::int32_t, 6> box, std::int16_t w) {
    patch("#F_Main", box, w);
    data.text("Main.FanModel", "pjm");
    data.text("Main.dpfile", dir.write("curve.txt", kCurve));
  }
  void init() {
    omFanAfterGrid(b.c, s);
    omFanInit(b.c, s);
  }
  FanInfo& fan() { return s.Fans.at(0); }
};

TEST(OmFanAxis, StructuredByTheBoxAndTheFaceBits) {
  struct Row {
    const char* what;
    std::array<std::int32_t, 3> calc;
    std::array<std::int32_t, 6> box;
    std::int16_t w;
    bool map;
    std::int32_t axis;
  };
  const Row rows[] = {
      {"X plane, east faces", {4, 4, 4}, {3, 3, 2, 5, 2, 5}, 2, false, 1},
      {"X plane, west faces", {4, 4, 4}, {3, 3, 2, 5, 2, 5}, 1, false, 1},
      {"one CV along X goes on to Y", {1, 4, 4}, {1, 1, 3, 3, 2, 5}, 8, false, 2},
      {"Z plane", {4, 4, 4}, {2, 5, 2, 5, 4, 4}, 16, false, 3},
      {"a word without the axis's bit", {4, 4, 4}, {3, 3, 2, 5, 2, 5}, 4, false, 0},
      {"a per-CV map", {4, 4, 4}, {3, 3, 2, 5, 2, 5}, 2, true, 0},
      {"no plane", {4, 4, 4}, {2, 3, 2, 3, 2, 3}, 2, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    StkFan t(r.calc);
    t.patch("#F_Main", r.box, r.w, r.map);
    omFanAfterGrid(t.c(), t.s);
    t.fan().Name = "Main";
    std::int32_t axis = -1;
    const hctest::Ended e = ended([&] { axis = omFanAxis(t.c(), t.fan()); });
    if (r.axis != 0) {
      EXPECT_EQ(axis, r.axis);
      EXPECT_TRUE(e.console.empty());
    } else {
      EXPECT_EQ(e.console, (Lines{"C1", "FAN: Неверное направление вентилятора", "Main"}));
    }
  }
}

// ---- the table files ---------------------------------------------------------------------

TEST(OmFanReadTable, PairsOfNumbersAfterTheTitle) {
  std::string many = "title\n";
  for (int i = 0; i < 129; ++i) many += std::to_string(i) + " 1\n";
  struct Row {
    const char* what;
    std::string file;  // empty: no key; "-": a missing file
    std::vector<std::pair<float, float>> pairs;
    Lines console;
  };
  const Row rows[] = {
      {"three pairs", "t\n0 100\n1 60\n2 20\n", {{0, 100}, {1, 60}, {2, 20}}, {}},
      {"a comma, a pair over two lines", "t\n1.5,20\n2.5\n30\n", {{1.5f, 20}, {2.5f, 30}}, {}},
      {"numbers left over, a lone last one", "t\n1 2 3\n4 5\n6\n", {{1, 2}, {4, 5}}, {}},
      {"not a number",
       "t\n0 1\n1.0 abc\n",
       {},
       {"C1", "FAN: Неверная структура файла dpfile", "Main"}},
      {"title only", "t\n", {}, {"C1", "C694", "@FILE@", "Main"}},
      {"empty", "", {}, {"C1", "C694", "@FILE@", "Main"}},
      {"129 pairs", many, {}, {"C1", "C694", "@FILE@", "Main"}},
      {"no key", "#", {}, {"C1", "FAN: Не указан параметр dpfile", "Main"}},
      {"a missing file", "-", {}, {"C1", "FAN: Не найден файл", "@FILE@"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    UskFan t;
    t.patch("#F_Main", cf::kObjSurface, 2);
    t.afterGrid();
    const std::string path =
        r.file == "-" ? t.dir.root() + "none.txt" : t.dir.write("c.txt", r.file);
    if (r.file != "#") t.data.text("Main.dpfile", path);
    t.fan().Name = "Main            ";
    FanTable x{}, y{};
    std::int32_t n = -1;
    bool ok = false;
    const hctest::Ended e = ended([&] { ok = omFanReadTable(t.c(), t.fan(), "dpfile", n, x, y); });
    Lines want = r.console;
    for (std::string& l : want)
      if (l == "@FILE@") l = path;
    EXPECT_EQ(e.console, want);
    if (!r.pairs.empty()) {
      EXPECT_TRUE(ok);
      ASSERT_EQ(n, static_cast<std::int32_t>(r.pairs.size()));
      for (std::size_t i = 0; i < r.pairs.size(); ++i) {
        EXPECT_EQ(x[i], r.pairs[i].first) << i;
        EXPECT_EQ(y[i], r.pairs[i].second) << i;
      }
    }
  }
}

// ---- the pressure jump ---------------------------------------------------------------------

TEST(OmFanJump, TheCurveWithItsCorrections) {
  FanInfo f;
  f.NoDP = 3;
  f.VolTab[0] = 0, f.VolTab[1] = 1, f.VolTab[2] = 2;
  f.DPTab[0] = 100, f.DPTab[1] = 60, f.DPTab[2] = 20;
  f.DensFan = 1.2f;
  struct Row {
    const char* what;
    float Qc, CorrRPM, DensTEST;
    bool add;
    float want;
  };
  const Row rows[] = {
      {"on the curve", 0.5f, 1, 0, false, 80},
      {"CorrRPM 2: half the flow, four times the rise", 1, 2, 0, false, 320},
      {"above the last point", 3, 1, 0, false, 20},
      {"reverse flow reads |Qc|", -0.5f, 1, 0, false, 80},
      {"DensTEST 0.0005 is ignored", 0.5f, 1, 0.0005f, false, 80},
      {"DensTEST 0.002 scales by DensFan/0.002", 0.5f, 1, 0.002f, false, 80 * 1.2f / 0.002f},
      // Area sum 2, CorrVol 1: u = 0.25, ½·1.2·0.0625.
      {"IsAddPDIN adds the dynamic head", 0.5f, 1, 0, true, 80 + 0.5f * 1.2f * 0.0625f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    f.CorrRPM = r.CorrRPM;
    f.DensTEST = r.DensTEST;
    f.IsAddPDIN = r.add;
    EXPECT_FLOAT_EQ(omFanJump(f, r.Qc, 2), r.want);
  }
}

// The octree: the balance of the sweep over the fan's faces (flux 0.6 kg/s through each of its
// four unit faces, density 1.2: Qc 2), the user scalars, and the force Dir·DP·A at the axis
// accumulator of each face's cell only.
TEST(OmFanSweep, OctreeBalanceScalarsAndForces) {
  for (const float dir : {1.0f, -1.0f}) {
    SCOPED_TRACE(dir);
    UskFan t;
    t.pjm();
    if (dir < 0) t.data.text("Main.dir", "back");
    t.data.logical("Main.IsAddPDIN", true);
    const std::int32_t vol = t.data.scalar("Main.VOL_FAN");
    const std::int32_t dp = t.data.scalar("Main.DP_FAN");
    const std::int32_t air = t.data.scalar("Main.Power_AIR");
    t.init();
    const TPatch& p = t.c().cas.Patches(1);
    ASSERT_EQ(p.fcLIst.size(), 4u);
    for (const std::int32_t f : p.fcLIst) t.b.Mflow(f, 1) = 0.6;
    omFanSweep(t.c(), t.s);
    const FanInfo& f = t.fan();
    EXPECT_FLOAT_EQ(f.DensFan, 1.2f);
    EXPECT_FLOAT_EQ(f.VolFan, 2.0f);
    // Curve 20 at Qc 2, the dynamic head ½·1.2·(2/4)².
    const float DP = 20 + 0.5f * 1.2f * 0.25f;
    EXPECT_FLOAT_EQ(f.DPFan, DP);
    EXPECT_FLOAT_EQ(t.data.value(vol), 2.0f);
    EXPECT_FLOAT_EQ(t.data.value(dp), DP);
    EXPECT_FLOAT_EQ(t.data.value(air), DP * 2.0f);

    const UskWorkArrays& w = t.collect();
    for (std::size_t d = 0; d < 3; ++d)
      for (std::int32_t k = 1; k <= t.g().NoCells; ++k) {
        const bool fanCell = std::ranges::find(p.clLIst, k) != p.clLIst.end();
        EXPECT_DOUBLE_EQ(w.clForcePLUS[d](k, 1), d == 0 && fanCell ? dir * DP * 1.0f : 0.0)
            << d << " " << k;
      }
  }
}

// The structured grid: the balance over the flagged faces (east faces of the CVs ix = 3: the
// velocity UGX(4) on faces of area 1), the density of the CVs (the mend), and the jump into Rp
// of the axis velocity only: bit 2 at i + 1, bit 1 at i.
TEST(OmFanSweep, StructuredBalanceDensityAndSources) {
  for (const std::int16_t w : {std::int16_t{2}, std::int16_t{1}}) {
    SCOPED_TRACE(w);
    StkFan t;
    t.pjm({3, 3, 2, 5, 2, 5}, w);
    t.data.real("Main.DensTEST", 0.6f);
    const std::int32_t vol = t.data.scalar("Main.VOL_FAN");
    t.init();
    t.b.fill(t.c().marr.s.RhoG, 1.2f);
    t.b.set(1, 0.125);  // UGX: Qc = 16 faces · 0.125 = 2
    omFanSweep(t.c(), t.s);
    const FanInfo& f = t.fan();
    EXPECT_FLOAT_EQ(f.DensFan, 1.2f);
    EXPECT_FLOAT_EQ(t.data.value(vol), 2.0f);
    // Curve 20, scaled by DensFan/DensTEST = 2.
    EXPECT_FLOAT_EQ(f.DPFan, 40.0f);

    OmFanModel m;
    m.state = t.s;
    m.state.ctx = &t.c();
    const std::int32_t face = w == 2 ? 4 : 3;
    for (const i32 iphi : {1, 2, 3}) {
      t.b.current(iphi);
      const StkSystem sys = stkSystemOf(t.c().les, t.c().res);
      m.addTerms(StkTermInputs{iphi, {}, {}, {}}, sys);
      for (std::int32_t k = 1; k <= 6; ++k)
        for (std::int32_t j = 1; j <= 6; ++j)
          for (std::int32_t i = 1; i <= 6; ++i) {
            const bool on = iphi == 1 && i == face && j >= 2 && j <= 5 && k >= 2 && k <= 5;
            EXPECT_DOUBLE_EQ(t.b.rp(i, j, k), on ? 40.0 : 0.0) << iphi << " " << i << j << k;
          }
    }
  }
}

// ---- the actuator disk --------------------------------------------------------------------

// The disk "#F_Disk" at x = 2 linked to the patches at x = 1 (up) and x = 3 (down), the axis
// through (y, z) = (1, 1); tables with slopes, so that each lookup is read at its own argument.
void adm(UskFan& t, float yaxis = 1) {
  t.patch("#F_Disk", cf::kObjSurface, 2);
  t.patch("Up", cf::kObjSurface, 1);
  t.patch("Down", cf::kObjSurface, 3);
  Data& d = t.data;
  d.text("Disk.FanModel", "adm");
  d.real("Disk.RHUB", 0);
  d.real("Disk.RFAN", 1.5f);
  d.real("Disk.RPMFAN", 600);
  d.integer("Disk.NOBLADE", 3);
  d.real("Disk.YAXIS", yaxis);
  d.real("Disk.ZAXIS", 1);
  d.text("Disk.CL", t.dir.write("cl.txt", "alfa CL\n-10 0.2\n0 1.2\n"));
  d.text("Disk.CD", t.dir.write("cd.txt", "alfa CD\n-10 0.05\n10 0.15\n"));
  d.text("Disk.Gamma", t.dir.write("g.txt", "r gamma\n0 40\n1 20\n"));
  d.text("Disk.Chord", t.dir.write("ch.txt", "r chord\n0 0.1\n1 0.3\n"));
  d.text("Disk.PatchUP", "Up");
  d.text("Disk.PatchDOWN", "Down");
}

TEST(OmFanADM, SettingsLinksAndConsole) {
  UskFan t;
  adm(t);
  const std::int32_t force = t.data.scalar("Disk.Power_FORCE");
  const hctest::Ended e = ended([&] { t.init(); });
  EXPECT_EQ(e.console,
            (Lines{"Fan/ADM: Starting links for Disk ...", "Fan/ADM: Finished links for Disk.",
                   "Fan/ADM: Starting links for Disk ...", "Fan/ADM: Finished links for Disk."}));
  const FanInfo& f = t.fan();
  ASSERT_TRUE(f.IsSet);
  EXPECT_EQ(f.Omega, 600 * 6.283184f / 60.0f);
  EXPECT_EQ(f.BladeFactor, 3 / 6.283184f);
  EXPECT_EQ(f.XAXIS, 0.0f);
  EXPECT_EQ(f.YAXIS, 1.0f);
  EXPECT_EQ(f.NoCL, 2);
  EXPECT_EQ(f.NoChord, 2);
  EXPECT_EQ(f.iPower_FORCE, force);
  // Each disk cell linked to the cells of its column (iy, iz) on either side.
  const TPatch& disk = t.c().cas.Patches(1);
  for (std::size_t n = 0; n < disk.clLIst.size(); ++n)
    for (std::size_t s = 0; s < 2; ++s) {
      const UskCell& a = t.g().cells(disk.clLIst[n]);
      const UskCell& b = t.g().cells(f.CellsUD[s][n]);
      EXPECT_EQ(a.iy, b.iy);
      EXPECT_EQ(a.iz, b.iz);
      EXPECT_EQ(b.Centre[0], s == 0 ? 1.5f : 3.5f);
    }
}

// Two cells of a column on the linked patch: the first of its list is linked.
TEST(OmFanADM, TheFirstCandidateOfAColumnIsLinked) {
  UskFan t;
  adm(t);
  TPatch& up = t.c().cas.Patches(2);
  const std::vector<std::int32_t> down = t.c().cas.Patches(3).clLIst;
  up.clLIst.insert(up.clLIst.begin(), down.begin(), down.end());
  ended([&] { t.init(); });
  ASSERT_TRUE(t.fan().IsSet);
  EXPECT_EQ(t.fan().CellsUD[0], down);
  EXPECT_EQ(t.fan().CellsUD[1], down);
}

TEST(OmFanADM, RefusalsAndMissingSettings) {
  struct Row {
    const char* what;
    std::function<void(UskFan&)> change;
    Lines console;
  };
  const Row rows[] = {
      {"cylindrical without UGY",
       [](UskFan& t) {
         t.c().ugrid.grid.TypeMesh = kUskCylindrical;
         t.c().cas.PhiIdx.IUGY = 0;
       },
       {"C1", "FAN: ADM модель :Disk", "необходима угловая скорость UGY"}},
      {"parallel (recorded; the next collective check stops)",
       [](UskFan& t) { t.c().run.IsParallel = true; },
       {"C1", "FAN: ADM модель :Disk", "нельзя пока использовать в параллельном режиме"}},
      {"no RPMFAN",
       [](UskFan& t) { t.c().cas.SpeDat.r.names.at(2) = "x"; },
       {"C1", "FAN: Disk", "не задан параметр RPMFAN"}},
      {"no axis point",
       [](UskFan& t) { t.c().cas.SpeDat.r.names.at(4) = "x"; },
       {"C1", "FAN: Disk", "не задана координата оси вентилятора"}},
      {"RHUB = RFAN",
       [](UskFan& t) { t.data.real("Disk.RHUB", 1.5f); },
       {"C1", "FAN: Disk", "недопустимые значения RHUB или RFAN"}},
      {"no link key",
       [](UskFan& t) { t.c().cas.SpeDat.c.names.back() = "x"; },
       {"C1", "FAN ADM модель: Disk", "не задан параметр Disk.PatchDOWN"}},
      {"no such patch",
       [](UskFan& t) { t.data.text("Disk.PatchUP", "Nowhere"); },
       {"C1", "FAN ADM модель: Disk", "отсутствует патч \"Nowhere\""}},
      {"not a surface",
       [](UskFan& t) { t.c().cas.Patches(2).Type = cf::kObjVolume; },
       {"C1", "FAN ADM модель: Disk", "Патч \"Up\" должен быть SURFACE"}},
      {"another direction",
       [](UskFan& t) { t.c().cas.Patches(3).ObjID = -2; },
       {"C1", "FAN ADM модель: Disk", "Патч \"Down\" - неверное направление."}},
      {"a column without an upstream cell",
       [](UskFan& t) {
         TPatch& up = t.c().cas.Patches(2);
         up.clLIst.erase(up.clLIst.begin());
       },
       {"C1", "FAN ADM модель: Disk", "нет \"PatchUP\" связи для FAN-ячейки=@CELL@"}},
      {"a disk cell on the axis",
       [](UskFan& t) {
         t.data.real("Disk.YAXIS", 0.5f);
         t.data.real("Disk.ZAXIS", 0.5f);
       },
       {"C1", "C696", "Disk", "@CELL@"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    UskFan t;
    adm(t);
    r.change(t);
    hctest::Ended e = ended([&] { t.init(); });
    if (t.c().run.IsParallel) {
      EXPECT_FALSE(t.fan().IsSet);
      const std::array<std::string, 4>& x = t.c().err.ErrorText;
      e = {777, {"C1", x[1], x[2]}};
    }
    Lines want = r.console;
    for (std::string& l : want) {
      const std::size_t at = l.find("@CELL@");
      if (at != std::string::npos) l.replace(at, 6, std::to_string(t.c().cas.Patches(1).clLIst[0]));
    }
    ASSERT_FALSE(e.console.empty());
    // The console's link lines before the error are not of interest here.
    const Lines tail(
        e.console.end() - static_cast<std::ptrdiff_t>(std::min(want.size(), e.console.size())),
        e.console.end());
    EXPECT_EQ(tail, want);
    EXPECT_EQ(e.code, 777);
  }
}

TEST(OmFanADM, RefusedOnTheStructuredAndPlaneGrids) {
  StkFan s;
  s.patch("#F_Disk", {3, 3, 2, 5, 2, 5}, 2);
  s.data.text("Disk.FanModel", "adm");
  hctest::Ended e = ended([&] { s.init(); });
  EXPECT_EQ(e.console,
            (Lines{"C1", "FAN: ADM модель :Disk", "нельзя использовать для структурной сетки"}));

  // Structured and parallel: only the parallel refusal.
  StkFan p;
  p.patch("#F_Disk", {3, 3, 2, 5, 2, 5}, 2);
  p.data.text("Disk.FanModel", "adm");
  omFanAfterGrid(p.c(), p.s);
  p.fan().Name = "Disk";
  p.c().run.IsParallel = true;
  EXPECT_FALSE(omFanCheckADM(p.c(), p.fan()));
  EXPECT_EQ(p.c().err.ErrorText[1], "FAN: ADM модель :Disk");
  EXPECT_EQ(p.c().err.ErrorText[2], "нельзя пока использовать в параллельном режиме");

  // A plane octree grid: after the four keys.
  hc::MgUnstructSpec sp = UskFan::spec();
  sp.coarse = {4, 2, 1};
  sp.extent = {4, 2, 1};
  UskFan flat(sp);
  adm(flat);
  e = ended([&] { flat.init(); });
  EXPECT_EQ(e.console,
            (Lines{"C1", "FAN: Disk", "ADM модель применима только в декартовой 3D СК"}));
}

// The blade element at hand values: Va 3, Vt 1, r 0.5, Ω 10 (r·Ω − Vt = 4, W² = 25, φ the angle
// of the 3-4-5 triangle), chord 0.2 (table at r), twist 30° (table at r), α = 30° − φ read in
// degrees in the lift and drag tables, density 1.2, three blades.
TEST(OmFanADM, BladeElementAtHandValues) {
  FanInfo f;
  const auto table = [](std::int32_t& n, FanTable& x, FanTable& y, float x0, float y0, float x1,
                        float y1) {
    n = 2;
    x[0] = x0, y[0] = y0, x[1] = x1, y[1] = y1;
  };
  table(f.NoChord, f.ChordR, f.ChordVal, 0, 0.1f, 1, 0.3f);
  table(f.NoGamma, f.GammaR, f.GammaDeg, 0, 40, 1, 20);
  table(f.NoCL, f.CLAlfa, f.CLVal, -10, 0.2f, 0, 1.2f);
  table(f.NoCD, f.CDAlfa, f.CDVal, -10, 0.05f, 10, 0.15f);
  f.Omega = 10;
  f.NOBLADE = 3;
  f.BladeFactor = 3 / 6.283184f;
  f.DensFan = 1.2f;
  const float phi = std::atan(0.75f);
  EXPECT_FLOAT_EQ(omFanInflowAngle(f, 0.5f, 1, 3), phi);
  EXPECT_NEAR(omFanTwist(f, 0.5f), 30 * 0.017453289f, 1e-6);
  const float alpha = 30 * 0.017453289f - phi;
  EXPECT_NEAR(omFanAttackAngle(f, 0.5f, 1, 3), alpha, 1e-6);
  EXPECT_NEAR(omFanChord(f, 0.5f), 0.2f, 1e-6);
  const float deg = 57.29579f * alpha;  // about -6.87
  const float CL = 0.2f + (deg + 10) / 10, CD = 0.05f + (deg + 10) / 20 * 0.1f;
  EXPECT_NEAR(omFanLift(f, alpha), CL, 1e-5);
  EXPECT_NEAR(omFanDrag(f, alpha), CD, 1e-5);
  float load = 0;
  const float factor = omFanBladeLoad(f, 0.5f, 3, 1, load);
  EXPECT_NEAR(factor, 0.2f * (3 / 6.283184f) / 0.5f, 1e-6);
  EXPECT_NEAR(load, 0.5f * 1.2f * 25 * factor, 1e-5);
  const float fa = (CL * 0.8f - CD * 0.6f) * load, ft = (CL * 0.6f + CD * 0.8f) * load;
  const float theta = 0.5235988f;  // 30°
  for (const float dir : {1.0f, -1.0f}) {
    f.Dir = dir;
    const FanElement e = omFanElement(f, 0.5f, theta, 3, 1, true);
    EXPECT_NEAR(e.fa, dir * fa, 1e-5);
    EXPECT_NEAR(e.ft, dir * ft, 1e-5);
    EXPECT_NEAR(e.F1, -dir * ft * 0.5f, 1e-5);
    EXPECT_NEAR(e.F2, dir * ft * std::sqrt(0.75f), 1e-5);
    // Without the direction (the cylindrical disk).
    const FanElement c = omFanElement(f, 0.5f, theta, 3, 1, false);
    EXPECT_NEAR(c.fa, fa, 1e-5);
  }
}

// The disk's forces on the octree: each disk cell's accumulators are the blade element at the
// mean of its linked cells' velocities, the tangential force across the radius; the powers.
TEST(OmFanADM, ForcesIntoTheAccumulatorsAndPowers) {
  for (const float dir : {1.0f, -1.0f}) {
    SCOPED_TRACE(dir);
    UskFan t;
    adm(t);
    if (dir < 0) t.data.text("Disk.dir", "back");
    const std::int32_t pf = t.data.scalar("Disk.Power_FAN");
    const std::int32_t pa = t.data.scalar("Disk.Power_AIR");
    const std::int32_t pw = t.data.scalar("Disk.Power_FORCE");
    ended([&] { t.init(); });
    ASSERT_TRUE(t.fan().IsSet);
    // Axial velocity 2 upstream and 4 downstream (mean 3), swirl-free.
    for (std::int32_t k = 1; k <= t.g().NoCells; ++k) {
      t.c().fields.usF8(k, 1) = t.g().cells(k).Centre[0] < 2 ? 2.0 : 4.0;
      t.c().fields.usF8(k, 2) = t.c().fields.usF8(k, 3) = 0.0;
    }
    omFanSweep(t.c(), t.s);
    EXPECT_FLOAT_EQ(t.fan().DensFan, 1.2f);
    const UskWorkArrays& w = t.collect();
    const FanInfo& f = t.fan();
    const float r = std::sqrt(0.5f);
    const FanElement e = omFanElement(f, r, 0, 3, 0, true);
    EXPECT_EQ(e.fa > 0, dir > 0);
    float power = 0;
    for (const std::int32_t k : t.c().cas.Patches(1).clLIst) {
      const UskVec3& x = t.g().cells(k).Centre;
      const double m1 = x[1] - 1.0, o1 = x[2] - 1.0;
      EXPECT_NEAR(w.clForcePLUS[0](k, 1), e.fa, 1e-5) << k;
      // The tangential force: |ft| across the radius, turning with the blades (dir).
      const double F1 = w.clForcePLUS[1](k, 1), F2 = w.clForcePLUS[2](k, 1);
      EXPECT_NEAR(std::hypot(F1, F2), std::abs(e.ft), 1e-5 * std::abs(e.ft)) << k;
      // (angle2d's full turn is 6.2832: the angle is within 2e-5 of the radius's.)
      EXPECT_NEAR(F1 * m1 + F2 * o1, 0.0, 3e-5 * std::abs(e.ft)) << k;
      EXPECT_NEAR((m1 * F2 - o1 * F1) / r, e.ft, 1e-5 * std::abs(e.ft)) << k;
      power += 3 * e.fa;
    }
    EXPECT_NEAR(t.data.value(pa), power * f.CorrVol, 1e-4);
    EXPECT_NEAR(t.data.value(pw), power, 1e-4);
    EXPECT_NEAR(t.data.value(pf), 4 * f.Omega * r * e.ft, 1e-3);
  }
}

// The disk on a cylindrical grid: axis Z, the tangential velocity UGY, r the first coordinate of
// the centre; Dir signs the forces (clForcePLUS_Z and clForcePLUS_Y), not the powers. The box's
// disk across X stands for the disk here: the loop reads only its faces, cells and links.
TEST(OmFanADM, CylindricalDiskWritesZAndYAndKeepsThePowersSign) {
  float powerAt[2] = {0, 0};
  for (const float dir : {1.0f, -1.0f}) {
    SCOPED_TRACE(dir);
    UskFan t;
    adm(t);
    const std::int32_t pf = t.data.scalar("Disk.Power_FAN");
    ended([&] { t.init(); });
    ASSERT_TRUE(t.fan().IsSet);
    FanInfo& f = t.fan();
    f.Dir = dir;
    f.DensFan = 1.2f;
    t.b.c.ugrid.grid.TypeMesh = kUskCylindrical;
    for (std::int32_t k = 1; k <= t.g().NoCells; ++k) {
      t.c().fields.usF8(k, 1) = 5.0;  // along X: not read
      t.c().fields.usF8(k, 2) = t.g().cells(k).Centre[0] < 2 ? 0.5 : 1.5;
      t.c().fields.usF8(k, 3) = t.g().cells(k).Centre[0] < 2 ? 2.0 : 4.0;
    }
    const UskWorkArrays& w = t.collect();
    float power = 0;
    for (const std::int32_t k : t.c().cas.Patches(1).clLIst) {
      const float r = t.g().cells(k).Centre[0];
      const FanElement e = omFanElement(f, r, 0, 3, 1, false);
      EXPECT_EQ(w.clForcePLUS[0](k, 1), 0.0) << k;
      EXPECT_NEAR(w.clForcePLUS[2](k, 1), dir * e.fa, 1e-5 * std::abs(e.fa)) << k;
      EXPECT_NEAR(w.clForcePLUS[1](k, 1), dir * e.ft, 1e-5 * std::abs(e.ft)) << k;
      power += f.Omega * r * e.ft;
    }
    EXPECT_NEAR(t.data.value(pf), power, 1e-5 * std::abs(power));
    powerAt[dir > 0 ? 0 : 1] = t.data.value(pf);
  }
  EXPECT_EQ(powerAt[0], powerAt[1]);
}

// ---- the listing --------------------------------------------------------------------------

TEST(OmFanPrint, PressureJumpAndActuatorDisk) {
  UskFan t;
  adm(t);
  t.patch("#F_ABCDEFGHIJKLMNOP", cf::kObjSurface, 2);
  t.data.text("ABCDEFGHIJKLMNOP.FanModel", "pjm");
  t.data.text("ABCDEFGHIJKLMNOP.dpfile", t.dir.write("curve.txt", kCurve));
  t.data.text("ABCDEFGHIJKLMNOP.dir", "back");
  t.data.logical("ABCDEFGHIJKLMNOP.IsAddPDIN", true);
  ended([&] { t.init(); });
  ASSERT_EQ(t.s.NoFan, 2);
  const Lines lst = listing(t.c(), t.dir, t.s);
  const Lines want = {
      "",
      "  -------------------(C158)-------------------",
      "",
      " --------[ Name Fan= Disk ]-------",
      "Model.....................= ADM (Actuator Disk)",
      "FAN_AXIS..................= 1",
      "Coeff(CorrVOL)............=   1.000    ",
      "FAN_DIRECT................= Вдоль оси",
      "Point on FAN_AXIS.........=    0.000        1.000        1.000    ",
      "R_HUB.....................=   0.000    ",
      "R_FAN.....................=   1.500    ",
      "RPM(FAN)..................=   600.0    ",
      "NoBlade...................=  3",
      "--- R, m ----- Gamma, deg --------",
      "     0.00         40.0    ",
      "     1.00         20.0    ",
      "--- R, m ----- Blade Chord, m --------",
      "     0.00        0.100    ",
      "     1.00        0.300    ",
      "--- Alfa, deg ----- C(Lift) --------",
      "    -10.0        0.200    ",
      "     0.00         1.20    ",
      "--- Alfa, deg ----- C(Drag) --------",
      "    -10.0        5.000E-02",
      "     10.0        0.150    ",
      "",
      " --------[ Name Fan= ABCDEFGHIJKLMNOP ]-------",
      "Model.....................= PJM (Pressure Jump)",
      "FAN_AXIS..................= 1",
      "Coeff(CorrVOL)............=   1.000    ",
      "FAN_DIRECT................= Против оси",
      "IsAddPDIN................= Добавляем к DP динамический напор!",
      "DensTEST..................=   0.000    ",
      "CorrRPM...................=   1.000    ",
      "--- VOL_FAN, m^3/s ----- DP, Pa --------",
      "     0.00         100.    ",
      "     1.00         60.0    ",
      "     2.00         20.0    ",
  };
  EXPECT_EQ(lst, want);
  // Process 1 writes nothing.
  t.c().run.MyID = 1;
  EXPECT_TRUE(listing(t.c(), t.dir, t.s).empty());
}

}  // namespace
