/*
 * Fills the postprocessor's settings with defaults, loads them from a sectioned storage and saves
 * them back. Tables pairing a storage key with a member pointer drive both directions, so the
 * integers read and written are the same set. Loading takes a freshly constructed record as the
 * source of most defaults and finally resets the options that are not stored. Keys are looked up
 * in the storage's current section, so the order of calls decides where a value lands; the
 * caller's section is put back at the end.
 */
#include "gui/postview/aPostSettings.h"

#include <QLocale>

#include "gui/common/IniText.h"
#include "gui/common/kvFormat.h"

namespace fieldscope {

namespace {

// Colour values hold blue in the high byte and red in the low one, so 0x00FFFF is green plus red,
// which is yellow; read as RGB it would be cyan.
constexpr TColorValue kSilver = 0xC0C0C0, kYellow = 0x00FFFF;

gui::TKFont Font(const char* name, TColorValue colour) {
  gui::TKFont f;
  f.Font.setFamily(name);
  f.Font.setPointSize(10);
  f.Color = gui::ColorFromBGR(colour);
  return f;
}

// The section of the storage is kept around the work.
template <class Work>
void KeepSection(gui::KvFormStorage& storage, Work work) {
  const QString current = storage.IniSection;
  work();
  storage.IniSection = current;
}

// A real stored as text: the text with "." as decimal point, the default when it is no number.
float ReadReal(const gui::KvFormStorage& storage, const QString& key, float def) {
  return gui::StrToSingle(storage.ReadString(key, {}), def);
}

// "%-13.5g", trimmed.
QString G5Text(float v) {
  // Five significant digits are kept, so 123.4567 is written as "123.46". The padding that the
  // width of 13 adds is trimmed off again.
  return gui::kvFormat("%-13.5g", {double(v)}).trimmed();
}

// The stored integers of the records (the ini file keeps its keys in an order of its own).
constexpr TIntKey<TGraphSettings> kGraphKeys[] = {
    {"ColorBack", &TGraphSettings::ColorBack},     {"ColorLine", &TGraphSettings::ColorLine},
    {"ColorMarker", &TGraphSettings::ColorMarker}, {"ColorBAR", &TGraphSettings::ColorBAR},
    {"MarkerID", &TGraphSettings::MarkerID},       {"LineWidth", &TGraphSettings::LineWidth},
};
constexpr TIntKey<TVectorOptions> kVectorKeys[] = {
    {"ColorMin", &TVectorOptions::ColorMin},   {"ColorMax", &TVectorOptions::ColorMax},
    {"TypeColor", &TVectorOptions::TypeColor}, {"StepX", &TVectorOptions::StepX},
    {"StepY", &TVectorOptions::StepY},         {"StepZ", &TVectorOptions::StepZ},
};
constexpr TIntKey<TContourOptions> kContourKeys[] = {
    {"ColorMin", &TContourOptions::ColorMin},
    {"ColorMax", &TContourOptions::ColorMax},
    {"Scale", &TContourOptions::Scale},
    {"NoColor", &TContourOptions::NoColor},
};
constexpr TIntKey<TSurfaceOptP> kSurfaceKeys[] = {
    {"ColorBack", &TSurfaceOptP::ColorBack},   {"ColorAxe", &TSurfaceOptP::ColorAxe},
    {"ColorUpper", &TSurfaceOptP::ColorUpper}, {"ColorLower", &TSurfaceOptP::ColorLower},
    {"ColorLine", &TSurfaceOptP::ColorLine},
};

// The integers of the table in the section; a missing key or a text that is no number gives
// the default record's value.
template <class R, class Keys>
void ReadInts(gui::KvFormStorage& storage, const char* section, R& r, const R& def,
              const Keys& keys) {
  // The section stays current after the return, and LoadPostSettings relies on that: the reals,
  // flags and formats it reads right after a table come from the same section.
  storage.IniSection = section;
  for (const TIntKey<R>& k : keys) r.*k.Field = storage.ReadInteger(k.Key, def.*k.Field);
}

template <class R, class Keys>
void WriteInts(gui::KvFormStorage& storage, const char* section, const R& r, const Keys& keys) {
  // As in ReadInts, the section stays current for the single values that SavePostSettings writes
  // next.
  storage.IniSection = section;
  for (const TIntKey<R>& k : keys) storage.WriteInteger(k.Key, r.*k.Field);
}

}  // namespace

// The 13 must follow the number of rows. Too small a number does not compile, and too large a one
// adds blank rows that ReadInts and WriteInts would still visit.
const std::array<TIntKey<TPostSettings>, 13> kSceneColourKeys = {{
    {"ColorBack", &TPostSettings::ColorBack},
    {"ColorDomain", &TPostSettings::ColorDomain},
    {"ColorX", &TPostSettings::ColorX},
    {"ColorY", &TPostSettings::ColorY},
    {"ColorZ", &TPostSettings::ColorZ},
    {"ColorProbeUP", &TPostSettings::ColorProbeUP},
    {"ColorProbeDOWN", &TPostSettings::ColorProbeDOWN},
    {"ColorGrid", &TPostSettings::ColorGrid},
    {"ColorFlowCV", &TPostSettings::ColorFlowCV},
    {"ColorStructCV", &TPostSettings::ColorStructCV},
    {"ColorPorousCV", &TPostSettings::ColorPorousCV},
    {"ColorVof", &TPostSettings::ColorVof},
    {"ColorVofEdge", &TPostSettings::ColorVofEdge},
}};

// Builds the complete default record, which LoadPostSettings also uses for missing keys. Patch
// types are numbered from 1, and all start silver and opaque.
TPostSettings::TPostSettings()
    : DialogFont(Font("Tahoma", 0)),
      EditFont(Font("Lucida Console", 0)),
      TableFont(Font("Tahoma", 0)),
      SceneFont(Font("Arial", kYellow)) {
  GraphSettings.FontAxe = Font("Arial", 0);
  SurfaceOptP.FontAxe = Font("Ms Sans Serif", 0);
  scene::InitPatchTypeNames(PatchTypes);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    PatchTypes[k].Color = kSilver;
    PatchTypes[k].Transparent = false;
  }
  SelectEdition(*this, {});
}

