// cfgquery: prints, for the scripts of the installation, the values of settings of kvor.kcfg
// with their $(NAME) references expanded, one result line per name asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"

namespace cfgquery {

// One named value of the file.
struct macro {
  std::string name;   // lower case, at most 32 characters
  std::string value;  // left-adjusted, at most 128 characters, references expanded
};

struct mydata {
  std::vector<macro> macros;          // in the order in which the names first occurred
  std::vector<std::string> setnames;  // names asked for on the command line, as typed
  std::string line;                   // the line of the file being read

  int nomacros() const { return static_cast<int>(macros.size()); }
  int nosetnames() const { return static_cast<int>(setnames.size()); }
};

// Expanding one value stops after this many references replaced (an environment variable whose
// value names itself).
inline constexpr int kMaxSubstitutions = 64;

// Position (from 1) of the name in d.macros, letter case ignored; 0 when absent.
int indmacro(const mydata& d, std::string_view name, ut::OsRule os);
// Defines the named value: its $(NAME) references are replaced, from the start of the value
// again after each replacement, by the value of a name defined before, else by the environment
// variable; a later definition of a name replaces the earlier value.
void addmacros(mydata& d, std::string_view name, std::string_view value, ut::OsRule os);

// The whole program; its exit status: 0, or 8 after the failure line.
int CfgqueryMain(const std::vector<std::string>& args);

}  // namespace cfgquery
