// The free surface on the unstructured grid: the volume fraction VOF (1 liquid, 0 gas) advanced
// by the vertex-interpolation step, its interface marks, gradient and the mixture properties of
// the two phases, and the model that joins the run through the model interface
// (core/case/acModels.h).
//
// The step (uskSolveVOF) is an explicit update from the previous time level: the cells' old
// values are interpolated to the nodes (uskCellToNodesVOF), every face gets the wet part of its
// area from its nodes (core/vof/uskVOFFrac.h), and the volume fluxes carry that fraction:
//
//   VOF = (e0/e)·VOF_old + (Δt/(e·V))·Σ ±F·f      (+ for the POS cell of a face, − for NEG)
//
// with e, e0 the porosity now and before. Marks, gradient, smoothing, mixture properties and
// curvature follow. The later parts of the step (the correction of over- and underfilled
// cells, the smoothing and curvature, the CICSAM step, phase change) go through the narrow
// seam UskVOFSteps, each a stop naming it until it is built (the correction is); tests
// replace them.
//
// Face conventions (parall/uskGrid.h): a face joins POS and NEG (a negative number a halo
// cell), its normal and a positive flux run from NEG to POS, its Weight belongs to NEG.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/case/acModelsState.h"
#include "core/equation/acModelState.h"
#include "core/grid/uskGeom.h"
#include "core/vof/uskVOFFrac.h"
#include "ftools/atString.h"

