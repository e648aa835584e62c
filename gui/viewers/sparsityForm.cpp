/*
 * Paints the pattern of a sparse matrix, scaled to the window whatever the number of rows. The
 * form's constructor settles the file name and the square size, the first show event reads the
 * graph, and each paint event draws it afresh into an image through DrawSparsity. Graph and
 * SquareSize are the state these steps share, so a new square size needs just a repaint, with no
 * second read.
 */
#include "gui/viewers/sparsityForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ftools/atTOOLS.h"
#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"

namespace sparsity {

namespace {

// a * extent / n to the nearest integer, (2 a extent + n) div 2n, by a multiplication with the
// reciprocal and one correction step: a division per entry of a large graph costs more than
// the rest of drawing it.
class Nearest {
 public:
  Nearest(long long extent, long long n) : extent_(extent), n_(n), d_(2 * n), inv_(1.0 / d_) {}
  // With extent 600 and n 7, a = 1 gives num = 1207 and d_ = 14; 1207 / 14 is 86.2, cut to 86, the
  // nearest integer to 85.7. The argument must not be negative, since the cast cuts towards zero.
  int operator()(long long a) const {
    const long long num = 2 * a * extent_ + n_;
    long long q = static_cast<long long>(static_cast<double>(num) * inv_);
    // The reciprocal is itself rounded, so the product can fall just beside a whole number and be
    // cut to the wrong one. The two tests restore q * d_ <= num < (q + 1) * d_ in exact integers.
    if (q * d_ > num) --q;
    if ((q + 1) * d_ <= num) ++q;
    return static_cast<int>(q);
  }

 private:
  // Members are initialised in the order of declaration, so d_ must stay ahead of inv_, which is
  // computed from it.
  long long extent_, n_, d_;
  double inv_;
};

}  // namespace

// Uses the same rounding as DrawSparsity, so it gives the corner where a square is really painted;
// n must be above zero.
QPoint CellOrigin(int column, int row, int width, int height, int n) {
  return {Nearest(width, n)(column), Nearest(height, n)(row)};
}

void DrawSparsity(QImage& image, const casefile::TMatrixGraph& graph, int size) {
  image.fill(Qt::white);
  const int n = graph.n;
  // The test follows the fill, so a graph without rows leaves a white picture.
  if (n <= 0 || size <= 0) return;
  const int w = image.width(), h = image.height();
  // The pixels are written as QRgb values, so the image must have a 32-bit format.
  QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
  const std::size_t stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb);
  // The square at (x, y) of row y's pixels, cut at the picture's edges (x and y are never
  // negative: the reader keeps the columns within 1..n).
  const auto square = [w, h, size, stride](int x, int y, QRgb* line, QRgb colour) {
    if (size == 1) {
      // The edge test is needed even for one pixel: with w = 600 and n = 2000, column 1999 lies at
      // 599.7 and rounds to 600, one past the last pixel.
      if (x < w && y < h) line[x] = colour;
      return;
    }
    const int x1 = std::min(x + size, w), y1 = std::min(y + size, h);
    for (int yy = y; yy < y1; ++yy, line += stride)
      for (int xx = x; xx < x1; ++xx) line[xx] = colour;
  };
  const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
  const int rows = graph.rows();
  const Nearest xOf(w, n), yOf(h, n);
  for (int i = 0; i < n; ++i) {
    const int y = yOf(i);
    QRgb* const line = bits + static_cast<std::size_t>(y) * stride;
    // The diagonal goes first, so with larger squares the red neighbours of the row may cover part
    // of it.
    square(xOf(i), y, line, black);
    // Rows beyond those the graph holds get their diagonal square alone.
    if (i >= rows) continue;
    const std::int32_t last = graph.rowStart[static_cast<std::size_t>(i) + 1];
    for (std::int32_t p = graph.rowStart[static_cast<std::size_t>(i)]; p < last; ++p) {
      // Stored columns count from 1, the picture's from 0.
      const std::int32_t column = graph.cols[static_cast<std::size_t>(p)] - 1;
      if (column >= 0) square(xOf(column), y, line, red);
    }
  }
}

