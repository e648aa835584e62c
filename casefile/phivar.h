// The PHI variable record: one solved or stored field, as [PHI VARIABLES] of the compiled case
// carries it. Each key line has the variable's number as its index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/kid.h"
#include "casefile/variant.h"

namespace cf {

inline constexpr std::string_view kSectionPHI = "PHI VARIABLES";
inline constexpr std::size_t kPHINameLen = 16;
inline constexpr int kMaxPHI = 255;

// The defaults are those a reader keeps for a missing key; casebuild starts a variable from
// the defaults of the K-file (TypeDiff 3, MaxIter 20, TypeEndSweep and Eps of [Solver]).
struct PHIVar {
  std::string name;  // 16, upper case
  bool solved = true, restored = true;
  std::int32_t TypeDiff = 2;
  std::string NamDiffX, NamDiffY, NamDiffZ;  // 16
  bool lturb = true, ldifx = true, ldify = true, ldifz = true, ltrans = true, lconv = true;
  std::int32_t PPoint = 0;
  std::int32_t Phase = 4;
  std::int32_t maxiter = 10;
  std::int32_t typeendsweep = 2;
  float minvalue = -1.0e30f, maxvalue = 1.0e30f;
  float relax = 1.0f;
  float eps = 1.0e-5f;
  bool WallFixNull = false;
  TVariant PhiINIT = constVariant(0.0f);
  std::string LESSolver = "*";  // 32
  std::int32_t FVESheme = 0;
};

// The key lines of a variable in file order: these, then the variant INIT, then the optional
// keys (written only when not the default).
inline constexpr KidField<PHIVar> kPHIFields[] = {
    {"NAME", &PHIVar::name, kPHINameLen},
    {"SOLVED", &PHIVar::solved},
    {"RESTORED", &PHIVar::restored},
    {"TYPEDIFF", &PHIVar::TypeDiff},
    {"NAMDIFFX", &PHIVar::NamDiffX, kPHINameLen},
    {"NAMDIFFY", &PHIVar::NamDiffY, kPHINameLen},
    {"NAMDIFFZ", &PHIVar::NamDiffZ, kPHINameLen},
    {"LTURB", &PHIVar::lturb},
    {"LDIFX", &PHIVar::ldifx},
    {"LDIFY", &PHIVar::ldify},
    {"LDIFZ", &PHIVar::ldifz},
    {"LTRANS", &PHIVar::ltrans},
    {"LCONV", &PHIVar::lconv},
    {"PPOINT", &PHIVar::PPoint},
    {"PHASE", &PHIVar::Phase},
    {"MAXITER", &PHIVar::maxiter},
    {"TYPEENDSWEEP", &PHIVar::typeendsweep},
    {"MAXVALUE", &PHIVar::maxvalue},
    {"MINVALUE", &PHIVar::minvalue},
    {"RELAX", &PHIVar::relax},
    {"EPS", &PHIVar::eps},
    {"WALLFIXNULL", &PHIVar::WallFixNull},
};
inline constexpr std::string_view kPHIInit = "INIT";
inline constexpr KidField<PHIVar> kPHIOptionalFields[] = {
    {"LESSOLVER", &PHIVar::LESSolver, kLESSolverLen, true},
    {"FVESheme", &PHIVar::FVESheme, true},
};

// The lines of one variable with its number as index, and those of the whole table (after the
// section's header), variable i with index i.
std::vector<KidItem> phiVarItems(const PHIVar& v, std::int32_t i);
std::vector<KidItem> phiItems(std::span<const PHIVar> phi);

// Reads the section's lines into the table, variables made as numbered (a number above the
// table's size grows it). False at the first line that is no key of the record, a bad value or
// an index outside 1..kMaxPHI.
bool readPHI(std::span<const std::string> lines, std::vector<PHIVar>& phi);

}  // namespace cf
