/*
 * The tests drive the post-processor settings through three paths: colour schemes to and from ini
 * text, the case camera to and from its own file, and the settings applied to live scene objects.
 * The file tests work in a temporary folder and compare whole files byte by byte with golden ones
 * or with text built by hand. Load tests first fill the target settings with values unlike the
 * expected ones, so that a field that was loaded, reset or left alone can be told apart. The apply
 * tests set options, call one apply function and read the public fields of the scene, patch, arrow
 * or contour object.
 */
#include "gui/postview/aSchemes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aDoc.h"
#include "gui/postview/tests/postviewFiles.h"

namespace fieldscope {
namespace {

// An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
// returns a value. The file name in the message tells an unread golden file from a real mismatch
// in the caller's comparison.
QByteArray Golden(const char* name) {
  const QByteArray g = ReadAll(QString(KV_TESTDATA) + "/postview/" + name);
  EXPECT_FALSE(g.isEmpty()) << name;
  return g;
}

TEST(ColorScheme, TheDefaultSchemeIsTheGolden) {
  QTemporaryDir dir;
  const QString file = dir.filePath("default.cgl");
  ASSERT_TRUE(SaveColorScheme(file, TPostSettings()));
  const QByteArray text = ReadAll(file);
  EXPECT_EQ(text, Golden("default.cgl"));
  // 12632256 is 0xC0C0C0, silver. The "=" and the line end in the pattern pin the whole value, so
  // a longer number with these digits is not counted.
  EXPECT_EQ(text.count("=12632256\n"), 42 + 2);  // the patch types, ColorDomain, ColorStructCV
  // The search covers the whole text and matches parts of words, so "Step" also rules out StepX,
  // StepY and StepZ.
  for (const char* absent : {"ColorEdge", "ColorVof", "LenMaxVector", "Step"})
    EXPECT_FALSE(text.contains(absent)) << absent;
}

TEST(ColorScheme, SavedAndLoadedBackAfterEveryColourChanged) {
  QTemporaryDir dir;
  const QString file = dir.filePath("mine.cgl");
  TPostSettings s;
  // The patch type slots count from 1 up to and including kPatchTypeCount; slot 0 takes no part in
  // these tests.
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    // Each slot gets its own colour, so slots that change places on the way would show: k = 2
    // gives 0x020406 and k = 42 gives 0x2A547E, still without a carry between the bytes.
    s.PatchTypes[k].Color = scene::TColor(0x010203 * k);
    s.PatchTypes[k].Transparent = k % 2 == 1;
  }
  s.AlfaColor = 0.35f;
  s.ColorBack = 0x515770;
  s.ColorPorousCV = 17;
  s.ColorProbeDOWN = 18;
  s.SceneFont.Font.setFamily("Liberation Mono");
  s.SceneFont.Font.setPointSize(13);
  s.SceneFont.Font.setBold(true);
  s.SceneFont.Color = QColor(0, 128, 255);
  s.VectorOptions.TypeColor = 2;
  s.VectorOptions.ColorMin = 40;
  s.ContourOptions.NoColor = 12;
  s.ContourOptions.ColorMax = 41;
  ASSERT_TRUE(SaveColorScheme(file, s));

