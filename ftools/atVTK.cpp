/*
 * Writes legacy VTK files piece by piece, sending every item through one layer that picks
 * big-endian bytes or formatted text by the writer's mode. The VtkWriter carries the state between
 * calls: kind tells whether it is open, the counts given at open size the later sections, and
 * failed remembers a bad write. Output goes to a temporary file, which atclosevtk renames to the
 * final name when nothing failed and deletes otherwise. The calls must follow the order of the
 * file's sections, since nothing here checks that order or counts the points and cells added.
 */
#include "ftools/atVTK.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>

#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace ft {

namespace {

constexpr std::size_t kMaxFileName = 256;
constexpr std::size_t kBlock = 256;

// The formats are function statics, so each is parsed once, on first use, and then shared by all
// writers.
const FFormat& pointformat() {
  static const FFormat f("(3(1x,1pe12.5))");
  return f;
}
const FFormat& scalarformat() {
  static const FFormat f("(10(1x,1pe11.4))");
  return f;
}
const FFormat& typeformat() {
  static const FFormat f("(i2,9(1x,i2))");
  return f;
}

std::string count(std::int64_t n) {
  return trimr(inttostrvtk(n));
}

// Sets the failure flag but never clears it, so a caller may ignore a single result and still
// learn of the failure from atclosevtk. Refused arguments pass through here too.
bool mark(VtkWriter& w, bool ok) {
  if (!ok) w.failed = true;
  return ok;
}

bool putbytes(VtkWriter& w, std::string_view s) {
  return mark(w, w.unit.write_bytes(s.data(), s.size()));
}
bool putline(VtkWriter& w, std::string_view s) {
  return mark(w, w.unit.write_line(s));
}

// One line of header text: raw bytes ending in \n in the binary form, one record in the text
// form. `gap` puts the two line ends in front of it that the binary form has between sections.
bool puttext(VtkWriter& w, std::string_view s, bool gap = false) {
  // The text form ignores gap because its previous record has already ended its line. Binary
  // values have no line end of their own, so a keyword after them needs one put in front.
  if (!w.binary()) return putline(w, s);
  std::string b;
  b.reserve(s.size() + 3);
  if (gap) b += "\n\n";
  b += s;
  b += '\n';
  return putbytes(w, b);
}

// Big-endian 4-byte values from get(0..n-1), written in blocks.
template <class Get>
bool putwords(VtkWriter& w, std::size_t n, Get&& get) {
  // Room for 256 values, 1024 bytes, so large fields need no heap buffer and few write calls.
  std::array<unsigned char, 4 * kBlock> buf;
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = get(i);
    // Shifting takes the bytes from the value, not from memory, so the order is the same on any
    // host: 1.0f, 0x3F800000, goes out as 3F 80 00 00.
    buf[k++] = static_cast<unsigned char>(v >> 24);
    buf[k++] = static_cast<unsigned char>(v >> 16);
    buf[k++] = static_cast<unsigned char>(v >> 8);
    buf[k++] = static_cast<unsigned char>(v);
    if (k == buf.size()) {
      if (!mark(w, w.unit.write_bytes(buf.data(), k))) return false;
      k = 0;
    }
  }
  // Writes the last partial block; with n = 0 nothing is written and the result is true.
  return k == 0 || mark(w, w.unit.write_bytes(buf.data(), k));
}

// Keeps the bit pattern of the float; a plain conversion would turn 1.5 into the integer 1.
std::uint32_t word(float v) {
  return std::bit_cast<std::uint32_t>(v);
}
std::uint32_t word(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}

// Lines of up to ten values with a format, values from get(0..n-1).
template <class Get>
bool puttens(VtkWriter& w, const FFormat& f, std::size_t n, Get&& get) {
  std::array<FArg, 10> args;
  for (std::size_t i = 0; i < n; i += 10) {
    // The last line may be shorter: 23 values give lines of 10, 10 and 3.
    const std::size_t m = std::min<std::size_t>(10, n - i);
    for (std::size_t k = 0; k < m; ++k) args[k] = get(i + k);
    if (!putline(w, fwrite(f, std::span<const FArg>(args.data(), m)))) return false;
  }
  return true;
}

