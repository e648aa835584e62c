/*
 * Turns the [Patches] statements of a case into patch records, writes their outlines to the .kgeo
 * file and, when asked, to STL files, and runs the geometry stage up to the built grid.
 * coBuildGeometry reads the grid first, then coReadPatches passes over the statements twice: once
 * for the domain and a count, once through coPatchStmt, which checks a statement, works out its
 * shape, registers its materials, adds the record and writes the outline. The steps of a statement
 * share one CoPatchWork, and p.contour is scratch space for the contour in hand. An error reported
 * without the Warning severity ends the compile, so code after a check relies on it. Patch and
 * object numbers are one-based, with 0 for none.
 */
#include "compile/coGEO.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "casefile/kgeo.h"
#include "casefile/kgr.h"
#include "compile/coContext.h"
#include "compile/coParall.h"
#include "compile/coStages.h"
#include "compile/coTime.h"
#include "compile/coWidths.h"
#include "compile/costMark.h"
#include "compile/costSTL.h"
#include "compile/cousGEO.h"
#include "compile/cousStage.h"
#include "ftools/AtSTL.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

// The result refers to an element of a vector, so adding another patch to the same table can
// invalidate it. Finish filling the record first, as coPatchStmt does.
CoPatch& coAddPatch(CoPatches& p, bool xtable, std::string_view name, CoPatchType type,
                    CoPatchShape shape) {
  CoPatch r;
  r.Name = coCut(name, kPatchNameLen);
  r.Type = type;
  r.Shape = shape;
  auto& t = xtable ? p.xtable : p.table;
  t.push_back(std::move(r));
  return t.back();
}

// A negative size only loses its sign, and the given corner stays the low one: X0 = 1 with DX = -2
// gives XF = 1, SX = 2 and XL = 3, not a box from -1 to 1.
void coSetPatchBox(CoPatch& r, float X0, float DX, float Y0, float DY, float Z0, float DZ) {
  r.XF = X0;
  r.YF = Y0;
  r.ZF = Z0;
  r.SX = std::abs(DX);
  r.SY = std::abs(DY);
  r.SZ = std::abs(DZ);
  r.XL = X0 + r.SX;
  r.YL = Y0 + r.SY;
  r.ZL = Z0 + r.SZ;
}

// Reads r.Type, so the type must be set before the call. The flags are copied, so a key that
// changes later does not touch records already made.
void coSetPatchFlags(CoPatch& r, const CoPatchKeys& keys) {
  r.IsCreateSF = keys.IsCreateSF;
  r.IsCreateSS = keys.IsCreateSS;
  r.IsCreateSIO = keys.IsCreateSIO;
  r.IsWallBS = keys.IsWallBS && (r.Type == CoPatchType::Struct || r.Type == CoPatchType::Flow);
}

void coPatchBox(const CoPatches& p, int n, float& X0, float& SX, float& Y0, float& SY, float& Z0,
                float& SZ) {
  // n counts from 1. An n of 0 wraps to a huge index, and at() then throws instead of reading
  // outside the table.
  const CoPatch& r = p.table.at(static_cast<std::size_t>(n - 1));
  X0 = r.XF;
  SX = r.SX;
  Y0 = r.YF;
  SY = r.SY;
  Z0 = r.ZF;
  SZ = r.SZ;
}

// Searches p.table only, not the #X_ table, and gives the first match when names repeat.
int coFindPatch(const CoPatches& p, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < p.table.size(); ++i)
    if (ft::comparestr(p.table[i].Name, name, os)) return static_cast<int>(i + 1);
  return 0;
}

// Each group owns a run of 16 codes: group 2 with digit 1 gives 99 + 32 + 1 = 132, right after
// group 1 with digit 16. A digit above 16 would run into the next group.
std::int32_t coPatchTypeCode(int group, int digit) {
  return 99 + 16 * group + digit;
}

std::string coPatchTypeText(int type) {
  static const char* const kText[] = {"Block(Wall)", "Block", "BS(Wall)", "BS",     "Volume",
                                      "Surface",     "Point", "Struct",   "Porous", "Flow"};
  return ft::fixlen(type >= 1 && type <= 10 ? kText[type - 1] : "????", 12);
}

std::string coPatchShapeText(int shape) {
  static const char* const kText[] = {"Point", "Plate", "Cube", "2DBody", "3DBody", "RotCub"};
  return ft::fixlen(shape >= 1 && shape <= 6 ? kText[shape - 1] : "????", 6);
}

// The counts include the name and the type. DPATCH adds a direction (3), PATCH six box values (8),
// 3DPATCH a file (9), 2DPATCH a file and an axis (10), ROTPATCH an axis and an angle (10).
int coPatchMinValues(CoPatchKeyword kw) {
  switch (kw) {
    case CoPatchKeyword::DPatch:
      return 3;
    case CoPatchKeyword::Patch:
      return 8;
    case CoPatchKeyword::Patch2D:
      return 10;
    case CoPatchKeyword::Patch3D:
      return 9;
    case CoPatchKeyword::RotPatch:
      return 10;
  }
  return 0;
}

std::string_view coPatchSuffix(CoPatchKeyword kw) {
  switch (kw) {
    case CoPatchKeyword::DPatch:
      return " DPatch";
    case CoPatchKeyword::Patch:
      return " Patch";
    case CoPatchKeyword::Patch2D:
      return " 2DPatch";
    case CoPatchKeyword::Patch3D:
      return " 3DPatch";
    case CoPatchKeyword::RotPatch:
      return " RotPatch";
  }
  return {};
}

CoPatchRule coPatchRule(CoPatchKeyword kw, int type) {
  using K = CoPatchKeyword;
  using T = CoPatchType;
  // b values precede the type's own: the name, the type, the box and the statement's own
  // values; a body type's material, model and code digit follow them in this order
  const int b = coPatchMinValues(kw);
  // A domain face cannot be a body, so DPATCH takes only the two boundary surface types; plate
  // leaves those two types, outside DPATCH, to PATCH and 2DPATCH.
  const bool body = kw != K::DPatch;
  const bool plate = kw == K::Patch || kw == K::Patch2D;
  // Also catches the 0 that patchtype returns for a type it cannot evaluate, and keeps the cast
  // below within the known types.
  if (type < 1 || type > 10) return {};
  switch (static_cast<T>(type)) {
    case T::BlockWall:
      return {body, b, 2, 2, b + 1};
    case T::Block:
      return {body, b, 2, 1, b + 1};
    case T::Struct:
      return {body, b + 1, 3, 1, b + 2};
    case T::Flow:
      return {body, b + 1, 4, 1, b + 2};
    case T::Porous:
      // For PATCH b is 8, so the solid material is value 9, the model value 10, and the optional
      // code digit value 11; hence at least 10 values.
      return {body, b + 2, 5, 1, b + 3};
    case T::BSWall:
      return kw == K::DPatch ? CoPatchRule{true, b, 1, 10} : CoPatchRule{plate, b, 1, 8};
    case T::BS:
      return kw == K::DPatch ? CoPatchRule{true, b, 1, 9} : CoPatchRule{plate, b, 1, 7};
    case T::Volume:
      if (kw == K::RotPatch) return {true, b, 3, 4};
      return {kw == K::Patch, b, 1, 4};
    case T::Surface:
      // The extra required value is the side of the surface, which boxpatch reads as value 9.
      return {kw == K::Patch, b + 1, 1, 5};
    case T::Point:
      return {kw == K::Patch, b, 1, 6};
  }
  return {};
}

