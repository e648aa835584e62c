// The cases of the user-formula tests: the names of a case's variables, user variables and
// scalars on a test grid, with their field tables, and formulas as casebuild compiles them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "ftools/atCalc.h"
#include "usersub/acMyForm.h"

namespace myformcase {

using namespace hc;
using Lines = std::vector<std::string>;

// A formula as casebuild compiles it.
inline TVariant formula(std::string_view text) {
  ft::CalcState cs;
  std::vector<std::string> records;
  EXPECT_EQ(ft::atCalcCompile(cs, text, records), 0) << text;
  TVariant v;
  v.kind = cf::VariantKind::MyForm;
  v.name = "#MyForm";
  v.CharCode = records;
  return v;
}

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

template <class T>
void table(CaseTable<T>& t, std::size_t n) {
  t.e.assign(n, T{});
  t.allocated = true;
}

// A case (serial, or on the processes of run) on a test grid with the PHI variables, user variables
// and user scalars of the names, their field tables allocated; the calculator set up for the grid
// kind.
struct Case {
  HcContext c;
  explicit Case(const Lines& phi = {}, const Lines& user = {}, const Lines& scalars = {},
                const MgStructSpec& spec = {}, const NtRun* run = nullptr) {
    if (run != nullptr) c.run = *run;
    hctest::setup(c);
    mgStructBox(c, spec);
    tables(phi, user, scalars);
    const StkGridState& g = c.stk;
    const std::array<std::int32_t, 3> lo{g.R[0].IDF, g.R[1].IDF, g.R[2].IDF};
    const std::array<std::int32_t, 3> hi{g.R[0].IDL, g.R[1].IDL, g.R[2].IDL};
    if (!phi.empty())
      c.fields.F8 = stkTable4<double>(lo, hi, static_cast<std::int32_t>(phi.size()));
    if (!user.empty())
      c.fields.F4 = stkTable4<float>(lo, hi, static_cast<std::int32_t>(user.size()));
    acCompileMyForm(c);
  }
  Case(const MgUnstructSpec& spec, const Lines& phi) {
    hctest::setup(c);
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    mgUnstructBox(c, spec);
    tables(phi, {}, {});
    const UskRanges& r = c.uskr;
    c.fields.usF8 = cf::Array<double, 2>({r.IpCVF, 1}, {r.IpCVL, static_cast<int>(phi.size())});
    acCompileMyForm(c);
  }
  void tables(const Lines& phi, const Lines& user, const Lines& scalars) {
    AcCase& s = c.cas;
    table(s.PhiINFO, phi.size());
    table(s.PhiINIT, phi.size());
    table(s.SigmaTur, phi.size());
    for (std::size_t i = 0; i < phi.size(); ++i) s.PhiINFO.e[i].Name = phi[i];
    table(s.UserInfo, user.size());
    table(s.UserValue, user.size());
    for (std::size_t i = 0; i < user.size(); ++i) s.UserInfo.e[i].Name = user[i];
    table(s.UserScalar, scalars.size());
    table(s.UserScalarForm, scalars.size());
    for (std::size_t i = 0; i < scalars.size(); ++i) s.UserScalar.e[i].Name = scalars[i];
    s.Main.NoPHI = s.PhiINFO.size();
    s.Main.NoUSER = s.UserInfo.size();
  }
  bool has(std::string_view name) const { return ft::bcfindvar(c.form.calc, name) != 0; }
  Lines missing(const Lines& names) const {
    Lines m;
    for (const std::string& n : names)
      if (!has(n)) m.push_back(n);
    return m;
  }
  Lines present(const Lines& names) const {
    Lines p;
    for (const std::string& n : names)
      if (has(n)) p.push_back(n);
    return p;
  }
};

}  // namespace myformcase
