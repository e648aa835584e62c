// [TIME GRID] of the compiled case: the time zones of an unsteady case, one record per zone with
// the zone's number (1, 2, ... in K-file order) as the index of its five lines. A steady case has
// the section header alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::string_view kSectionTimeGrid = "TIME GRID";
inline constexpr int kMaxTimeZones = 256;

struct KidTimeZone {
  float BegTime = 0, EndTime = 0, dTime = 0, StepTimeRes = 0;
  std::int32_t ModelChange = 0;
};
inline constexpr KidField<KidTimeZone> kTimeZoneFields[] = {
    {"BEGTIME", &KidTimeZone::BegTime},
    {"ENDTIME", &KidTimeZone::EndTime},
    {"DTIME", &KidTimeZone::dTime},
    {"STEPTIMERES", &KidTimeZone::StepTimeRes},
    {"MODELCHANGE", &KidTimeZone::ModelChange},
};

}  // namespace cf
