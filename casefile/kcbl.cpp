/*
 * Streams cell and column pairs through an open unit, with the column count written ahead of them
 * and the end of the file as the list's only bound.
 */
#include "casefile/kcbl.h"

#include "casefile/typedopen.h"

namespace cf {

bool writeKcbl(os::Unit& u, std::int32_t NoCBLLayers, std::span<const KcblPair> pairs) {
  if (!u.write_bytes(kKcblKind.data(), kKcblKind.size()) || !u.write_value(NoCBLLayers))
    return false;
  for (const KcblPair& p : pairs)
    if (!u.write_value(p.cell) || !u.write_value(p.layer)) return false;
  return true;
}

bool readKcbl(const std::string& name, std::int32_t& NoCBLLayers, std::vector<KcblPair>& pairs) {
  NoCBLLayers = 0;
  pairs.clear();
  os::Unit u;
  if (!openInputFile(u, name, true)) return false;
  std::string kind(kKcblKind.size(), ' ');
  std::int32_t n = 0;
  if (!u.read_bytes(kind.data(), kind.size()) || kind.rfind("$B$CBL$", 0) != 0 || !u.read_value(n))
    return false;
  while (!u.at_eof()) {
    KcblPair p;
    // Ending inside a pair also drops the pairs already collected.
    if (!u.read_value(p.cell) || !u.read_value(p.layer)) {
      pairs.clear();
      return false;
    }
    pairs.push_back(p);
  }
  // Stored last, so a failed read leaves the count at 0.
  NoCBLLayers = n;
  return true;
}

}  // namespace cf
