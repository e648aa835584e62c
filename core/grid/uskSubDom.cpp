/*
 * Sets the cell and face ranges a process works on and the array bounds that follow from them. The
 * counts of the case come first; then a serial run takes the whole grid, while a parallel run has
 * process 0 read and check the sub-domain file, broadcasts its records and lets each process apply
 * its own. The bounds in c.uskr are derived last, since they copy the finished ranges. The
 * neighbour tables allocated here are filled through uskAddNeighbour.
 */
#include "core/grid/uskSubDom.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "ftools/atStop.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;

constexpr int kMsgSubDomFile = 108;
// Characters read of a sub-domain record (seven fields of 10).
constexpr std::size_t kUparRecordLen = 80;
constexpr std::size_t kRecordInts = 7;

// One check of a sub-domain record: the field's name and value when it fails.
struct Fault {
  // Views one of the string literals in faultOf, so it stays valid after that function returns.
  std::string_view field;
  i32 value = 0;
};

// The first fault of the record of process p (the next cell expected first, the grid's cells,
// the processes), or none.
bool faultOf(const UskSubDomInfo& r, i32 p, i32 first, i32 NoCells, i32 NoProc, Fault& f) {
  const std::array<std::pair<std::string_view, i32>, 5> counts{{{"NoFaceXYZ", r.NoFaceXYZ},
                                                                {"NoFaceBS", r.NoFaceBS},
                                                                {"NoCellHALO", r.NoCellHALO},
                                                                {"NoFaceHALO", r.NoFaceHALO},
                                                                {"NoSubDomNB", r.NoSubDomNB}}};
  // The ranges must join without gap or overlap: after a record ending at 40 the next starts at
  // 41, and the last ends at NoCells. IDCL = IDCF - 1 passes and means a process without own
  // cells.
  if (r.IDCF != first) {
    f = {"IDCF", r.IDCF};
  } else if (r.IDCL < r.IDCF - 1 || r.IDCL > NoCells || (p == NoProc - 1 && r.IDCL != NoCells)) {
    f = {"IDCL", r.IDCL};
  } else {
    for (const auto& [name, v] : counts)
      if (v < 0) {
        f = {name, v};
        return true;
      }
    // There may be more halo cells than halo faces but not fewer, and a process can have at most
    // the other NoProc - 1 as neighbours.
    if (r.NoCellHALO < r.NoFaceHALO) {
      f = {"NoCellHALO", r.NoCellHALO};
    } else if (r.NoSubDomNB > NoProc - 1) {
      f = {"NoSubDomNB", r.NoSubDomNB};
    } else {
      return false;
    }
  }
  return true;
}

// Process 0: the records of every process, from the open file, each checked, and nothing but
// blank lines after them; stops at the first failure.
void readRecords(HcContext& c, const std::string& file, UskArray<UskSubDomInfo>& t) {
  const i32 NoProc = t.size();
  i32 first = 1;
  for (i32 p = 0; p < NoProc; ++p) {
    std::string line;
    acReadUnitChar(c, kLuPartition, line, kUparRecordLen);
    if (acIsError(c.err)) return;
    UskSubDomInfo& r = t(p);
    if (!cf::uparFields(line, r)) {
      acReadUnitFailed(c, kLuPartition, " INT(*)");
      return;
    }
    Fault f;
    if (faultOf(r, p, first, c.cas.Main.NoCELLS, NoProc, f)) {
      acError(c, acMsg(c.msg, kMsgSubDomFile), file,
              "line " + std::to_string(p + 2) + ": " + std::string(f.field) + "=" +
                  std::to_string(f.value));
      return;
    }
    first = r.IDCL + 1;
  }
  // nothing but blank lines may follow the records
  std::string line;
  for (int n = NoProc + 2; c.units[kLuPartition].file.read_line(line); ++n)
    if (line.find_first_not_of(" \t\r") != std::string::npos) {
      acError(c, acMsg(c.msg, kMsgSubDomFile), file,
              "line " + std::to_string(n) + ": text after the last sub-domain");
      return;
    }
}

