/*
 * Fills the shared field data from the variables, grid, results and boundary-layer files, strictly
 * in that order. The variables file sets the counts and names, the grid file sets the cells and
 * nodes, and the results loader refuses values whose counts differ from either. The boundary-layer
 * step then marks cells the grid step has made. The first three loaders take turns on one binary
 * unit, so each closes it before the next opens it. Any failure ends the run through lsError, so
 * no caller has to handle a half-loaded step. The report and the release work on the same data
 * afterwards.
 */
#include "vididev/lsFieldData.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "casefile/kcbl.h"
#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "casefile/uskgeom.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"
#include "vididev/lsContext.h"

namespace ls {

namespace {

constexpr std::size_t kLsFileNameLen = 256;
constexpr int kMsgLoad = 27, kMsgRead = 28, kMsgAlloc = 29, kMsgKind = 30, kMsgNodes = 31,
              kMsgReport = 32, kMsgPyramid = 60;

// The name of a data file: the prefix (and the step) without trailing blanks and the extension.
std::string dataname(const LsFieldData& f, std::string_view ext, bool step = false) {
  // Blanks are trimmed from each part before joining, so prefix "run/case  ", step "0100  " and
  // ".krs" give "run/case0100.krs".
  return ft::trimcut(
      ft::trimr(f.PrefixRES) + (step ? ft::trimr(f.NoResStep) : "") + std::string(ext),
      kLsFileNameLen);
}

// Callers use the checked value straight after this call with no return of their own, so it must
// never come back.
[[noreturn]] void readerror(const LsContext& c, const std::string& name) {
  lsError(c.script, lsMsg(c.main, kMsgRead) + ": " + name);
}

// Runs the allocation; one that fails ends the run with message 29 and the item's name.
template <class F>
void allocate(const LsContext& c, std::string_view what, F&& f) {
  // Only bad_alloc is turned into the message; any other exception passes through. The callable
  // runs in place, so results reach the caller through its reference captures.
  try {
    f();
  } catch (const std::bad_alloc&) {
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ": " + std::string(what));
  }
}

// The file of the name by the rule of input names, or the read error.
std::string findfile(const LsContext& c, const std::string& name) {
  const std::string path = ft::findinputfile(name, c.main.tools.os);
  if (path.empty()) readerror(c, name);
  return path;
}

// The bytes of the file after the unit's position.
std::int64_t bytesleft(os::Unit& u, const std::string& path) {
  // A size or position that cannot be obtained counts as 0 bytes left, which makes the caller's
  // test refuse any positive need.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  const long at = std::ftell(u.file());
  if (ec || at < 0) return 0;
  return static_cast<std::int64_t>(size) - at;
}

// Columns of a cell of level L beyond its first one: 2^(MaxLevel - L) - 1, none along a
// direction that is not refined. Spans beyond any grid (MaxLevel above 30) are held at the
// largest integer: no cell fits them.
void levelspans(std::array<std::int32_t, kLsLevels>& span, std::int32_t MaxLevel, bool flat) {
  // Levels above MaxLevel keep 0, and so does every level of an unrefined direction, where a cell
  // covers just its first column.
  span.fill(0);
  if (flat) return;
  // With MaxLevel 3, levels 0 to 3 get 7, 3, 1 and 0. The shift is done in 64 bits because
  // MaxLevel may reach 39, and the minimum then brings the result back into 32 bits.
  for (std::int32_t L = 0; L <= MaxLevel; ++L)
    span[static_cast<std::size_t>(L)] = static_cast<std::int32_t>(
        std::min<std::int64_t>((std::int64_t{1} << (MaxLevel - L)) - 1, INT32_MAX));
}

// The first and last faces of the n columns of an axis, and their centres.
void readaxis(const LsContext& c, os::Unit& u, bool isbin, const std::string& name, std::int32_t n,
              cf::Array1<float>& lo, cf::Array1<float>& hi, cf::Array1<float>& mid) {
  // The three arrays must already hold n elements. Faces at 0.5 and 1.0 give a centre of 0.75.
  if (!cf::readKgrUsAxis(u, lo.span(), hi.span(), n, isbin)) readerror(c, name);
  for (std::int32_t i = 1; i <= n; ++i) mid(i) = (lo(i) + hi(i)) / 2;
}

// True when the cell's columns lie within the background grid.
bool columnsok(const LsFieldData& f, const LsCell& cell) {
  // The level is tested first because it indexes the span tables below.
  if (cell.Level < 0 || cell.Level > f.MaxLevel) return false;
  const std::size_t L = static_cast<std::size_t>(cell.Level);
  const auto within = [](std::int32_t first, std::int32_t span, std::int32_t n) {
    // The sum is 64-bit because a span can be the largest 32-bit integer. With 8 columns and a
    // span of 3, a cell starting at column 5 ends at 8 and fits; one starting at 6 ends at 9 and
    // is refused.
    return first >= 1 && std::int64_t{first} + span <= n;
  };
  return within(cell.ix, f.LevelSpanX[L], f.NFX) && within(cell.iy, f.LevelSpanY[L], f.NFY) &&
         within(cell.iz, f.LevelSpanZ[L], f.NFZ);
}

// The grid arrays after the header (the unit positioned at the sizes record).
void lsReadGridArrays(LsContext& c, os::Unit& u, bool isbin, const std::string& name,
                      const std::string& path) {
  LsFieldData& f = c.field;
  cf::KgrUsSizes s;
  if (!cf::readKgrUsSizes(u, s, isbin)) readerror(c, name);
  // The sign only carries the "not refined in Z" mark. Widening before negating keeps the most
  // negative 32-bit value from overflowing, and the range test below then rejects it.
  const std::int64_t nfz = s.NFZ < 0 ? -std::int64_t{s.NFZ} : s.NFZ;
  // The bound on MaxLevel also keeps levelspans inside its kLsLevels entries.
  if (s.NFX < 1 || s.NFY < 1 || nfz < 1 || nfz > INT32_MAX || s.MaxLevel < 0 ||
      s.MaxLevel >= kLsLevels)
    readerror(c, name);
  f.NFX = s.NFX;
  f.NFY = s.NFY;
  f.NFZ = static_cast<std::int32_t>(nfz);
  f.IsNoRefZ = s.NFZ < 0;
  f.MaxLevel = s.MaxLevel;
  f.NoCells = s.NoCells;
  f.NoGridFaces = s.NoFaces;
  f.w8 = s.NoFaceBS;
  f.w9 = s.NoFaceFS;
  f.NoNodes = s.NoNodes;
  // A direction with a single column is treated as flat; Z is flat as well when its count was
  // stored negative. These spans must be set before the cell loop, where columnsok reads them.
  levelspans(f.LevelSpanX, f.MaxLevel, f.NFX == 1);
  levelspans(f.LevelSpanY, f.MaxLevel, f.NFY == 1);
  levelspans(f.LevelSpanZ, f.MaxLevel, f.NFZ == 1 || f.IsNoRefZ);
  // the counts must fit in what is left of the file before anything is sized by them
  const cf::KgrUsRecordBytes least = cf::kgrUsMinRecordBytes(f.GridVersion, isbin);
  // Each column has two axis values, first and last face, of 4 bytes in binary or at least 13 in
  // the other form. A binary grid of 100 x 50 x 20 columns thus needs 2 * 170 * 4 = 1360 bytes for
  // its axes, plus the least size of each node, cell and face record.
  const std::int64_t need = 2 * (std::int64_t{f.NFX} + f.NFY + f.NFZ) * (isbin ? 4 : 13) +
                            f.NoNodes * least.node + f.NoCells * least.cell +
                            f.NoGridFaces * least.face;
  if (need > bytesleft(u, path)) readerror(c, name);
  allocate(c, "Grid arrays", [&] {
    for (auto [n, axis] : {std::pair{f.NFX, std::array{&f.usxf, &f.usxl, &f.usx}},
                           std::pair{f.NFY, std::array{&f.usyf, &f.usyl, &f.usy}},
                           std::pair{f.NFZ, std::array{&f.uszf, &f.uszl, &f.usz}}})
      for (cf::Array1<float>* a : axis) *a = cf::Array1<float>(n);
    f.nodes = cf::Array1<std::array<float, 3>>(f.NoNodes);
    f.cells = cf::Array1<LsCell>(f.NoCells);
    f.faces = cf::Array1<LsFace>(f.NoGridFaces);
  });
  // The reads follow the order of the file: the X, Y and Z axes, then nodes, cells and faces.
  // Nodes must come before the other two, which look up their coordinates to work out centres,
  // volumes and areas.
  readaxis(c, u, isbin, name, f.NFX, f.usxf, f.usxl, f.usx);
  readaxis(c, u, isbin, name, f.NFY, f.usyf, f.usyl, f.usy);
  readaxis(c, u, isbin, name, f.NFZ, f.uszf, f.uszl, f.usz);
  cf::KgrUsRecords r(u, isbin);
  for (std::array<float, 3>& p : f.nodes)
    if (!r.node(p)) readerror(c, name);
  const bool cyl = f.GridKind == 4;
  cf::KgrUsCell rec;
  // Scratch coordinates, x, y, z for each node in turn, shared by the cell and face loops. It is
  // sized for a cell, which has more nodes than a face.
  float pts[3 * kLsCellNodes];
  for (std::int32_t i = 1; i <= f.NoCells; ++i) {
    if (!r.cellHead(f.GridVersion, rec) || !r.cellInts(f.NoNodes, rec)) readerror(c, name);
    LsCell& cell = f.cells(i);
    cell.ix = rec.words[0];
    cell.iy = rec.words[1];
    cell.iz = rec.words[2];
    cell.ObjID = rec.words[3];
    cell.Flags = rec.words[4];
    cell.Level = rec.bytes[0];
    cell.MatF = rec.bytes[1];
    cell.MatS = rec.bytes[2];
    cell.ModelFS = rec.bytes[3];
    const int kind = rec.bytes[4];
    // Kind 14 is not accepted: the run ends with message 60 and the cell's number.
    if (kind == 14) lsError(c.script, lsMsg(c.main, kMsgPyramid) + " " + ft::trim(ft::inttostr(i)));
    if (!columnsok(f, cell)) readerror(c, name);
    // The first two integers are the cut code and the rest are node numbers, so 10 integers mean 8
    // nodes. k must not exceed kLsCellNodes, the size of both Nodes and pts.
    const int k = static_cast<int>(rec.ints.size()) - 2;
    float sum[3] = {0, 0, 0};
    for (int m = 0; m < k; ++m) {
      const std::int32_t n = rec.ints[static_cast<std::size_t>(2 + m)];
      // Node numbers start at 1, and a 0 inside the list would later be taken for its end.
      if (n < 1) readerror(c, name);
      cell.Nodes[static_cast<std::size_t>(m)] = n;
      const std::array<float, 3>& p = f.nodes(n);
      for (int d = 0; d < 3; ++d) {
        pts[3 * m + d] = p[static_cast<std::size_t>(d)];
        sum[d] += p[static_cast<std::size_t>(d)];
      }
    }
    // Every node weighs the same, so for an irregular cell this need not be the centre of its
    // volume.
    for (int d = 0; d < 3; ++d)
      cell.Centre[static_cast<std::size_t>(d)] = sum[d] / static_cast<float>(k);
    const ft::CutCode code{rec.ints[0], rec.ints[1]};
    // Grid kind 4 takes the cylindrical volume routine and kind 3 the plain one; both get the same
    // kind, cut code and points.
    cell.Volume = cyl ? cf::uskCylCellVolume(kind, k, code, pts)
                      : cf::uskCellVolumeByType(kind, k, code, pts);
  }
  cf::KgrUsFace rf;
  for (LsFace& face : f.faces) {
    if (!r.face(f.NoCells, f.NoNodes, rf)) readerror(c, name);
    // A record naming cells 12 and 7 is stored as {7, 12}.
    face.cells = {rf.ints[1], rf.ints[0]};
    face.words = rf.words;
    int n = 0;
    float sum[3] = {0, 0, 0};
    // The list ends at the first 0 or after six numbers: 5, 9, 8, 4, 0, 0 gives n = 4.
    for (; n < kLsFaceNodes && rf.ints[static_cast<std::size_t>(2 + n)] != 0; ++n) {
      const std::int32_t node = rf.ints[static_cast<std::size_t>(2 + n)];
      face.Nodes[static_cast<std::size_t>(n)] = node;
      const std::array<float, 3>& p = f.nodes(node);
      for (int d = 0; d < 3; ++d) {
        pts[3 * n + d] = p[static_cast<std::size_t>(d)];
        sum[d] += p[static_cast<std::size_t>(d)];
      }
    }
    // A face without nodes keeps its zero centre instead of dividing by zero.
    if (n > 0)
      for (int d = 0; d < 3; ++d)
        face.Centre[static_cast<std::size_t>(d)] = sum[d] / static_cast<float>(n);
    float normal[3];
    face.Area = ft::areapolygon(pts, n, normal);
  }
  if (!r.finish()) readerror(c, name);
  // A line along any axis crosses at most this many columns, so one set of work arrays serves all
  // three directions. A grid of 100 x 50 x 20 gets 100 elements.
  const std::int32_t line = std::max({f.NFX, f.NFY, f.NFZ});
  allocate(c, "Arrays XYZ", [&] {
    f.xyz = cf::Array1<float>(line);
    f.fxyz = cf::Array1<float>(line);
    f.fxyz2 = cf::Array1<float>(line);
    f.cellid = cf::Array1<std::int32_t>(line);
  });
}

// One listing line through a format.
void listitem(LsContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  c.units.listing.write_line(ft::fwrite(fmt, args));
}

}  // namespace

