/*
 * Drives the magnetohydrodynamics model from case input to release, passing the field work to
 * separate routines for the structured and the unstructured grid. The run events of OmMHDModel
 * forward to free functions that share one OmMHDState. Reading decides whether the model is on,
 * the after-grid step allocates the cell arrays, and the after-init step fills conductivity and
 * induction, so these must run in that order. Each sweep then rebuilds the electric field first,
 * lets the equations collect their terms, and may shift the level of PHIE at the end. Later steps
 * test IsMHD and allocated, so a model that is off or has no arrays stays idle.
 */
#include "omodels/omMHD.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acMatProp.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/uskPress.h"
#include "ftools/atString.h"
#include "omodels/omModels.h"

namespace hc {

namespace {

// The keys of the components of B in [Internal Sources].
constexpr std::string_view kInduction[] = {"BCX", "BCY", "BCZ"};

// A component counts when it is defined and not a constant of size below 1e-20.
bool counts(const TVariant& v) {
  // Kinds other than a constant count whatever they hold, as their value is known only once
  // evaluated at a cell. A constant of -0.5 counts; one of 1e-21 does not.
  if (v.kind == cf::VariantKind::NotDef) return false;
  return v.kind != cf::VariantKind::Const || std::abs(v.value) >= 1e-20f;
}

i32 userVar(const HcContext& c, std::string_view name) {
  return acFindUserVar(c.cas, c.tools.os, name);
}

// The slots of the arrays: the local cells, or the held CVs.
std::size_t slots(const HcContext& c) {
  // IpCVF and IpCVL are both included, hence the + 1. An empty range with IpCVL = IpCVF - 1 gives
  // 0, and the max stops a negative count from turning into a huge unsigned size.
  if (c.cas.IsUnstructured) {
    const UskGrid& g = c.ugrid.grid;
    return static_cast<std::size_t>(std::max(0, g.IpCVL - g.IpCVF + 1));
  }
  return c.stk.mapcv.span().size();
}

// Calls f for each CV from IPF to IPL on all three axes, X running fastest. The same q is reused
// throughout, so f must copy it to keep it beyond the call.
template <class F>
void forPropertyCVs(const StkGridState& g, F&& f) {
  CvPos q;
  for (q.iz = g.R[2].IPF; q.iz <= g.R[2].IPL; ++q.iz)
    for (q.iy = g.R[1].IPF; q.iy <= g.R[1].IPL; ++q.iy)
      for (q.ix = g.R[0].IPF; q.ix <= g.R[0].IPL; ++q.ix) {
        // The held position depends on all three indices, so it is renewed before each call;
        // callers use it directly as the slot.
        q.p = g.held(q.ix, q.iy, q.iz);
        f(static_cast<const CvPos&>(q));
      }
}

// Value v into user variable u at slot k of the grid in use (nothing for u 0).
void putUser(HcContext& c, i32 u, std::size_t k, float v) {
  // A user variable the case lacks has index 0, so callers need not test before writing.
  if (u == 0) return;
  if (c.cas.IsUnstructured) {
    // Slots count from 0 and cells from IpCVF, so the offset is added back. On the structured grid
    // the slot already is the position in the column.
    c.fields.usF4(c.ugrid.grid.IpCVF + static_cast<i32>(k), u) = v;
  } else {
    c.fields.F4.view().column(u).data[k] = v;
  }
}

}  // namespace

// Projects onto the radial and angular directions at theta, keeping the vector's length. At theta
// = π/2 the Cartesian vector (1, 0) becomes (0, -1): it points against the direction of growing
// angle.
std::array<float, 2> omMHDTurn(float bx, float by, float theta) {
  const float cs = std::cos(theta), sn = std::sin(theta);
  return {bx * cs + by * sn, by * cs - bx * sn};
}

// Resets only the switch and the components. The remaining settings get their values in
// omMHDInitFields, and the arrays are left alone.
void omMHDInit(OmMHDState& s) {
  s.IsMHD = false;
  for (TVariant& v : s.BC) acInitVariant(v);
}

void omMHDRead(HcContext& c, OmMHDState& s) {
  if (c.run.MyID == 0 && acKidSeekSection(c, "Internal Sources")) {
    // Each line is offered to the three keys in turn, and the first key that accepts it ends the
    // search for that line.
    while (acKidNextLine(c))
      for (std::size_t k = 0; k < 3; ++k)
        if (acReadVariant(c, kInduction[k], s.BC[k])) break;
  }
  // The broadcast must come before the test below, so that the processes reach the same decision
  // on whether the model is on.
  if (c.run.IsParallel)
    for (TVariant& v : s.BC) parBCastVariant(c, v);
  if (std::ranges::none_of(s.BC, counts)) return;
  for (std::size_t k = 0; k < 3; ++k) {
    TVariant& v = s.BC[k];
    // One counting component is enough to turn the model on, and the undefined ones become the
    // constant 0. With only BCZ = 0.5 given, B is (0, 0, 0.5).
    if (v.kind == cf::VariantKind::NotDef) acInitVariant(v, 0.0f);
    acLoadFormulaVariant(c, v, "Internal Sources", kInduction[k], 1);
  }
  s.iPHIE = acFindPhi(c.cas, c.tools.os, "PHIE");
  if (s.iPHIE == 0) {
    // Every process takes this branch: the stop is collective.
    acError(c, "MHD model:", ft::trimr(acMsg(c.msg, kMsgVarNotFound)) + " PHIE", " ");
    acCheckErrors(c);
    // IsMHD is still false here, so the model stays off if the error check returns.
    return;
  }
  s.IsMHD = true;
}

void omMHDSetupVars(HcContext& c, OmMHDState& s) {
  if (!s.IsMHD) return;
  s.ctx = &c;
  s.structured = !c.cas.IsUnstructured;
  // Chooses whether omMHDEvalB turns B into radial and angular components.
  s.cylindrical = s.structured ? !c.stk.cartesian() : c.ugrid.grid.cylindrical();
  const AcPhiIndex& x = c.cas.PhiIdx;
  // An absent velocity component is 0 here, which is why addsTo rejects variable 0 before it
  // searches this list.
  s.UG = {x.IUGX, x.IUGY, x.IUGZ};
  s.KTUR = acFindPhi(c.cas, c.tools.os, "KTUR");
  s.EPSTUR = acFindPhi(c.cas, c.tools.os, "EPSTUR");
  const std::size_t n = slots(c);
  try {
    for (std::size_t d = 0; d < 3; ++d) {
      s.E[d].assign(n, 0.0);
      s.J[d].assign(n, 0.0);
      s.B[d].assign(n, 0.0f);
      if (s.structured) s.W[d].assign(n, 0.0);
    }
    if (s.structured) {
      const cf::Array3<std::int32_t>& m = c.stk.mapcv;
      // Takes the bounds of mapcv so that a CV has the same held position in σ as in E, J and B.
      s.mdSIGMA = cf::Array3<float>({m.lo(0), m.lo(1), m.lo(2)}, {m.hi(0), m.hi(1), m.hi(2)});
    } else {
      const UskGrid& g = c.ugrid.grid;
      s.usmdSIGMA = cf::Array<float, 2>({g.IpCVF, 1}, {g.IpCVL, 1});
    }
  } catch (const std::exception&) {
    // allocated is still false on this path, so the later steps skip the model instead of indexing
    // arrays that may be incomplete.
    acCheckAlloc(c, 1, s.structured ? "mdEX" : "usmdEX");
    return;
  }
  s.allocated = true;
}

void omMHDInitFields(HcContext& c, OmMHDState& s) {
  if (!s.IsMHD || !s.allocated) return;
  static constexpr std::string_view kE[] = {"iEX", "iEY", "iEZ"}, kJ[] = {"iJX", "iJY", "iJZ"},
                                    kB[] = {"iBX", "iBY", "iBZ"},
                                    kUB[] = {"iUB_X", "iUB_Y", "iUB_Z"},
                                    kF[] = {"iSRC_B_UX", "iSRC_B_UY", "iSRC_B_UZ"};
  // These lookups must precede omMHDEvalB below, which already writes B through the iB indices.
  for (std::size_t d = 0; d < 3; ++d) {
    s.iE[d] = userVar(c, kE[d]);
    s.iJ[d] = userVar(c, kJ[d]);
    s.iB[d] = userVar(c, kB[d]);
    s.iUB[d] = userVar(c, kUB[d]);
    s.iSRC_B_U[d] = userVar(c, kF[d]);
  }
  s.iEBnormZ = userVar(c, "iEBnormZ");
  s.iSRC_PHIE = userVar(c, "iSRC_PHIE");
  s.iMHDSRC_K = userVar(c, "iMHDSRC_K");
  s.iMHDSRC_EPS = userVar(c, "iMHDSRC_EPS");
  const cf::SpeDatTables& t = c.cas.SpeDat;
  float ct = 0;
  // A missing key gives 0.025. KEsource below needs a key that is both present and true, whereas
  // IsBalanceSRC is true when its key is missing.
  s.Ctur1M = acGetRSpeDat(t, c.tools.os, "MHD.Ctur1M", ct) ? ct : 0.025f;
  bool on = false;
  s.KEsource = acGetLSpeDat(t, c.tools.os, "MHD.KEsource", on) && on;
  for (std::vector<double>& e : s.E) std::ranges::fill(e, 0.0);
  std::int32_t allConst = 0;
  if (s.structured) {
    // Clearing first gives a defined σ of 0 to any slot that neither the "G" nor the "S" fill
    // writes.
    std::ranges::fill(s.mdSIGMA.span(), 0.0f);
    stkCalcMatProp(c, "G", "ESigma", s.mdSIGMA, allConst);
    stkCalcMatProp(c, "S", "ESigma", s.mdSIGMA, allConst);
  } else {
    std::ranges::fill(s.usmdSIGMA.span(), 0.0f);
    uskCalcMatProp(c, "G", "ESigma", s.usmdSIGMA, allConst);
    uskCalcMatProp(c, "S", "ESigma", s.usmdSIGMA, allConst);
  }
  omMHDEvalB(c, s);
  bool balanced = true;
  s.IsBalanceSRC = acGetLSpeDat(t, c.tools.os, "MHD.IsBalanceSRC", balanced) ? balanced : true;
}

// Both grids feed the same store step, which turns, keeps and outputs B. theta is the second
// coordinate of the CV centre and matters only on a cylindrical grid; the axial component is not
// turned.
void omMHDEvalB(HcContext& c, OmMHDState& s) {
  const auto store = [&](std::size_t k, float bx, float by, float bz, float theta) {
    if (s.cylindrical) {
      const std::array<float, 2> t = omMHDTurn(bx, by, theta);
      bx = t[0];
      by = t[1];
    }
    const float b[3] = {bx, by, bz};
    for (std::size_t d = 0; d < 3; ++d) {
      s.B[d][k] = b[d];
      putUser(c, s.iB[d], k, b[d]);
    }
  };
  if (s.structured) {
    const StkGridState& g = c.stk;
    forPropertyCVs(g, [&](const CvPos& q) {
      const float bx = acGetVariantValue(c, s.BC[0], q, "BCX");
      const float by = acGetVariantValue(c, s.BC[1], q, "BCY");
      const float bz = acGetVariantValue(c, s.BC[2], q, "BCZ");
      store(static_cast<std::size_t>(q.p), bx, by, bz, g.g.y(q.iy));
    });
    return;
  }
  const UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const float bx = acGetVariantValue(c, s.BC[0], cell, "BCX");
    const float by = acGetVariantValue(c, s.BC[1], cell, "BCY");
    const float bz = acGetVariantValue(c, s.BC[2], cell, "BCZ");
    store(static_cast<std::size_t>(cell - g.IpCVF), bx, by, bz, g.cells(cell).Centre[1]);
  }
}

