#include "core/equation/acUserCalc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "casefile/meshkind.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acGather.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acUserVars.h"
#include "core/case/acVariant.h"
#include "core/equation/acInitFields.h"
#include "core/grid/uskService.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"

namespace hc {

// Fills the end layers of structured user variable i along each axis of more than one CV: a
// periodic axis gives both end layers the value interpolated on the face between N-1 and 2;
// otherwise the first and last layer, where this process holds them, copy their neighbours.
static void stkSetUserVarBounds(HcContext& c, std::int32_t i);

namespace {

constexpr int kMsgNoPatch = 49;
constexpr int kMsgBadValue = 24;

// ---- built-in user variables and porous scalars ----------------------------------------------

// The built-in fields a user variable's name selects, in the order they are tried.
enum class Builtin { None, RCYL, FiCYL, RSPHE, FiSPHE, TetaSPHE, AlfaGS, KX, KY, KZ, UGR, UGTETA };

constexpr std::pair<std::string_view, Builtin> kBuiltins[] = {{"RCYL", Builtin::RCYL},
                                                              {"FiCYL", Builtin::FiCYL},
                                                              {"RSPHE", Builtin::RSPHE},
                                                              {"FiSPHE", Builtin::FiSPHE},
                                                              {"TetaSPHE", Builtin::TetaSPHE},
                                                              {"_AlfaGS", Builtin::AlfaGS},
                                                              {"_KX", Builtin::KX},
                                                              {"_KY", Builtin::KY},
                                                              {"_KZ", Builtin::KZ},
                                                              {"UGR", Builtin::UGR},
                                                              {"UGTETA", Builtin::UGTETA}};

constexpr float kTwoPi = 6.28318f;
// The porous stages the built-ins ask: the permeabilities, the exchange area per volume, the
// heat-transfer coefficient and the volumetric one.
constexpr int kStagePerm = 7, kStageArea = 8, kStageAlfa = 11, kStageAlfaV = 12;

Builtin builtinOf(const HcContext& c, std::string_view name) {
  for (const auto& [n, b] : kBuiltins)
    if (ft::comparestr(name, n, c.tools.os)) return b;
  return Builtin::None;
}

bool geometric(Builtin b) {
  return b == Builtin::RCYL || b == Builtin::FiCYL || b == Builtin::RSPHE || b == Builtin::FiSPHE ||
         b == Builtin::TetaSPHE;
}

// The angle of (dx, dy) in [0, 2π) from the x axis; 0 at the centre.
float azimuth(float dx, float dy) {
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r == 0.0f) return 0.0f;
  const float a = std::acos(std::clamp(dx / r, -1.0f, 1.0f));
  return dy < 0.0f ? kTwoPi - a : a;
}

// The value of a geometric built-in at (dx, dy, dz) from its centre.
float geomValue(Builtin b, float dx, float dy, float dz) {
  switch (b) {
    case Builtin::RCYL:
      return std::sqrt(dx * dx + dy * dy);
    case Builtin::RSPHE:
      return std::sqrt(dx * dx + dy * dy + dz * dz);
    case Builtin::FiCYL:
    case Builtin::FiSPHE:
      return azimuth(dx, dy);
    case Builtin::TetaSPHE: {
      const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
      return r == 0.0f ? 0.0f : std::acos(std::clamp(dz / r, -1.0f, 1.0f));
    }
    default:
      return 0.0f;
  }
}

// The centre of a geometric built-in from the special data (a missing datum counts as 0).
std::array<float, 3> centreOf(const HcContext& c, Builtin b) {
  const bool cyl = b == Builtin::RCYL || b == Builtin::FiCYL;
  const std::array<std::string_view, 3> keys =
      cyl ? std::array<std::string_view, 3>{"X0.CYL", "Y0.CYL", ""}
          : std::array<std::string_view, 3>{"X0.SPHE", "Y0.SPHE", "Z0.SPHE"};
  std::array<float, 3> o{};
  for (std::size_t d = 0; d < 3; ++d)
    if (!keys[d].empty() && !acGetRSpeDat(c.cas.SpeDat, c.tools.os, keys[d], o[d])) o[d] = 0.0f;
  return o;
}

// The porous stage and the component of its vector a built-in reads.
std::pair<int, int> porousAnswer(Builtin b) {
  if (b == Builtin::AlfaGS) return {kStageAlfa, 0};
  return {kStagePerm, b == Builtin::KX ? 0 : b == Builtin::KY ? 1 : 2};
}

// The centre of UGR and UGTETA; false, with the error recorded, when the case has none.
bool polarCentre(HcContext& c, cf::SpeVec& o) {
  if (acGetRVSpeDat(c.cas.SpeDat, c.tools.os, "PolarCenter", o)) return true;
  acError(c, "User Variable UGR/UGTETA:", ft::trimr(acMsg(c.msg, kMsgBadValue)),
          "operator V(\"PolarCenter\")");
  return false;
}

// The radial or the tangential component of (u, v) about the centre at (dx, dy) from it.
float polarValue(Builtin b, float dx, float dy, float u, float v) {
  const float t = ft::angle2d(dx, dy);
  float r = 0, s = 0;
  ft::rotate2d(t, u, v, r, s);
  return b == Builtin::UGR ? r : s;
}

bool velocitySolved(const HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  return x.IUGX != 0 && x.IUGY != 0 && c.cas.PhiINFO(x.IUGX).Solved && c.cas.PhiINFO(x.IUGY).Solved;
}

}  // namespace

