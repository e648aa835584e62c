// The model settings every solver module obeys: the concentration (species) variables and the
// mixture-property model, whether the flow has velocities, the free-surface (VOF) model with its
// scheme, material constants and phase change, the species' thermo- and barodiffusion sources
// and the Courant limit. acReadModel derives them once at start-up from the PHI table, the
// special data and the constants of flow material 1; afterwards they are only read (the model
// checks may clear the species sources, the materials fill ConcMolW).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hc {

struct HcContext;

inline constexpr int kMaxConc = 8;

struct AcModel {
  // Species: the concentration variables C1..C8 found, in digit order.
  std::int32_t ConcCount = 0;
  std::array<std::int32_t, kMaxConc> ConcPhi{};  // PHI number
  std::array<std::string, kMaxConc> ConcName;    // "C1".."C8", blank beyond ConcCount
  std::array<std::int32_t, kMaxConc> ConcNo{};   // species digit
  std::array<float, kMaxConc> ConcMolW{1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t ConcModel = 0;       // mixture properties: 0 none, 1 byCONC, 2 byWILKE
  std::string PropConcModel = "?";  // 64
  bool IsWILKE_PABS = false;
  bool IsConc = false;
  bool IsFlow = false;
  // Volume balance instead of mass balance: exactly when the variable VOF exists.
  bool IsGALA = false;
  bool IsSrcConc_TERMO = false, IsSrcConc_BARO = false;
  float CriCourant = 1001.0f;

  // The free-surface model.
  bool IsVOFModel = false;
  bool IsVOFMassTransf = false;
  float DensFLU = 0, DensGAS = 0, ViscFLU = 0, ViscGAS = 0, SigmaFG = 0;
  float CondFLU = 0, CondGAS = 0, CPFLU = 0, CPGAS = 0;
  float VOF_TSAT = 0, VOF_DHSAT = 0;
  std::string SweepVOFModelID;  // 16
  float CenterVOFGravCX = 0, CenterVOFGravCY = 0, CenterVOFGravCZ = 0;
  std::string ModelMassTransfVOF;  // 16
  float CoefVOF_MT_LEE = 0;
  std::int32_t NoSMO_VOF = 0;
  bool IsSMO_VOFPROP = false;
  std::string VofForFMassID;  // 16
  bool IsCorrOutFlux = false;
  std::int32_t MAX_VOFCOR_ITER = 0;
  bool IsDefferedCorrTSUI = false;
  std::string ModelVOF;  // 16
  bool IsUseBetaF_UBbink = false;
  bool IsCompressTerm = false;
  float CoefCompressVOF = 0;
  float KgammaCICSAM = 0;
  bool IsUseRattnerZONE = false;
  float RelaxKLEINER = 0;
  std::string ModelCurvVOF;  // 16
  bool IsGlobalCourant = false;
  // The shift of the normalised VOF gradients; the CICSAM set-up computes it.
  double D_ZERO_GRAD = 0;
};

// Derives the settings (every process alike; no messages). A required VOF material constant
// that is absent or not a constant is message 105 with its name and "for VOF model". Sets
// WayOfSolve to 1 in a case without velocities.
void acReadModel(HcContext& c);

// Steps of the set-up that belong to the models not written yet: the enthalpy model's check
// and arrays, and the model-dependent field arrays of the grid kind.
void acCheckHGModel(HcContext& c);
void acAllocHG(HcContext& c);
void acAllocModelArrays(HcContext& c);

}  // namespace hc
