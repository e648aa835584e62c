#include "compile/coPHI.h"

#include "casefile/kphi.h"
#include "casefile/phivar.h"

#include <cmath>

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/copar.h"
#include "compile/coReader.h"
#include "compile/coStages.h"
#include "ftools/atFile.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kNameLen = 16;

bool isdeclaration(const CoContext& c) { return ft::comparestr(coStmtFunc(c), "USED", 4, c.tools.os); }

bool isname(const cf::PHIVar& v, std::string_view name, ft::OsRule os) {
  return ft::comparestr(v.name, name, os);
}

bool isconcentration(const cf::PHIVar& v, ft::OsRule os) {
  for (const char* n : {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"})
    if (isname(v, n, os)) return true;
  return false;
}

// The formula of a numeric setting: value 1, or the whole value with its qualifier.
std::string formula(const CoContext& c) {
  return coStmtFunc(c).empty() ? coStmtValue(c, 1) : coStmtValueText(c);
}

void presets(CoContext& c) {
  const ft::OsRule os = c.tools.os;
  const bool structured = !c.mainset.unstructured();
  for (cf::PHIVar& v : c.phi) {
    if (isname(v, "PF", os)) {
      v.TypeDiff = 1;
      v.Phase = 4;
      v.lturb = false;
      v.lconv = false;
      v.NamDiffX = std::string("*");
    }
    static const struct {
      const char* name;
      int axis;
      bool gas;
    } kVel[] = {{"UGX", 1, true}, {"UGY", 2, true}, {"UGZ", 3, true},
                {"ULX", 1, false}, {"ULY", 2, false}, {"ULZ", 3, false}};
    for (const auto& u : kVel) {
      if (!isname(v, u.name, os)) continue;
      v.PPoint = structured ? u.axis : 0;
      if (structured && u.gas) {
        const std::int32_t n = u.axis == 1 ? c.grid.NX : u.axis == 2 ? c.grid.NY : c.grid.NZ;
        if (n == 1) v.PPoint = 0;
      }
      v.WallFixNull = true;
      v.NamDiffX = std::string("Visc");
      v.TypeDiff = 3;
    }
    for (const char* n : {"TG", "HG", "TL", "TS", "TM"}) {
      if (!isname(v, n, os)) continue;
      v.NamDiffX = std::string("Cond");
      v.TypeDiff = 3;
      if (isname(v, "TS", os)) {
        v.Phase = 5;
        v.lturb = false;
        v.lconv = false;
      }
    }
    for (const char* n : {"EPSTUR", "KTUR", "OMTUR", "KSGS"}) {
      if (!isname(v, n, os)) continue;
      v.TypeDiff = 1;
      v.minvalue = 1.0e-10f;
      coInitVariant(v.PhiINIT, isname(v, "KSGS", os) ? 1.0e-5f : 1.0e-10f);
    }
    if (isconcentration(v, os)) {
      v.NamDiffX.clear();
      v.TypeDiff = 3;
      v.minvalue = 0.0f;
    }
    if (isname(v, "Melt", os)) {
      v.Phase = 5;
      v.TypeDiff = 1;
      v.NamDiffX.clear();
      v.minvalue = 0.0f;
      v.maxvalue = 1.0f;
    }
    if (isname(v, "PhiE", os)) {
      v.Phase = 6;
      v.TypeDiff = 3;
      v.lturb = false;
      v.NamDiffX = std::string("ESigma");
      v.ltrans = false;
    }
  }
}

void complete(cf::PHIVar& v, ft::OsRule os) {
  if (v.Phase == 5 || v.Phase == 6) {
    v.lconv = false;
    v.lturb = false;
  }
  if (isname(v, "TG", os) && v.TypeDiff == 2 && v.NamDiffX == "Cond") v.NamDiffX = std::string("Pran");
  if (isname(v, "VOF", os)) {
    v.Phase = 4;
    v.NamDiffX = std::string("*");
    v.TypeDiff = 1;
    v.lturb = false;
    v.lconv = true;
    v.ldifx = v.ldify = v.ldifz = false;
  }
  if (ft::trimr(v.NamDiffX).empty() && v.Phase != 1) {
    const std::string prefix =
        v.TypeDiff == 2 ? (isconcentration(v, os) ? "SC" : "Pran") : std::string("DDif");
    v.NamDiffX = coCut(prefix + "." + v.name, kNameLen);
  }
}

void writephi(CoContext& c) {
  coPutSection(c, cf::kSectionPHI);
  for (std::size_t k = 0; k < c.phi.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    cf::PHIVar v = c.phi[k];
    coMapFieldNames(c, v.PhiINIT);
    coPutItems(c, cf::phiVarItems(v, i));
    if (v.PhiINIT.Kind == cf::VariantKind::MyTable && c.mainset.isprintmytable)
      coPrintTable(c, "INIT." + std::to_string(i), v.PhiINIT);
  }
}

}  // namespace

void coPHIUsedStmt(CoContext& c) {
  if (!isdeclaration(c)) return;
  for (int i = 1; i <= coStmtValueCount(c); ++i) {
    std::string name = coCut(coStmtValue(c, i), kNameLen);
    if (coFindPHI(c, name) > 0) coReportError(c, coMsg(c, 80) + coQuoted(name));
    if (static_cast<int>(c.phi.size()) >= kMaxPHI) coReportError(c, coMsg(c, 81));
    coCheckKidText(c, "Used", name);
    ft::toupper(name, c.tools.os);
    // the K-file's defaults; the record's own are those a reader of the compiled case keeps
    cf::PHIVar v;
    v.name = name;
    v.TypeDiff = 3;
    v.maxiter = 20;
    v.typeendsweep = c.solver.typeendsweep;
    v.eps = c.solver.eps;
    coInitVariant(v.PhiINIT, 0.0f);
    c.phi.push_back(std::move(v));
    c.names.phi.push_back(name);
  }
}

void coPHIStmt(CoContext& c) {
  if (isdeclaration(c)) return;
  const std::string arg = coStmtArgText(c);
  const int n = coFindPHI(c, arg);
  if (n == 0) coReportError(c, coMsg(c, 78) + coQuoted(arg));
  cf::PHIVar& v = c.phi[n - 1];
  const std::string key = coStmtName(c);
  const std::string label = coCut(ft::trimr(arg) + "." + key, 32);
  const auto integer = [&](std::int32_t& out, int lo, int hi) {
    out = ft::nint(coEvalFormula(c, label, formula(c)));
    if (out < lo || out > hi) coReportError(c, coMsg(c, 72) + coQuoted(label));
  };
  const auto real = [&](float& out) { out = coEvalFormula(c, label, formula(c)); };
  const auto text = [&](std::string& out, std::size_t len) {
    out = coCut(coStmtValue(c, 1), len);
    coCheckKidText(c, label, out);
  };
  const auto is = [&](const char* k) { return ft::comparestr(key, k, c.tools.os); };
  constexpr int kAny = 0x7fffffff;
  if (is("Solved")) v.solved = coStmtLogical(c, 1);
  else if (is("Restored")) v.restored = coStmtLogical(c, 1);
  else if (is("TypeDiff")) integer(v.TypeDiff, 1, 3);
  else if (is("NamDiff") || is("NamDiffX")) text(v.NamDiffX, kNameLen);
  else if (is("NamDiffY")) text(v.NamDiffY, kNameLen);
  else if (is("NamDiffZ")) text(v.NamDiffZ, kNameLen);
  else if (is("LTurb")) v.lturb = coStmtLogical(c, 1);
  else if (is("LDifX")) v.ldifx = coStmtLogical(c, 1);
  else if (is("LDifY")) v.ldify = coStmtLogical(c, 1);
  else if (is("LDifZ")) v.ldifz = coStmtLogical(c, 1);
  else if (is("LTrans")) v.ltrans = coStmtLogical(c, 1);
  else if (is("LConv")) v.lconv = coStmtLogical(c, 1);
  else if (is("PPoint")) integer(v.PPoint, 0, 3);
  else if (is("Phase")) integer(v.Phase, 1, 6);
  else if (is("MaxIter")) integer(v.maxiter, -kAny, kAny);
  else if (is("TypeEndSweep")) integer(v.typeendsweep, 1, 3);
  else if (is("MinValue")) real(v.minvalue);
  else if (is("MaxValue")) real(v.maxvalue);
  else if (is("Relax")) real(v.relax);
  else if (is("Eps")) real(v.eps);
  else if (is("WallFixNull")) v.WallFixNull = coStmtLogical(c, 1);
  else if (is("Init")) coParseStmtVariant(c, "PHI.INIT", n, 0, v.PhiINIT);
  else if (is("LESSolver")) text(v.LESSolver, 32);
  else if (is("FVESheme")) integer(v.FVESheme, -kAny, kAny);
  else coReportError(c, coMsg(c, 79) + coQuoted(label));
}

void coReadPHI(CoContext& c) {
  for (auto& v : c.phi) coFreeVariant(v.PhiINIT);
  c.phi.clear();
  c.names.phi.clear();
  coForEachStmt(c, "PHI Variables", coPHIUsedStmt);
  if (c.phi.empty()) coReportError(c, "PHI-variables missing !");
  presets(c);
  coForEachStmt(c, "PHI Variables", coPHIStmt);
  for (auto& v : c.phi) complete(v, c.tools.os);
  writephi(c);
}

void coWritePHIFile(CoContext& c) {
  const std::string name = c.mainset.prefix + ".kphi";
  if (!coOpenBinUnit(c, 7, name, true)) coReportError(c, coMsg(c, 76) + " .kphi");
  cf::KphiFile f;
  for (const cf::PHIVar& v : c.phi) f.phi.push_back({v.name, v.PPoint, cf::phiLocation(v.Phase)});
  for (std::size_t k = 0; k < c.names.user.size() && k < c.userinfo.size(); ++k)
    if (c.userinfo[k].saved)
      f.user.push_back({c.names.user[k], 0, cf::userVarLocation(c.userinfo[k].phase)});
  f.scalars = c.names.userscal;
  for (const CoVectorVar& v : c.vectors)
    f.vectors.push_back({v.name, {v.comp[0], v.comp[1], v.comp[2]}});
  const bool ok = cf::writeKphi(coUnit(c, 7), f);
  coCloseUnit(c, 7);
  if (!ok) coReportError(c, coMsg(c, 76) + " .KPHI");
}

}  // namespace co
