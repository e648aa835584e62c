/*
 * Turns the three files of a case into one BpCase in memory, then writes a text listing of it. The
 * data depend on each other in reading order: the variables file fixes how many result columns
 * there are, and the grid fixes the cell and node counts that a result must match. Within the
 * grid, nodes come before the cells and faces whose geometry is measured from them, and the
 * patches come last because their face lists are picked from the finished faces. Counts are held
 * against the file size before arrays are made from them. A file that cannot be read ends in
 * bpError, and the code after such a call relies on its not returning.
 */
#include "post/bpCase.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "casefile/uskgeom.h"
#include "ftools/atFile.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "post/bpIO.h"

namespace bp {

namespace {

// The fewest bytes a patch record takes (its binary form), so that a count the file cannot hold
// stops before the patches are made; those of the nodes, cells and faces come with their records.
constexpr std::int64_t kPatchBytes = 16 + 60 + 12 + 16;

// The file to open for a name made from PrefRes: found by the input-file rule, else as made (it
// then fails to open).
std::string inputname(const std::string& name, ft::OsRule os) {
  const std::string found = ft::findinputfile(name, os);
  return found.empty() ? name : found;
}

// True when count records of at least the given bytes could be in the file. Dividing the size
// instead of multiplying the count keeps a huge count from overflowing: at 104 bytes a patch, a
// file of 1040 bytes admits 10 patches and refuses 11. A negative count is refused too.
bool fits(std::int64_t count, std::int64_t bytes, std::int64_t filesize) {
  return count >= 0 && count <= filesize / bytes;
}

// The nodes a cell of the kind has at least (a cut cell: a tetrahedron's).
int leastnodes(int kind) {
  switch (kind) {
    case 12:
      return 8;
    case 13:
      return 6;
    default:
      return 4;
  }
}

// Counts the entries before the first zero. Empty slots are zero, so a number standing after a
// zero is not counted.
template <std::size_t N>
int leading(const std::array<std::int32_t, N>& nodes) {
  int n = 0;
  while (n < static_cast<int>(N) && nodes[static_cast<std::size_t>(n)] != 0) ++n;
  return n;
}

// The mean of the n nodes into centre and their coordinates into pts (3 n reals).
template <std::size_t N>
void gather(const cf::Array1<std::array<float, 3>>& nodes, const std::array<std::int32_t, N>& list,
            int n, float* pts, std::array<float, 3>& centre) {
  // The first n entries of list must be valid node numbers, since they index nodes unchecked here.
  // With n 0 the centre stays at the origin and the division is skipped.
  centre = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < n; ++k) {
    const std::array<float, 3>& p = nodes(list[static_cast<std::size_t>(k)]);
    for (std::size_t a = 0; a < 3; ++a) {
      pts[3 * k + static_cast<int>(a)] = p[a];
      centre[a] += p[a];
    }
  }
  if (n > 0)
    for (float& x : centre) x /= static_cast<float>(n);
}

// Makes the three arrays of one axis and fills them, the centres as midpoints. ok is carried from
// axis to axis: once a read has failed, later calls still make their arrays but read nothing more,
// and the caller tests ok once at the end.
void readaxis(os::Unit& u, bool isbin, std::int32_t n, cf::Array1<float>& first,
              cf::Array1<float>& last, cf::Array1<float>& centre, bool& ok) {
  first = cf::Array1<float>(n);
  last = cf::Array1<float>(n);
  centre = cf::Array1<float>(n);
  ok = ok && cf::readKgrUsAxis(u, first.span(), last.span(), n, isbin);
  for (std::int32_t i = 1; ok && i <= n; ++i) centre(i) = 0.5f * (first(i) + last(i));
}

// A cell record into c; 0 when it was read, else the message of what stopped it (15, 40).
int readcell(cf::KgrUsRecords& r, const BpCase& cs, cf::KgrUsCell& rec, BpCell& c) {
  // The head is read first because it gives the kind, and a refused kind stops here before the
  // integers are read.
  if (!r.cellHead(cs.version, rec)) return 15;
  c.kind = rec.bytes[4];
  // a pyramid has no volume routine: its nodes would take an unbounded weight
  if (c.kind == 14) return 40;
  if (!r.cellInts(cs.NoNodes, rec)) return 15;
  c.index = rec.words;
  c.Level = rec.bytes[0];
  c.MatF = rec.bytes[1];
  c.MatS = rec.bytes[2];
  c.ModelFS = rec.bytes[3];
  // The level later indexes LevelFactor, so one outside 0..MaxLevel must not get into the case.
  if (c.Level < 0 || c.Level > cs.MaxLevel) return 15;
  // The first two integers are the cut code, the rest the node slots.
  c.cut = {rec.ints[0], rec.ints[1]};
  c.nodes.fill(0);
  std::copy(rec.ints.begin() + 2, rec.ints.end(), c.nodes.begin());
  c.nnodes = static_cast<std::int8_t>(leading(c.nodes));
  // Too short a node list for the kind is refused before the geometry is computed; a hexahedron
  // with 7 leading nodes, for instance, stops the load with message 15.
  if (c.nnodes < leastnodes(c.kind)) return 15;
  bpCellGeometry(cs.nodes, cs.kind, c);
  return 0;
}

bool hasbit(std::int16_t flags, int bit) {
  return (static_cast<std::uint16_t>(flags) >> bit) & 1u;
}

// A box patch's test of a face (direction code d): the face is normal to the axis of d and its
// cell on the side of d's sign lies on the box.
bool onbox(const BpCase& cs, const BpPatch& p, const BpFace& f, int axis, std::int32_t d) {
  if (!hasbit(f.flags, kBpBitAxis[static_cast<std::size_t>(axis)])) return false;
  // A direction code of -1 looks at Cell1 of a face normal to x, +1 at Cell2. A face without a
  // cell on that side cannot match.
  const std::int32_t cell = d <= 0 ? f.Cell1 : f.Cell2;
  if (cell < 1 || cell > cs.NoCells) return false;
  const BpCell& c = cs.cells(cell);
  for (int a = 0; a < 3; ++a) {
    const std::int32_t first = c.index[static_cast<std::size_t>(a)];
    // The last finest interval the cell covers. With MaxLevel 3, a cell of level 1 that starts at
    // 5 has factor 3 and covers 5..8.
    const std::int32_t last =
        first + cs.LevelFactor[static_cast<std::size_t>(a)][static_cast<std::size_t>(c.Level)];
    const std::int32_t lo = p.box[static_cast<std::size_t>(2 * a)];
    const std::int32_t hi = p.box[static_cast<std::size_t>(2 * a + 1)];
    // Along the patch's own axis only the box's lower index counts, and it must fall inside the
    // cell's span. Along the other two an overlap is enough: a cell over 5..8 matches a box over
    // 7..12 although it starts outside it.
    const bool ok = a == axis ? (first <= lo && lo <= last) : (first <= hi && last >= lo);
    if (!ok) return false;
  }
  return true;
}

// The flag bit of a patch type's faces; -1 for a type without a face list.
int typebit(std::int32_t type) {
  // Flow-solid patches of either order share one bit, so it is the patch number that tells their
  // faces apart.
  switch (type) {
    case kBpPatchSurface:
      return kBpBitPorous;
    case kBpPatchBS:
      return kBpBitBoundary;
    case kBpPatchFS:
    case kBpPatchSF:
      return kBpBitFlowSolid;
    case kBpPatchSS:
      return kBpBitSolidPair;
    default:
      return -1;
  }
}

// Faces of each patch number that a patch of a face list by number gives, in face order (the
// lists of the other numbers stay empty).
std::vector<std::vector<std::int32_t>> facesbynumber(const BpCase& cs) {
  // Marks the numbers that some patch will ask for, so that the single pass over the faces stores
  // no lists nobody needs. Patches of box shape are left out because their number is a direction
  // code.
  std::vector<char> used(static_cast<std::size_t>(INT16_MAX) + 1, 0);  // a face's number: 16 bits
  std::int32_t top = -1;
  for (const BpPatch& p : cs.Patches)
    if (typebit(p.type) >= 0 && p.shape != kBpShapeBox && p.number >= 0 && p.number <= INT16_MAX) {
      used[static_cast<std::size_t>(p.number)] = 1;
      top = std::max(top, p.number);
    }
  // Indexed directly by patch number: with numbers 2 and 5 in use there are six lists, of which 2
  // and 5 may be filled. When no patch asks, top stays -1 and the result is empty.
  std::vector<std::vector<std::int32_t>> of(static_cast<std::size_t>(top + 1));
  for (std::int32_t f = 1; f <= cs.NoFaces; ++f) {
    const std::int32_t n = cs.faces(f).patch;
    if (n >= 0 && n <= top && used[static_cast<std::size_t>(n)])
      of[static_cast<std::size_t>(n)].push_back(f);
  }
  return of;
}

}  // namespace