// Gives the one axis along which the box has no extent. Sizes (2, 0, 3) give 2, while (0, 0, 3) is
// a line and (1, 2, 3) a solid box, and both give 0.
int coFlatBoxAxis(float DX, float DY, float DZ) {
  const float s[3] = {DX, DY, DZ};
  int axis = 0, zeros = 0;
  for (int k = 0; k < 3; ++k)
    if (std::abs(s[k]) <= kZeroSize) {
      ++zeros;
      axis = k + 1;
    }
  return zeros == 1 ? axis : 0;
}

// On a cylindrical grid X is the radius and Y the angle, so the factor is the mean radius. This is
// exact: X0 = 1, DX = 2, DY = DZ = 1 gives 2 * 2 = 4, the same as (3 * 3 - 1 * 1) / 2.
float coBoxVolume(float X0, float DX, float DY, float DZ, bool cylindrical) {
  return cylindrical ? DX * DY * DZ * (X0 + DX / 2) : DX * DY * DZ;
}

float coBoxSurface(float X0, float DX, float DY, float DZ, bool cylindrical) {
  if (!cylindrical) return 2 * (DX * DY + DY * DZ + DX * DZ);
  // The outer and inner curved faces at their own radii, then two flat sides DX * DZ and two ring
  // sectors, whose area uses the mean radius.
  return (X0 + DX) * DY * DZ + X0 * DY * DZ + 2 * (DX * DZ + DY * DX * (X0 + DX / 2));
}

// The axis must be 1 to 3 without a sign; any other value gives 0, so callers holding a signed
// direction pass its absolute value. In the cylindrical case X0 is the radius of an X face and the
// inner radius of a Z face.
float coFlatBoxArea(int axis, float X0, float DX, float DY, float DZ, bool cylindrical) {
  switch (axis) {
    case 1:
      return cylindrical ? X0 * DY * DZ : DY * DZ;
    case 2:
      return DZ * DX;
    case 3:
      return cylindrical ? (X0 + DX / 2) * DX * DY : DX * DY;
  }
  return 0;
}

void coDomainFace(const CoDomainBox& dom, int d, bool cylindrical, ft::Vec3& corner, ft::Vec3& size,
                  float& area) {
  corner = {dom.Xbeg, dom.Ybeg, dom.Zbeg};
  size = {dom.SizeX, dom.SizeY, dom.SizeZ};
  const int k = std::abs(d) - 1;
  // The corner moves before its size is cleared, since the shift needs the full size. The area
  // below then sees the right radius: on a cylindrical grid d = 1 uses the outer radius Xbeg +
  // SizeX, d = -1 the inner one.
  if (d > 0) corner[k] = corner[k] + size[k];
  size[k] = 0;
  area = coFlatBoxArea(k + 1, corner[0], size[0], size[1], size[2], cylindrical);
}

// Origin, Half and Rot must be set before the call. A box is convex, so the extremes of its eight
// turned corners bound all of it; taking minimum and maximum also copes with negative half sizes.
void coRotPatchBounds(CoPatch& r) {
  ft::Vec3 centre;
  for (int k = 0; k < 3; ++k) centre[k] = r.Origin[k] + r.Half[k];
  const ft::Vec3 none{};
  // corner i of the unrotated box: bit k of i set takes the far side along axis k
  const auto corner = [&](int i) {
    ft::Vec3 p;
    // For i = 5, binary 101, the corner lies on the far side along X and Z and on the near side
    // along Y.
    for (int k = 0; k < 3; ++k)
      p[k] = r.Origin[k] + static_cast<float>((i >> k) & 1) * 2 * r.Half[k];
    // The corners here are absolute, so the origin passed is zero and the centre absolute.
    // coWriteRotPatchGeo instead passes corners relative to Origin, together with Half; the two
    // conventions must not be mixed.
    return ft::transformpoint(p.data(), none.data(), centre.data(), r.Rot.data());
  };
  ft::Vec3 lo = corner(0), hi = lo;
  for (int i = 1; i < 8; ++i) {
    const ft::Vec3 q = corner(i);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], q[k]);
      hi[k] = std::max(hi[k], q[k]);
    }
  }
  r.XF = lo[0];
  r.YF = lo[1];
  r.ZF = lo[2];
  r.XL = hi[0];
  r.YL = hi[1];
  r.ZL = hi[2];
  r.SX = hi[0] - lo[0];
  r.SY = hi[1] - lo[1];
  r.SZ = hi[2] - lo[2];
}

namespace {

// The name as the look-ups compare it (ft::comparestr): trimmed and upper-cased.
std::string namekey(std::string_view name, ft::OsRule os) {
  std::string k = ft::trimr(name);
  ft::toupper(k, os);
  return k;
}

}  // namespace

std::string coNewObjectName(const CoObjects& o, CoDiag& d, std::string_view name) {
  if (static_cast<int>(o.list.size()) >= kMaxObjects) coReportError(d, coMsg(d, 35));
  // The name is cut before the duplicate check, because the cut form is what gets stored: two long
  // names that differ only after kPatchNameLen characters count as the same object.
  std::string cut = coCut(name, kPatchNameLen);
  if (coFindObject(o, cut, d.tools.os) > 0)
    coReportError(d, "PATCH \"" + cut + "\" " + coMsg(d, 36));
  return cut;
}

int coPushObject(CoObjects& o, CoObject ob, ft::OsRule os) {
  // The key is taken before ob is moved into the list, after which its name can no longer be
  // relied on.
  const std::string key = namekey(ob.Name, os);
  o.list.push_back(std::move(ob));
  const int n = static_cast<int>(o.list.size());
  // emplace keeps an existing entry, so with equal names the look-up goes on finding the first
  // object. A blank name gets a number but no entry, in line with coFindObject, which answers 0
  // for it.
  if (!key.empty()) o.byname.emplace(key, n);
  return n;
}

int coAddObject(CoObjects& o, CoDiag& d, std::string_view name, int kind, int ixF, int ixL, int iyF,
                int iyL, int izF, int izL, bool wall) {
  CoObject ob;
  ob.Name = coNewObjectName(o, d, name);
  ob.Kind = kind;
  ob.ixF = ixF;
  ob.ixL = ixL;
  ob.iyF = iyF;
  ob.iyL = iyL;
  ob.izF = izF;
  ob.izL = izL;
  ob.IsWall = wall;
  int n = 0;
  try {
    // boxcells() depends on the six index bounds, so they are set first. The flags start at 0, one
    // for each cell of the object's index box; running out of memory here or in the push ends in
    // message 37.
    ob.Flags.assign(ob.boxcells(), 0);
    n = coPushObject(o, std::move(ob), d.tools.os);
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 37));
  }
  return n;
}

