// The variables file <prefix>.kphi: an index of every field a result file holds, which the
// post-processors read before they open a result file. A little-endian byte stream without
// record markers, 32-bit integers, names blank-padded to 16 bytes:
//   "$B$KPI$3.01$"                                     12 bytes
//   total field records (PHI variables + saved user variables)   int32
//   number of PHI variables                             int32
//   number of saved user variables                      int32
//   per PHI variable: name, PPoint, location            24 bytes each
//   per saved user variable: name, 0, location          24 bytes each
//   number of user scalars, then one name per scalar
//   number of vector variables, then per vector: name and three component numbers (int32)
// Readers check the first seven bytes "$B$KPI$".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::size_t kKphiNameLen = 16;

// Where a field lives.
enum class KphiLocation : std::int32_t { Flow = 1, Struct = 2, Other = 3 };

// The location of a PHI variable by its Phase (2, 3, 4 flow, 5 structure) and of a user
// variable by its phase (4 flow, 5 structure).
KphiLocation phiLocation(int phase);
KphiLocation userVarLocation(int phase);

struct KphiField {
  std::string name;         // 16
  std::int32_t PPoint = 0;  // 0 for user variables
  KphiLocation location = KphiLocation::Flow;
};

struct KphiVector {
  std::string name;  // 16
  std::int32_t comp[3] = {0, 0, 0};
};

struct KphiFile {
  std::vector<KphiField> phi;   // the PHI variables in table order
  std::vector<KphiField> user;  // the saved user variables in their order
  std::vector<std::string> scalars;
  std::vector<KphiVector> vectors;
};

// Writes the file's bytes to a binary unit; false when a write fails.
bool writeKphi(os::Unit& u, const KphiFile& f);
// Reads the file from a binary unit; false when it is not a variables file or ends early.
bool readKphi(os::Unit& u, KphiFile& f);

}  // namespace cf
