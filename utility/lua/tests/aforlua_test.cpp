// The binding on real scripts: values and texts both ways, calls, and the stack left as found.
#include "utility/lua/aforlua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <lua.hpp>
#include <string>
#include <vector>

#include "utility/lua/lua_interface.h"
#include "utility/tests/tooltest.h"

namespace {

using namespace aforlua;
namespace fs = std::filesystem;

// An interpreter that has run the script text; the console lines it wrote in console.
struct Script {
  Taforlua lua;
  Aforlua m;
  std::string console;
  int loaded = 0, ran = 0;
  // The console is captured only around loading and running, so console holds just what those two
  // steps and the script itself print.
  explicit Script(const std::string& name, const std::string& text) {
    const fs::path dir = tooltest::scratch(name);
    tooltest::writefile(dir / "s.lua", text);
    taforlua_create(lua);
    testing::internal::CaptureStdout();
    // The blanks appended to the path check that a blank-filled file name still opens.
    loaded = taforlua_loadscript(lua, (dir / "s.lua").string() + "   ", m);
    // A script that fails to load is not run, so ran keeps 0 and a test can tell the two failures
    // apart by loaded and ran.
    if (loaded == 1) ran = taforlua_doscript(lua, m);
    console = testing::internal::GetCapturedStdout();
  }
  int top() { return lua_gettop(lua.state.get()); }
};

// Globals and functions shared by most tests, chosen for their edges: ns is a numeric string, huge
// exceeds both int and float, name is Cyrillic at two bytes a letter, arr holds a non-number at
// index 3, and none returns nothing.
const char* const kValues =
    "nz = 2.6\nns = '3'\nx = 12.5\nhalf = 2.5\nmhalf = -2.5\nhuge = 1e300\nyes = true\n"
    "t = {}\nname = 'Тело'\n"
    "function half_s() return '2.5' end\nfunction abc() return 'abc' end\n"
    "function neg() return -2.5 end\nfunction none() end\nfunction boom() error('boom') end\n"
    "function sum(t) return t.a + t.b * 10 end\nfunction cat(a, b, c, d) return a .. b .. "
    "tostring(c) .. d end\narr = {1, 2, 'x', 4}\n";

TEST(Aforlua, GlobalsMustBeNumbersAndRoundHalfAwayFromZero) {
  Script s("globals", kValues);
  ASSERT_EQ(s.ran, 1) << s.console;
  // Starts at a value no getter should leave behind, so the 0 stored by a failing getter is
  // visible.
  int k = -1;
  EXPECT_EQ(taforlua_getvalint(s.lua, "nz", k), 1);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(taforlua_getvalint(s.lua, "ns", k), 0);  // a numeric string is no number here
  EXPECT_EQ(k, 0);
  struct Case {
    const char* name;
    // The halves go away from zero (2.5 to 3, -2.5 to -3), while 1e300 does not fit an int and
    // fails with 0, just as a missing name or a table does.
    int ok, value;
  } cases[] = {{"half", 1, 3}, {"mhalf", 1, -3}, {"huge", 0, 0}, {"missing", 0, 0}, {"t", 0, 0}};
  for (const Case& c : cases) {
    k = -1;
    EXPECT_EQ(taforlua_getvalint(s.lua, c.name, k), c.ok) << c.name;
    EXPECT_EQ(k, c.value) << c.name;
  }
  float r = -1;
  EXPECT_EQ(taforlua_getvalreal(s.lua, "x  ", r), 1);  // trailing blanks of a name drop
  EXPECT_EQ(r, 12.5f);
  EXPECT_EQ(taforlua_getvalreal(s.lua, "huge", r), 1);
  // Unlike the integer getter, the real getter reports success for 1e300, which lies beyond float
  // range and arrives as positive infinity.
  EXPECT_TRUE(std::isinf(r) && r > 0);
  EXPECT_EQ(taforlua_getvalreal(s.lua, "ns", r), 0);
  EXPECT_EQ(r, 0.0f);
  bool b = false;
  EXPECT_EQ(taforlua_getvalbool(s.lua, "yes", b), 1);
  EXPECT_TRUE(b);
  // A number does not count as a boolean, although Lua itself would treat 12.5 as true; the getter
  // fails and resets b to false.
  EXPECT_EQ(taforlua_getvalbool(s.lua, "x", b), 0);
  EXPECT_FALSE(b);
  EXPECT_EQ(s.top(), 0);
}

TEST(Aforlua, TextsAreBlankFilledAndCutAtWholeCharacters) {
  Script s("texts", kValues);
  std::string out(8, '?');
  // A number has a string form, so the text getter accepts it, where the numeric getters refuse
  // the string ns.
  EXPECT_EQ(taforlua_getvalchar(s.lua, "x", out), 1);
  EXPECT_EQ(out, "12.5    ");
  out.assign(8, '?');
  EXPECT_EQ(taforlua_getvalchar(s.lua, "missing", out), 0);
  EXPECT_EQ(out, std::string(8, ' '));
  // Success here means that the global exists, not that it gave text: the table returns 1 with
  // blanks, the missing name 0 with the same blanks.
  EXPECT_EQ(taforlua_getvalchar(s.lua, "t", out), 1);  // a table: no string form
  EXPECT_EQ(out, std::string(8, ' '));
  out.assign(5, '?');  // "Тело" is 8 bytes: two whole letters fit, the third would split
  EXPECT_EQ(taforlua_getvalchar(s.lua, "name", out), 1);
  EXPECT_EQ(out, "Те ");
  // in: without trailing blanks, at most 1024 bytes
  taforlua_setvalchar(s.lua, "v", "abc   ");
  // Longer than kMaxTextIn, so only 1024 of the 2000 bytes may reach Lua.
  taforlua_setvalchar(s.lua, "w", std::string(2000, 'w'));
  lua_State* L = s.lua.state.get();
  // The lengths are measured by Lua itself, which sees the exact strings. The two results lie in
  // order, #v at -2 and #w at -1.
  luaL_loadstring(L, "return #v, #w");
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), LUA_OK);
  EXPECT_EQ(lua_tointeger(L, -2), 3);
  EXPECT_EQ(lua_tointeger(L, -1), 1024);
  // These results were fetched through the raw Lua API, so the test clears them itself.
  lua_settop(L, 0);
}

