/*
 * Tests that the post-processor settings survive a trip through the ini file, and that the edition
 * texts follow the installation's config file. The settings tests share a fixture that gives each
 * test its own temporary home and ini storage. SavePostSettings writes to that storage, and Load
 * reads it back into a fresh struct that the helpers compare field by field. One test starts with
 * no file, one saves and reloads changed settings, and one reads a hand-written file with
 * malformed values. The edition test stands apart and builds a small installation directory for
 * each case.
 */
#include "gui/postview/aPostSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/tests/postviewFiles.h"

namespace fieldscope {
namespace {

// Size 10, character set 204 and plain style are common to the six default fonts, so a caller
// passes only family and colour. The label goes into the failure message because the failing line
// is the same for every font.
void ExpectFont(const gui::TKFont& f, const char* name, const QColor& colour, const char* what) {
  EXPECT_EQ(f.Font.family(), name) << what;
  EXPECT_EQ(f.Font.pointSize(), 10) << what;
  EXPECT_EQ(f.CharSet, 204) << what;
  EXPECT_EQ(f.Color, colour) << what;
  EXPECT_FALSE(f.Font.bold()) << what;
  EXPECT_FALSE(f.Font.italic()) << what;
}

void ExpectSameFont(const gui::TKFont& a, const gui::TKFont& b, const char* what) {
  EXPECT_EQ(a.Font.family(), b.Font.family()) << what;
  EXPECT_EQ(a.Font.pointSize(), b.Font.pointSize()) << what;
  EXPECT_EQ(a.Font.bold(), b.Font.bold()) << what;
  EXPECT_EQ(a.Font.italic(), b.Font.italic()) << what;
  EXPECT_EQ(a.CharSet, b.CharSet) << what;
  EXPECT_EQ(a.Color, b.Color) << what;
}

// Every stored field of the two settings is the same.
void ExpectSameStored(const TPostSettings& a, const TPostSettings& b) {
  ExpectSameFont(a.DialogFont, b.DialogFont, "DialogFont");
  ExpectSameFont(a.EditFont, b.EditFont, "EditFont");
  ExpectSameFont(a.GraphSettings.FontAxe, b.GraphSettings.FontAxe, "graph FontAxe");
  ExpectSameFont(a.TableFont, b.TableFont, "TableFont");
  ExpectSameFont(a.SceneFont, b.SceneFont, "SceneFont");
  ExpectSameFont(a.SurfaceOptP.FontAxe, b.SurfaceOptP.FontAxe, "surface FontAxe");
  const TGraphSettings &ga = a.GraphSettings, &gb = b.GraphSettings;
  EXPECT_EQ(ga.ColorBack, gb.ColorBack);
  EXPECT_EQ(ga.ColorLine, gb.ColorLine);
  EXPECT_EQ(ga.ColorMarker, gb.ColorMarker);
  EXPECT_EQ(ga.MarkerID, gb.MarkerID);
  EXPECT_EQ(ga.LineWidth, gb.LineWidth);
  EXPECT_EQ(ga.ColorBAR, gb.ColorBAR);
  EXPECT_EQ(a.TableFormat, b.TableFormat);
  // Patch types count from 1 up to and including kPatchTypeCount; slot 0 is not compared.
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    EXPECT_EQ(a.PatchTypes[k].Name, b.PatchTypes[k].Name) << k;
    EXPECT_EQ(a.PatchTypes[k].Color, b.PatchTypes[k].Color) << k;
    EXPECT_EQ(a.PatchTypes[k].Transparent, b.PatchTypes[k].Transparent) << k;
  }
  EXPECT_EQ(a.AlfaColor, b.AlfaColor);
  EXPECT_EQ(a.ColorEdge, b.ColorEdge);
  // Pointers to members let one loop compare thirteen colours. A failure prints only the two
  // values, so the round-trip test gives each of these colours a different number to show which
  // one is wrong.
  const TColorValue TPostSettings::*scene[] = {
      &TPostSettings::ColorBack,      &TPostSettings::ColorDomain,   &TPostSettings::ColorX,
      &TPostSettings::ColorY,         &TPostSettings::ColorZ,        &TPostSettings::ColorProbeUP,
      &TPostSettings::ColorProbeDOWN, &TPostSettings::ColorGrid,     &TPostSettings::ColorFlowCV,
      &TPostSettings::ColorStructCV,  &TPostSettings::ColorPorousCV, &TPostSettings::ColorVof,
      &TPostSettings::ColorVofEdge};
  for (auto f : scene) EXPECT_EQ(a.*f, b.*f);
  // LenMaxVector, the index limits and OneLength are left out here because they do not come back
  // from a save; the tests check them one by one. RatioXY of the surface options is left out for
  // the same reason.
  const TVectorOptions &va = a.VectorOptions, &vb = b.VectorOptions;
  EXPECT_EQ(va.TypeColor, vb.TypeColor);
  EXPECT_EQ(va.ColorMin, vb.ColorMin);
  EXPECT_EQ(va.ColorMax, vb.ColorMax);
  EXPECT_EQ(va.StepX, vb.StepX);
  EXPECT_EQ(va.StepY, vb.StepY);
  EXPECT_EQ(va.StepZ, vb.StepZ);
  const TContourOptions &ca = a.ContourOptions, &cb = b.ContourOptions;
  EXPECT_EQ(ca.ColorMin, cb.ColorMin);
  EXPECT_EQ(ca.ColorMax, cb.ColorMax);
  EXPECT_EQ(ca.Scale, cb.Scale);
  EXPECT_EQ(ca.NoColor, cb.NoColor);
  const TSurfaceOptP &pa = a.SurfaceOptP, &pb = b.SurfaceOptP;
  EXPECT_EQ(pa.ColorBack, pb.ColorBack);
  EXPECT_EQ(pa.ColorAxe, pb.ColorAxe);
  EXPECT_EQ(pa.ColorUpper, pb.ColorUpper);
  EXPECT_EQ(pa.ColorLower, pb.ColorLower);
  EXPECT_EQ(pa.ColorLine, pb.ColorLine);
  EXPECT_EQ(pa.ViewPhi, pb.ViewPhi);
  EXPECT_EQ(pa.ViewTeta, pb.ViewTeta);
  EXPECT_EQ(pa.ViewRho, pb.ViewRho);
  EXPECT_EQ(pa.isAxes, pb.isAxes);
  EXPECT_EQ(pa.isProportionXY, pb.isProportionXY);
  EXPECT_EQ(pa.FormatAxeX, pb.FormatAxeX);
  EXPECT_EQ(pa.FormatAxeY, pb.FormatAxeY);
  EXPECT_EQ(pa.FormatAxeZ, pb.FormatAxeZ);
}

// The order in SetUp matters: HOME must point to the temporary directory before the ini path is
// worked out, or the tests would use the real home. Members are built in declaration order, so
// form has to stay above storage, which takes its address.
class PostSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("HOME", home.path());
    gui::InitInstallDir();
    gui::SetupIniStorage(storage, form);
    // A section that the settings do not use. Load and the round-trip test check that it is still
    // selected afterwards, although the settings are spread over nine sections of their own.
    storage.IniSection = "SomeForm";
  }
  QString Ini() const { return storage.IniFileName; }
  TPostSettings Load() {
    TPostSettings s;
    s.AlfaColor = 0.123f;  // what Load does not find is its default, not what was there
    s.ColorBack = 5;
    LoadPostSettings(storage, s);
    EXPECT_EQ(storage.IniSection, "SomeForm");
    return s;
  }
  QTemporaryDir home;
  guitest::EnvGuard env;
  QWidget form;
  gui::KvFormStorage storage{&form};
};

