#include "core/grid/uskRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "casefile/kgr.h"
#include "casefile/meshkind.h"
#include "casefile/uskgeom.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/grid/acGrid.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskLists.h"
#include "core/grid/uskPIG.h"
#include "core/grid/uskSubDom.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using i32 = std::int32_t;

constexpr int kMsgOtherGrid = 5;
constexpr int kMsgNeighbours = 107;
constexpr int kMsgSubDomFile = 108;
constexpr int kMsgCellKind = 506;
constexpr int kMsgNoCells = 650;

// The words and values of a cell and a face message (a cell's ten node numbers and a face's six
// travel only when every process keeps its node lists).
constexpr int kCellInts = 10, kCellReals = 8;
constexpr int kFaceInts = 4, kFaceReals = 7;

// A kind of cell the solver has a volume for.
bool measured(int kind) {
  return kind == 10 || kind == 12 || kind == 13 || kind == 25;
}

// The number of leading node numbers that are not 0, at most `most`.
template <class T>
int leading(const T& nodes, int most) {
  int m = 0;
  while (m < most && nodes[static_cast<std::size_t>(m)] != 0) ++m;
  return m;
}

const std::array<std::string, 3> kAxisNames{"x", "y", "z"};
const std::array<std::string, 3> kIndexNames{"ix", "iy", "iz"};

// A value and the range it is not in: "level(12) = -17, not 0..2".
std::string outside(const std::string& what, std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return what + " = " + std::to_string(v) + ", not " + std::to_string(lo) + ".." +
         std::to_string(hi);
}

