// The identifiers that casewright writes for keys of the K-file that casebuild reads as
// numbers, each with the number casebuild compiles: one table per enumeration. casebuild reads
// each identifier as an integer macro of etc/system.k (macroint), whose value is its code.
#pragma once

#include <cstdint>
#include <span>

namespace cf {

struct KFileCode {
  const char* Ident;  // as written, letter case as listed
  std::int32_t Code;
};

// TypeMesh of [Main] (cf::MeshKind).
inline constexpr KFileCode kTypeMeshCodes[] = {
    {"TM_CARTES", 1}, {"TM_CYLIND", 2}, {"TM_UnCartes", 3}, {"TM_UnCylind", 4}};

// One enumeration: the section and key it is written under, and its identifiers.
struct KFileCodeTable {
  const char* Section;
  const char* Key;
  std::span<const KFileCode> Codes;
};

// Every enumeration of this file.
inline constexpr KFileCodeTable kKFileCodeTables[] = {
    {"Main", "TypeMesh", kTypeMeshCodes},
};

}  // namespace cf
