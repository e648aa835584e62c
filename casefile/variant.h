// Variant values: a case quantity given as a constant, a formula, a point table or a routine,
// and its lines in the compiled case. casebuild writes them, the solver reads them into its own
// variant with the same kind numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"

namespace cf {

// The kind of a variant value; the numbers are those of the compiled case.
enum class VariantKind : std::int32_t {
  NotDef = -1,  // not defined
  Const = 0,    // a number
  Virt = 1,     // a user routine whose body is a K-file section
  Exter = 2,    // a user routine written outside
  MyForm = 3,   // a formula compiled to CharCode records
  MyTable = 4,  // a point table
  Inter = 5,    // a routine of the solver, by name
};

// True for the kinds that name a routine (Virt, Exter, Inter).
constexpr bool namesRoutine(VariantKind k) {
  return k == VariantKind::Virt || k == VariantKind::Exter || k == VariantKind::Inter;
}

inline constexpr std::size_t kVariantNameLen = 32;
// Table argument codes besides the PHI variable numbers 1..255: the coordinates, the time, TG
// as a function of HG, and 1000 + k for user variable k.
inline constexpr std::int16_t kTableArgX = -1, kTableArgY = -2, kTableArgZ = -3;
inline constexpr std::int16_t kTableArgTime = -4, kTableArgTG = -5;
inline constexpr std::int16_t kTableArgUser = 1000;

// A variant value. It owns its CharCode records (MyForm) and its table (MyTable).
struct TVariant {
  VariantKind Kind = VariantKind::NotDef;
  float Value = 0.0f;                 // Const
  std::string Name;                   // routine of Virt, Exter, Inter (32)
  std::vector<std::string> CharCode;  // MyForm: 32-character records
  std::int16_t TableArg = 0;          // MyTable: argument code
  std::int16_t TableSize = 0;         // MyTable: number of points
  std::vector<float> Table;           // MyTable: x1, y1, x2, y2, ... (2 x TableSize)
};

// A Const variant of the value.
inline TVariant constVariant(float value) {
  TVariant v;
  v.Kind = VariantKind::Const;
  v.Value = value;
  return v;
}

// The keys of the lines after a variant's key line.
inline constexpr KidKey kVariantConst{"CONST", KidType::Real};
inline constexpr KidKey kVariantName{"NAMESUBR", KidType::Text, kVariantNameLen};
inline constexpr KidKey kVariantRecords{"NOBYTECODE", KidType::Int};
inline constexpr KidKey kVariantPoints{"NOPOINTTABLE", KidType::Int};
inline constexpr KidKey kVariantArgument{"NOARGTABLE", KidType::Int};

// The lines of a variant: its key line (upper-case key, the index, the kind), then those of
// its kind: CONST,0,<value>; NAMESUBR,0,"<routine>"; NOBYTECODE,0,<n> and n records of exactly
// 32 characters; NOPOINTTABLE,0,<n>, NOARGTABLE,0,<arg> and n lines "x,y".
std::vector<KidItem> variantItems(std::string_view key, std::int32_t index, const TVariant& v);

// Reads the variant whose key line is lines[pos] (already split as keyline) and advances pos
// past its last line. False when the kind is unknown or its lines are missing or malformed.
bool readVariant(const KidLine& keyline, std::span<const std::string> lines, std::size_t& pos,
                 TVariant& v);

}  // namespace cf
