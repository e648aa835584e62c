/*
 * Turns the grid sections of a case into the base grid under the octree, and fits the patches to
 * its lines. cousReadGridSections reads the zones first, because the settings depend on the base
 * cell counts, and the grid is then built from both. Each axis goes from zones to base faces and
 * from there to arrays of centres, sizes and faces on every level, addressed by 1-based fine
 * index. cousReadLevelZones comes after that, since it places patches by the finest lines.
 * Findings go through CoDiag, and the code relies on its error reports not returning.
 */
#include "compile/cousGEO.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "casefile/kgr.h"
#include "compile/coKid.h"
#include "compile/coSpeDat.h"
#include "compile/codata.h"
#include "compile/cousdata.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// This text is both the key by which the section is looked up and the name shown with findings, so
// its spelling must stay as it is.
constexpr std::string_view kSection = "Unstructed Cartesian Grid";
constexpr int kMsgDirection = 11;
constexpr int kMsgNoMemory = 68;
constexpr int kMsgCellSize = 96;
constexpr int kMsgOutOfRange = 182;
constexpr int kMsgTitle = 183;
constexpr int kMsgAlgoSFC = 184;
constexpr int kMsgBaseGrid = 185;

// The axes 0 X, 1 Y, 2 Z and their faces: 2a + 1 low, 2a + 2 high.
constexpr int kAxes = 3;

}  // namespace

// Makes room for levels 0 to top with size entries each, all zero. On coarse levels
// cousLevelArrays fills only the entry at a cell's first fine index, so the others keep this zero.
void CousLevelArray::allocate(int size, int top) {
  size_ = size;
  top_ = top;
  v_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(top + 1), 0.0f);
}

void CousLevelArray::release() {
  size_ = 0;
  top_ = 0;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<float>().swap(v_);
}

std::size_t CousLevelArray::index(int k, int level) const {
  if (k < 1 || k > size_ || level < 0 || level > top_) throw std::out_of_range("level array index");
  // The levels lie one after another. With size 8, entry 3 of level 2 is at 2 * 8 + 2 = 18.
  return static_cast<std::size_t>(level) * static_cast<std::size_t>(size_) +
         static_cast<std::size_t>(k - 1);
}

// The result points into g instead of copying its arrays, so it must not outlive g. Axis numbers
// other than 0 and 1 give Z.
CousAxisLines cousFineLines(const CousBaseGrid& g, int a) {
  if (a == 0) return {g.NFX, &g.axf, &g.axl, &g.adx};
  if (a == 1) return {g.NFY, &g.ayf, &g.ayl, &g.ady};
  return {g.NFZ, &g.azf, &g.azl, &g.adz};
}

// ---- settings -----------------------------------------------------------------------------

namespace {

// The keys of the section in the order the statement handler tries them, each with its
// setting in g.
std::array<CoKeyField, 29> gridkeys(CousGridKeys& g) {
  // The entries hold addresses inside g, so the array is of use only while g lives. The array size
  // has to follow the list: with too few entries, the rest would be empty keys.
  return {{
      {"MaxLevel", &g.MaxLevel},
      {"NoLayers", &g.NoLayers},
      {"BSLevel", &g.BSLevel},
      {"BSWallLevel", &g.BSWallLevel},
      {"IsScanX", &g.IsScanX},
      {"IsScanY", &g.IsScanY},
      {"IsScanZ", &g.IsScanZ},
      {"NoBaseCross", &g.NoBaseCross},
      {"IsCUTCELL", &g.IsCUTCELL},
      {"AlgoSFC", &g.AlgoSFC},
      {"DbgStGrid", &g.DbgStGrid},
      {"DbgUnCreate", &g.DbgUnCreate},
      {"DbgTestScan", &g.DbgTestScan},
      {"DbgScan2D", &g.DbgScan2D},
      {"DbgRef", &g.DbgRef},
      {"DbgTestCell", &g.DbgTestCell},
      {"DbgCutCell", &g.DbgCutCell},
      {"DbgAllCutCell", &g.DbgAllCutCell},
      {"DbgGraphFile", &g.DbgGraphFile},
      {"CriFracEdge", &g.CriFracEdge},
      {"iDbgCellID", &g.iDbgCellID},
      {"EQUTOL", &g.EQUTOL},
      {"iDbgIX", &g.iDbgIX},
      {"iDbgIY", &g.iDbgIY},
      {"iDbgIZ", &g.iDbgIZ},
      {"iPrepareCutModel", &g.iPrepareCutModel},
      {"IsSplitPH", &g.IsSplitPH},
      {"IsNoRefZ", &g.IsNoRefZ},
      {"IsCycleBC_XY", &g.IsCycleBC_XY},
  }};
}

}  // namespace

bool cousUnstructuredKey(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                         CousGridKeys& g) {
  // Each field is offered alone, and the first one that accepts the statement ends the search.
  // False tells the caller that the statement holds none of these keys.
  for (const CoKeyField& f : gridkeys(g))
    if (coReadKeys(k, calc, d, s, {f})) return true;
  return false;
}

std::vector<std::string_view> cousUnstructuredKeyNames() {
  // This object only lends its fields' addresses to the table; its values are not used.
  CousGridKeys g;
  std::vector<std::string_view> names;
  for (const CoKeyField& f : gridkeys(g)) names.push_back(f.key);
  return names;
}

