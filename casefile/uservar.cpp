/*
 * Converts user variables and user scalars to key lines and back. Both kinds share one writing
 * template and one numbered-record reader, and differ in their field table, their limit and the
 * member that holds the calculation.
 */
#include "casefile/uservar.h"

#include "casefile/numbered.h"

namespace cf {

namespace {

template <class R>
std::vector<KidItem> items(std::span<const KidField<R>> fields, const R& r, std::int32_t i) {
  std::vector<KidItem> out = recordItems<R>(fields, r, i);
  // An undefined calculation gets no line at all, so on reading the entry keeps its default, which
  // is also undefined.
  if (r.calc.Kind != VariantKind::NotDef) appendItems(out, variantItems(kUserCalc, i, r.calc));
  return out;
}

}  // namespace

std::vector<KidItem> userVarItems(const UserVar& v, std::int32_t i) {
  return items<UserVar>(kUserVarFields, v, i);
}

std::vector<KidItem> userScalarItems(const UserScalar& s, std::int32_t i) {
  return items<UserScalar>(kUserScalarFields, s, i);
}

bool readUserVars(std::span<const std::string> lines, std::vector<UserVar>& vars) {
  return readNumberedRecords<UserVar>(lines, kMaxUserVars, kUserCalc, &UserVar::calc,
                                      {kUserVarFields}, vars);
}

bool readUserScalars(std::span<const std::string> lines, std::vector<UserScalar>& scalars) {
  return readNumberedRecords<UserScalar>(lines, kMaxUserScalars, kUserCalc, &UserScalar::calc,
                                         {kUserScalarFields}, scalars);
}

}  // namespace cf
