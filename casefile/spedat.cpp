/*
 * Converts the Special Data tables to section lines and back. Both directions go through one
 * template per item, block for writing and readkind for reading, with a small callable that
 * handles the value lines of each kind. They share one layout: a NAME line followed by the value
 * lines, all carrying the item's number counted from 1.
 */
#include "casefile/spedat.h"

namespace cf {

namespace {

// Per item i of one kind: its NAME line, then its value lines.
template <class T, class Values>
void block(std::vector<KidBlock>& out, std::string_view section, const SpeItems<T>& items,
           Values values) {
  // A kind without items gives no section, and readkind in turn accepts a missing section as an
  // empty kind.
  if (items.count() == 0) return;
  KidBlock b{section, {}};
  for (int k = 0; k < items.count(); ++k) {
    b.items.push_back(KidItem{std::string(kSpeName.name), k + 1, items.names[k]});
    values(b.items, k + 1, items.values[k]);
  }
  out.push_back(std::move(b));
}

template <class T>
void single(const KidKey& key, std::vector<KidItem>& items, int i, const T& v) {
  items.push_back(KidItem{std::string(key.name), i, v});
}

// Reads one kind: per item its NAME line and the value lines of the keys given.
template <class T, class Set>
bool readkind(std::span<const KidSection> sections, std::string_view name, SpeItems<T>& items,
              std::span<const KidKey> keys, Set set) {
  const KidSection* s = findKidSection(sections, name);
  if (s == nullptr) return true;
  // Lines per item: 2 for the single-valued kinds, 4 for vectors.
  const std::size_t per = 1 + keys.size();
  // An incomplete last item is refused here, which keeps the index k + 1 + j below within the
  // section.
  if (s->lines.size() % per != 0) return false;
  for (std::size_t k = 0; k < s->lines.size(); k += per) {
    const auto item = static_cast<std::int32_t>(k / per) + 1;
    KidLine l;
    KidValue v;
    if (!parseKidLine(s->lines[k], l) || l.index != item || !kidKeyIs(kSpeName, l) ||
        !readKidKeyValue(kSpeName, l, v))
      return false;
    items.names.push_back(std::get<std::string>(v));
    T value{};
    for (std::size_t j = 0; j < keys.size(); ++j) {
      if (!parseKidLine(s->lines[k + 1 + j], l) || l.index != item || !kidKeyIs(keys[j], l) ||
          !readKidKeyValue(keys[j], l, v))
        return false;
      set(value, j, v);
    }
    // Items are appended, so the caller should pass empty tables.
    items.values.push_back(std::move(value));
  }
  return true;
}

// Serves the kinds with one value line, where the key's position carries no information. T must be
// the type that KidValue holds for the key, or std::get throws.
template <class T>
void setsingle(T& value, std::size_t, const KidValue& v) {
  value = std::get<T>(v);
}

}  // namespace

std::vector<KidBlock> speDatBlocks(const SpeDatTables& t) {
  std::vector<KidBlock> out;
  block(out, kSectionCharSpeDat, t.c,
        [](auto& items, int i, const std::string& v) { single(kSpeCharValue, items, i, v); });
  block(out, kSectionIntSpeDat, t.i,
        [](auto& items, int i, std::int32_t v) { single(kSpeIntValue, items, i, v); });
  block(out, kSectionRealSpeDat, t.r,
        [](auto& items, int i, float v) { single(kSpeRealValue, items, i, v); });
  block(out, kSectionVecSpeDat, t.v, [](auto& items, int i, const SpeVec& v) {
    single(kSpeVecValue[0], items, i, v.x);
    single(kSpeVecValue[1], items, i, v.y);
    single(kSpeVecValue[2], items, i, v.z);
  });
  block(out, kSectionLogSpeDat, t.l,
        [](auto& items, int i, bool v) { single(kSpeLogValue, items, i, v); });
  return out;
}

bool readSpeDat(std::span<const KidSection> sections, SpeDatTables& t) {
  const KidKey c[] = {kSpeCharValue}, i[] = {kSpeIntValue}, r[] = {kSpeRealValue},
               l[] = {kSpeLogValue};
  // Reading stops at the first kind that fails; the kinds before it stay in the tables.
  return readkind(sections, kSectionCharSpeDat, t.c, c, setsingle<std::string>) &&
         readkind(sections, kSectionIntSpeDat, t.i, i, setsingle<std::int32_t>) &&
         readkind(sections, kSectionRealSpeDat, t.r, r, setsingle<float>) &&
         readkind(sections, kSectionVecSpeDat, t.v, kSpeVecValue,
                  [](SpeVec& v, std::size_t j, const KidValue& x) {
                    (j == 0 ? v.x : j == 1 ? v.y : v.z) = std::get<float>(x);
                  }) &&
         readkind(sections, kSectionLogSpeDat, t.l, l, setsingle<bool>);
}

}  // namespace cf