// Fills the spans used by the box test. With MaxLevel 3 the levels 0 to 3 get 7, 3, 1 and 0. An
// axis with a single interval, or one without refinement, gets 0 on every level, so a cell there
// covers just its first index. MaxLevel must be at most 30 for the shift to fit 32 bits.
void bpSetLevelFactors(std::int32_t MaxLevel, std::int32_t n, bool refined,
                       std::array<std::int32_t, kBpMaxLevels>& factors) {
  factors.fill(0);
  if (n == 1 || !refined) return;
  for (std::int32_t L = 0; L <= MaxLevel && L < kBpMaxLevels; ++L)
    factors[static_cast<std::size_t>(L)] = (std::int32_t{1} << (MaxLevel - L)) - 1;
}

// Needs kind, cut, nodes and nnodes of the cell to be set beforehand, and the node coordinates to
// be loaded.
void bpCellGeometry(const cf::Array1<std::array<float, 3>>& nodes, std::int32_t kind, BpCell& c) {
  float pts[3 * kBpCellNodes] = {};
  const int n = c.nnodes;
  gather(nodes, c.nodes, n, pts, c.cv);
  // Start values beyond ordinary coordinates, so the first node replaces them. A cell with no
  // nodes would keep lo above hi.
  c.lo = {1e20f, 1e20f, 1e20f};
  c.hi = {-1e20f, -1e20f, -1e20f};
  for (int k = 0; k < n; ++k)
    for (std::size_t a = 0; a < 3; ++a) {
      c.lo[a] = std::min(c.lo[a], pts[3 * k + static_cast<int>(a)]);
      c.hi[a] = std::max(c.hi[a], pts[3 * k + static_cast<int>(a)]);
    }
  c.volume = kind == 4 ? cf::uskCylCellVolume(c.kind, n, c.cut, pts)
                       : cf::uskCellVolumeByType(c.kind, n, c.cut, pts);
}

