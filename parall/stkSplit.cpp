/*
 * Splits the block of CVs over the process grid and prepares what the halo exchange needs. Control
 * runs through stkSplitDomain: old links are cleared, stkSetupTopology finds the position and
 * neighbours, stkSplitRange turns them into index ranges, and stkSetupLinks derives rectangles and
 * buffer sizes from those ranges. Each step reads what the previous one stored in the shared
 * StkSplit, so their order is fixed. mpChooseProcGrid and stkCheckSubDomains stand apart: they
 * work on plain counts, before a StkSplit is filled.
 */
#include "parall/stkSplit.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "ftools/atStop.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

// The order is shared data: slots2D in kindInfo, kEdgeLabel and the diag array of the grid3D
// service all refer to these positions, so reordering an entry means changing them too. Slots 1-12
// come in opposite pairs (1 with 2, 3 with 4, and so on); the opposite corners are 13 with 19, 14
// with 20, 15 with 17 and 16 with 18.
const std::array<std::array<int, 3>, 20> kStkDiagOffsets = {{
    {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 0},  {1, 0, 1},  {-1, 0, -1}, {1, 0, -1},
    {-1, 0, 1},  {0, 1, 1},   {0, -1, -1}, {0, -1, 1},  {0, 1, -1}, {1, -1, -1}, {-1, -1, -1},
    {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1},
}};

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

// Each report routine is guarded by this test, either in itself or at its call, so a process
// without an open information file still does all the set-up work.
bool canWrite(const os::Unit* info) {
  return info != nullptr && info->is_open();
}

// One free-form (list-directed) line.
void writeList(os::Unit* info, std::initializer_list<ft::FArg> args) {
  info->write_line(ft::listwrite(std::span<const ft::FArg>(args.begin(), args.size())));
}

// The records of one formatted write.
void writeFormatted(os::Unit* info, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  const ft::FFormat f(fmt);
  // One format can yield several records: the slash in "(/a)" ends an empty record first, which
  // puts a blank line above a title.
  for (const std::string& line :
       ft::fwrite_records(f, std::span<const ft::FArg>(args.begin(), args.size())))
    info->write_line(line);
}

// ---- process grid ----

// Direction orders of mpChooseProcGrid by the largest cut counts Mx, My, Mz, smallest first.
std::array<int, 3> directionOrder(i64 Mx, i64 My, i64 Mz) {
  // The mix of strict and non-strict comparisons makes the cases exclusive and settles equal
  // counts. For example (4, 4, 8) gives Y, X, Z, while three equal counts match no test and fall
  // through to Z, Y, X. The result matters beyond speed, because mpChooseProcGrid keeps the first
  // of equally cheap splits.
  if (Mx < My && My <= Mz) return {0, 1, 2};
  if (Mx <= Mz && Mz < My) return {0, 2, 1};
  if (Mz < Mx && Mx < My) return {2, 0, 1};
  if (My <= Mx && Mx < Mz) return {1, 0, 2};
  if (My < Mz && Mz <= Mx) return {1, 2, 0};
  return {2, 1, 0};
}

// ---- topology ----

enum class Kind { XPipe, YPipe, ZPipe, XYPipe, XZPipe, YZPipe, XYZPipe };

// The first-column labels of the report lines, one set per label width.
struct ReportLabels {
  std::string_view NoPROC;
  std::array<std::string_view, 3> pos;   // IxSD, IySD, IzSD when the direction comes first
  std::array<std::string_view, 3> NoSD;  // NoSD(X), NoSD(Y), NoSD(Z) likewise
  std::string_view MyID;
  std::array<std::string_view, 3> low;  // W, S, L link ids
};
constexpr ReportLabels kLabels1D = {" NoPROC.....=",
                                    {" IxSD.......=", " IySD.......=", " IzSD=......="},
                                    {" NoSD(X)....=", " NoSD(Y)....=", " NoSD(Z)....="},
                                    " MyID.......=",
                                    {" W_linkID...=", " S_linkID...=", " L_linkID...="}};
// The empty entries are not reached: the XY kind starts with X, so only the X position and count
// labels are used, and it has no Z links to print.
constexpr ReportLabels kLabelsXY = {" NoPROC......=",
                                    {" IxSD........=", "", ""},
                                    {" NoSD(X).....=", "", ""},
                                    " MyID........=",
                                    {" W_linkID....=", " S_linkID....=", ""}};
