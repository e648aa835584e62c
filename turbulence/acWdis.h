// The wall distance from the WDIS equation on the unstructured grid: div(grad WDIS) = -1 with
// WDIS = 0 at the walls, solved before the first sweep, and its conversion into LDIS. The model
// is registered for every case, whatever TurbModel is: a laminar case with WDIS needs it too. On
// the structured grid the solver's own route serves WDIS (core/equation/stkLdis.h).
#pragma once

#include <span>

#include "core/base/acKernel.h"
#include "core/case/acModelsState.h"
#include "core/equation/uskFlux.h"
#include "turbulence/acTurbState.h"

namespace hc {

struct HcContext;

// What the conversion of one cell reads and writes: WDIS, its cell gradients and LDIS, by local
// cell.
struct UskWdisKit {
  UskView<const double> phi;
  UskGradView grad;
  UskView<float> LDIS;
};

// LDIS of the cell from WDIS (ldisFromWdis of the value and its gradient).
void uskLdisFromWdisCell(const UskWdisKit& k, i32 cell);

// Each wall-function record puts its Dist into LDIS of its cell ICV, so that the wall cells carry
// the distance the wall functions use.
void uskLdisFromWallRecords(std::span<const TWallTur> records, UskView<float> LDIS);

// The diffusion coefficient of WDIS: 1 in every flow cell (gam by local cell from IpCVF).
void uskWdisGamma(HcContext& c, std::span<float> gam);

// The sources of WDIS: the unit source per volume in every own flow cell of the equation, then
// the wall condition at every wall face (uskWallDistBC, the boundary value 0).
void uskWdisSources(HcContext& c, const UskTermInputs& in, const UskSystem& sys);

// LDIS from the solved WDIS in every flow cell of the process, then the records of the
// wall-function map (null: none) over it; the halo exchanged in a parallel run.
void uskLdisFromWdis(HcContext& c, const AcTurbState* turb);

// The model: the three routines above for the unstructured grid, reading the wall records of the
// turbulence framework whose state it is given (null: none).
class AcWdisModel final : public AcNamedModel,
                          public AcRunEvents,
                          public AcTermModel,
                          public AcModelValues {
 public:
  explicit AcWdisModel(const AcTurbState* turb) : AcNamedModel("WDIS"), turb_(turb) {}

  // Takes the run's context, the variable WDIS and the grid kind.
  void afterGrid(HcContext& c) override;

  bool addsTo(i32 iphi) const override;
  void addTerms(const UskTermInputs& in, const UskSystem& sys) override;

  bool wdisGamma(HcContext& c, std::span<float> gam) override;
  bool ldisFromWdis(HcContext& c) override;

 private:
  const AcTurbState* turb_;
  HcContext* ctx_ = nullptr;
  i32 iwdis_ = 0;
};

}  // namespace hc
