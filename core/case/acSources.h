// Sources, boundary conditions and the internal sources of the case; and the entry points
// through which code binds its own routines to variant values.
//
// A source or boundary entry ties a patch (IPATCH, 0 the whole domain) and a PHI variable
// (IPHI) to a value and a coefficient, both variants, and to eight DH coefficients, one per
// species digit. A constant coefficient -k x 1e30 selects the kind of condition k instead of a
// number. The boundary table has two spare entries after the case's NoBound, the implicit wall
// conditions of the turbulence variables.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/case/acCase.h"

namespace hc {

// ---- kinds of boundary conditions ---------------------------------------------------------------

// The kind of a condition or source its coefficient names; BC_LINEAR: the coefficient is a
// number.
enum class StkBCKind : int {
  BC_LINEAR = 0,
  BC_FIXVAL = 1,   // sources: SR_FIXVAL
  BC_FIXFLUX = 2,  // SR_FIXSOURCE
  BC_MASSONLY = 3,
  BC_FIXPRESS = 4,
  BC_FIXMASS = 5,
  BC_BYMASS = 6,
  BC_OUTPRESS = 7,
};

// The kind k (1 to most) a coefficient -k x 1e30 names; 0 for a plain coefficient (and for
// NaN).
inline int stkCoefKind(double coef, int most) {
  if (!(coef < 0)) return 0;
  const double k = std::nearbyint(coef * 1e-30);
  return k <= -1 && k >= -most ? static_cast<int>(-k) : 0;
}
// The condition kind a coefficient names (BC_FIXVAL to BC_OUTPRESS, else BC_LINEAR).
inline StkBCKind stkBCKindOf(double coef) {
  return static_cast<StkBCKind>(stkCoefKind(coef, static_cast<int>(StkBCKind::BC_OUTPRESS)));
}
// Whether a value is the marker of the near-boundary CV's own value.
inline bool stkBCIsSame(double value) {
  return std::nearbyint(value * 1e-20) == -166.0;
}

// Every process: reads [Sources], [Boundary Conditions] and [Internal Sources] (process 0) and
// shares them, fills the spare boundary entries, checks the periodic-flow drive against the
// grid and derives ModelMassRateID, StepDPDZ and WhatTZEROID from the special data.
void acReadSources(HcContext& c);

// Every process: the `count` entries of one section into the table and its DH rows. Nothing,
// and no section looked for, when count is 0. work holds 2 x count integers: the IPATCH and
// IPHI columns travel in it as one message.
void acReadSourceEntries(HcContext& c, std::int32_t count, CaseTable<TSourceEntry>& entries,
                         std::string_view section, CaseTable<std::array<float, 8>>& DH,
                         std::vector<std::int32_t>& work);

// Moves the DH columns of the entries of TG from species digits to the case's concentration
// variables of the model settings: column k takes the coefficient of digit ConcNo(k), columns
// after ConcCount are 0. Runs once (a second run would move them again); nothing when the case
// has no species.
void acReorderDH(HcContext& c);

// Process 0, listing open: the internal sources, the boundary and source tables and their DH
// lines.
void acListSources(HcContext& c);

// Binds the routine to variant i of the named table (letter case ignored): "PHI.INIT",
// "SOURCE.COEF", "SOURCE.VAL", "BC.COEF", "BC.VAL", "USER.CALC", "USERSCAL.CALC",
// "PROP.VALUE", "SIGMATUR". An unknown table, an i outside the table or a variant that is not
// Virt or Ext is message 73 with the table name and the label "[    i,    j]"; nothing is bound.
// The collective check follows in every case.
void acSetVarProc(HcContext& c, std::string_view table, std::int32_t i, std::int32_t j,
                  VariantFn proc);

// The same for a routine of the user-code library: the variant keeps sub beside its routine,
// the adapter acCallUserSub (state: the variant itself).
void acSetVarSub(HcContext& c, std::string_view table, std::int32_t i, std::int32_t j, UserSub sub);

// The routine of a variant bound to a user-code routine: calls the variant's sub (at.state) on
// value.
void acCallUserSub(const VariantAt& at, float& value);

// Message 73 with the name unless the variant is Virt or Ext; then the collective check.
void acCheckVarProc(HcContext& c, std::string_view name, const TVariant& v);

// Binds the built-in property functions to the property values of kind Int, by their names;
// a name that none matches stays unbound.
void acBindPropFunctions(HcContext& c);

}  // namespace hc
