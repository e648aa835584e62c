// The LES family through the turbulence framework on small compiled cases over an unstructured
// box: the set-up's stops, warnings and options, the sensors and wall scalars, the time-file
// headers, the listing, the read hooks of TurbModel 7, 10 and 11, the user LES routine's codes
// and the placeholder of the unknown model numbers.
#include "turbulence/acTurLES.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "core/equation/acModel.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbKdes.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbLesUser.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;
using ::testing::Contains;
using ::testing::HasSubstr;

// A compiled case of the PHI variables named (UGX, UGY, UGZ by default), the [Turbulence] lines
// and the [Main] lines given (a 4 x 4 x 4 unsteady case).
std::string kid(const std::string& turb, const std::string& main = "",
                const Lines& phi = {"UGX", "UGY", "UGZ"}) {
  std::string t = "[PHI VARIABLES]\n";
  for (std::size_t i = 0; i < phi.size(); ++i)
    t += "NAME," + std::to_string(i + 1) + ",\"" + phi[i] + "\"\n";
  return t + "[TURBULENCE]\n" + turb + "[MAIN]\nNOPHI,0," + std::to_string(phi.size()) +
         "\nNX,0,4\nNY,0,4\nNZ,0,4\nISSTEADY,0,F\n" + main;
}

// The later parts replaced: the statistics set-up and the damping's wall stress answer.
class TestParts final : public hc::AcLesParts {
 public:
  float tauw = 0;
  void acLesReadRansStats(hc::HcContext&, hc::AcLesFamily&) override {}
  float acTurLESWallShearForDamping(hc::HcContext&, hc::AcLesFamily&, i32) override { return tauw; }
};

// A case read with the framework of the built rows registered, then given an unstructured box
// of 4 x 4 x 4 cells (0..1) with its field arrays, the schemes the family asks for and the
// special data of the test.
struct LesCase : hctest::TablesCase {
  std::shared_ptr<hc::AcTurbFramework> fw;
  explicit LesCase(const std::string& text, std::shared_ptr<hc::AcLesParts> parts = nullptr,
                   hc::TKEFunProc routine = nullptr)
      : TablesCase(text) {
    hc::acReadPHIVariables(c);
    fw = std::make_shared<hc::AcTurbFramework>(hc::acTurbBuiltRows(std::move(parts), routine));
    hc::acRegisterModel(c.models, fw);
    c.solver.Set.FVESheme = 5;
    c.solver.Set.TemporalSheme = 2;
  }
  void read() { hc::acTurbRead(c); }
  void grid() {
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    hc::MgUnstructSpec spec;
    spec.refine = false;
    hc::mgUnstructBox(c, spec);
    c.model.IsFlow = true;
    hc::acAllocModelArrays(c);
  }
  // Read, grid and set-up; how the set-up ended.
  hctest::Ended setup() {
    return hctest::run([&] {
      read();
      grid();
      fw->afterGrid(c);
    });
  }
  hc::AcLesFamily& fam() { return row<hc::AcLesRow>()->les.fam; }
  template <class Row>
  Row* row() {
    return dynamic_cast<Row*>(fw->row());
  }
  void patch(const std::string& name, i32 type) {
    hc::TPatch p;
    p.Name = name;
    p.Type = type;
    p.active = 1;
    c.cas.Patches.e.push_back(p);
  }
};

std::string read(const std::filesystem::path& p) {
  std::string text;
  for (const std::string& l : hctest::readlines(p)) text += l + "\n";
  return text;
}

// ---- set-up -----------------------------------------------------------------------------------

