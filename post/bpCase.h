// postbatch's case: one result step of an unstructured case, loaded once before the script runs
// and only read by the statements.
//
// Loading reads the variables file <PrefRes>.kphi, the grid file <PrefRes>.kgr (grid kind 3 or
// 4, binary or text) and the result file <PrefRes><step>.krs (binary or text), each between a
// pair of progress lines (message 14 and " KPHI", " KGR", " KRS"). From the grid it derives the
// grid lines, the level factors, each cell's box, centroid and volume, each face's area and
// centre and the face list of every patch; from a result stored per cell the node values. Then
// it writes the listing <OutPrefix>.lst.
//
// Numbers keep their 1-based numbering: node n, cell c, face f, variable v (in the order of the
// variables file: the PHI variables, then the saved user variables), patch p.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "casefile/field.h"
#include "ftools/atCutHex.h"
#include "ftools/lsScript.h"
#include "post/bpMain.h"

namespace bp {

inline constexpr int kBpMaxLevels = 40;   // level factors kept: levels 0..39
inline constexpr int kBpLevelLimit = 30;  // the highest MaxLevel whose factors fit 32 bits
inline constexpr int kBpCellNodes = 10;   // node slots of a cell
inline constexpr int kBpFaceNodes = 6;    // node slots of a face

// Bits of a face's flag word (bit numbers).
inline constexpr int kBpBitBoundary = 0;
inline constexpr int kBpBitPorous = 10;
inline constexpr int kBpBitFlowSolid = 11;
inline constexpr int kBpBitSolidPair = 13;
inline constexpr std::array<int, 3> kBpBitAxis = {6, 3, 9};  // faces normal to x, y, z

// A patch's face list is made for these types; the others get none.
inline constexpr std::int32_t kBpPatchSurface = 2;  // bit 10; "PT_" names: every face
inline constexpr std::int32_t kBpPatchBS = 4;       // bit 0
inline constexpr std::int32_t kBpPatchFS = 5;       // bit 11
inline constexpr std::int32_t kBpPatchSF = 6;       // bit 11
inline constexpr std::int32_t kBpPatchSS = 7;       // bit 13
inline constexpr std::int32_t kBpShapeBox = 5;      // an index box with a direction code

// A variable of the variables file: its name and the two integers the file gives with it.
struct BpField {
  std::string name;  // 16, without trailing blanks
  std::int32_t PPoint = 0;
  std::int32_t location = 0;
};

// A user scalar of the variables file and its value in the result file's header.
struct BpUserScalar {
  std::string name;
  float value = 0;
};

struct BpCell {
  std::array<std::int16_t, 5> index{};  // i, j, k of the first finest interval; two more
  std::int8_t Level = 0, MatF = 0, MatS = 0, ModelFS = 0;
  std::int8_t kind = 0;    // 10 tetrahedron, 12 hexahedron, 13 prism, 25 cut hexahedron
  std::int8_t nnodes = 0;  // leading non-zero node numbers
  ft::CutCode cut{};
  std::array<std::int32_t, kBpCellNodes> nodes{};
  std::array<float, 3> lo{}, hi{};  // bounding box of the nodes
  std::array<float, 3> cv{};        // centroid: the mean of the nodes
  float volume = 0;
};

struct BpFace {
  std::int16_t flags = 0;
  std::int16_t patch = 0;  // the patch number of the face
  std::int32_t Cell1 = 0, Cell2 = 0;
  std::array<std::int32_t, kBpFaceNodes> nodes{};
  float area = 0;
  std::array<float, 3> centre{};
};

struct BpPatch {
  std::string name;  // 16, without trailing blanks
  std::int32_t type = 0;
  std::array<std::int32_t, 6> box{};  // i1, i2, j1, j2, k1, k2
  std::int32_t shape = 0;
  std::int32_t number = 0;   // the patch number of its faces; the direction code of a box
  std::int32_t NoFaces = 0;  // as the file gives it
  std::vector<std::int32_t> fcList;
};

struct BpCase {
  // the variables file
  std::vector<BpField> FieldInfo;  // NoVar records
  std::int32_t NoVar = 0;
  std::int32_t NSaved = 0;  // PHI variables: the relaxation reals of the result header
  std::int32_t NUser = 0;
  std::vector<BpUserScalar> users;

