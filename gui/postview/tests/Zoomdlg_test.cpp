// The zoom dialog answered as a user does: bounds ticked and typed, OK and Cancel.
#include "gui/postview/Zoomdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <array>
#include <functional>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/tests/docGrid.h"

namespace fieldscope {
namespace {

using Bounds = std::array<std::int32_t, 6>;

// Each test fills six bounds, drives the dialog through Run and then compares what Execute left in
// them.
class ZoomDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // 10 x 8 x 1 cells: centres 0.5, 1.5, ... along X; 0.25, 0.75, ... along Y.
    MakeStructured(doc, Cells(10, 1), Cells(8, 0.5f), {2});
  }
  // Runs the dialog on b with the action as the user; the result of Execute.
  bool Run(Bounds& b, const std::function<void(TZoomDialog&)>& action) {
    TZoomDialog dialog;
    // The hook has to exist before Execute, which returns only after the action has clicked a
    // button. The reference cast throws if the modal widget is another type.
    guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TZoomDialog&>(w)); });
    // The bounds go in as low and high cell of X, then Y, then Z, and come back through the same
    // array.
    return dialog.Execute(doc, QFont("Tahoma", 9), b[0], b[1], b[2], b[3], b[4], b[5]);
  }
  TADoc doc;
};

TEST_F(ZoomDialog, AllOpenBoundsOnAFlatGrid) {
  // A bound of 0 means open: its box starts ticked and its spin hidden.
  Bounds b{};
  EXPECT_TRUE(Run(b, [](TZoomDialog& d) {
    for (QCheckBox* box : {d.IXiBox, d.IXaBox, d.IYiBox, d.IYaBox, d.IZiBox, d.IZaBox})
      EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    for (QSpinBox* e : {d.IXiEdit, d.IXaEdit, d.IYiEdit, d.IYaEdit, d.IZiEdit, d.IZaEdit})
      EXPECT_TRUE(e->isHidden());
    EXPECT_TRUE(d.IXiBox->isEnabled());
    EXPECT_TRUE(d.IYaBox->isEnabled());
    // Z has a single cell, so there is no range to choose.
    EXPECT_FALSE(d.IZiBox->isEnabled());
    EXPECT_FALSE(d.IZaBox->isEnabled());
    // The coordinates of the defaults: first and last cell centres.
    EXPECT_EQ(d.XiEdit->text(), "0.5");
    EXPECT_EQ(d.XaEdit->text(), "9.5");
    // Eight cells of 0.5 end at 4, so the last centre is 4 - 0.25 = 3.75.
    EXPECT_EQ(d.YaEdit->text(), "3.75");
    EXPECT_EQ(d.ZiEdit->text(), "1");
    guitest::shot(d, "zoom_dialog");
    d.OKBtn->click();
  }));
  EXPECT_EQ(b, Bounds{});
}

TEST_F(ZoomDialog, TypedBoundIsReturnedAndCancelKeepsTheValues) {
  Bounds b{};
  EXPECT_TRUE(Run(b, [](TZoomDialog& d) {
    // The box starts ticked, so this click unticks it and reveals the spin at the first cell.
    guitest::userClick(*d.IXiBox);
    EXPECT_FALSE(d.IXiEdit->isHidden());
    EXPECT_EQ(d.IXiEdit->value(), 1);
    d.IXiEdit->setValue(3);
    // Cell 3 spans 2 to 3, hence centre 2.5.
    EXPECT_EQ(d.XiEdit->text(), "2.5");
    d.OKBtn->click();
  }));
  EXPECT_EQ(b, (Bounds{3, 0, 0, 0, 0, 0}));

  Bounds kept{2, 9, 3, 7, 0, 0};
  EXPECT_FALSE(Run(kept, [](TZoomDialog& d) {
    EXPECT_FALSE(d.IXaBox->isChecked());
    EXPECT_EQ(d.IXaEdit->value(), 9);
    EXPECT_EQ(d.XaEdit->text(), "8.5");
    EXPECT_EQ(d.IYiEdit->value(), 3);
    // Both edits precede Cancel, so either one leaking into the caller's bounds would fail the
    // final comparison.
    d.IXaEdit->setValue(4);
    d.IYiBox->click();
    d.CancelBtn->click();
  }));
  EXPECT_EQ(kept, (Bounds{2, 9, 3, 7, 0, 0}));
}

TEST_F(ZoomDialog, TickingTheEndResetsTheSpinToTheLastCell) {
  Bounds b{0, 6, 0, 0, 0, 0};
  EXPECT_TRUE(Run(b, [](TZoomDialog& d) {
    d.IXaEdit->setValue(4);
    EXPECT_EQ(d.XaEdit->text(), "3.5");
    d.IXaBox->click();
    EXPECT_TRUE(d.IXaEdit->isHidden());
    EXPECT_EQ(d.IXaEdit->value(), 10);
    EXPECT_EQ(d.XaEdit->text(), "9.5");
    d.OKBtn->click();
  }));
  // The ticked end comes back as 0, neither the typed 4 nor the 10 held by the hidden spin.
  EXPECT_EQ(b, Bounds{});
}

}  // namespace
}  // namespace fieldscope
