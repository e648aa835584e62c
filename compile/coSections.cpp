/*
 * Keeps the ordered list of known sections and answers questions about it by name.
 * coInitSectionDir fills the list from a fixed table through coAddSectionDir; as it empties the
 * list first, other sections have to be added after it. The lookups scan from the front and give
 * 1-based numbers, which leaves 0 free to mean absent. No function here removes or reorders single
 * entries, so a number stays good until the list is emptied again.
 */
#include "compile/coSections.h"

#include "compile/coIO.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

struct StdSection {
  const char* name;
  CoSectionMode mode;
  CoKeyCheck keycheck;
};

// The bound 31 and the rows must agree: a row too many does not compile, a row too few leaves a
// null name that coInitSectionDir would turn into a string_view.
constexpr StdSection kStdSections[31] = {
    {"Description", CoSectionMode::NotRead, CoKeyCheck::ByName},
    {"Macro Variables", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Macro Sub", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Main", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Special Data", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"PHI Variables", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Variables", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Scalars", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Vector Variables", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Solver", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Unstructed Cartesian Grid", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"XR Grid", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"YFI Grid", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"ZZ Grid", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Time Grid", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Control", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Event", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Fortran Variables", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Fortran Fields", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Fortran Subroutines", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Porous Models", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Turbulence", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Properties", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Sources", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Boundary Conditions", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Patches", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"Parall", CoSectionMode::Statements, CoKeyCheck::ByName},
    {"User Data", CoSectionMode::Statements, CoKeyCheck::Declared},
    {"Internal Sources", CoSectionMode::Statements, CoKeyCheck::Declared},
    {"Preprocessor", CoSectionMode::NotRead, CoKeyCheck::ByName},
    {"GL Models", CoSectionMode::NotRead, CoKeyCheck::ByName},
};

}  // namespace

// Does not look for an entry of the same name: a second one is appended as well, and
// coFindSectionDir keeps finding the first.
void coAddSectionDir(CoSectionDir& dir, std::string_view name, CoSectionMode mode,
                     CoKeyCheck keycheck) {
  CoSection s;
  // Stored names are cut to this width, so a longer name built for a search has to be cut the same
  // way to match, as coFindVFSection does.
  s.name = coCut(name, kSectionWidth);
  s.mode = mode;
  s.keycheck = keycheck;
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

bool coSectionInKFile(const CoSectionDir& dir, std::string_view name, ft::OsRule os) {
  const int k = coFindSectionDir(dir, name, os);
  // k > 0 has to be tested first: for an absent section k - 1 is -1, which the cast would turn
  // into a huge index.
  return k > 0 && dir.sections[static_cast<std::size_t>(k - 1)].presence == CoPresence::InKFile;
}

int coFindVFSection(const CoSectionDir& dir, std::string_view routine, ft::OsRule os) {
  const std::string name = coCut("VF " + ft::trimr(routine), kSectionWidth);
  // The mode is tested inside the loop, so an entry of the same name with another mode is passed
  // over and the scan goes on.
  for (std::size_t i = 0; i < dir.sections.size(); ++i)
    if (ft::comparestr(dir.sections[i].name, name, os) &&
        dir.sections[i].mode == CoSectionMode::FreeText)
      return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace co
