/*
 * Steers a 3D scene from a small window that floats over the program. The controls call their
 * handlers, which do nothing without a scene, pass a command number or a value to it, and mostly
 * read its state back into the edits. SetScene first binds the scene and, in a second call, fills
 * the controls; DetachScene cuts the link. Filling the controls must not run the handlers, which
 * decides the signals connected in the constructor.
 */
#include "gui/common/CamDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/common/kvConfig.h"
#include "gui/common/kvConfigStore.h"
#include "gui/common/kvFormat.h"

namespace gui {

namespace {

QString G5(float v) {
  return kvFormat("%.5g", {double(v)});
}

// A group box of radio buttons in one row; the group's ids are the item indices.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const char* name,
                      std::initializer_list<const char*> items, QButtonGroup*& group) {
  // The box is the parent of the layout, the group and the buttons, so they are deleted with it.
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  auto* row = new QHBoxLayout(box);
  group = new QButtonGroup(box);
  // Ids are given explicitly, because Qt's automatic ones are negative and could not serve as item
  // indices.
  int id = 0;
  for (const char* item : items) {
    auto* b = new QRadioButton(item, box);
    b->setObjectName(QString(name) + "_" + item);
    group->addButton(b, id++);
    row->addWidget(b);
  }
  return box;
}

}  // namespace

// An exclusive group does not let its checked button be cleared, so exclusivity is lifted for the
// change. An index that no button has, such as -1, then leaves the whole group unchecked.
// idClicked is not emitted, so no command reaches the scene.
void SetItemIndex(QButtonGroup& group, int index) {
  group.setExclusive(false);
  for (QAbstractButton* b : group.buttons()) b->setChecked(group.id(b) == index);
  group.setExclusive(true);
}

