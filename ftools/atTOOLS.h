// Start-up state of every console program: operating-system rules, folder delimiter,
// install folder and message-catalogue language; command-line options and paths.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ftools/atString.h"

namespace ft {

// Folder delimiter of the rules: "\\" under the Windows rules, "/" under the Linux rules.
constexpr char pathdelim(OsRule os) {
  return os == OsRule::Win ? '\\' : '/';
}

// The start-up state of a program, made by initutil and held by the program's context; the
// routines that depend on it take the part they need (most take only os).
struct Tools {
  OsRule os = OsRule::Linux;  // the rules: "win" or "linux"
  std::string pathkvor;       // install folder, always ending with dl() after initutil
  std::string lang = "ru";    // language code of the message catalogue
  bool win() const { return os == OsRule::Win; }
  char dl() const { return pathdelim(os); }  // folder delimiter of the rules
};

// The rules from the environment: KVOROS unset or blank, or beginning with "linux" in any
// letter case, gives the Linux rules; any other value the Windows rules.
OsRule osrules();

// The start-up state from the environment: the rules (osrules), the install folder (KVOR7QT, else
// $HOME/kvor7qt/ or c:\kvor7qt\) and the catalogue language (the "language=xx" line of etc/locale.k
// in the install folder, else "ru").
Tools initutil();

// Looks for the option -key or -key:value (any leading character instead of the dash) among
// the command-line arguments (those after the program name); the first match counts. The value
// loses one leading double quote and a closing one; it is returned without trailing blanks
// (empty for -key).
bool getargkey(std::span<const std::string> args, std::string_view key, std::string& value,
               OsRule os);

// Argument n (from 1) as 128 bytes, blank-padded (cut at the last whole UTF-8 character under
// the Linux rules); blank when there is none.
std::string getarg(std::span<const std::string> args, int n, OsRule os);

// The environment variable, or def when it is unset or blank.
std::string getenvdefault(std::string_view name, std::string_view def);

// The trimmed path with its delimiters converted to the rules ("\" or "/").
std::string fixpathdelim(std::string_view path, OsRule os);
// A folder path ready to be a prefix: blank and "." give "", otherwise delimiters converted
// and one delimiter appended when missing.
std::string fixfolderpath(std::string_view path, OsRule os);

// Where the last component of a path starts: just after its last folder delimiter ("/" or
// "\\"), 0 when it has none. A path after the delimiter rule (fixpathdelim) holds only the
// delimiter of its rules, so either one ends a folder name.
std::size_t lastcomponent(std::string_view path);

// The existing input file for a name that came from a case or a script, after the delimiter
// rule: the name as given, else with its last component lower-cased, else the entry of its
// folder whose name matches the last component without regard to letter case. Empty when
// there is none.
std::string findinputfile(std::string_view name, OsRule os);

// One-line identification of the build, e.g. "LINUX: GNU C++ 12.2.0 (x64)".
std::string compilerinfo();

}  // namespace ft