int coFindObject(const CoObjects& o, std::string_view name, ft::OsRule os) {
  const std::string key = namekey(name, os);
  if (key.empty()) return 0;
  const auto it = o.byname.find(key);
  return it == o.byname.end() ? 0 : it->second;
}

// Counts the active objects among the first n, which is the number object n gets when inactive
// ones are left out. With active, inactive, active, n = 3 gives 2. An n beyond the list counts all
// of it, and n of 0 or less gives 0.
int coObjBoundaryIndex(const CoObjects& o, int n) {
  const int last = std::min(n, static_cast<int>(o.list.size()));
  int k = 0;
  for (int i = 0; i < last; ++i)
    if (o.list[static_cast<std::size_t>(i)].IsActive != 0) ++k;
  return k;
}

// ---- reading [Patches] ----------------------------------------------------------------------

namespace {

using K = CoPatchKeyword;
using T = CoPatchType;

constexpr std::string_view kXPrefix = "#X_";  // Struct patches of the #X_ table

// The formula's value; false when it cannot be evaluated.
bool evalreal(ft::CalcState& calc, std::string_view formula, float& v) {
  return ft::atCalcEval(calc, formula, v) == 0;
}

// The nearest whole number of the formula's value; false when it cannot be evaluated or does
// not fit an integer.
bool evalint(ft::CalcState& calc, std::string_view formula, int& v) {
  float x = 0;
  // The conversion runs only on a value that was evaluated, and v should be used only when the
  // result is true.
  return evalreal(calc, formula, x) && ft::nintfits(x, v);
}

// The error: the catalogue message with the texts around it.
[[noreturn]] void fail(CoDiag& d, int msg, std::string_view affix = {},
                       std::string_view prefix = {}) {
  coReportError(d, std::string(prefix) + coMsg(d, msg) + std::string(affix));
  // Lets the function keep its noreturn promise, since coReportError is an ordinary call to the
  // compiler.
  coStop(d);  // not reached: the error has stopped the compile
}

void report(CoDiag& d, const CoGeoFinding& f) {
  // A finding that tests false means success, so results of the contour and body readers can be
  // passed straight in.
  if (f) fail(d, f.msg, f.affix, f.prefix);
}

// True when the Struct patch of this statement goes to the #X_ table.
bool xtableof(K kw, std::string_view name, ft::OsRule os) {
  // Only the leading characters of the name are compared with the prefix, so any name beginning
  // with it qualifies. DPATCH and ROTPATCH stay in the first table whatever their name.
  return (kw == K::Patch || kw == K::Patch2D || kw == K::Patch3D) &&
         ft::comparestr(name, kXPrefix, static_cast<int>(kXPrefix.size()), os);
}

// The statement's type (value 2) when it evaluates; 0 otherwise.
int patchtype(const CoStmt& s, ft::CalcState& calc) {
  int type = 0;
  return evalint(calc, coStmtValue(s, 2), type) ? type : 0;
}

// Domain(kind, material): the domain's kind and its material.
void domainstmt(const CoStmt& s, CoDiag& d, ft::CalcState& calc, CoNames& names, CoPatches& p) {
  // This runs in the first pass, before any patch registers a material, so the domain's material
  // heads its list. coPrintDomain relies on that when it prints the front entry.
  int kind = 0;
  if (!evalint(calc, coStmtValue(s, 1), kind) || (kind != 2 && kind != 8 && kind != 10)) fail(d, 8);
  std::string mat = coCut(coStmtValue(s, 2), kNameWidth);
  // Kind 2 is a solid block without a property, so a material given with it is an error rather
  // than being ignored.
  if (kind == 2 && !mat.empty()) fail(d, 9);
  if (kind == 10) {
    coExpandTextMacros(calc, d, "Flow.Domain.PROPERTY", mat, kNameWidth);
    coAddFlowMat(names, calc, d, mat);
  } else if (kind == 8) {
    coExpandTextMacros(calc, d, "Struct.Domain.PROPERTY", mat, kNameWidth);
    coAddStructMat(names, calc, d, mat);
    p.isstruct = true;
  }
  p.domain = static_cast<CoDomainKind>(kind);
}

// The box of the statement: values 3..8.
struct StmtBox {
  float X0 = 0, Y0 = 0, Z0 = 0, DX = 0, DY = 0, DZ = 0;
  float at(int k) const { return k == 1 ? X0 : k == 2 ? Y0 : Z0; }    // corner along axis k
  float size(int k) const { return k == 1 ? DX : k == 2 ? DY : DZ; }  // size along axis k
  // One negative size is enough to ask for the proportions of a contour or body to be kept when it
  // is fitted; the fitting itself works with absolute sizes.
  bool keepaspect() const { return DX < 0 || DY < 0 || DZ < 0; }
  CoFitBox fit() const {
    return {{X0, Y0, Z0}, {std::abs(DX), std::abs(DY), std::abs(DZ)}, keepaspect()};
  }
};

// coReadPatchCoords: X0, Y0, Z0, DX, DY, DZ from values 3 to 8 (message 15 when one fails).
StmtBox coReadPatchCoords(const CoStmt& s, CoDiag& d, ft::CalcState& calc) {
  StmtBox b;
  // The order follows the statement: the three corner values first, then the three sizes.
  // coSetPatchBox takes them in pairs per axis instead, so the two lists cannot be swapped for
  // each other.
  float* v[] = {&b.X0, &b.Y0, &b.Z0, &b.DX, &b.DY, &b.DZ};
  for (int i = 0; i < 6; ++i)
    if (!evalreal(calc, coStmtValue(s, 3 + i), *v[i])) fail(d, 15);
  return b;
}

// The in-plane axes (s, t) of a contour along the axis: 1 (Y, Z), 2 (Z, X), 3 (X, Y).
int saxis(int axis) {
  return axis % 3 + 1;
}
int taxis(int axis) {
  return (axis + 1) % 3 + 1;
}

// What a patch statement stores beside the record's own fields.
struct Stored {
  CoPatchShape shape = CoPatchShape::Cube;
  // What it holds depends on the statement: the signed face direction for DPATCH, the signed flat
  // axis for a Surface, the flat axis for a boundary surface PATCH, the extrusion axis for
  // 2DPATCH, the rotation axis for ROTPATCH, and 0 otherwise.
  int axis = 0;
  float volume = 0, area = 0;
  StmtBox box;      // the record's box (a ROTPATCH stores its bounds itself)
  float angle = 0;  // rotation angle of a ROTPATCH
};

// DPATCH: a face of the domain, given by its direction (value 3, truncated toward zero).
Stored facepatch(const CoStmt& s, CoPatchWork& w, std::string_view suffix) {
  float v = 0;
  // Written as a negated comparison so that a value that is not a number fails too. The bound also
  // keeps the cast below in range: 3.9 becomes 3, and -0.5 becomes 0, which the next check
  // refuses.
  if (!evalreal(w.calc, coStmtValue(s, 3), v) || !(std::abs(v) < 4)) fail(w.d, 11, suffix);
  const int dir = static_cast<int>(v);
  // A direction with a single cell offers no face to put a condition on.
  if (dir == 0 || w.grid.cells(std::abs(dir)) <= 1) fail(w.d, 11, suffix);
  Stored st;
  st.shape = CoPatchShape::Plate;
  st.axis = dir;
  ft::Vec3 corner, size;
  coDomainFace(w.grid.dom, dir, w.grid.cylindrical(), corner, size, st.area);
  st.box = {corner[0], corner[1], corner[2], size[0], size[1], size[2]};
  return st;
}

// PATCH: a box; flat for the boundary surfaces and a Surface (with its side, value 9).
Stored boxpatch(const CoStmt& s, CoPatchWork& w, CoPatchType t, const StmtBox& b) {
  const bool cyl = w.grid.cylindrical();
  const float sx = std::abs(b.DX), sy = std::abs(b.DY), sz = std::abs(b.DZ);
  Stored st;
  st.box = b;
  switch (t) {
    case T::BSWall:
    case T::BS:
    case T::Surface: {
      const bool surface = t == T::Surface;
      // Exactly one size must be zero. The axis found here also selects the area formula further
      // down.
      st.axis = coFlatBoxAxis(b.DX, b.DY, b.DZ);
      if (st.axis == 0) fail(w.d, 12, {}, surface ? "Surface " : "BS(BSwall) ");
      if (surface) {
        int side = 0;
        if (!evalint(w.calc, coStmtValue(s, 9), side) || (side != 1 && side != -1))
          fail(w.d, 13, {}, "Surface Patch ");
        // The sign carries the side of the surface: a plate flat in Y with side -1 is stored as
        // axis -2. This is why the area below takes the absolute value.
        st.axis = st.axis * side;
      }
      st.shape = CoPatchShape::Plate;
      st.area = coFlatBoxArea(std::abs(st.axis), b.X0, sx, sy, sz, cyl);
      break;
    }
    case T::Point:
      st.shape = CoPatchShape::Point;
      break;
    case T::BlockWall:
    case T::Block:
      // Blocks keep their surface and leave the volume at 0, while the types in the default branch
      // keep their volume and leave the area at 0.
      st.area = coBoxSurface(b.X0, sx, sy, sz, cyl);
      break;
    default:  // Volume, Struct, Flow, Porous
      st.volume = coBoxVolume(b.X0, sx, sy, sz, cyl);
      break;
  }
  return st;
}

// 2DPATCH: the contour of file value 9 in the plane across the axis (value 10), fitted into
// the box and extruded along the axis.
Stored contourpatch(const CoStmt& s, CoPatchWork& w, CoPatchType t, const StmtBox& b) {
  const CoPatchGrid& g = w.grid;
  int axis = 0;
  // The range test comes first, so saxis and taxis are applied only to an axis from 1 to 3. Both
  // in-plane directions need more than one cell, as the contour could not be resolved otherwise.
  if (!evalint(w.calc, coStmtValue(s, 10), axis) || axis < 1 || axis > 3 ||
      g.cells(saxis(axis)) <= 1 || g.cells(taxis(axis)) <= 1)
    fail(w.d, 14);
  // The shared contour stays in use after this function returns: coPatchStmt stores it in the
  // record and writes it out. Nothing between may read another contour.
  CoContour& c = w.p.contour;
  report(w.d, coRead2GR(c, w.folders, coCut(coStmtValue(s, 9), kTextWidth), w.d.tools.os, w.calc));
  const int sa = saxis(axis), ta = taxis(axis);
  coFitContour(c, b.at(sa), b.at(ta), std::abs(b.size(sa)), std::abs(b.size(ta)), b.keepaspect());
  c.axis = axis;
  c.start = b.at(axis);
  c.length = std::abs(b.size(axis));
  // With one cell along the axis the start and length of the statement are replaced by those of
  // the domain, so areas and volumes refer to its full depth. The box in the record still keeps
  // the statement's values.
  if (g.cells(axis) == 1) {  // the body spans the domain along its axis
    c.start = g.dom.origin(axis);
    c.length = g.dom.size(axis);
  }
  Stored st;
  st.shape = CoPatchShape::Body2D;
  st.axis = axis;
  st.box = b;
  if (t == T::BSWall || t == T::BS) {  // a surface: no extent along its axis
    // Makes start + length come out as -1, up to rounding, which is the second extent
    // coWrite2DPatchGeo writes for such a contour: a start of 0.5 gives a length of -1.5.
    c.length = -1 - c.start;
    (axis == 1 ? st.box.DX : axis == 2 ? st.box.DY : st.box.DZ) = 0;
    st.area = coContourArea(c, g.cylindrical());
  } else {
    coContourAreas(c, c.length, g.onecell(), g.cylindrical(), st.area, st.volume);
    // coContourAreas delivers both figures; a block keeps only its surface, as in boxpatch.
    if (t == T::BlockWall || t == T::Block) st.volume = 0;
  }
  return st;
}

// ROTPATCH: the box turned about its centre by the angle (value 10) about the axis (value 9).
Stored rotpatch(const CoStmt& s, CoPatchWork& w, const StmtBox& b) {
  Stored st;
  st.shape = CoPatchShape::RotCub;
  st.box = b;
  if (!evalreal(w.calc, coStmtValue(s, 10), st.angle) ||
      !evalint(w.calc, coStmtValue(s, 9), st.axis) || st.axis < 1 || st.axis > 3)
    fail(w.d, 159);
  // Turning does not change the volume, and coPatchStmt admits ROTPATCH only on the UnCartesian
  // mesh, so no radius enters. The absolute value covers negative sizes.
  st.volume = std::abs(b.DX * b.DY * b.DZ);
  return st;
}

// The materials and the porous model of a patch (the values after the statement's fixed
// ones), and the table it goes to.
struct Materials {
  std::int16_t matf = 0, mats = 0, model = 0;
  bool xtable = false;
};

Materials materials(const CoStmt& s, CoPatchWork& w, K kw, CoPatchType t, const Stored& st,
                    std::string_view suffix) {
  CoPatches& p = w.p;
  // The first value after the statement's fixed ones: 9 for PATCH, 11 for 2DPATCH and ROTPATCH.
  const int m = coPatchMinValues(kw) + 1;
  const auto number = [](int n) { return static_cast<std::int16_t>(n); };
  Materials r;
  if (t == T::Struct) {
    r.mats = number(coAddStructMat(w.names, w.calc, w.d, coStmtValue(s, m)));
    p.isstruct = true;
    r.xtable = xtableof(kw, coStmtValue(s, 1), w.d.tools.os);
  } else if (t == T::Flow) {
    r.matf = number(coAddFlowMat(w.names, w.calc, w.d, coStmtValue(s, m)));
  } else if (t == T::Porous) {
    // A porous patch names no fluid. It takes the number of the last fluid in the list at this
    // moment, or 0 while the list is empty, so the order of statements matters.
    r.matf = number(static_cast<int>(w.names.fmat.size()));
    const std::string smat = coStmtValue(s, m), mname = coStmtValue(s, m + 1);
    // a contour or surface body has no box to give a porous model it would define
    if ((kw == K::Patch2D || kw == K::Patch3D) && (smat == "*" || mname == "*"))
      fail(w.d, 10, suffix);
    // An asterisk in place of the solid material means that the patch itself defines its porous
    // model. No solid is registered then, and mats stays 0.
    const bool defined = smat == "*";
    if (!defined) {
      r.mats = number(coAddStructMat(w.names, w.calc, w.d, smat));
      p.isstruct = true;
    }
    r.model = number(coAddFSModel(w.names, w.d, mname, defined ? 1 : 0));
    if (defined) {
      const StmtBox& b = st.box;
      const bool rot = kw == K::RotPatch;
      // The model keeps the box it was defined on, as corner and signed half sizes, with axis and
      // angle only for a ROTPATCH. The model number ties the entry to the patch.
      p.porous.push_back({r.model,
                          rot ? st.angle : 0,
                          rot ? st.axis : 0,
                          {b.X0, b.Y0, b.Z0},
                          {b.DX / 2, b.DY / 2, b.DZ / 2}});
    }
  }
  return r;
}

}  // namespace

