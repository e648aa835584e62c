/*
 * Opens a window on one command file and draws the graph its commands describe. The first show
 * event starts FormShow, which finds the file, loads it into Script and runs its commands once;
 * the first drawing is posted to the event loop. Later redraws reuse the state that run left in
 * Script. A start-up error goes through Stop, which sets Status, and run returns that as the exit
 * code.
 */
#include "gui/viewers/scriptplotForm.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ftools/atTOOLS.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"

namespace scriptplot {

TMainForm::TMainForm(const QString& scriptFile, QWidget* parent)
    : QMainWindow(parent), ScriptFile(scriptFile) {
  setObjectName("MainForm");
  const viewers::TWindowFrame frame = viewers::WindowFrame(*this);
  QVBoxLayout* layout = frame.column;
  QWidget* central = layout->parentWidget();
  Panel_tools = frame.tools;
  QHBoxLayout* tools = frame.toolRow;
  CardLabel = new QLabel(Panel_tools);
  CardLabel->setObjectName("CardLabel");
  QFont card("Tahoma");
  card.setPixelSize(15);
  CardLabel->setFont(card);
  ExitButton = viewers::ToolButton(Panel_tools, "ExitButton", "Выход", "Выход  ");
  tools->addWidget(CardLabel, 1);
  tools->addWidget(ExitButton);
  Notebook = new QStackedWidget(Panel_tools);  // no page
  Notebook->setObjectName("Notebook");
  Notebook->hide();
  Panel_graph = new QWidget(central);
  Panel_graph->setObjectName("Panel_graph");
  GraphImage = viewers::GraphLabel(Panel_graph);
  layout->addWidget(Panel_graph, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  setStatusBar(StatusBar);
  IniPropStorage = new gui::KvFormStorage(this);
  Panel = new viewers::TGraphPanel(Kit, Panel_graph, GraphImage, StatusBar, [this] { Redraw(); });
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
  FormCreate();
}

void TMainForm::FormCreate() {
  gui::InitInstallDir();
  gui::SetupIniStorage(*IniPropStorage, *this);
  setWindowTitle("scriptplot: Утилита построения графиков");
  BaseDir = QDir::currentPath();
  gui::NormalizeDir(BaseDir, true);
  // Both callbacks are set before FormShow runs the script, so a title or font set by a command
  // reaches the label.
  Script.TitleChanged = [this] { CardLabel->setText(QString::fromStdString(Script.Title)); };
  Script.TextFontChanged = [this] { CardLabel->setFont(viewers::ScriptFont(Script.TextFont)); };
  CardLabel->clear();
  resize(800, 600);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window is shown; the flag keeps the script from being run
  // again.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMainForm::Stop(const QString& text, QMessageBox::StandardButton button) {
  Status = 1;
  gui::MessageDlg(text, QMessageBox::Critical, button, this);
  // The close is posted, not called, because Stop runs inside the show event.
  QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::FormShow() {
  if (ScriptFile.isEmpty())
    return Stop("Формат запуска:\nscriptplot <файл данных>", QMessageBox::Yes);
  const std::string found = ft::findinputfile(ScriptFile.toStdString(), ft::OsRule::Linux);
  // When the search finds nothing, the name is tried as it was typed.
  if (!Script.LoadScript(found.empty() ? ScriptFile.toStdString() : found, BaseDir.toStdString()))
    return Stop("Ошибка открытия файла:\r" + ScriptFile, QMessageBox::Yes);
  Script.RunCommands();
  // RunCommands returns nothing, so ErrorText is the one sign of failure; the last statement may
  // leave it set without having stopped the run.
  if (!Script.ErrorText.empty())
    return Stop(
        QString::fromStdString(Script.ErrorText) + "\nLine=" + QString::number(Script.NextLine),
        QMessageBox::Ok);
  QTimer::singleShot(0, this, &TMainForm::WMOpenFile);
}

void TMainForm::WMOpenFile() {
  Redraw();
}

void TMainForm::Redraw() {
  const QImage image =
      viewers::DrawScriptGraphs(Kit, Script, GraphImage->width(), GraphImage->height());
  GraphImage->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("scriptplot");
  TMainForm form(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
  form.show();
  const int rc = QApplication::exec();
  // A start-up error outranks the event loop's result: closing the window normally gives rc 0, but
  // the exit code is still 1.
  return form.Status != 0 ? form.Status : rc;
}

}  // namespace scriptplot