  TPostSettings t;
  // The opposite of the flags in s, so each comparison below passes only if the load really
  // replaced the flag.
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) t.PatchTypes[k].Transparent = k % 2 == 0;
  t.ColorEdge = 99;  // not part of a scheme
  t.ColorVof = 98;
  LoadColorScheme(file, t);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    EXPECT_EQ(t.PatchTypes[k].Color, s.PatchTypes[k].Color) << k;
    EXPECT_EQ(t.PatchTypes[k].Transparent, s.PatchTypes[k].Transparent) << k;
  }
  // The comparison is exact although 0.35 has no exact binary form, so the saved text must carry
  // enough digits to give back the same float.
  EXPECT_EQ(t.AlfaColor, 0.35f);
  EXPECT_EQ(t.ColorBack, 0x515770);
  EXPECT_EQ(t.ColorPorousCV, 17);
  EXPECT_EQ(t.ColorProbeDOWN, 18);
  EXPECT_EQ(t.SceneFont.Font.family(), "Liberation Mono");
  EXPECT_EQ(t.SceneFont.Font.pointSize(), 13);
  EXPECT_TRUE(t.SceneFont.Font.bold());
  EXPECT_EQ(t.SceneFont.Color, QColor(0, 128, 255));
  EXPECT_EQ(t.VectorOptions.TypeColor, 2);
  EXPECT_EQ(t.VectorOptions.ColorMin, 40);
  EXPECT_EQ(t.ContourOptions.NoColor, 12);
  EXPECT_EQ(t.ContourOptions.ColorMax, 41);
  EXPECT_EQ(t.ColorEdge, 99);
  EXPECT_EQ(t.ColorVof, 98);

  // Saved again over the file: the same bytes; a section of another program stays.
  const QByteArray first = ReadAll(file);
  // The foreign section goes in front of the scheme. The save must keep both its text and its
  // place, and because t was filled from the file, equal bytes also show that the load lost
  // nothing the save writes.
  WriteAll(file, "[Own]\nKey=1\n\n" + first);
  ASSERT_TRUE(SaveColorScheme(file, t));
  EXPECT_EQ(ReadAll(file), "[Own]\nKey=1\n\n" + first);
  // The folder does not exist, and the save has to report that by its result instead of creating
  // it.
  EXPECT_FALSE(SaveColorScheme(dir.filePath("no/folder/x.cgl"), t));
}

TEST(ColorScheme, APartialSchemeGivesTheNamedDefaults) {
  QTemporaryDir dir;
  const QString file = dir.filePath("part.cgl");
  // The key is written in lower case on purpose: it must still be found as ColorBack. Of the font
  // only the size is given, so the family, character set and colour have to come from the
  // defaults.
  WriteAll(file, "[gl-color]\ncolorback=255\nSceneFont.Size=9\n");
  TPostSettings s;
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    s.PatchTypes[k].Color = 1;
    s.PatchTypes[k].Transparent = true;
  }
  // Not every absent key behaves alike. AlfaColor and ColorGrid keep the values set here, while
  // the patch colours, the font and the vector and contour colours go back to named defaults.
  s.AlfaColor = 0.5f;
  s.ColorGrid = 3;
  s.VectorOptions = {};
  s.VectorOptions.TypeColor = 2;
  s.VectorOptions.ColorMin = s.VectorOptions.ColorMax = 4;
  s.ContourOptions.ColorMin = s.ContourOptions.ColorMax = 5;
  LoadColorScheme(file, s);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    EXPECT_EQ(s.PatchTypes[k].Color, 0xC0C0C0u) << k;  // silver, not the colour it had
    EXPECT_TRUE(s.PatchTypes[k].Transparent) << k;     // the flag it had
  }
  EXPECT_EQ(s.AlfaColor, 0.5f);
  EXPECT_EQ(s.ColorBack, 255);
  EXPECT_EQ(s.ColorGrid, 3);
  EXPECT_EQ(s.SceneFont.Font.family(), "Ms Sans Serif");
  EXPECT_EQ(s.SceneFont.Font.pointSize(), 9);
  EXPECT_EQ(s.SceneFont.CharSet, 204);
  EXPECT_EQ(s.SceneFont.Color, QColor(Qt::black));
  EXPECT_EQ(s.VectorOptions.TypeColor, 0);
  // 16711680 is 0xFF0000. Red sits in the lowest byte, so the default ramp runs from blue at the
  // minimum to red (255) at the maximum.
  EXPECT_EQ(s.VectorOptions.ColorMin, 16711680);
  EXPECT_EQ(s.VectorOptions.ColorMax, 255);
  EXPECT_EQ(s.ContourOptions.ColorMin, 16711680);
  EXPECT_EQ(s.ContourOptions.ColorMax, 255);
  EXPECT_EQ(s.ContourOptions.NoColor, 0);
}