constexpr ReportLabels kLabels19 = {
    " NoPROC...........=",
    {" IxSD.............=", " IySD.............=", ""},
    {" NoSD(X)..........=", " NoSD(Y)..........=", ""},
    " MyID.............=",
    {" W_linkID.........=", " S_linkID.........=", " L_linkID.........="}};
// Second labels of a line, for a direction that is not the first on it.
constexpr std::array<std::string_view, 3> kPosNext = {" IxSD=", " IySD=", " IzSD="};
constexpr std::array<std::string_view, 3> kNoSDNext = {" NoSD(X)=", " NoSD(Y)=", " NoSD(Z)="};
constexpr std::array<std::string_view, 3> kHighNext = {" E_linkID=", " N_linkID=", " H_linkID="};
// Labels of the edge slots 1..12 in the two-dimensional reports.
constexpr std::array<std::string_view, 12> kEdgeLabel = {
    " EN_linkID........=", " WS_linkID........=", " ES_linkID........=", " WN_linkID........=",
    " EH_linkID........=", " WL_linkID........=", " EL_linkID........=", " WH_linkID........=",
    " HN_linkID........=", " LS_linkID........=", " HS_linkID........=", " LN_linkID........="};

// What a topology kind reports: its title, its split directions and its labels, and the slots
// that take the diagonals of the two-dimensional service, in its order.
struct KindInfo {
  std::string_view title;
  std::vector<int> dirs;
  const ReportLabels* labels;
  std::array<int, 4> slots2D;  // 0 when the kind has no two-dimensional diagonals
};

// The last four numbers translate the diagonal order of the two-dimensional service, (-1,-1),
// (+1,-1), (+1,+1), (-1,+1), into slots. For XZ the second entry is slot 7, whose offset (1, 0,
// -1) is high X and low Z.
KindInfo kindInfo(Kind k) {
  switch (k) {
    case Kind::XPipe:
      return {" --- X-PIPE topology is used ---", {0}, &kLabels1D, {}};
    case Kind::YPipe:
      return {" --- Y-PIPE topology is used ---", {1}, &kLabels1D, {}};
    case Kind::ZPipe:
      return {" --- Z-PIPE topology is used ---", {2}, &kLabels1D, {}};
    case Kind::XYPipe:
      return {" --- XY-PIPE topology is used ---", {0, 1}, &kLabelsXY, {2, 3, 1, 4}};
    case Kind::XZPipe:
      return {" --- XZ-PIPE topology is used ---", {0, 2}, &kLabels19, {6, 7, 5, 8}};
    case Kind::YZPipe:
      return {" --- YZ-PIPE topology is used ---", {1, 2}, &kLabels19, {10, 12, 9, 11}};
    case Kind::XYZPipe:
      break;
  }
  return {" --- XYZ-PIPE topology is used ---", {0, 1, 2}, &kLabels19, {}};
}

// A direction counts as split only with more than one sub-domain. An unsplit 1 x 1 x 1 grid
// matches none of the six tests and is treated as the three-dimensional kind.
Kind topologyKind(const std::array<i32, 3>& NoSD) {
  const bool x = NoSD[0] > 1, y = NoSD[1] > 1, z = NoSD[2] > 1;
  if (x && !y && !z) return Kind::XPipe;
  if (!x && y && !z) return Kind::YPipe;
  if (!x && !y && z) return Kind::ZPipe;
  if (x && y && !z) return Kind::XYPipe;
  if (x && !y && z) return Kind::XZPipe;
  if (!x && y && z) return Kind::YZPipe;
  return Kind::XYZPipe;
}

// Only the identity of the neighbour is set here, with -1 meaning none. Rectangles and counts wait
// for setRects, which needs the index ranges.
void setLink(TSplitLink& l, i32 id) {
  l.LinkID = id;
  l.IsLINK = id != -1;
}

