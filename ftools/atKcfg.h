// The lines of the suite's settings file kvor.kcfg: "name := value" or "name = value", with
// comments from "#" or "!" to the end of the line. Its readers (casebuild's table, cfgquery)
// split each line here and keep their own tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ftools/atString.h"

namespace ft {

// One line split into its name and value. The comment from the first "#" is cut, then the one
// from the first "!" (a line that begins with either is a comment line); the first ":=", else
// the first "=", divides the name from the value. The name is left-adjusted, cut to namelen
// characters (bytes under the Windows rules, whole UTF-8 characters under the Linux rules) and
// trimmed; the value is the text after the divider as it stands. False, name and value
// untouched, for a comment line, a blank line, a line without "=" and a blank name.
bool kcfgsplitline(std::string_view line, std::size_t namelen, OsRule os, std::string& name,
                   std::string& value);

}  // namespace ft
