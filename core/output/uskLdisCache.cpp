/*
 * Fills the wall distance LDIS from a cache file on a restart, or by a search when no cache is
 * accepted, and then writes the cache of the current run in either case. A cache counts only when
 * its header, cell count and grid signature agree with the present grid. Process 0 alone touches
 * the file, and the values travel through the work array usr4buf. The signature, the failure sums,
 * the scatter and the gather are collective, so the processes must reach them in the same order.
 */
#include "core/output/uskLdisCache.h"

#include <cmath>
#include <cstring>
#include <span>

#include "casefile/krs.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/equation/uskLdis.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "core/output/uskResults.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgWrongFile = 4;
constexpr int kMsgWriteFailed = 28;
// Reading and writing share this one unit, so the read has to close it on success and on failure
// before uskWriteLDIS opens it.
constexpr int kLu = kLuBinOut;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// The failure flags of every process summed (a serial run keeps its own).
bool anyFailed(const HcContext& c, std::int32_t failed) {
  if (c.run.IsParallel) mpSUM_I(failed);
  return failed != 0;
}

void note(HcContext& c, int msg, const std::string& name) {
  acPrintNote(c, ft::trimr(acMsg(c.msg, msg)) + " :" + name);
}

// Element 0 is cell IpCVF, not cell 1: with IpCVF = 101, cell 105 is element 4. Callers subtract
// IpCVF for that reason.
std::span<float> ldisCells(HcContext& c) {
  return c.marr.u.LDIS.column(1);
}

// Process 0: the signature as the file holds it after the values.
bool readSignature(os::Unit& f, UskLdisSignature& s) {
  // The - 1 drops the terminating zero of the literal, which is not in the file.
  char tag[sizeof kLdisSigTag - 1];
  return f.read_bytes(tag, sizeof tag) && std::memcmp(tag, kLdisSigTag, sizeof tag) == 0 &&
         f.read_value(s.faces) && f.read_value(s.centres) && f.read_value(s.volumes);
}

// Must keep the field order of readSignature. With 1000 cells the tag starts at byte 12 + 4 + 4000
// = 4016 and the file ends at 4048.
bool writeSignature(os::Unit& f, const UskLdisSignature& s) {
  return f.write_bytes(kLdisSigTag, sizeof kLdisSigTag - 1) && f.write_value(s.faces) &&
         f.write_value(s.centres) && f.write_value(s.volumes);
}

// Process 0: opens the cache and checks its header and count.
bool openAndCheck(HcContext& c, const std::string& name) {
  acSetUnitMode(c.units, kLu, kUnitBinary, kAccessRead);
  const bool opened = acOpenUnit(c.units, kLu, name) == 1;
  // The unit's mode is put back before the result is looked at, so a failed open leaves it
  // restored as well.
  acSetUnitMode(c.units, kLu, 0, kAccessReplace);
  if (!opened) return false;
  os::Unit& f = c.units[kLu].file;
  char head[sizeof kLdisHeader - 1];
  std::int32_t n = 0;
  return f.read_bytes(head, sizeof head) && std::memcmp(head, kLdisHeader, sizeof head) == 0 &&
         f.read_value(n) && n == c.ugrid.grid.NoCells;
}

// Process 0: the values into usr4buf(1..NoCells) and the signature behind them, equal to sig.
bool readValues(HcContext& c, const UskLdisSignature& sig) {
  UskGrid& g = c.ugrid.grid;
  os::Unit& f = c.units[kLu].file;
  UskLdisSignature held;
  // The signature lies behind the values, so the values have to be read first. A refused cache has
  // then overwritten only the work array; LDIS is still untouched.
  return f.read_bytes(g.usr4buf.data(), sizeof(float) * static_cast<std::size_t>(g.NoCells)) &&
         readSignature(f, held) && uskSameSignature(held, sig);
}

}  // namespace

UskLdisSignature uskLdisSignature(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  // The face count is a double so that it can share one reduction with the two sums; whole numbers
  // stay exact in it up to 2^53.
  double faces = 0, centres = 0, volumes = 0;
  uskForEachWallFaceNodes(c, [&](const UskWallPos& at, float x, float y, float z) {
    // Skips faces whose cell belongs to another process, which would otherwise be counted twice in
    // the sum.
    if (at.cell < g.IsCVF || at.cell > g.IsCVL) return;
    faces += 1;
    centres += double{x} + double{y} + double{z};
  });
  for (std::int32_t cell = g.IsCVF; cell <= g.IsCVL; ++cell) volumes += g.cells(cell).Volume;
  if (c.run.IsParallel) mpSUM3_8(faces, centres, volumes);
  return {static_cast<std::int64_t>(faces), centres, volumes};
}

// The sums depend slightly on the order of addition, and so on the number of processes, hence the
// tolerance. Volumes of 1000 and 1000.0000005 agree, as 5e-7 is below 1e-6; 1000 and 1000.00001 do
// not. Two zero sums agree, since the test is <=.
bool uskSameSignature(const UskLdisSignature& a, const UskLdisSignature& b) {
  const auto close = [](double x, double y) {
    return std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y));
  };
  return a.faces == b.faces && close(a.centres, b.centres) && close(a.volumes, b.volumes);
}