// The four stops of the set-up, the first failing one wins: HG with TS before the grid kind.
TEST(AcLesSetup, StopsTheCasesTheFamilyCannotRun) {
  const struct {
    const char* what;
    Lines phi;
    std::string main;
    bool structured;
    const char* text;
  } cases[] = {
      {"HG with TS", {"UGX", "TS", "HG"}, "", true, "LES turb. model: Struct zones and use HG !"},
      {"structured", {"UGX"}, "", true, "LES turb. model: Structured MESH !"},
      {"NZ 1", {"UGX"}, "NZ,0,1\n", false, "LES turb. model: only 3D case !"},
      {"steady", {"UGX"}, "ISSTEADY,0,T\n", false, "LES turb. model: Steady case !"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LesCase t(kid("TURBMODEL,0,7\n", k.main, k.phi));
    const hctest::Ended e = hctest::run([&] {
      t.read();
      t.grid();
      if (k.structured) t.c.cas.IsUnstructured = false;
      t.fw->afterGrid(t.c);
    });
    EXPECT_EQ(e.code % 256, 9);
    EXPECT_THAT(e.console, Contains(HasSubstr(k.text)));
    EXPECT_THAT(e.console, Contains(HasSubstr("C19")));
  }
}

// The two scheme warnings do not stop the set-up.
TEST(AcLesSetup, SchemeWarnings) {
  LesCase t(kid("TURBMODEL,0,7\n"));
  t.c.solver.Set.FVESheme = 2;
  t.c.solver.Set.TemporalSheme = 1;
  const hctest::Ended e = t.setup();
  EXPECT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
  EXPECT_THAT(e.console,
              Contains(HasSubstr("LES turb. model: You need to use FVESheme > FVES_POWER !")));
  EXPECT_THAT(e.console,
              Contains(HasSubstr("LES turb. model: You need to use TemporalSheme = TTS_3LEVEL !")));
}

// LES.UMPATCH: no such patch 0, a boundary patch message 176, a surface its number;
// LES.StepLESOUT below 1 is message 661 with the value.
TEST(AcLesSetup, UmPatchAndStepLESOUT) {
  const struct {
    const char* patch;
    i32 step;
    i32 want;
    const char* error;
  } cases[] = {
      {"nowhere", 1, 0, nullptr}, {"wall", 1, 0, "C176"}, {"cut", 1, 2, nullptr},
      {"cut", 0, 0, "C661"},      {"cut", -3, 0, "C661"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.patch) + " " + std::to_string(k.step));
    LesCase t(kid("TURBMODEL,0,7\n"));
    t.patch("WALL", cf::kObjBS);
    t.patch("CUT", cf::kObjSurface);
    t.c.cas.SpeDat.c = {{"LES.UMPATCH"}, {k.patch}};
    t.c.cas.SpeDat.i = {{"LES.StepLESOUT"}, {k.step}};
    const hctest::Ended e = t.setup();
    if (k.error == nullptr) {
      EXPECT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
      EXPECT_EQ(t.fam().UmPatch, k.want);
      EXPECT_EQ(t.fam().StepLESOUT, k.step);
    } else {
      EXPECT_EQ(e.code % 256, 9);
      EXPECT_THAT(e.console, Contains(HasSubstr(k.error)));
      if (k.step < 1) {
        EXPECT_THAT(e.console, Contains(HasSubstr(std::to_string(k.step))));
      }
    }
  }
}

// A width other than the volume's needs LDIS.
TEST(AcLesSetup, ShurWidthWithoutLDIS) {
  LesCase t(kid("TURBMODEL,0,10\n"));
  hc::AcLesState s;
  s.fam.ModelSGLS = 2;
  const hctest::Ended e = hctest::run([&] {
    t.read();
    t.grid();
    ASSERT_FALSE(t.c.marr.u.LDIS.allocated());
    hc::acLesSetup(t.c, s);
  });
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_THAT(e.console, Contains(HasSubstr("LES turbulence model:")));
  EXPECT_THAT(e.console, Contains(HasSubstr("LDIS-variable not found!")));
}

// IsCalcRANS: results with cell values, the Courant limit 1952; the statistics set-up is not
// built yet (420 naming IsCalcRANS) unless replaced. SigmaTur of TG is CtPranTurSGS.
TEST(AcLesSetup, AveragingAndTheSubGridPrandtlNumber) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced);
    LesCase t(kid("TURBMODEL,0,7\nISCALCRANS,0,T\n", "", {"UGX", "TG"}),
              replaced ? std::make_shared<TestParts>() : nullptr);
    const hctest::Ended e = t.setup();
    if (!replaced) {
      EXPECT_EQ(e.code % 256, 9);
      EXPECT_THAT(e.console, Contains(HasSubstr("IsCalcRANS")));
      continue;
    }
    EXPECT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
    bool cells = false;
    EXPECT_TRUE(hc::acGetLSpeDat(t.c.cas.SpeDat, t.c.tools.os, "KRS.OUTCELL", cells));
    EXPECT_TRUE(cells);
    EXPECT_EQ(t.c.model.CriCourant, 1952.0f);
    EXPECT_EQ(t.c.cas.SigmaTur(2).kind, cf::VariantKind::Const);
    EXPECT_FLOAT_EQ(t.c.cas.SigmaTur(2).value, 0.85f);
  }
  LesCase t(kid("TURBMODEL,0,7\nCTPRANTURSGS,0,0.6\n", "", {"UGX", "TG"}));
  EXPECT_EQ(t.setup().code, INT_MIN);
  EXPECT_FLOAT_EQ(t.c.cas.SigmaTur(2).value, 0.6f);
}