std::vector<std::string> LsFieldData::names() const {
  std::vector<std::string> n;
  n.reserve(fieldinfo.size());
  for (const LsFieldInfo& v : fieldinfo) n.push_back(v.name);
  return n;
}

void lsLoadFieldData(LsContext& c) {
  // The old step is released before anything is read, so two steps never occupy memory together.
  lsFreeFieldData(c);
  // The order matters: KRS checks itself against the counts from KPHI and KGR, and KCBL writes
  // into the cells KGR made.
  constexpr std::pair<std::string_view, void (*)(LsContext&)> kSteps[] = {
      {"KPHI", lsLoadKPHI}, {"KGR", lsLoadKGR}, {"KRS", lsLoadKRS}, {"KCBL", lsLoadKCBL}};
  for (const auto& [word, load] : kSteps) {
    const std::string text = "   " + lsMsg(c.main, kMsgLoad) + " " + std::string(word);
    lsStageMessage(c.main, text, 1);
    load(c);
    lsStageMessage(c.main, text, 0);
  }
}

void lsLoadKPHI(LsContext& c) {
  LsFieldData& f = c.field;
  const std::string name = dataname(f, ".kphi");
  const std::string path = findfile(c, name);
  os::Unit& u = c.units.binary;
  cf::KphiFile k;
  if (!os::open_binary_file(u, path, false)) readerror(c, name);
  bool ok = false;
  // The reader allocates while it reads, so the whole call is guarded and its result comes out
  // through ok.
  allocate(c, "FieldInfo", [&] { ok = cf::readKphi(u, k); });
  u.close();
  if (!ok) readerror(c, name);
  f.NoPHI = static_cast<std::int32_t>(k.phi.size());
  f.NoUSER = static_cast<std::int32_t>(k.user.size());
  f.fieldinfo.clear();
  // Solver variables go first, so an index here is also the column in usf: with 5 solver
  // variables, the first user variable is number 6.
  for (const auto* list : {&k.phi, &k.user})
    for (const cf::KphiField& v : *list)
      f.fieldinfo.push_back({v.name, v.PPoint, static_cast<std::int32_t>(v.location)});
  f.scaluser.clear();
  // The values stay 0 until lsLoadKRS copies them from the results file.
  for (const std::string& s : k.scalars) f.scaluser.push_back({s, 0.0f});
}

