// The periodic inlet generator on a plane channel that casebuild compiles: walls at x = 0 and
// H, 20 cells across, one cell deep along Y (its sides slip). The generator zone z < 0.5 is a
// bottom layer of 0.2 and a top layer of 0.3; five layers of 0.2 follow it (the flow runs: six
// layers of 0.2, the zone the first three, so that 3 processes cut the zone between its bottom
// and its top). The inlet lies in the plane z = SizePIG and the cycle section "CYCLE_BS_Z" joins
// the zone's top cells to its bottom ones.
// - The set-up in this process: the failures of the generator file, of the inlet's name and of
//   the conditions; the bound conditions, the links, the marks and weights of the periodic
//   faces, the listing block and the console lines.
// - The profiles and the pressure correction of the generator in this process.
// - Laminar flow at Re 100 driven by the mass-rate control through the cycle section: the zone
//   develops the plane Poiseuille profile, which reaches the inlet; serially and on 3 processes
//   by uskpig_solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskPIGInlet.h"
#include "core/equation/uskPress.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskPIG.h"
#include "core/grid/uskService.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/testing/catalogue.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// Rows of the reference table used here, as given (source line first):
// # Fully developed laminar flow (Shah & London 1978): Darcy friction factor times Re
// (hydraulic diameter), Nusselt numbers for constant wall temperature (T) and constant wall heat
// flux (H).
// geometry,fRe,Nu_T,Nu_H,umax_over_umean
// parallel_plates,96,7.541,8.235,1.5
constexpr double kPlatesUmaxOverUmean = 1.5;

// Re = U·2H/ν = 100 with U 1, H 0.5, ν 0.01; the rate ρ·U·H·0.1 through the section.
constexpr double kH = 0.5, kNu = 0.01, kRate = 0.05;
constexpr float kSizePIG = 0.5f;

struct Channel {
  std::string inlet = "BC_PIG";  // the Value of the inlet's UGZ, PF and TG conditions
  bool flow = false;             // the Re 100 run: UGZ and PF solved, TG absent, the rate driven
  int sweeps = 3;
  bool unsteady = false;  // one time step of 0.01 from UGZ = 1 (with flow)
};

