/*
 * Checks an INI text held in memory: values written and read by section and key, the exact text
 * they give, and a round trip through a file. Names match in any letter case, and the spelling met
 * first is the one written out. Text from elsewhere is brought to one form when written back,
 * while its values stay. Real numbers have their own pair of functions, which must undo each other
 * exactly.
 */
#include "gui/common/IniText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "gui/common/kvConfigStore.h"
#include "gui/common/testing/kvGuiTest.h"

namespace {

TEST(IniText, WritesInOrderAndReadsWithoutRegardToCase) {
  gui::IniText ini;
  ini.WriteInteger("Camera-Param", "FlagSet", 1);
  ini.WriteFloat("Camera-Param", "Zoom", 1.25f);
  ini.WriteString("Vector-Zoom", "IXmin", "0");
  ini.WriteBool("camera-param", "IsIsotrop", false);  // the section as first spelled
  ini.WriteInteger("CAMERA-PARAM", "flagset", 0);     // replaced in place, spelling kept
  EXPECT_EQ(ini.Text(),
            "[Camera-Param]\nFlagSet=0\nZoom=1.25\nIsIsotrop=0\n\n[Vector-Zoom]\nIXmin=0\n");
  EXPECT_EQ(ini.ReadInteger("camera-PARAM", "FLAGSET", 7), 0);
  EXPECT_FLOAT_EQ(ini.ReadFloat("Camera-Param", "zoom", 0), 1.25f);
  EXPECT_TRUE(ini.HasKey("vector-zoom", "ixMIN"));
  EXPECT_FALSE(ini.HasKey("Vector-Zoom", "IXmax"));
}

TEST(IniText, ReadsTheTextsOfOtherWriters) {
  gui::IniText ini;
  // A byte order mark, a comment, CRLF line ends, blanks around names and values, a repeated key
  // and a line without an equals sign: none of these is left in the text compared at the end.
  ini.SetText(
      "\xEF\xBB\xBF; a comment\r\n[Main]\r\n Name = Патч один \r\nFlag=true\r\nOff=FALSE\r\n"
      "Bad=abc\r\nReal=2,5\r\nExp=1e-05\r\nname=second\r\nstray line\r\n[Other]\r\nN=-3\r\n");
  EXPECT_EQ(ini.ReadString("MAIN", "name", ""), "Патч один");  // the first line of a key wins
  EXPECT_TRUE(ini.ReadBool("Main", "Flag", false));
  EXPECT_FALSE(ini.ReadBool("Main", "Off", true));
  EXPECT_TRUE(ini.ReadBool("Main", "Bad", true));  // no flag: the default
  EXPECT_FALSE(ini.ReadBool("Main", "Bad", false));
  EXPECT_EQ(ini.ReadInteger("Main", "Bad", 42), 42);
  EXPECT_FLOAT_EQ(ini.ReadFloat("Main", "Real", 9), 9);  // "," is no decimal point
  EXPECT_FLOAT_EQ(ini.ReadFloat("Main", "Exp", 9), 1e-5f);
  EXPECT_EQ(ini.ReadInteger("other", "n", 0), -3);
  EXPECT_EQ(ini.ReadString("Missing", "N", "def"), "def");
  EXPECT_EQ(ini.Text(),
            "[Main]\nName=Патч один\nFlag=true\nOff=FALSE\nBad=abc\nReal=2,5\nExp=1e-05\n"
            "\n[Other]\nN=-3\n");
}

TEST(IniText, RealsAreTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  // 16777217 is 2^24 + 1, which a single cannot hold: the literal is already 16777216, and that is
  // the text expected.
  for (const Case& c :
       {Case{1.0f, "1"}, Case{0.35f, "0.35"}, Case{45.0f, "45"}, Case{-2.5e-7f, "-2.5e-07"},
        Case{1e20f, "1e+20"}, Case{0.1f, "0.1"}, Case{16777217.0f, "16777216"}}) {
    EXPECT_EQ(gui::ShortestSingleText(c.value), c.text);
    EXPECT_EQ(gui::StrToSingle(gui::ShortestSingleText(c.value), 0), c.value) << c.text;
  }
  // Every single in a sweep over the exponents reads back exactly.
  for (float v = std::numeric_limits<float>::denorm_min(); std::isfinite(v); v *= 3.7f)
    ASSERT_EQ(gui::StrToSingle(gui::ShortestSingleText(v), 0), v);
}

TEST(IniText, FilesKeepTheirOtherSectionsAndAFailedWriteNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.cgl");
  {
    // The inner block closes the file, so its contents are written out before LoadFromFile opens
    // the same path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Own]\nKey=Value\n[GL-COLOR]\nColorBack=5\n");
  }
  gui::IniText ini;
  ASSERT_TRUE(ini.LoadFromFile(path));
  // The lower-case name must find the existing GL-COLOR section and replace its 5, not open a
  // second section.
  ini.WriteInteger("gl-color", "ColorBack", 255);
  ini.WriteInteger("GL-COLOR", "ColorDomain", 0);
  ASSERT_TRUE(ini.SaveToFile(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "[Own]\nKey=Value\n\n[GL-COLOR]\nColorBack=255\nColorDomain=0\n");

  gui::IniText missing;
  EXPECT_FALSE(missing.LoadFromFile(dir.filePath("none.cgl")));
  EXPECT_EQ(missing.Text(), "");
  // Missing folders are not created on the way: the save just gives false.
  EXPECT_FALSE(ini.SaveToFile(dir.filePath("no/such/folder/a.cgl")));
}

}  // namespace
