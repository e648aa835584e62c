/*
 * Moves the grid file between memory and an open unit, in binary or text form as isbin says. A
 * reader starts with kgrOpen, which consumes the kind record, then calls readKgrHeader, and passes
 * that header to readKgrStructured or readKgrUnstructured, whichever fits its mesh type. Writers
 * call the single-record functions themselves and must keep the order in which those two readers
 * take the records. Nodes, cells and faces of an unstructured grid go through KgrUsRecords, which
 * may read ahead of the records it hands out and so has to be finished before the unit is read
 * directly again.
 */
#include "casefile/kgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "casefile/typedopen.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace cf {

namespace {

constexpr std::size_t kKindLen = ft::kAtHeaderLen;

// The field always takes len characters, so readtext can find its end without a stored length;
// trailing blanks of the text do not survive the round trip.
bool writetext(os::Unit& u, std::string_view s, std::size_t len, bool isbin) {
  return ft::atwritechar(u, ft::fixlen(s, len), isbin);
}

bool readtext(os::Unit& u, std::string& s, std::size_t len, bool isbin) {
  if (!ft::atreadchar(u, s, len, isbin)) return false;
  s = ft::trimr(s);
  return true;
}

bool writenames(os::Unit& u, const std::vector<std::string>& names, bool isbin) {
  if (!ft::atwriteint(u, static_cast<std::int32_t>(names.size()), isbin)) return false;
  for (const std::string& n : names)
    if (!writetext(u, n, kKgrNameLen, isbin)) return false;
  return true;
}

// A count read from a file: at most this many names (the case tables hold fewer).
constexpr std::int32_t kMaxNames = 4096;

bool readnames(os::Unit& u, std::vector<std::string>& names, bool isbin) {
  std::int32_t n = 0;
  // The count is checked before it sizes the vector, so a damaged count is refused instead of
  // allocated.
  if (!ft::atreadint(u, n, isbin) || n < 0 || n > kMaxNames) return false;
  names.assign(static_cast<std::size_t>(n), {});
  for (std::string& s : names)
    if (!readtext(u, s, kKgrNameLen, isbin)) return false;
  return true;
}

// The rows of a per-cell byte array: the array's elements are X fastest, so each row is the
// next NX (with NX = 1: NY) of them.
std::int32_t bytefieldrow(std::int32_t NX, std::int32_t NY) {
  // With NX = 1, NY = 30 and NZ = 20 the array goes out as 20 rows of 30 values, not as 600 rows
  // of one. The writer and the reader must both take the length from here, since in text form each
  // row ends its own line.
  return NX > 1 ? NX : NY;
}

bool blockbounds(const Array3<std::int8_t>& a, std::int32_t NX, std::int32_t NY, std::int32_t NZ) {
  // The field functions cut rows out of the raw span, so the array must cover exactly 1..NX,
  // 1..NY, 1..NZ; with other bounds the rows would belong to other cells.
  return a.lo(0) == 1 && a.lo(1) == 1 && a.lo(2) == 1 && a.hi(0) == NX && a.hi(1) == NY &&
         a.hi(2) == NZ && !a.empty();
}

// Calls row(first word, count) for every row of the object's flag words, in file order.
template <class Row>
bool forflagrows(const GridObject& o, std::int32_t NX, Row row) {
  // An empty box has no rows and counts as success.
  if (o.boxcells() == 0) return true;
  for (std::int32_t iz = o.izF; iz <= o.izL; ++iz) {
    // On a grid one cell wide in X, a whole Y run forms one row: iyF = 3 and iyL = 7 give a single
    // call with count 5 per iz. This relies on ixF == ixL, which makes the words of successive iy
    // adjacent in Flags.
    if (NX == 1) {
      if (!row(o.flagindex(o.ixF, o.iyF, iz), o.iyL - o.iyF + 1)) return false;
      continue;
    }
    // Here a row is one X run of the box: with ixF = 2 and ixL = 5 the calls start at words 0, 4,
    // 8 and so on, each with count 4.
    for (std::int32_t iy = o.iyF; iy <= o.iyL; ++iy)
      if (!row(o.flagindex(o.ixF, iy, iz), o.ixL - o.ixF + 1)) return false;
  }
  return true;
}

// The record parts both object records share: name and the first seven integers are the
// same, then the kind's own integers; the logicals and reals follow.
std::array<std::int32_t, 11> commonints(const GridObject& o) {
  // The position in this list is the position in the file; setcommonints unpacks the same eleven
  // places, so the two have to change together.
  return {o.Kind, o.ixF, o.ixL, o.iyF, o.iyL, o.izF, o.izL, o.TypeCode, o.MatF, o.MatS, o.Model};
}

// Uses only v[0] to v[10]. The callers' arrays are longer, and they unpack the words from index 11
// on themselves.
void setcommonints(GridObject& o, std::span<const std::int32_t> v) {
  o.Kind = v[0];
  o.ixF = v[1];
  o.ixL = v[2];
  o.iyF = v[3];
  o.iyL = v[4];
  o.izF = v[5];
  o.izL = v[6];
  o.TypeCode = v[7];
  o.MatF = v[8];
  o.MatS = v[9];
  o.Model = v[10];
}

bool writetail(os::Unit& u, const GridObject& o, bool isbin) {
  const bool logs[3] = {o.IsWall, o.IsMapCV, o.IsVolume};
  const float reals[4] = {o.VolTrue, o.VolGrid, o.AreaTrue, o.AreaGrid};
  return ft::atwritelogarr(u, logs, 3, isbin) && ft::atwriterealarr(u, reals, 4, isbin);
}

bool readtail(os::Unit& u, GridObject& o, bool isbin) {
  bool logs[3] = {};
  float reals[4] = {};
  // Both groups are read before anything is assigned, so a short record leaves these fields at
  // their defaults.
  if (!ft::atreadlogarr(u, logs, 3, isbin) || !ft::atreadrealarr(u, reals, 4, isbin)) return false;
  o.IsWall = logs[0];
  o.IsMapCV = logs[1];
  o.IsVolume = logs[2];
  o.VolTrue = reals[0];
  o.VolGrid = reals[1];
  o.AreaTrue = reals[2];
  o.AreaGrid = reals[3];
  return true;
}

// N is 12 for an object of the structured grid and 15 for one of the unstructured grid; the name
// and the tail are the same for both.
template <std::size_t N>
bool writeobject(os::Unit& u, const GridObject& o, const std::array<std::int32_t, N>& ints,
                 bool isbin) {
  return writetext(u, o.Name, kKgrNameLen, isbin) &&
         ft::atwriteintarr(u, ints, static_cast<int>(N), isbin) && writetail(u, o, isbin);
}

template <std::size_t N>
bool readobject(os::Unit& u, GridObject& o, std::array<std::int32_t, N>& ints, bool isbin) {
  // Clears whatever the object held before, including its flag words, so a reused object carries
  // nothing over from an earlier record.
  o = GridObject{};
  if (!readtext(u, o.Name, kKgrNameLen, isbin) ||
      !ft::atreadintarr(u, ints, static_cast<int>(N), isbin))
    return false;
  setcommonints(o, ints);
  return readtail(u, o, isbin);
}

// Three runs of n reals each, in the order face, c, d that readaxis expects; each span must hold
// at least n values.
bool writeaxis(os::Unit& u, std::int32_t n, const Array1<float>& face, const Array1<float>& c,
               const Array1<float>& d, bool isbin) {
  for (const Array1<float>* a : {&face, &c, &d})
    if (!ft::atwriterealarr(u, a->span(), n, isbin)) return false;
  return true;
}

// Allocates each array for n just before filling it; readKgrAxes has limited n by then.
bool readaxis(os::Unit& u, std::int32_t n, Array1<float>& face, Array1<float>& c, Array1<float>& d,
              bool isbin) {
  for (Array1<float>* a : {&face, &c, &d}) {
    *a = Array1<float>(n);
    if (!ft::atreadrealarr(u, a->span(), n, isbin)) return false;
  }
  return true;
}

}  // namespace