std::string caseText(const Channel& s) {
  const std::string vars = s.flow ? "Used(UGX, UGY, UGZ, PF)\n"
                                  : "Used(UGX, UGY, UGZ, PF, TG)\n"
                                    "TypeDiff(\"TG\") = 3\n"
                                    "NamDiff(\"TG\") = \"Cond\"\n"
                                    "Init(\"TG\") = 1\n";
  std::string bc =
      "COEF(\"Inlet.UGX\") = BC_FIXVAL\n"
      "VAL(\"Inlet.UGX\") = 0\n"
      "COEF(\"Inlet.UGZ\") = BC_FIXVAL\n"
      "VAL(\"Inlet.UGZ\") = " +
      s.inlet +
      "\n"
      "COEF(\"Inlet.PF\") = BC_FIXMASS\n"
      "VAL(\"Inlet.PF\") = " +
      s.inlet +
      "\n"
      "COEF(\"Outlet.PF\") = BC_FIXPRESS\n"
      "VAL(\"Outlet.PF\") = 0\n";
  if (!s.flow) bc += "COEF(\"Inlet.TG\") = BC_FIXVAL\nVAL(\"Inlet.TG\") = " + s.inlet + "\n";
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Plane channel fed by the periodic inlet generator.\n"
         "[Macro Variables]\n"
         "macro(H)\n"
         "H = 0.5\n"
         "[Main]\n"
         "VariantTitle = \"PIG channel\"\n"
         "PrefixResFiles = pig\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 3\n"
         "IsSteady = " +
         std::string(s.unsteady ? "F" : "T") +
         "\n"
         "[Special Data]\n"
         "C(\"PIG.INLET\") = \"Inlet\"\n"
         "R(\"PIG.Size\") = " +
         std::string(s.flow ? "0.6" : "0.5") +
         "\n"
         "C(\"ModelMassRate\") = \"Default\"\n"
         "I(\"StepDPDZ\") = 1\n"
         "R(\"Relax.DPDZ\") = 1\n"
         "R(\"CorrEpsStopLES\") = 1.0E-4\n" +
         std::string(s.unsteady ? "I(\"MaxTimeStep\") = 1\n" : "") + "[PHI Variables]\n" + vars +
         "Solved(\"UGX\") = F\n"
         "Solved(\"UGY\") = F\n"
         "Init(\"UGZ\") = " +
         std::string(s.unsteady ? "1" : "0") +
         "\n"
         "Relax(\"UGZ\") = 0.8\n"
         "Relax(\"PF\") = 0.5\n"
         "MaxIter(\"UGZ\") = 2000\n"
         "MaxIter(\"PF\") = 200\n"
         "Eps(\"UGZ\") = 1.0E-8\n"
         "Eps(\"PF\") = 1.0E-8\n"
         "[Solver]\n"
         "MaxSweep = " +
         std::to_string(s.sweeps) +
         "\n"
         "Eps = 1.0E-9\n"
         "XpfZERO = 0.25\n"
         "YpfZERO = 0.05\n"
         "ZpfZERO = 0.1\n"
         "[XR Grid]\n"
         "Zone(1) = H, 20, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[ZZ Grid]\n" +
         std::string(s.flow ? "Zone(1) = 0.6, 3, 1, 1\nZone(2) = 0.6, 3, 1, 1\n"
                            : "Zone(1) = 0.2, 1, 1, 1\nZone(2) = 0.3, 1, 1, 1\n"
                              "Zone(3) = 1, 5, 1, 1\n") +
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Water.Dens\") = 1\n"
         "PROP(\"Water.Visc\") = 0.01\n"
         "PROP(\"Water.Cond\") = 1\n"
         "PROP(\"Water.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Water)\n"
         "Inlet = DPATCH(Inlet, 4, -3)\n"
         "Outlet = DPATCH(Outlet, 4, 3)\n"
         "Wall = PATCH(Wall, 3, H, 0, 0, 0, 0.1, 2)\n"
         "Low = PATCH(Low, 3, 0, 0, 0, 0, 0.1, 2)\n"
         "[Boundary Conditions]\n" +
         bc +
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n"
         "int(DEV_MODE)\n"
         "var(DEV_MASSRATEZ)\n"
         "real(DEV_DPDZ)\n"
         "DEV_DPDZ = 0.4\n"
         "DEV_MODE = " +
         std::string(s.flow ? "1" : "0") +
         "\n"
         "DEV_MASSRATEZ = " +
         std::to_string(kRate) + "\n" +
         (s.unsteady ? "[Time Grid]\nTZone(0, 0.01, 0.01, 1, 0)\n" : "") + kEmptyModelSections;
}

// The channel compiled in a sandbox (casebuild's -p:ranks split for a parallel run).
struct Compiled {
  Sandbox box;
  Compiled(const std::string& name, const Channel& s, int ranks = 0) : box(name) {
    box.file("pig.k", caseText(s));
    Lines args = {"pig.k", "-nologo", "-nogenf90"};
    if (ranks > 1) args.push_back("-p:" + std::to_string(ranks));
    EXPECT_EQ(box.run(kCasebuild, args).status, 2);
  }
  fs::path file(const std::string& name) const { return box.work() / name; }
};

// The start-up of the compiled channel in this process, its console caught; the install folder
// it reads its catalogue from is the test tree's unless given.
struct Started {
  hc::HcContext c;
  hctest::Ended e;
  explicit Started(const Compiled& k,
                   const std::string& install = std::string(KV_TESTSTAGE) + "/") {
    ::setenv("KVOR7QT", install.c_str(), 1);
    hctest::InFolder here(k.box.work());
    c.args = {"pig.kid"};
    e = hctest::run([&] { hc::acSolverInit(c); });
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  }
};

