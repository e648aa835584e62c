/*
 * Saves the gradients of the PHI variables beside the restart file, and saves and restores the
 * previous time level of a three-level unsteady run. Each array passes through the one work array
 * usr4buf. On writing, the processes fill their own cells, the values are gathered and process 0
 * writes them; on reading, process 0 reads and renumbers them, then scatters them. The reader
 * takes the arrays strictly in the order in which they were written. Failure flags are summed
 * before anyone acts on them, so the processes leave a routine together.
 */
#include "core/output/uskKCP.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "casefile/kcpfiles.h"
#include "casefile/krs.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/grid/uskExchange.h"
#include "core/output/acResults.h"
#include "core/output/uskCellOrder.h"
#include "core/output/uskResults.h"
#include "ftools/atString.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// Writer and reader share this test, so a run of another scheme neither makes nor looks for the
// old-level file.
bool threeLevelUnsteady(const HcContext& c) {
  return !c.cas.Main.isSteady && c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
}

// Process 0: message n + " :" + the file's name on the console and in the listing.
void fileMessage(HcContext& c, int n, std::string_view name) {
  acPrintNote(c, ft::trimr(acMsg(c.msg, n)) + " :" + std::string(name));
}

// Whether any process raised its flag (each passes its own).
bool anyFlag(const HcContext& c, bool flag) {
  // With the flags 0, 1, 0 the sum is 1 on all three processes, and they take the failure path
  // together. The call is collective: a process that skipped it would leave the others waiting.
  std::int32_t n = flag ? 1 : 0;
  if (c.run.IsParallel) mpSUM_I(n);
  return n != 0;
}

// The whole-grid values of process 0's work array, 1..NoCells.
std::span<float> wholeGrid(UskGrid& g) {
  return g.usr4buf.span().first(static_cast<std::size_t>(g.NoCells));
}

// A companion file being written: process 0 holds it open.
struct Companion {
  HcContext& c;
  std::string name;
  // Stays closed on the other processes, so the writes ask for process 0 first.
  os::Unit u;

  // Every process: true when process 0 opened the file new (an old one deleted first) and
  // wrote its head; otherwise message 28 with the name, and the file closed.
  template <class Head>
  bool open(Head&& head) {
    bool failed = false;
    if (c.run.MyID == 0) {
      std::remove(name.c_str());
      // The head is tried only when the open succeeded. Either failure closes the unit here,
      // because the callers return at once without closing it.
      failed = !u.open_binary(name, os::OpenStatus::New) || !head(u);
      if (failed) u.close();
    }
    if (!anyFlag(c, failed)) return true;
    fileMessage(c, kMsgCompanionNotWritten, name);
    return false;
  }

  // Gathers the work array that every process filled on its own cells; process 0 writes it.
  void writeGathered() {
    UskGrid& g = c.ugrid.grid;
    // Collective, so it stands outside the test for process 0. It overwrites the work array there,
    // and the own cells must be filled anew before the next call.
    uskGatherCells(c, 0, kUskFieldBuffer);
    if (c.run.MyID == 0 && u.is_open()) cf::kcpWriteCells(u, wholeGrid(g));
  }

  // The own cells of a real32 array (absent: zeros), gathered and written.
  void writeCells(const cf::Array<float, 2>& a) {
    UskGrid& g = c.ugrid.grid;
    // Zeros stand in for an absent array so that the arrays after it keep their place in the file.
    for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) g.usr4buf(k) = a.allocated() ? a(k, 1) : 0.0f;
    writeGathered();
  }
};

}  // namespace

void uskSaveGradient(HcContext& c) {
  if (!acSpeDatIsTrue(c, "SaveGrad")) return;
  const cf::KidMain& m = c.cas.Main;
  UskGrid& g = c.ugrid.grid;
  Companion f{c, cf::kcpGradName(c.main.CaseBase), {}};
  if (!f.open([&](os::Unit& u) { return cf::kcpGradWriteHead(u, {g.NoCells, m.NoPHI}); })) return;
  const std::array<bool, 3> axes = cf::kcpGradAxes(g.NFX, g.NFY, g.NFZ);
  const cf::Array<double, 3>& grad = c.fields.clgrad;
  for (std::int32_t i = 1; i <= m.NoPHI; ++i)
    for (std::int32_t d = 1; d <= 3; ++d) {
      // A skipped axis leaves no gap: with two axes kept and NoPHI = 5, the head is followed by 2
      // * 5 = 10 arrays.
      if (!axes[static_cast<std::size_t>(d - 1)]) continue;
      for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k)
        g.usr4buf(k) = static_cast<float>(grad.allocated() ? grad(d, k, i) : 0.0);
      f.writeGathered();
    }
  if (c.run.MyID == 0) f.u.close();
}