std::optional<CoPatchKeyword> coPatchKeywordOf(std::string_view func, ft::OsRule os) {
  static const struct {
    std::string_view word;
    int count;
    CoPatchKeyword kw;
  } kWords[] = {{"DPatch", 6, K::DPatch},
                {"Patch", 5, K::Patch},
                {"2DPatch", 4, K::Patch2D},
                {"3DPatch", 6, K::Patch3D},
                {"RotPatch", 8, K::RotPatch}};
  // Only the first count characters are compared, so a longer word with the same beginning matches
  // as well. The five beginnings differ from each other, so the order of the table does not affect
  // the result.
  for (const auto& w : kWords)
    if (ft::comparestr(func, w.word, w.count, os)) return w.kw;
  return std::nullopt;
}

int coReadCodeDigit(const CoStmt& s, ft::CalcState& calc, int n, int def) {
  int v = 0;
  // The digit counts only when it is exactly the last value. With n = 9, a statement of nine
  // values ending in 3 gives 3, while one of eight or ten values gives def, as does a digit
  // outside 1 to 8.
  if (coStmtValueCount(s) != n || !evalint(calc, coStmtValue(s, n), v)) return def;
  return v >= 1 && v <= 8 ? v : def;
}

void coPatchStmt(const CoStmt& s, CoPatchWork& w) {
  CoDiag& d = w.d;
  CoPatches& p = w.p;
  const CoPatchGrid& g = w.grid;
  // The keys are switches between the patches: each one holds for the patch statements after it
  // until it is set again, because coSetPatchFlags copies the current state into every record.
  for (auto [key, field] :
       {std::pair{"IsCreateSF", &p.keys.IsCreateSF}, std::pair{"IsCreateSS", &p.keys.IsCreateSS},
        std::pair{"IsCreateSIO", &p.keys.IsCreateSIO}, std::pair{"IsWallBS", &p.keys.IsWallBS}})
    if (coReadLogical(w.keys, d, s, key, *field)) return;
  const std::optional<K> found = coPatchKeywordOf(s.func, d.tools.os);
  // Other statements pass without an error here. Domain is among them, as the first pass has
  // already handled it.
  if (!found) return;
  const K kw = *found;
  const std::string_view suffix = coPatchSuffix(kw);

  // early checks
  if (kw == K::Patch2D) p.is2d = true;
  if (kw == K::Patch3D) {
    p.is3d = true;
    if (g.cylindrical()) fail(d, 18);
    if (g.onecell()) fail(d, 19);
  }
  if (kw == K::RotPatch && cf::meshKind(g.TypeMesh) != cf::MeshKind::UnCartesian) fail(d, 158);

  // values, type, box
  const int nvalues = coStmtValueCount(s);
  // The count is checked twice: first for what the keyword needs, so that the type can be read,
  // then for what the type adds, such as a material.
  if (nvalues < coPatchMinValues(kw)) fail(d, 16);
  const int type = patchtype(s, w.calc);
  const CoPatchRule rule = coPatchRule(kw, type);
  if (!rule.accepted) fail(d, 10, suffix);
  if (nvalues < rule.minvalues) fail(d, 16);
  const T t = static_cast<T>(type);
  // Value 3 of a DPATCH is a direction, so no box is read; facepatch derives it from the domain.
  const StmtBox b = kw == K::DPatch ? StmtBox{} : coReadPatchCoords(s, d, w.calc);

  // the statement's own steps
  Stored st;
  switch (kw) {
    case K::DPatch:
      st = facepatch(s, w, suffix);
      break;
    case K::Patch:
      st = boxpatch(s, w, t, b);
      break;
    case K::Patch2D:
      st = contourpatch(s, w, t, b);
      break;
    case K::Patch3D:
      // Only the box is known so far. The body is read once the record exists, because its
      // triangles go directly into it.
      st.shape = CoPatchShape::Body3D;
      st.box = b;
      break;
    case K::RotPatch:
      st = rotpatch(s, w, b);
      break;
  }
  const Materials mat = materials(s, w, kw, t, st, suffix);
  // A digitvalue of 0 marks the types whose digit is fixed; for them the statement is not asked.
  const int digit =
      rule.digitvalue > 0 ? coReadCodeDigit(s, w.calc, rule.digitvalue, rule.digit) : rule.digit;

  // the record
  CoPatch* added = nullptr;
  try {
    added = &coAddPatch(p, mat.xtable, coStmtValue(s, 1), t, st.shape);
  } catch (const std::bad_alloc&) {
    fail(d, 6);
  }
  // Stays valid to the end of the function, since no other patch is added before then.
  CoPatch& r = *added;
  r.TypeCode = coPatchTypeCode(rule.group, digit);
  r.Axis = st.axis;
  r.where = d.where;
  coSetPatchFlags(r, p.keys);
  if (kw != K::RotPatch)
    coSetPatchBox(r, st.box.X0, st.box.DX, st.box.Y0, st.box.DY, st.box.Z0, st.box.DZ);
  r.MatF = mat.matf;
  r.MatS = mat.mats;
  r.Model = mat.model;
  // Must come before the switch below: for a 3DPATCH st holds zeros, and coRead3DBody fills in the
  // real volume and area afterwards.
  r.Volume = st.volume;
  r.Area = st.area;
  switch (kw) {
    case K::DPatch:
    case K::Patch:
      // drawn over the record's box: a negative size counts from the first corner up
      coWriteBoxPatchGeo(d, p.geo, r.Name, r.TypeCode, r.XF, r.YF, r.ZF, r.SX, r.SY, r.SZ);
      break;
    case K::Patch2D:
      report(d, coStoreContour(p.contour, r.Segments, r.NoElement));
      coWrite2DPatchGeo(d, p.geo, r.Name, r.TypeCode, p.contour);
      break;
    case K::Patch3D:
      report(d, coRead3DBody(w.folders, coCut(coStmtValue(s, 9), kTextWidth), d.tools.os, b.fit(),
                             r.Triangles, r.Volume, r.Area));
      // The reader has filled the triangles by now, and coWrite3DPatchGeo needs them for its count
      // and corners.
      r.NoElement = static_cast<std::int32_t>(r.Triangles.size());
      coWrite3DPatchGeo(d, p.geo, r);
      break;
    case K::RotPatch:
      r.RotAngle = st.angle;
      r.RotAxis = st.axis;
      r.Origin = {b.X0, b.Y0, b.Z0};
      r.Half = {b.DX / 2, b.DY / 2, b.DZ / 2};
      // The matrix, Origin and Half have to be complete before coRotPatchBounds, which supplies
      // the box fields that coSetPatchBox was skipped for.
      ft::rotmatrix(r.RotAxis, r.RotAngle, r.Rot.data());
      coRotPatchBounds(r);
      coWriteRotPatchGeo(d, p.geo, r, b.DX, b.DY, b.DZ);
      break;
  }
}

