/*
 * Shows the frames of a command file one at a time in a window with three pages: start, graph and
 * comparison list. RunNext is the centre: it has Script run one frame, then picks the page and the
 * state of the buttons from ErrorText and Kind. While the frame runs, Script calls back for the
 * title, the text font and the list; the graph is drawn afterwards, once its page is up. The
 * first-frame button and a newly opened file rewind before running, the next-frame button goes on
 * from where Script stopped.
 */
#include "gui/viewers/crosscheckForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ftools/atTOOLS.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/kvColor.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"

namespace crosscheck {

namespace {

QWidget* Page(QStackedWidget* book, const char* name, QWidget* body) {
  auto* page = new QWidget(book);
  page->setObjectName(name);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  body->setParent(page);
  v->addWidget(body);
  book->addWidget(page);
  return page;
}

}  // namespace

TMainForm::TMainForm(const QString& scriptFile, QWidget* parent)
    : QMainWindow(parent), ScriptFile(scriptFile) {
  setObjectName("MainForm");
  setWindowTitle("Утилита верификации расчетов");
  IniPropStorage = new gui::KvFormStorage(this);
  const viewers::TWindowFrame frame = viewers::WindowFrame(*this);
  QVBoxLayout* layout = frame.column;
  QWidget* central = layout->parentWidget();
  Panel_tools = frame.tools;
  QHBoxLayout* tools = frame.toolRow;
  OPenButton =
      viewers::ToolButton(Panel_tools, "OPenButton", "Открыть", "Открытие скрипт-файла   ");
  RunButton = viewers::ToolButton(Panel_tools, "RunButton", "Первый", "Первый кадр  ");
  NextButton = viewers::ToolButton(Panel_tools, "NextButton", "Следующий", "Следующий кадр  ");
  SaveButton = viewers::ToolButton(Panel_tools, "SaveButton", "PNG", "Сохранение графика      ");
  ExitButton = viewers::ToolButton(Panel_tools, "ExitButton", "Выход", "Выход  ");
  for (QWidget* w : {OPenButton, RunButton, NextButton, SaveButton}) tools->addWidget(w);
  tools->addStretch();
  tools->addWidget(ExitButton);
  Panel1 = new QWidget(central);
  Panel1->setObjectName("Panel1");
  CadrLabel = new QLabel(Panel1);
  CadrLabel->setObjectName("CadrLabel");
  CadrLabel->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(Panel1))->addWidget(CadrLabel);

