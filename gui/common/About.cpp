/*
 * Lays out a window of fixed size in code, with a picture, text labels and a link label on a
 * raised panel. A left press on the link becomes clicked(), and URLLabelClick passes the label's
 * text on to be opened. OK and reject() both end in accept(), so the caller gets the same result
 * either way.
 */
#include "gui/common/About.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>

#include "gui/common/kvServices.h"

namespace gui {

// The signal goes out on the press, without waiting for the release, and the base class still gets
// the event.
void TClickLabel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(e);
}

namespace {

QFont LabelFont(int points, bool bold) {
  QFont f("Tahoma", points);
  f.setBold(bold);
  return f;
}

// A label paints no background by default, so without the auto fill the panel's tint would show
// through the white.
void OnWhite(QLabel* l) {
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  l->setAutoFillBackground(true);
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("О программе");
  setFixedSize(568, 198);

  Panel = new QFrame(this);
  Panel->setGeometry(8, 8, 552, 146);
  Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel->setLineWidth(2);
  QPalette info = Panel->palette();
  info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
  Panel->setPalette(info);
  Panel->setAutoFillBackground(true);

  KvorIMAGE = new QLabel(Panel);
  KvorIMAGE->setObjectName("KvorIMAGE");
  KvorIMAGE->setGeometry(10, 10, 126, 126);
  KvorIMAGE->setScaledContents(true);
  // The application's icon is read once, here, so the program must set it before it creates the
  // window.
  KvorIMAGE->setPixmap(QApplication::windowIcon().pixmap(126, 126));
  KvorIMAGE->hide();

  // The labels share one column: 148 + 394 = 542 leaves a margin of 10 in the panel's 552.
  const auto label = [this](const char* name, int y, int height, const QFont& font) {
    auto* l = new QLabel(Panel);
    l->setObjectName(name);
    l->setGeometry(148, y, 394, height);
    l->setFont(font);
    return l;
  };
  NameApp = label("NameApp", 12, 28, LabelFont(12, true));
  Version = label("Version", 46, 22, LabelFont(9, false));
  Copyright = label("Copyright", 78, 22, LabelFont(9, false));
  Copyright->setAlignment(Qt::AlignCenter);
  OnWhite(Copyright);

  URLLabel = new TClickLabel(Panel);
  URLLabel->setObjectName("URLLabel");
  URLLabel->setGeometry(148, 110, 394, 22);
  URLLabel->setFont(LabelFont(9, false));
  URLLabel->setCursor(Qt::PointingHandCursor);
  QPalette maroon = URLLabel->palette();
  maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
  URLLabel->setPalette(maroon);
  OnWhite(URLLabel);
  connect(URLLabel, &TClickLabel::clicked, this, &TAboutBox::URLLabelClick);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(244, 162, 80, 28);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate();
}

void TAboutBox::FormCreate() {
  KvorIMAGE->show();
}

void TAboutBox::reject() {
  accept();
}

void TAboutBox::URLLabelClick() {
  // The visible text is itself the address, so the label must hold nothing else.
  shellOpen().Open(URLLabel->text());
}

}  // namespace gui