void coReadPatches(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoNames& names,
                   const CoPatchGrid& grid, std::span<const std::string> folders,
                   std::string_view prefix, bool IsSaveStlObj, CoPatches& p, CoObjects& o,
                   const std::function<void()>& addpatches) {
  const ft::OsRule os = d.tools.os;
  // Everything from an earlier read is dropped, including the objects and the flag keys kept in p,
  // so numbering starts afresh.
  names.fmat.clear();
  names.smat.clear();
  names.fsmodel.clear();
  o = CoObjects{};
  p = CoPatches{};
  p.geo = {ft::trimr(prefix), IsSaveStlObj, grid.cylindrical()};

  // first pass: the domain (a Domain statement of the K-file itself) and whether a patch goes
  // to the first table, counted as the handler will store them
  int first = 0;
  coForEachStmt(rd, d, calc, "Patches", [&](const CoStmt& s) {
    if (rd.mode == CoReaderMode::KFile && ft::comparestr(s.func, "Domain", os)) {
      domainstmt(s, d, calc, names, p);
      return;
    }
    const std::optional<K> kw = coPatchKeywordOf(s.func, os);
    // The type is tested before the name, since the prefix matters only for Struct patches. A
    // patch whose type cannot be evaluated is counted here and refused with its proper message in
    // the second pass.
    if (kw && !(patchtype(s, calc) == static_cast<int>(T::Struct) &&
                xtableof(*kw, coStmtValue(s, 1), os)))
      ++first;
  });
  // At least one patch must go to the first table; a case made only of #X_ Struct patches stops
  // here.
  if (first == 0) fail(d, 5);
  if (p.domain == CoDomainKind::Unset) fail(d, 8);

  // Opened after the checks above, so a case without patches or domain leaves no new .kgeo file.
  // The head has to precede the records of the second pass.
  if (!coOpenBinUnit(d, kSlotKgeo, p.geo.prefix + ".kgeo", true) ||
      !cf::writeKgeoHead(coUnit(d, kSlotKgeo)))
    fail(d, 7);
  CoPatchWork w{rd.keys, d, calc, names, grid, folders, p};
  coForEachStmt(rd, d, calc, "Patches", [&w](const CoStmt& s) { coPatchStmt(s, w); });
  // Called while the .kgeo unit is still open, because the geometry writers return silently once
  // it is closed and patches added later would miss their outlines.
  addpatches();
  coCloseUnit(d, kSlotKgeo);
}

