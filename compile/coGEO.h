// Patches of [Patches] and the grid objects built from them: the patch record and its two
// tables, the patch kinds with their type codes and listing texts, the box rules (volume,
// surface, flat-box area, domain faces, rotated-box bounds) and the grid object table that the
// grid builders fill.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compile/coGEOInput.h"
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
};

// The current values of the logical keys of [Patches], copied into each patch stored after
// them.
struct CoPatchKeys {
  bool IsCreateSF = false, IsCreateSS = false, IsCreateSIO = false, IsWallBS = true;
};

// The patches of the case and the state of their section.
struct CoPatches {
  std::vector<CoPatch> table;   // coPatchTable, in statement order
  std::vector<CoPatch> xtable;  // Struct patches whose name begins with "#X_"
  CoDomainKind domain = CoDomainKind::Unset;
  bool isstruct = false;            // a structure material is in the case
  bool is2d = false, is3d = false;  // a 2DPATCH, a 3DPATCH statement was met
  CoPatchKeys keys;
  CoContour contour;  // the contour being processed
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
};
// The face of the domain in direction d (+-1, +-2, +-3) as a box (corner and sizes, the size
// along |d| 0) and its area.
void coDomainFace(const CoDomainBox& dom, int d, bool cylindrical, ft::Vec3& corner, ft::Vec3& size,
                  float& area);

// The rotated box of the record (origin, half sizes and matrix set): the bounding box of its
// eight corners as first corner, last corner and sizes.
void coRotPatchBounds(CoPatch& r);

// One grid object.
struct CoObject {
  std::string Name;  // 16 bytes at most
  std::int32_t IsStruct = 0;
  std::int32_t IsActive = 1;
  std::int32_t Kind = 0;
  std::int32_t ixF = 0, ixL = 0, iyF = 0, iyL = 0, izF = 0, izL = 0;
  bool IsWall = false, IsMapCV = true, IsVolume = false;
  std::int32_t TypeCode = 0, MatF = 0, MatS = 0, Model = 0;
  float VolTrue = 0, VolGrid = 0, AreaTrue = 0, AreaGrid = 0;
  std::int16_t Uniform = 0;
  std::vector<std::int16_t> Flags;  // over ixF:ixL x iyF:iyL x izF:izL, ix fastest
  std::int32_t USType = 0, ObjID = 0, NoCells = 0, NoFaces = 0;

  // The flag word of cell (ix, iy, iz) of the object's box.
  std::int16_t& flag(int ix, int iy, int iz) {
    const std::size_t nx = static_cast<std::size_t>(ixL - ixF + 1);
    const std::size_t ny = static_cast<std::size_t>(iyL - iyF + 1);
    return Flags[static_cast<std::size_t>(ix - ixF) +
                 nx * (static_cast<std::size_t>(iy - iyF) +
                       ny * static_cast<std::size_t>(iz - izF))];
  }
};

// The grid objects (numbered from 1), filled by the grid builders through coAddObject, with
// an index of their names (upper case) for the look-ups.
struct CoObjects {
  std::vector<CoObject> list;
  std::unordered_map<std::string, int> byname;
};

// Appends a grid object with its cell-index box and wall flag; n becomes its number. Findings:
// 35 beyond 9999 objects, 36 (after "PATCH "name" ") a name already there, 37 the flag words
// cannot be allocated.
CoGeoFinding coAddObject(CoObjects& o, ft::OsRule os, std::string_view name, int kind, int ixF,
                         int ixL, int iyF, int iyL, int izF, int izL, bool wall, int& n);
// Number of the object of that name (letter case ignored), 0 if none.
int coFindObject(const CoObjects& o, std::string_view name, ft::OsRule os);
// Number of active objects among 1..n: object n's place in the structured grid file.
int coObjBoundaryIndex(const CoObjects& o, int n);

}  // namespace co
