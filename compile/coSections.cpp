#include "compile/coSections.h"

#include "compile/coIO.h"
#include "ftools/atString.h"

namespace co {

namespace {

struct StdSection {
  const char* name;
  int mode;
  int keycheck;
};

constexpr StdSection kStdSections[31] = {
    {"Description", 3, 1},
    {"Macro Variables", 1, 1},
    {"Macro Sub", 1, 1},
    {"Main", 1, 1},
    {"Special Data", 1, 1},
    {"PHI Variables", 1, 1},
    {"User Variables", 1, 1},
    {"User Scalars", 1, 1},
    {"Vector Variables", 1, 1},
    {"Solver", 1, 1},
    {"Unstructed Cartesian Grid", 1, 1},
    {"XR Grid", 1, 1},
    {"YFI Grid", 1, 1},
    {"ZZ Grid", 1, 1},
    {"Time Grid", 1, 1},
    {"Control", 1, 1},
    {"User Event", 1, 1},
    {"User Fortran Variables", 1, 1},
    {"User Fortran Fields", 1, 1},
    {"User Fortran Subroutines", 1, 1},
    {"Porous Models", 1, 1},
    {"Turbulence", 1, 1},
    {"Properties", 1, 1},
    {"Sources", 1, 1},
    {"Boundary Conditions", 1, 1},
    {"Patches", 1, 1},
    {"Parall", 1, 1},
    {"User Data", 1, 0},
    {"Internal Sources", 1, 0},
    {"Preprocessor", 3, 1},
    {"GL Models", 3, 1},
};

}  // namespace

void coAddSectionDir(CoSectionDir& dir, std::string_view name, int mode, int keycheck) {
  CoSection s;
  s.name = coCut(name, 35);
  s.mode = mode;
  s.keycheck = keycheck;
  s.presence = -1;
  s.mask = 0;
  dir.sections.push_back(s);
}

void coInitSectionDir(CoSectionDir& dir) {
  dir.sections.clear();
  for (const auto& s : kStdSections) coAddSectionDir(dir, s.name, s.mode, s.keycheck);
}

int coFindSectionDir(const CoSectionDir& dir, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < dir.sections.size(); ++i)
    if (ft::comparestr(dir.sections[i].name, name, os)) return static_cast<int>(i) + 1;
  return 0;
}

int coFindVFSection(const CoSectionDir& dir, std::string_view routine, ft::OsRule os) {
  const std::string name = coCut("VF " + ft::trimr(routine), 35);
  for (std::size_t i = 0; i < dir.sections.size(); ++i)
    if (ft::comparestr(dir.sections[i].name, name, os) && dir.sections[i].mode == 2)
      return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace co
