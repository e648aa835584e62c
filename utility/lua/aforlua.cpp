/*
 * Wraps a Lua interpreter so that C++ code can run a script, exchange globals and tables with it
 * and call its functions. The steps talk to each other through the interpreter's stack, while
 * nargs and called in Taforlua record what waits there: -1 means no call, 0 or more a prepared
 * function with that many arguments, and called that its result has replaced them. A call goes
 * through taforlua_setfun, the argument operations, taforlua_dofun and one result operation, in
 * that order. Small templates check the state and balance the stack; the public operations mostly
 * supply the conversion.
 */
#include "utility/lua/aforlua.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <lua.hpp>

#include "ftools/atString.h"
#include "os/atEncoding.h"
#include "os/atOS.h"
#include "utility/lua/lua_interface.h"

namespace aforlua {

namespace {

// Null until taforlua_create succeeds, so callers test lua.state before passing this to Lua.
lua_State* L(const Taforlua& lua) {
  return lua.state.get();
}

// A name as the interpreter takes it: without trailing blanks, zero-terminated. A name is
// made for every call of a function, so a short one is copied in place.
class CName {
 public:
  explicit CName(std::string_view name) {
    std::size_t n = name.size();
    while (n > 0 && name[n - 1] == ' ') --n;
    // Strictly less, to leave room for the terminating zero: 63 characters fit in buf_, 64 go to
    // long_.
    if (n < sizeof buf_) {
      for (std::size_t i = 0; i < n; ++i) buf_[i] = name[i];
      buf_[n] = '\0';
      p_ = buf_;
    } else {
      long_.assign(name.substr(0, n));
      p_ = long_.c_str();
    }
  }
  // No copies: p_ may point into this object's own buf_, and a copied pointer would still refer to
  // the old object.
  CName(const CName&) = delete;
  CName& operator=(const CName&) = delete;
  const char* c_str() const { return p_; }

