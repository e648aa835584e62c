// The grid file <case>.kgr into the document, and the cut-boundary-layer file <case>.kcbl.
// Every count is checked against what is left of the file before anything is sized by it, so a
// short or damaged file is refused ("Неверная структура файла геометрии") instead of asking for
// memory it cannot fill; a record that cannot be read gives the read-error box with the path.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>

#include "casefile/kcbl.h"
#include "casefile/kgr.h"
#include "ftools/atFile.h"
#include "gui/postview/aDoc.h"
#include "os/atOS.h"

namespace fieldscope {

namespace {

const QString kBadGrid = QStringLiteral("Неверная структура файла геометрии");

// Faces are read in blocks of this many records.
constexpr std::int32_t kFaceBlock = 100000;

// The smallest patch record: a name and 19 (structured) or 22 four-byte words.
constexpr std::int64_t kStkPatchBytes = 16 + 19 * 4;
constexpr std::int64_t kUsPatchBytes = 16 + 22 * 4;

void noMemory(const char* tag) {
  DocError(QStringLiteral("Мало памяти\n") + QString::fromLatin1(tag));
}

// Slot 0 holds the placeholder, so the n-th name of the file is found at index n: three names give
// a table of four entries.
std::vector<QString> nameTable(const std::vector<std::string>& names) {
  std::vector<QString> t;
  t.reserve(names.size() + 1);
  t.push_back(QStringLiteral("???"));
  for (const std::string& n : names) t.push_back(CaseText(n));
  return t;
}

// The used nodes of a cell: its node numbers before the first 0.
}  // namespace

// The size is taken by path and the position from the stream, so u must be open on gridFile_. A
// failure of either gives 0, which makes the callers' checks refuse whatever still needs bytes.
std::int64_t TADoc::GridBytesLeft(os::Unit& u) const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(gridFile_, ec);
  const long at = u.file() ? std::ftell(u.file()) : -1;
  if (ec || at < 0) return 0;
  return static_cast<std::int64_t>(size) - at;
}

bool TADoc::ReadPatchCount(os::Unit& u, bool isbin, std::int64_t recordBytes) {
  std::int32_t count = 0;
  if (!ft::atreadint(u, count, isbin)) {
    ReadErrorBox(gridFile_);
    return false;
  }
  // recordBytes is 64-bit, so the product is formed in 64 bits and a huge count cannot wrap to a
  // small one. Ten structured patches need 10 * 92 = 920 bytes left; a count of 0 passes and gives
  // a grid without patches.
  if (count < 0 || count * recordBytes > GridBytesLeft(u)) {
    DocError(kBadGrid);
    return false;
  }
  PatchCount = count;
  // The two tables are numbered differently: patch n is PatchRecs[n], with slot 0 unused, but
  // Patches[n - 1].
  PatchRecs.assign(std::size_t(count) + 1, TPatchRec{});
  Patches.assign(std::size_t(count), scene::TScenePatch{});
  return true;
}

// Fills both halves of patch n, the document's record and the scene's copy of its index box, from
// one file object. n must be 1..PatchCount and ReadPatchCount must have sized the tables. The
// fields special to one grid form are left to the caller, who gets the record by reference.
TPatchRec& TADoc::TakePatchRecord(const cf::GridObject& o, int n) {
  TPatchRec& p = PatchRecs[std::size_t(n)];
  p.Name = CaseText(o.Name);
  p.PatchType = o.Kind;
  p.IX1 = o.ixF;
  p.IX2 = o.ixL;
  p.IY1 = o.iyF;
  p.IY2 = o.iyL;
  p.IZ1 = o.izF;
  p.IZ2 = o.izL;
  p.ViewCode = o.TypeCode;
  p.HasCellMask = o.IsMapCV;
  p.MarkFaces = o.IsVolume;
  p.Uniform = o.Uniform;
  scene::TScenePatch& s = Patches[std::size_t(n) - 1];
  s.Shown = false;
  s.i1 = p.IX1;
  s.i2 = p.IX2;
  s.j1 = p.IY1;
  s.j2 = p.IY2;
  s.k1 = p.IZ1;
  s.k2 = p.IZ2;
  s.TypeCode = p.ViewCode;
  return p;
}

