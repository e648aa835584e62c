// lathe's call of surf through the binding (taforlua_setfun, taforlua_setargreal,
// taforlua_dofun, taforlua_getfunresultreal) against the same calls made on the interpreter
// directly (lua_getglobal, lua_pushnumber, lua_pcallk, lua_tonumberx), 2·10^6 calls each.
// Goal: the binding at most 1.2 times the direct calls. Each time is the processor time of the
// process at its best over several runs, the two taken in turn.
//
//     lathe_bench [runs]
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>

#include "bench/besttime.h"
#include "utility/lua/aforlua.h"

namespace {

constexpr int kCalls = 2000000;
const char* const kScript = "function surf(z) return 1.5 + 0.25 * z end\n";

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  aforlua::Taforlua lua;
  aforlua::Aforlua m;
  aforlua::taforlua_create(lua);
  lua_State* L = lua.state.get();
  if (luaL_loadstring(L, kScript) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) return 1;

  double sumbinding = 0, sumdirect = 0;
  const auto [binding, direct] = benchtime::bestcpu(
      runs,
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          float r = 0;
          aforlua::taforlua_setfun(lua, "surf");
          aforlua::taforlua_setargreal(lua, static_cast<float>(i) * 1e-6f);
          aforlua::taforlua_dofun(lua, m);
          aforlua::taforlua_getfunresultreal(lua, r);
          sumbinding += r;
        }
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          lua_getglobal(L, "surf");
          lua_pushnumber(L, static_cast<float>(i) * 1e-6f);
          lua_pcallk(L, 1, 1, 0, 0, nullptr);
          int isnum = 0;
          sumdirect += static_cast<float>(lua_tonumberx(L, -1, &isnum));
          lua_settop(L, -2);
        }
      });
  std::printf("surf calls: %d\nbinding: %.3f s\ndirect:  %.3f s\nratio:   %.3f (goal <= 1.2)\n",
              kCalls, binding, direct, binding / direct);
  return sumbinding == sumdirect ? 0 : 2;
}
