/*
 * Asks for a target file and a picture size and hands both back after a confirmed choice. Execute
 * seeds the sizes from the caller's record and runs the dialog modally; a size edit that loses the
 * focus updates its side's pixels, centimetres and margin, and with the ratio locked the other
 * side follows. Width and height share one set of routines through Side records that point into
 * the dialog's fields. The preview places the picture from the stored margins and centimetres, so
 * these must be current before PaintBox is updated.
 */
#include "gui/common/aPNGDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "gui/common/kvConfigStore.h"
#include "gui/common/kvFormat.h"
#include "gui/common/kvServices.h"

namespace gui {

namespace {

// x to the nearest integer, ties to even.
int nint(double x) {
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(x));
}

// The file name with its extension replaced (or added).
QString WithExtension(const QString& name, const QString& ext) {
  const qsizetype dot = name.lastIndexOf('.');
  const qsizetype slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  // A dot in a folder name is no extension: "a.b/plot" has its dot at 1 and its slash at 3, so the
  // whole name is kept and gets ext appended.
  return (dot > slash ? name.left(dot) : name) + ext;
}

}  // namespace

TAPNGPaintBox::TAPNGPaintBox(TAPNGDialog* dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {}

void TAPNGPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  dialog_->PaintBoxPaint(p);
}

TAPNGDialog::TAPNGDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("APNGDialog");
  setWindowTitle("Сохранение изображения в PNG-файле");
  setFixedSize(621, 262);

  GroupBox1 = new QGroupBox("Сохранить  в ", this);
  GroupBox1->setGeometry(8, 4, 605, 60);
  FileEdit = new QLineEdit(GroupBox1);
  FileEdit->setObjectName("FileEdit");
  FileEdit->setGeometry(10, 24, 540, 26);
  FileEdit->setReadOnly(true);
  FileButton = new QPushButton("...", GroupBox1);
  FileButton->setObjectName("FileButton");
  FileButton->setGeometry(556, 24, 40, 26);
  connect(FileButton, &QPushButton::clicked, this, &TAPNGDialog::FileButtonClick);

  GroupBox2 = new QGroupBox("Размер изображения", this);
  GroupBox2->setGeometry(8, 68, 380, 148);
  IsoCB = new QCheckBox("Сохранять пропорции", GroupBox2);
  IsoCB->setObjectName("IsoCB");
  IsoCB->setGeometry(10, 24, 300, 24);
  const auto label = [this](const QString& text, int x, int y) {
    auto* l = new QLabel(text, GroupBox2);
    l->setGeometry(x, y, 100, 24);
    return l;
  };
  Label2 = label("см", 120, 50);
  Label4 = label("пикселы", 240, 50);
  Label1 = label("Ширина:", 10, 76);
  Label5 = label("Высота:", 10, 110);
  const auto edit = [this](const char* name, int x, int y) {
    auto* e = new QLineEdit(GroupBox2);
    e->setObjectName(name);
    e->setGeometry(x, y, 110, 26);
    // The filter brings the edit's loss of focus to eventFilter, where a typed size takes effect.
    e->installEventFilter(this);
    return e;
  };
  WidthSEdit = edit("WidthSEdit", 110, 76);
  WidthPEdit = edit("WidthPEdit", 230, 76);
  HeightSEdit = edit("HeightSEdit", 110, 110);
  HeightPEdit = edit("HeightPEdit", 230, 110);

  PaintPanel = new QFrame(this);
  PaintPanel->setObjectName("PaintPanel");
  PaintPanel->setGeometry(396, 68, 217, 186);
  PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PaintBox = new TAPNGPaintBox(this, PaintPanel);
  PaintBox->setObjectName("PaintBox");

  // The standard buttons, with the toolkit's (translated) texts.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setGeometry(8, 222, 380, 34);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  CancelBtn->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  if (QScreen* s = screen()) PixelsPerInch = s->logicalDotsPerInchX();
  // Must follow the layout above: it reads the panel's height and places the preview box.
  FormCreate();
}

// Fits an upright A4 sheet into the panel, leaving one font height free vertically. With a
// 16-pixel font and the panel's height of 186, h is 170 and w is nint(120.2) = 120, which gives
// about 5.71 and 5.72 preview pixels per centimetre. The two scales differ slightly because w and
// h are whole pixels.
void TAPNGDialog::FormCreate() {
  const int f = std::abs(QFontInfo(PaintBox->font()).pixelSize());
  const int h = PaintPanel->height() - f;
  const int w = nint(h * 210.0 / 297.0);
  PaintBox->setGeometry((PaintPanel->width() - w) / 2, f / 2, w, h);
  XScale = static_cast<float>(w) / 21.0f;
  YScale = static_cast<float>(h) / 29.7f;
}

// Rounds to whole centimetres: 800 pixels at 96 per inch are 21.17 cm and give 21.
float TAPNGDialog::PxToCm(int px) const {
  return static_cast<float>(nint(px / PixelsPerInch * 2.54));
}

int TAPNGDialog::CmToPx(float cm) const {
  return nint(PixelsPerInch * cm / 2.54);
}

void TAPNGDialog::ShowCm(QLineEdit* edit, float cm) {
  edit->setText(kvFormat("%-6.2f", {static_cast<double>(cm)}));
}

void TAPNGDialog::ShowPx(QLineEdit* edit, int px) {
  edit->setText(QString::number(px));
}

