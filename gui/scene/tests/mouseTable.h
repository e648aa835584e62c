// The rules of mouse navigation as a table of event sequences on a new scene (angles 30/60 about
// Z, unit box): the offscreen tests call a hidden scene's MouseAction with them, the GL tests
// send them as mouse events to a shown scene whose owner forwards them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "gui/scene/aGLScene.h"

namespace scenetest {

enum Kind { kPress = 0, kRelease = 1, kMove = 2 };
enum Button { kLeft = 0, kRight = 1 };

struct MouseStep {
  int kind, button, x, y;
  bool result;  // of MouseAction
};

// What the steps change of the new scene's camera.
struct MouseChange {
  float dFi, dTeta, dZoom;
  std::array<float, 3> dCentre;
};

struct MouseCase {
  const char* name;
  bool canUseMouse;
  MouseChange change;
  std::vector<MouseStep> steps;
};

// Panning moves the centre by 0.02 of the box diagonal: along the up axis (Z) for a move down,
// against the screen's right direction (-sin 30°, cos 30°, 0) for a move right.
inline const float kPanStep = 0.02f * std::sqrt(3.0f);

inline std::vector<MouseCase> MouseCases() {
  const float k = kPanStep;
  return {
      {"a click",
       true,
       {0, 0, 0, {0, 0, 0}},
       {{kPress, kLeft, 100, 100, true}, {kRelease, kLeft, 100, 100, true}}},
      {"a move of 3 pixels is no click",
       true,
       {0, 0, 0, {0, 0, 0}},
       {{kPress, kLeft, 100, 100, true},
        {kMove, kLeft, 103, 100, false},
        {kRelease, kLeft, 103, 100, false}}},
      {"10 pixels do nothing, 11 turn fi by -2",
       true,
       {-2, 0, 0, {0, 0, 0}},
       {{kPress, kLeft, 100, 100, true},
        {kMove, kLeft, 110, 100, false},
        {kMove, kLeft, 111, 100, false},
        {kMove, kLeft, 121, 100, false},  // 10 from the last accepted position: nothing
        {kRelease, kLeft, 121, 100, false}}},
      {"down and left turn teta by -2 and fi by +2, whatever the length",
       true,
       {2, -2, 0, {0, 0, 0}},
       {{kPress, kLeft, 100, 100, true},
        {kMove, kLeft, 60, 190, false},
        {kRelease, kLeft, 60, 190, false}}},
      {"left then right pans: down moves the centre along the up axis",
       true,
       {0, 0, 0, {0, 0, k}},
       {{kPress, kLeft, 100, 100, true},
        {kPress, kRight, 100, 100, true},
        {kMove, kLeft, 100, 120, false},
        {kRelease, kRight, 100, 120, false},
        {kRelease, kLeft, 100, 120, false}}},
      {"right then left pans: right moves the centre against the screen's right",
       true,
       {0, 0, 0, {0.5f * k, -0.8660254f * k, 0}},
       {{kPress, kRight, 100, 100, true},
        {kPress, kLeft, 100, 100, true},
        {kMove, kLeft, 130, 100, false},
        {kRelease, kLeft, 130, 100, false},
        {kRelease, kRight, 130, 100, false}}},
      {"a right drag down zooms by +0.1, up by -0.1, sideways not",
       true,
       {0, 0, 0.1f, {0, 0, 0}},
       {{kPress, kRight, 100, 100, true},
        {kMove, kLeft, 100, 120, false},
        {kMove, kLeft, 100, 140, false},
        {kMove, kLeft, 100, 125, false},
        {kMove, kLeft, 140, 125, false},
        {kRelease, kRight, 140, 125, false}}},
      {"without mouse navigation every call is true and nothing moves",
       false,
       {0, 0, 0, {0, 0, 0}},
       {{kPress, kLeft, 100, 100, true},
        {kMove, kLeft, 160, 160, true},
        {kRelease, kLeft, 160, 160, true},
        {kPress, kRight, 100, 100, true},
        {kMove, kLeft, 100, 160, true},
        {kRelease, kRight, 100, 160, true}}},
  };
}

// The scene's camera against the one before the case's steps.
inline void ExpectChange(const scene::TAGLScene& s, const scene::TCameraRecord& before,
                         const MouseCase& c) {
  EXPECT_FLOAT_EQ(s.FI_View, before.FI_View + c.change.dFi) << c.name;
  EXPECT_FLOAT_EQ(s.TETA_View, before.TETA_View + c.change.dTeta) << c.name;
  EXPECT_NEAR(s.Zoom, before.Zoom + c.change.dZoom, 1e-6f) << c.name;
  const float centre[3] = {before.XPcentre, before.YPcentre, before.ZPcentre};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(s.Centre[i], centre[i] + c.change.dCentre[i], 1e-6f) << c.name << " " << i;
}

}  // namespace scenetest