// Puts out the kind record as well, which readKgrHeader does not read back because kgrOpen has
// already consumed it.
bool writeKgrHeader(os::Unit& u, const KgrHeader& h, bool isbin) {
  return ft::atwritechar(u, ft::atheader(kKgrTag, isbin), isbin) &&
         ft::atwriteint(u, h.version, isbin) && writetext(u, h.title, kKgrTitleLen, isbin) &&
         writenames(u, h.flow, isbin) && writenames(u, h.structs, isbin) &&
         writenames(u, h.models, isbin) && ft::atwriterealarr(u, h.domain, 6, isbin) &&
         ft::atwriteint(u, h.TypeMesh, isbin);
}

// Expects the unit to stand just behind the kind record, where kgrOpen leaves it. The three name
// lists matter later: readKgrStructured uses them to tell which cell fields are in the file.
bool readKgrHeader(os::Unit& u, KgrHeader& h, bool isbin) {
  h = KgrHeader{};
  return ft::atreadint(u, h.version, isbin) && readtext(u, h.title, kKgrTitleLen, isbin) &&
         readnames(u, h.flow, isbin) && readnames(u, h.structs, isbin) &&
         readnames(u, h.models, isbin) && ft::atreadrealarr(u, h.domain, 6, isbin) &&
         ft::atreadint(u, h.TypeMesh, isbin);
}

