// The state of the particle model (omodels/omDPM.h): its settings, the store of the particles
// (injection data, end states, tracks, the time-step state), the face lists of the cells, the
// boundary patches with their rebound coefficients and totals, the size groups and the counters.
// Arrays keep the 1-based numbering of particles, cells and faces through the accessors below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "ftools/atRlist.h"
#include "os/atOS.h"

namespace hc {

// The run modes.
inline constexpr std::int32_t kDpmSteady = 1;    // tracked through the field once, before the save
inline constexpr std::int32_t kDpmInjected = 2;  // injected over time, advanced every time step
inline constexpr std::int32_t kDpmDeferred = 3;  // set up and tracked in a later time step

// The inlet kinds.
inline constexpr std::int32_t kDpmInletFile = 1;    // "UserSetVolFrac": particles of a file
inline constexpr std::int32_t kDpmInletGroups = 2;  // "VolFrac": size groups on the inlet faces

// End states of a particle.
enum DpmState : std::int16_t {
  kDpmMoving = 0,
  kDpmWaitInject = 1,
  kDpmNoFaces = 2,
  kDpmExit = 3,
  kDpmStick = 4,
  kDpmRebound = 5,
  kDpmStag = 6,
  kDpmSplash = 7,
  kDpmEvapor = 8,
};

// Slots of the size-group tables.
inline constexpr std::int32_t kDpmMaxGroups = 500;

// Characters of a particle name.
inline constexpr std::size_t kDpmNameLen = 16;

// The tracking state of one particle carried from one time step to the next (19 words).
struct DpmTransState {
  std::int32_t state = 0;
  std::int32_t ITrackStep = 0;
  std::int32_t NoWallHits = 0;
  float time = 0;
  // X, Y, Z, UX, UY, UZ, the face, the time, the distance travelled, the normal of the last
  // face crossed (3), the diameter, the temperature.
  std::array<float, 14> dpmStepRec{};
  std::int32_t cell = 0;
};

// The face list of a cell: +k an inner face, -b a boundary face, 0 a free slot.
struct DpmCellFaces {
  std::vector<std::int32_t> faces;
};

// One boundary patch, in the order of the patch table.
struct BoundPatchRec {
  std::string name;  // 16
  std::int32_t id = 0;
  bool wall = false;
  float REFL_N = 0, REFL_T = 0;
  // Number, volume and mass rate of the particles that ended at the patch (leaving or stuck;
  // the inlet row holds minus the injected totals), that splashed there, that evaporated.
  std::array<float, 3> exit{}, splash{}, evapor{};
};

// The user variables the tracking fills (0: the case has none of the name).
struct DpmUserVars {
  std::int32_t PVolFrac = 0, PMassFrac = 0, NP_Vol = 0, MassSource = 0, QVSource = 0;
};

// The eddy-interaction state of the particle being tracked.
struct DpmEddy {
  bool dpmNewEddy = false;
  std::array<float, 3> UG_DASH{};
  float VELT_CUR = 0;
  float K_TUR = 1e-8f, EPS_TUR = 1e-8f, OMTUR = 1e-8f;
  float LENE_CUR = 1e10f;
};

// The particles and their tracks: one entry per particle (index i - 1 holds particle i).
struct DpmStore {
  std::vector<float> dpart, denspart, numrate, massrate;
  std::vector<std::array<float, 3>> xyz_in, vel_in;
  std::vector<std::int32_t> icell_in, iface_in;
  std::vector<std::string> namepart;
  std::vector<std::int16_t> statepart;
  std::vector<DpmTransState> TransState;  // mode 2 only
  // The eighteen track lists of each particle, in the order of the track file.
  std::vector<ft::TRlist> savTIME, savX, savY, savZ, savVEL, savVELRel, savRE, savWE, savDTime,
      savRestTimeEddy, savVelTurb, savDPART, savTPART, savDelTGP, savNU, savSH, savCVapSAT,
      savLNCVap;
};

// The settings and the store of the model.
struct OmDPMState {
  // The model is on: the set-up succeeded, until the finish.
  bool IsUseLDPM = false;
  std::int32_t dpmRunMode = 0;
  std::int32_t ILTimeMakeLDPM = 0;
  std::int32_t dpmInletKind = 0;
  std::string TypeInlet = "?", PatchInlet = "?", PartFile;
  std::int32_t IPatchInlet = 0;
  std::int32_t NoParticles = 0, dpmInjFaces = 0;
  std::int32_t NoPartInGroup = 1, PStepFaces = 1, NoPartJet = 0;
  float Coef_Rosin = 4.52f, VolFracIN = 0, DPartMEAN = 0, DensPartIN = 0;
  // Heat and mass transfer.
  bool IsUseTMO = false;
  float TPartIN = 0, dpmCpD = 0, dpmHLG = 0, dpmPranG = 0, dpmCpG = 0, dpmScG = 0;
  std::int32_t dpmITG = 0, dpmICVap = 0;
  // Tracking.
  float SigmaG = 1e10f, We_ReBound_MIN = -1, We_ReBound_MAX = 1e10f, We_SPLASH = 8e10f;
  float dpmMaxTime = 100000;
  std::int32_t dpmMaxTrackStep = -1;
  float dpmCriDTIME = 100000;
  bool IsUseGravForce = true;
  std::int32_t MaxTrackSize = 0;
  // Turbulent dispersion.
  bool IsPartTURB = false;
  float dpmConstTE = 0.15f;
  bool dpmIsRandomTE = false;
  std::int32_t dpmEIMKind = 3;
  DpmEddy eddy;
  // Injection over time (mode 2).
  float TimeInjectBeg = 0, TimeInjectEnd = 0, dpmDTInject = 0;
  // Debug traces and the traced particle (0: none) with its trace file.
  bool isPART_DBG = false;
  std::int32_t iNOFACE_Part = 0, iNOFACE_Group = 0, iSTAG_Part = 0, iSTAG_Group = 0;
  std::int32_t iTURB_Part = 0, iTURB_Group = 0;
  std::int32_t iPartOut_Part = 0, iPartOut_GRoup = 0, dpmTracePart = 0;
  os::Unit dpmTraceFile;
  // The uniform and normal generators of the run.
  ft::RandomState random;

  DpmStore store;
  std::vector<DpmCellFaces> cellfacesid;  // index cell - 1
  std::array<float, kDpmMaxGroups> dpartgroup{}, volfracgroup{};
  std::vector<BoundPatchRec> BoundPatches;  // index row - 1
  std::int32_t NoBoundPatches = 0, dpmInletRow = 0;
  std::int32_t NoEXIT = 0, NoSTICK = 0, NoSPLASH = 0, NoEVAPOR = 0, NoSTAG = 0, NoNOFACES = 0;
  std::array<float, 3> dpmVolEvap{};
  DpmUserVars uvars;
};

}  // namespace hc
