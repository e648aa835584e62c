// Settings and base grid of the unstructured grid: the keys of [Unstructed Cartesian Grid], the
// zones of the three axis sections, the base grid with the coordinate arrays of every level of
// the octree, the fine counts and the tables that tell the octree how a cell splits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "casefile/spedat.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/costGEO.h"
#include "ftools/atCalc.h"

namespace co {

// The cut-face model of a cut cell (iPrepareCutModel): the cut plane first, or the usual faces
// first.
enum class CousCutModel : std::int32_t { CutPlaneFirst = 1, UsualFacesFirst = 2 };

// Keys of [Unstructed Cartesian Grid], with their defaults.
struct CousGridKeys {
  std::int32_t MaxLevel = 3;      // finest level of the octree
  std::int32_t NoLayers = 2;      // layers of cells of each level around the objects
  std::int32_t BSLevel = -1;      // level at BS patches (outside 0..10: MaxLevel)
  std::int32_t BSWallLevel = -1;  // level at BS(Wall) patches (outside 0..10: MaxLevel)
  bool IsScanX = true;            // rays along X, Y, Z
  bool IsScanY = true;
  bool IsScanZ = true;
  std::int32_t NoBaseCross = 16;  // capacity step of the ray records
  bool IsCUTCELL = false;         // cells cut by the geometry surfaces
  std::int32_t AlgoSFC = 0;       // order of the cells (0-6)
  bool DbgStGrid = false;         // base grid into the debug log
  bool DbgUnCreate = false;       // cell-creation trace
  bool DbgTestScan = false;       // ray test trace
  bool DbgScan2D = false;         // two-dimensional ray print
  bool DbgRef = false;            // refinement trace
  bool DbgTestCell = false;       // refinement cell test
  bool DbgCutCell = false;        // cut-cell traces
  bool DbgAllCutCell = false;     // traces of every cut cell
  bool DbgGraphFile = false;      // the cell graph file
  float CriFracEdge = 0.1f;       // crossings within this fraction of a cell of a grid node snap
  std::int32_t iDbgCellID = 0;    // cell of the single-cell reports
  float EQUTOL = 1e-5f;           // coincidence tolerance of the ray crossings (never reset)
  std::int32_t iDbgIX = 0;        // fine indices of the debug cell
  std::int32_t iDbgIY = 0;
  std::int32_t iDbgIZ = 0;
  std::int32_t iPrepareCutModel = 1;  // cut-face model (cutModel())
  bool IsSplitPH = true;              // cut cells written as standard cells around a centre node
  bool IsNoRefZ = false;              // no splitting along Z
  bool IsCycleBC_XY = false;          // inclined cyclic pair
  bool IsCutGrid = false;             // IsCUTCELL as read: the refinement's copy

  CousCutModel cutModel() const { return static_cast<CousCutModel>(iPrepareCutModel); }
};

// One level array of an axis: entry (k, L) for the fine index k = 1 .. size() and the level
// L = 0 .. top() (top() is MaxLevel, the finest level).
class CousLevelArray {
 public:
  // size() x (top + 1) entries, all 0.
  void allocate(int size, int top);
  void release();
  bool allocated() const { return !v_.empty(); }
  float& operator()(int k, int level) { return v_[index(k, level)]; }
  float operator()(int k, int level) const { return v_[index(k, level)]; }
  int size() const { return size_; }
  int top() const { return top_; }