TEST(Aforlua, ResultsConvertNumericStringsAndAreTakenOnce) {
  Script s("results", kValues);
  float r = -1;
  // The order of a call is setfun, then the arguments, then dofun, then one getter for the result.
  ASSERT_EQ(taforlua_setfun(s.lua, "half_s"), 1);
  ASSERT_EQ(taforlua_dofun(s.lua, s.m), 1);
  // Results convert more freely than globals: the string '2.5' is taken as a number here, while
  // the global ns is refused.
  EXPECT_EQ(taforlua_getfunresultreal(s.lua, r), 1);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(taforlua_getfunresultreal(s.lua, r), 0);  // read twice: the second fails
  // With the result taken, nargs is back at -1, the mark of no call in preparation; 0 would be a
  // prepared call without arguments.
  EXPECT_EQ(s.lua.nargs, -1);

  int k = 0;
  taforlua_setfun(s.lua, "neg");
  taforlua_dofun(s.lua, s.m);
  // Results round like globals, half away from zero: -2.5 gives -3.
  EXPECT_EQ(taforlua_getfunresultint(s.lua, k), 1);
  EXPECT_EQ(k, -3);

  taforlua_setfun(s.lua, "abc");
  taforlua_dofun(s.lua, s.m);
  // A string that is not numeric fails, and r is reset to 0 rather than keeping 2.5 from the first
  // call.
  EXPECT_EQ(taforlua_getfunresultreal(s.lua, r), 0);
  EXPECT_EQ(r, 0.0f);

  std::string out(6, '?');
  taforlua_setfun(s.lua, "neg");
  taforlua_dofun(s.lua, s.m);
  EXPECT_EQ(taforlua_getfunresultchar(s.lua, out), 1);
  EXPECT_EQ(out, "-2.5  ");
  taforlua_setfun(s.lua, "none");
  taforlua_dofun(s.lua, s.m);
  // The call itself works, but the function returns nothing, so there is no result to read.
  EXPECT_EQ(taforlua_getfunresultchar(s.lua, out), 0);

  EXPECT_EQ(taforlua_dofun(s.lua, s.m), 0);  // nothing prepared
  // x is a number, not a function. The refused setfun leaves nothing prepared, so the dofun after
  // it fails too.
  EXPECT_EQ(taforlua_setfun(s.lua, "x"), 0);
  EXPECT_EQ(taforlua_dofun(s.lua, s.m), 0);
  EXPECT_TRUE(taforlua_isfunexists(s.lua, "sum"));
  EXPECT_FALSE(taforlua_isfunexists(s.lua, "x"));
  EXPECT_EQ(s.top(), 0);
}

