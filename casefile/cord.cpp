/*
 * Writes and reads the cell order maps and the sub-domain table. Both binary forms share one
 * header, a 12-byte kind record and an int32 count, and the readers compare the file size with
 * that count before they size a buffer or trust the maps. The solver's own map is made by
 * streaming the second map of the order file into a temporary file that is renamed at the end. The
 * sub-domain table is text and goes through one fixed format in both directions.
 */
#include "casefile/cord.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "casefile/typedopen.h"
#include "ftools/atFile.h"
#include "ftools/fformat.h"

namespace cf {

namespace {

constexpr std::string_view kUparLine = "(7I10)";

// Opens a cell order file and reads its kind record and count; false unless the kind begins
// with "$B$ORD$" and the count is n.
bool openOrder(os::Unit& u, const std::string& name, std::int32_t n) {
  // On success the unit stands at the first map, byte 16, which the callers rely on for their
  // reads and seeks.
  std::string kind(kCordKind.size(), ' ');
  std::int32_t count = -1;
  return openInputFile(u, name, true) && u.read_bytes(kind.data(), kind.size()) &&
         kind.starts_with("$B$ORD$") && u.read_value(count) && count == n;
}

// Whether the file's size is that of NoMaps maps of n cells after the kind record and count.
bool sized(const std::string& name, std::int32_t n, std::int32_t NoMaps) {
  // For n = 100 and two maps the size must be 12 + 4 + 800 = 816 bytes. n must not be negative
  // here, as the cast would make it huge; callers test that first.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  const std::uintmax_t maps =
      static_cast<std::uintmax_t>(n) * static_cast<std::uintmax_t>(NoMaps) * sizeof(std::int32_t);
  return !ec && size == kCordKind.size() + sizeof(std::int32_t) + maps;
}

bool writeints(os::Unit& u, std::span<const std::int64_t> v) {
  // Narrows to the file's 32-bit integers, so the cell numbers must fit int32.
  std::vector<std::int32_t> w(v.begin(), v.end());
  return u.write_bytes(w.data(), w.size() * sizeof(std::int32_t));
}

}  // namespace

bool writeCord(os::Unit& u, std::span<const std::int64_t> NewCellID,
               std::span<const std::int64_t> OldCellID) {
  // The count comes from NewCellID alone. OldCellID must be as long, or the size test of the
  // readers refuses the file.
  const auto n = static_cast<std::int32_t>(NewCellID.size());
  return u.write_bytes(kCordKind.data(), kCordKind.size()) && u.write_value(n) &&
         writeints(u, NewCellID) && writeints(u, OldCellID);
}

bool readCord(const std::string& name, std::vector<std::int32_t>& NewCellID,
              std::vector<std::int32_t>& OldCellID) {
  NewCellID.clear();
  OldCellID.clear();
  os::Unit u;
  if (!openInputFile(u, name, true)) return false;
  std::string kind(kCordKind.size(), ' ');
  std::int32_t n = 0;
  if (!u.read_bytes(kind.data(), kind.size()) || kind.rfind("$B$ORD$", 0) != 0 ||
      !u.read_value(n) || n < 0 || !sized(name, n, 2))
    return false;
  NewCellID.resize(static_cast<std::size_t>(n));
  OldCellID.resize(static_cast<std::size_t>(n));
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(std::int32_t);
  if (!u.read_bytes(NewCellID.data(), bytes) || !u.read_bytes(OldCellID.data(), bytes)) {
    // Both maps are emptied, so a failed read never leaves one filled and the other not.
    NewCellID.clear();
    OldCellID.clear();
    return false;
  }
  return true;
}

SordCopy copySord(const std::string& cord, const std::string& sord, std::int32_t NoCells,
                  std::string_view kind, std::size_t piece) {
  os::Unit in;
  // The seek skips NewCellID: for 100 cells it goes from byte 16 to byte 416, where OldCellID
  // begins.
  if (NoCells < 0 || piece == 0 || !openOrder(in, cord, NoCells) || !sized(cord, NoCells, 2) ||
      fseeko(in.file(), static_cast<off_t>(NoCells) * static_cast<off_t>(sizeof(std::int32_t)),
             SEEK_CUR) != 0)
    return SordCopy::BadCord;
  // a new map takes the place of the earlier one only when it is whole
  const std::string temp = sord + ".tmp";
  os::Unit out;
  SordCopy done = SordCopy::Done;
  if (!ft::delete_file(temp) || !out.open_binary(temp, os::OpenStatus::Replace) ||
      !out.write_bytes(kind.data(), kind.size()) || !out.write_value(NoCells))
    done = SordCopy::BadSord;
  // 5000 cells with piece = 2000 are copied as 2000, 2000 and 1000. With 0 cells the loop does not
  // run and the new file holds just its header.
  std::vector<std::int32_t> buf(std::min<std::size_t>(piece, static_cast<std::size_t>(NoCells)));
  for (std::int32_t left = NoCells; done == SordCopy::Done && left > 0;) {
    const std::size_t n = std::min<std::size_t>(piece, static_cast<std::size_t>(left));
    if (!in.read_bytes(buf.data(), n * sizeof(std::int32_t)))
      done = SordCopy::BadCord;
    else if (!out.write_bytes(buf.data(), n * sizeof(std::int32_t)))
      done = SordCopy::BadSord;
    left -= static_cast<std::int32_t>(n);
  }
  // Sync and close must both succeed before the rename, since either can report a write that
  // failed late. The close is made after an error too, but then the first failure keeps its code.
  if (done == SordCopy::Done && !out.sync()) done = SordCopy::BadSord;
  if (!out.close() && done == SordCopy::Done) done = SordCopy::BadSord;
  if (done == SordCopy::Done) {
    std::error_code ec;
    std::filesystem::rename(temp, sord, ec);
    if (ec) done = SordCopy::BadSord;
  }
  if (done != SordCopy::Done) ft::delete_file(temp);
  return done;
}

bool readOrderMap(const std::string& name, std::int32_t NoCells, std::int32_t NoMaps,
                  std::vector<std::int32_t>& map) {
  map.clear();
  os::Unit u;
  if (NoCells < 0 || NoMaps < 1 || !openOrder(u, name, NoCells) || !sized(name, NoCells, NoMaps))
    return false;
  map.resize(static_cast<std::size_t>(NoCells));
  // Only the first map is read; NoMaps serves the size test alone.
  if (!u.read_bytes(map.data(), map.size() * sizeof(std::int32_t))) {
    map.clear();
    return false;
  }
  return true;
}

std::string uparLine(const SubDomRec& s) {
  return ft::fwrite(kUparLine, {s.IDCF, s.IDCL, s.NoFaceXYZ, s.NoFaceBS, s.NoCellHALO, s.NoFaceHALO,
                                s.NoSubDomNB});
}

bool uparFields(std::string_view line, SubDomRec& s) {
  // The order must match that in uparLine, as the columns carry no names.
  const ft::FRef outs[] = {&s.IDCF,       &s.IDCL,       &s.NoFaceXYZ, &s.NoFaceBS,
                           &s.NoCellHALO, &s.NoFaceHALO, &s.NoSubDomNB};
  if (ft::fread(kUparLine, line, outs) != ft::FReadStatus::Ok) return false;
  // Both ends belong to the range: cells 101 to 200 give 100.
  s.NoCell = s.IDCL - s.IDCF + 1;
  return true;
}

bool readUpar(const std::string& name, std::vector<SubDomRec>& table) {
  table.clear();
  os::Unit u;
  std::string line;
  if (!openInputFile(u, name, false) || !u.read_line(line) || line.rfind("$T$PAR", 0) != 0)
    return false;
  while (u.read_line(line)) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    SubDomRec s;
    // The rows before a bad line stay in table, so the caller has to go by the result.
    if (!uparFields(line, s)) return false;
    table.push_back(s);
  }
  return true;
}

}  // namespace cf
