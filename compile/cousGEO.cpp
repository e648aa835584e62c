#include "compile/cousGEO.h"

#include <stdexcept>

#include "casefile/kgr.h"

namespace co {

void CousLevelArray::allocate(int size, int top) {
  size_ = size;
  top_ = top;
  v_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(top + 1), 0.0f);
}

std::size_t CousLevelArray::index(int k, int level) const {
  if (k < 1 || k > size_ || level < 0 || level > top_) throw std::out_of_range("level array index");
  return static_cast<std::size_t>(level) * static_cast<std::size_t>(size_) +
         static_cast<std::size_t>(k - 1);
}

CousAxisLines cousFineLines(const CousBaseGrid& g, int dir) {
  if (dir == 1) return {g.NFX, &g.axf, &g.axl, &g.adx};
  if (dir == 2) return {g.NFY, &g.ayf, &g.ayl, &g.ady};
  return {g.NFZ, &g.azf, &g.azl, &g.adz};
}

std::int32_t cousFindPointCell(float, float, float) {
  return 0;
}

void cousWriteObjectRecord(CoDiag& d, bool isbin, const CoObject& o) {
  if (!cf::writeKgrUsObject(coUnit(d, kSlotOutput), o, isbin)) coReportError(d, coMsg(d, 29));
}

}  // namespace co