bool TADoc::ReadGrid(os::Unit& u, bool isbin, const TDocStatus& status) {
  // Stays false through every early return below, because by then part of the old grid may already
  // be overwritten. It turns true only after the grid body, the axis names and the slab are all
  // set.
  GridLoaded = false;
  cf::KgrHeader h;
  if (!cf::readKgrHeader(u, h, isbin)) {
    ReadErrorBox(gridFile_);
    return false;
  }
  GridVersion = h.version;
  Title = CaseText(h.title);
  FlowMatNames = nameTable(h.flow);
  StructMatNames = nameTable(h.structs);
  PorousModelNames = nameTable(h.models);
  FlowMatCount = std::int32_t(h.flow.size());
  StructMatCount = std::int32_t(h.structs.size());
  PorousModelCount = std::int32_t(h.models.size());
  X0 = h.domain[0];
  LX = h.domain[1];
  Y0 = h.domain[2];
  LY = h.domain[3];
  Z0 = h.domain[4];
  LZ = h.domain[5];
  XMax = X0 + LX;
  YMax = Y0 + LY;
  ZMax = Z0 + LZ;
  DomainLo = {X0, Y0, Z0};
  DomainHi = {XMax, YMax, ZMax};
  SetGridMode(h.TypeMesh);
  IsStructured = h.TypeMesh == 1 || h.TypeMesh == 2;
  // Works from LX, LY, LZ, XMax and the cylindrical flag, so the domain and the mode come first.
  // For a cylindrical grid with XMax 3 and an angle LY of 2, between pi/2 and pi, the box is 6 by
  // 3 and the image shifts by 3 along X.
  CalcSceneBox();
  if (!(IsUnstructured ? ReadUnstructuredGrid(u, isbin, status) : ReadStructuredGrid(u, isbin)))
    return false;

  // Entries 0..2 name the axes and 3..5 the plane across each axis. For axis a, counted from 0,
  // entries 6 + a and 9 + a name the two directions inside that plane: across Y (a = 1) they are X
  // and Z.
  static const char* const kCartesian[12] = {"X", "Y", "Z", "YZ", "XZ", "XY",
                                             "Y", "X", "X", "Z",  "Z",  "Y"};
  static const char* const kCylindrical[12] = {"R",  "Fi", "Z", "FiZ", "RZ", "RFi",
                                               "Fi", "R",  "R", "Z",   "Z",  "Fi"};
  for (std::size_t k = 0; k < 12; ++k)
    AxisNames[k] = QString::fromLatin1(IsCylindrical ? kCylindrical[k] : kCartesian[k]);

  if (Dimensions == 3) {
    // A 3D grid opens on its second Z layer, which in a structured grid is the first one inside
    // the boundary layer.
    SlabAxis = 3;
    SlabPos = 2;
  } else {
    // A flat grid is cut across its one-cell axis, where 1 is the sole position. If several axes
    // have one cell, X is preferred, then Y.
    SlabPos = 1;
    SlabAxis = NX == 1 ? 1 : NY == 1 ? 2 : 3;
  }
  // No field is loaded yet. SetFieldAxes gives these their ranges later, and only for structured
  // grids; on an unstructured grid it returns at once and they stay 0.
  FieldIFirst = FieldILast = FieldJFirst = FieldJLast = FieldKFirst = FieldKLast = 0;
  GridLoaded = true;
  return true;
}

// ---- structured grid ------------------------------------------------------------------------