void lsLoadKGR(LsContext& c) {
  LsFieldData& f = c.field;
  const std::string name = dataname(f, ".kgr");
  const std::string path = findfile(c, name);
  os::Unit& u = c.units.binary;
  const int form = cf::kgrOpen(u, path);
  if (form == 0) readerror(c, name);
  const bool isbin = form == 1;
  cf::KgrHeader h;
  if (!cf::readKgrHeader(u, h, isbin)) readerror(c, name);
  f.GridVersion = h.version;
  f.title = h.title;
  f.flowmat = h.flow;
  f.structmat = h.structs;
  f.fsmodel = h.models;
  f.sizes = h.domain;
  f.GridKind = h.TypeMesh;
  if (f.GridKind != 3 && f.GridKind != 4) lsError(c.script, lsMsg(c.main, kMsgKind));
  // Reading goes on from where the header ended, so nothing may move the unit in between.
  lsReadGridArrays(c, u, isbin, name, path);
  u.close();
}

void lsLoadKRS(LsContext& c) {
  LsFieldData& f = c.field;
  const std::string name = dataname(f, ".krs", true);
  const std::string path = findfile(c, name);
  os::Unit& u = c.units.binary;
  const int form = cf::krsOpen(u, path);
  if (form == 0) readerror(c, name);
  cf::KrsUnitIn in(u, form == 1);
  cf::KrsHeader h;
  if (!cf::krsReadHeader(in, h)) readerror(c, name);
  // The loops below size and index by the counts in the field data, not by those of this header,
  // so both must agree before any value is read.
  const cf::KrsHead& hd = h.Head;
  // a file of another grid or of other variables
  if (cf::krsIsStructured(hd.TypeMesh) || hd.NoCELLS != f.NoCells || hd.NoNodes != f.NoNodes ||
      hd.NoPHI != f.NoPHI || hd.NoSavedUSER != f.NoUSER ||
      hd.NoUSERSCAL != static_cast<std::int32_t>(f.scaluser.size()))
    readerror(c, name);
  f.TimeRES = h.Time;
  for (std::size_t k = 0; k < f.scaluser.size(); ++k) f.scaluser[k].value = h.UserScal[k];
  // One column per variable and one row per cell, both from 1. A column taken as a span counts
  // from 0, hence the i - 1 below.
  allocate(c, "PHI", [&] { f.usf = cf::Array<float, 2>({1, 1}, {f.NoCells, f.NoVars()}); });
  // Mode 2 holds values at nodes, which need averaging; in other modes each variable is read
  // straight into its column.
  if (hd.DataMode != 2) {
    for (std::int32_t j = 1; j <= f.NoVars(); ++j)
      if (!cf::krsReadVariable(in, hd, f.usf.column(j))) readerror(c, name);
  } else {
    // Holds one variable at a time and is reused for the next. It counts from 0, so node n is at n
    // - 1.
    std::vector<float> atnodes;
    allocate(c, "PHI", [&] { atnodes.resize(static_cast<std::size_t>(f.NoNodes)); });
    for (std::int32_t j = 1; j <= f.NoVars(); ++j) {
      if (!cf::krsReadVariable(in, hd, atnodes)) readerror(c, name);
      const std::span<float> v = f.usf.column(j);
      // A plain mean over the cell's nodes up to the first 0: nodes with values 1, 2 and 6 give 3.
      for (std::int32_t i = 1; i <= f.NoCells; ++i) {
        const LsCell& cell = f.cells(i);
        float sum = 0;
        int n = 0;
        for (; n < kLsCellNodes && cell.Nodes[static_cast<std::size_t>(n)] != 0; ++n)
          sum += atnodes[static_cast<std::size_t>(cell.Nodes[static_cast<std::size_t>(n)] - 1)];
        v[static_cast<std::size_t>(i - 1)] = sum / static_cast<float>(n);
      }
    }
    os::writeconsole(lsMsg(c.main, kMsgNodes));
  }
  u.close();
}

