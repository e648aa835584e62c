// pickcase: prints, for the scripts of the installation, the active K-file of a session file
// of the project shell (.kses): the starred entry, else the last entry, without its extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"

namespace pickcase {

// What the reading of a session file keeps.
struct pickdata {
  std::string listfile;  // the session file as given
  std::string folder;    // its folder, with the delimiter; empty when it has none
  std::string line;      // the line being read
  std::string entry;     // the entry of the line
  std::string active;    // the last starred entry, without its extension
  std::string fallback;  // the last entry without a star, without its extension
};

// One line d.line of the session file: a project entry sets the active or the fallback entry.
void pickentry(pickdata& d, ut::OsRule os);

// The whole program; its exit status: 0, or 8 after the failure line.
int PickcaseMain(const std::vector<std::string>& args);

}  // namespace pickcase
