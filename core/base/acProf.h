// The sweep profilers and the run-time checkpoints: thin guards over the tools library's named
// timers (ftools/atTimer.h). Both are switched by special data of the case and silent by
// default: with profiling off a guard tests one flag and reads no clock, so the guards may sit
// in the solver's inner loops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/acProfState.h"

namespace hc {

struct HcContext;

// Profiler group of the linear solvers' stages; the sweep stages of the driver use group 1.
inline constexpr int kLesProfGroup = 16;

// Whether IsSweepProf is set.
bool acSweepProfOn(const HcContext& c);

// profstart/profstop of the label when IsSweepProf is set.
void acSweepProfStart(HcContext& c, std::string_view label, int group);

void acSweepProfStop(HcContext& c, std::string_view label);

// The sweep profiler of the label in the group from construction to stop() or destruction.
class AcSweepProfTimer {
 public:
  AcSweepProfTimer(HcContext& c, std::string label, int group) : c_(c), label_(std::move(label)) {
    acSweepProfStart(c_, label_, group);
  }
  // The label head + name, formed only when the profiler runs: a sweep with profiling off
  // allocates nothing for it.
  AcSweepProfTimer(HcContext& c, std::string_view head, std::string_view name, int group)
      : c_(c), running_(acSweepProfOn(c)) {
    if (!running_) return;
    label_.reserve(head.size() + name.size());
    label_.append(head).append(name);
    acSweepProfStart(c_, label_, group);
  }
  ~AcSweepProfTimer() { stop(); }
  void stop() {
    if (running_) acSweepProfStop(c_, label_);
    running_ = false;
  }
  AcSweepProfTimer(const AcSweepProfTimer&) = delete;
  AcSweepProfTimer& operator=(const AcSweepProfTimer&) = delete;

 private:
  HcContext& c_;
  std::string label_;
  bool running_ = true;
};

// The same in group 16 for the stage of linear-solver iteration iter (0: a stage outside the
// iterations), when IsSweepProf is set, LesProf is not 0 and iter is 0 or LesProf.
void acLesProfStart(HcContext& c, std::int32_t iter, std::string_view label);

void acLesProfStop(HcContext& c, std::int32_t iter, std::string_view label);

// Process 0, when the special datum IsCurTimeRUN is set: acPrintWorkingTime with the label.
void acRunCheckpoint(HcContext& c, std::string_view label);

// The console line `Working Time at "<label>"=<minutes> min`, the run's elapsed minutes
// (timer 1) as (f10.1) without blanks.
void acPrintWorkingTime(HcContext& c, std::string_view label);

// The minutes of the elapsed seconds as (f10.1) text without blanks ("12.3" for 740.4 s).
std::string acMinutesText(double seconds);

}  // namespace hc