bool writeKgrAxes(os::Unit& u, const StkGrid& g, bool isbin) {
  const std::int32_t sizes[3] = {g.NX, g.NY, g.NZ};
  return ft::atwriteintarr(u, sizes, 3, isbin) && writeaxis(u, g.NX, g.xface, g.x, g.dx, isbin) &&
         writeaxis(u, g.NY, g.yface, g.y, g.dy, isbin) &&
         writeaxis(u, g.NZ, g.zface, g.z, g.dz, isbin);
}

// The largest axis a reader accepts: far beyond any grid casebuild builds.
constexpr std::int32_t kMaxAxisCells = 1 << 20;

bool readKgrAxes(os::Unit& u, StkGrid& g, bool isbin) {
  std::int32_t sizes[3] = {};
  if (!ft::atreadintarr(u, sizes, 3, isbin)) return false;
  // All three sizes are tested before the first array is allocated; 0 is refused as well as a
  // negative size.
  for (const std::int32_t n : sizes)
    if (n < 1 || n > kMaxAxisCells) return false;
  g.NX = sizes[0];
  g.NY = sizes[1];
  g.NZ = sizes[2];
  return readaxis(u, g.NX, g.xface, g.x, g.dx, isbin) &&
         readaxis(u, g.NY, g.yface, g.y, g.dy, isbin) &&
         readaxis(u, g.NZ, g.zface, g.z, g.dz, isbin);
}

bool writeKgrByteField(os::Unit& u, const Array3<std::int8_t>& a, std::int32_t NX, std::int32_t NY,
                       std::int32_t NZ, bool isbin) {
  if (!blockbounds(a, NX, NY, NZ)) return false;
  const std::int32_t n = bytefieldrow(NX, NY);
  const std::span<const std::int8_t> all = a.span();
  // The subspan runs to the end of the array and n limits what is written. With NX = 3, NY = 2 and
  // NZ = 2 the 12 bytes go out from positions 0, 3, 6 and 9.
  for (std::size_t at = 0; at < all.size(); at += static_cast<std::size_t>(n))
    if (!ft::atwriteint1arr(u, all.subspan(at), n, isbin)) return false;
  return true;
}

bool readKgrByteField(os::Unit& u, Array3<std::int8_t>& a, std::int32_t NX, std::int32_t NY,
                      std::int32_t NZ, bool isbin) {
  // The array is replaced before the first read, so its old contents are gone even when the
  // function fails.
  a = Array3<std::int8_t>({1, 1, 1}, {NX, NY, NZ});
  if (a.empty()) return false;
  const std::int32_t n = bytefieldrow(NX, NY);
  const std::span<std::int8_t> all = a.span();
  for (std::size_t at = 0; at < all.size(); at += static_cast<std::size_t>(n))
    if (!ft::atreadint1arr(u, all.subspan(at), n, isbin)) return false;
  return true;
}