void bpFaceGeometry(const cf::Array1<std::array<float, 3>>& nodes, std::int32_t kind, BpFace& f) {
  float pts[3 * kBpFaceNodes] = {};
  const int n = leading(f.nodes);
  gather(nodes, f.nodes, n, pts, f.centre);
  // The area routines also give a normal; it is dropped, as BpFace has no place for it.
  float normal[3] = {};
  if (kind == 4)
    f.area = cf::uskCylFaceNormalArea(pts, n, normal);
  else
    f.area = n < 3 ? 0.0f : ft::areapolygon(pts, n, normal);
}

bool bpPatchFaces(const BpCase& cs, std::span<const std::vector<std::int32_t>> facesOf,
                  BpPatch& p) {
  // Box patches are matched by testing every face against the index box, the others by walking the
  // prepared list of their number and checking the type's flag bit. Both visit faces in rising
  // order, so fcList is sorted. The old list is cleared first, so a repeated call does not add to
  // it.
  p.fcList.clear();
  const int bit = typebit(p.type);
  if (bit < 0) {
    p.NoFaces = 0;
    return true;
  }
  // Refuses the face that would exceed the count from the file: with NoFaces 2 the third match
  // makes the whole function return false. Fewer matches are accepted and NoFaces is left as it
  // was, so fcList.size() is the number to loop over.
  const auto take = [&p](std::int32_t f) {
    if (static_cast<std::int64_t>(p.fcList.size()) >= p.NoFaces) return false;
    p.fcList.push_back(f);
    return true;
  };
  if (p.shape == kBpShapeBox) {
    const std::int32_t d = p.number;
    const int axis = (d < 0 ? -d : d) - 1;
    // A direction code other than 1, 2, 3 or their negatives names no axis; the patch keeps an
    // empty list and this does not count as an error.
    if (axis < 0 || axis > 2) return true;
    for (std::int32_t f = 1; f <= cs.NoFaces; ++f)
      if (onbox(cs, p, cs.faces(f), axis, d) && !take(f)) return false;
    return true;
  }
  // A number outside the table has no faces listed, which again leaves an empty list and not an
  // error.
  if (p.number < 0 || static_cast<std::size_t>(p.number) >= facesOf.size()) return true;
  const bool any = p.type == kBpPatchSurface && p.name.starts_with("PT_");
  for (const std::int32_t f : facesOf[static_cast<std::size_t>(p.number)])
    if ((any || hasbit(cs.faces(f).flags, bit)) && !take(f)) return false;
  return true;
}

