#include "compile/coCalc.h"

#include <vector>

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
    if (coCalcSelfReference(c, "%" + c.calc.curname + "%", self))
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

namespace {

// Depth-first walk over the references of the text; chain holds the names being expanded.
bool selfref(const CoContext& c, std::string_view text, std::vector<std::string>& chain,
             std::string& name) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t i = text.find('%', pos);
    if (i == std::string_view::npos) return false;
    const std::size_t j = text.find('%', i + 1);
    if (j == std::string_view::npos) return false;
    const std::string n = ft::atCalcMacroName(text.substr(i + 1, j - i - 1), c.calc.os);
    pos = j + 1;
    for (const auto& k : chain)
      if (k == n) {
        name = n;
        return true;
      }
    std::string value;
    if (c.calc.macrolookup().charValue(n, value) != 0) continue;
    chain.push_back(n);
    if (selfref(c, value, chain, name)) return true;
    chain.pop_back();
  }
}

}  // namespace

bool coCalcSelfReference(CoContext& c, std::string_view text, std::string& name) {
  std::vector<std::string> chain;
  return selfref(c, text, chain, name);
}

}  // namespace co
