/*
 * Shows the computational grid in a 3D scene with one movable slab, two sets of patches and a
 * probe marker, beside a panel of controls. The constructor builds the widgets and the scene;
 * Execute then creates the drawn objects for the current document, loads the controls from it and
 * runs the dialog. Spin boxes, mouse picks and the cell number field lead to a cell (i, j, k),
 * whose text and marker are refreshed mainly through ISpinEditChange. Handlers change the document
 * or the drawn objects and then call Scene->Invalidate. The scene keeps plain pointers to objects
 * owned by the dialog, so it must be destroyed before them.
 */
#include "gui/postview/GrdDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/common/CamDlg.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/kvFormat.h"
#include "gui/postview/PatchDlg.h"
#include "gui/postview/aFileUtil.h"
#include "gui/postview/aSchemes.h"
#include "gui/scene/aCompilePatch.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGridSlab.h"

namespace fieldscope {

namespace {

// The style argument just supplies the icon; the button has no parent until a layout of the dialog
// takes it.
QToolButton* SpeedButton(QStyle::StandardPixmap icon, const QString& hint, QWidget* style) {
  auto* b = new QToolButton;
  b->setIcon(style->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

QString G5(double v) {
  return gui::kvFormat("%.5g", {v});
}

}  // namespace

// The drawn objects are not created here: GridSlab, Patch and CompilePatch stay null until
// Execute, which needs a current document to build them.
TGridDialog::TGridDialog(TFieldscopeContext& context, QWidget* parent)
    : QDialog(parent), Context_(context) {
  setObjectName("GridDialog");
  setWindowTitle("Геометрия расчетной области");
  SaveButton = SpeedButton(QStyle::SP_DialogSaveButton, "Сохранить изображение", this);
  CameraButton = SpeedButton(QStyle::SP_ComputerIcon, "Настройка камеры", this);
  CameraButton->setCheckable(true);
  SetButton = SpeedButton(QStyle::SP_FileDialogDetailedView, "Настройка параметров", this);
  ExitButton = SpeedButton(QStyle::SP_DialogCloseButton, "Выход", this);
  auto* bar = new QHBoxLayout;
  for (QToolButton* b : {SaveButton, CameraButton, SetButton}) bar->addWidget(b);
  bar->addStretch();
  bar->addWidget(ExitButton);

  SlabGB = new QGroupBox("Сечение");
  YZRB = new QRadioButton("YZ");
  XZRB = new QRadioButton("XZ");
  XYRB = new QRadioButton("XY");
  ISpinEdit = new QSpinBox;
  JSpinEdit = new QSpinBox;
  KSpinEdit = new QSpinBox;
  XLabel = new QLabel("X");
  YLabel = new QLabel("Y");
  ZLabel = new QLabel("Z");
  XEdit = new QLineEdit;
  YEdit = new QLineEdit;
  ZEdit = new QLineEdit;
  auto* slab = new QGridLayout(SlabGB);
  // The arrays put the three axes in the order I, J, K, so one loop can fill the grid rows;
  // Execute uses the same order.
  QRadioButton* radios[3] = {YZRB, XZRB, XYRB};
  QSpinBox* spins[3] = {ISpinEdit, JSpinEdit, KSpinEdit};
  QLabel* labels[3] = {XLabel, YLabel, ZLabel};
  QLineEdit* coords[3] = {XEdit, YEdit, ZEdit};
  for (int r = 0; r < 3; ++r) {
    coords[r]->setReadOnly(true);
    slab->addWidget(radios[r], r, 0);
    slab->addWidget(labels[r], r, 1);
    slab->addWidget(spins[r], r, 2);
    slab->addWidget(coords[r], r, 3);
    // One handler serves the three buttons, because ApplySlab reads which of them is checked.
    connect(radios[r], &QRadioButton::clicked, this, &TGridDialog::YZRBClick);
  }
  CBL_Label = new QLabel("ixy_cbl :");
  CBL_Edit = new QLineEdit;
  CBL_Edit->setReadOnly(true);
  slab->addWidget(CBL_Label, 3, 1);
  slab->addWidget(CBL_Edit, 3, 2, 1, 2);
  ucLabel = new QLabel("CellID :");
  ucEdit = new QLineEdit;
  ucButton = SpeedButton(QStyle::SP_ArrowRight, "Установить пробу", this);
  UpInfoButton = SpeedButton(QStyle::SP_BrowserReload, "Обновить значения", this);
  slab->addWidget(ucLabel, 4, 1);
  slab->addWidget(ucEdit, 4, 2);
  auto* ucButtons = new QHBoxLayout;
  ucButtons->addWidget(ucButton);
  ucButtons->addWidget(UpInfoButton);
  slab->addLayout(ucButtons, 4, 3);

  InfoMemo = new QPlainTextEdit;
  InfoMemo->setReadOnly(true);
  GridCB = new QCheckBox("показывать сетку КО");
  ColorCV_CB = new QComboBox;
  PDrawCB = new QComboBox;
  PatchPC = new QTabWidget;
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PatchListBox = new QListWidget;
  APatchListBox = new QListWidget;
  (new QVBoxLayout(TabSheet1))->addWidget(PatchListBox);
  (new QVBoxLayout(TabSheet2))->addWidget(APatchListBox);
  // The tab order matters: PatchPCChange and CheckAll take index 0 for the solver patches and
  // index 1 for the project objects.
  PatchPC->addTab(TabSheet1, "Решатель");
  PatchPC->addTab(TabSheet2, "Проект");
  SelAllButton = SpeedButton(QStyle::SP_DialogYesButton, "Выделить все патчи", this);
  ClrAllButton = SpeedButton(QStyle::SP_DialogNoButton, "Очистить выделение", this);

  CtlPanel = new QWidget;
  CtlPanel->setObjectName("CtlPanel");
  auto* ctl = new QVBoxLayout(CtlPanel);
  ctl->addWidget(SlabGB);
  ctl->addWidget(InfoMemo, 1);
  ctl->addWidget(GridCB);
  ctl->addWidget(new QLabel("Раскраска ячеек:"));
  ctl->addWidget(ColorCV_CB);
  auto* pdraw = new QHBoxLayout;
  pdraw->addWidget(new QLabel("Патчи:"));
  pdraw->addWidget(PDrawCB, 1);
  ctl->addLayout(pdraw);
  ctl->addWidget(PatchPC, 1);
  auto* sel = new QHBoxLayout;
  sel->addWidget(SelAllButton);
  sel->addWidget(ClrAllButton);
  sel->addStretch();
  ctl->addLayout(sel);
  CtlPanel->setFixedWidth(300);

  GlPanel = new QWidget;
  GlPanel->setObjectName("GlPanel");
  auto* body = new QHBoxLayout;
  body->addWidget(CtlPanel);
  body->addWidget(GlPanel, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(bar);
  top->addLayout(body, 1);
  resize(909, 822);

  connect(SaveButton, &QToolButton::clicked, this, &TGridDialog::SaveButtonClick);
  connect(CameraButton, &QToolButton::clicked, this, &TGridDialog::CameraButtonClick);
  connect(SetButton, &QToolButton::clicked, this, &TGridDialog::SetButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &TGridDialog::ExitButtonClick);
  // activated and clicked answer to the user alone, so Execute can fill the combo boxes and set
  // the check box without running these handlers.
  connect(ColorCV_CB, &QComboBox::activated, this, &TGridDialog::ColorCV_CBChange);
  connect(PDrawCB, &QComboBox::activated, this, &TGridDialog::PDrawCBChange);
  connect(GridCB, &QCheckBox::clicked, this, &TGridDialog::GridCBClick);
  connect(PatchPC, &QTabWidget::currentChanged, this, &TGridDialog::PatchPCChange);
  // itemChanged also fires for changes made by code, which is why Execute and CheckAll block the
  // list's signals while they set check marks.
  connect(PatchListBox, &QListWidget::itemChanged, this, &TGridDialog::PatchListBoxClickCheck);
  connect(APatchListBox, &QListWidget::itemChanged, this, &TGridDialog::APatchListBoxClickCheck);
  connect(SelAllButton, &QToolButton::clicked, this, &TGridDialog::SelAllButtonClick);
  connect(ClrAllButton, &QToolButton::clicked, this, &TGridDialog::ClrAllButtonClick);
  connect(ucButton, &QToolButton::clicked, this, &TGridDialog::ucButtonClick);
  connect(UpInfoButton, &QToolButton::clicked, this, &TGridDialog::UpInfoButtonClick);

  // FormCreate
  gui::SetupIniStorage(Storage_, *this);
  Storage_.StoredWidths = {CtlPanel};
  Scene = std::make_unique<scene::TAGLScene>();
  Scene->PlaceOn(GlPanel);
  Scene->SetSceneFont(Context_.Settings.DialogFont.Font);
  Scene->TextFontColor = QColor(255, 255, 0);
  connect(Scene.get(), &scene::TAGLScene::OnMouseDown, this, &TGridDialog::AGLSceneMouseDown);
  connect(Scene.get(), &scene::TAGLScene::OnMouseMove, this, &TGridDialog::AGLSceneMouseMove);
  connect(Scene.get(), &scene::TAGLScene::OnMouseUp, this, &TGridDialog::AGLSceneMouseUp);
  Scene->SetColorBack(0);
  Scene->SetColorDomain(0xC0C0C0);
  Scene->SetParallelProjection(scene::csOrthogonal);
  Scene->SetIsoScale(true);
}

// Resetting the scene by hand makes the order independent of how the members are declared.
TGridDialog::~TGridDialog() {
  // The scene goes before the objects it draws.
  Scene.reset();
}

// Copies the colours from the settings into the slab. Needs GridSlab, so it runs after Execute has
// created it, and again when the settings dialog has closed.
void TGridDialog::ApplyGridSlabColours() {
  const TPostSettings& s = Context_.Settings;
  GridSlab->LineColor = scene::TColor(s.ColorGrid);
  GridSlab->FlowColor = scene::TColor(s.ColorFlowCV);
  GridSlab->SolidColor = scene::TColor(s.ColorStructCV);
  GridSlab->FSColor = scene::TColor(s.ColorPorousCV);
}

// Takes the point in grid coordinates: the fields show these as they are, while the marker needs
// the Cartesian point made from them by the document.
void TGridDialog::ShowProbe(double x, double y, double z) {
  XEdit->setText(G5(x));
  YEdit->setText(G5(y));
  ZEdit->setText(G5(z));
  Scene->SetMarkerPoint(Context_.CurrentDoc->MakeCartesianPoint(x, y, z));
}

// Prepares the dialog for the current document and blocks until it is closed. The order counts:
// the drawn objects must exist before the slab, the patch mode or the colours are applied, and the
// spin boxes need their ranges before the first probe is shown.
void TGridDialog::Execute() {
  TADoc& d = *Context_.CurrentDoc;
  TPostSettings& s = Context_.Settings;
  // 1, 2
  setWindowTitle("Геометрия расчетной области решения: [" + QString::fromStdString(d.CaseName) +
                 "]");
  setFont(s.DialogFont.Font);
  for (QWidget* w : std::initializer_list<QWidget*>{UpInfoButton, ucLabel, ucEdit, ucButton})
    w->setVisible(d.IsUnstructured);
  ucEdit->setText("0");
  CBL_Label->setVisible(d.HasCBL);
  CBL_Edit->setVisible(d.HasCBL);
  PatchPC->setCurrentIndex(0);
  // 3
  Scene->SetIsoScale(true);
  if (Context_.CameraDialog) Context_.CameraDialog->SetScene(Scene.get(), true);
  // 4
  GridSlab = std::make_unique<scene::TAGgridSlab>(&d);
  ApplyGridSlabColours();
  GridSlab->FillCells = false;
  GridSlab->DrawLines = true;
  Patch = std::make_unique<scene::TAGPatch>(&d);
  ApplyPatchColors(s, *Patch);
  ApplySceneStyle(s, *Scene);
  Scene->AddObject(GridSlab.get());
  Scene->AddObject(Patch.get());
  CompilePatch = std::make_unique<scene::TACompilePatch>(&d);
  ApplyCompilePatchColors(s, *CompilePatch);
  // Hidden at first, to agree with the solver tab selected above; PatchPCChange swaps the two when
  // the tab changes.
  CompilePatch->Visible = false;
  Scene->AddObject(CompilePatch.get());
  // 5
  Scene->SetBoxSize(d.SceneBoxX, d.SceneBoxY, d.SceneBoxZ);
  // 6
  {
    // Setting flags and check marks would otherwise run the click handlers on half-filled lists,
    // and those write the Shown flags back to the document.
    const QSignalBlocker b1(PatchListBox), b2(APatchListBox);
    PatchListBox->clear();
    // PatchRecs is read from index 1 and Patches from 0, so patch p has its name in PatchRecs[p],
    // its flag in Patches[p - 1] and its place in list row p - 1.
    for (int p = 1; p <= d.PatchCount; ++p) {
      auto* item = new QListWidgetItem(d.PatchRecs[std::size_t(p)].Name, PatchListBox);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(d.Patches[std::size_t(p) - 1].Shown ? Qt::Checked : Qt::Unchecked);
    }
    APatchListBox->clear();
    for (const scene::TSceneGeoObject& o : d.GeoObjects) {
      auto* item = new QListWidgetItem(QString::fromStdString(o.Name), APatchListBox);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(o.Shown ? Qt::Checked : Qt::Unchecked);
    }
    // Without project objects their tab is hidden.
    PatchPC->setTabVisible(1, !d.GeoObjects.empty());
  }
  // 7
  YZRB->setText(d.AxisNames[3]);
  XZRB->setText(d.AxisNames[4]);
  XYRB->setText(d.AxisNames[5]);
  XLabel->setText(d.AxisNames[0]);
  YLabel->setText(d.AxisNames[1]);
  ZLabel->setText(d.AxisNames[2]);
  // 8
  QRadioButton* radios[3] = {YZRB, XZRB, XYRB};
  QSpinBox* spins[3] = {ISpinEdit, JSpinEdit, KSpinEdit};
  // Clamped because axis - 1 indexes the arrays of three.
  const int axis = std::clamp(d.SlabAxis, 1, 3);
  // setChecked emits no clicked signal, so the slab is not applied until the ApplySlab call below.
  radios[axis - 1]->setChecked(true);
  if (d.Dimensions != 3)
    for (int a = 1; a <= 3; ++a) {
      if (a != axis) radios[a - 1]->setEnabled(false);
      if (a == axis) spins[a - 1]->setEnabled(false);
    }
  // 9
  const int lo[3] = {d.IFirst, d.JFirst, d.KFirst}, hi[3] = {d.ILast, d.JLast, d.KLast};
  for (int a = 0; a < 3; ++a) {
    // Drops the connections left by an earlier Execute, so a change does not run the handler
    // twice. The range and the value are set before connecting again, which keeps the handler
    // quiet during setup.
    spins[a]->disconnect(this);
    spins[a]->setRange(lo[a], hi[a]);
    spins[a]->setValue(lo[a]);
    const int tag = a + 1;
    connect(spins[a], &QSpinBox::valueChanged, this, [this, tag] { ISpinEditChange(tag); });
  }
  // 10, 11
  ShowProbe(d.XC[std::size_t(d.IFirst)], d.YC[std::size_t(d.JFirst)], d.ZC[std::size_t(d.KFirst)]);
  ApplySlab();
  // 12
  InfoMemo->clear();
  Scene->SetCamera(s.CaseCamera);
  if (Context_.CameraDialog) Context_.CameraDialog->SetScene(Scene.get(), false);
  // 13
  PDrawCB->clear();
  PDrawCB->addItems({"поверхность", "ребра", "поверхность и ребра"});
  PDrawCB->setCurrentIndex(0);
  // Agrees with DrawLines set on the new slab above, as the colouring index 0 below agrees with
  // FillCells being false.
  GridCB->setChecked(true);
  // 14
  ColorCV_CB->clear();
  ColorCV_CB->addItems({"нет раскраски", "Фазы КО"});
  // The extra entries land at indices 2 to 6, which ColorCV_CBChange turns into FlagBit 1 to 5, so
  // their order must not change.
  if (d.IsUnstructured && d.GridVersion > 210)
    for (const char* c : {"объем < 0.1", "Dist.Wall < 0.1", "Angle.Wall > 50",
                          "Angle(Pos).FaceXYZ > 60", "Angle(Neg).FaceXYZ > 60"})
      ColorCV_CB->addItem(QString("\"Плохие\" КО: ") + c);
  ColorCV_CB->setCurrentIndex(0);
  // 15
  PDrawCBChange();
  // Returns when the dialog is closed; the camera is read afterwards, so the view the user left is
  // kept in the settings for the next Execute.
  exec();
  // 16
  Scene->GetCamera(s.CaseCamera);
  if (Context_.CameraDialog) Context_.CameraDialog->DetachScene();
}

// Gives the value of the spin box that belongs to the checked plane; K is the fallback when
// neither YZ nor XZ is checked.
int TGridDialog::CurrentSlabIndex() const {
  if (YZRB->isChecked()) return ISpinEdit->value();
  if (XZRB->isChecked()) return JSpinEdit->value();
  return KSpinEdit->value();
}

// The document and the drawn slab hold the position separately, so both must be given the same
// axis and index.
void TGridDialog::ApplySlab() {
  const int axis = YZRB->isChecked() ? 1 : XZRB->isChecked() ? 2 : 3;
  const int index = CurrentSlabIndex();
  Context_.CurrentDoc->SetSlab(axis, index);
  GridSlab->SetSlab(axis, index);
  Scene->Invalidate();
}

void TGridDialog::YZRBClick() {
  ApplySlab();
  PDrawCBChange();
}

void TGridDialog::ISpinEditChange(int tag) {
  TADoc& d = *Context_.CurrentDoc;
  const int i = ISpinEdit->value(), j = JSpinEdit->value(), k = KSpinEdit->value();
  InfoMemo->setPlainText(d.CellDescription(i, j, k).join('\n'));
  if (tag == d.SlabAxis) {
    d.SlabPos = CurrentSlabIndex();
    GridSlab->SetSlab(d.SlabAxis, d.SlabPos);
    Scene->Invalidate();
  }
  ShowProbe(d.XC[std::size_t(i)], d.YC[std::size_t(j)], d.ZC[std::size_t(k)]);
  PDrawCBChange();
}

void TGridDialog::AGLSceneMouseDown(int button, Qt::KeyboardModifiers shift, int x, int y) {
  // The first argument gives the kind of mouse event: 0 for a press, 1 for a release, 2 for a
  // move.
  Scene->MouseAction(0, button, shift, x, y);
}

void TGridDialog::AGLSceneMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  Scene->MouseAction(2, 0, shift, x, y);
}

void TGridDialog::AGLSceneMouseUp(int button, Qt::KeyboardModifiers shift, int x, int y) {
  // A cell is picked when MouseAction returns true for the release; otherwise there is nothing
  // more to do.
  if (!Scene->MouseAction(1, button, shift, x, y)) return;
  TADoc& d = *Context_.CurrentDoc;
  scene::TAPoint4 dir{}, origin{};
  Scene->MouseRay(x, y, dir, origin);
  if (d.HasCBL) {
    // The number goes through the text field so that ucButtonClick handles a pick and a typed
    // number in the same way, including one out of range.
    ucEdit->setText(QString::number(d.PickUSCell(dir, origin)));
    ucButtonClick();
    return;
  }
  int i = ISpinEdit->value(), j = JSpinEdit->value(), k = KSpinEdit->value();
  d.PickSlabCell(dir, origin, i, j, k);
  {
    // The three values are set as one step. Unblocked, each change would run ISpinEditChange with
    // a mix of old and new indices.
    const QSignalBlocker b1(ISpinEdit), b2(JSpinEdit), b3(KSpinEdit);
    ISpinEdit->setValue(i);
    JSpinEdit->setValue(j);
    KSpinEdit->setValue(k);
  }
  // Tag 0 refreshes the text and the marker without moving the slab.
  ISpinEditChange(0);
}

// Goes to the cell whose number stands in ucEdit. Cells are numbered from 1 to CellCount; text
// that is not an integer counts as 0 and, like a number out of range, resets the field to "0" and
// changes nothing else.
void TGridDialog::ucButtonClick() {
  TADoc& d = *Context_.CurrentDoc;
  bool ok = false;
  int n = ucEdit->text().trimmed().toInt(&ok);
  if (!ok) n = 0;
  if (n < 1 || n > d.CellCount) {
    ucEdit->setText("0");
    return;
  }
  const TUSCell& c = d.Cells[std::size_t(n)];
  if (d.HasCBL) {
    // Signals stay on here, so a box that changes runs ISpinEditChange and the slab follows. That
    // handler also writes the probe and InfoMemo, so the cell's own centre and text must be set
    // after the three boxes.
    ISpinEdit->setValue(c.I);
    JSpinEdit->setValue(c.J);
    KSpinEdit->setValue(c.K);
    CBL_Edit->setText(QString::number(c.CBLLayer));
    ShowProbe(c.Centre[0], c.Centre[1], c.Centre[2]);
    InfoMemo->setPlainText(d.CellInfoById(n).join('\n'));
    return;
  }
  int i = 0, j = 0, k = 0;
  // No indices for this cell: the controls stay as they are.
  if (!d.USCellIndices(n, i, j, k)) return;
  {
    const QSignalBlocker b1(ISpinEdit), b2(JSpinEdit), b3(KSpinEdit);
    if (ISpinEdit->value() != i) ISpinEdit->setValue(i);
    if (JSpinEdit->value() != j) JSpinEdit->setValue(j);
    if (KSpinEdit->value() != k) KSpinEdit->setValue(k);
  }
  // Passing the slab axis itself makes the slab move to the new cell, which the blocked signals
  // did not do.
  ISpinEditChange(d.SlabAxis);
}

void TGridDialog::UpInfoButtonClick() {
  QString id;
  const QStringList text = Context_.CurrentDoc->CellInfoText(ISpinEdit->value(), JSpinEdit->value(),
                                                             KSpinEdit->value(), id);
  // id is filled by CellInfoText, so the call must come before this line.
  ucEdit->setText(id);
  InfoMemo->setPlainText(text.join('\n'));
}

void TGridDialog::ColorCV_CBChange() {
  const int item = ColorCV_CB->currentIndex();
  GridSlab->FillCells = item > 0;
  // Index 1 colours with FlagBit 0, index 2 gives 1 and index 6 gives 5; index 0 turns the filling
  // off.
  GridSlab->FlagBit = item > 1 ? item - 1 : 0;
  Scene->Invalidate();
}

void TGridDialog::GridCBClick() {
  GridSlab->DrawLines = GridCB->isChecked();
  Scene->Invalidate();
}

// Gives both patch objects the mode, also the hidden one, so a change of tab keeps the chosen
// look.
void TGridDialog::PDrawCBChange() {
  const int item = PDrawCB->currentIndex();
  const int mode = item == 0 ? 0 : item == 1 ? 1 : 2;
  Patch->Mode = mode;
  CompilePatch->Mode = mode;
  Scene->Invalidate();
}

void TGridDialog::PatchPCChange() {
  // The objects do not exist before Execute has created them. CompilePatch is created after Patch,
  // with no tab change in between, so one test covers both.
  if (!Patch) return;
  Patch->Visible = PatchPC->currentIndex() == 0;
  CompilePatch->Visible = PatchPC->currentIndex() == 1;
  Scene->Invalidate();
}

// Reads the whole list instead of the changed item, which lets CheckAll use it as well. Row r
// belongs to Patches[r], and the double bound keeps r inside both.
void TGridDialog::PatchListBoxClickCheck() {
  TADoc& d = *Context_.CurrentDoc;
  for (int r = 0; r < PatchListBox->count() && r < int(d.Patches.size()); ++r)
    d.Patches[std::size_t(r)].Shown = PatchListBox->item(r)->checkState() == Qt::Checked;
  Scene->Invalidate();
}

void TGridDialog::APatchListBoxClickCheck() {
  TADoc& d = *Context_.CurrentDoc;
  for (int r = 0; r < APatchListBox->count() && r < int(d.GeoObjects.size()); ++r)
    d.GeoObjects[std::size_t(r)].Shown = APatchListBox->item(r)->checkState() == Qt::Checked;
  Scene->Invalidate();
}

// Works on the list of the open tab. The signals are blocked so that the scan of the list runs
// once at the end, not once for each item.
void TGridDialog::CheckAll(bool on) {
  const bool solver = PatchPC->currentIndex() == 0;
  QListWidget* list = solver ? PatchListBox : APatchListBox;
  {
    const QSignalBlocker block(list);
    for (int r = 0; r < list->count(); ++r)
      list->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  if (solver)
    PatchListBoxClickCheck();
  else
    APatchListBoxClickCheck();
}

void TGridDialog::SelAllButtonClick() {
  CheckAll(true);
}
void TGridDialog::ClrAllButtonClick() {
  CheckAll(false);
}

void TGridDialog::SetButtonClick() {
  TPostSettings& s = Context_.Settings;
  {
    // The inner block destroys the dialog before the new settings are applied to the scene.
    TPatchDialog dialog(this);
    dialog.Execute(s);
  }
  // The drawn objects hold their own colours, so a change in the settings has to be copied to them
  // again. This is done however the dialog was closed.
  ApplyPatchColors(s, *Patch);
  ApplyCompilePatchColors(s, *CompilePatch);
  ApplySceneStyle(s, *Scene);
  ApplyGridSlabColours();
  Scene->DrawDomainFrame = s.DrawDomainFrame;
  Scene->Invalidate();
}

void TGridDialog::SaveButtonClick() {
  gui::TAPNGFileInfo info{QString(), Scene->height(), Scene->width()};
  gui::TAPNGDialog dialog(this);
  if (!dialog.Execute(info)) return;
  QString reason;
  try {
    // Success leaves here. A false result reaches the message with an empty reason, an exception
    // with its text.
    if (Scene->SaveToPNG(info.FileName, info.Width, info.Height, QString())) return;
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  }
  ShowWriteError(this, info.FileName, reason);
}

void TGridDialog::CameraButtonClick() {
  if (!Context_.CameraDialog) return;
  // The button is checkable, so its state after the click tells whether the camera dialog is to be
  // shown or hidden.
  Context_.CameraDialog->setVisible(CameraButton->isChecked());
}

void TGridDialog::ExitButtonClick() {
  close();
}

// Hides the camera dialog before the base class handles the close.
void TGridDialog::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

void TGridDialog::FormClose() {
  if (Context_.CameraDialog && Context_.CameraDialog->isVisible()) Context_.CameraDialog->hide();
}

}  // namespace fieldscope
