// casebuild's link to the compile-time formula calculator: every formula value of a key, every
// formula argument and every macro variable goes through these few functions.
#pragma once

#include <string>
#include <string_view>

#include "compile/coConfig.h"
#include "ftools/atCalc.h"

namespace co {

// Evaluates a formula with the macro variables; 0 on success, else the calculator's code
// (value 0 then).
int coCalcEval(ft::CalcState& calc, std::string_view formula, float& value);
// The calculator's message of a code (with the name at fault), without trailing blanks.
std::string coCalcMessage(const ft::CalcState& calc, const CoMessages& msgs, int code);
// Declares a macro variable of kind 1 real, 2 integer, 3 character; returns the code.
int coCalcDefineMacro(ft::CalcState& calc, std::string_view name, int kind);
// Assigns a macro variable from a text (evaluated for the numeric kinds); returns the code.
int coCalcSetMacro(ft::CalcState& calc, std::string_view name, std::string_view text);
// Number of macro variables.
int coCalcMacroCount(const ft::CalcState& calc);
// Replaces every %NAME% reference in place by the character variable's value, the result cut
// to at most maxbytes bytes (at a whole character); returns the code.
int coCalcExpandText(ft::CalcState& calc, std::string& text, std::size_t maxbytes);
// The calculator's built-in message texts (entries 1..18), the defaults of the catalogue load.
ft::MsgTable coCalcDefaultMessages();

}  // namespace co
