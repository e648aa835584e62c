// The field tables of the solver and the initial state.
//
// - UskRanges and UskTable: the index ranges of the unstructured grid of this process and the
//   arrays over its cells, faces or nodes, with the allocator family every unstructured module
//   uses (each allocation and release is entered in a registry by the array's name);
// - AcFields: the values of the PHI variables (with the two previous time levels), the
//   user-variable values and, on the unstructured grid, boundary-face values and gradients,
//   with the assembly options settled when they are allocated (acAllocFields);
// - acInitState: model checks, Init event, initial fields, restart, the first user sensors.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/stkGrid.h"

namespace hc {

struct HcContext;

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
// stored component fastest) and `cols` columns (a table stores index fastest within a column).
// Not allocated until an allocator creates it; `name` is its registry entry.
template <class T>
struct UskTable {
  std::vector<T> v;
  std::int32_t lo = 1, hi = 0, lead = 1, cols = 1;
  bool allocated = false;
  std::string name;

  std::size_t len() const { return hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0; }
  T& operator()(std::int32_t i, std::int32_t col = 1) { return v[at(1, i, col)]; }
  const T& operator()(std::int32_t i, std::int32_t col = 1) const { return v[at(1, i, col)]; }
  // Column col whole (every index, each with its lead components).
  std::span<T> column(std::int32_t col) {
    const std::size_t n = static_cast<std::size_t>(lead) * len();
    return std::span<T>(v).subspan(n * static_cast<std::size_t>(col - 1), n);
  }
  // Component k (1..lead) at index i of column col.
  T& comp(std::int32_t k, std::int32_t i, std::int32_t col = 1) { return v[at(k, i, col)]; }
  std::size_t at(std::int32_t k, std::int32_t i, std::int32_t col) const {
    return static_cast<std::size_t>(k - 1) +
           static_cast<std::size_t>(lead) *
               (static_cast<std::size_t>(i - lo) + len() * static_cast<std::size_t>(col - 1));
  }
};

// The allocator family: when `wanted` is false the array is left unallocated; otherwise it is
// created over its range (cells IpCVF..IpCVL; faces 1..M + 1; the global form 1..NoCells on
// the process holding the whole grid), zero-filled and entered in the registry. A failure is
// message 20 with the name (status 5014) and returns false.
bool uskAllocCellArrayR8(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<double>& a, bool wanted);
bool uskAllocCellArrayR4(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<float>& a, bool wanted);
bool uskAllocFaceArrayR8(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<double>& a, bool wanted);
bool uskAllocFaceArrayR4(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<float>& a, bool wanted);
bool uskAllocCellTableR4(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<float>& a, std::int32_t n, bool wanted);
bool uskAllocFaceTableR4(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                         UskTable<float>& a, std::int32_t n, bool wanted);
bool uskAllocCellArrayR4Global(HcContext& c, StkRegistry& reg, const UskRanges& r,
                               std::string_view name, UskTable<float>& a, bool wanted);
// Releases an allocated array and removes its registry entry; an unallocated one is left alone.
void uskFreeCellArrayR8(StkRegistry& reg, UskTable<double>& a);
void uskFreeCellArrayR4(StkRegistry& reg, UskTable<float>& a);
void uskFreeCellTableR4(StkRegistry& reg, UskTable<float>& a);

// Any array of the family's kind over lo..hi (lead components, cols columns), cleared to `fill`
// when clear is set; message 20 with the name on failure. The allocators above and the arrays
// outside the family (integer arrays, vectors over the cells) use it.
template <class T>
bool uskAllocArray(HcContext& c, StkRegistry& reg, std::string_view name, UskTable<T>& a,
                   std::int32_t lo, std::int32_t hi, std::int32_t lead, std::int32_t cols,
                   int failStatus, bool clear = true);
template <class T>
void uskFreeArray(StkRegistry& reg, UskTable<T>& a);

// ---- field tables ---------------------------------------------------------------------------

// Structured 4-D table over the held CVs with a last index 1..n (X fastest).
template <class T>
struct StkTable4 {
  std::vector<T> v;
  std::array<std::int32_t, 3> lo{1, 1, 1}, hi{0, 0, 0};
  std::int32_t n = 0;
  bool allocated = false;
  StkArray4<T> view() { return {v.data(), lo, hi, n}; }
};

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

// Allocates the field tables of the grid kind and settles the options, then reads the model
// settings (acReadModel, which allocates the model arrays), sets up the turbulence framework and
// the porous models and finds the contact-resistance flag. An allocation failure leaves the later
// tables unallocated.
void acAllocFields(HcContext& c);
// Releases every field table that is allocated.
void acFreeFields(AcFields& f);
// The initial state: model checks, Init event, initial fields, restart (acReadRestart),
// porous-model state, run information, material preparation, DH reorder,
// pressure-condition faces, the PF options and the first user sensors.
void acInitState(HcContext& c);

// The value of VOF in the unstructured cell clipped to 0..1; not positive or not a number: 0.
double acCellPhaseFraction(const HcContext& c, std::int32_t iCell);
// Whether variable iPhi is solved by hypre: its solver name is exactly "HYPRE", this process has
// a flow or structure cell, and TG and TS are not solved as one coupled system.
bool acPhiUsesHypre(const HcContext& c, std::int32_t iPhi);

}  // namespace hc
