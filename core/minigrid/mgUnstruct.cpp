#include "core/minigrid/mgUnstruct.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskRead.h"
#include "core/grid/uskSubDom.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

using A3 = std::array<i32, 3>;

// A cell of the whole box: its first finest column per axis, the columns it spans, its level
// and whether it is structure.
struct BoxCell {
  A3 lo{};
  A3 span{1, 1, 1};
  std::int8_t level = 0;
  bool solid = false;
};

// An inner face of the whole box: cells (global numbers), axis, the finest columns it covers
// on the two other axes (axis d + 1, d + 2), its plane as a vertex index along d.
struct BoxFace {
  i32 neg = 0, pos = 0;
  int d = 0;
  A3 clo{}, chi{};  // column ranges, entry d unused
  i32 plane = 0;
  bool periodic = false;
};

// A boundary face: its cell and side.
struct BoxBnd {
  i32 cell = 0;
  int d = 0;
  bool high = false;
};

struct Box {
  A3 NF{};
  UskVec3 h{};
  std::vector<BoxCell> cells;  // global cell c at [c - 1]
  std::vector<BoxFace> faces;
  std::vector<BoxBnd> bnds;
  std::vector<i32> nodeOf;     // vertex -> node number (0 unused)
  std::vector<A3> nodeVertex;  // node n at [n - 1]

  i32& owner(std::vector<i32>& map, const A3& p) const {
    return map[static_cast<std::size_t>((p[2] - 1) * NF[1] * NF[0] + (p[1] - 1) * NF[0] + p[0] -
                                        1)];
  }
  std::size_t vertex(const A3& v) const {
    return static_cast<std::size_t>((v[2] * (NF[1] + 1) + v[1]) * (NF[0] + 1) + v[0]);
  }
};

float coord(const MgUnstructSpec& sp, const Box& b, int d, i32 v) {
  return sp.origin[static_cast<std::size_t>(d)] +
         static_cast<float>(v) * b.h[static_cast<std::size_t>(d)];
}

// The position of vertex v: the background grid's, the middle X plane of a tilted box moved
// along X by tilt·(y − the box's middle Y).
i32 tiltPlane(const Box& b) {
  return b.NF[0] / 2;
}
UskVec3 vertexAt(const MgUnstructSpec& sp, const Box& b, const A3& v) {
  UskVec3 x{coord(sp, b, 0, v[0]), coord(sp, b, 1, v[1]), coord(sp, b, 2, v[2])};
  if (sp.tilt != 0 && v[0] == tiltPlane(b))
    x[0] += sp.tilt * (x[1] - (sp.origin[1] + 0.5f * sp.extent[1]));
  return x;
}

