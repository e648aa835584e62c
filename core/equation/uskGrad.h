// Cell gradients on the unstructured grid: the gradient of a variable of the PHI table
// (usCalcPHIGrad) by Gauss-Green summation over the faces with iterated skewness correction or
// by weighted least squares, the gradient lists of the variable, the poor-mesh repair, the
// one-cell trace, and the gradients of the pressure correction and of auxiliary cell fields.
//
// Results: clgrad(1..3, cell, iPHI) for the own cells of the variable's lists, clgradcor and
// usgradbuf for the auxiliary gradients; the halo cells get their values by the exchange that
// every process makes at the end of every pass, also a process without list cells, so that all
// processes make the same number of passes. Nothing is limited or clipped; nothing is reported.
//
// Face sides (parall/uskGrid.h): the normal of an inner face points from NEG into POS, the face
// weight w belongs to NEG (value = w NEG + (1 - w) POS), a contact face's stored normal points
// from its structure cell into its flow cell, a boundary face's normal into its cell.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/case/acCoreState.h"
#include "core/equation/acFieldsState.h"
#include "core/equation/uskGradState.h"
#include "core/grid/uskGeom.h"
#include "os/atOS.h"

namespace hc {

struct HcContext;

// Values of a face value (uskGradFaceValue): the variable's 64-bit values, the 32-bit copy of a
// user variable, the correction of the last linear solve.
enum class UskGradSource : int { usF8 = 1, usF4 = 2, clFCOR = 3 };

// Targets of the poor-mesh repair.
enum class UskGradTarget : int { clgrad = 1, usgradbuf = 2, clgradcor = 3 };

// What the gradient routines read and write. The entries fill it from the context once per
// call; comm is the context of a parallel run (the halo exchanges and the reductions), null in
// a serial run.
// The body force per unit of fluid volume that the pressure of a cell at a wall balances when
// the fluid is at rest: the buoyancy (RhoG - DensArx)·g of ArxForce 3 without a free surface,
// the constant explicit sources (SR_FIXSOURCE) of the velocities in the whole domain that the
// cell sources carry, and the collected force F⁺ of the body-force model.
struct UskWallForce {
  bool buoyancy = false;
  std::array<double, 3> g{};
  double DensArx = 0;
  std::array<double, 3> domain{};  // the domain's explicit sources, N/m³
  bool anyDomain = false;
  const cf::Array<float, 2>* RhoG = nullptr;
  std::array<const cf::Array<double, 2>*, 3> ForcePlus{};  // null where there is none
};

struct UskGradKit {
  const UskGrid* g = nullptr;
  const UskGridService* s = nullptr;
  UskFaceKit face;
  UskGradState* st = nullptr;
  cf::Array<double, 3>* clgrad = nullptr;
  cf::Array<double, 3>* clgradcor = nullptr;
  UskArray<UskVec3>* usgradbuf = nullptr;
  cf::Array<double, 3>* cllsm_d = nullptr;
  cf::Array<double, 3>* cllsm_lu = nullptr;
  cf::Array<double, 3>* cllsm_b = nullptr;
  const cf::Array<double, 2>* usF8 = nullptr;
  const cf::Array<float, 2>* usF4 = nullptr;
  const cf::Array<double, 2>* usFBV = nullptr;
  const cf::Array<double, 2>* usTG_FS = nullptr;
  std::span<const double> clFCOR;  // by local cell from IpCVF
  std::span<const float> clGamG;   // by local cell from IpCVF
  const std::vector<std::int32_t>* WALLTUR = nullptr;
  const std::vector<std::int32_t>* clMapWALLTUR = nullptr;  // by local cell from IpCVF
  const std::vector<TPhiInfo>* PhiINFO = nullptr;
  AcPhiIndex idx;
  std::int32_t ModelCALC_GRAD = 2, ModelLSM_WEIGHT = 3, MAXGRADITER = 10;
  // The body forces take the free surface's force at the faces (IsBodyForceVOF with
  // IsBodyForceVOF_byFACE) and rebuild each cell's force from the face jumps as the plain
  // Gauss-Green sum of the linear face values, closing a wall cell with the collected force,
  // which holds none of the free surface's. Only the pressure gradient of that very form
  // balances it: a fitted or reconstructed gradient differs next to a finer neighbour, where
  // the pressure jumps across the interface, and a wall value extrapolated with the balanced
  // force differs at the walls. The pressure's gradient is then that form, whatever
  // ModelCALC_GRAD says.
  bool IsFacePF = false;
  bool IsP_BN_EXT = false, IsPOOR_MESH = false, IsPOOR_MESH_TGS = false;
  UskWallForce wall;
  HcContext* comm = nullptr;
  // The trace: the listing (null when closed), the sweep, the traced cell (0 none).
  os::Unit* listing = nullptr;
  std::int32_t iSWEEP = 0;
  std::int32_t TraceCell = 0;
};

// The kit of the context (TraceCell 0, MAXGRADITER from the special data).
UskGradKit uskGradKit(HcContext& c);
// The cell the trace of variable iPHI follows in this call: "INFO.CELLID" when the listing is
// open, "INFO.PHIGRAD" names the variable, the cell is an own cell and, in an unsteady run,
// "INFO.TimeStep" is the current step; else 0.
std::int32_t uskGradTraceCell(HcContext& c, std::int32_t iPHI);

// ---- the gradient of a PHI variable ----------------------------------------------------------

// clgrad of variable iPHI (nothing for VOF) by the method of ModelCALC_GRAD (PF under IsFacePF
// by one pass of plain Gauss-Green). UseBoundValues:
// take the stored boundary values and make one pass from the stored gradient; otherwise
// extrapolate the boundary faces from their cells and iterate from a zero gradient.
void usCalcPHIGrad(HcContext& c, std::int32_t iPHI, bool UseBoundValues);
void usCalcPHIGrad_GAUSS(UskGradKit& k, std::int32_t iPHI, bool UseBoundValues);
void usCalcPHIGrad_LSM(UskGradKit& k, std::int32_t iPHI, bool UseBoundValues);

// Whether iPHI is a turbulence quantity (KTUR, EPSTUR, OMTUR).
inline bool uskGradIsTurb(const AcPhiIndex& x, std::int32_t iPHI) {
  return iPHI != 0 && (iPHI == x.IKTUR || iPHI == x.IEPSTUR || iPHI == x.IOMTUR);
}

// The lists and flags of variable iPHI by its Phase.
void uskSetGradLists(UskGradKit& k, std::int32_t iPHI);
// The face of list place i.
inline std::int32_t uskGradFace(const UskGradLists& l, std::int32_t i) {
  return l.GradFaceList.at(i);
}
// The cell of list place i; true when it lies beyond the own cells (which ends an own-cell loop).
inline bool uskGradCell(const UskGradLists& l, std::int32_t IsCVL, std::int32_t i,
                        std::int32_t& cell) {
  cell = l.GradCellList.at(i);
  return cell > IsCVL;
}

// The value at the centre of inner face f from the source, corrected by the previous estimate
// usgradbuf: through the perpendicular feet when the case has VOF and (iPHI is VOF or PF, or the
// source is clFCOR), else along the offset of the face centre from the linear point.
double uskGradFaceValue(const UskGradKit& k, std::int32_t f, std::int32_t iPHI, UskGradSource src);
// The value of a source at a cell.
double uskGradSourceValue(const UskGradKit& k, std::int32_t cell, std::int32_t iPHI,
                          UskGradSource src);
// usF8(cell, iPHI) extrapolated with usgradbuf to boundary face b, to inner face f.
double uskGradBSValue(const UskGradKit& k, std::int32_t b, std::int32_t iPHI, std::int32_t cell);
// The pressure of wall face b (a boundary face without a pressure condition) of cell `cell`:
// the cell's pressure carried to the face by the body force of the cell (k.wall), p + F·(x_b -
// x_c), so that a fluid at rest under gravity has the hydrostatic wall pressure its gradient
// and the momentum balance need; the cell's pressure where no body force acts.
double uskGradWallPressure(const UskGradKit& k, std::int32_t b, std::int32_t cell);
double uskGradFCValue(const UskGradKit& k, std::int32_t f, std::int32_t iPHI, std::int32_t cell);
inline double uskGradCellValue(const UskGradKit& k, std::int32_t iPHI, std::int32_t cell) {
  return (*k.usF8)(cell, iPHI);
}

// The poor-mesh repair of the target (iPHI the clgrad column): an own poor cell of the lists
// takes the mean of its neighbours that are not poor.
void uskGradPoorMesh(UskGradKit& k, UskGradTarget target, std::int32_t iPHI);
// The stop of the correction passes: every largest change below 0.001 of the norm of the mean
// magnitudes over N cells (reduced over the processes in a parallel run).
bool uskGradConverged(const UskGradKit& k, std::array<double, 3> MaxChange,
                      std::array<double, 3> SumAbs, std::int32_t N);
// The same over the flow cells.
bool uskGradConvergedFlow(const UskGradKit& k, std::array<double, 3> MaxChange,
                          std::array<double, 3> SumAbs);

// ---- least squares ---------------------------------------------------------------------------

void uskLSMFaceWeights(UskGradKit& k, std::int32_t f, std::int32_t P, std::int32_t N);
void uskLSMPointWeight(UskGradKit& k, float area, const UskVec3& x, float volume,
                       const UskVec3& centre);
void uskLSMAddPoint(UskGradKit& k, std::int32_t cell, double phiCell, double value);
void uskLSMAddFace(UskGradKit& k, std::int32_t A, std::int32_t B, double phiA, double phiB);
void uskLSMAddCell(UskGradKit& k, std::int32_t cell);
void uskLSMLoadCell(UskGradKit& k, std::int32_t cell);
void uskLSMTraceMatrix(UskGradKit& k, std::string_view label, std::int32_t cell, double f1,
                       double f2);
// A point contribution at x (face area `area`) to cell R of value phiR, with the value there.
void uskLSMAddPointAt(UskGradKit& k, std::int32_t R, float area, const UskVec3& x, double phiR,
                      double value);
// Inner face f added to both its cells from the values phiN, phiP of its NEG and POS cells.
void uskLSMAddInnerFace(UskGradKit& k, std::int32_t f, double phiN, double phiP);
// Where a least-squares gradient goes: three values a cell from cell lo, 64-bit (d) or 32-bit (f).
struct UskLSMOut {
  double* d = nullptr;
  float* f = nullptr;
  std::int32_t lo = 1;
};
// The points of the next uskLSMGradient cleared.
void uskLSMPointsClear(UskGradKit& k);
// A point of the next uskLSMGradient into cell R: at the centre of face `source` (a boundary
// face b > 0, an inner face -f) with the value there, as uskLSMAddPointAt adds it; innerFace:
// inner face -source as uskLSMAddInnerFace adds it to R, the value the other cell's.
void uskLSMPoint(UskGradKit& k, std::int32_t source, std::int32_t R, double value,
                 bool innerFace = false);
// The least-squares gradient of the values v (by local cell from IpCVF) in every own cell of
// `cells` into out, from the inner faces of `faces` and then the points added since
// uskLSMPointsClear: what uskLSMClear, uskLSMAddInnerFace for each face in turn, the point
// contributions in turn and uskLSMSolveCell for each cell form, the store and the work values
// untouched. The fit is made at the first gradient of its lists and points and kept.
void uskLSMGradient(UskGradKit& k, const UskListView& faces, const UskListView& cells,
                    std::span<const double> v, const UskLSMOut& out);
void uskLSMGradient(UskGradKit& k, const UskListView& faces, const UskListView& cells,
                    std::span<const float> v, const UskLSMOut& out);
// The normal-equation store cleared over every local cell.
void uskLSMClear(UskGradKit& k);
// The solution of the cell's system (uskLSMLoadCell, solve3x3) in lsXX.
void uskLSMSolveCell(UskGradKit& k, std::int32_t cell);

// ---- the gradients of the pressure correction and of auxiliary fields -------------------------

// clgradcor = the gradient of clFCOR in the flow cells.
void usCalcCorrGrad(HcContext& c);
void usCalcCorrGrad_GAUSS(UskGradKit& k);
void usCalcCorrGrad_LSM(UskGradKit& k);
// usgradbuf = the gradient of usF4(:, iPHI) in every cell (Gauss-Green: also in clgradcor).
void uskCalcFieldGradCor(HcContext& c, std::int32_t iPHI);
void uskCalcFieldGradCor_GAUSS(UskGradKit& k, std::int32_t iPHI);
void uskCalcFieldGradCor_LSM(UskGradKit& k, std::int32_t iPHI);
// usgradbuf = the gradient of the field (IpCVF..IpCVL) in the flow cells.
void uskCalcFieldGrad(HcContext& c, std::span<const float> field);
void uskCalcFieldGrad_GAUSS(UskGradKit& k, std::span<const float> field);
void uskCalcFieldGrad_LSM(UskGradKit& k, std::span<const float> field);
// clgradcor = the gradient of the field in the model cells (both methods: Gauss-Green).
void uskCalcModelGrad(HcContext& c, std::span<const float> field);
void uskCalcModelGrad_GAUSS(UskGradKit& k, std::span<const float> field);
void uskCalcModelGrad_LSM(UskGradKit& k, std::span<const float> field);
// The value of the field at inner face f for the model gradient (0 cells: no contribution).
double uskModelFaceValue(const UskGradKit& k, std::span<const float> field, std::int32_t f);

}  // namespace hc