bool writeKgrObject(os::Unit& u, const GridObject& o, std::int32_t NX, bool isbin) {
  std::array<std::int32_t, 12> ints{};
  const auto c = commonints(o);
  std::copy(c.begin(), c.end(), ints.begin());
  // The twelfth integer carries the common flag word, widened from 16 to 32 bits; it is written
  // even when the object has a word per cell.
  ints[11] = o.Uniform;
  if (!writeobject(u, o, ints, isbin)) return false;
  if (!o.IsMapCV) return true;
  // The rows are cut from Flags at positions computed from the box, so the vector must have
  // exactly one word per box cell, or a row could reach past its end.
  if (o.Flags.size() != o.boxcells()) return false;
  const std::span<const std::int16_t> flags = o.Flags;
  return forflagrows(o, NX, [&](std::size_t at, std::int32_t n) {
    return ft::atwriteint2arr(u, flags.subspan(at), n, isbin);
  });
}

bool readKgrObject(os::Unit& u, GridObject& o, std::int32_t NX, std::int32_t NY, std::int32_t NZ,
                   bool isbin, std::int64_t maxFlags) {
  std::array<std::int32_t, 12> ints{};
  if (!readobject(u, o, ints, isbin)) return false;
  o.Uniform = static_cast<std::int16_t>(ints[11]);
  // An empty range passes whatever its numbers are; any other must lie in 1..n. For n = 10, 1..10
  // and 5..4 pass, while 0..5 and 8..11 are refused.
  const auto within = [](std::int32_t f, std::int32_t l, std::int32_t n) {
    return l < f || (1 <= f && l <= n);
  };
  if (!within(o.ixF, o.ixL, NX) || !within(o.iyF, o.iyL, NY) || !within(o.izF, o.izL, NZ))
    return false;
  // An object with one common word ends with its tail. The box has been checked by now, so its
  // cells lie in the grid in this case too.
  if (!o.IsMapCV) return true;
  if (NX == 1 && o.ixF != o.ixL && o.boxcells() > 0) return false;
  // Caps the allocation below: a box of 200 x 200 x 50 cells needs 2,000,000 words and is refused
  // under a smaller maxFlags. A negative cap is raised to 0 first, because the cast to unsigned
  // would otherwise turn it into a huge limit.
  if (static_cast<std::uint64_t>(o.boxcells()) >
      static_cast<std::uint64_t>(std::max<std::int64_t>(maxFlags, 0)))
    return false;
  o.Flags.assign(o.boxcells(), 0);
  const std::span<std::int16_t> flags = o.Flags;
  return forflagrows(o, NX, [&](std::size_t at, std::int32_t n) {
    return ft::atreadint2arr(u, flags.subspan(at), n, isbin);
  });
}

// No flag words follow this record, even when IsMapCV is set; four further integers take the place
// of Uniform.
bool writeKgrUsObject(os::Unit& u, const GridObject& o, bool isbin) {
  std::array<std::int32_t, 15> ints{};
  const auto c = commonints(o);
  std::copy(c.begin(), c.end(), ints.begin());
  ints[11] = o.USType;
  ints[12] = o.ObjID;
  ints[13] = o.NoCells;
  ints[14] = o.NoFaces;
  return writeobject(u, o, ints, isbin);
}

bool readKgrUsObject(os::Unit& u, GridObject& o, bool isbin) {
  std::array<std::int32_t, 15> ints{};
  if (!readobject(u, o, ints, isbin)) return false;
  o.USType = ints[11];
  o.ObjID = ints[12];
  o.NoCells = ints[13];
  o.NoFaces = ints[14];
  return true;
}

