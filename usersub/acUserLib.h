// The user-code library of a case: kvuserlib compiles the two user-code sources casebuild wrote
// for the case (<prefix>0.f90, which holds the module of the solver's side, then <prefix>1.f90)
// with gfortran into the shared library <case>_user.so beside the compiled case, which every
// process of a run of the case loads.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hc {

// The default prefix of the user-code sources (casebuild's -f90: option).
inline constexpr std::string_view kUserSourcePrefix = "exezz/atempzz";

// The library of the case: the case's name without the extension of its last component
// (mycase.kid, mycase) followed by "_user.so".
std::string acUserLibName(std::string_view casePath);

// The program gfortran as the search path finds it; empty when none does.
std::string acFindCompiler(std::string_view path);

// kvuserlib with its arguments (after the program name): <case> [-f90:<prefix>]. gfortran
// (-shared -fPIC, module files in a temporary folder, started without a shell) builds the
// library under a temporary name beside it, which replaces the earlier library only when whole.
// Returns 0 when the library is built, 8 after an error message (no case, a source or gfortran
// not found, gfortran failed).
int acBuildUserLib(std::span<const std::string> args);

}  // namespace hc