std::string realtext(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string at(std::int32_t k) {
  std::string s = std::to_string(k);
  s.insert(s.begin(), '(');
  s.push_back(')');
  return s;
}

// The reading of one grid: the context, where the file is and what each process keeps.
struct Reader {
  HcContext& c;
  UskGrid& g;
  bool root = false;             // the process that reads the file
  bool parallel = false;         // records go to every process
  bool nodesEverywhere = false;  // every process keeps node lists (a parallel run with VOF)
  bool isbin = false;
  std::int32_t version = 0;
  i32 block = 1;          // records of one message
  std::vector<i32> ints;  // block messages: a status word, then the records' integers
  std::vector<float> reals;
  UskRecordLimits limits;                   // what the records' values may be
  UskFaceRuleKit faceRules;                 // the periodic boundaries' objects
  std::vector<std::array<float, 6>> boxes;  // process 0: each cell's node box (lo, hi)

  Reader(HcContext& ctx, bool par)
      : c(ctx),
        g(ctx.ugrid.grid),
        root(ctx.run.MyID == 0),
        parallel(par),
        nodesEverywhere(par && ctx.ugrid.grid.usIsVOF) {
    if (root) isbin = c.units[kLuGrid].mode == kUnitBinary;
    version = c.grid.GridVersion;
    block = std::max(1, ctx.ugrid.ReadBlock);
    const cf::KidMain& m = c.cas.Main;
    limits = {m.MaxLevel,
              {m.NFX, m.NFY, m.NFZ},
              m.NoCELLS,
              m.NoFMat,
              m.NoSMat,
              m.NoFSModel,
              c.cas.Patches.size(),
              cf::isCylindrical(cf::meshKind(m.TypeMesh))};
    faceRules = uskFaceRuleKit(c);
  }
  os::Unit& unit() { return c.units[kLuGrid].file; }
  bool own(i32 cell) const { return cell >= g.IsCVF && cell <= g.IsCVL; }
  // Process 0's read failed: the unit's read error (a record of the given kind).
  bool failed(const char* tag) {
    acReadUnitFailed(c, kLuGrid, tag);
    return false;
  }
  // Process 0: a value of the file that does not hold (message 5 with the file and the value).
  bool fault(const std::string& what) {
    acError(c, std::string(acMsg(c.msg, kMsgOtherGrid)) + " .KGR", unit().name(), what);
    return false;
  }

  // Sends block messages of n records of ni integers and nr reals from process 0 (whose status
  // word tells whether it read them); false on every process when it did not.
  bool send(i32 n, int ni, int nr) {
    acBcastIntArr(c.run, ints, 1 + n * ni);
    if (ints[0] == 0) return false;
    if (nr > 0) acBcastRealArr(c.run, reals, n * nr);
    return true;
  }
  // Sizes the messages for blocks of ni integers and nr reals a record, of at most `records`.
  void size(int ni, int nr, i32 records) {
    const std::size_t n = static_cast<std::size_t>(std::max(1, std::min(block, records)));
    ints.assign(1 + n * static_cast<std::size_t>(ni), 0);
    reals.assign(n * static_cast<std::size_t>(nr), 0.0f);
  }
};

// ---- sizes and background grid ----------------------------------------------------------------

bool sizesFit(const cf::KgrUsSizes& s, const cf::KidMain& m) {
  return s.NFX == m.NFX && s.NFY == m.NFY && std::abs(s.NFZ) == m.NFZ && s.MaxLevel == m.MaxLevel &&
         s.NoCells == m.NoCELLS && s.NoFaces == m.NoFaceALL && s.NoFaceXYZ == m.NoFaceXYZ &&
         s.NoFaceBS == m.NoFaceBS && s.NoFaceFS == m.NoFaceFS;
}

void readSizes(Reader& r) {
  HcContext& c = r.c;
  cf::KgrUsSizes s;
  if (r.root) {
    if (!cf::readKgrUsSizes(r.unit(), s, r.isbin)) {
      r.failed(" INT(*)");
    } else if (!sizesFit(s, c.cas.Main)) {
      acError(c, acMsg(c.msg, kMsgOtherGrid), " ", " ");
    }
  }
  acCheckErrors(c);
  acBcastInt(c.run, s.NFZ);
  r.g.IsNoRefZ = s.NFZ < 0;
}

void readBackground(Reader& r) {
  UskGrid& g = r.g;
  const std::array<std::array<UskArray<float>*, 3>, 3> axes{
      {{&g.usxf, &g.usxl, &g.usx}, {&g.usyf, &g.usyl, &g.usy}, {&g.uszf, &g.uszl, &g.usz}}};
  bool ok = true;
  for (const auto& [lo, hi, mid] : axes)
    if (r.root && ok && !cf::readKgrUsAxis(r.unit(), lo->span(), hi->span(), lo->size(), r.isbin))
      ok = r.failed(" REAL(*)");
  acCheckErrors(r.c);
  for (const auto& [lo, hi, mid] : axes) {
    acBcastRealArr(r.c.run, lo->span(), lo->size());
    acBcastRealArr(r.c.run, hi->span(), hi->size());
    for (i32 i = 1; i <= lo->size(); ++i) (*mid)(i) = ((*lo)(i) + (*hi)(i)) / 2.0f;
  }
}

// Process 0: node k finite and inside the box of the background grid (a thousandth of its
// extent around it).
bool checkNode(Reader& r, i32 k) {
  UskGrid& g = r.g;
  const std::array<const UskArray<float>*, 3> lo{&g.usxf, &g.usyf, &g.uszf};
  const std::array<const UskArray<float>*, 3> hi{&g.usxl, &g.usyl, &g.uszl};
  const UskVec3& p = g.nodes(k);
  for (std::size_t a = 0; a < 3; ++a) {
    const float first = (*lo[a])(1), last = (*hi[a])(hi[a]->size());
    const float tol = 1e-3f * (last - first) + 1e-6f * std::max(std::abs(first), std::abs(last));
    if (std::isfinite(p[a]) && p[a] >= first - tol && p[a] <= last + tol) continue;
    return r.fault("node" + at(k) + " " + kAxisNames[a] + " = " + realtext(p[a]) + ", not " +
                   realtext(first) + ".." + realtext(last));
  }
  return true;
}

void readNodes(Reader& r) {
  UskGrid& g = r.g;
  for (i32 k = 1; r.root && k <= g.NoNodes; ++k) {
    if (!cf::readKgrUsNode(r.unit(), g.nodes(k), r.isbin)) {
      r.failed(" REAL(*)");
      break;
    }
    if (!checkNode(r, k)) break;
  }
  acCheckErrors(r.c);
  if (!r.nodesEverywhere) return;
  r.size(0, 3, g.NoNodes);
  r.ints[0] = 1;
  for (i32 first = 1; first <= g.NoNodes; first += r.block) {
    const i32 n = std::min(r.block, g.NoNodes - first + 1);
    for (i32 k = 0; r.root && k < n; ++k)
      std::copy_n(g.nodes(first + k).begin(), 3, r.reals.begin() + 3 * k);
    acBcastRealArr(r.c.run, r.reals, 3 * n);
    for (i32 k = 0; k < n; ++k) std::copy_n(r.reals.begin() + 3 * k, 3, g.nodes(first + k).begin());
  }
}

// ---- cells ------------------------------------------------------------------------------------

// Process 0: reads cell `cell`, keeps its whole-grid entries, computes its geometry and packs
// its message at ints, reals. False (with the error recorded) when it cannot.
bool readCell(Reader& r, cf::KgrUsCell& rec, i32 cell, i32* ints, float* reals) {
  HcContext& c = r.c;
  UskGrid& g = r.g;
  if (!cf::readKgrUsCellHead(r.unit(), r.version, rec, r.isbin)) return r.failed(" CELL");
  const int kind = rec.bytes[4];
  if (!measured(kind)) {
    acError(c, acMsg(c.msg, kMsgCellKind), "CellKind=" + std::to_string(kind),
            "Cell=" + std::to_string(cell));
    return false;
  }
  if (!cf::readKgrUsCellInts(r.unit(), g.NoNodes, rec, r.isbin)) return r.failed(" CELL");
  UskCellNodes nodes{};
  std::copy(rec.ints.begin() + 2, rec.ints.end(), nodes.begin());
  const int m = leading(nodes, kUskCellNodeSlots);

  std::array<float, 3 * kUskCellNodeSlots> pts{};
  UskVec3 centre{}, lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
  for (int k = 0; k < m; ++k) {
    const UskVec3& p = g.nodes(nodes[static_cast<std::size_t>(k)]);
    for (std::size_t a = 0; a < 3; ++a) {
      pts[3 * static_cast<std::size_t>(k) + a] = p[a];
      centre[a] += p[a];
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  for (float& x : centre) x /= static_cast<float>(m);
  const ft::CutCode code{rec.ints[0], rec.ints[1]};
  float volume = 0.0f, zr = 0.0f;
  if (m > 0 && g.cylindrical()) {
    volume = cf::uskCylCellVolume(kind, m, code, pts.data());
    zr = uskCylFaceArea(kind, m, code, pts.data());
  } else if (m > 0) {
    volume = cf::uskCellVolumeByType(kind, m, code, pts.data());
  }
  if (const std::string fault = uskCellFault(r.limits, cell, rec, m, volume); !fault.empty())
    return r.fault(fault);
  r.boxes[static_cast<std::size_t>(cell - 1)] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};

  const std::int8_t model = rec.bytes[3];
  g.cell_nodes(cell) = nodes;
  g.den_nodes(cell) = model;
  g.cell_bites(cell) =
      static_cast<std::int8_t>((kind == 25 ? kUskCellCut : 0) | (rec.bytes[1] != 0 ? 2 : 0) |
                               (rec.bytes[2] != 0 ? 4 : 0) | (model != 0 ? 8 : 0));
  if (r.parallel) {
    g.cell_centre(cell) = centre;
    g.cell_volume(cell) = volume;
  }

  const std::array<i32, kCellInts> head{rec.words[0], rec.words[1], rec.words[2], rec.words[3],
                                        rec.bytes[0], rec.bytes[1], rec.bytes[2], rec.bytes[3],
                                        kind,         rec.words[4]};
  std::copy(head.begin(), head.end(), ints);
  if (r.nodesEverywhere) std::copy(nodes.begin(), nodes.end(), ints + kCellInts);
  const std::array<float, kCellReals> geo{centre[0], centre[1],     centre[2],     volume,
                                          zr,        hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  std::copy(geo.begin(), geo.end(), reals);
  return true;
}

// Every process: keeps cell `cell` of a message when it is its own.
void keepCell(Reader& r, i32 cell, const i32* ints, const float* reals) {
  if (!r.own(cell)) return;
  UskGrid& g = r.g;
  UskCell& x = g.cells(cell);
  x.ix = static_cast<std::int16_t>(ints[0]);
  x.iy = static_cast<std::int16_t>(ints[1]);
  x.iz = static_cast<std::int16_t>(ints[2]);
  x.ObjID = static_cast<std::int16_t>(ints[3]);
  x.level = static_cast<std::int8_t>(ints[4]);
  g.usmatf(cell) = static_cast<std::int8_t>(ints[5]);
  g.usmats(cell) = static_cast<std::int8_t>(ints[6]);
  g.usmodelfs(cell) = static_cast<std::int8_t>(ints[7]);
  g.clflags(cell) = static_cast<std::uint16_t>(ints[9]);
  x.Centre = {reals[0], reals[1], reals[2]};
  x.Volume = reals[3];
  if (g.cylindrical()) g.usAREA_ZR_2D(cell) = reals[4];
  x.size = {reals[5], reals[6], reals[7]};
  if (r.nodesEverywhere)
    std::copy_n(ints + kCellInts, kUskCellNodeSlots, g.cell_nodes_sd(cell).begin());
}

void readCells(Reader& r) {
  UskGrid& g = r.g;
  const int ni = kCellInts + (r.nodesEverywhere ? kUskCellNodeSlots : 0);
  r.size(ni, kCellReals, g.NoCells);
  if (r.root) std::fill(g.den_nodes.span().begin(), g.den_nodes.span().end(), std::int8_t{0});
  if (r.root) r.boxes.assign(static_cast<std::size_t>(g.NoCells), {});
  cf::KgrUsCell rec;
  for (i32 first = 1; first <= g.NoCells; first += r.block) {
    const i32 n = std::min(r.block, g.NoCells - first + 1);
    if (r.root) {
      r.ints[0] = 1;
      for (i32 k = 0; k < n; ++k)
        if (!readCell(r, rec, first + k, &r.ints[1 + k * ni], &r.reals[k * kCellReals])) {
          r.ints[0] = 0;
          break;
        }
    }
    if (!r.send(n, ni, kCellReals)) break;
    for (i32 k = 0; k < n; ++k)
      keepCell(r, first + k, &r.ints[1 + k * ni], &r.reals[k * kCellReals]);
  }
  acCheckErrors(r.c);
}

// ---- faces ------------------------------------------------------------------------------------

// What a process has found of the faces so far.
struct FaceCounts {
  i32 bs = 0, inner = 0;      // boundary and inner faces of the file
  i32 contact = 0;            // process 0: the file's contact faces with the structure
  i32 ownBS = 0, ownXYZ = 0;  // local boundary faces, own inner faces
  i32 halo = 0;               // halo faces (and halo cells)
  i32 neighbours = 0;
};

// Whether a face of the object lies on a periodic boundary (its cells on the boundary's two
// sides); the faces of the Z boundary's object also where only the inlet generator pairs them.
bool periodic(const UskFaceRuleKit& k, std::int32_t ObjID) {
  for (std::size_t a = 0; a < 3; ++a)
    if ((k.IsCycleBC[a] || (a == 2 && ObjID > 0)) && ObjID == k.CycleBC_ID[a]) return true;
  return k.ISCYCLEBC_INCL && (ObjID == k.CycleBC_ID_AXY || ObjID == k.CycleBC_ID_BXY);
}

// Whether the point lies in the box (lo, hi) of a cell, within a thousandth of its extent.
bool inBox(const std::array<float, 6>& b, const UskVec3& p) {
  for (std::size_t a = 0; a < 3; ++a) {
    const float tol = 1e-3f * (b[a + 3] - b[a]) + 1e-6f * std::abs(p[a]);
    if (!(p[a] >= b[a] - tol && p[a] <= b[a + 3] + tol)) return false;
  }
  return true;
}

// Process 0: reads face `face` of the file, keeps the whole-grid node lists, computes its
// centre, area and normal and packs its message.
bool readFace(Reader& r, cf::KgrUsFace& rec, FaceCounts& n, i32* ints, float* reals) {
  UskGrid& g = r.g;
  if (!cf::readKgrUsFace(r.unit(), g.NoCells, g.NoNodes, rec, r.isbin)) return r.failed(" FACE");
  UskFaceNodes nodes{};
  std::copy(rec.ints.begin() + 2, rec.ints.end(), nodes.begin());
  const int m = leading(nodes, kUskFaceNodeSlots);
  std::array<float, 3 * kUskFaceNodeSlots> pts{};
  UskVec3 centre{}, normal{};
  for (int k = 0; k < m; ++k) {
    const UskVec3& p = g.nodes(nodes[static_cast<std::size_t>(k)]);
    for (std::size_t a = 0; a < 3; ++a) {
      pts[3 * static_cast<std::size_t>(k) + a] = p[a];
      centre[a] += p[a];
    }
  }
  for (float& x : centre) x /= static_cast<float>(m);
  const float area = m == 0            ? 0.0f
                     : g.cylindrical() ? cf::uskCylFaceNormalArea(pts.data(), m, normal.data())
                                       : ft::areapolygon(pts.data(), m, normal.data());
  const i32 face = n.bs + n.inner + 1;
  if (const std::string fault = uskFaceFault(r.limits, face, rec, m, area); !fault.empty())
    return r.fault(fault);
  if (!(rec.words[0] & kUskFaceBoundary) && !periodic(r.faceRules, rec.words[1]))
    for (const i32 cell : {rec.ints[0], rec.ints[1]})
      if (!inBox(r.boxes[static_cast<std::size_t>(cell - 1)], centre))
        return r.fault("face" + at(face) + " of cells " + std::to_string(rec.ints[0]) + ", " +
                       std::to_string(rec.ints[1]) + ": its centre lies outside cell " +
                       std::to_string(cell));
  // the whole-grid node lists: the boundary faces' always, the inner faces' serially
  // the arrays of the contact faces are made for the case's NoFaceFS of them
  if (!(rec.words[0] & kUskFaceBoundary) && (rec.words[0] & kUskFaceContact) &&
      ++n.contact > r.c.cas.Main.NoFaceFS)
    return r.fault("face" + at(face) + ": contact face " + std::to_string(n.contact) +
                   ", not 1..NoFaceFS = " + std::to_string(r.c.cas.Main.NoFaceFS));
  if (rec.words[0] & kUskFaceBoundary) {
    if (++n.bs <= g.NoFaceBS) g.face_bs_nodes(n.bs) = nodes;
  } else if (++n.inner <= g.NoFaceXYZ && !r.parallel) {
    g.face_xyz_nodes(n.inner) = nodes;
  }
  const std::array<i32, kFaceInts> head{static_cast<std::uint16_t>(rec.words[0]), rec.words[1],
                                        rec.ints[0], rec.ints[1]};
  std::copy(head.begin(), head.end(), ints);
  if (r.nodesEverywhere) std::copy(nodes.begin(), nodes.end(), ints + kFaceInts);
  const std::array<float, kFaceReals> geo{centre[0], centre[1], centre[2], area,
                                          normal[0], normal[1], normal[2]};
  std::copy(geo.begin(), geo.end(), reals);
  return true;
}

// Every process: keeps a face of a message that touches an own cell (n counts the file's faces
// and what is kept; nothing is stored past the counts the arrays were made for).
void keepFace(Reader& r, FaceCounts& n, const i32* ints, const float* reals) {
  UskGrid& g = r.g;
  const auto flags = static_cast<std::uint16_t>(ints[0]);
  const auto ObjID = static_cast<std::int16_t>(ints[1]);
  const i32 first = ints[2], second = ints[3];
  const UskVec3 centre{reals[0], reals[1], reals[2]}, normal{reals[4], reals[5], reals[6]};
  const float area = reals[3];
  const i32* nodes = ints + kFaceInts;

  if (flags & kUskFaceBoundary) {
    ++n.bs;
    const i32 cell = std::max(first, second);
    if (!r.own(cell) || ++n.ownBS > g.IFBS_L) return;
    UskFaceBS& b = g.facebs(n.ownBS);
    const UskVec3& C = g.cells(cell).Centre;
    b = {cell, flags, ObjID, area, centre, normal, 0.0f, 0, n.bs};
    b.Dist = std::abs((centre[0] - C[0]) * normal[0] + (centre[1] - C[1]) * normal[1] +
                      (centre[2] - C[2]) * normal[2]);
    if (r.nodesEverywhere)
      std::copy_n(nodes, kUskFaceNodeSlots, g.face_bs_nodes_sd(n.ownBS).begin());
    return;
  }
  const i32 global = ++n.inner;
  const bool ownN = r.own(first), ownP = r.own(second);
  i32 t = 0;
  UskFaceXYZ x{second, first, flags, ObjID, 0, area, centre, 0.0f, normal};
  if (ownN && ownP) {
    if (++n.ownXYZ > g.IFXYZ_L) return;
    t = n.ownXYZ;
  } else if (ownN || ownP) {
    const i32 k = ++n.halo;
    if (k > g.NoFaceHALO || k > g.NoCellHALO) return;
    t = g.IFXYZ_L + k;
    const i32 h = g.IsCVL + k;
    const i32 foreign = ownN ? second : first;
    const i32 owner = g.ownerOf(foreign);
    uskAddNeighbour(g, owner, n.neighbours);
    (ownN ? x.POS : x.NEG) = -h;
    g.HaloFaces(t) = {owner, foreign};
  } else {
    return;
  }
  g.facexyz(t) = x;
  if (g.MyFaceXYZ_ID.allocated()) g.MyFaceXYZ_ID(t) = global;
  if (r.nodesEverywhere) std::copy_n(nodes, kUskFaceNodeSlots, g.face_xyz_nodes_sd(t).begin());
}

FaceCounts readFaces(Reader& r) {
  const i32 NoFaces = r.c.cas.Main.NoFaceALL;
  const int ni = kFaceInts + (r.nodesEverywhere ? kUskFaceNodeSlots : 0);
  r.size(ni, kFaceReals, NoFaces);
  cf::KgrUsFace rec;
  FaceCounts read, kept;  // process 0's count of the file, and what this process keeps
  for (i32 first = 1; first <= NoFaces; first += r.block) {
    const i32 n = std::min(r.block, NoFaces - first + 1);
    if (r.root) {
      r.ints[0] = 1;
      for (i32 k = 0; k < n; ++k)
        if (!readFace(r, rec, read, &r.ints[1 + k * ni], &r.reals[k * kFaceReals])) {
          r.ints[0] = 0;
          break;
        }
    }
    if (!r.send(n, ni, kFaceReals)) break;
    for (i32 k = 0; k < n; ++k) keepFace(r, kept, &r.ints[1 + k * ni], &r.reals[k * kFaceReals]);
  }
  if (r.root && !acIsError(r.c.err) && read.contact != r.c.cas.Main.NoFaceFS)
    r.fault(std::to_string(read.contact) +
            " contact faces, not NoFaceFS = " + std::to_string(r.c.cas.Main.NoFaceFS));
  acCheckErrors(r.c);
  return kept;
}

// The counts found against those the arrays were made for: a parallel run's sub-domain record
// (108), a serial run's grid record (5).
void checkCounts(Reader& r, const FaceCounts& n) {
  HcContext& c = r.c;
  const UskGrid& g = r.g;
  const std::array<std::pair<const char*, std::array<i32, 2>>, 4> counts{{
      {"NoFaceXYZ", {g.IFXYZ_L, n.ownXYZ}},
      {"NoFaceHALO", {g.NoFaceHALO, n.halo}},
      {"NoCellHALO", {g.NoCellHALO, n.halo}},
      {"NoFaceBS", {g.IFBS_L, n.ownBS}},
  }};
  for (const auto& [name, v] : counts) {
    if (v[0] == v[1]) continue;
    if (!r.parallel) {
      acError(c, acMsg(c.msg, kMsgOtherGrid), " ", " ");
    } else {
      acError(c, acMsg(c.msg, kMsgSubDomFile), c.main.CaseBase + ".upar",
              std::string(name) + "=" + std::to_string(v[0]) + " /= " + std::to_string(v[1]));
    }
    return;
  }
  if (r.parallel && n.neighbours != g.NoSubNB)
    acError(c, acMsg(c.msg, kMsgNeighbours), c.main.CaseBase + ".upar",
            "NoSubDomNB=" + std::to_string(g.NoSubNB) + " /= " + std::to_string(n.neighbours));
}

void printExchangeParameters(HcContext& c, const UskGrid& g) {
  acWriteUnitChar(c, kLuParInfo, "");
  acWriteUnitChar(c, kLuParInfo, " --- Exchange parameters ---");
  for (i32 i = 1; i <= g.NoSubNB; ++i)
    acWriteUnitChar(
        c, kLuParInfo,
        ft::fwrite("(i3,a,2I8)", {std::int64_t{i}, ". IDSubNB/NoSend-Recv........=",
                                  std::int64_t{g.usidsubnb(i)}, std::int64_t{g.usnumsubnb(i)}}));
}

// The records of the halo cells from their owners.
void exchangeHaloCells(UskGrid& g) {
  UskCellAccess a{&g, 0};
  const auto ints = [&](auto get, auto put, i32 fields) {
    for (a.usExchangeField = 1; a.usExchangeField <= fields; ++a.usExchangeField)
      uskExchangeByCallbackR4(
          g, UskExchangeKind::Int, [](i32) { return 0.0f; }, [](i32, float) {},
          [&](i32 cell) { return get(a, cell); }, [&](i32 cell, i32 v) { put(a, cell, v); });
  };
  ints(uskGetCellInt, uskPutCellInt, 6);
  for (a.usExchangeField = 1; a.usExchangeField <= 7; ++a.usExchangeField)
    uskExchangeByCallbackR4(
        g, UskExchangeKind::Real, [&](i32 cell) { return uskGetCellReal(a, cell); },
        [&](i32 cell, float v) { uskPutCellReal(a, cell, v); }, [](i32) { return 0; },
        [](i32, i32) {});
  ints(uskGetCellMat, uskPutCellMat, 3);
  if (g.usIsVOF) ints(uskGetCellNode, uskPutCellNode, kUskCellNodeSlots);
}

// CycFlags and Weight of every local inner face; the poor faces of the whole grid, each
// counted once: an own face, and a halo face on the process of its NEG cell.
void applyFaceRules(Reader& r) {
  HcContext& c = r.c;
  UskGrid& g = r.g;
  const UskFaceRuleKit k = uskFaceRuleKit(c);
  i32 poor = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f)
    if (uskFaceRules(k, g, f) && (f <= g.IFXYZ_L || g.facexyz(f).NEG > 0)) ++poor;
  if (r.parallel) mpSUM_I(poor);
  c.usk.NoPOOR_FACES = poor;
}

void readPatches(Reader& r) {
  HcContext& c = r.c;
  std::int32_t unused = 0;
  if (r.root) acReadUnitInt(c, kLuGrid, unused);
  acCheckErrors(c);
  for (TPatch& p : c.cas.Patches.e) {
    if (!r.parallel) {
      uskReadPatchRecordSerial(c, p);
    } else if (!uskReadPatchRecord(c, p)) {
      break;
    }
  }
  acCheckErrors(c);
}

void readBody(Reader& r) {
  HcContext& c = r.c;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsPOOR_MESH", c.usk.IsPOOR_MESH);
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsPOOR_MESH_TGS", c.usk.IsPOOR_MESH_TGS);
  readSizes(r);
  readBackground(r);
  readNodes(r);
  readCells(r);
  const FaceCounts n = readFaces(r);
  checkCounts(r, n);
  acCheckErrors(c);
  if (r.parallel) {
    if (c.units.isOpen(kLuParInfo)) printExchangeParameters(c, r.g);
    uskSetExchangeLists(r.g);
    exchangeHaloCells(r.g);
  }
  applyFaceRules(r);
  readPatches(r);
}

cf::GridObject bcastPatch(const NtRun& run, cf::GridObject o) {
  acBcastText(run, o.Name, static_cast<int>(cf::kKgrNameLen));
  o.Name.erase(o.Name.find_last_not_of(' ') + 1);
  std::array<i32, 15> ints{o.Kind,  o.ixF,    o.ixL,      o.iyF,     o.iyL,
                           o.izF,   o.izL,    o.TypeCode, o.MatF,    o.MatS,
                           o.Model, o.USType, o.ObjID,    o.NoCells, o.NoFaces};
  acBcastIntArr(run, ints, 15);
  o.Kind = ints[0];
  o.ixF = ints[1], o.ixL = ints[2], o.iyF = ints[3], o.iyL = ints[4], o.izF = ints[5];
  o.izL = ints[6], o.TypeCode = ints[7], o.MatF = ints[8], o.MatS = ints[9], o.Model = ints[10];
  o.USType = ints[11], o.ObjID = ints[12], o.NoCells = ints[13], o.NoFaces = ints[14];
  acBcastLogical3(run, o.IsWall, o.IsMapCV, o.IsVolume);
  acBcastReal4(run, o.VolTrue, o.VolGrid, o.AreaTrue, o.AreaGrid);
  return o;
}

void setPatch(TPatch& p, const cf::GridObject& o) {
  acTakePatchRecord(p, o);
  p.USType = o.USType;
  p.ObjID = o.ObjID;
  p.NoCells = p.NoCellsFile = o.NoCells;
  p.NoFaces = p.NoFacesFile = o.NoFaces;
  p.active = 1;
  p.SideFlags = 0;
  p.clLIst.clear();
  p.fcLIst.clear();
  p.ExtraList.clear();
  p.PatchMapCV.clear();
}

// Process 0: one patch record of the file; false (the error recorded) when it cannot be read.
bool readObject(HcContext& c, cf::GridObject& o) {
  UnitEntry& e = c.units[kLuGrid];
  if (e.isOpen() && cf::readKgrUsObject(e.file, o, e.mode == kUnitBinary)) return true;
  acReadUnitFailed(c, kLuGrid, " PATCH");
  return false;
}

// Process 0, before the arrays are made for them: the least bytes that the case's counts take in
// the grid file (a binary value its bytes, a text value a digit and a blank) against the bytes
// that follow the file's head.
void checkCounts(HcContext& c) {
  if (c.run.MyID != 0 || acIsError(c.err) || !c.units.isOpen(kLuGrid)) return;
  const cf::KidMain& m = c.cas.Main;
  const std::int64_t nodes = m.NoNodes, cells = m.NoCELLS, faces = m.NoFaceALL;
  const std::int64_t axes = 2 * (std::int64_t{m.NFX} + m.NFY + std::abs(std::int64_t{m.NFZ}));
  const bool bin = c.units[kLuGrid].mode == kUnitBinary;
  const std::int64_t need = bin ? 40 + 4 * axes + 12 * nodes + 37 * cells + 36 * faces
                                : 2 * (10 + axes + 3 * nodes + 15 * cells + 10 * faces);
  const std::uintmax_t left = acBytesLeft(c.units, kLuGrid);
  if (nodes >= 0 && faces >= 0 && axes >= 0 && static_cast<std::uintmax_t>(need) <= left) return;
  acError(c, std::string(acMsg(c.msg, kMsgOtherGrid)) + " .KGR", c.units[kLuGrid].file.name(),
          "NoNodes=" + std::to_string(nodes) + ", NoCELLS=" + std::to_string(cells) +
              ", NoFaceALL=" + std::to_string(faces) + " need " + std::to_string(need) +
              " bytes, the file holds " + std::to_string(left));
}

}  // namespace

std::string uskCellFault(const UskRecordLimits& k, std::int32_t cell, const cf::KgrUsCell& rec,
                         int nodes, float volume) {
  const std::string c = at(cell);
  if (rec.bytes[0] < 0 || rec.bytes[0] > k.MaxLevel)
    return outside("level" + c, rec.bytes[0], 0, k.MaxLevel);
  for (std::size_t a = 0; a < 3; ++a)
    if (rec.words[a] < 1 || rec.words[a] > k.NF[a])
      return outside(kIndexNames[a] + c, rec.words[a], 1, k.NF[a]);
  const std::tuple<const char*, int, std::int32_t> media[] = {
      {"MatF", rec.bytes[1], k.NoFMat},
      {"MatS", rec.bytes[2], k.NoSMat},
      {"ModelFS", rec.bytes[3], k.NoFSModel}};
  for (const auto& [name, v, count] : media)
    if (v < 0 || v > count) return outside(name + c, v, 0, count);
  if (rec.bytes[1] == 0 && rec.bytes[2] == 0) return "MatF" + c + " = MatS" + c + " = 0";
  if (rec.words[3] < 0 || rec.words[3] > k.NoPatch)
    return outside("ObjID" + c, rec.words[3], 0, k.NoPatch);
  if (nodes < 4) return "cell" + c + " of " + std::to_string(nodes) + " nodes";
  if (!(std::isfinite(volume) && volume > 0.0f)) return "Volume" + c + " = " + realtext(volume);
  return {};
}

std::string uskFaceFault(const UskRecordLimits& k, std::int32_t face, const cf::KgrUsFace& rec,
                         int nodes, float area) {
  const std::string f = at(face);
  if (!(rec.words[0] & kUskFaceBoundary) && rec.ints[0] == rec.ints[1])
    return "face" + f + " cells " + std::to_string(rec.ints[0]) + ", " +
           std::to_string(rec.ints[1]);
  if (rec.words[1] < 0 || rec.words[1] > k.NoPatch)
    return outside("ObjID of face" + f, rec.words[1], 0, k.NoPatch);
  if (nodes < 3) return "face" + f + " of " + std::to_string(nodes) + " nodes";
  if (!(std::isfinite(area) && (area > 0.0f || (k.cylindrical && area == 0.0f))))
    return "Area" + f + " = " + realtext(area);
  return {};
}

void uskReadPatchRecordSerial(HcContext& c, TPatch& p) {
  cf::GridObject o;
  if (readObject(c, o)) setPatch(p, o);
}

bool uskReadPatchRecord(HcContext& c, TPatch& p) {
  cf::GridObject o;
  bool ok = c.run.MyID != 0 || readObject(c, o);
  acBcastLogical(c.run, ok);
  if (!ok) return false;
  setPatch(p, bcastPatch(c.run, o));
  return true;
}

void uskTakeListingCounts(HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  UskGridCounts& u = c.usk;
  u.NoCells = m.NoCELLS;
  u.NoFaceALL = m.NoFaceALL;
  u.NoFaceXYZ = m.NoFaceXYZ;
  u.NoFaceFS = m.NoFaceFS;
  u.NoFaceBS = m.NoFaceBS;
  u.NoNodes = m.NoNodes;
  u.NFX = m.NFX;
  u.NFY = m.NFY;
  u.NFZ = m.NFZ;
  u.MaxLevel = m.MaxLevel;
}

void uskReadGrid(HcContext& c) {
  Reader r(c, false);
  readBody(r);
}

void uskPReadGrid(HcContext& c) {
  Reader r(c, true);
  readBody(r);
}

void uskLoadGrid(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  uskTakeListingCounts(c);
  // a grid without cells (a domain that blocks fill) would run to an empty "success"
  if (c.cas.Main.NoCELLS <= 0)
    acError(c, acMsg(c.msg, kMsgNoCells), "NoCELLS=" + std::to_string(c.cas.Main.NoCELLS), " ");
  acCheckErrors(c);
  acOpenGridFile(c);
  if (c.run.IsParallel) {
    uskReadSubDomInfo(c);
  } else {
    uskSetSerialRanges(c);
  }
  g.Size = {c.grid.SizeX, c.grid.SizeY, c.grid.SizeZ};
  checkCounts(c);
  acCheckErrors(c);
  uskAllocGrid(c);
  acCheckErrors(c);
  if (c.run.IsParallel) {
    uskPReadGrid(c);
  } else {
    uskReadGrid(c);
  }
  acCheckGridFileEnd(c);
  acCloseGridFile(c);
  acCheckErrors(c);
  uskBuildCellFaceLists(c);
  uskPIGInit(c);
}

}  // namespace hc