bool TADoc::ReadStructuredGrid(os::Unit& u, bool isbin) {
  cf::StkGrid g;
  if (!cf::readKgrAxes(u, g, isbin)) {
    ReadErrorBox(gridFile_);
    return false;
  }
  NX = g.NX;
  NY = g.NY;
  NZ = g.NZ;
  // Widened before multiplying, so the cell count cannot wrap in 32 bits: 2000 cells on each axis
  // give 8e9, which the check below can then refuse as larger than INT32_MAX.
  const std::int64_t cells = std::int64_t{NX} * NY * NZ;
  // A code table is in the file only when its name list is not empty, the same rule by which the
  // reading loop skips tables. With two lists and 1000 cells the check asks for 2004 bytes in
  // binary form and 8004 in text form.
  const int fields = (FlowMatCount > 0) + (StructMatCount > 0) + (PorousModelCount > 0);
  // a byte takes one byte in the binary form and at least four ("(20I4)") in the text form
  if (cells > INT32_MAX || fields * cells * (isbin ? 1 : 4) + 4 > GridBytesLeft(u)) {
    DocError(kBadGrid);
    return false;
  }
  const int nmax = std::max({NX, NY, NZ});
  try {
    const std::pair<int, int> axes[3] = {{0, NX}, {1, NY}, {2, NZ}};
    for (const auto& [a, n] : axes) {
      // Indexing starts at 1. F has one slot more than C because a one-cell axis also stores its
      // far face, at F[2].
      F[std::size_t(a)].assign(std::size_t(n) + 2, 0.0);
      C[std::size_t(a)].assign(std::size_t(n) + 1, 0.0);
    }
    DX.assign(std::size_t(NX) + 1, 0.0f);
    DY.assign(std::size_t(NY) + 1, 0.0f);
    DZ.assign(std::size_t(NZ) + 1, 0.0f);
    FX.assign(std::size_t(NX) + 2, 0.0f);
    FY.assign(std::size_t(NY) + 2, 0.0f);
    FZ.assign(std::size_t(NZ) + 2, 0.0f);
    PosX.assign(std::size_t(NX) + 1, 0.0f);
    PosY.assign(std::size_t(NY) + 1, 0.0f);
    PosZ.assign(std::size_t(NZ) + 1, 0.0f);
    Field.assign(std::size_t(cells) + 1, 0.0f);
    CellFlowMat.assign(std::size_t(cells) + 1, 0);
    CellStructMat.assign(std::size_t(cells) + 1, 0);
    CellPorousModel.assign(std::size_t(cells) + 1, 0);
    LineBuf1.assign(std::size_t(nmax) + 2, 0.0f);
    LineBuf2.assign(std::size_t(nmax) + 2, 0.0f);
    // Large enough for a slab across whichever axis: its first direction is X or Y, its second Y
    // or Z. A grid of 10 x 20 x 5 gives 22 * 22 + 2 = 486 values.
    SlabValues.assign(std::size_t(std::max(NX, NY) + 2) * std::size_t(std::max(NY, NZ) + 2) + 2,
                      0.0f);
  } catch (const std::bad_alloc&) {
    noMemory("{StructGrid}");
    return false;
  }

  // One axis seen through references, so the loop below writes straight into the document's arrays
  // and index limits.
  struct Axis {
    int n;
    const cf::Array1<float>&face, &centre, &size;
    std::vector<double>&F, &C;
    std::vector<float>&D, &W;
    int &first, &last;
  };
  Axis axes[3] = {{NX, g.xface, g.x, g.dx, XF, XC, DX, FX, IFirst, ILast},
                  {NY, g.yface, g.y, g.dy, YF, YC, DY, FY, JFirst, JLast},
                  {NZ, g.zface, g.z, g.dz, ZF, ZC, DZ, FZ, KFirst, KLast}};
  Dimensions = 3;
  for (Axis& a : axes) {
    for (int i = 1; i <= a.n; ++i) {
      a.F[std::size_t(i)] = a.face(i);
      a.C[std::size_t(i)] = a.centre(i);
      a.D[std::size_t(i)] = a.size(i);
    }
    // A one-cell axis has no boundary cells: its cell is both first and last, and its upper face
    // is built from the lower face plus the size. It also takes one off Dimensions.
    if (a.n == 1) {
      a.F[2] = double(a.face(1) + a.size(1));
      a.first = a.last = 1;
      --Dimensions;
    } else {
      // Cells 1 and n are the boundary cells, so the interior runs from 2 to n - 1. FindCellX and
      // its siblings hold a structured coordinate to the same range.
      a.first = 2;
      a.last = a.n - 1;
    }
    // The weight of cell i is its half size over the distance between centres i - 1 and i. Equal
    // cells give 0.5; a cell of size 3 after one of size 1, centres 2 apart, gives 1.5 / 2 = 0.75.
    // The two end cells have no such pair to use and take 1.
    a.W[1] = 1;
    if (a.n > 1) {
      a.W[std::size_t(a.n)] = 1;
      for (int i = 2; i <= a.n - 1; ++i)
        a.W[std::size_t(i)] =
            a.D[std::size_t(i)] * 0.5f / float(a.C[std::size_t(i)] - a.C[std::size_t(i) - 1]);
    }
  }

  const std::pair<std::int32_t, std::vector<std::int32_t>*> bytes[3] = {
      {FlowMatCount, &CellFlowMat},
      {StructMatCount, &CellStructMat},
      {PorousModelCount, &CellPorousModel}};
  for (const auto& [count, table] : bytes) {
    // A skipped table keeps the zeros it was assigned above, and zero is the code for no material
    // or model.
    if (count <= 0) continue;
    cf::Array3<std::int8_t> a;
    if (!cf::readKgrByteField(u, a, NX, NY, NZ, isbin)) {
      ReadErrorBox(gridFile_);
      return false;
    }
    // The file's bytes are signed; going through uint8_t keeps codes above 127 positive, so a
    // stored -56 becomes 200.
    for (int k = 1; k <= NZ; ++k)
      for (int j = 1; j <= NY; ++j)
        for (int i = 1; i <= NX; ++i)
          (*table)[std::size_t(CellIndex(i, j, k))] = static_cast<std::uint8_t>(a(i, j, k));
  }

  if (!ReadPatchCount(u, isbin, kStkPatchBytes)) return false;
  for (int n = 1; n <= PatchCount; ++n)
    if (!ReadStructuredPatch(u, isbin, n)) return false;
  MarkPatchFaces();
  return true;
}

