/*
 * Converts a variant to key lines and back. The first line carries the kind as a number, and the
 * kind alone decides which lines follow: one value, one name, or a count with that many raw lines.
 * variantItems and readVariant must therefore agree on the keys and their order for each kind. On
 * reading, a shared position moves over the lines, so the caller can go on after the variant.
 */
#include "casefile/variant.h"

#include "ftools/atCalc.h"
#include "ftools/atString.h"

namespace cf {

std::vector<KidItem> variantItems(std::string_view key, std::int32_t index, const TVariant& v) {
  std::string k = ft::trimr(key);
  ft::toupper(k, kKidNameRule);
  std::vector<KidItem> out;
  // The kind line alone carries the caller's index; the keyed lines below it have index 0 and
  // belong to it by position.
  out.push_back(KidItem{k, index, static_cast<std::int32_t>(v.Kind)});
  const auto line = [&out](const KidKey& key, KidValue value) {
    out.push_back(KidItem{std::string(key.name), 0, std::move(value)});
  };
  switch (v.Kind) {
    case VariantKind::Const:
      line(kVariantConst, v.Value);
      break;
    case VariantKind::Virt:
    case VariantKind::Exter:
    case VariantKind::Inter:
      line(kVariantName, v.Name);
      break;
    case VariantKind::MyForm:
      line(kVariantRecords, static_cast<std::int32_t>(v.CharCode.size()));
      // Each record is brought to the fixed length ft::calcRecordLen before it is written.
      for (const auto& r : v.CharCode) out.push_back(kidRawItem(ft::fixlen(r, ft::calcRecordLen)));
      break;
    case VariantKind::MyTable:
      line(kVariantPoints, static_cast<std::int32_t>(v.TableSize));
      line(kVariantArgument, static_cast<std::int32_t>(v.TableArg));
      // The table is flat: point i has its pair at 2i and 2i + 1, so three points take six reals
      // and three lines.
      for (int i = 0; i < v.TableSize; ++i)
        out.push_back(
            kidRawItem(kidRealText(v.Table[2 * i]) + "," + kidRealText(v.Table[2 * i + 1])));
      break;
    case VariantKind::NotDef:
      break;
  }
  return out;
}

namespace {

// The value of the key line lines[pos] as the key's type; pos moves past it.
bool nextvalue(std::span<const std::string> lines, std::size_t& pos, const KidKey& key,
               KidValue& out) {
  KidLine l;
  // The position moves only after the key has matched, so a missing or different key leaves it on
  // the offending line.
  if (pos >= lines.size() || !parseKidLine(lines[pos], l) || !kidKeyIs(key, l)) return false;
  ++pos;
  return readKidKeyValue(key, l, out);
}

}  // namespace

// The caller has already parsed the kind line, and pos must point to the line after it. On success
// pos stands behind the last line used; on failure it may have moved and v may be partly filled.
bool readVariant(const KidLine& keyline, std::span<const std::string> lines, std::size_t& pos,
                 TVariant& v) {
  std::int32_t kind = 0;
  // The range is checked before the cast, so the switch sees no number outside -1..5.
  if (!ft::strtoint(keyline.value, kind) || kind < -1 || kind > 5) return false;
  // Clears what an earlier reading left, as the cases below set only their own members and append
  // to the lists.
  v = TVariant{};
  v.Kind = static_cast<VariantKind>(kind);
  KidValue a, b;
  switch (v.Kind) {
    case VariantKind::NotDef:
      return true;
    case VariantKind::Const:
      if (!nextvalue(lines, pos, kVariantConst, a)) return false;
      // std::get needs the alternative that the key's type produces, so changing the type of
      // kVariantConst means changing this line too.
      v.Value = std::get<float>(a);
      return true;
    case VariantKind::Virt:
    case VariantKind::Exter:
    case VariantKind::Inter:
      if (!nextvalue(lines, pos, kVariantName, a)) return false;
      v.Name = std::get<std::string>(a);
      return true;
    case VariantKind::MyForm: {
      if (!nextvalue(lines, pos, kVariantRecords, a)) return false;
      const std::int32_t n = std::get<std::int32_t>(a);
      // A count of 5 with 4 lines left fails here, before any is read. The subtraction cannot
      // wrap, because nextvalue moves pos at most to the end.
      if (n < 0 || static_cast<std::size_t>(n) > lines.size() - pos) return false;
      // Records are taken as they stand, without parsing them as key lines.
      for (std::int32_t i = 0; i < n; ++i) v.CharCode.push_back(lines[pos++]);
      return true;
    }
    case VariantKind::MyTable: {
      if (!nextvalue(lines, pos, kVariantPoints, a) || !nextvalue(lines, pos, kVariantArgument, b))
        return false;
      const std::int32_t n = std::get<std::int32_t>(a);
      if (n < 0 || static_cast<std::size_t>(n) > lines.size() - pos) return false;
      v.TableSize = static_cast<std::int16_t>(n);
      v.TableArg = static_cast<std::int16_t>(std::get<std::int32_t>(b));
      for (std::int32_t i = 0; i < n; ++i) {
        const std::string& l = lines[pos++];
        // The first comma separates the pair; a line without one, or with a part that is no real,
        // fails the whole variant.
        const std::size_t comma = l.find(',');
        float x = 0, y = 0;
        if (comma == std::string::npos || !ft::strtoreal(l.substr(0, comma), x) ||
            !ft::strtoreal(l.substr(comma + 1), y))
          return false;
        v.Table.push_back(x);
        v.Table.push_back(y);
      }
      return true;
    }
  }
  return false;
}

}  // namespace cf
