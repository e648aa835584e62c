#include "casefile/uservar.h"

namespace cf {

namespace {

template <class R>
std::vector<KidItem> items(std::span<const KidField<R>> fields, const R& r, std::int32_t i) {
  std::vector<KidItem> out = recordItems<R>(fields, r, i);
  if (r.calc.Kind != VariantKind::NotDef) appendItems(out, variantItems(kUserCalc, i, r.calc));
  return out;
}

template <class R>
bool readtable(std::span<const KidField<R>> fields, int max, std::span<const std::string> lines,
               std::vector<R>& table) {
  for (std::size_t pos = 0; pos < lines.size();) {
    KidLine l;
    if (!parseKidLine(lines[pos++], l) || l.index < 1 || l.index > max) return false;
    if (static_cast<std::size_t>(l.index) > table.size()) table.resize(l.index);
    R& r = table[l.index - 1];
    if (kidKeyIs(KidKey{kUserCalc}, l)) {
      if (!readVariant(l, lines, pos, r.calc)) return false;
      continue;
    }
    if (readField<R>(fields, l, r) != KidRead::Read) return false;
  }
  return true;
}

}  // namespace

std::vector<KidItem> userVarItems(const UserVar& v, std::int32_t i) {
  return items<UserVar>(kUserVarFields, v, i);
}

std::vector<KidItem> userScalarItems(const UserScalar& s, std::int32_t i) {
  return items<UserScalar>(kUserScalarFields, s, i);
}

bool readUserVars(std::span<const std::string> lines, std::vector<UserVar>& vars) {
  return readtable<UserVar>(kUserVarFields, kMaxUserVars, lines, vars);
}

bool readUserScalars(std::span<const std::string> lines, std::vector<UserScalar>& scalars) {
  return readtable<UserScalar>(kUserScalarFields, kMaxUserScalars, lines, scalars);
}

}  // namespace cf
