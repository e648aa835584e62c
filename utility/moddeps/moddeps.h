// moddeps: finds which Fortran source of a folder defines which module and which sources use
// modules of other sources, and writes these dependencies as a GNU make fragment, so that a
// makefile including it compiles user code in the right order.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"

namespace moddeps {

// The scanner's tables, filled once by a run: sources and modules numbered from 0 in the order
// in which they were found.
struct depdata {
  std::string sourcedir;                // source folder as typed, completed with the delimiter
  std::string sourcedir_win;            // sourcedir with every "/" turned into "\"
  std::string sourcedir_lunix;          // sourcedir with every "\" turned into "/"
  std::string depfile = "depf90.kdep";  // the fragment file
  std::vector<std::string> compcom{"@$(for) $(for_opt) $<"};  // compile command lines
  std::string n_obj = "obj";          // object-file extension without the dot
  std::string n_mod = "mod";          // module-file extension without the dot
  char pathdelim = '/';               // delimiter written into the fragment
  std::vector<std::string> forfiles;  // base name of each source (no folder, no extension)
  std::vector<std::string> extfiles;  // extension of each source, dot and letter case kept
  std::vector<std::string> modnames;  // module names, lower case, each once
  std::vector<int> indmodfiles;       // the source that defines each module
  // For each source the modules it uses that another source defines, in module order.
  std::vector<std::set<int>> mapf2m;
  std::string instr;     // the source line being examined
  std::string curfname;  // path of the source being read

  int nocompcom() const { return static_cast<int>(compcom.size()); }
  int noforfiles() const { return static_cast<int>(forfiles.size()); }
  int nomodnames() const { return static_cast<int>(modnames.size()); }
};

// Argument n (from 1) cut to 128 characters; blank when n exceeds their number.
std::string getexearg(const std::vector<std::string>& args, int n, ut::OsRule os);
// The number of arguments.
int noexearg(const std::vector<std::string>& args);

// Sets d's defaults for the rules, reads the keys of the command line (in order, a later key
// overriding an earlier one), completes the source folder and prints the settings lines.
void argprog(depdata& d, const std::vector<std::string>& args, const ut::Autools& au);
// The compile command lines from the named file (opened by the input-file rule), one per line,
// a leading tab dropped, at most 128 characters each; the default line when it cannot be read.
void loadcom(depdata& d, std::string_view name, ut::OsRule os);
// Lists the sources of the folder: regular files whose extension is .for, .f, .f90 or .f95 in
// any letter case, in byte order of their names. Stops with an error when there is none.
void getfiles(depdata& d, const ut::Autools& au);
// One line d.instr of source i: the first pass records the module it defines (a module of
// another source's base name already recorded is a duplicate: an error and a stop), the second
// pass the module of another source that it uses.
void setmoduleoper(depdata& d, int i, const ut::Autools& au);
void setuseoper(depdata& d, int i, ut::OsRule os);
// Replaces every character from by to within the trimmed length of s.
void replacechar(std::string& s, char from, char to);
// Writes the make fragment d.depfile from the tables (see depfile.cpp).
void createdepfile_modobj(const depdata& d, const ut::Autools& au);

// The console line " moddeps error: " + text, then a stop with exit status 1.
[[noreturn]] void moddepserror(const ut::Autools& au, std::string_view text);

// The whole program; its exit status: 0 after the fragment or the usage, 1 after an error.
int ModdepsMain(const std::vector<std::string>& args);

}  // namespace moddeps
