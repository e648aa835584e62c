// The state of the fan model (omodels/omFan.h): the table of the fans, one record per fan in the
// order of the patches, and what the model keeps between its set-up and its sweeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hc {

struct HcContext;

// Points of every fan table.
inline constexpr std::int32_t kFanTablePoints = 128;
using FanTable = std::array<float, kFanTablePoints>;

// The two models of a fan.
inline constexpr std::int32_t kFanPJM = 1;  // pressure jump
inline constexpr std::int32_t kFanADM = 2;  // actuator disk

// The body-force marker of a fan's patch.
inline constexpr std::int32_t kFanBodyForceNo = 666;

// One fan.
struct FanInfo {
  std::int32_t FanModel = 0;  // kFanPJM, kFanADM; 0 while the fan is not set up
  std::int32_t IPatch = 0;
  std::string Name;  // the patch name from its fourth character, 16
  std::int32_t iDP_FAN = 0, iVOL_FAN = 0, iPower_FAN = 0;
  std::int32_t Axis = 0;  // 1 X, 2 Y, 3 Z
  float Dir = 1;
  float CorrVol = 1;
  float VolFan = 0, DPFan = 0;
  std::int32_t NoDP = 0;
  FanTable DPTab{}, VolTab{};
  bool IsAddPDIN = false;
  float DensTEST = 0, CorrRPM = 1;
  float DensFan = 0;
  float RHUB = 0, RFAN = 0;
  std::int32_t NoGamma = 0, NoChord = 0, NoCL = 0, NoCD = 0;
  FanTable GammaR{}, GammaDeg{}, ChordR{}, ChordVal{}, CLAlfa{}, CLVal{}, CDAlfa{}, CDVal{};
  std::int32_t NOBLADE = 0;
  float RPMFAN = 0, Omega = 0, BladeFactor = 0;
  float XAXIS = 0, YAXIS = 0, ZAXIS = 0;
  std::int32_t iPower_AIR = 0, iPower_FORCE = 0;
  // ADM: per entry of the patch's lists the linked upstream (PatchUP) and downstream
  // (PatchDOWN) cell; empty while unallocated.
  std::array<std::vector<std::int32_t>, 2> CellsUD;
  // The record passed the last step of its set-up; a fan not set up is never used.
  bool IsSet = false;
};

// The model's state.
struct OmFanState {
  std::vector<FanInfo> Fans;  // FanInfo; allocated when the count is above 0
  std::int32_t NoFan = 0;
  bool allocated = false;
  // The PHI numbers of UGX, UGY, UGZ (0: none).
  std::array<std::int32_t, 3> UG{};
  // The run, for the term entries (set at the after-grid set-up, cleared at the finish).
  HcContext* ctx = nullptr;
};

}  // namespace hc