void omMHDPrint(HcContext& c, const OmMHDState& s) {
  if (!s.IsMHD || c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, 40, "MHD: Модель магнитной гидродинамики");
  for (std::size_t k = 0; k < 3; ++k) acPrintItemText(c, kInduction[k], acVariantToStr(s.BC[k]));
  acPrintItemLogical(c, "MHD.IsBalanceSRC", s.IsBalanceSRC);
  if (s.KEsource) acPrintItemReal(c, "CTur1M", ' ', s.Ctur1M, ",");
}

void omMHDBeforeTimeStep(HcContext& c, OmMHDState& s) {
  if (s.IsMHD && s.allocated) omMHDEvalB(c, s);
}

void omMHDStep(HcContext& c, OmMHDState& s) {
  // Cleared before the tests, so a PHIE solve of an earlier sweep cannot trigger the shift in
  // omMHDAfterSolve.
  s.lastSolved = 0;
  if (!s.IsMHD || !s.allocated) return;
  if (s.structured) {
    mdCalcE(c, s);
    if (s.IsBalanceSRC) mdCalcJ(c, s);
  } else {
    usmdCalcE(c, s);
    if (s.IsBalanceSRC) usmdCalcJ(c, s);
  }
}

// Acts only if PHIE was the last variable solved: a solve of another variable after it overwrites
// lastSolved and suppresses the shift. Subtracting one value everywhere leaves the gradient of
// PHIE, and so E, unchanged.
void omMHDAfterSolve(HcContext& c, OmMHDState& s) {
  if (!s.IsMHD || !s.allocated || s.lastSolved != s.iPHIE) return;
  bool strong = false;
  if (!acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsStrongZeroPHIE", strong) || !strong) return;
  if (s.structured) {
    const StkGridState& g = c.stk;
    const cf::KidSolver& k = c.solver.Set;
    const std::int32_t at[3] = {k.IxpfZERO, k.IypfZERO, k.IzpfZERO};
    // An index of 0 means no reference cell is set. Otherwise the process owns the cell only if it
    // lies within IAF to IAL on all three axes.
    bool owns = at[0] != 0;
    for (int d = 0; d < 3 && owns; ++d) owns = at[d] >= g.R[d].IAF && at[d] <= g.R[d].IAL;
    double* phi = c.views.F8.column(s.iPHIE).data;
    // Processes that do not own the cell must make this call too, as it is collective. They pass
    // 0.0, and phi is not indexed with a position outside their range.
    const double v = acPressLevelShift(c, owns, owns ? phi[g.held(at[0], at[1], at[2])] : 0.0);
    forPropertyCVs(g, [&](const CvPos& q) { phi[q.p] -= v; });
    return;
  }
  const UskGrid& g = c.ugrid.grid;
  const i32 ref = uskPressRefCell(c);
  const double v = acPressLevelShift(c, ref != 0, ref != 0 ? c.fields.usF8(ref, s.iPHIE) : 0.0);
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) c.fields.usF8(cell, s.iPHIE) -= v;
}

