// The fan model: internal surface patches "#F_<name>" whose settings are special data of the
// name ("<name>.<key>"). A pressure-jump fan (FanModel "pjm") takes its rise from its fan curve
// at the flow it measures each sweep and pushes the flow over its surface; an actuator disk
// ("adm") adds blade-element forces face by face from the velocities of the cells linked just
// up- and downstream of it. On the unstructured grid the forces go into the body-force sums
// of the cells (the model is a term model asked in force-split mode); on the structured grid
// the jump goes into the right-hand side of the momentum equation of the fan's axis.
//
// Errors are the three-part fatal errors of acError; in a parallel run a failing set-up returns
// at once and the next collective check stops the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/case/acModelsState.h"
#include "omodels/omFanState.h"

namespace hc {

struct HcContext;
struct TPatch;

// Catalogue texts of the model.
inline constexpr int kMsgFanTitle = 158;
inline constexpr int kMsgFanTablePoints = 694;
inline constexpr int kMsgFanCellOnAxis = 696;

// ---- set-up ---------------------------------------------------------------------------------

// Whether patch p is a fan: a surface patch whose name begins with "#F_" (case-blind).
bool omFanIsFan(const TPatch& p, const HcContext& c);

// Counts the fans, allocates the table; with a fan the body-force model goes on.
void omFanAfterGrid(HcContext& c, OmFanState& s);

// Reads and checks the settings of every fan; stops at the first error.
void omFanInit(HcContext& c, OmFanState& s);

// The axis 1..3 of the fan from its patch, 0 after its error.
std::int32_t omFanAxis(HcContext& c, const FanInfo& f);

// Process 0 reads the two-column table named by the fan's text datum of the key (the title line
// skipped, then pairs of numbers), broadcast to every process; true with 1 to 128 points.
bool omFanReadTable(HcContext& c, const FanInfo& f, std::string_view key, std::int32_t& n,
                    FanTable& first, FanTable& second);

// Actuator disk: whether it can be used in this run (false after its error).
bool omFanCheckADM(HcContext& c, const FanInfo& f);

// Actuator disk: the blade settings, the four tables and both cell links.
bool omFanReadADM(HcContext& c, FanInfo& f);

// Links each cell of the fan's patch to the first cell of the patch named by the key's datum
// with the same two grid indices across the axis.
bool omFanLinkCells(HcContext& c, const FanInfo& f, std::string_view key,
                    std::vector<std::int32_t>& link);

// Frees the links and the table (nothing without fans).
void omFanFree(OmFanState& s);

// The fan section of the listing (process 0, with fans).
void omFanPrint(HcContext& c, const OmFanState& s);

// ---- the sweep and the forces (omFanForces.cpp) ------------------------------------------------

// The flow balance and the pressure jump of every fan; the user scalars of the sweep.
void omFanSweep(HcContext& c, OmFanState& s);

// The flow balance of one fan on this process: the flow, the density and the area sums.
struct FanBalance {
  float Q = 0, RhoA = 0, A = 0;
};

// The pressure jump of a fan at the corrected flow Qc (the fan laws of CorrRPM, the density
// scaling of DensTEST, the dynamic head of IsAddPDIN over the area sum).
float omFanJump(const FanInfo& f, float Qc, float areaSum);

// Unstructured grid: every set fan's force on velocity component d (0..2) into F⁺ of the
// cells (force-split mode of the body-force step); the ADM powers at the axis component.
struct UskTermInputs;
void omFanSetup(HcContext& c, OmFanState& s, const UskTermInputs& in);

// Structured grid: the pressure jumps of the fans of the axis of variable iphi into Rp.
struct StkSystem;
void omFanSourcesSt(HcContext& c, const OmFanState& s, std::int32_t iphi, const StkSystem& sys);

// ---- the blade element of a fan -----------------------------------------------------------

float omFanInflowAngle(const FanInfo& f, float r, float Vt, float Va);
float omFanTwist(const FanInfo& f, float r);
float omFanAttackAngle(const FanInfo& f, float r, float Vt, float Va);
float omFanChord(const FanInfo& f, float r);
// The factor Chord(r)·BladeFactor/r; load = ½·DensFan·W²·factor.
float omFanBladeLoad(const FanInfo& f, float r, float Va, float Vt, float& load);
float omFanLift(const FanInfo& f, float alpha);
float omFanDrag(const FanInfo& f, float alpha);

// The blade-element forces at one face: fa along the axis, ft tangential (both signed by Dir
// when dir is true), and the two transverse components of ft.
struct FanElement {
  float fa = 0, ft = 0, F1 = 0, F2 = 0;
};
FanElement omFanElement(const FanInfo& f, float r, float theta, float Va, float Vt, bool dir);

// ---- the model -----------------------------------------------------------------------------

class OmFanModel final : public AcNamedModel, public AcRunEvents, public AcTermModel {
 public:
  OmFanModel();
  OmFanState state;

  void afterGrid(HcContext& c) override;
  void afterInit(HcContext& c) override;
  void listing(HcContext& c) override;
  void beforeSweep(HcContext& c) override;
  void finish(HcContext& c) override;

  bool addsTo(i32 iphi) const override;
  void addTerms(const StkTermInputs& in, const StkSystem& sys) override;
  void addTerms(const UskTermInputs& in, const UskSystem& sys) override;
};

// The register function of the fan model's slot.
void omRegisterFan(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
