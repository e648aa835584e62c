// The particle model's set-up in-process on the octree test box (test catalogue: text N reads
// "C<N>"): the run modes and settings, the set-up errors, the size groups and injection faces,
// the particle file, the store (face lists, track lists, patches, user variables), the trace
// file and both listing blocks.
#include "omodels/omDPM.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acIO.h"
#include "core/equation/acFields.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"
#include "omodels/tests/dpmlisting.h"
#include "omodels/tests/spedata.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
using namespace omtest;

// The box of 4 × 4 × 4 coarse cells of the unit cube, its low octant refined (8 × 8 × 8 finest
// columns), with boundary patches by side: "Inlet" the low X side (28 faces: 12 of coarse cells,
// 16 of refined ones), the wall "Wall" the low Y side, "Outlet" the high X side, and a surface
// patch "Mid" between them; the special data of a steady size-group inlet.
struct Dpm {
  // Declared first and so destroyed last: the context and the state, which keep files under this
  // folder, are gone before the folder object is.
  kvtest::TempDir dir;
  HcContext c;
  OmDPMState s;
  // The order inside matters. The box is built before side() is called, because side() scans its
  // boundary faces. The calls then fix the patch numbers: Inlet 1, Wall 2, Mid 3, Outlet 4. The
  // items set here make a complete, accepted input, so a test changes just the item it is about.
  explicit Dpm(bool steady = true, MgUnstructSpec sp = MgUnstructSpec{}) {
    hctest::setup(c);
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.cas.Main.isSteady = steady;
    c.main.CaseBase = dir.root() + "case";
    mgUnstructBox(c, sp);
    c.cas.Patches.allocated = true;
    side("Inlet", 0, 0.0f, false);
    side("Wall", 1, 0.0f, true);
    surface("Mid");
    side("Outlet", 0, 1.0f, false);
    logical("IsUseLDPM", true);
    text("TypeInlet", "VolFrac");
    text("PatchInlet", "Inlet");
    real("VolFracIN", 0.01f);
    real("DPartMEAN", 1e-4f);
    real("DensPartIN", 1000);
    // An unsteady run needs more than two groups in absolute value, so the fixture gives 3, the
    // smallest count accepted. With the times 0.5 and 2.5 the groups start (2.5 − 0.5)/(3 − 1) = 1
    // apart.
    if (!steady) {
      integer("NoPartInGroup", 3);
      c.tgrid.RunBegTime = 0.5;
      c.tgrid.RunEndTime = 2.5;
    }
  }
  // Also runs after a test that has already called omDPMFree, so freeing twice has to be harmless.
  // The destructor body runs before the members are destroyed, so an open trace file is closed
  // while its folder object still exists.
  ~Dpm() { omDPMFree(s); }
  const UskGrid& g() const { return c.ugrid.grid; }
  // The boundary faces on the plane of axis a at x, in face order.
  void side(const std::string& name, std::size_t a, float x, bool wall) {
    TPatch p;
    p.Name = ft::fixlen(name, 16);
    p.Type = cf::kObjBS;
    p.active = 1;
    p.IsWall = wall;
    // Taken before the patch is added, so the number follows the position: Inlet gets 10, Wall 11
    // and, with Mid in between, Outlet 13. BoundaryPatchesCountersAndUserVariables checks the 11.
    p.ObjID = static_cast<std::int32_t>(c.cas.Patches.size() + 10);
    for (std::int32_t b = 1; b <= g().IFBS_L; ++b) {
      const UskFaceBS& r = g().facebs(b);
      // A face belongs to the side when its normal lies along axis a, in either direction, and its
      // centre is on the plane. The normal test is needed as well, since the position along one
      // axis says nothing about the way a face looks.
      if (std::abs(r.Normal[a]) < 0.5f || std::abs(r.Centre[a] - x) > 1e-6f) continue;
      // Faces and cells go in as pairs: entry i of clLIst is the cell behind entry i of fcLIst,
      // and both counts are taken from the one list below.
      p.fcLIst.push_back(b);
      p.clLIst.push_back(r.Cell);
    }
    p.NoFaces = p.NoCells = static_cast<std::int32_t>(p.fcLIst.size());
    c.cas.Patches.e.push_back(p);
  }
  // A patch with no faces and not of the boundary kind. It serves two checks: it is refused as an
  // inlet (E4), and the set-up leaves it out of BoundPatches, so patch numbers and rows there
  // differ after it.
  void surface(const std::string& name) {
    TPatch p;
    p.Name = ft::fixlen(name, 16);
    p.Type = cf::kObjSurface;
    p.active = 1;
    c.cas.Patches.e.push_back(p);
  }
  // Access by parentheses counts from 1, so this is the first patch the constructor added.
  // BoundPatches of the state is a plain vector and counts from 0.
  const TPatch& inlet() const { return c.cas.Patches(1); }
  // The four setters differ in the table they write to, one per value type. They have to be called
  // before init(), which is where the model reads the items.
  void text(const std::string& n, const std::string& v) { setItem(c.cas.SpeDat.c, n, v); }
  void real(const std::string& n, float v) { setItem(c.cas.SpeDat.r, n, v); }
  void integer(const std::string& n, std::int32_t v) { setItem(c.cas.SpeDat.i, n, v); }
  void logical(const std::string& n, bool v) { setItem(c.cas.SpeDat.l, n, v); }
  // The item is renamed rather than erased, so the other names keep their positions in the table.
  // All four tables are searched because the caller gives only the name and not its type.
  void drop(const std::string& n) {
    for (auto* names : {&c.cas.SpeDat.c.names, &c.cas.SpeDat.r.names, &c.cas.SpeDat.i.names,
                        &c.cas.SpeDat.l.names})
      for (std::string& x : *names)
        if (x == n) x = "(dropped)";
  }
  // A particle file of the lines after its title; the file inlet with n particles.
  void file(const std::string& body, std::int32_t n) {
    text("TypeInlet", "UserSetVolFrac");
    // The title takes the first line of the file, so the body starts on the second. The count n is
    // given apart from the body and may differ from it: a larger n makes the file too short, a
    // smaller one leaves the last records unused.
    text("PartFile", dir.write("parts.txt", "Particles of the test\n" + body));
    integer("NoParticles", n);
  }
  // Kind 1 is the set-up at the start of the run, kind 2 the later one of the deferred mode. The
  // tests read the end code as follows: INT_MIN when the set-up came back normally, 777 when the
  // model stopped the run with a message.
  hctest::Ended init(std::int32_t kind = 1) {
    return hctest::run([&] { omDPMInit(c, s, kind); });
  }
  // What the listing routine writes into a listing of its own.
  Lines listing(const std::function<void()>& f) {
    const std::string name = dir.root() + "case.lst";
    // The same file name serves every call. Tests that take two listings from one fixture and then
    // look at fixed line positions rely on each call starting with an empty file.
    acOpenUnitChecked(c, kLuListing, name);
    f();
    // Closed before reading, so that all the lines written by f are in the file.
    acCloseAllUnits(c.units);
    return hctest::readlines(name);
  }
};

// Looks at members filled at different stages of the set-up, so it serves both for a set-up that
// was refused or put off and for the state after omDPMFree.
bool allocatedNothing(const OmDPMState& s) {
  return s.store.dpart.empty() && s.store.namepart.empty() && s.store.TransState.empty() &&
         s.store.savX.empty() && s.cellfacesid.empty() && s.BoundPatches.empty();
}

// ---- run modes and settings ------------------------------------------------------------------

