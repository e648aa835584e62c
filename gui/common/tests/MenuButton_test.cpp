#include "gui/common/MenuButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using gui::TMenuButton;

// A window with one menu button and its menu, shown.
class MenuButtons : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(300, 120);
    menu_.addAction("Сохранить");
    menu_.addAction("Настройки");
    button_ = new TMenuButton(&window_);
    button_->setText("Файл");
    button_->setGeometry(10, 10, 60, 24);
    button_->SetMenu(&menu_);
  }
  void TearDown() override {
    menu_.hide();
    QCoreApplication::processEvents();
  }
  void Show() {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  bool MenuOpen() const { return menu_.isVisible(); }

  QWidget window_;
  QMenu menu_;
  TMenuButton* button_ = nullptr;
};

TEST_F(MenuButtons, ComboArrowWidth) {
  const std::vector<std::pair<int, int>> widths = {
      {24, 10}, {45, 16}, {30, 10}, {33, 12}, {60, 20}};
  for (const auto& [button, arrow] : widths) {
    QWidget w;
    auto* b = new TMenuButton(&w);
    b->setGeometry(5, 7, button, 22);
    b->SetStyle(gui::mbsCombo);
    EXPECT_EQ(b->Arrow(), nullptr);  // built at the end of the form's construction
    w.show();
    ASSERT_NE(b->Arrow(), nullptr);
    EXPECT_EQ(b->Arrow()->geometry(), QRect(5 + button, 7, arrow, 22)) << button;
    EXPECT_TRUE(b->Arrow()->isVisible());
    EXPECT_EQ(b->Arrow()->parentWidget(), &w);
  }
}

// A single-style button opens its menu on a press; a click on it while the menu is open
// closes the menu and leaves it up; the next click opens it again.
TEST_F(MenuButtons, SingleStyleClickClosesTheOpenMenu) {
  Show();
  QSignalSpy clicked(button_, &QToolButton::clicked);
  guitest::userClick(*button_);
  EXPECT_TRUE(MenuOpen());
  EXPECT_TRUE(button_->Toggled);
  EXPECT_TRUE(button_->isDown());
  guitest::shot(window_, "menubutton_open");

  guitest::userClick(*button_);
  QCoreApplication::processEvents();
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(button_->Toggled);
  EXPECT_FALSE(button_->isDown());
  EXPECT_FALSE(button_->SkipNextPress);

  guitest::userClick(*button_);
  EXPECT_TRUE(MenuOpen());
  EXPECT_TRUE(button_->Toggled);
  EXPECT_EQ(clicked.count(), 0);  // a press only opens the menu

  // A platform that replays the closing press to the button underneath (before the event
  // loop runs again): swallowed too.
  const auto replay = QObject::connect(&menu_, &QMenu::aboutToHide, [this] {
    const QPointF at = QRectF(button_->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button_->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button_, &press);
  });
  guitest::userClick(*button_);
  QObject::disconnect(replay);
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(button_->Toggled);
  guitest::userClick(*button_);
  EXPECT_TRUE(MenuOpen());

  // The menu closed otherwise (Escape, a command): the button goes up, the next press opens.
  menu_.hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(button_->Toggled);
  guitest::userClick(*button_);
  EXPECT_TRUE(MenuOpen());
}

TEST_F(MenuButtons, DropDownWithoutMenuDoesNothing) {
  Show();
  button_->SetMenu(nullptr);
  button_->DropDown();
  guitest::userClick(*button_);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(MenuOpen());
  EXPECT_TRUE(button_->Toggled);  // no menu closes, so it stays down until the next press
  guitest::userClick(*button_);
  EXPECT_FALSE(button_->Toggled);
}

TEST_F(MenuButtons, PopupOnMouseUpOpensOnTheLeftRelease) {
  button_->SetOptions(gui::mboPopupOnMouseUp);
  Show();
  guitest::userPress(*button_);
  EXPECT_TRUE(button_->Toggled);
  EXPECT_FALSE(MenuOpen());
  guitest::userRelease(*button_, Qt::RightButton);
  EXPECT_FALSE(MenuOpen());
  guitest::userPress(*button_, Qt::RightButton);
  EXPECT_TRUE(button_->Toggled);  // other buttons change nothing
  guitest::userRelease(*button_);
  EXPECT_TRUE(MenuOpen());
}

TEST_F(MenuButtons, ActionsCheckFollowsTheButton) {
  QAction action("Инструменты");
  button_->setDefaultAction(&action);
  Show();
  guitest::userClick(*button_);
  EXPECT_TRUE(action.isChecked());
  menu_.hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(action.isChecked());
  EXPECT_FALSE(button_->Toggled);
}

// Combo style: the button is an ordinary speed button, the arrow part carries the menu.
TEST_F(MenuButtons, ComboStyleArrowCarriesTheMenu) {
  button_->SetStyle(gui::mbsCombo);
  Show();
  QSignalSpy clicked(button_, &QToolButton::clicked);
  guitest::userClick(*button_);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(button_->isDown());

  gui::TArrowButton* arrow = button_->Arrow();
  ASSERT_NE(arrow, nullptr);
  guitest::userClick(*arrow);
  EXPECT_TRUE(MenuOpen());
  EXPECT_TRUE(arrow->Toggled);
  guitest::shot(window_, "menubutton_combo_open");
  guitest::userClick(*arrow);  // closes it, stays up
  QCoreApplication::processEvents();
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(arrow->Toggled);
  guitest::userClick(*arrow);
  EXPECT_TRUE(MenuOpen());

  // The arrow's triangle: black, pointing down, 8 wide for a 20-pixel part.
  menu_.hide();
  QCoreApplication::processEvents();
  const QImage img = guitest::shot(*arrow, "menubutton_arrow");
  const QPoint* c = arrow->Corners;
  EXPECT_EQ(c[1].x() - c[0].x(), 8);
  EXPECT_EQ(c[2].y() - c[0].y(), 4);
  guitest::expectColour(img, c[2].x(), c[2].y() - 1, Qt::black);
  guitest::expectColour(img, (c[0].x() + c[1].x()) / 2, c[0].y(), Qt::black);

  // Back to single style: the arrow hides and the button toggles again.
  button_->SetStyle(gui::mbsSingle);
  EXPECT_FALSE(arrow->isVisible());
  guitest::userClick(*button_);
  EXPECT_TRUE(MenuOpen());
}

TEST_F(MenuButtons, IndicatorWidensTheButton) {
  const QSize plain = button_->sizeHint();
  button_->SetOptions(gui::mboShowIndicator);
  EXPECT_EQ(button_->sizeHint().width(), plain.width() + 6);
  button_->setIcon(QIcon(QPixmap(16, 16)));
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  const QSize beside = button_->sizeHint();
  button_->SetOptions({});
  EXPECT_EQ(beside.width(), button_->sizeHint().width() + 12);
  button_->SetOptions(gui::mboShowIndicator);
  button_->setIcon(QIcon());
  button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button_->resize(button_->sizeHint());
  Show();
  const QImage img = guitest::shot(*button_, "menubutton_indicator");
  EXPECT_GT(guitest::countColour(img, img.rect(), Qt::black), 3);
}

}  // namespace