void writeTopologyReport(const StkSplit& s, const NtRun& run, const KindInfo& k,
                         std::array<i32, 3> pos, std::array<i32, 6> side, os::Unit* info) {
  writeFormatted(info, "(/a)", {k.title});
  const ReportLabels& lb = *k.labels;
  // The first split direction opens the line with a wide label from the kind's set; later ones are
  // appended with the short kPosNext and kNoSDNext labels. An XZ grid thus reports IxSD and IzSD
  // on one line.
  const int d0 = k.dirs.front();
  writeList(info, {lb.NoPROC, i64{run.NoProc}});
  std::vector<ft::FArg> posLine{lb.pos[d0], i64{pos[d0]}};
  std::vector<ft::FArg> sdLine{lb.NoSD[d0], i64{s.NoSD[d0]}};
  for (std::size_t j = 1; j < k.dirs.size(); ++j) {
    const int d = k.dirs[j];
    posLine.insert(posLine.end(), {kPosNext[d], i64{pos[d]}});
    sdLine.insert(sdLine.end(), {kNoSDNext[d], i64{s.NoSD[d]}});
  }
  info->write_line(ft::listwrite(posLine));
  info->write_line(ft::listwrite(sdLine));
  writeList(info, {lb.MyID, i64{run.MyID}});
  for (int d : k.dirs)
    writeList(info, {lb.low[d], i64{side[2 * d]}, kHighNext[d], i64{side[2 * d + 1]}});
  if (k.slots2D[0] != 0) {
    for (int slot : k.slots2D)
      writeList(info, {kEdgeLabel[slot - 1], i64{s.BI_DIAG[slot - 1].LinkID}});
  } else if (k.dirs.size() == 3) {
    const ft::FFormat f("(a,i2,a,i4)");
    for (int slot = 1; slot <= 20; ++slot) {
      // All 20 slots are listed, so a missing diagonal shows up as -1 instead of being left out.
      const std::array<ft::FArg, 4> a{" BI_DIAG(", i64{slot},
                                      ")%linkID....=", i64{s.BI_DIAG[slot - 1].LinkID}};
      info->write_line(ft::fwrite(f, a));
    }
  }
}

// ---- ranges and links ----

void clearLinks(StkSplit& s) {
  // Needed because stkSetupTopology writes only the links its kind defines. Without the reset, a
  // change from an XY grid to an X pipe would keep the old Y and edge links.
  for (int d = 0; d < 3; ++d) s.lowLink(d) = s.highLink(d) = TSplitLink{};
  s.BI_DIAG.fill(TSplitLink{});
}

void writeRanges(os::Unit* info, int d, const StkRange& r) {
  static constexpr std::array<std::string_view, 3> title = {" --- SubDomain X-direction ---",
                                                            " --- SubDomain Y-direction ---",
                                                            " --- SubDomain Z-direction ---"};
  static constexpr std::array<std::array<std::string_view, 5>, 3> label = {{
      {" All CV      IDXF,IDXL....= ", " Calc. CV    ISXF,ISXL....= ",
       " UX CV(face) IUXF,IUXL....= ", " Property CV IPXF,IPXL....= ",
       " Internal CV IAXF,IAXL....= "},
      {" All CV      IDYF,IDYL....= ", " Calc. CV    ISYF,ISYL....= ",
       " UY CV(face) IUXF,IUXL....= ", " Property CV IPYF,IPYL....= ",
       " Internal CV IAYF,IAYL....= "},
      {" All CV      IDZF,IDZL....= ", " Calc. CV    ISZF,ISZL....= ",
       " UZ CV(face) IUXF,IUXL....= ", " Property CV IPZF,IPZL....= ",
       " Internal CV IAZF,IAZL....= "},
  }};
  writeFormatted(info, "(/a)", {title[d]});
  const std::array<std::array<i32, 2>, 5> v = {
      {{r.IDF, r.IDL}, {r.ISF, r.ISL}, {r.IUF, r.IUL}, {r.IPF, r.IPL}, {r.IAF, r.IAL}}};
  for (int j = 0; j < 5; ++j) writeList(info, {label[d][j], i64{v[j][0]}, i64{v[j][1]}});
}