bool readKgrStructured(os::Unit& u, const KgrHeader& h, KgrStructured& s, bool isbin) {
  // Starts from an empty result; after a failure s holds whatever was read up to that point.
  s = KgrStructured{};
  StkGrid& g = s.grid;
  g.TypeMesh = h.TypeMesh;
  if (!h.structured() || !readKgrAxes(u, g, isbin)) return false;
  const std::pair<const std::vector<std::string>*, Array3<std::int8_t>*> fields[] = {
      {&h.flow, &g.MatF}, {&h.structs, &g.MatS}, {&h.models, &g.ModelFS}};
  // A field is in the file only when its name list is not empty. Skipping one that is there, or
  // reading one that is not, would shift everything after it.
  for (const auto& [names, a] : fields)
    if (!names->empty() && !readKgrByteField(u, *a, g.NX, g.NY, g.NZ, isbin)) return false;
  std::int32_t nobj = 0;
  if (!ft::atreadint(u, nobj, isbin) || nobj < 0) return false;
  // Objects are appended one by one and nothing is sized by nobj, so a count that is too large
  // fails when the file runs out.
  for (std::int32_t k = 0; k < nobj; ++k) {
    GridObject o;
    if (!readKgrObject(u, o, g.NX, g.NY, g.NZ, isbin)) return false;
    s.objects.push_back(std::move(o));
  }
  return true;
}

// Two leading integers plus the node numbers, so a hexahedron has 10. The result 0 marks an
// unknown type, which the cell reader and writer refuse, as they could not tell where the record
// ends.
int kgrUsCellInts(int kind) {
  switch (kind) {
    case 10:  // tetrahedron
      return 2 + 4;
    case 12:  // hexahedron
      return 2 + 8;
    case 13:  // wedge
      return 2 + 6;
    case 14:  // pyramid
      return 2 + 5;
    case 25:  // cut cell
      return 2 + 10;
    default:
      return 0;
  }
}

namespace {

// This is the file order; readKgrUsSizes fills the struct from the same ten positions.
std::array<std::int32_t, 10> sizesarray(const KgrUsSizes& s) {
  return {s.NFX,     s.NFY,       s.NFZ,      s.MaxLevel, s.NoCells,
          s.NoFaces, s.NoFaceXYZ, s.NoFaceBS, s.NoFaceFS, s.NoNodes};
}

// True when every value lies in 0..n.
bool within(std::span<const std::int32_t> v, std::int32_t n) {
  for (const std::int32_t k : v)
    if (k < 0 || k > n) return false;
  return true;
}

// The words of a cell record's head in a file of the version.
int cellwords(std::int32_t version) {
  // These are 16-bit words. writeKgrUsCell puts out five, so the header of a file it writes needs
  // a version of at least kKgrVersion.
  return version < kKgrVersion ? 4 : 5;
}

bool cellintsok(const KgrUsCell& c, std::int32_t NoNodes) {
  // The first two integers are no node numbers and go unchecked. A node number of 0 is accepted.
  return within(std::span<const std::int32_t>(c.ints).subspan(2), NoNodes);
}

// Bit 0 of the first word marks a boundary face, which needs a cell on one side only. With 100
// cells, the pair 0, 57 passes when the bit is set and fails when it is clear; 57, 101 fails
// either way. The remaining six integers are node numbers, where 0 is allowed.
bool faceok(const KgrUsFace& f, std::int32_t NoCells, std::int32_t NoNodes) {
  const std::span<const std::int32_t> v = f.ints;
  const bool boundary = (f.words[0] & 1) != 0;
  const bool cells = boundary ? std::max(v[0], v[1]) >= 1 : std::min(v[0], v[1]) >= 1;
  return cells && within(v.first(2), NoCells) && within(v.subspan(2), NoNodes);
}

}  // namespace

bool writeKgrUsSizes(os::Unit& u, const KgrUsSizes& s, bool isbin) {
  return ft::atwriteintarr(u, sizesarray(s), 10, isbin);
}