namespace {

// Levels and layers outside their range fall back to a default, while CriFracEdge and NoBaseCross
// move to the nearest limit. A MaxLevel of 20 becomes 3, not 16.
void clampkeys(CousGridKeys& k) {
  const auto outside = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo || v > hi;
  };
  if (k.cutModel() != CousCutModel::CutPlaneFirst && k.cutModel() != CousCutModel::UsualFacesFirst)
    k.iPrepareCutModel = static_cast<std::int32_t>(CousCutModel::CutPlaneFirst);
  // MaxLevel must be settled before the two BS levels, which take it as their default: MaxLevel 20
  // with BSLevel -1 gives 3 for both.
  if (outside(k.MaxLevel, 0, 16)) k.MaxLevel = 3;
  if (outside(k.NoLayers, 0, 10)) k.NoLayers = 2;
  if (outside(k.BSLevel, 0, 10)) k.BSLevel = k.MaxLevel;
  if (outside(k.BSWallLevel, 0, 10)) k.BSWallLevel = k.MaxLevel;
  // wantsdebuglog looks only at DbgCutCell, so this step also makes the wider switch open the log.
  if (k.DbgAllCutCell) k.DbgCutCell = true;
  if (k.CriFracEdge < 0)
    k.CriFracEdge = 0.0001f;
  else if (k.CriFracEdge > 0.5f)
    k.CriFracEdge = 0.5f;
  // The result lies between 4 and 40: 3 becomes 4, and 41 becomes 40.
  if (k.NoBaseCross <= 3)
    k.NoBaseCross = 4;
  else if (k.NoBaseCross > 40)
    k.NoBaseCross = 40;
}

void listkeys(CoDiag& d, const CousGridKeys& k, const CousBaseGrid& g) {
  coPrintTitle(d, coMsg(d, kMsgTitle));
  const auto integer = [&d](std::string_view label, std::int32_t v) {
    coPrintItem(d, label, coIntToStr(v));
  };
  const auto logical = [&d](std::string_view label, bool v) {
    coPrintItem(d, label, coLogToStr(v));
  };
  integer("Kind of Nodes", 8);
  integer("MaxLevel", k.MaxLevel);
  integer("BSLevel", k.BSLevel);
  integer("BSWallLevel", k.BSWallLevel);
  integer("NoLayers", k.NoLayers);
  integer("NoBaseCross", k.NoBaseCross);
  integer("Coarse NX", g.NXb);
  integer("Coarse NY", g.NYb);
  integer("Coarse NZ", g.NZb);
  logical("Scan X-dir", k.IsScanX);
  logical("Scan Y-dir", k.IsScanY);
  logical("Scan Z-dir", k.IsScanZ);
  logical("CutCELL algorithm", k.IsCUTCELL);
  logical("IsCycleBC_Incl", k.IsCycleBC_XY);
  coPrintItem(d, "CutCell model",
              k.cutModel() == CousCutModel::CutPlaneFirst ? "First-CutPlane" : "First-Usual-Faces");
  coPrintItem(d, "CriFracEdge", coRealToStr(k.CriFracEdge));
  coPrintItem(d, "EQUTOL", coRealToStr(k.EQUTOL));
  logical("Splitting PolyHedron", k.IsSplitPH);
  logical("Is No splitting along Z", k.IsNoRefZ);
}

// Of the cell indices only iDbgIX counts; iDbgIY or iDbgIZ set alone does not open the log.
bool wantsdebuglog(const CousGridKeys& k) {
  return k.DbgStGrid || k.DbgUnCreate || k.DbgTestScan || k.DbgScan2D || k.DbgRef ||
         k.DbgTestCell || k.DbgCutCell || k.iDbgCellID != 0 || k.iDbgIX != 0;
}

}  // namespace

void cousPrintAlgoSFC(CoDiag& d, const CousGridKeys& keys) {
  static constexpr std::string_view kOrder[] = {"none",  "MeTis", "Morton",    "by IZ",
                                                "by IY", "by IX", "iXYZ+MeTis"};
  // The check has to come before the lookup, because AlgoSFC is the index into the seven names.
  if (keys.AlgoSFC < 0 || keys.AlgoSFC > 6)
    coReportError(d, coJoin({coMsg(d, kMsgOutOfRange), " AlgoSFC ", coIntToStr(keys.AlgoSFC)}));
  coPrintItem(d, coMsg(d, kMsgAlgoSFC), kOrder[keys.AlgoSFC]);
}

void cousReadUnstructuredKeys(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view prefix,
                              const CousBaseGrid& g, CousGridKeys& keys) {
  // EQUTOL is carried across the reset to defaults, so the caller's value holds unless the section
  // sets its own.
  const float EQUTOL = keys.EQUTOL;
  keys = CousGridKeys{};
  keys.EQUTOL = EQUTOL;
  // Without the section the defaults stay, and they still pass through the checks and the listing
  // below.
  if (coSectionInKFile(rd.dir, kSection, d.tools.os))
    coForEachStmt(rd, d, calc, kSection,
                  [&](const CoStmt& s) { cousUnstructuredKey(rd.keys, calc, d, s, keys); });
  // the findings about the settings name their section
  d.where.line = 0;
  d.where.section = std::string(kSection);
  clampkeys(keys);
  listkeys(d, keys, g);
  keys.IsCutGrid = keys.IsCUTCELL;
  // On a flat grid setgridkind chooses the split axes by the axis that has one cell. With NYb 1 it
  // splits cells along Z, so a switch left on would keep NFZ at the base count and contradict
  // those tables.
  if (g.NXb == 1 || g.NYb == 1 || g.NZb == 1) keys.IsNoRefZ = false;
  cousPrintAlgoSFC(d, keys);
  // a failed open leaves the log closed, and the traces write nothing
  if (wantsdebuglog(keys)) coOpenTextUnit(d, kSlotDebugLog, std::string(prefix) + ".log", true);
}

