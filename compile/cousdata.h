// The grid store of the unstructured grid and the small routines every step of the grid stage
// shares.
//
// The grid lives in two forms during the stage:
// - the octree of Cartesian cells (CousOctree): one pool of ARCell records, the base cells
//   first (cell n of the base grid is pool cell n), the children of a split cell contiguous
//   and appended when it splits; cells refer to each other by their pool number (0 none);
// - the flat grid (CousGrid) made from the octree's leaves: the cells UNCells, the faces
//   UNFaces and the nodes UNNodes, numbered from 1.
//
// Positions are fine indices: the 1-based index of the first finest-level step a cell covers
// along X, Y and Z, with its level; a cell of level L spans DXLev(L) more steps along X (and
// likewise along Y, Z, from the base grid). Faces of a cell are 1 W (-X), 2 E (+X), 3 S (-Y),
// 4 N (+Y), 5 L (-Z), 6 H (+Z); children are numbered 1 + dx + 2 dy + 4 dz, or 1 + da + 2 db
// over the two split axes a, b when a cell splits into four.
//
// Besides the store: the medium codes of cells and ray stretches, tolerance tests, the location
// of coordinates and points on the fine grid, cell and face centres, areas and volumes
// (Cartesian or cylindrical sector), the object adder, and the lattice node keys that turn the
// corners of the cells into numbered nodes without any geometric search.
//
// The per-cell and per-face routines allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coCutCell.h"
#include "compile/coGEO.h"
#include "compile/cousGEO.h"
#include "ftools/atCutHex.h"
#include "ftools/atVector.h"