 private:
  std::size_t index(int k, int level) const;
  int size_ = 0;
  int top_ = 0;
  std::vector<float> v_;
};

inline constexpr std::int32_t kMaxBaseCells = 90000;  // base cells along an axis
inline constexpr std::int32_t kMaxFineCells = 32767;  // fine cells along an axis (16-bit index)
inline constexpr int kLevelEntries = 24;              // entries of DXLev, DYLev, DZLev
inline constexpr int kNoNeighbour = -99;              // ChildNeighbour: outside the parent

// Cell faces 1-6: W (-X), E (+X), S (-Y), N (+Y), L (-Z), H (+Z).
using CousFaceTable = std::array<std::int32_t, 6>;

// The kind of the base grid: three-dimensional, or flat with one base cell along Z (an X-Y
// grid), along X (a Y-Z grid) or along Y (an X-Z grid).
enum class CousGridDim : std::int32_t { Full = 1, XY = 2, YZ = 3, XZ = 4 };

// The base grid: the zones of the three axes, the base and fine counts, the level arrays, the
// kind of grid and the octree tables.
//
// Level arrays, per axis: centres p, sizes d, low faces f (k = 1 .. NF + 1: entry NF + 1 at the
// finest level holds the high end of the axis) and high faces l, for the cell of every level
// whose first fine index is k. A coarser level fills only the first index of each of its cells
// (the others stay 0), except along an axis that is not refined, where every level is the
// finest.
struct CousBaseGrid {
  CoAxisZones zoneX, zoneY, zoneZ;         // zones with the first and last base cell of each
  std::int32_t NXb = 0, NYb = 0, NZb = 0;  // base cells
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;  // fine cells
  // counts for the grid store and the node keys
  std::int64_t NodesX = 0, NodesY = 0, NodesXY = 0;      // NFX + 1, NFY + 1, their product
  std::int64_t NFXY = 0, NFYZ = 0, NFXZ = 0, NFXYZ = 0;  // products of the fine counts
  std::int64_t KeyStrideY = 0, KeyNY = 0, KeyNZ = 0;     // 2 NFX + 1, 2 NFY + 1, 2 NFZ + 1
  std::int64_t KeyStrideZ = 0;                           // (2 NFX + 1)(2 NFY + 1)
  std::int64_t NXYb = 0, NoBaseCells = 0;                // NXb NYb, NXb NYb NZb
  CousGridDim GridDim = CousGridDim::Full;
  bool IsFlatGrid = false;  // some axis has one base cell
  CousLevelArray axp, ayp, azp;
  CousLevelArray adx, ady, adz;
  CousLevelArray axf, ayf, azf;
  CousLevelArray axl, ayl, azl;
  // per level L: 2^(MaxLevel - L) - 1, the fine steps a cell spans beyond its first (0 along an
  // axis that is not refined)
  std::array<std::int32_t, kLevelEntries> DXLev{}, DYLev{}, DZLev{};
  // octree tables (children 1 + dx + 2 dy + 4 dz, or 1 + first axis + 2 second axis when a
  // cell splits into four)
  std::array<std::array<std::int32_t, 8>, 6> ChildNeighbour{};  // (face, child): sibling across
  CousFaceTable ChildStep{};                    // matching child across the face minus the child
  CousFaceTable FaceFirstChild{};               // lowest child touching the face, 0 face not used
  CousFaceTable FaceList{};                     // faces in use, ended by 0
  std::array<std::int32_t, 8> ChildOfOctant{};  // child of octant 4 dx + 2 dy + dz
  // the base faces of the axis built last: entry i is the high face of base cell i
  std::vector<float> CoarseFaces;
};

// The finest-level lines of one axis: N cells, cell j from F(j) to L(j) with width D(j);
// grid line j lies at F(j), line N + 1 at L(N).
struct CousAxisLines {
  int N = 0;
  const CousLevelArray* f = nullptr;
  const CousLevelArray* l = nullptr;
  const CousLevelArray* d = nullptr;

