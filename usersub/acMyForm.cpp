#include "usersub/acMyForm.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acPrint.h"
#include "core/case/acVariant.h"
#include "ftools/atByteCode.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNoCompile = 47;
constexpr std::size_t kNameChars = 16;

// The calculator's view of the solver's arrays, with their own lower bounds: the solver hands
// the calculator the positions it addresses its arrays by (global CV indices, the cells' own
// numbers), so no entry subtracts the origins (offset flag 0). An array that is not allocated
// is a name without storage.
template <class T>
ft::BcArray3<T> view3(const cf::Array<T, 3>& a) {
  if (!a.allocated()) return {};
  return {a.data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.extent(0), a.extent(1), a.extent(2)}};
}
// Array N of a 4-D table (the variable of a field table).
template <class T>
ft::BcArray3<T> view3(const cf::Array<T, 4>& a, std::int32_t N) {
  if (!a.allocated() || N < a.lo(3) || N > a.hi(3)) return {};
  return {a.column(N).data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.extent(0), a.extent(1), a.extent(2)}};
}
// Column N of a cell table (cells, columns).
template <class T>
ft::BcArray1<T> cells(const cf::Array<T, 2>& a, std::int32_t N = 1) {
  if (!a.allocated() || N < a.lo(1) || N > a.hi(1)) return {};
  return {a.column(N).data(), a.lo(0), a.extent(0)};
}
ft::BcArray1<float> axis(const cf::Array1<float>& a) {
  if (!a.allocated()) return {};
  return {a.data(), 1, a.extent(0)};
}

int add(ft::BcState& st, std::string_view name, const cf::Array<float, 3>& a, int number = 0) {
  return ft::bcaddfield3d(st, name, view3(a), 0, number);
}
int add(ft::BcState& st, std::string_view name, const cf::Array<double, 3>& a) {
  return ft::bcaddfield3d8(st, name, view3(a), 0);
}
int add(ft::BcState& st, std::string_view name, const cf::Array<float, 2>& a) {
  return ft::bcaddcellarray(st, name, cells(a), 0);
}
int add(ft::BcState& st, std::string_view name, const cf::Array<double, 2>& a) {
  return ft::bcaddcellarray8(st, name, cells(a), 0);
}

// Error exit of the binding: message 47 + " MyForm" with the calculator's text of the status,
// then the collective check. False when the status is an error.
bool bound(HcContext& c, int status) {
  if (status == 0) return true;
  acError(c, ft::trimr(acMsg(c.msg, kMsgNoCompile)) + " MyForm",
          ft::bcerrortext(c.form.calc, status, c.msg.ByteCode), " ");
  acCheckErrors(c);
  return false;
}

// Group 1: the fixed scalars.
void fixedScalars(HcContext& c) {
  ft::BcState& st = c.form.calc;
  const AcIntSources& src = c.cas.Src;
  const std::pair<std::string_view, const float*> fixed[] = {
      {"P0", &c.cas.P0},
      {"T0", &c.cas.T0},
      {"Time", &c.form.Time},
      {"dTime", &c.form.dTime},
      {"DEV_DPDZ", &src.DEV_DPDZ},
      {"DEV_FLOWRATE", &c.loop.DEV_FLOWRATE},
      {"DEV_DTDZ", &src.DEV_DTDZ},
      {"DEV_TBULK", &src.DEV_TBULK},
      {"DEV_TWALL", &src.DEV_TWALL},
      {"DEV_QWALL", &src.DEV_QWALL},
      {"DEV_TVOL", &src.DEV_TVOL},
      {"RETAU_MID", &c.results.RETAU_MID},
  };
  for (const auto& [name, value] : fixed) ft::bcaddscalar(st, name, value);
}

