// Cut boundary layers: thin hexahedral layers that replace the stepped wall of a
// quasi-two-dimensional octree grid along a contour patch (a 2DPATCH across Z) by cells that
// follow the true wall.
//
// The model comes from Special Data: every C(CBLpatch) item names a patch, whose keys
// CBLsize.<name>, CBLNoSubCell.<name>, CBLqMesh.<name> shape the fluid layers and, for a pipe
// (CBLRadiusPIPE.<name>, CBLCenterPIPE.<name>), CBLStructPatch.<name>, CBLHwall.<name>,
// CBLNoWallCell.<name>, CBLqWall.<name> the layers of its solid wall. Before the grid is built
// the contour of each such patch moves outward of its solid by the layer height, so that the
// Cartesian cells stop short of the wall; after the grid exists the faces of the patch are
// collected level by level in Z with the vertical edges that two of them share and the
// Z-normal faces that join the patch cells of two levels.
//
// Layers are built only when the grid has more than one fine cell along X and Y and one fine
// cell along Z, or several without splitting along Z: every level then holds the same patch
// faces in the same arrangement, and a face is addressed by its position on its level.
//
// From the topology the layers are made: nodes along every vertical edge of the patch, a
// stack of hexahedra on every patch face (fluid layers, then for a pipe the layers of its
// wall), the faces between neighbouring stacks, between the layers and towards the wall, and
// with several levels the horizontal faces between the levels. They are appended to the grid
// store; the old patch face becomes an inner face between its cell and the first layer, and
// the outermost layer carries the patch from then on. After the cells are renumbered the file
// <case>.kcbl lists every layer cell with its column (casefile/kcbl.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "casefile/spedat.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

// A table of entries (k, l), k = 1..rows, l = 1..cols; a position outside is a fault of the
// caller (std::out_of_range).
template <class T>
class CoCBLTable {
 public:
  void allocate(std::int32_t rows, std::int32_t cols) {
    rows_ = rows;
    cols_ = cols;
    v_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), T{});
  }
  T& operator()(std::int32_t k, std::int32_t l) { return v_[index(k, l)]; }
  const T& operator()(std::int32_t k, std::int32_t l) const { return v_[index(k, l)]; }
  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }

 private:
  std::size_t index(std::int32_t k, std::int32_t l) const {
    if (k < 1 || k > rows_ || l < 1 || l > cols_) throw std::out_of_range("CoCBLTable");
    return static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(rows_) +
           static_cast<std::size_t>(k - 1);
  }
  std::int32_t rows_ = 0, cols_ = 0;
  std::vector<T> v_;
};

// One grid face of a CBL patch.
struct CoCBLPFace {
  std::int32_t iFaceID = 0;   // the grid face
  std::int32_t iCell = 0;     // its cell: the larger of Cell1 and Cell2
  std::int32_t iz = 0;        // level of the face: IZ of that cell
  std::int32_t iEdgeNEG = 0;  // vertical edge of the level on which the face is the POS face
  std::int32_t iEdgePOS = 0;  // vertical edge of the level on which the face is the NEG face
  std::vector<std::int32_t> iNewCell;  // layer cells on the face, layer 1 first
  // the side (1-6, W E S N L H) of its cell that the face is on; 0 none (a cut face): the
  // faces of one cell are told apart by it on every level
  std::int32_t iSide = 0;
};

// One vertical edge of a CBL patch on a level.
struct CoCBLEdgeZ {
  // grid faces on the NEG and POS side; at an open end minus the neighbouring boundary face
  std::int32_t iFaceNEG = 0, iFacePOS = 0;
  std::int32_t iPFaceNEG = 0, iPFacePOS = 0;  // the same faces in PFaces (0 at an open end)
  std::int32_t iNodeLow = 0, iNodeHigh = 0;   // grid nodes at the lower and upper end
  std::vector<std::int32_t> VB, VB_new;       // layer nodes above iNodeLow and iNodeHigh
};

// One Z-normal grid face whose upper or lower cell carries a face of a CBL patch.
struct CoCBLEdgeXY {
  std::int32_t iPFaceLow = 0;   // PFaces index of the cell below; 0 at the bottom
  std::int32_t iPFaceHigh = 0;  // PFaces index of the cell above; 0 at the top
  std::int32_t iFace = 0;       // the grid face
  std::int32_t iPatchFace = 0;  // its ObjFace
  std::int32_t FaceFlags = 0;   // its FaceFlags, widened with sign
};

