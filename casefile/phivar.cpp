#include "casefile/phivar.h"

namespace cf {

std::vector<KidItem> phiVarItems(const PHIVar& v, std::int32_t i) {
  std::vector<KidItem> out = recordItems<PHIVar>(kPHIFields, v, i);
  appendItems(out, variantItems(kPHIInit, i, v.PhiINIT));
  appendItems(out, recordItems<PHIVar>(kPHIOptionalFields, v, i));
  return out;
}

std::vector<KidItem> phiItems(std::span<const PHIVar> phi) {
  std::vector<KidItem> out;
  for (std::size_t k = 0; k < phi.size(); ++k)
    appendItems(out, phiVarItems(phi[k], static_cast<std::int32_t>(k) + 1));
  return out;
}

bool readPHI(std::span<const std::string> lines, std::vector<PHIVar>& phi) {
  for (std::size_t pos = 0; pos < lines.size();) {
    KidLine l;
    if (!parseKidLine(lines[pos++], l) || l.index < 1 || l.index > kMaxPHI) return false;
    if (static_cast<std::size_t>(l.index) > phi.size()) phi.resize(l.index);
    PHIVar& v = phi[l.index - 1];
    if (kidKeyIs(KidKey{kPHIInit}, l)) {
      if (!readVariant(l, lines, pos, v.PhiINIT)) return false;
      continue;
    }
    KidRead got = readField<PHIVar>(kPHIFields, l, v);
    if (got == KidRead::NoKey) got = readField<PHIVar>(kPHIOptionalFields, l, v);
    if (got != KidRead::Read) return false;
  }
  return true;
}

}  // namespace cf