TEST(OmDPMInit, RunModes) {
  {
    Dpm t;
    EXPECT_EQ(t.init().code, INT_MIN);
    EXPECT_EQ(t.s.dpmRunMode, kDpmSteady);
    EXPECT_TRUE(t.s.IsUseLDPM);
    EXPECT_EQ(t.s.dpmInjFaces, 28);
    // The steady fixture gives no NoPartInGroup, which leaves one group: 1 × 28 faces. The
    // time-step states below stay empty because only the injected mode uses them.
    EXPECT_EQ(t.s.NoParticles, 28);
    EXPECT_TRUE(t.s.store.TransState.empty());
    EXPECT_EQ(t.s.TimeInjectBeg, 0);
    EXPECT_EQ(t.s.dpmDTInject, 0);
    // A second call of kind 2 in another mode does nothing.
    t.s.NoParticles = -7;
    EXPECT_EQ(t.init(2).code, INT_MIN);
    // The −7 is a marker: a set-up that ran again would have replaced it with 28.
    EXPECT_EQ(t.s.NoParticles, -7);
  }
  {
    Dpm t(false);
    EXPECT_EQ(t.init().code, INT_MIN);
    EXPECT_EQ(t.s.dpmRunMode, kDpmInjected);
    // Three groups on 28 faces make 84 particles, and each has its own time-step record, waiting
    // for injection until its group's time comes.
    EXPECT_EQ(t.s.NoParticles, 3 * 28);
    ASSERT_EQ(t.s.store.TransState.size(), 84u);
    for (const DpmTransState& r : t.s.store.TransState) EXPECT_EQ(r.state, kDpmWaitInject);
    // The time grid's start and end, the last group injected at the end.
    EXPECT_EQ(t.s.TimeInjectBeg, 0.5f);
    EXPECT_EQ(t.s.TimeInjectEnd, 2.5f);
    // Three groups have two intervals between them: (2.5 − 0.5)/2 = 1.
    EXPECT_EQ(t.s.dpmDTInject, 1.0f);
    // The record is exactly 19 words of four bytes without padding; a field added or widened stops
    // the compilation here.
    static_assert(sizeof(DpmTransState) == 19 * 4);
  }
  {
    Dpm t(false);
    // A negative count still gives its absolute value of groups. The times given as items take
    // precedence over those of the time grid, so the interval is (3 − 1)/(5 − 1) = 0.5.
    t.integer("NoPartInGroup", -5);
    t.real("TimeInjectBeg", 1);
    t.real("TimeInjectEnd", 3);
    t.init();
    EXPECT_EQ(t.s.dpmDTInject, 0.5f);
  }
  {
    Dpm t(false);
    // A time step given here puts the set-up off: the first init() succeeds but leaves the model
    // off and the store empty, and init(2) does the work.
    t.integer("ILTimeMakeLDPM", 2);
    // The file inlet is allowed when the set-up is deferred.
    t.file("0 0.6 0.6 1 0 0 1e-4 1000 1e-6\n", 1);
    EXPECT_EQ(t.init().code, INT_MIN);
    EXPECT_EQ(t.s.dpmRunMode, kDpmDeferred);
    EXPECT_FALSE(t.s.IsUseLDPM);
    EXPECT_TRUE(allocatedNothing(t.s));
    EXPECT_TRUE(t.listing([&] { omDPMPrint(t.c, t.s, 1); }).empty());
    EXPECT_EQ(t.init(2).code, INT_MIN);
    EXPECT_TRUE(t.s.IsUseLDPM);
    EXPECT_EQ(t.s.NoParticles, 1);
    EXPECT_TRUE(t.s.store.TransState.empty());
    // Kind 1 prints nothing in the deferred mode even now that the model is on. The settings block
    // comes out with kind 2 alone, so it isn't listed at the ordinary start.
    EXPECT_TRUE(t.listing([&] { omDPMPrint(t.c, t.s, 1); }).empty());
    const Lines lst = t.listing([&] { omDPMPrint(t.c, t.s, 2); });
    ASSERT_GE(lst.size(), 2u);
    EXPECT_EQ(lst[1], "  ----(LDPM: Дискретная Двухфазная Модель)----");
  }
}

