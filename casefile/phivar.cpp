/*
 * Builds the key lines of PHI variables and reads them back through readNumberedRecords, with
 * PhiINIT as the variant whose lines follow its key line.
 */
#include "casefile/phivar.h"

#include "casefile/numbered.h"

namespace cf {

std::vector<KidItem> phiVarItems(const PHIVar& v, std::int32_t i) {
  std::vector<KidItem> out = recordItems<PHIVar>(kPHIFields, v, i);
  appendItems(out, variantItems(kPHIInit, i, v.PhiINIT));
  appendItems(out, recordItems<PHIVar>(kPHIOptionalFields, v, i));
  return out;
}

std::vector<KidItem> phiItems(std::span<const PHIVar> phi) {
  std::vector<KidItem> out;
  // Numbers run from 1, so readPHI puts each record back at its position.
  for (std::size_t k = 0; k < phi.size(); ++k)
    appendItems(out, phiVarItems(phi[k], static_cast<std::int32_t>(k) + 1));
  return out;
}

bool readPHI(std::span<const std::string> lines, std::vector<PHIVar>& phi) {
  // A key is sought in kPHIOptionalFields only when kPHIFields does not have it.
  return readNumberedRecords<PHIVar>(lines, kMaxPHI, kPHIInit, &PHIVar::PhiINIT,
                                     {kPHIFields, kPHIOptionalFields}, phi);
}

}  // namespace cf
