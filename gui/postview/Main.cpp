/*
 * Builds the main window and runs the life of one open case. The constructor makes every button
 * and menu action before FormCreate loads the settings and fills the background. A grid file named
 * on the command line is opened only after the first show, through a zero timer. OpenCase replaces
 * Context.CurrentDoc and sets which view buttons are enabled, and the menu items copy that state.
 * CloseCase writes the camera from the shared settings before it frees the document, so it has to
 * run before another camera is loaded.
 */
#include "gui/postview/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "gui/common/About.h"
#include "gui/common/CamDlg.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"
#include "gui/postview/GrdDlg.h"
#include "gui/postview/aFileUtil.h"
#include "gui/postview/aSchemes.h"

namespace fieldscope {

QPixmap BackgroundTile() {
  QPixmap tile(120, 120);
  QPainter p(&tile);
  QLinearGradient g(0, 0, 120, 120);
  g.setColorAt(0, QColor(58, 74, 104));
  g.setColorAt(0.5, QColor(78, 98, 132));
  g.setColorAt(1, QColor(58, 74, 104));
  p.fillRect(tile.rect(), g);
  p.setPen(QColor(96, 118, 156));
  for (int k = 0; k <= 120; k += 30) {
    p.drawLine(k, 0, k, 120);
    p.drawLine(0, k, 120, k);
  }
  return tile;
}

// Picture_ is a reference to the caller's pixmap, which must stay in place while the box can still
// be painted. TMainForm uses this: it passes an empty pixmap and assigns the real tile later.
TBGPaintBox::TBGPaintBox(const QPixmap& picture, QWidget* parent)
    : QWidget(parent), Picture_(picture) {
  // Qt does not erase the area before a paint event, which avoids flicker; the tiles have to cover
  // the whole area instead.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void BGPaintBoxPaint(QPainter& painter, const QPixmap& picture, const QRect& area) {
  if (picture.isNull()) return;
  const int w = picture.width(), h = picture.height();
  // Integer division moves the start back to a tile border, so a partial repaint lines up with
  // what is already on screen. With a height of 120 and area.top() of 250, drawing starts at 250 /
  // 120 * 120 = 240.
  for (int y = area.top() / h * h; y <= area.bottom(); y += h)
    for (int x = area.left() / w * w; x <= area.right(); x += w) painter.drawPixmap(x, y, picture);
}

void TBGPaintBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  BGPaintBoxPaint(p, Picture_, e->rect());
}

// Any one of the three write bits makes the file count as writable; whether the current user holds
// that right is not tested. False for a missing file lets CloseCase create a camera file for a
// case that has none.
bool IsReadOnlyFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  return !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

