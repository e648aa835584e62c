/*
 * Fills the lists that pair the own and the halo cell of each shared face, and wraps the header's
 * exchange templates for cell arrays, columns of the field tables and single fields of the cell
 * records. In a parallel run uskSetExchangeLists has to come before any exchange, because
 * uskExchangeEntries packs and unpacks by HaloStart, HaloOwnCell and HaloCell. The wrappers differ
 * in tag, value type and the accessors that read own cells and write halo cells.
 */
#include "core/grid/uskExchange.h"

#include <string>
#include <type_traits>

#include "core/base/acContext.h"

namespace hc {

namespace uskx {

// uskExchangeEntries calls this before it posts a request, so the stop leaves nothing of that
// exchange pending.
void notReady() {
  throw ft::StopError(777,
                      "halo exchange: the buffers or the lists are not made for the neighbours");
}

}  // namespace uskx

void uskSetExchangeLists(UskGrid& g) {
  if (g.NoSubNB == 0) return;
  if (!g.HaloStart.allocated() || g.HaloOwnCell.size() != g.NoFaceHALO)
    throw ft::StopError(777, "uskSetExchangeLists: the grid's arrays are not made");
  // j runs on across the neighbours, so their entries lie end to end: with 3 and 2 shared faces
  // HaloStart becomes 1, 4, 6. Scanning the faces in rising order for each neighbour keeps the
  // order on which the matching of the two sides rests.
  std::int32_t j = 1;
  for (std::int32_t i = 1; i <= g.NoSubNB; ++i) {
    g.HaloStart(i) = j;
    const std::int32_t peer = g.usidsubnb(i);
    for (std::int32_t f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
      if (g.HaloFaces(f).SubDom != peer) continue;
      const UskFaceXYZ& r = g.facexyz(f);
      // The negative side of a halo face is the halo cell: POS = -57 and NEG = 12 give own cell 12
      // and halo cell 57.
      g.HaloOwnCell(j) = r.POS >= 1 ? r.POS : r.NEG;
      g.HaloCell(j) = r.POS < 0 ? -r.POS : -r.NEG;
      ++j;
    }
    if (j - g.HaloStart(i) != g.usnumsubnb(i))
      throw ft::StopError(777, "uskSetExchangeLists: neighbour " + std::to_string(i) + " has " +
                                   std::to_string(j - g.HaloStart(i)) + " halo faces, not " +
                                   std::to_string(g.usnumsubnb(i)));
  }
  // The counts of the neighbours can all agree while a face names a process outside the table; no
  // pass lists that face, and the total reveals it.
  if (j != g.NoFaceHALO + 1)
    throw ft::StopError(777, "uskSetExchangeLists: a halo face of a process that is no neighbour");
  g.HaloStart(g.NoSubNB + 1) = j;
}

namespace {

using i32 = std::int32_t;

template <class T>
constexpr int arrayTag() {
  if constexpr (std::is_same_v<T, double>) return kUskTagR8;
  if constexpr (std::is_same_v<T, float>) return kUskTagR4;
  return kUskTagI4;
}

}  // namespace

template <class T>
void uskExchange(UskGrid& g, std::span<T> a) {
  if (g.NoSubNB == 0) return;
  if (a.size() < static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1))
    throw ft::StopError(777, "halo exchange: the array does not hold every local cell");
  T* const at = a.data();
  const i32 first = g.IpCVF;
  // Cell numbers become offsets here: with IpCVF = 101, cell 103 is element 2.
  uskExchangeCells<T, 1>(
      g, arrayTag<T>(), [at, first](i32 c, int) { return at[c - first]; },
      [at, first](i32 c, int, T v) { at[c - first] = v; });
}

// The template's body is not in the header, so other sources can link only against these element
// types.
template void uskExchange<double>(UskGrid&, std::span<double>);
template void uskExchange<float>(UskGrid&, std::span<float>);
template void uskExchange<i32>(UskGrid&, std::span<i32>);

void uskReal8Exchange(UskGrid& g, std::span<double> a) {
  uskExchange(g, a);
}
void uskReal4Exchange(UskGrid& g, std::span<float> a) {
  uskExchange(g, a);
}
void uskIntExchange(UskGrid& g, std::span<std::int32_t> a) {
  uskExchange(g, a);
}

namespace {

UskFieldAccess fieldAccess(HcContext& c, i32 N) {
  AcFields& f = c.fields;
  return {&f.usF8, &f.usF4, &f.clgrad, &f.clgradcor, &c.ugrid.grid.usgradbuf, N};
}

}  // namespace

void uskExchangePhi(HcContext& c, std::int32_t N) {
  const UskFieldAccess a = fieldAccess(c, N);
  uskExchangeByCallbackR8(
      c.ugrid.grid, [&a](i32 cell) { return uskGetPhiR8(a, cell); },
      [&a](i32 cell, double v) { uskPutPhiR8(a, cell, v); });
}