// The user scalars: "UM" before "UBULK", "TBULK" without "TM".
TEST(AcLesSetup, UserScalars) {
  LesCase t(kid("TURBMODEL,0,7\n", "", {"UGX", "TG"}));
  for (const char* n : {"UBULK", "TBULK", "UM", "EK"}) {
    hc::TUserScalar u;
    u.Name = n;
    t.c.cas.UserScalar.e.push_back(u);
  }
  EXPECT_EQ(t.setup().code, INT_MIN);
  const hc::AcLesUserIndices& u = t.fam().user;
  EXPECT_EQ(u.UM, 3);
  EXPECT_EQ(u.TM, 2);
  EXPECT_EQ(u.EK, 4);
  EXPECT_EQ(u.HM, 0);
}

// ---- sensors and wall scalars -------------------------------------------------------------------

// 64 sensors: the first 63 taken, each at its nearest cell's centre; a name with "/" or ".." gets
// no file (662 and the name) but is sampled.
TEST(AcLesSensors, TakenAndMovedToTheirCells) {
  LesCase t(kid("TURBMODEL,0,7\n"));
  cf::SpeItems<cf::SpeVec>& v = t.c.cas.SpeDat.v;
  v.names = {"SENSOR.Probe1", "sensor.../x"};
  v.values = {{0.3f, 0.6f, 0.9f}, {0.1f, 0.1f, 0.1f}};
  for (int i = 3; i <= 64; ++i) {
    v.names.push_back("SENSOR.S" + std::to_string(i));
    v.values.push_back({0.5f, 0.5f, 0.5f});
  }
  const hctest::Ended e = t.setup();
  EXPECT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
  const std::vector<hc::AcLesSensor>& s = t.fam().Sensors;
  ASSERT_EQ(s.size(), 63u);
  EXPECT_EQ(s[0].name, "Probe1");
  EXPECT_EQ(s[0].file, "-probe1.timeles");
  EXPECT_EQ(s[0].unit, 501);
  EXPECT_EQ(s[0].point, (std::array<float, 3>{0.375f, 0.625f, 0.875f}));
  EXPECT_EQ(s[1].name, "../x");
  EXPECT_EQ(s[1].file, "");
  EXPECT_EQ(s[1].point, (std::array<float, 3>{0.125f, 0.125f, 0.125f}));
  EXPECT_NE(s[1].cell, 0);
  EXPECT_EQ(s[62].name, "S63");
  EXPECT_THAT(e.console, Contains(HasSubstr("C662 ../x")));
}

// The wall scalars: a kind by the value's prefix on a wall patch; qw without TG and HG is
// message 24 naming the datum, a volume patch 178, a user scalar that does not exist 177 (which
// ends the reading).
TEST(AcLesScalars, KindsAndTheirErrors) {
  const struct {
    const char* scalar;
    const char* value;
    const char *error, *message;
    hc::AcLesScalarKind kind;
  } cases[] = {
      {"TW1", "taux.WALL", nullptr, nullptr, hc::AcLesScalarKind::taux},
      {"TW1", "TauZ.wall", nullptr, nullptr, hc::AcLesScalarKind::tauz},
      {"TW1", "qw.WALL", "LESSCAL.TW1", "C24", hc::AcLesScalarKind::taux},
      {"TW1", "taux.BOX", "oper LESSCAL", "C178", hc::AcLesScalarKind::taux},
      {"NONE", "taux.WALL", "C177", nullptr, hc::AcLesScalarKind::taux},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    LesCase t(kid("TURBMODEL,0,7\n"));
    t.patch("WALL", cf::kObjBS);
    t.patch("BOX", cf::kObjVolume);
    hc::TUserScalar u;
    u.Name = "TW1";
    t.c.cas.UserScalar.e.push_back(u);
    t.c.cas.SpeDat.c = {{std::string("LESSCAL.") + k.scalar}, {k.value}};
    const hctest::Ended e = t.setup();
    if (k.error != nullptr) {
      EXPECT_EQ(e.code % 256, 9);
      EXPECT_THAT(e.console, Contains(HasSubstr(k.error)));
      if (k.message != nullptr) {
        EXPECT_THAT(e.console, Contains(HasSubstr(k.message)));
      }
      continue;
    }
    EXPECT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
    ASSERT_EQ(t.fam().LesScalars.size(), 1u);
    const hc::AcLesScalar& s = t.fam().LesScalars[0];
    EXPECT_EQ(s.kind, k.kind);
    EXPECT_EQ(s.ipatch, 1);
    EXPECT_EQ(s.iscalar, 1);
  }
}