// These inputs turn the model off as a normal outcome: no stop, no console text, no listing and
// nothing allocated. Compare the Errors test, where the model is also left off but the run is
// stopped with a message.
TEST(OmDPMInit, OffWithoutAMessage) {
  struct Row {
    const char* what;
    std::function<void(Dpm&)> set;
  };
  const Row rows[] = {
      {"IsUseLDPM absent", [](Dpm& t) { t.drop("IsUseLDPM"); }},
      {"IsUseLDPM false", [](Dpm& t) { t.logical("IsUseLDPM", false); }},
      {"file inlet, NoParticles 0", [](Dpm& t) { t.file("", 0); }},
      {"file inlet, NoParticles absent",
       [](Dpm& t) {
         t.file("", 0);
         t.drop("NoParticles");
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Dpm t;
    r.set(t);
    const hctest::Ended e = t.init();
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_TRUE(e.console.empty());
    EXPECT_FALSE(t.s.IsUseLDPM);
    EXPECT_TRUE(allocatedNothing(t.s));
    EXPECT_TRUE(t.listing([&] { omDPMPrint(t.c, t.s, 1); }).empty());
    EXPECT_TRUE(t.listing([&] { dpmPrintStatistics(t.c, t.s); }).empty());
    // The tracking hooks of a model that is off do nothing.
    EXPECT_EQ(hctest::run([&] {
                // The same hooks stop the run when they are called on a model that is on and in
                // their own mode (see OmDPMHooks), so a normal return here shows that they look at
                // IsUseLDPM first.
                omDPMTrackAll(t.c, t.s);
                omDPMTrack(t.c, t.s);
                omDPMEnd(t.c, t.s);
              }).code,
              INT_MIN);
  }
}

TEST(OmDPMInit, SwitchesThatDependOnTheRun) {
  // "volfrac " selects the size-group inlet as "VolFrac" does.
  {
    Dpm t;
    // Both the case of the letters and the trailing blank have to be ignored for this text to
    // match.
    t.text("TypeInlet", "volfrac ");
    t.init();
    EXPECT_EQ(t.s.dpmInletKind, kDpmInletGroups);
  }
  // Heat and mass transfer in an unsteady run: off, nothing asked for.
  {
    Dpm t(false);
    // None of the six parameters of heat and mass transfer is set here. In a steady run the first
    // one missing would stop the set-up, so the switch must be cleared before they are looked for.
    t.logical("IsUseTMO", true);
    EXPECT_EQ(t.init().code, INT_MIN);
    EXPECT_FALSE(t.s.IsUseTMO);
  }
  // The turbulent dispersion needs KTUR and EPSTUR or OMTUR.
  struct Turb {
    std::int32_t k, eps, om;
    bool on;
  };
  // An index of 0 means that the variable isn't solved. The first row has both second variables
  // but no KTUR, the second KTUR alone, and neither is enough. The run is steady because an
  // unsteady one with IsPartTURB is refused (E22).
  for (const Turb r :
       {Turb{0, 5, 6, false}, Turb{4, 0, 0, false}, Turb{4, 5, 0, true}, Turb{4, 0, 6, true}}) {
    Dpm t;
    t.logical("IsPartTURB", true);
    t.c.cas.PhiIdx.IKTUR = r.k;
    t.c.cas.PhiIdx.IEPSTUR = r.eps;
    t.c.cas.PhiIdx.IOMTUR = r.om;
    t.init();
    EXPECT_EQ(t.s.IsPartTURB, r.on) << r.k << r.eps << r.om;
  }
  struct Eim {
    const char* text;  // nullptr: absent
    std::int32_t kind;
  };
  // An absent item and an unknown text end differently: absent gives kind 3, the same as
  // VarAllEIM, while a text that matches no name gives kind 1, the same as ConstEIM.
  for (const Eim r : {Eim{"VarFluctEIM", 2}, Eim{"varalleim ", 3}, Eim{nullptr, 3},
                      Eim{"ConstEIM", 1}, Eim{"Other", 1}}) {
    Dpm t;
    if (r.text) t.text("dpmModelEIM", r.text);
    t.init();
    EXPECT_EQ(t.s.dpmEIMKind, r.kind) << (r.text ? r.text : "(absent)");
  }
  // The tracking settings by default and as given.
  Dpm t;
  t.real("We_SPLASH", 3);
  t.integer("dpmMaxTrackStep", 40);
  t.logical("IsUseGravForce", false);
  t.init();
  EXPECT_EQ(t.s.SigmaG, 1e10f);
  EXPECT_EQ(t.s.We_ReBound_MIN, -1);
  EXPECT_EQ(t.s.We_SPLASH, 3);
  EXPECT_EQ(t.s.dpmMaxTrackStep, 40);
  EXPECT_FALSE(t.s.IsUseGravForce);
  EXPECT_EQ(t.s.dpmMaxTime, 100000);
  EXPECT_EQ(t.s.eddy.LENE_CUR, 1e10f);
  // Without a debug file the turbulence trace is off.
  Dpm d;
  // Of the three trace settings, the set-up clears the switch and iTURB_Part but keeps iSTAG_Part
  // as given.
  d.logical("isPART_DBG", true);
  d.integer("iTURB_Part", 2);
  d.integer("iSTAG_Part", 3);
  d.init();
  EXPECT_FALSE(d.s.isPART_DBG);
  EXPECT_EQ(d.s.iTURB_Part, 0);
  EXPECT_EQ(d.s.iSTAG_Part, 3);
}

// Every set-up draws the same sequence: the generators start again from their seeds.
TEST(OmDPMInit, RestartsTheGenerators) {
  Dpm t;
  // One draw from each generator moves it off its start, so a set-up that did not restart them
  // would give other numbers below.
  ft::randomuniform(t.s.random);
  ft::randomgauss(t.s.random);
  t.init();
  // The uniform number is drawn before the normal one, and the comparison below draws in the same
  // order. Both generators live in one RandomState, so the order is kept the same on both sides.
  const double u = ft::randomuniform(t.s.random), n = ft::randomgauss(t.s.random);
  ft::RandomState fresh;
  // The second argument true restarts the generator; the calls without it below go on from there.
  ft::randomuniform(fresh, true);
  ft::randomgauss(fresh, true);
  EXPECT_EQ(u, ft::randomuniform(fresh));
  EXPECT_EQ(n, ft::randomgauss(fresh));
}

// ---- errors --------------------------------------------------------------------------------

TEST(OmDPMInit, Errors) {
  const std::string title = "Двухфазная LDPM модель:", tmo = "Двухфазная LDPM модель (TMO):";
  // Sets the parameters in the order in which the set-up checks them and stops before the missing
  // one, so that this is the first the set-up fails to find. For "dpmHLG", TPartIN and dpmCpD are
  // set and the last three are absent too, yet the message names dpmHLG. The list has to follow
  // the order of the checks.
  const auto tmoCase = [](Dpm& t, const char* missing) {
    t.logical("IsUseTMO", true);
    for (const char* k : {"TPartIN", "dpmCpD", "dpmHLG", "dpmPranG", "dpmCpG", "dpmScG"}) {
      if (std::string(k) == missing) break;
      t.real(k, 1);
    }
  };
  // With all six parameters present the set-up goes on to the fields, first the temperature (E18)
  // and then the vapour (E19).
  const auto allTmo = [](Dpm& t) {
    t.logical("IsUseTMO", true);
    for (const char* k : {"TPartIN", "dpmCpD", "dpmHLG", "dpmPranG", "dpmCpG", "dpmScG"})
      t.real(k, 1);
  };
  // One row per refusal. `set` spoils an otherwise accepted input, and `console` is the whole
  // output, line by line: the catalogue text, the model's title, then the reason and, for some
  // errors, the name concerned.
  struct Row {
    const char* what;
    bool steady;
    std::function<void(Dpm&)> set;
    Lines console;
  };
  const Row rows[] = {
      {"E1 absent",
       true,
       [](Dpm& t) { t.drop("TypeInlet"); },
       {"C1", title, "не указан правильный параметр TypeInlet"}},
      {"E1 other",
       true,
       [](Dpm& t) { t.text("TypeInlet", "VolFrac2"); },
       {"C1", title, "не указан правильный параметр TypeInlet"}},
      {"E2",
       false,
       [](Dpm& t) { t.text("TypeInlet", "UserSetVolFrac"); },
       {"C1", title, "Нестационарная задача", "необходимо использовать TypeInLet = VolFrac !"}},
      {"E3",
       true,
       [](Dpm& t) { t.text("PatchInlet", "Nope"); },
       {"C1", title, "не задан входной патч PatchInlet", "Nope"}},
      {"E4",
       true,
       [](Dpm& t) { t.text("PatchInlet", "Mid"); },
       {"C1", title, "входной патч должен быть Граничным", "Mid"}},
      {"E5",
       true,
       [](Dpm& t) {
         // The count must not be 0 here: a file inlet with no particles turns the model off
         // quietly before its file is asked for.
         t.file("", 2);
         t.drop("PartFile");
       },
       {"C1", title, "не задан файл исходных данных частиц", "параметр PartFile"}},
      {"E6",
       true,
       [](Dpm& t) {
         t.file("", 2);
         // The blanks around the name are there to be cut: the message shows the bare name.
         t.text("PartFile", " missing.txt ");
       },
       {"C1", title, "отсутствует файл исходных данных частиц", "missing.txt"}},
      {"E7",
       true,
       [](Dpm& t) { t.drop("VolFracIN"); },
       {"C1", title, "не задан параметр VolFracIN"}},
      {"E8 0.99",
       true,
       [](Dpm& t) { t.real("VolFracIN", 0.99f); },
       {"C1", title, "неверное значение VolFracIN"}},
      {"E8 0",
       true,
       [](Dpm& t) { t.real("VolFracIN", 0); },
       {"C1", title, "неверное значение VolFracIN"}},
      {"E9",
       true,
       [](Dpm& t) { t.drop("DPartMEAN"); },
       {"C1", title, "не задан параметр DPartMEAN"}},
      {"E10",
       true,
       [](Dpm& t) { t.drop("DensPartIN"); },
       {"C1", title, "не задан параметр DensPartIN"}},
      {"E11 2",
       false,
       [](Dpm& t) { t.integer("NoPartInGroup", 2); },
       {"C1", title, "Нестационарная задача", "необходимо использовать abs(NoPartInGroup) > 2 !"}},
      {"E11 -2",
       false,
       [](Dpm& t) { t.integer("NoPartInGroup", -2); },
       {"C1", title, "Нестационарная задача", "необходимо использовать abs(NoPartInGroup) > 2 !"}},
      {"E12",
       true,
       [&](Dpm& t) { tmoCase(t, "TPartIN"); },
       {"C1", tmo, "не задана температура частиц", "TPartIN"}},
      {"E13",
       true,
       [&](Dpm& t) { tmoCase(t, "dpmCpD"); },
       {"C1", tmo, "не задана теплоемкость частиц", "dpmCpD"}},
      {"E14",
       true,
       [&](Dpm& t) { tmoCase(t, "dpmHLG"); },
       {"C1", tmo, "не задана теплота парообразования", "dpmHLG"}},
      {"E15",
       true,
       [&](Dpm& t) { tmoCase(t, "dpmPranG"); },
       {"C1", tmo, "не задано число Прандтля смеси", "dpmPranG"}},
      {"E16",
       true,
       [&](Dpm& t) { tmoCase(t, "dpmCpG"); },
       {"C1", tmo, "не задана теплоемкость смеси", "dpmCpG"}},
      {"E17",
       true,
       [&](Dpm& t) { tmoCase(t, "dpmScG"); },
       {"C1", tmo, "не задано число Шмитта смеси", "dpmScG"}},
      {"E18", true, allTmo, {"C1", tmo, "не задана поле TG/iTG"}},
      {"E19",
       true,
       [&](Dpm& t) {
         allTmo(t);
         // A non-zero index passes the temperature check, so the next missing field, the vapour,
         // is the one reported.
         t.c.cas.PhiIdx.ITG = 1;
       },
       {"C1", tmo, "не задана поле С1/iCVap"}},
      {"E21",
       true,
       [](Dpm& t) {
         t.c.cas.IsStructured = true;
         t.c.cas.IsUnstructured = false;
       },
       {"C1", title, "нельзя использовать структурные сетки"}},
      {"E22",
       false,
       [](Dpm& t) { t.logical("IsPartTURB", true); },
       {"C1", title, "Нестационарная задача", "нельзя использовать IsPartTURB = .TRUE. !"}},
      {"501 groups",
       true,
       [](Dpm& t) { t.integer("NoPartInGroup", 501); },
       {"C1", title, "C697 501"}},
      {"-501 groups",
       true,
       [](Dpm& t) { t.integer("NoPartInGroup", -501); },
       {"C1", title, "C697 -501"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new fixture for each row, as a stopped set-up may leave arrays behind.
    Dpm t(r.steady);
    r.set(t);
    const hctest::Ended e = t.init();
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, r.console);
    EXPECT_FALSE(t.s.IsUseLDPM);
    // The groups are refused before anything is allocated.
    if (std::string(r.what).ends_with("groups")) {
      // This holds for the two rows whose name ends in "groups". Other refusals may come later,
      // when part of the store is already there, so the check isn't made for them. Renaming those
      // rows would silently drop it.
      EXPECT_TRUE(allocatedNothing(t.s));
    }
    // The fixture's destructor frees the same state once more.
    omDPMFree(t.s);
  }
}

// The values just inside the limits that Errors tests from the other side: a volume fraction of
// 0.98 against 0.99, groups of 3 and −3 against 2 and −2, and 500 groups against 501.
TEST(OmDPMInit, AcceptedLimits) {
  struct Row {
    bool steady;
    const char* key;
    float value;
  };
  for (const Row r : {Row{true, "VolFracIN", 0.98f}, Row{false, "NoPartInGroup", 3},
                      Row{false, "NoPartInGroup", -3}, Row{true, "NoPartInGroup", 500}}) {
    Dpm t(r.steady);
    // VolFracIN is a real item and the group count an integer one, and they are kept in separate
    // tables, so the key decides which setter is used.
    if (std::string(r.key) == "VolFracIN") {
      t.real(r.key, r.value);
    } else {
      t.integer(r.key, static_cast<std::int32_t>(r.value));
    }
    EXPECT_EQ(t.init().code, INT_MIN) << r.key << " " << r.value;
    EXPECT_TRUE(t.s.IsUseLDPM);
  }
}

// ---- size groups and injection faces -------------------------------------------------------

TEST(OmDPMInjection, RosinRammlerGroups) {
  OmDPMState s;
  // More than two groups with a positive count take the Rosin-Rammler distribution. The diameters
  // lie evenly spaced: 3.1423e-5 + 4 · 2.8298e-5 gives the fifth, 1.44615e-4.
  s.NoPartInGroup = 5;
  s.Coef_Rosin = 4.52f;
  s.DPartMEAN = 1e-4f;
  dpmSizeGroups(s);
  const float d[] = {3.1423e-5f, 5.9721e-5f, 8.8019e-5f, 1.16317e-4f, 1.44615e-4f};
  const float f[] = {0.02792f, 0.19648f, 0.44342f, 0.29657f, 0.03562f};
  float sum = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(s.dpartgroup[k], d[k], 1e-9f) << k;
    EXPECT_NEAR(s.volfracgroup[k], f[k], 1e-4f) << k;
    sum += s.volfracgroup[k];
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_NEAR(s.dpartgroup[1] - s.dpartgroup[0], 2.8298e-5f, 1e-9f);
  // The slot after the last group in use is cleared.
  EXPECT_EQ(s.dpartgroup[5], 0);
  // At the mean diameter the ratio d/DPartMEAN is 1, and 1 to any power is 1, so the result is
  // exp(−1) whatever Coef_Rosin is.
  EXPECT_NEAR(dpmRosinRammler(s, 1e-4f), std::exp(-1.0f), 1e-7f);

  struct Equal {
    std::int32_t n, groups;
    float fraction;
  };
  // One or two groups, and any negative count in this table, take the mean diameter and equal
  // shares: −4 means four groups of 0.25 each. A count of 0 leaves no group at all.
  for (const Equal r : {Equal{1, 1, 1}, Equal{2, 2, 0.5f}, Equal{-4, 4, 0.25f}, Equal{0, 0, 0}}) {
    s.NoPartInGroup = r.n;
    // Fills the table with a wrong value first, so the loop below shows that the slots beyond the
    // groups in use are written with 0 and do not keep what an earlier set-up left.
    s.dpartgroup.fill(7);
    dpmSizeGroups(s);
    for (std::int32_t k = 0; k < kDpmMaxGroups; ++k) {
      const bool used = k < r.groups;
      EXPECT_EQ(s.dpartgroup[static_cast<std::size_t>(k)], used ? 1e-4f : 0) << r.n << " " << k;
      EXPECT_EQ(s.volfracgroup[static_cast<std::size_t>(k)], used ? r.fraction : 0) << r.n;
    }
  }
  // A small spread puts the first group's lower edge below a diameter of 0: the whole volume
  // lies above it, and the fractions stay finite.
  s.NoPartInGroup = 3;
  // Three is the smallest positive count that still takes the distribution; two would give equal
  // groups and miss this case.
  s.Coef_Rosin = 1;
  dpmSizeGroups(s);
  EXPECT_NEAR(s.volfracgroup[0] + s.volfracgroup[1] + s.volfracgroup[2], 1.0f, 1e-6f);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(s.volfracgroup[k]));
}

TEST(OmDPMInjection, InjectionFacesAndParticles) {
  {
    OmDPMState s;
    s.PStepFaces = 3;
    // An empty grid and an empty patch are enough: with a positive step the choice depends on the
    // position j alone. Step 3 takes the first face and then every third one.
    const UskGrid none;
    const TPatch p;
    std::vector<std::int32_t> on;
    for (std::int32_t j = 1; j <= 7; ++j)
      if (dpmIsInjectFace(s, none, p, j)) on.push_back(j);
    EXPECT_EQ(on, (std::vector<std::int32_t>{1, 3, 6}));
  }
  // 0: the 12 faces of unrefined cells; -1 adds the 16 of the refined octant.
  for (const auto& [step, faces] : {std::pair{0, 12}, std::pair{-1, 28}, std::pair{3, 10}}) {
    Dpm t;
    t.integer("PStepFaces", step);
    t.integer("NoPartInGroup", 5);
    t.init();
    // With step 3 the 28 faces give face 1 and the multiples 3, 6, … 27, so 1 + 9 = 10.
    EXPECT_EQ(t.s.dpmInjFaces, faces) << step;
    EXPECT_EQ(t.s.NoParticles, 5 * faces);
  }
  // Group 3 on the 12th injection face: particle 2·28 + 12, at the centre of the 12th face.
  Dpm t;
  t.integer("NoPartInGroup", 5);
  t.init();
  const DpmStore& st = t.s.store;
  // The particles are numbered group by group, and within a group by injection face. Two full
  // groups of 28 and the 12th face give particle 68, index 67.
  const std::size_t p = 2 * 28 + 12 - 1;
  EXPECT_EQ(st.namepart[p], "Part.12.3       ");
  const std::int32_t b = t.inlet().fcLIst[11];
  // The sign tells the kinds of face apart: a boundary face is stored as minus its number, an
  // inner one as plus. The cell face lists use the same rule.
  EXPECT_EQ(st.iface_in[p], -b);
  EXPECT_EQ(st.icell_in[p], t.g().facebs(b).Cell);
  EXPECT_EQ(st.xyz_in[p], t.g().facebs(b).Centre);
  EXPECT_EQ(st.namepart[0], "Part.1.1        ");
  for (const std::int16_t state : st.statepart) EXPECT_EQ(state, 0);
  // The name is cut to 16 characters. "Part.123456." takes 12 of them, which leaves room for only
  // four digits of the group.
  EXPECT_EQ(dpmPartName(123456, 1234567), "Part.123456.1234");
}

// Particle lines "x y z ux uy uz d rho massrate" of points on the inlet plane x = 0.
std::string onInlet(std::int32_t n) {
  // Good for up to 9 particles, since y is written as "0." followed by i: the tenth would be 0.10,
  // the same point as the first.
  std::string s;
  for (std::int32_t i = 1; i <= n; ++i)
    s += "0 0." + std::to_string(i) + " 0.7 1 0 0 1e-4 1000 1e-6\n";
  return s;
}

TEST(OmDPMInjection, ParticleFile) {
  // On a face; in front of the patch; on the edge of two faces, split over two lines; far off.
  const std::string four =
      "0 0.6 0.6   1 2 3  2e-4 800 1e-6\n"
      "0.1, 0.3, 0.8, 0, 0, 0, 1e-4, 1000, 2e-6\n"
      "0 0.5 0.875 0 0\n 0 1e-4 1000 1e-6\n"
      "1.0 0.3 0.3 0 0 0 1e-4 1000 1e-6\n";
  Dpm t;
  // The fourth record is too far from the patch, but with a count of 3 it isn't used, so this
  // set-up succeeds. The same text with a count of 4 is the first bad case below.
  t.file(four, 3);
  ASSERT_EQ(t.init().code, INT_MIN);
  const DpmStore& st = t.s.store;
  EXPECT_EQ(t.s.dpmInjFaces, 3);
  // The file inlet overrides the size-group settings: one group, and the volume fraction of −1
  // replaces the 0.01 that the fixture gave.
  EXPECT_EQ(t.s.NoPartInGroup, 1);
  EXPECT_EQ(t.s.VolFracIN, -1);
  const UskGrid& g = t.g();
  // The face of the inlet that holds a point of the plane x = 0 (the last in patch order).
  const auto faceAt = [&](float y, float z) {
    std::int32_t found = 0;
    for (const std::int32_t b : t.inlet().fcLIst) {
      const UskFaceBS& r = g.facebs(b);
      // The faces are squares, so half the side is √Area/2. The bounds are inclusive, and a later
      // match replaces an earlier one: the point y = 0.5, z = 0.875 lies on the common edge of two
      // faces and goes to the last of them.
      const float h = std::sqrt(r.Area) / 2;
      if (std::abs(r.Centre[1] - y) <= h && std::abs(r.Centre[2] - z) <= h) found = b;
    }
    return found;
  };
  // The expected places are all on the plane x = 0. The second particle was given at x = 0.1, in
  // front of the patch, and is moved onto the face.
  const std::array<float, 3> at[] = {{0, 0.6f, 0.6f}, {0, 0.3f, 0.8f}, {0, 0.5f, 0.875f}};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int32_t b = faceAt(at[i][1], at[i][2]);
    ASSERT_NE(b, 0) << i;
    EXPECT_EQ(st.iface_in[i], -b) << i;
    EXPECT_EQ(st.icell_in[i], g.facebs(b).Cell) << i;
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(st.xyz_in[i][a], at[i][a], 1e-6f) << i;
  }
  EXPECT_EQ(st.vel_in[0], (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(st.denspart[0], 800);
  // The number rate is the mass rate over the mass of one sphere, d³ · π/6 · ρ. For d = 2e-4 and ρ
  // = 800 that mass is about 3.35e-9 kg, so 1e-6 kg/s is about 298 particles per second.
  EXPECT_NEAR(st.numrate[0], 1e-6f / (2e-4f * 2e-4f * 2e-4f * 0.5235984f * 800), 1e-3f);
  EXPECT_NEAR(st.numrate[1], 2e-6f / (1e-12f * 0.5235984f * 1000), 1);
  EXPECT_EQ(st.namepart[2], "Part.3.1        ");

  struct Bad {
    const char* what;
    std::string body;
    std::int32_t n;
    Lines console;
  };
  const std::string title = "Двухфазная LDPM модель:";
  // In the second row the fourth particle is still too far from the patch, yet the short file is
  // what gets reported. The records are therefore all read before any particle is placed on a
  // face.
  const Bad bad[] = {
      {"far from the patch", four, 4, {"C1", title, "Частица # 4", "не на входном патче!"}},
      {"short file",
       four,
       5,
       {"C1", title, "неверная структура файла исходных данных частиц", "parts.txt"}},
      {"bad number",
       "0 0.6 0.6 1 2 x 2e-4 800 1e-6\n",
       1,
       {"C1", title, "неверная структура файла исходных данных частиц", "parts.txt"}},
  };
  for (const Bad& r : bad) {
    Dpm b;
    b.file(r.body, r.n);
    // Replaces the full path set by file() with the bare name, which is what the message then
    // shows. It resolves because the test moves into the fixture's folder on the next line.
    b.text("PartFile", "parts.txt");
    hctest::InFolder here(b.dir.root());
    const hctest::Ended e = b.init();
    EXPECT_EQ(e.code, 777) << r.what;
    EXPECT_EQ(e.console, r.console) << r.what;
    EXPECT_FALSE(b.s.IsUseLDPM);
  }
}

TEST(OmDPMInjection, FileParticleNamesByJet) {
  // With 3 particles to a jet, particle 5 is the second of jet 2 and particle 7 the first of jet
  // 3. With 0 every particle is a jet of its own, so the first number is the particle's and the
  // second stays 1.
  for (const auto& [jet, name5, name7] : {std::tuple{3, "Part.2.2        ", "Part.3.1        "},
                                          std::tuple{0, "Part.5.1        ", "Part.7.1        "}}) {
    Dpm t;
    t.file(onInlet(7), 7);
    t.integer("WFM.NoPartJet", jet);
    ASSERT_EQ(t.init().code, INT_MIN);
    EXPECT_EQ(t.s.store.namepart[4], name5) << jet;
    EXPECT_EQ(t.s.store.namepart[6], name7) << jet;
  }
}

// ---- the store -----------------------------------------------------------------------------

// The faces of cell k from the grid: inner faces in face order, then boundary faces.
std::vector<std::int32_t> facesOf(const UskGrid& g, std::int32_t k) {
  // A plain scan of all faces, independent of the routine under test. The order counts, because
  // whole lists are compared: inner faces with a plus sign first, then boundary faces with a minus
  // sign.
  std::vector<std::int32_t> f;
  for (std::int32_t i = 1; i <= g.IFXYZ_L; ++i)
    if (g.posCell(i) == k || g.negCell(i) == k) f.push_back(i);
  for (std::int32_t b = 1; b <= g.IFBS_L; ++b)
    if (g.facebs(b).Cell == k) f.push_back(-b);
  return f;
}

TEST(OmDPMStore, CellFaceLists) {
  // A flat grid: 5 slots, the six faces of every cell grow the list once, to 9.
  {
    MgUnstructSpec sp;
    sp.coarse = {4, 4, 1};
    sp.flat = true;
    sp.refine = false;
    Dpm t(true, sp);
    ASSERT_EQ(t.g().NFZ, 1);
    std::vector<DpmCellFaces> l;
    dpmBuildCellFaces(t.g(), l);
    for (std::int32_t k = 1; k <= t.g().NoCells; ++k) {
      std::vector<std::int32_t> want = facesOf(t.g(), k);
      ASSERT_EQ(want.size(), 6u);
      // Free slots hold 0, which can't be mistaken for a face since faces are numbered from 1.
      want.resize(9, 0);
      EXPECT_EQ(l[static_cast<std::size_t>(k - 1)].faces, want) << k;
    }
  }
  // The refined box: a coarse cell keeps 7 slots, one beside four finer cells has 9 faces in 11.
  Dpm t;
  std::vector<DpmCellFaces> l;
  dpmBuildCellFaces(t.g(), l);
  std::int32_t kept = 0, grown = 0;
  for (std::int32_t k = 1; k <= t.g().NoCells; ++k) {
    std::vector<std::int32_t> want = facesOf(t.g(), k);
    const std::size_t n = want.size();
    // Seven slots grow by four at a time, so a cell with 8 to 11 faces ends with 11.
    const std::size_t slots = n <= 7 ? 7 : 11;
    ASSERT_LE(n, 11u);
    want.resize(slots, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(k - 1)].faces, want) << k;
    kept += slots == 7 ? 1 : 0;
    // The refined octant is 2 × 2 × 2 coarse cells, and each of its three inner sides touches 4
    // unrefined ones, 12 in all. In each of them one face is replaced by four finer ones: 5 + 4 =
    // 9.
    grown += n == 9 ? 1 : 0;
  }
  EXPECT_GT(kept, 0);
  EXPECT_EQ(grown, 12);  // the coarse cells beside a side of the refined octant
  // Exactly 7 faces fill the list; 30 faces are all kept (four slots at a time).
  for (const auto& [faces, slots] : {std::pair{7, 7}, std::pair{8, 11}, std::pair{30, 31}}) {
    std::vector<DpmCellFaces> one(1);
    one[0].faces.assign(7, 0);
    std::vector<std::int32_t> want;
    for (std::int32_t f = 1; f <= faces; ++f) {
      // The alternating signs show that the sign is kept and that a negative entry counts as a
      // taken slot. For 30 faces the list grows six times: 7 + 6 · 4 = 31.
      dpmAddCellFace(one, 1, f % 2 == 0 ? f : -f);
      want.push_back(f % 2 == 0 ? f : -f);
    }
    want.resize(static_cast<std::size_t>(slots), 0);
    EXPECT_EQ(one[0].faces, want) << faces;
  }
}

TEST(OmDPMStore, TrackLists) {
  Dpm t;
  t.init();
  const DpmStore& st = t.s.store;
  // 2·(8 + 8 + 8) on the box.
  EXPECT_EQ(t.s.MaxTrackSize, 48);
  DpmStore& w = t.s.store;
  for (const DpmTrackArray& a : dpmTrackArrays(w)) {
    ASSERT_EQ(a.lists->size(), 28u) << a.name;
    // The name carries the particle number counted from 1, so index 16 is "(17)". The list errors
    // further down show this name.
    EXPECT_EQ((*a.lists)[16].name(), std::string(a.name) + "(17)");
    EXPECT_EQ((*a.lists)[0].rlistcount(), 0);
    EXPECT_EQ((*a.lists)[0].rlistcapacity(), 48);
    EXPECT_EQ((*a.lists)[0].kind(), ft::TRlist::Real4);
  }
  EXPECT_EQ(st.savX[16].name(), "savX(17)");
  EXPECT_EQ(dpmTrackArrays(w)[17].name, "savLNCVap");

  // The background counts 40, 30, 1: 142 slots, the 143rd point gives 284.
  Dpm c;
  // Only the background counts are changed, and before init(), which computes the list size from
  // them: 2 · (40 + 30 + 1) = 142. The growth step equals the first size, hence 284 after one
  // extension.
  c.c.ugrid.grid.NFX = 40;
  c.c.ugrid.grid.NFY = 30;
  c.c.ugrid.grid.NFZ = 1;
  c.init();
  ft::TRlist& x = c.s.store.savX[0];
  EXPECT_EQ(x.rlistcapacity(), 142);
  for (std::int32_t i = 1; i <= 142; ++i) dpmTrackAppend(x, static_cast<float>(i));
  EXPECT_EQ(x.rlistcapacity(), 142);
  dpmTrackAppend(x, 143);
  EXPECT_EQ(x.rlistcapacity(), 284);
  EXPECT_EQ(x.rlistcount(), 143);
  EXPECT_EQ(x.rlistget(142), 142);
  EXPECT_EQ(x.rlistget(143), 143);

  Dpm m;
  // A size given as an item replaces the computed one and becomes the growth step too.
  m.integer("MaxTrackSize", 10);
  m.init();
  EXPECT_EQ(m.s.store.savTIME[27].rlistcapacity(), 10);
  EXPECT_EQ(m.s.store.savTIME[27].step(), 10);

  // The lists' errors.
  const std::string title = "Двухфазная LDPM модель:";
  // The list has 10 slots and nothing appended, so 11 lies outside it. The stop goes through the
  // model's own error text, which names the list and the index asked for.
  const hctest::Ended read = hctest::run([&] { m.s.store.savY[4].rlistget(11); });
  EXPECT_EQ(read.code, 777);
  EXPECT_EQ(read.console,
            (Lines{"C1", title, "Выход за границу массива \"savY(5)\"", "Индекс массива= 11"}));
  struct Kind {
    int kind;
    const char* text;
  };
  for (const Kind k : {Kind{1, "Выделение памяти массиву \"savX(3)\""},
                       Kind{3, "Расширение памяти массива \"savX(3)\""}}) {
    // The blanks after the name are cut in the message. The kind selects the text: 1 for a failed
    // allocation, 3 for a failed extension; the last number is shown as the index.
    const hctest::Ended e = hctest::run([&] { dpmListError(m.c, k.kind, "savX(3)  ", 96); });
    EXPECT_EQ(e.console, (Lines{"C1", title, k.text, "Индекс массива= 96"}));
  }
}

TEST(OmDPMStore, BoundaryPatchesCountersAndUserVariables) {
  Dpm t;
  // The coefficients count for walls only. The wall keeps its 0.5 and gets 1 for the tangential
  // one that isn't given, while the outlet's 0.7 are ignored and stay 0.
  t.real("Wall.REFL_N", 0.5f);
  t.real("Outlet.REFL_N", 0.7f);
  t.real("Outlet.REFL_T", 0.7f);
  // User variables: PVolFrac and QVSource saved, NP_Vol not saved, every value 7.
  for (const auto& [name, saved] : {std::pair{"PVolFrac", true}, std::pair{"Other", true},
                                    std::pair{"NP_Vol", false}, std::pair{"QVSource", true}}) {
    TUserInfo u;
    u.Name = name;
    u.Saved = saved;
    t.c.cas.UserInfo.e.push_back(u);
  }
  t.c.cas.UserInfo.allocated = true;
  cf::Array<float, 2>& F4 = t.c.fields.usF4;
  // The columns of usF4 follow the order of the user variables above, so the array has to exist
  // before the set-up, which clears the columns that belong to the particle model.
  ASSERT_TRUE(uskAllocArray(t.c, t.c.fields.reg, "usF4", F4, t.g().IpCVF, t.g().IpCVL, 1, 4, 5014));
  for (std::int32_t k = t.g().IpCVF; k <= t.g().IpCVL; ++k)
    for (std::int32_t u = 1; u <= 4; ++u) F4(k, u) = 7;
  // Dirty counters, to show that the set-up resets them rather than adding to what is there.
  t.s.NoEXIT = 5;
  t.s.dpmVolEvap = {1, 2, 3};
  t.init();
  // Mid is not a boundary patch and gets no row, so Outlet is row 3 here although it is patch 4.
  ASSERT_EQ(t.s.NoBoundPatches, 3);
  const std::vector<BoundPatchRec>& r = t.s.BoundPatches;
  EXPECT_EQ(r[0].name, "Inlet           ");
  EXPECT_EQ(r[1].name, "Wall            ");
  EXPECT_EQ(r[2].name, "Outlet          ");
  EXPECT_EQ(t.s.dpmInletRow, 1);
  EXPECT_EQ(r[1].id, 11);
  EXPECT_TRUE(r[1].wall);
  EXPECT_FALSE(r[2].wall);
  EXPECT_EQ(r[1].REFL_N, 0.5f);
  EXPECT_EQ(r[1].REFL_T, 1);
  EXPECT_EQ(r[0].REFL_N, 0);
  EXPECT_EQ(r[2].REFL_N, 0);
  EXPECT_EQ(r[2].REFL_T, 0);
  EXPECT_EQ(r[2].exit, (std::array<float, 3>{}));
  EXPECT_EQ(t.s.NoEXIT, 0);
  EXPECT_EQ(t.s.dpmVolEvap, (std::array<float, 3>{}));
  // The position counts from 1 and 0 means not available. NP_Vol is present but not saved, so it
  // counts as absent, and its column 3 below keeps the 7, as does column 2 of the variable that
  // isn't the model's.
  EXPECT_EQ(t.s.uvars.PVolFrac, 1);
  EXPECT_EQ(t.s.uvars.NP_Vol, 0);
  EXPECT_EQ(t.s.uvars.QVSource, 4);
  EXPECT_EQ(t.s.uvars.MassSource, 0);
  for (std::int32_t k = t.g().IpCVF; k <= t.g().IpCVL; ++k) {
    EXPECT_EQ(F4(k, 1), 0);
    EXPECT_EQ(F4(k, 2), 7);
    EXPECT_EQ(F4(k, 3), 7);
    EXPECT_EQ(F4(k, 4), 0);
  }
}

TEST(OmDPMStore, TraceFileAndFreeOfPartialSetUps) {
  {
    Dpm t;
    t.integer("PStepFaces", 3);  // 10 injection faces
    t.integer("NoPartInGroup", 5);
    // By the code, iPartOut_Part picks the size group and iPartOut_GRoup the injection face. With
    // 10 faces, group 2 and face 3 give particle (2 − 1) · 10 + 3 = 13, whose name puts the face
    // first: Part.3.2.
    t.integer("iPartOut_Part", 2);
    t.integer("iPartOut_GRoup", 3);
    t.init();
    EXPECT_EQ(t.s.dpmTracePart, 13);
    EXPECT_EQ(t.s.store.namepart[12], "Part.3.2        ");
    const std::string name = t.dir.root() + "case_Part.3.2.dat";
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_TRUE(t.s.dpmTraceFile.is_open());
    t.s.dpmTraceFile.write_line("trace");
    // Frees the state while the trace file is open: the file has to be closed by it, or the line
    // just written might not be there to read back.
    omDPMFree(t.s);
    EXPECT_FALSE(t.s.dpmTraceFile.is_open());
    EXPECT_EQ(hctest::readlines(name), Lines{"trace"});
    EXPECT_TRUE(allocatedNothing(t.s));
  }
  {
    Dpm t;
    t.integer("PStepFaces", 3);
    t.integer("NoPartInGroup", 5);
    // There are only five groups, so group 6 selects no particle. The trace is left off without an
    // error.
    t.integer("iPartOut_Part", 6);
    t.integer("iPartOut_GRoup", 1);
    t.init();
    EXPECT_EQ(t.s.dpmTracePart, 0);
    EXPECT_FALSE(t.s.dpmTraceFile.is_open());
  }
  // A set-up stopped by the particle file leaves its first arrays; the finish takes them.
  Dpm t;
  t.file(onInlet(1), 2);
  // One record where two are asked for stops the set-up after its first arrays were allocated.
  EXPECT_EQ(t.init().code, 777);
  EXPECT_FALSE(t.s.store.dpart.empty());
  omDPMFree(t.s);
  EXPECT_TRUE(allocatedNothing(t.s));
  // A second call on a state already freed must do nothing.
  omDPMFree(t.s);
}

// ---- the hooks -----------------------------------------------------------------------------

TEST(OmDPMHooks, DeferredPassAndTheDriversNotBuilt) {
  Dpm t(false);
  t.integer("ILTimeMakeLDPM", 2);
  t.init();
  // The deferred set-up waits until the time step is past ILTimeMakeLDPM: at step 2 the hook
  // returns with the model still off, at step 3 it does the set-up and lists the settings before
  // going on.
  t.c.loop.iTime = 2;
  std::vector<std::string> lst =
      t.listing([&] { EXPECT_EQ(hctest::run([&] { omDPMTrackAll(t.c, t.s); }).code, INT_MIN); });
  EXPECT_TRUE(lst.empty());
  EXPECT_FALSE(t.s.IsUseLDPM);
  t.c.loop.iTime = 3;
  hctest::Ended e;
  // The stop is caught inside the listing call, so the listing is still closed and can be read.
  // Caught outside, it would skip the closing.
  lst = t.listing([&] { e = hctest::run([&] { omDPMTrackAll(t.c, t.s); }); });
  EXPECT_TRUE(t.s.IsUseLDPM);
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C420", "omDPMTrackAll"}));
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[1], "  ----(LDPM: Дискретная Двухфазная Модель)----");

  Dpm u(false);
  u.init();
  // Each hook acts in its own mode. In the injected mode omDPMTrackAll returns at once and the
  // other two are the active ones; in the steady mode below omDPMTrack returns and omDPMTrackAll
  // is active.
  EXPECT_EQ(hctest::run([&] { omDPMTrackAll(u.c, u.s); }).code, INT_MIN);
  for (const auto& [name, hook] :
       {std::pair<std::string, void (*)(HcContext&, OmDPMState&)>{"omDPMTrack", omDPMTrack},
        std::pair<std::string, void (*)(HcContext&, OmDPMState&)>{"omDPMEnd", omDPMEnd}}) {
    const hctest::Ended s = hctest::run([&] { hook(u.c, u.s); });
    EXPECT_EQ(s.console, (Lines{"C1", "C420", name}));
  }
  Dpm steady;
  steady.init();
  EXPECT_EQ(hctest::run([&] { omDPMTrack(steady.c, steady.s); }).code, INT_MIN);
  EXPECT_EQ(hctest::run([&] { omDPMTrackAll(steady.c, steady.s); }).console,
            (Lines{"C1", "C420", "omDPMTrackAll"}));
}

// ---- the listings --------------------------------------------------------------------------

// The patch table of the box, the wall's normal coefficient given.
Lines patchTable(const std::string& wallN) {
  // Rows of patches that are not walls show 0 for both coefficients. The wall's normal one comes
  // in as text, already in the three decimals of the listing.
  return {"",
          "   ----- Патчи, влияющие на движение частиц --------",
          "",
          " - # --- Name --- Стенка --- E_NORM --- E_TAN ---",
          "  1Inlet               F  0.000  0.000",
          "  2Wall                T  " + wallN + "  1.000",
          "  3Outlet              F  0.000  0.000"};
}

TEST(OmDPMPrint, SizeGroupBlocks) {
  {
    Dpm t;
    t.integer("NoPartInGroup", 5);
    t.real("Wall.REFL_N", 0.5f);
    t.init();
    // The sum of the parts is also the order of the blocks: settings, groups, distribution,
    // patches. The 140 particles are 5 groups on 28 faces.
    EXPECT_EQ(
        t.listing([&] { omDPMPrint(t.c, t.s, 1); }),
        settingsHead("140") + groupItems("5", "1.000000E-02") + kFiveGroups + patchTable("0.500"));
  }
  // -3 groups exist but have no table; the injection times of mode 2 follow the patches.
  {
    Dpm t(false);
    // A negative count suppresses the distribution table, which a count of 2 still prints, though
    // both use equal groups. The times run from 0.5 in steps of 1 to 2.5.
    t.integer("NoPartInGroup", -3);
    t.init();
    const Lines times = {"",
                         "   ----- Время запуска частиц в группе --------",
                         "",
                         " - Номер в группе --- TimeInject ---",
                         "   1  0.5000    ",
                         "   2   1.500    ",
                         "   3   2.500    "};
    EXPECT_EQ(t.listing([&] { omDPMPrint(t.c, t.s, 1); }),
              settingsHead("84") + groupItems("-3", "1.000000E-02") + patchTable("1.000") + times);
  }
  // Two groups of the mean diameter: no step, the density column 0.
  Dpm t;
  t.integer("NoPartInGroup", 2);
  t.init();
  const Lines lst = t.listing([&] { omDPMPrint(t.c, t.s, 1); });
  ASSERT_GT(lst.size(), 23u);
  // The settings and group items take 18 lines and the table's heading 3, so the first group is at
  // index 21. Its diameter is 100 µm. Both groups have the same diameter, so there is no step to
  // divide by and the density is given as 0.
  EXPECT_EQ(lst[21], "   1   100.0      0.5000       0.000    ");
  EXPECT_EQ(lst[23], "Сумма VolFrac ........=  1.000    ");
}

TEST(OmDPMPrint, FileInletWithTurbulenceAndHeatTransfer) {
  Dpm t;
  t.file("0 0.6 0.6 1 2 3 2e-4 800 1e-6\n0.1, 0.3, 0.8, 0, 0, -0.5, 1e-4, 1000, 2e-6\n", 2);
  // The bare name, since item 15 of the listing prints the name as it was given. It is resolved
  // from the fixture's folder, which becomes the current one before init().
  t.text("PartFile", "parts.txt");
  t.logical("IsUseTMO", true);
  for (const char* k : {"TPartIN", "dpmCpD", "dpmHLG", "dpmPranG", "dpmCpG", "dpmScG"})
    t.real(k, 2);
  t.c.cas.PhiIdx.ITG = 1;
  t.c.cas.PhiINFO.e.push_back(TPhiInfo{});
  // The vapour field is found by this name among the solved variables, and its position becomes
  // dpmICVap.
  t.c.cas.PhiINFO.e.back().Name = "C1";
  t.c.cas.PhiIdx.IKTUR = 1;
  t.c.cas.PhiIdx.IEPSTUR = 2;
  t.logical("IsPartTURB", true);
  hctest::InFolder here(t.dir.root());
  ASSERT_EQ(t.init().code, INT_MIN);
  EXPECT_EQ(t.s.dpmITG, 1);
  EXPECT_EQ(t.s.dpmICVap, 1);
  const Lines body = {
      " 11.Учет турбулентных пульсаций.............=    T ",
      " 12.dpmIsRandomTE...........................=    F ",
      " 13.dpmConstTE..............................= 0.150000  ",
      " 14.dpmModelEIM.............................= VarAllEIM",
      " 15.Файл с начальными данными частиц........= parts.txt",
      "",
      " - # --- X ------- Y ------- Z ------- UX ------- UY ------- UZ ------- Dens ------- Diam "
      "------- NumRate ------- MassRate ---",
      "   1   0.0      0.60      0.60       1.0       2.0       3.0      8.00E+02  2.00E-04  "
      "2.98E+02  1.00E-06",
      "   2   0.0      0.30      0.80       0.0       0.0     -0.50      1.00E+03  1.00E-04  "
      "3.82E+03  2.00E-06"};
  const Lines tmo = {"",
                     "  -------(LDPM (TMO): Тепломассообмен)-------",
                     "  1.T(Part)_in..............................= 2.00000 C",
                     "  2.Pran(G).................................= 2.00000  ",
                     "  3.Sc(G)...................................= 2.00000  ",
                     "  4.Cp(G)...................................= 2.00000 Дж/(кг*К)",
                     "  5.Cp(Part)................................= 2.00000 Дж/(кг*К)",
                     "  6.HLG,....................................= 2.00000 Дж/кг)"};
  EXPECT_EQ(t.listing([&] { omDPMPrint(t.c, t.s, 1); }),
            settingsHead("2") + body + patchTable("1.000") + tmo);
  // The fields of heat transfer from the user variables.
  Dpm u;
  u.logical("IsUseTMO", true);
  for (const char* k : {"TPartIN", "dpmCpD", "dpmHLG", "dpmPranG", "dpmCpG", "dpmScG"})
    u.real(k, 2);
  // A minus sign marks a field taken from the user variables rather than the solved ones, and the
  // number is the position there: iCVap is second and iTG third. The variable "x" in front keeps
  // the positions from starting at 1.
  for (const char* n : {"x", "iCVap", "iTG"}) {
    TUserInfo i;
    i.Name = n;
    u.c.cas.UserInfo.e.push_back(i);
  }
  u.init();
  EXPECT_EQ(u.s.dpmITG, -3);
  EXPECT_EQ(u.s.dpmICVap, -2);
}

// The statistics of a store the test fills: the inlet row holds minus what came in.
TEST(OmDPMPrint, StatisticsBlock) {
  const auto fill = [](Dpm& t) {
    t.init();
    // The shares are taken of what came in, the inlet row with its sign turned. The outlet has 50
    // of 200 and 5e-4 of 2e-3, 25 % each, and 0.4 of 2, which is 20 % and leaves 80.
    t.s.BoundPatches[0].exit = {-200, -2e-3f, -2.0f};
    t.s.BoundPatches[2].exit = {50, 5e-4f, 0.4f};
    // Set by hand after init() so that the percentages come out round: 50 exits of 200 particles
    // are 25 %.
    t.s.NoParticles = 200;
    t.s.NoEXIT = 50;
  };
  const Lines totals = {
      " - # --- Name --- NumRate [1/Сек] --- VolRate [м^3/Сек] --- MassRate [кг/Сек] ---"};
  const Lines zeros = {"  1  Inlet                0.000         0.000         0.000    ",
                       "  2  Wall                 0.000         0.000         0.000    ",
                       "  3  Outlet               0.000         0.000         0.000    "};
  const Lines shares = {
      "",
      " - # --- Name --- NumRate, % --- VolRate, % --- MassRate, % --- (100 - MassRate), % ---",
      "  2  Wall                    0.0        0.0        0.0      100.0",
      "  3  Outlet                 25.0       25.0       20.0       80.0",
      "",
      "  ---------(LDPM: Испарение (SPLASH))---------",
      ""};
  const Lines states = {"", "  ---(Число частиц по состояниям окончания)---",
                        "Всего частиц.....................=     200, 100 %"};
  const Lines ends = {"Выход (EXIT).....................=      50 ,  25.0 %",
                      "Прилипание (STICK)...............=       0 ,   0.0 %",
                      "Испарение При УДАРЕ (SPLASH).....=       0 ,   0.0 %",
                      "Испарение При (EVAPOR).....=       0 ,   0.0 %",
                      "Стагнация (STAG).................=       0 ,   0.0 %",
                      "Ошибка (NOFACES).................=       0 ,   0.0 %"};
  const Lines exits = {"",
                       "  ---(LDPM: Интегральные параметры: ПАТЧИ)---",
                       "",
                       totals[0],
                       "  1  Inlet               -200.0       -0.2000E-02    -2.000    ",
                       "  2  Wall                 0.000         0.000         0.000    ",
                       "  3  Outlet               50.00        0.5000E-03    0.4000    ",
                       "",
                       "  -(LDPM: Интегральные параметры: ИСПАРЕНИЕ)-",
                       ""};
  {
    Dpm t;
    fill(t);
    EXPECT_EQ(t.listing([&] { dpmPrintStatistics(t.c, t.s); }),
              exits + totals + zeros + shares + totals + zeros + states + ends);
    // With heat and mass transfer the volume row follows the evaporation of the patches.
    t.s.IsUseTMO = true;
    t.s.dpmVolEvap = {1, 2, 3};
    const Lines tmo = t.listing([&] { dpmPrintStatistics(t.c, t.s); });
    ASSERT_GT(tmo.size(), 14u);
    // Index 14 follows the 10 lines of the exit block, the heading and the three patch rows of the
    // evaporation block.
    EXPECT_EQ(tmo[14], "  *  В объеме             1.000         2.000         3.000    ");
  }
  // Mode 2 counts the launched particles and those still inside from the time-step states.
  {
    Dpm t(false);
    fill(t);
    std::vector<DpmTransState>& ts = t.s.store.TransState;
    // Only three records are changed; the rest still wait for injection and don't count as
    // launched. So 3 of 200 are launched, 1.5 %, and the two moving ones, 1.0 %, are still inside,
    // while the third has left.
    ts[0].state = kDpmMoving;
    ts[1].state = kDpmMoving;
    ts[2].state = kDpmExit;
    const Lines lst = t.listing([&] { dpmPrintStatistics(t.c, t.s); });
    const Lines mode2 = {"Запущено частиц......................=       3 ,   1.5 %",
                         "Осталось частиц в РО.................=       2 ,   1.0 %"};
    EXPECT_EQ(lst, exits + totals + zeros + shares + totals + zeros + states + mode2 + ends);
  }
  // Nothing came in: every share is 0.
  Dpm t;
  t.init();
  const Lines lst = t.listing([&] { dpmPrintStatistics(t.c, t.s); });
  ASSERT_GT(lst.size(), 17u);
  // The last column is 0 as well, not 100 − 0: with no inflow there is no remainder to speak of.
  EXPECT_EQ(lst[16], "  2  Wall                    0.0        0.0        0.0        0.0");
  // No group, no particle: the percentages are 0, not 0/0.
  Dpm none;
  // For size groups a count of 0 leaves the model on with no particles, unlike a file inlet with
  // NoParticles 0, which turns it off. The statistics are therefore printed and have to cope with
  // a total of 0.
  none.integer("NoPartInGroup", 0);
  none.init();
  EXPECT_TRUE(none.s.IsUseLDPM);
  EXPECT_EQ(none.s.NoParticles, 0);
  const Lines empty = none.listing([&] { dpmPrintStatistics(none.c, none.s); });
  ASSERT_FALSE(empty.empty());
  EXPECT_EQ(empty.back(), "Ошибка (NOFACES).................=       0 ,   0.0 %");
}

}  // namespace
