// The state of the module of core/equation/acFields.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/stkGridState.h"

namespace hc {

// The ranges of the unstructured grid of this process (the grid reader and the split set them).
struct UskRanges {
  std::int32_t IpCVF = 1, IpCVL = 0;       // own cells followed by halo cells
  std::int32_t IFXYZ_P = 0;                // inner faces, halo faces included
  std::int32_t IFBS_L = 0;                 // boundary faces
  std::int32_t NoCells = 0;                // cells of the whole grid
  std::int32_t NoNodes = 0;                // grid nodes of this process
  std::int32_t NFX = 1, NFY = 1, NFZ = 1;  // finest background-grid columns along X, Y, Z
  bool IsGlobalHolder = true;              // process 0, or a serial run
  // Faces arrays run over 1..M + 1, M the larger of the inner and the boundary faces.
  std::int32_t faceHi() const { return (IFXYZ_P > IFBS_L ? IFXYZ_P : IFBS_L) + 1; }
};

// ---- field tables ---------------------------------------------------------------------------

struct AcFields {
  // Unstructured grid.
  cf::Array<double, 2> usF8, usF8OLD, usF8OLD_2;  // (cells, 1..NoPHI)
  cf::Array<float, 2> usF4;                       // (cells, 1..NoUSER)
  cf::Array<double, 2> usFBV;                     // (1..NoFaceBS + 1, 1..NoPHI)
  cf::Array<double, 2> usTG_FS;                   // one per flow-structure face
  cf::Array<double, 3> clgrad;                    // (1..3, cells, 1..NoPHI)
  cf::Array<double, 3> clgradcor;                 // (1..3, cells, 1)
  std::array<cf::Array<double, 3>, 3> clVEC;      // (1..3, cells, 1) each
  cf::Array<float, 3> clGradMuG;                  // (1..3, cells, 1)
  // Structured grid.
  StkTable4<double> F8, F8OLD, F8OLD_2;
  StkTable4<float> F4;
  StkRegistry reg;

  // Options settled with the tables.
  std::int32_t ModelCALC_GRAD = 2;   // 2 least squares, 1 Gauss-Green
  std::int32_t ModelLSM_WEIGHT = 3;  // 1 unit, 2 norm, 3 Gauss weight
  bool IsP_BN_EXT = false;
  bool IsIntStressSource = false;
  bool IsPHI_BNCV_2ORDER = false;
  bool IsCoupledSolveTGS = false;
  bool IsContRes = false;  // the contact-resistance flag
  bool ComprsPF = false;
  float AlfaPF_CDS = 0;
  bool InclFacePF = false;
  bool IsUPCoefFVE = true;
};

}  // namespace hc
