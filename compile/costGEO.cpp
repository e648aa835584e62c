#include "compile/costGEO.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "compile/coCalc.h"
#include "compile/coKeys.h"
#include "compile/codata.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr int kMsgZoneLength = 134;

// The statement's name with its argument, for the findings about one zone; a name-less zone
// statement by its qualifier.
std::string zonelabel(const CoStmt& s) {
  if (s.name.empty()) return s.func;
  if (s.argindex == -1) return s.name + "(\"" + s.argtext + "\")";
  if (s.argtext == "?") return s.name;
  return s.name + "(" + std::to_string(s.argindex) + ")";
}

// A zone statement: one named Zone... (its index not used), or a name-less one whose
// qualifier is ZONE, as casewright writes it: zone(10, 4, 1, SYM).
bool iszone(const CoStmt& s, ft::OsRule os) {
  if (s.name.empty()) return ft::comparestr(s.func, "ZONE", os);
  return ft::comparestr(s.name, "Zone", 4, os);
}

// One zone statement: four formulas, checked so that every zone describes cells the axis
// builder can place. The values of a name-less statement are those inside its qualifier's
// parentheses; a named one is split as written (a bracketed last value is no qualifier).
CoGridZone readzone(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  const CoStmt w = s.name.empty() ? s : coStmtValuesAsWritten(calc, d, s);
  if (coStmtValueCount(w) != 4) coReportError(d, coMsg(d, 38));
  float v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const int code = coCalcEval(calc, coStmtValue(w, i + 1), v[i]);
    if (code != 0) coReportError(d, "Zone :" + coCalcMessage(calc, d.msgs, code));
  }
  const std::string label = coQuoted(zonelabel(s));
  // 256 zones of 1E10 keep an axis short enough for the cells' volumes and areas in 32 bits
  if (!(std::abs(v[0]) <= 1e10f)) coReportError(d, coMsg(d, kMsgZoneLength) + label);
  // the range tests come before the rounding, so no value outside 32 bits is converted
  if (!(v[1] >= 0.5f)) coReportError(d, coMsg(d, 179) + label);
  if (!(v[1] < 2147483520.0f)) coReportError(d, coMsg(d, 68) + " Grid arrays");
  if (!(v[3] > -0.5f && v[3] < 3.5f)) coReportError(d, coMsg(d, 177) + label);
  CoGridZone z;
  z.length = v[0];
  z.cells = ft::nint(v[1]);
  z.param = v[2];
  z.kind = ft::nint(v[3]);
  if (z.kind == kZoneTanh && z.param == 0) coReportError(d, coMsg(d, 178) + label);
  z.where = d.where;
  return z;
}

// Interior nodes c+1..m-1 of a zone from f to f + L with n cells, by its kind.
void geometric(cf::Array1<float>& xf, std::int32_t c, std::int32_t m, std::int32_t n, float r,
               float L) {
  float sum = 0, p = 1;
  for (std::int32_t k = 0; k < n; ++k) {
    sum += p;
    p *= r;
  }
  float h = L / sum;
  for (std::int32_t j = c + 1; j <= m - 1; ++j) {
    xf(j) = xf(j - 1) + h;
    h *= r;
  }
}

void symmetric(cf::Array1<float>& xf, std::int32_t c, std::int32_t m, std::int32_t n, float r,
               float f, float L) {
  const std::int32_t h0 = n / 2;
  if (h0 == 0) return;  // one cell: no interior node
  float sum = 0, p = 1, last = 1;
  for (std::int32_t k = 0; k < h0; ++k) {
    sum += p;
    last = p;
    p *= r;
  }
  const bool odd = n % 2 == 1;
  if (odd) sum += 0.5f * last;
  const float t = (L / 2) / sum;
  float h = t;
  for (std::int32_t j = c + 1; j <= c + h0; ++j) {
    xf(j) = xf(j - 1) + h;
    h *= r;
  }
  h = t;
  for (std::int32_t j = m - 1; j >= (odd ? c + h0 + 1 : c + h0); --j) {
    xf(j) = xf(j + 1) - h;
    h *= r;
  }
  if (!odd) xf(c + h0) = (f + (f + L)) / 2;
}

// The arrays, count, inner range and extent of axis d (0 X, 1 Y, 2 Z).
struct AxisRef {
  std::int32_t& N;
  cf::Array1<float>& x;
  cf::Array1<float>& face;
  cf::Array1<float>& size;
  std::vector<CoGridZone>& zones;
  std::int32_t& iF;
  std::int32_t& iL;
  float& beg;
  float& extent;
};

AxisRef axisref(CostGrid& g, int d) {
  if (d == 0) return {g.NX, g.x, g.xface, g.dx, g.zoneX, g.ixF, g.ixL, g.Xbeg, g.SizeX};
  if (d == 1) return {g.NY, g.y, g.yface, g.dy, g.zoneY, g.iyF, g.iyL, g.Ybeg, g.SizeY};
  return {g.NZ, g.z, g.zface, g.dz, g.zoneZ, g.izF, g.izL, g.Zbeg, g.SizeZ};
}