 private:
  char buf_[64];
  std::string long_;
  // Valid only while the object lives. A temporary in an argument list lasts until the full call
  // has returned, which is long enough for its uses below.
  const char* p_ = nullptr;
};

// A Lua number as a 4-byte real: beyond the range of one, the infinity of its sign.
float tofloat(double x) {
  constexpr double big = std::numeric_limits<float>::max();
  // Tested before the cast, since converting a double outside the range of float is undefined. A
  // NaN fails both tests and stays a NaN.
  if (x > big) return std::numeric_limits<float>::infinity();
  if (x < -big) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// The nearest 4-byte integer, halves away from zero; false (k 0) for no finite number in range.
bool nearestint(double x, int& k) {
  k = 0;
  // Written as a negation so that a NaN is refused too. The bounds are those of the rounded value:
  // 2147483647.4 still gives 2147483647, while 2147483647.5 would round to one too many.
  if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
  k = static_cast<int>(std::lround(x));
  return true;
}

// The interpreter's message on top of the stack into emsg, removed, and its console line.
void failure(lua_State* s, Aforlua& m, std::string_view prefix) {
  std::size_t n = 0;
  // Null when the error value is neither a string nor a number; the message is then empty.
  const char* text = lua_tolstring(s, -1, &n);
  const std::string_view v = text ? std::string_view(text, n) : std::string_view();
  // Copied before the pop, because Lua may free the string once it is off the stack.
  m.emsg.assign(v.substr(0, os::utf8_cutbytes(v, kMaxMessage)));
  flua_pop(s);
  os::writeconsole(std::string(" ").append(prefix).append(ft::trimr(m.emsg)));
}

// Drops a prepared call (the function and its arguments) or a result left waiting.
void dropcall(Taforlua& lua) {
  // A call with two arguments holds three slots, the function included; once called, its single
  // result is all that is left.
  if (lua.nargs >= 0) flua_pop(L(lua), lua.called ? 1 : lua.nargs + 1);
  lua.nargs = -1;
  lua.called = false;
}

// True between taforlua_setfun and taforlua_dofun, the only time arguments may be added.
bool preparing(const Taforlua& lua) {
  return lua.state && lua.nargs >= 0 && !lua.called;
}

// Pushes the global, hands its type to get, and removes it again.
template <class Get>
int withglobal(Taforlua& lua, std::string_view name, Get get) {
  // Without an interpreter get never runs, so the callers set their out values to the failure
  // values beforehand. An unknown name arrives as nil and is popped like any other value, so get
  // must leave the stack as it found it.
  if (!lua.state) return 0;
  lua_getglobal(L(lua), CName(name).c_str());
  const int ok = get(lua_type(L(lua), -1)) ? 1 : 0;
  flua_pop(L(lua));
  return ok;
}

// push must leave exactly one value, which lua_setglobal then takes off the stack.
template <class Push>
void setglobal(Taforlua& lua, std::string_view name, Push push) {
  if (!lua.state) return;
  push(L(lua));
  lua_setglobal(L(lua), CName(name).c_str());
}

// table[key] := the value push gives, in the table on top of the stack.
template <class Push>
void settable(Taforlua& lua, std::string_view key, Push push) {
  // Serves both global tables and table arguments, as it looks only at the top of the stack.
  // lua_settable removes key and value, so the table is on top again for the next entry.
  if (!lua.state || lua_type(L(lua), -1) != lua_ttable) return;
  flua_pushlstring(L(lua), key);
  push(L(lua));
  lua_settable(L(lua), -3);
}

// nargs has to match what was pushed, since taforlua_dofun tells Lua to take that many values.
template <class Push>
void setarg(Taforlua& lua, Push push) {
  if (!preparing(lua)) return;
  push(L(lua));
  ++lua.nargs;
}

// Takes the waiting result: get reads it on top of the stack; the result is removed either way.
template <class Get>
int takeresult(Taforlua& lua, Get get) {
  // A result of the wrong type is used up as well: after a failed read, a second one of another
  // type finds nothing waiting.
  if (!lua.state || lua.nargs < 0 || !lua.called) return 0;
  const int ok = get() ? 1 : 0;
  lua_settop(L(lua), -2);
  lua.nargs = -1;
  lua.called = false;
  return ok;
}

// The widening to Lua's double is exact, so 0.1f shows up in a script as about 0.100000001, not
// 0.1.
auto pushreal(float v) {
  return [v](lua_State* s) { lua_pushnumber(s, v); };
}
auto pushint(int v) {
  return [v](lua_State* s) { lua_pushinteger(s, v); };
}
auto pushbool(bool v) {
  return [v](lua_State* s) { lua_pushboolean(s, v ? 1 : 0); };
}
// Captures the view, not the text; this holds because each caller runs the closure before it
// returns.
auto pushtext(std::string_view v) {
  return [v](lua_State* s) { flua_pushlstring(s, v); };
}

}  // namespace

// Defined here so that the header needs no more than a forward declaration of lua_State.
void LuaClose::operator()(lua_State* s) const {
  lua_close(s);
}

// ---- interpreter and script ----------------------------------------------------------------

void taforlua_create(Taforlua& lua) {
  // Closes an interpreter already held. luaL_newstate gives null when memory runs out, and the
  // other operations then do nothing or report failure.
  lua.state.reset(luaL_newstate());
  if (lua.state) luaL_openlibs(L(lua));
  lua.nargs = -1;
  lua.called = false;
}

// The stack goes with the interpreter, so the call fields are reset without popping anything.
void taforlua_free(Taforlua& lua) {
  lua.state.reset();
  lua.nargs = -1;
  lua.called = false;
}

int taforlua_loadscript(Taforlua& lua, std::string_view name, Aforlua& m) {
  if (!lua.state) return 0;
  // A waiting call has to go first, because taforlua_doscript refuses to run while nargs is 0 or
  // more.
  dropcall(lua);
  if (luaL_loadfilex(L(lua), CName(name).c_str(), "t") == LUA_OK) return 1;
  failure(L(lua), m, "aForLUA.LoadScript error: ");
  return 0;
}

int taforlua_doscript(Taforlua& lua, Aforlua& m) {
  // The nargs test keeps a function prepared by taforlua_setfun from being run as if it were the
  // script. lua_pcallk consumes the compiled script, so each run needs its own load.
  if (!lua.state || lua.nargs >= 0 || lua_type(L(lua), -1) != lua_tfunction) return 0;
  if (lua_pcallk(L(lua), 0, 0, 0, 0, nullptr) == LUA_OK) return 1;
  failure(L(lua), m, "aForLUA.DoScript error: ");
  return 0;
}

// ---- globals -------------------------------------------------------------------------------

int taforlua_getvalreal(Taforlua& lua, std::string_view name, float& out) {
  out = 0;
  return withglobal(lua, name, [&](int type) {
    // Compares the type instead of converting, so a global holding the string "12" fails here,
    // although taforlua_getfunresultreal accepts such a result.
    if (type != lua_tnumber) return false;
    out = tofloat(lua_tonumberx(L(lua), -1, nullptr));
    return true;
  });
}

int taforlua_getvalint(Taforlua& lua, std::string_view name, int& out) {
  out = 0;
  return withglobal(lua, name, [&](int type) {
    return type == lua_tnumber && nearestint(lua_tonumberx(L(lua), -1, nullptr), out);
  });
}

int taforlua_getvalbool(Taforlua& lua, std::string_view name, bool& out) {
  out = false;
  return withglobal(lua, name, [&](int type) {
    if (type != lua_tboolean) return false;
    out = lua_toboolean(L(lua), -1) != 0;
    return true;
  });
}

int taforlua_getvalchar(Taforlua& lua, std::string_view name, std::string& out) {
  // The caller sets the width by the length of out: one of 8 characters comes back as 8 blanks for
  // nil.
  out.assign(out.size(), ' ');
  return withglobal(lua, name, [&](int type) {
    if (type == lua_tnil) return false;
    flua_tolstring(L(lua), -1, out);
    return true;
  });
}

void taforlua_setvalreal(Taforlua& lua, std::string_view name, float v) {
  setglobal(lua, name, pushreal(v));
}
void taforlua_setvalint(Taforlua& lua, std::string_view name, int v) {
  setglobal(lua, name, pushint(v));
}
void taforlua_setvalbool(Taforlua& lua, std::string_view name, bool v) {
  setglobal(lua, name, pushbool(v));
}
void taforlua_setvalchar(Taforlua& lua, std::string_view name, std::string_view v) {
  setglobal(lua, name, pushtext(v));
}

void taforlua_setarrayreal(Taforlua& lua, std::string_view name, std::span<const float> a, int n) {
  setglobal(lua, name, [&](lua_State* s) {
    lua_createtable(s, 0, 0);
    // Never reads past a; an n of 0 or less makes an empty table.
    const int m = std::min(n, static_cast<int>(a.size()));
    for (int i = 1; i <= m; ++i) flua_setarrayfield(s, i, a[static_cast<std::size_t>(i - 1)]);
  });
}

int taforlua_getarrayreal(Taforlua& lua, std::string_view name, std::span<float> a, int& n) {
  // A negative n counts as 0. When the global is no table, this clamped value is what the caller
  // gets back.
  n = std::clamp(n, 0, static_cast<int>(a.size()));
  std::fill_n(a.begin(), n, 0.0f);
  return withglobal(lua, name, [&](int type) {
    if (type != lua_ttable) return false;
    lua_State* s = L(lua);
    int visited = 0;
    // A nil key starts the traversal. lua_next replaces the key with the next pair, and at the end
    // it pushes nothing, leaving the table on top for withglobal to pop.
    lua_pushnil(s);
    while (lua_next(s, -2) != 0) {
      // Entries that are no numbers count too and keep their place: with n = 5, values visited as
      // 1.5, "x", 2 give 1.5, 0, 2, 0, 0 and n = 3. With n = 2 they give 1.5, 0 and n stays 2.
      ++visited;
      if (visited <= n && lua_type(s, -1) == lua_tnumber)
        a[static_cast<std::size_t>(visited - 1)] = tofloat(lua_tonumberx(s, -1, nullptr));
      flua_pop(s);  // the value; the key stays for the next step
    }
    if (visited <= n) n = visited;
    return true;
  });
}

// ---- global tables -------------------------------------------------------------------------

void opentable(Taforlua& lua) {
  // The table stays on the stack until closetable, and the entry operations in between need it on
  // top.
  if (lua.state) lua_createtable(L(lua), 0, 0);
}
void taforlua_settableentryreal(Taforlua& lua, std::string_view key, float v) {
  settable(lua, key, pushreal(v));
}
void taforlua_settableentryint(Taforlua& lua, std::string_view key, int v) {
  settable(lua, key, pushint(v));
}
void taforlua_settableentrybool(Taforlua& lua, std::string_view key, bool v) {
  settable(lua, key, pushbool(v));
}
void taforlua_settableentrychar(Taforlua& lua, std::string_view key, std::string_view v) {
  settable(lua, key, pushtext(v));
}
void closetable(Taforlua& lua, std::string_view name) {
  if (lua.state && lua_type(L(lua), -1) == lua_ttable) lua_setglobal(L(lua), CName(name).c_str());
}

// ---- function calls ------------------------------------------------------------------------

bool taforlua_isfunexists(Taforlua& lua, std::string_view name) {
  return withglobal(lua, name, [](int type) { return type == lua_tfunction; }) == 1;
}

namespace {

// taforlua_setfun of a name as the interpreter takes it.
int setfun(Taforlua& lua, const char* name) {
  if (!lua.state) return 0;
  // Done before the lookup, so that a name that is no function also leaves nothing prepared.
  dropcall(lua);
  lua_getglobal(L(lua), name);
  if (lua_type(L(lua), -1) != lua_tfunction) {
    lua_settop(L(lua), -2);
    return 0;
  }
  lua.nargs = 0;
  return 1;
}

}  // namespace

int taforlua_setfun(Taforlua& lua, std::string_view name) {
  return setfun(lua, CName(name).c_str());
}
int taforlua_setfun(Taforlua& lua, const char* name) {
  const std::size_t n = std::strlen(name);
  // The explicit string_view selects the trimming overload; passing the pointer would call this
  // function again without end.
  if (n > 0 && name[n - 1] == ' ') return taforlua_setfun(lua, std::string_view(name, n));
  return setfun(lua, name);
}

void taforlua_setargreal(Taforlua& lua, float v) {
  setarg(lua, pushreal(v));
}
void taforlua_setargint(Taforlua& lua, int v) {
  setarg(lua, pushint(v));
}
void taforlua_setargbool(Taforlua& lua, bool v) {
  setarg(lua, pushbool(v));
}
void taforlua_setargchar(Taforlua& lua, std::string_view v) {
  setarg(lua, pushtext(v));
}

void opentablearg(Taforlua& lua) {
  // Not yet counted in nargs; closetablearg does that once the entries are in.
  if (preparing(lua)) lua_createtable(L(lua), 0, 0);
}
void taforlua_settableargreal(Taforlua& lua, std::string_view key, float v) {
  settable(lua, key, pushreal(v));
}
void taforlua_settableargint(Taforlua& lua, std::string_view key, int v) {
  settable(lua, key, pushint(v));
}
void taforlua_settableargbool(Taforlua& lua, std::string_view key, bool v) {
  settable(lua, key, pushbool(v));
}
void taforlua_settableargchar(Taforlua& lua, std::string_view key, std::string_view v) {
  settable(lua, key, pushtext(v));
}
void closetablearg(Taforlua& lua) {
  if (preparing(lua) && lua_type(L(lua), -1) == lua_ttable) ++lua.nargs;
}

int taforlua_dofun(Taforlua& lua, Aforlua& m) {
  if (!preparing(lua)) return 0;
  // Takes the function and its arguments off the stack and leaves one value: the result, nil if
  // the function returned none, or the error message.
  if (lua_pcallk(L(lua), lua.nargs, 1, 0, 0, nullptr) == LUA_OK) {
    lua.called = true;
    return 1;
  }
  // Function and arguments are already gone; a count left here would make the next dropcall pop
  // slots that do not exist.
  lua.nargs = -1;
  failure(L(lua), m, "aForLUA.DoScript error: ");
  return 0;
}

int taforlua_getfunresultreal(Taforlua& lua, float& out) {
  out = 0;
  return takeresult(lua, [&] {
    // Tells a real 0 from a value that does not convert, for which lua_tonumberx also returns 0.
    int isnum = 0;
    const double v = lua_tonumberx(L(lua), -1, &isnum);
    if (isnum != 0) out = tofloat(v);
    return isnum != 0;
  });
}

int taforlua_getfunresultint(Taforlua& lua, int& out) {
  out = 0;
  return takeresult(lua, [&] {
    int isnum = 0;
    const double v = lua_tonumberx(L(lua), -1, &isnum);
    // A result of 2.5 gives 3; 3e9 is a number but beyond the range, so it fails with out 0.
    return isnum != 0 && nearestint(v, out);
  });
}

int taforlua_getfunresultbool(Taforlua& lua, bool& out) {
  out = false;
  return takeresult(lua, [&] {
    // No Lua truth rules here: a result of 1 or nil is a failure, not true or false.
    if (lua_type(L(lua), -1) != lua_tboolean) return false;
    out = lua_toboolean(L(lua), -1) != 0;
    return true;
  });
}

int taforlua_getfunresultchar(Taforlua& lua, std::string& out) {
  out.assign(out.size(), ' ');
  return takeresult(lua, [&] {
    if (lua_type(L(lua), -1) == lua_tnil) return false;
    flua_tolstring(L(lua), -1, out);
    return true;
  });
}

}  // namespace aforlua
