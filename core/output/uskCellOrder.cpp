#include "core/output/uskCellOrder.h"

#include <filesystem>
#include <new>
#include <span>
#include <vector>

#include "casefile/cord.h"
#include "casefile/krs.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acPrint.h"
#include "core/grid/uskGeom.h"
#include "core/output/acResults.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace hc {

namespace {

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

std::string caseFile(const HcContext& c, std::string_view ext) {
  return ft::trimr(c.main.CaseBase) + std::string(ext);
}

// Whether the map holds every number 1..size once.
bool isPermutation(std::span<const std::int32_t> map) {
  std::vector<bool> seen(map.size(), false);
  for (const std::int32_t k : map) {
    if (k < 1 || static_cast<std::size_t>(k) > map.size() || seen[static_cast<std::size_t>(k - 1)])
      return false;
    seen[static_cast<std::size_t>(k - 1)] = true;
  }
  return true;
}

// The first map of a file of NoMaps maps whole, a permutation of the N cells; false when it is
// not.
bool loadMap(const std::string& name, std::int32_t N, std::int32_t NoMaps,
             std::vector<std::int32_t>& map) {
  return cf::readOrderMap(name, N, NoMaps, map) && isPermutation(map);
}

}  // namespace

void uskWriteCellOrder(HcContext& c) {
  UskCellOrder& o = c.results.CellOrder;
  if (!isroot(c) || o.Written != UskOrderState::NotTried) return;
  const std::string sord = caseFile(c, ".sord"), cord = caseFile(c, ".cord");
  if (cf::copySord(cord, sord, c.cas.Main.NoCELLS) == cf::SordCopy::Done) {
    o.Written = UskOrderState::Done;
    return;
  }
  o.Written = UskOrderState::Failed;
  // A .cord that is missing or does not fit this grid leaves no map of another grid; one that
  // is no regular file (a FIFO, a device) tells nothing of the grid, and the earlier map stays.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(cord, ec);
  if (std::filesystem::is_regular_file(st) || !std::filesystem::exists(st)) ft::delete_file(sord);
  acPrintNote(c, ft::trimr(acMsg(c.msg, kMsgSordNotWritten)) + ": File=" + sord);
}

std::string uskStartSordName(const HcContext& c) {
  return cf::krsSordName(acRestartFileName(c), c.cas.Start == StartKind::FromResults,
                         c.results.CellOrder.StartSaveCount);
}

void uskReadCellOrder(HcContext& c) {
  UskCellOrder& o = c.results.CellOrder;
  if (!isroot(c) || o.Loaded != UskOrderState::NotTried) return;
  o.Loaded = UskOrderState::Failed;
  const std::int32_t N = c.cas.Main.NoCELLS;
  std::string name = uskStartSordName(c);
  try {
    bool loaded = loadMap(name, N, 1, o.OldCellID);
    if (loaded) {
      name = caseFile(c, ".cord");
      loaded = loadMap(name, N, 2, o.NewCellID);
    }
    if (!loaded) {
      o.OldCellID = {};
      o.NewCellID = {};
      acError(c, acMsg(c.msg, kMsgRestartOther), " File=" + name, " ");
      return;
    }
  } catch (const std::bad_alloc&) {
    o.OldCellID = {};
    o.NewCellID = {};
    acCheckAlloc(c, 1, " NewCellID/OldCellID");
    return;
  }
  // The current number of the cell at each position of the results: the results' run's first
  // number of it, renumbered by the current .cord.
  for (std::int32_t& k : o.OldCellID) k = o.NewCellID[static_cast<std::size_t>(k - 1)];
  o.Loaded = UskOrderState::Done;
}

void uskApplyCellOrder(HcContext& c) {
  if (!isroot(c)) return;
  uskReadCellOrder(c);
  UskCellOrder& o = c.results.CellOrder;
  if (o.Loaded != UskOrderState::Done) return;
  UskArray<float>& v = c.ugrid.grid.usr4buf;
  uskPermuteR4ByList(v.span().first(o.OldCellID.size()), o.OldCellID);
}

void uskFreeCellOrder(HcContext& c) {
  UskCellOrder& o = c.results.CellOrder;
  if (o.Loaded == UskOrderState::Done) o.NewCellID = {};
}

}  // namespace hc
