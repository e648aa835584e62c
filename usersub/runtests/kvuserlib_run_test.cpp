// kvuserlib on the user-code sources casebuild writes for a case: the library of the case, with
// the entries the solver calls, and the errors that leave no library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "os/atOS.h"
#include "usersub/acUserLib.h"
#include "usersub/runtests/usercases.h"

namespace {

using namespace runtest;

const std::string kKvuserlib = std::string(KV_BIN) + "/kvuserlib";

// A block of gas whose TG starts from the user routine q5 (5.0); with events, the routine ev
// of OnInit and BeforeSweep and the linear solver les of TG ("USER") write their codes and modes
// to events.txt.
std::string userCase(bool events = false) {
  const std::string solver = events ? "LESSolver(\"TG\") = \"USER\"\n" : "";
  const std::string routines = events ? "[VF ev]\n"
                                        "  subroutine ev(code)\n"
                                        "    integer :: code\n"
                                        "    open(77, file='events.txt', position='append')\n"
                                        "    write(77, '(A,I0)') 'E', code\n"
                                        "    close(77)\n"
                                        "  end subroutine ev\n"
                                        "[VF les]\n"
                                        "  subroutine les(mode)\n"
                                        "    integer :: mode\n"
                                        "    open(77, file='events.txt', position='append')\n"
                                        "    write(77, '(A,I0)') 'S', mode\n"
                                        "    close(77)\n"
                                        "  end subroutine les\n"
                                      : "";
  const std::string onevents =
      events ? "OnInit = Virt(ev)\nBeforeSweep = Virt(ev)\nOnLESolver = Virt(les)\n" : "";
  usercases::KCase k;
  k.prefix = "user";
  k.way = 1;
  k.phi = "Used(TG)\nInit(\"TG\") = Virt(q5)\n" + solver;
  k.sweeps = 2;
  k.zones = {usercases::zone("1", 4), usercases::zone("1", 1), usercases::zone("1", 1)};
  k.patch = "Low = PATCH(Low, 3, 0, 0, 0, 0, 1, 1)\n";
  k.code =
      "[VF q5]\n"
      "  subroutine q5(value)\n"
      "    real(4) :: value\n"
      "    value = 5.0\n"
      "  end subroutine q5\n" +
      routines;
  k.userEvent = onevents;
  return usercases::kfile(k);
}

// Whether gfortran is on the search path (the user code needs it; scripts/install-deps.sh
// installs it).
bool haveGfortran() {
  std::string path;
  return !hc::acFindCompiler(os::rawgetenv("PATH", path) ? path : "").empty();
}

// kvuserlib in the sandbox's folder with the environment env; its status.
int kvuserlib(const Sandbox& s, const Lines& args, const Lines& env, Lines& out) {
  Lines argv = {kKvuserlib};
  argv.insert(argv.end(), args.begin(), args.end());
  const fs::path log = s.work() / "kvuserlib.txt";
  const int status = kvtest::spawnWait(argv, env, s.work(), log, s.work() / "stderr.txt");
  out = hctest::readlines(log);
  return status;
}

// The case text compiled by casebuild as <name>.k in the sandbox (its user-code sources in
// exezz/) and, with `library`, its user-code library built by kvuserlib.
void compileUserCase(Sandbox& s, const std::string& name, const std::string& text,
                     bool library = true) {
  s.file(name + ".k", text);
  fs::create_directories(s.work() / "exezz");
  ASSERT_EQ(s.run(kCasebuild, {name + ".k", "-nologo"}).status, 2);
  if (!library) return;
  Lines out;
  ASSERT_EQ(kvuserlib(s, {name + ".kid"}, kvtest::environWithout({}), out), 0) << joined(out);
}

// The sources of the default prefix become user_user.so, which holds the entries the solver
// calls; the routine of the case is in it.
TEST(Kvuserlib, BuildsTheLibraryOfTheCase) {
  if (!haveGfortran()) GTEST_SKIP() << "gfortran not found";
  Sandbox s("kvuserlib");
  ASSERT_NO_FATAL_FAILURE(compileUserCase(s, "user", userCase(), false));
  Lines out;
  ASSERT_EQ(kvuserlib(s, {"user.kid"}, kvtest::environWithout({}), out), 0) << joined(out);
  const fs::path lib = s.work() / "user_user.so";
  EXPECT_EQ(out, (Lines{"Библиотека пользовательского кода: user_user.so"}));
  EXPECT_FALSE(fs::exists(s.work() / "user_user.so.tmp"));
  void* h = ::dlopen(lib.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << ::dlerror();
  for (const char* entry :
       {"kvor_user_init", "kvor_user_free", "kvor_user_procedure", "__kvor_user_code_MOD_q5"})
    EXPECT_NE(::dlsym(h, entry), nullptr) << entry;
  ::dlclose(h);

  // Each error leaves the library as it was: no sources of the prefix, no gfortran on the
  // search path, a source gfortran refuses.
  const auto stamp = fs::last_write_time(lib);
  struct Fails {
    const char* name;
    Lines args;
    std::string path;
    Lines out;
  };
  std::ofstream(s.work() / "bad1.f90") << "this is no Fortran\n";
  fs::copy_file(s.work() / "exezz" / "atempzz0.f90", s.work() / "bad0.f90");
  const Fails fails[] = {
      {"no sources",
       {"user.kid", "-f90:none/x"},
       "",
       {"Ошибка: не найден исходный файл пользовательского кода: none/x0.f90"}},
      {"no gfortran",
       {"user.kid"},
       "/nonexistent",
       {"Ошибка: компилятор gfortran не найден (PATH)"}},
      {"refused", {"user.kid", "-f90:bad"}, "", {}},
      {"no case", {}, "", {"Использование: kvuserlib <задача> [-f90:<префикс исходных файлов>]"}},
  };
  for (const Fails& f : fails) {
    Lines env = kvtest::environWithout({"PATH"});
    std::string path;
    env.push_back("PATH=" + (f.path.empty() ? (os::rawgetenv("PATH", path), path) : f.path));
    EXPECT_EQ(kvuserlib(s, f.args, env, out), 8) << f.name;
    if (!f.out.empty()) {
      EXPECT_EQ(out, f.out) << f.name;
    } else {
      ASSERT_FALSE(out.empty()) << f.name;
      EXPECT_EQ(out.back(), "Ошибка: gfortran завершился с кодом 1") << f.name;
    }
    EXPECT_EQ(fs::last_write_time(lib), stamp) << f.name;
    EXPECT_FALSE(fs::exists(s.work() / "user_user.so.tmp")) << f.name;
  }
}

}  // namespace

namespace {

// TG of every gas CV of the block (4 CVs along X) in the results.
std::vector<float> gasTG(const Sandbox& s) {
  const Krs k = readKrs(s.work() / "user0.krs");
  std::vector<float> t;
  if (k.vars.empty()) return t;
  for (std::size_t i = 1; i + 1 < k.vars[0].size(); ++i) t.push_back(k.vars[0][i]);
  return t;
}

// casebuild, kvuserlib and hydrocore: the start from the user routine, serially and on 2
// processes (each binds the routine), the events of the start and of each sweep and the user
// solver's set-up, solves and release, in their order.
TEST(UserCodeRun, RoutinesEventsAndSolverOfTheLibrary) {
  if (!haveGfortran()) GTEST_SKIP() << "gfortran not found";
  Sandbox s("usercode_run");
  ASSERT_NO_FATAL_FAILURE(compileUserCase(s, "user", userCase(true)));
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    fs::remove(s.work() / "events.txt");
    const Ran r =
        s.run(kHydrocore, ranks > 0 ? Lines{"user.kid", "-p:"} : Lines{"user.kid"}, ranks);
    ASSERT_EQ(r.status, 0) << joined(r.out);
    const std::vector<float> tg = gasTG(s);
    ASSERT_EQ(tg.size(), 4u);
    for (const float t : tg) EXPECT_NEAR(t, 5.0f, 1e-6f);
    if (ranks == 0) {
      EXPECT_EQ(hctest::readlines(s.work() / "events.txt"),
                (Lines{"S1", "E2", "E3", "S3", "E3", "S3", "S2"}));
    }
  }
}

// Without the library a case that needs it stops at start-up with 651, with a library older
// than the compiled case with 652; a case without user code runs without one.
TEST(UserCodeRun, MissingOrStaleLibraryStops) {
  if (!haveGfortran()) GTEST_SKIP() << "gfortran not found";
  Sandbox s("usercode_stops");
  ASSERT_NO_FATAL_FAILURE(compileUserCase(s, "user", userCase(true), false));
  Ran r = s.run(kHydrocore, {"user.kid"});
  EXPECT_EQ(r.status, 9);
  ASSERT_GE(r.out.size(), 3u);
  EXPECT_EQ(Lines(r.out.end() - 3, r.out.end()), (Lines{"C651", "user_user.so", "no such file"}))
      << joined(r.out);
  Lines out;
  ASSERT_EQ(kvuserlib(s, {"user.kid"}, kvtest::environWithout({}), out), 0) << joined(out);
  fs::last_write_time(s.work() / "user.kid",
                      fs::last_write_time(s.work() / "user_user.so") + std::chrono::seconds(2));
  r = s.run(kHydrocore, {"user.kid"});
  EXPECT_EQ(r.status, 9);
  ASSERT_GE(r.out.size(), 2u);
  EXPECT_EQ(Lines(r.out.end() - 2, r.out.end()), (Lines{"C652", "user_user.so"})) << joined(r.out);
}

}  // namespace