TEST(ColorScheme, FontsThroughTheIniText) {
  gui::IniText ini;
  gui::TKFont f;
  f.Font.setFamily("Arial");
  f.Font.setPointSize(11);
  f.Font.setItalic(true);
  f.CharSet = 0;
  f.Color = QColor(255, 255, 0);
  WriteIniFont(f, ini, "GL-COLOR", "SceneFont");
  // Yellow, red 255 and green 255, becomes 0x00FFFF = 65535 because red is the lowest byte. The
  // flags are written as 0 and 1, and the order of the keys is part of what is checked.
  EXPECT_EQ(ini.Text(),
            "[GL-COLOR]\nSceneFont.Name=Arial\nSceneFont.Size=11\nSceneFont.CharSet=0\n"
            "SceneFont.Color=65535\nSceneFont.Bold=0\nSceneFont.Italic=1\n");
  gui::TKFont g;
  // Section and key prefix are in another case than they were written in; the lookup must ignore
  // that.
  ReadIniFont(g, ini, "gl-color", "scenefont");
  EXPECT_EQ(g.Font.family(), "Arial");
  EXPECT_EQ(g.Font.pointSize(), 11);
  EXPECT_TRUE(g.Font.italic());
  EXPECT_EQ(g.CharSet, 0);
  EXPECT_EQ(g.Color, QColor(255, 255, 0));
  // No key starts with this prefix. The font read before must not shine through: all its
  // properties, italic included, are replaced by the defaults.
  ReadIniFont(g, ini, "GL-COLOR", "Other");
  EXPECT_EQ(g.Font.family(), "Ms Sans Serif");
  EXPECT_EQ(g.Font.pointSize(), 10);
  EXPECT_FALSE(g.Font.italic());
  EXPECT_EQ(g.CharSet, 204);
  EXPECT_EQ(g.Color, QColor(Qt::black));
}

// A camera unlike the defaults, with the zoom boxes of camera.cam.
TPostSettings KnownCamera() {
  TPostSettings s;
  scene::TCameraRecord& c = s.CaseCamera;
  // The record is filled by position, so a change in the order of its fields silently gives these
  // numbers another meaning. The test below reads them back by name.
  c = {true, 1.75f, 40, 75.5f, 2, 1.25f, 0.5f, 0.125f, false, true, 2, 1, 0.3f, false};
  s.VectorOptions.IXmin = 2;
  s.VectorOptions.IXmax = 10;
  s.VectorOptions.IYmin = 1;
  s.VectorOptions.IZmin = 3;
  s.VectorOptions.IZmax = 4;
  s.ContourOptions.IYmin = 5;
  s.ContourOptions.IYmax = 6;
  s.ContourOptions.IZmax = 7;
  return s;
}

TEST(CaseCamera, TheCameraFileIsTheGoldenAndReadsBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath("case.cam");
  ASSERT_TRUE(SaveCameraSettings(file, KnownCamera()));
  EXPECT_EQ(ReadAll(file), Golden("camera.cam"));

  TPostSettings s;
  LoadCameraSettings(file, s);
  const scene::TCameraRecord& c = s.CaseCamera;
  EXPECT_TRUE(c.FlagSet);
  EXPECT_EQ(c.Zoom, 1.75f);
  EXPECT_EQ(c.FI_View, 40);
  EXPECT_EQ(c.TETA_View, 75.5f);
  EXPECT_EQ(c.AXE_UP, 2);
  EXPECT_EQ(c.XPcentre, 1.25f);
  EXPECT_EQ(c.ZPcentre, 0.125f);
  EXPECT_FALSE(c.IsIsotrop);
  EXPECT_TRUE(c.IsPerspective);
  EXPECT_FALSE(c.CanUseMouse);
  EXPECT_EQ(c.NoIsoScaleX, 2);
  // Unlike 1.75 or 0.125, 0.3 has no exact binary form, so this line shows that the text keeps
  // full float precision.
  EXPECT_EQ(c.NoIsoScaleZ, 0.3f);
  EXPECT_EQ(s.VectorOptions.IXmax, 10);
  EXPECT_EQ(s.VectorOptions.IZmin, 3);
  EXPECT_EQ(s.ContourOptions.IYmax, 6);
  EXPECT_EQ(s.ContourOptions.IZmax, 7);
}