void coFreePatchTables(CoPatches& p) {
  // clear() alone keeps the capacity, so the shrink request is what lets the memory go.
  p.table.clear();
  p.table.shrink_to_fit();
  p.xtable.clear();
  p.xtable.shrink_to_fit();
}

namespace {

// The six faces of the box from corner (X0, Y0, Z0) to (X1, Y1, Z1), each with its corners
// counter-clockwise seen from outside (for positive sizes): X low, X high, Y low, Y high, Z
// low, Z high.
std::array<std::array<ft::Vec3, 4>, 6> boxfaces(float X0, float Y0, float Z0, float X1, float Y1,
                                                float Z1) {
  return {{{{{X0, Y0, Z0}, {X0, Y0, Z1}, {X0, Y1, Z1}, {X0, Y1, Z0}}},
           {{{X1, Y0, Z0}, {X1, Y1, Z0}, {X1, Y1, Z1}, {X1, Y0, Z1}}},
           {{{X0, Y0, Z0}, {X1, Y0, Z0}, {X1, Y0, Z1}, {X0, Y0, Z1}}},
           {{{X0, Y1, Z0}, {X0, Y1, Z1}, {X1, Y1, Z1}, {X1, Y1, Z0}}},
           {{{X0, Y0, Z0}, {X0, Y1, Z0}, {X1, Y1, Z0}, {X1, Y0, Z0}}},
           {{{X0, Y0, Z1}, {X1, Y0, Z1}, {X1, Y1, Z1}, {X0, Y1, Z1}}}}};
}

// The STL file of one patch's geometry record, open while the record is written when the
// case asks for the files and the patch name makes a plain file name.
class PatchStl {
 public:
  // The name is checked only when STL output is wanted, so its warning does not show up in other
  // runs. If on_ is false no file is opened and the destructor has nothing to close.
  PatchStl(CoDiag& d, const CoGeoOut& geo, std::string_view name, std::string_view title)
      : on_(geo.IsSaveStlObj && coStlNameAllowed(d, name)) {
    if (!on_) return;
    const std::string n = ft::trimr(name);
    ft::atOpenSaveSTL(st_, geo.prefix + "_" + n + ".stl", std::string(title) + n, 0, false);
  }
  ~PatchStl() {
    if (on_) ft::atCloseSaveSTL(st_);
  }
  // Copying is ruled out because two destructors would close the same file.
  PatchStl(const PatchStl&) = delete;
  PatchStl& operator=(const PatchStl&) = delete;
  ft::AtSTLSave& st() { return st_; }
  bool on() const { return on_; }

 private:
  bool on_;
  ft::AtSTLSave st_;
};

void geowritten(CoDiag& d, bool ok) {
  if (!ok) fail(d, 7);
}

// The faces of a box record with the face code of each (1 an X face, 2 Y, 3 Z), into the
// record and the STL file.
void writefaces(CoDiag& d, const CoGeoOut& geo, PatchStl& stl,
                std::span<const std::array<ft::Vec3, 4>> faces, std::span<const int> codes) {
  os::Unit& u = coUnit(d, kSlotKgeo);
  // faces and codes run in parallel and must have equal length. The .kgeo file always gets the
  // corners, the STL writer is told by on() whether to act.
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& q = faces[f];
    for (const ft::Vec3& c : q) geowritten(d, cf::writeKgeoReals(u, c));
    costStlQuad(stl.st(), stl.on(), geo.cylindrical, q[0], q[1], q[2], q[3], codes[f]);
  }
}

}  // namespace