void acCalcUserEvent(HcContext& c, int k, std::int32_t curPhi) {
  const AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
    const TUserInfo& u = s.UserInfo(i);
    if (!(u.EntryCalc & (1 << k))) continue;
    if (k == kEvFVE && u.IPHI != curPhi) continue;
    CalcUser(c, i);
    // The equation of the current variable goes on over its own cells.
    if (k == kEvFVE && s.IsUnstructured) uskSetPhaseCellList(c.ugrid, s.PhiINFO(curPhi).Phase);
    acCheckErrors(c);
  }
  if (k != kEvFVE) acCalcUserScalars(c, k);
}

namespace {

// Structured: the value of the variant at every CV of the patch's box (z outermost), skipping
// the CVs its mask marks 0.
void stkCalcOnPatch(HcContext& c, const TPatch& p, const TVariant& v, const StkArray3<float>& f) {
  if (!p.active) return;
  std::size_t q = 0;
  for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
    for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
      for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
        if (p.IsMapCV && p.PatchMapCV.at(q++) == 0) continue;
        f(ix, iy, iz) = acGetVariantValue(c, v, CvPos{ix, iy, iz, c.stk.held(ix, iy, iz)});
      }
}

// The patch a Phase 7 user variable names; nullptr, with message 49 recorded, when the case has
// no patch of that name.
const TPatch* userPatch(HcContext& c, const TUserInfo& u) {
  const std::int32_t p = acFindPatch(c.cas, c.tools.os, u.SpeName);
  if (p != 0) return &c.cas.Patches(p);
  acError(c, acMsg(c.msg, kMsgNoPatch), u.SpeName, "subroutine CalcUser");
  return nullptr;
}

void stkCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  const StkArray3<float> f = c.views.F4.column(i);
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    // A patch may lie on the boundary layers: they keep what the patch gave them.
    stkCalcOnPatch(c, *p, s.UserValue(i), f);
  } else {
    const StkGridState& g = c.stk;
    const std::int32_t mask = stkPhaseMask(u.Phase);
    for (std::int32_t iz = g.R[2].ISF; iz <= g.R[2].ISL; ++iz)
      for (std::int32_t iy = g.R[1].ISF; iy <= g.R[1].ISL; ++iy)
        for (std::int32_t ix = g.R[0].ISF; ix <= g.R[0].ISL; ++ix) {
          const std::int32_t m = g.mapcv(ix, iy, iz);
          if ((m & 1) || !(m & mask)) continue;
          f(ix, iy, iz) =
              acGetVariantValue(c, s.UserValue(i), CvPos{ix, iy, iz, g.held(ix, iy, iz)});
        }
    stkSetUserVarBounds(c, i);
  }
  if (c.run.IsParallel) stkExchangeUserVar(c.split, c.views.F4, i);
}