TEST_F(PostSettings, AFreshInstallationGivesTheDefaults) {
  // Both conditions are ASSERTs because the rest means nothing if the storage lies outside the
  // temporary home or if setting it up has already created a file.
  ASSERT_TRUE(Ini().startsWith(home.path() + "/.kvor7qt/"));
  ASSERT_FALSE(QFile::exists(Ini()));
  const TPostSettings s = Load();
  // Load put 5 here beforehand, so 0 shows that a missing key overwrites the member.
  EXPECT_EQ(s.ColorBack, 0);
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    EXPECT_EQ(s.PatchTypes[k].Color, 0xC0C0C0u) << k;
    EXPECT_FALSE(s.PatchTypes[k].Transparent) << k;
  }
  EXPECT_EQ(s.PatchTypes[13].Name, "BLOCK.3");
  EXPECT_EQ(s.ColorEdge, 0xFFFFFF);
  EXPECT_EQ(s.AlfaColor, 1.0f);
  EXPECT_EQ(s.TableFormat, "%12.5g");
  ExpectFont(s.DialogFont, "Tahoma", Qt::black, "DialogFont");
  ExpectFont(s.EditFont, "Lucida Console", Qt::black, "EditFont");
  ExpectFont(s.GraphSettings.FontAxe, "Arial", Qt::black, "graph FontAxe");
  ExpectFont(s.TableFont, "Tahoma", Qt::black, "TableFont");
  ExpectFont(s.SceneFont, "Arial", QColor(255, 255, 0), "SceneFont");
  ExpectFont(s.SurfaceOptP.FontAxe, "Ms Sans Serif", Qt::black, "surface FontAxe");
  EXPECT_EQ(s.GraphSettings.ColorBack, 0xFFFFFF);
  EXPECT_EQ(s.GraphSettings.ColorMarker, 255);
  EXPECT_EQ(s.GraphSettings.ColorBAR, 65280);
  EXPECT_EQ(s.ColorX, 255);
  // In hex the larger colour numbers are easier to check: 32768 is 0x8000, 16711680 is 0xFF0000,
  // 8388608 is 0x800000 and 8421504 is 0x808080.
  EXPECT_EQ(s.ColorY, 32768);
  EXPECT_EQ(s.ColorZ, 16711680);
  EXPECT_EQ(s.ColorProbeUP, 128);
  EXPECT_EQ(s.ColorPorousCV, 65535);
  EXPECT_EQ(s.ColorVofEdge, 8388608);
  EXPECT_EQ(s.VectorOptions.ColorMin, 16711680);
  EXPECT_EQ(s.VectorOptions.LenMaxVector, 0);
  EXPECT_EQ(s.VectorOptions.StepZ, 1);
  EXPECT_EQ(s.ContourOptions.Scale, 100);
  EXPECT_EQ(s.ContourOptions.NoColor, -2);
  EXPECT_EQ(s.SurfaceOptP.ColorLower, 8421504);
  EXPECT_EQ(s.SurfaceOptP.ViewPhi, 45);
  EXPECT_EQ(s.SurfaceOptP.ViewRho, 10000);
  EXPECT_TRUE(s.SurfaceOptP.isAxes);
  EXPECT_FALSE(s.SurfaceOptP.isProportionXY);
  EXPECT_EQ(s.SurfaceOptP.FormatAxeY, "%6.2f");
  EXPECT_EQ(s.SurfaceOptP.RatioXY, 1);
  EXPECT_TRUE(s.DrawDomainFrame);
  EXPECT_FALSE(s.CaseCamera.FlagSet);
  // Loading without a file and default construction must agree, so a default changed in only one
  // of the two ways is caught here.
  ExpectSameStored(s, TPostSettings());
}