// Sets the rectangles of a link with offset (dx, dy, dz) and returns its CV count.
i64 setRects(const StkSplit& s, TSplitLink& l, const std::array<int, 3>& off) {
  // Along each direction the offset picks the layer. With calculated CVs 6..8, offset +1 sends 8
  // and receives into 9, offset -1 sends 6 and receives into 5, and offset 0 covers 6..8 for both.
  // Since offset 0 leaves out the halo CVs, a side link does not fill edges or corners; the
  // diagonal links do.
  i64 n = 1;
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = s.range(d);
    i32 s1 = r.ISF, s2 = r.ISL, r1 = r.ISF, r2 = r.ISL;
    if (off[d] > 0) {
      s1 = r.ISL;
      r1 = r2 = r.ISL + 1;
    } else if (off[d] < 0) {
      s2 = r.ISF;
      r1 = r2 = r.ISF - 1;
    }
    l.SendRect[2 * d] = s1;
    l.SendRect[2 * d + 1] = s2;
    l.RecvRect[2 * d] = r1;
    l.RecvRect[2 * d + 1] = r2;
    // The subtraction is done in 64 bits, and an empty range contributes 0 rather than a negative
    // factor.
    n *= std::max<i64>(0, i64{s2} - s1 + 1);
  }
  // A count beyond 32 bits cannot travel; its buffer set fails below.
  l.NoSend = l.NoRecv = static_cast<i32>(std::min<i64>(n, std::numeric_limits<i32>::max()));
  // The unclamped count is returned so that allocateSet sees the true size and rejects it; the
  // clamped NoSend would look acceptable.
  return n;
}

// Frees the memory of buffers.
template <class... V>
void release(V&... v) {
  (V().swap(v), ...);
}

// Sizes the vectors of one buffer set to n values each; false (and the set left empty) when n
// does not fit an MPI count or the memory cannot be had.
template <class... V>
bool allocateSet(i64 n, V&... v) {
  try {
    // Thrown inside the try block so that an oversized count takes the same path as exhausted
    // memory. A count of 0 is valid and leaves the vectors empty.
    if (n > std::numeric_limits<i32>::max()) throw std::bad_alloc();
    (v.assign(static_cast<std::size_t>(n), {}), ...);
    return true;
  } catch (const std::bad_alloc&) {
    // The vectors are filled one after another, so earlier ones may already hold memory when a
    // later one fails; all are freed to leave the set consistently empty.
    release(v...);
    return false;
  }
}

}  // namespace

std::int32_t stkCalcCount(std::int32_t N) {
  return N == 1 ? 1 : N - 2;
}

// Tries every factorisation p1 * p2 * p3 = NoProc within the cut limits and keeps the cheapest.
// For 100 x 50 x 20 CVs and 4 processes the limits are all 4, so the search order is Z, Y, X. The
// split 4 x 1 x 1 costs 2 * 3 * 1000 = 6000 and is found first; 2 x 2 x 1 costs 2 * (2000 + 1000)
// = 6000 as well and does not replace it.
void mpChooseProcGrid(std::int32_t Nx, std::int32_t Ny, std::int32_t Nz, std::int32_t NoProc,
                      std::array<std::int32_t, 3>& NoSD, bool& failed) {
  failed = true;
  const std::array<i64, 3> N = {Nx, Ny, Nz};
  std::array<i64, 3> M;
  // Halving keeps at least two calculated CVs in each part: 3 CVs give a limit of 1, 9 CVs a limit
  // of 4.
  for (int d = 0; d < 3; ++d) M[d] = N[d] <= 1 ? 1 : std::min<i64>(N[d] / 2, NoProc);
  const std::array<int, 3> o = directionOrder(M[0], M[1], M[2]);
  const i64 N1 = N[o[0]], N2 = N[o[1]], N3 = N[o[2]];
  // A start value above the cost of any allowed split of a non-empty block, since p1 + p2 + p3 - 3
  // is always less than the product NoProc. The first split that passes the limits is therefore
  // accepted.
  i64 best = 2 * i64{NoProc} * std::max({N[0] * N[2], N[1] * N[2], N[0] * N[1]});
  for (i64 p1 = 1; p1 <= M[o[0]]; ++p1) {
    if (NoProc % p1 != 0) continue;
    const i64 q = NoProc / p1;
    for (i64 p2 = 1; p2 <= M[o[1]]; ++p2) {
      if (q % p2 != 0) continue;
      const i64 p3 = q / p2;
      if (p3 > M[o[2]]) continue;
      // Cutting a direction into p parts makes p - 1 interfaces, each as large as the block's
      // cross-section normal to it. The 64-bit operands keep these products from wrapping at 32
      // bits.
      const i64 cost = 2 * ((p1 - 1) * N2 * N3 + (p2 - 1) * N1 * N3 + (p3 - 1) * N1 * N2);
      if (cost < best) {
        best = cost;
        // The loops run in sorted order, so o maps each factor back to its X, Y or Z place.
        NoSD[o[0]] = static_cast<i32>(p1);
        NoSD[o[1]] = static_cast<i32>(p2);
        NoSD[o[2]] = static_cast<i32>(p3);
        failed = false;
      }
    }
  }
}

