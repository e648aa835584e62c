// The state of the module of core/equation/uskWork.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/equation/acFieldsState.h"

namespace hc {

// What decides which work arrays an unstructured case gets.
struct UskWorkNeeds {
  bool IsFlow = false, IsVOFModel = false, IsConc = false;
  std::int32_t ConcCount = 0;
  bool isSteady = true;
  bool ThreeLevel = false;  // TemporalSheme 2
  bool IsPISO = false;      // WayOfSolve 3
  // The body-force settings: the time term of the face velocity and the "Body Force model".
  bool IsTimeRHIE_CHOW = false, ModelRHIE_CHOW = false;
  std::array<bool, 3> HasUG{};  // UGX, UGY, UGZ exist
  bool HasVOF = false;          // the variable VOF exists
  bool IsPair = false;          // the pair condition: a coupled TG-TS or porous-structure solve
  bool IsContRes = false;       // the contact-resistance condition
  std::array<std::int32_t, 3> NF{1, 1, 1};  // NFX, NFY, NFZ
};

// The coefficient set of one kind of equation: diagonal, right-hand side, the second
// coefficient of the cells and the two coefficients of the faces.
struct UskCoefSet {
  UskTable<double> clAp, clRp, clCoef12, fcApos, fcAneg;
};

// The work arrays of the unstructured equations over the local cells IpCVF..IpCVL and the
// faces 1..M + 1 (UskRanges::faceHi), each entered in reg under its name while it exists.
struct UskWorkArrays {
  UskWorkNeeds need;
  UskTable<double> fcDwork1, fcDwork2, fcDwork3;
  // clApG, clRpG, clCoef12G, fcAposG, fcAnegG; clApS, ... (the structure set); clApZZ and
  // clRpZZ of the pair (its clCoef12 and faces are never created).
  UskCoefSet G, S, ZZ;
  UskTable<double> clFCOR;
  UskTable<float> clGamG;
  // The structure diffusion coefficients of X, Y, Z: created for a direction of more than one
  // finest-grid column; clGamS(d) is the array direction d uses, its own or the one it borrows.
  std::array<UskTable<float>, 3> clGamSXYZ;
  std::array<int, 3> clGamSFrom{0, 1, 2};
  UskTable<float>& clGamS(int d) { return clGamSXYZ[static_cast<std::size_t>(clGamSFrom[d])]; }
  UskTable<double> fcMflow, fcVolflow, fcVelFOLD_2;
  UskTable<float> fcVelFTime;
  UskTable<double> clDrho_dtau, fcVolARG;
  UskTable<float> fcVolFlowBV;  // 1..IFBS_L + 1
  UskTable<double> fcARG, clAPUXYZ, clMassCV;
  std::array<UskTable<double>, 3> clSourceMINUS, clForceMINUS, clForcePLUS;  // X, Y, Z
  UskTable<double> fcForcePLUS_FACE, fcForceMINUS_FACE;
  // The sums of the balanced body forces of X, Y, Z (1..6 per cell: F⁺ of X, Y, Z, then F⁻·u):
  // double precision, so that the order in which a cell's faces add up does not show.
  UskTable<double> clForceBAL;
  UskTable<float> fcContRes;
  UskTable<float> fcCoFlux;  // (faces, 1..ConcCount)
  UskTable<float> bsCoFlux;  // (1..IFBS_L + 1, 1..ConcCount)
  UskTable<double> fcApos_UXYZ, fcAneg_UXYZ;
  std::array<UskTable<double>, 3> clH_VEC, clCorr_UG;  // X, Y, Z
  StkRegistry reg;

  // The current-equation aliases (uskSetPhaseArrays): the arrays the assembly writes for the
  // equation it builds, no storage of their own.
  std::span<double> clApCur, clRpCur, clCoef12Cur, fcAposCur, fcAnegCur;
};

}  // namespace hc
