/*
 * Writes and reads the wall maps of a patch as one binary stream, and builds its tag and file
 * name. Both directions follow the same order: tag, counts, positions, the two fixed maps, then a
 * flag before each optional map. The reader checks tag, direction and counts before it sizes an
 * array, and the value it returns tells which stage failed.
 */
#include "casefile/patch2d.h"

#include <filesystem>

#include "casefile/typedopen.h"
#include "ftools/atString.h"

namespace cf {

namespace {

bool writefloats(os::Unit& u, const std::vector<float>& v, std::size_t n) {
  // The stream holds no array lengths, so a vector that does not match its count would shift all
  // that follows.
  if (v.size() != n) return false;
  for (const float x : v)
    if (!u.write_value(x)) return false;
  return true;
}

bool readfloats(os::Unit& u, std::vector<float>& v, std::size_t n) {
  v.resize(n);
  for (float& x : v)
    if (!u.read_value(x)) return false;
  return true;
}

}  // namespace

// Eight characters follow the eight of kPatch2DTag, which puts the direction at index 11, where
// readPatch2D looks for it. Any direction but 'T' and 'Y' gets the X tag.
std::string patch2dTag(char dir) {
  return std::string(kPatch2DTag) + (dir == 'T'   ? " Z TETA$"
                                     : dir == 'Y' ? " Z Y   $"
                                                  : " Z X   $");
}

std::string patch2dFileName(std::string_view prefix, std::string_view patch,
                            std::string_view save) {
  return ft::trimcut(
      ft::trimr(prefix) + "_patch2d_" + ft::trimr(patch) + "_" + ft::trim(save) + ".dat", 256);
}

bool writePatch2D(os::Unit& u, const Patch2DFile& p) {
  // Keeps negative counts out of the unsigned casts below.
  if (p.NDir2 < 0 || p.NZ < 0) return false;
  const auto nd = static_cast<std::size_t>(p.NDir2), nz = static_cast<std::size_t>(p.NZ);
  const std::string tag = patch2dTag(p.dir);
  if (!u.write_bytes(tag.data(), tag.size()) || !u.write_value(p.NDir2) || !u.write_value(p.NZ) ||
      !writefloats(u, p.xp2, nd) || !writefloats(u, p.zp2, nz) ||
      !writefloats(u, p.tau2, nd * nz) || !writefloats(u, p.twall2, nd * nz))
    return false;
  for (const auto& [is, map] : {std::pair{p.IsHwall, &p.hwall2}, std::pair{p.IsQwall, &p.qwall2}}) {
    if (!u.write_value(std::int32_t{is ? 1 : 0})) return false;
    // The size of a map is checked only when its flag is set, so an unflagged one may be empty.
    if (is && !writefloats(u, *map, nd * nz)) return false;
  }
  return true;
}

Patch2DRead readPatch2D(const std::string& name, Patch2DFile& p) {
  p = Patch2DFile{};
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  os::Unit u;
  std::string tag(kPatch2DTagLen, ' ');
  if (ec || !openInputFile(u, name, true) || !u.read_bytes(tag.data(), tag.size()))
    return Patch2DRead::Open;
  // Clears p on the way out, so that no partly read arrays reach the caller.
  const auto fail = [&](Patch2DRead r) {
    p = Patch2DFile{};
    return r;
  };
  if (!tag.starts_with(kPatch2DTag)) return fail(Patch2DRead::Tag);
  const char dir = tag[11];
  if (dir != 'X' && dir != 'Y' && dir != 'T') return fail(Patch2DRead::Direction);
  std::int32_t nd = 0, nz = 0;
  if (!u.read_value(nd) || !u.read_value(nz) || nd < 1 || nz < 1) return fail(Patch2DRead::Counts);
  // the positions and the two maps that every file holds
  const std::uintmax_t need =
      kPatch2DTagLen + 8 +
      4 * (static_cast<std::uintmax_t>(nd) + static_cast<std::uintmax_t>(nz) +
           2 * static_cast<std::uintmax_t>(nd) * static_cast<std::uintmax_t>(nz));
  // The optional maps are not counted in. For 10 positions by 5 in Z the file needs 16 + 8 + 4 *
  // (15 + 100) = 484 bytes.
  if (need > size) return fail(Patch2DRead::Counts);
  p.dir = dir;
  p.NDir2 = nd;
  p.NZ = nz;
  const auto n = static_cast<std::size_t>(nd) * static_cast<std::size_t>(nz);
  if (!readfloats(u, p.xp2, static_cast<std::size_t>(nd)) ||
      !readfloats(u, p.zp2, static_cast<std::size_t>(nz)))
    return fail(Patch2DRead::Positions);
  if (!readfloats(u, p.tau2, n) || !readfloats(u, p.twall2, n)) return fail(Patch2DRead::Maps);
  // Sized and zeroed beforehand, so an absent map still has n values.
  p.hwall2.assign(n, 0.0f);
  p.qwall2.assign(n, 0.0f);
  for (auto [is, map] : {std::pair{&p.IsHwall, &p.hwall2}, std::pair{&p.IsQwall, &p.qwall2}}) {
    std::int32_t flag = 0;
    // Leaving the loop at the first flag also leaves IsQwall false.
    if (!u.read_value(flag)) break;  // the file ends before the flag: 0
    *is = flag != 0;
    if (*is && !readfloats(u, *map, n)) return fail(Patch2DRead::Maps);
  }
  return Patch2DRead::Done;
}

}  // namespace cf