StkExcessSplit stkCheckSubDomains(const std::array<std::int32_t, 3>& NoSD,
                                  const std::array<std::int32_t, 3>& N) {
  for (int d = 0; d < 3; ++d) {
    const i32 Nc = stkCalcCount(N[d]);
    // An excess would give empty ranges in stkSplitRange. With N = 5 there are 3 calculated CVs;
    // cut into 5, position 3 would get ISF = 5 and ISL = 4. An uncut direction passes whatever its
    // size.
    if (NoSD[d] > 1 && NoSD[d] > Nc) return {static_cast<char>('X' + d), NoSD[d], Nc};
  }
  return {};
}

// With N = 12 and P = 3 there are 10 calculated CVs, so base = 3 and rem = 1, and the positions
// calculate 2..5, 6..8 and 9..11. The middle one holds 5..9 in memory, one halo CV on each side.
// The links, not k, decide whether an end is a halo or the block's boundary, so they must agree
// with the position.
StkRange stkSplitRange(std::int32_t N, std::int32_t P, std::int32_t k, bool cyclic, bool lowLink,
                       bool highLink) {
  const i32 Nc = stkCalcCount(N);
  StkRange r;
  if (P <= 1) {
    r.IDF = r.IAF = 1;
    r.IDL = r.IAL = N;
    r.ISF = r.IPF = N == 1 ? 1 : 2;
    r.ISL = r.IPL = N == 1 ? 1 : N - 1;
    // Face i lies between CVs i-1 and i, so face 2 touches boundary CV 1 and is skipped unless the
    // direction is cyclic.
    r.IUF = cyclic || N == 1 ? r.ISF : r.ISF + 1;
    r.IUL = r.ISL;
    r.IVF = 1;
    r.IVL = Nc + 1;
    return r;
  }
  const i32 base = Nc / P, rem = Nc % P;
  if (lowLink) {
    // The first rem sub-domains are one CV longer, so beyond them the start is shifted by rem in
    // total; the 2 skips boundary CV 1. For base = 3 and rem = 1, position 2 starts at 1 + 6 + 2 =
    // 9.
    r.ISF = k < rem ? k * (base + 1) + 2 : rem + k * base + 2;
    // The face shared with the low neighbour belongs to this process, so IUF equals ISF here,
    // whereas at the block's edge it is one higher. Each interface face is thus solved once, by
    // the sub-domain on its high side.
    r.IAF = r.IUF = r.ISF;
    r.IPF = r.IDF = r.ISF - 1;
    // CV i lies between vertices i-1 and i, so the halo CV ISF-1 needs vertex ISF-2.
    r.IVF = r.ISF - 2;
  } else {
    r.IDF = r.IAF = 1;
    r.IPF = r.ISF = 2;
    r.IUF = 3;
    r.IVF = 1;
  }
  if (highLink) {
    // Depends on ISF being set above. For base = 3 and rem = 1, position 0 ends at 2 + 3 - 1 + 1 =
    // 5 and position 1 at 6 + 3 - 1 = 8.
    r.ISL = r.ISF + base - 1 + (k < rem ? 1 : 0);
    r.IAL = r.IUL = r.ISL;
    r.IPL = r.IDL = r.IVL = r.ISL + 1;
  } else {
    r.IDL = r.IAL = N;
    r.IPL = r.ISL = r.IUL = N - 1;
    r.IVL = Nc + 1;
  }
  return r;
}

StkNeighbours1D stkCartPipe(const NtRun& run, std::int32_t n) {
  StkNeighbours1D p;
  std::array<int, 2> nb{};
  MPI_Comm comm = MPI_COMM_NULL;
  int coord = 0;
  ntCart1D(run.NoProc, n, coord, nb, comm);
  p.pos = coord;
  p.low = nb[0];
  p.high = nb[1];
  return p;
}