TEST(CaseCamera, FlagSetZeroKeepsTheDefaultsButReadsTheZoomBoxes) {
  QTemporaryDir dir;
  const QString file = dir.filePath("off.cam");
  QByteArray text = Golden("camera.cam");
  // The file still holds zoom 1.75, angle 40 and the rest, which the load must now pass over; only
  // the zoom boxes are taken from it.
  text.replace("FlagSet=1", "FlagSet=0");
  WriteAll(file, text);
  TPostSettings s;
  s.CaseCamera.IsPerspective = false;
  SetDefaultCamera(s.CaseCamera);
  LoadCameraSettings(file, s);
  // A reference into s, so it also shows the results of the two later loads into the same
  // settings.
  const scene::TCameraRecord& c = s.CaseCamera;
  EXPECT_FALSE(c.FlagSet);
  EXPECT_EQ(c.Zoom, 1);
  EXPECT_EQ(c.FI_View, 30);
  EXPECT_EQ(c.TETA_View, 60);
  EXPECT_EQ(c.AXE_UP, 0);
  EXPECT_EQ(c.XPcentre, 0.5f);
  EXPECT_TRUE(c.IsIsotrop);
  EXPECT_FALSE(c.IsPerspective);  // SetDefaultCamera keeps it
  EXPECT_TRUE(c.CanUseMouse);
  EXPECT_EQ(c.NoIsoScaleY, 1);
  EXPECT_EQ(s.VectorOptions.IXmin, 2);
  EXPECT_EQ(s.VectorOptions.IZmax, 4);
  EXPECT_EQ(s.ContourOptions.IYmin, 5);
  EXPECT_EQ(s.ContourOptions.IZmax, 7);

  // A file with only FlagSet: the table's defaults for the rest, zoom boxes 0.
  WriteAll(file, "[Camera-Param]\nFlagSet=1\nIsPerspective=x\n");
  // s still carries the boxes and the cleared perspective flag of the first load. The zeros and
  // the true value below therefore prove that absent keys, and the unreadable "x", overwrite old
  // values with defaults.
  LoadCameraSettings(file, s);
  EXPECT_TRUE(c.FlagSet);
  EXPECT_EQ(c.Zoom, 1);
  EXPECT_EQ(c.TETA_View, 60);
  EXPECT_TRUE(c.IsPerspective);
  EXPECT_EQ(s.VectorOptions.IXmin, 0);
  EXPECT_EQ(s.ContourOptions.IZmax, 0);

  // No file at all: nothing set, zoom boxes 0.
  LoadCameraSettings(dir.filePath("none.cam"), s);
  EXPECT_FALSE(c.FlagSet);
}

TEST(CaseCamera, NothingIsWrittenWithoutFlagSet) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kept.cam");
  // The Windows line ends and the hand-written remark would not survive a rewrite unnoticed, so
  // equal bytes mean that the file was left alone.
  const QByteArray before = "[Camera-Param]\r\nFlagSet=1\r\nZoom=3\r\n; by hand\r\n";
  WriteAll(file, before);
  TPostSettings s = KnownCamera();
  s.CaseCamera.FlagSet = false;
  // Having nothing to save counts as success, not as a failed write.
  EXPECT_TRUE(SaveCameraSettings(file, s));
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_TRUE(SaveCameraSettings(dir.filePath("new.cam"), s));
  EXPECT_FALSE(QFile::exists(dir.filePath("new.cam")));
}

