/*
 * Writes and reads the inlet generator file: a kind record, one length, a count and two cell lists
 * of that count. The count is stored once and sizes both lists, so they must match in length. The
 * reader takes the file whole or hands back an empty Kpig.
 */
#include "casefile/kpig.h"

#include <filesystem>
#include <system_error>

#include "casefile/typedopen.h"

namespace cf {

namespace {

bool writeints(os::Unit& u, std::span<const std::int32_t> v) {
  for (const std::int32_t x : v)
    if (!u.write_value(x)) return false;
  return true;
}

bool readints(os::Unit& u, std::vector<std::int32_t>& v, std::int32_t n) {
  v.resize(static_cast<std::size_t>(n));
  for (std::int32_t& x : v)
    if (!u.read_value(x)) return false;
  return true;
}

}  // namespace

bool writeKpig(os::Unit& u, float SizePIG, std::span<const std::int32_t> cellnegid_in,
               std::span<const std::int32_t> cellposid_in) {
  const auto n = static_cast<std::int32_t>(cellnegid_in.size());
  // The lengths are compared before the first write, so a mismatch returns false with nothing
  // written.
  return cellposid_in.size() == cellnegid_in.size() &&
         u.write_bytes(kKpigKind.data(), kKpigKind.size()) && u.write_value(SizePIG) &&
         u.write_value(n) && writeints(u, cellnegid_in) && writeints(u, cellposid_in);
}

bool readKpig(const std::string& name, Kpig& k) {
  k = Kpig{};
  os::Unit u;
  if (!openInputFile(u, name, true)) return false;
  std::string kind(kKpigKind.size(), ' ');
  std::int32_t n = 0;
  // the lists are not allocated beyond what the file holds
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  // The order matters: n is tested against the file size before readints resizes by it. The fixed
  // part is 12 + 4 + 4 = 20 bytes, so n = 3 needs at least 20 + 24 = 44.
  if (ec || !u.read_bytes(kind.data(), kind.size()) || kind.substr(3, 3) != "PIZ" ||
      !u.read_value(k.SizePIG) || !u.read_value(n) || n < 0 ||
      size < 20 + 8 * static_cast<std::uintmax_t>(n) || !readints(u, k.cellnegid_in, n) ||
      !readints(u, k.cellposid_in, n)) {
    k = Kpig{};
    return false;
  }
  return true;
}

}  // namespace cf
