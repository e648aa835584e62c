// User data in the compiled case: [USER DATA] carries three arrays of 64 elements that user
// code and formulas address by position, IUDAT (integers), RUDAT (reals) and CUDAT (texts of
// 32 characters), one line KEY,<element>,<value> per element given.
#pragma once

#include <cstddef>
#include <string_view>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::string_view kSectionUserData = "USER DATA";
inline constexpr int kUserDataLen = 64;
inline constexpr std::size_t kUserTextLen = 32;

inline constexpr KidKey kUserIntKey{"IUDAT", KidType::Int};
inline constexpr KidKey kUserRealKey{"RUDAT", KidType::Real};
inline constexpr KidKey kUserCharKey{"CUDAT", KidType::Text, kUserTextLen};

}  // namespace cf