  Notebook = new QStackedWidget(central);
  Notebook->setObjectName("Notebook");
  Panel_start = new QLabel;
  Panel_start->setObjectName("Panel_start");
  Panel_start->setAlignment(Qt::AlignCenter);
  Panel_graph = new QWidget;
  Panel_graph->setObjectName("Panel_graph");
  GraphImage = viewers::GraphLabel(Panel_graph);
  Panel_compare = new QWidget;
  Panel_compare->setObjectName("Panel_compare");
  AListView = new QTreeWidget(Panel_compare);
  AListView->setObjectName("AListView");
  AListView->setColumnCount(4);
  AListView->setHeaderLabels({"Параметр", "Расчет", "Эталон", "Комментарий"});
  AListView->setRootIsDecorated(false);
  AListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  AListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AListView->header()->setSectionsClickable(false);
  AListView->header()->setStretchLastSection(true);
  AListView->setColumnWidth(0, 164);
  AListView->setColumnWidth(1, 164);
  auto* compare = new QVBoxLayout(Panel_compare);
  compare->setContentsMargins(0, 0, 0, 0);
  compare->addWidget(AListView);
  // The order of these calls fixes the page numbers that RunNext and ShowFrame use: 0 start, 1
  // graph, 2 comparison list.
  Page1 = Page(Notebook, "Page1", Panel_start);
  Page2 = Page(Notebook, "Page2", Panel_graph);
  Page3 = Page(Notebook, "Page3", Panel_compare);
  layout->addWidget(Panel1);
  layout->addWidget(Notebook, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  setStatusBar(StatusBar);

  Panel = new viewers::TGraphPanel(Kit, Panel_graph, GraphImage, StatusBar, [this] { Redraw(); });
  connect(OPenButton, &QToolButton::clicked, this, &TMainForm::OPenButtonClick);
  connect(RunButton, &QToolButton::clicked, this, &TMainForm::RunButtonClick);
  connect(NextButton, &QToolButton::clicked, this, &TMainForm::NextButtonClick);
  connect(SaveButton, &QToolButton::clicked, this, &TMainForm::SaveButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
  FormCreate();
}

// Covers a form destroyed without being closed. The list is still there to be read, as Qt deletes
// child widgets only in the base class destructor.
TMainForm::~TMainForm() {
  FormDestroy();
}

void TMainForm::FormCreate() {
  gui::InitInstallDir();
  gui::SetupIniStorage(*IniPropStorage, *this);
  BaseDir = QDir::currentPath();
  gui::NormalizeDir(BaseDir, true);
  SaveButton->setEnabled(false);
  gui::ReadColumnWidths(*AListView, *IniPropStorage, "Main", "ListView");
  Script.TitleChanged = [this] { CadrLabel->setText(QString::fromStdString(Script.Title)); };
  Script.TextFontChanged = [this] { ApplyTextFont(); };
  Script.RowsChanged = [this] { FillList(); };
  Script.IncludeMissing = [this](const std::string& text) {
    gui::MessageDlg(QString::fromStdString(text), QMessageBox::Critical, QMessageBox::Yes, this);
  };
  // Script set its default font while it was built, before the callback above was in place, so the
  // widgets have to be given it once by hand.
  ApplyTextFont();
  Notebook->setCurrentIndex(0);
  CadrLabel->clear();
  Panel_start->setText("Kvor: Утилита сравненения результатов");
  resize(800, 600);
}

void TMainForm::FormDestroy() {
  // closeEvent and the destructor both come here; the first call writes the widths and later ones
  // do nothing.
  if (saved_) return;
  saved_ = true;
  gui::WriteColumnWidths(*AListView, *IniPropStorage, "Main", "ListView");
}

void TMainForm::closeEvent(QCloseEvent* event) {
  FormDestroy();
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window can be shown again after being hidden, but the file from the command line is loaded
  // at the first show only.
  if (shown_ || ScriptFile.isEmpty()) return;
  shown_ = true;
  const std::string found = ft::findinputfile(ScriptFile.toStdString(), ft::OsRule::Linux);
  // A name the search does not find is tried as it stands. The zero timer puts the first frame off
  // until control is back in the event loop, after this show event.
  if (Script.LoadScript(found.empty() ? ScriptFile.toStdString() : found, BaseDir.toStdString()))
    QTimer::singleShot(0, this, &TMainForm::WMOpenFile);
  else
    gui::MessageDlg("Ошибка открытия файла:\r" + ScriptFile, QMessageBox::Critical,
                    QMessageBox::Yes, this);
}

void TMainForm::WMOpenFile() {
  Script.Rewind();
  RunNext();
}

void TMainForm::OPenButtonClick() {
  const QString file = gui::OpenFileName(this, "", QDir::currentPath(),
                                         "Командные файлы (*.KSC *.ksc);;Все файлы (*)");
  if (file.isEmpty()) return;
  if (Script.LoadScript(file.toStdString(), BaseDir.toStdString())) RunButtonClick();
}

void TMainForm::RunButtonClick() {
  Script.Rewind();
  RunNext();
}

void TMainForm::NextButtonClick() {
  RunNext();
}

void TMainForm::RunNext() {
  // The end of the file disables this button, so a run after a rewind must enable it again.
  NextButton->setEnabled(true);
  Script.RunFrame();
  // NextLine has already moved past the failing statement, so this index serves as a line number
  // counted from 1: a failure in Lines[4] shows Line=5. Lines brought in by includes are counted
  // too. The next-frame button stays enabled, and pressing it goes on at the following cadr.
  if (!Script.ErrorText.empty()) {
    Notebook->setCurrentIndex(0);
    gui::MessageDlg(
        QString::fromStdString(Script.ErrorText) + "\nLine=" + QString::number(Script.NextLine),
        QMessageBox::Critical, QMessageBox::Ok, this);
    return;
  }
  if (Script.Kind != TFrameKind::None) {
    ShowFrame();
    StatusBar->showMessage(Notebook->currentIndex() == 1 ? viewers::kMouseHint : " ");
  } else {
    Notebook->setCurrentIndex(0);
    NextButton->setEnabled(false);
    StatusBar->showMessage(" ");
    CadrLabel->clear();
  }
  // Only the graph page has a picture to save.
  SaveButton->setEnabled(Notebook->currentIndex() == 1);
}

void TMainForm::ShowFrame() {
  switch (Script.Kind) {
    case TFrameKind::Graph:
      Notebook->setCurrentIndex(1);
      // Redraw takes the picture's size from GraphImage, so the page holding it is brought up
      // first.
      Redraw();
      break;
    case TFrameKind::Comp:
      Notebook->setCurrentIndex(2);
      break;
    case TFrameKind::None:
      Notebook->setCurrentIndex(0);
      break;
  }
}

void TMainForm::Redraw() {
  const QImage image =
      viewers::DrawScriptGraphs(Kit, Script, GraphImage->width(), GraphImage->height());
  // The empty pixmap wipes the previous frame's picture when this one has nothing to draw.
  GraphImage->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// Height comes before width here, the reverse of DrawScriptGraphs. The graphs are drawn anew at
// the file's size, not scaled from the screen.
bool TMainForm::SaveGraphPng(const QString& fileName, int height, int width) {
  const bool ok = viewers::SavePicturePng(viewers::DrawScriptGraphs(Kit, Script, width, height),
                                          fileName, this);
  Redraw();  // the kit back at the screen's size, for the mouse
  return ok;
}

void TMainForm::SaveButtonClick() {
  gui::TAPNGDialog dialog(this);
  gui::TAPNGFileInfo info;
  info.Height = GraphImage->height();
  info.Width = GraphImage->width();
  if (dialog.Execute(info)) SaveGraphPng(info.FileName, info.Height, info.Width);
}

// Only column 1, the computed value, is coloured: blue when it agrees, red when not. A row still
// at "?" holds the value 0, which agrees with no reference, so it shows red.
QColor TMainForm::AListViewCustomDrawSubItem(int i, int c) const {
  if (c != 1 || i < 0 || i >= static_cast<int>(Script.Rows.size()))
    return AListView->palette().color(QPalette::Text);
  const TCompRow& r = Script.Rows[static_cast<std::size_t>(i)];
  return Agrees(r.ref, r.value) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

// The list is rebuilt whole, so item i matches row i of Script.Rows. The colour is worked out
// here, so a changed value shows only after RowsChanged.
void TMainForm::FillList() {
  AListView->clear();
  for (std::size_t i = 0; i < Script.Rows.size(); ++i) {
    const TCompRow& r = Script.Rows[i];
    auto* item = new QTreeWidgetItem(
        AListView,
        QStringList{QString::fromStdString(r.caption), QString::fromStdString(r.computed),
                    QString::fromStdString(r.reference), QString::fromStdString(r.comment)});
    item->setForeground(1, AListViewCustomDrawSubItem(static_cast<int>(i), 1));
  }
}

void TMainForm::ApplyTextFont() {
  const QFont f = viewers::ScriptFont(Script.TextFont);
  CadrLabel->setFont(f);
  AListView->setFont(f);
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("crosscheck");
  // QApplication has already taken the options it knows out of argv, so argv[1] is the first
  // argument left. Without one the name is empty and showEvent loads nothing.
  TMainForm form(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
  form.show();
  return QApplication::exec();
}

}  // namespace crosscheck
