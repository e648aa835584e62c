// kvuserlib on the user-code sources casebuild writes for a case: the library of the case, with
// the entries the solver calls, and the errors that leave no library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kKvuserlib = std::string(KV_BIN) + "/kvuserlib";

// A block of gas whose TG starts from the user routine q5 (5.0).
std::string userCase() {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A start from a user routine.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"User\"\n"
         "PrefixResFiles = user\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n"
         "Used(TG)\n"
         "Init(\"TG\") = Virt(q5)\n"
         "[Solver]\n"
         "MaxSweep = 1\n"
         "[XR Grid]\n"
         "Zone(1) = 1, 4, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, 1, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Gas.Dens\") = 1\n"
         "PROP(\"Gas.Cond\") = 1\n"
         "PROP(\"Gas.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Gas)\n"
         "Low = PATCH(Low, 3, 0, 0, 0, 0, 1, 1)\n"
         "[Boundary Conditions]\n"
         "[Sources]\n"
         "[Parall]\n"
         "[User Data]\n"
         "[Internal Sources]\n"
         "[VF q5]\n"
         "  subroutine q5(value)\n"
         "    real(4) :: value\n"
         "    value = 5.0\n"
         "  end subroutine q5\n"
         "[Porous Models]\n"
         "[Turbulence]\n"
         "[User Variables]\n"
         "[User Scalars]\n"
         "[Vector Variables]\n"
         "[User Event]\n"
         "[User Fortran Fields]\n"
         "[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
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

// The sources of the default prefix become user_user.so, which holds the entries the solver
// calls; the routine of the case is in it.
TEST(Kvuserlib, BuildsTheLibraryOfTheCase) {
  Sandbox s("kvuserlib");
  s.file("user.k", userCase());
  fs::create_directories(s.work() / "exezz");
  ASSERT_EQ(s.run(kCasebuild, {"user.k", "-nologo"}).status, 2);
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