// ---- base grid ----------------------------------------------------------------------------

// The faces of the zones of kinds 0 and 1 differ from those of the structured grid
// (coBuildAxisGrid): the sums of the powers of the parameter are taken in double precision;
// kind 1 ends at its accumulated last face, not at the zone's end; kind 0 with an even number
// of cells takes its middle face from the run of sizes, not the middle of the zone. Kinds 2
// and 3 are placed alike on both grids (coGradedZoneFace).
void cousZoneFaces(float origin, std::span<CoGridZone> zones, std::vector<float>& CoarseFaces) {
  // The sum is 64-bit, so the cell counts of many zones cannot overflow it.
  std::int64_t total = 0;
  for (const CoGridZone& z : zones) total += z.cells;
  CoarseFaces.assign(static_cast<std::size_t>(std::max<std::int64_t>(total, 1)), 0.0f);
  // Entry i is the high face of base cell i; the low face of the first cell is the origin and is
  // not stored.
  const auto face = [&CoarseFaces](std::int32_t i) -> float& {
    return CoarseFaces[static_cast<std::size_t>(i - 1)];
  };
  // An axis without zones is one cell of length 1.
  if (zones.empty()) {
    face(1) = 1.0f;
    return;
  }
  if (zones.size() == 1 && zones[0].cells == 1) {
    // For a single cell the entry is its length and not a coordinate. cousLevelArrays and
    // buildaxis treat N < 2 apart for this reason.
    face(1) = zones[0].length;
    zones[0].first = zones[0].last = 1;
    return;
  }
  float s = origin;
  std::int32_t e = 1;
  for (CoGridZone& z : zones) {
    const std::int32_t n = z.cells;
    const std::int32_t l = e + n - 1;
    const float L = z.length, q = z.param;
    const float m = s + L;
    // the sizes d1 q^0, d1 q^1, ... accumulated from `from` onto faces first, first + step, ...
    const auto run = [&](float from, float d1, std::int32_t first, std::int32_t count, int step) {
      float x = from, size = d1;
      for (std::int32_t j = 0; j < count; ++j) {
        x = step > 0 ? x + size : x - size;
        face(first + step * j) = x;
        size *= q;
      }
    };
    // q^0 + ... + q^(count - 1), and q^(count - 1)
    const auto powers = [q](std::int32_t count, double& last) {
      double sum = 0, p = 1;
      last = 1;
      for (std::int32_t k = 0; k < count; ++k) {
        sum += p;
        last = p;
        p *= q;
      }
      return sum;
    };
    double last = 1;
    switch (z.kind) {
      case kZoneSymmetric: {
        if (n == 1) {
          face(e) = m;
          break;
        }
        // The sizes grow by q from both ends toward the middle. S sums the first h of them, and an
        // odd count adds a middle cell as large as its neighbours. With n 5, q 2 and L 8, S is 3
        // and last is 2, so d1 = 8 / (6 + 2) = 1 and the sizes are 1, 2, 2, 2, 1.
        const std::int32_t h = n / 2;
        const double S = powers(h, last);
        const float d1 = static_cast<float>(n % 2 == 0 ? L / (2 * S) : L / (2 * S + last));
        run(s, d1, e, h, 1);
        face(l) = m;
        // The upper half is laid down from the zone's end, from face l - 1 to face e + h. In the
        // example with five cells that is two faces, at 7 and 5, after the lower run has placed 1
        // and 3.
        run(m, d1, l - 1, l - 1 - (e + h) + 1, -1);
        break;
      }
      case kZoneGeometric:
        // The first size is chosen so that all n sizes add up to L: with L 7, n 3 and q 2 it is 7
        // / (1 + 2 + 4) = 1, and the faces lie 1, 3 and 7 from the zone's start.
        run(s, static_cast<float>(L / powers(n, last)), e, n, 1);
        break;
      case kZoneCosine:
      case kZoneTanh:
        for (std::int32_t j = 1; j <= n; ++j) face(e + j - 1) = coGradedZoneFace(z, s, j);
        break;
      default:  // the zone reader admits no other kind
        break;
    }
    z.first = e;
    z.last = l;
    // The next zone starts at the computed end m and not at the last accumulated face, so the
    // rounding of one zone's run does not shift the zones behind it.
    s = m;
    e = l + 1;
  }
}