namespace co {

struct CousRays;

// ---- faces and axes -------------------------------------------------------------------------

inline constexpr int kFaceW = 1, kFaceE = 2, kFaceS = 3, kFaceN = 4, kFaceL = 5, kFaceH = 6;

// Axis (0 X, 1 Y, 2 Z) of face f.
constexpr int cousFaceAxis(int f) {
  return (f - 1) / 2;
}
// True for the faces on the high side of a cell (E, N, H).
constexpr bool cousIsHighFace(int f) {
  return f % 2 == 0;
}
// The face across: W <-> E, S <-> N, L <-> H.
constexpr int cousOppositeFace(int f) {
  return f % 2 == 0 ? f - 1 : f + 1;
}

// Fine steps beyond the first that a cell of level Lev spans along axis a (0-2).
inline std::int32_t cousLevelSpan(const CousBaseGrid& g, int a, int Lev) {
  const std::size_t L = static_cast<std::size_t>(Lev);
  return a == 0 ? g.DXLev[L] : a == 1 ? g.DYLev[L] : g.DZLev[L];
}
// The fine index of a cell (of the octree or of the flat grid) along axis a (0-2).
template <class Cell>
std::int32_t cousFineIndex(const Cell& c, int a) {
  return a == 0 ? c.IX : a == 1 ? c.IY : c.IZ;
}

// ---- medium codes ---------------------------------------------------------------------------
//
// A medium code (PRPS) is P x 1024 + S x 32 + F: flow material F (0..31), structure material S
// (0..31), porous model P. F > 0 is a flow medium; F = 0 with S > 0 a solid. The reserved codes
// below stand for cells without a settled medium and decode to F = S = P = 0.

inline constexpr std::int16_t kPRPSNone = 0;             // the space belongs to no cell
inline constexpr std::int16_t kPRPSBlockStart = -1;      // base cells of a Block domain
inline constexpr std::int16_t kPRPSUndetermined = -777;  // no ray information
inline constexpr std::int16_t kPRPSNothingFound = -888;  // a ray found nothing in the cell
inline constexpr std::int16_t kPRPSOpen = -999;          // a surface crosses the cell

std::int16_t cousEncodeMedium(int F, int S, int P);
void cousDecodeMedium(std::int16_t code, int& F, int& S, int& P);
// The kind of the face between the media a and b: interface 1 between flow and non-flow; solid
// pair 1 between two solids without porosity; porous interface 1 between a porous and a plain
// flow medium (it then is no flow/non-flow interface).
void cousCompareMedia(std::int16_t a, std::int16_t b, int& interface, int& solidpair, int& porous);
// The medium for listings, 16 characters: "[Block]", "[F=f]", "[S=s]" or "[F=f,S=s,P=p]".
std::string cousMediumText(std::int16_t code);

// ---- tolerance tests ------------------------------------------------------------------------

// x lies in [a, b] widened by 1e-4 of |b - a| at both ends (bounds excluded).
bool cousInRangeTol(float a, float b, float x);
// x lies at or beyond b + 1e-4 |b - a|; at or before a - 1e-4 |b - a|.
bool cousAtOrAboveTol(float a, float b, float x);
bool cousAtOrBelowTol(float a, float b, float x);
// Where a surface crosses an edge, by the edge fraction f: 0 no crossing (f > 2), 1 at the
// first node (f <= 0.001), 2 at the second node (f >= 0.999, up to 2), 3 inside the edge.
int cousFractionKind(float f);
// Both below 1e-16, or apart by at most 1e-5 of |a| + |b|.
bool cousRealsEqual(float a, float b);
// |x| <= 1e-10.
bool cousIsZero(float x);
// x lies at the high face of fine cell h of the axis: within 1 % of that cell's width below
// it, within 1 % of the next cell's width above it (nothing above the last face).
bool cousNearLineTol(float x, const CousAxisLines& lines, std::int32_t h);

// ---- the octree -----------------------------------------------------------------------------

inline constexpr std::int64_t kMaxARCells = 2147483647;  // pool numbers are 32-bit

// One cell of the octree.
struct ARCell {
  std::int32_t ID = 0;   // base cell: its number in the base grid; child: its position 1-8
  std::int32_t iUN = 0;  // its UNCells entry once the leaves are numbered; 0 before
  std::int16_t IX = 0, IY = 0, IZ = 0, Lev = 0;  // fine indices of the first step, level
  std::uint8_t NeedSplit = 0;                    // 1: marked for splitting in this step
  std::uint8_t MarkPass = 0;                     // refinement pass that marked the cell
  std::uint8_t BndFaces = 0;  // bit 2^f: face f lies on the outer boundary of the domain
  std::uint8_t NoChild = 0;   // 0 for a leaf, else 4 or 8
  std::int16_t PRPS = 0;      // medium code
  std::int16_t ObjVOL = 0;    // volume object whose inside holds the medium; 0 none
  std::int16_t ObjCross = 0;  // object whose volume boundary crosses the cell; 0 none
  std::array<std::int16_t, 3> ObjSlot{};  // further objects whose surfaces touch the cell
  std::int32_t FaceID = 0;                // sub-face marks (cousSetSubFaceBit)
  std::int32_t cell = 0;                  // pool number of the first child; 0 for a leaf
  std::int32_t Parent = 0;                // pool number of the parent; 0 for a base cell
  std::int32_t CutInfo = 0;               // its cut-cell record (CousOctree::CutInfos); 0 none
};

// The octree: the pool and the state of the walks.
struct CousOctree {
  std::vector<ARCell> ARCells;    // cell k at ARCells[k - 1]
  std::vector<CutInfo> CutInfos;  // record k at CutInfos[k - 1]
  std::int32_t NoBaseCells = 0;
  std::int32_t NARCells = 0;               // leaves
  std::array<bool, 3> IsCycle{};           // cyclic X, Y, Z: the base rows wrap around
  std::int64_t MaxARCells = kMaxARCells;   // the most cells the pool may hold
  std::int64_t MaxCutInfos = kMaxARCells;  // the most cut-cell records (numbers are 32-bit)

