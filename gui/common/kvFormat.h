// Number and text formatting of the GUIs: the format strings of their settings and tables.
#pragma once

#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <variant>

namespace gui {

// A format string that is not of the subset, or an argument that does not fit its directive.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using FormatArg = std::variant<long long, double, QString>;

// The format with each directive %[-][w][.p]c replaced by the next argument ("%%" gives "%"):
// d an integer (p: at least p digits), s a text (p: at most p characters), f fixed with p
// decimals (default 2), e scientific with p significant digits (default 15) written
// "1.50E+003" (E, a sign, at least three exponent digits), g the shorter of fixed and e as
// C's %G chooses (p significant digits, default 15; no trailing zeros) with the same exponent;
// w the width, right-aligned, or left-aligned with "-". Integers serve f, e and g too. "." is
// the decimal point whatever the locale. Throws FormatError.
QString kvFormat(const QString& format, std::initializer_list<FormatArg> args);

}  // namespace gui
