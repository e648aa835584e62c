// The state of the turbulence framework (turbulence/acTurb.h): the settings every model reads,
// the constants derived from them, the wall-function records, the framework's own arrays and the
// interface through which it calls the model of TurbModel (its row).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "core/equation/acModelState.h"

namespace hc {

struct HcContext;
struct StkSystem;
struct StkTermInputs;
struct UskSystem;
struct UskTermInputs;

// A wall-function routine of TKEFun, called through uskCallModelProc (a code, an integer and two
// reals in the exchange block, two reals out).
using TKEFunProc = void (*)(HcContext&);

// The unset value of the real settings in the compiled case.
inline constexpr float kTurbUnset = -123.0f;

// The settings of [Turbulence] and what is derived from them; only the framework writes them.
// NuTVar and SigmaTur stay in the case (AcCase); the loops read their copies of the delay, the
// ramp and the list (c.loop.set).
struct AcTurbSettings {
  std::int32_t TurbModel = 0;
  std::string TKEFun = "$$NIL";  // 16
  float CtMasL = kTurbUnset, CtMU = kTurbUnset, CtKappa = kTurbUnset, CtE = kTurbUnset;
  std::int32_t SweepBeforeKE = -1;  // -1: not given
  std::int32_t TimeBeforeKE = 4;
  std::int32_t NoSmoSweepKE = 0;
  bool IsUseWallTUR = false;
  std::string ModelKE_BUOY = "None";  // None, SimpleGrad or GeneralGrad
  std::int32_t koUTAU_UAST = 0;
  float CtYPLUS_LAM = 0;
  float CtMAXLENTUR = 0;  // m
  // Derived from CtMU, CtKappa, CtE (0 until then): CtMU^0.75, CtMU^0.25, CtMU^0.5,
  // CtYPLUS_LAM/CtMU^0.25 (the laminar limit in sqrt(k)·y/nu), CtKappa·CtMU^0.25, CtE·CtMU^0.25.
  float CtMU075 = 0, CtMU025 = 0, CtMU05 = 0, CtYPLUS_LAM_K = 0, CtKappaMU025 = 0, CtEMU025 = 0;
  TKEFunProc TKEFunRoutine = nullptr;  // bound by the model's hooks; none by default
  // The near-wall catalogue's settings: the law of "trwDBS" ("trwDBS.UPLUS": 1 the log law,
  // else Spalding's), the damping constants of the two-layer entries and the hybrid switch.
  std::int32_t trwDBS_UPLUS = 1;
  float CtANU = 50.5f, CtAEPS = 5.3f, CtRETN_HYBRIDCri = 10.0f;
  std::array<std::int32_t, 16> TurbSolveList{};  // PHI numbers, ended by 0; the model's Init
};

// One wall cell of the wall-function map, as the wall functions fill it.
struct TWallTur {
  std::int32_t IsWallFun = 0;
  std::int32_t ICV = 0;
  std::int32_t IFace = 0;
  std::int32_t IPatch = 0;
  std::int16_t IBCX = 0, IBCY = 0, IBCZ = 0;
  std::int16_t WFlags = 0;
  float Dist = 0;
  float VelCell = 0;
  std::array<float, 3> coVEL{};
  float CF = 0.01f;
  float REU = 100.0f;
  float YPLUS = 0;
  float DViscWall = 1e-10f;
  float DCondWall = 1e-10f;
  float DDifWall = 1e-10f;
  float CFast = 0;
  float Uast = 0;
  std::int32_t IsRough = 0;
  float HR = 0;
};

// The external point of a wall record (the k-epsilon model's IsWALLTUR_EXT on the octree): the
// search steps (a direction code +-1, +-2, +-3, 0 none; neighbour + 100 once resolved), the cell
// it lies in (0 not known), its distance from the wall, the speed along the wall there, the
// wall face's centre, the point, its offset from ExtCell's centre, the wall function's values
// at the point and, for the wall heat, the variable there and at the wall.
struct TWallTurExt {
  std::int32_t ExtDir1 = 0, ExtDir2 = 0, ExtDir3 = 0;
  std::int32_t ExtCell = 0;
  float ExtDist = 0, ExtVel = 0;
  std::array<float, 3> ExtFaceC{}, ExtPoint{}, ExtOffset{};
  float ExtCF = 0, ExtREU = 0, ExtYPLUS = 0;
  float ExtPhi = 0, ExtPhiWall = 0;
};

// The arrays the framework allocates beside the grid's (registered under these names in the
// model arrays' registry): the buoyancy production and the low-Reynolds D and E terms.
struct AcTurbArrays {
  cf::Array<float, 2> usKE_GBUOY, usKE_SDLOW, usKE_SELOW;
  cf::Array3<float> stKE_GBUOY, stKE_SDLOW, stKE_SELOW;
  // The near-wall Reynolds number of the models that keep one (the catalogue's RETN).
  cf::Array<float, 2> usRETN;
  cf::Array3<float> stRETN;
};

// The PHI numbers the framework knows by name (0 when the case has no such variable).
struct AcTurbVars {
  i32 UGX = 0, UGY = 0, UGZ = 0, TG = 0, HG = 0, KTUR = 0, EPSTUR = 0, OMTUR = 0, KSGS = 0;
  bool turbulence(i32 iphi) const {
    return iphi != 0 && (iphi == KTUR || iphi == EPSTUR || iphi == OMTUR || iphi == KSGS);
  }
};

struct AcTurbState {
  AcTurbSettings set;
  AcTurbVars vars;
  std::vector<TWallTur> WALLTUR;  // the wall-function records, 1-based through the maps
  std::int32_t nWALLTUR = 0;      // records in use (WALLTUR's size)
  std::int32_t IWallRec = 0;      // the record a model's wall routine works on (1-based)
  // The external points of the records (one per record) when IsWALLTUR_EXT, else empty.
  bool IsWALLTUR_EXT = false;
  std::vector<TWallTurExt> WALLTUR_EXT;
  // The largest roughness height of the wall patches and whether any has one (the map build).
  float HRMax = 0;
  bool IsRoughWall = false;
  std::vector<float> WallDist;  // Dist of each record, the structured conditions' view
  AcTurbArrays arr;
  // Grid facts the wall override reads (set up after the grid): the grid kind and the first
  // local cell of the unstructured maps.
  bool structured = true;
  i32 IpCVF = 1;
  // The run's context, for the routines of variants (trLVEL) the framework binds.
  HcContext* ctx = nullptr;
  // trLVEL has still to test for the wall distance (at its first evaluation of the run), and the
  // framework to make the collective check of that test.
  bool LvelTestLDIS = true, LvelCheckPending = true;
};

// The model of one TurbModel as the framework calls it: the twelve operations of its row, each
// doing nothing unless the model has it. A model keeps its own state in its members; its Read
// reads its keys of [Turbulence] (process 0, then sent) and may ask for LDIS (c.turb).
class AcTurbRow {
 public:
  virtual ~AcTurbRow() = default;
  virtual void read(HcContext&, AcTurbState&) {}
  virtual void setup(HcContext&, AcTurbState&) {}
  virtual void free(HcContext&, AcTurbState&) {}
  virtual void init(HcContext&, AcTurbState&) {}  // fills TurbSolveList and TurbWallCond
  virtual void print(HcContext&, AcTurbState&) {}
  virtual void beginSweep(HcContext&, AcTurbState&) {}
  virtual void beforeSolve(HcContext&, AcTurbState&) {}
  virtual void wallHeat(HcContext&, AcTurbState&, i32 /*iphi*/) {}
  virtual void sources(const AcTurbState&, const StkTermInputs&, const StkSystem&) {}
  virtual void sources(const AcTurbState&, const UskTermInputs&, const UskSystem&) {}
  virtual void step(HcContext&, AcTurbState&) {}
  virtual void stepReport(HcContext&, AcTurbState&) {}
  virtual void output(HcContext&, AcTurbState&) {}
};

// The rows by TurbModel (index 1..12; index 0, no model, stays empty). A row not built is null.
using AcTurbRows = std::array<std::shared_ptr<AcTurbRow>, 13>;

// The driving force of the LES-family models (7, 9, 10, 11), asked with an operation code at
// the sources of every variable (code 4 adds the constant-gradient drive).
class AcTurbLESForce {
 public:
  virtual ~AcTurbLESForce() = default;
  virtual void force(int code, const StkTermInputs&, const StkSystem&) = 0;
  virtual void force(int code, const UskTermInputs&, const UskSystem&) = 0;
};

}  // namespace hc
