#include "compile/coCalc.h"

#include "ftools/atCalc.h"
#include "ftools/atString.h"

namespace co {

ft::MsgTable coCalcDefaultMessages() {
  const auto t = ft::atCalcDefaultTexts();
  return ft::MsgTable(t.begin(), t.end());
}

int coCalcEval(CoContext& c, std::string_view formula, float& value) {
  return ft::atCalcEval(c.calc, formula, value);
}

std::string coCalcMessage(CoContext& c, int code) {
  // An expansion stopped on a variable whose text leads back to itself: say so rather than
  // "too long formulas".
  if (code == ft::calcTooLong && !c.calc.curname.empty()) {
    std::string self;
    if (ft::atCalcSelfReference(c.calc, "%" + c.calc.curname + "%", self))
      return "macro variable %" + self + "% refers to itself";
  }
  return ft::atCalcMessage(c.calc, code, c.msgs.calc);
}

int coCalcDefineMacro(CoContext& c, std::string_view name, int kind) {
  return ft::atCalcDefineMacro(c.calc, name, kind);
}

int coCalcSetMacro(CoContext& c, std::string_view name, std::string_view text) {
  return ft::atCalcSetMacro(c.calc, name, text);
}

int coCalcMacroCount(const CoContext& c) { return ft::atCalcMacroCount(c.calc); }

int coCalcExpandText(CoContext& c, std::string& text) {
  const std::size_t len = text.size();
  return ft::atCalcExpandText(c.calc, text, len);
}

}  // namespace co