  float F(int j) const { return (*f)(j, f->top()); }
  float L(int j) const { return (*l)(j, l->top()); }
  float D(int j) const { return (*d)(j, d->top()); }
  float line(int j) const { return j <= N ? F(j) : L(N); }
  float operator()(int j) const { return line(j); }  // as the face array of the axis
};

// The finest-level lines of axis a (0 X, 1 Y, 2 Z).
CousAxisLines cousFineLines(const CousBaseGrid& g, int a);
// The axis (0-2) of a patch's signed direction Axis (+-1 X, +-2 Y, +-3 Z); -1 for none.
constexpr int cousPatchAxis(int Axis) {
  const int a = Axis < 0 ? -Axis : Axis;
  return a >= 1 && a <= 3 ? a - 1 : -1;
}

// ---- settings -----------------------------------------------------------------------------

// One statement of [Unstructed Cartesian Grid]: the first key of the table it is, read into
// its setting; false when it is none (the statement is passed over).
bool cousUnstructuredKey(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                         CousGridKeys& keys);
// The names of the keys of the section, in the order the statement handler tries them.
std::vector<std::string_view> cousUnstructuredKeyNames();
// Sets the defaults (EQUTOL keeps its value), reads the section (macro-sub files, then the
// K-file; an absent section leaves the defaults), clamps the values, lists them with the base
// counts of g, sets IsCutGrid and drops IsNoRefZ on a flat grid, lists AlgoSFC and opens the
// debug log <prefix>.log on slot 13 when a debug key asks for it.
void cousReadUnstructuredKeys(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view prefix,
                              const CousBaseGrid& g, CousGridKeys& keys);
// The AlgoSFC item of the listing; a value outside 0..6, which orders no cells, is message 182.
void cousPrintAlgoSFC(CoDiag& d, const CousGridKeys& keys);

// ---- base grid ----------------------------------------------------------------------------

// Reads the zones of [XR Grid], [YFI Grid] and [ZZ Grid] (an axis without zones is one base
// cell of length 1), the settings, builds the base grid and sets the domain box (the geometry
// stage then runs step 1 of the cyclic stage, cousCycBC.h).
void cousReadGridSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                          CousGridKeys& keys, CousBaseGrid& g, CoDomainBox& dom);
// The base grid of the zones and counts in g: the limits (message 185), kind and octree tables,
// fine counts (listed), level arrays, DXLev, DYLev, DZLev, and with DbgStGrid the fine lines in
// the debug log. A base cell of no size is message 96 at its zone.
void cousCreateBaseGrid(CoDiag& d, const CousGridKeys& keys, bool cylindrical, CousBaseGrid& g);
// The base faces of one axis from its origin: CoarseFaces(i) is the high face of base cell i;
// each zone gets its first and last base cell. An axis of one base cell gets its length
// instead: 1.0 without zones, the zone's length for one zone of one cell.
void cousZoneFaces(float origin, std::span<CoGridZone> zones, std::vector<float>& CoarseFaces);
// The four level arrays of one axis (allocated, all 0) from its N base faces; NF fine cells,
// the finest level MaxLevel; norefine keeps the base cells as the fine cells. One base cell
// lies from the origin on.
void cousLevelArrays(float origin, std::int32_t N, std::int32_t NF, int MaxLevel,
                     std::span<const float> CoarseFaces, CousLevelArray& centres,
                     CousLevelArray& sizes, CousLevelArray& lows, CousLevelArray& highs,
                     bool norefine);

// ---- patch preparation and level zones -----------------------------------------------------

// A Volume patch's least refinement level: its name, its box of fine indices and the level.
struct CousLevelZone {
  std::string Name;  // 16
  std::int16_t I1 = 0, I2 = 0, J1 = 0, J2 = 0, K1 = 0, K2 = 0;
  std::int16_t MinLevel = 0;
};

// The level zones of the case, one per Volume patch with an I(MINLEVEL.<patch>) item, in patch
// order; no table when there is none.
struct CousLevelZones {
  std::vector<CousLevelZone> FixLevelZone;
  std::int32_t NoFixLevelZones = 0;
};

// Prepares every patch of the first table for the rays: medium and the three object flags,
// the index box (cousPatchIndexBox), a BS or BS(Wall) patch moved 0.399 of a cell off its grid
// plane, on the cut grid the bounds of Cube medium patches off the grid lines; then the level
// zones (message 68 " FixLevelZone" when they cannot be kept).
void cousReadLevelZones(CoDiag& d, const cf::SpeDatTables& spe, const CousGridKeys& keys,
                        const CousBaseGrid& g, CoPatches& p, CousLevelZones& z);
// The patch's box of fine indices: the fine cells its bounds cover; one cell for a Point, the
// side of its direction for a Surface; a BS or BS(Wall) Plate or 2DBody takes its last index
// along its normal, and on the first or last fine cell faces out of the domain. A direction
// of such a patch other than +-1..3 is message 11 with the quoted name.
void cousPatchIndexBox(CoDiag& d, const CousBaseGrid& g, CoPatch& r);
// Moves the bounds lo, hi of a patch along axis a (0-2), whose fine cells are i1..i2, off the
// grid lines: a bound within 0.001 of a cell of its line moves 0.0005 of a cell into its cell,
// or out of the domain at the domain's ends; an axis of one fine cell takes the cell's faces.
void cousNudgePatchBounds(const CousBaseGrid& g, int a, float& lo, float& hi, std::int32_t i1,
                          std::int32_t i2);

// One unstructured object record (no flag words) to the open grid file on slot 7, binary or
// text; a failed write is message 29.
void cousWriteObjectRecord(CoDiag& d, bool isbin, const CoObject& o);

}  // namespace co