void uskWriteKCPOld(HcContext& c) {
  if (!threeLevelUnsteady(c)) return;
  const cf::KidMain& m = c.cas.Main;
  UskGrid& g = c.ugrid.grid;
  const AcUskModelArrays& a = c.marr.u;
  Companion f{c, cf::kcpOldName(c.main.CaseBase), {}};
  const float dTime = static_cast<float>(c.tgrid.dTime);
  if (!f.open([&](os::Unit& u) { return cf::kcpOldWriteHead(u, {g.NoCells, m.NoPHI, dTime}); }))
    return;
  // uskReadKCPOld reads in this same order, so a change of order here has to be made there too.
  f.writeCells(a.RhoGold);
  f.writeCells(a.PorousOld);
  // Left out, not filled with zeros, when the run has no HHGold; the reader goes by its own HHGold
  // to decide whether to expect it.
  if (a.HHGold.allocated()) f.writeCells(a.HHGold);
  const cf::Array<double, 2>& old = c.fields.usF8OLD;
  for (std::int32_t i = 1; i <= m.NoPHI; ++i) {
    // The doubles are narrowed to real32, so a restart gets them back to about 7 digits, not to
    // the last bit.
    for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k)
      g.usr4buf(k) = old.allocated() ? static_cast<float>(old(k, i)) : 0.0f;
    f.writeGathered();
  }
  if (c.run.MyID == 0) f.u.close();
}

// Reads on from where the previous call stopped, so the calls must follow the order of the file;
// the code chooses only where the values go.
bool uskReadKCPOldArray(HcContext& c, UskKcpOldFile& f, std::int32_t code) {
  UskGrid& g = c.ugrid.grid;
  bool failed = false;
  if (c.run.MyID == 0) {
    failed = !cf::kcpReadCells(f.u, wholeGrid(g));
    if (failed) fileMessage(c, kMsgOldLevelUnfit, f.name);
  }
  if (anyFlag(c, failed)) return false;
  // Renumbering needs the whole grid in process 0's buffer, so it comes before the scatter.
  uskApplyCellOrder(c);
  AcUskModelArrays& a = c.marr.u;
  cf::Array<float, 2>* const level = code == kKcpOldRhoGold     ? &a.RhoGold
                                     : code == kKcpOldPorousOld ? &a.PorousOld
                                     : code == kKcpOldHHGold    ? &a.HHGold
                                                                : nullptr;
  cf::Array<double, 2>& old = c.fields.usF8OLD;
  // An array this run has not allocated is still read and scattered, then dropped, which leaves
  // the file at the start of the next one.
  const bool keep = level != nullptr ? level->allocated() : old.allocated();
  uskScatterCells(c, kTagOldToken, kTagOldValues);
  for (std::int32_t k = g.IsCVF; keep && k <= g.IsCVL; ++k) {
    if (level != nullptr) {
      (*level)(k, 1) = g.usr4buf(k);
    } else {
      old(k, code) = g.usr4buf(k);
    }
  }
  // Only the own cells were stored above; the halo copies are out of date until this exchange.
  if (keep && c.run.IsParallel) {
    if (level != nullptr) {
      uskReal4Exchange(g, level->span());
    } else {
      uskReal8Exchange(g, old.column(code));
    }
  }
  return true;
}

void uskReadKCPOld(HcContext& c) {
  if (!threeLevelUnsteady(c)) return;
  AcRunSettings& set = c.loop.set;
  // Cleared before the file is tried, so an early return leaves the run without the old level.
  set.IsTimeRestart = false;
  const cf::KidMain& m = c.cas.Main;
  const UskGrid& g = c.ugrid.grid;
  UskKcpOldFile f{cf::krsCompanionName(acRestartFileName(c), cf::kKcpOldSuffix), {}};
  cf::KcpHead h;
  bool failed = false;
  if (c.run.MyID == 0) {
    // Both counts must match: NoCells fixes how many values each read takes, and NoPHI how many
    // arrays follow.
    failed = !f.u.open_binary(f.name, os::OpenStatus::Old) || !cf::kcpOldReadHead(f.u, h) ||
             h.NoCELLS != g.NoCells || h.NoPHI != m.NoPHI;
    if (failed) fileMessage(c, kMsgOldLevelUnfit, f.name);
  }
  if (anyFlag(c, failed)) {
    f.u.close();
    return;
  }
  // Only process 0 has read the head, so the others get the time step from it.
  acBcastReal(c.run, h.dTime);
  c.loop.dTimeOld = h.dTime;
  // The chain stops at the first array that fails, and on all processes at the same one, since a
  // call gives them all the same answer. Arrays stored before that stay changed; IsTimeRestart
  // tells whether the level is whole.
  bool whole = uskReadKCPOldArray(c, f, kKcpOldRhoGold) &&
               uskReadKCPOldArray(c, f, kKcpOldPorousOld) &&
               (!c.marr.u.HHGold.allocated() || uskReadKCPOldArray(c, f, kKcpOldHHGold));
  for (std::int32_t i = 1; whole && i <= m.NoPHI; ++i) whole = uskReadKCPOldArray(c, f, i);
  set.IsTimeRestart = whole;
  f.u.close();
}

}  // namespace hc