void cousLevelArrays(float origin, std::int32_t N, std::int32_t NF, int MaxLevel,
                     std::span<const float> CoarseFaces, CousLevelArray& centres,
                     CousLevelArray& sizes, CousLevelArray& lows, CousLevelArray& highs,
                     bool norefine) {
  // NF must be 1 for a single base cell, else N times the number of fine cells per base cell. The
  // array of low faces needs NF + 1 entries, because its last one holds the end of the axis.
  const int top = MaxLevel;
  if (N < 2) {  // one base cell of length CoarseFaces(1), on every level
    // Such an axis is not split, so every level gets the same cell. Only the finest level also
    // gets the closing face in entry 2.
    const float c1 = CoarseFaces[0];
    for (int L = 0; L <= top; ++L) {
      centres(1, L) = origin + c1 / 2;
      sizes(1, L) = c1;
      lows(1, L) = origin;
      highs(1, L) = origin + c1;
    }
    lows(2, top) = highs(1, top);
    return;
  }
  // the finest level: each base cell split into M equal cells, the low faces running on
  const std::int32_t M = norefine ? 1 : std::int32_t{1} << top;
  std::int32_t k = 0;
  float low = origin;
  for (std::int32_t i = 1; i <= N; ++i) {
    // CoarseFaces is 0-based and holds high faces, so the low face of base cell i is entry i - 2,
    // and the first cell starts at the origin.
    const float from = i == 1 ? origin : CoarseFaces[static_cast<std::size_t>(i - 2)];
    const float size =
        (CoarseFaces[static_cast<std::size_t>(i - 1)] - from) / static_cast<float>(M);
    for (std::int32_t j = 1; j <= M; ++j) {
      ++k;
      sizes(k, top) = size;
      lows(k, top) = low;
      highs(k, top) = low + size;
      centres(k, top) = (lows(k, top) + highs(k, top)) / 2;
      low = highs(k, top);
    }
  }
  // neighbours share one face value
  lows(NF + 1, top) = highs(NF, top);
  for (k = 1; k <= NF - 1; ++k) highs(k, top) = lows(k + 1, top);
  // The sizes are taken again from the stored faces, so that size and faces of a fine cell agree
  // despite the rounding in the running sum.
  for (k = 1; k <= NF; ++k) sizes(k, top) = highs(k, top) - lows(k, top);
  for (int L = 0; L < top; ++L) {
    // Without refinement a cell is equally wide on each level, so all levels repeat the finest one
    // in full.
    if (norefine) {
      for (k = 1; k <= NF; ++k) {
        sizes(k, L) = sizes(k, top);
        lows(k, L) = lows(k, top);
        highs(k, L) = highs(k, top);
        centres(k, L) = (lows(k, L) + highs(k, L)) / 2;
      }
      lows(NF + 1, L) = highs(NF, L);
      continue;
    }
    // A cell of level L covers m fine cells and is stored under the first of them. With top 3 and
    // L 1, m is 4 and the entries are 1, 5, 9 and so on; a lookup must use such a starting index.
    const std::int32_t m = std::int32_t{1} << (top - L);
    for (k = 1; k <= NF; k += m) {
      sizes(k, L) = static_cast<float>(m) * sizes(k, top);
      lows(k, L) = lows(k, top);
      highs(k, L) = highs(k + m - 1, top);
      centres(k, L) = (lows(k, L) + highs(k, L)) / 2;
    }
  }
}

namespace {

// The octree tables for cells split along the axes `split` (0 X, 1 Y, 2 Z; child bit j for
// split[j]) with neighbours across the axes `used`.
void octreetables(CousBaseGrid& g, std::initializer_list<int> split,
                  const std::array<bool, kAxes>& used) {
  // Split axes get child bits in the order given, and -1 marks an axis that is not split. For {0,
  // 2}, X has bit 0 and Z bit 1, so there are four children.
  int bit[kAxes] = {-1, -1, -1};
  int nsplit = 0;
  for (int a : split) bit[a] = nsplit++;
  const int nochild = 1 << nsplit;
  // The tables are wiped first, so nothing remains from an earlier call.
  for (auto& row : g.ChildNeighbour) row.fill(kNoNeighbour);
  g.FaceList.fill(0);
  std::size_t listed = 0;
  for (int f = 1; f <= 6; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f - 1);
    const int a = (f - 1) / 2;
    const bool high = (f - 1) % 2 == 1;
    g.ChildStep[fi] = 0;
    g.FaceFirstChild[fi] = 0;
    if (!used[static_cast<std::size_t>(a)]) continue;
    // Faces in use are packed at the front in ascending order. An XY grid lists 1, 2, 3, 4 and
    // then zeros, at which the walks over the list stop.
    g.FaceList[listed++] = f;
    g.FaceFirstChild[fi] = 1;
    // Across an axis in use but not split, a cell has neighbours but no siblings: ChildStep stays
    // 0, FaceFirstChild 1, and ChildNeighbour has no entries.
    if (bit[a] < 0) continue;  // the cell does not split along this axis
    // Children count from 1, and adding b moves to the high half of this axis. For face 4, high Y,
    // with all axes split, b is 2: the step is -2, the first child at the face is 3, child 1 has
    // sibling 3, and child 3 has none inside the parent.
    const int b = 1 << bit[a];
    g.ChildStep[fi] = high ? -b : b;
    if (high) g.FaceFirstChild[fi] = 1 + b;
    for (int c = 1; c <= nochild; ++c) {
      const bool athigh = ((c - 1) & b) != 0;
      if (athigh != high)
        g.ChildNeighbour[fi][static_cast<std::size_t>(c - 1)] = high ? c + b : c - b;
    }
  }
  for (int o = 0; o < 8; ++o) {
    // An octant number has X in its highest bit, while a child number has the first split axis in
    // its lowest. With all axes split, octant 4, high in X only, is child 2, and octant 1, high in
    // Z only, is child 5. Halves along an unsplit axis fall on the same child.
    const int dxyz[kAxes] = {(o >> 2) & 1, (o >> 1) & 1, o & 1};
    int child = 1;
    for (int a = 0; a < kAxes; ++a)
      if (bit[a] >= 0 && dxyz[a] != 0) child += 1 << bit[a];
    g.ChildOfOctant[static_cast<std::size_t>(o)] = child;
  }
}