// ---- start-up and listing ---------------------------------------------------------------------

// The six headers of "_energy.timeles".
TEST(AcLesInit, EnergyHeaders) {
  EXPECT_EQ(hc::acLesEnergyHeader(true, false, true), " Time  EK  UM  BetaDP ReTAU TBULK  TVOL");
  EXPECT_EQ(hc::acLesEnergyHeader(true, true, false), " Time  EK TVOL");
  EXPECT_EQ(hc::acLesEnergyHeader(false, true, true), " Time  EK  UM  BetaDP ReTAU HBULK  HVOL");
  EXPECT_EQ(hc::acLesEnergyHeader(false, true, false), " Time  EK HVOL");
  EXPECT_EQ(hc::acLesEnergyHeader(false, false, true), " Time  EK  UM BetaDP ReTAU");
  EXPECT_EQ(hc::acLesEnergyHeader(false, false, false), " Time  EK");
}

// A new start writes each time file anew with its header alone: the sensor's with every PHI
// name (40 of them, the line not cut), the energy file, the scalar file with IsScalarTime; the
// sensor table of the listing.
TEST(AcLesInit, TimeFileHeadersAndTheSensorTable) {
  Lines phi{"UGX", "UGY", "UGZ"};
  for (int i = 4; i <= 40; ++i) phi.push_back("C" + std::to_string(i));
  LesCase t(kid("TURBMODEL,0,7\n", "", phi));
  t.c.cas.SpeDat.v = {{"SENSOR.Probe1"}, {{0.3f, 0.6f, 0.9f}}};
  t.c.cas.SpeDat.l = {{"LES.IsScalarTime"}, {true}};
  t.c.cas.SpeDat.c = {{"LESSCAL.TW1"}, {"taux.WALL"}};
  t.patch("WALL", cf::kObjBS);
  hc::TUserScalar u;
  u.Name = "TW1";
  t.c.cas.UserScalar.e.push_back(u);
  const std::string probe = t.dir.root() + "case-probe1.timeles";
  { std::ofstream(probe) << "old\nrows\n"; }
  const hctest::Ended e = hctest::run([&] {
    t.read();
    t.grid();
    t.fw->afterGrid(t.c);
    t.fw->afterInit(t.c);
  });
  ASSERT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
  std::string want = "Time";
  for (const std::string& n : phi) want += " " + n;
  EXPECT_EQ(read(probe), want + "\n");
  EXPECT_GT(want.size(), 128u);
  EXPECT_EQ(read(t.dir.root() + "case_energy.timeles"), " Time  EK\n");
  EXPECT_EQ(read(t.dir.root() + "case_scalar.timeles"), "Time TW1\n");
  const Lines listing = hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->listing(c); });
  auto at = std::find(listing.begin(), listing.end(),
                      " --------------(Sensors)--------------------------");
  ASSERT_NE(at, listing.end());
  ASSERT_GE(listing.end() - at, 3);
  EXPECT_EQ(at[1], " Name               iCELL          (XP,YP,ZP)");
  EXPECT_EQ(at[2], "Probe1                        " + std::to_string(t.fam().Sensors[0].cell) +
                       "   { 0.37500    , 0.62500    , 0.87500    }");
}

// ---- the rows' reads --------------------------------------------------------------------------

