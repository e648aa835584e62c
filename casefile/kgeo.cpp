#include "casefile/kgeo.h"

#include "casefile/typedopen.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace cf {

namespace {

constexpr std::string_view kKgeoTag = "KGO";
// The most elements a record may announce: beyond any patch casebuild writes.
constexpr std::int32_t kMaxKgeoItems = 1 << 24;

// Number of reals of a record's data, -1 when the kind and counts make no record (a point's
// N2 is not looked at).
std::int64_t realcount(const KgeoRecord& r) {
  if (r.kind == kKgeoPoint && r.N1 == 1) return 3;
  if (r.N1 < 0 || r.N2 < 0 || r.N1 > kMaxKgeoItems || r.N2 > kMaxKgeoItems) return -1;
  if (r.kind == kKgeoQuads && r.N1 == 4) return std::int64_t{12} * r.N2;
  if (r.kind == kKgeoTriangles && r.N1 == 3) return std::int64_t{9} * r.N2;
  if (r.kind == kKgeoContour && r.N2 == 0) return 2 + std::int64_t{2} * r.N1;
  return -1;
}

}  // namespace

bool writeKgeoHead(os::Unit& u) {
  return ft::atwritechar(u, ft::atheader(kKgeoTag, true), true);
}

bool writeKgeoRecordHead(os::Unit& u, std::string_view name, std::int32_t kind, std::int32_t code,
                         std::int32_t N1, std::int32_t N2) {
  const std::int32_t ints[4] = {kind, code, N1, N2};
  return ft::atwritechar(u, ft::fixlen(name, kKgeoNameLen), true) &&
         ft::atwriteintarr(u, ints, 4, true);
}

bool writeKgeoReals(os::Unit& u, std::span<const float> v) {
  return ft::atwriterealarr(u, v, static_cast<int>(v.size()), true);
}

bool writeKgeoInt(os::Unit& u, std::int32_t v) {
  return ft::atwriteint(u, v, true);
}

bool readKgeoHead(os::Unit& u) {
  std::string kind;
  return ft::atreadchar(u, kind, ft::kAtHeaderLen, true) && ft::atheaderis(kind, kKgeoTag, true);
}

bool readKgeoRecord(os::Unit& u, KgeoRecord& r) {
  r = KgeoRecord{};
  std::int32_t ints[4] = {};
  if (!ft::atreadchar(u, r.name, kKgeoNameLen, true) || !ft::atreadintarr(u, ints, 4, true))
    return false;
  r.name = ft::trimr(r.name);
  r.kind = ints[0];
  r.TypeCode = ints[1];
  r.N1 = ints[2];
  r.N2 = ints[3];
  const std::int64_t n = realcount(r);
  if (n < 0) return false;
  // the data must be in the file before anything is sized by the counts
  const std::int64_t left = bytesLeft(u);
  if (left >= 0 && 4 * (n + (r.kind == kKgeoContour)) > left) return false;
  if (r.kind == kKgeoContour && !ft::atreadint(u, r.axis, true)) return false;
  r.reals.resize(static_cast<std::size_t>(n));
  return ft::atreadrealarr(u, r.reals, static_cast<int>(n), true);
}

}  // namespace cf
