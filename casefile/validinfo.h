// The reference values of a validation run: the solver run with -rep:getvalid writes
// validinfo.txt into its current folder, one line per solved variable,
//   R("valid.<name>")= <mean of |value|, (1pe12.5)>,
// a real special-datum statement that, put into the Special Data of the case, is the reference
// a later run with -rep:valid compares itself against (appending to validate.txt).
#pragma once

#include <string>
#include <string_view>

namespace cf {

inline constexpr std::string_view kValidInfoFile = "validinfo.txt";
inline constexpr std::string_view kValidateFile = "validate.txt";
// The start of every reference statement, up to the variable's name.
inline constexpr std::string_view kValidStatement = "R(\"valid.";

// The line of validinfo.txt for the variable (its trimmed name) and its reference value.
std::string validInfoLine(std::string_view name, double value);

}  // namespace cf