bool TAPNGDialog::Execute(TAPNGFileInfo& info) {
  InitWidth = CurWidth = info.Width;
  InitHeight = CurHeight = info.Height;
  // A picture of no height keeps the ratio 1 rather than an infinite one.
  Aspect =
      info.Height > 0 ? static_cast<float>(info.Width) / static_cast<float>(info.Height) : 1.0f;
  IsoCB->setChecked(true);
  CmFromPx(WidthSide());
  CmFromPx(HeightSide());
  ShowPx(WidthPEdit, CurWidth);
  ShowPx(HeightPEdit, CurHeight);
  PaintBox->update();
  if (exec() != QDialog::Accepted || FileEdit->text().isEmpty()) return false;
  bool ok = false;
  // The texts of the pixel edits decide here, not CurWidth and CurHeight; a text that is no
  // integer gives the size the dialog opened with.
  const int w = WidthPEdit->text().trimmed().toInt(&ok);
  info.Width = ok ? w : InitWidth;
  const int h = HeightPEdit->text().trimmed().toInt(&ok);
  info.Height = ok ? h : InitHeight;
  info.FileName = WithExtension(FileEdit->text(), ".png");
  return true;
}

// The record holds pointers to the dialog's fields, so writing through this temporary copy changes
// the dialog itself.
TAPNGDialog::Side TAPNGDialog::WidthSide() {
  return {WidthSEdit, WidthPEdit, &CurWidth, &CmWidth, &LeftMargin, 21.0f, true};
}

TAPNGDialog::Side TAPNGDialog::HeightSide() {
  return {HeightSEdit, HeightPEdit, &CurHeight, &CmHeight, &TopMargin, 29.7f, false};
}

void TAPNGDialog::CmFromPx(const Side& s) {
  *s.cm = PxToCm(*s.px);
  ShowCm(s.cmEdit, *s.cm);
  *s.margin = (s.sheetCm - *s.cm) / 2.0f;
}

// Aspect stays as Execute set it, so locking again after free edits returns to the initial ratio.
// For an 800 x 600 picture a width of 400 gives nint(400 / 1.333) = 300. Setting the other edit's
// text moves no focus, so its own exit handler does not run and the two sides cannot trigger each
// other.
void TAPNGDialog::KeepRatio(const Side& changed, const Side& other) {
  if (IsoCB->isChecked()) {
    const float px = static_cast<float>(*changed.px);
    *other.px = nint(changed.isWidth ? px / Aspect : px * Aspect);
    ShowPx(other.pxEdit, *other.px);
    CmFromPx(other);
  }
  PaintBox->update();
}

void TAPNGDialog::CmEditExit(const Side& s, const Side& other) {
  float cm = 0;
  // Unreadable text leaves the previous centimetres in force. A typed fraction is kept, unlike in
  // CmFromPx: a width of 10.5 at 96 pixels per inch gives a margin of 5.25 and nint(396.85) = 397
  // pixels.
  if (TryStrToSingle(s.cmEdit->text(), cm)) *s.cm = cm;
  *s.margin = (s.sheetCm - *s.cm) / 2.0f;
  *s.px = CmToPx(*s.cm);
  ShowPx(s.pxEdit, *s.px);
  KeepRatio(s, other);
}

void TAPNGDialog::PxEditExit(const Side& s, const Side& other) {
  bool ok = false;
  const int px = s.pxEdit->text().trimmed().toInt(&ok);
  if (ok) *s.px = px;
  // The edit shows the size in use, also when its text was no number.
  ShowPx(s.pxEdit, *s.px);
  CmFromPx(s);
  KeepRatio(s, other);
}

void TAPNGDialog::WidthSEditExit() {
  CmEditExit(WidthSide(), HeightSide());
}

void TAPNGDialog::HeightSEditExit() {
  CmEditExit(HeightSide(), WidthSide());
}

void TAPNGDialog::WidthPEditExit() {
  PxEditExit(WidthSide(), HeightSide());
}

void TAPNGDialog::HeightPEditExit() {
  PxEditExit(HeightSide(), WidthSide());
}

void TAPNGDialog::FileButtonClick() {
  FileEdit->setText(SaveFileName(this, "Сохранить файл как", FileEdit->text(),
                                 "png файлы (*.png);;Все файлы (*)", "png"));
}

void TAPNGDialog::PaintBoxPaint(QPainter& p) {
  const QRect sheet(0, 0, PaintBox->width(), PaintBox->height());
  p.fillRect(sheet, Qt::white);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(sheet.adjusted(0, 0, -1, -1));
  // A picture larger than the sheet has negative margins: a width of 30 cm gives -4.5, so the
  // outline starts left of the box, ends right of it, and is clipped by the widget.
  const int x1 = nint(LeftMargin * XScale);
  const int y1 = nint(TopMargin * YScale);
  const int x2 = nint((LeftMargin + CmWidth) * XScale);
  const int y2 = nint((TopMargin + CmHeight) * YScale);
  // The outline of a rectangle of width w covers w + 1 pixels: x1 .. x2 - 1.
  p.drawRect(x1, y1, x2 - 1 - x1, y2 - 1 - y1);
}

bool TAPNGDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == WidthSEdit) WidthSEditExit();
    if (watched == HeightSEdit) HeightSEditExit();
    if (watched == WidthPEdit) WidthPEditExit();
    if (watched == HeightPEdit) HeightPEditExit();
  }
  // The event is passed on so that the edit still does its own focus handling. Qt also sends
  // FocusOut when the window is deactivated, so the exit handlers must cope with running when
  // nothing was typed.
  return QDialog::eventFilter(watched, event);
}

}  // namespace gui
