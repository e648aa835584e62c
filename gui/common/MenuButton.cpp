/*
 * Runs buttons whose down state is kept in Toggled rather than by Qt, and ties that state to a
 * popup menu. In toggle mode a left press flips Toggled and calls DoToggle, and the release calls
 * DoMouseUp; the menu and arrow buttons override both, and the mboPopupOnMouseUp option selects
 * which one opens the menu. The menu's aboutToHide signal leads to MenuClosed, which raises the
 * pressed part again. In combo style the arrow takes over this role, and the two parts share their
 * hover look through HoverPartner.
 */
#include "gui/common/MenuButton.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

namespace gui {

namespace {

// The corners of a down-pointing arrow in a cell w x h at left: with d = (w - 1) div 2 the
// base e is d, less 1 when d is odd; one pixel right and down while pressed.
void ArrowCorners(int left, int w, int h, bool down, QPoint corners[3]) {
  // The even base puts the tip on a whole pixel midway. For w = 10, h = 22, left = 0 and not
  // pressed: d = 4, e = 4, x = 2, y = 10, so the corners are (2, 10), (6, 10) and (4, 12).
  const int d = (w - 1) / 2;
  const int e = d % 2 ? d - 1 : d;
  const int shift = down ? 1 : 0;
  const int x = left + (w - e) / 2 - 1 + shift;
  const int y = (h - e / 2) / 2 + shift;
  corners[0] = QPoint(x, y);
  corners[1] = QPoint(x + e, y);
  corners[2] = QPoint(x + e / 2, y + e / 2);
}

void DrawArrow(QPainter& p, const QPoint corners[3]) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  p.drawPolygon(corners, 3);
}

}  // namespace

// ---- TToggleSpeedButton ----------------------------------------------------------------------

TToggleSpeedButton::TToggleSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TToggleSpeedButton::UpdateLook() {
  // The base class handles enter and leave events first, so the down state is put back from
  // Toggled afterwards.
  if (ToggleMode) setDown(Toggled);
  update();
}

void TToggleSpeedButton::SetToggled(bool down) {
  Toggled = down;
  if (QAction* a = defaultAction()) {
    a->setCheckable(true);
    a->setChecked(down);
  }
  UpdateLook();
}

void TToggleSpeedButton::SetHover(bool inside) {
  InHoverChange = true;
  // The style takes its hover state from this attribute, which Qt sets only for the widget really
  // under the mouse. The partner is not called back from here, so the two parts cannot call each
  // other endlessly.
  setAttribute(Qt::WA_UnderMouse, inside);
  update();
  InHoverChange = false;
}

void TToggleSpeedButton::mousePressEvent(QMouseEvent* e) {
  if (!ToggleMode) {
    QToolButton::mousePressEvent(e);
    return;
  }
  // The base class does not see the press in toggle mode, so clicked is not emitted.
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  if (SkipNextPress) {
    SkipNextPress = false;
    return;
  }
  if (!isEnabled()) return;
  // Toggled changes before DoToggle runs, since the overrides open the menu only when the button
  // has just gone down.
  SetToggled(!Toggled);
  DoToggle();
}

void TToggleSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!ToggleMode) {
    QToolButton::mouseReleaseEvent(e);
    return;
  }
  e->accept();
  if (e->button() == Qt::LeftButton) DoMouseUp();
}

void TToggleSpeedButton::enterEvent(QEnterEvent* e) {
  InHoverChange = true;
  QToolButton::enterEvent(e);
  if (TToggleSpeedButton* partner = HoverPartner()) partner->SetHover(true);
  UpdateLook();
  InHoverChange = false;
}

void TToggleSpeedButton::leaveEvent(QEvent* e) {
  InHoverChange = true;
  QToolButton::leaveEvent(e);
  if (TToggleSpeedButton* partner = HoverPartner()) partner->SetHover(false);
  UpdateLook();
  InHoverChange = false;
}

// ---- TArrowButton ----------------------------------------------------------------------------

TArrowButton::TArrowButton(TMenuButton* button, QWidget* parent)
    : TToggleSpeedButton(parent), Button(button) {
  ToggleMode = true;
}

void TArrowButton::DoToggle() {
  if (Toggled && !(Button->Options() & mboPopupOnMouseUp)) Button->DropDown();
}

void TArrowButton::DoMouseUp() {
  if (Toggled && (Button->Options() & mboPopupOnMouseUp)) Button->DropDown();
}

TToggleSpeedButton* TArrowButton::HoverPartner() const {
  return Button;
}

void TArrowButton::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  QPainter p(this);
  ArrowCorners(0, width(), height(), Toggled, Corners);
  DrawArrow(p, Corners);
}

// ---- TMenuButton -----------------------------------------------------------------------------

TMenuButton::TMenuButton(QWidget* parent) : TToggleSpeedButton(parent) {
  ToggleMode = true;
}

TMenuButton::~TMenuButton() {
  // The arrow is a child of the button's parent, not of the button, so it must be deleted here. If
  // the parent deleted it first, the QPointer is null and nothing happens.
  delete arrow_;
}

