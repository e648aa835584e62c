// sparsity's picture of a cell graph and its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/viewers/sparsityForm.h"
#include "gui/viewers/tests/viewertest.h"

namespace {

using casefile::TMatrixGraph;

// The window's picture in <build>/artefacts/sparsity/.
void Shot(QWidget& w, const QString& name) {
  // The name passed to shot leads out of the artefact folder into a sibling, which has to exist
  // before the picture is saved. mkpath also succeeds when the folder is already there.
  QDir(guitest::artefactDir()).mkpath("../sparsity");
  guitest::shot(w, "../sparsity/" + name);
}

// Cells 1 - 2 - 3 in a row. rowStart holds offsets from 0 into cols, while cols holds cell numbers
// from 1: row 0 has cols[0] = 2, row 1 has cols[1 .. 2] = 1 and 3, row 2 has cols[3] = 2. Both
// ends list a link, so cols has 2 m = 4 entries.
TMatrixGraph PathOfThree() {
  TMatrixGraph g;
  g.n = 3;
  g.m = 2;
  g.rowStart = {0, 1, 3, 4};
  g.cols = {2, 1, 3, 2};
  return g;
}

// Three cells on 300 pixels give 100 pixels a cell, and an entry is a square of 10 x 10. The 3
// diagonal squares make 300 black pixels, the 4 links 400 red ones, and the remaining 90000 - 700
// stay white.
TEST(DrawSparsity, SquaresOfThePathOfThree) {
  QImage image(300, 300, QImage::Format_RGB32);
  sparsity::DrawSparsity(image, PathOfThree(), 10);
  const QRect all = image.rect();
  EXPECT_EQ(guitest::countColour(image, all, Qt::black), 300);
  EXPECT_EQ(guitest::countColour(image, all, Qt::red), 400);
  EXPECT_EQ(guitest::countColour(image, all, Qt::white), 300 * 300 - 700);
  // Pixel 209 is the last one of the third diagonal square, which starts at 200; 210 is already
  // outside it.
  for (const QPoint p : {QPoint(0, 0), QPoint(100, 100), QPoint(200, 200), QPoint(209, 209)})
    guitest::expectColour(image, p.x(), p.y(), Qt::black);
  for (const QPoint p : {QPoint(100, 0), QPoint(0, 100), QPoint(200, 100), QPoint(100, 200)})
    guitest::expectColour(image, p.x(), p.y(), Qt::red);
  guitest::expectColour(image, 210, 210, Qt::white);
}

TEST(DrawSparsity, EmptyRowsAndRowsTheFileLacks) {
  TMatrixGraph g = PathOfThree();
  // n stays 3 while the offsets describe two rows. The diagonal is drawn for all three cells, but
  // links come from row 1 alone: 2 squares of 100 pixels.
  g.rowStart = {0, 0, 2};  // row 0 empty, row 1 read, row 2 missing
  g.cols = {1, 3};
  QImage image(300, 300, QImage::Format_RGB32);
  sparsity::DrawSparsity(image, g, 10);
  EXPECT_EQ(guitest::countColour(image, image.rect(), Qt::black), 300);
  EXPECT_EQ(guitest::countColour(image, image.rect(), Qt::red), 200);
  // Squares larger than the picture are cut at its edges.
  sparsity::DrawSparsity(image, g, 1000);
  // The diagonal square of the first cell starts at (0, 0) and with a side of 1000 covers the
  // whole picture.
  EXPECT_EQ(guitest::countColour(image, image.rect(), Qt::white), 0);
}

// The column gives x and is scaled by the width, the row gives y and is scaled by the height.
TEST(CellOrigin, NearestPixel) {
  EXPECT_EQ(sparsity::CellOrigin(1, 2, 300, 300, 3), QPoint(100, 200));
  EXPECT_EQ(sparsity::CellOrigin(1, 1, 10, 20, 3), QPoint(3, 7));  // 3.33, 6.67
  // The product 999999 * 1000000 is far beyond 32 bits, so the scaling has to be done in a wider
  // type.
  EXPECT_EQ(sparsity::CellOrigin(999999, 0, 1000000, 1000000, 1000000), QPoint(999999, 0));
  // Exactly the integer rounding (2 c w + n) div 2n, also at the halves and for large graphs,
  // where a product with a reciprocal alone would be off by one.
  for (const long long n : {1LL, 2LL, 3LL, 7LL, 1000LL, 999983LL, 2147483647LL})
    for (const long long w : {1LL, 2LL, 999LL, 1000LL, 4096LL, 32767LL})
      for (long long c : {0LL, 1LL, n / 2, n / 3, n - 2, n - 1}) {
        // For small n some candidates fall outside 0 .. n - 1: with n = 1 both c = 1 and n - 2 =
        // -1 do.
        if (c < 0 || c >= n) continue;
        // Halves round up: n = 2, c = 1, w = 1 gives (2 + 2) / 4 = 1 for the exact 0.5. The
        // largest product here is about 1.4e14, which fits in long long.
        const int want = static_cast<int>((2 * c * w + n) / (2 * n));
        EXPECT_EQ(sparsity::CellOrigin(static_cast<int>(c), 0, static_cast<int>(w), 1,
                                       static_cast<int>(n))
                      .x(),
                  want)
            << c << " " << w << " " << n;
      }
}

using Sparsity = ViewerTest;

TEST_F(Sparsity, WindowDrawsTheFileAndRedrawsOnASize) {
  // The first line gives the cells and links, then comes one line of neighbours for each cell;
  // this is the same path of three as above.
  const QString path = Write("a.graph", "3 2\n2\n1 3\n2\n");
  sparsity::TMatViewForm form({path, "10"});
  EXPECT_EQ(form.windowTitle(), "Просмотр матрицы A: " + path);
  EXPECT_EQ(form.SizeEdit->value(), 10);
  form.resize(300, 340);
  form.show();
  QApplication::processEvents();
  // The counts below hold only for a drawing area of exactly 300 x 300, that is 100 pixels a cell.
  ASSERT_EQ(form.PaintBox->size(), QSize(300, 300));
  QImage shot = form.PaintBox->grab().toImage();
  EXPECT_EQ(guitest::countColour(shot, shot.rect(), Qt::red), 400);
  form.SizeEdit->setValue(20);
  // grab renders the widget itself, so the new size shows without running the event loop. The 4
  // links now take 20 x 20 pixels each, 1600 in all.
  shot = form.PaintBox->grab().toImage();
  EXPECT_EQ(guitest::countColour(shot, shot.rect(), Qt::red), 1600);
  EXPECT_TRUE(services_.messages.boxes.empty());
  Shot(form, "window");
}

TEST_F(Sparsity, FaultsOfTheFile) {
  const QString missing = dir_.filePath("none.graph");
  {
    sparsity::TMatViewForm form({missing});
    form.show();
    QTest::qWait(20);
    ASSERT_EQ(services_.messages.texts(), QStringList{"Файл:\n" + missing + "\nотсутствует!"});
    EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Yes);
    EXPECT_FALSE(form.isVisible());
  }
  const QString bad = Write("b.graph", "3 1\n2\n1 3\n2\n");
  sparsity::TMatViewForm form({bad, "x"});
  // The size argument "x" is no number, and the window falls back to 1. The one link that was read
  // is then a single red pixel.
  EXPECT_EQ(form.SizeEdit->value(), 1);
  form.resize(300, 340);
  form.show();
  QApplication::processEvents();
  // The messages were not cleared after the missing file, so this fault is the second box.
  ASSERT_EQ(services_.messages.texts().size(), 2);
  EXPECT_EQ(services_.messages.texts()[1],
            "Неверная структура файла:\n" + bad + "\nЧисло связей больше 2*m\nСтрока=3");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Graph.rows(), 1);
  const QImage shot = form.PaintBox->grab().toImage();
  EXPECT_EQ(guitest::countColour(shot, shot.rect(), Qt::red), 1);  // row 0's entry
}

