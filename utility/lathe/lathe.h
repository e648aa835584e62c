// lathe: the closed surface of a body of revolution about the z axis, from a Lua script that
// gives the radius as a function of z (surf), the length (sz), the STL name (namestl) and the
// mesh counts (nz, nteta), written as an ASCII STL for a case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"
#include "utility/lua/aforlua.h"

namespace lathe {

// The run's data.
struct MyData {
  std::string namein;   // the script file name
  std::string namestl;  // the STL file name
  int noz = 50;         // steps along the axis (nz)
  int noteta = 64;      // steps around the axis (nteta)
  float sz = 0;         // length of the body
  float dteta = 0;      // angular step, 6.2831855 / noteta
  aforlua::Taforlua lua;
};

// One run: the utility module's state (the console rules and the STL writer), the binding's
// module state and the run's data.
struct Lathe {
  ut::Autools au;
  aforlua::Aforlua binding;
  MyData my;
};

// " *Ошибка: " + message + detail (detail: a name, as it is), then the stop with status 1.
[[noreturn]] void werr(ft::OsRule os, std::string_view message, std::string_view detail = {});
// surf(z); a missing surf or a failed call or result is fatal.
float getsurf(Lathe& l, float z);
// One quadrilateral of the side surface: its two facets.
void createrect(Lathe& l, float z1, float z2, float t1, float t2);
// The end cap at z: side -1 faces -z, any other side +z.
void cylends(Lathe& l, float z, int side);

// The whole run (args without the program's name); its exit status.
int LatheMain(const std::vector<std::string>& args);

}  // namespace lathe
