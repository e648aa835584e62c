// lathe's binding to the Lua 5.2 interpreter: one interpreter per Taforlua, with operations
// to load and run a script file, read and set its globals, pass and read arrays and tables,
// and call a global function with arguments and read its one result.
//
// Results marked 1/0 are 1 on success, 0 on failure. Nothing here stops the program: only
// taforlua_loadscript, taforlua_doscript and taforlua_dofun also write the interpreter's
// message to the console (one blank, "aForLUA.LoadScript error: " or "aForLUA.DoScript error: "
// and the message, no code-page conversion) and keep it in Aforlua::emsg.
//
// Every operation leaves the interpreter's stack as it found it, except for what a call
// leaves waiting by design: a prepared function with its arguments (taforlua_setfun ... the
// argument operations), then its one result (taforlua_dofun), which one of the result
// operations takes. A new taforlua_setfun or taforlua_loadscript drops a call left waiting.
//
// Numbers come back as 4-byte reals (beyond their range: infinities) or as 4-byte integers
// taken to the nearest, halves away from zero; a value that is no finite number in the range
// of a 4-byte integer fails there. Texts are fixed-length on our side: an out text keeps the
// length it comes with (blank-filled, cut at the last whole UTF-8 character); an in text goes
// without its trailing blanks, at most 1024 bytes of it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

struct lua_State;

namespace aforlua {

// The module state: the interpreter's last error message, at most kMaxMessage bytes.
inline constexpr std::size_t kMaxMessage = 4096;
struct Aforlua {
  std::string emsg;
};

struct LuaClose {
  void operator()(lua_State* L) const;
};

struct Taforlua {
  std::unique_ptr<lua_State, LuaClose> state;  // the interpreter; none until taforlua_create
  int nargs = -1;       // arguments pushed for the prepared call; -1 when no function is prepared
  bool called = false;  // the prepared function was called and its result waits
};

// ---- interpreter and script ----------------------------------------------------------------

// A new interpreter with all the standard libraries (running the script is lathe's job).
void taforlua_create(Taforlua& lua);
void taforlua_free(Taforlua& lua);
// Compiles the script file (text only: a precompiled chunk is refused), which then waits for
// taforlua_doscript.
int taforlua_loadscript(Taforlua& lua, std::string_view name, Aforlua& m);
// Runs the compiled script in protected mode, with no arguments and no results kept.
int taforlua_doscript(Taforlua& lua, Aforlua& m);

// ---- globals -------------------------------------------------------------------------------

// 1 when the global is a number; else 0 and out 0.
int taforlua_getvalreal(Taforlua& lua, std::string_view name, float& out);
int taforlua_getvalint(Taforlua& lua, std::string_view name, int& out);
// 1 when the global is a boolean; else 0 and out false.
int taforlua_getvalbool(Taforlua& lua, std::string_view name, bool& out);
// 1 when the global is not nil: its string form (a number converted; a table or a function
// gives blanks); 0 and blanks for nil.
int taforlua_getvalchar(Taforlua& lua, std::string_view name, std::string& out);
void taforlua_setvalreal(Taforlua& lua, std::string_view name, float v);
void taforlua_setvalint(Taforlua& lua, std::string_view name, int v);
void taforlua_setvalbool(Taforlua& lua, std::string_view name, bool v);
void taforlua_setvalchar(Taforlua& lua, std::string_view name, std::string_view v);
// The global becomes a new table with the keys 1..n and a's first n values (n <= a.size()).
void taforlua_setarrayreal(Taforlua& lua, std::string_view name, std::span<const float> a, int n);
// a(1..n) := 0 (n taken as at most a.size()); then, when the global is a table, its entries in
// the interpreter's order: the i-th one visited is stored in a(i) when it is a number and
// i <= n, and n becomes the number visited when that is at most n. 0 when it is no table.
int taforlua_getarrayreal(Taforlua& lua, std::string_view name, std::span<float> a, int& n);

// ---- global tables: opentable, entries, closetable(name) -----------------------------------

void opentable(Taforlua& lua);
void taforlua_settableentryreal(Taforlua& lua, std::string_view key, float v);
void taforlua_settableentryint(Taforlua& lua, std::string_view key, int v);
void taforlua_settableentrybool(Taforlua& lua, std::string_view key, bool v);
void taforlua_settableentrychar(Taforlua& lua, std::string_view key, std::string_view v);
// The table started by opentable becomes the global of that name.
void closetable(Taforlua& lua, std::string_view name);

// ---- function calls ------------------------------------------------------------------------

bool taforlua_isfunexists(Taforlua& lua, std::string_view name);
// 1 when the global is a function: it is prepared for a call (nargs 0). 0 leaves nothing
// prepared.
int taforlua_setfun(Taforlua& lua, std::string_view name);
// The same for a zero-terminated name (a literal, as each call of a function names it): one
// without trailing blanks is not copied.
int taforlua_setfun(Taforlua& lua, const char* name);
// The next argument of the prepared call (nothing without one).
void taforlua_setargreal(Taforlua& lua, float v);
void taforlua_setargint(Taforlua& lua, int v);
void taforlua_setargbool(Taforlua& lua, bool v);
void taforlua_setargchar(Taforlua& lua, std::string_view v);
// A table as the next argument: opentablearg, its entries, closetablearg.
void opentablearg(Taforlua& lua);
void taforlua_settableargreal(Taforlua& lua, std::string_view key, float v);
void taforlua_settableargint(Taforlua& lua, std::string_view key, int v);
void taforlua_settableargbool(Taforlua& lua, std::string_view key, bool v);
void taforlua_settableargchar(Taforlua& lua, std::string_view key, std::string_view v);
void closetablearg(Taforlua& lua);
// Calls the prepared function with its nargs arguments, asking for one result. 0 at once when
// nothing is prepared; 0 after a failed call, which leaves nothing waiting.
int taforlua_dofun(Taforlua& lua, Aforlua& m);
// The result of the call, taken once (nargs := -1): 1 when it converts to a number (numbers
// and numeric strings), is a boolean, or is not nil (its string form), else 0.
int taforlua_getfunresultreal(Taforlua& lua, float& out);
int taforlua_getfunresultint(Taforlua& lua, int& out);
int taforlua_getfunresultbool(Taforlua& lua, bool& out);
int taforlua_getfunresultchar(Taforlua& lua, std::string& out);

}  // namespace aforlua