void SelectEdition(TPostSettings& s, const gui::KvInstall& install) {
  s.EditionTitle = "Постпроцессор KVOR";
  s.EditionVersion = "3.00";
  s.EditionNotice = "© 1985-2023";
  s.EditionLink = "";
  s.ProgramCaption = "Постпроцессор Kvor:";
  // An empty install folder skips the lookup and keeps "3.00". The partner edition changes the
  // version text alone.
  if (!install.InstallDir.isEmpty() && gui::ReadExVersion(install) == gui::kPartnerEditionCode)
    s.EditionVersion = "2.01";
}

void LoadPostSettings(gui::KvFormStorage& storage, TPostSettings& s) {
  // Sets the default for the whole program: QLocale objects constructed without a locale
  // afterwards use "." as decimal point, whatever the system's language.
  QLocale::setDefault(QLocale::c());
  // Defaults come from this fresh record and not from s, so loading twice does not let earlier
  // values stand in for missing keys. The edition texts in s are not touched.
  const TPostSettings d;
  // The names must be set before the patch loop, which uses them as storage keys.
  scene::InitPatchTypeNames(s.PatchTypes);
  KeepSection(storage, [&] {
    const QColor black(Qt::black);
    gui::ReadFont(s.DialogFont, storage, "MAIN", "DialogFont", "Tahoma", black);
    gui::ReadFont(s.EditFont, storage, "MAIN", "EditFont", "Lucida Console", black);

    ReadInts(storage, "FUN", s.GraphSettings, d.GraphSettings, kGraphKeys);
    gui::ReadFont(s.GraphSettings.FontAxe, storage, "Fun", "FontAxe", "Arial", black);

    gui::ReadFont(s.TableFont, storage, "Table", "Font", "Tahoma", black);
    // No section is set for this key: it is read from whichever one the calls above left current.
    // SavePostSettings writes it at the same point, after the table font, so the two must be moved
    // together. The text is cut to 10 characters.
    s.TableFormat = storage.ReadString("Format", d.TableFormat).left(10);

    storage.IniSection = "GL_PATCH";
    for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
      scene::TPatchType& t = s.PatchTypes[k];
      // The type's name is the key of its colour, and "TRAN" before the name that of its
      // transparency. A type named "WALL" would use "WALL" and "TRANWALL", so renaming a type
      // loses its stored values.
      t.Color = scene::TColor(storage.ReadInteger(t.Name, TColorValue(d.PatchTypes[k].Color)));
      t.Transparent = storage.ReadBoolean("TRAN" + t.Name, false);
    }
    s.AlfaColor = ReadReal(storage, "AlfaColor", 1.0f);
    s.ColorEdge = storage.ReadInteger("ColorEdge", d.ColorEdge);

    ReadInts(storage, "GL_COLOR", s, d, kSceneColourKeys);
    // The scene font has its own section, spelled with a hyphen, while the colours use an
    // underscore. Loading and saving agree on this, and a change on one side alone would lose the
    // stored font.
    gui::ReadFont(s.SceneFont, storage, "GL-COLOR", "SceneFont", "Arial",
                  gui::ColorFromBGR(kYellow));

    ReadInts(storage, "VECTOR", s.VectorOptions, d.VectorOptions, kVectorKeys);
    s.VectorOptions.LenMaxVector = ReadReal(storage, "LenMaxVector", d.VectorOptions.LenMaxVector);

    ReadInts(storage, "Contour", s.ContourOptions, d.ContourOptions, kContourKeys);

    TSurfaceOptP& p = s.SurfaceOptP;
    const TSurfaceOptP& dp = d.SurfaceOptP;
    ReadInts(storage, "SurFace", p, dp, kSurfaceKeys);
    p.ViewPhi = ReadReal(storage, "ViewPhi", dp.ViewPhi);
    p.ViewTeta = ReadReal(storage, "ViewTeta", dp.ViewTeta);
    p.ViewRho = ReadReal(storage, "ViewRho", dp.ViewRho);
    p.isAxes = storage.ReadBoolean("isAxes", dp.isAxes);
    p.isProportionXY = storage.ReadBoolean("isProportionXY", dp.isProportionXY);
    p.FormatAxeX = storage.ReadString("FormatAxeX", dp.FormatAxeX);
    p.FormatAxeY = storage.ReadString("FormatAxeY", dp.FormatAxeY);
    p.FormatAxeZ = storage.ReadString("FormatAxeZ", dp.FormatAxeZ);
    gui::ReadFont(p.FontAxe, storage, "SurFace", "FontAxe", "Ms Sans Serif", black);
  });
  // What is not stored starts at its fixed value.
  static_cast<TIndexBox&>(s.VectorOptions) = {};
  // The cast assigns the TIndexBox base alone, so the contour options just read from the storage
  // survive.
  static_cast<TIndexBox&>(s.ContourOptions) = {};
  s.VectorOptions.OneScale = s.VectorOptions.OneLength = false;
  s.ContourOptions.OneRange = false;
  s.SurfaceOptP.RatioXY = 1;
  s.DrawDomainFrame = true;
  s.CaseCamera.FlagSet = false;
}

