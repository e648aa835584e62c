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

// StartMode of [Main]: a new run, from the results of a variant (NameStart), from a restart file.
inline constexpr KFileCode kStartModeCodes[] = {{"SM_NEW", 1}, {"SM_RES", 2}, {"SM_CP", 3}};

// TypeMesh of [Main] (cf::MeshKind).
inline constexpr KFileCode kTypeMeshCodes[] = {
    {"TM_CARTES", 1}, {"TM_CYLIND", 2}, {"TM_UnCartes", 3}, {"TM_UnCylind", 4}};

// WayOfSolve of [Main]: the balance equations only, SIMPLE, SIMPLE with PISO steps.
inline constexpr KFileCode kWayOfSolveCodes[] = {
    {"WS_BALEQU", 1}, {"WS_SIMPLE", 2}, {"WS_PIMPLE", 3}};

// TypeFlowPhase of [Main].
inline constexpr KFileCode kFlowPhaseCodes[] = {
    {"FP_ONEPHASE", 1}, {"FP_TWOPHASE", 2}, {"FP_MIXTURE", 3}};

// ModelCellToNodes of [Main]: how the VTK values are placed at the grid nodes.
inline constexpr KFileCode kCellToNodesCodes[] = {{"ctnBYGRAD", 1}, {"ctnBYVOLUME", 2}};

// AlgoSFC of [Unstructed Cartesian Grid]: the order of the cells.
inline constexpr KFileCode kAlgoSFCCodes[] = {
    {"SFC_NONE", 0}, {"SFC_Metis", 1}, {"SFC_Morten", 2},    {"SFC_BYIZ", 3},
    {"SFC_BYIY", 4}, {"SFC_BYIX", 5},  {"SFC_IXYZ_METIS", 6}};

// TypeSplit of [Parall]: the solver chooses the split, or the counts NoSubDom*.
inline constexpr KFileCode kTypeSplitCodes[] = {{"TS_AUTO", 1}, {"TS_MANUAL", 2}};

// LinearKEPS of [Turbulence].
inline constexpr KFileCode kLinearKEPSCodes[] = {{"lkeDEFAULT", 0}, {"LkeEQU", 1}, {"LkeLENM", 2}};

// ArxForce of [Internal Sources]: no body force, Boussinesq buoyancy, density difference.
inline constexpr KFileCode kArxForceCodes[] = {{"ARX_User", 1}, {"ARX_T", 2}, {"ARX_RHO", 3}};

// DEV_MODE of [Internal Sources]: the drive of a developed flow.
inline constexpr KFileCode kDevModeCodes[] = {{"devNONE", 0}, {"devMASSRATE", 1}, {"devDPDZ", 2}};

// DEV_TG_MODE of [Internal Sources]: the thermal drive of a developed flow.
inline constexpr KFileCode kDevTGModeCodes[] = {
    {"devTG_NONE", 0}, {"devTG_CONST", 1}, {"devTG_FLUX", 2}};

// TypeEndSweep of [Solver] (and of a variable in [PHI Variables]): the stop test.
inline constexpr KFileCode kEndSweepCodes[] = {
    {"TES_MAXRES", 1}, {"TES_TOTRES", 2}, {"TES_MAXCOR", 3}};

// TemporalSheme of [Solver].
inline constexpr KFileCode kTemporalSchemeCodes[] = {{"TTS_IMPLICIT", 1}, {"TTS_3LEVEL", 2}};

// RhoFaceModel of [Solver]: the density at a face.
inline constexpr KFileCode kRhoFaceCodes[] = {{"RF_UPWIND", 1}, {"RF_LINEAR", 2}};

// TypeResWin of [Control]: the error a sweep compares with Eps.
inline constexpr KFileCode kResWinCodes[] = {
    {"TRW_MAXRES", 1}, {"TRW_TOTRES", 2}, {"TRW_MAXCOR", 3}};

// TypeMonWin of [Control]: what the run's monitor shows.
inline constexpr KFileCode kMonWinCodes[] = {{"TMW_MON", 1}, {"TMW_MAXPHI", 2}, {"TMW_MINPHI", 3}};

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

// The turbulence models a case names as modeltur(<model>) in [Macro Sub]: the case blocks of
// etc/modeltur.km, each setting TurbModel to its index here.
inline constexpr const char* kTurbModelCases[] = {
    "trLAMINAR", "trVARIANT", "trKEWall",    "trKE2Layer", "trKEHybrid", "trKOM",  "trSST",
    "trSgsLES",  "trKELOW",   "trSST_IDDES", "trLesUSER",  "trSgsKDES",  "trKEAKN"};

// One enumeration: the section and key it is written under, and its identifiers.
struct KFileCodeTable {
  const char* Section;
  const char* Key;
  std::span<const KFileCode> Codes;
};

// Every enumeration of this file.
inline constexpr KFileCodeTable kKFileCodeTables[] = {
    {"Main", "StartMode", kStartModeCodes},
    {"Main", "TypeMesh", kTypeMeshCodes},
    {"Main", "WayOfSolve", kWayOfSolveCodes},
    {"Main", "TypeFlowPhase", kFlowPhaseCodes},
    {"Main", "ModelCellToNodes", kCellToNodesCodes},
    {"Unstructed Cartesian Grid", "AlgoSFC", kAlgoSFCCodes},
    {"Parall", "TypeSplit", kTypeSplitCodes},
    {"Turbulence", "LinearKEPS", kLinearKEPSCodes},
    {"Internal Sources", "ArxForce", kArxForceCodes},
    {"Internal Sources", "DEV_MODE", kDevModeCodes},
    {"Internal Sources", "DEV_TG_MODE", kDevTGModeCodes},
    {"Solver", "TypeEndSweep", kEndSweepCodes},
    {"Solver", "TemporalSheme", kTemporalSchemeCodes},
    {"Solver", "RhoFaceModel", kRhoFaceCodes},
    {"Control", "TypeResWin", kResWinCodes},
    {"Control", "TypeMonWin", kMonWinCodes},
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
