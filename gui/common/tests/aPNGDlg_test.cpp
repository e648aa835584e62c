#include "gui/common/aPNGDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using gui::TAPNGDialog;

// Types into an edit and leaves it, as the user does.
void Enter(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
}

// Runs the dialog on an 800 x 600 picture; the action works on the open dialog and closes it.
bool ExecuteWith(TAPNGDialog& d, gui::TAPNGFileInfo& info,
                 std::function<void(TAPNGDialog&)> action) {
  guitest::OnModal modal([&](QWidget& w) { action(dynamic_cast<TAPNGDialog&>(w)); });
  return d.Execute(info);
}

TEST(TAPNGDialog, OpensWithTheSizeInCentimetres) {
  guitest::RecordingServices services;
  TAPNGDialog d;
  EXPECT_EQ(d.windowTitle(), "Сохранение изображения в PNG-файле");
  EXPECT_EQ(d.size(), QSize(621, 262));
  EXPECT_EQ(d.PixelsPerInch, 96);
  gui::TAPNGFileInfo info{"keep.png", 600, 800};
  const bool ok = ExecuteWith(d, info, [](TAPNGDialog& d) {
    EXPECT_TRUE(d.IsoCB->isChecked());
    EXPECT_EQ(d.WidthSEdit->text(), "21.00 ");
    EXPECT_EQ(d.HeightSEdit->text(), "16.00 ");
    EXPECT_EQ(d.WidthPEdit->text(), "800");
    EXPECT_EQ(d.HeightPEdit->text(), "600");
    EXPECT_FLOAT_EQ(d.LeftMargin, 0.0f);
    EXPECT_FLOAT_EQ(d.TopMargin, 6.85f);
    EXPECT_TRUE(d.OKBtn->isDefault());
    guitest::shot(d, "png_dialog");
    d.CancelBtn->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(info.FileName, "keep.png");
  EXPECT_EQ(info.Width, 800);
  EXPECT_EQ(info.Height, 600);
}

TEST(TAPNGDialog, LockedRatioFollowsTheCentimetres) {
  guitest::RecordingServices services;
  services.files.answers = {{"/tmp/pictures/pic.bmp"}};
  TAPNGDialog d;
  gui::TAPNGFileInfo info{"", 600, 800};
  const bool ok = ExecuteWith(d, info, [](TAPNGDialog& d) {
    Enter(d.WidthSEdit, "10.5");
    EXPECT_EQ(d.WidthPEdit->text(), "397");
    EXPECT_EQ(d.HeightPEdit->text(), "298");
    EXPECT_EQ(d.HeightSEdit->text(), "8.00  ");
    EXPECT_FLOAT_EQ(d.LeftMargin, 5.25f);
    EXPECT_FLOAT_EQ(d.TopMargin, 10.85f);
    // A pixel edit holding no number keeps the value in use.
    Enter(d.HeightPEdit, "abc");
    EXPECT_EQ(d.HeightPEdit->text(), "298");
    EXPECT_EQ(d.CurHeight, 298);
    d.FileButton->click();
    EXPECT_EQ(d.FileEdit->text(), "/tmp/pictures/pic.bmp");
    d.OKBtn->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(info.FileName, "/tmp/pictures/pic.png");
  EXPECT_EQ(info.Width, 397);
  EXPECT_EQ(info.Height, 298);
  ASSERT_EQ(services.files.requests.size(), 1u);
  const gui::FileRequest& r = services.files.requests[0];
  EXPECT_EQ(r.mode, gui::FileRequest::Mode::Save);
  EXPECT_EQ(r.filter, "png файлы (*.png);;Все файлы (*)");
  EXPECT_EQ(r.defaultSuffix, "png");
}

TEST(TAPNGDialog, UnlockedAndPixelEdits) {
  TAPNGDialog d;
  gui::TAPNGFileInfo info{"", 600, 800};
  ExecuteWith(d, info, [](TAPNGDialog& d) {
    d.IsoCB->setChecked(false);
    Enter(d.WidthPEdit, " 1200 ");
    EXPECT_EQ(d.WidthSEdit->text(), "32.00 ");  // 1200 / 96 * 2.54 = 31.75
    EXPECT_EQ(d.HeightPEdit->text(), "600");
    EXPECT_FLOAT_EQ(d.LeftMargin, -5.5f);
    d.IsoCB->setChecked(true);
    Enter(d.HeightPEdit, "300");
    EXPECT_EQ(d.WidthPEdit->text(), "400");
    EXPECT_EQ(d.HeightSEdit->text(), "8.00  ");
    Enter(d.HeightSEdit, "xyz");  // no number: the centimetres stay
    EXPECT_EQ(d.CmHeight, 8.0f);
    EXPECT_EQ(d.HeightPEdit->text(), "302");  // 8 cm at 96 dpi
    d.CancelBtn->click();
  });
}

// A picture of no height keeps the ratio 1.
TEST(TAPNGDialog, NoHeight) {
  TAPNGDialog d;
  gui::TAPNGFileInfo info{"", 0, 800};
  ExecuteWith(d, info, [](TAPNGDialog& d) {
    EXPECT_EQ(d.Aspect, 1.0f);
    Enter(d.WidthPEdit, "100");
    EXPECT_EQ(d.HeightPEdit->text(), "100");
    d.CancelBtn->click();
  });
}

// OK without a chosen file gives false and leaves the record; a cancelled file dialog empties
// the file.
TEST(TAPNGDialog, OkWithoutAFile) {
  guitest::RecordingServices services;
  services.files.answers = {{"/tmp/a.png"}, {}};
  TAPNGDialog d;
  gui::TAPNGFileInfo info{"old.png", 600, 800};
  EXPECT_FALSE(ExecuteWith(d, info, [](TAPNGDialog& d) {
    Enter(d.WidthPEdit, "100");
    d.FileButton->click();
    EXPECT_EQ(d.FileEdit->text(), "/tmp/a.png");
    d.FileButton->click();
    EXPECT_EQ(d.FileEdit->text(), "");
    d.OKBtn->click();
  }));
  EXPECT_EQ(info.FileName, "old.png");
  EXPECT_EQ(info.Width, 800);
}

// The preview: the sheet framed black on white; a picture wider than the sheet has its frame
// past the sheet's sides, so its top line runs across the whole sheet.
TEST(TAPNGDialog, PreviewFrame) {
  TAPNGDialog d;
  gui::TAPNGFileInfo info{"", 600, 800};
  ExecuteWith(d, info, [](TAPNGDialog& d) {
    const auto picture = [&d] { return d.PaintBox->grab().toImage(); };
    const auto frameTop = [&d] { return static_cast<int>(std::nearbyint(d.TopMargin * d.YScale)); };
    Enter(d.WidthSEdit, "10.5");
    QImage img = picture();
    const int w = img.width();
    int y = frameTop();
    guitest::expectColour(img, w / 2, y, Qt::black);
    guitest::expectColour(img, 2, y, Qt::white);  // inside the sheet, left of the picture
    guitest::expectColour(img, 0, y, Qt::black);  // the sheet's own frame
    // The picture's top line from x1 to x2 - 1, and the sheet's frame at 0 and w - 1.
    const int x1 = static_cast<int>(std::nearbyint(d.LeftMargin * d.XScale));
    const int x2 = static_cast<int>(std::nearbyint((d.LeftMargin + d.CmWidth) * d.XScale));
    EXPECT_GT(x1, 2);
    EXPECT_EQ(guitest::countColour(img, QRect(0, y, w, 1), Qt::black), x2 - x1 + 2);

    Enter(d.WidthSEdit, "30");
    EXPECT_EQ(d.WidthPEdit->text(), "1134");
    EXPECT_LT(d.LeftMargin, 0);
    img = guitest::shot(*d.PaintBox, "png_dialog_wide_preview");
    y = frameTop();
    EXPECT_EQ(guitest::countColour(img, QRect(0, y, w, 1), Qt::black), w);
    // No vertical line of the picture inside the sheet.
    EXPECT_EQ(guitest::countColour(img, QRect(1, y + 2, w - 2, 1), Qt::black), 0);
    d.CancelBtn->click();
  });
}

}  // namespace