void bpReadFieldInfo(BpMain& m, const ft::LsScript& s, BpCase& cs) {
  const std::string given = ft::trimr(m.PrefRes) + ".kphi";
  os::Unit u;
  cf::KphiFile f;
  if (!ft::lsOpenStream(u, inputname(given, m.tools.os)) || !cf::readKphi(u, f))
    bpError(m, s, bpMsg(m, 15) + ": " + given);
  ft::lsCloseUnit(u);
  // The order in which the records are appended is the variable numbering: the first PHI variable
  // is 1, and the user variables follow after the last PHI one. The result columns are read in
  // this same order.
  bpAllocate(m, s, "FieldInfo", [&] {
    cs.FieldInfo.clear();
    for (const auto* list : {&f.phi, &f.user})
      for (const cf::KphiField& v : *list)
        cs.FieldInfo.push_back({v.name, v.PPoint, static_cast<std::int32_t>(v.location)});
    cs.users.clear();
    // Only the names are known at this point; the values come from the result header in
    // bpReadResults.
    for (const std::string& n : f.scalars) cs.users.push_back({n, 0.0f});
  });
  cs.NoVar = static_cast<std::int32_t>(cs.FieldInfo.size());
  cs.NSaved = static_cast<std::int32_t>(f.phi.size());
  cs.NUser = static_cast<std::int32_t>(f.scalars.size());
}

