/*
 * Builds the main window and keeps its commands in step with what is open. The constructor makes
 * menus, toolbar and lists, then FormCreate loads the stored settings; the first show event reads
 * the configuration, whose tool commands decide in EnableTools what can be used. OpenSession and
 * OpenProject clear the old contents, fill the views through Views and Session, and switch the
 * window to its open or closed state. Choosing a group refills ProjectList, and choosing a project
 * updates the status line. FormDestroy writes the settings back when the window is destroyed.
 */
#include "gui/shell/Main.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "gui/common/About.h"
#include "gui/common/MenuButton.h"
#include "gui/common/kvServices.h"
#include "gui/shell/Icons.h"
#include "gui/shell/SetupDlg.h"

namespace workbench {

namespace {

const char* const kCaption = "Оболочка Kvor:";
// kFontKeys and kFontNames run parallel to the fonts arrays in LoadSettings and SaveSettings:
// index 0 is the dialog font, 1 the listing font, 2 the graph font. A change of order must be made
// in all of them.
const char* const kFontKeys[3] = {"DialogFont", "LookFont", "GraphFont"};
const char* const kFontNames[3] = {"Tahoma", "Lucida Console", "Arial"};

// The storage's section around the reads and writes of the settings.
template <class F>
void KeepSection(gui::KvFormStorage& storage, F&& f) {
  // The calls inside f work with sections of their own; whichever one they leave set, later users
  // of the storage find the former section again.
  const QString section = storage.IniSection;
  f();
  storage.IniSection = section;
}

void SetEnabled(std::initializer_list<QObject*> controls, bool on) {
  for (QObject* c : controls) {
    // The list may mix actions, menus and widgets. QMenu has to be tested before QWidget, from
    // which it derives: a menu is greyed through its menuAction, the entry that opens it. An
    // object of another type is passed over.
    if (auto* a = qobject_cast<QAction*>(c))
      a->setEnabled(on);
    else if (auto* m = qobject_cast<QMenu*>(c))
      m->menuAction()->setEnabled(on);
    else if (auto* w = qobject_cast<QWidget*>(c))
      w->setEnabled(on);
  }
}

// The tree's nodes take the pictures of their image and selected image.
void ShowTreeImages(QTreeWidgetItem* node) {
  // A node without an image role yields 0 here and so gets the picture of a top node.
  QIcon icon = TreeImage(node->data(0, kImageRole).toInt());
  // The second picture is stored under the Selected mode, so Qt changes the image with the
  // selection and no handler is needed, for example from a closed to an open folder.
  icon.addPixmap(TreeImage(node->data(0, kSelectedImageRole).toInt()).pixmap(24), QIcon::Selected);
  node->setIcon(0, icon);
  for (int i = 0; i < node->childCount(); ++i) ShowTreeImages(node->child(i));
}

// The tag is kept as the action's data, where a handler can read it. An item added without a tag
// carries 0, the same value as "Только компиляция K-файла".
QAction* AddItem(QMenu* menu, const QString& text, int tag = 0) {
  QAction* a = menu->addAction(text);
  a->setData(tag);
  return a;
}

}  // namespace

// The values are taken once as plain strings. An empty one matters later: EnableTools keeps the
// controls of that tool grey.
TToolCommands ReadToolCommands(const gui::TKConfig& config) {
  TToolCommands t;
  t.rFComp = config.GetValue("rFComp");
  t.sEdit = config.GetValue("sEdit");
  t.sPreKvor = config.GetValue("sPreKvor");
  t.sPostKvor = config.GetValue("sPostKvor");
  t.sParaView = config.GetValue("sParaView");
  t.sVERIFY = config.GetValue("sVERIFY");
  t.rDUDAZ = config.GetValue("rDUDAZ");
  t.sContourpad = config.GetValue("sContourpad");
  t.sFINMESH = config.GetValue("sFINMESH");
  return t;
}

void LoadSettings(gui::KvFormStorage& storage, TDisplaySettings& s) {
  // The default colours go in first, so that the section read below is laid over a complete set.
  gui::SetDefaultGraphColors(s.Graph);
  KeepSection(storage, [&] {
    gui::TKFont* fonts[3] = {&s.DialogFont, &s.LookFont, &s.GraphFont};
    for (int i = 0; i < 3; ++i)
      gui::ReadFont(*fonts[i], storage, "MAIN", kFontKeys[i], kFontNames[i], QColor(Qt::black));
    gui::ReadGraphSection(storage, s.Graph);
  });
  // The graph settings hold a copy of the font, which can be taken only after the loop has read
  // it.
  s.Graph.GraphFont = s.GraphFont.Font;
}

// The counterpart of LoadSettings: the same keys in the same order, in the section "MAIN". The
// font names are not needed here, as they serve only as defaults for reading.
void SaveSettings(gui::KvFormStorage& storage, const TDisplaySettings& s) {
  KeepSection(storage, [&] {
    const gui::TKFont* fonts[3] = {&s.DialogFont, &s.LookFont, &s.GraphFont};
    for (int i = 0; i < 3; ++i) gui::WriteFont(*fonts[i], storage, "MAIN", kFontKeys[i]);
    gui::WriteGraphSection(storage, s.Graph);
  });
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  resize(951, 766);
  // The menus come before the toolbar, whose menu buttons are given CompilePopup, RunPopup,
  // ViewMenu and ToolsPopup.
  BuildMenus();
  BuildToolbar();

  Panel3 = new QWidget;
  Panel3->setObjectName("Panel3");
  // The two pages show the groups either as a flat list or as a tree; OpenSession chooses the page
  // by the layout of the session.
  PageControl = new QStackedWidget(Panel3);
  ListGroup = new QListWidget;
  ListGroup->setObjectName("ListGroup");
  QPalette info = ListGroup->palette();
  // The list takes the background colour of tooltips from the palette, so it follows the system's
  // colours.
  info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
  ListGroup->setPalette(info);
  TreeGroup = new QTreeWidget;
  TreeGroup->setObjectName("TreeGroup");
  TreeGroup->setHeaderHidden(true);
  TreeGroup->setRootIsDecorated(true);
  TreeGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PageControl->addWidget(ListGroup);
  PageControl->addWidget(TreeGroup);
  auto* left = new QVBoxLayout(Panel3);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(PageControl);

  ProjectList = new QTreeWidget;
  ProjectList->setObjectName("ProjectList");
  ProjectList->setHeaderLabels({"Файл проекта", "Комментарий", "Каталог проекта"});
  ProjectList->setRootIsDecorated(false);
  ProjectList->setSelectionBehavior(QAbstractItemView::SelectRows);
  ProjectList->setSelectionMode(QAbstractItemView::SingleSelection);
  ProjectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProjectList->setSortingEnabled(false);
  ProjectList->header()->setStretchLastSection(false);
  ProjectList->setAllColumnsShowFocus(true);
  ProjectList->setStyleSheet(
      "QTreeView::item { border-right: 1px solid #d0d0d0; "
      "border-bottom: 1px solid #d0d0d0; }");

  Splitter = new QSplitter(Qt::Horizontal);
  Splitter->addWidget(Panel3);
  Splitter->addWidget(ProjectList);
  // Only the project list has a stretch factor, so it takes the extra width when the window grows.
  Splitter->setStretchFactor(1, 1);
  // The two widths add up to 951, the window width set above.
  Splitter->setSizes({185, 766});
  setCentralWidget(Splitter);
  StatusText = new QLabel;
  StatusText->setObjectName("StatusText");
  statusBar()->addWidget(StatusText, 1);

  // Views refers to the three lists, so they must exist before this line. The window owns the
  // object and deletes it in the destructor.
  Views = new TSessionViews{*ListGroup, *TreeGroup, *ProjectList, {}, this};
  connect(ListGroup, &QListWidget::itemClicked, this, &TMainForm::GroupListClick);
  // The signal also passes the former node, which the lambda drops.
  connect(TreeGroup, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { GroupTreeChange(node); });
  connect(ProjectList, &QTreeWidget::itemSelectionChanged, this,
          &TMainForm::ProjectSelectionChange);

  storage_ = new gui::KvFormStorage(this);
  ConnectCommands();
  // Comes last, because it uses the menu items, Panel3, ProjectList and storage_ made above.
  FormCreate();
}

TMainForm::~TMainForm() {
  // Must precede the delete, since FormDestroy clears the session through Views. The lists are
  // still alive here: Qt deletes child widgets later, in the base class destructor.
  FormDestroy();
  delete Views;
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  FileMenu = bar->addMenu("Файл");
  mnuOpenSession = AddItem(FileMenu, "Открыть файл сессии ...");
  mnuOpenProject = AddItem(FileMenu, "Открыть файл проекта ...");
  mnuNewProject = AddItem(FileMenu, "Создание нового проекта...");
  mnuSetup = AddItem(FileMenu, "Настройки ...");
  FileMenu->addSeparator();
  mnuExit = AddItem(FileMenu, "Выход");

  EditMenu = bar->addMenu("Редактирование");
  KFileMenu = EditMenu->addMenu("Текущий K-файл");
  mnuTextEditor = AddItem(KFileMenu, "Текстовый редактор");
  mnuDesigner = AddItem(KFileMenu, "Дизайнер Kvor");
  // The tags 1, 2 and 3 tell the three files apart where one handler serves several items.
  mnuLocalKcfg = AddItem(EditMenu, "Локальный файл kvor.kcfg", 1);
  mnuGlobalKcfg = AddItem(EditMenu, "Глобальный файл kvor.kcfg", 2);
  mnuSessionFile = AddItem(EditMenu, "Текущий файл сессии", 3);
  mnuReloadKcfg = AddItem(EditMenu, "Перегрузить файл настройки kvor.kcfg");
  mnuReloadKcfg->setVisible(false);

  RunMenu = bar->addMenu("Выполнение");
  mnuCompileOnly = AddItem(RunMenu, "Только компиляция K-файла", 0);
  mnuSeqRun = AddItem(RunMenu, "Последовательный расчет", 1);
  mnuParRun = AddItem(RunMenu, "Параллельный расчет", 2);

  ViewMenu = bar->addMenu("Просмотр");
  // The number stands for the kind of file and not for the place in the menu: the fourth entry has
  // 7 and the fifth 4. Entries can be moved as long as each keeps its number.
  const std::pair<const char*, int> views[] = {
      {"Листинг компиляции", 1},     {"LOG-файл компилятора", 2}, {"Листинг расчета", 3},
      {"Листинг микроуровня L2", 7}, {"Deb-файл расчета", 4},     {"Процесс сходимости", 5},
      {"Файл report.log", 6}};
  for (const auto& [text, tag] : views) ViewItems.push_back(AddItem(ViewMenu, text, tag));

  ToolsMenu = bar->addMenu("Инструменты");
  ToolsPopup = new QMenu(this);
  // Makes one command twice, in the Tools menu and in the popup of the toolbar button. The two are
  // separate actions, so whatever enables or connects one must do the same for the other.
  const auto both = [this](const QString& text, const QString& popText, QAction*& item,
                           QAction*& pop) {
    item = AddItem(ToolsMenu, text);
    pop = AddItem(ToolsPopup, popText);
  };
  both("Постпроцессор ParaView", "Постпроцессор ParAView", mnuParaView, popParaView);
  both("Постпроцессор KVOR", "Постпроцессор KVOR", mnuPostKvor, popPostKvor);
  // This command is in the menu only and has no partner in the popup.
  mnuPostKvorCopy = AddItem(ToolsMenu, "Копия Постпроцессора KVOR");
  both("Утилита верификации", "Утилита верификации", mnuVerify, popVerify);
  both("Пакетный Постпроцессор", "Пакетный Постпроцессор", mnuBatch, popBatch);
  both("Утилита просмотра DAT-файлов", "Утилита просмотра DAT-файлов", mnuDatView, popDatView);
  both("Утилита contourpad", "Утилита contourpad", mnuContourpad, popContourpad);
  both("Утилита finmesh", "Утилита finmesh", mnuFinmesh, popFinmesh);
  both("Утилита lathe", "Утилита lathe", mnuLathe, popLathe);
  both("Утилита переинтерполяции", "Утилита переинтерполяции", mnuRegrid, popRegrid);
  both("Просмотр STL/TRI файлов", "Просмотр STL/TRI файлов", mnuStlView, popStlView);

  HelpMenu = bar->addMenu("Подсказка");
  mnuHelp = AddItem(HelpMenu, "Описание операторов файла проекта");
  mnuUpdate = AddItem(HelpMenu, "Обновление кода");
  mnuAbout = AddItem(HelpMenu, "О программе");

  // The popups are not part of the menu bar, so the window is made their parent and deletes them.
  CompilePopup = new QMenu(this);
  popSeqCompile = AddItem(CompilePopup, "Последовательная компиляция", 1);
  popParCompile = AddItem(CompilePopup, "Параллельная  компиляция", 2);
  RunPopup = new QMenu(this);
  // The tags match those of the Run menu, 1 for a sequential and 2 for a parallel run.
  popSeqRun = AddItem(RunPopup, "Последовательный расчет", 1);
  popParRun = AddItem(RunPopup, "Параллельный расчет", 2);

  connect(mnuOpenSession, &QAction::triggered, this, &TMainForm::OpenSessionClick);
  connect(mnuOpenProject, &QAction::triggered, this, &TMainForm::OpenProjectClick);
  connect(mnuNewProject, &QAction::triggered, this, &TMainForm::mnuNewProjectClick);
  connect(mnuSetup, &QAction::triggered, this, &TMainForm::mnuSetupClick);
  connect(mnuExit, &QAction::triggered, this, &TMainForm::EXitClick);
  connect(mnuAbout, &QAction::triggered, this, &TMainForm::mnuAboutClick);
}

void TMainForm::BuildToolbar() {
  QToolBar* bar = addToolBar("Панель");
  bar->setObjectName("ToolBar");
  bar->setMovable(false);
  bar->setIconSize(QSize(24, 24));
  // Returns the button so that the caller can keep it. The hint serves both as tooltip and as
  // text, and the object name is what findChild would look for.
  const auto button = [bar](const QString& hint, const char* name, const char* icon) {
    auto* b = new QToolButton;
    b->setIcon(ToolIcon(icon));
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  const auto menuButton = [bar](const QString& hint, const char* name, const char* icon,
                                QMenu* menu) {
    auto* b = new gui::TMenuButton;
    b->setIcon(ToolIcon(icon));
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    b->SetMenu(menu);
    b->SetStyle(gui::mbsCombo);
    b->SetOptions(gui::mboShowIndicator);
    bar->addWidget(b);
    return b;
  };
  OpenSessionButton = button("Открыть файл сессии", "OpenSessionButton", "session");
  OpenProjectButton = button("Открыть файл проекта", "OpenProjectButton", "project");
  CopyProjectButton = button("Скопировать файл проекта", "CopyProjectButton", "copy");
  EditButton = button("Редактирование", "EditButton", "edit");
  PreKvorButton = button("Дизайнер проекта", "PreKvorButton", "designer");
  CompileButton = menuButton("Компиляция", "CompileButton", "compile", CompilePopup);
  RunButton = menuButton("Компиляция и Выполнение", "RunButton", "run", RunPopup);
  StopButton = button("Остановка выполнения расчета", "StopButton", "stop");
  PostKvorButton = button("Постпроцессор Kvor", "PostKvorButton", "postkvor");
  ParaViewButton = button("Постпроцессор ParaView", "ParaViewButton", "paraview");
  // The button opens the very menu that stands in the menu bar, so the view items exist once and
  // need no popup copies.
  ViewButton = menuButton("Просмотр файлов результатов", "ViewButton", "view", ViewMenu);
  ToolsButton = menuButton("ПостПРоцессоры и др.", "ToolsButton", "tools", ToolsPopup);
  HelpButton = button("Подсказка по операторам проекта", "HelpButton", "help");
  auto* spring = new QWidget;
  // The empty widget takes up the free width and pushes the exit button to the right end of the
  // bar.
  spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spring);
  ExitButton = button("Выход", "ExitButton", "exit");

  connect(OpenSessionButton, &QToolButton::clicked, this, &TMainForm::OpenSessionClick);
  connect(OpenProjectButton, &QToolButton::clicked, this, &TMainForm::OpenProjectClick);
  connect(CopyProjectButton, &QToolButton::clicked, this, &TMainForm::CopyProjectClick);
  connect(ExitButton, &QToolButton::clicked, this, &TMainForm::ExitButtonClick);
}

// The order matters: storage_ is set up before anything is read from it, and LoadSettings has to
// fill Settings before ApplyDialogFont uses the font.
void TMainForm::FormCreate() {
  setWindowTitle(kCaption);
  gui::InitInstallDir();
  gui::SetupIniStorage(*storage_, *this);
  // Panel3 is the left side of the splitter, so its width stands for the position of the splitter.
  storage_->StoredWidths = {Panel3};
  mnuPostKvor->setText(QString("Постпроцессор ") + "KVOR");
  popPostKvor->setText(QString("Постпроцессор ") + "KVOR");
  mnuPostKvorCopy->setText(QString("Копия Постпроцессора ") + "KVOR");
  LoadSettings(*storage_, Settings);
  ApplyDialogFont();
  gui::ReadColumnWidths(*ProjectList, *storage_, "MAIN", "LISTVIEW");
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Qt sends a show event each time the window is shown, but the configuration is to be read once.
  if (shown_) return;
  // Set before the call, because FormShow may open a message box, and a show event that arrives
  // meanwhile must not start it again.
  shown_ = true;
  FormShow();
}

void TMainForm::FormShow() {
  if (!Config.LoadFromFile({}, gui::Install())) {
    gui::MessageDlg("Отсутствует файл kvor.kcfg!", QMessageBox::Critical, QMessageBox::Yes, this);
    // The flag is set before close(), so it is already true for whatever runs during closing.
    configFailed_ = true;
    close();
    return;
  }
  Tools = ReadToolCommands(Config);
  // Has to follow the line above, as EnableTools looks at the commands in Tools. Mode 1 is the
  // state with nothing open.
  EnableTools(1);
}

// Writes back what FormCreate read: the settings and the column widths. It is called from the
// destructor, so a change made in the setup dialog reaches the storage at the end of the run.
void TMainForm::FormDestroy() {
  ClearSession(*Views);
  SaveSettings(*storage_, Settings);
  gui::WriteColumnWidths(*ProjectList, *storage_, "MAIN", "LISTVIEW");
}

void TMainForm::ApplyDialogFont() {
  // The three lists get the font directly as well and do not depend on inheriting it from the
  // window.
  for (QWidget* w : std::initializer_list<QWidget*>{this, ListGroup, TreeGroup, ProjectList})
    w->setFont(Settings.DialogFont.Font);
}

// Mode 2 means that a session or a project is open; any other value counts as closed. Besides
// that, a tool needs a command in the configuration: with mode 2 and an empty rFComp the view
// button works, while compiling, running and stopping stay grey.
void TMainForm::EnableTools(int mode) {
  const bool open = mode == 2;
  const auto key = [open](const QString& command) { return open && !command.isEmpty(); };
  SetEnabled({CopyProjectButton}, open);
  SetEnabled({EditButton, mnuTextEditor}, key(Tools.sEdit));
  SetEnabled({PreKvorButton, mnuDesigner}, key(Tools.sPreKvor));
  SetEnabled({mnuPostKvor, popPostKvor, mnuPostKvorCopy}, key(Tools.sPostKvor));
  SetEnabled({mnuVerify, popVerify}, key(Tools.sVERIFY));
  SetEnabled({mnuParaView, popParaView}, key(Tools.sParaView));
  SetEnabled({mnuBatch, popBatch}, key(Tools.rDUDAZ));
  // One command, rFComp, governs this whole group, including the popups of the two toolbar
  // buttons.
  SetEnabled({CompileButton, RunButton, StopButton, RunMenu, mnuCompileOnly, mnuSeqRun, mnuParRun,
              popSeqCompile, popParCompile, popSeqRun, popParRun},
             key(Tools.rFComp));
  SetEnabled({ViewButton, ViewMenu}, open);
  // Only switched off here. In mode 2 the caller decides, as a session has a session file and a
  // single project has none.
  if (!open) mnuSessionFile->setEnabled(false);
  SetEnabled({mnuContourpad, popContourpad}, key(Tools.sContourpad));
}

void TMainForm::mnuSetupClick() {
  TSetupDialog dialog(Settings, this);
  // After a cancel the fonts on screen stay as they are.
  if (dialog.Execute()) ApplyDialogFont();
}

void TMainForm::mnuAboutClick() {
  gui::TAboutBox box(this);
  box.Version->setText(QString("Версия ") + "3.00");
  box.NameApp->setText("Оболочка KVOR");
  box.Copyright->clear();
  box.URLLabel->clear();
  box.exec();
}

void TMainForm::ExitButtonClick() {
  close();
}

void TMainForm::EXitClick() {
  close();
}

void TMainForm::mnuNewProjectClick() {
  gui::MessageDlg("Пока отсутствует возможность:\n:( :(", QMessageBox::Information, QMessageBox::Ok,
                  this);
}

// Brings the window to the same caption and command state as a failed open. The page shown in
// PageControl is not changed.
void TMainForm::CloseSession() {
  ClearSession(*Views);
  setWindowTitle(kCaption);
  EnableTools(1);
}

bool TMainForm::OpenSession(const QString& fileName) {
  // The old contents go before the new file is tried, so after a failure nothing is open and the
  // former session does not come back.
  ClearSession(*Views);
  const int layout = LoadSession(fileName, *Views, Session);
  if (layout == kSessionFailed) {
    PageControl->setCurrentWidget(ListGroup);
    setWindowTitle(kCaption);
    EnableTools(1);
    return false;
  }
  setWindowTitle(QString(kCaption) + " " + fileName);
  EnableTools(2);
  // Must come after EnableTools(2), which leaves this item as it was.
  mnuSessionFile->setEnabled(true);
  mnuLocalKcfg->setEnabled(true);
  // The nodes carry only image numbers after loading; the pictures are made from them here, and
  // ShowTreeImages goes down to the children itself.
  for (int i = 0; i < TreeGroup->topLevelItemCount(); ++i)
    ShowTreeImages(TreeGroup->topLevelItem(i));
  // The cast gives both branches a common type, since the two list classes are unrelated pointers
  // to the compiler. Every layout other than failed and flat shows the tree.
  PageControl->setCurrentWidget(layout == kSessionFlat ? static_cast<QWidget*>(ListGroup)
                                                       : TreeGroup);
  return true;
}

bool TMainForm::OpenProject(const QString& fileName) {
  ClearSession(*Views);
  if (!OpenSingleProject(fileName, *Views, Session)) {
    setWindowTitle(kCaption);
    EnableTools(1);
    return false;
  }
  setWindowTitle(QString(kCaption) + " " + fileName);
  EnableTools(2);
  // Switched off explicitly, since a session opened earlier may have left it on.
  mnuSessionFile->setEnabled(false);
  mnuLocalKcfg->setEnabled(true);
  PageControl->setCurrentWidget(ListGroup);
  return true;
}

void TMainForm::OpenSessionClick() {
  const QString name = gui::OpenFileName(this, "Открыть файл сессии", Session.SessionFolder,
                                         "Файлы сессии Kvor (*.kses)");
  // An empty name means that the dialog was cancelled; the open session then stays untouched.
  if (!name.isEmpty()) OpenSession(name);
}

void TMainForm::OpenProjectClick() {
  const QString name = gui::OpenFileName(this, "Открыть файл проекта", Session.SessionFolder,
                                         "Файлы проекта Kvor (*.k)");
  if (!name.isEmpty()) OpenProject(name);
}

void TMainForm::CopyProjectClick() {
  QString path;
  if (!GetSelectedProject(*ProjectList, Session, path, true, this)) return;
  // path comes without its extension, so ".k" is added both for the suggested name and for the
  // source of the copy.
  const QString target =
      gui::SaveFileName(this, "Скопировать файл проекта", path + ".k", "Файлы проекта (*.k)", "k");
  if (!target.isEmpty()) CopyProjectFiles(path + ".k", target, this);
}

void TMainForm::GroupListClick(QListWidgetItem* item) {
  if (!item) return;
  // The item holds the index of its group in Views->Groups, so items and groups must be filled and
  // cleared together.
  FillProjectList(*ProjectList, Views->Groups[item->data(Qt::UserRole).toUInt()]);
}

void TMainForm::GroupTreeChange(QTreeWidgetItem* node) {
  // The node is null when the tree loses its current item, for instance on clearing. Without the
  // isValid test a level-0 node would read as index 0 and show the first group; as it is, the
  // project list stays unchanged.
  if (!node || !node->data(0, Qt::UserRole).isValid()) return;  // a level-0 node
  FillProjectList(*ProjectList, Views->Groups[node->data(0, Qt::UserRole).toUInt()]);
}

void TMainForm::ProjectSelectionChange() {
  const QList<QTreeWidgetItem*> rows = ProjectList->selectedItems();
  // With single selection there is one row or none; for none the text is asked for with a null
  // row.
  StatusText->setText(ProjectStatusText(rows.size() == 1 ? rows[0] : nullptr));
}

}  // namespace workbench