void stkSetupTopology(StkSplit& s, const NtRun& run, const StkNeighbourService& nb,
                      os::Unit* info) {
  const auto& n = s.NoSD;
  // The product is formed in 64 bits, so that 65536 x 65536 x 1 does not wrap to 0 in 32 bits.
  if (n[0] < 1 || n[1] < 1 || n[2] < 1 || i64{n[0]} * n[1] * n[2] != run.NoProc)
    throw ft::StopError(777, "stkSetupTopology: process grid " + std::to_string(n[0]) + " x " +
                                 std::to_string(n[1]) + " x " + std::to_string(n[2]) +
                                 " does not hold " + std::to_string(run.NoProc) + " processes");
  const Kind kind = topologyKind(n);
  const KindInfo k = kindInfo(kind);
  std::array<i32, 3> pos{};
  // Direction d has its low neighbour at 2 * d and its high one at 2 * d + 1. Entries of unsplit
  // directions stay -1.
  std::array<i32, 6> side = {-1, -1, -1, -1, -1, -1};  // W, E, S, N, L, H
  if (k.dirs.size() == 1) {
    const int d = k.dirs[0];
    const StkNeighbours1D p = nb.pipe(run, n[d]);
    pos[d] = p.pos;
    side[2 * d] = p.low;
    side[2 * d + 1] = p.high;
  } else if (k.dirs.size() == 2) {
    const int a = k.dirs[0], b = k.dirs[1];
    const StkNeighbours2D p = nb.grid2D(run.MyID, n[a], n[b]);
    pos[a] = p.first;
    pos[b] = p.second;
    side[2 * a] = p.face[0];
    side[2 * a + 1] = p.face[1];
    side[2 * b] = p.face[2];
    side[2 * b + 1] = p.face[3];
    // The slot table places each diagonal where kStkDiagOffsets has the matching offset; setRects
    // later relies on that match to choose the rectangles.
    for (int j = 0; j < 4; ++j) setLink(s.BI_DIAG[k.slots2D[j] - 1], p.diag[j]);
  } else {
    const StkNeighbours3D p = nb.grid3D(run.MyID, n[0], n[1], n[2]);
    pos = {p.ix, p.iy, p.iz};
    side = p.face;
    for (int slot = 0; slot < 20; ++slot) setLink(s.BI_DIAG[slot], p.diag[slot]);
  }
  s.IxSD = pos[0];
  s.IySD = pos[1];
  s.IzSD = pos[2];
  for (int d : k.dirs) {
    setLink(s.lowLink(d), side[2 * d]);
    setLink(s.highLink(d), side[2 * d + 1]);
  }
  // Comes after the links are set because the report reads the diagonal numbers back from s.
  if (canWrite(info)) writeTopologyReport(s, run, k, pos, side, info);
}

void stkPrintLink(os::Unit* info, std::string_view name, const TSplitLink& link) {
  if (!canWrite(info)) return;
  std::string title(" ==== ");
  title.append(name).append(" ====");
  writeFormatted(info, "(a)", {title});
  writeFormatted(info, "(a,l4)", {"  IsLINK=", link.IsLINK});
  // A missing link is still recorded by its title and IsLINK line; only the details are skipped.
  if (!link.IsLINK) return;
  const auto& sr = link.SendRect;
  const auto& rr = link.RecvRect;
  writeFormatted(info, "(a,i5)", {"  LinkID=", i64{link.LinkID}});
  writeFormatted(info, "(a,i5)", {"  NoSend=", i64{link.NoSend}});
  writeFormatted(
      info, "(a,6(1x,i5))",
      {"  SendRect=", i64{sr[0]}, i64{sr[1]}, i64{sr[2]}, i64{sr[3]}, i64{sr[4]}, i64{sr[5]}});
  writeFormatted(info, "(a,i5)", {"  NoRecv=", i64{link.NoRecv}});
  writeFormatted(
      info, "(a,6(1x,i5))",
      {"  RecvRect=", i64{rr[0]}, i64{rr[1]}, i64{rr[2]}, i64{rr[3]}, i64{rr[4]}, i64{rr[5]}});
}