// Does nothing in the balanced mode or at a step without a results save.
void omMHDBeforeSave(HcContext& c, OmMHDState& s) {
  if (!s.IsMHD || !s.allocated || s.IsBalanceSRC) return;
  if (!acIsSaveTime(c.cur.Time, c.tgrid.dTime, c.tgrid.TimeNextRes, c.cas.Main.isSteady,
                    c.loop.IsStopCommand))
    return;
  if (s.structured) {
    mdCellCurrentOut(c, s);
  } else {
    usmdCellCurrentOut(c, s);
  }
}

void omMHDFree(OmMHDState& s) {
  if (!s.allocated) return;
  for (std::size_t d = 0; d < 3; ++d) {
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<double>().swap(s.E[d]);
    std::vector<double>().swap(s.J[d]);
    std::vector<float>().swap(s.B[d]);
    std::vector<double>().swap(s.W[d]);
  }
  s.mdSIGMA.release();
  s.usmdSIGMA.release();
  s.allocated = false;
}

// ---- shared by both grids -----------------------------------------------------------------

MdCellForce omMHDCellForce(float sigma, const std::array<float, 3>& B,
                           const std::array<double, 3>& E, const std::array<double, 3>& u, int d) {
  const double b = std::sqrt(double{B[0]} * B[0] + double{B[1]} * B[1] + double{B[2]} * B[2]);
  std::array<double, 3> e{0, 0, 0};
  if (b >= 1e-20)
    for (std::size_t k = 0; k < 3; ++k) e[k] = B[k] / b;
  MdCellForce f;
  f.Sp = sigma * b * b;
  // The added 1e-20 keeps the division finite at B = 0, where e, uref and Sp all come out as 0.
  const double inv = 1.0 / (b + 1e-20);
  const std::array<double, 3> EB{(E[1] * e[2] - E[2] * e[1]) * inv,
                                 (E[2] * e[0] - E[0] * e[2]) * inv,
                                 (E[0] * e[1] - E[1] * e[0]) * inv};
  const double sdot = u[0] * e[0] + u[1] * e[1] + u[2] * e[2];
  const std::size_t k = static_cast<std::size_t>(d);
  f.uref = sdot * e[k] + EB[k];
  f.EBz = EB[2];
  return f;
}