// Shared by points and vectors, which have the same layout of three floats in both forms.
bool putxyz(VtkWriter& w, float x, float y, float z) {
  if (w.binary()) {
    const std::array<float, 3> v{x, y, z};
    return putwords(w, 3, [&](std::size_t i) { return word(v[i]); });
  }
  const std::array<FArg, 3> args{x, y, z};
  return putline(w, fwrite(pointformat(), args));
}

// The CELL_DATA or POINT_DATA line when one is due.
bool dataheader(VtkWriter& w, bool celldata) {
  // One header covers all the fields that follow it, so it is written for the first field and
  // again after atrestartdatavtk. Going from cell to point data or back needs that call, as a
  // changed flag alone writes no new header.
  if (!w.dataheaderdue) return true;
  w.dataheaderdue = false;
  const std::string s =
      celldata ? "CELL_DATA " + count(w.ncells) : "POINT_DATA " + count(w.npoints);
  return puttext(w, s, true);
}

// Common body of the three scalar calls, which differ in how get reads a value. It takes exactly
// as many values as the file's cell or point count and ignores any beyond that.
template <class Get>
bool scalarfield(VtkWriter& w, std::string_view name, std::size_t given, int flag, Get&& get) {
  if (!w.isopen()) return false;
  const bool celldata = flag == kVtkCellData;
  const auto n = static_cast<std::size_t>(celldata ? w.ncells : w.npoints);
  // Checked before the header, so a refused field leaves no half-written section and the data
  // header remains due.
  if (given < n) return mark(w, false);
  if (!dataheader(w, celldata)) return false;
  if (!puttext(w, "SCALARS " + trimr(name) + " float 1", true)) return false;
  if (!puttext(w, "LOOKUP_TABLE default", true)) return false;
  // The field is declared float, so both forms write 4-byte float values. In the text form a
  // double beyond the float range would print with a three-digit exponent without its "E"
  // ("1.0000-120"), which readers take for another number.
  if (w.binary())
    return putwords(w, n, [&](std::size_t i) { return word(static_cast<float>(get(i))); });
  return puttens(w, scalarformat(), n,
                 [&](std::size_t i) { return FArg(static_cast<float>(get(i))); });
}

// Nodes per cell of the fixed-size kinds; 0 means variable size, and callers test for that with
// fixed > 0.
std::int32_t cellsize(int kind) {
  switch (kind) {
    case kVtkHexahedra:
      return 8;
    case kVtkQuads:
      return 4;
    case kVtkTriangles:
      return 3;
    default:
      return 0;
  }
}

bool unstructured(int kind) {
  return kind == kVtkHexahedra || kind == kVtkMixed;
}

// Types arrive as signed bytes but go out as 4-byte integers in binary, or ten to a line in text.
bool putcelltypes(VtkWriter& w, std::size_t n, const auto& get) {
  if (w.binary()) return putwords(w, n, [&](std::size_t i) { return word(std::int32_t(get(i))); });
  return puttens(w, typeformat(), n, [&](std::size_t i) { return FArg(std::int64_t(get(i))); });
}

}  // namespace

std::string inttostrvtk(std::int64_t n) {
  const std::array<FArg, 1> a{n};
  static const FFormat f("(i12)");
  std::string s = fwrite(f, a);
  // The format right-adjusts the number in 12 places, so its leading blanks go and the text is
  // padded on the right to 16; count trims that padding again for the header lines.
  s.erase(0, s.find_first_not_of(' '));
  if (s.size() < 16) s.resize(16, ' ');
  return s;
}

