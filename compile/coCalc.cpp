/*
 * Hands casebuild's calculator requests on to the atCalc routines, with the macro variables and
 * working data kept in the CalcState that the caller passes in; only the message routine chooses
 * between texts itself.
 */
#include "compile/coCalc.h"

#include "ftools/atCalc.h"
#include "ftools/atString.h"

namespace co {

ft::MsgTable coCalcDefaultMessages() {
  const auto t = ft::atCalcDefaultTexts();
  return ft::MsgTable(t.begin(), t.end());
}

int coCalcEval(ft::CalcState& calc, std::string_view formula, float& value) {
  return ft::atCalcEval(calc, formula, value);
}

std::string coCalcMessage(const ft::CalcState& calc, const CoMessages& msgs, int code) {
  // An expansion stopped on a variable whose text leads back to itself: say so rather than
  // "too long formulas".
  if (code == ft::calcTooLong && !calc.curname.empty()) {
    // The check takes a text, so the bare name is wrapped into a reference, A becoming %A%. When
    // it finds no loop, the calculator's ordinary message for the code is returned below.
    std::string self;
    if (ft::atCalcSelfReference(calc, "%" + calc.curname + "%", self))
      return "macro variable %" + self + "% refers to itself";
  }
  return ft::atCalcMessage(calc, code, msgs.calc);
}

int coCalcDefineMacro(ft::CalcState& calc, std::string_view name, int kind) {
  return ft::atCalcDefineMacro(calc, name, kind);
}

int coCalcSetMacro(ft::CalcState& calc, std::string_view name, std::string_view text) {
  return ft::atCalcSetMacro(calc, name, text);
}

int coCalcMacroCount(const ft::CalcState& calc) {
  return ft::atCalcMacroCount(calc);
}

int coCalcExpandText(ft::CalcState& calc, std::string& text, std::size_t maxbytes) {
  return ft::atCalcExpandText(calc, text, maxbytes);
}

}  // namespace co