void lsLoadKCBL(LsContext& c) {
  LsFieldData& f = c.field;
  // Reset here because releasing a step keeps its counts; without a file the previous step's
  // number would remain.
  f.NoCBL = 0;
  const std::string name = dataname(f, ".kcbl");
  const std::string path = ft::findinputfile(name, c.main.tools.os);
  // This file is optional, so its absence ends the step quietly, while the other loaders stop the
  // run.
  if (path.empty()) return;
  std::int32_t columns = 0;
  std::vector<cf::KcblPair> pairs;
  if (!cf::readKcbl(path, columns, pairs)) readerror(c, name);
  for (const cf::KcblPair& p : pairs) {
    if (p.cell < 1 || p.cell > f.NoCells || p.layer < 1) readerror(c, name);
    LsCell& cell = f.cells(p.cell);
    cell.icbl = p.layer;
    // The flag comes from the cell's grid record, so the two files must agree on which cells
    // belong to the boundary layer.
    if ((cell.Flags & kClfCBLCell) == 0)
      lsError(c.script, "Внутренняя ошибка :Нет флага clfCBL_CELL  для ячейки ID= " +
                            ft::trim(ft::inttostr(p.cell)));
    // This is the highest column number, not the number of pairs: columns 1, 4 and 4 give 4.
    // FieldXY sizes its table by it and indexes with icbl - 1.
    f.NoCBL = std::max(f.NoCBL, p.layer);
  }
}

