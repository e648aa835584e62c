/*
 * Turns the radius function of a Lua script into a closed STL surface about the z axis. LatheMain
 * checks the arguments, then readscript runs the script and fills the run's data, and writebody
 * writes the side ring by ring and the two end caps. All of them share one Lathe, whose Lua state
 * must be loaded before getsurf is called. A failed check goes to werr, which does not return, so
 * the code after it can rely on the check.
 */
#include "utility/lathe/lathe.h"

#include <cmath>
#include <filesystem>

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "os/atOS.h"

namespace lathe {

namespace {

using ut::Vec3;

// One console line: one blank, then the line (its own texts already in the rules' code page).
void say(ft::OsRule os, std::string_view line) {
  ut::writeconsole(os, std::string(" ").append(line));
}

// The name holds ".lua" somewhere, in any letter case.
bool hasluaext(std::string_view name) {
  std::string low(name);
  ft::tolower(low, ft::OsRule::Win);  // ASCII letters fold the same under both rules
  return low.find(".lua") != std::string::npos;
}

// The point of the surface at axial position z and angle t, radius r.
Vec3 point(float r, float t, float z) {
  // Angle 0 points along +y and grows towards +x, clockwise seen from +z; the corner orders below
  // depend on this.
  return {r * std::sin(t), r * std::cos(t), z};
}

// The STL would replace the script it was made from.
bool isscript(const std::string& stl, const std::string& script) {
  std::error_code ec;
  // With an error code the call returns false instead of throwing, so an STL that does not exist
  // yet passes. Two spellings of the same file are still recognised.
  return std::filesystem::equivalent(stl, script, ec);
}

}  // namespace

void werr(ft::OsRule os, std::string_view message, std::string_view detail) {
  // Only the message is converted; the detail is a file name and is printed as it is.
  say(os, ut::tooltext(os, std::string("*Ошибка: ").append(message)) + ft::trimr(detail));
  ft::stopcode(1);
}

// Called twice for each quadrilateral and once for each cap, so surf must give the same radius for
// the same z or neighbouring facets will not meet.
float getsurf(Lathe& l, float z) {
  aforlua::Taforlua& lua = l.my.lua;
  if (aforlua::taforlua_setfun(lua, "surf") == 0)
    werr(l.au.os, "в исходных данных нет функции surf.");
  aforlua::taforlua_setargreal(lua, z);
  float r = 0;
  if (aforlua::taforlua_dofun(lua, l.binding) == 0 ||
      aforlua::taforlua_getfunresultreal(lua, r) == 0)
    werr(l.au.os, "при выполнении функции surf.");
  return r;
}

void createrect(Lathe& l, float z1, float z2, float t1, float t2) {
  const float r1 = getsurf(l, z1);
  const float r2 = getsurf(l, z2);
  // The corners go up at t1 and down at t2, which makes the normals point outwards.
  const Vec3 a = point(r1, t1, z1), b = point(r2, t1, z2), c = point(r2, t2, z2),
             d = point(r1, t2, z1);
  ut::ataddrectstl(l.au.stlout, a.data(), b.data(), c.data(), d.data());
}

void cylends(Lathe& l, float z, int side) {
  const float r = getsurf(l, z);
  const Vec3 o = {0, 0, z};
  // A fan of triangles round the axis point. It uses dteta, so writebody has to set that first.
  for (int k = 1; k <= l.my.noteta; ++k) {
    const Vec3 p1 = point(r, static_cast<float>(k - 1) * l.my.dteta, z);
    const Vec3 p2 = point(r, static_cast<float>(k) * l.my.dteta, z);
    if (side == -1)
      ut::ataddfacetstl(l.au.stlout, p1.data(), p2.data(), o.data());
    else
      ut::ataddfacetstl(l.au.stlout, p2.data(), p1.data(), o.data());
  }
}

namespace {

// Steps 3-8: the script run, its globals read into my.
void readscript(Lathe& l, const std::string& arg) {
  const ft::OsRule os = l.au.os;
  MyData& my = l.my;
  my.namein = ft::trimr(arg);
  // Remembered because it also decides the STL name: the argument body adds .stl to namestl, while
  // body.lua leaves it without an addition.
  const bool appended = !hasluaext(my.namein);
  if (appended) my.namein += ".lua";
  const std::string script = ft::findinputfile(my.namein, os);
  if (script.empty()) werr(os, "отсутствует Файл: ", my.namein);

  aforlua::taforlua_create(my.lua);
  if (aforlua::taforlua_loadscript(my.lua, script, l.binding) == 0 ||
      aforlua::taforlua_doscript(my.lua, l.binding) == 0)
    werr(os, "неверная структура файла: ", my.namein);

  std::string name(256, ' ');
  if (aforlua::taforlua_getvalchar(my.lua, "namestl", name) == 0)
    werr(os, "не указана переменная: namestl");
  my.namestl = ut::lowerlast(name, os);
  if (appended) my.namestl += ".stl";
  // Must come after the name is final and before writebody opens the file, which would overwrite
  // the script.
  if (isscript(my.namestl, script))
    werr(os, "имя STL-файла совпадает с именем скрипта: ", my.namestl);

  if (aforlua::taforlua_getvalint(my.lua, "nz", my.noz) == 0) my.noz = 50;
  if (aforlua::taforlua_getvalint(my.lua, "nteta", my.noteta) == 0) my.noteta = 64;
  // Checked here so that a missing surf stops the run before an STL is created.
  if (!aforlua::taforlua_isfunexists(my.lua, "surf")) werr(os, "не указана функция surf");
  if (aforlua::taforlua_getvalreal(my.lua, "sz", my.sz) == 0)
    werr(os, "не указана длина объекта sz");
}

// Steps 9-13: the surface.
void writebody(Lathe& l) {
  MyData& my = l.my;
  if (!ut::atopensavestl(l.au.stlout, my.namestl, "create by lathe", 0, false))
    werr(l.au.os, "не удается создать Файл: ", my.namestl);
  // With nz = 0 the quotient is not used, as the loop below does not run and only the caps are
  // written.
  const float dz = my.sz / static_cast<float>(my.noz);
  my.dteta = 6.2831855f / static_cast<float>(my.noteta);
  // Heights and angles are products of the index, not running sums, so neighbouring quadrilaterals
  // get identical corners.
  for (int i = 1; i <= my.noz; ++i)
    for (int j = 1; j <= my.noteta; ++j)
      createrect(l, static_cast<float>(i - 1) * dz, static_cast<float>(i) * dz,
                 static_cast<float>(j - 1) * my.dteta, static_cast<float>(j) * my.dteta);
  cylends(l, 0, -1);
  cylends(l, my.sz, 1);
  if (!ut::atclosesavestl(l.au.stlout)) werr(l.au.os, "не удается создать Файл: ", my.namestl);
  const ft::OsRule os = l.au.os;
  say(os, ut::tooltext(os, "Файл \"") + my.namestl + ut::tooltext(os, " создан успешно!"));
}

}  // namespace

int LatheMain(const std::vector<std::string>& args) {
  return ft::runguarded("lathe", [&] {
    Lathe l;
    ut::initutil(l.au);
    const ft::OsRule os = l.au.os;
    say(os, ut::tooltext(os, "lathe: Утилита создания осесимметричных STL-объектов, ver. 0.1"));
    // A wrong number of arguments prints the usage and ends with status 0.
    if (args.size() != 1) {
      say(os, ut::tooltext(os, "lathe: команда запуска:"));
      os::writeconsole("   lathe.exe <LUA-file>");
      return;
    }
    readscript(l, args[0]);
    writebody(l);
  });
}

}  // namespace lathe
