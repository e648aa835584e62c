/*
 * Exports two parallel number arrays as a delimited text table. Execute fills the controls with
 * defaults, runs the dialog modally, then turns the controls into two column descriptions and a
 * separator, which CSVTableText renders into one UTF-8 buffer before the file is opened. Radio
 * button ids double as indexes into the separator and extension tables, so the labels, the tables
 * and the mapping in CharRGClick have to keep the same order.
 */
#include "gui/postview/aCSVDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "gui/common/CamDlg.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"
#include "gui/postview/FrmDlg.h"
#include "gui/postview/aDlgButtons.h"
#include "gui/postview/aFileUtil.h"

namespace fieldscope {

namespace {

// Entries follow the label order of the CharRG and ExtRG groups: id 1 is the semicolon here and
// .txt below.
constexpr char kSeparators[4] = {',', ';', ' ', '\t'};
const char* const kExtensions[4] = {".csv", ".txt", ".prn", ".dat"};

QString HeaderName(const QString& name, QChar separator) {
  // Quoting keeps a name such as a;b in one field when the separator is a semicolon. The trim runs
  // after it, so blanks inside the quotes stay.
  return gui::Trim(name.contains(separator) ? '"' + name + '"' : name);
}

// The number of the box; the fallback when its text is not one.
float NumberOr(const QLineEdit* edit, float fallback) {
  bool ok = false;
  // QString::toFloat reads the C locale, so 1.5 is accepted while 1,5 fails and gives the
  // fallback.
  const float v = gui::Trim(edit->text()).toFloat(&ok);
  return ok ? v : fallback;
}

QGroupBox* RadioGroup(const QString& title, std::initializer_list<const char*> texts,
                      QButtonGroup*& items) {
  auto* box = new QGroupBox(title);
  items = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  int id = 0;
  for (const char* text : texts) {
    auto* b = new QRadioButton(text);
    items->addButton(b, id++);
    layout->addWidget(b);
  }
  return box;
}

// A column's group: name, format box with its button, the transform.
QGroupBox* ColumnGroup(const QString& title, const QString& outLabel, const QString& inLabel,
                       QLineEdit*& name, QLineEdit*& format, QToolButton*& button, QLineEdit*& a,
                       QLineEdit*& b) {
  auto* box = new QGroupBox(title);
  name = new QLineEdit;
  format = new QLineEdit;
  format->setReadOnly(true);
  button = new QToolButton;
  button->setText("...");
  a = new QLineEdit;
  b = new QLineEdit;
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel("Имя :"), 0, 0);
  g->addWidget(name, 0, 1, 1, 4);
  g->addWidget(new QLabel("Формат :"), 1, 0);
  g->addWidget(format, 1, 1, 1, 3);
  g->addWidget(button, 1, 4);
  g->addWidget(new QLabel(outLabel), 2, 0);
  g->addWidget(a, 2, 1);
  g->addWidget(new QLabel(inLabel), 2, 2);
  g->addWidget(b, 2, 3, 1, 2);
  return box;
}

}  // namespace

// Reads elements 1 to n, so both spans need n + 1 elements; Execute reduces n to meet this. With A
// = 2, B = 1 and the format %.5g an x of 3 is written as 7. A format that cannot be used leaves as
// gui::FormatError, which Execute catches.
QByteArray CSVTableText(const TCSVColumn& x, const TCSVColumn& f, QChar separator, std::int32_t n,
                        std::span<const float> xs, std::span<const float> fs) {
  QString text = HeaderName(x.Name, separator) + separator + HeaderName(f.Name, separator) + "\r\n";
  for (std::int32_t i = 1; i <= n; ++i) {
    const float xv = x.A * xs[std::size_t(i)] + x.B;
    const float fv = f.A * fs[std::size_t(i)] + f.B;
    text += gui::Trim(gui::kvFormat(x.Format, {double{xv}})) + separator +
            gui::Trim(gui::kvFormat(f.Format, {double{fv}})) + "\r\n";
  }
  return text.toUtf8();
}

TACSVDialog::TACSVDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ACSVDialog");
  setWindowTitle("Сохранение текстовой таблицы");
  FileEdit = new QLineEdit;
  FileEdit->setReadOnly(true);
  FileButton = new QToolButton;
  FileButton->setText("...");
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel("Файл : "));
  file->addWidget(FileEdit);
  file->addWidget(FileButton);
  GroupBox1 = ColumnGroup("X колонка (1)", "X(out)=", " *X +  ", NameEdit1, FEdit1, FEdit1Button,
                          AXEdit, BXEdit);
  GroupBox2 = ColumnGroup("F колонка (2)", "F(out)=", " *F +  ", NameEdit2, FEdit2, FEdit2Button,
                          AFEdit, BFEdit);
  CharRG = RadioGroup("Символ-разделитель", {"запятая", "точка с запятой", "пробел", "табуляция"},
                      CharItems);
  ExtRG = RadioGroup("Расширение файла", {"CSV", "TXT", "PRN", "DAT"}, ExtItems);
  connect(FileButton, &QToolButton::clicked, this, &TACSVDialog::FileButtonClick);
  connect(FEdit1Button, &QToolButton::clicked, this, [this] { FEdit1ButtonClick(FEdit1); });
  connect(FEdit2Button, &QToolButton::clicked, this, [this] { FEdit1ButtonClick(FEdit2); });
  connect(CharItems, &QButtonGroup::idClicked, this, &TACSVDialog::CharRGClick);
  auto* columns = new QHBoxLayout;
  columns->addWidget(GroupBox1);
  columns->addWidget(GroupBox2);
  auto* choices = new QHBoxLayout;
  choices->addWidget(CharRG);
  choices->addWidget(ExtRG);
  QHBoxLayout* buttons = OkCancelRow(*this, OKBtn, CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(file);
  top->addLayout(columns);
  top->addLayout(choices);
  top->addStretch();
  top->addLayout(buttons);
  setFixedSize(582, 415);
}

