/*
 * Prints the version record, stops the run on forbidden settings and searches a sorted cell list;
 * the first two take texts from the message catalogue, so it has to be loaded beforehand.
 */
#include "core/base/acVersion.h"

#include <algorithm>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "ftools/atTOOLS.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

constexpr int kMsgVersion = 13;
constexpr int kMsgBuild = 18;
constexpr int kMsgNamedStop = 19;
constexpr int kMsgBuildDate = 122;
constexpr int kVersionHeaderWidth = 40;

}  // namespace

void acVersionRecord(HcContext& c) {
  acPrintBannerConsole(c, kSolverVersion, kSolverNotice);
  if (!c.units.isOpen(kLuListing)) return;
  acPrintBannerListing(c, kSolverVersion, kSolverNotice);
  // The header comes first because it resets the item numbering and sets the label width for both
  // items.
  acPrintHeader(c, kVersionHeaderWidth, acMsg(c.msg, kMsgVersion));
  acPrintItemText(c, acMsg(c.msg, kMsgBuild),
                  os::utf8_firstchars(ft::compilerinfo(), kBuildInfoChars));
  acPrintItemText(c, acMsg(c.msg, kMsgBuildDate), kSolverBuildDate);
}

void acStopNamed(HcContext& c, std::string_view text) {
  std::string part(":");
  part += text;
  acError(c, acMsg(c.msg, kMsgNamedStop), part, "!!!");
  // In a parallel run acError only records and returns, so this check does the stopping.
  acCheckErrors(c);
}

std::int32_t uskCellListPos(std::int32_t cell, std::span<const std::int32_t> list,
                            std::int32_t count, std::int32_t IpCVF, std::int32_t IpCVL) {
  if (cell < IpCVF || cell > IpCVL) return 0;
  std::int32_t lo = 1;
  // An empty list or a count of 0 gives hi = 0, which skips the loop.
  std::int32_t hi = std::min(count, static_cast<std::int32_t>(list.size()));
  while (hi >= lo) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    // Positions start at 1: for {3, 7, 9} and cell 9, mid is 2, then 3, which is returned.
    const std::int32_t at = list[static_cast<std::size_t>(mid - 1)];
    if (at > cell) {
      hi = mid - 1;
    } else if (at == cell) {
      return mid;
    } else {
      lo = mid + 1;
    }
  }
  return 0;
}

}  // namespace hc