// If several axes have one cell, the later test wins, since octreetables rewrites every table:
// with NYb and NZb both 1 the grid is XZ. IsNoRefZ matters only for a full grid.
void setgridkind(CousBaseGrid& g, bool IsNoRefZ) {
  if (g.NXb != 1 && g.NYb != 1 && g.NZb != 1) {
    g.GridDim = CousGridDim::Full;
    if (IsNoRefZ)
      octreetables(g, {0, 1}, {true, true, true});
    else
      octreetables(g, {0, 1, 2}, {true, true, true});
    return;
  }
  if (g.NZb == 1) {
    g.GridDim = CousGridDim::XY;
    octreetables(g, {0, 1}, {true, true, false});
  }
  if (g.NYb == 1) {
    g.GridDim = CousGridDim::XZ;
    octreetables(g, {0, 2}, {true, false, true});
  }
  if (g.NXb == 1) {
    g.GridDim = CousGridDim::YZ;
    octreetables(g, {1, 2}, {false, true, true});
  }
}

// Fine cells of an axis of N base cells: N 2^MaxLevel, N when not refined, 1 for one base cell.
std::int64_t finecount(std::int32_t N, int MaxLevel, bool norefine) {
  // Widening before the shift keeps large counts exact until the limit check. Ten base cells with
  // MaxLevel 3 give 80; a single base cell stays 1.
  if (N == 1) return 1;
  return norefine ? N : std::int64_t{N} << MaxLevel;
}

void levelsteps(std::array<std::int32_t, kLevelEntries>& t, int MaxLevel, bool refined) {
  t.fill(0);
  if (!refined) return;
  // The step leads from a cell's first fine index to its last. MaxLevel 3 gives 7, 3, 1, 0 for
  // levels 0 to 3, and an axis without refinement keeps 0 throughout.
  for (int L = 0; L <= MaxLevel; ++L) t[static_cast<std::size_t>(L)] = (1 << (MaxLevel - L)) - 1;
}

// The last zone of an axis, where its findings are reported.
const CoGridZone* lastzone(const CoAxisZones& z) {
  // The pointer is null for an axis without zones.
  return z.zones.empty() ? nullptr : &z.zones.back();
}

// The fine lines of the three axes in the debug log.
void printbasegrid(CoDiag& d, const CousBaseGrid& g) {
  static const ft::FFormat kLine("(1x,i4,1P4e13.4)");
  const auto put = [&d](std::string_view line) { coWriteSlot(d, kSlotDebugLog, line); };
  put("");
  put(" ******* Creating structured grid ************");
  const struct {
    const char* title;
    const char* header;
    int axis;
  } axes[kAxes] = {{" ======= X-Fine St Grid ==============", " I   XP    DX   XF     XL", 0},
                   {" ======= Y-Fine St Grid ==============", " I   YP    DY   YF     YL", 1},
                   {" ======= Z-Fine St Grid ==============", " I   ZP    DZ   ZF     ZL", 2}};
  for (const auto& a : axes) {
    put("");
    put(a.title);
    put(a.header);
    const CousLevelArray& p = a.axis == 0 ? g.axp : a.axis == 1 ? g.ayp : g.azp;
    const CousAxisLines lines = cousFineLines(g, a.axis);
    // All columns are of the finest level, where each index from 1 to N has an entry.
    const int top = p.top();
    for (int i = 1; i <= lines.N; ++i) {
      const ft::FArg args[] = {std::int64_t{i}, p(i, top), lines.D(i), lines.F(i), lines.L(i)};
      put(ft::fwrite(kLine, args));
    }
  }
}

// One axis of the base grid: its base faces (a base cell without size is message 96 at its
// zone), then its level arrays.
void buildaxis(CoDiag& d, CoAxisZones& z, std::int32_t N, std::int32_t NF, int MaxLevel,
               bool norefine, std::vector<float>& CoarseFaces, CousLevelArray& p, CousLevelArray& s,
               CousLevelArray& f, CousLevelArray& l) {
  // CoarseFaces is a work array shared by the three axes: each call overwrites it, and after the
  // grid is built it holds the faces of Z.
  cousZoneFaces(z.start, z.zones, CoarseFaces);
  for (std::int32_t i = 1; i <= N; ++i) {
    // one base cell: CoarseFaces(1) is its length
    const float from = N < 2    ? 0.0f
                       : i == 1 ? z.start
                                : CoarseFaces[static_cast<std::size_t>(i - 2)];
    // Written as a negated comparison, so a size that is not a number is reported as well as a
    // zero or negative one.
    if (!(CoarseFaces[static_cast<std::size_t>(i - 1)] - from > 0))
      coReportZoneError(d, coZoneOfCell(z.zones, i), coMsg(d, kMsgCellSize));
  }
  cousLevelArrays(z.start, N, NF, MaxLevel, CoarseFaces, p, s, f, l, norefine);
}

}  // namespace