// Groups 2-4: the PHI variables, the user variables and the user scalars, each name examined.
bool caseNames(HcContext& c) {
  ft::BcState& st = c.form.calc;
  const AcCase& s = c.cas;
  const AcFields& f = c.fields;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const std::string& name = s.PhiINFO(i).Name;
    const int rc = s.IsStructured ? ft::bcaddfield3d8(st, name, view3(f.F8, i), 0, i)
                                  : ft::bcaddcellarray8(st, name, cells(f.usF8, i), 0, i);
    if (!bound(c, rc)) return false;
  }
  for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
    const std::string& name = s.UserInfo(i).Name;
    const int rc = s.IsStructured ? ft::bcaddfield3d(st, name, view3(f.F4, i), 0)
                                  : ft::bcaddcellarray(st, name, cells(f.usF4, i), 0);
    if (!bound(c, rc)) return false;
  }
  // A scalar named like a name bound before it would read that other value: it stops wherever
  // it stands.
  for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i)
    if (!bound(c, ft::bcaddscalar(st, s.UserScalar(i).Name, &s.UserScalar(i).Value))) return false;
  return true;
}

// The property fields of group 5 of either grid kind (m: its model arrays, ttg: its gas
// temperature); the status of the last registration.
template <class M, class A>
int propertyFields(HcContext& c, const M& m, const A& ttg) {
  ft::BcState& st = c.form.calc;
  int rc = 0;
  for (const auto& [name, a] : {std::pair{"RhoG", &m.RhoG}, std::pair{"NuG", &m.NuG},
                                std::pair{"Pore", &m.Porous}, std::pair{"LamdaG", &m.LamdaG}})
    rc = add(st, name, *a);
  // (the turbulence model's RETN is not kept by the solver yet)
  for (const auto& [name, a] :
       {std::pair{"NuTur", &m.NuTur}, std::pair{"GFUN", &m.GFUN}, std::pair{"LDIS", &m.LDIS}})
    if (a->allocated()) rc = add(st, name, *a);
  if constexpr (std::is_same_v<M, AcUskModelArrays>) {
    const UskRanges& r = c.uskr;
    if (c.cas.Main.NoL2Model > 0) {
      rc = add(st, "AlfaL2", m.AlfaL2);
      rc = add(st, "TL2", m.TL2);
      if (r.NFX > 1) rc = add(st, "AlfaL2_X", m.AlfaL2_X);
      if (r.NFY > 1) rc = add(st, "AlfaL2_Y", m.AlfaL2_Y);
      if (r.NFZ > 1) rc = add(st, "AlfaL2_Z", m.AlfaL2_Z);
    }
  }
  for (const auto& [name, a] :
       {std::pair{"CPG", &m.CpG}, std::pair{"HG", &m.HHG}, std::pair{"TG", &ttg}})
    if (a->allocated()) rc = add(st, name, *a);
  return rc;
}

// Group 6: the structured grid's centres, faces, volumes and face areas.
int geometry(HcContext& c) {
  ft::BcState& st = c.form.calc;
  const StkGridState& s = c.stk;
  ft::bcaddarray(st, "XP", axis(s.g.x), ft::bcArrayI1);
  ft::bcaddarray(st, "YP", axis(s.g.y), ft::bcArrayI2);
  ft::bcaddarray(st, "ZP", axis(s.g.z), ft::bcArrayI3);
  ft::bcaddarray(st, "XFACE", axis(s.g.xface), ft::bcArrayI1);
  ft::bcaddarray(st, "YFACE", axis(s.g.yface), ft::bcArrayI2);
  ft::bcaddarray(st, "ZFACE", axis(s.g.zface), ft::bcArrayI3);
  add(st, "Volume", s.volume);
  add(st, "AreaW", s.areaw);
  add(st, "AreaS", s.areas);
  return add(st, "AreaL", s.areal);
}

