// The LES family (TurbModel 7 LES, 9 SST-IDDES, 10 user LES, 11 KDES): what the four models
// share. Each model's row (turbulence/acTurbLes.h, acTurbKdes.h, acTurbLesUser.h) calls these at
// its hooks: acLesReadCommon first in its Read, acLesSetup in its Setup (the checks that stop a
// case the family cannot run, the options, the sensors and wall scalars, the user variables and
// scalars), acLesInit in its Init (the restart branch, the resets and the headers of the time
// files), acLesPrint in its Print ("Base LES model") and acLesFree in its Free.
//
// The constant flow-rate drive, the statistics, the initial fields, the per-step processing and
// the wall and plane tables are entries of the family behind AcLesParts: until they are built
// each entry stops with message 420 naming the datum when a case asks for it, else does nothing;
// a test replaces them with its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "turbulence/acTurbState.h"

namespace hc {

struct HcContext;

// The most sensors and wall scalars the family takes.
inline constexpr std::size_t kLesMaxSensors = 63;

// A probe point: a real-vector special datum "SENSOR.<name>".
struct AcLesSensor {
  std::string name;  // 32
  // "-" + the name + ".timeles", lower-cased; empty when the name cannot be part of a file name.
  std::string file;
  i32 unit = 0;                  // 500 + its number
  std::array<float, 3> point{};  // the datum, then the centre of the cell found
  i32 cell = 0;                  // the nearest cell
};

// What a wall scalar measures on its patch.
enum class AcLesScalarKind : i32 { taux = 1, tauy = 2, tauz = 3, qw = 4, tw = 5, hw = 6 };

// A wall quantity on a patch: a text special datum "LESSCAL.<user scalar>".
struct AcLesScalar {
  std::string scalar;  // 32
  std::string patch;   // 32
  i32 ipatch = 0;
  AcLesScalarKind kind = AcLesScalarKind::taux;
  i32 iscalar = 0;
  double sum = 0;
  float value = 0;
};

// The user variables and user scalars the family fills (0: the case has none).
struct AcLesUserIndices {
  i32 VortX = 0, VortY = 0, VortZ = 0, VortMOD = 0, Qcrit = 0;
  i32 EK = 0, UM = 0, TM = 0, TV = 0, HM = 0, HV = 0;
};

// The family's record, the same on every process after reading. ModelSGLS and IsDumpPiomelli
// belong to the sub-grid models (LES, KDES) and are read by them; the set-up's checks read them.
struct AcLesFamily {
  float CtPranTurSGS = 0.85f;
  bool IsCalcRANS = false, IsFAVRE = false, IsMinusTBULK = false;
  std::array<float, 3> PolarCenter{};
  bool optionsRead = false;  // acLesReadCommon ran: the polar values are available
  i32 StepLESOUT = 1;
  bool IsScalarTime = false;
  i32 UmPatch = 0;
  float RefDens = -1, RefVisc = -1;
  float RETAU_MID = 1;
  std::vector<double> usR8Buf;
  AcLesUserIndices user;
  std::vector<AcLesSensor> Sensors;
  std::vector<AcLesScalar> LesScalars;
  i32 StepCounter = 0;
  i32 ModelSGLS = 1;
  bool IsDumpPiomelli = false;
};

// The entries of the later parts of the family. Each default stops with message 420 naming the
// datum of the case that asks for the entry, or does nothing.
class AcLesParts {
 public:
  virtual ~AcLesParts() = default;
  // The constant flow-rate drive: mode 1 its set-up ("LES.IsGCONST"), 2 its listing, 3 each
  // time step, 5 each sweep.
  virtual void acLesGConst(HcContext& c, AcLesFamily& f, int mode);
  // The wall shear stress of the Piomelli damping for the cells of Z layer iz ("IsDumpPiomelli").
  virtual float acTurLESWallShearForDamping(HcContext& c, AcLesFamily& f, i32 iz);
  // Clears the time-averaged sums of a new start.
  virtual void acTurLESResetSums(HcContext& c, AcLesFamily& f);
  virtual void acLesReadRansStats(HcContext& c, AcLesFamily& f);  // "IsCalcRANS"
  // "LESFLUCT." and "LES.RANSIni".
  virtual void acLesInitFields(HcContext& c, AcLesFamily& f);
  virtual void acLesStepReport(HcContext& c, AcLesFamily& f);
  virtual void acLesSave(HcContext& c, AcLesFamily& f);
  virtual void acLesReadPatch1D(HcContext& c, AcLesFamily& f);  // "RANS.PATCH1D"
  virtual void acLesReadPatch2D(HcContext& c, AcLesFamily& f);  // "RANS.PATCH2D"
  virtual void acLesReadBParamZ(HcContext& c, AcLesFamily& f);  // "RANS.IsBParamZ"
  virtual void acLesReadRarEvo(HcContext& c, AcLesFamily& f);   // a restart with IsCalcRANS
  virtual void acLesReadZivAza(HcContext& c, AcLesFamily& f);
  virtual void acLesResetPatch1D(HcContext& c, AcLesFamily& f);
  virtual void acLesResetPatch2D(HcContext& c, AcLesFamily& f);
};

// The family's record and its later parts, as a model's row holds them.
struct AcLesState {
  AcLesFamily fam;
  std::shared_ptr<AcLesParts> parts = std::make_shared<AcLesParts>();
};

// What the rows of the family share: the family's state and the hooks that only forward to it
// (the time step's drive update, the step report, the save: acTurbLesStep, acTurbLesStepReport,
// acTurbLesOutput and their KDES twins).
class AcLesRow : public AcTurbRow {
 public:
  explicit AcLesRow(std::shared_ptr<AcLesParts> parts);
  AcLesState les;
  void step(HcContext& c, AcTurbState& s) override;
  void stepReport(HcContext& c, AcTurbState& s) override;
  void output(HcContext& c, AcTurbState& s) override;
};

// CtPranTurSGS, IsCalcRANS, IsFAVRE from [Turbulence] (process 0, then sent),
// "LES.IsMinusTBULK" and "PolarCenter" from the special data; CtPranTurSGS below 0 is 0.85;
// RefDens and RefVisc -1.
void acLesReadCommon(HcContext& c, AcLesFamily& f);

// The family's set-up after the grid, in order: the four stops (acStopNamed), the two scheme
// warnings, "LES.StepLESOUT" (below 1: message 661), "LES.IsScalarTime", "LES.UMPATCH" (a patch
// not of kind IN_SURFACE: 176), the check of LDIS for a ModelSGLS other than 1, "KRS.OUTCELL"
// and CriCourant 1952 with IsCalcRANS, SigmaTur of TG and HG, the sensors and wall scalars, the
// user variables and scalars, the patch tables and the statistics.
void acLesSetup(HcContext& c, AcLesState& s);

// The sensors: the first 63 "SENSOR." data, each moved to the centre of its nearest cell
// (collective); a point without one is message 172 and ends the search; a name that cannot be
// part of a file name gets no file (message 662 with the name) and is still sampled.
void acLesReadSensors(HcContext& c, AcLesFamily& f);

// The wall scalars: the first 63 "LESSCAL." data; a user scalar without a formula is 177 and
// ends the reading, a bad kind 24, a patch not of kind IN_BS or IN_FS 178.
void acLesReadScalars(HcContext& c, AcLesFamily& f);

// The end of start-up: a restart reads the statistics back and continues the time files; a new
// start or one from results clears the sums and writes the headers of the time files (process
// 0); the initial fields of a new start; the drive's set-up.
void acLesInit(HcContext& c, AcLesState& s);

// The header line of "_energy.timeles" by TG, HG and UmPatch.
std::string acLesEnergyHeader(bool TG, bool HG, bool UmPatch);

// "Time" and a blank and each name, trailing blanks cut before each is added.
std::string acLesTimeHeader(const std::vector<std::string>& names);

// The listing block "Base LES model" and, on process 0, the sensor table.
void acLesPrint(HcContext& c, AcLesState& s);

// Releases the family's arrays.
void acLesFree(HcContext& c, AcLesState& s);

}  // namespace hc
