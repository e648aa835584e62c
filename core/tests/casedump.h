// Text forms of the case tables for the tests and the test programs: one line per PHI record
// and one per variant, every field that a reader or a broadcast sets, so two processes (or a
// table and its expected copy) hold the same values exactly when their lines are equal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/acCase.h"

namespace hctest {

// A real with nine significant digits (a 32-bit real reads back the same).
inline std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

inline std::string variantLine(const hc::TVariant& v) {
  std::string s = "kind=" + std::to_string(static_cast<int>(v.kind)) + " value=" + num(v.value) +
                  " name=[" + v.name + "] arg=" + std::to_string(v.TableArg) +
                  " points=" + std::to_string(v.TablePoints);
  if (v.CharCode) {
    s += " records=";
    for (const std::string& r : *v.CharCode) s += "[" + r + "]";
  }
  if (v.Table) {
    s += " table=";
    for (const float x : *v.Table) s += num(x) + ";";
  }
  return s;
}

inline std::string phiLine(const hc::TPhiInfo& p) {
  const auto b = [](bool x) { return std::string(x ? "T" : "F"); };
  return "[" + p.Name + "][" + p.NamDiffX + "][" + p.NamDiffY + "][" + p.NamDiffZ + "][" +
         p.LESSolver + "] " + b(p.Solved) + b(p.Restored) + b(p.LConv) + b(p.LDifX) + b(p.LDifY) +
         b(p.LDifZ) + b(p.LTrans) + b(p.LTurb) + " Ppoint=" + std::to_string(p.Ppoint) +
         " Phase=" + std::to_string(p.Phase) + " TypeDiff=" + std::to_string(p.TypeDiff) +
         " MaxIter=" + std::to_string(p.MaxIter) +
         " TypeEndSweep=" + std::to_string(p.TypeEndSweep) +
         " FVESheme=" + std::to_string(p.FVESheme) + " MinValue=" + num(p.MinValue) +
         " MaxValue=" + num(p.MaxValue) + " Relax=" + num(p.Relax) + " Eps=" + num(p.Eps);
}

// The PHI table: per variable its record and its initial value, then the standard variables'
// numbers.
inline std::vector<std::string> phiLines(const hc::AcCase& s) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    out.push_back(std::to_string(i) + " " + phiLine(s.PhiINFO(i)));
    out.push_back(std::to_string(i) + " Init " + variantLine(s.PhiINIT(i)));
  }
  const hc::AcPhiIndex& x = s.PhiIdx;
  out.push_back("IPF=" + std::to_string(x.IPF) + " IUGX=" + std::to_string(x.IUGX) +
                " IUGY=" + std::to_string(x.IUGY) + " ITG=" + std::to_string(x.ITG) +
                " IHG=" + std::to_string(x.IHG) + " IVOF=" + std::to_string(x.IVOF));
  return out;
}

}  // namespace hctest
