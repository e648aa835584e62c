// The field tables of the solver and the initial state.
//
// - UskRanges: the index ranges of the unstructured grid of this process, and the allocator
//   family every unstructured module uses for its arrays over cells, faces or nodes (each
//   allocation and release is entered in a registry by the array's name);
// - AcFields: the values of the PHI variables (with the two previous time levels), the
//   user-variable values and, on the unstructured grid, boundary-face values and gradients,
//   with the assembly options settled when they are allocated (acAllocFields);
// - acReadPFOptions: the pressure-correction options of the special data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/equation/acFieldsState.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// The allocator family: when `wanted` is false the array is left unallocated; otherwise it is
// created over its range (cells IpCVF..IpCVL; faces 1..M + 1; the global form 1..NoCells on
// the process holding the whole grid), zero-filled and entered in the registry; a table has n
// columns. A failure is message 20 with the name (status 5014) and returns false. Each kind is
// one template; the typed entries (R8, R4) are it for their type.
template <class T>
bool uskAllocCellArray(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                       cf::Array<T, 2>& a, bool wanted, std::int32_t n = 1);
template <class T>
bool uskAllocFaceArray(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                       cf::Array<T, 2>& a, bool wanted, std::int32_t n = 1);

inline bool uskAllocCellArrayR8(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<double, 2>& a, bool wanted) {
  return uskAllocCellArray(c, reg, r, name, a, wanted);
}
inline bool uskAllocCellArrayR4(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<float, 2>& a, bool wanted) {
  return uskAllocCellArray(c, reg, r, name, a, wanted);
}
inline bool uskAllocFaceArrayR8(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<double, 2>& a, bool wanted) {
  return uskAllocFaceArray(c, reg, r, name, a, wanted);
}
inline bool uskAllocFaceArrayR4(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<float, 2>& a, bool wanted) {
  return uskAllocFaceArray(c, reg, r, name, a, wanted);
}
inline bool uskAllocCellTableR4(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<float, 2>& a, std::int32_t n,
                                bool wanted) {
  return uskAllocCellArray(c, reg, r, name, a, wanted, n);
}
inline bool uskAllocFaceTableR4(HcContext& c, StkRegistry& reg, const UskRanges& r,
                                std::string_view name, cf::Array<float, 2>& a, std::int32_t n,
                                bool wanted) {
  return uskAllocFaceArray(c, reg, r, name, a, wanted, n);
}

bool uskAllocCellArrayR4Global(HcContext& c, StkRegistry& reg, const UskRanges& r,
                               std::string_view name, cf::Array<float, 2>& a, bool wanted);

// Any array of the family's kind over lo..hi (lead components, cols columns), cleared to `fill`
// when clear is set; message 20 with the name on failure. The allocators above and the arrays
// outside the family (integer arrays, vectors over the cells) use it. A table of one component
// (lead 1) is (lo..hi, 1..cols); one of more is (1..lead, lo..hi, 1..cols). An array made over
// an empty range counts as allocated.
template <class T, int R>
bool uskAllocArray(HcContext& c, StkRegistry& reg, std::string_view name, cf::Array<T, R>& a,
                   std::int32_t lo, std::int32_t hi, std::int32_t lead, std::int32_t cols,
                   int failStatus, bool clear = true);

// Releases an allocated array and removes its registry entry `name`; an unallocated one is left
// alone.
template <class T, int R>
void uskFreeArray(StkRegistry& reg, std::string_view name, cf::Array<T, R>& a);

// uskFreeArray for its type.
inline void uskFreeCellArrayR8(StkRegistry& reg, std::string_view name, cf::Array<double, 2>& a) {
  uskFreeArray(reg, name, a);
}
inline void uskFreeCellArrayR4(StkRegistry& reg, std::string_view name, cf::Array<float, 2>& a) {
  uskFreeArray(reg, name, a);
}
inline void uskFreeCellTableR4(StkRegistry& reg, std::string_view name, cf::Array<float, 2>& a) {
  uskFreeArray(reg, name, a);
}

// Allocates the field tables of the grid kind and settles the options, then reads the model
// settings (acReadModel, which allocates the model arrays), sets up the turbulence framework and
// the porous models and finds the contact-resistance flag. An allocation failure leaves the later
// tables unallocated.
void acAllocFields(HcContext& c);

// Releases every field table that is allocated.
void acFreeFields(AcFields& f);

// The options of the pressure correction from the special data: ComprsPF, AlfaPF_CDS,
// InclFacePF (cut-cell grids only) and IsUPCoefFVE.
void acReadPFOptions(HcContext& c);

// The value of VOF in the unstructured cell clipped to 0..1; not positive or not a number: 0.
double acCellPhaseFraction(const HcContext& c, std::int32_t iCell);

// Whether variable iPhi is solved by hypre: its solver name is exactly "HYPRE", this process has
// a flow or structure cell, and TG and TS are not solved as one coupled system.
bool acPhiUsesHypre(const HcContext& c, std::int32_t iPhi);

}  // namespace hc