bool writeKgrUsAxis(os::Unit& u, std::span<const float> lo, std::span<const float> hi,
                    std::int32_t n, bool isbin) {
  // The spans may be longer than n, but not shorter; only their first n values are written.
  if (n < 0 || lo.size() < static_cast<std::size_t>(n) || hi.size() < static_cast<std::size_t>(n))
    return false;
  return ft::atwriterealarr(u, lo, n, isbin) && ft::atwriterealarr(u, hi, n, isbin);
}

bool writeKgrUsNode(os::Unit& u, float x, float y, float z, bool isbin) {
  const float p[3] = {x, y, z};
  return ft::atwriterealarr(u, p, 3, isbin);
}

bool writeKgrUsCell(os::Unit& u, const std::array<std::int16_t, 5>& words,
                    const std::array<std::int8_t, 5>& bytes, std::span<const std::int32_t> ints,
                    bool isbin) {
  // The fifth byte is the cell type, and it alone tells a reader how many integers follow, so a
  // list of another length is refused before anything is written.
  const int n = kgrUsCellInts(bytes[4]);
  if (n == 0 || ints.size() != static_cast<std::size_t>(n)) return false;
  return ft::atwriteint2arr(u, words, 5, isbin) && ft::atwriteint1arr(u, bytes, 5, isbin) &&
         ft::atwriteintarr(u, ints, n, isbin);
}

bool writeKgrUsFace(os::Unit& u, const KgrUsFace& f, bool isbin) {
  return ft::atwriteint2arr(u, f.words, 2, isbin) && ft::atwriteintarr(u, f.ints, 8, isbin);
}

bool readKgrUsSizes(os::Unit& u, KgrUsSizes& s, bool isbin) {
  std::array<std::int32_t, 10> v{};
  if (!ft::atreadintarr(u, v, 10, isbin)) return false;
  s = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
  // NFZ is not in this list because it may be negative: readKgrUnstructured takes its magnitude as
  // the number of Z levels.
  for (const std::int32_t n : {s.NFX, s.NFY, s.NoCells, s.NoFaces, s.NoNodes})
    if (n < 0) return false;
  return true;
}

bool readKgrUsAxis(os::Unit& u, std::span<float> lo, std::span<float> hi, std::int32_t n,
                   bool isbin) {
  if (n < 0 || lo.size() < static_cast<std::size_t>(n) || hi.size() < static_cast<std::size_t>(n))
    return false;
  return ft::atreadrealarr(u, lo, n, isbin) && ft::atreadrealarr(u, hi, n, isbin);
}

bool readKgrUsNode(os::Unit& u, std::array<float, 3>& p, bool isbin) {
  return ft::atreadrealarr(u, p, 3, isbin);
}

bool readKgrUsCellHead(os::Unit& u, std::int32_t version, KgrUsCell& c, bool isbin) {
  // Cleared first, so the fifth word is 0 for a file version that stores only four.
  c.words = {};
  return ft::atreadint2arr(u, c.words, cellwords(version), isbin) &&
         ft::atreadint1arr(u, c.bytes, 5, isbin);
}

// Call it right after the head of the same cell has been read: the type in bytes[4] decides how
// many integers are taken.
bool readKgrUsCellInts(os::Unit& u, std::int32_t NoNodes, KgrUsCell& c, bool isbin) {
  const int n = kgrUsCellInts(c.bytes[4]);
  if (n == 0) return false;
  c.ints.assign(static_cast<std::size_t>(n), 0);
  return ft::atreadintarr(u, c.ints, n, isbin) && cellintsok(c, NoNodes);
}

bool readKgrUsFace(os::Unit& u, std::int32_t NoCells, std::int32_t NoNodes, KgrUsFace& f,
                   bool isbin) {
  if (!ft::atreadint2arr(u, f.words, 2, isbin) || !ft::atreadintarr(u, f.ints, 8, isbin))
    return false;
  return faceok(f, NoCells, NoNodes);
}

