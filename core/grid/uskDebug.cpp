/*
 * Writes cell and face values to the debug unit and finds the cell nearest to a point. A dump
 * becomes a picture when the grid is unrefined and one cell thick in some direction, otherwise a
 * table with one row per cell or face. For a picture the values are first spread over an array of
 * the background grid, whose unused places keep a fill value. The search works on face centres,
 * with face lists copied once into the debug state of the context, and in a parallel run all
 * processes must take part in it.
 */
#include "core/grid/uskDebug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/grid/uskIter.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using i32 = std::int32_t;

void dbg(HcContext& c, std::string_view line) {
  acWriteUnitChar(c, kLuDebug, line);
}

// The header of every dump: " *********** <kind> VALUE =" and the quoted title.
void header(HcContext& c, std::string_view kind, std::string_view name) {
  // The slash in the format ends an empty record first, so a blank line sets each dump off from
  // the one before.
  dbg(c, ft::fwrite("(/a)", {" *********** " + std::string(kind) + " VALUE =\"" + ft::trimr(name) +
                             "\" *************************"}));
}

constexpr std::array<char, 3> kAxisLetter{'X', 'Y', 'Z'};

// Both cell dumps: the table rows in the given format, or the picture with the given fill.
template <class T>
void cellValues(HcContext& c, std::string_view name, std::span<const T> a, std::string_view row,
                float fill) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  header(c, "CELLS", name);
  const auto value = [&](i32 k) {
    // The span starts at cell IpCVF, not at cell 1: with IpCVF 30, cell 33 is element 3. Double
    // values are narrowed to single precision for printing.
    return static_cast<float>(a[static_cast<std::size_t>(k - g.IpCVF)]);
  };
  const std::optional<int> flat = uskSectionAxis(g);
  if (!flat) {
    dbg(c, "  iCELL   ix    iy     iz      Value");
    std::vector<float> v;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) v.push_back(value(k));
    const std::span<const float> column(v);
    uskPrintCellRows(c, row, std::span(&column, 1));
    return;
  }
  std::optional<UskSection> p = uskSectionArray(g);
  // Without memory for the picture the dump ends after its header, and the run goes on.
  if (!p) return;
  // The fill must come before the values, as it marks the places of the background grid that have
  // no local cell.
  std::fill(p->v.begin(), p->v.end(), fill);
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) p->at(g.cells(k)) = value(k);
  uskPrintSection(c, *p, *flat, ft::trimr(name));
}

}  // namespace

// The first direction with a single cell wins: a grid of 4 x 1 x 1 cells gives 1, the Y axis.
std::optional<int> uskFlatAxis(const UskGrid& g) {
  const std::array<i32, 3> n{g.NFX, g.NFY, g.NFZ};
  for (int d = 0; d < 3; ++d)
    if (n[static_cast<std::size_t>(d)] == 1) return d;
  return std::nullopt;
}

std::optional<int> uskSectionAxis(const UskGrid& g) {
  // In a refined grid several cells can share one background cell, and a picture has just one
  // place for them.
  if (g.MaxLevel != 0) return std::nullopt;
  return uskFlatAxis(g);
}

std::optional<UskSection> uskSectionArray(const UskGrid& g) {
  try {
    UskSection a;
    a.n = {g.NFX, g.NFY, g.NFZ};
    // Each factor is widened before multiplying, since the product can pass the 32-bit range: 2000
    // cells each way are 8e9 values.
    a.v.resize(static_cast<std::size_t>(a.n[0]) * static_cast<std::size_t>(a.n[1]) *
               static_cast<std::size_t>(a.n[2]));
    return a;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void uskPrintSection(HcContext& c, const UskSection& a, int axis, std::string_view title) {
  const StkArray3<const float> view{a.v.data(), {1, 1, 1}, a.n, 1};
  // The flat direction has a single layer, so section 1 shows the whole array.
  acPrintRealSection(c, view, kAxisLetter[static_cast<std::size_t>(axis)], 1, title, " ",
                     {0, 0, 0});
}

// The row format has to take four integers, the cell number and its ix, iy and iz, and then one
// real per column. Each column starts at cell IpCVF and must reach IpCVL.
void uskPrintCellRows(HcContext& c, std::string_view row,
                      std::span<const std::span<const float>> columns) {
  const UskGrid& g = c.ugrid.grid;
  // Parsed once, outside the loop, and used again for each row.
  const ft::FFormat f(row);
  std::vector<ft::FArg> args;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const UskCell& x = g.cells(k);
    args.assign({std::int64_t{k}, std::int64_t{x.ix}, std::int64_t{x.iy}, std::int64_t{x.iz}});
    for (const std::span<const float> v : columns)
      args.emplace_back(v[static_cast<std::size_t>(k - g.IpCVF)]);
    dbg(c, ft::fwrite(f, args));
  }
}

void uskPrintFaceValues(HcContext& c, std::string_view name, std::span<const double> a) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  header(c, "FACES", name);
  const auto value = [&](i32 f) { return static_cast<float>(a[static_cast<std::size_t>(f - 1)]); };
  const std::optional<int> flat = uskSectionAxis(g);
  if (!flat) {
    dbg(c, "  iFACE   iPOS    iNEG      Value");
    const ft::FFormat f("(3(1x,i6),1x,1Pg12.5)");
    for (i32 k = 1; k <= g.IFXYZ_P; ++k) {
      const UskFaceXYZ& r = g.facexyz(k);
      const ft::FArg args[] = {std::int64_t{k}, std::int64_t{r.POS}, std::int64_t{r.NEG}, value(k)};
      dbg(c, ft::fwrite(f, args));
    }
    return;
  }
  // The two in-plane axes, the one after the flat direction first.
  std::optional<UskSection> p = uskSectionArray(g);
  if (!p) return;
  for (const int step : {1, 2}) {
    // A grid flat in Y (1) gives Z (2) and then X (0); one flat in Z gives X and then Y.
    const int axis = (*flat + step) % 3;
    // The array serves both directions, so the values of the first must be wiped before the second
    // is filled in.
    std::fill(p->v.begin(), p->v.end(), kUskNoValue);
    // uskFaceAxis counts from 1, the axes here from 0. A face is drawn at the place of its POS
    // cell, and if two faces of one direction share that cell the later one stays.
    for (i32 k = 1; k <= g.IFXYZ_P; ++k)
      if (uskFaceAxis(g.facexyz(k).flags) == axis + 1) p->at(g.cells(g.posCell(k))) = value(k);
    uskPrintSection(c, *p, *flat,
                    std::string("DIR_") + kAxisLetter[static_cast<std::size_t>(axis)]);
  }
}

