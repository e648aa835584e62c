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

struct CoSection {
  std::string name;        // 35
  int mode = 1;            // 1 statements, 2 free text (VF...), 3 not read
  int keycheck = 1;        // 1 standard section, 0 user section (keys must be declared)
  int presence = -1;       // -1 registered, 0 found in the K-file
  std::uint32_t mask = 0;  // bit i-1: macro-sub file i has a block of this section
};

struct CoSectionDir {
  std::vector<CoSection> sections;
};

// Registers the 31 standard sections (the directory is emptied first).
void coInitSectionDir(CoSectionDir& dir);
// Appends one directory entry (presence -1, empty mask).
void coAddSectionDir(CoSectionDir& dir, std::string_view name, int mode, int keycheck);
// Number (1-based) of the section in the directory, 0 when absent.
int coFindSectionDir(const CoSectionDir& dir, std::string_view name, ft::OsRule os);
// Directory number of the section "VF <routine>" when it is a free-text section; 0 otherwise.
int coFindVFSection(const CoSectionDir& dir, std::string_view routine, ft::OsRule os);

}  // namespace co