TEST(Aforlua, ArgumentsAndATableArgumentReachTheFunction) {
  Script s("args", kValues);
  ASSERT_EQ(taforlua_setfun(s.lua, "sum"), 1);
  // Between opentablearg and closetablearg the entries go into one table, which counts as a single
  // argument however many entries it has.
  opentablearg(s.lua);
  taforlua_settableargreal(s.lua, "a", 1.5f);
  taforlua_settableargint(s.lua, "b  ", 2);
  closetablearg(s.lua);
  EXPECT_EQ(s.lua.nargs, 1);
  ASSERT_EQ(taforlua_dofun(s.lua, s.m), 1);
  float r = 0;
  EXPECT_EQ(taforlua_getfunresultreal(s.lua, r), 1);
  // 1.5 + 2 * 10 = 21.5, which also shows that the key "b  " arrived as b.
  EXPECT_EQ(r, 21.5f);

  ASSERT_EQ(taforlua_setfun(s.lua, "cat"), 1);
  taforlua_setargchar(s.lua, "x  ");
  taforlua_setargint(s.lua, 7);
  taforlua_setargbool(s.lua, true);
  // 0.5 is exact in a float, so its text in Lua is "0.5" without stray digits.
  taforlua_setargreal(s.lua, 0.5f);
  ASSERT_EQ(taforlua_dofun(s.lua, s.m), 1);
  std::string out(12, ' ');
  EXPECT_EQ(taforlua_getfunresultchar(s.lua, out), 1);
  // "x" lost its blanks on the way in; x, 7, true and 0.5 make 9 characters, and three blanks fill
  // out to 12.
  EXPECT_EQ(out, "x7true0.5   ");
  EXPECT_EQ(s.top(), 0);
}

TEST(Aforlua, ArraysAndTablesBothWays) {
  Script s("arrays", kValues);
  std::vector<float> a(10, -1.0f);
  // n goes in as the number of elements wanted and comes back as the number found.
  int n = 3;
  EXPECT_EQ(taforlua_getarrayreal(s.lua, "arr", a, n), 1);
  EXPECT_EQ(n, 3);
  // The third element 'x' is no number and reads as 0 without failing the call; the fourth slot
  // keeps -1, so nothing is written past n.
  EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 4), (std::vector<float>{1, 2, 0, -1}));
  n = 10;
  std::fill(a.begin(), a.end(), -1.0f);
  EXPECT_EQ(taforlua_getarrayreal(s.lua, "arr", a, n), 1);
  EXPECT_EQ(n, 4);
  // Ten were asked for and arr has four, so n drops to 4. The slot after them is zeroed instead of
  // keeping -1, and the 0 for 'x' does not end the count.
  EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 5), (std::vector<float>{1, 2, 0, 4, 0}));
  n = 2;
  // x is a number, not a table: the getter fails and still zeroes the output.
  EXPECT_EQ(taforlua_getarrayreal(s.lua, "x", a, n), 0);
  EXPECT_EQ(a[0], 0.0f);

  const std::vector<float> b = {0.5f, 1.5f, 2.5f};
  taforlua_setarrayreal(s.lua, "b", b, 3);
  taforlua_setvalreal(s.lua, "r", 0.25f);
  taforlua_setvalint(s.lua, "i", 4);
  taforlua_setvalbool(s.lua, "f", false);
  // The table is built without a name; closetable gives it one, making it the global cfg.
  opentable(s.lua);
  taforlua_settableentryreal(s.lua, "p", 2);
  taforlua_settableentrychar(s.lua, "q", "on ");
  taforlua_settableentrybool(s.lua, "flag", true);
  taforlua_settableentryint(s.lua, "k", 3);
  closetable(s.lua, "cfg");
  lua_State* L = s.lua.state.get();
  luaL_loadstring(L,
                  "return #b .. ' ' .. b[1] + b[3] .. ' ' .. r * i .. ' ' .. tostring(f) .. ' ' "
                  ".. cfg.p * cfg.k .. cfg.q .. tostring(cfg.flag)");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
  // In order: #b is 3, 0.5 + 2.5 = 3, 0.25 * 4 = 1, f is false, then 2 * 3 = 6 joined to "on"
  // without its blank and to true. Whole numbers print without ".0", as in Lua 5.2.
  EXPECT_STREQ(lua_tostring(L, -1), "3 3 1 false 6ontrue");
  lua_settop(L, 0);
}