namespace {

// A channel of gas (density and viscosity 1) along X, one CV across, with a porous slab from
// X = 0.4 to 0.6 whose model is the Fortran routine bedvf: the porosity 0.5 (stage 6) and the
// permeability 1e-4 along every axis (stage 7). The gas enters at X = 0 at Uin and leaves at
// X = 1 at the pressure 0.
std::string slabCase() {
  usercases::KCase k;
  k.prefix = "slab";
  k.phi =
      "Used(PF, UGX)\nRelax(\"PF\") = 0.1\nRelax(\"UGX\") = 0.9\nInit(\"UGX\") = 0.01\n"
      "MaxIter(\"PF\") = 20\nMaxIter(\"UGX\") = 5\n";
  k.special = "R(\"CorrEpsStopLES\") = 0.01\n";
  k.sweeps = 2000;
  k.zones = {usercases::zone("1", 50), usercases::zone("0.1", 1), usercases::zone("0.1", 1)};
  k.patch =
      "Slab = PATCH(Slab, 9, 0.4, 0, 0, 0.2, 0.1, 0.1, Steel, Bed)\n"
      "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 0.1, 0.1)\n"
      "Outlet = PATCH(Outlet, 4, 1, 0, 0, 0, 0.1, 0.1)\n";
  k.code =
      "[VF bedvf]\n"
      "  subroutine bedvf(stage, value, vec)\n"
      "    integer :: stage\n"
      "    real(4) :: value, vec(3)\n"
      "    value = 0.0\n"
      "    vec = 0.0\n"
      "    if (stage == 6) vec(1) = 0.5\n"
      "    if (stage == 7) vec = 1.0e-4\n"
      "  end subroutine bedvf\n";
  std::string text = usercases::kfile(k);
  const auto put = [&](const std::string& after, const std::string& lines) {
    text.insert(text.find(after) + after.size(), lines);
  };
  put("PROP(\"Gas.CP\") = 1\n", "PROP(\"Steel.Dens\") = 1\n");
  put("[Boundary Conditions]\n",
      "COEF(\"Inlet.PF\") = BC_FIXMASS\nVAL(\"Inlet.PF\") = 0.01\n"
      "COEF(\"Inlet.UGX\") = BC_FIXVAL\nVAL(\"Inlet.UGX\") = 0.01\n"
      "COEF(\"Outlet.PF\") = BC_OUTPRESS\nVAL(\"Outlet.PF\") = 0\n");
  put("[Porous Models]\n", "InterFace(\"Bed\") = Virt(bedvf)\n");
  return text;
}

TEST(UserCodeRun, PorousSlabOfAFortranModel) {
  if (!haveGfortran()) GTEST_SKIP() << "gfortran not found";
  Sandbox s("usercode_slab");
  ASSERT_NO_FATAL_FAILURE(compileUserCase(s, "slab", slabCase()));
  const Ran r = s.run(kHydrocore, {"slab.kid"});
  ASSERT_EQ(r.status, 0) << joined(r.out);
  const Krs k = readKrs(s.work() / "slab0.krs");
  ASSERT_EQ(k.vars.size(), 2u);
  ASSERT_EQ(k.vars[0].size(), 52u);
  // CV i (0-based, the boundary CVs 0 and 51) spans X from (i - 1) dx to i dx, its UGX at the
  // low face: the slab holds the CVs 21 to 30, its faces 21 to 31. The gas keeps its rate, so in
  // the pores it flows at Uin / 0.5; there the pressure falls as rho nu u / K.
  const std::vector<float>&p = k.vars[0], &u = k.vars[1];
  constexpr double Uin = 0.01, K = 1e-4, dx = 0.02;
  for (std::size_t i = 1; i <= 50; ++i) {
    const bool pores = i >= 21 && i <= 31;  // the slab's faces too
    EXPECT_NEAR(u[i], pores ? Uin / 0.5 : Uin, 1e-3 * Uin) << i;
  }
  const double gradient = (p[22] - p[29]) / (7 * dx);
  EXPECT_NEAR(gradient, 1.0 * 1.0 * (Uin / 0.5) / K, 1e-3 * gradient);
  for (std::size_t i = 23; i <= 29; ++i)
    EXPECT_NEAR(p[i - 1] - p[i], gradient * dx, 1e-3 * gradient * dx) << i;
}

}  // namespace
