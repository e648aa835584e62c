// What the field objects (arrows, contours, micro-level columns, tracks) share: the ramp
// texture coordinate of a value, the table entry and the gradient colour of a fraction, the
// levels of a value legend and its drawing, and the clamping of a cell box to the field.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "gui/scene/aSceneDoc.h"
#include "gui/scene/aTypes.h"

namespace scene {

class TAGLScene;

// s = t = (v − lo) × 0.992 / (hi − lo) + 0.0039, inside the ramp texture's end texels; 0.0039
// when lo and hi are equal.
float RampCoordinate(float v, float lo, float hi);
// The entry 0..15 of a 16-colour table for the fraction t: 0 for t ≤ 0 (and NaN), 15 for
// t ≥ 1, else the nearest integer to 15 t, halves to even.
int TableEntry(double t);
// lo + (hi − lo) × t for r, g, b and a.
TAPoint4 MixColor(const TAPoint4& lo, const TAPoint4& hi, float t);
// Level b (1..n) of a legend of n levels: lo + (hi − lo) (b − 1) / (n − 1); lo for one level.
float LegendLevel(float lo, float hi, int b, int n);
// A legend value as the legend lines write it: "     :" and the value in "  %.4g" (C's %G
// with at least three exponent digits, "." whatever the locale).
QString LegendValueText(float v);
// The colour of the scene's text font as a GL colour (the palette's window text while it is
// not set).
TAPoint4 LegendTextColour(const TAGLScene& scene);
// A value legend: line 3 the title and ":", lines 5..4 + n the values value(b), b = 1..n, each
// with a box of width 4 in colour(b).
void DrawValueLegend(TAGLScene& scene, const QString& title, int n,
                     const std::function<float(int)>& value,
                     const std::function<TAPoint4(int)>& colour);

// A box of cells i1, i2, j1, j2, k1, k2.
using TCellBox = std::array<int, 6>;
// The box clamped to the current field's index ranges: a lower bound below an axis's first
// index is raised to it; an upper bound of 0 is its last index, any other is lowered to at most
// the last.
TCellBox ClampToField(const SceneDoc& doc, const TCellBox& box);
// The box of the whole grid: 1, NX, 1, NY, 1, NZ.
TCellBox WholeGridBox(const SceneDoc& doc);

}  // namespace scene