// Node numbers are written from 0, so 10000 points end at 9999 but already get width 5. The final
// 11 holds any 32-bit number.
int vtknodewidth(std::int64_t npoints) {
  if (npoints < 10000) return 4;
  if (npoints < 100000) return 5;
  if (npoints < 1000000) return 6;
  if (npoints < 10000000) return 7;
  if (npoints < 100000000) return 8;
  if (npoints < 1000000000) return 9;
  return 11;
}

std::string vtkfilename(std::string_view name) {
  name = name.substr(0, trimlen(name));
  const std::size_t base = lastcomponent(name);
  const std::size_t dot = name.rfind('.');
  std::string r;
  // The point counts only within the last component: "run.1.dat" becomes "run.1.vtk", while
  // "a.b/c" becomes "a.b/c.vtk".
  if (dot != std::string_view::npos && dot >= base)
    r = std::string(name.substr(0, dot + 1)) + "vtk";
  else
    r = std::string(name) + ".vtk";
  if (r.size() > kMaxFileName) {
    // Cuts through utf8_cutbytes instead of at a bare byte index, because a name may hold
    // characters of several bytes.
    r.resize(os::utf8_cutbytes(r, kMaxFileName));
  }
  return r;
}

std::string vtktempname(std::string_view filename) {
  return std::string(filename) + ".tmp";
}

bool atopenvtk(VtkWriter& w, std::string_view filename, std::string_view title,
               std::int32_t npoints, std::int32_t ncells, int kind, int mode) {
  // A file still open is finished first, and its result is dropped; a caller who needs that result
  // must call atclosevtk itself.
  if (w.isopen()) atclosevtk(w);
  if (kind < kVtkHexahedra || kind > kVtkLines || npoints < 0 || ncells < 0) return false;
  w.failed = false;
  w.mode = mode;
  w.filename = vtkfilename(filename);
  const std::string temp = vtktempname(w.filename);
  std::error_code ec;
  if (std::filesystem::is_directory(w.filename, ec) || !delete_file(temp)) return false;
  bool opened = false;
  if (w.binary()) {
    opened = os::openbigendian(w.unit, temp, true);
    // Changing the mode here makes binary() false, so the header and all later sections go out as
    // text and match the way the unit was opened.
    if (!opened) w.mode = 0;
  }
  if (!opened) opened = os::opennewtext(w.unit, temp);
  if (!opened) return false;
  // Setting kind marks the writer open, so it waits until the unit is open; the earlier returns
  // leave it closed.
  w.kind = kind;
  w.npoints = npoints;
  w.ncells = ncells;
  w.width = vtknodewidth(npoints);
  // For 50000 points the format is (i5,8(1x,i5)): the node count, then up to eight node numbers on
  // a line.
  w.cellformat.emplace("(i5,8(1x,i" + std::to_string(w.width) + "))");
  w.dataheaderdue = true;

  const std::string dataset = unstructured(kind) ? "UNSTRUCTURED_GRID" : "POLYDATA";
  // The results of these calls are not tested one by one, since a failure sticks in w.failed. When
  // the header fails the function returns false with the writer still open, and atclosevtk then
  // removes the temporary file.
  puttext(w, "# vtk DataFile Version 3.0");
  puttext(w, trimr(title));
  puttext(w, w.binary() ? "BINARY" : "ASCII");
  if (w.binary()) {
    putbytes(w, "DATASET " + dataset + "\n\n");
  } else {
    putline(w, "DATASET " + dataset);
  }
  puttext(w, "POINTS " + count(npoints) + " float");
  return !w.failed;
}

bool ataddpointvtk(VtkWriter& w, float x, float y, float z) {
  if (!w.isopen()) return false;
  return putxyz(w, x, y, z);
}

bool ataddpointsvtk(VtkWriter& w, std::span<const std::array<float, 3>> points) {
  if (!w.isopen()) return false;
  if (!w.binary()) {
    for (const std::array<float, 3>& p : points)
      if (!putxyz(w, p[0], p[1], p[2])) return false;
    return true;
  }
  // Treats the points as one flat run of coordinates: i = 7 is point 2, coordinate 1, its y.
  return putwords(w, 3 * points.size(), [&](std::size_t i) { return word(points[i / 3][i % 3]); });
}