namespace hc {

struct HcContext;
struct UskVOFState;
struct UskTsuiKit;

// The later parts of the step, each defaulting to the solver's routine; a test derives and
// overrides the ones it replaces (UskVOFState::steps).
class UskVOFSteps {
 public:
  virtual ~UskVOFSteps() = default;
  // The correction loop of over- and underfilled cells ("AfterSolve::",
  // core/vof/uskVOFTsui.h) and its pass.
  virtual void uskCalcVOFFlux(HcContext& c, UskVOFState& v);
  virtual void uskCorrVOF_TSUI(const UskTsuiKit& k, int pass, std::int32_t& n, int iteration);
  // The smoothed field clVOF_SMO, its gradient and the curvature.
  virtual void uskSmoothVOF(HcContext& c, UskVOFState& v);
  virtual void uskCalcGradVOF_SMO(HcContext& c, UskVOFState& v);
  virtual void uskCalcCurvVOF(HcContext& c, UskVOFState& v);
  // The whole step of the CICSAM scheme.
  virtual void uskStepVOF_CICSAM(HcContext& c, UskVOFState& v);
  // Phase change: the mass transfer, its VOF source, the interface heat flux, and the mixture
  // heat properties of a run with the temperature.
  virtual void uskVOFMassTransfer(HcContext& c, UskVOFState& v);
  virtual void uskMass_VOF(HcContext& c, UskVOFState& v);
  virtual void uskVOFHeatFluxQTRU(HcContext& c, UskVOFState& v);
  virtual void uskCalcThermPropVOF(HcContext& c, UskVOFState& v);
};

// The solver's own steps.
UskVOFSteps& uskVOFSolverSteps();

// The free-surface model's state: its arrays (CELL_NODES is a.ndVOF) and the seam.
struct UskVOFState {
  AcVOFArrays a;
  // VOF of the local cells at the start of a correction pass and their outflow sums as they
  // are summed (cell c at c - IpCVF).
  std::vector<double> tsuiStart, tsuiOutflow;
  UskVOFSteps* steps = &uskVOFSolverSteps();
  // The CICSAM step's trace file of the cell INFO.CELLID: written once per run.
  bool cicsamTraced = false;
};

// What to interpolate to the nodes: the previous time level, the current VOF, or clVOF_SMO
// (any other code).
enum class UskVOFNodeSource : int { Old = 1, Current = 2, Smoothed = 3 };

// ---- the step and its parts ------------------------------------------------------------------

// The step of one sweep for the variable VOF (the CICSAM step with ModelVOF "VOF_CICSAM").
void uskSolveVOF(HcContext& c, UskVOFState& v);

// What the node values, the face fractions and the marks read and write: the grid service
// (the grid with its flow, contact and phase lists; rden_nodes and phi_nodes are scratch), the
// run (the sums over the processes), VOF now and before, clVOF_SMO, CELL_NODES (node n at n),
// the face fractions (fracCount values from face 1), the boundary values of VOF (the VOF
// column of usFBV) and the marks clMapVOFCV.
struct UskVOFKit {
  UskGridService* s = nullptr;
  const NtRun* run = nullptr;
  UskView<const double> vof, vofOld;
  UskView<const float> smoothed;
  UskView<float> ndVOF;
  UskView<float> fcFracVOF;
  i32 fracCount = 0;
  UskView<double> FBV;
  UskView<std::int32_t> mark;
  // The interface geometry's (core/vof/uskVOFGeom.h): the model's arrays (clVOF_SMO written by
  // the smoothing, clVOF_GRAD, clVOF_CURV), the face geometry, the gradients of the PHI
  // variables (clgrad, VOF's at ivof), the normals' buffer usgradbuf, clAUX (the smoothing's
  // sums in columns 4 and 5), the user variables (usF4), the case (patches, special data, user
  // variables) with its rule of names, the settings, and whether the run is in its first time
  // step.
  AcVOFArrays* a = nullptr;
  UskFaceKit geom;
  cf::Array<double, 3>* clgrad = nullptr;
  i32 ivof = 0;
  UskArray<UskVec3>* usgradbuf = nullptr;
  cf::Array<float, 2>* clAUX = nullptr;
  cf::Array<float, 2>* usF4 = nullptr;
  const AcCase* cas = nullptr;
  ft::OsRule os{};
  const AcModel* model = nullptr;
  bool firstStep = false;
};
// The kit of the context and the model's arrays.
UskVOFKit uskVOFKit(HcContext& c, UskVOFState& v);

// CELL_NODES from the cells' values by mode, weighted by 1/volume per face of the node, a
// coarse cell at a face with finer ones counting 8 (4 on a grid of one column along an axis);
// the sums over all processes in a parallel run.
void uskCellToNodesVOF(const UskVOFKit& k, int mode);
// The cell-to-node step of the face fractions' "Cell2Vert", forwarding its selector.
void uskInterpCellToNodes(const UskVOFKit& k, int mode);
// The "Vert2Face" step on the kit's grid (core/vof/uskVOFFrac.h): fcFracVOF of the inner and
// contact faces, the boundary values of VOF of the flow cells' boundary faces.
void uskVOFVertToFace(const UskVOFKit& k);

// The marks of clMapVOFCV from CELL_NODES and VOF (bits: 2 mixed nodes, 4 no gas node, 8 all
// gas, 16 a face crossing 0.5 or a boundary face of the grid's interface mark), exchanged.
void uskMarkInterfaceVOF(const UskVOFKit& k);

// The Gauss gradient of VOF into clgrad: face values by the linear weight (mode != 0) or the
// face fractions (mode 0), boundary values from usFBV; exchanged.
void uskGradVOFGauss(HcContext& c, int mode);

// The face flux kit of FluxVOF: the system of the VOF equation, the volume fluxes and the face
// fractions.
struct UskFluxVOFKit {
  const UskGrid* g = nullptr;
  UskSystem sys;
  UskView<const double> fcVolflow;
  UskView<const float> fcFracVOF;
};
// FluxVOF of one inner face: no neighbour coupling, F·f out of NEG into POS; returns 2·|F·f|.
double uskFluxVOFFace(const UskFluxVOFKit& k, i32 face);
// FluxVOF over every inner face; returns the sum of uskFluxVOFFace.
double uskFluxVOF(const UskFluxVOFKit& k);

// ---- mixture properties, area density, balances ------------------------------------------

// What the mixture properties read and write.
struct UskVOFPropKit {
  UskListView cells;              // the flow cells, listed halo cells included
  UskView<const float> smoothed;  // clVOF_SMO, when the properties take it
  UskView<const double> vof;      // VOF otherwise
  float DensFLU = 0, DensGAS = 0, ViscFLU = 0, ViscGAS = 0;
  UskView<float> RhoG, NuG;
};
// RhoG and NuG of the flow cells: the liquid share a clipped to 0..1 (a NaN 1), the density
// mixed linearly and the kinematic viscosity harmonically.
void uskCalcVOFPropsCells(const UskVOFPropKit& k);
// That of the context, then with the temperature the mixture heat properties.
void uskCalcVOFProps(HcContext& c, UskVOFState& v);

// clVOF_A2V = |grad VOF| over IpCVF..IpCVL, the squares summed in single precision.
void uskCalcA2V(const UskGrid& g, const UskGradView& grad, UskView<float> A2V);

// The balance diagnostics into the user variables that exist: mode 1 bal_vof_tru,
// bal_vof_smo, bal_volume_flux (after each step), mode 2 bal_vof_tru_time, bal_volume_time,
// bal_mass_time (after each time step); per cell the imbalance over the mean face flux.
void uskVOFBalance(HcContext& c, UskVOFState& v, int mode);

// The flow-property start before the first time step: the smoothing (IsSMO_VOFPROP), then the
// mixture properties.
void uskVOFPropInit(HcContext& c, UskVOFState& v);

// The CICSAM arrays (fcFracVOFPrev, clBP_CICSAM, fcBeta_CICSAM) of a "VOF_CICSAM" case with
// D_ZERO_GRAD = 1e-8 / (mean volume of the grid's cells)^0.3333; their release.
void uskAllocVOF_CICSAM(HcContext& c);
void uskFreeVOF_CICSAM(StkRegistry& reg, AcUskModelArrays& a);

// ---- the model ---------------------------------------------------------------------------

// The free-surface model of the unstructured grid, registered for every unstructured case (a
// structured VOF case finds none and stops): it solves VOF in its place in the sweep, sets up
// its arrays after the grid (a CICSAM case and phase change stop there, still to come), sets
// the mixture properties before the first time step and writes the balances of each time step.
std::shared_ptr<AcNamedModel> uskVOFModel();

}  // namespace hc