// The start-up's console after the banner.
Lines afterBanner(const Lines& console) {
  const Lines b = hctest::startBanner();
  if (console.size() < b.size() || !std::equal(b.begin(), b.end(), console.begin())) return console;
  return Lines(console.begin() + static_cast<std::ptrdiff_t>(b.size()), console.end());
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// ---- the set-up -----------------------------------------------------------------------------

// Each failure stops the start-up with "PIG model:", the message and its detail (test
// catalogue), after the generator's start line where the pairs were read.
TEST(UskPIGSetUp, FailuresStopTheStartUp) {
  struct Case {
    const char* what;
    std::string inlet;  // the inlet's Value
    void (*edit)(const Compiled&);
    Lines report;
  };
  const Case cases[] = {
      {"kind PIX",
       "BC_PIG",
       [](const Compiled& k) {
         std::string b = readAll(k.file("pig.kpig"));
         b.replace(3, 3, "PIX");
         writeAll(k.file("pig.kpig"), b);
       },
       {"C1", "PIG model:", "C4", ": pig.kpig"}},
      {"no .kpig",
       "BC_PIG",
       [](const Compiled& k) { fs::remove(k.file("pig.kpig")); },
       {"C1", "PIG model:", "C21", ": pig.kpig"}},
      {"inlet renamed in the .kid",
       "BC_PIG",
       [](const Compiled& k) {
         // NAME,1,"PIG.INLET" is followed by VALUE,1,"Inlet".
         std::string kid;
         bool named = false;
         for (std::string l : readlines(k.file("pig.kid"))) {
           if (named) l = "VALUE,1,\"Inlex\"";
           named = l.find("PIG.INLET") != std::string::npos;
           kid += l + "\n";
         }
         writeAll(k.file("pig.kid"), kid);
       },
       {"C1", "PIG model:", "C49", "Inlex or CYCLE_BS_Z"}},
      {"constants at the inlet",
       "1",
       [](const Compiled&) {},
       {"C138 C183", "C1", "PIG model:", "C184"}},
  };
  int n = 0;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Channel s;
    s.inlet = t.inlet;
    Compiled k("uskpig_fail" + std::to_string(++n), s);
    t.edit(k);
    Started run(k);
    EXPECT_EQ(run.e.code, 777);
    EXPECT_EQ(afterBanner(run.e.console), t.report);
  }
}

// The generator's console lines as the shipped catalogues word them: the start and the end word
// (Solver 138, 139) before its name (183), on process 0.
TEST(UskPIGSetUp, ConsoleLinesOfBothCatalogues) {
  struct Row {
    const char* lang;
    std::string name;  // Solver 183
    Lines want;
  };
  const Row rows[] = {
      {"ru",
       "генератор периодического входа",
       {"Начало: генератор периодического входа", "Окончание: генератор периодического входа"}},
      {"en",
       "periodic inlet generator",
       {"Start: periodic inlet generator", "End: periodic inlet generator"}},
  };
  Compiled k("uskpig_catalogues", Channel{});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lang);
    const hctest::ShippedCatalogue shipped(r.lang);
    Started run(k, shipped.root());
    ASSERT_EQ(run.e.code, INT_MIN);
    Lines named;
    for (const std::string& l : run.e.console)
      if (l.find(r.name) != std::string::npos) named.push_back(l);
    EXPECT_EQ(named, r.want);
  }
}