  ARCell& at(std::int32_t k) { return ARCells[static_cast<std::size_t>(k - 1)]; }
  const ARCell& at(std::int32_t k) const { return ARCells[static_cast<std::size_t>(k - 1)]; }
};

// Pool number of child `pos` of a split cell.
inline std::int32_t cousChild(const ARCell& a, int pos) {
  return a.cell + pos - 1;
}

// Sets bit b (value 2^b) of the word (the boundary bits BndFaces).
inline void cousSetByteBit(std::uint8_t& w, int b) {
  w = static_cast<std::uint8_t>(w | 1u << b);
}

// Children of a split cell: 8 when the cell splits along all three axes, else 4.
int cousChildCount(const CousBaseGrid& g);

// Creates the base cells (the octree released first): cell n of the base grid at pool number
// n, its ID n, at fine index 1 + (i - 1) 2^MaxLevel along each refined axis (i along one that
// is not), level 0, medium PRPS, the boundary bits of its outer faces along the axes of more
// than one base cell that are not cyclic. Cyclic axes X, Y, Z in IsCycleBC. A pool too large is
// message 68 and " Coarse Cells".
void cousCreateCoarseCells(CousOctree& t, CoDiag& d, const CousBaseGrid& g,
                           std::array<bool, 3> IsCycleBC, std::int16_t PRPS);
// Splits leaf c: its children are appended to the pool, each with its position as ID, one
// level more, its fine indices, the parent's medium and volume object, and the parent's
// boundary bits of the faces it lies on; returns the pool number of the first child. A leaf at
// the finest level is not split (result 0). A pool too large is the fatal "USC: мало пямяти
// при создании дочерних ячеек".
std::int32_t cousAddChildren(CousOctree& t, CoDiag& d, const CousBaseGrid& g, std::int32_t c);

// Before arrays of `bytes` bytes are made for `what`: a need above the memory the process may
// still take (os::memorylimit: its cgroup's limit, RLIMIT_AS or the machine's memory) is an
// error, message 127 with what, the need and the limit in MB and the bound ("RAM").
void cousCheckMemory(CoDiag& d, double bytes, std::string_view what);
// cousCheckMemory against the given limit.
void cousCheckMemory(CoDiag& d, double bytes, std::string_view what, const os::MemoryLimit& limit);

// The neighbour of cell c across face f: 0 when the face lies on the outer boundary. For a
// leaf the neighbour is a leaf: the cell of the same level, a coarser leaf, or one finer leaf
// touching the face (a base leaf gets the lowest-numbered child at every level, a child leaf
// the child at its own position inside a sibling or at its mirror position in another
// parent). For a split cell it is the cell of the same level or the coarser leaf across.
std::int32_t arGetOneNeighb(const CousOctree& t, const CousBaseGrid& g, std::int32_t c, int f);

// Sub-face marks: bit 4 (f - 1) + k of the FaceID word for quarter k (1-4) of face f.
inline bool cousTestSubFaceBit(std::int32_t FaceID, int f, int k) {
  return ((static_cast<std::uint32_t>(FaceID) >> (4 * (f - 1) + k)) & 1u) != 0;
}
inline void cousSetSubFaceBit(std::int32_t& FaceID, int f, int k) {
  FaceID = static_cast<std::int32_t>(static_cast<std::uint32_t>(FaceID) | 1u << (4 * (f - 1) + k));
}
// The quarter of face f of the coarser cell that the finer cell covers, by the two in-face
// axes (a, b) = (Y, Z) for X faces, (Z, X) for Y faces, (X, Y) for Z faces: ka + 2 (kb - 1),
// where ka is 1 when both cells start at the same fine index along a, else 2.
int cousFaceQuarter(const ARCell& finer, const ARCell& coarser, int f);

// Visits every leaf: the base cells in number order, the children of a cell in position order,
// depth first. visit(c) gets the leaf's pool number; it may change the fields of cells and
// split the leaf it is given, whose children the walk does not visit (a split splits no other
// cell).
template <class Visit>
void cousForEachLeaf(const CousOctree& t, Visit&& visit) {
  for (std::int32_t b = 1; b <= t.NoBaseCells; ++b) {
    std::int32_t c = b;
    for (;;) {
      while (t.at(c).NoChild != 0) c = t.at(c).cell;
      visit(c);
      // the next sibling, or the next sibling of the nearest ancestor that has one
      while (c != b && t.at(c).ID == t.at(t.at(c).Parent).NoChild) c = t.at(c).Parent;
      if (c == b) break;
      ++c;
    }
  }
}

// The leaf is the debug cell of the traces: at the fine indices iDbgIX, iDbgIY, iDbgIZ.
inline bool cousIsDebugLeaf(const ARCell& c, const CousGridKeys& keys) {
  return c.IX == keys.iDbgIX && c.IY == keys.iDbgIY && c.IZ == keys.iDbgIZ;
}

// Releases the pool and the cut-cell records.
void cousFreeOctree(CousOctree& t);

// ---- the flat grid --------------------------------------------------------------------------

inline constexpr int kCellNodes = 10;  // vertex slots of a cell
inline constexpr int kFaceNodes = 6;   // vertex slots of a face

// One cell of UNCells.
struct UNCell {
  std::int16_t IX = 0, IY = 0, IZ = 0;  // as the leaf it was made from
  std::uint8_t LEV = 0;
  CoCellKind CellKind = CoCellKind::NotUsed;
  std::int16_t ObjVOL = 0;  // volume object of the cell or cut part
  std::int16_t PRPS = 0;    // medium code
  // Vertices: node keys while the grid is built, node numbers (low 32 bits) after the
  // numbering; the list ends at the first 0 entry.
  std::array<std::int64_t, kCellNodes> Nodes{};
  // The hexahedron point (1-20) of each Nodes slot, packed as the core's cut codes.
  ft::CutCode CutCode{};
  std::int32_t CBLLayer = 0;  // boundary-layer column of the cell; 0 none
};

// Bits of a face's flag word.
inline constexpr std::uint16_t kFaceBoundary = 0x0001;
inline constexpr std::uint16_t kFaceSideS = 0x0002, kFaceSideN = 0x0004;  // its cell's side
inline constexpr std::uint16_t kFaceSideW = 0x0010, kFaceSideE = 0x0020;
inline constexpr std::uint16_t kFaceSideL = 0x0080, kFaceSideH = 0x0100;
inline constexpr std::uint16_t kFaceInnerX = 0x0040, kFaceInnerY = 0x0008, kFaceInnerZ = 0x0200;
inline constexpr std::uint16_t kFacePorous = 0x0400;     // porous/flow interface
inline constexpr std::uint16_t kFaceFlowSolid = 0x0800;  // flow/non-flow interface (with wall)
inline constexpr std::uint16_t kFaceWall = 0x1000;
inline constexpr std::uint16_t kFaceSolidPair = 0x2000;
inline constexpr std::uint16_t kFaceFree = 0x4000;  // not tied to an axis (cut faces, layers)

// One face of UNFaces.
struct UNFace {
  std::int32_t Cell1 = 0, Cell2 = 0;  // low and high side (the normal points to Cell2); 0 none
  std::uint16_t FaceFlags = 0;
  std::int16_t ObjFace = 0;  // object of the face; -997..-999 cyclic X..Z, -996/-995 inclined
  std::array<std::int64_t, kFaceNodes> FaceNodes{};  // vertices (keys, then numbers); 0 ends
};

// Bits of a cell's flag word: the marks of the tests of the cut grid, and a cell of a cut
// boundary layer.
inline constexpr std::uint16_t kFlagCutTests = 0x001F;
inline constexpr std::uint16_t kFlagBoundLayer = 0x0100;

// The flat unstructured grid. Cell c (1-based) is UNCells[c - 1] with its flag word
// FlagCells[c - 1], face f UNFaces[f - 1], node n UNNodes[n - 1].
struct CousGrid {
  std::vector<UNCell> UNCells;
  std::vector<UNFace> UNFaces;
  std::vector<ft::Vec3> UNNodes;
  std::vector<std::uint16_t> FlagCells;
  std::int32_t NoCells = 0, NoFaces = 0, NoNodes = 0;
  std::int32_t NoIFaces = 0, NoBFaces = 0, NoFSFaces = 0;  // inner, boundary, flow/non-flow
  std::int32_t NoVoidLeaves = 0;                           // leaves without a medium
  // the cell builder: entries made, entries whose number differs from their leaf's
  std::int32_t NoMadeCells = 0, NoErrCreateUNCell = 0;
  // the VTK cell list: its size (nodes + 1 per cell) and its cells; the node entries of all
  // cell lists
  std::int32_t CellListSize = 0, NoVTKCells = 0;
  std::int64_t NoCellNodeEntries = 0;

