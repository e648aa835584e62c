// The state of the module of core/equation/acModel.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/equation/acFieldsState.h"

namespace hc {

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

  // The [Solver] time scheme: the solver-settings reader sets it.
  TimeScheme TemporalSheme = TimeScheme::TTS_IMPLICIT;
};

// The debug record of a PHI variable: the cell (or CV number) of its maximum residual, 0 none.
struct AcFVEDebug {
  std::int32_t ResMaxCell = 0;
};

// The history of the maximum-residual report of a PHI variable over at most 2000 sweeps: a
// sweep column of 0 is a row not written.
struct AcFVEInfoIter {
  static constexpr std::int32_t kSweeps = 2000;
  std::vector<std::int32_t> Sweep;
  std::vector<double> MaxRes;
  std::vector<std::int32_t> Cell;
};

// The model arrays of the unstructured grid (allocated by acReadModel when the case needs them).
struct AcUskModelArrays {
  std::vector<AcFVEDebug> UskFVEDebug;
  std::vector<AcFVEInfoIter> UskFVEInfoIter;
  UskTable<float> Porous, PorousOld, PorousOld_2;
  UskTable<float> clAUX;  // (cells, 1..kAuxColumns), by AuxCol
  UskTable<float> clWork3D;
  UskTable<std::int32_t> clInt3D;  // (1..3, cells)
  UskTable<float> LDIS;
  UskTable<float> RhoG, NuG, DDifG, RhoGold, RhoGold_2, NuTur, LamdaG;
  UskTable<float> AlfaL2, TL2, TL2_X, AlfaL2_X, TL2_Y, AlfaL2_Y, TL2_Z, AlfaL2_Z;
  UskTable<float> CoCP, CoHH, CoHHold;  // (cells, 1..ConcCount)
  UskTable<float> CpG, HHG, HHGold, HHGold_2;
  UskTable<float> GFUN;
  UskTable<float> clVOF_SMO, clVOF_A2V, clVOF_CURV;
  UskTable<float> fcFracVOF;   // faces
  UskTable<float> clVOF_GRAD;  // (1..3, cells)
  UskTable<float> clVOF_QSUM_CV, clVOF_MASS_CV, clVOF_QSUM_PRE_CV;
  UskTable<std::int32_t> clMapVOFCV, clMapFacetVOF;
  UskTable<float> ndVOF;  // nodes
};

// The columns of the scratch tables stAUX (structured) and clAUX (unstructured), a name per
// use: a column serves several steps one after another, each filling it before it reads it.
enum class AuxCol : std::int32_t {
  // Column 1.
  StructDens = 1,  // the structure density "Dens" (time terms and false time steps)
  FlowDens = 1,    // the flow density "Dens" (the time term of TG without its own density)
  Pran = 1,        // the Prandtl number of the conductivity from the viscosity
  BetaT = 1,       // the thermal expansion coefficient (buoyancy by temperature)
  BetaP = 1,       // dρ/dp of a compressible flow (the pressure correction)
  VelDeriv = 1,    // a velocity derivative of the momentum sources, its halo exchanged
  BCMassFlux = 1,  // the mass-flux density of a patch's PF condition or source
  DiffCoef = 1,    // the transport coefficient of the thermo- and barodiffusion
  // Column 2.
  StructCP = 2,  // the structure heat capacity "CP"
  FlowCP = 2,    // the flow heat capacity "CP" (the time term of TG)
  BCCoef = 2,    // Coef of a condition or source per CV
  // Column 3.
  BCValue = 3,  // Value of a condition or source per CV
  // Columns 4 to 8: the species sums of the temperature condition or source; 7 and 8, what
  // the outflowing species take, on the unstructured grid only.
  SpeciesCQ = 4,     // Σ c·q+
  SpeciesHQ = 5,     // Σ h·q
  SpeciesDQ = 6,     // Σ DH·q+
  SpeciesDQOut = 7,  // Σ DH·q− of a source
  SpeciesCQOut = 8,  // Σ c·q−
  // Column 9: the residual of the velocity nodes of the component being solved.
  MomRes = 9,
  // Columns 9 to 11: the residual of the velocity nodes of X, Y, Z the outlet-pressure
  // condition reads.
  MomResX = 9,
  MomResY = 10,
  MomResZ = 11,
};
inline constexpr std::int32_t kAuxColumns = 11;

// The table column of a scratch column.
constexpr std::int32_t auxColumn(AuxCol k) {
  return static_cast<std::int32_t>(k);
}
// The residual column of the velocity nodes of axis a (0 X, 1 Y, 2 Z).
constexpr AuxCol auxMomRes(int a) {
  return static_cast<AuxCol>(auxColumn(AuxCol::MomResX) + a);
}

// The model arrays of the structured grid, over the held CVs.
struct AcStkModelArrays {
  std::vector<AcFVEDebug> StkFVEDebug;
  cf::Array3<float> Porous, PorousOld, PorousOld_2;
  StkTable4R4 stAUX;  // n = kAuxColumns, by AuxCol
  cf::Array3<float> stWork3D, LDIS;
  cf::Array3<double> Grad_X, Grad_Y, Grad_Z;
  cf::Array3<float> RhoG, RhoGold, RhoGold_2, NuG, NuTur, LamdaG, DDifG;
  StkTable4R4 CoCP, CoHH, CoHHold;  // n = ConcCount
  cf::Array3<float> CpG, HHG, HHGold, HHGold_2;
  cf::Array3<float> GFUN;
  StkTable4R4 VertexF8;                      // over the vertex ranges, n = 2
  std::array<cf::Array3<float>, 3> FracVOF;  // FracVOFX, FracVOFY, FracVOFZ
  cf::Array3<float> stVOF_A2V, stVOF_SMO, stVOF_CURV;
  std::array<cf::Array3<float>, 3> stVOF_GRAD, stVOF_NORM;  // X, Y, Z
  cf::Array3<std::int32_t> MapVOFCV, MapFacetVOF;
  cf::Array3<float> stVOF_QSUM_CV, stVOF_QSUM_PRE_CV, stVOF_MASS_CV;
};

// The gradient component along axis a (Grad_X/Y/Z).
template <class M>
inline auto& stkGrad(M& m, Axis a) {
  return a == Axis::X ? m.Grad_X : a == Axis::Y ? m.Grad_Y : m.Grad_Z;
}

// Column k of stAUX over the held CVs.
inline StkArray3<float> stAuxColumn(AcStkModelArrays& m, AuxCol k) {
  return m.stAUX.view().column(auxColumn(k));
}

struct AcModelArrays {
  AcUskModelArrays u;
  AcStkModelArrays s;
  StkRegistry reg;  // the names of the arrays allocated, in order
};

}  // namespace hc
