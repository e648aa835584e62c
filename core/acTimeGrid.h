// The time grid of an unsteady run and the grid section of the listing.
//
// The time grid divides the simulated time into zones, each with its own step size, interval
// between result saves and model-change code. It is read once at start-up (process 0 reads,
// every process receives the same table) and looked up by the time loop and the result saving.
#pragma once

#include <array>
#include <cstdint>

namespace hc {

struct HcContext;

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

// Every process at the same point of start-up. Steady run: no zone, Time 0, dTime 1e20, and the
// section is not read. Unsteady run: process 0 reads [Time Grid] (no "BegTime" line is message
// 97; a zone number above the table is message 25 with its key; more than 256 zones, or a field
// of a zone without a "BegTime" line, is message 424 naming the section), a collective check,
// the broadcast of the zones, then every process closes the gaps between consecutive zones and
// sets Time, dTime, RunBegTime, RunEndTime and TimeNextRes from the zones.
void acReadTimeGrid(HcContext& c);

// The step size of the first zone (in zone order) holding t; the default when none holds it.
double acZoneDTime(const AcTimeGrid& g, double t, double def);

// The result-save interval at t: the first zone's before it, the last zone's after the last
// zone, else the first zone holding t (zone 1 when none does). Needs at least one zone.
double acZoneStepTimeRes(const AcTimeGrid& g, double t);

// Process 0, listing open: the domain, the volumes, the CV counts (structured) or the cell and
// face counts (unstructured), the patch table and the patch volumes and areas.
void acListGrid(HcContext& c);

}  // namespace hc