bool atbegincellsvtk(VtkWriter& w, std::int64_t listsize) {
  if (!w.isopen()) return false;
  const std::int32_t fixed = cellsize(w.kind);
  // For fixed sizes the caller's listsize is replaced: 10 hexahedra give 9 * 10 = 90. The product
  // is formed in 64 bits, as it may pass the 32-bit range.
  if (fixed > 0) listsize = static_cast<std::int64_t>(fixed + 1) * w.ncells;
  const char* keyword = w.kind == kVtkLines ? "LINES" : unstructured(w.kind) ? "CELLS" : "POLYGONS";
  return puttext(w, std::string(keyword) + " " + count(w.ncells) + " " + count(listsize), true);
}

bool ataddcellvtk(VtkWriter& w, std::span<const std::int32_t> nodes) {
  if (!w.isopen()) return false;
  const std::int32_t fixed = cellsize(w.kind);
  std::size_t n = 0;
  if (fixed > 0) {
    n = static_cast<std::size_t>(fixed);
    // Refused before anything is written, so no partial cell reaches the file, but the failure
    // sticks.
    if (nodes.size() < n) return mark(w, false);
  } else {
    while (n < nodes.size() && nodes[n] != 0) ++n;
  }
  if (w.binary()) {
    return putwords(w, n + 1, [&](std::size_t i) {
      // The count goes first and unchanged; the node numbers become 0-based as VTK expects, so
      // nodes 1 2 3 are written as 3 0 1 2.
      return word(i == 0 ? static_cast<std::int32_t>(n) : nodes[i - 1] - 1);
    });
  }
  std::array<FArg, 21> small;
  std::vector<FArg> big;
  std::span<FArg> args;
  // Cells of up to 20 nodes use the fixed array; larger ones take a heap vector.
  if (n + 1 <= small.size()) {
    args = std::span<FArg>(small.data(), n + 1);
  } else {
    big.resize(n + 1);
    args = big;
  }
  args[0] = static_cast<std::int64_t>(n);
  for (std::size_t i = 0; i < n; ++i) args[i + 1] = static_cast<std::int64_t>(nodes[i]) - 1;
  // A cell too long for one line comes back as several records, each written as a line.
  for (const std::string& rec : fwrite_records(*w.cellformat, args))
    if (!putline(w, rec)) return false;
  return true;
}

bool ataddcelllistvtk(VtkWriter& w, std::span<const std::int32_t> list) {
  if (!w.isopen()) return false;
  const std::int32_t fixed = cellsize(w.kind);
  // Walks the whole list before writing, so a bad count in a late cell is found while the file is
  // untouched. Each step skips the count and its nodes. With {3,1,2,3} four entries remain at the
  // count, so 3 is accepted and 4 would be refused.
  for (std::size_t at = 0; at < list.size(); at += static_cast<std::size_t>(list[at]) + 1) {
    const std::int32_t n = list[at];
    if (n < 0 || (fixed > 0 && n != fixed) || static_cast<std::size_t>(n) >= list.size() - at)
      return mark(w, false);
  }
  if (!w.binary()) {
    for (std::size_t at = 0; at < list.size(); at += static_cast<std::size_t>(list[at]) + 1)
      if (!ataddcellvtk(w, list.subspan(at + 1, static_cast<std::size_t>(list[at])))) return false;
    return true;
  }
  std::int32_t left = 0;  // node numbers still due of the current cell
  // The lambda keeps its place in left, so it relies on putwords asking for each index once and in
  // rising order. Counts pass unchanged and node numbers drop by one; after a count of 0 the next
  // entry is again a count.
  return putwords(w, list.size(), [&](std::size_t i) {
    if (left == 0) {
      left = list[i];
      return word(list[i]);
    }
    --left;
    return word(list[i] - 1);
  });
}

