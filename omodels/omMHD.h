// The magnetohydrodynamics model, inductionless: a conducting fluid moving through an imposed
// magnetic induction B ([Internal Sources] BCX, BCY, BCZ, Cartesian, evaluated per cell at the
// start and at each time step) feels the Lorentz force J × B with J = σ(E + u × B) and
// E = −∇PHIE. The potential PHIE is a variable of the case that the sweep solves; the model adds
// its source, the divergence of σ u × B, so that J is free of divergence. σ is the material
// property "ESigma" of the flow and structure materials.
//
// Each sweep starts with E and, in the balanced mode (MHD.IsBalanceSRC, the default), the cell
// current J rebuilt from the face currents, which the momentum equations take as (J × B)·V with
// σ|B|²·V implicit; with the balanced mode off the force is formed cell by cell. The k-ε models
// may take magnetic damping sinks (MHD.KEsource). On cylindrical grids the components are
// radial, angular and axial.
//
// Every entry returns at once while the model is off: no component of B given, or all of them
// constants below 1e-20.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "core/case/acModelsState.h"
#include "omodels/omMHDState.h"

namespace hc {

struct HcContext;
struct CvPos;

// Catalogue text: a variable the model needs is missing.
inline constexpr int kMsgVarNotFound = 124;

// ---- life cycle (omMHD.cpp) ----------------------------------------------------------------

// Off; BCX, BCY, BCZ not defined.
void omMHDInit(OmMHDState& s);
// Process 0 reads the components from [Internal Sources], every process receives them; with a
// component that counts the model is on and needs PHIE ("MHD model:", 124 + " PHIE", " ").
void omMHDRead(HcContext& c, OmMHDState& s);
// The cell arrays of the grid in use.
void omMHDSetupVars(HcContext& c, OmMHDState& s);
// The settings of the special data, the user variables, σ of the materials, B; E cleared.
void omMHDInitFields(HcContext& c, OmMHDState& s);
// B of every cell (own and halo): the components at the cell, turned by its angle on a
// cylindrical grid; into "iBX", "iBY", "iBZ" when the case has them.
void omMHDEvalB(HcContext& c, OmMHDState& s);
// The listing section.
void omMHDPrint(HcContext& c, const OmMHDState& s);
// Each time step: B again.
void omMHDBeforeTimeStep(HcContext& c, OmMHDState& s);
// Each sweep start: E, and J in the balanced mode.
void omMHDStep(HcContext& c, OmMHDState& s);
// After the sweep's solves: with PHIE solved last and "IsStrongZeroPHIE" true, PHIE shifted to
// 0 at the pressure reference cell (collective).
void omMHDAfterSolve(HcContext& c, OmMHDState& s);
// At a results step with the balanced mode off: the cell-wise current and u × B into the user
// variables.
void omMHDBeforeSave(HcContext& c, OmMHDState& s);
// Releases the arrays (nothing when they were never made).
void omMHDFree(OmMHDState& s);

// The part of a vector (b1, b2) in the grid's components at angle theta: (bx cos θ + by sin θ,
// by cos θ − bx sin θ).
std::array<float, 2> omMHDTurn(float bx, float by, float theta);

// ---- the structured grid (omMHDStk.cpp) --------------------------------------------------------

void mdCalcE(HcContext& c, OmMHDState& s);
void mdCalcJ(HcContext& c, OmMHDState& s);
void mdCellCurrentOut(HcContext& c, const OmMHDState& s);
// The velocity at the domain-boundary face of axis a (0..2) at face index p, the other
// components the mean around node index q, for the other two indices of CV at.
std::array<double, 3> mdBoundVelocity(const HcContext& c, const OmMHDState& s, int a,
                                      std::int32_t p, std::int32_t q, const CvPos& at);
// u × B of CV at: its centre velocity for a flow CV, 0 otherwise.
std::array<double, 3> omMHDCellUxBSt(const HcContext& c, const OmMHDState& s, const CvPos& at);
// The sources of the equation of variable iphi (structured).
void mdMHDsource(HcContext& c, OmMHDState& s, const StkTermInputs& in, const StkSystem& sys);

// ---- the unstructured grid (omMHDUsk.cpp) ---------------------------------------------------

void usmdCalcE(HcContext& c, OmMHDState& s);
void usmdCalcJ(HcContext& c, OmMHDState& s);
void usmdCellCurrentOut(HcContext& c, const OmMHDState& s);
// u × B of a cell: 0 for a cell with structure material.
std::array<double, 3> omMHDCellUxB(const HcContext& c, const OmMHDState& s, i32 cell);
// u × B of the two cells of inner face f, their velocities carried to the face's normal line by
// their gradients: POS cell first.
std::array<std::array<double, 3>, 2> usmdFaceUxB(const HcContext& c, const OmMHDState& s, i32 f);
// The sources of the equation of variable in.iphi (unstructured).
void usmdMHDsource(HcContext& c, OmMHDState& s, const UskTermInputs& in, const UskSystem& sys);
// The MHD force along axis d summed over the flow cells up to the generator's section limit.
double omMHDForceSumOf(HcContext& c, const OmMHDState& s, i32 d, i32 iv);

// ---- shared by both grids -----------------------------------------------------------------

// The cell-wise force of component d (0..2) at a cell of σ, B, E and velocity u: Sp = σ|B|²
// (per volume) and the reference velocity of the component, the force being Sp·(uref − u_d);
// EBz the z component of E × B / |B|².
struct MdCellForce {
  double Sp = 0, uref = 0, EBz = 0;
};
MdCellForce omMHDCellForce(float sigma, const std::array<float, 3>& B,
                           const std::array<double, 3>& E, const std::array<double, 3>& u, int d);
// The k-ε damping rate a = σB²·exp(−Ctur1M·N·τ), N = σB²/ρ, τ = k/(ε + 1e-40), in single
// precision.
float omMHDKESink(float sigma, const std::array<float, 3>& B, float rho, double k, double eps,
                  float Ctur1M);
// Whether the model adds the k-ε sinks to variable iphi.
bool omMHDAddsKE(const HcContext& c, const OmMHDState& s, i32 iphi);

inline std::array<double, 3> mdCross(const std::array<double, 3>& a,
                                     const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline std::array<float, 3> mdB(const OmMHDState& s, std::size_t slot) {
  return {s.B[0][slot], s.B[1][slot], s.B[2][slot]};
}

// ---- the model ----------------------------------------------------------------------------

class OmMHDModel final : public AcNamedModel,
                         public AcRunEvents,
                         public AcTermModel,
                         public AcModelValues {
 public:
  OmMHDModel();
  OmMHDState state;

  void start(HcContext& c) override;
  void afterRead(HcContext& c) override;
  void afterGrid(HcContext& c) override;
  void afterInit(HcContext& c) override;
  void listing(HcContext& c) override;
  void beforeTimeStep(HcContext& c) override;
  void beforeSweep(HcContext& c) override;
  void afterSolve(HcContext& c, i32 iphi) override;
  void afterSweep(HcContext& c) override;
  void beforeSave(HcContext& c) override;
  void finish(HcContext& c) override;

  bool addsTo(i32 iphi) const override;
  void addTerms(const StkTermInputs& in, const StkSystem& sys) override;
  void addTerms(const UskTermInputs& in, const UskSystem& sys) override;

  bool mhdForceSum(HcContext& c, i32 d, i32 iv, double& sum) override;
};

// The register function of the model's slot.
void omRegisterMHD(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