// The three models leave the wall functions off, NuTVar the constant 1 and no delay; LES asks
// for LDIS with the Shur width or the damping, KDES always.
TEST(AcLesRows, ReadDefaults) {
  const struct {
    const char* turb;
    bool ldis;
  } cases[] = {
      {"TURBMODEL,0,7\n", false},
      {"TURBMODEL,0,7\nMODELSGLS,0,2\n", true},
      {"TURBMODEL,0,7\nISDUMPPIOMELLI,0,T\n", true},
      {"TURBMODEL,0,10\n", false},
      {"TURBMODEL,0,11\n", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.turb);
    LesCase t(kid(std::string(k.turb) + "SWEEPBEFOREKE,0,30\nNUTVAR,0,0\nCONST,0,5.0\n"));
    t.read();
    EXPECT_FALSE(t.fw->state.set.IsUseWallTUR);
    EXPECT_EQ(t.fw->state.set.SweepBeforeKE, 0);
    EXPECT_EQ(t.c.cas.NuTVar.kind, cf::VariantKind::Const);
    EXPECT_EQ(t.c.cas.NuTVar.value, 1.0f);
    EXPECT_EQ(t.c.turb.RequestLDIS, k.ldis);
  }
}

// TurbModel outside 0..12 stops at reading with the placeholder's message.
TEST(AcLesRows, UnknownModelNumbersStop) {
  for (const char* m : {"13", "-1"}) {
    LesCase t(kid(std::string("TURBMODEL,0,") + m + "\n"));
    const hctest::Ended e = hctest::run([&] { t.read(); });
    EXPECT_EQ(e.code % 256, 9) << m;
    EXPECT_THAT(e.console, Contains(HasSubstr("C19")));
    EXPECT_THAT(e.console, Contains(":trUSER - это модель ПУСТЫШКА"));
    EXPECT_THAT(e.console, Contains(HasSubstr("!!!")));
  }
}

// KDES: "KDES.AMU" alone keeps Wolfshtein's A_eps 5.1; "nor-ren" in lower case selects
// Norris-Reynolds; the start-up gives KSGS its wall value 0 (BC_FIXVAL) and its solve.
TEST(AcLesRows, KdesDampingAndStartUp) {
  LesCase t(kid("TURBMODEL,0,11\n", "", {"UGX", "UGY", "UGZ", "KSGS"}));
  t.c.cas.SpeDat.r = {{"KDES.AMU"}, {60}};
  t.read();
  auto* r = t.row<hc::AcTurbKdesRow>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->damp.NorRen);
  EXPECT_EQ(r->damp.AMU, 60);
  EXPECT_DOUBLE_EQ(r->damp.AEPS, 5.1);
  t.c.cas.SpeDat.c = {{"KDES.DumpFUN"}, {"nor-ren  "}};
  t.c.cas.SpeDat.r = {};
  t.read();
  r = t.row<hc::AcTurbKdesRow>();
  EXPECT_TRUE(r->damp.NorRen);
  EXPECT_DOUBLE_EQ(r->damp.AMU, 50.1);
  EXPECT_DOUBLE_EQ(r->damp.AEPS, 5.3);
  const hctest::Ended e = hctest::run([&] {
    t.grid();
    t.fw->afterGrid(t.c);
    t.fw->afterInit(t.c);
  });
  ASSERT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
  const hc::TSourceEntry& w = hc::acTurbWallCond(t.c, 1);
  EXPECT_EQ(w.Coef.value, -1e30f);
  EXPECT_EQ(w.Value.value, 0.0f);
  EXPECT_EQ(t.c.loop.set.TurbPhi[0], 4);
  EXPECT_EQ(t.c.cas.PhiINFO(4).NamDiffX, "#turb");
}