// One CBL patch.
struct CoCBLPatch {
  std::string Name;  // the patch name without a leading "BS_" (16)
  std::int32_t iPatch = 0;
  bool IsFlowSide = false;  // Block(Wall) or Block: the solid is inside the contour
  float hLayers = 0;        // total height of the fluid layers
  std::int32_t NoSubCell = 0;
  float QMsubCell = 1;
  std::vector<float> HFSubCell;  // cumulative fractions of hLayers, layer 1 first
  std::int32_t IsPipe = 0;
  float RadiusPIPE = -1;
  std::array<float, 3> CenterPIPE{};
  std::int32_t IsStructWall = 0;
  std::int16_t StructMedium = 0;  // the wall layers' medium: the structure patch's material
  std::string StructPatch;        // (16)
  std::int32_t iStructPatch = 0;
  float hWallSize = 0;
  std::int32_t NoWallCell = 0;
  float QMWallCell = 1;
  std::vector<float> HwallCell;   // cumulative fractions of hWallSize, wall layer 1 first
  std::int32_t NoLayerCells = 0;  // NoSubCell + NoWallCell
  // topology, from the grid
  std::int32_t NoPFaces = 0, NoFacesOneZ = 0;
  std::vector<CoCBLPFace> PFaces;         // face j at PFaces[j - 1], in grid-face order
  CoCBLTable<std::int32_t> PFaceByZID;    // (position, level) -> PFaces index
  std::vector<std::int32_t> NoCBLedgeZ;   // per level (1..NFZ at [iz - 1])
  CoCBLTable<CoCBLEdgeZ> CBLedgeZ;        // (edge, level), NoFacesOneZ + 1 edges per level
  CoCBLTable<CoCBLEdgeXY> CBLedgeXY;      // (link, interface 1..NFZ + 1), NFZ >= 2 only
  std::vector<std::int32_t> NoCBLedgeXY;  // per interface (1..NFZ + 1 at [v - 1])

  CoCBLPFace& pface(std::int32_t j) { return PFaces.at(static_cast<std::size_t>(j - 1)); }
  const CoCBLPFace& pface(std::int32_t j) const {
    return PFaces.at(static_cast<std::size_t>(j - 1));
  }
};

// The CBL state of one compilation, from the model (stage 1) to its release (stage 4).
struct CoCBL {
  std::int32_t NoCBLpatch = 0;  // 0: no layers are built, written or released
  std::vector<CoCBLPatch> CBLpatch;
  std::int32_t curCBL = 0;       // the record being built (1-based)
  std::int32_t PFaceHeld = 0;    // the PFaces index the sort holds aside
  std::int32_t NoCBLLayers = 0;  // layer columns handed out
  // capacities of the layer nodes, faces and cells (sums over the patches), room reserved at once
  std::int64_t NoNewNodes = 0, NoNewFaces = 0, NoNewCells = 0;
  // what the layers made: the k-th of each kind has the grid number (count before) + k
  std::vector<ft::Vec3> CBLnodes;
  std::vector<UNFace> CBLfaces;
  std::vector<UNCell> CBLCells;
  std::int32_t NodesMade = 0, FacesMade = 0, CellsMade = 0;
  // faces made or turned inner; balance of boundary faces; flow/wall interfaces
  std::int32_t InnerFacesMade = 0, BoundFacesMade = 0, FSFacesMade = 0;

  CoCBLPatch& cur() { return CBLpatch.at(static_cast<std::size_t>(curCBL - 1)); }
};

// What the CBL stages read and change.
struct CoCBLWork {
  CoDiag& d;
  const cf::SpeDatTables& spe;
  CoPatches& p;
  const CousGridKeys& keys;
  const CousBaseGrid& g;
  CousGrid& grid;
  bool IsCycleBCZ;  // the Z direction is cyclic
  CoCBL& cbl;
  std::string prefix;  // the case path prefix of the output files
};