// The records as one array of integers, in the file's order.
void bcastRecords(const NtRun& run, UskArray<UskSubDomInfo>& t) {
  // The table must already have the same size on every process, because the message length is
  // taken from it.
  std::vector<i32> v(kRecordInts * static_cast<std::size_t>(t.size()));
  for (i32 p = 0; p < t.size(); ++p) {
    const UskSubDomInfo& r = t(p);
    const std::array<i32, kRecordInts> fields{r.IDCF,       r.IDCL,       r.NoFaceXYZ, r.NoFaceBS,
                                              r.NoCellHALO, r.NoFaceHALO, r.NoSubDomNB};
    std::copy(fields.begin(), fields.end(), v.begin() + kRecordInts * static_cast<std::size_t>(p));
  }
  acBcastIntArr(run, v, static_cast<int>(v.size()));
  for (i32 p = 0; p < t.size(); ++p) {
    const i32* f = v.data() + kRecordInts * static_cast<std::size_t>(p);
    // The leading cell count is not sent but worked out from the range: 41..70 gives 30. The other
    // values follow in the order they were packed above.
    t(p) = {f[1] - f[0] + 1, f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  }
}

// One list-directed line of the parallel information file.
void infoLine(HcContext& c, std::initializer_list<ft::FArg> args) {
  acWriteUnitChar(c, kLuParInfo,
                  ft::listwrite(std::span<const ft::FArg>(args.begin(), args.size())));
}

void printSubDomInfo(HcContext& c, const UskGrid& g) {
  acWriteUnitChar(c, kLuParInfo, "");
  acWriteUnitChar(c, kLuParInfo, " --- SubDomain parameters ---");
  infoLine(c, {" MYID................=", std::int64_t{c.run.MyID}});
  infoLine(c, {" IpCVF, IpCVL........=", std::int64_t{g.IpCVF}, std::int64_t{g.IpCVL}});
  infoLine(c, {" IsCVF, IsCVL........=", std::int64_t{g.IsCVF}, std::int64_t{g.IsCVL}});
  infoLine(c, {" IhCVF, IhCVL........=", std::int64_t{g.IhCVF}, std::int64_t{g.IhCVL}});
  infoLine(c, {" NoCells.............=", std::int64_t{g.IsCVL - g.IsCVF + 1}});
  infoLine(c, {" NoCellHALO..........=", std::int64_t{g.NoCellHALO}});
  infoLine(c, {" NoFaceXYZ (IFXYZ_L).=", std::int64_t{g.IFXYZ_L}});
  infoLine(c, {" NoFaceHALO..........=", std::int64_t{g.NoFaceHALO}});
  infoLine(c, {" NoFaceBS (IFBS_L)...=", std::int64_t{g.IFBS_L}});
  infoLine(c, {" NoSubNB.............=", std::int64_t{g.NoSubNB}});
}

}  // namespace

void uskTakeGridCounts(UskGrid& g, const AcCase& cas) {
  const cf::KidMain& m = cas.Main;
  g.TypeMesh = m.TypeMesh;
  g.NoCells = m.NoCELLS;
  g.NoFaceXYZ = m.NoFaceXYZ;
  g.NoFaceBS = m.NoFaceBS;
  g.NoNodes = m.NoNodes;
  g.NFX = m.NFX;
  g.NFY = m.NFY;
  g.NFZ = m.NFZ;
  g.MaxLevel = m.MaxLevel;
  g.usIsVOF = cas.PhiIdx.IVOF != 0;
}

// Needs NoCells, NoFaceXYZ and NoFaceBS from uskTakeGridCounts. The absence of a halo shows in the
// zero halo counts.
void uskSetSerialRanges(UskGrid& g) {
  g.IsCVF = g.IpCVF = 1;
  g.IsCVL = g.IpCVL = g.NoCells;
  g.IhCVF = g.IhCVL = 0;
  g.NoCellHALO = g.NoFaceHALO = 0;
  g.IFXYZ_L = g.IFXYZ_P = g.NoFaceXYZ;
  g.IFXYZ_H = 0;
  g.IFBS_L = g.NoFaceBS;
  g.NoSubNB = 0;
  g.ExchCellOffset = g.CSRCellOffset = 0;
}

// Halo cells are numbered directly after the own ones. With IDCF 41, IDCL 70 and 5 halo cells, the
// local cells are 41..75 and the halo 71..75, so a number above IsCVL is a local one and need not
// be that cell of the whole grid. Faces count from 1 on each process: 100 inner and 4 halo faces
// give 1..100 and 101..104.
void uskSetSubDomRanges(UskGrid& g, const UskSubDomInfo& r) {
  g.IsCVF = g.IpCVF = r.IDCF;
  g.IsCVL = r.IDCL;
  g.NoCellHALO = r.NoCellHALO;
  g.IpCVL = g.IhCVL = r.IDCL + r.NoCellHALO;
  g.IhCVF = r.IDCL + 1;
  g.ExchCellOffset = g.CSRCellOffset = r.IDCF - 1;
  g.IFXYZ_L = r.NoFaceXYZ;
  g.NoFaceHALO = r.NoFaceHALO;
  g.IFXYZ_P = g.IFXYZ_L + g.NoFaceHALO;
  g.IFXYZ_H = g.IFXYZ_L + 1;
  g.IFBS_L = r.NoFaceBS;
  g.NoSubNB = r.NoSubDomNB;
}