// The extension chosen here is provisional: Execute drops it and appends the one checked in ExtRG.
void TACSVDialog::FileButtonClick() {
  FileEdit->setText(gui::SaveFileName(
      this, windowTitle(), FileEdit->text(),
      CaselessFilter({{"Текстовые таблицы (csv,prn,txt,dat)", {"*.csv", "*.txt", "*.prn", "*.dat"}},
                      {"Все файлы", {"*"}}}),
      QString()));
}

void TACSVDialog::FEdit1ButtonClick(QLineEdit* box) {
  QString format = box->text();
  TFormatDialog dialog(this);
  dialog.Execute(format, DialogFont_);
  box->setText(format);
}

void TACSVDialog::CharRGClick() {
  // comma CSV, semicolon PRN, blank DAT, TAB TXT
  static constexpr int kExtOfSeparator[4] = {0, 2, 3, 1};
  // checkedId is -1 with no button checked, hence the range test before the lookup. Choosing the
  // semicolon, id 1, moves the extension to id 2, PRN.
  const int c = CharItems->checkedId();
  if (c >= 0 && c < 4) gui::SetItemIndex(*ExtItems, kExtOfSeparator[c]);
}

void TACSVDialog::Execute(const QString& name1, const QString& name2, std::int32_t n,
                          std::span<const float> x, std::span<const float> f,
                          const QFont& dialogFont) {
  DialogFont_ = dialogFont;
  setFont(dialogFont);
  // Copied before exec starts a nested event loop, so the table shows the values as they were at
  // the call even if the caller's arrays change meanwhile.
  const std::vector<float> xs(x.begin(), x.end()), fs(f.begin(), f.end());
  AXEdit->setText("1.0");
  AFEdit->setText("1.0");
  BXEdit->setText("0.0");
  BFEdit->setText("0.0");
  gui::SetItemIndex(*ExtItems, 3);
  gui::SetItemIndex(*CharItems, 2);
  FEdit1->setText("%.5g");
  FEdit2->setText("%.5g");
  NameEdit1->setText(name1);
  NameEdit2->setText(name2);
  FileEdit->clear();
  if (exec() != QDialog::Accepted || FileEdit->text().isEmpty() || n <= 0) return;
  // Never past the caller's arrays.
  if (xs.empty() || fs.empty()) return;
  // Element 0 is unused, so an array of size s offers s - 1 rows. With n = 10 and sizes 8 and 11
  // the result is 7; an array of size 1 gives 0 and nothing is written.
  n = std::int32_t(std::min<std::size_t>(std::size_t(n), std::min(xs.size(), fs.size()) - 1));
  if (n <= 0) return;

  const QFileInfo named(FileEdit->text());
  const int ext = std::max(0, ExtItems->checkedId());
  // completeBaseName cuts at the last dot only: run.v2.txt with CSV checked becomes run.v2.csv.
  // The overwrite question therefore has to ask about this final path, not the name in FileEdit.
  const QString path = named.dir().filePath(named.completeBaseName()) + kExtensions[ext];
  if (QFileInfo::exists(path) &&
      gui::MessageDlg("Файл уже существует, перепишем ?", QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
    return;
  const QChar separator = kSeparators[std::max(0, CharItems->checkedId())];
  const TCSVColumn cx{NameEdit1->text(), FEdit1->text(), NumberOr(AXEdit, 1), NumberOr(BXEdit, 0)};
  const TCSVColumn cf{NameEdit2->text(), FEdit2->text(), NumberOr(AFEdit, 1), NumberOr(BFEdit, 0)};
  QByteArray text;
  // Formatting comes before the file is opened with Truncate, so a bad format leaves an existing
  // table as it was.
  try {
    text = CSVTableText(cx, cf, separator, n, xs, fs);
  } catch (const gui::FormatError& e) {
    ShowWriteError(this, path, QString::fromUtf8(e.what()));
    return;
  }
  QFile out(path);
  // The tests stop at the first failure. write returns the bytes accepted or -1, and flush pushes
  // out QFile's buffer so that a late error is still reported.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
      !out.flush()) {
    ShowWriteError(this, path, out.errorString());
    return;
  }
  out.close();
}

}  // namespace fieldscope