// The set-up of the channel: every cycle face and inlet face linked, the zone's periodic faces
// marked and weighted across the period, the conditions coded BC_PIG bound, the constant one
// not; the listing block and the console lines (test catalogue).
TEST(UskPIGSetUp, BindsLinksAndMarks) {
  Compiled k("uskpig_setup", Channel{});
  Started run(k);
  ASSERT_EQ(run.e.code, INT_MIN);
  hc::HcContext& c = run.c;
  const hc::UskPIGState& s = c.pig;
  ASSERT_TRUE(s.IsPIG);
  EXPECT_EQ(s.SizePIG, kSizePIG);
  EXPECT_EQ(s.NoPIGCells, 20);
  EXPECT_EQ(s.IzLastPIG, 2);
  EXPECT_EQ(hc::uskFaceKit(c).SizePIG, kSizePIG);
  const Lines console = afterBanner(run.e.console);
  EXPECT_EQ(std::count(console.begin(), console.end(), "C138 C183"), 1);
  EXPECT_EQ(std::count(console.begin(), console.end(), "C139 C183"), 1);

  // The links: cycle face i to the pair of its NEG cell, inlet face i to the pair of its cell.
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::TPatch& cycle = c.cas.Patches(s.PatchCYCLE);
  const hc::TPatch& in = c.cas.Patches(s.PatchIN);
  ASSERT_EQ(cycle.LinkPIG.size(), 20u);
  ASSERT_EQ(in.LinkPIG.size(), 20u);
  std::set<std::int32_t> pairs;
  for (std::size_t i = 0; i < 20; ++i) {
    const std::int32_t f = std::abs(cycle.fcLIst[i]), kc = cycle.LinkPIG[i];
    ASSERT_GE(kc, 1);
    EXPECT_EQ(s.pigCellID_CYCLE[static_cast<std::size_t>(kc - 1)], g.facexyz(f).NEG);
    pairs.insert(kc);
    const std::int32_t b = std::abs(in.fcLIst[i]), ki = in.LinkPIG[i];
    ASSERT_GE(ki, 1);
    EXPECT_EQ(s.pigCellID_IN[static_cast<std::size_t>(ki - 1)], g.facebs(b).Cell);
  }
  EXPECT_EQ(pairs.size(), 20u);

  // The periodic faces: the bottom layer's centres lie 0.1 above them, the top layer's 0.15
  // below the period's end: Weight 0.1 / 0.25.
  int marked = 0;
  for (std::int32_t f = 1; f <= g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = g.facexyz(f);
    if (r.ObjID != c.cas.Main.CycleBC_ID_Z) {
      EXPECT_EQ(r.CycFlags & hc::kUskCycPIG, 0) << f;
      continue;
    }
    ++marked;
    EXPECT_EQ(r.CycFlags & hc::kUskCycPIG, hc::kUskCycPIG) << f;
    EXPECT_NEAR(r.Weight, 0.4f, 1e-6f) << f;
    EXPECT_EQ(g.cells(g.negCell(f)).iz, 2) << f;
  }
  EXPECT_EQ(marked, 20);

  // UGZ, PF and TG coded BC_PIG are bound, PF as FixMass and the others as MassOnly; the
  // constant UGX is not.
  const auto entry = [&](std::int32_t iphi) -> const hc::TSourceEntry& {
    for (std::int32_t i = 1; i <= c.cas.Main.NoBound; ++i)
      if (c.cas.VBound(i).IPATCH == s.PatchIN && c.cas.VBound(i).IPHI == iphi)
        return c.cas.VBound(i);
    throw std::runtime_error("no condition");
  };
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  const std::tuple<std::int32_t, hc::PigVar, const char*, float> bound[] = {
      {x.IUGZ, hc::PigVar::UGZ, "Virt(pig_ugz)", -3e30f},
      {x.IPF, hc::PigVar::PF, "Virt(pig_pf)", -5e30f},
      {x.ITG, hc::PigVar::TG, "Virt(pig_tg)", -3e30f}};
  for (const auto& [iphi, var, text, coef] : bound) {
    SCOPED_TRACE(text);
    const hc::TSourceEntry& e = entry(iphi);
    EXPECT_EQ(hc::acVariantToStr(e.Value), text);
    EXPECT_NE(e.Value.fn, nullptr);
    EXPECT_EQ(e.Coef.kind, cf::VariantKind::Const);
    EXPECT_EQ(e.Coef.value, coef);
    EXPECT_TRUE(s.profile(var).allocated);
    EXPECT_EQ(s.profile(var).v.size(), 20u);
  }
  EXPECT_EQ(hc::acVariantToStr(entry(x.IUGX).Value), "0.00000");
  EXPECT_FALSE(s.profile(hc::PigVar::UGX).allocated);
  EXPECT_FALSE(s.profile(hc::PigVar::UGY).allocated);

  // The listing block.
  const Lines lst = readlines(k.file("pig.lst"));
  const auto head =
      std::find(lst.begin(), lst.end(), "  ----------------(PIG Model)----------------");
  ASSERT_NE(head, lst.end());
  ASSERT_GE(lst.end() - head, 4);
  const auto dots = [](const std::string& l) { return l + std::string(40 - l.size(), '.'); };
  EXPECT_EQ(*(head + 1), "  1." + dots("SizePIG") + "= 0.500000 ");
  EXPECT_EQ(*(head + 2), "  2." + dots("IzLastPIG") + "= 2");
  EXPECT_EQ(*(head + 3), "  3." + dots("ZL(IzLastPIG)") + "= 0.500000 ");
}