TEST_F(PostSettings, EverySettingComesBackAndTheFixedOnesStartAnew) {
  TPostSettings s;
  s.DialogFont.Font.setFamily("DejaVu Sans");
  s.DialogFont.Font.setPointSize(12);
  s.DialogFont.Font.setBold(true);
  s.EditFont.Font.setFamily("Courier New");
  s.EditFont.Font.setItalic(true);
  s.EditFont.Color = QColor(1, 2, 3);
  // The values go by position, so reordering the members of TGraphSettings would shift them. The
  // current font is passed back in to keep it, and its size is changed on the next line.
  s.GraphSettings = {s.GraphSettings.FontAxe, 11, 12, 13, 4, 3, 14};
  s.GraphSettings.FontAxe.Font.setPointSize(7);
  s.TableFont.CharSet = 0;
  s.TableFormat = "%10.3e";
  for (int k = 1; k <= scene::kPatchTypeCount; ++k) {
    // Each patch gets its own colour (1000, 2000, 3000 and so on), so swapped keys show up. Every
    // third patch is transparent, which puts both true and false into the file.
    s.PatchTypes[k].Color = scene::TColor(1000 * k);
    s.PatchTypes[k].Transparent = k % 3 == 0;
  }
  s.AlfaColor = 0.35f;
  s.ColorEdge = 77;
  s.ColorBack = 0x102030;
  s.ColorDomain = 1;
  s.ColorX = 2;
  s.ColorY = 3;
  s.ColorZ = 4;
  s.ColorProbeUP = 5;
  s.ColorProbeDOWN = 6;
  s.ColorGrid = 7;
  s.ColorFlowCV = 8;
  s.ColorStructCV = 9;
  s.ColorPorousCV = 10;
  s.ColorVof = 11;
  s.ColorVofEdge = 12;
  s.SceneFont.Font.setFamily("Liberation Sans");
  s.SceneFont.Color = QColor(0, 255, 0);
  s.VectorOptions.TypeColor = 2;
  s.VectorOptions.ColorMin = 21;
  s.VectorOptions.ColorMax = 22;
  // This and the other members that are not kept (IXmin, OneLength, IZmax, OneRange, RatioXY,
  // DrawDomainFrame and CaseCamera.FlagSet) get values other than their defaults, so the checks
  // after loading can tell a reset from a value that was saved.
  s.VectorOptions.LenMaxVector = 0.3f;
  s.VectorOptions.StepX = 2;
  s.VectorOptions.StepY = 3;
  s.VectorOptions.StepZ = 4;
  s.VectorOptions.IXmin = 5;
  s.VectorOptions.OneLength = true;
  s.ContourOptions.ColorMin = 31;
  s.ContourOptions.ColorMax = 32;
  s.ContourOptions.Scale = 250;
  s.ContourOptions.NoColor = 8;
  s.ContourOptions.IZmax = 9;
  s.ContourOptions.OneRange = true;
  TSurfaceOptP& p = s.SurfaceOptP;
  p.ColorBack = 41;
  p.ColorAxe = 42;
  p.ColorUpper = 43;
  p.ColorLower = 44;
  p.ColorLine = 45;
  p.ViewPhi = 45;
  p.ViewTeta = 12.345678f;
  p.ViewRho = 2500;
  p.isAxes = false;
  p.isProportionXY = true;
  p.RatioXY = 3;
  p.FormatAxeX = "%8.3f";
  p.FormatAxeY = "%.2e";
  p.FormatAxeZ = "%g";
  p.FontAxe.Font.setFamily("Noto Sans");
  s.DrawDomainFrame = false;
  s.CaseCamera.FlagSet = true;
  SavePostSettings(storage, s);
  EXPECT_EQ(storage.IniSection, "SomeForm");

  const TPostSettings back = Load();
  // The arrow length is not kept from one run to the next; the view angles keep 5 digits.
  s.VectorOptions.LenMaxVector = 0;
  // p still refers to s.SurfaceOptP, so this changes the expected settings. 12.345678 is written
  // as 12.346, and reading that text must give exactly the same float as this literal.
  p.ViewTeta = 12.346f;
  ExpectSameStored(back, s);
  EXPECT_EQ(back.VectorOptions.LenMaxVector, 0);
  EXPECT_EQ(back.VectorOptions.IXmin, 0);
  EXPECT_FALSE(back.VectorOptions.OneLength);
  EXPECT_EQ(back.ContourOptions.IZmax, 0);
  EXPECT_FALSE(back.ContourOptions.OneRange);
  EXPECT_EQ(back.SurfaceOptP.RatioXY, 1);
  EXPECT_TRUE(back.DrawDomainFrame);
  EXPECT_FALSE(back.CaseCamera.FlagSet);

  // The texts of the file.
  const QByteArray ini = ReadAll(Ini());
  // The added line end makes the value match in full, so ViewPhi=45.0 would fail. LenMaxVector=0
  // must be present although 0.3 was set when saving: the key is written as zero, not skipped.
  for (const char* line :
       {"EDitFont.Name=Courier New", "AlfaColor=0.35", "LenMaxVector=0", "ViewPhi=45",
        "ViewTeta=12.346", "ViewRho=2500", "Format=%10.3e", "TRANSF_Patch=false",
        "TRANSS_Patch=true", "SceneFont.Name=Liberation Sans"})
    EXPECT_TRUE(ini.contains(QByteArray(line) + "\n")) << line;
  // GL_COLOR and GL-COLOR are two separate sections, and both must be written.
  for (const char* section : {"[MAIN]", "[FUN]", "[Table]", "[GL_PATCH]", "[GL_COLOR]",
                              "[GL-COLOR]", "[VECTOR]", "[Contour]", "[SurFace]"})
    EXPECT_TRUE(ini.contains(section)) << section;
}

