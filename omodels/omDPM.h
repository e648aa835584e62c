// The discrete-particle model ("LDPM"): computational particles injected on one boundary patch
// of an octree case and tracked through the gas field, in a serial run. Particles come from a
// file of start points placed on the inlet patch, or start from the centres of the patch's
// injection faces in Rosin-Rammler size groups.
//
// The set-up (omDPMInit) reads the settings from the special data, fixes the run mode (steady;
// injection over time; a deferred frozen-field pass in a later time step), checks them with the
// model's fixed messages, fills the store and prints the settings block (omDPMPrint). Every error
// is a three-part fatal error of acError, after which the model is off; the finish (omDPMFree)
// accepts every partial set-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/case/acModelsState.h"
#include "omodels/omDPMState.h"

namespace hc {

struct HcContext;
struct TPatch;
struct UskGrid;

// Catalogue text of the model.
inline constexpr int kMsgDpmGroups = 697;

// The first part of the model's errors, and of those of heat and mass transfer.
inline constexpr std::string_view kDpmTitle = "Двухфазная LDPM модель:";
inline constexpr std::string_view kDpmTitleTMO = "Двухфазная LDPM модель (TMO):";

// ---- the set-up ------------------------------------------------------------------------------

// Call kind 1 (field initialisation): fixes the run mode and, unless the mode defers it, runs
// the set-up. Call kind 2 (the deferred pass): runs the set-up in mode 3 only.
void omDPMInit(HcContext& c, OmDPMState& s, std::int32_t kind);

// Releases the store and closes the trace file (nothing to do for a model never set up).
void omDPMFree(OmDPMState& s);

// The face lists of every cell of the grid: its inner faces +k in face order (first cell, then
// second), then its boundary faces -b; 7 slots to start with on a three-dimensional grid, else 5.
void dpmBuildCellFaces(const UskGrid& g, std::vector<DpmCellFaces>& cellfacesid);

// Puts the signed face into the first free slot of the cell's list; a full list grows by 4
// slots, as often as the cell needs.
void dpmAddCellFace(std::vector<DpmCellFaces>& cellfacesid, std::int32_t cell, std::int32_t face);

// Creates list i of the array for every particle i: named "<name>(i)", the capacity its growth
// step too, 4-byte reals, dpmListError its error procedure.
void dpmInitTrackLists(HcContext& c, std::string_view name, std::vector<ft::TRlist>& lists,
                       std::int32_t NoParticles, std::int32_t capacity);

// The error procedure of the track lists: kind 1 a failed creation (index: the capacity), 2 a
// read outside the list (the index), 3 a failed growth (the capacity).
void dpmListError(HcContext& c, int kind, std::string_view name, std::int32_t index);

// Appends a track point to a list, growing a full list by its growth step (MaxTrackSize).
void dpmTrackAppend(ft::TRlist& list, float value);

// The eighteen track arrays with their names, in the order the set-up creates them.
struct DpmTrackArray {
  std::string_view name;
  std::vector<ft::TRlist>* lists;
};
std::array<DpmTrackArray, 18> dpmTrackArrays(DpmStore& st);

// ---- the injection -------------------------------------------------------------------------

// Whether face j (1-based, patch order) of the inlet patch injects: with PStepFaces > 0 face 1
// and every multiple of it, otherwise the faces of cells refined at most -PStepFaces times.
bool dpmIsInjectFace(const OmDPMState& s, const UskGrid& g, const TPatch& inlet, std::int32_t j);

// The diameters and volume fractions of the size groups.
void dpmSizeGroups(OmDPMState& s);

// The Rosin-Rammler fraction of the particle volume in diameters above d.
float dpmRosinRammler(const OmDPMState& s, float d);

// The inlet face that the point projects onto along the face normal, not farther than the
// face's size: the point moved onto it, the face's cell and minus its boundary-face number; the
// last accepted face of the patch wins. False when none accepts it.
bool dpmFindInletFace(const UskGrid& g, const TPatch& inlet, std::array<double, 3>& point,
                      std::int32_t& cell, std::int32_t& face);

// "Part.<a>.<b>", cut at 16 characters and blank-padded.
std::string dpmPartName(std::int32_t a, std::int32_t b);

// ---- the listings --------------------------------------------------------------------------

// The settings block: call kind 1 unless the mode defers the set-up, call kind 2 in mode 3 only;
// nothing while the model is off.
void omDPMPrint(HcContext& c, const OmDPMState& s, std::int32_t kind);

// The statistics block of the patches, the evaporation, the splashes and the end states.
void dpmPrintStatistics(HcContext& c, const OmDPMState& s);

// ---- the tracking hooks --------------------------------------------------------------------

// The frozen-field pass (before the save): modes 1 and 3; in mode 3 it runs the set-up and the
// settings block in time step ILTimeMakeLDPM + 1 first.
void omDPMTrackAll(HcContext& c, OmDPMState& s);
// The time step's advance of the injected particles (mode 2).
void omDPMTrack(HcContext& c, OmDPMState& s);
// The end of a run with injection over time (mode 2).
void omDPMEnd(HcContext& c, OmDPMState& s);

// ---- the model -----------------------------------------------------------------------------

class OmDPMModel final : public AcNamedModel, public AcRunEvents {
 public:
  OmDPMModel();
  OmDPMState state;

  void afterInit(HcContext& c) override;
  void listing(HcContext& c) override;
  void afterTimeStep(HcContext& c) override;
  void beforeSave(HcContext& c) override;
  void endRun(HcContext& c) override;
  void finish(HcContext& c) override;
};

// The register function of the particle model's slot.
void omRegisterDPM(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
