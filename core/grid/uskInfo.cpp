/*
 * Scans the process's own cells of one cell array for its extremes and writes them to the debug
 * unit; values are not combined across processes.
 */
#include "core/grid/uskInfo.h"

#include <cstdint>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

void uskInfoPrintMinMax(HcContext& c, std::string_view name, std::span<const double> A) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  double max = -1e40, min = 1e40;
  std::int32_t imax = 0, imin = 0;
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    // A begins at the first local cell, not the first own one, so the offset is IpCVF: were IpCVF
    // -3, cell 1 would read A[4].
    const double a = A[static_cast<std::size_t>(k - g.IpCVF)];
    // A NaN fails both comparisons and is passed over, so an all-NaN array reports the same as no
    // own cells.
    if (a > max) {
      max = a;
      imax = k;
    }
    if (a < min) {
      min = a;
      imin = k;
    }
  }
  os::Unit& u = c.units[kLuDebug].file;
  const std::string head = "=========== Min/Max " + ft::trimr(name) + " for myID=";
  u.write_line(ft::fwrite("(/a,i5,a)", {std::string_view(head), std::int64_t{c.run.MyID},
                                        std::string_view(" ====================")}));
  u.write_line(ft::fwrite("(a,i15)", {"iCELL(MAX)...........................=", imax}));
  u.write_line(ft::fwrite("(a,i15)", {"iCELL(MIN)...........................=", imin}));
  u.write_line(ft::fwrite("(a,1pg13.5)", {"A(MIN)...............................=", min}));
  u.write_line(ft::fwrite("(a,1pg13.5)", {"A(MAX)...............................=", max}));
}

}  // namespace hc