// The limits are checked before anything is allocated, then come the counts and strides, the
// arrays, and the axes. The zones and base cell counts in g and the checked settings must be in
// place.
void cousCreateBaseGrid(CoDiag& d, const CousGridKeys& keys, bool cylindrical, CousBaseGrid& g) {
  const std::string limit = coMsg(d, kMsgBaseGrid);
  for (const CoAxisZones* z : {&g.zoneX, &g.zoneY, &g.zoneZ}) {
    const std::int32_t N = z == &g.zoneX ? g.NXb : z == &g.zoneY ? g.NYb : g.NZb;
    if (N > kMaxBaseCells) coReportZoneError(d, lastzone(*z), limit + " CoarseGrid");
  }
  g.IsFlatGrid = g.NXb == 1 || g.NYb == 1 || g.NZb == 1;
  // In cylindrical coordinates the second axis may have only one base cell.
  if (cylindrical && g.NYb != 1) coReportZoneError(d, lastzone(g.zoneY), limit + " NYb");
  setgridkind(g, keys.IsNoRefZ);

  // fine counts, which the 16-bit fine indices must hold
  const int top = keys.MaxLevel;
  const bool norefz = keys.IsNoRefZ;
  // Only Z can be kept from refinement, so the other two axes always pass false.
  const std::int64_t fine[kAxes] = {finecount(g.NXb, top, false), finecount(g.NYb, top, false),
                                    finecount(g.NZb, top, norefz)};
  static constexpr const char* kFineName[kAxes] = {"NFX", "NFY", "NFZ"};
  const CoAxisZones* zones[kAxes] = {&g.zoneX, &g.zoneY, &g.zoneZ};
  for (int a = 0; a < kAxes; ++a)
    if (fine[a] > kMaxFineCells)
      coReportZoneError(d, lastzone(*zones[a]), limit + " " + kFineName[a]);
  // Narrowing is done only after the limit check above, which needs the full 64-bit counts.
  g.NFX = static_cast<std::int32_t>(fine[0]);
  g.NFY = static_cast<std::int32_t>(fine[1]);
  g.NFZ = static_cast<std::int32_t>(fine[2]);
  coPrintItem(d, "NFX", coIntToStr(g.NFX));
  coPrintItem(d, "NFY", coIntToStr(g.NFY));
  coPrintItem(d, "NFZ", coIntToStr(g.NFZ));

  const std::string stage = coMsg(d, kMsgTitle) + " CoarseGrid";
  coReportStage(d, stage, CoStageLine::Start);
  // The products below are formed from 64-bit copies, because the number of fine cells of three
  // axes can exceed 32 bits.
  const std::int64_t NFX = g.NFX, NFY = g.NFY, NFZ = g.NFZ;
  g.NodesX = NFX + 1;
  g.NodesY = NFY + 1;
  g.NodesXY = g.NodesX * g.NodesY;
  g.NFXY = NFX * NFY;
  g.NFYZ = NFY * NFZ;
  g.NFXZ = NFX * NFZ;
  g.NFXYZ = NFX * NFY * NFZ;
  // Keys have 2 NF + 1 places along an axis. With NFX 4 and NFY 2 a step in Y is 9 and a step in Z
  // is 9 * 5 = 45.
  g.KeyStrideY = 2 * NFX + 1;
  g.KeyNY = 2 * NFY + 1;
  g.KeyNZ = 2 * NFZ + 1;
  g.KeyStrideZ = g.KeyStrideY * g.KeyNY;
  g.NXYb = std::int64_t{g.NXb} * g.NYb;
  g.NoBaseCells = g.NXYb * g.NZb;

  try {
    // centres, sizes, low faces (one more entry for the end of the axis), high faces
    const struct {
      CousLevelArray& a;
      std::int32_t n;
    } arrays[] = {{g.axp, g.NFX},     {g.ayp, g.NFY}, {g.azp, g.NFZ},     {g.adx, g.NFX},
                  {g.ady, g.NFY},     {g.adz, g.NFZ}, {g.axf, g.NFX + 1}, {g.ayf, g.NFY + 1},
                  {g.azf, g.NFZ + 1}, {g.axl, g.NFX}, {g.ayl, g.NFY},     {g.azl, g.NFZ}};
    // Each array holds top + 1 levels, so memory grows with both the fine count and MaxLevel.
    // Running out of it is reported as a finding instead of leaving as an exception.
    for (const auto& a : arrays) a.a.allocate(a.n, top);
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " USGrid arrays");
  }
  buildaxis(d, g.zoneX, g.NXb, g.NFX, top, false, g.CoarseFaces, g.axp, g.adx, g.axf, g.axl);
  buildaxis(d, g.zoneY, g.NYb, g.NFY, top, false, g.CoarseFaces, g.ayp, g.ady, g.ayf, g.ayl);
  buildaxis(d, g.zoneZ, g.NZb, g.NFZ, top, norefz, g.CoarseFaces, g.azp, g.adz, g.azf, g.azl);
  levelsteps(g.DXLev, top, g.NXb != 1);
  levelsteps(g.DYLev, top, g.NYb != 1);
  // The steps of Z must be zero under IsNoRefZ, to agree with the arrays, in which a cell of any
  // level covers one fine cell.
  levelsteps(g.DZLev, top, g.NZb != 1 && !norefz);
  coReportStage(d, stage, CoStageLine::End);
  if (keys.DbgStGrid && coIsOpen(d, kSlotDebugLog)) printbasegrid(d, g);
}

