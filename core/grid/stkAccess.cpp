/*
 * Supplies the cell-level mixture properties, the choice of the debug-trace CV and two weighted
 * temperature means. Mass fractions are read from F8 by cvfractions and lead either to the molar
 * mass or to the argument block in c.matprop.acPropArgs. That block is shared context state, so it
 * must be filled before acGetVariantValue runs and describes only the CV evaluated last. The trace
 * selection and the means leave the field unchanged.
 */
#include "core/grid/stkAccess.h"

#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acSpeData.h"
#include "core/case/acVariant.h"
#include "core/grid/stkGrid.h"

namespace hc {

namespace {

// The value of an array view at a CV it holds, else 0.
template <class T>
T heldvalue(const StkArray3<T>& a, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  // Both bounds are inclusive, and the null test comes first so that a view without storage is
  // never indexed.
  if (a.data == nullptr || ix < a.lo[0] || ix > a.hi[0] || iy < a.lo[1] || iy > a.hi[1] ||
      iz < a.lo[2] || iz > a.hi[2])
    return T{};
  return a(ix, iy, iz);
}

}  // namespace

float acMixtureMolarMass(const AcModel& sp, const std::array<float, kMaxConc>& Y, AcMixState& m) {
  const std::int32_t n = std::min(sp.ConcCount, kMaxConc);
  float sum = 0;
  std::array<float, kMaxConc> q{};
  for (std::int32_t k = 0; k < n; ++k) {
    // Y/M is moles per unit mass. Fractions 0.5 and 0.5 with molar masses 2 and 32 give 0.25 and
    // 0.015625, so the mixture is 1/0.265625 = 3.76 and the mole fractions are 0.94 and 0.06.
    q[k] = Y[k] / sp.ConcMolW[k];
    sum += q[k];
  }
  if (sum == 0) {  // no species: nothing to divide by
    m.ConcMolFrac.fill(0);
    m.MixMolW = 0;
    return 0;
  }
  // Entries from n on keep their former values here, while the zero-sum branch clears the whole
  // array.
  for (std::int32_t k = 0; k < n; ++k) m.ConcMolFrac[k] = q[k] / sum;
  m.MixMolW = 1.0f / sum;
  return m.MixMolW;
}

void acSetMixPropArgs(const AcCase& cas, const AcModel& sp, const std::array<float, kMaxConc>& Y,
                      float T, float P, MixPropArgs& a) {
  a.T0 = cas.T0;
  a.P0 = cas.P0;
  // The block is reused between cells, so clearing it keeps fractions of an earlier call out of
  // the unused entries.
  a.Y.fill(0);
  if (sp.IsConc)
    for (std::int32_t k = 0; k < std::min(sp.ConcCount, kMaxConc); ++k) a.Y[k] = Y[k];
  a.T = T;
  a.P = P;
}

namespace {

// The mass fractions of the species at the CV.
std::array<float, kMaxConc> cvfractions(const StkArray4<double>& F8, const AcModel& sp,
                                        const CvPos& q) {
  std::array<float, kMaxConc> Y{};
  // ConcPhi holds 1-based variable numbers, since stkF8 offsets by iphi - 1.
  for (std::int32_t k = 0; k < std::min(sp.ConcCount, kMaxConc); ++k)
    Y[k] = static_cast<float>(stkF8(F8, q.ix, q.iy, q.iz, sp.ConcPhi[k]));
  return Y;
}

}  // namespace

float stkCalcMixtureMolarMass(const StkArray4<double>& F8, const AcModel& sp, const CvPos& q,
                              StkMixState& m) {
  return acMixtureMolarMass(sp, cvfractions(F8, sp, q), m);
}
float stkCalcMixtureProps(HcContext& c, const AcModel& sp, const TVariant& v, const CvPos& q) {
  if (v.kind == cf::VariantKind::Exter || v.kind == cf::VariantKind::Inter) {
    const StkArray4<double>& F8 = c.views.F8;
    const AcPhiIndex& idx = c.cas.PhiIdx;
    // A variable index of 0 means the case does not have it. ITG takes precedence; with IHG alone
    // the temperature comes from the TTG array, which yields 0 outside its bounds.
    const float T = idx.ITG != 0   ? static_cast<float>(stkF8(F8, q.ix, q.iy, q.iz, idx.ITG))
                    : idx.IHG != 0 ? heldvalue(c.views.TTG, q.ix, q.iy, q.iz)
                                   : 0.0f;
    const float P = idx.IPF != 0 ? static_cast<float>(stkF8(F8, q.ix, q.iy, q.iz, idx.IPF)) : 0.0f;
    acSetMixPropArgs(c.cas, sp, cvfractions(F8, sp, q), T, P, c.matprop.acPropArgs);
  }
  return acGetVariantValue(c, v, q);
}

void stkInfoSelectCell(HcContext& c, const StkGridState& s, StkInfo& info, std::int32_t debugUnit,
                       std::int32_t timeStep, std::int32_t iphi) {
  // Cleared first, so every early return below leaves no CV selected.
  info.InfoIX = info.InfoIY = info.InfoIZ = 0;
  info.InfoUnit = debugUnit;
  if (debugUnit <= 0) return;
  const AcDebugKeys& k = acDebugKeys(c);
  // INFO.PHI "*" (the default) selects every variable.
  if (iphi != 0 && k.PHI && *k.PHI != "*" && acFindPhi(c.cas, c.tools.os, *k.PHI) != iphi) return;
  // A missing TimeStep key counts as step 0; steady runs skip this test.
  if (!c.cas.Main.isSteady && k.TimeStep.value_or(0) != timeStep) return;
  // Without any of the three keys there is no trace, also where no direction needs one.
  if (!k.IX && !k.IY && !k.IZ) return;
  // A missing or out-of-range key gives 0: with calculated CVs 2..9, key 12 is rejected, not
  // clipped.
  const auto pick = [&](int d, const std::optional<std::int32_t>& key) {
    if (s.N(d) < 2) return 1;
    const std::int32_t v = key.value_or(0);
    return (v < s.R[d].ISF || v > s.R[d].ISL) ? 0 : v;
  };
  info.InfoIX = pick(0, k.IX);
  info.InfoIY = pick(1, k.IY);
  info.InfoIZ = pick(2, k.IZ);
  // One rejected direction voids the selection, so the indices are either all set or all 0.
  if (info.InfoIX == 0 || info.InfoIY == 0 || info.InfoIZ == 0)
    info.InfoIX = info.InfoIY = info.InfoIZ = 0;
}

double stkCalcTBulkInlet(const StkGridState& s, const StkModelArrays& m,
                         const StkArray4<double>& F8, const AcPhiIndex& idx) {
  double sw = 0, swt = 0;
  for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
    for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
      if ((s.mapcv(ix, iy, 1) & kMapFlow) == 0) continue;
      // The velocity keeps its sign, so reverse flow enters with negative weight. Weights 3 at 300
      // and 1 at 400 give 325.
      const double w = double{m.RhoG(ix, iy, 1)} * m.Porous(ix, iy, 1) *
                       stkF8(F8, ix, iy, 1, idx.IUGZ) * std::abs(s.areal(ix, iy, 1));
      sw += w;
      swt += w * stkF8(F8, ix, iy, 1, idx.ITG);
    }
  // The small term makes the result 0 instead of 0/0 when no flow CV contributed.
  return swt / (sw + 1e-20);
}

double stkCalcTVolMean(const StkGridState& s, const StkModelArrays& m, const StkArray4<double>& F8,
                       const AcPhiIndex& idx) {
  double sw = 0, swt = 0;
  for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        if ((s.mapcv(ix, iy, iz) & kMapFlow) == 0) continue;
        // Density is left out, so this is a mean over open volume, not over mass.
        const double w = double{m.Porous(ix, iy, iz)} * s.volume(ix, iy, iz);
        sw += w;
        swt += w * stkF8(F8, ix, iy, iz, idx.ITG);
      }
  return swt / (sw + 1e-20);
}

}  // namespace hc