TEST(CaseCamera, ASceneViewThroughTheFileOnANewScene) {
  QTemporaryDir dir;
  const QString file = dir.filePath("view.cam");
  scene::TAGLScene a;
  a.SetBoxSize(3, 2, 1);
  a.SetIsoScale(false);
  a.SetAxisScale(1.5f, 0.75f, 2);
  a.SetViewAngles(2, 33.3f, 71.7f);
  a.SetZoom(2.2f);
  a.SetCentre(1.1f, 0.3f, 0.9f);
  a.SetParallelProjection(scene::csPerspective);
  a.CanUseMouse = false;
  TPostSettings s;
  a.GetCamera(s.CaseCamera);
  ASSERT_TRUE(SaveCameraSettings(file, s));

  TPostSettings t;
  LoadCameraSettings(file, t);
  scene::TAGLScene b;
  // Both scenes have the same box, so a difference in the scale or the vectors below can only come
  // from the camera.
  b.SetBoxSize(3, 2, 1);
  b.SetCamera(t.CaseCamera);
  EXPECT_EQ(b.AXE_UP, 2);
  EXPECT_EQ(b.FI_View, a.FI_View);
  EXPECT_EQ(b.TETA_View, a.TETA_View);
  EXPECT_EQ(b.Zoom, a.Zoom);
  EXPECT_EQ(b.Centre, a.Centre);
  EXPECT_EQ(b.IsIsotrop, a.IsIsotrop);
  EXPECT_EQ(b.NoIsoScale, a.NoIsoScale);
  EXPECT_EQ(b.SceneScale, a.SceneScale);
  EXPECT_EQ(b.CameraStyle, scene::csPerspective);
  EXPECT_FALSE(b.CanUseMouse);
  // The test never sets these vectors itself. They are compared within a few units of float
  // rounding, while the stored angles, zoom and centre above must match exactly.
  for (const auto& [u, v] : {std::pair{a.UpVector, b.UpVector}, std::pair{a.ViewDir, b.ViewDir}}) {
    EXPECT_FLOAT_EQ(u.x, v.x);
    EXPECT_FLOAT_EQ(u.y, v.y);
    EXPECT_FLOAT_EQ(u.z, v.z);
  }
}

TEST(ApplySettings, SceneStyleAndPatchSlots) {
  TPostSettings s;
  s.ColorBack = 0x515770;
  s.ColorDomain = 0x111111;
  s.ColorX = 1;
  s.ColorY = 2;
  s.ColorZ = 3;
  s.ColorProbeUP = 4;
  s.ColorProbeDOWN = 5;
  s.SceneFont.Font.setFamily("Liberation Serif");
  s.SceneFont.Font.setPointSize(14);
  s.SceneFont.Color = QColor(0, 255, 255);
  scene::TAGLScene sc;
  ApplySceneStyle(s, sc);
  EXPECT_EQ(sc.BackColor, 0x515770u);
  EXPECT_EQ(sc.ColorDomain, 0x111111u);
  EXPECT_EQ(sc.AxisColorX, 1u);
  EXPECT_EQ(sc.AxisColorY, 2u);
  EXPECT_EQ(sc.AxisColorZ, 3u);
  EXPECT_EQ(sc.MarkerShaftColor, 4u);
  EXPECT_EQ(sc.MarkerTipColor, 5u);
  EXPECT_EQ(sc.TextFont.family(), "Liberation Serif");
  EXPECT_EQ(sc.TextFont.pointSize(), 14);
  EXPECT_EQ(sc.TextFontColor, QColor(0, 255, 255));

  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    // The three bytes differ for each slot, which exposes swapped channels: k = 4 gives 0xFB0804,
    // that is red 4, green 8 and blue 251, each expected below as a fraction of 255.
    s.PatchTypes[k].Color = scene::TColor(k | (2 * k) << 8 | (255 - k) << 16);
    s.PatchTypes[k].Transparent = k % 4 == 0;
  }
  s.AlfaColor = 0.4f;
  s.ColorEdge = 0x0000FF;
  scene::TAGPatch patches(nullptr);
  scene::TACompilePatch objects(nullptr);
  ApplyPatchColors(s, patches);
  ApplyCompilePatchColors(s, objects);
  // Both classes share the type colours through TPatchColours, but each has its own EdgeColor,
  // hence the pointer beside the base.
  for (const auto& [colours, edge] :
       {std::pair<const scene::TPatchColours*, const scene::TAPoint4*>{&patches,
                                                                       &patches.EdgeColor},
        {&objects, &objects.EdgeColor}}) {
    for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
      const scene::TAPoint4& c = colours->TypeColors[k];
      EXPECT_FLOAT_EQ(c.x, float(k) / 255) << k;
      EXPECT_FLOAT_EQ(c.y, float(2 * k) / 255) << k;
      EXPECT_FLOAT_EQ(c.z, float(255 - k) / 255) << k;
      // Alpha stays 1 for transparent types too; transparency is carried by the flag and the
      // common AlfaColor.
      EXPECT_EQ(c.w, 1) << k;
      EXPECT_EQ(colours->Transparent[k], k % 4 == 0) << k;
    }
    EXPECT_EQ(colours->AlfaColor, 0.4f);
    EXPECT_EQ(edge->x, 1);
    EXPECT_EQ(edge->y, 0);
    EXPECT_EQ(edge->z, 0);
    EXPECT_EQ(edge->w, 1);
  }
}

