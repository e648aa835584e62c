/*
 * Moves display settings between TPostSettings, ini files and the scene objects. Colour schemes
 * and case cameras are read into, or written from, one TPostSettings that the caller owns; the
 * Apply functions then copy its fields into a scene, patch, arrow or contour object. Loading
 * changes the settings alone, so a loaded scheme or zoom box reaches an object only through a
 * later Apply call. Key tables pair an ini key with a member pointer, and reading and writing loop
 * over the same table so that both sides agree on the names.
 */
#include "gui/postview/aSchemes.h"

#include <span>

namespace fieldscope {

namespace {

constexpr TColorValue kSilver = 0xC0C0C0;

// A scheme holds the first eleven scene colours.
constexpr std::size_t kSchemeColourCount = 11;

// The camera's reals and flags in the file's order of each kind, with their defaults.
struct CameraReal {
  const char* Key;
  float scene::TCameraRecord::*Field;
  // Serves twice: as the value of a missing key in ReadReals and as the reset value in
  // SetDefaultCamera, so both give the same camera.
  float Default;
};
constexpr CameraReal kCameraReals[] = {
    {"Zoom", &scene::TCameraRecord::Zoom, 1},
    {"FI_View", &scene::TCameraRecord::FI_View, 30},
    {"TETA_View", &scene::TCameraRecord::TETA_View, 60},
};
constexpr CameraReal kCameraCentre[] = {
    {"XPcentre", &scene::TCameraRecord::XPcentre, 0.5f},
    {"YPcentre", &scene::TCameraRecord::YPcentre, 0.5f},
    {"ZPcentre", &scene::TCameraRecord::ZPcentre, 0.5f},
};
constexpr CameraReal kCameraScales[] = {
    {"NoIsoScaleX", &scene::TCameraRecord::NoIsoScaleX, 1},
    {"NoIsoScaleY", &scene::TCameraRecord::NoIsoScaleY, 1},
    {"NoIsoScaleZ", &scene::TCameraRecord::NoIsoScaleZ, 1},
};
struct CameraFlag {
  const char* Key;
  // There is no default column: LoadCameraSettings reads a missing flag as true, while
  // SetDefaultCamera sets two of the three itself.
  bool scene::TCameraRecord::*Field;
};
constexpr CameraFlag kCameraFlags[] = {
    {"IsIsotrop", &scene::TCameraRecord::IsIsotrop},
    {"IsPerspective", &scene::TCameraRecord::IsPerspective},
    {"CanUseMouse", &scene::TCameraRecord::CanUseMouse},
};
const char* const kCameraSection = "Camera-Param";

template <class Keys>
void ReadReals(const gui::IniText& ini, scene::TCameraRecord& c, const Keys& keys) {
  for (const CameraReal& k : keys) c.*k.Field = ini.ReadFloat(kCameraSection, k.Key, k.Default);
}

template <class Keys>
void WriteReals(gui::IniText& ini, const scene::TCameraRecord& c, const Keys& keys) {
  for (const CameraReal& k : keys) ini.WriteFloat(kCameraSection, k.Key, c.*k.Field);
}

// The six keys of an index box, in the file's order.
struct BoxKey {
  const char* Key;
  // Points into the base TIndexBox, so one table serves both TVectorOptions and TContourOptions.
  std::int32_t TIndexBox::*Field;
};
constexpr BoxKey kBoxKeys[] = {
    {"IXmin", &TIndexBox::IXmin}, {"IXmax", &TIndexBox::IXmax}, {"IYmin", &TIndexBox::IYmin},
    {"IYmax", &TIndexBox::IYmax}, {"IZmin", &TIndexBox::IZmin}, {"IZmax", &TIndexBox::IZmax},
};

// A missing key gives 0, so a file without the section resets the box to the whole grid instead of
// keeping the bounds of the case before.
void ReadBox(const gui::IniText& ini, const QString& section, TIndexBox& box) {
  for (const BoxKey& k : kBoxKeys) box.*k.Field = ini.ReadInteger(section, k.Key, 0);
}

void WriteBox(gui::IniText& ini, const QString& section, const TIndexBox& box) {
  for (const BoxKey& k : kBoxKeys) ini.WriteInteger(section, k.Key, box.*k.Field);
}

// The slots, the opacity and the edge colour of a patch object.
void SetPatchColours(const TPostSettings& s, scene::TPatchColours& colours,
                     scene::TAPoint4& edgeColor) {
  // Types count from 1 and slot k belongs to type k; slot 0 is not written.
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    // Alpha stays 1 even for a transparent type: the opacity travels separately in AlfaColor, next
    // to the Transparent flag.
    colours.TypeColors[k] = scene::ColorToGLColor(s.PatchTypes[k].Color, 1);
    colours.Transparent[k] = s.PatchTypes[k].Transparent;
  }
  colours.AlfaColor = s.AlfaColor;
  edgeColor = scene::ColorToGLColor(scene::TColor(s.ColorEdge), 1);
}

}  // namespace

