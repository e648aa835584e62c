#include "compile/coProp.h"

#include <cmath>
#include <cstdint>

#include "compile/coContext.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coStages.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

constexpr std::size_t kDBLineLen = 256;  // a line of the database, and a line made from it
constexpr std::size_t kDBKeyLen = 50;    // the key of a database line
constexpr std::size_t kStmtCols = 128;   // the columns of a line the statement reader takes
constexpr float kNearZero = 1e-10f;      // an H0G value below this is not written

void writematerials(CoDiag& d, std::string_view section, std::span<const std::string> names) {
  coPutSection(d, section);
  for (std::size_t i = 0; i < names.size(); ++i)
    coPutText(d, cf::kMatName.name, static_cast<int>(i) + 1, names[i]);
}

void reset(CoProps& p, const CoNames& n) {
  p.names.clear();
  p.count = 0;
  p.fused.assign(n.fmat.size(), false);
  p.sused.assign(n.smat.size(), false);
  p.P0 = 0;
  p.T0 = 0;
  p.DelTMIN = 1.0f;
  p.IsUseDB = false;
  p.H0G.fill(0);
  coFreeVariant(p.value);
  coInitVariant(p.value, 0.0f);
}

// Rewrites the database blocks of the case's materials into the temporary file and reads its
// property statements.
void readdatabase(CoReader& rd, CoPropWork& w, const std::string& tadb) {
  CoDiag& d = w.d;
  const std::string path = d.tools.pathkvor + "property" + d.tools.dl() + "pdb.k";
  const std::string found = ft::findinputfile(path, d.tools.os);
  std::vector<std::string> db;
  if (found.empty() || !coReadLines(d, kSlotInput, found, db))
    coReportError(d, coMsg(d, 122) + " property/pdb.k");
  if (!coOpenTextUnit(d, kSlotOutput, tadb, true))
    coReportError(d, coMsg(d, 76) + " Temp. Property");
  const auto copy = [&](std::string_view prefix, std::span<const std::string> materials) {
    for (const std::string& m : materials)
      for (const std::string& line : coCopyDBSection(d, db, prefix, m))
        for (const std::string& piece : coStmtLines(line)) coWriteSlot(d, kSlotOutput, piece);
  };
  copy("F#", w.names.fmat);
  copy("S#", w.names.smat);
  coCloseUnit(d, kSlotOutput);
  coPlaceOutput(d, tadb);  // read back at once
  coOpenInput(rd, d, tadb);
  coFindSection(rd, d, "");
  while (coNextStmt(rd, d, w.calc)) coPropStmt(rd.stmt, w);
  coCloseNested(rd, d);
  // a finding in an entry stops the compile before this, and the file stays for its line
  ft::delete_file(tadb);
}

void reportunused(CoDiag& d, std::span<const std::string> names, const std::vector<bool>& used,
                  std::string_view kind) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!used[i]) coReportError(d, coMsg(d, 83) + std::string(kind) + coQuoted(names[i]));
}

}  // namespace

void coPropSettingStmt(const CoStmt& s, CoPropWork& w) {
  CoProps& p = w.p;
  const std::string name = ft::trimr(s.name);
  const auto value = [&](std::string_view label) {
    return coEvalFormula(w.calc, w.d, label, coValueFormula(s));
  };
  if (name == "P0") {
    p.P0 = value("Properties.P0");
  } else if (name == "T0") {
    p.T0 = value("Properties.T0");
  } else if (name == "DELTMIN") {
    p.DelTMIN = value("Properties.DelTMIN");
  } else if (name == "ISUSEDB") {
    p.IsUseDB = coStmtLogical(w.d, s, 1);
  } else if (name == "H0G") {
    p.H0G[0] = value("Properties.H0G");
  } else if (name.starts_with("H0G.C")) {
    std::int32_t n = 0;
    if (ft::strtoint(name.substr(5), n) && n >= 1 && n <= cf::kNoH0G)
      p.H0G[n - 1] = value("Properties." + name);
  }
}

void coPropStmt(const CoStmt& s, CoPropWork& w) {
  if (ft::trimr(s.name) != "PROP") return;
  CoDiag& d = w.d;
  CoProps& p = w.p;
  const std::string arg = ft::trimr(s.argtext);
  // The material part ends at the last dot whose left part names a material, so that a property
  // name may hold dots of its own (the species heat capacity "CP.C1" of "Water.CP.C1"); where no
  // left part names one, at the last dot, and the finding below names the unknown material.
  std::size_t dot = arg.rfind('.');
  for (std::size_t p = dot; p != std::string::npos && p > 0; p = arg.rfind('.', p - 1)) {
    const std::string m = coCut(arg.substr(0, p), kVarNameWidth);
    if (coFindName(w.names.fmat, m, d.tools.os) != 0 ||
        coFindName(w.names.smat, m, d.tools.os) != 0) {
      dot = p;
      break;
    }
  }
  const std::string property =
      dot == std::string::npos ? std::string() : coCut(arg.substr(dot + 1), kVarNameWidth);
  // a blank property name could never be looked up, and each one would take a name of its own
  if (property.empty()) coReportError(d, coMsg(d, 82) + " MAT.PROP" + coQuoted(arg));
  const std::string material = coCut(arg.substr(0, dot), kVarNameWidth);
  int ref = coFindName(w.names.fmat, material, d.tools.os);
  if (ref == 0) {
    ref = -coFindName(w.names.smat, material, d.tools.os);
    if (ref == 0) coReportError(d, coMsg(d, 84) + coQuoted(material));
  }
  int j = coFindName(p.names, property, d.tools.os);
  if (j == 0) {
    if (static_cast<int>(p.names.size()) >= kMaxPropNames) coReportError(d, coMsg(d, 85));
    p.names.push_back(property);
    j = static_cast<int>(p.names.size());
    coPutText(d, cf::kPropName.name, j, property);
  }
  if (ref > 0)
    p.fused[ref - 1] = true;
  else
    p.sused[-ref - 1] = true;
  const int k = ++p.count;
  coPutInt(d, cf::kPropMatIndex.name, k, ref);
  coPutInt(d, cf::kPropIndex.name, k, j);
  coParseStmtVariant(w.calc, d, w.dir, w.names, w.u, s, "PROP.VALUE", k, 0, p.value);
  coWriteVariant(d, w.m, w.names, cf::kPropValue, k, p.value, "PROP(" + arg + ")");
  coFreeVariant(p.value);
}

