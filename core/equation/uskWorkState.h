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
  cf::Array<double, 2> clAp, clRp, clCoef12, fcApos, fcAneg;
};

// The work arrays of the unstructured equations over the local cells IpCVF..IpCVL and the
// faces 1..M + 1 (UskRanges::faceHi), each entered in reg under its name while it exists.
struct UskWorkArrays {
  UskWorkNeeds need;
  cf::Array<double, 2> fcDwork1, fcDwork2, fcDwork3;
  // clApG, clRpG, clCoef12G, fcAposG, fcAnegG; clApS, ... (the structure set); clApZZ and
  // clRpZZ of the pair (its clCoef12 and faces are never created).
  UskCoefSet G, S, ZZ;
  cf::Array<double, 2> clFCOR;
  cf::Array<float, 2> clGamG;
  // The structure diffusion coefficients of X, Y, Z: created for a direction of more than one
  // finest-grid column; clGamS(d) is the array direction d uses, its own or the one it borrows.
  std::array<cf::Array<float, 2>, 3> clGamSXYZ;
  std::array<int, 3> clGamSFrom{0, 1, 2};
  cf::Array<float, 2>& clGamS(int d) { return clGamSXYZ[static_cast<std::size_t>(clGamSFrom[d])]; }
  cf::Array<double, 2> fcMflow, fcVolflow, fcVelFOLD_2;
  cf::Array<float, 2> fcVelFTime;
  cf::Array<double, 2> clDrho_dtau, fcVolARG;
  cf::Array<float, 2> fcVolFlowBV;  // 1..IFBS_L + 1
  cf::Array<double, 2> fcARG, clAPUXYZ, clMassCV;
  std::array<cf::Array<double, 2>, 3> clSourceMINUS, clForceMINUS, clForcePLUS;  // X, Y, Z
  cf::Array<double, 2> fcForcePLUS_FACE, fcForceMINUS_FACE;
  // The sums of the balanced body forces of X, Y, Z (1..6 per cell: F⁺ of X, Y, Z, then F⁻·u):
  // double precision, so that the order in which a cell's faces add up does not show.
  cf::Array<double, 3> clForceBAL;
  cf::Array<float, 2> fcContRes;
  cf::Array<float, 2> fcCoFlux;  // (faces, 1..ConcCount)
  cf::Array<float, 2> bsCoFlux;  // (1..IFBS_L + 1, 1..ConcCount)
  cf::Array<double, 2> fcApos_UXYZ, fcAneg_UXYZ;
  std::array<cf::Array<double, 2>, 3> clH_VEC, clCorr_UG;  // X, Y, Z
  StkRegistry reg;

  // The current-equation aliases (uskSetPhaseArrays): the arrays the assembly writes for the
  // equation it builds, no storage of their own.
  std::span<double> clApCur, clRpCur, clCoef12Cur, fcAposCur, fcAnegCur;
};

}  // namespace hc