void uskPrintCellValues8(HcContext& c, std::string_view name, std::span<const double> a) {
  cellValues(c, name, a, "(1x,I6,3(1x,i3),1x,1Pg12.5)", kUskNoValue);
}

// Places without a cell are drawn as 0 here, whereas the double form marks them with kUskNoValue.
void uskPrintCellValues(HcContext& c, std::string_view name, std::span<const float> a) {
  cellValues(c, name, a, "(1x,I9,3(1x,i3),1x,1Pg12.5)", 0.0f);
}

namespace {

// The faces as acFaceCellToward reads them, made once per run: a contact face (flag word bit
// 0x800) whose POS cell is the structure cell (CycFlags bit 0 clear) swaps its sides.
UskCellSearch searchOf(HcContext& c, const UskVec3& point) {
  UskDebugState::Faces& s = c.udebug.search;
  const UskGrid& g = c.ugrid.grid;
  // The lists are taken from the grid at the first call, so the faces must be complete by then;
  // later changes to them are not seen. Only the point differs from call to call.
  if (!s.made) {
    // A negative count would turn into a huge size when converted to an unsigned type.
    const std::size_t nf = static_cast<std::size_t>(std::max(g.IFXYZ_P, 0));
    s.fcCells.resize(nf);
    s.fcCentre.resize(nf);
    s.fcNormal.resize(nf);
    s.fcFlags.resize(nf);
    for (std::size_t f = 0; f < nf; ++f) {
      const UskFaceXYZ& r = g.facexyz(static_cast<i32>(f + 1));
      s.fcCells[f] = {r.POS, r.NEG};
      for (std::size_t d = 0; d < 3; ++d) {
        s.fcCentre[f][d] = r.Centre[d];
        s.fcNormal[f][d] = r.Normal[d];
      }
      // Bit 0x800 does not fit into a byte, so contact is passed on as 8, which is the same bit
      // counted within the upper byte of the word.
      s.fcFlags[f] = {static_cast<std::uint8_t>((r.flags & kUskFaceContact) != 0 ? 8 : 0),
                      static_cast<std::uint8_t>(r.CycFlags & kUskCycContactFlowPOS)};
    }
    s.bsCell.resize(static_cast<std::size_t>(std::max(g.IFBS_L, 0)));
    for (std::size_t f = 0; f < s.bsCell.size(); ++f)
      s.bsCell[f] = g.facebs(static_cast<i32>(f + 1)).Cell;
    s.made = true;
  }
  UskCellSearch q;
  q.point = {point[0], point[1], point[2]};
  q.bsCell = s.bsCell;
  q.fcCells = s.fcCells;
  q.fcCentre = s.fcCentre;
  q.fcNormal = s.fcNormal;
  q.fcFlags = s.fcFlags;
  return q;
}

float distance(const UskVec3& a, const UskVec3& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Each process finds its nearest face, the distances are shared, and the process with the smallest
// one names the cell on the point's side of that face. The result is 0 when no process has a
// usable face.
std::int32_t uskFindNearestCell(HcContext& c, const UskVec3& point) {
  const UskGrid& g = c.ugrid.grid;
  const std::size_t n = static_cast<std::size_t>(c.run.IsParallel ? c.run.NoProc : 1);
  const std::size_t p = static_cast<std::size_t>(c.run.IsParallel ? c.run.MyID : 0);
  // Per process its distance (1e20 as a 32-bit constant) and its face (-f a boundary face).
  std::vector<double> dist(n, static_cast<double>(1e20f));
  i32 best = 0;
  const auto nearer = [&](const UskVec3& centre, i32 face) {
    const float d = distance(point, centre);
    // With equal distances the face met first stays, so an inner face is preferred to a boundary
    // face.
    if (d < dist[p]) {
      dist[p] = d;
      best = face;
    }
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) nearer(g.facexyz(f).Centre, f);
  for (i32 f = 1; f <= g.IFBS_L; ++f) nearer(g.facebs(f).Centre, -f);
  UskCellSearch q = searchOf(c, point);
  // A halo cell on the point's side: another process owns the answer.
  if (best > 0 && acFaceCellToward(q, best) < 0) dist[p] = static_cast<double>(1e20f);
  if (c.run.IsParallel) {
    std::vector<double> all(n);
    ntAllReduceMinR8(dist.data(), all.data(), static_cast<int>(n));
    dist.swap(all);
  }
  std::size_t k = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (dist[i] < dist[k]) k = i;
  i32 cell = k == p && best != 0 ? acFaceCellToward(q, best) : 0;
  // One process at most brings a cell number and the rest bring 0, so the sum hands that number to
  // everyone.
  if (c.run.IsParallel) mpSUM_I(cell);
  return cell;
}

}  // namespace hc
