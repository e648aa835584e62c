// The case summary at the end of the start-up: one section of the run's global settings and
// counts in the listing, followed by the sections of the case tables, the grid, the time table,
// the solver settings, the sources, the materials, the porous models and the turbulence model.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// The options that the field set-up settles and the summary lists: the gradient method (1
// Gauss-Green, 2 least squares) and its weights (1 unit, 2 norm, 3 Gauss), the body-force model
// of the face mass flux, and the assembly options.
struct AcSummaryOptions {
  std::int32_t ModelCALC_GRAD = 2;
  std::int32_t ModelLSM_WEIGHT = 3;
  bool IsBodyForce = false;
  bool IsBodyForceDomain = false, IsBodyForcePorous = false;
  bool IsBodyForceVOF = false, IsBodyForceVOF_byFACE = false;
  bool IsTimeRHIE_CHOW = false;
  bool InclFacePF = false, IsP_BN_EXT = false, IsPHI_BNCV_2ORDER = false;
  bool IsCoupledSolveTGS = false;
  bool ComprsPF = false;
  float AlfaPF_CDS = 0.0f;
  bool IsUPCoefFVE = true;
};

// The options as the field set-up left them, the body-force switches among them.
AcSummaryOptions acSummaryOptions(const HcContext& c);

// Process 0 with the listing open: the summary; nothing otherwise.
void acPrintSummary(HcContext& c);

}  // namespace hc