TEST(Aforlua, BadScriptsAreRefusedWithTheInterpretersMessage) {
  Script syntax("syntax", "x = = 1\n");
  EXPECT_EQ(syntax.loaded, 0);
  // rfind from position 0 matches only at the start, so this checks that the console opens with
  // the message.
  EXPECT_EQ(syntax.console.rfind(" aForLUA.LoadScript error: ", 0), 0u) << syntax.console;
  EXPECT_NE(syntax.m.emsg.find("s.lua:1:"), std::string::npos) << syntax.m.emsg;
  EXPECT_EQ(syntax.top(), 0);

  // This text compiles and fails only when run, so loaded is 1 and ran is 0.
  Script fails("fails", "error('no way')\n");
  EXPECT_EQ(fails.loaded, 1);
  EXPECT_EQ(fails.ran, 0);
  EXPECT_EQ(fails.console.rfind(" aForLUA.DoScript error: ", 0), 0u) << fails.console;
  EXPECT_NE(fails.m.emsg.find("no way"), std::string::npos);
  EXPECT_EQ(fails.top(), 0);

  // a precompiled chunk, made by a script of its own
  const fs::path dir = tooltest::scratch("dump");
  // string.dump gives the function's bytecode, and 'wb' keeps its bytes unchanged where text mode
  // would translate line ends.
  Script maker("dumpmaker",
               "local f = io.open('" + (dir / "c.lua").string() +
                   "', 'wb')\nf:write(string.dump(function() x = 1 end))\nf:close()\n");
  ASSERT_EQ(maker.ran, 1) << maker.console;
  Taforlua lua;
  Aforlua m;
  // Script always writes and loads its own text file, so this interpreter is set up by hand to
  // load the dumped one.
  taforlua_create(lua);
  testing::internal::CaptureStdout();
  EXPECT_EQ(taforlua_loadscript(lua, (dir / "c.lua").string(), m), 0);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("aForLUA.LoadScript error: "), std::string::npos);
  // The refusal must be for the chunk's binary form, not for a file that could not be found.
  EXPECT_NE(m.emsg.find("binary"), std::string::npos) << m.emsg;
  EXPECT_EQ(taforlua_doscript(lua, m), 0);  // nothing was loaded
  taforlua_free(lua);
  // Freeing resets the pointer, which is how later operations can tell that there is no
  // interpreter.
  EXPECT_EQ(lua.state, nullptr);
  EXPECT_EQ(taforlua_setfun(lua, "f"), 0);  // no interpreter: every operation fails
}

TEST(Aforlua, FailingGettersAndCallsLeaveTheStackAsItWas) {
  Script s("stack", kValues);
  lua_State* L = s.lua.state.get();
  // With a value already below, code that cleared the whole stack instead of its own part would be
  // caught, which a check for height 0 would miss.
  lua_pushinteger(L, 42);  // something of the caller's on the stack
  const int top = lua_gettop(L);
  testing::internal::CaptureStdout();
  // Repetition makes a small leak plain: one slot left per round would add 50.
  for (int i = 0; i < 50; ++i) {
    std::string out(4, ' ');
    float r = 0;
    int k = 0;
    bool b = false;
    std::vector<float> a(2);
    int n = 2;
    taforlua_getvalchar(s.lua, "missing", out);
    taforlua_getvalreal(s.lua, "ns", r);
    taforlua_getvalint(s.lua, "t", k);
    taforlua_getvalbool(s.lua, "x", b);
    taforlua_getarrayreal(s.lua, "x", a, n);
    // calls that fail at each step: no function, an error, a result of the wrong kind, a
    // call prepared and dropped, arguments without a call
    taforlua_setfun(s.lua, "missing");
    // The setfun before this was refused, so this argument and the table argument after it have no
    // call to belong to and must not stay on the stack.
    taforlua_setargreal(s.lua, 1);
    opentablearg(s.lua);
    taforlua_settableargreal(s.lua, "a", 1);
    closetablearg(s.lua);
    taforlua_dofun(s.lua, s.m);
    taforlua_setfun(s.lua, "boom");
    taforlua_setargint(s.lua, 1);
    taforlua_dofun(s.lua, s.m);
    // The call to boom failed, so no result is waiting; the getter must not take the caller's 42
    // for one.
    taforlua_getfunresultreal(s.lua, r);
    taforlua_setfun(s.lua, "abc");
    taforlua_dofun(s.lua, s.m);
    taforlua_getfunresultint(s.lua, k);
    taforlua_setfun(s.lua, "yes");
    taforlua_setfun(s.lua, "sum");
    taforlua_setargreal(s.lua, 2);
    // sum was prepared with one argument but not run. Preparing neg must drop both the function
    // and its argument.
    taforlua_setfun(s.lua, "neg");
    taforlua_dofun(s.lua, s.m);
    taforlua_getfunresultbool(s.lua, b);
    taforlua_settableentryreal(s.lua, "a", 1);  // no table open
    closetable(s.lua, "nothing");
  }
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(lua_gettop(L), top);
  // Height alone could match by chance after one pop too many and one push too many, so the value
  // is checked as well.
  EXPECT_EQ(lua_tointeger(L, -1), 42);
  EXPECT_NE(s.m.emsg.find("boom"), std::string::npos);
  // The loop runs no taforlua_doscript, so a failing function call is reported under the DoScript
  // prefix too.
  EXPECT_NE(console.find(" aForLUA.DoScript error: "), std::string::npos);
}

}  // namespace