UskRanges uskRangesOf(const UskGrid& g, bool root) {
  UskRanges r;
  r.IpCVF = g.IpCVF;
  r.IpCVL = g.IpCVL;
  r.IFXYZ_P = g.IFXYZ_P;
  r.IFBS_L = g.IFBS_L;
  r.NoCells = g.NoCells;
  // Processes other than 0 get a node count of 0 unless usIsVOF is set; then each one has the
  // whole grid's nodes.
  r.NoNodes = root || g.usIsVOF ? g.NoNodes : 0;
  r.NFX = g.NFX;
  r.NFY = g.NFY;
  r.NFZ = g.NFZ;
  r.IsGlobalHolder = root;
  return r;
}

void uskSetSerialRanges(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  uskTakeGridCounts(g, c.cas);
  uskSetSerialRanges(g);
  c.uskr = uskRangesOf(g, true);
}

// A failed allocation is returned as false instead of thrown, so the caller can report it before
// the collective check. Unused neighbour entries hold -1, because 0 is a valid process number.
bool uskAllocSubDomInfo(UskGridService& s, std::int32_t NoProc) {
  UskGrid& g = s.grid;
  try {
    g.ussubdominfo = UskArray<UskSubDomInfo>(cf::Range{0, NoProc - 1});
    g.usidsubnb = UskArray<i32>(cf::Range{1, NoProc}, -1);
    g.usnumsubnb = UskArray<i32>(cf::Range{1, NoProc}, 0);
  } catch (const std::exception&) {
    return false;
  }
  s.reg.add("usSubDomInfo");
  return true;
}

// Collective. Each step done by process 0 alone is followed by acCheckErrors on every process, so
// a failed open or read stops them all before the broadcast, which would otherwise spread a partly
// filled table.
void uskReadSubDomInfo(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  uskTakeGridCounts(g, c.cas);
  const bool root = c.run.MyID == 0;
  const std::string file = c.main.CaseBase + ".upar";
  if (root) acOpenUnitChecked(c, kLuPartition, file);
  acCheckErrors(c);
  if (root) {
    std::string kind;
    acReadUnitChar(c, kLuPartition, kind, cf::kUparKind.size());
    // Only the first six characters of the kind line are compared.
    if (!acIsError(c.err) && kind.compare(0, 6, cf::kUparKind.substr(0, 6)) != 0)
      acError(c, std::string(acMsg(c.msg, kMsgSubDomFile)) + " usSubDomInfo", " ", " ");
  }
  acCheckErrors(c);
  if (!uskAllocSubDomInfo(c.ugrid, c.run.NoProc)) acCheckAlloc(c, 1, "usSubDomInfo");
  acCheckErrors(c);
  if (root) {
    readRecords(c, file, g.ussubdominfo);
    acCloseUnit(c.units, kLuPartition);
  }
  acCheckErrors(c);
  if (c.run.IsParallel) bcastRecords(c.run, g.ussubdominfo);
  // The largest count of inner plus halo faces over all processes; each finds the same value from
  // the shared table, without a reduction.
  g.MaxFaceXYZ = 0;
  for (i32 p = g.ussubdominfo.lo(); p <= g.ussubdominfo.hi(); ++p) {
    const UskSubDomInfo& r = g.ussubdominfo(p);
    g.MaxFaceXYZ = std::max(g.MaxFaceXYZ, r.NoFaceXYZ + r.NoFaceHALO);
  }
  uskSetSubDomRanges(g, g.ussubdominfo(c.run.MyID));
  c.uskr = uskRangesOf(g, root);
  if (c.units.isOpen(kLuParInfo)) printSubDomInfo(c, g);
}

// Returns the 1-based place of the process in the neighbour table and counts how often it was
// named. Starting from count 0, processes 2, 5, 2 return 1, 2, 1 and leave count 2 with tallies 2
// and 1. Places follow the order of first appearance.
std::int32_t uskAddNeighbour(UskGrid& g, std::int32_t process, std::int32_t& count) {
  for (i32 i = 1; i <= count; ++i)
    if (g.usidsubnb(i) == process) {
      ++g.usnumsubnb(i);
      return i;
    }
  if (count >= g.usidsubnb.hi())
    throw ft::StopError(777, "uskAddNeighbour: more neighbours than the tables hold");
  ++count;
  g.usidsubnb(count) = process;
  g.usnumsubnb(count) = 1;
  return count;
}

}  // namespace hc