void bpReadGrid(BpMain& m, const ft::LsScript& s, BpCase& cs) {
  const std::string given = ft::trimr(m.PrefRes) + ".kgr";
  const std::string name = inputname(given, m.tools.os);
  // Reports the name as made from PrefRes, even when inputname opened a file found under another
  // name.
  const auto fail = [&] { bpError(m, s, bpMsg(m, 15) + ": " + given); };
  os::Unit u;
  const int form = cf::kgrOpen(u, name);
  if (form == 0) fail();
  const bool isbin = form == 1;
  const std::int64_t filesize = os::getfilesize(name);

  cf::KgrHeader h;
  if (!cf::readKgrHeader(u, h, isbin)) fail();
  if (h.TypeMesh != 3 && h.TypeMesh != 4) bpError(m, s, bpMsg(m, 17));
  cs.version = h.version;
  cs.title = h.title;
  cs.FlowMat = std::move(h.flow);
  cs.StructMat = std::move(h.structs);
  cs.FSModel = std::move(h.models);
  cs.x0 = h.domain[0];
  cs.LX = h.domain[1];
  cs.y0 = h.domain[2];
  cs.LY = h.domain[3];
  cs.z0 = h.domain[4];
  cs.LZ = h.domain[5];
  cs.kind = h.TypeMesh;

  cf::KgrUsSizes z;
  if (!cf::readKgrUsSizes(u, z, isbin)) fail();
  // Negated in 64 bits, where even the lowest 32-bit value has a magnitude. An NFZ of -20 gives NZ
  // 20 and no refinement along z.
  const std::int64_t nz = z.NFZ < 0 ? -std::int64_t{z.NFZ} : z.NFZ;
  // Summed in 64 bits so that three large counts cannot wrap, and tested before the axis arrays
  // are made.
  if (!fits(std::int64_t{z.NFX} + z.NFY + nz, 8, filesize)) fail();
  cs.NX = z.NFX;
  cs.NY = z.NFY;
  cs.NZNegative = z.NFZ < 0;
  cs.NZ = static_cast<std::int32_t>(nz);
  cs.MaxLevel = z.MaxLevel;
  cs.NoCells = z.NoCells;
  cs.NoFaces = z.NoFaces;
  cs.NoNodes = z.NoNodes;
  cs.NoFaceBS = z.NoFaceBS;
  cs.NoFaceFS = z.NoFaceFS;
  const cf::KgrUsRecordBytes least = cf::kgrUsMinRecordBytes(cs.version, isbin);
  // MaxLevel is limited before the factors are computed, because they shift by it, and the three
  // counts before the arrays are sized by them.
  if (cs.MaxLevel < 0 || cs.MaxLevel > kBpLevelLimit || !fits(cs.NoNodes, least.node, filesize) ||
      !fits(cs.NoCells, least.cell, filesize) || !fits(cs.NoFaces, least.face, filesize))
    fail();
  bpSetLevelFactors(cs.MaxLevel, cs.NX, true, cs.LevelFactor[0]);
  bpSetLevelFactors(cs.MaxLevel, cs.NY, true, cs.LevelFactor[1]);
  bpSetLevelFactors(cs.MaxLevel, cs.NZ, !cs.NZNegative, cs.LevelFactor[2]);

  bool ok = true;
  // A failed read inside the allocation step only clears ok; it is reported after the step, apart
  // from a failure to allocate.
  bpAllocate(m, s, "Grid arrays", [&] {
    readaxis(u, isbin, cs.NX, cs.usxf, cs.usxl, cs.usx, ok);
    readaxis(u, isbin, cs.NY, cs.usyf, cs.usyl, cs.usy, ok);
    readaxis(u, isbin, cs.NZ, cs.uszf, cs.uszl, cs.usz, ok);
    cs.nodes = cf::Array1<std::array<float, 3>>(cs.NoNodes);
    cs.cells = cf::Array1<BpCell>(cs.NoCells);
    cs.faces = cf::Array1<BpFace>(cs.NoFaces);
  });
  if (!ok) fail();
  cf::KgrUsRecords r(u, isbin);
  // The nodes are filled first because readcell and bpFaceGeometry look up coordinates as soon as
  // each record arrives.
  for (std::int32_t n = 1; n <= cs.NoNodes; ++n)
    if (!r.node(cs.nodes(n))) fail();

  cf::KgrUsCell rec;
  for (std::int32_t c = 1; c <= cs.NoCells; ++c) {
    const int stop = readcell(r, cs, rec, cs.cells(c));
    // The unsupported kind is reported with the number of the cell; other faults give the general
    // message with the file name.
    if (stop == 40) bpError(m, s, bpMsg(m, 40) + " " + std::to_string(c));
    if (stop != 0) fail();
  }

  cf::KgrUsFace frec;
  for (std::int32_t f = 1; f <= cs.NoFaces; ++f) {
    if (!r.face(cs.NoCells, cs.NoNodes, frec)) fail();
    BpFace& x = cs.faces(f);
    x.flags = frec.words[0];
    x.patch = frec.words[1];
    x.Cell1 = frec.ints[0];
    x.Cell2 = frec.ints[1];
    std::copy(frec.ints.begin() + 2, frec.ints.end(), x.nodes.begin());
    bpFaceGeometry(cs.nodes, cs.kind, x);
  }

  std::int32_t npatch = 0;
  // The record reader is finished before the patch count is read directly from the same unit, and
  // the count is tested before it sizes the patch array.
  if (!r.finish() || !ft::atreadint(u, npatch, isbin) || !fits(npatch, kPatchBytes, filesize))
    fail();
  bpAllocate(m, s, "Patches", [&] { cs.Patches = cf::Array1<BpPatch>(npatch); });
  for (BpPatch& p : cs.Patches) {
    cf::GridObject o;
    if (!cf::readKgrUsObject(u, o, isbin)) fail();
    p.name = o.Name;
    p.type = o.Kind;
    p.box = {o.ixF, o.ixL, o.iyF, o.iyL, o.izF, o.izL};
    p.shape = o.USType;
    p.number = o.ObjID;
    p.NoFaces = o.NoFaces;
  }
  ft::lsCloseUnit(u);
  bpAllocate(m, s, "Patch.fcList", [&] {
    // The faces are sorted by number once for all patches, so each numbered patch walks only its
    // own list. A patch that matches more faces than its record states makes the file count as
    // unreadable.
    const std::vector<std::vector<std::int32_t>> of = facesbynumber(cs);
    for (BpPatch& p : cs.Patches)
      if (!bpPatchFaces(cs, of, p)) fail();
  });
}