bool atcelltypesvtk(VtkWriter& w, std::span<const std::int8_t> types) {
  if (!w.isopen()) return false;
  // POLYDATA files have no cell types section, so these kinds succeed without writing.
  if (w.kind != kVtkHexahedra && w.kind != kVtkMixed) return true;
  const auto n = static_cast<std::size_t>(w.ncells);
  if (w.kind == kVtkMixed && types.size() < n) return mark(w, false);
  if (!puttext(w, "CELL_TYPES " + count(w.ncells), true)) return false;
  if (w.kind == kVtkHexahedra)
    return putcelltypes(w, n, [](std::size_t) { return std::int8_t(12); });
  return putcelltypes(w, n, [&](std::size_t i) { return types[i]; });
}

bool atcelltypesmixedvtk(VtkWriter& w, os::Unit& types) {
  if (!w.isopen()) return false;
  if (w.kind != kVtkMixed) return true;
  if (!puttext(w, "CELL_TYPES " + count(w.ncells), true)) return false;
  // Each text call to putcelltypes starts a new line, so blocks of ten keep the lines full, as in
  // atcelltypesvtk. Binary has no lines and takes 256 at a time.
  const std::size_t block = w.binary() ? kBlock : 10;
  std::array<std::int8_t, kBlock> buf;
  for (std::size_t done = 0, n = static_cast<std::size_t>(w.ncells); done < n;) {
    const std::size_t m = std::min(block, n - done);
    // The CELL_TYPES line is already written by now, so a short read leaves an incomplete section,
    // and the sticky failure makes atclosevtk discard the file.
    if (!types.read_bytes(buf.data(), m)) return mark(w, false);
    if (!putcelltypes(w, m, [&](std::size_t i) { return buf[i]; })) return false;
    done += m;
  }
  return true;
}

void atrestartdatavtk(VtkWriter& w) {
  w.dataheaderdue = true;
}

bool atscalarvtk(VtkWriter& w, std::string_view name, std::span<const float> values, int flag) {
  return scalarfield(w, name, values.size(), flag, [&](std::size_t i) { return values[i]; });
}

bool atscalar8vtk(VtkWriter& w, std::string_view name, std::span<const double> values, int flag) {
  return scalarfield(w, name, values.size(), flag, [&](std::size_t i) { return values[i]; });
}

bool atscalarcolvtk(VtkWriter& w, std::string_view name, StridedView<const float> values,
                    int flag) {
  return scalarfield(w, name, values.size(), flag, [&](std::size_t i) { return values[i]; });
}

bool atbeginvectorsvtk(VtkWriter& w, std::string_view name) {
  if (!w.isopen()) return false;
  // Vectors are written as point data; if a data header is already in force, they join the section
  // it opened.
  if (!dataheader(w, false)) return false;
  return puttext(w, "VECTORS " + trimr(name) + " float", true);
}

bool ataddvectorvtk(VtkWriter& w, float x, float y, float z) {
  if (!w.isopen()) return false;
  return putxyz(w, x, y, z);
}

bool atclosevtk(VtkWriter& w) {
  if (!w.isopen()) return false;
  // The sync comes before the close and is skipped after an earlier failure. The close is
  // attempted in either case, so the unit is closed before the file is renamed or deleted.
  bool ok = !w.failed && w.unit.sync();
  if (!w.unit.close()) ok = false;
  // The writer counts as closed from here, whatever the outcome; filename stays, so with keeptemp
  // a caller can still form the temporary name from it.
  w.kind = 0;
  w.dataheaderdue = false;
  w.cellformat.reset();
  const std::string temp = vtktempname(w.filename);
  if (ok && !w.keeptemp) {
    std::error_code ec;
    std::filesystem::rename(temp, w.filename, ec);
    ok = !ec;
  }
  // Also reached when the rename fails, so the new data is then deleted; a whole file kept by
  // keeptemp is not touched.
  if (!ok) delete_file(temp);
  return ok;
}

}  // namespace ft