// The pair listing of the debug file: the pairs, then both patches' faces with their pairs.
TEST(UskPIGSetUp, PairListing) {
  Compiled k("uskpig_pairs", Channel{});
  Started run(k);
  ASSERT_EQ(run.e.code, INT_MIN);
  hc::HcContext& c = run.c;
  const std::string dbg = (k.box.work() / "pairs.deb").string();
  hc::acOpenUnitChecked(c, hc::kLuDebug, dbg);
  hc::uskPIGPrintPairs(c);
  hc::acCloseUnit(c.units, hc::kLuDebug);
  const Lines l = readlines(dbg);
  ASSERT_EQ(l.size(), 63u);
  const hc::UskPIGState& s = c.pig;
  EXPECT_EQ(l[0], " PIG pairs: i, pigCellID_CYCLE, pigCellID_IN");
  EXPECT_EQ(l[1], ft::fwrite("(6(1x,i9))", {1, s.pigCellID_CYCLE[0], s.pigCellID_IN[0]}));
  EXPECT_EQ(l[21], " CYCLE_BS_Z: i, face, POS, NEG, pair, pigCellID_CYCLE");
  const hc::TPatch& cycle = c.cas.Patches(s.PatchCYCLE);
  const hc::UskFaceXYZ& r = c.ugrid.grid.facexyz(std::abs(cycle.fcLIst[0]));
  const std::int32_t k1 = cycle.LinkPIG[0];
  EXPECT_EQ(l[22], ft::fwrite("(6(1x,i9))", {1, cycle.fcLIst[0], r.POS, r.NEG, k1,
                                             s.pigCellID_CYCLE[static_cast<std::size_t>(k1 - 1)]}));
  EXPECT_EQ(l[42], " Inlet: i, face, cell, pair, pigCellID_IN");
}

// ---- the profiles and the pressure correction -----------------------------------------------

// The profiles take the cycle-section cells' values per pair; pig_pf the face mass flux per
// area, and RhoG x pig_ugz on the first step of an unsteady run unless it continues a
// checkpoint. The inlet value routines read them by the place of the current inlet face.
TEST(UskPIGInlet, ProfilesFollowTheCycleSection) {
  Compiled k("uskpig_profiles", Channel{});
  Started run(k);
  ASSERT_EQ(run.e.code, INT_MIN);
  hc::HcContext& c = run.c;
  hc::UskPIGState& s = c.pig;
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P) {
    c.fields.usF8(P, x.IUGZ) = 1.0 + 0.01 * P;
    c.fields.usF8(P, x.ITG) = 300.0 - P;
    c.marr.u.RhoG(P, 1) = 2.0f + 0.5f * static_cast<float>(P % 3);
  }
  for (std::int32_t f = 1; f <= g.IFXYZ_P; ++f) c.uskWork.fcMflow(f, 1) = 0.001 * f;
  hc::uskPIGUpdateInlet(c);
  const hc::TPatch& cycle = c.cas.Patches(s.PatchCYCLE);
  const auto check = [&](bool first) {
    for (std::size_t i = 0; i < cycle.LinkPIG.size(); ++i) {
      const std::size_t kk = static_cast<std::size_t>(cycle.LinkPIG[i] - 1);
      const std::int32_t f = std::abs(cycle.fcLIst[i]), N = g.negCell(f);
      EXPECT_EQ(s.profile(hc::PigVar::UGZ).v[kk], c.fields.usF8(N, x.IUGZ));
      EXPECT_EQ(s.profile(hc::PigVar::TG).v[kk], c.fields.usF8(N, x.ITG));
      const double pf = first ? double{c.marr.u.RhoG(N, 1)} * c.fields.usF8(N, x.IUGZ)
                              : c.uskWork.fcMflow(f, 1) / g.facexyz(f).Area;
      EXPECT_EQ(s.profile(hc::PigVar::PF).v[kk], pf) << first;
    }
  };
  check(false);
  c.loop.iTime = 1;
  hc::uskPIGUpdateInlet(c);
  check(true);
  c.cas.Start = hc::StartKind::FromRestart;
  hc::uskPIGUpdateInlet(c);
  check(false);

  // The value routine of UGZ at inlet face i gives the profile of its pair.
  const hc::TPatch& in = c.cas.Patches(s.PatchIN);
  for (std::size_t i = 0; i < in.LinkPIG.size(); ++i) {
    float v = 0;
    hc::uskPIGValueUGZ(hc::VariantAt{{}, 0, &c, nullptr, s.PatchIN, static_cast<hc::i32>(i + 1)},
                       v);
    EXPECT_EQ(v, static_cast<float>(
                     s.profile(hc::PigVar::UGZ).v[static_cast<std::size_t>(in.LinkPIG[i] - 1)]));
  }
  float v = 7;
  hc::uskPIGValueUGZ(hc::VariantAt{{}, 0, &c, nullptr, s.PatchIN, 0}, v);
  EXPECT_EQ(v, 0.0f);
  hc::uskPIGValueUGZ(hc::VariantAt{{}, 0, &c, nullptr, 0, 1}, v);
  EXPECT_EQ(v, 0.0f);
}

