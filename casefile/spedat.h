// Special Data: named items of five kinds (text, integer, real, vector of three reals,
// logical) that every stage of casebuild and the solver look up by name, carried in
// [CHAR SPEDATA], [INT SPEDATA], [REAL SPEDATA], [VEC SPEDATA] and [LOG SPEDATA].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::size_t kSpeNameLen = 64;
inline constexpr std::size_t kSpeTextLen = 128;

// The items of one kind in the order they were read; names may repeat.
template <class T>
struct SpeItems {
  std::vector<std::string> names;  // 64
  std::vector<T> values;
  int count() const { return static_cast<int>(names.size()); }
};

struct SpeVec {
  float x = 0, y = 0, z = 0;
};

struct SpeDatTables {
  SpeItems<std::string> c;  // texts of 128
  SpeItems<std::int32_t> i;
  SpeItems<float> r;
  SpeItems<SpeVec> v;
  SpeItems<bool> l;
};

inline constexpr std::string_view kSectionCharSpeDat = "CHAR SPEDATA";
inline constexpr std::string_view kSectionIntSpeDat = "INT SPEDATA";
inline constexpr std::string_view kSectionRealSpeDat = "REAL SPEDATA";
inline constexpr std::string_view kSectionVecSpeDat = "VEC SPEDATA";
inline constexpr std::string_view kSectionLogSpeDat = "LOG SPEDATA";

// Per item i: NAME,i,"<name>", then VALUE,i,<value> (vectors VALUE_X, VALUE_Y, VALUE_Z).
inline constexpr KidKey kSpeName{"NAME", KidType::Text, kSpeNameLen};
inline constexpr KidKey kSpeCharValue{"VALUE", KidType::Text, kSpeTextLen};
inline constexpr KidKey kSpeIntValue{"VALUE", KidType::Int};
inline constexpr KidKey kSpeRealValue{"VALUE", KidType::Real};
inline constexpr KidKey kSpeVecValue[3] = {
    {"VALUE_X", KidType::Real}, {"VALUE_Y", KidType::Real}, {"VALUE_Z", KidType::Real}};
inline constexpr KidKey kSpeLogValue{"VALUE", KidType::Log};

// The sections of the kinds that have items, in the order text, integer, real, vector, logical.
std::vector<KidBlock> speDatBlocks(const SpeDatTables& t);

// Reads the five sections (those present) into the tables. False at a line that is no key of
// its section, a bad value or an item number out of order.
bool readSpeDat(std::span<const KidSection> sections, SpeDatTables& t);

}  // namespace cf
