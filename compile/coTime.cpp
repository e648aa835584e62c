/*
 * Evaluates the five values of each TZone statement and writes them as numbered records. The zones
 * are collected first and written after the last statement, so a value is checked before any zone
 * reaches the compiled case.
 */
#include "compile/coTime.h"

#include <vector>

#include "casefile/ktime.h"
#include "compile/coCalc.h"
#include "compile/coKid.h"
#include "compile/coStmt.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

// Value i of the zone statement as a real; error 106 with the calculator's message.
float zonevalue(CoDiag& d, ft::CalcState& calc, const CoStmt& s, int i) {
  float v = 0;
  const int code = coCalcEval(calc, coStmtValue(s, i), v);
  if (code != 0) coReportError(d, coMsg(d, 106) + " " + coCalcMessage(calc, d.msgs, code));
  return v;
}

}  // namespace

void coReadTimeGrid(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m) {
  // Written before the steady case returns, so the section header is present there too, without
  // zones.
  coPutSection(d, cf::kSectionTimeGrid);
  if (m.issteady) return;
  rd.keys.curkeycheck = CoKeyCheck::ByName;
  coFindSection(rd, d, "Time Grid");
  std::vector<cf::KidTimeZone> zones;
  while (coNextStmt(rd, d, calc)) {
    const CoStmt& s = rd.stmt;
    if (!ft::comparestr(s.func, "TZONE", 5, d.tools.os)) continue;
    // Checked before the append: zone 256 is accepted, the next one is reported.
    if (static_cast<int>(zones.size()) >= cf::kMaxTimeZones) coReportError(d, coMsg(d, 104));
    if (coStmtValueCount(s) != 5) coReportError(d, coMsg(d, 105));
    cf::KidTimeZone z;
    z.BegTime = zonevalue(d, calc, s, 1);
    z.EndTime = zonevalue(d, calc, s, 2);
    z.dTime = zonevalue(d, calc, s, 3);
    z.StepTimeRes = zonevalue(d, calc, s, 4);
    // The calculator yields a real, so the last value needs this extra step to become an integer.
    if (!ft::nintfits(zonevalue(d, calc, s, 5), z.ModelChange))
      coReportError(d, coMsg(d, 106) + " " + coMsg(d, 182));
    zones.push_back(z);
  }
  // Zone numbers start at 1 and follow the order of the statements.
  for (std::size_t i = 0; i < zones.size(); ++i)
    coPutItems(d, cf::recordItems<cf::KidTimeZone>(cf::kTimeZoneFields, zones[i],
                                                   static_cast<std::int32_t>(i + 1)));
}

}  // namespace co
