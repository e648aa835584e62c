// The built-in kinds of the porous models: a bed of spheres (POR_BALL), a perforated plate
// (PERF_PLATE), a throttle plate (THROT_PLATE), finned tubes (FINE_PINS) and plain tubes
// (PLAIN_PINS). Each kind is one routine of the porous-model protocol (core/case/acCore.h): it
// clears its answers, reads its parameters and derives its constants at stage 2 (into the
// model's FSWork, in the order of its record below), lists itself at stage 3 and answers the
// porosity (6), the permeabilities (7), the surface per volume (8), the tubes or holes per area
// (9), the heat-transfer coefficient (11) and its volumetric form (12) at the cell the protocol
// makes current; every other stage answers zeros.
//
// The answers of stages 7 and 11 are kernels of a record and the cell's state (AcFSCell), so
// they are tested apart from the protocol.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/case/acModelsState.h"

namespace hc {

struct HcContext;
struct TFSModel;

// The state of the current cell a kind reads: velocity, density, kinematic viscosity and, with
// TG in the case, conductivity and heat capacity (without TG both 0 and the Prandtl number 1).
struct AcFSCell {
  float u = 0, v = 0, w = 0;
  float rho = 1, nu = 1;
  float lam = 0, cp = 0;
  bool tg = false;
};

// Cp·ρ·ν/λ with TG, else 1.
float acFSPrandtl(const AcFSCell& s);

// ---- the records (FSWork in this order) -------------------------------------------------------

struct AcPorBall {
  float DS = 0, POROUS = 0, NUS = 0, CK1 = 0, CK2 = 0;
  float a = 0, B = 0;  // surface per volume 6(1-eps)/d, bed constant (d eps/(1-eps))^2
};

// Both plates; PERF_PLATE keeps no DPDL (its FSWork skips that slot).
struct AcPlate {
  float DTUBE = 0, STEP1 = 0, DPDL = 0, IDIR = 0, LNU = 0;
  float eps = 0, a = 0, n = 0;
};

struct AcFinePins {
  float D = 0, S1 = 0, H = 0, W = 0, SF = 0, DELTF = 0, CONDF = 0;
  float eps = 0, a = 0, n = 0;
  float Af = 0, Ab = 0, At = 0;  // fin area per fin, bare and whole tube area per fin pitch
  float rh = 0, rp = 0;          // velocity ratios of the heat transfer and the pressure drop
};

struct AcPlainPins {
  float d = 0, s = 0;
  float eps = 0, a = 0, n = 0;
};

// The records at the model's FSWork and back.
AcPorBall acPorBallOf(const TFSModel& f);
AcPlate acPlateOf(const TFSModel& f, bool throttle);
AcFinePins acFinePinsOf(const TFSModel& f);
AcPlainPins acPlainPinsOf(const TFSModel& f);

// ---- the kernels -------------------------------------------------------------------------------

std::array<float, 3> acPorBallPerm(const AcPorBall& p, const AcFSCell& s);
float acPorBallAlpha(const AcPorBall& p, const AcFSCell& s);

// The plates: the permeabilities (K along IDIR, 0.01 K on the other axes) and the coefficient.
std::array<float, 3> acPlatePerm(const AcPlate& p, bool throttle, const AcFSCell& s);
float acPlateAlpha(const AcPlate& p, const AcFSCell& s);

// The finned bundle: (K, K, K/50) and the coefficient of fin and bare tube together.
std::array<float, 3> acFinePinsPerm(const AcFinePins& p, const AcFSCell& s);
float acFinePinsAlpha(const AcFinePins& p, const AcFSCell& s);

// The plain bundle; the model's RotDir, cos and sin split the velocity along and across the
// tubes: (K_c, K_c, K_a) and the coefficient by the flow angle.
struct AcPinsTurn {
  std::int32_t RotDir = 0;
  float CosRot = 1, SinRot = 0;
};
std::array<float, 3> acPlainPinsPerm(const AcPlainPins& p, const AcPinsTurn& t, const AcFSCell& s);
float acPlainPinsAlpha(const AcPlainPins& p, const AcPinsTurn& t, const AcFSCell& s);

// ---- the routines ------------------------------------------------------------------------------

void acFSKindPorBall(HcContext& c, std::int32_t model);
void acFSKindPerfPlate(HcContext& c, std::int32_t model);
void acFSKindThrotPlate(HcContext& c, std::int32_t model);
void acFSKindFinePins(HcContext& c, std::int32_t model);
void acFSKindPlainPins(HcContext& c, std::int32_t model);

// The routine of the kind of the name (upper case); null for another name.
FSModelProc acPorousKindByName(std::string_view kind);

// Registers the model of the built-in kinds (their binding by name); a case without porous
// models gets none.
void omRegisterPorousKinds(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
