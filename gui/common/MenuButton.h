// Speed buttons of the main and result windows: a button that can stay down, and a button that
// drops down a popup menu, alone or with a separate arrow part.
#pragma once

#include <QFlags>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QToolButton>

namespace gui {

// A speed button that, in toggle mode, goes down on a left press and up on the next, and
// stays so whatever the mouse does afterwards; without toggle mode an ordinary speed button.
class TToggleSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TToggleSpeedButton(QWidget* parent = nullptr);

  bool Toggled = false;        // the button is down
  bool ToggleMode = false;     // a press toggles
  bool SkipNextPress = false;  // the next left press is swallowed once
  bool InHoverChange = false;  // a mouse enter or leave is being handled

  // Toggled becomes down; a linked action's check state follows; the look is refreshed.
  void SetToggled(bool down);
  // The look of the hover state, also when the mouse is over the partner part.
  void SetHover(bool inside);

 protected:
  virtual void DoToggle() {}   // after a press toggled the button
  virtual void DoMouseUp() {}  // a left release in toggle mode
  virtual TToggleSpeedButton* HoverPartner() const { return nullptr; }
  void UpdateLook();

  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
};

class TMenuButton;

// The arrow part of a combo-style menu button: drops its button's menu down.
class TArrowButton : public TToggleSpeedButton {
  Q_OBJECT
 public:
  explicit TArrowButton(TMenuButton* button, QWidget* parent);

  TMenuButton* Button;
  QPoint Corners[3];  // of the arrow triangle, as last drawn

 protected:
  void DoToggle() override;
  void DoMouseUp() override;
  TToggleSpeedButton* HoverPartner() const override;
  void paintEvent(QPaintEvent* e) override;
};

enum TMenuButtonOption { mboPopupOnMouseUp = 0x1, mboShowIndicator = 0x2 };
using TMenuButtonOptions = QFlags<TMenuButtonOption>;
enum TMenuButtonStyle { mbsSingle, mbsCombo };

// A button that carries a popup menu of commands. Single style: a press toggles it down and
// drops the menu down (on the release with mboPopupOnMouseUp); the click event does not fire.
// Combo style: the button is an ordinary speed button and an arrow part at its right drops the
// menu down. The arrow part is built when the button is first shown (the end of the form's
// construction) and rebuilt when the style or the options change afterwards.
class TMenuButton : public TToggleSpeedButton {
  Q_OBJECT
 public:
  explicit TMenuButton(QWidget* parent = nullptr);
  ~TMenuButton() override;

  QMenu* Menu() const { return menu_; }
  void SetMenu(QMenu* menu);  // not owned; its close runs MenuClosed
  TMenuButtonOptions Options() const { return options_; }
  void SetOptions(TMenuButtonOptions options);
  TMenuButtonStyle Style() const { return style_; }
  void SetStyle(TMenuButtonStyle style);
  TArrowButton* Arrow() const { return arrow_; }

  // Pops the menu up at the button's bottom-left corner; nothing without a menu.
  void DropDown();
  // The menu's close: the pressed part goes up, and the press that closed the menu by a click
  // on it does not open it again.
  void MenuClosed();

  QSize sizeHint() const override;

 protected:
  void DoToggle() override;
  void DoMouseUp() override;
  TToggleSpeedButton* HoverPartner() const override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void RebuildArrow();
  // The widening of the content for the indicator: 6 for a caption (12 beside a glyph) or for
  // a glyph alone; 0 without the indicator.
  int IndicatorRoom() const;

  QPointer<QMenu> menu_;
  QPointer<TArrowButton> arrow_;
  TMenuButtonOptions options_;
  int indicatorX_ = 0;  // where the indicator's cell starts and its arrow's top
  int indicatorY_ = 0;
  TMenuButtonStyle style_ = mbsSingle;
  bool loaded_ = false;
};

}  // namespace gui

Q_DECLARE_OPERATORS_FOR_FLAGS(gui::TMenuButtonOptions)
