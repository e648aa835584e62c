/*
 * Turns porous models and their parameters into key lines and back. Reading sorts each line by its
 * key into one of two tables, and the line's index picks the record there, so the lines of
 * different records may be mixed.
 */
#include "casefile/models.h"

namespace cf {

namespace {

// The record of the line's number, the table grown to it; nullptr for a number below 1.
template <class R>
R* numbered(std::vector<R>& table, const KidLine& l) {
  if (l.index < 1) return nullptr;
  // Growing may move the records, so the pointer holds only until the table next grows. Index 3 on
  // a table of one adds records 2 and 3 with default values.
  if (static_cast<std::size_t>(l.index) > table.size()) table.resize(l.index);
  return &table[l.index - 1];
}

}  // namespace

std::vector<KidItem> porousParamItems(const PorousParam& p, std::int32_t n) {
  return recordItems<PorousParam>(kPorousParamFields, p, n);
}

std::vector<KidItem> porousModelItems(std::span<const PorousModel> models) {
  std::vector<KidItem> out;
  for (std::size_t k = 0; k < models.size(); ++k)
    appendItems(
        out, recordItems<PorousModel>(kPorousFields, models[k], static_cast<std::int32_t>(k) + 1));
  return out;
}

bool readPorous(std::span<const std::string> lines, std::vector<PorousModel>& models,
                std::vector<PorousParam>& params) {
  for (const std::string& line : lines) {
    KidLine l;
    if (!parseKidLine(line, l)) return false;
    // Stays NoKey when numbered returns nullptr, which makes the line fail below.
    KidRead got = KidRead::NoKey;
    bool param = false;
    for (const auto& f : kPorousParamFields) param = param || kidKeyIs(f.key, l);
    if (param) {
      PorousParam* p = numbered(params, l);
      if (p != nullptr) got = readField<PorousParam>(kPorousParamFields, l, *p);
    } else {
      PorousModel* m = numbered(models, l);
      if (m != nullptr) got = readField<PorousModel>(kPorousFields, l, *m);
    }
    if (got != KidRead::Read) return false;
  }
  return true;
}

}  // namespace cf