// With σ = 100, |B| = 1, ρ = 1000, k = 0.02, ε = 0.002 and Ctur1M = 0.025, w is 100, N is 0.1 and
// τ is 10, so the rate is 100·exp(-0.025), about 97.5. When k and ε are both 0, the 1e-40 makes τ
// 0 and the rate is plain w.
float omMHDKESink(float sigma, const std::array<float, 3>& B, float rho, double k, double eps,
                  float Ctur1M) {
  const float b2 = B[0] * B[0] + B[1] * B[1] + B[2] * B[2];
  const float w = sigma * b2;
  const float N = w / rho;
  const float tau = static_cast<float>(k / (eps + 1e-40));
  return w * std::exp(-Ctur1M * N * tau);
}

bool omMHDAddsKE(const HcContext& c, const OmMHDState& s, i32 iphi) {
  // KTUR and EPSTUR are 0 when the case lacks them, so iphi = 0 has to be refused before the
  // comparison.
  if (!s.KEsource || iphi == 0 || (iphi != s.KTUR && iphi != s.EPSTUR)) return false;
  switch (c.turb.model()) {
    case AcTurbModel::KEpsilon:
    case AcTurbModel::TwoLayerKEpsilon:
    case AcTurbModel::LaunderSharma:
    case AcTurbModel::AbeKondohNagano:
      return true;
    default:
      return false;
  }
}

