/*
 * Edits a number format by its parts. Execute splits the text into Parts_ with ParseFormat and
 * loads the controls from it. From then on the change handlers copy a control's value into Parts_
 * and call ShowSample, which formats ten times pi with the rebuilt text. The result is built from
 * Parts_, and the caller's string is replaced on OK.
 */
#include "gui/postview/FrmDlg.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <numbers>

#include "gui/common/CamDlg.h"
#include "gui/common/kvFormat.h"
#include "gui/postview/aDlgButtons.h"

namespace fieldscope {

namespace {

// The integer of the text, 0 when it is not one.
std::int32_t IntOr0(const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

TFormatParts ParseFormat(const QString& text) {
  // The empty text is replaced first because back() and format[0] below need at least one
  // character.
  QString format = text.isEmpty() ? QString("%.3e") : text;
  TFormatParts p;
  // Upper-case letters are accepted, but BuildFormat writes lower case: "%10.3E" comes back as
  // "%10.3e".
  const QChar last = format.back().toLower();
  p.Kind = last == 'f' ? 0 : last == 'e' ? 1 : last == 'g' ? 2 : -1;
  if (format[0] != '%' || p.Kind == -1) {
    // The whole text is dropped, not just its letter: "%8.2d" gives length 12 and decimals 4.
    format = "%12.4e";
    p.Kind = 1;
  }
  const qsizetype dot = format.indexOf('.');
  const qsizetype L = format.size();
  if (dot >= 0) {
    // In "%10.3f" dot is 3 and L is 6, so the pieces are mid(1, 2) = "10" and mid(4, 1) = "3". In
    // "%.3e" the first piece is empty, which IntOr0 turns into length 0.
    p.Length = IntOr0(format.mid(1, dot - 1));
    p.Decimals = IntOr0(format.mid(dot + 1, L - dot - 2));
  } else {
    p.Length = 0;
    p.Decimals = IntOr0(format.mid(1, L - 2));
  }
  return p;
}

QString BuildFormat(const TFormatParts& p) {
  QString f = "%";
  if (p.Length > 0) f += QString::number(p.Length);
  if (p.Decimals > 0) f += "." + QString::number(p.Decimals);
  // The test keeps the index inside "feg"; kind -1 adds no letter.
  if (p.Kind >= 0 && p.Kind <= 2) f += QChar("feg"[p.Kind]);
  return f;
}

TFormatDialog::TFormatDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FormatDialog");
  setWindowTitle("Формат действительного числа");
  GroupBox1 = new QGroupBox("Пример");
  SampleEdit = new QLineEdit;
  SampleEdit->setReadOnly(true);
  QPalette blue = SampleEdit->palette();
  blue.setColor(QPalette::Text, Qt::blue);
  SampleEdit->setPalette(blue);
  auto* sample = new QHBoxLayout(GroupBox1);
  sample->addWidget(new QLabel("10 * Pi  = "));
  sample->addWidget(SampleEdit);
  LenEdit = new QSpinBox;
  LenEdit->setRange(0, 40);
  DigEdit = new QSpinBox;
  DigEdit->setRange(0, 40);
  auto* parts = new QFormLayout;
  parts->addRow("Длина поля :", LenEdit);
  parts->addRow("Дробная часть :", DigEdit);
  RG = new QGroupBox("Формат");
  RGItems = new QButtonGroup(RG);
  auto* items = new QVBoxLayout(RG);
  // The ids 0, 1, 2 follow the order of the texts and must equal the Kind codes, since RGClick
  // stores checkedId straight in Parts_.Kind.
  int id = 0;
  for (const char* text : {"Фиксированный (F)", "Научный (E)", "Обобщенный (G)"}) {
    auto* b = new QRadioButton(text);
    RGItems->addButton(b, id++);
    items->addWidget(b);
  }
  connect(LenEdit, &QSpinBox::valueChanged, this, &TFormatDialog::LenEditChange);
  connect(DigEdit, &QSpinBox::valueChanged, this, &TFormatDialog::DigEditChange);
  connect(RGItems, &QButtonGroup::idClicked, this, &TFormatDialog::RGClick);
  QHBoxLayout* buttons = OkCancelRow(*this, OKBtn, CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addWidget(GroupBox1);
  top->addLayout(parts);
  top->addWidget(RG);
  top->addLayout(buttons);
  setFixedSize(331, 295);
}

QString TFormatDialog::BuildFormat() const {
  // Qualified because the member of the same name hides the free function here.
  return fieldscope::BuildFormat(Parts_);
}

void TFormatDialog::ShowSample() {
  try {
    SampleEdit->setText(gui::kvFormat(BuildFormat(), {10 * std::numbers::pi}));
  } catch (const gui::FormatError&) {
    // A format rejected with FormatError leaves the sample empty instead of showing an outdated
    // value.
    SampleEdit->clear();
  }
}

void TFormatDialog::LenEditChange() {
  Parts_.Length = LenEdit->value();
  ShowSample();
}

void TFormatDialog::DigEditChange() {
  Parts_.Decimals = DigEdit->value();
  ShowSample();
}

void TFormatDialog::RGClick() {
  Parts_.Kind = RGItems->checkedId();
  ShowSample();
}

void TFormatDialog::Execute(QString& format, const QFont& dialogFont) {
  setFont(dialogFont);
  Parts_ = ParseFormat(format);
  {
    // Without the blockers setValue would run the change handlers, which write to Parts_ and
    // refresh the sample while the controls are still being loaded.
    const QSignalBlocker b1(LenEdit), b2(DigEdit);
    DigEdit->setValue(Parts_.Decimals);
    LenEdit->setValue(Parts_.Length);
    gui::SetItemIndex(*RGItems, Parts_.Kind);
  }
  ShowSample();
  if (exec() == QDialog::Accepted) format = BuildFormat();
}

}  // namespace fieldscope
