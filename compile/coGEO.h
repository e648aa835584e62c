// Patches of [Patches] and the grid objects built from them: the patch record and its two
// tables, the patch kinds with their type codes and listing texts, the box rules (volume,
// surface, flat-box area, domain faces, rotated-box bounds), the grid object table that the
// grid builders fill, and the reading of [Patches] (the geometry stage, coBuildGeometry of
// coStages.h, is in coGEO.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "casefile/gridobj.h"
#include "casefile/meshkind.h"
#include "compile/coGEOInput.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/codata.h"
#include "ftools/atVector.h"

namespace co {

inline constexpr std::size_t kPatchNameLen = 16;  // patch and grid object names (bytes)
inline constexpr int kMaxObjects = 9999;          // grid objects
inline constexpr float kZeroSize = 1e-10f;        // a box size at most this is zero

// Patch types: value 2 of every patch statement.
enum class CoPatchType : std::int16_t {
  BlockWall = 1,
  Block = 2,
  BSWall = 3,
  BS = 4,
  Volume = 5,
  Surface = 6,
  Point = 7,
  Struct = 8,
  Porous = 9,
  Flow = 10,
};

enum class CoPatchShape : std::int16_t {
  Point = 1,
  Plate = 2,
  Cube = 3,
  Body2D = 4,
  Body3D = 5,
  RotCub = 6,
};

// The statements that make a patch.
enum class CoPatchKeyword { DPatch, Patch, Patch2D, Patch3D, RotPatch };

// The kind of the domain (Domain statement): its value 1.
enum class CoDomainKind { Unset = -1, Block = 2, Struct = 8, Flow = 10 };

// One patch.
struct CoPatch {
  std::string Name;  // 16 bytes at most, as written
  CoPatchType Type = CoPatchType::Block;
  CoPatchShape Shape = CoPatchShape::Point;
  std::int16_t MatF = 0, MatS = 0, Model = 0;  // material and porous model numbers, 0 none
  bool IsCreateSF = false, IsCreateSS = false, IsCreateSIO = false, IsWallBS = false;
  std::int32_t TypeCode = 0;
  float XF = 0, YF = 0, ZF = 0;  // first corner
  float XL = 0, YL = 0, ZL = 0;  // last corner
  float SX = 0, SY = 0, SZ = 0;  // sizes, never negative
  float Volume = 0, Area = 0;
  std::int32_t Axis = 0;            // signed: normal of a flat patch, axis of a body or a rotation
  std::int32_t NoElement = 0;       // contour segments or triangles
  std::vector<CoSegment> Segments;  // 2DBody
  std::vector<CoTriangle> Triangles;  // 3DBody
  // RotCub only (else angle, axis, origin and half sizes 0 and the identity matrix)
  float RotAngle = 0;  // degrees
  std::int32_t RotAxis = 0;
  ft::Vec3 Origin{}, Half{};
  ft::Mat3 Rot{1, 0, 0, 0, 1, 0, 0, 0, 1};
  CoWhere where;  // the statement that made the patch, for the findings of the grid stages
  // set by the patch preparation of the unstructured grid: the medium the patch gives (-777
  // none), its box of fine indices and whether it is a volume object, a BS or a BS(Wall)
  // surface object
  std::int16_t PatchMedium = 0;
  std::int32_t I1 = 0, J1 = 0, K1 = 0, I2 = 0, J2 = 0, K2 = 0;
  bool IsMediumPatch = false, IsBSPatch = false, IsBSWallPatch = false;
};

// The current values of the logical keys of [Patches], copied into each patch stored after
// them.
struct CoPatchKeys {
  bool IsCreateSF = false, IsCreateSS = false, IsCreateSIO = false, IsWallBS = true;
};

// The box of a porous model that a PATCH or ROTPATCH defines (structure material "*"):
// rotation angle (degrees) and axis (0, 0 for a PATCH), first corner and half sizes.
struct CoPorousBox {
  int model = 0;  // number of the porous model
  float angle = 0;
  std::int32_t axis = 0;
  ft::Vec3 corner{}, half{};
};

// Where the geometry records of the patches go besides the geometry file: with IsSaveStlObj
// one text STL file per patch, <prefix>_<patch name>.stl; on a cylindrical grid its facets in
// Cartesian coordinates.
struct CoGeoOut {
  std::string prefix;  // PrefixResFiles without trailing blanks
  bool IsSaveStlObj = false;
  bool cylindrical = false;
};

// The patches of the case and the state of their section. The tables grow with the
// statements, so every patch stored has its place.
struct CoPatches {
  std::vector<CoPatch> table;       // coPatchTable, in statement order
  std::vector<CoPatch> xtable;      // Struct patches whose name begins with "#X_"
  std::vector<CoPorousBox> porous;  // porous models defined by their patch, in that order
  CoDomainKind domain = CoDomainKind::Unset;
  bool isstruct = false;            // a structure material is in the case
  bool is2d = false, is3d = false;  // a 2DPATCH, a 3DPATCH statement was met
  CoPatchKeys keys;
  CoContour contour;  // the contour being processed
  CoGeoOut geo;
};

// A stored patch: name, type and shape, everything else reset. Into the #X_ table when xtable.
CoPatch& coAddPatch(CoPatches& p, bool xtable, std::string_view name, CoPatchType type,
                    CoPatchShape shape);
// First corner (X0, Y0, Z0), sizes |DX|, |DY|, |DZ| and the last corner of the record.
void coSetPatchBox(CoPatch& r, float X0, float DX, float Y0, float DY, float Z0, float DZ);
// The key values into the record (IsWallBS only for Struct and Flow).
void coSetPatchFlags(CoPatch& r, const CoPatchKeys& keys);
// First corner and sizes of record n (1-based) of the first table.
void coPatchBox(const CoPatches& p, int n, float& X0, float& SX, float& Y0, float& SY, float& Z0,
                float& SZ);
// Number (1-based) of the first-table record of that name (letter case ignored), 0 if none.
int coFindPatch(const CoPatches& p, std::string_view name, ft::OsRule os);

// 99 + 16 group + digit.
std::int32_t coPatchTypeCode(int group, int digit);
// Listing texts: type (12 characters) and shape (6), "????" for other numbers.
std::string coPatchTypeText(int type);
std::string coPatchShapeText(int shape);

// What a statement takes of a type: accepted or not, the fewest values, the type code group,
// the digit (the default one where the statement lets a code digit choose it) and the
// position of the optional code digit (0: none).
struct CoPatchRule {
  bool accepted = false;
  int minvalues = 0;
  int group = 0, digit = 0;
  int digitvalue = 0;
};
CoPatchRule coPatchRule(CoPatchKeyword kw, int type);
// The fewest values of the statement whatever its type.
int coPatchMinValues(CoPatchKeyword kw);
// The statement's name as a message suffix: " DPatch", " Patch", ...
std::string_view coPatchSuffix(CoPatchKeyword kw);

// The axis (1-3) along which exactly one of the sizes is zero; 0 otherwise.
int coFlatBoxAxis(float DX, float DY, float DZ);
// Volume and surface of the box at X0 with sizes DX, DY, DZ (cylindrical: X the radius,
// Y the angle).
float coBoxVolume(float X0, float DX, float DY, float DZ, bool cylindrical);
float coBoxSurface(float X0, float DX, float DY, float DZ, bool cylindrical);
// Area of the box flat along the axis (1-3).
float coFlatBoxArea(int axis, float X0, float DX, float DY, float DZ, bool cylindrical);

// The domain box: origin and extent along X, Y, Z.
struct CoDomainBox {
  float Xbeg = 0, SizeX = 0, Ybeg = 0, SizeY = 0, Zbeg = 0, SizeZ = 0;
  float origin(int axis) const { return axis == 1 ? Xbeg : axis == 2 ? Ybeg : Zbeg; }
  float size(int axis) const { return axis == 1 ? SizeX : axis == 2 ? SizeY : SizeZ; }
};
// The face of the domain in direction d (+-1, +-2, +-3) as a box (corner and sizes, the size
// along |d| 0) and its area.
void coDomainFace(const CoDomainBox& dom, int d, bool cylindrical, ft::Vec3& corner, ft::Vec3& size,
                  float& area);

// The rotated box of the record (origin, half sizes and matrix set): the bounding box of its
// eight corners as first corner, last corner and sizes.
void coRotPatchBounds(CoPatch& r);

// One grid object: the record of the grid file (casefile/gridobj.h).
using CoObject = cf::GridObject;

// The grid objects (numbered from 1), filled by the grid builders through coAddObject, with
// an index of their names (upper case) for the look-ups.
struct CoObjects {
  std::vector<CoObject> list;
  std::unordered_map<std::string, int> byname;
};

// Appends a grid object with its cell-index box and wall flag and returns its number. Errors:
// 35 beyond 9999 objects, "PATCH "<name>" " and 36 a name already there, 37 the flag words
// cannot be allocated.
int coAddObject(CoObjects& o, CoDiag& d, std::string_view name, int kind, int ixF, int ixL, int iyF,
                int iyL, int izF, int izL, bool wall);
// The checks of every new object: room for one more (35) and a name not yet taken ("PATCH
// "<name>" " and 36). Returns the name cut to its 16 characters.
std::string coNewObjectName(const CoObjects& o, CoDiag& d, std::string_view name);
// Appends the record and indexes its name; returns its number.
int coPushObject(CoObjects& o, CoObject ob, ft::OsRule os);
// Number of the object of that name (letter case ignored), 0 if none.
int coFindObject(const CoObjects& o, std::string_view name, ft::OsRule os);
// Number of active objects among 1..n: object n's place in the structured grid file.
int coObjBoundaryIndex(const CoObjects& o, int n);

// ---- reading [Patches] ----------------------------------------------------------------------

// What the patch checks read of the grid: cells per axis (1 marks an axis of one cell), the
// domain box and the grid kind (TypeMesh).
struct CoPatchGrid {
  std::int32_t NX = 0, NY = 0, NZ = 0;
  CoDomainBox dom;
  std::int32_t TypeMesh = 1;
  bool cylindrical() const { return cf::isCylindrical(cf::meshKind(TypeMesh)); }
  // cells along axis 1, 2 or 3
  std::int32_t cells(int axis) const { return axis == 1 ? NX : axis == 2 ? NY : NZ; }
  bool onecell() const { return NX == 1 || NY == 1 || NZ == 1; }
};

// What the statement handler of [Patches] works with.
struct CoPatchWork {
  const CoKeys& keys;
  CoDiag& d;
  ft::CalcState& calc;
  CoNames& names;
  const CoPatchGrid& grid;
  std::span<const std::string> folders;  // the geometry search path
  CoPatches& p;
};

// Reads [Patches]: the Domain statement and the patch count (first pass), the geometry file
// prefix.kgeo opened on slot 11 with its kind record, every patch statement through
// coPatchStmt (second pass), then the patches the grid adds (addpatches, while the geometry
// file is open: the corner patches of the inclined cyclic pair). Empties the material, porous
// model and object tables first.
void coReadPatches(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoNames& names,
                   const CoPatchGrid& grid, std::span<const std::string> folders,
                   std::string_view prefix, bool IsSaveStlObj, CoPatches& p, CoObjects& o,
                   const std::function<void()>& addpatches);
// One statement of [Patches]: a logical key, or a patch statement (DPATCH, PATCH, 2DPATCH,
// 3DPATCH, ROTPATCH, recognised by their leading characters) stored in its table. Any other
// statement is passed over.
void coPatchStmt(const CoStmt& s, CoPatchWork& w);
// The patch statement the qualifier names, matched by its leading characters (DPatch 6,
// Patch 5, 2DPatch 4, 3DPatch 6, RotPatch 8); none for any other qualifier.
std::optional<CoPatchKeyword> coPatchKeywordOf(std::string_view func, ft::OsRule os);
// The code digit of value n: its nearest whole number when the statement has exactly n values
// and that number is 1 to 8, else the default.
int coReadCodeDigit(const CoStmt& s, ft::CalcState& calc, int n, int def);
// Releases both patch tables with their contours and triangles.
void coFreePatchTables(CoPatches& p);

// Records of the geometry file (slot 11), one per patch; nothing while the file is not open.
// A failed write is message 7. With IsSaveStlObj each also writes its patch's STL file.
// The point, plate or box record of the box from (X0, Y0, Z0) with sizes DX, DY, DZ: a point
// when all three are zero, the low face of the zero direction when one is, else six faces.
void coWriteBoxPatchGeo(CoDiag& d, const CoGeoOut& geo, std::string_view name, std::int32_t code,
                        float X0, float Y0, float Z0, float DX, float DY, float DZ);
// The six faces of the rotated box of the record (sizes DX, DY, DZ).
void coWriteRotPatchGeo(CoDiag& d, const CoGeoOut& geo, const CoPatch& r, float DX, float DY,
                        float DZ);
// The contour record: axis, extrusion start and end, the fitted points.
void coWrite2DPatchGeo(CoDiag& d, const CoGeoOut& geo, std::string_view name, std::int32_t code,
                       const CoContour& c);
// The triangle record of the record's fitted triangles.
void coWrite3DPatchGeo(CoDiag& d, const CoGeoOut& geo, const CoPatch& r);
// True when the patch name makes a plain file name (no "/", "\" or ".."); otherwise warning
// 181 names the patch, and no STL file is written for it.
bool coStlNameAllowed(CoDiag& d, std::string_view name);
// The domain and patch listing (only when the listing is written): the grid kind, the domain
// box, the domain's material, then the kinds and boxes of the first patch table and of the
// #X_ table.
void coPrintDomain(CoDiag& d, const CoMainSet& m, const CoDomainBox& dom, const CoPatches& p,
                   const CoNames& n);

// Opens the grid file <prefix>.kgr on slot 7 (an existing file is replaced), binary or text as
// IsBinFormat says, and writes its header: title, the names of the flow materials, structure
// materials and porous models, the domain (Xbeg, SizeX, Ybeg, SizeY, Zbeg, SizeZ) and TypeMesh.
// Message 29 when it cannot be opened or written.
void coWriteGridFile(CoDiag& d, const CoMainSet& m, const CoNames& n,
                     const std::array<float, 6>& domain);

}  // namespace co