bool readKgrUsFaces(os::Unit& u, std::int32_t NoCells, std::int32_t NoNodes, std::span<KgrUsFace> f,
                    bool isbin) {
  // The block path copies bytes unconverted, so it needs the binary form, a unit that is not
  // big-endian and a plain file handle. Otherwise the faces are read one at a time, with the same
  // checks.
  if (!isbin || u.bigendian() || u.file() == nullptr) {
    for (KgrUsFace& x : f)
      if (!readKgrUsFace(u, NoCells, NoNodes, x, isbin)) return false;
    return true;
  }
  constexpr std::size_t kRecord = sizeof(KgrUsFace::words) + sizeof(KgrUsFace::ints);
  static_assert(kRecord == 36);
  std::vector<char> buf(f.size() * kRecord);
  // One read covers the whole span, 36,000 bytes for 1000 faces. If the file is shorter, no face
  // is filled.
  if (std::fread(buf.data(), 1, buf.size(), u.file()) != buf.size()) return false;
  const char* p = buf.data();
  for (KgrUsFace& x : f) {
    // Words and integers are copied separately, so the file layout does not depend on padding in
    // the struct.
    std::memcpy(x.words.data(), p, sizeof x.words);
    std::memcpy(x.ints.data(), p + sizeof x.words, sizeof x.ints);
    p += kRecord;
    if (!faceok(x, NoCells, NoNodes)) return false;
  }
  return true;
}

// Gives lower bounds per node, cell and face. With five words per cell they are 12, 10 + 5 + 24 =
// 39 and 36 bytes in binary form, and 40, 31 + 21 + 61 = 113 and 13 + 81 = 94 in text form.
KgrUsRecordBytes kgrUsMinRecordBytes(std::int32_t version, bool isbin) {
  // the smallest cell is a tetrahedron: two cut-code words and four nodes
  const std::int64_t words = cellwords(version), ints = kgrUsCellInts(10);
  if (isbin) return {3 * 4, 2 * words + 5 + 4 * ints, 2 * 2 + 8 * 4};
  // text: "(6E13.6)", "(12I6)", "(20I4)" and "(8I10)" lines, each with its end of line
  return {3 * 13 + 1, (6 * words + 1) + (5 * 4 + 1) + (10 * ints + 1), (2 * 6 + 1) + (8 * 10 + 1)};
}

// Keeps a reference to the unit, which must outlive this object. In block mode the file position
// runs ahead of the records handed out, so nothing else may read the unit until finish has been
// called.
KgrUsRecords::KgrUsRecords(os::Unit& u, bool isbin)
    : u_(u), isbin_(isbin), block_(isbin && !u.bigendian() && u.file() != nullptr) {
  if (block_) buf_.resize(std::size_t{1} << 20);
}