// The customised hints leave a title bar without the usual system buttons, and the window stays
// above the others without blocking them.
TCameraDialog::TCameraDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName("CameraDialog");
  setWindowTitle("Камера");
  setModal(false);
  resize(432, 285);

  // The tag doubles as the scene's view command, so a button's number must match what
  // DoViewCommand expects.
  const auto button = [this](const char* name, int tag) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setProperty("tag", tag);
    b->setFixedSize(32, 32);
    connect(b, &QToolButton::clicked, this, [this, tag] { ResetButtonClick(tag); });
    // The reset button acts once per click; the others, from tag 2 on, also repeat while held
    // down.
    if (tag >= 2) {
      connect(b, &QToolButton::pressed, this, [this, tag] { ZPButtonMouseDown(tag); });
      connect(b, &QToolButton::released, this, [this] { ZPButtonMouseUp(); });
    }
    return b;
  };
  ResetButton = button("ResetButton", 1);
  ResetButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ZPButton = button("ZPButton", 2);
  ZPButton->setText("+");
  ZMButton = button("ZMButton", 3);
  ZMButton->setText("−");
  RightButton = button("RightButton", 4);
  RightButton->setArrowType(Qt::RightArrow);
  LeftButton = button("LeftButton", 5);
  LeftButton->setArrowType(Qt::LeftArrow);
  UPButton = button("UPButton", 6);
  UPButton->setArrowType(Qt::UpArrow);
  DownButton = button("DownButton", 7);
  DownButton->setArrowType(Qt::DownArrow);

  auto* pad = new QGridLayout;
  pad->addWidget(UPButton, 0, 1);
  pad->addWidget(LeftButton, 1, 0);
  pad->addWidget(ResetButton, 1, 1);
  pad->addWidget(RightButton, 1, 2);
  pad->addWidget(DownButton, 2, 1);
  pad->addWidget(ZPButton, 0, 3);
  pad->addWidget(ZMButton, 2, 3);

  Label1 = new QLabel("UP ось:", this);
  Label1->setObjectName("Label1");
  AxeRG = RadioGroup(this, QString(), "AxeRG", {"X", "Y", "Z"}, AxeItems);
  connect(AxeItems, &QButtonGroup::idClicked, this, [this](int i) { AxeRGClick(i); });
  D2Drg = RadioGroup(this, "2D", "D2Drg", {"XY", "ZY", "XZ"}, D2Items);
  connect(D2Items, &QButtonGroup::idClicked, this, [this](int i) { D2DrgClick(i); });

  CStyleCB = new QCheckBox("Перспектива", this);
  CStyleCB->setObjectName("CStyleCB");
  // clicked comes from the user and not from setChecked, so SetScene can fill the box without
  // changing the projection.
  connect(CStyleCB, &QCheckBox::clicked, this, [this] { CStyleCBClick(); });
  IsoCB = new QCheckBox("Изотропность XYZ", this);
  IsoCB->setObjectName("IsoCB");
  connect(IsoCB, &QCheckBox::clicked, this, [this] { IsoCBClick(); });
  MouseCheckBox = new QCheckBox("Управление мышью", this);
  MouseCheckBox->setObjectName("MouseCheckBox");
  // toggled also fires on setChecked, which is why SetScene blocks this box's signals while it
  // fills it.
  connect(MouseCheckBox, &QCheckBox::toggled, this, [this] { MouseCheckBoxChange(); });

  SXYZGroupBox = new QGroupBox("Масштаб", this);
  SXYZGroupBox->setObjectName("SXYZGroupBox");
  auto* scales = new QGridLayout(SXYZGroupBox);
  // Addresses of the member pointers let the loop store each new edit in its own field.
  QLineEdit** edits[3] = {&SXEdit, &SYEdit, &SZEdit};
  const char* names[3] = {"SXEdit", "SYEdit", "SZEdit"};
  const char* labels[3] = {"SX:", "SY:", "SZ:"};
  for (int i = 0; i < 3; ++i) {
    *edits[i] = new QLineEdit(SXYZGroupBox);
    (*edits[i])->setObjectName(names[i]);
    scales->addWidget(new QLabel(labels[i], SXYZGroupBox), i, 0);
    scales->addWidget(*edits[i], i, 1);
  }
  SXButton = new QPushButton("OK", SXYZGroupBox);
  SXButton->setObjectName("SXButton");
  scales->addWidget(SXButton, 3, 1);
  connect(SXButton, &QPushButton::clicked, this, [this] { SXButtonClick(); });

  Label5 = new QLabel("Zoom:", this);
  Label5->setObjectName("Label5");
  ZoomEdit = new QLineEdit(this);
  ZoomEdit->setObjectName("ZoomEdit");
  // Fires on Enter as well as when the edit loses the focus.
  connect(ZoomEdit, &QLineEdit::editingFinished, this, [this] { ZoomEditExit(); });
  VpointButton = new QPushButton("Центр взгляда в Пробу", this);
  VpointButton->setObjectName("VpointButton");
  connect(VpointButton, &QPushButton::clicked, this, [this] { VpointButtonClick(); });

  PTimer = new QTimer(this);
  PTimer->setObjectName("PTimer");
  // Holding a button for half a second gives ticks at about 200 and 400 ms, and the click on
  // release adds a third command.
  PTimer->setInterval(200);
  connect(PTimer, &QTimer::timeout, this, [this] { PTimerTimer(); });

  auto* left = new QVBoxLayout;
  left->addLayout(pad);
  auto* axis = new QHBoxLayout;
  axis->addWidget(Label1);
  axis->addWidget(AxeRG);
  left->addLayout(axis);
  left->addWidget(D2Drg);
  auto* zoom = new QHBoxLayout;
  zoom->addWidget(Label5);
  zoom->addWidget(ZoomEdit);
  left->addLayout(zoom);
  auto* right = new QVBoxLayout;
  right->addWidget(CStyleCB);
  right->addWidget(IsoCB);
  right->addWidget(SXYZGroupBox);
  right->addWidget(MouseCheckBox);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(VpointButton);
}

// With bindOnly set, the scene is stored, null included, and no control changes. Otherwise the
// scene argument is ignored and the controls are filled from the scene bound earlier, so the
// binding call must come first.
void TCameraDialog::SetScene(scene::TAGLScene* scene, bool bindOnly) {
  if (bindOnly) {
    Scene_ = scene;
    return;
  }
  if (!Scene_) return;
  // Any style but csOrthogonal shows as perspective.
  CStyleCB->setChecked(Scene_->CameraStyle != scene::csOrthogonal);
  MouseCheckBox->blockSignals(true);
  MouseCheckBox->setChecked(Scene_->CanUseMouse);
  MouseCheckBox->blockSignals(false);
  ShowScales();
  ShowZoom();
  const scene::TAPoint4& up = Scene_->UpVector;
  // X or Y is chosen when its part of the up vector exceeds 0.8, and Z covers the rest: (0, 0.9,
  // 0.4) selects Y, while a slanted (0.6, 0.6, 0.5) falls to Z.
  SetItemIndex(*AxeItems, up.x > 0.8f ? 0 : up.y > 0.8f ? 1 : 2);
  // No 2D view is marked, since the present angles need not match one.
  SetItemIndex(*D2Items, -1);
}