bool TADoc::ReadStructuredPatch(os::Unit& u, bool isbin, int n) {
  // The flags are read into a local object first and moved into the patch record only after the
  // whole object was accepted, so a refused patch leaves its record untouched.
  cf::GridObject o;
  // a flag word takes two bytes in the binary form and six ("(12I6)") in the text form
  const std::int64_t maxFlags = GridBytesLeft(u) / (isbin ? 2 : 6);
  if (!cf::readKgrObject(u, o, NX, NY, NZ, isbin, maxFlags)) {
    DocError(kBadGrid);
    return false;
  }
  TakePatchRecord(o, n).CellMask = std::move(o.Flags);
  return true;
}

// ---- unstructured grid ----------------------------------------------------------------------

void TADoc::SetLevelSpans(bool flatZ) {
  // Cleared over the full arrays, so levels above MaxLevel do not keep spans of an earlier grid.
  LevelSpanX.fill(0);
  LevelSpanY.fill(0);
  LevelSpanZ.fill(0);
  for (int L = 0; L <= MaxLevel; ++L) {
    // A cell of level L covers 2^(MaxLevel - L) background cells along an axis; the span is that
    // count less one, the step from its first index to its last. With MaxLevel 3, level 0 has span
    // 7, level 1 has 3 and level 3 has 0, so a level 1 cell at I = 9 fills 9..12.
    const std::int32_t span = (std::int32_t{1} << (MaxLevel - L)) - 1;
    LevelSpanX[std::size_t(L)] = NX == 1 ? 0 : span;
    LevelSpanY[std::size_t(L)] = NY == 1 ? 0 : span;
    // With flatZ, refinement does not divide Z, so a cell of whatever level is one layer thick.
    LevelSpanZ[std::size_t(L)] = NZ == 1 || flatZ ? 0 : span;
  }
}

