// Materials and their properties: the names of the flow and structure materials, the property
// names and the property values (variants, one per material and property name), the case-wide
// values P0, T0, H0G and DELTMIN, the enthalpy rows HgId of the flow materials, the species
// property rows of a material, and the materials listing. The tables live in the case
// (core/case/acCase.h); the lookups by name are those of core/base/acIO.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "ftools/atString.h"

namespace hc {

struct HcContext;
struct AcCase;

// Every process: the defaults; process 0 reads [FLOW MATERIALS], [STRUCT MATERIALS] (each when
// the case has such materials) and [PROPERTIES] (when it has property values); then the tables
// are sent to every process and the collective check follows. A MATINDEX that names no material
// of the case, and a PROPINDEX that names no property name, are message 25 with the key.
void acReadMaterials(HcContext& c);
// Once, after the model settings: the enthalpy rows HgId, H0G moved from species digits to
// concentration positions, and IsCompressible. A second call would move H0G again.
void acPrepareMaterials(HcContext& c);
// How the materials of the kind ("L" or "G" the flow materials, anything else the structure
// materials) give the property: walking materials 1, 2, ... up to the first that lacks it, 2 as
// soon as one gives it by a value that is not a constant, else 1 when one constant exceeds
// 1e-10 in magnitude, else 0.
std::int32_t acPropertyUse(const AcCase& s, ft::OsRule os, std::string_view kind,
                           std::string_view name);
// The species property rows of flow material m (ConcProp) and the species' molar masses
// (ConcMolW). A missing property is message 105 with the quoted property name and 106 with the
// quoted material name; a molar mass that is not a constant above 0 is message 421 with the
// property and the material name. The collective check follows.
void acCheckMaterialProps(HcContext& c, std::int32_t m);
// Process 0: the materials, their properties and the VOF settings into the listing.
void acListMaterials(HcContext& c);

}  // namespace hc