bool KgrUsRecords::take(void* p, std::size_t n) {
  // When too little is left, the unread rest moves to the front and the buffer is topped up behind
  // it. With faces of 36 bytes, 29,127 fit into the 1,048,576 bytes; the 4 bytes left over are
  // moved and 1,048,572 more requested. A single request must not exceed the buffer.
  if (end_ - at_ < n) {
    std::memmove(buf_.data(), buf_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
    end_ += std::fread(buf_.data() + end_, 1, buf_.size() - end_, u_.file());
    // A short read is no failure by itself, since the last records of a file rarely fill the
    // buffer; only a record that is cut off fails.
    if (end_ < n) return false;
  }
  std::memcpy(p, buf_.data() + at_, n);
  at_ += n;
  return true;
}

bool KgrUsRecords::node(std::array<float, 3>& p) {
  return block_ ? take(p.data(), sizeof p) : readKgrUsNode(u_, p, isbin_);
}

bool KgrUsRecords::cellHead(std::int32_t version, KgrUsCell& c) {
  if (!block_) return readKgrUsCellHead(u_, version, c, isbin_);
  // As in readKgrUsCellHead, the words an older file lacks have to read as 0, also when the caller
  // reuses c.
  c.words = {};
  return take(c.words.data(), 2 * static_cast<std::size_t>(cellwords(version))) &&
         take(c.bytes.data(), c.bytes.size());
}

bool KgrUsRecords::cellInts(std::int32_t NoNodes, KgrUsCell& c) {
  if (!block_) return readKgrUsCellInts(u_, NoNodes, c, isbin_);
  const int n = kgrUsCellInts(c.bytes[4]);
  if (n == 0) return false;
  c.ints.resize(static_cast<std::size_t>(n));
  return take(c.ints.data(), 4 * c.ints.size()) && cellintsok(c, NoNodes);
}

bool KgrUsRecords::face(std::int32_t NoCells, std::int32_t NoNodes, KgrUsFace& f) {
  if (!block_) return readKgrUsFace(u_, NoCells, NoNodes, f, isbin_);
  return take(f.words.data(), sizeof f.words) && take(f.ints.data(), sizeof f.ints) &&
         faceok(f, NoCells, NoNodes);
}

// Moves the file position back over the bytes read ahead but not used: with 1,048,576 read and
// 900,000 handed out, it goes back 148,576. Without block mode nothing was read ahead and there is
// nothing to do.
bool KgrUsRecords::finish() {
  if (!block_ || at_ == end_) return true;
  const long back = static_cast<long>(end_ - at_);
  // Empties the buffer, so a later take would read afresh from the restored position.
  at_ = end_ = 0;
  return std::fseek(u_.file(), -back, SEEK_CUR) == 0;
}

bool readKgrUnstructured(os::Unit& u, const KgrHeader& h, KgrUnstructured& s, bool isbin) {
  s = KgrUnstructured{};
  if (h.structured() || !readKgrUsSizes(u, s.sizes, isbin)) return false;
  const KgrUsSizes& z = s.sizes;
  // The sign of NFZ is dropped for the axis length only; s.sizes keeps it as read.
  const std::int32_t fine[3] = {z.NFX, z.NFY, z.NFZ < 0 ? -z.NFZ : z.NFZ};
  for (std::size_t k = 0; k < 3; ++k) {
    // The axes lie in pairs: X in 0 and 1, Y in 2 and 3, Z in 4 and 5, the lower bounds first.
    std::vector<float>&lo = s.axes[2 * k], &hi = s.axes[2 * k + 1];
    lo.assign(static_cast<std::size_t>(fine[k]), 0.0f);
    hi.assign(static_cast<std::size_t>(fine[k]), 0.0f);
    if (!readKgrUsAxis(u, lo, hi, fine[k], isbin)) return false;
  }
  // the records are taken one by one, so a count beyond the file's end fails at its end
  KgrUsRecords r(u, isbin);
  for (std::int32_t k = 0; k < z.NoNodes; ++k) {
    std::array<float, 3> p{};
    if (!r.node(p)) return false;
    s.nodes.push_back(p);
  }
  for (std::int32_t k = 0; k < z.NoCells; ++k) {
    KgrUsCell c;
    // The head goes first because it holds the cell type that sizes the integer part.
    if (!r.cellHead(h.version, c) || !r.cellInts(z.NoNodes, c)) return false;
    s.cells.push_back(std::move(c));
  }
  for (std::int32_t k = 0; k < z.NoFaces; ++k) {
    KgrUsFace f;
    if (!r.face(z.NoCells, z.NoNodes, f)) return false;
    s.faces.push_back(f);
  }
  // Has to come before the object count, which is read from the unit directly and would otherwise
  // be taken from beyond the block read ahead.
  if (!r.finish()) return false;
  std::int32_t nobj = 0;
  if (!ft::atreadint(u, nobj, isbin) || nobj < 0) return false;
  for (std::int32_t k = 0; k < nobj; ++k) {
    GridObject o;
    if (!readKgrUsObject(u, o, isbin)) return false;
    s.objects.push_back(std::move(o));
  }
  return true;
}

// Returns 0 on failure, 1 for a binary file and another value for a text file. On success the unit
// is open and stands behind the kind record, ready for readKgrHeader with isbin set to whether the
// result is 1.
int kgrOpen(os::Unit& u, const std::string& name) {
  const int form = openTypedInput(u, name, kKgrTag);
  std::string kind;
  if (form == 0 || ft::atreadchar(u, kind, kKindLen, form == 1)) return form;
  u.close();
  return 0;
}

}  // namespace cf
