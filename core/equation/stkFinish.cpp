/*
 * Writes the fields of a one-layer cross-section as text tables, one file per variable.
 * stkFinishResults decides whether the run qualifies, wraps each variable's column in an (ix, iy)
 * reader and passes it to writeProfile, which picks the layout from NX and NY. The files share the
 * unit kLuTextOut, each closed before the next is opened.
 */
#include "core/equation/stkFinish.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

// One profile file: value(i, j) at CV (i, j, 1); pf marks the mass-flux file, whose
// one-dimensional boundary lines take the neighbour's density.
template <class V>
void writeProfile(HcContext& c, std::string_view suffix, bool pf, V value) {
  const cf::StkGrid& g = c.stk.g;
  const i32 NX = g.NX, NY = g.NY;
  const std::string name = ft::trimr(c.main.CaseBase) + std::string(suffix);
  acOpenUnitChecked(c, kLuTextOut, name);
  const auto line = [&](const std::string& s) { acWriteUnitChar(c, kLuTextOut, s); };
  const auto lines = [&](const ft::FFormat& f, const std::vector<ft::FArg>& a) {
    // One write can give several records: 14 values under "(6(1pe13.5))" become lines of 6, 6 and
    // 2.
    for (const std::string& s : ft::fwrite_records(f, a)) line(s);
  };
  const cf::Array3<float>& rho = c.marr.s.RhoG;
  if (NX == 1 || NY == 1) {
    const bool alongX = NY == 1;
    const i32 N = alongX ? NX : NY;
    line(ft::fwrite("(I5)", {std::int64_t{N}}));
    const ft::FFormat f("(1x,1Pg12.5,1x,g12.5)");
    for (i32 i = 1; i <= N; ++i) {
      const i32 ix = alongX ? i : 1, iy = alongX ? 1 : i;
      double v = value(ix, iy);
      if (pf) {
        // The boundary CVs carry the density of the calculated CV beside them.
        const i32 k = i == 1 ? 2 : i == N ? N - 1 : i;
        v *= alongX ? rho(k, 1, 1) : rho(1, k, 1);
      }
      const float x = alongX ? g.x(i) : g.y(i);
      lines(f, {x, v});
    }
  } else {
    line(ft::fwrite("(2I10)", {std::int64_t{NX}, std::int64_t{NY}}));
    const ft::FFormat f("(6(1pe13.5))");
    std::vector<ft::FArg> a;
    for (i32 i = 1; i <= NX; ++i) a.emplace_back(g.x(i));
    lines(f, a);
    // Emptied so that the next write does not repeat the X centres.
    a.clear();
    for (i32 j = 1; j <= NY; ++j) a.emplace_back(g.y(j));
    lines(f, a);
    a.clear();
    // X runs fastest: with NX = 3, CV (2, 2) is the fifth value. Boundary CVs use their own
    // density here.
    for (i32 j = 1; j <= NY; ++j)
      for (i32 i = 1; i <= NX; ++i) a.emplace_back(pf ? rho(i, j, 1) * value(i, j) : value(i, j));
    lines(f, a);
  }
  acCloseUnit(c.units, kLuTextOut);
}

}  // namespace

void stkFinishResults(HcContext& c) {
  const cf::StkGrid& g = c.stk.g;
  bool create = false;
  if (!c.cas.Main.isSteady || g.NZ != 1 || c.run.IsParallel ||
      !acGetLSpeDat(c.cas.SpeDat, c.tools.os, "CreateDevVel", create) || !create)
    return;
  // With N = 1 the mass-flux file would read the density at index 2, past the only CV.
  if (g.NX == 1 && g.NY == 1) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const auto column = [&](i32 iphi) {
    // The returned reader outlives this local, so it captures f by value.
    const StkArray3<double> f = c.views.F8.column(iphi);
    return [f](i32 ix, i32 iy) { return f(ix, iy, 1); };
  };
  if (x.IUGZ != 0) {
    writeProfile(c, "_pf.dat", true, column(x.IUGZ));
    writeProfile(c, "_ugz.dat", false, column(x.IUGZ));
  }
  const std::pair<i32, std::string_view> rest[] = {{x.IKTUR, "_ktur.dat"},
                                                   {x.IEPSTUR, "_epstur.dat"},
                                                   {x.IOMTUR, "_omtur.dat"},
                                                   {x.ITG, "_tg.dat"}};
  for (const auto& [iphi, suffix] : rest)
    if (iphi != 0) writeProfile(c, suffix, false, column(iphi));
}

}  // namespace hc