// Group 7 of the structured grid: the equations' coefficients, by direction and material.
int stkCoefficients(HcContext& c) {
  ft::BcState& st = c.form.calc;
  const StkWorkArrays& w = c.stkWork;
  add(st, "APG", w.G.Ap);
  add(st, "APS", w.S.Ap);
  add(st, "RpG", w.G.Rp);
  add(st, "RpS", w.S.Rp);
  add(st, "FCOR", c.les.FCOR);
  add(st, "Coef12G", w.Coef12G);
  add(st, "Coef12S", w.Coef12S);
  int rc = add(st, "GamG", w.GamG);
  // The high and the low neighbour's coefficient of each direction, by its letters.
  constexpr std::string_view kHigh[3] = {"Ae", "An", "Ah"}, kLow[3] = {"Aw", "As", "Al"};
  constexpr char kDir[3] = {'X', 'Y', 'Z'};
  for (const cf::Axis a : cf::kAxes) {
    const int d = cf::ax(a);
    if (c.stk.N(d) <= 1) continue;
    const std::string hi(kHigh[d]), lo(kLow[d]);
    add(st, hi + "G", stkHighCoef(w.G, a));
    add(st, lo + "G", stkLowCoef(w.G, a));
    add(st, hi + "S", stkHighCoef(w.S, a));
    rc = add(st, lo + "S", stkLowCoef(w.S, a));
    if (c.cas.IsStructMat) rc = add(st, std::string("GamS") + kDir[d], w.dir[d].GamS);
    if (c.cas.IsFlowMat) rc = add(st, std::string("MFlow") + kDir[d], w.dir[d].MFlow);
  }
  return rc;
}

// Group 7 of the unstructured grid.
int uskCoefficients(HcContext& c) {
  ft::BcState& st = c.form.calc;
  UskWorkArrays& w = c.uskWork;
  add(st, "APG", w.G.clAp);
  add(st, "APS", w.S.clAp);
  add(st, "RpG", w.G.clRp);
  add(st, "RpS", w.S.clRp);
  add(st, "FCOR", w.clFCOR);
  add(st, "Coef12G", w.G.clCoef12);
  add(st, "Coef12S", w.S.clCoef12);
  int rc = add(st, "GamG", w.clGamG);
  const std::int32_t NF[3] = {c.uskr.NFX, c.uskr.NFY, c.uskr.NFZ};
  constexpr std::string_view kGamS[3] = {"GamSX", "GamSY", "GamSZ"};
  for (int d = 0; d < 3; ++d)
    if (NF[d] > 1) rc = add(st, kGamS[d], w.clGamS(d));
  return rc;
}

// The sub-domain origins: the first own cell's global number less 1 (unstructured), the first
// global index of the block less 1 per direction (structured); 0 in a serial run.
void origins(HcContext& c) {
  ft::BcState& st = c.form.calc;
  if (!c.run.IsParallel) {
    ft::bcsetorigin(st, 0, 0, 0);
  } else if (c.cas.IsUnstructured) {
    ft::bcsetorigin(st, c.ugrid.grid.IsCVF - 1, 0, 0);
  } else {
    ft::bcsetorigin(st, c.split.range(0).IDF - 1, c.split.range(1).IDF - 1,
                    c.split.range(2).IDF - 1);
  }
}

std::string forName(std::string_view name) {
  return ft::trimr("for " + acFixChars(name, kNameChars));
}

// The label of a source or boundary entry: the variable and its patch, or "(Domain)".
std::string entryLabel(const AcCase& s, const TSourceEntry& e) {
  const std::string var = e.IPHI >= 1 && e.IPHI <= s.PhiINFO.size() ? s.PhiINFO(e.IPHI).Name : "";
  const bool patch = e.IPATCH >= 1 && e.IPATCH <= s.Patches.size();
  return "for " + ft::trimr(var) + "(" + (patch ? ft::trimr(s.Patches(e.IPATCH).Name) : "Domain") +
         ")";
}

// The label of property value i: its material (a flow material for a positive index, else a
// structure material) and its property name.
std::string propertyLabel(const AcCase& s, std::int32_t i) {
  const std::int32_t m = s.MatIndex(i), j = s.PropIndex(i);
  const CaseTable<std::string>& mats = m > 0 ? s.FlowMat : s.StructMat;
  const std::int32_t k = m > 0 ? m : -m;
  const std::string mat = k >= 1 && k <= mats.size() ? ft::trimr(mats(k)) : "";
  const std::string prop = j >= 1 && j <= s.MatPropName.size() ? s.MatPropName(j) : "";
  return ft::trimr("for " + mat + "." + acFixChars(prop, kNameChars));
}

