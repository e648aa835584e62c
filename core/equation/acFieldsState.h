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

// An array over an index range lo..hi with `lead` components per index (1, or 3 for vectors
// stored component fastest) and `cols` columns (a table stores index fastest within a column),
// its values held by v (at least one value once allocated, so that an empty range still gives
// an allocated table). Not allocated until an allocator creates it; `name` is its registry
// entry.
template <class T>
struct UskTable {
  cf::Array1<T> v;
  std::int32_t lo = 1, hi = 0, lead = 1, cols = 1;
  std::string name;

  bool allocated() const { return !v.empty(); }
  std::size_t len() const { return hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0; }
  T& operator()(std::int32_t i, std::int32_t col = 1) { return v.data()[at(1, i, col)]; }
  const T& operator()(std::int32_t i, std::int32_t col = 1) const {
    return v.data()[at(1, i, col)];
  }
  // Column col whole (every index, each with its lead components).
  std::span<T> column(std::int32_t col) {
    const std::size_t n = static_cast<std::size_t>(lead) * len();
    return v.span().subspan(n * static_cast<std::size_t>(col - 1), n);
  }
  // Component k (1..lead) at index i of column col.
  T& comp(std::int32_t k, std::int32_t i, std::int32_t col = 1) { return v.data()[at(k, i, col)]; }
  std::size_t at(std::int32_t k, std::int32_t i, std::int32_t col) const {
    return static_cast<std::size_t>(k - 1) +
           static_cast<std::size_t>(lead) *
               (static_cast<std::size_t>(i - lo) + len() * static_cast<std::size_t>(col - 1));
  }
};

// ---- field tables ---------------------------------------------------------------------------

struct AcFields {
  // Unstructured grid.
  UskTable<double> usF8, usF8OLD, usF8OLD_2;  // (cells, 1..NoPHI)
  UskTable<float> usF4;                       // (cells, 1..NoUSER)
  UskTable<double> usFBV;                     // (1..NoFaceBS + 1, 1..NoPHI)
  UskTable<double> usTG_FS;                   // one per flow-structure face
  UskTable<double> clgrad;                    // (1..3, cells, 1..NoPHI)
  UskTable<double> clgradcor;                 // (1..3, cells)
  std::array<UskTable<double>, 3> clVEC;      // (1..3, cells) each
  UskTable<float> clGradMuG;                  // (1..3, cells)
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