void bpCellsToNodes(BpCase& cs, std::span<float> weight) {
  // Both the weights and PHI are running sums, so they must start at zero. PHI must already have
  // NoNodes rows and NoVar columns, and weight at least NoNodes entries.
  std::fill(weight.begin(), weight.end(), 0.0f);
  std::fill(cs.PHI.begin(), cs.PHI.end(), 0.0f);
  // one pass over the cells for every variable: each node's sums still grow in cell order
  const auto nodes = static_cast<std::size_t>(cs.NoNodes);
  float* const phi = cs.PHI.data();
  for (std::int32_t i = 1; i <= cs.NoCells; ++i) {
    const BpCell& c = cs.cells(i);
    // Written as a negated comparison so that a volume that is not a number is skipped along with
    // zero and negative ones; one such cell would otherwise spoil all its nodes.
    if (!(c.volume > 0.0f)) continue;
    // Small cells weigh more. A node shared by a cell of value 10 and volume 1 and a cell of value
    // 20 and volume 4 gets (10 + 5) / (1 + 0.25) = 12.
    const float w = 1.0f / c.volume;
    for (int k = 0; k < c.nnodes; ++k)
      weight[static_cast<std::size_t>(c.nodes[static_cast<std::size_t>(k)] - 1)] += w;
    for (std::int32_t v = 1; v <= cs.NoVar; ++v) {
      const float x = cs.PHI_CELLS(i, v) / c.volume;
      // Column v of PHI as plain memory, one column after the other, hence the zero-based offsets
      // for variable and node.
      float* const node = phi + nodes * static_cast<std::size_t>(v - 1);
      for (int k = 0; k < c.nnodes; ++k)
        node[static_cast<std::size_t>(c.nodes[static_cast<std::size_t>(k)] - 1)] += x;
    }
  }
  // The weights depend on the cells alone, so one set serves every variable. A node no measured
  // cell touches has weight 0 and is set to 0 instead of being divided.
  for (std::int32_t v = 1; v <= cs.NoVar; ++v) {
    float* const node = phi + nodes * static_cast<std::size_t>(v - 1);
    for (std::size_t n = 0; n < nodes; ++n) node[n] = weight[n] > 0.0f ? node[n] / weight[n] : 0.0f;
  }
}