  UNCell& cell(std::int32_t c) { return UNCells.at(static_cast<std::size_t>(c - 1)); }
  const UNCell& cell(std::int32_t c) const { return UNCells.at(static_cast<std::size_t>(c - 1)); }
  UNFace& face(std::int32_t f) { return UNFaces.at(static_cast<std::size_t>(f - 1)); }
  const UNFace& face(std::int32_t f) const { return UNFaces.at(static_cast<std::size_t>(f - 1)); }
  const ft::Vec3& node(std::int32_t n) const { return UNNodes.at(static_cast<std::size_t>(n - 1)); }
};

// Node number of a vertex entry (its low 32 bits).
inline std::int32_t cousNodeOf(std::int64_t entry) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(entry));
}

// Number of leading non-zero entries of the list, at most n (also known as the count of a
// cell's nodes).
int cousListLength(const std::int64_t* list, int n);

// The cell becomes a flow cell: a cell with a flow medium stays; otherwise the first flow cell;
// when there is none, a located cell (not 0) stays and 0 becomes 1.
void cousFirstFlowCell(const CousGrid& g, std::int32_t& c);

// ---- locating coordinates and points --------------------------------------------------------

// The transverse axes of ray axis A (0-2), in cyclic order: X -> (Y, Z), Y -> (Z, X),
// Z -> (X, Y).
constexpr int cousTransAxis1(int A) {
  return (A + 1) % 3;
}
constexpr int cousTransAxis2(int A) {
  return (A + 2) % 3;
}
// The fine cell of coordinate x along the axis: a coordinate at the high face of fine cell h
// gives h + 1 as the start of an interval, h as its end (the last face gives n for both);
// beyond the ends the first or last cell; 1 on an axis of one fine cell.
std::int32_t cousAxisCellIndex(const CousAxisLines& lines, float x, bool start);
// The fine indices of the cells holding x_lo (as a start) and x_hi (as an end) along axis a
// (0-2).
void cousCoordToIndex(const CousBaseGrid& g, int a, float x_lo, float x_hi, std::int32_t& i_lo,
                      std::int32_t& i_hi);