// A document of 12 × 8 × 6 cells whose field runs over 2..11, 2..7, 2..5.
void FieldRanges(TADoc& d) {
  // The field is narrower than the grid at both ends of each axis, so limits cut to the grid (8
  // along J) differ from limits cut to the field (7).
  d.NX = 12, d.NY = 8, d.NZ = 6;
  d.FieldIFirst = 2, d.FieldILast = 11;
  d.FieldJFirst = 2, d.FieldJLast = 7;
  d.FieldKFirst = 2, d.FieldKLast = 5;
}

TEST(ApplySettings, ArrowsTakeTheVectorOptions) {
  TADoc d;
  FieldRanges(d);
  scene::TAGLScene sc;
  sc.SetBoxSize(3, 4, 12);
  scene::TAGVector v(&d);
  // The arrows must belong to the scene before the settings are applied: the box for the automatic
  // length is set only on the scene.
  sc.AddObject(&v);
  TPostSettings s;
  TVectorOptions& o = s.VectorOptions;
  o.TypeColor = 2;
  o.ColorMin = 0x00FF00;
  o.ColorMax = 0x123456;
  o.StepX = 2, o.StepY = 0, o.StepZ = 3;
  // A zero limit means the end of the field and limits outside are cut to it: I 3..0 becomes
  // 3..11, J 1..40 becomes 2..7, and K 4..4 stays a single layer. In the same way a step of 0 is
  // raised to 1.
  o.IXmin = 3, o.IXmax = 0, o.IYmin = 1, o.IYmax = 40, o.IZmin = 4, o.IZmax = 4;
  o.LenMaxVector = 0;
  o.OneLength = true;
  ApplyVectorSettings(s, v);
  EXPECT_EQ(v.ColorMode, 2);
  EXPECT_EQ(v.LowColor, 0x00FF00u);
  EXPECT_EQ(v.HighColor, 0x123456u);
  EXPECT_EQ(v.StepI, 2);
  EXPECT_EQ(v.StepJ, 1);
  EXPECT_EQ(v.StepK, 3);
  EXPECT_EQ(v.Box, (scene::TCellBox{3, 11, 2, 7, 4, 4}));
  EXPECT_FLOAT_EQ(v.ArrowLength, 0.65f);  // automatic: 5 % of the box diagonal 13
  EXPECT_TRUE(v.EqualLength);
  o.LenMaxVector = 1.5f;
  ApplyVectorSettings(s, v);
  EXPECT_FLOAT_EQ(v.ArrowLength, 1.5f);
}

TEST(ApplySettings, ContourTakesTheContourOptions) {
  TADoc d;
  FieldRanges(d);
  scene::TAGLScene sc;
  scene::TAGContour c(&d);
  sc.AddObject(&c);
  TPostSettings s;
  TContourOptions& o = s.ContourOptions;
  o.Scale = 40;
  o.ColorMin = 0x0000FF;
  o.ColorMax = 0xFF0000;
  o.NoColor = 7;
  // The same rules as for the arrows: I 0..5 gives 2..5, J 3..0 gives 3..7 and K 2..9 gives 2..5.
  o.IXmin = 0, o.IXmax = 5, o.IYmin = 3, o.IYmax = 0, o.IZmin = 2, o.IZmax = 9;
  ApplyContourSettings(s, c);
  EXPECT_EQ(c.ReliefPercent, 40);
  EXPECT_EQ(c.PaletteKind, 7);
  EXPECT_FLOAT_EQ(c.LowColor.x, 1);
  EXPECT_FLOAT_EQ(c.HighColor.z, 1);
  // The call also hands the palette and its end colours to the scene the contour was added to, so
  // AddObject has to come first.
  EXPECT_EQ(sc.RampKind, 7);
  EXPECT_FLOAT_EQ(sc.RampColorMin.x, 1);
  EXPECT_EQ(c.Box, (scene::TCellBox{2, 5, 3, 7, 2, 5}));
}

}  // namespace
}  // namespace fieldscope