std::int32_t cellindex(float c, bool first, std::int32_t N, const cf::Array1<float>& face,
                       std::int32_t iF, std::int32_t iL) {
  if (N == 1) return 1;
  return coFaceCellIndex(c, first, face, N, iF, iL);
}

}  // namespace

CoAxisZones coReadGridZones(CoReader& rd, CoDiag& d, ft::CalcState& calc, std::string_view axis,
                            bool cylindrical) {
  CoAxisZones z;
  const std::string section = std::string(axis) + " Grid";
  if (!coSectionInKFile(rd.dir, section, d.tools.os)) return z;
  float Rin = 0;
  coForEachStmt(rd, d, calc, section, [&](const CoStmt& s) {
    if (iszone(s, d.tools.os)) {
      if (static_cast<int>(z.zones.size()) >= kMaxGridZones) coReportError(d, coMsg(d, 37));
      z.zones.push_back(readzone(calc, d, s));
      z.total += z.zones.back().cells;
      return;
    }
    coReadReal(rd.keys, calc, d, s, "Rin", Rin);
  });
  if (cylindrical && axis == "XR") z.start = std::fabs(Rin);
  return z;
}

std::int32_t coAxisCells(std::int64_t total) {
  return total <= 1 ? 1 : static_cast<std::int32_t>(total + 2);
}

float coGradedZoneFace(const CoGridZone& z, float s, std::int32_t j) {
  const float L = z.length, r = z.param;
  const float fn = static_cast<float>(z.cells), fj = static_cast<float>(j);
  if (z.kind == kZoneCosine) {
    const float a = fj * 1.570795f / fn;
    return r > 0 ? s + (1 - std::cos(a)) * L : s + std::sin(a) * L;
  }
  if (r >= 0) return s + (1 - std::tanh((fn - fj) * r / fn) / std::tanh(r)) * L;
  return s + L * std::tanh(fj * std::fabs(r) / fn) / std::tanh(std::fabs(r));
}

const CoGridZone* coZoneOfCell(std::span<const CoGridZone> zones, std::int32_t i) {
  for (const CoGridZone& z : zones)
    if (z.first <= i && i <= z.last) return &z;
  return nullptr;
}

void coReportZoneError(CoDiag& d, const CoGridZone* z, std::string_view text) {
  if (z != nullptr) d.where = z->where;
  coReportError(d, text);
}

std::int32_t coBuildAxisGrid(float s, std::span<CoGridZone> zones, cf::Array1<float>& x,
                             cf::Array1<float>& xface, cf::Array1<float>& dx) {
  std::int64_t total = 0;
  for (const CoGridZone& z : zones) total += z.cells;
  const std::int32_t N = coAxisCells(total);
  x = cf::Array1<float>(N);
  xface = cf::Array1<float>(N);
  dx = cf::Array1<float>(N);
  xface(1) = s;
  if (N == 1) {
    // no zone: one cell of size 1; one zone of one cell: that cell
    const float L = total == 0 ? 1.0f : zones.front().length;
    x(1) = s + L / 2;
    dx(1) = L;
    for (CoGridZone& z : zones) z.first = z.last = 1;
    return 0;
  }
  float f = s;
  std::int32_t c = 2;
  for (CoGridZone& z : zones) {
    const std::int32_t n = z.cells;
    const std::int32_t m = c + n;
    const float L = z.length;
    xface(c) = f;
    xface(m) = f + L;
    z.first = c;
    z.last = m - 1;
    switch (z.kind) {
      case kZoneGeometric:
        geometric(xface, c, m, n, z.param, L);
        break;
      case kZoneSymmetric:
        symmetric(xface, c, m, n, z.param, f, L);
        break;
      case kZoneCosine:
      case kZoneTanh:
        for (std::int32_t q = 0; q <= n; ++q) xface(c + q) = coGradedZoneFace(z, f, q);
        break;
      default:
        break;
    }
    f = f + L;
    c = m;
  }
  x(1) = xface(2);
  x(N) = xface(N);
  dx(1) = dx(N) = 0;
  for (std::int32_t i = 2; i <= N - 1; ++i) {
    x(i) = (xface(i) + xface(i + 1)) / 2;
    dx(i) = xface(i + 1) - xface(i);
  }
  for (std::int32_t i = 2; i <= N - 1; ++i)
    if (!(dx(i) > 0)) return i;
  return 0;
}

std::int32_t costSetAxis(CostGrid& g, int d, CoAxisZones z) {
  const AxisRef a = axisref(g, d);
  const std::int32_t bad = coBuildAxisGrid(z.start, z.zones, a.x, a.face, a.size);
  a.N = a.x.size();
  a.zones = std::move(z.zones);
  if (a.N == 1) {
    a.iF = a.iL = 1;
    a.beg = a.face(1);
    a.extent = a.size(1);
  } else {
    a.iF = 2;
    a.iL = a.N - 1;
    a.beg = a.face(2);
    a.extent = a.face(a.N) - a.face(2);
  }
  return bad;
}

double costGridMemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  double limit = pages > 0 && page > 0 ? static_cast<double>(pages) * page / 2
                                       : std::numeric_limits<double>::infinity();
  rlimit r{};
  if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
    limit = std::min(limit, static_cast<double>(r.rlim_cur) / 2);
  return limit;
}

double costGridBytes(std::span<const std::int64_t, 3> n) {
  // x, xface and dx per axis cell; MatF, MatS and ModelFS per grid cell
  return (static_cast<double>(n[0]) + n[1] + n[2]) * 3 * sizeof(float) +
         static_cast<double>(n[0]) * n[1] * n[2] * 3;
}

bool costAllocCellArrays(CostGrid& g) {
  // a block beyond any memory is refused before its size is formed
  const double cells = static_cast<double>(g.NX) * g.NY * g.NZ;
  if (cells > static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4)) return false;
  try {
    const std::array<std::int32_t, 3> lo{1, 1, 1}, hi{g.NX, g.NY, g.NZ};
    g.MatF = cf::Array3<std::int8_t>(lo, hi);
    g.MatS = cf::Array3<std::int8_t>(lo, hi);
    g.ModelFS = cf::Array3<std::int8_t>(lo, hi);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

void costAllocGridArrays(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                         CostGrid& g) {
  g = CostGrid{};
  g.TypeMesh = m.typemesh;
  const char* const sections[3] = {"XR", "YFI", "ZZ"};
  // cell counts of the axes: those not read yet count one cell
  std::int64_t n[3] = {1, 1, 1};
  for (int k = 0; k < 3; ++k) {
    CoAxisZones z = coReadGridZones(rd, d, calc, sections[k], m.cylindrical());
    // A grid the memory cannot hold is refused before it is allocated (the system grants
    // more than it has and would end the program while the arrays are filled); the finding
    // names the axis's last zone.
    bool toolarge = z.total + 2 > std::numeric_limits<std::int32_t>::max();
    if (!toolarge) {
      n[k] = coAxisCells(z.total);
      toolarge = costGridBytes(n) > costGridMemoryLimit();
    }
    if (toolarge)
      coReportZoneError(d, z.zones.empty() ? nullptr : &z.zones.back(),
                        coMsg(d, 68) + " Grid arrays");
    std::int32_t bad = 0;
    try {
      bad = costSetAxis(g, k, std::move(z));
    } catch (const std::bad_alloc&) {
      coReportError(d, coMsg(d, 68) + " Grid arrays");
    }
    if (bad != 0) coReportZoneError(d, coZoneOfCell(axisref(g, k).zones, bad), coMsg(d, 96));
  }
  if (!costAllocCellArrays(g)) coReportError(d, coMsg(d, 68) + " Grid arrays");
}

void costFreeGridArrays(CostGrid& g, CoObjects& o) {
  g = CostGrid{};
  for (CoObject& ob : o.list) std::vector<std::int16_t>().swap(ob.Flags);
}

std::int32_t coCellIndexX(const CostGrid& g, float c, bool first) {
  return cellindex(c, first, g.NX, g.xface, g.ixF, g.ixL);
}
std::int32_t coCellIndexY(const CostGrid& g, float c, bool first) {
  return cellindex(c, first, g.NY, g.yface, g.iyF, g.iyL);
}
std::int32_t coCellIndexZ(const CostGrid& g, float c, bool first) {
  return cellindex(c, first, g.NZ, g.zface, g.izF, g.izL);
}

std::int32_t coCellIndex(const CostGrid& g, char axis, float c, bool first) {
  if (axis == 'X') return coCellIndexX(g, c, first);
  if (axis == 'Y') return coCellIndexY(g, c, first);
  return coCellIndexZ(g, c, first);
}

void coGridIndexRange(const CostGrid& g, char axis, float lo, float hi, std::int32_t& first,
                      std::int32_t& last) {
  first = coCellIndex(g, axis, lo, true);
  last = coCellIndex(g, axis, hi, false);
}

void coPatchIndexRange(const CostGrid& g, char axis, const CoPatch& p, std::int32_t& first,
                       std::int32_t& last) {
  if (axis == 'X')
    coGridIndexRange(g, axis, p.XF, p.XL, first, last);
  else if (axis == 'Y')
    coGridIndexRange(g, axis, p.YF, p.YL, first, last);
  else
    coGridIndexRange(g, axis, p.ZF, p.ZL, first, last);
}

bool coIsFlowCell(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return g.MatF(ix, iy, iz) > 0;
}
bool coIsStructCell(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return g.MatF(ix, iy, iz) == 0 && g.MatS(ix, iy, iz) > 0;
}
bool coHasStructMat(const CostGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return g.MatS(ix, iy, iz) > 0;
}

}  // namespace co
