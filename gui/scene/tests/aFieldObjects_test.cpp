// The field objects without GL: arrow colours and geometry, the setters' clamping and repaints,
// the contour's texture coordinate, relief and legend levels, the micro-level zone, the tracks'
// range and colours, and the legend value texts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "gui/common/kvFormat.h"
#include "gui/scene/aGContour.h"
#include "gui/scene/aGL2Contour.h"
#include "gui/scene/aGVector.h"
#include "gui/scene/aParticles.h"
#include "gui/scene/aValueColors.h"
#include "gui/scene/tests/gl/objectsFixture.h"

namespace scene {
namespace {

// Compares all four channels within a tolerance for single precision rounding; what names the
// table row in a failure message.
void ExpectColour(const TAPoint4& got, const TAPoint4& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
  EXPECT_NEAR(got.w, want.w, 1e-6) << what;
}

// A 10 × 6 × 4 Cartesian grid with boundary cells, a field of x and the vector (x, 0, 0).
struct Doc : FakeDoc {
  // The 8, 4 and 2 inner cells gain a boundary cell at both ends, which makes the 10, 6 and 4 that
  // the box tests expect.
  Doc() {
    Grid(1, WithBoundary(0, 1, 8), WithBoundary(0, 1, 4), WithBoundary(0, 1, 2));
    WithField([](double x, double, double) { return float(x); },
              [](double x, double, double) {
                return TAPoint4{float(x), 0, 0, 0};
              });
  }
};

TEST(Arrows, ColourOfAMagnitudeFromTheTablesAndTheGradient) {
  Doc d;
  TAGVector v(&d);
  // With a maximum of 1 the magnitude is itself the fraction t, so the rows can give t directly; 2
  // and -1 show the clamping at both ends.
  v.SetMaxLength(1);
  struct Row {
    float m;
    int entry;
  };
  // 15 t = 7.5 and 8.5 both round to the even 8.
  for (const Row r : {Row{0, 0}, {1, 15}, {2, 15}, {-1, 0}, {0.5f, 8}, {8.5f / 15, 8}}) {
    // The mode is set as a plain field, so the same object can be asked for table A and then table
    // B.
    v.ColorMode = 0;
    ExpectColour(v.MagnitudeColor(r.m), TableColor(0, r.entry), "A " + std::to_string(r.m));
    v.ColorMode = 1;
    ExpectColour(v.MagnitudeColor(r.m), TableColor(1, r.entry), "B " + std::to_string(r.m));
  }
  EXPECT_EQ(TableEntry(std::numeric_limits<double>::quiet_NaN()), 0);
  // The colours are 0x00BBGGRR with the high one first: 0xFF0000 is blue for the maximum's
  // opposite only if read as RGB, so expect blue at 0 and red at 1.
  v.SetColors(2, 0xFF0000, 0x0000FF);
  ExpectColour(v.MagnitudeColor(0), {0, 0, 1, 1}, "gradient low");
  ExpectColour(v.MagnitudeColor(1), {1, 0, 0, 1}, "gradient high");
  ExpectColour(v.MagnitudeColor(0.5f), {0.5f, 0, 0.5f, 1}, "gradient mid");
  // Equal ends make every channel difference 0, so the mix must return the same green at any
  // fraction.
  v.SetColors(2, 0x00FF00, 0x00FF00);
  ExpectColour(v.MagnitudeColor(0.5f), {0, 1, 0, 1}, "equal colours");
}

TEST(Arrows, GeometryLengthsAndHead) {
  const std::array<float, 3> scale{2, 2, 2};
  const TAPoint4 view{0, 0, 1, 0};
  // The foot's x of 1 plus the component 1 times the scale 2 puts the tip at 3. The size 4 has no
  // effect while equal length is off.
  const TArrow a = ArrowGeometry({1, 1, 0, 0}, {1, 0, 0, 0}, scale, view, false, 4);
  EXPECT_FLOAT_EQ(a.Tip.x, 3);
  EXPECT_FLOAT_EQ(a.Tip.y, 1);
  // H = (0.5, 0, 0); W = H × (0, 0, 1) = (0, −0.5, 0): strokes to (2.5, 1 ∓ 0.1).
  EXPECT_FLOAT_EQ(a.Head1.x, 2.5f);
  EXPECT_FLOAT_EQ(a.Head1.y, 0.9f);
  EXPECT_FLOAT_EQ(a.Head2.y, 1.1f);
  // Equal length: every arrow is half the arrow of the maximum magnitude.
  for (const TAPoint4 v : {TAPoint4{0.01f, 0, 0, 0}, {3, 4, 0, 0}, {0, 0, -40, 0}}) {
    const TArrow e = ArrowGeometry({0, 0, 0, 0}, v, scale, view, true, 4);
    // Magnitudes 0.01, 5 and 40 must all give the same length, 0.5 × 4 × 2 = 4.
    EXPECT_NEAR(Point3DLength(SubPoint3D(e.Tip, e.Foot)), 0.5 * 4 * 2, 1e-5);
  }
  // The automatic length is a twentieth of the box diagonal: √(9 + 16 + 144) = 13, so 0.65.
  EXPECT_FLOAT_EQ(AutomaticArrowLength({3, 4, 12}), 13 * 0.05f);
}

TEST(Arrows, SettersClampAndRepaint) {
  Doc d;
  TAGLScene scene;
  TAGVector v(&d);
  // The object is attached first because repaints are counted in the scene's Invalidations.
  scene.AddObject(&v);
  EXPECT_EQ(v.Box, (TCellBox{1, 10, 1, 6, 1, 4}));
  d.FieldIFirst = 2;
  d.FieldILast = 9;
  v.SetBox(0, 0, 3, 5, 1, 99);
  EXPECT_EQ(v.Box, (TCellBox{2, 9, 3, 5, 1, 4}));
  // Steps below 1 are raised to 1, and valid ones are kept.
  v.SetSteps(0, -2, 3);
  EXPECT_EQ(v.StepI, 1);
  EXPECT_EQ(v.StepJ, 1);
  EXPECT_EQ(v.StepK, 3);
  scene.SetBoxSize(3, 4, 12);
  // A length of 0 asks for the automatic one, which for the box 3 × 4 × 12 is 13 × 0.05.
  v.SetArrowLength(0);
  EXPECT_FLOAT_EQ(v.ArrowLength, 0.65f);
  v.SetArrowLength(2);
  EXPECT_FLOAT_EQ(v.ArrowLength, 2);

  v.SetSlab(3, 2);
  // The count is taken after the first SetSlab, so the same call again must add nothing.
  // SetMaxLength does store its 5, as the last check of the test shows, but asks for no repaint.
  const int before = scene.Invalidations;
  v.SetSlab(3, 2);
  v.SetEqualLength(false);
  v.SetArrowLength(2);
  v.SetMaxLength(5);
  EXPECT_EQ(scene.Invalidations, before);
  // SetColors repaints on every call, even with the same arguments, hence two counts.
  v.SetColors(0, 0, 0);
  v.SetColors(0, 0, 0);
  EXPECT_EQ(scene.Invalidations, before + 2);
  // The lock holds back the repaints only: the axis set under it is stored.
  v.UpdateLock = true;
  v.SetColors(1, 0, 0);
  v.SetSlab(1, 3);
  v.SetSteps(2, 2, 2);
  EXPECT_EQ(scene.Invalidations, before + 2);
  EXPECT_EQ(v.Axis, 1);
  EXPECT_FLOAT_EQ(v.GetMaxLength(), 5);
}

TEST(Arrows, CylindricalComponentsTurnByTheCellAngle) {
  FakeDoc d;
  // The angle edges 0, π/4 and π/2 make two cells, so the first one's centre lies at π/8.
  d.Grid(2, WithBoundary(1, 2, 2), {0, M_PI / 4, M_PI / 2}, {0, 1});
  d.WithField([](double, double, double) { return 0.0f; },
              [](double, double, double) {
                // Radial 1, angular 0 and axial 2: only the first two are turned, so the 2 must
                // come back exactly.
                return TAPoint4{1, 0, 2, 0};
              });
  // Cell 1's centre angle is π/8: a radial unit vector points along (cos, sin).
  EXPECT_NEAR(d.VectorComponent(1, 2, 1, 1), std::cos(M_PI / 8), 1e-6);
  EXPECT_NEAR(d.VectorComponent(2, 2, 1, 1), std::sin(M_PI / 8), 1e-6);
  EXPECT_EQ(d.VectorComponent(3, 2, 1, 1), 2);
  EXPECT_EQ(d.VectorComponent(4, 2, 1, 1), 0);
}

TEST(Contour, TextureCoordinateAndRelief) {
  EXPECT_FLOAT_EQ(RampCoordinate(-2, -2, 6), 0.0039f);
  // At the upper end the fraction is 1, so the coordinate is 0.992 + 0.0039 = 0.9959; halfway it
  // is 0.496 + 0.0039.
  EXPECT_FLOAT_EQ(RampCoordinate(6, -2, 6), 0.9959f);
  EXPECT_FLOAT_EQ(RampCoordinate(2, -2, 6), 0.4999f);
  // Equal ends: the first texel's coordinate for any value, never NaN.
  EXPECT_FLOAT_EQ(RampCoordinate(7, 3, 3), 0.0039f);

  // The expected shift is the fraction of the range times half the height times the percentage:
  // for v 2 it is 0.5 × 2 × 1 = 1, and for v 6 at 50 percent 1 × 2 × 0.5 = 1.
  struct Row {
    bool on;
    int percent;
    float v, shift;
  };
  // Height 4, range −2 .. 6.
  for (const Row r : {Row{true, 100, -2, 0},
                      {true, 100, 6, 2},
                      {true, 100, 2, 1},
                      {true, 50, 6, 1},
                      {true, 0, 6, 0},
                      {false, 100, 6, 0}}) {
    const TRelief relief = MakeRelief(r.on, r.percent, 4, -2, 6);
    EXPECT_NEAR(relief.Displacement(r.v), r.shift, 1e-6) << r.on << " " << r.percent << " " << r.v;
  }
  // Equal ends have no range to divide by, yet the displacement must stay finite or the relief's
  // vertices would be lost.
  EXPECT_TRUE(std::isfinite(MakeRelief(true, 100, 4, 3, 3).Displacement(3)));
}

TEST(Contour, LegendLevelsAndColours) {
  // The kinds 1 and 5 are themselves the number of levels; 0, 17 and the negative kinds fall back
  // to 16.
  for (const int kind : {0, 17, -4, -1, -2, -3}) EXPECT_EQ(ContourLegendLevels(kind), 16) << kind;
  EXPECT_EQ(ContourLegendLevels(5), 5);
  EXPECT_EQ(ContourLegendLevels(1), 1);

  Doc d;
  TAGContour c(&d);
  // The maximum comes first: this is the range 0 to 8 that the expected levels below use.
  c.SetRange(8, 0);
  c.PaletteKind = -1;
  for (int b = 1; b <= 16; ++b)
    ExpectColour(c.LevelColor(b, 16),
                 RGBToGLColor(TAGLScene::RampColor(LegendLevel(0, 8, b, 16), 0, 8), 1),
                 "rainbow " + std::to_string(b));
  c.PaletteKind = -2;
  ExpectColour(c.LevelColor(16, 16), TableColor(0, 15), "table A");
  // -9 is no palette of its own and must act like -3. Level 4 is entry 3 because levels count from
  // 1 and entries from 0.
  for (const int kind : {-3, -9}) {
    c.PaletteKind = kind;
    ExpectColour(c.LevelColor(4, 16), TableColor(1, 3), "table B");
  }
  c.PaletteKind = 5;
  c.LowColor = {0, 0, 1, 1};
  c.HighColor = {1, 0, 0, 1};
  ExpectColour(c.LevelColor(1, 5), {0, 0, 1, 1}, "level 1 of 5");
  // Level 2 of 5 is the fraction (2 - 1) / (5 - 1) = 0.25 of the way from blue to red.
  ExpectColour(c.LevelColor(2, 5), {0.25f, 0, 0.75f, 1}, "level 2 of 5");
  ExpectColour(c.LevelColor(5, 5), {1, 0, 0, 1}, "level 5 of 5");
  EXPECT_FLOAT_EQ(LegendLevel(0, 8, 2, 5), 2);
  // One level: the minimum in the low colour.
  c.PaletteKind = 1;
  // A single level would divide by n - 1 = 0, so the lower end is returned directly.
  EXPECT_EQ(LegendLevel(0, 8, 1, 1), 0);
  ExpectColour(c.LevelColor(1, 1), {0, 0, 1, 1}, "one level");
}

TEST(Contour, SettersStoreAndRepaintWhenChanged) {
  Doc d;
  TAGLScene scene;
  TAGContour c(&d);
  scene.AddObject(&c);
  // Attaching the contour is what sets the legend width in the scene; nothing else has been called
  // yet.
  EXPECT_EQ(scene.LegendChars, 17);
  // The kind and the low colour are handed on to the scene's ramp, 0x00FF00 being green in either
  // byte order.
  c.SetColors(0x00FF00, 0xFFFFFF, 5);
  EXPECT_EQ(scene.RampKind, 5);
  ExpectColour(scene.RampColorMin, {0, 1, 0, 1}, "ramp low");
  ExpectColour(c.HighColor, {1, 1, 1, 1}, "high");
  int n = scene.Invalidations;
  c.SetRelief(true);
  c.SetReliefScale(100);
  c.SetSlab(-1, 0);
  // The range is stored without a repaint; GetRange below reads the 3 and 1 back.
  c.SetRange(3, 1);
  EXPECT_EQ(scene.Invalidations, n);
  c.SetRelief(false);
  c.SetReliefScale(40);
  c.SetSlab(2, 3);
  // All zeros select the full index range of the field on each axis. Together with the three
  // setters above this makes four repaints.
  c.SetBox(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(scene.Invalidations, n + 4);
  EXPECT_EQ(c.Box, (TCellBox{1, 10, 1, 6, 1, 4}));
  float mx = 0, mn = 0;
  c.GetRange(mx, mn);
  EXPECT_EQ(mx, 3);
  EXPECT_EQ(mn, 1);
  // A made-up nonzero texture number, so that the reset to 0 on resizing can be seen without GL.
  scene.RampTexture = 7;
  c.SceneResized();
  EXPECT_EQ(scene.RampTexture, 0u);
}

TMicroZone Zone() {
  TMicroZone z;
  z.FieldCount = 2;
  z.FieldNames = {"Temperature", "A field name of 20 c"};
  z.NX = 3, z.NY = 2, z.NL = 2;
  // 3 × 2 cells make 6 values in a layer, and two layers make 12 in a field.
  z.ValuesPerLayer = 6, z.ValuesPerField = 12;
  z.dx = 2, z.dy = 1;
  // The layers are 1 and 3 thick, 4 in all, so their centres lie at 0.5 and 1 + 1.5 = 2.5.
  z.LayerThickness = {1, 3};
  z.LayerCentre = {0.5, 2.5};
  // Values count from 1: entry 0 is a filler before the 2 × 12 real ones. Each value equals its
  // index, so a value read back tells which entry was used.
  z.Values.assign(25, 0);
  for (int n = 1; n <= 24; ++n) z.Values[n] = float(n);
  return z;
}

TEST(MicroLevel, ZoneFieldOffsetAndSceneBox) {
  const TMicroZone z = Zone();
  TAGLScene scene;
  TAGL2Contour c;
  scene.AddObject(&c);
  // Field 3 of a zone with two: the zone is kept, but name, offset and scene box stay at their
  // defaults.
  c.SetZone(&z, 3);
  EXPECT_EQ(c.Zone, &z);
  EXPECT_EQ(c.Name(), "Value");
  EXPECT_EQ(c.FieldOffset, 0);
  EXPECT_EQ(scene.BoxSize, (std::array<float, 3>{1, 1, 1}));
  c.SetZone(&z, 2);
  EXPECT_EQ(c.Name(), "A field name of");
  EXPECT_EQ(c.FieldOffset, 12);
  // 3 cells of 2, 2 cells of 1, and the layer thicknesses 1 + 3.
  EXPECT_EQ(scene.BoxSize, (std::array<float, 3>{6, 2, 4}));
  // Field 2, cell (2, 2), layer 2: 12 + 3 + 2 + 6.
  EXPECT_EQ(c.Value(2, 2, 2), 23);
  // Layer 3 would be entry 12 + 12 + 3 + 3 = 30, past the last one, 24, and reads as NaN.
  EXPECT_TRUE(std::isnan(c.Value(3, 2, 3)));
  EXPECT_FLOAT_EQ(ColumnRadius(z.dx, z.dy), 0.2f);
  const TPoint3D s = ColumnScale(1, 2);
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(ColumnScale(2, 1).y, 2);
  c.SetSlab(1, 2);
  const int n = scene.Invalidations;
  // The new slab is stored, as the axis shows, but the repaint count must not move.
  c.SetSlab(2, 1);
  EXPECT_EQ(scene.Invalidations, n);
  EXPECT_EQ(c.Axis, 2);
}

TEST(Tracks, RangeColoursAndRepaints) {
  FakeDoc d;
  d.TrackVarNames = {"X", "Y", "Z", "A variable of twenty"};
  TSceneTrack t;
  t.PointCount = 2;
  // One row for each variable with one value for each point; Min and Max below follow the same
  // order of variables.
  t.Values = {{0, 1}, {0, 0}, {0, 0}, {2, 4}};
  t.Min = {0, 0, 0, 2};
  t.Max = {1, 0, 0, 4};
  d.Tracks = {t, t};
  // The second track would widen the range to -1, but it is hidden, so the minimum must stay 2.
  d.Tracks[1].Min[3] = -1;
  d.Tracks[1].Shown = false;
  TAGLScene scene;
  TAParticles p(&d);
  scene.AddObject(&p);
  EXPECT_EQ(scene.LegendChars, 20);
  p.SetVariable(4);
  EXPECT_EQ(p.Name(), "A variable of t");
  EXPECT_EQ(p.CalcRange(), 1);
  EXPECT_EQ(p.Minimum, 2);
  EXPECT_EQ(p.Maximum, 4);
  ExpectColour(TrackColor(4, 2, 4), TableColor(0, 15), "maximum");
  ExpectColour(TrackColor(2, 2, 4), TableColor(0, 0), "minimum");
  // 15 t just below 7.5 (the range has 1e-10 added): entry 7.
  ExpectColour(TrackColor(3, 2, 4), TableColor(0, 7), "middle");
  ExpectColour(TrackColor(3, 3, 3), TableColor(0, 0), "equal ends");
  // With no track shown CalcRange returns 0 and falls back to the range 0 to 1.
  d.Tracks[0].Shown = false;
  EXPECT_EQ(p.CalcRange(), 0);
  EXPECT_EQ(p.Minimum, 0);
  EXPECT_EQ(p.Maximum, 1);

  p.UpdateLock = true;
  const int n = scene.Invalidations;
  // Repeating the current variable and line style counts nothing.
  p.SetVariable(4);
  p.SetLineStyle(1, false);
  EXPECT_EQ(scene.Invalidations, n);
  p.SetVariable(1);
  p.SetLineStyle(2, true);
  // UpdateLock is still set here, yet the real changes of variable and style together count three.
  EXPECT_EQ(scene.Invalidations, n + 3);
  EXPECT_EQ(p.Name(), "X");
}

TEST(Legends, ValueTextsAsTheFormatWritesThem) {
  // The values cover both notations and the switch between them: 99999 rounds to four digits as
  // 1E+005, while 0.0001 is still written without an exponent.
  for (const float v : {0.0f, 1.0f, -2.5f, 0.000123456f, 12345.678f, 1e10f, -3e-7f, 99999.0f,
                        100000.0f, 0.0001f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(LegendValueText(v), "     :" + gui::kvFormat("  %.4g", {double(v)})) << v;
}

}  // namespace
}  // namespace scene