void uskExchangeUserVar(HcContext& c, std::int32_t N) {
  const UskFieldAccess a = fieldAccess(c, N);
  // The integer pair just fills the template's parameters; kind Real does not call it.
  uskExchangeByCallbackR4(
      c.ugrid.grid, UskExchangeKind::Real, [&a](i32 cell) { return uskGetUserVarR4(a, cell); },
      [&a](i32 cell, float v) { uskPutUserVarR4(a, cell, v); },
      [&a](i32 cell) { return uskGetNoneI4(a, cell); },
      [&a](i32 cell, i32 v) { uskPutNoneI4(a, cell, v); });
}

void uskExchangeGrad(HcContext& c, std::int32_t N) {
  const UskFieldAccess a = fieldAccess(c, N);
  // The three components of a cell travel together, so a buffer column must hold 3 NoCellHALO
  // values or the exchange stops. q counts from 0, the accessors' component from 1. For N = -1 the
  // 32-bit values widen for the message and narrow back unchanged.
  uskExchangeCells<double, 3>(
      c.ugrid.grid, kUskTagCallbackR8,
      [&a](i32 cell, int q) { return uskGetGradR8(a, q + 1, cell); },
      [&a](i32 cell, int q, double v) { uskPutGradR8(a, q + 1, cell, v); });
}

// ---- the cell records ---------------------------------------------------------------------

std::int32_t uskGetCellInt(const UskCellAccess& a, std::int32_t cell) {
  const UskCell& r = a.g->cells(cell);
  switch (a.usExchangeField) {
    case 1:
      return r.ix;
    case 2:
      return r.iy;
    case 3:
      return r.iz;
    case 4:
      return r.ObjID;
    case 5:
      return r.level;
    case 6:
      return a.g->clflags(cell);
    default:
      return 0;
  }
}

// The casts narrow back what uskGetCellInt widened from the same field on the peer. The message
// does not carry the field number, so both processes must have set the same usExchangeField.
void uskPutCellInt(const UskCellAccess& a, std::int32_t cell, std::int32_t v) {
  UskCell& r = a.g->cells(cell);
  switch (a.usExchangeField) {
    case 1:
      r.ix = static_cast<std::int16_t>(v);
      return;
    case 2:
      r.iy = static_cast<std::int16_t>(v);
      return;
    case 3:
      r.iz = static_cast<std::int16_t>(v);
      return;
    case 4:
      r.ObjID = static_cast<std::int16_t>(v);
      return;
    case 5:
      r.level = static_cast<std::int8_t>(v);
      return;
    case 6:
      a.g->clflags(cell) = static_cast<std::uint16_t>(v);
      return;
    default:
      return;
  }
}

namespace {

// The real of field 1..7 of a cell record: Volume, Centre x, y, z, size x, y, z.
float* cellReal(UskCell& r, i32 field) {
  // Getter and setter share this mapping, so they cannot disagree on a field: 6 is size[1], the y
  // size. Null stands for an unknown field.
  if (field == 1) return &r.Volume;
  if (field >= 2 && field <= 4) return &r.Centre[static_cast<std::size_t>(field - 2)];
  if (field >= 5 && field <= 7) return &r.size[static_cast<std::size_t>(field - 5)];
  return nullptr;
}

UskArray<std::int8_t>* cellMat(UskGrid& g, i32 field) {
  if (field == 1) return &g.usmatf;
  if (field == 2) return &g.usmats;
  if (field == 3) return &g.usmodelfs;
  return nullptr;
}

// Guards the index usExchangeField - 1 into the node record, which would otherwise run outside it.
bool nodeSlot(i32 field) {
  return field >= 1 && field <= kUskCellNodeSlots;
}

}  // namespace

float uskGetCellReal(const UskCellAccess& a, std::int32_t cell) {
  const float* v = cellReal(a.g->cells(cell), a.usExchangeField);
  return v != nullptr ? *v : 0.0f;
}

void uskPutCellReal(const UskCellAccess& a, std::int32_t cell, float v) {
  if (float* p = cellReal(a.g->cells(cell), a.usExchangeField)) *p = v;
}

std::int32_t uskGetCellMat(const UskCellAccess& a, std::int32_t cell) {
  const UskArray<std::int8_t>* m = cellMat(*a.g, a.usExchangeField);
  return m != nullptr ? (*m)(cell) : 0;
}

void uskPutCellMat(const UskCellAccess& a, std::int32_t cell, std::int32_t v) {
  if (UskArray<std::int8_t>* m = cellMat(*a.g, a.usExchangeField))
    (*m)(cell) = static_cast<std::int8_t>(v);
}

std::int32_t uskGetCellNode(const UskCellAccess& a, std::int32_t cell) {
  if (!nodeSlot(a.usExchangeField)) return 0;
  return a.g->cell_nodes_sd(cell)[static_cast<std::size_t>(a.usExchangeField - 1)];
}

void uskPutCellNode(const UskCellAccess& a, std::int32_t cell, std::int32_t v) {
  if (nodeSlot(a.usExchangeField))
    a.g->cell_nodes_sd(cell)[static_cast<std::size_t>(a.usExchangeField - 1)] = v;
}

}  // namespace hc