TPaintBox::TPaintBox(TMatViewForm* form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("PaintBox");
}

void TPaintBox::paintEvent(QPaintEvent*) {
  form_->PaintBoxPaint();
}

TMatViewForm::TMatViewForm(const QStringList& args, QWidget* parent) : QWidget(parent) {
  setObjectName("MainForm");
  IniPropStorage = new gui::KvFormStorage(this);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(40);
  auto* bar = new QHBoxLayout(Panel1);
  Label1 = new QLabel("Размер точки ", Panel1);
  Label1->setObjectName("Label1");
  SizeEdit = new QSpinBox(Panel1);
  SizeEdit->setObjectName("SizeEdit");
  SizeEdit->setRange(1, 1000);
  ExitButton = new QToolButton(Panel1);
  ExitButton->setObjectName("ExitButton");
  ExitButton->setText("Выход");
  ExitButton->setToolTip("Выход ");
  bar->addWidget(Label1);
  bar->addWidget(SizeEdit);
  bar->addStretch();
  bar->addWidget(ExitButton);
  PaintBox = new TPaintBox(this, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(PaintBox, 1);
  connect(ExitButton, &QToolButton::clicked, this, &QWidget::close);
  FormCreate(args);
  // Connected after FormCreate, so that setting the first value there does not call
  // SizeEditChange.
  connect(SizeEdit, &QSpinBox::valueChanged, this, &TMatViewForm::SizeEditChange);
}

void TMatViewForm::FormCreate(const QStringList& args) {
  gui::InitInstallDir();
  gui::SetupIniStorage(*IniPropStorage, *this);
  SquareSize = 1;
  if (!args.isEmpty()) {
    const std::string found = ft::findinputfile(
        args[0].toStdString(), gui::Install().IsLinux ? ft::OsRule::Linux : ft::OsRule::Win);
    FileName = found.empty() ? args[0] : QString::fromStdString(found);
    if (args.size() == 2) {
      bool ok = false;
      const int s = args[1].toInt(&ok);
      // Text that is no number, or a number below 1, gives 1: "12" yields 12, "0" and "abc" yield
      // 1.
      SquareSize = ok && s >= 1 ? s : 1;
    }
  } else {
    FileName = gui::OpenFileName(this, "", "", "файлы графов (*.graph);;все файлы (*)");
    Cancelled = FileName.isEmpty();
  }
  SizeEdit->setValue(SquareSize);
  setWindowTitle("Просмотр матрицы A: " + FileName);
  resize(600, 640);
}

void TMatViewForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TMatViewForm::FormShow() {
  casefile::MatrixGraphRead r = casefile::ReadMatrixGraph(FileName.toStdString());
  // The graph is taken over before the error tests: a missing file closes the window, while after
  // another error whatever was read is still painted.
  Graph = std::move(r.graph);
  if (r.missing) {
    gui::MessageDlg(QString::fromStdString(r.error), QMessageBox::Critical, QMessageBox::Yes, this);
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  if (!r.error.empty())
    gui::MessageDlg(QString::fromStdString(r.error), QMessageBox::Critical, QMessageBox::Ok, this);
  PaintBox->update();
}

void TMatViewForm::PaintBoxPaint() {
  QImage image(PaintBox->size(), QImage::Format_RGB32);
  if (image.isNull()) return;
  DrawSparsity(image, Graph, SquareSize);
  // Qt allows painting on a widget only during its paint event, so this method must be reached
  // through TPaintBox::paintEvent.
  QPainter(PaintBox).drawImage(0, 0, image);
}

void TMatViewForm::SizeEditChange(int value) {
  SquareSize = value;
  PaintBox->update();
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setApplicationDisplayName("sparsity");
  QStringList args = QApplication::arguments().mid(1);
  TMatViewForm form(args);
  // The file dialog ran inside the form's constructor, so a cancelled choice ends the program
  // before a window appears.
  if (form.Cancelled) return 0;
  form.show();
  return QApplication::exec();
}

}  // namespace sparsity