void WriteIniFont(const gui::TKFont& font, gui::IniText& ini, const QString& section,
                  const QString& prefix) {
  ini.WriteString(section, prefix + ".Name", font.Font.family());
  // QFont gives a point size of -1 when the font was sized in pixels; ReadIniFont turns such a
  // stored value into 10.
  ini.WriteInteger(section, prefix + ".Size", font.Font.pointSize());
  ini.WriteInteger(section, prefix + ".CharSet", font.CharSet);
  ini.WriteInteger(section, prefix + ".Color", gui::ColorToBGR(font.Color));
  ini.WriteBool(section, prefix + ".Bold", font.Font.bold());
  ini.WriteBool(section, prefix + ".Italic", font.Font.italic());
}

void ReadIniFont(gui::TKFont& font, const gui::IniText& ini, const QString& section,
                 const QString& prefix) {
  font.Font.setFamily(ini.ReadString(section, prefix + ".Name", "Ms Sans Serif"));
  const int size = ini.ReadInteger(section, prefix + ".Size", 10);
  // QFont accepts only point sizes above 0, so a stored 0 or -1 becomes 10, the same as a missing
  // key.
  font.Font.setPointSize(size > 0 ? size : 10);
  // Keeps the low byte, so the result lies in 0..255: a stored 460 gives 204.
  font.CharSet = ini.ReadInteger(section, prefix + ".CharSet", 204) & 0xFF;
  font.Color = gui::ColorFromBGR(ini.ReadInteger(section, prefix + ".Color", 0));
  font.Font.setBold(ini.ReadBool(section, prefix + ".Bold", false));
  font.Font.setItalic(ini.ReadBool(section, prefix + ".Italic", false));
}

void LoadColorScheme(const QString& fileName, TPostSettings& s) {
  gui::IniText ini;
  ini.LoadFromFile(fileName);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    scene::TPatchType& t = s.PatchTypes[k];
    // The patch type's name is the key, so a renamed type no longer finds the colour stored under
    // its old name and turns silver. The flag below falls back to its current value instead.
    t.Color = scene::TColor(ini.ReadInteger("GL-PATCH", t.Name, kSilver));
    t.Transparent = ini.ReadBool("GL-PATCH", "TRAN" + t.Name, t.Transparent);
  }
  s.AlfaColor = ini.ReadFloat("GL-PATCH", "AlfaColor", s.AlfaColor);
  for (std::size_t i = 0; i < kSchemeColourCount; ++i) {
    const TIntKey<TPostSettings>& c = kSceneColourKeys[i];
    // The current value is the default, so an incomplete scheme changes just the colours it names.
    s.*c.Field = ini.ReadInteger("GL-COLOR", c.Key, s.*c.Field);
  }
  ReadIniFont(s.SceneFont, ini, "GL-COLOR", "SceneFont");
  // Unlike the scene colours, these fall back to fixed values, so the result does not depend on
  // the scheme loaded before. With blue in the high byte, 0xFF0000 is blue and 0x0000FF red.
  // Steps, arrow length, relief scale and zoom boxes are not part of a scheme and stay as they
  // are.
  s.VectorOptions.ColorMin = ini.ReadInteger("VECTOR", "ColorMin", 0xFF0000);
  s.VectorOptions.TypeColor = ini.ReadInteger("VECTOR", "TypeColor", 0);
  s.VectorOptions.ColorMax = ini.ReadInteger("VECTOR", "ColorMax", 0x0000FF);
  s.ContourOptions.ColorMin = ini.ReadInteger("Contour", "ColorMin", 0xFF0000);
  s.ContourOptions.ColorMax = ini.ReadInteger("Contour", "ColorMax", 0x0000FF);
  s.ContourOptions.NoColor = ini.ReadInteger("Contour", "NoColor", 0);
}

