/*
 * Edits the parameters of a finmesh key file in a window and runs finmesh on it to produce an STL
 * file. New and Open both go through ChooseFile, which sets the file names used later, and then
 * enable SaveButton. Open also keeps the file's lines in KeyLines, from which ReadKeys fills the
 * widgets. SaveButtonClick goes the other way: WriteInstlFile writes the widgets to disk, then
 * finmesh is started and its output is shown in OutMemo.
 */
#include "gui/editors/finwizardForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <climits>

#include "casefile/aDatTable.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvProcess.h"
#include "gui/common/kvServices.h"
#include "gui/common/kvTextLines.h"
#include "gui/editors/RunCaptured.h"

namespace finwizard {

namespace {

const char* const kFilter = "Файлы finmesh (*.instl);;Все файлы (*)";

QToolButton* Tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

// Returns the widget with its own type, so creation, naming and assignment to a typed member fit
// in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The trimmed text as a decimal integer, or the default.
int ToInt(const std::string& text, int def) {
  const std::string t = gui::TrimBlanks(text);
  int v = 0;
  // from_chars does not accept a leading plus, so it is stepped over here: "+5" gives 5.
  const char* b = t.data() + (t.starts_with('+') ? 1 : 0);
  const auto [end, ec] = std::from_chars(b, t.data() + t.size(), v);
  // The number must use up the whole text. "12abc", "2.5", an empty text and a value too large for
  // int all give the default.
  return !t.empty() && ec == std::errc() && end == t.data() + t.size() ? v : def;
}

// Keys match regardless of letter case, so phibeg in a file is read as PhiBeg.
bool Is(const std::string& name, const char* key) {
  return QString::fromStdString(name).compare(key, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Cuts at the first dot, not the last: fin.v2.instl becomes fin.stl. It expects a bare file name,
// because a dot in a folder name would cut the path there.
QString StlName(const QString& instlName) {
  const qsizetype dot = instlName.indexOf('.');
  return (dot < 0 ? instlName : instlName.left(dot + 1)) + "stl";
}

// Builds the widgets, then connects the buttons, and calls FormCreate last, since that writes into
// widgets which must already exist. Qt's parent links own them all, so nothing is deleted by hand.
TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName("MainForm");
  setWindowTitle("Диалоговый интерфейс к утилите finmesh");
  setFixedSize(772, 591);
  auto* column = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  NewButton = Tool(this, "NewButton", "Новый", "Новый файл finmesh");
  OPenButton = Tool(this, "OPenButton", "Открыть", "Открытие файла finmesh");
  SaveButton = Tool(this, "SaveButton", "STL", "Создать STL-файл");
  ExitButton = Tool(this, "ExitButton", "Выход", "Выход");
  for (QWidget* w : {NewButton, OPenButton, SaveButton}) tools->addWidget(w);
  tools->addStretch();
  tools->addWidget(ExitButton);
  column->addLayout(tools);

  auto* top = new QGridLayout;
  TypeComboBox = Named(new QComboBox(this), "TypeComboBox");
  TypeComboBox->addItems({"кольцевое оребрение", "спиральное оребрение"});
  File_Edit = Named(new QLineEdit(this), "File_Edit");
  File_Edit->setReadOnly(true);
  top->addWidget(new QLabel("Имя файла:", this), 0, 0);
  top->addWidget(File_Edit, 0, 1);
  top->addWidget(new QLabel("Тип оребрения: ", this), 1, 0);
  top->addWidget(TypeComboBox, 1, 1);
  column->addLayout(top);

  auto* middle = new QHBoxLayout;
  auto* tube = new QGroupBox("Труба", this);
  auto* tubeGrid = new QGridLayout(tube);
  R_Edit = Named(new QLineEdit(tube), "R_Edit");
  LB_Edit = Named(new QLineEdit(tube), "LB_Edit");
  LE_Edit = Named(new QLineEdit(tube), "LE_Edit");
  S_Edit = Named(new QLineEdit(tube), "S_Edit");
  NF_Edit = Named(new QSpinBox(tube), "NF_Edit");
  NF_Edit->setRange(0, INT_MAX);  // no limit of its own: finmesh judges the count
  // The order here is the order on screen: entry r becomes grid row r. The loop bound below
  // repeats the number of entries and must change with them.
  const std::pair<const char*, QWidget*> tubeRows[] = {{"Радиус: ", R_Edit},
                                                       {"Длина начальная:", LB_Edit},
                                                       {"Длина конечная:", LE_Edit},
                                                       {"Шаг оребрения:", S_Edit},
                                                       {"Число ребер:", NF_Edit}};
  for (int r = 0; r < 5; ++r) {
    tubeGrid->addWidget(new QLabel(tubeRows[r].first, tube), r, 0);
    tubeGrid->addWidget(tubeRows[r].second, r, 1);
  }
  auto* angle = new QGroupBox("Разбиение по углу", this);
  auto* angleGrid = new QGridLayout(angle);
  PHI_B_Edit = Named(new QSpinBox(angle), "PHI_B_Edit");
  PHI_E_Edit = Named(new QSpinBox(angle), "PHI_E_Edit");
  for (QSpinBox* s : {PHI_B_Edit, PHI_E_Edit}) {
    // A spin box starts with the range 0 to 99 and clamps what it is given, so the range must be
    // set before FormCreate puts 360 into PHI_E_Edit.
    s->setRange(0, 360);
    s->setSingleStep(10);
  }
  NPHI_Edit = Named(new QSpinBox(angle), "NPHI_Edit");
  // A count read from a file is clamped as well: NPhi = 1000 shows as 600 and is written back as
  // 600.
  NPHI_Edit->setRange(1, 600);
  BinCheckBox = Named(new QCheckBox("Двоичный формат STL-файла", angle), "BinCheckBox");
  const std::pair<const char*, QWidget*> angleRows[] = {
      {"Начальный: ", PHI_B_Edit}, {"Конечный:", PHI_E_Edit}, {"Число точек по углу:", NPHI_Edit}};
  for (int r = 0; r < 3; ++r) {
    angleGrid->addWidget(new QLabel(angleRows[r].first, angle), r, 0);
    angleGrid->addWidget(angleRows[r].second, r, 1);
  }
  // Row 3 follows the three rows filled by the loop; the check box spans both columns.
  angleGrid->addWidget(BinCheckBox, 3, 0, 1, 2);
  auto* points = new QGroupBox("Координаты (Z,R) точек сечения ребра", this);
  PointMemo = Named(new QPlainTextEdit(points), "PointMemo");
  (new QVBoxLayout(points))->addWidget(PointMemo);
  middle->addWidget(tube);
  middle->addWidget(angle);
  middle->addWidget(points, 1);
  column->addLayout(middle, 1);
  OutMemo = Named(new QPlainTextEdit(this), "OutMemo");
  OutMemo->setReadOnly(true);
  column->addWidget(OutMemo, 1);

  connect(NewButton, &QToolButton::clicked, this, &TMainForm::NewButtonClick);
  connect(OPenButton, &QToolButton::clicked, this, &TMainForm::OPenButtonClick);
  connect(SaveButton, &QToolButton::clicked, this, &TMainForm::SaveButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
  FormCreate();
}

void TMainForm::FormCreate() {
  gui::InitInstallDir();
  // No file is chosen yet, so InstlFileName is empty and there is nothing to save to.
  // NewButtonClick and ReadKeys enable the button.
  SaveButton->setEnabled(false);
  for (QLineEdit* e : {R_Edit, LB_Edit, LE_Edit, S_Edit}) e->setText("0.0");
  NF_Edit->setValue(1);
  File_Edit->clear();
  PHI_B_Edit->setValue(0);
  PHI_E_Edit->setValue(360);
  NPHI_Edit->setValue(32);
  BinCheckBox->setChecked(false);
  PointMemo->clear();
}

// Sets the full path, used for writing the file, together with the folder and the bare names
// handed to finmesh. They must change together, or finmesh would work on a different file from the
// one just written.
void TMainForm::ChooseFile(const QString& fileName) {
  InstlFileName = fileName;
  InstlDir = gui::GetFileDir(fileName, true);
  InstlName = gui::GetFileName(fileName, true);
  // The qualifier is needed because the member StlName hides the free function of the same name.
  StlName = finwizard::StlName(InstlName);
  // The output shown belongs to the previous file.
  OutMemo->clear();
  File_Edit->setText(fileName);
}

// Only picks the name and fills in starting values; the file itself is written by SaveButtonClick.
// The values differ from those of FormCreate: R and S start at 1.0 and the binary format is
// ticked.
void TMainForm::NewButtonClick() {
  const QString name = gui::SaveFileName(this, "", "", kFilter, "instl");
  // Without a name the window stays as it was, with the earlier file still chosen.
  if (name.isEmpty()) return;
  ChooseFile(name);
  TypeComboBox->setCurrentIndex(0);
  R_Edit->setText("1.0");
  S_Edit->setText("1.0");
  LB_Edit->setText("0.0");
  LE_Edit->setText("0.0");
  NF_Edit->setValue(1);
  PHI_B_Edit->setValue(0);
  PHI_E_Edit->setValue(360);
  NPHI_Edit->setValue(32);
  BinCheckBox->setChecked(true);
  SaveButton->setEnabled(true);
  PointMemo->clear();
}

void TMainForm::OPenButtonClick() {
  const QString name = gui::OpenFileName(this, "", "", kFilter);
  if (name.isEmpty()) return;
  std::vector<std::string> lines;
  // Read before ChooseFile, so that a file that cannot be read leaves the current names and fields
  // unchanged.
  if (!casefile::ReadTextLines(name.toStdString(), lines)) {
    gui::MessageDlg("Ошибка открытия файла:\n" + name, QMessageBox::Critical, QMessageBox::Ok,
                    this);
    return;
  }
  ChooseFile(name);
  KeyLines = std::move(lines);
  ReadKeys();
}

// Makes two passes over KeyLines. The first fills the single fields and finds NPoint, the second
// places the points. One pass would not do, because a P line may stand before NPoint in the file.
void TMainForm::ReadKeys() {
  int count = 0;
  std::string name, value;
  int pos = 0;
  for (const std::string& line : KeyLines) {
    // Lines for which SplitAssignment returns anything but 0 are passed over, here and in the
    // second pass.
    if (gui::SplitAssignment(line, name, value, pos) != 0) continue;
    const QString v = QString::fromStdString(value);
    if (Is(name, "TUBE_TYPE"))
      TypeComboBox->setCurrentIndex(v.compare("screw", Qt::CaseInsensitive) == 0 ? 1 : 0);
    else if (Is(name, "R"))
      R_Edit->setText(v);
    else if (Is(name, "S"))
      S_Edit->setText(v);
    else if (Is(name, "Z0"))
      LB_Edit->setText(v);
    else if (Is(name, "Z1"))
      LE_Edit->setText(v);
    else if (Is(name, "N"))
      NF_Edit->setValue(ToInt(value, 1));
    else if (Is(name, "PhiBeg"))
      PHI_B_Edit->setValue(ToInt(value, 0));
    else if (Is(name, "PhiEnd"))
      PHI_E_Edit->setValue(ToInt(value, 360));
    else if (Is(name, "NPhi"))
      NPHI_Edit->setValue(ToInt(value, 32));
    else if (Is(name, "IsBIN"))
      BinCheckBox->setChecked(v.contains('t', Qt::CaseInsensitive));
    else if (Is(name, "NPoint"))
      count = std::max(0, ToInt(value, 0));
  }
  SaveButton->setEnabled(true);
  QStringList points;
  // One empty entry per announced point, so P lines may come in any order. A number without a P
  // line stays a blank line in the memo.
  for (int k = 0; k < count; ++k) points.append(QString());
  for (const std::string& line : KeyLines) {
    if (gui::SplitAssignment(line, name, value, pos) != 0) continue;
    if (name.empty() || (name[0] != 'P' && name[0] != 'p')) continue;
    // Other keys starting with P fall out here: PhiBeg leaves "hiBeg", which is no number and
    // gives 0, and the range check below rejects it. P3 gives 3 and fills entry 2.
    const int k = ToInt(name.substr(1, 16), 0);
    if (k >= 1 && k <= count) points[k - 1] = QString::fromStdString(value);
  }
  PointMemo->setPlainText(points.join('\n'));
}

// Builds the file from the widgets alone, without consulting KeyLines. The line edits are written
// as typed, with no check that they hold numbers. Returns false after showing the error to the
// user.
bool TMainForm::WriteInstlFile(const QString& fileName) {
  QStringList points;
  // Blank lines are dropped before counting, so NPoint matches the P lines and their numbers have
  // no gaps. Three memo lines with an empty one in the middle give NPoint = 2, P1 and P2.
  for (const QString& l : PointMemo->toPlainText().split('\n'))
    if (!l.trimmed().isEmpty()) points.append(l.trimmed());
  QStringList out = {
      "TITLE = Create by finmesh",
      TypeComboBox->currentIndex() == 1 ? "TUBE_TYPE = screw" : "TUBE_TYPE = polygon",
      "R = " + R_Edit->text(),
      "S = " + S_Edit->text(),
      "Z0 = " + LB_Edit->text(),
      "Z1 = " + LE_Edit->text(),
      "N = " + QString::number(NF_Edit->value()),
      "PhiBeg = " + QString::number(PHI_B_Edit->value()),
      "PhiEnd = " + QString::number(PHI_E_Edit->value()),
      "NPhi = " + QString::number(NPHI_Edit->value()),
      BinCheckBox->isChecked() ? "IsBIN = .true." : "IsBIN = .false.",
      "NPoint = " + QString::number(points.size())};
  for (qsizetype k = 0; k < points.size(); ++k)
    out.append("P" + QString::number(k + 1) + " = " + points[k]);
  QFile f(fileName);
  const QByteArray bytes = (out.join('\n') + '\n').toUtf8();
  // QFile buffers its writes, so a full disk may show only at flush; that is why its result counts
  // too. The file closes on return, before SaveButtonClick starts finmesh.
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
      f.flush())
    return true;
  gui::MessageDlg("Ошибка записи файла\n" + fileName + "\n" + f.errorString(),
                  QMessageBox::Critical, QMessageBox::Ok, this);
  return false;
}

void TMainForm::SaveButtonClick() {
  // The user has already seen the message, and running finmesh now could pick up old or partial
  // content.
  if (!WriteInstlFile(InstlFileName)) return;
  const QStringList argv = {gui::Install().InstallDir + gui::NativeProgramPath("bin\\finmesh.exe"),
                            "-i:" + InstlName, "-o:" + StlName, "-ru"};
  // The window goes on repainting while finmesh runs; a second run waits for the first.
  SaveButton->setEnabled(false);
  // Override cursors form a stack, so this call needs the matching restore below. A return added
  // between them would leave the busy cursor on and the button disabled.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QStringList output;
  // The memo changes only when RunCaptured reports success; otherwise the earlier text stays. The
  // cursor and the button are restored in both cases.
  if (RunCaptured(argv, InstlDir, output)) OutMemo->setPlainText(output.join('\n'));
  QApplication::restoreOverrideCursor();
  SaveButton->setEnabled(true);
}

int run(int argc, char** argv) {
  // Must be constructed before any widget. The form is declared after it and is therefore
  // destroyed first, as Qt requires.
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("finwizard");
  TMainForm form;
  form.show();
  return QApplication::exec();
}

}  // namespace finwizard
