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

QPoint CellOrigin(int column, int row, int width, int height, int n) {
  const auto nearest = [n](long long a, long long b) {
    return static_cast<int>((2 * a * b + n) / (2LL * n));
  };
  return {nearest(column, width), nearest(row, height)};
}

void DrawSparsity(QImage& image, const casefile::TMatrixGraph& graph, int size) {
  image.fill(Qt::white);
  const int n = graph.n;
  if (n <= 0 || size <= 0) return;
  const int w = image.width(), h = image.height();
  QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
  const std::size_t stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb);
  // The square at the corner, cut at the picture's edges.
  const auto square = [&](QPoint at, QRgb colour) {
    if (size == 1) {
      if (at.x() >= 0 && at.x() < w && at.y() >= 0 && at.y() < h)
        bits[static_cast<std::size_t>(at.y()) * stride + static_cast<std::size_t>(at.x())] = colour;
      return;
    }
    const int x0 = std::max(at.x(), 0), x1 = std::min(at.x() + size, w);
    const int y0 = std::max(at.y(), 0), y1 = std::min(at.y() + size, h);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) bits[static_cast<std::size_t>(y) * stride + x] = colour;
  };
  const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
  const int rows = graph.rows();
  for (int i = 0; i < n; ++i) {
    square(CellOrigin(i, i, w, h, n), black);
    if (i >= rows) continue;
    const std::int32_t last = graph.rowStart[static_cast<std::size_t>(i) + 1];
    for (std::int32_t p = graph.rowStart[static_cast<std::size_t>(i)]; p < last; ++p)
      square(CellOrigin(graph.cols[static_cast<std::size_t>(p)] - 1, i, w, h, n), red);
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
  if (form.Cancelled) return 0;
  form.show();
  return QApplication::exec();
}

}  // namespace sparsity