bool SaveColorScheme(const QString& fileName, const TPostSettings& s) {
  gui::IniText ini;
  // Reads the existing file first so that the writes below replace single keys; without this,
  // saving would drop the sections a scheme does not own.
  ini.LoadFromFile(fileName);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    const scene::TPatchType& t = s.PatchTypes[k];
    ini.WriteInteger("GL-PATCH", t.Name, TColorValue(t.Color));
    ini.WriteBool("GL-PATCH", "TRAN" + t.Name, t.Transparent);
  }
  ini.WriteFloat("GL-PATCH", "AlfaColor", s.AlfaColor);
  for (std::size_t i = 0; i < kSchemeColourCount; ++i)
    ini.WriteInteger("GL-COLOR", kSceneColourKeys[i].Key, s.*kSceneColourKeys[i].Field);
  WriteIniFont(s.SceneFont, ini, "GL-COLOR", "SceneFont");
  ini.WriteInteger("VECTOR", "ColorMin", s.VectorOptions.ColorMin);
  ini.WriteInteger("VECTOR", "ColorMax", s.VectorOptions.ColorMax);
  ini.WriteInteger("VECTOR", "TypeColor", s.VectorOptions.TypeColor);
  ini.WriteInteger("Contour", "ColorMin", s.ContourOptions.ColorMin);
  ini.WriteInteger("Contour", "ColorMax", s.ContourOptions.ColorMax);
  ini.WriteInteger("Contour", "NoColor", s.ContourOptions.NoColor);
  return ini.SaveToFile(fileName);
}

void SetDefaultCamera(scene::TCameraRecord& camera) {
  // With FlagSet false, SaveCameraSettings writes nothing until the flag is set again.
  camera.FlagSet = false;
  // The spans keep each table's length; a plain braced list of the arrays would deduce pointers,
  // which the inner loop cannot walk.
  for (const auto& keys :
       {std::span<const CameraReal>(kCameraReals), std::span<const CameraReal>(kCameraCentre),
        std::span<const CameraReal>(kCameraScales)})
    for (const CameraReal& k : keys) camera.*k.Field = k.Default;
  camera.AXE_UP = 0;
  // Set one by one rather than through kCameraFlags, because IsPerspective must keep its value.
  camera.IsIsotrop = true;
  camera.CanUseMouse = true;
}

void LoadCameraSettings(const QString& fileName, TPostSettings& s) {
  gui::IniText ini;
  ini.LoadFromFile(fileName);
  scene::TCameraRecord& c = s.CaseCamera;
  c.FlagSet = ini.ReadBool(kCameraSection, "FlagSet", false);
  // Without a stored camera only FlagSet changes; the zoom, angles, centre and scales of
  // CaseCamera keep their previous values, so callers must test FlagSet before using them.
  if (c.FlagSet) {
    ReadReals(ini, c, kCameraReals);
    c.AXE_UP = ini.ReadInteger(kCameraSection, "AXE_UP", 0);
    ReadReals(ini, c, kCameraCentre);
    for (const CameraFlag& k : kCameraFlags) c.*k.Field = ini.ReadBool(kCameraSection, k.Key, true);
    ReadReals(ini, c, kCameraScales);
  }
  // Outside the test on FlagSet, so the boxes are replaced on every load.
  ReadBox(ini, "Vector-Zoom", s.VectorOptions);
  ReadBox(ini, "Contour-Zoom", s.ContourOptions);
}