// Loads every formula of the case, in the order of the case tables.
void loadFormulas(HcContext& c) {
  AcCase& s = c.cas;
  constexpr int kCell = 1, kScalar = 0;
  acLoadFormulaVariant(c, s.NuTVar, "NuTVar", "", kCell);
  acLoadFormulaVariant(c, s.MassRateZ, "MassRateZ", "", kCell);
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const std::string label = forName(s.PhiINFO(i).Name);
    if (i <= s.PhiINIT.size()) acLoadFormulaVariant(c, s.PhiINIT(i), "PhiInit", label, kCell);
    if (i <= s.SigmaTur.size()) acLoadFormulaVariant(c, s.SigmaTur(i), "SigmaTur", label, kCell);
  }
  for (std::int32_t i = 1; i <= s.UserInfo.size() && i <= s.UserValue.size(); ++i)
    acLoadFormulaVariant(c, s.UserValue(i), "UserValue", forName(s.UserInfo(i).Name), kCell);
  for (std::int32_t i = 1; i <= s.UserScalar.size() && i <= s.UserScalarForm.size(); ++i)
    acLoadFormulaVariant(c, s.UserScalarForm(i), "UserScalarForm", forName(s.UserScalar(i).Name),
                         kScalar);
  const auto entries = [&](CaseTable<TSourceEntry>& t, std::int32_t count, std::string_view coef,
                           std::string_view value) {
    for (std::int32_t i = 1; i <= count && i <= t.size(); ++i) {
      TSourceEntry& e = t(i);
      const std::string label = entryLabel(s, e);
      acLoadFormulaVariant(c, e.Coef, coef, label, kCell);
      acLoadFormulaVariant(c, e.Value, value, label, kCell);
    }
  };
  entries(s.VBound, s.Main.NoBound, "Boundary.Coef", "Boundary.Value");
  entries(s.VSource, s.Main.NoSource, "Source.Coef", "Source.Value");
  for (std::int32_t i = 1; i <= s.MatPropValue.size(); ++i)
    acLoadFormulaVariant(c, s.MatPropValue(i), "Property", propertyLabel(s, i), kCell);
}

}  // namespace

void acCompileMyForm(HcContext& c) {
  AcForm& f = c.form;
  f.IsCalcStructGrid = c.cas.IsStructured;
  f.calc.os = c.tools.os;
  const int rc = ft::bcinit(f.calc);
  if (rc != 0)
    acError(c, ft::trimr(acMsg(c.msg, kMsgNoCompile)) + " MyForm",
            ft::bcerrortext(f.calc, rc, c.msg.ByteCode), " ");
  acCheckErrors(c);
}

void acBindMyFormNames(HcContext& c) {
  ft::BcState& st = c.form.calc;
  ft::bcclearvars(st);
  fixedScalars(c);
  if (!caseNames(c)) return;
  const bool structured = c.cas.IsStructured;
  if (!bound(c, structured ? propertyFields(c, c.marr.s, c.hg.s.TTG)
                           : propertyFields(c, c.marr.u, c.hg.u.TTG)))
    return;
  if (structured && !bound(c, geometry(c))) return;
  if (!bound(c, structured ? stkCoefficients(c) : uskCoefficients(c))) return;
  origins(c);
  loadFormulas(c);
}

AcMyFormModel::AcMyFormModel() : AcNamedModel(std::string(kMyFormModel)) {}

void AcMyFormModel::start(HcContext& c) {
  acCompileMyForm(c);
}

void AcMyFormModel::beforeInit(HcContext& c) {
  acBindMyFormNames(c);
  acCheckErrors(c);
}

}  // namespace hc