// The first cell of UNCells whose box (bounds included) holds the point, 0 when none. A
// coordinate at or beyond an end of the domain is first pulled 0.2 of the end cell's width in.
std::int32_t cousCellAtPoint(const CousGrid& g, const CousBaseGrid& b, float x, float y, float z);
// The cell's fine index box and the box lo..hi overlap in all three directions (inclusive).
bool cousCellInBox(const CousGrid& g, const CousBaseGrid& b, std::int32_t c,
                   const std::array<std::int32_t, 3>& lo, const std::array<std::int32_t, 3>& hi);

// ---- cells and faces ------------------------------------------------------------------------
//
// Coordinates come from UNNodes through the node numbers of the cells and faces. On a
// cylindrical grid (cyl) they are (r, angle, z) and volumes and areas are those of the
// cylindrical sector.

// The mean of the cell's vertices; returns its z.
float cousCellCentre(const CousGrid& g, std::int32_t c, ft::Vec3& centre);
// The cell's volume by kind (tetrahedron, hexahedron, prism, cut cell; 0 for other kinds).
float cousCellVolume(const CousGrid& g, std::int32_t c, bool cyl);
// Sum of the volumes of the cells in the index box (cousCellInBox), and their number.
void cousBoxVolume(const CousGrid& g, const CousBaseGrid& b, const std::array<std::int32_t, 3>& lo,
                   const std::array<std::int32_t, 3>& hi, bool cyl, float& volume,
                   std::int32_t& count);
// The same over the cells of volume object `object`.
void cousObjectVolume(const CousGrid& g, std::int32_t object, bool cyl, float& volume,
                      std::int32_t& count);
// The mean of the face's vertices, its unit normal (along the order of its vertices) and its
// area, which is the result.
float cousFaceCentre(const CousGrid& g, std::int32_t f, bool cyl, ft::Vec3& centre,
                     ft::Vec3& normal);
float cousFaceArea(const CousGrid& g, std::int32_t f, bool cyl);
// Over the inner faces normal to axis |s| whose cell on side s (Cell1 for s < 0, Cell2 for
// s > 0) exists, spans fine index lo(|s|) along |s| and overlaps the box along the two other
// axes: the sum of their areas and their number.
void cousBoxFaceArea(const CousGrid& g, const CousBaseGrid& b,
                     const std::array<std::int32_t, 3>& lo, const std::array<std::int32_t, 3>& hi,
                     int s, bool cyl, float& area, std::int32_t& count);
// Over the faces of object `object` whose flag word has bit `bit` (value 2^bit; -1 any): the
// sum of their areas and their number.
void cousObjectFaceArea(const CousGrid& g, std::int32_t object, int bit, bool cyl, float& area,
                        std::int32_t& count);
// Turns the face over (its vertices in reverse order) unless it has no cell on its low side.
void cousReverseFaceNodes(CousGrid& g, std::int32_t f);
// The name of a cell kind, 10 characters.
std::string_view cousCellKindText(CoCellKind kind);

// ---- objects --------------------------------------------------------------------------------

// Appends an object of the unstructured grid (kind, patch number, wall flag; every count, sum
// and flag 0) and returns its number; the checks of coAddObject (35, 36) apply.
int cousAddObject(CoObjects& o, CoDiag& d, std::string_view name, int kind, int patch, bool wall);

