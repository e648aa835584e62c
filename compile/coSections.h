// The section directory: every section casebuild knows (the 31 standard ones and those the
// K-file adds), how each is read and which macro-sub files hold a block of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atString.h"

namespace co {

inline constexpr int kMaxSections = 1024;

// How a section is read.
enum class CoSectionMode {
  Statements = 1,  // statement by statement
  FreeText = 2,    // the free text of a user routine (VF...), copied by the user-code generator
  NotRead = 3,     // not read by casebuild
};

// How the keys of a section are checked: a standard section takes any key by its name and its
// own processor decides; the keys of a user section must be declared with their type.
enum class CoKeyCheck { Declared = 0, ByName = 1 };

enum class CoPresence { Registered = -1, InKFile = 0 };

struct CoSection {
  std::string name;  // 35
  CoSectionMode mode = CoSectionMode::Statements;
  CoKeyCheck keycheck = CoKeyCheck::ByName;
  CoPresence presence = CoPresence::Registered;
  std::uint32_t mask = 0;  // bit i-1: macro-sub file i has a block of this section
};

struct CoSectionDir {
  std::vector<CoSection> sections;
};

// Registers the 31 standard sections (the directory is emptied first).
void coInitSectionDir(CoSectionDir& dir);
// Appends one directory entry (presence -1, empty mask).
void coAddSectionDir(CoSectionDir& dir, std::string_view name, CoSectionMode mode,
                     CoKeyCheck keycheck);
// Number (1-based) of the section in the directory, 0 when absent.
int coFindSectionDir(const CoSectionDir& dir, std::string_view name, ft::OsRule os);
// True when the K-file has the section (a standard section it lacks is not read).
bool coSectionInKFile(const CoSectionDir& dir, std::string_view name, ft::OsRule os);
// Directory number of the section "VF <routine>" when it is a free-text section; 0 otherwise.
int coFindVFSection(const CoSectionDir& dir, std::string_view routine, ft::OsRule os);

}  // namespace co