namespace {

// The button is made without a parent, and addWidget hands it over to the toolbar.
QToolButton* ToolButton(QToolBar* bar, QStyle::StandardPixmap icon, const QString& hint,
                        const QString& name) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setIcon(bar->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setIconSize(QSize(32, 32));
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

// Directory and name are joined as they stand, so CaseDir has to end with its own separator.
QString CameraFile(const TADoc& doc) {
  return QString::fromStdString(doc.CaseDir + doc.CaseName) + ".cam";
}

const QString& SchemeFilter() {
  static const QString filter = CaselessFilter({{"Color схемы", {"*.cgl"}}, {"Все файлы", {"*"}}});
  return filter;
}

}  // namespace

TMainForm::TMainForm(TFieldscopeContext& context, const QStringList& args, QWidget* parent)
    : QMainWindow(parent), Context(context) {
  setObjectName("MainForm");
  resize(776, 405);
  Picture_ = QPixmap();
  BGPaintBox = new TBGPaintBox(Picture_);
  setCentralWidget(BGPaintBox);

  auto* bar = addToolBar("");
  bar->setMovable(false);
  bar->setObjectName("ToolBar");
  OpenButton =
      ToolButton(bar, QStyle::SP_DialogOpenButton, "Открыть файлы результата     ", "OpenButton");
  GridButton = ToolButton(bar, QStyle::SP_FileDialogListView, "Геометрия    ", "GridButton");
  VectorButton = ToolButton(bar, QStyle::SP_ArrowForward, "Векторные поля     ", "VectorButton");
  FieldButton = ToolButton(bar, QStyle::SP_DesktopIcon, "Поля Ф-переменных      ", "FieldButton");
  UserButton = ToolButton(bar, QStyle::SP_FileDialogDetailedView,
                          "Переменные пользователя         ", "UserButton");
  L2Button =
      ToolButton(bar, QStyle::SP_FileDialogContentsView, "Поля мироуровня       ", "L2Button");
  TrackButton = ToolButton(bar, QStyle::SP_BrowserReload, "Траектории частиц    ", "TrackButton");
  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  ExitButton = ToolButton(bar, QStyle::SP_DialogCloseButton, "Выход     ", "ExitButton");

  FileMenu = menuBar()->addMenu("Файл");
  OpenItem = FileMenu->addAction("Открыть файлы результатов", this, &TMainForm::OpenButtonClick);
  FileMenu->addSeparator();
  N8 = FileMenu->addAction("Загрузить цветовую схему ..", this, &TMainForm::N8Click);
  N9 = FileMenu->addAction("Сохранить цветовую схему ...", this, &TMainForm::N9Click);
  FileMenu->addSeparator();
  N14 = FileMenu->addAction("Фонт диалогов ...", this, &TMainForm::N14Click);
  N15 = FileMenu->addAction("Фонт просмотра/редактированния...", this, &TMainForm::N15Click);
  FileMenu->addSeparator();
  N6 = FileMenu->addAction("Выход", this, &TMainForm::N6Click);
  ViewMenu = menuBar()->addMenu("Просмотр");
  GridItem = ViewMenu->addAction("Геометрия ...", this, &TMainForm::GridButtonClick);
  VectorItem = ViewMenu->addAction("Векторные поля", this, &TMainForm::VectorButtonClick);
  FieldItem = ViewMenu->addAction("Поля Ф-переменных", this, &TMainForm::FieldButtonClick);
  UserItem = ViewMenu->addAction("Переменные пользователя", this, &TMainForm::UserButtonClick);
  L2Item = ViewMenu->addAction("Переменные микроуровня", this, &TMainForm::L2ButtonClick);
  TrackItem = ViewMenu->addAction("Траектории частиц", this, &TMainForm::TrackButtonClick);
  HelpMenu = menuBar()->addMenu("Помощь");
  N7 = HelpMenu->addAction("О программе", this, &TMainForm::N7Click);

  connect(OpenButton, &QToolButton::clicked, this, &TMainForm::OpenButtonClick);
  connect(GridButton, &QToolButton::clicked, this, &TMainForm::GridButtonClick);
  connect(VectorButton, &QToolButton::clicked, this, &TMainForm::VectorButtonClick);
  connect(FieldButton, &QToolButton::clicked, this, &TMainForm::FieldButtonClick);
  connect(UserButton, &QToolButton::clicked, this, &TMainForm::UserButtonClick);
  connect(L2Button, &QToolButton::clicked, this, &TMainForm::L2ButtonClick);
  connect(TrackButton, &QToolButton::clicked, this, &TMainForm::TrackButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &TMainForm::N6Click);
  statusBar()->setObjectName("StatusBar");

  // These two steps stay last: FormCreate loads through Storage_, and its SetViewButtons call
  // dereferences the view buttons and menu actions made above.
  Storage_ = new gui::KvFormStorage(this);
  FormCreate(args);
}

// Covers a window destroyed without a close event; after a normal close, Closed_ turns this call
// into a no-op.
TMainForm::~TMainForm() {
  FormClose();
}

// The order matters: the install data is set up before SelectEdition reads it, the edition is
// chosen before its caption becomes the title, and the storage is set up before the settings are
// loaded from it.
void TMainForm::FormCreate(const QStringList& args) {
  gui::InitInstallDir();
  gui::SetupIniStorage(*Storage_, *this);
  SelectEdition(Context.Settings, gui::Install());
  setWindowTitle(Context.Settings.ProgramCaption);
  move(4, 4);
  LoadPostSettings(*Storage_, Context.Settings);
  SetViewButtons(false, false, false, false, false, false);
  // BGPaintBox refers to this member, so the assignment is enough to give it the tile.
  Picture_ = BackgroundTile();
  if (!args.isEmpty()) FileName = args.front();
}

// A window can be shown several times, for example after being hidden, and Shown_ limits the
// command-line file to the first. The zero timer puts the opening off until control is back in the
// event loop.
void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (Shown_) return;
  Shown_ = true;
  if (!FileName.isEmpty()) QTimer::singleShot(0, this, &TMainForm::WMOpenFile);
}

void TMainForm::WMOpenFile() {
  // Lets pending paint events run, so the window is drawn before a possibly long load.
  QCoreApplication::processEvents();
  OpenCase(FileName);
}

void TMainForm::SetViewButtons(bool grid, bool vector, bool field, bool user, bool l2, bool track) {
  GridButton->setEnabled(grid);
  VectorButton->setEnabled(vector);
  FieldButton->setEnabled(field);
  UserButton->setEnabled(user);
  L2Button->setEnabled(l2);
  TrackButton->setEnabled(track);
  FollowButtons();
}

// The buttons hold the state and the menu items only copy it, so a button enabled or disabled
// elsewhere needs this call afterwards.
void TMainForm::FollowButtons() {
  GridItem->setEnabled(GridButton->isEnabled());
  VectorItem->setEnabled(VectorButton->isEnabled());
  FieldItem->setEnabled(FieldButton->isEnabled());
  UserItem->setEnabled(UserButton->isEnabled());
  L2Item->setEnabled(L2Button->isEnabled());
  TrackItem->setEnabled(TrackButton->isEnabled());
}

