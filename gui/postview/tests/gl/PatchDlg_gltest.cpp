// The patch-colour dialog's GL colour step: the colour dialog with its cube preview sets the
// selected patch type's colour and transparency flag in the settings (GL, under Xvfb).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>

#include "gui/common/GLColDlg.h"
#include "gui/common/kvColorChoice.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/PatchDlg.h"

namespace fieldscope {
namespace {

TEST(PatchDialogGl, GLColourDialogSetsTheTypesColourAndFlag) {
  TPostSettings s;
  scene::InitPatchTypeNames(s.PatchTypes);
  // Both start values differ from the ones expected at the end, so a dialog that writes nothing
  // back cannot pass.
  s.PatchTypes[4].Color = 0x0000FF;
  s.PatchTypes[4].Transparent = false;
  TPatchDialog dialog;
  // Armed before Execute, because the handler has to be in place when the modal dialog opens and
  // blocks the caller.
  guitest::OnModal modal([&](QWidget& w) {
    auto& d = dynamic_cast<TPatchDialog&>(w);
    // Rows count from 0 and patch types from 1, so row 3 selects PatchTypes[4].
    d.PatchLB->setCurrentRow(3);
    {
      guitest::OnModal glColour([&](QWidget& c) {
        auto& g = dynamic_cast<gui::TGLColorDialog&>(c);
        EXPECT_EQ(g.windowTitle(), "Выбор GL-цвета патча: " + s.PatchTypes[4].Name);
        EXPECT_EQ(g.ColorCombo->Selected, 0x0000FF);
        guitest::userClick(*g.IsoCB);
        // Nested one level deeper: the click on ColorCombo opens the colour picker, which this
        // handler must already be waiting for.
        guitest::OnModal pick([](QWidget& colours) {
          static_cast<QColorDialog&>(colours).setCurrentColor(QColor(0, 255, 0));
          static_cast<QDialog&>(colours).accept();
        });
        guitest::userClick(*g.ColorCombo);
        guitest::userClick(*g.OKButton);
      });
      d.EcolorButton->click();
    }
    // Checked while the patch dialog is still open: OK in the colour dialog alone writes to the
    // settings, before OKBtn is clicked.
    EXPECT_EQ(s.PatchTypes[4].Color, 0x00FF00u);
    EXPECT_TRUE(s.PatchTypes[4].Transparent);
    // Cancelled: the type keeps its colour.
    {
      guitest::OnModal glColour([&](QWidget& c) {
        auto& g = dynamic_cast<gui::TGLColorDialog&>(c);
        // The flag is true by now, so an applied click would show as false below.
        guitest::userClick(*g.IsoCB);
        g.CancelButton->click();
      });
      d.EcolorButton->click();
    }
    EXPECT_TRUE(s.PatchTypes[4].Transparent);
    d.OKBtn->click();
  });
  dialog.Execute(s);
  EXPECT_EQ(s.PatchTypes[4].Color, 0x00FF00u);
  EXPECT_TRUE(s.PatchTypes[4].Transparent);
  EXPECT_EQ(s.PatchTypes[5].Color, TPostSettings().PatchTypes[5].Color);
}

}  // namespace
}  // namespace fieldscope
