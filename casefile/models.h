// The model sections of the compiled case: [POROUS MODELS] (the porous flow-structure models
// that porous patches name, and their parameters) and the fixed keys of [TURBULENCE].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::string_view kSectionPorous = "POROUS MODELS";
inline constexpr std::string_view kSectionTurbulence = "TURBULENCE";

// The routine name that NAMEVF and TKEFUN carry for a user routine (Virt or Exter): the
// solver binds such a routine through the generated user code, not by its name.
inline constexpr std::string_view kUserRoutineName = "$$VF";

inline constexpr std::size_t kPorousNameLen = 16;
inline constexpr std::size_t kPorousParamNameLen = 34;

// A porous model, number = position. The rotation fields come from the patch that defines the
// model: the body's corner and the centre of its rotation (half its sizes).
struct PorousModel {
  std::string name;  // 16
  std::int32_t MASSMODE = 0;
  std::string NAMEVF;  // 16
  std::string L2NAME;  // 16
  float ROTANGLE = 0;  // degrees
  std::int32_t ROTDIR = 0;
  float ROTSBODY_X = 0, ROTSBODY_Y = 0, ROTSBODY_Z = 0;
  float ROTBCENTRE_X = 0, ROTBCENTRE_Y = 0, ROTBCENTRE_Z = 0;
};
inline constexpr KidField<PorousModel> kPorousFields[] = {
    {"NAME", &PorousModel::name, kPorousNameLen},
    {"MASSMODE", &PorousModel::MASSMODE},
    {"NAMEVF", &PorousModel::NAMEVF, kPorousNameLen},
    {"L2NAME", &PorousModel::L2NAME, kPorousNameLen},
    {"ROTANGLE", &PorousModel::ROTANGLE},
    {"ROTDIR", &PorousModel::ROTDIR},
    {"ROTSBODY.X", &PorousModel::ROTSBODY_X},
    {"ROTSBODY.Y", &PorousModel::ROTSBODY_Y},
    {"ROTSBODY.Z", &PorousModel::ROTSBODY_Z},
    {"ROTBCENTRE.X", &PorousModel::ROTBCENTRE_X},
    {"ROTBCENTRE.Y", &PorousModel::ROTBCENTRE_Y},
    {"ROTBCENTRE.Z", &PorousModel::ROTBCENTRE_Z},
};

// A parameter of a porous model: "<model>.<parameter>" and its value, number = position.
struct PorousParam {
  std::string name;  // 34
  float value = 0;
};
inline constexpr KidField<PorousParam> kPorousParamFields[] = {
    {"PARAMNAME", &PorousParam::name, kPorousParamNameLen},
    {"PARAMVAL", &PorousParam::value},
};

// The lines of parameter n; the lines of every model, model i with index i.
std::vector<KidItem> porousParamItems(const PorousParam& p, std::int32_t n);
std::vector<KidItem> porousModelItems(std::span<const PorousModel> models);

// Reads the section's lines: the parameter lines by their number, the model lines by theirs
// (a number above a table's size grows it). False at the first line that is no key of either,
// a bad value or an index below 1.
bool readPorous(std::span<const std::string> lines, std::vector<PorousModel>& models,
                std::vector<PorousParam>& params);

// [TURBULENCE]: the routine of the turbulent kinetic energy (index 0) and the turbulent
// Prandtl-Schmidt number of PHI variable j (a variant, index j). The section also carries the
// keys the case declares for it, by their declared types.
inline constexpr KidKey kTurbTKEFun{"TKEFUN", KidType::Text, 32};
inline constexpr std::string_view kTurbSigmaTur = "SIGMATUR";

}  // namespace cf