// ---- allocation -----------------------------------------------------------------------------

// v gets n zero entries; false, with message 68 and the label as an error, when it cannot.
template <class T>
bool coAllocate(CoDiag& d, std::vector<T>& v, std::int64_t n, std::string_view label) {
  try {
    if (n < 0 || static_cast<std::uint64_t>(n) > v.max_size()) throw std::bad_alloc();
    v.assign(static_cast<std::size_t>(n), T{});
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 68) + std::string(label));
    return false;
  }
  return true;
}

// ---- node keys ------------------------------------------------------------------------------
//
// A corner of a cell is a point of the finest lattice, lines ix = 1..NFX + 1, iy, iz likewise,
// and its key CornerKey = (iz - 1) NodesXY + (iy - 1) NodesX + ix: equal in every cell that
// shares the corner, ascending in z, then y, then x. The builders append one key per corner,
// the table is sorted, equal keys become one node.

// One cut node: its key and its point.
struct CutNode {
  std::int64_t NodeKey = 0;
  float x = 0, y = 0, z = 0;
};

// The key table of one builder, and the cut nodes of the cut grid (ascending by key).
struct CousNodeKeys {
  std::vector<std::int64_t> FNodXYZ;    // key of each entry
  std::vector<std::int64_t> FNodOldID;  // position of each entry before the sort
  std::vector<std::int64_t> FNodNewID;  // node number of each entry, by its first position
  std::int32_t NoFNod = 0;              // entries appended
  std::vector<CutNode> CutNodes;
};

std::int64_t cousCornerKey(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy,
                           std::int32_t iz);
// The lattice lines of a key.
void cousKeyCorner(const CousBaseGrid& g, std::int64_t key, std::int32_t& ix, std::int32_t& iy,
                   std::int32_t& iz);
// The lattice lines of the corners of a cell in hexahedron order: with x0 = IX,
// x1 = IX + DXLev(Lev) + 1 (and so on) 1 (x0, y0, z0), 2 (x1, y0, z0), 3 (x1, y1, z0),
// 4 (x0, y1, z0), 5-8 the same at z1.
void cousCellCorners(const CousBaseGrid& g, std::int32_t IX, std::int32_t IY, std::int32_t IZ,
                     int Lev, std::array<std::int32_t, 8>& x, std::array<std::int32_t, 8>& y,
                     std::array<std::int32_t, 8>& z);
// Room for n entries (1 when n <= 0), none appended; failure is message 68 " UNNodes%FNodXYZ".
void cousAllocNodeKeys(CousNodeKeys& k, CoDiag& d, std::int64_t n);
// Appends the key of lattice point (ix, iy, iz); returns its position (1-based).
std::int32_t cousAddNode(CousNodeKeys& k, const CousBaseGrid& g, std::int32_t ix, std::int32_t iy,
                         std::int32_t iz);
// Sorts the keys, gives every entry the number of its node (distinct keys numbered in
// ascending order) and fills `nodes` with the points of the nodes; returns their count.
// Failures: message 68 " FNodNewID", " UNNodes".
std::int32_t cousNumberNodes(CousNodeKeys& k, CoDiag& d, const CousBaseGrid& g,
                             std::vector<ft::Vec3>& nodes);
// Node number of the entry appended at position p.
inline std::int64_t cousNodeNumber(const CousNodeKeys& k, std::int32_t p) {
  return k.FNodNewID.at(static_cast<std::size_t>(p - 1));
}
void cousFreeNodeKeys(CousNodeKeys& k);
// The point of lattice lines (ix, iy, iz): the low faces of the fine cells, the high face of
// the last one for line NF + 1.
void cousGridLineXYZ(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                     float& x, float& y, float& z);
// -v for a negative v (already a cut node index); else the index (1-based) of key v in
// CutNodes, 0 when it is not there.
std::int64_t cousFindCutNode(std::span<const CutNode> CutNodes, std::int64_t v);
// Sorts the n keys ascending and moves the companion entries (null: none) with them; equal
// keys end in any order. error is always 0: the sort needs no more room than it has.
void cousSortKeys1(std::int64_t* keys, std::int64_t* companion, std::int64_t n, int& error);
void cousSortKeys2(std::int64_t* keys, std::int64_t* a, std::int64_t* b, std::int64_t n,
                   int& error);

}  // namespace co
