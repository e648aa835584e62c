/*
 * Runs the about box against recording services: the test fills in the labels as the owner would,
 * opens the box modally, closes it with Escape and then clicks the link label. The recorder is
 * created before the box and so outlives it, which lets the opened addresses be compared at the
 * end.
 */
#include "gui/common/About.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

TEST(TAboutBox, OwnersTextsLinkAndPicture) {
  guitest::RecordingServices services;
  gui::TAboutBox box;
  box.NameApp->setText("Постпроцессор Kvor");
  box.Version->setText("Версия 2.21");
  box.Copyright->setText("© Лаборатория, 2024");
  box.URLLabel->setText("mailto:kvor@example.ru");
  EXPECT_EQ(box.windowTitle(), "О программе");
  EXPECT_EQ(box.size(), QSize(568, 198));
  EXPECT_TRUE(box.OKButton->isDefault());
  EXPECT_TRUE(box.NameApp->font().bold());
  EXPECT_EQ(box.URLLabel->cursor().shape(), Qt::PointingHandCursor);

  {
    // Escape answers OK, as the OK button does.
    guitest::OnModal escape([](QWidget& w) {
      EXPECT_TRUE(w.findChild<QLabel*>("KvorIMAGE")->isVisible());
      const QImage img = guitest::shot(w, "about_box");
      // The panel's info background around the rights line, which stands on white.
      const QLabel* rights = w.findChild<QLabel*>("Copyright");
      const QPoint r = rights->mapTo(&w, QPoint(2, 2));
      guitest::expectColour(img, r.x(), r.y(), Qt::white);
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
  }
  QTest::mouseClick(box.URLLabel, Qt::LeftButton);
  // The right click must open nothing: the list compared below holds one entry, from the left
  // click alone.
  QTest::mouseClick(box.URLLabel, Qt::RightButton);
  EXPECT_EQ(services.shell.opened, QStringList{"mailto:kvor@example.ru"});
}

}  // namespace
