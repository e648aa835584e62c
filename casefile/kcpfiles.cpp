/*
 * Writes and reads the heads of both companion files through one pair of helpers told apart by the
 * kind string, with dTime added for the old-level file, and moves cell arrays as raw bytes.
 */
#include "casefile/kcpfiles.h"

#include "ftools/atString.h"

namespace cf {

namespace {

bool writehead(os::Unit& u, std::string_view kind, const KcpHead& h) {
  return u.write_bytes(kind.data(), kind.size()) && u.write_value(h.NoCELLS) &&
         u.write_value(h.NoPHI);
}

bool readhead(os::Unit& u, std::string_view kind, KcpHead& h) {
  std::string got(kind.size(), ' ');
  // The && chain stops at a wrong kind, so the counts in h are then untouched.
  return u.read_bytes(got.data(), got.size()) && got == kind && u.read_value(h.NoCELLS) &&
         u.read_value(h.NoPHI);
}

}  // namespace

std::string kcpGradName(std::string_view caseName) {
  return ft::trimr(caseName) + std::string(kKcpGradSuffix);
}

std::string kcpOldName(std::string_view caseName) {
  return ft::trimr(caseName) + std::string(kKcpOldSuffix);
}

std::array<bool, 3> kcpGradAxes(std::int32_t NFX, std::int32_t NFY, std::int32_t NFZ) {
  // For 40, 1 and 20 columns this gives {true, false, true}: two component arrays per variable.
  return {NFX > 1, NFY > 1, NFZ > 1};
}

bool kcpGradWriteHead(os::Unit& u, const KcpHead& h) {
  return writehead(u, kKcpGradKind, h);
}

bool kcpOldWriteHead(os::Unit& u, const KcpHead& h) {
  return writehead(u, kKcpOldKind, h) && u.write_value(h.dTime);
}

bool kcpGradReadHead(os::Unit& u, KcpHead& h) {
  return readhead(u, kKcpGradKind, h);
}

bool kcpOldReadHead(os::Unit& u, KcpHead& h) {
  return readhead(u, kKcpOldKind, h) && u.read_value(h.dTime);
}

bool kcpWriteCells(os::Unit& u, std::span<const float> v) {
  // No length is written; the span must hold NoCELLS values.
  return u.write_bytes(v.data(), v.size_bytes());
}

bool kcpReadCells(os::Unit& u, std::span<float> v) {
  return u.read_bytes(v.data(), v.size_bytes());
}

}  // namespace cf