bool SaveCameraSettings(const QString& fileName, const TPostSettings& s) {
  const scene::TCameraRecord& c = s.CaseCamera;
  // Counts as success, since nothing had to be written. An existing file stays untouched,
  // including its zoom boxes.
  if (!c.FlagSet) return true;
  gui::IniText ini;
  ini.LoadFromFile(fileName);
  ini.WriteBool(kCameraSection, "FlagSet", true);
  // The calls follow the file's key order: view reals, AXE_UP, centre, flags, scales. That is why
  // the reals are split into three tables.
  WriteReals(ini, c, kCameraReals);
  ini.WriteInteger(kCameraSection, "AXE_UP", c.AXE_UP);
  WriteReals(ini, c, kCameraCentre);
  for (const CameraFlag& k : kCameraFlags) ini.WriteBool(kCameraSection, k.Key, c.*k.Field);
  WriteReals(ini, c, kCameraScales);
  WriteBox(ini, "Vector-Zoom", s.VectorOptions);
  WriteBox(ini, "Contour-Zoom", s.ContourOptions);
  return ini.SaveToFile(fileName);
}

void ApplyPatchColors(const TPostSettings& s, scene::TAGPatch& patches) {
  SetPatchColours(s, patches, patches.EdgeColor);
}

void ApplyCompilePatchColors(const TPostSettings& s, scene::TACompilePatch& patches) {
  SetPatchColours(s, patches, patches.EdgeColor);
}

void ApplySceneStyle(const TPostSettings& s, scene::TAGLScene& scene) {
  scene.SetColorBack(scene::TColor(s.ColorBack));
  scene.SetColorDomain(scene::TColor(s.ColorDomain));
  scene.AxisColorX = scene::TColor(s.ColorX);
  scene.AxisColorY = scene::TColor(s.ColorY);
  scene.AxisColorZ = scene::TColor(s.ColorZ);
  scene.MarkerShaftColor = scene::TColor(s.ColorProbeUP);
  scene.MarkerTipColor = scene::TColor(s.ColorProbeDOWN);
  scene.SetSceneFont(s.SceneFont.Font);
  // TKFont keeps the colour beside its QFont, so passing the font alone would leave the text in
  // its old colour.
  scene.TextFontColor = s.SceneFont.Color;
}

void ApplyVectorSettings(const TPostSettings& s, scene::TAGVector& vectors) {
  const TVectorOptions& o = s.VectorOptions;
  vectors.SetColors(o.TypeColor, scene::TColor(o.ColorMin), scene::TColor(o.ColorMax));
  vectors.SetSteps(o.StepX, o.StepY, o.StepZ);
  // Bounds go over as stored, with an upper bound of 0 still meaning the last cell; they are not
  // resolved against the grid here.
  vectors.SetBox(o.IXmin, o.IXmax, o.IYmin, o.IYmax, o.IZmin, o.IZmax);
  vectors.SetArrowLength(o.LenMaxVector);
  vectors.SetEqualLength(o.OneLength);
}

void ApplyContourSettings(const TPostSettings& s, scene::TAGContour& contour) {
  const TContourOptions& o = s.ContourOptions;
  contour.SetReliefScale(o.Scale);
  // NoColor also carries the negative mode codes, so it must not be clamped to a count: -3 asks
  // for grey, 16 for sixteen colours.
  contour.SetColors(scene::TColor(o.ColorMin), scene::TColor(o.ColorMax), o.NoColor);
  contour.SetBox(o.IXmin, o.IXmax, o.IYmin, o.IYmax, o.IZmin, o.IZmax);
}

}  // namespace fieldscope
