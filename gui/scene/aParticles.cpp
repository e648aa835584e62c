/*
 * Draws particle tracks as coloured line segments and a polygon surface as fills, edges or both.
 * For the tracks, Draw first calls CalcRange, which leaves the extremes of the chosen variable in
 * Minimum and Maximum; TrackColor scales the segment values by them and DrawLegend labels its
 * levels from the same pair, so the legend follows the latest range. The surface is independent of
 * this and walks its packed connectivity list once per pass.
 */
#include "gui/scene/aParticles.h"

#include <GL/gl.h>

#include <algorithm>

#include "gui/scene/aValueColors.h"

namespace scene {

// The small term keeps the division defined when lo equals hi, where v = lo gives entry 0. With
// the range 0..10, the value 2 gives t = 0.2 and entry 3.
TAPoint4 TrackColor(float v, float lo, float hi) {
  return TableColor(0, TableEntry((double(v) - lo) / (double(hi) - lo + 1e-10)));
}

void TAParticles::SetVariable(int n) {
  if (n == Variable) return;
  Variable = n;
  // A number without a name still becomes the variable, but the legend keeps its former title.
  if (Doc && n >= 1 && n <= int(Doc->TrackVarNames.size()))
    SetName(QString::fromStdString(Doc->TrackVarNames[std::size_t(n - 1)]));
  if (Scene) Scene->Invalidate();
}

void TAParticles::SetLineStyle(float width, bool smooth) {
  if (width != LineWidth) {
    LineWidth = width;
    if (Scene) Scene->Invalidate();
  }
  if (smooth != Smoothing) {
    Smoothing = smooth;
    if (Scene) Scene->Invalidate();
  }
}

int TAParticles::CalcRange() {
  Maximum = -1e20f;
  Minimum = 1e20f;
  int shown = 0;
  // For variable 0 this wraps to a huge number, so Variable < 1 is tested before it is used as an
  // index.
  const std::size_t v = std::size_t(Variable - 1);
  for (const TSceneTrack& t : Doc ? Doc->Tracks : std::vector<TSceneTrack>{}) {
    if (!t.Shown) continue;
    ++shown;
    if (Variable < 1 || v >= t.Max.size() || v >= t.Min.size()) continue;
    Maximum = std::max(Maximum, t.Max[v]);
    Minimum = std::min(Minimum, t.Min[v]);
  }
  if (shown == 0) {
    Minimum = 0;
    Maximum = 1;
  }
  return shown;
}

void TAParticles::Attached() {
  Scene->SetLegendLines(20);
}

void TAParticles::Draw() {
  // A null Doc also counts as no shown tracks, so Doc can be dereferenced below.
  if (CalcRange() == 0) return;
  Scene->PlainState(true);
  if (Smoothing) glEnable(GL_LINE_SMOOTH);
  glLineWidth(LineWidth);
  const std::size_t var = std::size_t(Variable - 1);
  for (const TSceneTrack& t : Doc->Tracks) {
    if (!t.Shown || t.PointCount == -1 || t.Values.size() < 3) continue;
    const std::vector<float>&x = t.Values[0], &y = t.Values[1], &z = t.Values[2];
    const bool coloured = Variable >= 1 && var < t.Values.size();
    // The shortest of the arrays in use limits the points, so a track with uneven data is cut
    // short rather than read past its end.
    const int n = int(std::min({std::size_t(std::max(t.PointCount, 0)), x.size(), y.size(),
                                z.size(), coloured ? t.Values[var].size() : x.size()}));
    glBegin(GL_LINES);
    for (int p = 1; p < n; ++p) {
      // A segment takes the mean of its two ends: 2 and 4 are coloured as 3. Without a usable
      // variable the value is Minimum, which gives table entry 0.
      const float value = coloured ? (t.Values[var][p - 1] + t.Values[var][p]) / 2 : Minimum;
      const TAPoint4 c = TrackColor(value, Minimum, Maximum);
      glColor4fv(&c.x);
      glVertex3f(x[p - 1], y[p - 1], z[p - 1]);
      glVertex3f(x[p], y[p], z[p]);
    }
    glEnd();
  }
  if (Smoothing) glDisable(GL_LINE_SMOOTH);
  Scene->PlainState(false);
}

void TAParticles::DrawLegend() {
  DrawValueLegend(
      *Scene, Name(), 16, [&](int b) { return LegendLevel(Minimum, Maximum, b, 16); },
      [](int b) { return TableColor(0, b - 1); });
}

void TASurfaceVTK::Draw() {
  if (!Doc || !Doc->Surface.Loaded) return;
  const TSceneSurface& s = Doc->Surface;
  Scene->BlendState(true);
  glPushAttrib(GL_POLYGON_BIT);
  if (Mode == 0) {
    glColor4fv(&FillColor.x);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawPolygons(s);
  } else {
    glColor4fv(&EdgeColor.x);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawPolygons(s);
    if (Mode != 1) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      // The fill goes behind the edges already drawn, so they are not covered by the polygons they
      // bound.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1);
      glColor4fv(&FillColor.x);
      DrawPolygons(s);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }
  glPopAttrib();
  Scene->BlendState(false);
}

void TASurfaceVTK::DrawPolygons(const TSceneSurface& s) {
  const std::vector<int>& c = s.Connectivity;
  const std::size_t points = s.Points.size() / 3;
  const auto point = [&](int n) {
    const float* p = &s.Points[std::size_t(n) * 3];
    return TAPoint4{p[0], p[1], p[2], 1};
  };
  std::size_t at = 0;
  for (int poly = 0; poly < s.PolygonCount && at < c.size(); ++poly) {
    const int n = c[at++];
    // A bad count ends the walk, because the start of the next polygon can no longer be found.
    if (n < 0 || std::size_t(n) > c.size() - at) break;
    // A polygon naming a point the surface does not have is left out.
    bool valid = true;
    for (int i = 0; i < n; ++i) valid = valid && c[at + i] >= 0 && std::size_t(c[at + i]) < points;
    if (valid && n > 0) {
      glBegin(GL_POLYGON);
      if (n > 2) {
        TAPoint4 normal;
        TriangleNormal(normal, point(c[at]), point(c[at + 1]), point(c[at + 2]));
      }
      for (int i = 0; i < n; ++i) {
        const TAPoint4 p = point(c[at + i]);
        glVertex3fv(&p.x);
      }
      glEnd();
    }
    // Skips the point numbers even of a polygon left out, so that the next read is a count. In 3 0
    // 1 2 4 …, the second count is at position 4.
    at += std::size_t(n);
  }
}

}  // namespace scene
