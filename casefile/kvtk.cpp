/*
 * Moves the cell geometry between a KvtkGeometry and a binary unit. Reading goes in stages:
 * kvtkRead finds the file and its size, then readBody takes the counts, weighs them against that
 * size and fills the arrays in stream order. The cell list is read cell by cell, because each
 * cell's length is stored in the list itself.
 */
#include "casefile/kvtk.h"

#include <filesystem>
#include <system_error>

#include "os/atOS.h"

namespace cf {

namespace {

template <class T>
bool readArray(os::Unit& u, std::vector<T>& a, std::int32_t n) {
  a.resize(static_cast<std::size_t>(n));
  for (T& v : a)
    if (!u.read_value(v)) return false;
  return true;
}

KvtkStatus readBody(os::Unit& u, std::uintmax_t size, KvtkGeometry& g) {
  std::string kind(kKvtkKindLen, ' ');
  if (!u.read_bytes(kind.data(), kind.size())) return KvtkStatus::BadKind;
  if (!kind.starts_with(kKvtkKindPrefix)) return KvtkStatus::BadKind;
  if (!u.read_value(g.NoCellsVTK) || !u.read_value(g.CellListSize) ||
      !u.read_value(g.NoExtraPoints) || !u.read_value(g.NoSplitBytes))
    return KvtkStatus::Truncated;
  // Must come before the size sum and the resizes, where a negative count cast to an unsigned type
  // would become huge.
  if (g.NoCellsVTK < 0 || g.CellListSize < 0 || g.NoExtraPoints < 0 || g.NoSplitBytes < 0)
    return KvtkStatus::BadCounts;
  // The bytes the counts promise; checked before anything is allocated by them.
  const std::uintmax_t need = kKvtkKindLen + 16 + 4 * std::uintmax_t(g.NoExtraPoints) +
                              std::uintmax_t(g.NoSplitBytes) + 4 * std::uintmax_t(g.CellListSize) +
                              std::uintmax_t(g.NoCellsVTK);
  // Only a shortfall is refused; bytes beyond the promised ones are left unread.
  if (need > size) return KvtkStatus::Truncated;
  if (!readArray(u, g.ExtraPointCells, g.NoExtraPoints) ||
      !readArray(u, g.SplitCounts, g.NoSplitBytes))
    return KvtkStatus::Truncated;
  g.CellList.reserve(static_cast<std::size_t>(g.CellListSize));
  for (std::int32_t k = 0; k < g.NoCellsVTK; ++k) {
    std::int32_t n = 0;
    if (!u.read_value(n)) return KvtkStatus::Truncated;
    // A cell takes n + 1 entries, which must fit into what is left of CellListSize. With a size of
    // 14 and one cell of 8 points read, 5 entries remain, so the next cell may have at most 4
    // points.
    if (n < 1 || n > kKvtkMaxCellPoints ||
        std::int64_t{n} + 1 > std::int64_t{g.CellListSize} - std::int64_t(g.CellList.size()))
      return KvtkStatus::BadCell;
    g.CellList.push_back(n);
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t p = 0;
      if (!u.read_value(p)) return KvtkStatus::Truncated;
      g.CellList.push_back(p);
    }
  }
  // The loop stops a list that is too long; this catches one that ends short of CellListSize.
  if (std::int64_t(g.CellList.size()) != g.CellListSize) return KvtkStatus::BadCell;
  if (!readArray(u, g.CellTypes, g.NoCellsVTK)) return KvtkStatus::Truncated;
  return KvtkStatus::Ok;
}

template <class T>
bool writeArray(os::Unit& u, const std::vector<T>& a) {
  // An empty array counts as written without a call to the unit.
  return a.empty() || u.write_bytes(a.data(), a.size() * sizeof(T));
}

}  // namespace

bool kvtkWrite(os::Unit& u, const KvtkGeometry& g) {
  return u.write_bytes(kKvtkKind.data(), kKvtkKind.size()) && u.write_value(g.NoCellsVTK) &&
         u.write_value(g.CellListSize) && u.write_value(g.NoExtraPoints) &&
         u.write_value(g.NoSplitBytes) && writeArray(u, g.ExtraPointCells) &&
         writeArray(u, g.SplitCounts) && writeArray(u, g.CellList) && writeArray(u, g.CellTypes);
}

KvtkStatus kvtkRead(const std::string& name, KvtkGeometry& g) {
  g = KvtkGeometry{};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return KvtkStatus::Missing;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  if (ec) return KvtkStatus::Missing;
  os::Unit u;
  if (!u.open_binary(name, os::OpenStatus::Old)) return KvtkStatus::Missing;
  const KvtkStatus s = readBody(u, size, g);
  if (s != KvtkStatus::Ok) g = KvtkGeometry{};
  return s;
}

}  // namespace cf