void bpReadResults(BpMain& m, const ft::LsScript& s, BpCase& cs) {
  const std::string given = ft::trimr(m.PrefRes) + ft::trim(m.step) + ".krs";
  const auto fail = [&] { bpError(m, s, bpMsg(m, 15) + ": " + given); };
  os::Unit u;
  const int form = cf::krsOpen(u, inputname(given, m.tools.os));
  if (form == 0) fail();
  cf::KrsUnitIn r(u, form == 1);
  cf::KrsHeader h;
  // A structured result is refused as well, since its values could not be matched to this grid's
  // cells or nodes.
  if (!cf::krsReadHeader(r, h) || cf::krsIsStructured(h.Head.TypeMesh)) fail();
  cs.timetext = h.TimeText;
  cs.time = h.Time;
  cs.iTimeStep = h.Head.iTIME;
  // Any mode other than 1 is treated as stored per node; the copy of the header used for reading
  // is set to 1 or 2 accordingly.
  cs.percell = h.Head.DataMode == 1;
  // Stops at the shorter of the two lists: a scalar the header gives no value for keeps 0, and
  // surplus values are ignored.
  for (std::size_t k = 0; k < cs.users.size() && k < h.UserScal.size(); ++k)
    cs.users[k].value = h.UserScal[k];
  // a result of another grid or another variables file would be read as this one's
  const std::int32_t count = cs.percell ? cs.NoCells : cs.NoNodes;
  if (h.Head.NoPHI + h.Head.NoSavedUSER != cs.NoVar ||
      (cs.percell ? h.Head.NoCELLS : h.Head.NoNodes) != count)
    fail();
  cf::KrsHead head = h.Head;
  head.DataMode = cs.percell ? 1 : 2;

  // PHI is made in both modes: it is read directly from a result per node and computed from
  // PHI_CELLS otherwise.
  bpAllocate(m, s, "PHI", [&] { cs.PHI = cf::Array<float, 2>({1, 1}, {cs.NoNodes, cs.NoVar}); });
  if (cs.percell)
    bpAllocate(m, s, "PHI_CELLS", [&] {
      cs.PHI_CELLS = cf::Array<float, 2>({1, 1}, {cs.NoCells, cs.NoVar});
    });
  // The values are read from the stream one variable after another, so the loop must run in the
  // numbering set by bpReadFieldInfo.
  for (std::int32_t v = 1; v <= cs.NoVar; ++v) {
    os::writeconsole("  **read = " + ft::trimr(cs.FieldInfo[static_cast<std::size_t>(v - 1)].name));
    if (!cf::krsReadVariable(r, head, cs.percell ? cs.PHI_CELLS.column(v) : cs.PHI.column(v)))
      fail();
  }
  ft::lsCloseUnit(u);
  if (!cs.percell) return;
  std::vector<float> onef_denom;
  bpAllocate(m, s, "PHI", [&] { onef_denom.resize(static_cast<std::size_t>(cs.NoNodes)); });
  bpCellsToNodes(cs, onef_denom);
}