  // the grid file's header
  std::int32_t version = 0;
  std::string title;
  std::vector<std::string> FlowMat, StructMat, FSModel;
  float x0 = 0, LX = 0, y0 = 0, LY = 0, z0 = 0, LZ = 0;
  std::int32_t kind = 0;                // 3 Cartesian, 4 cylindrical sector
  std::int32_t NX = 0, NY = 0, NZ = 0;  // grid intervals per axis (NZ its magnitude)
  bool NZNegative = false;              // the file stores NZ negative: no refinement along z
  std::int32_t MaxLevel = 0, NoCells = 0, NoFaces = 0, NoNodes = 0;
  std::int32_t NoFaceBS = 0, NoFaceFS = 0;  // the eighth and ninth size, kept

  // grid lines: first and last coordinate and centre of each interval
  cf::Array1<float> usxf, usxl, usx, usyf, usyl, usy, uszf, uszl, usz;
  // LevelFactor[axis][L]: finest intervals a cell of level L spans beyond its first one
  std::array<std::array<std::int32_t, kBpMaxLevels>, 3> LevelFactor{};

  cf::Array1<std::array<float, 3>> nodes;
  cf::Array1<BpCell> cells;
  cf::Array1<BpFace> faces;
  cf::Array1<BpPatch> Patches;

  // the result step
  std::string timetext;
  float time = 0;
  std::int32_t iTimeStep = 0;
  bool percell = false;           // values stored per cell (else per node)
  cf::Array<float, 2> PHI;        // (node, variable)
  cf::Array<float, 2> PHI_CELLS;  // (cell, variable): per-cell results only

  std::span<const float> nodevalues(std::int32_t v) const { return PHI.column(v); }
  std::span<const float> cellvalues(std::int32_t v) const { return PHI_CELLS.column(v); }
};

// The whole load: variables, grid, result step, listing.
void bpLoadCase(BpMain& m, const ft::LsScript& s, BpCase& cs);

// The variables file (error exit with message 15 when it cannot be read).
void bpReadFieldInfo(BpMain& m, const ft::LsScript& s, BpCase& cs);
// The grid file with its derived data (messages 15, 16, 17, 40).
void bpReadGrid(BpMain& m, const ft::LsScript& s, BpCase& cs);
// The result file with the node values (messages 15, 16).
void bpReadResults(BpMain& m, const ft::LsScript& s, BpCase& cs);
// The listing; one that cannot be made is message 42 and its name, and the run goes on.
void bpWriteListing(const BpMain& m, const BpCase& cs);

// Derived data, for the readers and for tests.
// Level factors of an axis of n intervals, refined when `refined`: 2^(MaxLevel - L) - 1, or 0.
void bpSetLevelFactors(std::int32_t MaxLevel, std::int32_t n, bool refined,
                       std::array<std::int32_t, kBpMaxLevels>& factors);
// Box, centroid and volume of a cell whose nodes are set; grid kind 4 measures the cylindrical
// sector. A cell without a measure (volume 0 or less) is still a cell.
void bpCellGeometry(const cf::Array1<std::array<float, 3>>& nodes, std::int32_t kind, BpCell& c);
// Centre and area of a face whose nodes are set.
void bpFaceGeometry(const cf::Array1<std::array<float, 3>>& nodes, std::int32_t kind, BpFace& f);
// The face list of a patch from the faces (facesOf: the faces of each patch number, in face
// order); false when more faces match than the patch's NoFaces.
bool bpPatchFaces(const BpCase& cs, std::span<const std::vector<std::int32_t>> facesOf, BpPatch& p);
// Node values of every variable from its cell values (PHI from PHI_CELLS): the sum over the
// cells at a node of v/V divided by the node's weight, the sum of their 1/V; cells of volume 0
// or less give neither; a node of weight 0 takes 0. weight: NoNodes reals of work space.
void bpCellsToNodes(BpCase& cs, std::span<float> weight);

}  // namespace bp
