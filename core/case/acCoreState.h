// The state of the module of core/case/acCore.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acModelsState.h"
#include "core/case/acSourceData.h"
#include "ftools/atByteCode.h"
#include "les/stkLES.h"
#include "parall/stkExchange.h"

namespace hc {

// ---- the PHI table --------------------------------------------------------------------------

// One PHI variable: its name, the terms of its equation, how it is discretised and solved, its
// limits, and the residual bookkeeping of the solve sequence (run-time fields). The name, the
// tolerances, the linear solver and its statistics are the part the linear solvers see
// (LesPhi).
//
// Other descriptions of the solver name some fields differently: IsBeforeLoop is IsSolvedApart;
// IsSolvedInSweep and IsSweepDone are IsSolvedEarly; CurEps and ResWin are Err; FieldMin/Max and
// MinPHI/MaxPHI are CurMinValue/CurMaxValue; SumRes is TotBalance; RefMaxRes, RefTotRes and
// RefMaxCor are RefMax, RefTot and RefCor; NoLESIter is LESIter.
struct TPhiInfo : LesPhi {
  bool Solved = true;
  bool Restored = true;
  bool LConv = true;
  bool LDifX = true, LDifY = true, LDifZ = true;
  bool LTrans = true;
  std::int32_t Ppoint = 0;                   // 0 Center, 1 xFace, 2 yFace, 3 zFace
  std::int32_t Phase = 4;                    // 1 Other, 2 Gase, 3 Liquid, 4 Flow, 5 Struct, 6 Space
  std::int32_t TypeDiff = 2;                 // 1 Intern, 2 Pran, 3 Prop
  std::string NamDiffX, NamDiffY, NamDiffZ;  // 16 each
  bool LTurb = true;
  std::int32_t PairPHI = 0;    // partner variable solved together with this one
  bool IsSolvedApart = false;  // the sweep does not solve it (WDIS)
  bool IsSolvedEarly = false;  // solved already in the current sweep
  double MinValue = static_cast<double>(-1.0e30f);
  double MaxValue = static_cast<double>(1.0e30f);
  float Relax = 1.0f;
  std::int32_t MaxIter = 10;  // negative: always abs(MaxIter) iterations
  std::int32_t TypeEndSweep = 2;
  double MaxRes = 0, TotRes = 0, MaxCor = 0;
  double RefMax = 1.0e-20, RefTot = 1.0e-20, RefCor = 1.0;
  double CurMinValue = 0, CurMaxValue = 0, CurWork = 0;
  double TotBalance = 0;
  std::int32_t FVESheme = 0;  // 0 the default scheme, 1..9 FVES_UPWIND .. FVES_TrueCD
  double MonValue = 0;        // value at the monitor point after the correction
  double ValidValue = 0;      // value kept for the validation output
};

// Whether PHI number i is the standard variable numbered idx (never when the case has none: idx
// 0).
inline bool acIsIndex(std::int32_t i, std::int32_t idx) {
  return idx != 0 && i == idx;
}

// The PHI numbers of the standard variables, 0 when the case has no variable of the name, and
// whether the case has a volume fraction (VOF).
struct AcPhiIndex {
  std::int32_t IPF = 0, IRG = 0, IRL = 0, IRLS = 0;
  std::int32_t IUGX = 0, IUGY = 0, IUGZ = 0, IULX = 0, IULY = 0, IULZ = 0;
  std::int32_t ITG = 0, ITL = 0, ITS = 0;
  std::int32_t IKTUR = 0, IEPSTUR = 0, IOMTUR = 0;
  std::int32_t IHG = 0, IWDIS = 0, IVOF = 0, IKSGS = 0;
  bool IsVOF = false;