void TMenuButton::SetMenu(QMenu* menu) {
  // Without this, a menu replaced by another would still raise the button whenever it closed.
  if (menu_) disconnect(menu_, &QMenu::aboutToHide, this, &TMenuButton::MenuClosed);
  menu_ = menu;
  if (menu_) connect(menu_, &QMenu::aboutToHide, this, &TMenuButton::MenuClosed);
}

void TMenuButton::SetOptions(TMenuButtonOptions options) {
  options_ = options;
  // Before the first show the setting is only stored; showEvent then builds the arrow from the
  // button's geometry.
  if (loaded_) RebuildArrow();
  updateGeometry();
  update();
}

void TMenuButton::SetStyle(TMenuButtonStyle style) {
  style_ = style;
  if (loaded_) RebuildArrow();
}

void TMenuButton::showEvent(QShowEvent* e) {
  TToggleSpeedButton::showEvent(e);
  if (!loaded_) {
    loaded_ = true;
    RebuildArrow();
  }
}

void TMenuButton::RebuildArrow() {
  if (style_ == mbsCombo) {
    ToggleMode = false;
    // The combo button leaves toggle mode, so a down state left from single style is cleared, as
    // no press would clear it later.
    Toggled = false;
    setDown(false);
    if (!arrow_ && parentWidget()) {
      arrow_ = new TArrowButton(this, parentWidget());
      arrow_->setAutoRaise(autoRaise());
      // A third of the width, at least 10, rounded up to even: a 33-pixel button gives 11, then
      // 12.
      int w = std::max(width() / 3, 10);
      w += w % 2;
      arrow_->setGeometry(x() + width(), y(), w, height());
    }
    if (arrow_) arrow_->show();
  } else {
    ToggleMode = true;
    // Hidden rather than deleted, so a return to combo style shows the same arrow.
    if (arrow_) arrow_->hide();
  }
  update();
}

void TMenuButton::DropDown() {
  // popup returns at once, so the end of the menu is known only through aboutToHide.
  if (menu_) menu_->popup(mapToGlobal(QPoint(0, height())));
}

void TMenuButton::MenuClosed() {
  TToggleSpeedButton* target = this;
  // In combo style this is null when no arrow has been built, hence the test below.
  if (style_ == mbsCombo) target = arrow_;
  if (target) {
    target->SkipNextPress = true;
    target->SetToggled(false);
  }
  // The press that closed the menu by a click on the button has been swallowed by now (or
  // never came); any later press works again.
  QTimer::singleShot(0, this, [this] {
    // Both parts are cleared, so a style change in the meantime leaves no mark behind. With the
    // button as context, the call is dropped if the button is destroyed first.
    SkipNextPress = false;
    if (arrow_) arrow_->SkipNextPress = false;
  });
}

void TMenuButton::DoToggle() {
  if (style_ == mbsSingle && Toggled && !(options_ & mboPopupOnMouseUp)) DropDown();
}

void TMenuButton::DoMouseUp() {
  if (style_ == mbsSingle && Toggled && (options_ & mboPopupOnMouseUp)) DropDown();
}

TToggleSpeedButton* TMenuButton::HoverPartner() const {
  return arrow_;
}

int TMenuButton::IndicatorRoom() const {
  if (style_ != mbsSingle || !(options_ & mboShowIndicator)) return 0;
  const bool caption = !text().isEmpty() && toolButtonStyle() != Qt::ToolButtonIconOnly;
  const bool glyph = !icon().isNull() && toolButtonStyle() != Qt::ToolButtonTextOnly;
  return caption && glyph ? 12 : 6;
}

QSize TMenuButton::sizeHint() const {
  return TToggleSpeedButton::sizeHint() + QSize(IndicatorRoom(), 0);
}

void TMenuButton::paintEvent(QPaintEvent* e) {
  const int room = IndicatorRoom();
  if (room == 0) {
    TToggleSpeedButton::paintEvent(e);
    return;
  }
  // The bevel over the whole button, the glyph and caption centred in the part left of the
  // indicator's room, and the indicator in a 10-pixel cell right after them.
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  // The copy without text and icon draws only the frame; the full option is kept for the label.
  QStyleOptionToolButton bevel = opt;
  bevel.text.clear();
  bevel.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, bevel);
  const bool caption = !opt.text.isEmpty() && opt.toolButtonStyle != Qt::ToolButtonIconOnly;
  const bool glyph = !opt.icon.isNull() && opt.toolButtonStyle != Qt::ToolButtonTextOnly;
  const int content = (caption ? fontMetrics().horizontalAdvance(opt.text) : 0) +
                      (glyph ? opt.iconSize.width() + (caption ? 4 : 0) : 0);
  opt.rect = QRect(0, 0, width() - room, height());
  p.drawControl(QStyle::CE_ToolButtonLabel, opt);
  // The label is centred in width - room, so this is its right edge. With width 92, room 12 and
  // content 60 (icon 16, gap 4, text 40) the label spans 10 to 70 and the cell starts at 70.
  indicatorX_ = (width() - room + content) / 2;
  QPoint corners[3];
  ArrowCorners(indicatorX_, 10, height(), Toggled, corners);
  indicatorY_ = corners[0].y();
  DrawArrow(p, corners);
}

}  // namespace gui
