// The identifiers that casewright writes for keys of the K-file that casebuild reads as
// numbers, each with the number casebuild compiles: one table per enumeration. casebuild reads
// each identifier as an integer macro of etc/system.k (macroint), whose value is its code.
#pragma once

#include <cstdint>
#include <span>

namespace cf {

struct KFileCode {
  const char* Ident;  // as written, letter case as listed
  std::int32_t Code;
};

// TypeMesh of [Main] (cf::MeshKind).
inline constexpr KFileCode kTypeMeshCodes[] = {
    {"TM_CARTES", 1}, {"TM_CYLIND", 2}, {"TM_UnCartes", 3}, {"TM_UnCylind", 4}};

// [Patches]: the type of a patch statement (value 2), in the order of casewright's lists.
inline constexpr KFileCode kPatchTypeCodes[] = {
    {"BlockWall", 1}, {"Block", 2},  {"BSWall", 3}, {"BS", 4},     {"Flow", 10},
    {"Struct", 8},    {"Porous", 9}, {"Point", 7},  {"Volume", 5}, {"Surface", 6}};
// The medium of Domain(medium, material): the macros of the same patch types.
inline constexpr KFileCode kDomainMediumCodes[] = {{"Flow", 10}, {"Struct", 8}, {"Block", 2}};
// The domain side of a DPatch: the direction of its normal, + at the high end.
inline constexpr KFileCode kSideCodes[] = {{"W_BS", -1}, {"E_BS", 1},  {"S_BS", -2},
                                           {"N_BS", 2},  {"L_BS", -3}, {"H_BS", 3}};
// The side of a Surface patch.
inline constexpr KFileCode kSurfSideCodes[] = {{"SurfUP", 1}, {"SurfDOWN", -1}};
// The extrusion axis of a 2DPatch.
inline constexpr KFileCode kDirectionCodes[] = {{"X_DIR", 1}, {"Y_DIR", 2}, {"Z_DIR", 3}};
// The stretching law of a grid zone, value 4 of zone(length, cells, ratio, law) in [XR Grid],
// [YFI Grid] and [ZZ Grid] (the kinds of casebuild's axis builder).
inline constexpr KFileCode kGridLawCodes[] = {
    {"SYM", 0}, {"ASYM", 1}, {"DNS_COS", 2}, {"DNS_TANH", 3}};

// The step law of a time zone, value 5 of TZone(...) in [Time Grid] (the model-change value).
inline constexpr KFileCode kTimeStepLawCodes[] = {{"tsCONST", 0}};

// The convection schemes of FVESheme ([Solver] and a variable's FVESheme("<name>") in [PHI
// Variables], where 0 stands for the [Solver] scheme).
inline constexpr KFileCode kFVESchemeCodes[] = {
    {"FVES_UPWIND", 1},   {"FVES_POWER", 2},   {"FVES_QUICK", 3},
    {"FVES_SUPERBEE", 4}, {"FVES_MUSCL", 5},   {"FVES_GAMMA", 6},
    {"FVES_SUPERMAK", 7}, {"FVES_BoundCD", 8}, {"FVES_TrueCD", 9}};

// The calculation points of a user field, the members of EntryCalc("<name>") = setOf(...) in
// [USER Variables] and [USER Scalars] (the user events of the solver).
inline constexpr KFileCode kCalcPointCodes[] = {
    {"CU_Init", 0},      {"CU_BeforeSweep", 1}, {"CU_AfterSweep", 2}, {"CU_BeforeTime", 3},
    {"CU_AfterTime", 4}, {"CU_SAVE", 5},        {"CU_Report", 6},     {"CU_FVE", 7}};

// The mass exchange of a porous zone, MassMode("<zone>") in [Porous Models].
inline constexpr KFileCode kMassModeCodes[] = {{"msNONE", 0}, {"msDEFAULT", 1}, {"msChemical", 2}};

// One enumeration: the section and key it is written under, and its identifiers.
struct KFileCodeTable {
  const char* Section;
  const char* Key;
  std::span<const KFileCode> Codes;
};

// Every enumeration of this file.
inline constexpr KFileCodeTable kKFileCodeTables[] = {
    {"Main", "TypeMesh", kTypeMeshCodes},
    {"Patches", "PatchType", kPatchTypeCodes},
    {"Patches", "DomainMedium", kDomainMediumCodes},
    {"Patches", "Side", kSideCodes},
    {"Patches", "SurfSide", kSurfSideCodes},
    {"Patches", "Direction", kDirectionCodes},
    {"XR Grid", "Zone", kGridLawCodes},
    {"Time Grid", "TZone", kTimeStepLawCodes},
    {"PHI Variables", "FVESheme", kFVESchemeCodes},
    {"USER Variables", "EntryCalc", kCalcPointCodes},
    {"Porous Models", "MassMode", kMassModeCodes},
};

}  // namespace cf