// Stopping the timer first ends a repeat in progress, and the handlers then find no scene and
// return.
void TCameraDialog::DetachScene() {
  PTimer->stop();
  Scene_ = nullptr;
}

// Uses the scene without a check, as does ShowScales, so callers must make sure that one is bound.
void TCameraDialog::ShowZoom() {
  ZoomEdit->setText(G5(Scene_->Zoom));
}

void TCameraDialog::ShowScales() {
  IsoCB->setChecked(Scene_->IsIsotrop);
  SXEdit->setText(G5(Scene_->NoIsoScale[0]));
  SYEdit->setText(G5(Scene_->NoIsoScale[1]));
  SZEdit->setText(G5(Scene_->NoIsoScale[2]));
  // The three scales can be edited only while the scene is not isotropic.
  SXYZGroupBox->setEnabled(!Scene_->IsIsotrop);
}

void TCameraDialog::ResetButtonClick(int tag) {
  if (!Scene_) return;
  Scene_->DoViewCommand(tag);
  // The command may have changed the zoom, so the edit is read back from the scene.
  ShowZoom();
}

// Only notes the command and starts the timer, so the first repeat comes one interval later and a
// short press gives just the click's command.
void TCameraDialog::ZPButtonMouseDown(int tag) {
  if (!Scene_) return;
  TimerTag_ = tag;
  PTimer->start();
}

// Needs no scene check, so a release stops the repeat even after the scene was detached.
void TCameraDialog::ZPButtonMouseUp() {
  PTimer->stop();
}

void TCameraDialog::PTimerTimer() {
  if (!Scene_) {
    // Without a scene the timer stops itself instead of ticking on idly.
    PTimer->stop();
    return;
  }
  Scene_->DoViewCommand(TimerTag_);
  ShowZoom();
}

void TCameraDialog::AxeRGClick(int index) {
  // The axes follow the seven button tags: X is command 8, Y is 9 and Z is 10.
  if (Scene_) Scene_->DoViewCommand(8 + index);
}

void TCameraDialog::CStyleCBClick() {
  if (Scene_)
    Scene_->SetParallelProjection(CStyleCB->isChecked() ? scene::csPerspective
                                                        : scene::csOrthogonal);
}

void TCameraDialog::IsoCBClick() {
  if (!Scene_) return;
  Scene_->SetIsoScale(IsoCB->isChecked());
  ShowScales();
}

void TCameraDialog::SXButtonClick() {
  if (!Scene_) return;
  Scene_->SetAxisScale(StrToSingle(Trim(SXEdit->text()), 1), StrToSingle(Trim(SYEdit->text()), 1),
                       StrToSingle(Trim(SZEdit->text()), 1));
  // Rewrites the edits with the scales the scene now holds, so the typed text does not linger in
  // another form.
  ShowScales();
}

void TCameraDialog::D2DrgClick(int index) {
  if (!Scene_) return;
  // The view's up axis (1 X, 2 Y, 3 Z) and the AxeRG item of each 2D view.
  constexpr int kUpAxis[3] = {2, 3, 1};
  // Keeps the index within the table of three before it is used.
  if (index < 0 || index > 2) return;
  Scene_->SetViewAngles(kUpAxis[index], 0, 90);
  // The table counts axes from 1 and the radio items from 0: for XY, index 0 gives axis 2, which
  // is item 1, Y. SetItemIndex only moves the mark, so no axis command follows to disturb the
  // angles just set.
  SetItemIndex(*AxeItems, kUpAxis[index] - 1);
  Scene_->Invalidate();
}

void TCameraDialog::ZoomEditExit() {
  if (!Scene_) return;
  // The current zoom goes along as the second argument, and ShowZoom then replaces the typed text
  // with the scene's own value.
  Scene_->SetZoom(StrToSingle(Trim(ZoomEdit->text()), Scene_->Zoom));
  ShowZoom();
}

void TCameraDialog::VpointButtonClick() {
  // Command 11 comes right after the three axis commands.
  if (Scene_) Scene_->DoViewCommand(11);
}

void TCameraDialog::MouseCheckBoxChange() {
  // Writes the scene's flag directly, with no view command and no redraw.
  if (Scene_) Scene_->CanUseMouse = MouseCheckBox->isChecked();
}

}  // namespace gui