// The camera path is built from the document, so it must be taken before the reset. With no case
// open nothing is written.
void TMainForm::CloseCase() {
  if (!Context.CurrentDoc) return;
  const QString cam = CameraFile(*Context.CurrentDoc);
  if (!IsReadOnlyFile(cam)) SaveCameraSettings(cam, Context.Settings);
  Context.CurrentDoc.reset();
}

// A missing path leaves the current case untouched. Past that check the old case is closed first,
// so a load that fails leaves the window with no case and all view buttons disabled.
void TMainForm::OpenCase(const QString& path) {
  if (!QFileInfo::exists(path)) {
    gui::MessageDlg("Отсутствует Файл:\n" + path, QMessageBox::Critical, QMessageBox::Yes, this);
    return;
  }
  CloseCase();
  TPostSettings& s = Context.Settings;
  // Cleared only after CloseCase has written the old camera, so the flag of the previous case does
  // not carry over.
  s.CaseCamera.FlagSet = false;
  Context.CurrentDoc = std::make_unique<TADoc>();
  TADoc& doc = *Context.CurrentDoc;
  TDocStatus status;
  status.Text = [this](const QString& text) { statusBar()->showMessage(text); };
  // Repaints go on during loading, while clicks and keys wait in the queue, so the user cannot
  // start a second OpenCase on a half-loaded document.
  status.Repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  // Qt keeps override cursors on a stack, so each call with true needs one with false.
  status.WaitCursor = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  if (doc.OpenCase(path, status)) {
    SetViewButtons(doc.GridLoaded, doc.HasVectors, doc.HasResults, doc.UserVarCount > 0, doc.HasL2,
                   doc.HasTracks);
    setWindowTitle(s.ProgramCaption + " " + doc.Title + "[ " + QFileInfo(path).fileName() + "]");
    // A camera file saved for this case wins over the default view.
    const QString cam = CameraFile(doc);
    if (QFileInfo::exists(cam))
      LoadCameraSettings(cam, s);
    else
      SetDefaultCamera(s.CaseCamera);
  } else {
    Context.CurrentDoc.reset();
    SetViewButtons(false, false, false, false, false, false);
    setWindowTitle(s.ProgramCaption);
  }
  FollowButtons();
}

void TMainForm::OpenButtonClick() {
  const QString file = gui::OpenFileName(
      this, "", QDir::currentPath(),
      CaselessFilter({{"Grid Файлы (*.KGR)", {"*.KGR"}}, {"Все файлы (*.*)", {"*"}}}));
  if (!file.isEmpty()) OpenCase(file);
}

// The dialog holds the context by reference and runs modally on the stack, so it is gone before
// this method returns.
void TMainForm::GridButtonClick() {
  if (!Context.CurrentDoc) return;
  TGridDialog dialog(Context, this);
  dialog.Execute();
}

// The other result windows open here as they come: the vector and field windows, the user
// variables, the micro level and the particle tracks.
void TMainForm::VectorButtonClick() {}
void TMainForm::FieldButtonClick() {}
void TMainForm::UserButtonClick() {}
void TMainForm::L2ButtonClick() {}
void TMainForm::TrackButtonClick() {}

void TMainForm::N6Click() {
  close();
}

// The box belongs to the context and may not be there yet. Its labels are filled again at each
// call from the edition's settings.
void TMainForm::N7Click() {
  gui::TAboutBox* about = Context.AboutBox;
  if (!about) return;
  const TPostSettings& s = Context.Settings;
  about->NameApp->setText(s.EditionTitle);
  about->Version->setText("Версия " + s.EditionVersion);
  about->Copyright->setText(s.EditionNotice);
  about->URLLabel->setText(s.EditionLink);
  about->exec();
}

void TMainForm::N8Click() {
  const QString file = gui::OpenFileName(this, "", QString(), SchemeFilter());
  if (!file.isEmpty()) LoadColorScheme(file, Context.Settings);
}

void TMainForm::N9Click() {
  const QString file = gui::SaveFileName(this, "", QString(), SchemeFilter(), "cgl");
  // A cancelled choice and a successful save both end here; only a failed write reaches the
  // message.
  if (file.isEmpty() || SaveColorScheme(file, Context.Settings)) return;
  ShowWriteError(this, file, QString());
}

void TMainForm::N14Click() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, Context.Settings.DialogFont.Font, this);
  if (!ok) return;
  Context.Settings.DialogFont.Font = f;
  // The camera dialog is kept in the context, so it is given the new font directly.
  if (Context.CameraDialog) Context.CameraDialog->setFont(f);
}

void TMainForm::N15Click() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, Context.Settings.EditFont.Font, this);
  if (ok) Context.Settings.EditFont.Font = f;
}

void TMainForm::closeEvent(QCloseEvent* e) {
  FormClose();
  QMainWindow::closeEvent(e);
}

// Reached from both closeEvent and the destructor, and Closed_ makes the saving happen once.
// CloseCase still needs Context.Settings for the camera.
void TMainForm::FormClose() {
  if (Closed_) return;
  Closed_ = true;
  SavePostSettings(*Storage_, Context.Settings);
  CloseCase();
}

}  // namespace fieldscope