// Unstructured: the value of the variant in each cell of the patch's list (when the patch is in
// use here) or in each own cell of the phase's list, then the halo exchange of the column.
void uskCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  cf::Array<float, 2>& f = c.fields.usF4;
  const TVariant& v = s.UserValue(i);
  const auto calc = [&](std::int32_t cell) { f(cell, i) = acGetVariantValue(c, v, cell); };
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    if (p->active) {
      const std::size_t n =
          std::min(p->clLIst.size(), static_cast<std::size_t>(std::max(p->NoCells, 0)));
      for (std::size_t k = 0; k < n; ++k) calc(p->clLIst[k]);
    }
  } else {
    uskForOwnCells(uskPhaseCellList(c.ugrid, u.Phase), c.ugrid.grid.IsCVL, calc);
  }
  if (c.run.IsParallel) uskExchangeUserVar(c, i);
}

}  // namespace

namespace {

void uskCalcUserBuiltin(HcContext& c, std::int32_t i) {
  const Builtin b = builtinOf(c, c.cas.UserInfo(i).Name);
  if (b == Builtin::None) return;
  const UskGrid& g = c.ugrid.grid;
  cf::Array<float, 2>& f = c.fields.usF4;
  const UskListView cells = c.ugrid.PhaseCells;
  if (geometric(b)) {
    const std::array<float, 3> o = centreOf(c, b);
    uskForOwnCells(cells, g.IsCVL, [&](std::int32_t P) {
      const UskVec3& x = g.cells(P).Centre;
      f(P, i) = geomValue(b, x[0] - o[0], x[1] - o[1], x[2] - o[2]);
    });
  } else if (b == Builtin::UGR || b == Builtin::UGTETA) {
    cf::SpeVec o;
    if (cf::meshKind(c.cas.Main.TypeMesh) != cf::MeshKind::UnCartesian || !velocitySolved(c) ||
        !polarCentre(c, o))
      return;
    const AcPhiIndex& x = c.cas.PhiIdx;
    uskForOwnCells(cells, g.IsCVL, [&](std::int32_t P) {
      const UskVec3& r = g.cells(P).Centre;
      f(P, i) = polarValue(b, r[0] - o.x, r[1] - o.y, static_cast<float>(c.fields.usF8(P, x.IUGX)),
                           static_cast<float>(c.fields.usF8(P, x.IUGY)));
    });
  } else {
    const auto [stage, k] = porousAnswer(b);
    if (g.usmodelfs.empty()) return;
    uskForOwnCells(cells, g.IsCVL, [&](std::int32_t P) {
      const std::int32_t m = g.usmodelfs(P);
      if (m == 0) return;
      float value = 0;
      std::array<float, 3> vec{};
      acCallFSModel(c, m, stage, P, value, vec);
      f(P, i) = vec[static_cast<std::size_t>(k)];
    });
  }
  if (c.run.IsParallel) uskExchangeUserVar(c, i);
}

void stkCalcUserBuiltin(HcContext& c, std::int32_t i) {
  const Builtin b = builtinOf(c, c.cas.UserInfo(i).Name);
  const StkGridState& s = c.stk;
  if (b == Builtin::None || cf::meshKind(c.cas.Main.TypeMesh) != cf::MeshKind::Cartesian) return;
  const StkArray3<float> f = c.views.F4.column(i);
  const cf::Array1<float>&X = stkCentres(s, cf::Axis::X), &Y = stkCentres(s, cf::Axis::Y),
        &Z = stkCentres(s, cf::Axis::Z);
  // Calls put(ix, iy, iz) for the own CVs.
  const auto own = [&](auto&& put) {
    for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) put(ix, iy, iz);
  };
  if (geometric(b)) {
    const std::array<float, 3> o = centreOf(c, b);
    own([&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      f(ix, iy, iz) = geomValue(b, X(ix) - o[0], Y(iy) - o[1], Z(iz) - o[2]);
    });
  } else if (b == Builtin::UGR || b == Builtin::UGTETA) {
    cf::SpeVec o;
    if (!velocitySolved(c) || !polarCentre(c, o)) return;
    const StkArray3<double> u = c.views.F8.column(c.cas.PhiIdx.IUGX),
                            v = c.views.F8.column(c.cas.PhiIdx.IUGY);
    own([&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      f(ix, iy, iz) = polarValue(b, X(ix) - o.x, Y(iy) - o.y, static_cast<float>(u(ix, iy, iz)),
                                 static_cast<float>(v(ix, iy, iz)));
    });
  } else {
    const auto [stage, k] = porousAnswer(b);
    if (s.g.ModelFS.span().empty()) return;
    own([&](std::int32_t ix, std::int32_t iy, std::int32_t iz) {
      const std::int32_t m = s.g.ModelFS(ix, iy, iz);
      if (m == 0) return;
      float value = 0;
      std::array<float, 3> vec{};
      acCallFSModel(c, m, stage, CvPos{ix, iy, iz, s.held(ix, iy, iz)}, value, vec);
      f(ix, iy, iz) = vec[static_cast<std::size_t>(k)];
    });
  }
  if (c.run.IsParallel) stkExchangeUserVar(c.split, c.views.F4, i);
}