namespace {

// The listing's numbers.
std::string listline(const ft::FFormat& f, std::string_view text, ft::FArg value) {
  const ft::FArg args[] = {text, value};
  return ft::fwrite(f, args);
}

// Appends the lowest and highest cell value of variable v with their cells and centroids. It needs
// values per cell, so the caller uses it only for such results.
void extremes(const BpCase& cs, std::int32_t v, std::vector<std::string>& lines) {
  static const ft::FFormat cell("(a,I10)");
  static const ft::FFormat value("(a,1pg12.4)");
  static const ft::FFormat point("(a,3(x,1pg12.4))");
  const std::span<const float> f = cs.cellvalues(v);
  std::int32_t imin = 0, imax = 0;
  float fmin = 1e20f, fmax = -1e20f;
  // The strict comparisons keep the lowest cell number among equal values and pass over values
  // that are not numbers.
  for (std::int32_t c = 1; c <= cs.NoCells; ++c) {
    const float x = f[static_cast<std::size_t>(c - 1)];
    if (x < fmin) {
      fmin = x;
      imin = c;
    }
    if (x > fmax) {
      fmax = x;
      imax = c;
    }
  }
  const auto block = [&](std::string_view tag, std::int32_t i, float x) {
    // Index 0 means no cell was picked, as on a grid without cells; the block then shows cell 0, a
    // zero centroid and the start value.
    const std::array<float, 3> cv = i > 0 ? cs.cells(i).cv : std::array<float, 3>{};
    const std::string t(tag);
    lines.push_back(listline(cell, "iCELL(" + t + ")................=", std::int64_t{i}));
    lines.push_back(listline(value, "F(" + t + ")....................=", x));
    const std::string cvtext = "CV(" + t + ")...................=";
    const ft::FArg args[] = {cvtext, cv[0], cv[1], cv[2]};
    lines.push_back(ft::fwrite(point, args));
  };
  lines.push_back("");
  lines.push_back("----------- " + ft::trimr(cs.FieldInfo[static_cast<std::size_t>(v - 1)].name) +
                  " -----------------------");
  block("min", imin, fmin);
  lines.push_back("");
  block("max", imax, fmax);
}

}  // namespace

void bpWriteListing(const BpMain& m, const BpCase& cs) {
  static const ft::FFormat integer("(a,I12)");
  static const ft::FFormat value("(a,1pg12.4)");
  const std::string name = ft::trimr(m.OutPrefix) + ".lst";
  std::vector<std::string> lines = {
      "========= Параметры KRS-файла ==========================",
      "1. Файл результатов.........= " + ft::trimr(m.CaseName),
      "2. Номер Файла результатов..= " + ft::trim(m.step),
      listline(integer, "3. iTimeStep................=", std::int64_t{cs.iTimeStep}),
      listline(value, "4. Time.....................=", cs.time),
      listline(value, "5. LX.......................=", cs.LX),
      listline(value, "6. LY.......................=", cs.LY),
      listline(value, "7. LZ.......................=", cs.LZ),
      cs.percell ? "8. Хранение полей...........= в ячейках"
                 : "8. Хранение полей...........= в вершинах",
  };
  if (cs.percell)
    for (std::int32_t v = 1; v <= cs.NoVar; ++v) extremes(cs, v, lines);
  // The script is read after the listing is made: a listing of the script's own name would
  // replace it.
  std::error_code same;
  // The error code form of equivalent returns false instead of throwing, so a listing that does
  // not exist yet counts as different from the script.
  const std::string script = ft::findinputfile(m.script, m.tools.os);
  os::Unit u;
  bool ok = !(!script.empty() && std::filesystem::equivalent(script, name, same)) &&
            ft::lsOpenText(u, name, true);
  // After the first failed write the remaining lines are skipped, but the unit is still closed,
  // and a failed close counts as a failed listing too.
  for (const std::string& l : lines) ok = ok && u.write_line(l);
  if (u.is_open()) ok = u.close() && ok;
  if (!ok) os::writeconsole(bpMsg(m, 42) + " " + name);
}

void bpLoadCase(BpMain& m, const ft::LsScript& s, BpCase& cs) {
  const std::string label = bpMsg(m, 14);
  const struct {
    const char* tag;
    void (*read)(BpMain&, const ft::LsScript&, BpCase&);
  } steps[] = {{" KPHI", bpReadFieldInfo}, {" KGR", bpReadGrid}, {" KRS", bpReadResults}};
  // The order is binding: bpReadResults checks its header against NoVar from the first step and
  // the cell or node count from the second, and the listing needs the centroids and values of
  // both.
  for (const auto& step : steps) {
    bpProgressBegin(m, label + step.tag);
    step.read(m, s, cs);
    bpProgressEnd(m, label + step.tag);
  }
  bpWriteListing(m, cs);
}

}  // namespace bp
