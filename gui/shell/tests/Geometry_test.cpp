// The geometry viewer's object without a scene: the TRI reader, the fit of a surface into the
// scene's box, the normal colouring's ramp and the size window.
#include <QLineEdit>

#include "gui/shell/GobjDlg.h"
#include "gui/shell/MinMaxDlg.h"
#include "gui/shell/tests/shellFixture.h"

namespace {

// Writes the rows one after another to the same s.TRI, loads each into a fresh object and compares
// the result, the triangle count and the message boxes. The upper-case extension is part of the
// check: the good rows load under it.
TEST(ShellGeometry, TriFiles) {
  guitest::RecordingServices services;
  QTemporaryDir dir;
  struct Row {
    const char* what;
    QByteArray text;
    bool ok;
    int triangles;
    const char* box;  // the message box, nullptr: none
  };
  // A data line needs nine numbers, three points of x, y, z, split by spaces or tabs; further
  // numbers are ignored. The first row gives two triangles though three of its lines hold nine
  // numbers: the middle one has both a remark and three points on one straight line, so the row
  // can't tell which of the two keeps it out. "1,5" is a single field, so that line passes the
  // count of nine and fails at the conversion, hence the other message.
  const Row rows[] = {
      {"two triangles and comments",
       "! a TRI surface\n0 0 0 1 0 0 0 1 0\n1 2 3 4 5 6 7 8 9 ! nine numbers and a remark\n"
       "0\t0 1  1 0 1 0 1 1\n",
       true, 2, nullptr},
      {"eleven numbers: the first nine", "0 0 0 1 0 0 0 1 0 5 6\n", true, 1, nullptr},
      {"an empty line", "0 0 0 1 0 0 0 1 0\n\n0 0 1 1 0 1 0 1 1\n", false, 0,
       "Неверная структура TRI-файла"},
      {"eight numbers", "0 0 0 1 0 0 0 1\n", false, 0, "Неверная структура TRI-файла"},
      {"a decimal comma", "0 0 0 1,5 0 0 0 1 0\n", false, 0, "Неверная координата в TRI-геометрии"},
      {"comments only", "! nothing\n!\n", true, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The recorder outlives the rows, so without this a message of an earlier row would count for
    // the next.
    services.messages.boxes.clear();
    const QString name = dir.filePath("s.TRI");
    shelltest::WriteFile(name, r.text);
    workbench::TAGeoObj obj;
    // A known box put in beforehand shows below that a load without triangles, failed or merely
    // empty, leaves FileBox alone.
    obj.FileBox = {0, 1, 0, 1, 0, 1};
    EXPECT_EQ(obj.LoadFromFile(name), r.ok);
    EXPECT_EQ(obj.TriangleCount, r.triangles);
    EXPECT_EQ(int(obj.Triangles.size()), r.triangles);
    EXPECT_EQ(services.messages.texts(), r.box ? QStringList{r.box} : QStringList{});
    if (r.box) {
      EXPECT_EQ(services.messages.boxes[0].buttons, QMessageBox::Ok);
    }
    if (r.triangles == 0) {
      EXPECT_EQ(obj.FileBox, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
    }
  }
  workbench::TAGeoObj obj;
  EXPECT_FALSE(obj.LoadFromFile(dir.filePath("s.obj")));
}

// FileBox keeps the extents as they stand in the file, as min and max pairs for x, y and z, while
// the stored triangles are moved to the scene's place.
TEST(ShellGeometry, FitIntoTheSceneBoxAndTheSizeWindow) {
  QTemporaryDir dir;
  const QString name = dir.filePath("box.tri");
  shelltest::WriteFile(name, "10 10 10 20 30 10 10 30 40\n20 10 40 10 30 40 20 30 10\n");
  workbench::TAGeoObj obj;
  ASSERT_TRUE(obj.LoadFromFile(name));
  EXPECT_EQ(obj.FileBox, (std::array<float, 6>{10, 20, 10, 30, 10, 40}));
  // The inverted start values make the first point replace both bounds.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const auto& t : obj.Triangles)
    for (const auto& p : t.P) {
      const float c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
    }
  // The sizes 10, 20 and 30 are kept; the lower corner goes to a twentieth of the size, so x
  // 10..20 becomes 0.5..10.5 and z 10..40 becomes 1.5..31.5. These values are exact in float,
  // which allows the comparison without a tolerance.
  EXPECT_EQ((std::array{lo[0], lo[1], lo[2]}), (std::array{0.5f, 1.0f, 1.5f}));
  EXPECT_EQ((std::array{hi[0], hi[1], hi[2]}), (std::array{10.5f, 21.0f, 31.5f}));

  workbench::TMinMaxDialog box;
  const auto& b = obj.FileBox;
  // FillBox gets the bounds and works out the sizes itself, such as 40 - 10 = 30 for z.
  box.FillBox(b[0], b[1], b[2], b[3], b[4], b[5]);
  const QLineEdit* fields[9] = {box.XMinEdit, box.XMaxEdit, box.XsizeEdit,
                                box.YMinEdit, box.YMaxEdit, box.YSizeEdit,
                                box.ZMinEdit, box.ZMaxEdit, box.ZSizeEdit};
  QStringList texts;
  for (const QLineEdit* f : fields) texts << f->text();
  EXPECT_EQ(texts, (QStringList{"10", "20", "10", "10", "30", "20", "10", "40", "30"}));
  // Five significant digits are shown, with an exponent for very small and large values: 123456.7
  // becomes 1.2346e+05.
  box.FillBox(0.000012345678f, 123456.7f, -1, 1, 0, 0);
  EXPECT_EQ(box.XMinEdit->text(), "1.2346e-05");
  EXPECT_EQ(box.XMaxEdit->text(), "1.2346e+05");
  EXPECT_EQ(box.windowTitle(), "Размеры STL-объекта");
  guitest::shot(box, "MinMaxDialog");
}

TEST(ShellGeometry, NormalRamp) {
  // Normal components from -1 to 1 map to 1..16. The middle, 8.5, comes down to 8.
  EXPECT_EQ(workbench::NormalRampIndex(-1), 1);
  EXPECT_EQ(workbench::NormalRampIndex(0), 8);
  EXPECT_EQ(workbench::NormalRampIndex(1), 16);
  EXPECT_EQ(workbench::kNormalRamp[7].g, 255);
}

TEST(ShellGeometry, AWrongExtensionIsRefused) {
  guitest::RecordingServices services;
  workbench::TGObjDialog d{QFont()};
  // The refusal comes with one message, and no geometry object is created.
  d.OpenFile("/tmp/surface.obj");
  EXPECT_EQ(services.messages.texts(), QStringList{"Неверный формат файла !"});
  EXPECT_EQ(d.windowTitle(), "Просмотр STL/TRI-файлов");
  EXPECT_EQ(d.GeoObj, nullptr);
}

}  // namespace
