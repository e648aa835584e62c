/*
 * Turns field values into ramp coordinates, table entries, mixed colours and legend lines, and
 * cuts cell boxes to the field. DrawValueLegend leaves the values and colours to its two callbacks
 * and writes through the scene's legend calls, with LegendValueText and LegendTextColour supplying
 * the text and its colour. The other routines only compute from their arguments.
 */
#include "gui/scene/aValueColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "gui/scene/aGLScene.h"

namespace scene {

float RampCoordinate(float v, float lo, float hi) {
  // Avoids the division by zero below. Values outside lo..hi are not clamped, so they land outside
  // 0.0039..0.9959.
  if (hi == lo) return 0.0039f;
  return (v - lo) * 0.992f / (hi - lo) + 0.0039f;
}

int TableEntry(double t) {
  // Written as a negation so that NaN lands here too; converting NaN to int below would be
  // undefined.
  if (!(t > 0)) return 0;
  if (t >= 1) return 15;
  return int(std::nearbyint(15 * t));
}

TAPoint4 MixColor(const TAPoint4& lo, const TAPoint4& hi, float t) {
  return {lo.x + (hi.x - lo.x) * t, lo.y + (hi.y - lo.y) * t, lo.z + (hi.z - lo.z) * t,
          lo.w + (hi.w - lo.w) * t};
}

float LegendLevel(float lo, float hi, int b, int n) {
  if (n <= 1) return lo;
  return lo + (hi - lo) * float(b - 1) / float(n - 1);
}

QString LegendValueText(float v) {
  std::string s;
  if (std::isnan(v)) {
    s = "NAN";
  } else if (std::isinf(v)) {
    s = v < 0 ? "-INF" : "INF";
  } else {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::general, 4);
    s.assign(buf, r.ptr);
    const std::size_t e = s.find('e');
    if (e != std::string::npos) {
      // Counts what follows the e and its sign: 1e+10 has two digits, gets one zero and becomes
      // 1E+010.
      const std::size_t digits = s.size() - (e + 2);
      s[e] = 'E';
      if (digits < 3) s.insert(e + 2, 3 - digits, '0');
    }
  }
  return "     :  " + QString::fromStdString(s);
}

TAPoint4 LegendTextColour(const TAGLScene& scene) {
  const QColor c = scene.TextFontColor.isValid()
                       ? scene.TextFontColor
                       : QGuiApplication::palette().color(QPalette::WindowText);
  return {float(c.redF()), float(c.greenF()), float(c.blueF()), 1};
}

void DrawValueLegend(TAGLScene& scene, const QString& title, int n,
                     const std::function<float(int)>& value,
                     const std::function<TAPoint4(int)>& colour) {
  scene.LegendText(3, LegendTextColour(scene), title + ":");
  for (int b = 1; b <= n; ++b) {
    scene.LegendText(4 + b, LegendTextColour(scene), LegendValueText(value(b)));
    scene.LegendBox(4 + b, colour(b), 4);
  }
}

TCellBox ClampToField(const SceneDoc& doc, const TCellBox& box) {
  const int first[3] = {doc.FieldIFirst, doc.FieldJFirst, doc.FieldKFirst};
  const int last[3] = {doc.FieldILast, doc.FieldJLast, doc.FieldKLast};
  TCellBox out = box;
  for (int a = 0; a < 3; ++a) {
    // A range beyond the field comes out reversed: 12..15 against 1..10 becomes 12..10, which a
    // loop over the cells runs through zero times.
    out[2 * a] = std::max(box[2 * a], first[a]);
    out[2 * a + 1] = box[2 * a + 1] == 0 ? last[a] : std::min(box[2 * a + 1], last[a]);
  }
  return out;
}

TCellBox WholeGridBox(const SceneDoc& doc) {
  return {1, doc.NX, 1, doc.NY, 1, doc.NZ};
}

}  // namespace scene