// The kind and the porous model of a porous scalar's name ("_QPorous.n", "_APorous.n"), 0 for a
// name that is none or a number outside 1..NoFSModel.
struct PorousScalar {
  bool heat = false;
  std::int32_t model = 0;
};
PorousScalar porousScalarOf(const HcContext& c, std::string_view name) {
  PorousScalar r;
  const std::string n = ft::trimr(name);
  r.heat = ft::comparestr(n, "_QPorous.", 9, c.tools.os);
  if (!r.heat && !ft::comparestr(n, "_APorous.", 9, c.tools.os)) return r;
  const std::string_view rest = std::string_view(n).substr(std::min<std::size_t>(9, n.size()));
  std::size_t at = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
  std::int32_t k = 0;
  const auto [end, ec] = std::from_chars(rest.data() + at, rest.data() + rest.size(), k);
  if (rest.size() == at || ec != std::errc() || end != rest.data() + rest.size()) return r;
  if (at == 1 && rest[0] == '-') k = -k;
  if (k >= 1 && k <= c.cas.FSmodel.size()) r.model = k;
  return r;
}

// A porous stage's first axis value at a position.
template <class At>
float answer(HcContext& c, std::int32_t m, int stage, const At& at) {
  float value = 0;
  std::array<float, 3> vec{};
  acCallFSModel(c, m, stage, at, value, vec);
  return vec[0];
}

void uskCalcPorousScalar(HcContext& c, std::int32_t i, float& value) {
  const PorousScalar q = porousScalarOf(c, c.cas.UserScalar(i).Name);
  if (q.model == 0) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskGrid& g = c.ugrid.grid;
  const bool L2 = !ft::trimr(c.cas.FSmodel(q.model).L2Name).empty();
  if (q.heat && (x.ITG == 0 || (!L2 && x.ITS == 0))) return;
  float sum = 0;
  if (!g.usmodelfs.empty()) {
    const AcUskModelArrays& a = c.marr.u;
    for (std::int32_t P = g.IsCVF; P <= g.IsCVL; ++P) {
      if (g.usmodelfs(P) != q.model) continue;
      const float V = g.cells(P).Volume;
      if (!q.heat) {
        sum += answer(c, q.model, kStageArea, P) * V;
        continue;
      }
      if (g.usmatf(P) == 0) continue;
      const auto TG = static_cast<float>(c.fields.usF8(P, x.ITG));
      if (L2) {
        const float A = answer(c, q.model, kStageArea, P), h = answer(c, q.model, kStageAlfa, P);
        sum += A * V * (a.TL2(P, 1) - TG) / (1.0f / a.AlfaL2(P, 1) + 1.0f / h);
      } else {
        const auto TS = static_cast<float>(c.fields.usF8(P, x.ITS));
        sum += answer(c, q.model, kStageAlfaV, P) * V * (TS - TG);
      }
    }
  }
  acSumAcrossProcsR4(c.run, &sum, 1);
  value = sum;
}