std::string_view stkSplitDomain(StkSplit& s, const NtRun& run, const std::array<std::int32_t, 3>& N,
                                const std::array<bool, 3>& IsCycleBC, const StkNeighbourService& nb,
                                os::Unit* info) {
  clearLinks(s);
  stkSetupTopology(s, run, nb, info);
  const std::array<i32, 3> pos = {s.IxSD, s.IySD, s.IzSD};
  for (int d = 0; d < 3; ++d) {
    // Uses the position and IsLINK flags stored by stkSetupTopology, which therefore has to run
    // first.
    s.range(d) = stkSplitRange(N[d], s.NoSD[d], pos[d], IsCycleBC[d], s.lowLink(d).IsLINK,
                               s.highLink(d).IsLINK);
    if (canWrite(info)) writeRanges(info, d, s.range(d));
  }
  // Maps the first CV held in memory to element 1: a sub-domain holding CVs 5..9 gets shift 4, so
  // CV 5 becomes element 1.
  for (int d = 0; d < 3; ++d) s.Shift[d] = s.range(d).IDF - 1;
  return stkSetupLinks(s, info);
}

std::string_view stkSetupLinks(StkSplit& s, os::Unit* info) {
  struct Side {
    TSplitLink* link;
    std::array<int, 3> off;
    std::string_view name;
  };
  const std::array<Side, 6> sides = {{{&s.E_Side, {1, 0, 0}, "E-Side"},
                                      {&s.W_Side, {-1, 0, 0}, "W-Side"},
                                      {&s.N_Side, {0, 1, 0}, "N-Side"},
                                      {&s.S_Side, {0, -1, 0}, "S-Side"},
                                      {&s.H_Side, {0, 0, 1}, "H-Side"},
                                      {&s.L_Side, {0, 0, -1}, "L-Side"}}};
  i64 Smax = 0, Rmax = 0;
  // Side exchanges run one at a time and reuse one buffer, so the largest link sets its size.
  // Planes of 80 and 32 CVs need 80 values, not 112. With no side link the size is 0 and the
  // allocation succeeds with empty vectors.
  for (const Side& e : sides) {
    if (!e.link->IsLINK) continue;
    const i64 n = setRects(s, *e.link, e.off);
    Smax = std::max(Smax, n);  // the receive block has the extents of the send block
    Rmax = std::max(Rmax, n);
  }
  for (const Side& e : sides) stkPrintLink(info, e.name, *e.link);
  // The returned names are string literals, so the view stays valid after the return.
  if (!allocateSet(Smax, s.sendbuf, s.isendbuf, s.sendbuf8)) return "SendBuf";
  if (!allocateSet(Rmax, s.recvbuf, s.irecvbuf, s.recvbuf8)) return "RecvBuf";

  s.NoDiag = 0;
  s.MaxNoDiag = 0;
  i64 maxDiag = 0;
  for (int slot = 0; slot < 20; ++slot) {
    TSplitLink& l = s.BI_DIAG[slot];
    if (!l.IsLINK) continue;
    ++s.NoDiag;
    maxDiag = std::max(maxDiag, setRects(s, l, kStkDiagOffsets[slot]));
    s.MaxNoDiag = std::max(s.MaxNoDiag, l.NoSend);
  }
  if (s.NoDiag == 0) return {};
  // Diagonal messages are all pending together, so each link needs its own column. Three links
  // with at most 10 CVs take (10 + 1) * 3 = 33 values.
  const i64 n = (maxDiag + 1) * s.NoDiag;
  if (!allocateSet(n, s.sendbuf8_diag, s.isendbuf_diag)) return "SendBuf8_DIAG";
  if (!allocateSet(n, s.recvbuf8_diag, s.irecvbuf_diag)) return "recvbuf8_diag";
  return {};
}

void stkReleaseBuffers(StkSplit& s) {
  // Swapping with empty vectors gives up the capacity as well, which clear() would keep. Ranges
  // and links stay as they are, but an exchange over an existing link would no longer have a
  // buffer.
  release(s.sendbuf, s.recvbuf, s.isendbuf, s.irecvbuf, s.sendbuf8, s.recvbuf8);
  release(s.sendbuf8_diag, s.recvbuf8_diag, s.isendbuf_diag, s.irecvbuf_diag);
}

}  // namespace hc