bool TADoc::ReadUnstructuredGrid(os::Unit& u, bool isbin, const TDocStatus& status) {
  cf::KgrUsSizes z;
  if (!cf::readKgrUsSizes(u, z, isbin)) {
    ReadErrorBox(gridFile_);
    return false;
  }
  // The sign of NFZ is a flag and its magnitude the layer count: -4 means four layers with every Z
  // span 0. Widening first keeps the negation valid even for the smallest 32-bit value.
  const std::int64_t nz = z.NFZ < 0 ? -std::int64_t{z.NFZ} : z.NFZ;
  const cf::KgrUsRecordBytes least = cf::kgrUsMinRecordBytes(GridVersion, isbin);
  // Each axis stores a lower and an upper bound per cell, hence the factor 2. Axes of 10, 10 and 5
  // cells need 200 bytes in binary form or 650 in text form, before nodes, cells and faces are
  // added at their smallest record sizes.
  const std::int64_t need = 2 * (std::int64_t{z.NFX} + z.NFY + nz) * (isbin ? 4 : 13) +
                            z.NoNodes * least.node + z.NoCells * least.cell +
                            z.NoFaces * least.face;
  // The limit of 30 on MaxLevel keeps the shift in SetLevelSpans within a 32-bit integer, and the
  // axis limits keep each background index within 16 signed bits.
  if (z.NFX < 1 || z.NFY < 1 || nz < 1 || nz > INT16_MAX || z.NFX > INT16_MAX ||
      z.NFY > INT16_MAX || z.MaxLevel < 0 || z.MaxLevel > 30 || need > GridBytesLeft(u)) {
    DocError(kBadGrid);
    return false;
  }
  NX = z.NFX;
  NY = z.NFY;
  NZ = std::int32_t(nz);
  MaxLevel = z.MaxLevel;
  CellCount = z.NoCells;
  FaceCount = z.NoFaces;
  NodeCount = z.NoNodes;
  try {
    const std::pair<int, int> axes[3] = {{0, NX}, {1, NY}, {2, NZ}};
    for (const auto& [a, n] : axes) {
      C[std::size_t(a)].assign(std::size_t(n) + 1, 0.0);
      F[std::size_t(a)].assign(std::size_t(n) + 2, 0.0);
    }
    XLo.assign(std::size_t(NX) + 1, 0.0f);
    YLo.assign(std::size_t(NY) + 1, 0.0f);
    ZLo.assign(std::size_t(NZ) + 1, 0.0f);
    XHi.assign(std::size_t(NX) + 2, 0.0f);
    YHi.assign(std::size_t(NY) + 2, 0.0f);
    ZHi.assign(std::size_t(NZ) + 2, 0.0f);
    Cells.assign(std::size_t(CellCount) + 1, TUSCell{});
    UCells.assign(std::size_t(CellCount) + 1, scene::TSceneUCell{});
    // Empty for versions up to 210. ReadUSCellRecords writes here under the same version test;
    // change both together, or it would write into an empty table.
    BadCellFlags.assign(GridVersion > 210 ? std::size_t(CellCount) + 1 : 0, 0);
    Faces.assign(std::size_t(FaceCount) + 1, TUSFace{});
    FaceGeom.assign(std::size_t(FaceCount) + 1, TFaceGeom{});
    FaceNodes.assign(std::size_t(FaceCount) + 1, std::array<int, 6>{});
    Nodes.assign(std::size_t(NodeCount) + 1, std::array<float, 3>{});
    // A variable may hold one value per cell or per node, so the buffer is sized for the larger
    // count.
    Field.assign(std::size_t(std::max(CellCount, NodeCount)) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    noMemory("{UnStructGrid}");
    return false;
  }
  // Must precede the cell records, whose check against the background grid uses these spans.
  SetLevelSpans(z.NFZ < 0);

  struct Axis {
    int n;
    std::vector<float>&lo, &hi;
    std::vector<double>&F, &C;
  };
  Axis axes[3] = {
      {NX, XLo, XHi, F[0], C[0]}, {NY, YLo, YHi, F[1], C[1]}, {NZ, ZLo, ZHi, F[2], C[2]}};
  for (Axis& a : axes) {
    if (!cf::readKgrUsAxis(u, std::span<float>(a.lo).subspan(1), std::span<float>(a.hi).subspan(1),
                           a.n, isbin)) {
      ReadErrorBox(gridFile_);
      return false;
    }
    // Centres are midpoints, F takes the lower bounds, and the last upper bound closes it at n +
    // 1. Cells 0..1 and 1..3 give centres 0.5 and 2 and faces 0, 1, 3.
    for (int i = 1; i <= a.n; ++i) {
      a.C[std::size_t(i)] = (a.lo[std::size_t(i)] + a.hi[std::size_t(i)]) * 0.5f;
      a.F[std::size_t(i)] = a.lo[std::size_t(i)];
    }
    a.F[std::size_t(a.n) + 1] = a.hi[std::size_t(a.n)];
  }

  {
    // Nodes come before cells because each cell's box and centre are computed from node
    // coordinates as it is read. The reader is finished before the faces are read directly from u.
    cf::KgrUsRecords r(u, isbin);
    for (std::int32_t n = 1; n <= NodeCount; ++n)
      if (!r.node(Nodes[std::size_t(n)])) {
        ReadErrorBox(gridFile_);
        return false;
      }
    status.Show(QStringLiteral("Идет загрузка сеточной информации, Чтение ЯЧЕЕК!"));
    if (!ReadUSCellRecords(r) || !r.finish()) return false;
  }
  status.Show(QStringLiteral("Идет загрузка сеточной информации, Чтение ГРАНЕЙ!"));
  if (!ReadUSFaces(u, isbin)) return false;
  CalcFaceGeom();

  status.Show(QStringLiteral("Идет загрузка сеточной информации, Чтение ПАТЧЕЙ!"));
  Dimensions = 3 - (NX == 1) - (NY == 1) - (NZ == 1);
  // Unlike a structured grid, no boundary layer is set apart here: the index limits cover the
  // whole background grid.
  IFirst = JFirst = KFirst = 1;
  ILast = NX;
  JLast = NY;
  KLast = NZ;
  const int nmax = std::max({NX, NY, NZ});
  LineBuf1.assign(2 * std::size_t(nmax) + 2, 0.0f);
  LineBuf2.assign(2 * std::size_t(nmax) + 2, 0.0f);

  // The patches come after the cells and faces, because collecting a patch's members searches
  // those tables.
  if (!ReadPatchCount(u, isbin, kUsPatchBytes)) return false;
  for (int n = 1; n <= PatchCount; ++n)
    if (!ReadUSPatch(u, isbin, n)) {
      DocError(QStringLiteral("Сбой при чтении Patch !"));
      return false;
    }
  // This file is optional: its absence or a bad structure does not make the grid load fail.
  ReadCBLFile(status);
  return true;
}

bool TADoc::ReadUSCellRecords(cf::KgrUsRecords& r) {
  cf::KgrUsCell rec;
  const bool flagWord = GridVersion > 210;
  for (std::int32_t k = 1; k <= CellCount; ++k) {
    if (!r.cellHead(GridVersion, rec) || !r.cellInts(NodeCount, rec)) {
      ReadErrorBox(gridFile_);
      return false;
    }
    TUSCell& c = Cells[std::size_t(k)];
    c.I = rec.words[0];
    c.J = rec.words[1];
    c.K = rec.words[2];
    c.ObjID = rec.words[3];
    if (flagWord) BadCellFlags[std::size_t(k)] = static_cast<std::uint16_t>(rec.words[4]);
    c.Level = static_cast<std::uint8_t>(rec.bytes[0]);
    c.FlowMat = static_cast<std::uint8_t>(rec.bytes[1]);
    c.StructMat = static_cast<std::uint8_t>(rec.bytes[2]);
    c.PorousModel = static_cast<std::uint8_t>(rec.bytes[3]);
    c.Shape = static_cast<std::uint8_t>(rec.bytes[4]);
    c.VertexCode = {rec.ints[0], rec.ints[1]};
    // The first two integers are vertex codes and the rest node numbers. Zeroing first leaves 0,
    // the end mark of the node list, in slots the copy does not reach.
    c.NodeNo.fill(0);
    std::copy(rec.ints.begin() + 2, rec.ints.end(), c.NodeNo.begin());
    // a cell must lie in the background grid: the views index by its span
    if (c.Level > MaxLevel || c.I < 1 || c.J < 1 || c.K < 1 || c.I + LevelSpanX[c.Level] > NX ||
        c.J + LevelSpanY[c.Level] > NY || c.K + LevelSpanZ[c.Level] > NZ) {
      // The level is tested first because it indexes the span arrays in the later tests. With NX =
      // 16 and a span of 3, a cell at I = 14 would end at 17 and is refused.
      DocError(kBadGrid);
      return false;
    }
    const int used = c.UsedNodes();
    // Summed in double to lose less precision. The first node seeds the box, so no starting
    // extremes are needed; a cell without nodes keeps its default box and centre. The centre is
    // the mean of the nodes, not a volume centroid.
    std::array<double, 3> sum{};
    for (int m = 0; m < used; ++m) {
      const std::array<float, 3>& p = Nodes[std::size_t(c.NodeNo[std::size_t(m)])];
      for (std::size_t a = 0; a < 3; ++a) {
        if (m == 0 || p[a] < c.BoxMin[a]) c.BoxMin[a] = p[a];
        if (m == 0 || p[a] > c.BoxMax[a]) c.BoxMax[a] = p[a];
        sum[a] += p[a];
      }
    }
    if (used > 0)
      for (std::size_t a = 0; a < 3; ++a) c.Centre[a] = float(sum[a] / used);
    scene::TSceneUCell& s = UCells[std::size_t(k)];
    s.Flow = c.FlowMat != 0;
    s.Solid = c.StructMat != 0;
    s.FS = c.PorousModel != 0;
    // the slab and the probe choose a cell by its box (a cut cell's is smaller than its span)
    s.Lo = {c.BoxMin[0], c.BoxMin[1], c.BoxMin[2]};
    s.Hi = {c.BoxMax[0], c.BoxMax[1], c.BoxMax[2]};
    // Background indices Span steps beyond First are included: First 9 with Span 3 means 9..12.
    s.First = {c.I, c.J, c.K};
    s.Span = {LevelSpanX[c.Level], LevelSpanY[c.Level], LevelSpanZ[c.Level]};
  }
  return true;
}

bool TADoc::ReadUSFaces(os::Unit& u, bool isbin) {
  // One buffer serves all blocks, which bounds the extra memory: 250000 faces are read as 100000,
  // 100000 and 50000. A smaller grid gets a buffer of just its own face count.
  std::vector<cf::KgrUsFace> block(std::size_t(std::min(FaceCount, kFaceBlock)));
  for (std::int32_t first = 1; first <= FaceCount; first += kFaceBlock) {
    const std::int32_t n = std::min(kFaceBlock, FaceCount - first + 1);
    const std::span<cf::KgrUsFace> part = std::span<cf::KgrUsFace>(block).first(std::size_t(n));
    if (!cf::readKgrUsFaces(u, CellCount, NodeCount, part, isbin)) {
      DocError(QStringLiteral("Ошибка чтения граней из KGR!"));
      return false;
    }
    for (std::int32_t m = 0; m < n; ++m) {
      const cf::KgrUsFace& f = part[std::size_t(m)];
      TUSFace& d = Faces[std::size_t(first + m)];
      d.Flags = f.words[0];
      d.ObjID = f.words[1];
      // The first two integers are the cells on either side; CollectPlaneFaces later picks one of
      // them by the sign of its axis. The remaining integers are node numbers.
      d.CellA = f.ints[0];
      d.CellB = f.ints[1];
      std::copy(f.ints.begin() + 2, f.ints.end(), FaceNodes[std::size_t(first + m)].begin());
    }
  }
  return true;
}

void TADoc::CalcFaceGeom() {
  for (std::int32_t f = 1; f <= FaceCount; ++f) {
    const std::array<int, 6>& nodes = FaceNodes[std::size_t(f)];
    TFaceGeom& g = FaceGeom[std::size_t(f)];
    int used = 0;
    double s[3] = {0, 0, 0};
    // The node list ends at the first 0 or after six nodes, and the face centre is the mean of the
    // nodes found.
    while (used < 6 && nodes[std::size_t(used)] != 0) {
      const std::array<float, 3>& p = Nodes[std::size_t(nodes[std::size_t(used)])];
      for (std::size_t a = 0; a < 3; ++a) s[a] += p[a];
      ++used;
    }
    if (used > 0) g.Centre = {float(s[0] / used), float(s[1] / used), float(s[2] / used), 1.0f};
    // Fewer than three nodes span no plane, so such a face keeps its default normal.
    if (used < 3) continue;
    const std::array<float, 3>&p1 = Nodes[std::size_t(nodes[0])],
                            &p2 = Nodes[std::size_t(nodes[1])], &p3 = Nodes[std::size_t(nodes[2])];
    // The normal is (p2 - p1) x (p3 - p1), so its direction follows the node order: (0,0,0),
    // (1,0,0), (0,1,0) gives +Z. Only the first three nodes count.
    const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Collinear nodes give length 0 and keep the default normal instead of dividing by zero. The
    // fourth component is 0 for a direction, where the centre has 1 for a point.
    if (len > 0) g.Normal = {float(n[0] / len), float(n[1] / len), float(n[2] / len), 0.0f};
  }
}

bool TADoc::ReadUSPatch(os::Unit& u, bool isbin, int n) {
  cf::GridObject o;
  if (!cf::readKgrUsObject(u, o, isbin)) return false;
  TPatchRec& p = TakePatchRecord(o, n);
  p.USKind = o.USType;
  p.USParam = o.ObjID;
  p.USCellCount = o.NoCells;
  p.USFaceCount = o.NoFaces;
  scene::TScenePatch& s = Patches[std::size_t(n) - 1];
  // the lists hold what is found, never more than the grid has
  s.UCells.clear();
  s.UFaces.clear();
  // The file's count only guides the reservation: a negative one becomes 0 and one above the
  // grid's total is cut to it.
  s.UCells.reserve(std::size_t(std::clamp(p.USCellCount, 0, CellCount)));
  s.UFaces.reserve(std::size_t(std::clamp(p.USFaceCount, 0, FaceCount)));
  // USKind decides how the members are found and what USParam means: an object number for 1 and 2,
  // a cell number for 3, a signed axis for 5. Kind 4 uses the index box alone. An unknown kind
  // fails the whole grid load.
  switch (p.USKind) {
    case 1:
      CollectObjectCells(n);
      return true;
    case 2:
      CollectObjectFaces(n);
      return true;
    case 3:
      // A cell number outside the grid leaves the list empty, yet the patch is accepted.
      if (p.USParam >= 1 && p.USParam <= CellCount) s.UCells.push_back(p.USParam);
      return true;
    case 4:
      CollectBoxCells(n);
      return true;
    case 5:
      CollectPlaneFaces(n);
      return true;
    default:
      return false;
  }
}

void TADoc::CollectObjectCells(int n) {
  const TPatchRec& p = PatchRecs[std::size_t(n)];
  std::vector<int>& cells = Patches[std::size_t(n) - 1].UCells;
  // The search stops at the declared count, so with 5 declared and 8 matching the first 5 are
  // taken. Finding only 3 brings the message, but loading goes on.
  for (std::int32_t k = 1; k <= CellCount && std::int32_t(cells.size()) < p.USCellCount; ++k)
    if (Cells[std::size_t(k)].ObjID == p.USParam) cells.push_back(k);
  if (std::int32_t(cells.size()) != p.USCellCount)
    DocError(QStringLiteral("Неверная структура US-патча %1").arg(p.Name));
}

void TADoc::CollectObjectFaces(int n) {
  const TPatchRec& p = PatchRecs[std::size_t(n)];
  std::vector<int>& faces = Patches[std::size_t(n) - 1].UFaces;
  // A mask of 0 accepts every face of the object; otherwise the face must also carry the mask's
  // bit. For patch type 4, a face with Flags 6 is passed over, since 6 & 1 is 0.
  std::int16_t mask = 0;
  if (p.PatchType == 4)
    mask = 1;
  else if (p.PatchType == 5)
    mask = 2048;
  else if (p.PatchType == 7)
    mask = 8192;
  else if (p.PatchType == 2 && p.Name.startsWith(QStringLiteral("PF_")))
    mask = 1024;
  for (std::int32_t f = 1; f <= FaceCount && std::int32_t(faces.size()) < p.USFaceCount; ++f) {
    const TUSFace& face = Faces[std::size_t(f)];
    if (face.ObjID == p.USParam && (mask == 0 || (face.Flags & mask) != 0)) faces.push_back(f);
  }
  if (std::int32_t(faces.size()) != p.USFaceCount)
    DocError(QStringLiteral("Неверная структура US-патча %1\n NoPatchFaces= %2\n NoObjFaces = %3")
                 .arg(p.Name)
                 .arg(p.USFaceCount)
                 .arg(faces.size()));
}

void TADoc::CollectBoxCells(int n) {
  const TPatchRec& p = PatchRecs[std::size_t(n)];
  std::vector<int>& cells = Patches[std::size_t(n) - 1].UCells;
  for (std::int32_t k = 1; k <= CellCount && std::int32_t(cells.size()) < p.USCellCount; ++k) {
    const TUSCell& c = Cells[std::size_t(k)];
    // A cell is taken when its index range overlaps the patch's on all three axes, touching ends
    // included. A cell filling I = 9..12 belongs to a patch of 12..20, but not to one of 13..20.
    if (c.I <= p.IX2 && c.I + LevelSpanX[c.Level] >= p.IX1 && c.J <= p.IY2 &&
        c.J + LevelSpanY[c.Level] >= p.IY1 && c.K <= p.IZ2 && c.K + LevelSpanZ[c.Level] >= p.IZ1)
      cells.push_back(k);
  }
}

void TADoc::CollectPlaneFaces(int n) {
  const TPatchRec& p = PatchRecs[std::size_t(n)];
  std::vector<int>& faces = Patches[std::size_t(n) - 1].UFaces;
  // The magnitude of USParam is the axis and its sign the side: -2 means faces normal to Y, judged
  // by their CellA, and +2 the same faces by CellB.
  const int axis = std::abs(p.USParam);
  if (axis < 1 || axis > 3) return;
  static const std::int16_t kBit[3] = {kFaceNormalX, kFaceNormalY, kFaceNormalZ};
  const int lo[3] = {p.IX1, p.IY1, p.IZ1}, hi[3] = {p.IX2, p.IY2, p.IZ2};
  for (std::int32_t f = 1; f <= FaceCount && std::int32_t(faces.size()) < p.USFaceCount; ++f) {
    const TUSFace& face = Faces[std::size_t(f)];
    if ((face.Flags & kBit[axis - 1]) == 0) continue;
    const std::int32_t k = p.USParam > 0 ? face.CellB : face.CellA;
    // A face with no valid cell on the chosen side cannot be placed in the index box and is left
    // out.
    if (k < 1 || k > CellCount) continue;
    const TUSCell& c = Cells[std::size_t(k)];
    const int first[3] = {c.I, c.J, c.K};
    const int span[3] = {LevelSpanX[c.Level], LevelSpanY[c.Level], LevelSpanZ[c.Level]};
    bool ok = true;
    // Along the normal the cell must contain the patch's lower index, and the upper one is
    // ignored; across it, overlap is enough. With lower index 5, a cell filling 5..6 passes and
    // one filling 6..7 does not.
    for (int a = 0; a < 3 && ok; ++a) {
      if (a == axis - 1)
        ok = first[a] <= lo[a] && lo[a] <= first[a] + span[a];
      else
        ok = first[a] <= hi[a] && first[a] + span[a] >= lo[a];
    }
    if (ok) faces.push_back(f);
  }
}

void TADoc::ReadCBLFile(const TDocStatus& status) {
  // Stays false when the file is absent, which brings no message, or cannot be read, which does.
  HasCBL = false;
  const std::string name = FindCaseFile(CaseDir + CaseName + ".kcbl");
  if (name.empty()) return;
  status.Show(QStringLiteral("Идет загрузка KCBL-файла !"));
  std::int32_t layers = 0;
  std::vector<cf::KcblPair> pairs;
  if (!cf::readKcbl(name, layers, pairs)) {
    DocError(QStringLiteral("Неверная структура KCBL файла"));
    return;
  }
  // Pairs naming a cell outside the grid are ignored; if a cell appears twice, the later pair's
  // layer stands.
  for (const cf::KcblPair& pr : pairs)
    if (pr.cell >= 1 && pr.cell <= CellCount) Cells[std::size_t(pr.cell)].CBLLayer = pr.layer;
  HasCBL = true;
}

}  // namespace fieldscope