// The listing blocks: KDES (its Cyrillic items) before the family's, CSM after it.
TEST(AcLesRows, ListingBlocks) {
  const struct {
    const char* turb;
    Lines want;
  } cases[] = {
      {"TURBMODEL,0,11\n",
       {"", "  ------------(Hibrid KDES model)------------",
        "  1.Версия KDES.............................= сглаживание L(LES)",
        "  2.Модель K................................= Вольфштейна",
        "  3.ModelSGLS...............................= VOL^0.333",
        "  4.CtConstSGS..............................= 0.100000  ",
        "  5.AMU_KDES................................= 70.0000  ",
        "  6.AEPS_KDES...............................= 5.10000  ", "",
        "  --------------(Base LES model)--------------",
        "  1.IsCalcRANS..............................=    F ",
        "  2.IsFAVRE.................................=    F ",
        "  3.StepLESOUT..............................= 1"}},
      {"TURBMODEL,0,7\nLESMODEL,0,3\nVERKDES,0,2\n",
       {"", "  --------------(Base LES model)--------------",
        "  1.IsCalcRANS..............................=    F ",
        "  2.IsFAVRE.................................=    F ",
        "  3.StepLESOUT..............................= 1", "",
        "  ----------(Smagorinsky LES model)----------",
        "  1.ViscSGS model...........................= CSM: Coherent Smagorinsky Model",
        "  2.CtConstCSM..............................= 4.545455E-02  ",
        "  3.ConstSGS(0).............................= 0.213201  ",
        "  4.ModelSGLS...............................= VOL^0.333"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.turb);
    LesCase t(kid(k.turb, "", {"UGX", "UGY", "UGZ", "KSGS"}));
    ASSERT_EQ(t.setup().code, INT_MIN);
    const Lines listing =
        hctest::listingOf(t, [&](hc::HcContext& c) { t.fw->row()->print(c, t.fw->state); });
    EXPECT_EQ(listing, k.want);
  }
}

// ---- the user LES model ---------------------------------------------------------------------

Lines gCodes;
double gAnswer = 3e-5;
std::vector<i32> gCells;

void userRoutine(hc::HcContext& c) {
  const hc::UskModelCall& b = c.usrc.call;
  if (b.code == 5) {
    gCells.push_back(b.cell);
    c.usrc.call.out2 = gAnswer;
    return;
  }
  gCodes.push_back(std::to_string(b.code));
}

// Two time steps of one sweep each: the codes in order, one code 5 per flow cell with the cell
// set, NuTur the second result in every cell; a routine answering 0 gives NuTur 0.
TEST(AcLesUser, CodesAndViscosity) {
  for (const double answer : {3e-5, 0.0}) {
    gCodes.clear();
    gCells.clear();
    gAnswer = answer;
    LesCase t(kid("TURBMODEL,0,10\n"), nullptr, userRoutine);
    const hctest::Ended e = hctest::run([&] {
      t.read();
      t.grid();
      t.fw->afterGrid(t.c);
      t.fw->afterInit(t.c);
      t.fw->listing(t.c);
      for (int step = 1; step <= 2; ++step) {
        t.fw->beforeTimeStep(t.c);
        t.c.loop.iSweep = 1;
        t.fw->beforeSweep(t.c);
      }
    });
    ASSERT_EQ(e.code, INT_MIN) << testing::PrintToString(e.console);
    const hc::UskListView cells = hc::uskCellList(t.c.ugrid, hc::kUskPhaseFlow);
    for (i32 i = 1; i <= cells.size(); ++i)
      EXPECT_FLOAT_EQ(t.c.marr.u.NuTur(cells.at(i), 1), static_cast<float>(answer));
    t.fw->finish(t.c);
    EXPECT_EQ(gCodes, (Lines{"1", "1", "3", "2", "6", "4", "6", "4", "2"}));
    std::vector<i32> want;
    for (int step = 1; step <= 2; ++step)
      for (i32 i = 1; i <= cells.size(); ++i) want.push_back(cells.at(i));
    EXPECT_EQ(gCells, want);
    EXPECT_EQ(t.c.usrc.call.cell, 0);
  }
}

// Without a routine the start-up stops (status 9) before the listing.
TEST(AcLesUser, NoRoutineStops) {
  LesCase t(kid("TURBMODEL,0,10\n"));
  const hctest::Ended e = hctest::run([&] {
    t.read();
    t.grid();
    t.fw->afterGrid(t.c);
    t.fw->afterInit(t.c);
  });
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_THAT(e.console, Contains(HasSubstr("LesUSER model:")));
  EXPECT_THAT(e.console, Contains(HasSubstr("C179")));
  EXPECT_THAT(e.console, Contains(HasSubstr("Turbulence::TKEfun !")));
}

}  // namespace
