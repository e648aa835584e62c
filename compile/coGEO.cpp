#include "compile/coGEO.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "compile/coIO.h"
#include "ftools/atString.h"

namespace co {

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

void coSetPatchFlags(CoPatch& r, const CoPatchKeys& keys) {
  r.IsCreateSF = keys.IsCreateSF;
  r.IsCreateSS = keys.IsCreateSS;
  r.IsCreateSIO = keys.IsCreateSIO;
  r.IsWallBS = keys.IsWallBS && (r.Type == CoPatchType::Struct || r.Type == CoPatchType::Flow);
}

void coPatchBox(const CoPatches& p, int n, float& X0, float& SX, float& Y0, float& SY, float& Z0,
                float& SZ) {
  const CoPatch& r = p.table.at(static_cast<std::size_t>(n - 1));
  X0 = r.XF;
  SX = r.SX;
  Y0 = r.YF;
  SY = r.SY;
  Z0 = r.ZF;
  SZ = r.SZ;
}

int coFindPatch(const CoPatches& p, std::string_view name, ft::OsRule os) {
  for (std::size_t i = 0; i < p.table.size(); ++i)
    if (ft::comparestr(p.table[i].Name, name, os)) return static_cast<int>(i + 1);
  return 0;
}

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
  const bool body = kw != K::DPatch;
  const bool plate = kw == K::Patch || kw == K::Patch2D;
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
      return {body, b + 2, 5, 1, b + 3};
    case T::BSWall:
      return kw == K::DPatch ? CoPatchRule{true, b, 1, 10} : CoPatchRule{plate, b, 1, 8};
    case T::BS:
      return kw == K::DPatch ? CoPatchRule{true, b, 1, 9} : CoPatchRule{plate, b, 1, 7};
    case T::Volume:
      if (kw == K::RotPatch) return {true, b, 3, 4};
      return {kw == K::Patch, b, 1, 4};
    case T::Surface:
      return {kw == K::Patch, b + 1, 1, 5};
    case T::Point:
      return {kw == K::Patch, b, 1, 6};
  }
  return {};
}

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

float coBoxVolume(float X0, float DX, float DY, float DZ, bool cylindrical) {
  return cylindrical ? DX * DY * DZ * (X0 + DX / 2) : DX * DY * DZ;
}

float coBoxSurface(float X0, float DX, float DY, float DZ, bool cylindrical) {
  if (!cylindrical) return 2 * (DX * DY + DY * DZ + DX * DZ);
  return (X0 + DX) * DY * DZ + X0 * DY * DZ + 2 * (DX * DZ + DY * DX * (X0 + DX / 2));
}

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
  if (d > 0) corner[k] = corner[k] + size[k];
  size[k] = 0;
  area = coFlatBoxArea(k + 1, corner[0], size[0], size[1], size[2], cylindrical);
}

void coRotPatchBounds(CoPatch& r) {
  ft::Vec3 centre;
  for (int k = 0; k < 3; ++k) centre[k] = r.Origin[k] + r.Half[k];
  const ft::Vec3 none{};
  // corner i of the unrotated box: bit k of i set takes the far side along axis k
  const auto corner = [&](int i) {
    ft::Vec3 p;
    for (int k = 0; k < 3; ++k)
      p[k] = r.Origin[k] + static_cast<float>((i >> k) & 1) * 2 * r.Half[k];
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

CoGeoFinding coAddObject(CoObjects& o, ft::OsRule os, std::string_view name, int kind, int ixF,
                         int ixL, int iyF, int iyL, int izF, int izL, bool wall, int& n) {
  n = 0;
  if (static_cast<int>(o.list.size()) >= kMaxObjects) return 35;
  CoObject ob;
  ob.Name = coCut(name, kPatchNameLen);
  if (coFindObject(o, ob.Name, os) > 0) return {36, {}, "PATCH \"" + ft::trimr(ob.Name) + "\" "};
  ob.Kind = kind;
  ob.ixF = ixF;
  ob.ixL = ixL;
  ob.iyF = iyF;
  ob.iyL = iyL;
  ob.izF = izF;
  ob.izL = izL;
  ob.IsWall = wall;
  const auto extent = [](int f, int l) { return l >= f ? static_cast<std::size_t>(l - f + 1) : 0; };
  const std::string key = namekey(ob.Name, os);
  try {
    ob.Flags.assign(extent(ixF, ixL) * extent(iyF, iyL) * extent(izF, izL), 0);
    o.list.push_back(std::move(ob));
  } catch (const std::bad_alloc&) {
    return 37;
  }
  n = static_cast<int>(o.list.size());
  if (!key.empty()) o.byname.emplace(key, n);
  return {};
}

int coFindObject(const CoObjects& o, std::string_view name, ft::OsRule os) {
  const std::string key = namekey(name, os);
  if (key.empty()) return 0;
  const auto it = o.byname.find(key);
  return it == o.byname.end() ? 0 : it->second;
}

int coObjBoundaryIndex(const CoObjects& o, int n) {
  const int last = std::min(n, static_cast<int>(o.list.size()));
  int k = 0;
  for (int i = 0; i < last; ++i)
    if (o.list[static_cast<std::size_t>(i)].IsActive != 0) ++k;
  return k;
}

}  // namespace co