std::vector<std::string> coCopyDBSection(CoDiag& d, std::span<const std::string> db,
                                         std::string_view prefix, std::string_view material) {
  const std::string mat = coTrim(material);
  const std::string block = std::string(prefix) + mat;
  std::size_t i = 0;
  for (; i < db.size(); ++i) {
    const std::string l = ft::trimcut(db[i], kDBLineLen);
    const std::size_t rb = l.find(']');
    if (!l.empty() && l[0] == '[' && rb != std::string::npos &&
        ft::comparestr(l.substr(1, rb - 1), block, d.tools.os))
      break;
  }
  if (i == db.size()) coReportError(d, coMsg(d, 156) + coQuoted(block));
  std::vector<std::string> out;
  for (++i; i < db.size(); ++i) {
    std::string l = ft::trimcut(db[i], kDBLineLen);
    if (!l.empty() && l[0] == '[') break;
    if (!l.empty() && l[0] == '!') continue;
    l = ft::trimr(l.substr(0, l.find('!')));
    if (l.empty()) continue;
    const std::size_t eq = l.find('=');
    if (eq != std::string::npos) {
      const std::string key = coCut(ft::triml(l.substr(0, eq)), kDBKeyLen);
      l = ft::trimcut("PROP(\"" + mat + "." + key + "\") = " + l.substr(eq + 1), kDBLineLen);
    }
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> coStmtLines(std::string_view line) {
  constexpr std::size_t kPiece = kStmtCols - 1;  // room for the closing "&"
  std::vector<std::string> out;
  std::string rest = ft::trimr(line);
  while (rest.size() > kStmtCols) {
    // The reader joins the pieces with one blank: cut at a blank, else after a comma, so the
    // joined statement reads as the line did; a run without either is cut at a whole character.
    std::size_t cut = rest.find_last_of(' ', kPiece);
    if (cut == std::string::npos || cut == 0) {
      cut = rest.find_last_of(',', kPiece - 1);
      cut = cut == std::string::npos ? ft::trimcut(rest, kPiece).size() : cut + 1;
      if (cut == 0) cut = kPiece;
    }
    out.push_back(ft::trimr(rest.substr(0, cut)) + "&");
    rest = ft::triml(rest.substr(cut));
  }
  out.push_back(rest);
  return out;
}

void coReadProperties(CoReader& rd, CoPropWork& w, std::string_view casepath) {
  CoDiag& d = w.d;
  CoProps& p = w.p;
  writematerials(d, cf::kSectionFlowMaterials, w.names.fmat);
  writematerials(d, cf::kSectionStructMaterials, w.names.smat);
  reset(p, w.names);
  coPutSection(d, cf::kSectionProperties);
  coFindSection(rd, d, "Properties");
  while (coNextStmt(rd, d, w.calc)) coPropSettingStmt(rd.stmt, w);
  coPutReal(d, cf::kPropP0.name, 0, p.P0);
  coPutReal(d, cf::kPropT0.name, 0, p.T0);
  coPutReal(d, cf::kPropDelTMin.name, 0, p.DelTMIN);
  for (int n = 1; n <= cf::kNoH0G; ++n)
    if (std::fabs(p.H0G[n - 1]) >= kNearZero) coPutReal(d, cf::kPropH0G.name, n, p.H0G[n - 1]);
  if (p.IsUseDB) readdatabase(rd, w, std::string(casepath) + ".tadb");
  coFindSection(rd, d, "Properties");
  while (coNextStmt(rd, d, w.calc)) coPropStmt(rd.stmt, w);
  reportunused(d, w.names.fmat, p.fused, " Flow:");
  reportunused(d, w.names.smat, p.sused, " Struct:");
}

void coReadProperties(CoContext& c) {
  CoProps p;
  CoPropWork w{c.diag, c.calc, c.rd.dir, c.names, c.usercode, c.mainset, p};
  coReadProperties(c.rd, w, c.set.casepath);
  c.counts.noproperty = p.count;
  c.counts.nopropname = static_cast<std::int32_t>(p.names.size());
}

}  // namespace co
