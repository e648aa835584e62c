/*
 * Builds a case's shared library by running gfortran as a child process. acBuildUserLib checks the
 * arguments, the sources and the compiler in turn and leaves through fail at the first problem, so
 * nothing is written to disk before all three are found. acUserLibName also serves the loader in
 * acUserCode.cpp, so both sides agree on the path.
 */
#include "usersub/acUserLib.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace hc {

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0, kError = 8;

int fail(const std::string& text) {
  os::writeconsole("Ошибка: " + text);
  return kError;
}

}  // namespace

// Only the last extension goes: my.case.kid gives my.case_user.so, but my.case gives my_user.so.
std::string acUserLibName(std::string_view casePath) {
  return fs::path(casePath).replace_extension().string() + "_user.so";
}

std::string acFindCompiler(std::string_view path) {
  std::string::size_type from = 0;
  // The <= admits an empty last entry: for "/bin:" from reaches 5, the size, and the current
  // directory is tried. An empty path is searched the same way.
  while (from <= path.size()) {
    std::string::size_type to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string dir(path.substr(from, to - from));
    const fs::path p = fs::path(dir.empty() ? "." : dir) / "gfortran";
    std::error_code ec;
    if (fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p.string();
    from = to + 1;
  }
  return {};
}

int acBuildUserLib(std::span<const std::string> args) {
  if (args.empty() || args[0].empty() || args[0][0] == '-') {
    os::writeconsole("Использование: kvuserlib <задача> [-f90:<префикс исходных файлов>]");
    return kError;
  }
  std::string prefix;
  if (!ft::getargkey(args.subspan(1), "f90", prefix, ft::OsRule::Linux) || prefix.empty())
    prefix = std::string(kUserSourcePrefix);
  const std::string sources[2] = {prefix + "0.f90", prefix + "1.f90"};
  std::error_code ec;
  for (const std::string& s : sources)
    if (!fs::is_regular_file(s, ec))
      return fail("не найден исходный файл пользовательского кода: " + s);
  std::string path;
  const std::string compiler = acFindCompiler(os::rawgetenv("PATH", path) ? path : "");
  if (compiler.empty()) return fail("компилятор gfortran не найден (PATH)");

  // The module files go to a folder of their own, the library first under a temporary name.
  std::string modules = (fs::temp_directory_path(ec) / "kvuserlib.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so modules names the real folder from here on.
  if (::mkdtemp(modules.data()) == nullptr) return fail("не создана временная папка: " + modules);
  const std::string lib = acUserLibName(args[0]), tmp = lib + ".tmp";
  const std::vector<std::string> argv = {compiler, "-shared", "-fPIC",    "-J" + modules,
                                         "-o",     tmp,       sources[0], sources[1]};
  const os::RunResult r = os::runprogram(argv);
  // Removed before the result is examined, so both outcomes clean up; rename sets ec afresh, so a
  // failed removal does not fail the build.
  fs::remove_all(modules, ec);
  if (r.error != 0 || r.status != 0) {
    fs::remove(tmp, ec);
    return fail(r.error != 0 ? "gfortran не запущен: " +
                                   std::error_code(r.error, std::generic_category()).message()
                             : "gfortran завершился с кодом " + std::to_string(r.status));
  }
  // Both names share a directory, so the rename stays within one file system.
  fs::rename(tmp, lib, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return fail("не записана библиотека пользовательского кода: " + lib);
  }
  os::writeconsole("Библиотека пользовательского кода: " + lib);
  return kOk;
}

}  // namespace hc