TEST_F(PostSettings, TextsOfTheIniFile) {
  QDir().mkpath(QFileInfo(Ini()).path());
  // Section names here differ in letter case from the saved ones, such as [main] for [MAIN], and
  // must still be found. Values that are empty or not numbers, such as ColorEdge= and StepX=x,
  // must fall back to the defaults.
  WriteAll(Ini(),
           "[main]\nEDitFont.Name=Courier\nEDitFont.Size=14\n"
           "[Fun]\nFontAxe.Name=Times\nFontAxe.Bold=true\nColorBack=abc\nMarkerID=7\n"
           "[TABLE]\nFormat=%123456789012g\n"
           "[gl_patch]\nAlfaColor=abc\nFS_Patch=255\nTRANFS_Patch=1\nColorEdge=\n"
           "[VECTOR]\nLenMaxVector=0.3\nStepX=x\n"
           "[SurFace]\nViewPhi=30.5\nViewTeta=\nViewRho=1e3\n");
  TPostSettings s = Load();
  EXPECT_EQ(s.EditFont.Font.family(), "Courier");
  EXPECT_EQ(s.EditFont.Font.pointSize(), 14);
  EXPECT_EQ(s.GraphSettings.FontAxe.Font.family(), "Times");
  EXPECT_TRUE(s.GraphSettings.FontAxe.Font.bold());
  EXPECT_EQ(s.GraphSettings.ColorBack, 0xFFFFFF);  // no number: the default
  EXPECT_EQ(s.GraphSettings.MarkerID, 7);
  // The format is cut to its first 10 characters: the percent sign and nine digits stay, and the
  // remaining digits and the g are dropped.
  EXPECT_EQ(s.TableFormat, "%123456789");
  EXPECT_EQ(s.AlfaColor, 1.0f);
  EXPECT_EQ(s.PatchTypes[1].Color, 255u);
  // The transparency key is the colour key with TRAN in front, here TRANFS_Patch for FS_Patch. The
  // text 1 counts as true, just as the word does for FontAxe.Bold.
  EXPECT_TRUE(s.PatchTypes[1].Transparent);
  EXPECT_EQ(s.ColorEdge, 0xFFFFFF);
  // A length found in the file is read; it is saving that resets it to 0, as the second load below
  // shows.
  EXPECT_FLOAT_EQ(s.VectorOptions.LenMaxVector, 0.3f);
  EXPECT_EQ(s.VectorOptions.StepX, 1);
  EXPECT_EQ(s.SurfaceOptP.ViewPhi, 30.5f);
  EXPECT_EQ(s.SurfaceOptP.ViewTeta, 45);
  EXPECT_EQ(s.SurfaceOptP.ViewRho, 1000);

  // The next run: the arrow length is 0, the shortened format stays, the edit font is the one
  // read.
  SavePostSettings(storage, s);
  const TPostSettings next = Load();
  EXPECT_EQ(next.VectorOptions.LenMaxVector, 0);
  EXPECT_EQ(next.TableFormat, "%123456789");
  EXPECT_EQ(next.EditFont.Font.family(), "Courier");
  EXPECT_EQ(next.AlfaColor, 1.0f);
  const QByteArray ini = ReadAll(Ini());
  // The unreadable abc has been replaced by the default that was used in its place.
  EXPECT_TRUE(ini.contains("AlfaColor=1\n"));
  // The search is case-sensitive, so it does not match EDitFont.Name, the spelling used both in
  // the text above and by saving.
  EXPECT_FALSE(ini.contains("EditFont.Name"));  // one spelling of the key is left
}