// The name becomes part of a file name behind the prefix, so path separators and double dots are
// refused: "a/b" and "a..b" both fail. It is only a warning; the compile goes on without that STL
// file.
bool coStlNameAllowed(CoDiag& d, std::string_view name) {
  const std::string n = ft::trimr(name);
  if (n.find('/') == std::string::npos && n.find('\\') == std::string::npos &&
      n.find("..") == std::string::npos)
    return true;
  coReportError(d, coMsg(d, 181) + coQuoted(n), CoSeverity::Warning);
  return false;
}

void coWriteBoxPatchGeo(CoDiag& d, const CoGeoOut& geo, std::string_view name, std::int32_t code,
                        float X0, float Y0, float Z0, float DX, float DY, float DZ) {
  if (!coIsOpen(d, kSlotKgeo)) return;
  PatchStl stl(d, geo, name, "Cube patch ");
  os::Unit& u = coUnit(d, kSlotKgeo);
  const auto zero = [](float v) { return std::abs(v) <= kZeroSize; };
  // A box without any extent becomes a record with a single point, and no faces follow.
  if (zero(DX) && zero(DY) && zero(DZ)) {
    const float p[3] = {X0, Y0, Z0};
    geowritten(d, cf::writeKgeoRecordHead(u, name, cf::kKgeoPoint, code, 1, 1) &&
                      cf::writeKgeoReals(u, p));
    return;
  }
  const auto faces = boxfaces(X0, Y0, Z0, X0 + DX, Y0 + DY, Z0 + DZ);
  static constexpr int kCodes[6] = {1, 1, 2, 2, 3, 3};
  // Picks the low face of the flat axis from the order of boxfaces: 0 for X, 2 for Y, 4 for Z, and
  // -1 for a solid box with all six. If two sizes are zero, the first axis in this order decides.
  const int plate = zero(DX) ? 0 : zero(DY) ? 2 : zero(DZ) ? 4 : -1;
  const std::size_t first = plate < 0 ? 0 : static_cast<std::size_t>(plate);
  const std::size_t n = plate < 0 ? 6 : 1;
  // The head announces how many faces follow, so n must be the same count that is passed to
  // writefaces.
  geowritten(
      d, cf::writeKgeoRecordHead(u, name, cf::kKgeoQuads, code, 4, static_cast<std::int32_t>(n)));
  writefaces(d, geo, stl, std::span(faces).subspan(first, n), std::span(kCodes).subspan(first, n));
}

void coWriteRotPatchGeo(CoDiag& d, const CoGeoOut& geo, const CoPatch& r, float DX, float DY,
                        float DZ) {
  if (!coIsOpen(d, kSlotKgeo)) return;
  PatchStl stl(d, geo, r.Name, "RotCube patch ");
  // Built from zero with the signed sizes, relative to the origin of the patch; transformpoint
  // then turns and places each corner.
  auto faces = boxfaces(0, 0, 0, DX, DY, DZ);
  for (auto& q : faces)
    for (ft::Vec3& c : q)
      c = ft::transformpoint(c.data(), r.Origin.data(), r.Half.data(), r.Rot.data());
  static constexpr int kCodes[6] = {1, 1, 2, 2, 3, 3};
  geowritten(
      d, cf::writeKgeoRecordHead(coUnit(d, kSlotKgeo), r.Name, cf::kKgeoQuads, r.TypeCode, 4, 6));
  writefaces(d, geo, stl, faces, kCodes);
}

void coWrite2DPatchGeo(CoDiag& d, const CoGeoOut& geo, std::string_view name, std::int32_t code,
                       const CoContour& c) {
  if (!coIsOpen(d, kSlotKgeo)) return;
  os::Unit& u = coUnit(d, kSlotKgeo);
  const std::int32_t n = static_cast<std::int32_t>(c.seg.size());
  // The two extents along the axis come first, then one (s, t) pair per segment: four segments
  // make 2 + 8 = 10 reals. The head carries only the segment count, so this layout must be kept.
  std::vector<float> data{c.start, c.start + c.length};
  for (std::int32_t i = 0; i < n; ++i) {
    data.push_back(c.s[static_cast<std::size_t>(i)]);
    data.push_back(c.t[static_cast<std::size_t>(i)]);
  }
  geowritten(d, cf::writeKgeoRecordHead(u, name, cf::kKgeoContour, code, n, 0) &&
                    cf::writeKgeoInt(u, c.axis) && cf::writeKgeoReals(u, data));
  PatchStl stl(d, geo, name, "2D patch ");
  if (stl.on()) costStl2DPatch(stl.st(), c, geo.cylindrical);
}

void coWrite3DPatchGeo(CoDiag& d, const CoGeoOut& geo, const CoPatch& r) {
  if (!coIsOpen(d, kSlotKgeo)) return;
  os::Unit& u = coUnit(d, kSlotKgeo);
  // The triangle count goes into the head, so the body must have been read completely before this
  // call.
  geowritten(d, cf::writeKgeoRecordHead(u, r.Name, cf::kKgeoTriangles, r.TypeCode, 3,
                                        static_cast<std::int32_t>(r.Triangles.size())));
  for (const CoTriangle& t : r.Triangles)
    for (const ft::Vec3* p : {&t.p1, &t.p2, &t.p3}) geowritten(d, cf::writeKgeoReals(u, *p));
  PatchStl stl(d, geo, r.Name, "3D patch ");
  if (stl.on()) costStl3DPatch(stl.st(), r.Triangles);
}

// Takes the material and model names from n, so it has to run after the patches are read. The
// output unit is left open when it returns.
void coWriteGridFile(CoDiag& d, const CoMainSet& m, const CoNames& n,
                     const std::array<float, 6>& domain) {
  const std::string name = ft::trimr(m.prefix) + ".kgr";
  const bool isbin = m.isbinformat;
  const bool opened = isbin ? coOpenBinUnit(d, kSlotOutput, name, true)
                            : coOpenTextUnit(d, kSlotOutput, name, true);
  if (!opened || !coIsOpen(d, kSlotOutput)) coReportError(d, coMsg(d, 29));
  cf::KgrHeader h;
  h.title = m.title;
  h.flow = n.fmat;
  h.structs = n.smat;
  for (const CoFSModel& f : n.fsmodel) h.models.push_back(f.name);
  h.domain = domain;
  h.TypeMesh = m.typemesh;
  if (!cf::writeKgrHeader(coUnit(d, kSlotOutput), h, isbin)) coReportError(d, coMsg(d, 29));
}

// ---- the geometry stage ---------------------------------------------------------------------