void stkCalcPorousScalar(HcContext& c, std::int32_t i, float& value) {
  const PorousScalar q = porousScalarOf(c, c.cas.UserScalar(i).Name);
  if (q.model == 0) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkGridState& s = c.stk;
  const bool L2 = !ft::trimr(c.cas.FSmodel(q.model).L2Name).empty();
  if (q.heat && (x.ITG == 0 || (!L2 && x.ITS == 0))) return;
  float sum = 0;
  if (!s.g.ModelFS.span().empty() && !(q.heat && L2)) {
    for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          if (s.g.ModelFS(ix, iy, iz) != q.model) continue;
          const std::ptrdiff_t p = s.held(ix, iy, iz);
          const CvPos at{ix, iy, iz, p};
          const float V = s.volume.span()[static_cast<std::size_t>(p)];
          if (!q.heat) {
            sum += answer(c, q.model, kStageArea, at) * V;
          } else if ((s.mapcv(ix, iy, iz) & kMapFlow) != 0) {
            const auto TG = static_cast<float>(c.views.F8.column(x.ITG)(ix, iy, iz));
            const auto TS = static_cast<float>(c.views.F8.column(x.ITS)(ix, iy, iz));
            sum += answer(c, q.model, kStageAlfaV, at) * V * (TS - TG);
          }
        }
  }
  acSumAcrossProcsR4(c.run, &sum, 1);
  value = sum;
}

}  // namespace

void CalcUser(HcContext& c, std::int32_t i) {
  const bool builtin = c.cas.UserInfo(i).IsInternal;
  if (c.cas.IsUnstructured) {
    if (builtin) {
      uskSetPhaseCellList(c.ugrid, c.cas.UserInfo(i).Phase);
      uskCalcUserBuiltin(c, i);
    } else {
      uskCalcUser(c, i);
    }
  } else if (builtin) {
    stkCalcUserBuiltin(c, i);
  } else {
    stkCalcUser(c, i);
  }
}

void stkSetUserVarBounds(HcContext& c, std::int32_t i) {
  const StkGridState& g = c.stk;
  const StkArray3<float> f = c.views.F4.column(i);
  const cf::Array1<float>* fa[3] = {&g.cxp, &g.cyp, &g.czp};
  const cf::Array1<float>* fb[3] = {&g.cxe, &g.cyn, &g.czh};
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = g.N(d);
    if (n <= 1) continue;
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    const StkRange& r = g.R[static_cast<std::size_t>(d)];
    // The CV at position k along d, the others at (ja, jb).
    const auto at = [&](std::int32_t k, std::int32_t ja, std::int32_t jb) -> float& {
      std::array<std::int32_t, 3> x{};
      x[static_cast<std::size_t>(d)] = k, x[static_cast<std::size_t>(a)] = ja,
      x[static_cast<std::size_t>(b)] = jb;
      return f(x[0], x[1], x[2]);
    };
    for (std::int32_t jb = g.R[static_cast<std::size_t>(b)].IPF;
         jb <= g.R[static_cast<std::size_t>(b)].IPL; ++jb)
      for (std::int32_t ja = g.R[static_cast<std::size_t>(a)].IPF;
           ja <= g.R[static_cast<std::size_t>(a)].IPL; ++ja) {
        if (g.IsCycleBC[static_cast<std::size_t>(d)]) {
          const float v = at(n - 1, ja, jb) * (*fa[d])(n - 1) + at(2, ja, jb) * (*fb[d])(n - 1);
          at(1, ja, jb) = v;
          at(n, ja, jb) = v;
          continue;
        }
        if (r.IDF == 1) at(1, ja, jb) = at(2, ja, jb);
        if (r.IDL == n) at(n, ja, jb) = at(n - 1, ja, jb);
      }
  }
}

void acCalcUserScalars(HcContext& c, int k) {
  AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i) {
    TUserScalar& u = s.UserScalar(i);
    if (!(u.EntryCalc & (1 << k))) continue;
    if (u.IsInternal) {
      if (s.IsUnstructured) {
        uskCalcPorousScalar(c, i, u.Value);
      } else {
        stkCalcPorousScalar(c, i, u.Value);
      }
      continue;
    }
    // A scalar has no position: CV (0, 0, 0), or cell 0.
    const TVariant& v = s.UserScalarForm(i);
    const std::string name = ft::trimr(u.Name);
    u.Value = s.IsUnstructured ? acGetVariantValue(c, v, std::int32_t{0}, name)
                               : acGetVariantValue(c, v, CvPos{0, 0, 0, 0}, name);
  }
  if (s.UserScalar.allocated) acCheckErrors(c);
}

}  // namespace hc
