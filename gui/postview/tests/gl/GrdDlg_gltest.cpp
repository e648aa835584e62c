// The grid window on the real-run cases with a fixed camera: the controls of each grid kind,
// the cell colouring, the patches and geometry objects, the probe by spin edits, by cell
// number and by a click, and the PNG export (GL, under Xvfb).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "gui/common/CamDlg.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/kvColorChoice.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvFormat.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/GrdDlg.h"
#include "gui/postview/PatchDlg.h"
#include "gui/postview/tests/docGrid.h"
#include "gui/scene/aCompilePatch.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGridSlab.h"

namespace fieldscope {
namespace {

// Each test puts a document into the context with Open or by hand, then hands Run a function that
// plays the user while the modal grid window is open. The context and the document outlive the
// window, so tests can check afterwards what it left in the settings. TopView and Pixel work as a
// pair: the first draws a known view, the second tells where a grid point lies in it.
class GridWindow : public ::testing::Test {
 protected:
  // Replaces the document, so a reference to *context.CurrentDoc may be taken only after this
  // call.
  void Open(const char* run, const char* grid) {
    context.CurrentDoc = std::make_unique<TADoc>();
    ASSERT_TRUE(context.CurrentDoc->OpenCase(QString(KV_REALRUNS) + "/" + run + "/" + grid));
  }
  // Runs the window with the action as the user.
  void Run(const std::function<void(TGridDialog&)>& action) {
    TGridDialog dialog(context);
    // The handler has to be in place before Execute, which does not return while the window is
    // open. It runs the action from inside the modal loop, and the close at its end lets Execute
    // return.
    guitest::OnModal modal([&](QWidget& w) {
      auto& g = dynamic_cast<TGridDialog&>(w);
      // The scene must be on screen before an action takes pictures or sends clicks.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(g.Scene.get()));
      action(g);
      g.close();
    });
    dialog.Execute();
  }
  // The view straight down Z onto the slab, fitted; the picture of it.
  static QImage TopView(TGridDialog& g, const QString& name) {
    scene::TAGLScene& s = *g.Scene;
    const TADoc& d = *static_cast<const TADoc*>(g.GridSlab->Doc);
    // Angles and centre come first because the zoom is then fitted to that view; the transform is
    // brought up to date last, before drawing.
    s.SetViewAngles(3, 270, 0);
    s.SetCentre(0.5f * d.SceneBoxX, 0.5f * d.SceneBoxY, 0.5f * d.SceneBoxZ);
    s.FitZoom();
    s.UpdateTransform();
    guitest::glshot(s, name);
    return guitest::glshot(s, name);  // the matrices of the view drawn
  }
  // The pixel of the scene point (grid coordinates, z at the slab).
  static QPoint Pixel(const TGridDialog& g, double x, double y, double z) {
    // The matrices are those of the scene's current view, so a view has to be set and drawn before
    // a point is projected.
    const scene::TAGLScene& s = *g.Scene;
    const int vp[4] = {0, 0, s.width(), s.height()};
    double px = 0, py = 0, pz = 0;
    gluProject(x, y, z, s.ModelviewMatrix.data(), s.ProjectionMatrix.data(), vp, &px, &py, &pz);
    // OpenGL counts rows from the bottom and Qt from the top, so the row is mirrored: with a
    // height of 600, py = 0.4 gives row 599 and py = 599.7 gives row 0.
    return QPoint(int(std::floor(px)), s.height() - 1 - int(std::floor(py)));
  }
  // Keeps the message boxes raised during a test, so their number and text can be checked.
  guitest::RecordingServices services;
  TFieldscopeContext context;
};

TEST_F(GridWindow, HeatedCavityControlsColouringAndPatches) {
  Open("heatcav", "heatcav.kgr");
  const TADoc& d = *context.CurrentDoc;
  // With a single layer along Z only the XY plane makes a slab, which is why the other two planes
  // and the K edit are expected to be disabled.
  ASSERT_EQ(d.NZ, 1);
  Run([&](TGridDialog& g) {
    EXPECT_EQ(g.windowTitle(), "Геометрия расчетной области решения: [heatcav]");
    EXPECT_TRUE(g.XYRB->isChecked());
    EXPECT_TRUE(g.XYRB->isEnabled());
    EXPECT_FALSE(g.YZRB->isEnabled());
    EXPECT_FALSE(g.XZRB->isEnabled());
    EXPECT_FALSE(g.KSpinEdit->isEnabled());
    EXPECT_TRUE(g.ISpinEdit->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{g.ucEdit, g.ucButton, g.ucLabel,
                                                      g.UpInfoButton, g.CBL_Edit})
      EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(g.ColorCV_CB->count(), 2);
    EXPECT_EQ(g.PDrawCB->count(), 3);
    EXPECT_TRUE(g.GridCB->isChecked());
    EXPECT_EQ(g.ISpinEdit->minimum(), d.IFirst);
    EXPECT_EQ(g.ISpinEdit->maximum(), d.ILast);
    EXPECT_EQ(g.XEdit->text(), gui::kvFormat("%.5g", {d.XC[std::size_t(d.IFirst)]}));
    EXPECT_EQ(g.PatchListBox->count(), d.PatchCount);
    // The second tab is there only for cases that have geometry objects.
    EXPECT_EQ(g.PatchPC->isTabVisible(1), !d.GeoObjects.empty());

    // "нет раскраски": white grid lines over the black background.
    g.Scene->ShowMarker = false;
    const QImage lines = TopView(g, "grid_heatcav_lines");
    const QRect all(0, 0, lines.width(), lines.height());
    EXPECT_GT(guitest::countColour(lines, all, Qt::white, 8), 100);
    // "Фазы КО": the slab's cells filled in the colours of their kinds (0x00BBGGRR).
    const QColor flow = gui::ColorFromBGR(context.Settings.ColorFlowCV);
    // The label is drawn in the same blue as the flow cells. Keeping its count low here makes sure
    // it cannot pass for the filled area checked further down.
    const int axisLabel = guitest::countColour(lines, all, flow, 8);  // the blue "Z"
    EXPECT_LT(axisLabel, 1000);
    g.ColorCV_CB->setCurrentIndex(1);
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called directly.
    g.ColorCV_CBChange();
    // The lines are switched off so that the fill is seen alone and the white count has to drop.
    g.GridCB->click();
    EXPECT_FALSE(g.GridSlab->DrawLines);
    const QImage kinds = TopView(g, "grid_heatcav_kinds");
    EXPECT_GT(guitest::countColour(kinds, all, flow, 8), all.width() * all.height() / 10);
    EXPECT_LT(guitest::countColour(kinds, all, Qt::white, 8),
              guitest::countColour(lines, all, Qt::white, 8));
    // Clearing the patches hides them all; selecting shows them again.
    g.ClrAllButton->click();
    for (const scene::TScenePatch& p : d.Patches) EXPECT_FALSE(p.Shown);
    g.SelAllButton->click();
    for (const scene::TScenePatch& p : d.Patches) EXPECT_TRUE(p.Shown);
    for (int r = 0; r < g.PatchListBox->count(); ++r)
      EXPECT_EQ(g.PatchListBox->item(r)->checkState(), Qt::Checked);
    // The user's tick on one row goes straight to the document; list rows and d.Patches both count
    // from 0.
    g.PatchListBox->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d.Patches[0].Shown);
  });
}

TEST_F(GridWindow, ProbeBySpinEditsAndByAClick) {
  Open("heatcav", "heatcav.kgr");
  const TADoc& d = *context.CurrentDoc;
  Run([&](TGridDialog& g) {
    const int i = d.IFirst + 3, j = d.JFirst + 2;
    g.ISpinEdit->setValue(i);
    EXPECT_EQ(d.SlabAxis, 3);
    g.JSpinEdit->setValue(j);
    EXPECT_EQ(g.XEdit->text(), gui::kvFormat("%.5g", {d.XC[std::size_t(i)]}));
    EXPECT_EQ(g.YEdit->text(), gui::kvFormat("%.5g", {d.YC[std::size_t(j)]}));
    EXPECT_EQ(g.InfoMemo->toPlainText(), d.CellDescription(i, j, d.KFirst).join('\n'));
    // A click at the projected centre of cell (5, 7) moves the probe there; a drag does not.
    TopView(g, "grid_heatcav_probe");
    // Cell indices count from 1, and layer 1 is the only one of this grid.
    const QPoint c = Pixel(g, d.XC[5], d.YC[7], d.ZC[1]);
    guitest::userClick(*g.Scene, Qt::LeftButton, c);
    EXPECT_EQ(g.ISpinEdit->value(), 5);
    EXPECT_EQ(g.JSpinEdit->value(), 7);
    // Another cell than (5, 7), so a drag wrongly taken for a click would change the spin edits.
    const QPoint e = Pixel(g, d.XC[std::size_t(d.IFirst)], d.YC[std::size_t(d.JFirst)], d.ZC[1]);
    QTest::mousePress(g.Scene.get(), Qt::LeftButton, {}, e);
    // A move event has no button of its own; the held left button is passed as the button state,
    // which is what makes this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(e + QPoint(40, 30)), QPointF(e + QPoint(40, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Scene.get(), &move);
    QTest::mouseRelease(g.Scene.get(), Qt::LeftButton, {}, e + QPoint(40, 30));
    EXPECT_EQ(g.ISpinEdit->value(), 5);
    EXPECT_EQ(g.JSpinEdit->value(), 7);
  });
}

TEST_F(GridWindow, CylinderCriteriaAndCellNumbers) {
  Open("cylinder", "cylinder.kgr");
  const TADoc& d = *context.CurrentDoc;
  Run([&](TGridDialog& g) {
    // Grids newer than version 210 add five cell criteria to the two basic colourings, 2 + 5 = 7;
    // the first criterion is therefore item 2.
    EXPECT_EQ(g.ColorCV_CB->count(), d.GridVersion > 210 ? 7 : 2);
    EXPECT_FALSE(g.ucEdit->isHidden());
    EXPECT_FALSE(g.UpInfoButton->isHidden());
    EXPECT_EQ(g.ColorCV_CB->itemText(2), "\"Плохие\" КО: объем < 0.1");
    // Text that is no number and a number just past the last cell are both answered by resetting
    // the field to 0.
    g.ucEdit->setText("abc");
    g.ucButton->click();
    EXPECT_EQ(g.ucEdit->text(), "0");
    g.ucEdit->setText(QString::number(d.CellCount + 1));
    g.ucButton->click();
    EXPECT_EQ(g.ucEdit->text(), "0");
    g.ucEdit->setText("1");
    g.ucButton->click();
    int I = 0, J = 0, K = 0;
    // The expected position comes from the document's own lookup, so the test does not depend on
    // how the case numbers its cells.
    ASSERT_TRUE(d.USCellIndices(1, I, J, K));
    EXPECT_EQ(g.ISpinEdit->value(), I);
    EXPECT_EQ(g.JSpinEdit->value(), J);
    QString id;
    const QStringList info = d.CellInfoText(I, J, K, id);
    // The way back: from the spin edits to a cell number. It is compared with the id that
    // CellInfoText gives for these indices.
    g.UpInfoButton->click();
    EXPECT_EQ(g.ucEdit->text(), id);
    EXPECT_EQ(g.InfoMemo->toPlainText(), info.join('\n'));
    guitest::glshot(*g.Scene, "grid_cylinder");
  });
}

TEST_F(GridWindow, PngExportAndAFailedWrite) {
  Open("heatcav", "heatcav.kgr");
  QTemporaryDir dir;
  Run([&](TGridDialog& g) {
    const QString file = dir.filePath("grid.png");
    {
      // Saving opens a second modal dialog on top of the grid window. Its handler must be set up
      // before SaveButtonClick, and the inner block ends its life before the next one is made.
      guitest::OnModal png([&](QWidget& w) {
        auto& p = dynamic_cast<gui::TAPNGDialog&>(w);
        p.FileEdit->setText(file);
        p.IsoCB->setChecked(false);
        p.WidthPEdit->setText("1600");
        // Setting text from code does not count as the end of editing, so the exit handler is
        // called by hand for each size.
        p.WidthPEditExit();
        p.HeightPEdit->setText("1200");
        p.HeightPEditExit();
        p.OKBtn->click();
      });
      g.SaveButtonClick();
    }
    EXPECT_EQ(QImageReader(file).size(), QSize(1600, 1200));
    // No box so far means that the single one expected below belongs to the failed write.
    EXPECT_TRUE(services.messages.boxes.empty());
    const QString bad = dir.filePath("no/such/grid.png");
    {
      guitest::OnModal png([&](QWidget& w) {
        auto& p = dynamic_cast<gui::TAPNGDialog&>(w);
        p.FileEdit->setText(bad);
        p.OKBtn->click();
      });
      g.SaveButtonClick();
    }
    // Fatal on purpose, since the next line reads the first box.
    ASSERT_EQ(services.messages.boxes.size(), 1u);
    EXPECT_TRUE(services.messages.boxes[0].text.startsWith("Ошибка записи файла\n" + bad));
    // A failed export must leave the grid window open.
    EXPECT_TRUE(g.isVisible());
  });
}

TEST_F(GridWindow, SlabAcrossXFollowsOnlyItsOwnSpinEdit) {
  context.CurrentDoc = std::make_unique<TADoc>();
  TADoc& d = *context.CurrentDoc;
  // Unit cells from the origin put the centre of cell i at i - 0.5. The outer cells of each axis
  // are boundary cells, which leaves 2..4 for I, 2..3 for J and only 2 for K.
  MakeStructured(d, Cells(5, 1), Cells(4, 1), Cells(3, 1));
  // No case file is opened here, so the loaded flag, the scene box of 5 × 4 × 3 and the slab have
  // to be set by hand.
  d.GridLoaded = true;
  d.SceneBoxX = 5;
  d.SceneBoxY = 4;
  d.SceneBoxZ = 3;
  d.SlabAxis = 1;
  d.SlabPos = 2;
  Run([&](TGridDialog& g) {
    EXPECT_TRUE(g.YZRB->isChecked());
    for (QRadioButton* r : {g.YZRB, g.XZRB, g.XYRB}) EXPECT_TRUE(r->isEnabled());
    EXPECT_EQ(g.ISpinEdit->minimum(), 2);
    EXPECT_EQ(g.ISpinEdit->maximum(), 4);
    EXPECT_EQ(g.JSpinEdit->value(), 2);
    // J runs within a slab across X, so the probe moves to y = 2.5 while the slab keeps its
    // position 2.
    g.JSpinEdit->setValue(3);
    EXPECT_EQ(d.SlabAxis, 1);
    EXPECT_EQ(d.SlabPos, 2);
    EXPECT_EQ(g.GridSlab->Index, 2);
    EXPECT_EQ(g.YEdit->text(), "2.5");
    EXPECT_EQ(g.InfoMemo->toPlainText(), d.CellDescription(2, 3, 2).join('\n'));
    const scene::TAPoint4 m = g.Scene->MarkerPoint;
    // The marker stands at the centre of cell (2, 3, 2), which is (1.5, 2.5, 1.5).
    EXPECT_FLOAT_EQ(m.x, 1.5f);
    EXPECT_FLOAT_EQ(m.y, 2.5f);
    EXPECT_FLOAT_EQ(m.z, 1.5f);
    g.ISpinEdit->setValue(4);
    EXPECT_EQ(d.SlabPos, 4);
    EXPECT_EQ(g.GridSlab->Axis, 1);
    EXPECT_EQ(g.GridSlab->Index, 4);
    EXPECT_EQ(g.XEdit->text(), "3.5");
    // Another plane: the slab across Z at the probe's k.
    g.XYRB->click();
    EXPECT_EQ(d.SlabAxis, 3);
    EXPECT_EQ(d.SlabPos, g.KSpinEdit->value());
  });
}

TEST_F(GridWindow, CutCellCompileShowsTheLayerAndPicksByCellNumber) {
  Open("cylindercbl", "cylinder.kgr");
  const TADoc& d = *context.CurrentDoc;
  ASSERT_TRUE(d.HasCBL);
  Run([&](TGridDialog& g) {
    EXPECT_FALSE(g.CBL_Edit->isHidden());
    EXPECT_FALSE(g.CBL_Label->isHidden());
    int n = 0;
    // Takes the first cell that lies in a layer; cell numbers count from 1, so n = 0 can stand for
    // "none found".
    for (int m = 1; m <= d.CellCount && !n; ++m)
      if (d.Cells[std::size_t(m)].CBLLayer > 0) n = m;
    ASSERT_GT(n, 0);
    const TUSCell& c = d.Cells[std::size_t(n)];
    g.ucEdit->setText(QString::number(n));
    g.ucButton->click();
    EXPECT_EQ(g.ISpinEdit->value(), c.I);
    EXPECT_EQ(g.JSpinEdit->value(), c.J);
    EXPECT_EQ(g.CBL_Edit->text(), QString::number(c.CBLLayer));
    EXPECT_EQ(g.XEdit->text(), gui::kvFormat("%.5g", {double{c.Centre[0]}}));
    EXPECT_EQ(g.InfoMemo->toPlainText(), d.CellInfoById(n).join('\n'));
    // A click fills the cell number from the pick ray.
    TopView(g, "grid_cylindercbl");
    const QPoint p = Pixel(g, c.Centre[0], c.Centre[1], c.Centre[2]);
    scene::TAPoint4 dir{}, origin{};
    g.Scene->MouseRay(p.x(), p.y(), dir, origin);
    // The expected cell is worked out from the same ray as the click, not assumed to be n, because
    // the ray decides which cell is hit.
    const int picked = d.PickUSCell(dir, origin);
    // Clears the number left by the button, so only the click can fill it in again.
    g.ucEdit->setText("0");
    guitest::userClick(*g.Scene, Qt::LeftButton, p);
    ASSERT_GT(picked, 0);
    EXPECT_EQ(g.ucEdit->text(), QString::number(picked));
    EXPECT_EQ(g.InfoMemo->toPlainText(), d.CellInfoById(picked).join('\n'));
  });
}

TEST_F(GridWindow, BadCellCriteriaPaintTheirCellsRed) {
  Open("cylinder", "cylinder.kgr");
  const TADoc& d = *context.CurrentDoc;
  if (d.GridVersion <= 210) GTEST_SKIP() << "grid without the criteria";
  Run([&](TGridDialog& g) {
    g.GridCB->click();
    g.Scene->ShowMarker = false;
    // the red of the X axis and its label
    const QImage plain = TopView(g, "grid_cylinder_plain");
    // The axis is drawn in the same red as the bad cells. Its pixels are counted once and taken
    // off each later picture, which works because all pictures share one view.
    const int axisRed = guitest::countColour(plain, plain.rect(), Qt::red, 8);
    int withBit = 0, withoutBit = 0;
    for (int m = 1; m <= 5; ++m) {
      SCOPED_TRACE(m);
      // a slab cell with the criterion's bit?
      bool flagged = false;
      // Criterion m sits in bit m - 1, so m = 3 is tested by shifting two places. The cell must
      // also meet the current slab, since others cannot show in the picture.
      for (int k = 1; k <= d.CellCount && !flagged; ++k)
        flagged = (d.BadCellFlags[std::size_t(k)] >> (m - 1) & 1) &&
                  d.InObjectRange(k, d.SlabAxis, d.SlabPos);
      // The first two items are no colouring and the cell kinds, so criterion m is item m + 1.
      g.ColorCV_CB->setCurrentIndex(m + 1);
      g.ColorCV_CBChange();
      EXPECT_EQ(g.GridSlab->FlagBit, m);
      const QImage img = TopView(g, QString("grid_cylinder_bad%1").arg(m));
      const int red = guitest::countColour(img, img.rect(), Qt::red, 8) - axisRed;
      // Checked both ways: red must appear when a flagged cell lies on the slab and must not
      // appear otherwise.
      EXPECT_EQ(red > 0, flagged) << red;
      (flagged ? withBit : withoutBit) += 1;
    }
    // the case has criteria of both kinds on this slab
    EXPECT_GT(withBit, 0);
    // Without both kinds in the case, the comparison in the loop would have tested only one
    // direction.
    EXPECT_GT(withoutBit, 0);
  });
}

TEST_F(GridWindow, PatchesAndGeometryObjectsFollowTheirChecks) {
  Open("heatcav", "heatcav.kgr");
  const TADoc& d = *context.CurrentDoc;
  int hot = 0;
  for (int n = 1; n <= d.PatchCount; ++n)
    if (d.PatchRecs[std::size_t(n)].Name == "Hot") hot = n;
  ASSERT_GT(hot, 0);
  // The patch records count from 1 and the scene patches from 0, so record 3 belongs to
  // d.Patches[2]. The type code then leads to the colour slot shared by patches of that type.
  const int slot = scene::PatchTypeIndex(d.Patches[std::size_t(hot) - 1].TypeCode);
  // Set before the window opens, so that it starts with this colour. Green is the same number in
  // either byte order.
  context.Settings.PatchTypes[std::size_t(slot)].Color = 0x00FF00;  // green
  Run([&](TGridDialog& g) {
    scene::TAGLScene& s = *g.Scene;
    s.ShowMarker = false;
    g.GridCB->click();
    // from the side of x 0: the hot wall's centre
    const auto side = [&](const QString& name) {
      // Turns the view to look along X at the wall x = 0, so its centre projects to the pixel that
      // is read below.
      s.SetViewAngles(3, 180, 90);
      s.SetCentre(0.5f * d.SceneBoxX, 0.5f * d.SceneBoxY, 0.5f * d.SceneBoxZ);
      s.FitZoom();
      s.UpdateTransform();
      guitest::glshot(s, name);
      const QImage img = guitest::glshot(s, name);
      const QPoint c = Pixel(g, 0, 0.5 * d.SceneBoxY, 0.5 * d.SceneBoxZ);
      return img.pixelColor(c);
    };
    const auto green = [](const QColor& c) {
      // A range instead of the exact colour, so that shading of the surface does not decide the
      // test.
      return c.green() > 128 && c.red() < 64 && c.blue() < 64;
    };
    g.SelAllButton->click();
    EXPECT_TRUE(green(side("grid_heatcav_hot")));
    g.ClrAllButton->click();
    EXPECT_FALSE(green(side("grid_heatcav_no_patches")));
    g.SelAllButton->click();
    EXPECT_TRUE(green(side("grid_heatcav_hot_again")));
    const QImage shown = guitest::glshot(s, "grid_heatcav_patches");
    // edges only, then surfaces and edges
    g.PDrawCB->setCurrentIndex(1);
    g.PDrawCBChange();
    // One combo box drives both drawing objects, including the one whose tab is not on top.
    EXPECT_EQ(g.Patch->Mode, 1);
    EXPECT_EQ(g.CompilePatch->Mode, 1);
    g.PDrawCB->setCurrentIndex(2);
    g.PDrawCBChange();
    EXPECT_EQ(g.Patch->Mode, 2);
    // Leaves only the action; Run still closes the window.
    if (d.GeoObjects.empty()) return;
    EXPECT_EQ(g.APatchListBox->count(), int(d.GeoObjects.size()));
    g.PatchPC->setCurrentIndex(1);
    // The tab on top decides which of the two objects is drawn.
    EXPECT_FALSE(g.Patch->Visible);
    EXPECT_TRUE(g.CompilePatch->Visible);
    const QImage objects = TopView(g, "grid_heatcav_objects");
    EXPECT_NE(objects, shown);
    // The button acts on the list of the current tab: the geometry objects are hidden, while the
    // patches selected earlier stay shown.
    g.ClrAllButton->click();
    for (const scene::TSceneGeoObject& o : d.GeoObjects) EXPECT_FALSE(o.Shown);
    for (const scene::TScenePatch& p : d.Patches) EXPECT_TRUE(p.Shown);
  });
}

TEST_F(GridWindow, SettingsButtonAppliesTheNewColours) {
  Open("heatcav", "heatcav.kgr");
  Run([&](TGridDialog& g) {
    guitest::shot(g, "grid_window");
    {
      // Prepared before the click, because the colour dialog keeps SetButton's handler busy until
      // it is closed.
      guitest::OnModal colours([&](QWidget& w) {
        auto& p = dynamic_cast<TPatchDialog&>(w);
        p.DomainCB->click();  // no domain frame
        p.CCgrid->SetSelected(0x00FF00);
        p.OKBtn->click();
      });
      g.SetButton->click();
    }
    // Accepting the dialog has to reach both places: the settings in the context and the scene and
    // slab already on screen.
    EXPECT_FALSE(context.Settings.DrawDomainFrame);
    EXPECT_FALSE(g.Scene->DrawDomainFrame);
    EXPECT_EQ(context.Settings.ColorGrid, 0x00FF00);
    EXPECT_EQ(g.GridSlab->LineColor, 0x00FF00u);
    g.Scene->ShowMarker = false;
    const QImage img = TopView(g, "grid_heatcav_green_lines");
    const QRect all(0, 0, img.width(), img.height());
    EXPECT_GT(guitest::countColour(img, all, QColor(0, 255, 0), 8), 100);
    // The lines were white before, so not one white pixel may remain after the change.
    EXPECT_EQ(guitest::countColour(img, all, Qt::white, 8), 0);
  });
}

TEST_F(GridWindow, CameraDialogIsBoundWhileTheWindowIsOpen) {
  Open("heatcav", "heatcav.kgr");
  gui::TCameraDialog camera;
  // The context holds only a plain pointer; the dialog belongs to this test and outlives the grid
  // window.
  context.CameraDialog = &camera;
  Run([&](TGridDialog& g) {
    // Opening the window binds its scene to the camera dialog, but only the button shows it, and
    // each click switches between shown and hidden.
    EXPECT_EQ(camera.Scene(), g.Scene.get());
    EXPECT_FALSE(camera.isVisible());
    g.CameraButton->click();
    EXPECT_TRUE(camera.isVisible());
    g.CameraButton->click();
    EXPECT_FALSE(camera.isVisible());
    g.CameraButton->click();  // shown when the window closes: hidden by it
  });
  EXPECT_FALSE(camera.isVisible());
  // The scene goes away with the window, so the camera dialog must not keep pointing at it.
  EXPECT_EQ(camera.Scene(), nullptr);
  // Closing the window also stores its view in the settings. With FlagSet true, SaveCameraSettings
  // will write that camera; without it nothing is written.
  EXPECT_TRUE(context.Settings.CaseCamera.FlagSet);
}

}  // namespace
}  // namespace fieldscope