// A restart of case b from a.kcp reads a.kldis here, while uskLdisWriteName gives b.kldis, so the
// cache of the earlier case is kept.
std::string uskLdisReadName(const HcContext& c) {
  const std::string start = ft::trimr(c.cas.Main.NameStart);
  return cf::krsCompanionName(start.empty() ? c.main.CaseBase : start, ".kldis");
}

std::string uskLdisWriteName(const HcContext& c) {
  return ft::trimr(c.main.CaseBase) + ".kldis";
}

bool uskReadLDIS(HcContext& c) {
  if (c.cas.Start == StartKind::NewRun) return false;
  UskGrid& g = c.ugrid.grid;
  const std::string name = uskLdisReadName(c);
  // Computed by all processes before the file is tried, because process 0 cannot form the sums
  // alone.
  const UskLdisSignature sig = uskLdisSignature(c);
  // Also closes a file that was opened but then refused for its contents.
  const auto fail = [&] {
    if (isroot(c)) acCloseUnit(c.units, kLu);
    return false;
  };
  // 1. The header and the count.
  std::int32_t failed = 0;
  if (isroot(c) && !openAndCheck(c, name)) {
    note(c, kMsgWrongFile, name);
    failed = 1;
  }
  if (anyFailed(c, failed)) return fail();
  // 2. The values, in the current numbering of the cells.
  if (isroot(c)) {
    os::writeconsole(" Загрузка LDIS из файла: " + name);
    if (!readValues(c, sig)) {
      note(c, kMsgWrongFile, name);
      failed = 1;
    }
  }
  if (anyFailed(c, failed)) return fail();
  if (isroot(c)) {
    UskCellOrder& o = c.results.CellOrder;
    // The cache has the cell numbering of the run that wrote it. With OldCellID = 3, 1, 2 the
    // values a, b, c become b, c, a. The maps are not loaded here: they must have been loaded
    // earlier in the restart, or the values keep their order.
    if (o.Loaded == UskOrderState::Done)
      uskPermuteR4ByList(g.usr4buf.span().first(static_cast<std::size_t>(g.NoCells)), o.OldCellID);
    acCloseUnit(c.units, kLu);
  }
  // 3. Each process its own cells, then the halo.
  uskScatterCells(c, kTagLdisReadToken, kTagLdisReadValues);
  const std::span<float> L = ldisCells(c);
  for (std::int32_t cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    L[static_cast<std::size_t>(cell - g.IpCVF)] = g.usr4buf(cell);
  // The loop filled the own cells only; the halo cells get their values from the neighbouring
  // processes.
  if (c.run.IsParallel) uskReal4Exchange(g, L);
  return true;
}

void uskWriteLDIS(HcContext& c) {
  UskGrid& g = c.ugrid.grid;
  const std::string name = uskLdisWriteName(c);
  const UskLdisSignature sig = uskLdisSignature(c);
  std::int32_t failed = 0;
  if (isroot(c)) {
    // The old cache goes first, so a failed creation does not leave values of an earlier grid
    // under this name.
    ft::delete_file(name);
    acSetUnitMode(c.units, kLu, kUnitBinary, kAccessReplace);
    if (acOpenUnit(c.units, kLu, name) != 1 ||
        !c.units[kLu].file.write_bytes(kLdisHeader, sizeof kLdisHeader - 1)) {
      failed = 1;
      acCloseUnit(c.units, kLu);
    } else {
      acWriteUnitInt(c, kLu, g.NoCells);
    }
  }
  // The processes agree here before the gather, which would otherwise wait for a process 0 that
  // had given up.
  if (anyFailed(c, failed)) {
    note(c, kMsgWriteFailed, name);
    return;
  }
  const std::span<const float> L = ldisCells(c);
  for (std::int32_t cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    g.usr4buf(cell) = L[static_cast<std::size_t>(cell - g.IpCVF)];
  uskGatherBuffer(c, kTagLdisWriteToken, kTagLdisWriteValues);
  if (isroot(c)) {
    acWriteUnitRealArr(c, kLu, g.usr4buf.span(), g.NoCells);
    if (!writeSignature(c.units[kLu].file, sig)) acWriteFailed(c, name);
    acCloseUnitChecked(c, kLu);
  }
  // Stands outside the block of process 0 so that a write failure there stops the whole run.
  acCheckErrors(c);
}

void uskCalcLDIS(HcContext& c) {
  if (!uskReadLDIS(c)) {
    if (c.run.IsParallel)
      uskCalcLDISParallel(c);
    else
      uskCalcLDISSerial(c);
  }
  // Written after a successful read too: the new file has the current cell numbering and the name
  // of this case.
  uskWriteLDIS(c);
}

}  // namespace hc
