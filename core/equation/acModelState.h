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

// The debug record of a PHI variable: the cell (or CV number) of its maximum residual in this
// process, 0 none, with the equation's RP and AP and the variable's value there (all 0 with no
// cell).
struct AcFVEDebug {
  std::int32_t ResMaxCell = 0;
  double RP = 0, AP = 0, F = 0;
};

// The debug record of a PHI variable on the structured grid: the CV of its maximum residual in
// this process (ix 0: none), the equation's RP, AP and neighbour coefficients there (0 along a
// direction of one CV) and the variable's value.
struct StkFVEDebugRec {
  std::int32_t ix = 0, iy = 0, iz = 0;
  double RP = 0, AP = 0, AE = 0, AW = 0, AS = 0, AN = 0, AL = 0, AH = 0, F = 0;
};

// The history of the maximum-residual report of a PHI variable: ten columns, element s - 1 of
// each for sweep s = 1..2000; a sweep whose CellID is 0 has no row. F holds a single-precision
// value; the residuals are divided by their references.
struct AcFVEInfoIter {
  static constexpr std::int32_t kSweeps = 2000;
  std::vector<std::int32_t> CellID;
  std::vector<double> RP, AP, MaxCor, F, BegRes, EndRes, FinalRelRes, TotRes;
  std::vector<std::int32_t> NoLESiter;
};

// The model arrays of the unstructured grid (allocated by acReadModel when the case needs them).
struct AcUskModelArrays {
  std::vector<AcFVEDebug> UskFVEDebug;
  std::vector<AcFVEInfoIter> UskFVEInfoIter;
  cf::Array<float, 2> Porous, PorousOld, PorousOld_2;
  cf::Array<float, 2> clAUX;  // (cells, 1..kAuxColumns), by AuxCol
  cf::Array<float, 2> clWork3D;
  cf::Array<std::int32_t, 3> clInt3D;  // (1..3, cells)
  cf::Array<float, 2> LDIS;
  cf::Array<float, 2> RhoG, NuG, DDifG, RhoGold, RhoGold_2, NuTur, LamdaG;
  cf::Array<float, 2> AlfaL2, TL2, TL2_X, AlfaL2_X, TL2_Y, AlfaL2_Y, TL2_Z, AlfaL2_Z;
  cf::Array<float, 2> CoCP, CoHH, CoHHold;  // (cells, 1..ConcCount)
  cf::Array<float, 2> CpG, HHG, HHGold, HHGold_2;
  cf::Array<float, 2> GFUN;
  // The free surface's face fractions and cell flags, which the solver's face kernels read.
  cf::Array<float, 2> fcFracVOF;  // faces
  cf::Array<std::int32_t, 2> clMapVOFCV;
  // The CICSAM scheme's face values at the step's start, explicit flux sums of the cells and
  // face weighting factors ("VOF_CICSAM" cases only).
  cf::Array<float, 2> fcFracVOFPrev;   // faces
  cf::Array<double, 2> clBP_CICSAM;    // cells
  cf::Array<double, 2> fcBeta_CICSAM;  // faces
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
  // Columns 4 and 5 of a correction pass of the free surface: the eligible outflow sum of a
  // cell and VOF at the pass's start.
  TsuiOutflow = 4,
  TsuiSnapshot = 5,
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
  std::vector<StkFVEDebugRec> StkFVEDebug;
  cf::Array3<float> Porous, PorousOld, PorousOld_2;
  StkTable4R4 stAUX;  // n = kAuxColumns, by AuxCol
  cf::Array3<float> stWork3D, LDIS;
  cf::Array3<double> Grad_X, Grad_Y, Grad_Z;
  cf::Array3<float> RhoG, RhoGold, RhoGold_2, NuG, NuTur, LamdaG, DDifG;
  StkTable4R4 CoCP, CoHH, CoHHold;  // n = ConcCount
  cf::Array3<float> CpG, HHG, HHGold, HHGold_2;
  cf::Array3<float> GFUN;
  // The free surface's face fractions, fraction gradients and CV flags, which the solver's
  // conditions, coupling and accessors read.
  std::array<cf::Array3<float>, 3> FracVOF;     // FracVOFX, FracVOFY, FracVOFZ
  std::array<cf::Array3<float>, 3> stVOF_GRAD;  // X, Y, Z
  cf::Array3<std::int32_t> MapVOFCV;
};

// The arrays only the free-surface model works on, its own state (allocated by its set-up with
// acAllocVOFArrays, released by acFreeVOFArrays): the unstructured smoothed fraction, area
// density, curvature and gradient, the phase-change sums, the facet flags and the node values;
// the structured vertex table, area density, smoothed fraction, curvature, normals, phase-change
// sums and facet flags.
struct AcVOFArrays {
  cf::Array<float, 2> clVOF_SMO, clVOF_A2V, clVOF_CURV;
  cf::Array<float, 3> clVOF_GRAD;  // (1..3, cells)
  cf::Array<float, 2> clVOF_QSUM_CV, clVOF_MASS_CV, clVOF_QSUM_PRE_CV;
  cf::Array<std::int32_t, 2> clMapFacetVOF;
  cf::Array<float, 2> ndVOF;  // nodes
  StkTable4R4 VertexF8;       // over the vertex ranges, n = 2
  cf::Array3<float> stVOF_A2V, stVOF_SMO, stVOF_CURV;
  std::array<cf::Array3<float>, 3> stVOF_NORM;  // X, Y, Z
  cf::Array3<std::int32_t> MapFacetVOF;
  cf::Array3<float> stVOF_QSUM_CV, stVOF_QSUM_PRE_CV, stVOF_MASS_CV;
  StkRegistry reg;  // the names of the arrays allocated, in order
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
