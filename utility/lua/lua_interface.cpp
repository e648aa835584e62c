/*
 * Moves texts and numbers between the caller's strings and the Lua stack, working on the given
 * lua_State and keeping nothing between calls.
 */
#include "utility/lua/lua_interface.h"

#include <lua.hpp>

#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace aforlua {

// The header spells these codes out without lua.hpp, so a Lua numbered differently stops the build
// here.
static_assert(lua_tnil == LUA_TNIL && lua_tboolean == LUA_TBOOLEAN &&
              lua_tlightuserdata == LUA_TLIGHTUSERDATA && lua_tnumber == LUA_TNUMBER &&
              lua_tstring == LUA_TSTRING && lua_ttable == LUA_TTABLE &&
              lua_tfunction == LUA_TFUNCTION && lua_tuserdata == LUA_TUSERDATA &&
              lua_tthread == LUA_TTHREAD);

void flua_pushlstring(lua_State* L, std::string_view text) {
  const std::string_view t = text.substr(0, ft::trimlen(text));
  lua_pushlstring(L, t.data(), os::utf8_cutbytes(t, kMaxTextIn));
}

void flua_tolstring(lua_State* L, int index, std::string& out) {
  const std::size_t len = out.size();
  // Blanks go in first, so the early return on a null string already leaves a blank text.
  out.assign(len, ' ');
  std::size_t n = 0;
  const char* s = lua_tolstring(L, index, &n);
  if (s == nullptr) return;
  const std::string_view v(s, n);
  const std::size_t k = os::utf8_cutbytes(v, len);
  out.replace(0, k, v.substr(0, k));
}

void flua_setarrayfield(lua_State* L, int i, float x) {
  lua_pushinteger(L, i);
  lua_pushnumber(L, x);
  // Key and value lie above the table, hence -3; lua_settable pops both.
  lua_settable(L, -3);
}

void flua_pop(lua_State* L, int n) {
  // For n = 1 this is index -2, which keeps everything below the top value.
  lua_settop(L, -n - 1);
}

}  // namespace aforlua