// Writes the groups in the order in which LoadPostSettings reads them. The index boxes, the
// single-scale, single-length and single-range flags, RatioXY, DrawDomainFrame and the camera flag
// are not written, as loading gives them fixed values.
void SavePostSettings(gui::KvFormStorage& storage, const TPostSettings& s) {
  KeepSection(storage, [&] {
    gui::WriteFont(s.DialogFont, storage, "MAIN", "DialogFont");
    gui::WriteFont(s.EditFont, storage, "MAIN", "EDitFont");

    WriteInts(storage, "FUN", s.GraphSettings, kGraphKeys);
    gui::WriteFont(s.GraphSettings.FontAxe, storage, "FUN", "FontAxe");

    gui::WriteFont(s.TableFont, storage, "Table", "Font");
    storage.WriteString("Format", s.TableFormat);

    storage.IniSection = "GL_PATCH";
    // The keys are the current names in s.PatchTypes, which must match those that
    // InitPatchTypeNames sets for the values to be found again.
    for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
      const scene::TPatchType& t = s.PatchTypes[k];
      storage.WriteInteger(t.Name, TColorValue(t.Color));
      storage.WriteBoolean("TRAN" + t.Name, t.Transparent);
    }
    storage.WriteString("AlfaColor", gui::ShortestSingleText(s.AlfaColor));
    storage.WriteInteger("ColorEdge", s.ColorEdge);

    WriteInts(storage, "GL_COLOR", s, kSceneColourKeys);
    gui::WriteFont(s.SceneFont, storage, "GL-COLOR", "SceneFont");

    WriteInts(storage, "VECTOR", s.VectorOptions, kVectorKeys);
    storage.WriteString("LenMaxVector", "0");

    WriteInts(storage, "Contour", s.ContourOptions, kContourKeys);

    const TSurfaceOptP& p = s.SurfaceOptP;
    WriteInts(storage, "SurFace", p, kSurfaceKeys);
    // The view angles and distance go through G5Text, so a reload can differ from the present view
    // beyond the fifth digit.
    storage.WriteString("ViewPhi", G5Text(p.ViewPhi));
    storage.WriteString("ViewTeta", G5Text(p.ViewTeta));
    storage.WriteString("ViewRho", G5Text(p.ViewRho));
    storage.WriteBoolean("isAxes", p.isAxes);
    storage.WriteBoolean("isProportionXY", p.isProportionXY);
    storage.WriteString("FormatAxeX", p.FormatAxeX);
    storage.WriteString("FormatAxeY", p.FormatAxeY);
    storage.WriteString("FormatAxeZ", p.FormatAxeZ);
    gui::WriteFont(p.FontAxe, storage, "SurFace", "FontAxe");
  });
}

}  // namespace fieldscope