// The state of the pressure correction of PF: the phase list, the current variable and its
// relaxation, the corrections c_k = 0.001 k of the cells and the reference cell's.
struct Correction {
  Compiled k;
  Started run;
  hc::HcContext& c;
  std::int32_t ref = 0;
  std::vector<double> before;
  explicit Correction(const std::string& name) : k(name, Channel{}), run(k), c(run.c) {
    const hc::AcPhiIndex& x = c.cas.PhiIdx;
    c.solve.iCurPHI = x.IPF;
    c.solve.CurPHI = &c.cas.PhiINFO(x.IPF);
    c.cas.PhiINFO(x.IPF).Relax = 0.5f;
    hc::uskSetPhaseCellList(c.ugrid, c.solve.CurPHI->Phase);
    const hc::UskGrid& g = c.ugrid.grid;
    for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P) {
      c.uskWork.clFCOR(P, 1) = 0.001 * P;
      c.fields.usF8(P, x.IPF) = 10.0 + P;
      before.push_back(10.0 + P);
    }
    ref = hc::uskPressRefCell(c);
    c.loop.iSweep = 3;
    c.res.CurMaxCor = 0;
    c.res.CurMinPHI = 1e40;
    c.res.CurMaxPHI = -1e40;
  }
  double pf(std::int32_t P) const { return c.fields.usF8(P, c.cas.PhiIdx.IPF); }
};

// Mode 1: (c - r)·Relax below SizePIG, c·Relax above; the largest correction and the extremes.
// Mode 2: the same without relaxation. Mode 3 pins the reference cell's diagonal.
TEST(UskPIGInlet, PressureCorrectionShiftsOnlyTheZone) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Correction t("uskpig_corr" + std::to_string(mode));
    ASSERT_EQ(t.run.e.code, INT_MIN);
    ASSERT_NE(t.ref, 0);
    const hc::UskGrid& g = t.c.ugrid.grid;
    EXPECT_LT(g.cells(t.ref).Centre[2], kSizePIG);
    hc::uskCheckRPNaN(t.c, mode);
    const double relax = mode == 1 ? 0.5 : 1.0, r = 0.001 * t.ref;
    double lo = 1e40, hi = -1e40;
    int zone = 0;
    for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P) {
      const double cor = 0.001 * P;
      const bool below = g.cells(P).Centre[2] < kSizePIG;
      zone += below ? 1 : 0;
      const double want =
          t.before[static_cast<std::size_t>(P - 1)] + (below ? cor - r : cor) * relax;
      EXPECT_EQ(t.pf(P), want) << P;
      lo = std::min(lo, want);
      hi = std::max(hi, want);
    }
    EXPECT_EQ(zone, 40);
    if (mode == 1) {
      EXPECT_EQ(t.c.res.CurMaxCor, 0.001 * g.IpCVL);
      EXPECT_EQ(t.c.res.CurMinPHI, lo);
      EXPECT_EQ(t.c.res.CurMaxPHI, hi);
    } else {
      EXPECT_EQ(t.c.res.CurMaxCor, 0.0);
      EXPECT_EQ(t.c.res.CurMinPHI, 1e40);
    }
  }
  Correction t("uskpig_pin");
  const hc::UskSystem sys = hc::uskSystemOf(t.c.uskWork, t.c.ugrid.grid.IpCVF, t.c.res);
  const hc::UskGrid& g = t.c.ugrid.grid;
  for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P) sys.Ap(P) = 2.0;
  hc::uskCheckRPNaN(t.c, 3);
  for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P)
    EXPECT_EQ(sys.Ap(P), P == t.ref ? 1e20 : 2.0) << P;
  // Without the generator nothing changes.
  t.c.pig.IsPIG = false;
  sys.Ap(t.ref) = 2.0;
  hc::uskCheckRPNaN(t.c, 3);
  hc::uskCheckRPNaN(t.c, 1);
  EXPECT_EQ(sys.Ap(t.ref), 2.0);
  EXPECT_EQ(t.pf(1), t.before[0]);
}