void lsReportFieldData(LsContext& c) {
  const LsFieldData& f = c.field;
  if (f.NoCells <= 0) return;
  const std::string equals = " " + std::string(58, '=');
  c.units.listing.write_line("");
  c.units.listing.write_line(equals);
  c.units.listing.write_line(" ===    " + lsMsg(c.main, kMsgReport));
  c.units.listing.write_line(equals);
  c.units.listing.write_line(" 1. Prefix RES.........................= " + ft::trimr(f.PrefixRES));
  c.units.listing.write_line(" 2. NoResStep..........................= " + ft::trimr(f.NoResStep));
  const std::pair<std::string_view, float> reals[] = {
      {" 3. TimeRES............................= ", f.TimeRES},
      {" 4. SizeX..............................= ", f.SizeX()},
      {" 5. SizeY..............................= ", f.SizeY()},
      {" 6. SizeZ..............................= ", f.SizeZ()}};
  for (const auto& [label, v] : reals) listitem(c, "(a,1pg12.5)", {label, v});
  listitem(c, "(a,3(1x,I5))",
           {" 7. NFX / NFY / NFZ....................= ", std::int64_t{f.NFX}, std::int64_t{f.NFY},
            std::int64_t{f.NFZ}});
  listitem(c, "(a,I12)", {" 8. NoCells............................= ", std::int64_t{f.NoCells}});
  listitem(c, "(a,I4)", {" 9. NoPHI..............................= ", std::int64_t{f.NoPHI}});
  listitem(c, "(a,I4)", {"10. NoUSER.............................= ", std::int64_t{f.NoUSER}});
  c.units.listing.write_line("11. Name(PHI/User).....................: ");
  std::string line;
  for (std::size_t i = 0; i < f.fieldinfo.size(); ++i) {
    if (!line.empty()) line += ' ';
    line.append(ft::trimr(f.fieldinfo[i].name)).push_back(',');
    // Names are written eight to a line: ten variables give a line of eight that keeps its closing
    // comma, then a line of two with the last comma removed.
    if ((i + 1) % 8 == 0) {
      c.units.listing.write_line("     " + ft::trimr(line));
      line.clear();
    }
  }
  if (!line.empty()) {
    line.pop_back();
    c.units.listing.write_line("     " + line);
  }
}

void lsFreeFieldData(LsContext& c) {
  LsFieldData& f = c.field;
  // The X axis array stands for the whole load: if it was never allocated, there is no step to
  // release.
  if (!f.usxf.allocated()) return;
  // Swapping with an empty temporary gives the memory back, which clear() would not be bound to
  // do.
  std::vector<LsFieldInfo>().swap(f.fieldinfo);
  std::vector<LsScalUser>().swap(f.scaluser);
  for (auto* names : {&f.flowmat, &f.structmat, &f.fsmodel})
    std::vector<std::string>().swap(*names);
  for (cf::Array1<float>* a : {&f.usxf, &f.usxl, &f.usx, &f.usyf, &f.usyl, &f.usy, &f.uszf, &f.uszl,
                               &f.usz, &f.xyz, &f.fxyz, &f.fxyz2})
    a->release();
  f.nodes.release();
  f.cells.release();
  f.faces.release();
  f.cellid.release();
  f.usf.release();
}

}  // namespace ls