// Version 2.01 needs the value of ExVersion to equal the code exactly, letter case included, after
// any $(...) has been replaced from the environment. The key itself may be in any letter case, and
// the last line with it wins. Everything else gives 3.00, even the literal value 2.01.
TEST(SelectEdition, OwnAndPartnerTexts) {
  struct Case {
    const char* what;
    const char* kcfg;  // nullptr: no file
    const char* version;
  };
  guitest::EnvGuard env;
  env.set("KV_EDITION_CODE", QString("qzvt40386157"));
  const Case cases[] = {
      {"no kvor.kcfg", nullptr, "3.00"},
      {"no key", "sPostKvor := fieldscope\n", "3.00"},
      {"another value", "ExVersion := 2.01\n", "3.00"},
      {"other letter case", "ExVersion := QZVT40386157\n", "3.00"},
      {"the partner code", "ExVersion := qzvt40386157\n", "2.01"},
      {"from the environment", "ExVersion := $(KV_EDITION_CODE)\n", "2.01"},
      {"the later of two lines", "ExVersion := qzvt40386157\nExVersion := x\n", "3.00"},
      {"the later of two lines, partner", "ExVersion := x\nexversion := qzvt40386157\n", "2.01"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    // etc is made even when no file is written, so the first case tests a missing file and not a
    // missing directory.
    ASSERT_TRUE(QDir(dir.path()).mkpath("etc"));
    if (c.kcfg) WriteAll(dir.filePath("etc/kvor.kcfg"), c.kcfg);
    gui::KvInstall in;
    in.InstallDir = dir.path() + "/";
    TPostSettings s;
    // A placeholder, so that 3.00 also has to be set by SelectEdition and cannot be left over from
    // the struct.
    s.EditionVersion = "?";
    SelectEdition(s, in);
    EXPECT_EQ(s.EditionVersion, c.version) << c.what;
    // These texts are the same for both editions; only the version differs between the cases.
    EXPECT_EQ(s.EditionTitle, "Постпроцессор KVOR") << c.what;
    EXPECT_EQ(s.EditionNotice, "© 1985-2023") << c.what;
    EXPECT_EQ(s.EditionLink, "") << c.what;
    EXPECT_EQ(s.ProgramCaption, "Постпроцессор Kvor:") << c.what;
  }
}

}  // namespace
}  // namespace fieldscope
