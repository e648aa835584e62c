// Sections of numbered records (a PHI variable, a user variable, a user scalar per number):
// each key line's index is the record's number, and one key of the record is a variant whose
// lines follow its key line.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"
#include "casefile/variant.h"

namespace cf {

// Reads the section's lines into the table, records made as numbered (a number above the
// table's size grows it): the variant key into the member, any other line by the field tables
// in their order. False at the first line that is no key of the record, a bad value or an
// index outside 1..max.
template <class R>
bool readNumberedRecords(std::span<const std::string> lines, int max, std::string_view variantkey,
                         TVariant R::*variant,
                         std::initializer_list<std::span<const KidField<R>>> fields,
                         std::vector<R>& table) {
  for (std::size_t pos = 0; pos < lines.size();) {
    KidLine l;
    if (!parseKidLine(lines[pos++], l) || l.index < 1 || l.index > max) return false;
    if (static_cast<std::size_t>(l.index) > table.size()) table.resize(l.index);
    R& r = table[l.index - 1];
    if (kidKeyIs(KidKey{variantkey}, l)) {
      if (!readVariant(l, lines, pos, r.*variant)) return false;
      continue;
    }
    KidRead got = KidRead::NoKey;
    for (auto it = fields.begin(); it != fields.end() && got == KidRead::NoKey; ++it)
      got = readField<R>(*it, l, r);
    if (got != KidRead::Read) return false;
  }
  return true;
}

}  // namespace cf