// A correction that is not a number writes the right-hand side's min/max block to the debug
// file and stops: SIMPLE naming the variable and the sweep, PISO the sweep and the cell.
TEST(UskPIGInlet, NaNCorrectionStops) {
  struct Case {
    int mode;
    const char* label;
    Lines report;
  };
  const Case cases[] = {
      {1, "SIMPLE::RP", {"C1", " Correction NAN detected!", " PHI=PF", "iSWEEP= 3"}},
      {2, "PISO::RP", {"C1", " PISO P-Correction NAN detected!", "iSWEEP= 3", "iCELL= 7"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Correction t(std::string("uskpig_nan") + std::to_string(k.mode));
    hc::HcContext& c = t.c;
    const std::string dbg = (t.k.box.work() / "nan.deb").string();
    hc::acOpenUnitChecked(c, hc::kLuDebug, dbg);
    c.uskWork.clFCOR(7, 1) = std::nan("");
    const hc::UskGrid& g = c.ugrid.grid;
    const hc::UskSystem sys = hc::uskSystemOf(c.uskWork, g.IpCVF, c.res);
    for (std::int32_t P = g.IpCVF; P <= g.IpCVL; ++P) sys.Rp(P) = P == 5 ? -2.5 : 0.1 * P;
    const hctest::Ended e = hctest::run([&] { hc::uskCheckRPNaN(c, k.mode); });
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, k.report);
    const Lines l = readlines(dbg);
    const Lines want = {
        "",
        "=========== Min/Max " + std::string(k.label) + " for myID=    0 ====================",
        "iCELL(MAX)...........................=            140",
        "iCELL(MIN)...........................=              5",
        "A(MIN)...............................=  -2.5000    ",
        "A(MAX)...............................=   14.000    "};
    ASSERT_GE(l.size(), want.size());
    EXPECT_EQ(Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
  }
}

// ---- the loops ---------------------------------------------------------------------------------

struct NoSaves final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

// The unsteady loop takes the profiles once per time step, before its sweeps: after one step of
// five sweeps from UGZ = 1 they still hold 1, and pig_pf its first step's RhoG x pig_ugz, while
// the zone's velocities have moved.
TEST(UskPIGRun, UnsteadyStepTakesTheProfilesOnce) {
  Channel s;
  s.flow = true;
  s.unsteady = true;
  s.sweeps = 5;
  Compiled k("uskpig_unsteady", s);
  Started run(k);
  ASSERT_EQ(run.e.code, INT_MIN);
  hc::HcContext& c = run.c;
  NoSaves steps;
  {
    hctest::InFolder here(k.box.work());
    hc::acRunTakeSettings(c);
    c.loop.steps = &steps;
    const hctest::Ended e = hctest::run([&] { hc::acRunCase(c); });
    ASSERT_EQ(e.code, INT_MIN);
  }
  EXPECT_EQ(c.loop.iTime, 1);
  EXPECT_EQ(c.loop.iSweep, 5);
  const hc::UskPIGState& p = c.pig;
  for (const double v : p.profile(hc::PigVar::UGZ).v) EXPECT_EQ(v, 1.0);
  for (const double v : p.profile(hc::PigVar::PF).v) EXPECT_EQ(v, 1.0);
  double moved = 0;
  for (const std::int32_t cell : p.pigCellID_CYCLE)
    moved = std::max(moved, std::abs(c.fields.usF8(cell, c.cas.PhiIdx.IUGZ) - 1.0));
  EXPECT_GT(moved, 1e-3);
}

// ---- laminar flow -----------------------------------------------------------------------------

struct Result {
  std::map<std::string, std::vector<double>> profiles;
  std::map<std::int32_t, std::int32_t> cyclePair;  // NEG cell of a linked cycle face -> pair
  std::vector<std::int32_t> halo;                  // pairs of the faces with a halo NEG cell
  std::map<std::int32_t, double> ugz;              // own cells of every process
  std::map<std::tuple<float, float, float>, double> byCentre;
  std::vector<double> field;  // pig_ugz of UGZ given by the cell centres
};

Result solve(const std::string& name, int ranks) {
  Channel s;
  s.flow = true;
  s.sweeps = 800;
  Compiled k(name, s, ranks);
  const Lines args = ranks > 1 ? Lines{"pig.kid", "-p:"} : Lines{"pig.kid"};
  EXPECT_EQ(k.box.run(KV_USKPIG_SOLVE, args, ranks > 1 ? ranks : 0).status, 0);
  Result r;
  for (int rank = 0; rank < std::max(ranks, 1); ++rank)
    for (const std::string& l : readlines(k.file("pig." + std::to_string(rank)))) {
      std::istringstream in(l);
      std::string what;
      in >> what;
      if (what == "profile") {
        std::string p;
        std::size_t i = 0;
        double v = 0;
        in >> p >> i >> v;
        if (rank != 0) continue;
        std::vector<double>& to = r.profiles[p];
        to.resize(std::max(to.size(), i));
        to[i - 1] = v;
      } else if (what == "field") {
        std::size_t i = 0;
        double v = 0;
        in >> i >> v;
        if (rank != 0) continue;
        r.field.resize(std::max(r.field.size(), i));
        r.field[i - 1] = v;
      } else if (what == "cycle") {
        std::int32_t neg = 0, pair = 0;
        in >> neg >> pair;
        if (neg > 0) {
          EXPECT_TRUE(r.cyclePair.emplace(neg, pair).second) << neg;
        } else {
          r.halo.push_back(pair);
        }
      } else if (what == "cell") {
        std::int32_t id = 0;
        float x = 0, y = 0, z = 0;
        double u = 0;
        in >> id >> x >> y >> z >> u;
        r.ugz[id] = u;
        r.byCentre[{x, y, z}] = u;
      }
    }
  return r;
}

// The zone develops the plane Poiseuille profile: the inlet profile's u_max/u_mean is 1.5 (the
// cell-centre values of 20 cells across give 1.4944); the profiles hold the cycle-section
// cells' values bit for bit, every cycle face is linked on the owner of its cell (a face whose
// cell is a halo cell is not), and 3 processes give the serial velocities to 1e-5 and, of a
// field given by the centres, the serial profile bit for bit.
TEST(UskPIGRun, LaminarChannelDevelopsTheInletProfile) {
  const Result one = solve("uskpig_flow1", 1), three = solve("uskpig_flow3", 3);
  for (const Result* r : {&one, &three}) {
    SCOPED_TRACE(r == &one ? "1 process" : "3 processes");
    ASSERT_EQ(r->profiles.count("pig_ugz"), 1u);
    ASSERT_EQ(r->profiles.count("pig_pf"), 1u);
    const std::vector<double>& u = r->profiles.at("pig_ugz");
    ASSERT_EQ(u.size(), 20u);
    double sum = 0, max = 0;
    for (const double v : u) {
      sum += v;
      max = std::max(max, v);
    }
    const double mean = sum / 20;
    EXPECT_NEAR(mean * kH * 0.1, kRate, 1e-4 * kRate);
    EXPECT_NEAR(max / mean, kPlatesUmaxOverUmean, 0.02 * kPlatesUmaxOverUmean);
    // Each pair once, linked on its owner; the profile is its cell's value bit for bit.
    ASSERT_EQ(r->cyclePair.size(), 20u);
    std::set<std::int32_t> pairs;
    for (const auto& [cell, pair] : r->cyclePair) {
      ASSERT_GE(pair, 1);
      pairs.insert(pair);
      ASSERT_EQ(r->ugz.count(cell), 1u) << cell;
      EXPECT_EQ(u[static_cast<std::size_t>(pair - 1)], r->ugz.at(cell)) << cell;
      // The steady profile of pig_pf: the face mass flux per area, about ρ·u of the cell.
      EXPECT_NEAR(r->profiles.at("pig_pf")[static_cast<std::size_t>(pair - 1)], r->ugz.at(cell),
                  1e-3 * r->ugz.at(cell));
    }
    EXPECT_EQ(pairs.size(), 20u);
    for (const std::int32_t p : r->halo) EXPECT_EQ(p, 0);
    (void)kNu;
  }
  EXPECT_FALSE(three.halo.empty());
  ASSERT_EQ(one.field.size(), 20u);
  EXPECT_EQ(one.field, three.field);
  ASSERT_EQ(one.byCentre.size(), three.byCentre.size());
  for (const auto& [at, v] : one.byCentre) {
    ASSERT_EQ(three.byCentre.count(at), 1u);
    EXPECT_NEAR(three.byCentre.at(at), v, 1e-5);
  }
}

}  // namespace
