/*
 * Builds the field table in two passes over the same section: the first collects the declared
 * names, the second applies the settings to them. Between the passes standard names get their
 * presets, so a setting can override a preset; after them the values that depend on the final
 * settings are completed, and the section is written. CoPHITable::vars and CoNames::phi grow
 * together, so the number coFindPHI returns, less 1, is the index of the record. The variables
 * file is written separately from the finished table.
 */
#include "compile/coPHI.h"

#include "casefile/kphi.h"
#include "compile/coKid.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

// The qualifier, not the statement's name, marks a declaration. Both pass handlers ask this, one
// to skip what the other takes, so a statement acts in just one pass.
bool isdeclaration(const CoStmt& s, ft::OsRule os) {
  return ft::comparestr(s.func, "USED", 4, os);
}

bool isname(const cf::PHIVar& v, std::string_view name, ft::OsRule os) {
  return ft::comparestr(v.name, name, os);
}

// The list is closed: a field called C9 gets neither the concentration presets nor the "SC" prefix
// in complete.
bool isconcentration(const cf::PHIVar& v, ft::OsRule os) {
  for (const char* n : {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"})
    if (isname(v, n, os)) return true;
  return false;
}

// The formula of a numeric setting: value 1, or the whole value with its qualifier.
std::string formula(const CoStmt& s) {
  return s.func.empty() ? coStmtValue(s, 1) : coStmtValueText(s);
}

// Runs after all declarations are known and before any setting is read. Names outside these groups
// keep the values coPHIUsedStmt gave them.
void presets(CoPHITable& phi, const CoMainSet& m, const CoGridCounts& g, ft::OsRule os) {
  const bool structured = !m.unstructured();
  for (cf::PHIVar& v : phi.vars) {
    if (isname(v, "PF", os)) {
      v.TypeDiff = 1;
      v.Phase = 4;
      v.lturb = false;
      v.lconv = false;
      // A name that is not blank also keeps complete from deriving one.
      v.NamDiffX = std::string("*");
    }
    static const struct {
      const char* name;
      int axis;
      bool gas;
    } kVel[] = {{"UGX", 1, true},  {"UGY", 2, true},  {"UGZ", 3, true},
                {"ULX", 1, false}, {"ULY", 2, false}, {"ULZ", 3, false}};
    for (const auto& u : kVel) {
      if (!isname(v, u.name, os)) continue;
      // On a structured grid the velocity carries its axis number, on an unstructured one 0.
      v.PPoint = structured ? u.axis : 0;
      if (structured && u.gas) {
        const std::int32_t n = u.axis == 1 ? g.NX : u.axis == 2 ? g.NY : g.NZ;
        // A gas velocity across a single layer of cells falls back to 0: with NX = 1, UGX gets 0
        // while ULX keeps 1.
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
      // Replaces the zero start value of the declaration, so these quantities begin positive and
      // no lower than their minimum.
      coInitVariant(v.PhiINIT, isname(v, "KSGS", os) ? 1.0e-5f : 1.0e-10f);
    }
    if (isconcentration(v, os)) {
      // Left blank on purpose for complete, since the name depends on the TypeDiff that the second
      // pass may still change.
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

// Runs after the settings, so what it assigns wins over the statements: LConv or LTurb given for a
// field of phase 5 or 6 has no effect, nor has a Phase or TypeDiff given for VOF.
void complete(cf::PHIVar& v, ft::OsRule os) {
  if (v.Phase == 5 || v.Phase == 6) {
    v.lconv = false;
    v.lturb = false;
  }
  // The preset name "Cond" goes with TypeDiff 3; when a statement chose 2, it gives way to "Pran".
  // Another name given by NamDiff stays.
  if (isname(v, "TG", os) && v.TypeDiff == 2 && v.NamDiffX == "Cond")
    v.NamDiffX = std::string("Pran");
  if (isname(v, "VOF", os)) {
    v.Phase = 4;
    v.NamDiffX = std::string("*");
    v.TypeDiff = 1;
    v.lturb = false;
    v.lconv = true;
    v.ldifx = v.ldify = v.ldifz = false;
  }
  // A name still blank is built from the kind and the field: C1 gives "DDif.C1", or "SC.C1" with
  // TypeDiff 2, where a field that is no concentration gets "Pran." instead. Phase 1 keeps its
  // blank name.
  if (ft::trimr(v.NamDiffX).empty() && v.Phase != 1) {
    const std::string prefix =
        v.TypeDiff == 2 ? (isconcentration(v, os) ? "SC" : "Pran") : std::string("DDif");
    v.NamDiffX = coCut(prefix + "." + v.name, kVarNameWidth);
  }
}

// The solver refuses a solved pressure without any velocity: the compile says so.
void warnPressureWithoutFlow(CoDiag& d, const CoPHITable& phi) {
  const ft::OsRule os = d.tools.os;
  bool pressure = false, flow = false;
  for (const cf::PHIVar& v : phi.vars) {
    // Pressure counts only when solved, a velocity as soon as it is declared.
    pressure = pressure || (isname(v, "PF", os) && v.solved);
    for (const char* u : {"UGX", "UGY", "UGZ", "ULX", "ULY", "ULZ"})
      flow = flow || isname(v, u, os);
  }
  if (pressure && !flow) coReportError(d, coMsg(d, 192), CoSeverity::Warning);
}

void writephi(CoDiag& d, const CoPHITable& phi, const CoNames& n, const CoMainSet& m) {
  coPutSection(d, cf::kSectionPHI);
  for (std::size_t k = 0; k < phi.vars.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    // A copy, so that mapping the field names for the output leaves the table as it was read.
    cf::PHIVar v = phi.vars[k];
    coMapFieldNames(m, v.PhiINIT, d.tools.os);
    coPutItems(d, cf::phiVarItems(v, i));
    if (v.PhiINIT.Kind == cf::VariantKind::MyTable && m.isprintmytable)
      coPrintTable(d, n, "INIT." + std::to_string(i), v.PhiINIT);
  }
}

}  // namespace

void coPHIUsedStmt(CoDiag& d, const CoStmt& s, const CoSolverSet& sv, CoPHITable& phi, CoNames& n) {
  if (!isdeclaration(s, d.tools.os)) return;
  for (int i = 1; i <= coStmtValueCount(s); ++i) {
    std::string name = coCut(coStmtValue(s, i), kVarNameWidth);
    // Each accepted name joins n.phi at once, so a repetition within the same statement is caught
    // too. The name is cut first, so two long names alike up to the kept width count as
    // duplicates.
    if (coFindPHI(n, name, d.tools.os) > 0) coReportError(d, coMsg(d, 80) + coQuoted(name));
    if (static_cast<int>(phi.vars.size()) >= cf::kMaxPHI) coReportError(d, coMsg(d, 81));
    coCheckKidText(d, "Used", name);
    ft::toupper(name, d.tools.os);
    // the K-file's defaults; the record's own are those a reader of the compiled case keeps
    cf::PHIVar v;
    v.name = name;
    v.TypeDiff = 3;
    v.maxiter = 20;
    v.typeendsweep = sv.typeendsweep;
    v.eps = sv.eps;
    coInitVariant(v.PhiINIT, 0.0f);
    phi.vars.push_back(std::move(v));
    // Must stay paired with the push above; otherwise the settings pass would change the wrong
    // record.
    n.phi.push_back(name);
  }
}

void coPHIStmt(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoStmt& s,
               CoPHITable& phi, const CoNames& n, CoUserCode& u) {
  if (isdeclaration(s, d.tools.os)) return;
  const std::string& arg = s.argtext;
  const int k = coFindPHI(n, arg, d.tools.os);
  if (k == 0) coReportError(d, coMsg(d, 78) + coQuoted(arg));
  cf::PHIVar& v = phi.vars[k - 1];
  const std::string& key = s.name;
  const std::string label = coCut(ft::trimr(arg) + "." + key, kNameWidth);
  const auto integer = [&](std::int32_t& out, int lo, int hi) {
    // The formula is evaluated as a real and then converted, and the bounds are inclusive.
    out = coIntValue(d, label, coEvalFormula(calc, d, label, formula(s)));
    if (out < lo || out > hi) coReportError(d, coMsg(d, 72) + coQuoted(label));
  };
  const auto real = [&](float& out) { out = coEvalFormula(calc, d, label, formula(s)); };
  const auto text = [&](std::string& out, std::size_t len) {
    out = coCut(coStmtValue(s, 1), len);
    coCheckKidText(d, label, out);
  };
  const auto is = [&](const char* k) { return ft::comparestr(key, k, d.tools.os); };
  // As limits, -kAny and kAny admit every 32-bit integer but -2147483648.
  constexpr int kAny = 0x7fffffff;
  if (is("Solved"))
    v.solved = coStmtLogical(d, s, 1);
  else if (is("Restored"))
    v.restored = coStmtLogical(d, s, 1);
  else if (is("TypeDiff"))
    integer(v.TypeDiff, 1, 3);
  else if (is("NamDiff") || is("NamDiffX"))
    text(v.NamDiffX, kVarNameWidth);
  else if (is("NamDiffY"))
    text(v.NamDiffY, kVarNameWidth);
  else if (is("NamDiffZ"))
    text(v.NamDiffZ, kVarNameWidth);
  else if (is("LTurb"))
    v.lturb = coStmtLogical(d, s, 1);
  else if (is("LDifX"))
    v.ldifx = coStmtLogical(d, s, 1);
  else if (is("LDifY"))
    v.ldify = coStmtLogical(d, s, 1);
  else if (is("LDifZ"))
    v.ldifz = coStmtLogical(d, s, 1);
  else if (is("LTrans"))
    v.ltrans = coStmtLogical(d, s, 1);
  else if (is("LConv"))
    v.lconv = coStmtLogical(d, s, 1);
  else if (is("PPoint"))
    integer(v.PPoint, 0, 3);
  else if (is("Phase"))
    integer(v.Phase, 1, 6);
  else if (is("MaxIter"))
    integer(v.maxiter, -kAny, kAny);
  else if (is("TypeEndSweep"))
    integer(v.typeendsweep, 1, 3);
  else if (is("MinValue"))
    real(v.minvalue);
  else if (is("MaxValue"))
    real(v.maxvalue);
  else if (is("Relax"))
    real(v.relax);
  else if (is("Eps"))
    real(v.eps);
  else if (is("WallFixNull"))
    v.WallFixNull = coStmtLogical(d, s, 1);
  else if (is("Init"))
    coParseStmtVariant(calc, d, dir, n, u, s, "PHI.INIT", k, 0, v.PhiINIT);
  else if (is("LESSolver"))
    text(v.LESSolver, cf::kLESSolverLen);
  else if (is("FVESheme"))
    integer(v.FVESheme, -kAny, kAny);
  else
    coReportError(d, coMsg(d, 79) + coQuoted(label));
}

void coReadPHI(CoReader& rd, ft::CalcState& calc, CoDiag& d, CoPHITable& phi, CoNames& n,
               CoUserCode& u, const CoMainSet& m, const CoSolverSet& sv, const CoGridCounts& g) {
  phi.vars.clear();
  n.phi.clear();
  // A separate pass lets a setting stand before the declaration of its field.
  coForEachStmt(rd, d, calc, "PHI Variables",
                [&](const CoStmt& s) { coPHIUsedStmt(d, s, sv, phi, n); });
  if (phi.vars.empty()) coReportError(d, "PHI-variables missing !");
  presets(phi, m, g, d.tools.os);
  coForEachStmt(rd, d, calc, "PHI Variables",
                [&](const CoStmt& s) { coPHIStmt(calc, d, rd.dir, s, phi, n, u); });
  for (auto& v : phi.vars) complete(v, d.tools.os);
  warnPressureWithoutFlow(d, phi);
  writephi(d, phi, n, m);
}

void coWritePHIFile(CoDiag& d, const std::string& prefix, const CoPHITable& phi, const CoNames& n,
                    const CoUserVars& uv) {
  const std::string name = prefix + ".kphi";
  if (!coOpenBinUnit(d, kSlotOutput, name, true)) coReportError(d, coMsg(d, 76) + " .kphi");
  cf::KphiFile f;
  for (const cf::PHIVar& v : phi.vars)
    f.phi.push_back({v.name, v.PPoint, cf::phiLocation(v.Phase)});
  // User variables enter only when marked as saved, always with 0 in the place where a field has
  // its PPoint.
  for (const cf::UserVar& v : uv.vars)
    if (v.saved) f.user.push_back({v.name, 0, cf::userVarLocation(v.phase)});
  f.scalars = n.userscal;
  for (const CoVectorVar& v : uv.vectors)
    f.vectors.push_back({v.name, {v.comp[0], v.comp[1], v.comp[2]}});
  const bool ok = cf::writeKphi(coUnit(d, kSlotOutput), f);
  // Closed before the result is looked at, so a failed write does not leave the slot open.
  coCloseUnit(d, kSlotOutput);
  if (!ok) coReportError(d, coMsg(d, 76) + " .KPHI");
}

}  // namespace co
