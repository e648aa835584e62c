// The low-level text and stack routines of lathe's Lua binding, and the interpreter's type
// codes. Texts on our side are fixed-length and blank-filled; on the interpreter's side they
// are exact strings, so a text goes in without its trailing blanks.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace aforlua {

// The interpreter's type codes (Lua 5.2).
inline constexpr int lua_tnil = 0;
inline constexpr int lua_tboolean = 1;
inline constexpr int lua_tlightuserdata = 2;
inline constexpr int lua_tnumber = 3;
inline constexpr int lua_tstring = 4;
inline constexpr int lua_ttable = 5;
inline constexpr int lua_tfunction = 6;
inline constexpr int lua_tuserdata = 7;
inline constexpr int lua_tthread = 8;

// The longest text passed in, in bytes (cut at the last whole UTF-8 character).
inline constexpr std::size_t kMaxTextIn = 1024;

// Pushes the text without its trailing blanks, at most kMaxTextIn bytes of it.
void flua_pushlstring(lua_State* L, std::string_view text);
// Copies the string form of the value at the stack index into out, whose length it keeps:
// cut at that length (at the last whole UTF-8 character), blank-filled. A value without a
// string form (nil, a table, a function) gives blanks. A number is converted in place.
void flua_tolstring(lua_State* L, int index, std::string& out);
// With a table on top of the stack: t[i] := x.
void flua_setarrayfield(lua_State* L, int i, float x);
// Removes n values from the top of the stack.
void flua_pop(lua_State* L, int n = 1);

}  // namespace aforlua