// The stages: 1 reads the model and moves the contours (before the rays), 2 builds the layers
// of every patch into the grid store and lists them (after the nodes), 3 writes the .kcbl file
// and marks the layer cells (after the renumbering; without CBL patches it deletes an older
// file), 4 releases the data. Other codes do nothing; 2 and 4 do nothing without CBL patches.
void coCutBoundLayers(CoCBLWork& w, int code);

// Checks one requested patch: drops a leading "BS_" of the name (letter case ignored) and
// returns the patch number when it is a Block(Wall), Block, Struct or Flow patch of a contour
// across Z; otherwise warns "CBL model: " with 172 or 173 and returns 0.
std::int32_t coReadCBLModel(CoDiag& d, const CoPatches& p, std::string& name);

// The cumulative fractions of n layers whose heights grow by the ratio q, the last 1; the
// entries after n are 0.
void SetLayerFractions(std::span<float> list, std::int32_t n, float q);

// Moves every vertex of the contour of patch iPatch along the bisector of its two segments so
// that both shift by hLayers, outward of the contour's solid (IsFlowSide) or into it; then the
// segments' boxes and normals and the patch box in X and Y follow. The turning sense of the
// contour comes from its signed area; a segment of length 0 lends no direction. A vertex
// whose segments turn back (it would move more than 100 hLayers) is message 198.
void OffsetContourCBL(CoDiag& d, CoPatches& p, std::int32_t iPatch, bool IsFlowSide, float hLayers);

// The topology of record i (which becomes current): its faces sorted by level and column,
// the vertical edges and, with several levels, the links between levels; the capacities.
void coSortCBLFaces(CoCBLWork& w, std::int32_t i);
// Sorts level iz of PFaceByZID of the current record by ColumnKeyXY.
void SortFacesOneZ(CoCBLWork& w, std::int32_t iz);
// (IY - 1) NFX + IX of the cell of the face at position k of level iz of the current record;
// with k = 0 that of the face held aside by the sort.
std::int64_t ColumnKeyXY(const CoCBLWork& w, std::int32_t k, std::int32_t iz);
// The vertical edges of the current record; an open end is message 199 when no boundary face
// gives its direction.
void CreateEdgesZ(CoCBLWork& w);
// The boundary face of another patch next to an open end of patch iPatch at the cell; 0 none.
std::int32_t FindEndFace(const CousGrid& grid, std::int32_t cell, std::int32_t iPatch);
// The links of the current record between the levels (NFZ >= 2).
void coCreateCBLEdgesXY(CoCBLWork& w);
// The PFaces index of the face on level iz whose cell is the cell and which lies on the side
// (iSide) of it; 0 when none.
std::int32_t FindPFace(const CoCBLPatch& r, std::int32_t cell, std::int32_t iz, std::int32_t side);

// The layers of the current record, in this order (each reads what the one before made):
// The layer nodes of every vertical edge (VB, VB_new), shared between levels; an open end
// without a growth direction is message 199, a layer cell turned inside out the error
// "*ОШИБКА: Нельзя построить HEXA-ячейку: iBNCell=<cell>, Патч=<name>".
void CreateNodesCBL(CoCBLWork& w);
// The radial direction of the pipe at P, outward along d, replaces d; the distance from P to
// the pipe wall is the result.
float PipeDirection(const CoCBLPatch& r, ft::Vec3& d, const ft::Vec3& P);
// The layer cells of every patch face (iNewCell) with their columns (CBLLayer).
void CreateCellsCBL(CoCBLWork& w);
// The faces through the vertical edges, between two stacks or at an open end.
void CreateFacesSide(CoCBLWork& w);
// The old patch faces made inner, the faces between the layers, the outer wall faces.
void CreateFacesWall(CoCBLWork& w);
// The horizontal faces at every Z interface (NFZ >= 2).
void CreateFacesZ(CoCBLWork& w);
// The node of grid number n: a node of the grid or one the layers made.
const ft::Vec3& coCBLNode(const CoCBLWork& w, std::int32_t n);

// The file <prefix>.kcbl: every cell with a column, in cell order, each marked in FlagCells.
void coWriteCBL(CoCBLWork& w);

// The listing block of one CBL patch: its layer heights, and those of its wall.
void coListCBLPatch(CoDiag& d, const CoCBLPatch& r);

}  // namespace co