  // The velocity component along axis a, 0 when the case has none.
  std::int32_t UG(Axis a) const { return a == Axis::X ? IUGX : a == Axis::Y ? IUGY : IUGZ; }
  // Whether variable iphi (not 0) is a velocity component, and along which axis.
  bool isVelocity(std::int32_t iphi, Axis& a) const {
    for (const Axis d : kAxes)
      if (iphi != 0 && iphi == UG(d)) {
        a = d;
        return true;
      }
    return false;
  }
};

// The residual accumulators of the variable being solved: the assembly and the correction fill
// them, the residual bookkeeping reduces them over the processes and moves them into the
// variable's record. Other descriptions name them TermSumAbs (CurRefTotRes), ResMaxAbs
// (CurMaxRes), ResSumAbs (CurTotRes), ResSum (CurSumRes), PhiMaxAbs (CurRefMaxCor), CorMaxAbs
// (CurMaxCor) and PhiMin/PhiMax (CurMinPHI/CurMaxPHI).
struct TResidual {
  double CurRefTotRes = 0;              // source norm
  double CurMaxRes = 0;                 // largest abs(Rp) over the cells that are not fixed
  double CurTotRes = 0;                 // sum of abs(Rp) over those cells within the limits
  double CurSumRes = 0;                 // signed sum of Rp
  double CurRefMaxCor = 0;              // largest abs(value)
  double CurRefMaxRes = 0;              // CurRefTotRes divided by the reference count
  double CurMaxCor = 0;                 // largest abs(correction)
  double CurMinPHI = 0, CurMaxPHI = 0;  // extreme corrected values
  // The mass balance of the pressure correction, and the volume balance in runs with IsGALA.
  double SumMassBal = 0, RefMassBal = 0, SumVolBal = 0, RefVolBal = 0;
  std::int32_t ResMaxCell = 0;  // the cell of CurMaxRes
};

// ---- the current position ---------------------------------------------------------------------

// Where the solver is working: the current time, advanced by the run loops, and the phase mask
// of the current pass. The loops hand the CV, cell or face to the routine they call.
struct AcCurrent {
  // The structured phase mask: the flag-word bits (2 flow, 4 structure) of the CVs the current
  // pass works on; stkForEachCV sets it from its phase kind.
  std::int32_t PhaseMask = 6;
  double Time = 0;
};

// The grid and field values a table variant reads at the current position, as views of the
// arrays their owners allocate: the structured grid reader sets the centre coordinates, the
// field set-up the PHI fields F8(ix, iy, iz, iPHI), the user-variable fields F4(ix, iy, iz, k)
// and the gas temperature TTG(ix, iy, iz). A view that is not set, or does not hold the current
// position, reads as 0. The unstructured grid adds its views with its reader.
struct AcFieldViews {
  std::span<const float> XC, YC, ZC;  // centre of each index along X, Y, Z; element 0 is index 1
  StkArray4<double> F8;
  StkArray4<float> F4;
  StkArray3<float> TTG;
};

// ---- model states ---------------------------------------------------------------------------

// The turbulence framework: the model chosen by [Turbulence] TurbModel (0 none). The solver's
// loops and equations ask only whether a model is on and whether it is a transport model.
// The models of TurbModel by number (the compiled case carries the number; any other value
// selects the user model, which stops the run).
enum class AcTurbModel : std::int32_t {
  None = 0,
  LVEL = 1,
  KEpsilon = 2,  // with wall functions
  TwoLayerKEpsilon = 3,
  HybridKEpsilon = 4,  // hybrid two-layer
  KOmega = 5,          // Wilcox
  SST = 6,             // Menter
  LES = 7,
  LaunderSharma = 8,  // low-Reynolds k-epsilon
  SSTIDDES = 9,
  UserLES = 10,
  KDES = 11,
  AbeKondohNagano = 12,  // low-Reynolds k-epsilon
};

struct AcTurb {
  std::int32_t TurbModel = 0;
  AcTurbModel model() const { return static_cast<AcTurbModel>(TurbModel); }
  bool on() const { return model() != AcTurbModel::None; }
  // The models above LVEL solve transport equations.
  bool transport() const { return TurbModel > static_cast<std::int32_t>(AcTurbModel::LVEL); }
  // The wall map of the turbulence wall treatment: the first field of each wall record (not 0:
  // the treatment owns the CV, whose generation function it keeps), and per structured CV (by
  // its position over the held CVs) or unstructured local cell (from IpCVF) its record, 1-based,
  // 0 for none. Empty without wall records.
  std::vector<std::int32_t> WALLTUR;
  std::vector<std::int32_t> MapWALLTUR, clMapWALLTUR;
  // The model's Read asks for the wall distance LDIS (allocated with the grid's arrays beside
  // the rules of WDIS and USE_LDIS); no model releases it.
  bool RequestLDIS = false;
};

// The porous model being called (acCallFSModel): its number, the stage and the structured CV or
// the unstructured cell it is asked for (the other one 0), and the answers its routine writes,
// a value and three axis values.
struct AcFSCall {
  std::int32_t Model = 0;
  std::int32_t Stage = 0;
  CvPos at;
  std::int32_t cell = 0;
  float Value = 0;
  std::array<float, 3> Vec{};
};

// The user formulas: the calculator that compiles and runs them, whether it serves the
// structured grid (the solver functions of the grid kind are registered by it), and the run's
// double-precision clock as the formulas read it (4-byte reals, refreshed before each run of a
// formula), with the scratch of the runs over many positions.
struct AcForm {
  ft::BcState calc;
  bool IsCalcStructGrid = true;
  float Time = 0, dTime = 0;
  // The lines and values of a formula run over many CVs or cells (grown to the largest run).
  std::vector<ft::BcLine> lines;
  std::vector<float> values;
};

}  // namespace hc