namespace {

// Base cells of an axis: the zones' total, one cell when there is no zone.
std::int32_t basecount(const CoAxisZones& z) {
  if (z.zones.empty()) return 1;
  // A total beyond 32 bits is held at the largest value, so that the limit check in
  // cousCreateBaseGrid sees a number too large instead of one wrapped around.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(z.total, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void cousReadGridSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                          CousGridKeys& keys, CousBaseGrid& g, CoDomainBox& dom) {
  g = CousBaseGrid{};
  const bool cylindrical = m.cylindrical();
  g.zoneX = coReadGridZones(rd, d, calc, "XR", cylindrical);
  g.zoneY = coReadGridZones(rd, d, calc, "YFI", cylindrical);
  g.zoneZ = coReadGridZones(rd, d, calc, "ZZ", cylindrical);
  g.NXb = basecount(g.zoneX);
  g.NYb = basecount(g.zoneY);
  g.NZb = basecount(g.zoneZ);
  // The settings come after the base counts, which they list and which decide whether IsNoRefZ
  // holds, and before the grid, which needs MaxLevel.
  cousReadUnstructuredKeys(rd, d, calc, ft::trimr(m.prefix), g, keys);
  cousCreateBaseGrid(d, keys, cylindrical, g);
  const int top = keys.MaxLevel;
  // The box is taken from the finished finest lines. X enters with its first face and its length,
  // Y and Z with 0 and their last face.
  dom = {g.axf(1, top),    g.axl(g.NFX, top) - g.axf(1, top), 0, g.ayl(g.NFY, top), 0,
         g.azl(g.NFZ, top)};
}

// ---- patch preparation and level zones -----------------------------------------------------

namespace {

constexpr float kPlaneOffset = 0.399f;  // a BS plane's place inside the cell next to its line
constexpr float kNearLine = 0.001f;     // a bound this near a grid line (cells) is moved
constexpr float kNudge = 0.0005f;       // and lands this far from it

// The first and last fine index of the record along axis a (0-2).
std::int32_t& firstindex(CoPatch& r, int a) {
  // These four helpers return references, so the code can assign to the patch through an axis
  // number.
  return a == 0 ? r.I1 : a == 1 ? r.J1 : r.K1;
}
std::int32_t& lastindex(CoPatch& r, int a) {
  return a == 0 ? r.I2 : a == 1 ? r.J2 : r.K2;
}
float& lowbound(CoPatch& r, int a) {
  return a == 0 ? r.XF : a == 1 ? r.YF : r.ZF;
}
float& highbound(CoPatch& r, int a) {
  return a == 0 ? r.XL : a == 1 ? r.YL : r.ZL;
}

// Covers both BS types, which share the placing of their plane; IsBSPatch and IsBSWallPatch keep
// them apart.
bool isbs(const CoPatch& r) {
  return r.Type == CoPatchType::BS || r.Type == CoPatchType::BSWall;
}

// Whether the patch gives its cells a medium: Block, Flow and Porous patches, Struct patches
// unless a Cube without volume.
bool ismedium(const CoPatch& r) {
  switch (r.Type) {
    case CoPatchType::BlockWall:
    case CoPatchType::Block:
    case CoPatchType::Flow:
    case CoPatchType::Porous:
      return true;
    case CoPatchType::Struct:
      // The volume limit allows for rounding, so a Cube flattened to a plate or a line gives no
      // medium.
      return !(r.Shape == CoPatchShape::Cube && r.Volume <= 1e-20f);
    default:
      return false;
  }
}

// A BS or BS(Wall) patch becomes a plane 0.399 of a cell inside the cell next to its grid
// plane, on the side its direction faces away from.
void movebsplane(const CousBaseGrid& g, CoPatch& r) {
  const int a = cousPatchAxis(r.Axis);
  if (a < 0) return;
  // The size is that of the patch's first cell, so cousPatchIndexBox must have run before.
  const float h = cousFineLines(g, a).D(firstindex(r, a));
  float& lo = lowbound(r, a);
  float& hi = highbound(r, a);
  if (r.Axis < 0) {
    // Both bounds get the same value, which makes the patch a plane. With Axis -1, XF 2 and a cell
    // of 0.5, both become 2 + 0.399 * 0.5 = 2.1995.
    lo = lo + kPlaneOffset * h;
    hi = lo;
  } else {
    hi = hi - kPlaneOffset * h;
    lo = hi;
  }
}

}  // namespace

// Finds the range of fine cells from the bounds, then narrows it for patches that are thinner than
// a cell. The bounds themselves are not changed, but the direction of a BS plate can be.
void cousPatchIndexBox(CoDiag& d, const CousBaseGrid& g, CoPatch& r) {
  for (int a = 0; a < 3; ++a)
    cousCoordToIndex(g, a, lowbound(r, a), highbound(r, a), firstindex(r, a), lastindex(r, a));
  if (r.Shape == CoPatchShape::Point) {
    r.I2 = r.I1;
    r.J2 = r.J1;
    r.K2 = r.K1;
    return;
  }
  if (r.Type == CoPatchType::Surface) {
    const int a = cousPatchAxis(r.Axis);
    if (a < 0) return;
    // A Surface patch keeps one layer of cells along its axis: the first of the range when it
    // faces the high side, the last when it faces the low side. Without an axis the full range
    // stays.
    if (r.Axis > 0)
      lastindex(r, a) = firstindex(r, a);
    else
      firstindex(r, a) = lastindex(r, a);
    return;
  }
  if (isbs(r) && (r.Shape == CoPatchShape::Plate || r.Shape == CoPatchShape::Body2D)) {
    const int a = cousPatchAxis(r.Axis);
    // Such a plate needs an axis, because the lines below use it to select the indices.
    if (a < 0) coReportError(d, coMsg(d, kMsgDirection) + coQuoted(r.Name));
    std::int32_t& first = firstindex(r, a);
    const std::int32_t last = lastindex(r, a);
    if (last > first) {
      first = last;
    } else if (first == last) {
      // on the first or last fine cell the patch faces out of the domain
      if (first == 1) r.Axis = -(a + 1);
      // Axis is the axis number plus one, with the sign as direction, so a Y plate gets 2 here and
      // -2 on the first cell. If the axis has a single cell, both tests hold and this one decides.
      if (first == cousFineLines(g, a).N) r.Axis = a + 1;
    }
  }
}

// Keeps bounds from coinciding with grid lines. The indices must be those found from the bounds
// before the move, and they are not updated.
void cousNudgePatchBounds(const CousBaseGrid& g, int a, float& lo, float& hi, std::int32_t i1,
                          std::int32_t i2) {
  const CousAxisLines l = cousFineLines(g, a);
  // On an axis of one cell the patch is stretched to fill the cell exactly.
  if (l.N == 1) {
    lo = l.F(1);
    hi = l.L(1);
    return;
  }
  if (std::fabs(lo - l.F(i1)) / l.D(i1) <= kNearLine)
    lo = i1 == 1 ? l.F(i1) - kNudge * l.D(i1) : l.F(i1) + kNudge * l.D(i1);
  // The mirror case: a high bound moves back into its cell, except at the last cell, where it
  // moves past the end of the axis.
  if (std::fabs(hi - l.L(i2)) / l.D(i2) <= kNearLine)
    hi = i2 == l.N ? l.L(i2) + kNudge * l.D(i2) : l.L(i2) - kNudge * l.D(i2);
}

void cousReadLevelZones(CoDiag& d, const cf::SpeDatTables& spe, const CousGridKeys& keys,
                        const CousBaseGrid& g, CoPatches& p, CousLevelZones& z) {
  const ft::OsRule os = d.tools.os;
  // Only Volume patches can fix a level, and only if a MINLEVEL entry exists under their name.
  // Both passes over the table use this one test, so the count and the list agree.
  const auto minlevel = [&](const CoPatch& r, std::int32_t& level) {
    return r.Type == CoPatchType::Volume &&
           coGetIntSpeDat(spe, "MINLEVEL." + ft::trimr(r.Name), level, os);
  };
  z = CousLevelZones{};
  std::int32_t level = 0;
  for (CoPatch& r : p.table) {
    r.IsMediumPatch = ismedium(r);
    if (r.IsMediumPatch) {
      // Block patches get medium 0, other medium patches a code made from their materials and
      // model. A patch that gives no medium is marked undetermined, which keeps it apart from 0.
      r.PatchMedium = r.Type == CoPatchType::BlockWall || r.Type == CoPatchType::Block
                          ? std::int16_t{0}
                          : cousEncodeMedium(r.MatF, r.MatS, r.Model);
    } else {
      r.PatchMedium = kPRPSUndetermined;
    }
    r.IsBSPatch = r.Type == CoPatchType::BS;
    r.IsBSWallPatch = r.Type == CoPatchType::BSWall;
    // The order matters: the indices come from the original bounds, and both the BS plane and the
    // nudge then use them to find the cell size.
    cousPatchIndexBox(d, g, r);
    if (isbs(r)) movebsplane(g, r);
    if (keys.IsCUTCELL && r.IsMediumPatch && r.Shape == CoPatchShape::Cube)
      for (int a = 0; a < 3; ++a)
        cousNudgePatchBounds(g, a, lowbound(r, a), highbound(r, a), firstindex(r, a),
                             lastindex(r, a));
    if (minlevel(r, level)) ++z.NoFixLevelZones;
  }
  if (z.NoFixLevelZones == 0) return;
  try {
    z.FixLevelZone.reserve(static_cast<std::size_t>(z.NoFixLevelZones));
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, kMsgNoMemory) + " FixLevelZone");
  }
  // Fine indices fit in 16 bits, since cousCreateBaseGrid has refused larger counts.
  const auto i16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  // The second pass runs after all patches have their final index ranges, which it copies. A level
  // above MaxLevel is cut down to it, so 5 with MaxLevel 3 is stored as 3.
  for (const CoPatch& r : p.table)
    if (minlevel(r, level))
      z.FixLevelZone.push_back({coCut(r.Name, kPatchNameLen), i16(r.I1), i16(r.I2), i16(r.J1),
                                i16(r.J2), i16(r.K1), i16(r.K2),
                                i16(std::min(level, keys.MaxLevel))});
}

void cousWriteObjectRecord(CoDiag& d, bool isbin, const CoObject& o) {
  // Binary and text output share this path, chosen by isbin, and a failed write is reported as an
  // error.
  if (!cf::writeKgrUsObject(coUnit(d, kSlotOutput), o, isbin)) coReportError(d, coMsg(d, 29));
}

}  // namespace co
