#include "compile/cosource.h"

#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kKeyLen = 5;

}  // namespace

CoSourceArg coSourceArg(CoDiag& d, const CoStmt& s, CoSourceMode mode) {
  CoSourceArg a;
  a.key = ft::trimr(ft::fixlen(s.name, kKeyLen));
  if (a.key.starts_with("COEF") || a.key.starts_with("TYPE")) {
    a.item = CoSourceItem::Coef;
  } else if (a.key == "VAL") {
    a.item = CoSourceItem::Value;
  } else if (a.key.starts_with("DH")) {
    a.item = CoSourceItem::Param;
    if (a.key == "DH") a.key = "DH.C1";
  }
  const std::string arg = ft::trimr(s.argtext);
  const std::size_t dot = arg.rfind('.');
  if (dot == std::string::npos) {
    if (mode == CoSourceMode::Bound)
      coReportError(d, coMsg(d, 146) + coQuoted(coCut(arg, kVarNameWidth)));
    a.variable = coCut(arg, kVarNameWidth);
    return a;
  }
  a.hasobject = true;
  a.object = coCut(arg.substr(0, dot), kVarNameWidth);
  a.variable = coCut(arg.substr(dot + 1), kVarNameWidth);
  return a;
}

std::int32_t coInsertSortedRow(std::span<const std::int32_t> start, std::span<std::int32_t> val,
                               std::int32_t r, std::int32_t v) {
  const std::int32_t first = start[r - 1];
  const std::int32_t end = start[r];  // the position after the row
  std::int32_t p = first;
  while (p < end && val[p - 1] != 0 && val[p - 1] <= v) ++p;
  if (p == end) return end;
  // a greater value moves on with the rest of the row, whose last value falls off
  if (val[p - 1] != 0)
    for (std::int32_t q = end - 1; q > p; --q) val[q - 1] = val[q - 2];
  val[p - 1] = v;
  return p;
}

}  // namespace co