void coPrintDomain(CoDiag& d, const CoMainSet& m, const CoDomainBox& dom, const CoPatches& p,
                   const CoNames& n) {
  if (!coIsOpen(d, kSlotListing)) return;
  coPrintTitle(d, coMsg(d, 30));
  // messages 31, 32, 33 for the first three kinds
  const bool named = m.cartesian() || m.mesh() == cf::MeshKind::Cylindrical ||
                     m.mesh() == cf::MeshKind::UnCartesian;
  coPrintLine(d, "  " + coMsg(d, named ? 30 + m.typemesh : 164));
  static const ft::FFormat kBox("(a,2(1X,g12.5))");
  const std::pair<const char*, std::pair<float, float>> boxes[] = {
      {"  2. Xbeg,SizeX.........= ", {dom.Xbeg, dom.SizeX}},
      {"  3. Ybeg,SizeY.........= ", {dom.Ybeg, dom.SizeY}},
      {"  4. Zbeg,SizeZ.........= ", {dom.Zbeg, dom.SizeZ}}};
  for (const auto& [label, v] : boxes) {
    const ft::FArg args[] = {std::string_view(label), v.first, v.second};
    coPrintLine(d, ft::fwrite(kBox, args));
  }
  const std::string_view mat = "  5. Material ..........= ";
  // An empty list gives an empty text, since front() must not be called on it.
  const auto first = [](const std::vector<std::string>& t) {
    return t.empty() ? std::string() : coCut(t.front(), kPatchNameLen);
  };
  if (p.domain == CoDomainKind::Block)
    coPrintLine(d, coJoin({mat, "Block"}));
  else if (p.domain == CoDomainKind::Flow)
    coPrintLine(d, coJoin({mat, "Flow: ", first(n.fmat)}));
  else
    coPrintLine(d, coJoin({mat, "STruct: ", first(n.smat)}));

  static const ft::FFormat kKinds("(1x,i3,1x,a,1x,a,1X,a,1x,i5)");
  static const ft::FFormat kBoxes("(1x,i3,1x,a,1x,6(1x,1Pg12.5))");
  // Prints two tables over the same patches, kinds and then boxes. Both number from 1 in table
  // order, which lets a reader match their rows; an empty patch table prints nothing, not even its
  // title.
  const auto lists = [&](std::string_view title, const std::vector<CoPatch>& table) {
    if (table.empty()) return;
    coPrintTitle(d, title);
    coPrintLine(d, "");
    coPrintLine(d, "#   Name             Type   TypeObject    NoElement");
    std::int64_t k = 0;
    for (const CoPatch& r : table) {
      const std::string name = coPad(r.Name, kPatchNameLen);
      const std::string type = coPatchTypeText(static_cast<int>(r.Type));
      const std::string shape = coPatchShapeText(static_cast<int>(r.Shape));
      const ft::FArg args[] = {++k, std::string_view(name), std::string_view(type),
                               std::string_view(shape), std::int64_t{r.NoElement}};
      coPrintLine(d, ft::fwrite(kKinds, args));
    }
    coPrintLine(d, "");
    coPrintLine(d, "#   Name           XF        XL       YF       YL     ZF       ZL");
    k = 0;
    for (const CoPatch& r : table) {
      const std::string name = coPad(r.Name, kPatchNameLen);
      const ft::FArg args[] = {++k, std::string_view(name), r.XF, r.XL, r.YF, r.YL, r.ZF, r.ZL};
      coPrintLine(d, ft::fwrite(kBoxes, args));
    }
  };
  lists(coMsg(d, 34), p.table);
  lists("SProperty " + coMsg(d, 34), p.xtable);
}

void coBuildGeometry(CoContext& c) {
  CoDiag& d = c.diag;
  // One work object serves both cyclic steps, the first after the grid is read and the second from
  // the callback at the end of the patch reading.
  CousCyclicStageWork cyclic{d, c.us, c.mainset, c.domain, c.grid, c.patches, c.objects};
  coReadTimeGrid(c.rd, d, c.calc, c.mainset);
  // The grid comes before the patches, whose checks read its sizes and extents.
  if (c.mainset.unstructured()) {
    CousState& us = c.us;
    cousReadGridSections(c.rd, d, c.calc, c.mainset, us.keys, us.base, c.domain);
    const CousBaseGrid& b = us.base;
    c.grid.NX = b.NXb;
    c.grid.NY = b.NYb;
    c.grid.NZ = b.NZb;
    c.grid.NFX = b.NFX;
    c.grid.NFY = b.NFY;
    c.grid.NFZ = b.NFZ;
    c.grid.MaxLevel = us.keys.MaxLevel;
    c.grid.IsCUTCELL = us.keys.IsCUTCELL;
    c.grid.IsCycleBC_Incl = us.keys.IsCycleBC_XY;
    cousCyclicStage(cyclic, 1);
  } else {
    costAllocGridArrays(c.rd, d, c.calc, c.mainset, c.stgrid);
    const CostGrid& g = c.stgrid;
    c.grid.NX = g.NX;
    c.grid.NY = g.NY;
    c.grid.NZ = g.NZ;
    c.domain = {g.Xbeg, g.SizeX, g.Ybeg, g.SizeY, g.Zbeg, g.SizeZ};
  }
  // Built only after both branches, since it takes the cell counts and domain extents that they
  // fill in.
  const CoPatchGrid grid{c.grid.NX, c.grid.NY, c.grid.NZ, c.domain, c.mainset.typemesh};
  const ft::Tools& t = d.tools;
  const std::vector<std::string> folders =
      coGeoSearchPath(c.set.casefolder, c.set.kfiledir, t.pathkvor, t.os);
  const std::string stage = coMsg(d, 4);
  coReportStage(d, stage, CoStageLine::Start);
  coReadPatches(c.rd, d, c.calc, c.names, grid, folders, ft::trimr(c.mainset.prefix),
                c.mainset.issavestlobj, c.patches, c.objects, [&c, &cyclic] {
                  // The second step waits for the statements' own patches, so whatever it adds
                  // follows them in the tables.
                  if (c.mainset.unstructured()) cousCyclicStage(cyclic, 2);
                });
  coReportStage(d, stage, CoStageLine::End);
  coPrintDomain(d, c.mainset, c.domain, c.patches, c.names);
  if (c.mainset.unstructured()) {
    cousBuildUnstructuredGrid(c);
    const CousGrid& g = c.us.grid;
    c.grid.NoCELLS = g.NoCells;
    c.grid.NoFaceALL = g.NoFaces;
    // NoFSFaces enters this sum and is also kept alone in NoFaceFS, so adding the two totals would
    // count those faces twice.
    c.grid.NoFaceXYZ = g.NoIFaces + g.NoFSFaces;
    c.grid.NoFaceBS = g.NoBFaces;
    c.grid.NoFaceFS = g.NoFSFaces;
    c.grid.NoNodes = g.NoNodes;
    c.counts.nopatch = static_cast<std::int32_t>(c.objects.list.size());
  } else {
    CostMarking w{d, c.mainset, c.patches, c.names, c.stgrid, c.objects};
    costBuildCells(w);
    // Here only active objects count, whereas the unstructured branch counts the whole list.
    c.counts.nopatch = coObjBoundaryIndex(c.objects, static_cast<int>(c.objects.list.size()));
  }
}

void coFreeGeometry(CoPatches& p, const CoMainSet& m, CousState& us, CoParall& par,
                    CostGrid& stgrid, CoObjects& o) {
  coFreePatchTables(p);
  // The same test as in coBuildGeometry decides which grid storage is in use and so has to be
  // released; the mesh type must not change between the two calls.
  if (m.unstructured()) {
    cousReleaseGrid(us);
    if (par.nosubdomus > 1) coFreeSubDomains(par);
  } else {
    costFreeGridArrays(stgrid, o);
  }
}

}  // namespace co