// The eight corners of a cell in VTK hexahedron order.
constexpr std::array<A3, 8> kHexCorners{
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

std::array<A3, 8> cellVertices(const BoxCell& c) {
  std::array<A3, 8> v{};
  for (std::size_t k = 0; k < 8; ++k)
    for (std::size_t d = 0; d < 3; ++d) v[k][d] = c.lo[d] - 1 + kHexCorners[k][d] * c.span[d];
  return v;
}

// The four corners of a face rectangle at vertex plane `plane` of axis d, turning right-handed
// about +axis.
std::array<A3, 4> faceVertices(int d, i32 plane, const A3& clo, const A3& chi) {
  const std::size_t a = static_cast<std::size_t>((d + 1) % 3),
                    b = static_cast<std::size_t>((d + 2) % 3);
  std::array<A3, 4> v{};
  const i32 ta[4] = {clo[a] - 1, chi[a], chi[a], clo[a] - 1};
  const i32 tb[4] = {clo[b] - 1, clo[b] - 1, chi[b], chi[b]};
  for (std::size_t k = 0; k < 4; ++k) {
    v[k][static_cast<std::size_t>(d)] = plane;
    v[k][a] = ta[k];
    v[k][b] = tb[k];
  }
  return v;
}

Box buildBox(const MgUnstructSpec& sp) {
  Box b;
  const i32 f = sp.refine ? 2 : 1;
  // A flat box is refined along X and Y only.
  const i32 fz = sp.flat ? 1 : f;
  for (std::size_t d = 0; d < 3; ++d) {
    // A flat box refines the whole of an axis of one coarse cell.
    const bool refined = sp.refine && !(d == 2 && sp.flat) && !(sp.flat && sp.coarse[d] == 1);
    if (sp.coarse[d] < 1 || (refined && sp.coarse[d] % 2 != 0) ||
        (d == 0 && sp.periodicX && sp.coarse[d] < 2))
      throw ft::StopError(777,
                          "minigrid: coarse cells per axis must be 1 or more, even when "
                          "refined, 2 or more along a periodic X");
    if (d == 0 && sp.tilt != 0 && sp.coarse[d] * f < 2)
      throw ft::StopError(777, "minigrid: a tilted box needs 2 or more columns along X");
    b.NF[d] = sp.coarse[d] * (d == 2 ? fz : f);
    b.h[d] = sp.extent[d] / static_cast<float>(b.NF[d]);
  }
  // The tilted plane must stay between its neighbouring vertex planes.
  if (std::abs(sp.tilt) * 0.5f * sp.extent[1] >= b.h[0])
    throw ft::StopError(777, "minigrid: the tilt moves the middle X plane past its neighbours");
  const A3& C = sp.coarse;
  for (i32 kz = 0; kz < C[2]; ++kz)
    for (i32 ky = 0; ky < C[1]; ++ky)
      for (i32 kx = 0; kx < C[0]; ++kx) {
        const bool solid = (sp.solid && kz == C[2] - 1) || kx >= C[0] - sp.solidX;
        const auto low = [&](i32 k, i32 n) { return k < n / 2 || (sp.flat && n == 1); };
        if (sp.refine && low(kx, C[0]) && low(ky, C[1]) && (sp.flat || kz < C[2] / 2)) {
          for (i32 z = 0; z < fz; ++z)
            for (i32 y = 0; y < 2; ++y)
              for (i32 x = 0; x < 2; ++x)
                b.cells.push_back(
                    {{2 * kx + x + 1, 2 * ky + y + 1, fz * kz + z + 1}, {1, 1, 1}, 1, solid});
        } else {
          b.cells.push_back({{f * kx + 1, f * ky + 1, fz * kz + 1}, {f, f, fz}, 0, solid});
        }
      }
  std::vector<i32> own(static_cast<std::size_t>(b.NF[0]) * b.NF[1] * b.NF[2], 0);
  for (std::size_t k = 0; k < b.cells.size(); ++k) {
    const BoxCell& c = b.cells[k];
    for (i32 z = 0; z < c.span[2]; ++z)
      for (i32 y = 0; y < c.span[1]; ++y)
        for (i32 x = 0; x < c.span[0]; ++x)
          b.owner(own, {c.lo[0] + x, c.lo[1] + y, c.lo[2] + z}) = static_cast<i32>(k + 1);
  }

  for (std::size_t k = 0; k < b.cells.size(); ++k) {
    const BoxCell& c = b.cells[k];
    const i32 gc = static_cast<i32>(k + 1);
    for (int d = 0; d < 3; ++d) {
      const std::size_t du = static_cast<std::size_t>(d);
      const bool wraps = d == 0 && sp.periodicX;
      const i32 hiF = c.lo[du] + c.span[du] - 1;
      if (c.lo[du] == 1 && !wraps) b.bnds.push_back({gc, d, false});
      if (hiF == b.NF[du] && !wraps) b.bnds.push_back({gc, d, true});
      if (hiF == b.NF[du] && !wraps) continue;
      const i32 n = hiF == b.NF[du] ? 1 : hiF + 1;
      const std::size_t a = (du + 1) % 3, bb = (du + 2) % 3;
      std::vector<i32> met;
      for (i32 j = c.lo[a]; j < c.lo[a] + c.span[a]; ++j)
        for (i32 i = c.lo[bb]; i < c.lo[bb] + c.span[bb]; ++i) {
          A3 p{};
          p[du] = n;
          p[a] = j;
          p[bb] = i;
          const i32 nb = b.owner(own, p);
          if (std::find(met.begin(), met.end(), nb) == met.end()) met.push_back(nb);
        }
      for (i32 nb : met) {
        const BoxCell& o = b.cells[static_cast<std::size_t>(nb - 1)];
        BoxFace fc;
        fc.neg = gc;
        fc.pos = nb;
        fc.d = d;
        fc.plane = hiF;
        fc.periodic = hiF == b.NF[du];
        for (std::size_t t : {a, bb}) {
          fc.clo[t] = std::max(c.lo[t], o.lo[t]);
          fc.chi[t] = std::min(c.lo[t] + c.span[t], o.lo[t] + o.span[t]) - 1;
        }
        b.faces.push_back(fc);
      }
    }
  }

  b.nodeOf.assign(static_cast<std::size_t>(b.NF[0] + 1) * (b.NF[1] + 1) * (b.NF[2] + 1), 0);
  for (const BoxCell& c : b.cells)
    for (const A3& v : cellVertices(c)) {
      i32& id = b.nodeOf[b.vertex(v)];
      if (id == 0) {
        b.nodeVertex.push_back(v);
        id = static_cast<i32>(b.nodeVertex.size());
      }
    }
  return b;
}

float jitter(i32 cell, int d) {
  const std::uint32_t u =
      static_cast<std::uint32_t>(cell) * 2654435761u + static_cast<std::uint32_t>(d) * 40503u;
  return static_cast<float>(u % 1001u) / 500.0f - 1.0f;  // -1 .. 1
}

UskCell cellRecord(const MgUnstructSpec& sp, const Box& b, i32 gc) {
  const BoxCell& c = b.cells[static_cast<std::size_t>(gc - 1)];
  UskCell r;
  r.ix = static_cast<std::int16_t>(c.lo[0]);
  r.iy = static_cast<std::int16_t>(c.lo[1]);
  r.iz = static_cast<std::int16_t>(c.lo[2]);
  r.level = c.level;
  r.ObjID = c.solid ? kMgObjSolid : kMgObjFlow;
  r.Volume = 1.0f;
  const std::array<A3, 8> corners = cellVertices(c);
  for (int d = 0; d < 3; ++d) {
    const std::size_t du = static_cast<std::size_t>(d);
    float sum = 0, lo = vertexAt(sp, b, corners[0])[du], hi = lo;
    for (const A3& v : corners) {
      const float x = vertexAt(sp, b, v)[du];
      sum += x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    r.Centre[du] = sum / 8.0f;
    r.size[du] = hi - lo;
    r.Volume *= hi - lo;
    if (sp.jitter) r.Centre[du] += 0.15f * r.size[du] * jitter(gc, d);
  }
  // A cell beside the tilted plane: its X extent varies linearly over Y, so its volume is the
  // mean length of its four X edges (corners 0-1, 3-2, 4-5, 7-6) times its Y and Z extents.
  if (sp.tilt != 0) {
    float edges = 0;
    for (const auto& [a, e] : {std::pair{0, 1}, {3, 2}, {4, 5}, {7, 6}})
      edges += vertexAt(sp, b, corners[static_cast<std::size_t>(e)])[0] -
               vertexAt(sp, b, corners[static_cast<std::size_t>(a)])[0];
    r.Volume = edges / 4.0f * r.size[1] * r.size[2];
  }
  return r;
}

UskVec3 axisVec(int d, float sign) {
  UskVec3 n{0, 0, 0};
  n[static_cast<std::size_t>(d)] = sign;
  return n;
}

float dot(const UskVec3& a, const UskVec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Centre and area of a face rectangle; in a tilted box, of the planar quadrilateral of its
// vertices, with its unit normal (half the cross product of its diagonals over its length).
void faceGeometry(const MgUnstructSpec& sp, const Box& b, const std::array<A3, 4>& v, int d,
                  float& area, UskVec3& centre, UskVec3* normal = nullptr) {
  std::array<UskVec3, 4> x{};
  for (std::size_t k = 0; k < 4; ++k) x[k] = vertexAt(sp, b, v[k]);
  for (std::size_t t = 0; t < 3; ++t) centre[t] = (x[0][t] + x[1][t] + x[2][t] + x[3][t]) / 4.0f;
  if (sp.tilt != 0) {
    UskVec3 p{}, q{}, n{};
    for (std::size_t t = 0; t < 3; ++t) {
      p[t] = x[2][t] - x[0][t];
      q[t] = x[3][t] - x[1][t];
    }
    for (std::size_t t = 0; t < 3; ++t)
      n[t] = 0.5f * (p[(t + 1) % 3] * q[(t + 2) % 3] - p[(t + 2) % 3] * q[(t + 1) % 3]);
    area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (normal != nullptr)
      for (std::size_t t = 0; t < 3; ++t) (*normal)[t] = n[t] / area;
    return;
  }
  const int a = (d + 1) % 3, bb = (d + 2) % 3;
  area = (coord(sp, b, a, v[1][static_cast<std::size_t>(a)]) -
          coord(sp, b, a, v[0][static_cast<std::size_t>(a)])) *
         (coord(sp, b, bb, v[2][static_cast<std::size_t>(bb)]) -
          coord(sp, b, bb, v[1][static_cast<std::size_t>(bb)]));
}

UskFaceNodes faceNodes(const Box& b, std::array<A3, 4> v, bool reversed) {
  if (reversed) std::reverse(v.begin(), v.end());
  UskFaceNodes n{};
  for (std::size_t k = 0; k < 4; ++k) n[k] = b.nodeOf[b.vertex(v[k])];
  return n;
}

UskCellNodes cellNodes(const Box& b, const BoxCell& c) {
  UskCellNodes n{};
  const std::array<A3, 8> v = cellVertices(c);
  for (std::size_t k = 0; k < 8; ++k) n[k] = b.nodeOf[b.vertex(v[k])];
  return n;
}

// The inner face record of global face gf with global cell numbers (before localisation).
UskFaceXYZ innerRecord(const MgUnstructSpec& sp, const Box& b, const std::vector<UskCell>& cells,
                       const BoxFace& f, std::array<A3, 4>& v) {
  UskFaceXYZ r;
  r.NEG = f.neg;
  r.POS = f.pos;
  const bool flowN = !b.cells[static_cast<std::size_t>(f.neg - 1)].solid;
  const bool flowP = !b.cells[static_cast<std::size_t>(f.pos - 1)].solid;
  const bool tilted = sp.tilt != 0 && f.d == 0 && f.plane == tiltPlane(b);
  r.flags = tilted ? kUskFaceDiffB : f.d == 0 ? kUskFaceX : f.d == 1 ? kUskFaceY : kUskFaceZ;
  float sign = 1.0f;
  if (flowN != flowP) {
    r.flags |= kUskFaceContact;
    if (flowP)
      r.CycFlags |= kUskCycContactFlowPOS;
    else
      sign = -1.0f;  // the stored normal points into the flow cell
  }
  if (f.periodic) {
    r.CycFlags |= kUskCycAxis[static_cast<std::size_t>(f.d)];
    r.ObjID = kMgObjPeriodic;
  }
  v = faceVertices(f.d, f.plane, f.clo, f.chi);
  UskVec3 normal = axisVec(f.d, 1.0f);
  faceGeometry(sp, b, v, f.d, r.Area, r.Centre, tilted ? &normal : nullptr);
  for (float& x : normal) x *= sign;
  r.Normal = normal;
  // Interpolation weight from the centres' distances along the normal, the periodic partner
  // moved by one period.
  UskVec3 dP{}, dN{};
  for (std::size_t t = 0; t < 3; ++t) {
    dP[t] = cells[static_cast<std::size_t>(f.pos - 1)].Centre[t] - r.Centre[t];
    dN[t] = r.Centre[t] - cells[static_cast<std::size_t>(f.neg - 1)].Centre[t];
  }
  if (f.periodic) {
    const std::size_t du = static_cast<std::size_t>(f.d);
    if (dP[du] < 0)
      dP[du] += sp.extent[du];
    else
      dN[du] += sp.extent[du];
  }
  const float p = std::abs(dot(dP, r.Normal)), n = std::abs(dot(dN, r.Normal));
  r.Weight = p / (n + p);
  return r;
}

i32 partFirst(i32 N, i32 P, i32 p) {
  return static_cast<i32>(std::int64_t{p} * N / P) + 1;
}

void background(const MgUnstructSpec& sp, const Box& b, UskGrid& g) {
  UskArray<float>* arr[3][3] = {
      {&g.usxf, &g.usxl, &g.usx}, {&g.usyf, &g.usyl, &g.usy}, {&g.uszf, &g.uszl, &g.usz}};
  for (int d = 0; d < 3; ++d) {
    const i32 n = b.NF[static_cast<std::size_t>(d)];
    for (i32 i = 1; i <= n; ++i) {
      (*arr[d][0])(i) = coord(sp, b, d, i - 1);
      (*arr[d][1])(i) = coord(sp, b, d, i);
      (*arr[d][2])(i) = ((*arr[d][0])(i) + (*arr[d][1])(i)) / 2.0f;
    }
  }
}

}  // namespace

void mgSplitRecords(UskGridService& s, std::span<const MgFace> faces,
                    std::span<const std::int32_t> last) {
  const i32 P = static_cast<i32>(last.size());
  if (!uskAllocSubDomInfo(s, P)) throw ft::StopError(777, "minigrid: no memory for usSubDomInfo");
  UskGrid& g = s.grid;
  i32 first = 1;
  for (i32 p = 0; p < P; ++p) {
    UskSubDomInfo& r = g.ussubdominfo(p);
    r.IDCF = first;
    r.IDCL = last[static_cast<std::size_t>(p)];
    r.NoCell = r.IDCL - r.IDCF + 1;
    first = r.IDCL + 1;
  }
  std::vector<std::vector<i32>> nbOf(static_cast<std::size_t>(P));
  for (const MgFace& f : faces) {
    const i32 on = g.ownerOf(f.neg), op = g.ownerOf(f.pos);
    if (on == op) {
      ++g.ussubdominfo(on).NoFaceXYZ;
      continue;
    }
    for (auto [x, y] : {std::pair{on, op}, std::pair{op, on}}) {
      UskSubDomInfo& r = g.ussubdominfo(x);
      ++r.NoFaceHALO;
      ++r.NoCellHALO;
      std::vector<i32>& nb = nbOf[static_cast<std::size_t>(x)];
      if (std::find(nb.begin(), nb.end(), y) == nb.end()) nb.push_back(y);
    }
  }
  for (i32 p = 0; p < P; ++p)
    g.ussubdominfo(p).NoSubDomNB = static_cast<i32>(nbOf[static_cast<std::size_t>(p)].size());
}

std::vector<std::int32_t> mgLocalFaces(UskGrid& g, std::span<const MgFace> faces, std::int32_t me) {
  std::vector<i32> local(static_cast<std::size_t>(std::max(g.IFXYZ_P, 0)));
  i32 t = 0, h = g.IFXYZ_L, count = 0;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    const MgFace& f = faces[k];
    const bool ownN = g.ownerOf(f.neg) == me, ownP = g.ownerOf(f.pos) == me;
    if (!ownN && !ownP) continue;
    const i32 j = ownN && ownP ? ++t : ++h;
    if (j > (ownN && ownP ? g.IFXYZ_L : g.IFXYZ_P))
      throw ft::StopError(777, "minigrid: more local faces than the ranges hold");
    UskFaceXYZ& r = g.facexyz(j);
    r.NEG = f.neg;
    r.POS = f.pos;
    if (j > g.IFXYZ_L) {
      const i32 foreign = ownN ? f.pos : f.neg;
      const i32 owner = g.ownerOf(foreign);
      uskAddNeighbour(g, owner, count);
      g.HaloFaces(j) = {owner, foreign};
      (ownN ? r.POS : r.NEG) = -(g.IsCVL + (j - g.IFXYZ_L));
    }
    local[static_cast<std::size_t>(j - 1)] = static_cast<i32>(k + 1);
    if (g.MyFaceXYZ_ID.allocated()) g.MyFaceXYZ_ID(j) = static_cast<i32>(k + 1);
  }
  if (t != g.IFXYZ_L || h != g.IFXYZ_P || count != g.NoSubNB)
    throw ft::StopError(777, "minigrid: the faces do not give the counts of the ranges");
  uskSetExchangeLists(g);
  return local;
}

namespace {

// The ranges of process me, from the records of the cut into the ranges ending at last[p] (the
// cell of each boundary face in bndCells) or of the whole grid for one range, and its arrays.
void cutAndAllocate(UskGridService& s, std::span<const MgFace> faces, std::span<const i32> bndCells,
                    std::span<const i32> last, i32 me) {
  UskGrid& g = s.grid;
  const bool parallel = last.size() > 1;
  if (parallel) {
    mgSplitRecords(s, faces, last);
    for (const i32 c : bndCells) ++g.ussubdominfo(g.ownerOf(c)).NoFaceBS;
    uskSetSubDomRanges(g, g.ussubdominfo(me));
  } else {
    uskSetSerialRanges(g);
  }
  const std::string_view failed = uskAllocGrid(s, parallel, me == 0);
  if (!failed.empty()) throw ft::StopError(777, "minigrid: no memory for " + std::string(failed));
}

}  // namespace

void mgFaceGrid(UskGridService& s, std::int32_t NoCells, std::span<const MgFace> faces,
                std::span<const std::int32_t> last, std::int32_t me) {
  s = UskGridService{};
  UskGrid& g = s.grid;
  g.NoCells = NoCells;
  g.NoFaceXYZ = static_cast<i32>(faces.size());
  cutAndAllocate(s, faces, {}, last, me);
  mgLocalFaces(g, faces, me);
}

void mgUnstructBox(const MgUnstructSpec& sp, UskGridService& s) {
  if (sp.NoProc < 1 || sp.MyID < 0 || sp.MyID >= sp.NoProc)
    throw ft::StopError(
        777, "minigrid: part " + std::to_string(sp.MyID) + " of " + std::to_string(sp.NoProc));
  const Box b = buildBox(sp);
  s = UskGridService{};
  UskGrid& g = s.grid;
  const i32 N = static_cast<i32>(b.cells.size());
  const i32 P = sp.NoProc, me = sp.MyID;
  const bool parallel = P > 1;
  g.TypeMesh = kUskCartesian;
  g.NoCells = N;
  g.NoFaceXYZ = static_cast<i32>(b.faces.size());
  g.NoFaceBS = static_cast<i32>(b.bnds.size());
  g.NoNodes = static_cast<i32>(b.nodeVertex.size());
  g.NFX = b.NF[0];
  g.NFY = b.NF[1];
  g.NFZ = b.NF[2];
  g.MaxLevel = sp.refine ? 1 : 0;
  g.usIsVOF = sp.usIsVOF;
  g.Size = sp.extent;
  uskSetLevelMasks(g);

  std::vector<UskCell> all(static_cast<std::size_t>(N));
  for (i32 c = 1; c <= N; ++c) all[static_cast<std::size_t>(c - 1)] = cellRecord(sp, b, c);
  std::vector<MgFace> faces(b.faces.size());
  for (std::size_t f = 0; f < b.faces.size(); ++f) faces[f] = {b.faces[f].neg, b.faces[f].pos};

  // The sub-domain records of every process, the ranges of this one and its arrays.
  std::vector<i32> last(static_cast<std::size_t>(P)), bndCells;
  for (i32 p = 0; p < P; ++p) last[static_cast<std::size_t>(p)] = partFirst(N, P, p + 1) - 1;
  for (const BoxBnd& bd : b.bnds) bndCells.push_back(bd.cell);
  cutAndAllocate(s, faces, bndCells, last, me);
  background(sp, b, g);

  // Inner faces: this process's own ones, then its halo faces, each in the box's order; each
  // halo face's halo cell is a copy of the foreign cell.
  const std::vector<i32> local = mgLocalFaces(g, faces, me);
  std::vector<i32> globalOf(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
    globalOf[static_cast<std::size_t>(c - g.IpCVF)] = mgGlobalCell(g, c);
  const bool rootNodes = me == 0;
  const bool sdNodes = parallel && sp.usIsVOF;
  std::vector<UskFaceXYZ> whole(static_cast<std::size_t>(g.NoFaceXYZ));
  for (i32 f = 1; f <= g.NoFaceXYZ; ++f) {
    std::array<A3, 4> v{};
    const BoxFace& fc = b.faces[static_cast<std::size_t>(f - 1)];
    whole[static_cast<std::size_t>(f - 1)] = innerRecord(sp, b, all, fc, v);
    if (rootNodes)
      g.face_xyz_nodes(f) = faceNodes(
          b, v, whole[static_cast<std::size_t>(f - 1)].Normal[static_cast<std::size_t>(fc.d)] < 0);
  }
  for (i32 j = 1; j <= g.IFXYZ_P; ++j) {
    const i32 gf = local[static_cast<std::size_t>(j - 1)];
    UskFaceXYZ r = whole[static_cast<std::size_t>(gf - 1)];
    r.POS = g.facexyz(j).POS;
    r.NEG = g.facexyz(j).NEG;
    g.facexyz(j) = r;
  }
  if (sdNodes) {
    // Every process has the whole box: take the node lists from it.
    for (i32 j = 1; j <= g.IFXYZ_P; ++j) {
      const i32 gf = local[static_cast<std::size_t>(j - 1)];
      const BoxFace& fc = b.faces[static_cast<std::size_t>(gf - 1)];
      g.face_xyz_nodes_sd(j) = faceNodes(
          b, faceVertices(fc.d, fc.plane, fc.clo, fc.chi),
          whole[static_cast<std::size_t>(gf - 1)].Normal[static_cast<std::size_t>(fc.d)] < 0);
    }
  }

  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
    const i32 gc = globalOf[static_cast<std::size_t>(c - g.IpCVF)];
    const bool solid = b.cells[static_cast<std::size_t>(gc - 1)].solid;
    g.cells(c) = all[static_cast<std::size_t>(gc - 1)];
    g.usmatf(c) = solid ? 0 : 1;
    g.usmats(c) = solid ? 1 : 0;
    if (sdNodes) g.cell_nodes_sd(c) = cellNodes(b, b.cells[static_cast<std::size_t>(gc - 1)]);
  }

  // Boundary faces, normal out of the box; the low X side is object 4 when not periodic.
  i32 t = 0;
  for (i32 k = 1; k <= g.NoFaceBS; ++k) {
    const BoxBnd& bd = b.bnds[static_cast<std::size_t>(k - 1)];
    const BoxCell& c = b.cells[static_cast<std::size_t>(bd.cell - 1)];
    const std::size_t du = static_cast<std::size_t>(bd.d);
    const A3 clo = c.lo;
    A3 chi{};
    for (std::size_t q = 0; q < 3; ++q) chi[q] = c.lo[q] + c.span[q] - 1;
    const std::array<A3, 4> v = faceVertices(bd.d, bd.high ? chi[du] : c.lo[du] - 1, clo, chi);
    const UskFaceNodes fn = faceNodes(b, v, !bd.high);
    if (rootNodes) g.face_bs_nodes(k) = fn;
    if (g.ownerOf(bd.cell) != me) continue;
    UskFaceBS& r = g.facebs(++t);
    r.Cell = bd.cell;
    // The side of the cell the face lies on, as casebuild marks it: W, E, S, N, L, H.
    constexpr std::uint16_t side[3][2] = {{0x10, 0x20}, {0x02, 0x04}, {0x80, 0x100}};
    r.flags = kUskFaceBoundary | side[du][bd.high ? 1 : 0];
    r.ObjID = bd.d == 0 && !bd.high ? kMgObjInlet : 0;
    faceGeometry(sp, b, v, bd.d, r.Area, r.Centre);
    r.Normal = axisVec(bd.d, bd.high ? 1.0f : -1.0f);
    UskVec3 dc{};
    for (std::size_t q = 0; q < 3; ++q)
      dc[q] = r.Centre[q] - all[static_cast<std::size_t>(bd.cell - 1)].Centre[q];
    r.Dist = std::abs(dot(dc, r.Normal));
    r.SelfID = k;
    if (sdNodes) g.face_bs_nodes_sd(t) = fn;
  }

  // Nodes and the whole grid's cell node lists.
  if (rootNodes || sp.usIsVOF) {
    for (i32 n = 1; n <= g.NoNodes; ++n)
      for (int d = 0; d < 3; ++d)
        g.nodes(n)[static_cast<std::size_t>(d)] = vertexAt(
            sp, b, b.nodeVertex[static_cast<std::size_t>(n - 1)])[static_cast<std::size_t>(d)];
  }
  // Process 0: the whole grid's node lists, cell kinds (2 flow, 4 structure) and, in a parallel
  // run, cell centres and volumes.
  if (rootNodes) {
    for (i32 c = 1; c <= N; ++c) {
      const BoxCell& bc = b.cells[static_cast<std::size_t>(c - 1)];
      g.cell_nodes(c) = cellNodes(b, bc);
      g.cell_bites(c) = bc.solid ? 4 : 2;
      if (g.cell_centre.allocated()) {
        g.cell_centre(c) = all[static_cast<std::size_t>(c - 1)].Centre;
        g.cell_volume(c) = all[static_cast<std::size_t>(c - 1)].Volume;
      }
    }
  }

  uskSumVolumes(g);
  if (!uskBuildLists(g, s.lists).empty() || uskAddLESARRAYS(g, s.lists, s.csr, 1) != 0)
    throw ft::StopError(777, "minigrid: the lists or the rows could not be made");
}

void mgUnstructBox(HcContext& c, MgUnstructSpec sp) {
  sp.NoProc = c.run.NoProc;
  sp.MyID = c.run.MyID;
  mgUnstructBox(sp, c.ugrid);
  const UskGrid& g = c.ugrid.grid;
  cf::KidMain& m = c.cas.Main;
  m.TypeMesh = g.TypeMesh;
  m.NoCELLS = g.NoCells;
  m.NoFaceXYZ = g.NoFaceXYZ;
  m.NoFaceBS = g.NoFaceBS;
  m.NoFaceALL = g.NoFaceXYZ + g.NoFaceBS;
  m.NoNodes = g.NoNodes;
  m.NFX = g.NFX;
  m.NFY = g.NFY;
  m.NFZ = g.NFZ;
  m.MaxLevel = g.MaxLevel;
  m.IsCycleBCX = sp.periodicX;
  m.CycleBC_ID_X = sp.periodicX ? kMgObjPeriodic : -1;
  m.NoFMat = 1;
  m.NoSMat = sp.solid || sp.solidX > 0 ? 1 : 0;
  uskTakeListingCounts(c);
  c.uskr = uskRangesOf(g, c.run.MyID == 0);
  uskCalcVolumes(c);
}

}  // namespace hc
