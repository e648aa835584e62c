// Until the compile-time calculator is linked in, formulas are single numbers or numeric
// macro variables; the macro table follows the calculator's rules.
#include "compile/coCalc.h"

#include <cmath>

#include "ftools/atString.h"

namespace co {

namespace {

constexpr const char* kBuiltin[19] = {"",
                                      "too much macrovars",
                                      "macrovar with such name already exists",
                                      "macrovar with such name is not defined",
                                      "wrong type of Macrovar",
                                      "problem with colon",
                                      "data is not type of logical",
                                      "division by zero",
                                      "Function is not defined",
                                      "value must be positive",
                                      "Square root from negative number",
                                      "|x| must be less or equal 1",
                                      "macrovar not found",
                                      "MacroVar is not char",
                                      "violated balance of bracket",
                                      "formula is empty",
                                      "wrong constant value",
                                      "too long formulas",
                                      "syntax error"};

std::string macroname(std::string_view name) {
  std::string n = coCut(ft::triml(name), 32);
  ft::toupper(n);
  return n;
}

CoMacro* findmacro(CoContext& c, std::string_view name) {
  const std::string n = macroname(name);
  for (auto& m : c.calc.macros)
    if (m.name == n) return &m;
  return nullptr;
}

}  // namespace

ft::MsgTable coCalcDefaultMessages() { return ft::MsgTable(std::begin(kBuiltin), std::end(kBuiltin)); }

int coCalcEval(CoContext& c, std::string_view formula, float& value) {
  value = 0;
  c.calc.curname.clear();
  std::string f = coCut(formula, 2000);
  if (const int code = coCalcExpandText(c, f); code != 0) return code;
  f = coTrim(f);
  if (f.empty()) return 15;
  float v = 0;
  if (ft::strtoreal(f, v)) {
    value = v;
    return 0;
  }
  CoMacro* m = findmacro(c, f);
  if (m == nullptr || m->kind == 3 || !m->assigned) {
    c.calc.curname = macroname(f);
    return 3;
  }
  value = m->value;
  return 0;
}

std::string coCalcMessage(CoContext& c, int code) {
  if (code < 1 || code > 18) return {};
  std::string t = ft::trimr(ft::atmsg(c.msgs.calc, code));
  if (c.msgs.calc.size() <= static_cast<std::size_t>(code)) t = kBuiltin[code];
  if (!c.calc.curname.empty()) t += " (" + ft::trimr(c.calc.curname) + ")";
  return coCut(t, 60);
}

int coCalcDefineMacro(CoContext& c, std::string_view name, int kind) {
  c.calc.curname = macroname(name);
  if (findmacro(c, name) != nullptr) return 2;
  if (static_cast<int>(c.calc.macros.size()) >= kMaxMacros) return 1;
  if (kind < 1 || kind > 3) return 4;
  CoMacro m;
  m.name = macroname(name);
  m.kind = kind;
  c.calc.macros.push_back(m);
  c.calc.curname.clear();
  return 0;
}

int coCalcSetMacro(CoContext& c, std::string_view name, std::string_view text) {
  c.calc.curname = macroname(name);
  CoMacro* m = findmacro(c, name);
  if (m == nullptr) return 12;
  m->assigned = true;
  if (m->kind == 3) {
    std::string t = ft::trimr(text);
    if (!t.empty() && t[0] == '"') {
      t.erase(0, 1);
      if (!t.empty()) t.pop_back();
    }
    m->text = coCut(t, 128);
  } else {
    float v = 0;
    const int code = coCalcEval(c, text, v);
    if (code != 0) {
      m->value = 0;
      return code;
    }
    m->value = m->kind == 2 ? static_cast<float>(std::lround(v)) : v;
  }
  c.calc.curname.clear();
  return 0;
}

namespace {

// Depth-first walk over the references of the text; chain holds the names being expanded.
bool selfref(CoContext& c, std::string_view text, std::vector<std::string>& chain,
             std::string& name) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t i = text.find('%', pos);
    if (i == std::string_view::npos) return false;
    const std::size_t j = text.find('%', i + 1);
    if (j == std::string_view::npos) return false;
    const std::string n = macroname(text.substr(i + 1, j - i - 1));
    pos = j + 1;
    for (const auto& k : chain)
      if (k == n) {
        name = n;
        return true;
      }
    const CoMacro* m = findmacro(c, n);
    if (m == nullptr || m->kind != 3 || !m->assigned) continue;
    chain.push_back(n);
    if (selfref(c, m->text, chain, name)) return true;
    chain.pop_back();
  }
}

}  // namespace

bool coCalcSelfReference(CoContext& c, std::string_view text, std::string& name) {
  std::vector<std::string> chain;
  return selfref(c, text, chain, name);
}

int coCalcMacroCount(const CoContext& c) { return static_cast<int>(c.calc.macros.size()); }

int coCalcExpandText(CoContext& c, std::string& text) {
  // Each pass replaces the first reference; a value that leads back to a reference already
  // expanded would never end, so the number of passes is bounded by the text's length.
  const std::size_t len = text.size();
  for (std::size_t pass = 0;; ++pass) {
    const std::size_t i = text.find('%');
    if (i == std::string::npos) return 0;
    const std::size_t j = text.find('%', i + 1);
    if (j == std::string::npos) return 5;
    const std::string name = macroname(text.substr(i + 1, j - i - 1));
    c.calc.curname = name;
    CoMacro* m = findmacro(c, name);
    if (m == nullptr) return 12;
    if (m->kind != 3) return 13;
    if (!m->assigned) return 3;
    if (pass > len + 128) return 5;
    text = text.substr(0, i) + ft::trimr(m->text) + text.substr(j + 1);
    text = ft::fixlen(text, len);
    c.calc.curname.clear();
  }
}

}  // namespace co