// An octree box of 5 x 2 x 1 cells compiled by casebuild with its cell graph written (13 faces
// between cells, so 26 links); the graph file's path.
QString CompiledFiveByTwoGraph(const QTemporaryDir& dir) {
  const std::filesystem::path at = dir.path().toStdString();
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before casebuild starts.
  std::ofstream(at / "g.k")
      << "[Macro Variables]\n[Main]\nPrefixResFiles = t\nTypeMesh = 3\nWayOfSolve = 2\n"
         "[Special Data]\n[Parall]\n[PHI Variables]\nUsed(P)\n[Solver]\n[Control]\n"
         "[User Data]\n[Internal Sources]\n[XR Grid]\nZone(1) = 5, 5, 1, 1\n[YFI Grid]\n"
         "Zone(1) = 2, 2, 1, 1\n[ZZ Grid]\nZone(1) = 1, 1, 1, 1\n"
         "[Unstructed Cartesian Grid]\nMaxLevel = 0\nDbgGraphFile = T\n[Patches]\n"
         "Box = Domain(10, Water)\nProbe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)\n[Properties]\n"
         "PROP(\"Water.Dens\") = 1000\n[Porous Models]\n[Turbulence]\n[User Variables]\n"
         "[User Scalars]\n[Vector Variables]\n[User Event]\n[User Fortran Fields]\n"
         "[Boundary Conditions]\n[Sources]\n[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
  // Both variables are taken out of the inherited environment and one is set to the staged tree,
  // so settings of the calling shell cannot change the result.
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS"});
  env.push_back(std::string("KVOR7QT=") + KV_STAGE + "/");
  const int rc =
      kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", "g.k", "-nologo", "-nogenf90"}, env,
                        at, at / "casebuild.out");
  // Exit codes up to 2 are accepted. A higher one is recorded, yet the path is still returned and
  // the caller goes on.
  EXPECT_LE(rc, 2) << "casebuild";
  return QString::fromStdString((at / "t.graph").string());
}

TEST_F(Sparsity, CasebuildsGraphOfAFiveByTwoGrid) {
  const QString path = CompiledFiveByTwoGraph(dir_);
  sparsity::TMatViewForm form({path, "3"});
  form.resize(300, 340);
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(services_.messages.boxes.empty());
  ASSERT_EQ(form.Graph.n, 10);
  // There are 4 x 2 faces across X and 5 x 1 across Y, 13 together, and each is listed by both of
  // its cells.
  ASSERT_EQ(form.Graph.cols.size(), 26u);
  const QImage shot = form.PaintBox->grab().toImage();
  // Ten cells on 300 pixels are 30 pixels apart, so squares of 3 x 3 do not overlap and each entry
  // counts 9 pixels.
  EXPECT_EQ(guitest::countColour(shot, shot.rect(), Qt::black), 10 * 9);
  EXPECT_EQ(guitest::countColour(shot, shot.rect(), Qt::red), 26 * 9);
  Shot(form, "fivebytwo");
}

}  // namespace