// ---- the model ----------------------------------------------------------------------------

OmMHDModel::OmMHDModel() : AcNamedModel(std::string(kOmMHD)) {}

void OmMHDModel::start(HcContext&) {
  omMHDInit(state);
}

void OmMHDModel::afterRead(HcContext& c) {
  omMHDRead(c, state);
}

void OmMHDModel::afterGrid(HcContext& c) {
  omMHDSetupVars(c, state);
}

void OmMHDModel::afterInit(HcContext& c) {
  omMHDInitFields(c, state);
}

void OmMHDModel::listing(HcContext& c) {
  omMHDPrint(c, state);
}

void OmMHDModel::beforeTimeStep(HcContext& c) {
  omMHDBeforeTimeStep(c, state);
}

void OmMHDModel::beforeSweep(HcContext& c) {
  omMHDStep(c, state);
}

// Each solve overwrites the last, so at the end of the sweep this holds the final variable solved.
void OmMHDModel::afterSolve(HcContext&, i32 iphi) {
  state.lastSolved = iphi;
}

void OmMHDModel::afterSweep(HcContext& c) {
  omMHDAfterSolve(c, state);
}

void OmMHDModel::beforeSave(HcContext& c) {
  omMHDBeforeSave(c, state);
}

void OmMHDModel::finish(HcContext&) {
  omMHDFree(state);
  // Cleared here because omMHDFree returns early when nothing was allocated, while ctx is set
  // before the allocation.
  state.ctx = nullptr;
}

bool OmMHDModel::addsTo(i32 iphi) const {
  if (!state.IsMHD || !state.allocated || iphi == 0) return false;
  if (iphi == state.iPHIE || std::ranges::find(state.UG, iphi) != state.UG.end()) return true;
  // The turbulence model is reached through ctx, which is null before the after-grid step and
  // after the finish; no damping terms are announced then.
  return state.ctx != nullptr && omMHDAddsKE(*state.ctx, state, iphi);
}

void OmMHDModel::addTerms(const StkTermInputs& in, const StkSystem& sys) {
  if (state.ctx != nullptr) mdMHDsource(*state.ctx, state, in, sys);
}

void OmMHDModel::addTerms(const UskTermInputs& in, const UskSystem& sys) {
  // A call with forceSplit set gets no terms from this model.
  if (state.ctx != nullptr && !in.forceSplit) usmdMHDsource(*state.ctx, state, in, sys);
}

// A return of false leaves sum untouched. The structured grid takes that path, as the sum is
// formed for unstructured cells only.
bool OmMHDModel::mhdForceSum(HcContext& c, i32 d, i32 iv, double& sum) {
  if (!state.IsMHD || !state.allocated || state.structured) return false;
  sum = omMHDForceSumOf(c, state, d, iv);
  return true;
}

// Registers the model for every case; whether it does anything is settled later, when omMHDRead
// sets IsMHD.
void omRegisterMHD(AcModelRegistry& registry, const AcCase&) {
  acRegisterModel(registry, std::make_shared<OmMHDModel>());
}

}  // namespace hc
