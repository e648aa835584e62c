// The state of the module of core/case/acTimeGrid.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>

namespace hc {

// One time zone. A field the compiled case does not give stays 0.
struct TTimeZone {
  float BegTime = 0, EndTime = 0, dTime = 0, StepTimeRes = 0;
  std::int32_t ModelChange = 0;
};

// The zone table and the run's time values. Time itself is AcCurrent::Time. The run's times are
// 64-bit: a 32-bit time stops advancing once the step falls below its last bit.
struct AcTimeGrid {
  static constexpr std::int32_t kMaxZones = 256;
  std::array<TTimeZone, kMaxZones> TimeZone{};  // zone i at element i-1
  std::int32_t NoTimeZone = 0;
  double dTime = 0;
  double RunBegTime = 0, RunEndTime = 0;
  double TimeNextRes = 0;
  TTimeZone& zone(std::int32_t i) { return TimeZone.at(static_cast<std::size_t>(i - 1)); }
  const TTimeZone& zone(std::int32_t i) const {
    return TimeZone.at(static_cast<std::size_t>(i - 1));
  }
};

// The counts and volumes of an unstructured grid that the grid listing prints; the grid loader
// sets them.
struct UskGridCounts {
  std::int32_t NoCells = 0, NoFaceALL = 0, NoFaceXYZ = 0, NoFaceFS = 0, NoFaceBS = 0;
  std::int32_t NoNodes = 0, NFX = 0, NFY = 0, NFZ = 0, MaxLevel = 0;
  bool IsPOOR_MESH = false, IsPOOR_MESH_TGS = false;
  std::int32_t NoPOOR_FACES = 0;
  float VolFlow = 0, VolStruct = 0, VolSpace = 0;
  float glVolFlow = 0, glVolStruct = 0, glVolSpace = 0;
};

}  // namespace hc
